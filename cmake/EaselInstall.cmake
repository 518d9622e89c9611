# SPDX-FileCopyrightText: 2026 The Easel authors
# SPDX-License-Identifier: MIT

# Install rules: the library, its headers, a CMake package and a pkg-config file, all under names
# of this Qt's own (EaselQt6, easel-qt6.pc, ...), and the files that answer to the plain names
# whichever Qt: find_package(Easel) beside each build's package, easel.pc with the Qt 6 build.
include(CMakePackageConfigHelpers)

set(EASEL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/${EASEL_PACKAGE_NAME})

install(TARGETS easel
    EXPORT EaselTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    INCLUDES DESTINATION ${EASEL_INSTALL_INCLUDEDIR})

install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/easel
    DESTINATION ${EASEL_INSTALL_INCLUDEDIR}
    FILES_MATCHING PATTERN "*.h")
install(FILES ${PROJECT_BINARY_DIR}/include/easel/easel_export.h
    ${PROJECT_BINARY_DIR}/include/easel/version.h
    DESTINATION ${EASEL_INSTALL_INCLUDEDIR}/easel)

install(EXPORT EaselTargets
    NAMESPACE Easel::
    FILE ${EASEL_PACKAGE_NAME}Targets.cmake
    DESTINATION ${EASEL_CMAKE_DIR})

configure_package_config_file(
    ${PROJECT_SOURCE_DIR}/cmake/EaselConfig.cmake.in
    ${PROJECT_BINARY_DIR}/${EASEL_PACKAGE_NAME}Config.cmake
    INSTALL_DESTINATION ${EASEL_CMAKE_DIR})
# Before 1.0 a minor release may change the interface, so only the same minor version matches.
write_basic_package_version_file(
    ${PROJECT_BINARY_DIR}/${EASEL_PACKAGE_NAME}ConfigVersion.cmake
    VERSION ${PROJECT_VERSION}
    COMPATIBILITY SameMinorVersion)
# find_package(Easel) looks in every lib/cmake/Easel*/ folder, so each build's folder carries the
# same EaselConfig.cmake, which picks the package for the project's Qt. No file is installed by
# both builds.
write_basic_package_version_file(
    ${PROJECT_BINARY_DIR}/EaselConfigVersion.cmake
    VERSION ${PROJECT_VERSION}
    COMPATIBILITY SameMinorVersion)
install(FILES
    ${PROJECT_BINARY_DIR}/${EASEL_PACKAGE_NAME}Config.cmake
    ${PROJECT_BINARY_DIR}/${EASEL_PACKAGE_NAME}ConfigVersion.cmake
    ${PROJECT_BINARY_DIR}/EaselConfigVersion.cmake
    DESTINATION ${EASEL_CMAKE_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/cmake/EaselAnyQtConfig.cmake
    DESTINATION ${EASEL_CMAKE_DIR}
    RENAME EaselConfig.cmake)

# The prefix is found relative to the .pc file itself, so that the installed tree stays usable
# when it is installed with --prefix or moved.
file(RELATIVE_PATH EASEL_PC_TO_PREFIX
    "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
    set(EASEL_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
else()
    set(EASEL_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
endif()
if(IS_ABSOLUTE "${EASEL_INSTALL_INCLUDEDIR}")
    set(EASEL_PC_INCLUDEDIR "${EASEL_INSTALL_INCLUDEDIR}")
else()
    set(EASEL_PC_INCLUDEDIR "\${prefix}/${EASEL_INSTALL_INCLUDEDIR}")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/easel.pc.in ${PROJECT_BINARY_DIR}/${EASEL_OUTPUT_NAME}.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/${EASEL_OUTPUT_NAME}.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
# pkg-config has no way to choose by Qt, so the plain module `easel` belongs to one build alone:
# the Qt 6 one, the Qt new projects start with. qmake projects write easel-qt$$QT_MAJOR_VERSION.
if(EASEL_QT_MAJOR STREQUAL "6")
    install(FILES ${PROJECT_BINARY_DIR}/${EASEL_OUTPUT_NAME}.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        RENAME easel.pc)
endif()
