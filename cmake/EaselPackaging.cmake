# SPDX-FileCopyrightText: 2026 The Easel authors
# SPDX-License-Identifier: MIT

# `cpack -G DEB` in a build tree makes one Debian package of everything `cmake --install` installs:
# the runtime library, the headers, the CMake package and the pkg-config file, under /usr. Each Qt's
# build makes a package of its own, libeasel-qt5-dev or libeasel-qt6-dev, with no file in common, so
# that both can be installed side by side.

set(CPACK_PACKAGE_NAME lib${EASEL_OUTPUT_NAME}-dev)
set(CPACK_PACKAGE_VENDOR "The Easel authors")
set(CPACK_PACKAGE_CONTACT "The Easel authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION} (${EASEL_QT})")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_PACKAGE_LICENSE MIT)
# The library's own run-time dependencies come from dpkg-shlibdeps where it is installed; the
# headers need Qt's development files.
find_program(EASEL_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(EASEL_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${EASEL_QT_DEBIAN_DEV_PACKAGE} (>= ${EASEL_QT_MINIMUM})")
set(CPACK_GENERATOR DEB)
include(CPack)
