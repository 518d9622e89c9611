# SPDX-FileCopyrightText: 2026 The Easel authors
# SPDX-License-Identifier: MIT

# Installs one or more build trees into one scratch prefix, then builds and runs a small
# application against each installed package: with find_package, with pkg-config, with qmake as
# the README shows, and with add_subdirectory() of the source tree. Where the other Qt is on the
# machine too, it also checks that a project on that Qt is stopped with a clear message: by the
# CMake package, by the headers, and that add_subdirectory() follows the project's Qt.
#
#   -DEASEL_BUILD_DIRS=dir[;dir]   build trees to install side by side (a Qt 5 and a Qt 6 one)
#   -DEASEL_STATIC_QT_MAJOR=5|6    or: first build the library static from this source tree, for
#                                  that Qt, and check that package (CMake and pkg-config only)
#   -DEASEL_DEB_BUILD_DIR=dir      or: make that build tree's Debian package with cpack, unpack it
#                                  with dpkg-deb -x and check it (CMake and pkg-config only)
#   -DEASEL_WORK_DIR=dir           scratch folder, emptied first
#   -DCONSUMER_SOURCE_DIR=dir      the consumer project
#   -DCMAKE_CXX_COMPILER=path

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        string(REPLACE ";" " " command "${ARGN}")
        message(FATAL_ERROR "failed (${result}): ${command}")
    endif()
endfunction()

# run_in(dir command...): run() in a working directory.
function(run_in dir)
    execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${dir} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        string(REPLACE ";" " " command "${ARGN}")
        message(FATAL_ERROR "failed (${result}) in ${dir}: ${command}")
    endif()
endfunction()

# expect_failure(what expected command...): the command must fail and its output name `expected`.
function(expect_failure what expected)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(result EQUAL 0)
        message(FATAL_ERROR "${what}: succeeded, but must fail")
    endif()
    string(FIND "${out}" "${expected}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${what}: failed without naming ${expected}:\n${out}")
    endif()
    message(STATUS "${what}: refused, naming ${expected}")
endfunction()

