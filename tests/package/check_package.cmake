# SPDX-FileCopyrightText: 2026 The Easel authors
# SPDX-License-Identifier: MIT

# Installs one or more build trees into one scratch prefix, then builds and runs a small
# application against each installed package: with find_package, with pkg-config (as qmake
# does) and with add_subdirectory() of the source tree.
#
#   -DEASEL_BUILD_DIRS=dir[;dir]   build trees to install side by side (a Qt 5 and a Qt 6 one)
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

set(prefix ${EASEL_WORK_DIR}/prefix)
file(REMOVE_RECURSE ${EASEL_WORK_DIR})
file(MAKE_DIRECTORY ${EASEL_WORK_DIR})
get_filename_component(source_dir ${CONSUMER_SOURCE_DIR}/../../.. ABSOLUTE)
find_program(PKG_CONFIG_EXECUTABLE NAMES pkg-config pkgconf REQUIRED)

foreach(build_dir IN LISTS EASEL_BUILD_DIRS)
    run(${CMAKE_COMMAND} --install ${build_dir} --prefix ${prefix})
endforeach()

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

foreach(build_dir IN LISTS EASEL_BUILD_DIRS)
    load_cache(${build_dir} READ_WITH_PREFIX build_ EASEL_QT_MAJOR)
    if(build_EASEL_QT_MAJOR STREQUAL "6")
        set(package EaselQt6)
        set(pc_name easel-qt6)
        set(header_dir ${prefix}/include/easel-qt6/easel)
    else()
        set(package Easel)
        set(pc_name easel)
        set(header_dir ${prefix}/include/easel)
    endif()
    message(STATUS "Checking the installed ${package} package (Qt ${build_EASEL_QT_MAJOR})")

    foreach(header geometry.h mouseguard.h cacheddrawer.h effects.h easel_export.h)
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

    # pkg-config --cflags --libs <pc_name>
    file(GLOB pc_file ${prefix}/lib/pkgconfig/${pc_name}.pc ${prefix}/lib*/*/pkgconfig/${pc_name}.pc)
    if(NOT pc_file)
        message(FATAL_ERROR "${pc_name}.pc not installed under ${prefix}")
    endif()
    list(GET pc_file 0 pc_file)
    get_filename_component(pc_dir ${pc_file} DIRECTORY)
    set(ENV{PKG_CONFIG_PATH} "${pc_dir}")
    execute_process(COMMAND ${PKG_CONFIG_EXECUTABLE} --cflags --libs ${pc_name}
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

    # add_subdirectory() of the source tree, with the same Qt
    set(subdir_build ${EASEL_WORK_DIR}/${package}-subdirectory)
    run(${CMAKE_COMMAND} -S ${CONSUMER_SOURCE_DIR} -B ${subdir_build}
        -DEASEL_SOURCE_DIR=${source_dir} -DEASEL_QT_MAJOR=${build_EASEL_QT_MAJOR}
        -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER})
    run(${CMAKE_COMMAND} --build ${subdir_build} --parallel 4)
    run(${subdir_build}/consumer)
endforeach()