# expect_only_qt(binary major): the program links that Qt and not the other.
function(expect_only_qt binary major)
    execute_process(COMMAND ldd ${binary} OUTPUT_VARIABLE libraries RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        return()
    endif()
    if(major STREQUAL "6")
        set(other 5)
    else()
        set(other 6)
    endif()
    if(NOT libraries MATCHES "libQt${major}Core" OR libraries MATCHES "libQt${other}")
        message(FATAL_ERROR "${binary} must link Qt ${major} alone:\n${libraries}")
    endif()
endfunction()

# write_qmake_project(dir pc_name): the consumer as a qmake project, made of README.md's qmake
# lines for that pkg-config module.
function(write_qmake_project dir pc_name)
    string(REGEX REPLACE "(PKGCONFIG \\+=|--variable=libdir) easel([)\n])" "\\1 ${pc_name}\\2"
        lines "${readme_qmake}")
    file(MAKE_DIRECTORY ${dir})
    file(WRITE ${dir}/consumer.pro
        "TEMPLATE = app\nTARGET = consumer\nSOURCES += ${CONSUMER_SOURCE_DIR}/main.cpp\n${lines}")
endfunction()

# expect_library_kind(binary): the program loads the shared library, or holds the static one.
function(expect_library_kind binary)
    execute_process(COMMAND ldd ${binary} OUTPUT_VARIABLE libraries RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        return()
    endif()
    if(static AND libraries MATCHES "libeasel")
        message(FATAL_ERROR "${binary} must hold the static library, but loads:\n${libraries}")
    elseif(NOT static AND NOT libraries MATCHES "libeasel")
        message(FATAL_ERROR "${binary} must load the shared library:\n${libraries}")
    endif()
endfunction()

# qmake_for(major var): the qmake of that Qt, or empty.
function(qmake_for major var)
    if(major STREQUAL "6")
        find_program(qmake_${major} NAMES qmake6 qmake-qt6 PATHS /usr/lib/qt6/bin)
    else()
        find_program(qmake_${major} NAMES qmake-qt5 qmake PATHS /usr/lib/qt5/bin)
    endif()
    set(found "")
    if(qmake_${major})
        execute_process(COMMAND ${qmake_${major}} -query QT_VERSION
            OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
        if(result EQUAL 0 AND version MATCHES "^${major}\\.")
            set(found ${qmake_${major}})
        endif()
    endif()
    set(${var} "${found}" PARENT_SCOPE)
endfunction()

set(prefix ${EASEL_WORK_DIR}/prefix)
file(REMOVE_RECURSE ${EASEL_WORK_DIR})
file(MAKE_DIRECTORY ${EASEL_WORK_DIR})
get_filename_component(source_dir ${CONSUMER_SOURCE_DIR}/../../.. ABSOLUTE)
find_program(PKG_CONFIG_EXECUTABLE NAMES pkg-config pkgconf REQUIRED)

# A static or Debian package is checked through CMake and pkg-config only; the other ways of
# using it are the same as for the installed tree.
set(static OFF)
set(quick OFF)
set(install ON)
if(EASEL_STATIC_QT_MAJOR)
    set(static ON)
    set(quick ON)
    set(EASEL_BUILD_DIRS ${EASEL_WORK_DIR}/static-build)
    run(${CMAKE_COMMAND} -S ${source_dir} -B ${EASEL_BUILD_DIRS} -DCMAKE_BUILD_TYPE=Release
        -DBUILD_SHARED_LIBS=OFF -DEASEL_QT_MAJOR=${EASEL_STATIC_QT_MAJOR} -DEASEL_BUILD_TESTS=OFF
        -DEASEL_BUILD_EXAMPLES=OFF -DEASEL_BUILD_BENCHMARKS=OFF
        -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER})
    run(${CMAKE_COMMAND} --build ${EASEL_BUILD_DIRS} --parallel 4)
endif()

if(EASEL_DEB_BUILD_DIR)
    set(quick ON)
    set(install OFF)
    set(EASEL_BUILD_DIRS ${EASEL_DEB_BUILD_DIR})
    get_filename_component(cmake_bin_dir ${CMAKE_COMMAND} DIRECTORY)
    find_program(CPACK_EXECUTABLE cpack HINTS ${cmake_bin_dir} REQUIRED)
    find_program(DPKG_DEB_EXECUTABLE dpkg-deb REQUIRED)
    run(${CPACK_EXECUTABLE} -G DEB --config ${EASEL_DEB_BUILD_DIR}/CPackConfig.cmake
        -B ${EASEL_WORK_DIR}/deb)
    file(GLOB deb_file ${EASEL_WORK_DIR}/deb/*.deb)
    list(LENGTH deb_file deb_count)
    if(NOT deb_count EQUAL 1)
        message(FATAL_ERROR "cpack made ${deb_count} packages, not one: ${deb_file}")
    endif()
    message(STATUS "Unpacking ${deb_file}")
    run(${DPKG_DEB_EXECUTABLE} -x ${deb_file} ${EASEL_WORK_DIR}/root)
    set(prefix ${EASEL_WORK_DIR}/root/usr)
endif()

if(install)
    foreach(build_dir IN LISTS EASEL_BUILD_DIRS)
        run(${CMAKE_COMMAND} --install ${build_dir} --prefix ${prefix})
    endforeach()
endif()

# The C++ snippets of README.md, gathered into one file, must compile against each package.
file(READ ${source_dir}/README.md readme)
# Semicolons and brackets would split or join CMake list items; park them while blocks are cut.
string(REPLACE ";" "@SEMICOLON@" readme "${readme}")
string(REPLACE "[" "@OPEN@" readme "${readme}")
string(REPLACE "]" "@CLOSE@" readme "${readme}")
string(REGEX MATCHALL "```cpp\n[^`]*```" snippets "${readme}")
set(snippet_source "// Every C++ snippet of README.md, in order.\n")
foreach(snippet IN LISTS snippets)
    string(REGEX REPLACE "^```cpp\n" "" snippet "${snippet}")
    string(REGEX REPLACE "```$" "" snippet "${snippet}")
    string(APPEND snippet_source "${snippet}\n")
endforeach()
string(REPLACE "@SEMICOLON@" ";" snippet_source "${snippet_source}")
string(REPLACE "@OPEN@" "[" snippet_source "${snippet_source}")
string(REPLACE "@CLOSE@" "]" snippet_source "${snippet_source}")
file(WRITE ${EASEL_WORK_DIR}/readme_snippets.cpp "${snippet_source}")

# The qmake lines of README.md, with the application's own lines before them.
string(REGEX MATCH "```qmake\n[^`]*```" readme_qmake "${readme}")
string(REGEX REPLACE "^```qmake\n" "" readme_qmake "${readme_qmake}")
string(REGEX REPLACE "```$" "" readme_qmake "${readme_qmake}")
if(NOT readme_qmake MATCHES "PKGCONFIG \\+= easel\n")
    message(FATAL_ERROR "README.md has no qmake block with PKGCONFIG += easel")
endif()

foreach(build_dir IN LISTS EASEL_BUILD_DIRS)
    load_cache(${build_dir} READ_WITH_PREFIX build_ EASEL_QT_MAJOR)
    set(major ${build_EASEL_QT_MAJOR})
    if(major STREQUAL "6")
        set(other_major 5)
        set(package EaselQt6)
        set(other_package Easel)
        set(pc_name easel-qt6)
        set(other_pc_name easel)
        set(header_dir ${prefix}/include/easel-qt6/easel)
    else()
        set(other_major 6)
        set(package Easel)
        set(other_package EaselQt6)
        set(pc_name easel)
        set(other_pc_name easel-qt6)
        set(header_dir ${prefix}/include/easel)
    endif()
    message(STATUS "Checking the installed ${package} package (Qt ${build_EASEL_QT_MAJOR})")

    foreach(header geometry.h mouseguard.h cacheddrawer.h effects.h easel_export.h version.h)
        if(NOT EXISTS ${header_dir}/${header})
            message(FATAL_ERROR "header not installed: ${header_dir}/${header}")
        endif()
    endforeach()

    # find_package(<package> 0.1 CONFIG REQUIRED)
    set(consumer_build ${EASEL_WORK_DIR}/${package}-cmake)
    run(${CMAKE_COMMAND} -S ${CONSUMER_SOURCE_DIR} -B ${consumer_build}
        -DEASEL_PACKAGE=${package} -DCMAKE_PREFIX_PATH=${prefix}
        -DEASEL_EXTRA_SOURCES=${EASEL_WORK_DIR}/readme_snippets.cpp
        -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER})
    run(${CMAKE_COMMAND} --build ${consumer_build})
    run(${consumer_build}/consumer)
    expect_library_kind(${consumer_build}/consumer)

    # pkg-config --cflags --libs <pc_name>
    file(GLOB pc_file ${prefix}/lib/pkgconfig/${pc_name}.pc ${prefix}/lib*/*/pkgconfig/${pc_name}.pc)
    if(NOT pc_file)
        message(FATAL_ERROR "${pc_name}.pc not installed under ${prefix}")
    endif()
    list(GET pc_file 0 pc_file)
    get_filename_component(pc_dir ${pc_file} DIRECTORY)
    set(ENV{PKG_CONFIG_PATH} "${pc_dir}")
    set(static_flag "")
    if(static)
        set(static_flag --static)
    endif()
    execute_process(COMMAND ${PKG_CONFIG_EXECUTABLE} --cflags --libs ${static_flag} ${pc_name}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "pkg-config does not know ${pc_name}")
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    execute_process(COMMAND ${PKG_CONFIG_EXECUTABLE} --variable=libdir ${pc_name}
        OUTPUT_VARIABLE libdir OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(pkg_binary ${EASEL_WORK_DIR}/${pc_name}-pkgconfig)
    run(${CMAKE_CXX_COMPILER} -std=c++17 ${CONSUMER_SOURCE_DIR}/main.cpp -o ${pkg_binary}
        ${flags} -Wl,-rpath,${libdir})
    run(${pkg_binary})
    expect_only_qt(${pkg_binary} ${major})
    expect_library_kind(${pkg_binary})
    if(quick)
        continue()
    endif()

    # qmake, with the .pro file the README shows; the binary finds the library through its rpath.
    qmake_for(${major} qmake)
    if(qmake)
        set(qmake_build ${EASEL_WORK_DIR}/${pc_name}-qmake)
        write_qmake_project(${qmake_build} ${pc_name})
        run_in(${qmake_build} ${qmake} consumer.pro)
        run_in(${qmake_build} make)
        run(${qmake_build}/consumer)
        expect_only_qt(${qmake_build}/consumer ${major})
    else()
        message(STATUS "No qmake for Qt ${major}: the qmake build is not checked")
    endif()

    # What follows does not depend on the installed prefix, and each build tree's own
    # installed_package test has checked it; installing several trees side by side adds nothing.
    list(LENGTH EASEL_BUILD_DIRS build_dir_count)
    if(build_dir_count GREATER 1)
        continue()
    endif()

    # add_subdirectory() of the source tree, the Qt chosen with set(EASEL_QT_MAJOR)
    set(subdir_build ${EASEL_WORK_DIR}/${package}-subdirectory)
    run(${CMAKE_COMMAND} -S ${CONSUMER_SOURCE_DIR} -B ${subdir_build}
        -DEASEL_SOURCE_DIR=${source_dir} -DCONSUMER_EASEL_QT_MAJOR=${major}
        -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER})
    run(${CMAKE_COMMAND} --build ${subdir_build} --parallel 4)
    run(${subdir_build}/consumer)
    expect_only_qt(${subdir_build}/consumer ${major})

    # A project on the other Qt: the package, the headers and qmake refuse it by name, and
    # add_subdirectory() follows the project's Qt.
    execute_process(COMMAND ${PKG_CONFIG_EXECUTABLE} --exists Qt${other_major}Widgets
        RESULT_VARIABLE other_qt_missing)
    if(other_qt_missing)
        message(STATUS "No Qt ${other_major} development files: the cross-Qt checks are skipped")
        continue()
    endif()
    expect_failure("find_package(${package}) from a Qt ${other_major} project"
        "find_package(${other_package})"
        ${CMAKE_COMMAND} -S ${CONSUMER_SOURCE_DIR} -B ${EASEL_WORK_DIR}/${package}-from-qt${other_major}
        -DCONSUMER_QT_MAJOR=${other_major} -DEASEL_PACKAGE=${package} -DCMAKE_PREFIX_PATH=${prefix}
        -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER})

    execute_process(COMMAND ${PKG_CONFIG_EXECUTABLE} --cflags Qt${other_major}Widgets
        OUTPUT_VARIABLE other_qt_flags OUTPUT_STRIP_TRAILING_WHITESPACE)
    separate_arguments(other_qt_flags UNIX_COMMAND "${other_qt_flags}")
    get_filename_component(include_dir ${header_dir} DIRECTORY)
    expect_failure("a Qt ${other_major} source including the Qt ${major} headers"
        "PKGCONFIG += ${other_pc_name})"
        ${CMAKE_CXX_COMPILER} -std=c++17 -fsyntax-only -I${include_dir} ${other_qt_flags}
        ${CONSUMER_SOURCE_DIR}/main.cpp)

    qmake_for(${other_major} other_qmake)
    if(other_qmake)
        set(qmake_build ${EASEL_WORK_DIR}/${pc_name}-from-qmake${other_major})
        write_qmake_project(${qmake_build} ${pc_name})
        run_in(${qmake_build} ${other_qmake} consumer.pro)
        expect_failure("qmake for Qt ${other_major} with PKGCONFIG += ${pc_name}"
            "PKGCONFIG += ${other_pc_name})"
            make -C ${qmake_build})
    endif()

    set(subdir_build ${EASEL_WORK_DIR}/subdirectory-of-qt${other_major}-project)
    run(${CMAKE_COMMAND} -S ${CONSUMER_SOURCE_DIR} -B ${subdir_build}
        -DEASEL_SOURCE_DIR=${source_dir} -DCONSUMER_QT_MAJOR=${other_major}
        -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER})
    run(${CMAKE_COMMAND} --build ${subdir_build} --parallel 4)
    run(${subdir_build}/consumer)
    expect_only_qt(${subdir_build}/consumer ${other_major})
endforeach()
