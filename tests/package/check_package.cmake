# SPDX-FileCopyrightText: 2026 The Easel authors
# SPDX-License-Identifier: MIT

# Installs one or two build trees into one scratch prefix, then builds and runs a small application
# against each installed package in every way README.md's table of ways to use the library lists:
# find_package(Easel) and find_package(EaselQt5/EaselQt6) with Qt found before or after, pkg-config,
# qmake with the README's lines, add_subdirectory() of the source tree and the Python module. Where
# the other Qt is on the machine too, it checks that every way of mixing the two stops with a
# message that names the package to use instead.
#
#   -DEASEL_BUILD_DIRS=dir[;dir]   build trees to install: one alone, or a Qt 5 and a Qt 6 tree
#                                  side by side (their files, and their Debian packages', must not
#                                  overlap, and find_package(Easel) must pick by the project's Qt)
#   -DEASEL_ALSO_BUILD_DIR=dir     a tree to install beside them (a list would not survive ctest)
#   -DEASEL_STATIC_QT_MAJOR=5|6    or: first build the library static from this source tree, for
#                                  that Qt (else EASEL_STATIC_FALLBACK_QT_MAJOR's, when that Qt's
#                                  development files are missing), into EASEL_STATIC_BUILD_DIR, and
#                                  check that package (CMake and pkg-config only)
#   -DEASEL_DEB_BUILD_DIR=dir      or: make that build tree's Debian package with cpack, unpack it
#                                  with dpkg-deb -x and check it (CMake and pkg-config only)
#   -DEASEL_WORK_DIR=dir           scratch folder, emptied first
#   -DCONSUMER_SOURCE_DIR=dir      the consumer project
#   -DCMAKE_CXX_COMPILER=path

cmake_minimum_required(VERSION 3.18)

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT result EQUAL 0)
        string(REPLACE ";" " " command "${ARGN}")
        message(FATAL_ERROR "failed (${result}): ${command}\n${out}")
    endif()
endfunction()

# run_in(dir command...): run() in a working directory.
function(run_in dir)
    execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${dir} RESULT_VARIABLE result
        OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT result EQUAL 0)
        string(REPLACE ";" " " command "${ARGN}")
        message(FATAL_ERROR "failed (${result}) in ${dir}: ${command}\n${out}")
    endif()
endfunction()

# expect_failure(what expected command...): the command must fail and its output hold each of the
# `|`-separated texts in `expected`.
function(expect_failure what expected)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(result EQUAL 0)
        message(FATAL_ERROR "${what}: succeeded, but must fail")
    endif()
    # CMake wraps its messages; join the lines before looking.
    string(REGEX REPLACE "\n *" " " flat "${out}")
    string(REPLACE "|" ";" texts "${expected}")
    foreach(text IN LISTS texts)
        string(FIND "${flat}" "${text}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "${what}: failed without naming '${text}':\n${out}")
        endif()
    endforeach()
    message(STATUS "${what}: refused, naming ${expected}")
endfunction()

# expect_program(what binary major): the program runs, reports Easel for that Qt, and links that
# Qt and not the other.
function(expect_program what binary major)
    execute_process(COMMAND ${binary} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT result EQUAL 0 OR NOT out MATCHES "installed Easel works with Qt ${major}:")
        message(FATAL_ERROR "${what}: ${binary} must run with Easel for Qt ${major}, but gave "
            "(${result}):\n${out}")
    endif()
    execute_process(COMMAND ldd ${binary} OUTPUT_VARIABLE libraries RESULT_VARIABLE result)
    if(result EQUAL 0)
        if(major STREQUAL "6")
            set(other 5)
        else()
            set(other 6)
        endif()
        if(NOT libraries MATCHES "libQt${major}Core" OR libraries MATCHES "libQt${other}")
            message(FATAL_ERROR "${what}: ${binary} must link Qt ${major} alone:\n${libraries}")
        endif()
    endif()
    message(STATUS "${what}: runs with Easel for Qt ${major}")
endfunction()

# expect_library_kind(binary): the program loads the shared library, or holds the static one.
function(expect_library_kind binary)
    if(side_by_side)
        return()
    endif()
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

# consumer(name [cmake arguments...]): configures and builds the consumer project against the
# prefix into ${EASEL_WORK_DIR}/name, and sets `binary` to the program.
function(consumer name)
    set(dir ${EASEL_WORK_DIR}/${name})
    run(${CMAKE_COMMAND} -S ${CONSUMER_SOURCE_DIR} -B ${dir} -DCMAKE_PREFIX_PATH=${prefix}
        -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER} ${ARGN})
    run(${CMAKE_COMMAND} --build ${dir} --parallel 4)
    set(binary ${dir}/consumer PARENT_SCOPE)
endfunction()

# expect_consumer_refused(what name expected [cmake arguments...]): configuring the consumer into
# ${EASEL_WORK_DIR}/name fails, naming `expected` (see expect_failure).
function(expect_consumer_refused what name expected)
    expect_failure("${what}" "${expected}"
        ${CMAKE_COMMAND} -S ${CONSUMER_SOURCE_DIR} -B ${EASEL_WORK_DIR}/${name}
        -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER} ${ARGN})
endfunction()

# pkg_config_program(module major): compiles the consumer with `pkg-config --cflags --libs module`
# and checks the program.
function(pkg_config_program module major)
    set(static_flag "")
    if(static)
        set(static_flag --static)
    endif()
    execute_process(COMMAND ${PKG_CONFIG_EXECUTABLE} --cflags --libs ${static_flag} ${module}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "pkg-config does not know ${module}")
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    execute_process(COMMAND ${PKG_CONFIG_EXECUTABLE} --variable=libdir ${module}
        OUTPUT_VARIABLE libdir OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(binary ${EASEL_WORK_DIR}/${module}-pkgconfig)
    run(${CMAKE_CXX_COMPILER} -std=c++17 ${CONSUMER_SOURCE_DIR}/main.cpp -o ${binary}
        ${flags} -Wl,-rpath,${libdir})
    expect_program("pkg-config ${module}" ${binary} ${major})
    expect_library_kind(${binary})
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

# write_qmake_project(dir [module]): the consumer as a qmake project, made of README.md's qmake
# lines, or of them with their pkg-config module replaced by `module`.
function(write_qmake_project dir)
    set(lines "${readme_qmake}")
    if(ARGC GREATER 1)
        string(REPLACE "easel-qt$$QT_MAJOR_VERSION" "${ARGV1}" lines "${lines}")
    endif()
    file(MAKE_DIRECTORY ${dir})
    file(WRITE ${dir}/consumer.pro
        "TEMPLATE = app\nTARGET = consumer\nSOURCES += ${CONSUMER_SOURCE_DIR}/main.cpp\n${lines}")
endfunction()

# qmake_program(major): builds the README's qmake project with that Qt's qmake and checks it.
function(qmake_program major)
    qmake_for(${major} qmake)
    if(NOT qmake)
        message(STATUS "No qmake for Qt ${major}: the qmake build is not checked")
        return()
    endif()
    set(dir ${EASEL_WORK_DIR}/qmake${major})
    write_qmake_project(${dir})
    run_in(${dir} ${qmake} consumer.pro)
    run_in(${dir} make)
    expect_program("qmake for Qt ${major} with the README's lines" ${dir}/consumer ${major})
endfunction()

set(prefix ${EASEL_WORK_DIR}/prefix)
file(REMOVE_RECURSE ${EASEL_WORK_DIR})
file(MAKE_DIRECTORY ${EASEL_WORK_DIR})
get_filename_component(source_dir ${CONSUMER_SOURCE_DIR}/../../.. ABSOLUTE)
find_program(PKG_CONFIG_EXECUTABLE NAMES pkg-config pkgconf REQUIRED)
get_filename_component(cmake_bin_dir ${CMAKE_COMMAND} DIRECTORY)

# A static or Debian package is checked through CMake and pkg-config only; the other ways of
# using it are the same as for the installed tree.
set(static OFF)
set(quick OFF)
set(install ON)
if(EASEL_ALSO_BUILD_DIR)
    list(APPEND EASEL_BUILD_DIRS ${EASEL_ALSO_BUILD_DIR})
endif()
if(EASEL_STATIC_QT_MAJOR)
    execute_process(COMMAND ${PKG_CONFIG_EXECUTABLE} --exists Qt${EASEL_STATIC_QT_MAJOR}Widgets
        RESULT_VARIABLE static_qt_missing)
    if(static_qt_missing AND EASEL_STATIC_FALLBACK_QT_MAJOR)
        set(EASEL_STATIC_QT_MAJOR ${EASEL_STATIC_FALLBACK_QT_MAJOR})
    endif()
    set(static ON)
    set(quick ON)
    set(EASEL_BUILD_DIRS ${EASEL_STATIC_BUILD_DIR})
    run(${CMAKE_COMMAND} -S ${source_dir} -B ${EASEL_BUILD_DIRS} -DCMAKE_BUILD_TYPE=Release
        -DBUILD_SHARED_LIBS=OFF -DEASEL_QT_MAJOR=${EASEL_STATIC_QT_MAJOR} -DEASEL_BUILD_TESTS=OFF
        -DEASEL_BUILD_EXAMPLES=OFF -DEASEL_BUILD_BENCHMARKS=OFF -DEASEL_PYTHON=OFF
        -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER})
    run(${CMAKE_COMMAND} --build ${EASEL_BUILD_DIRS} --parallel 4)
    # A build tree keeps its Qt: asking it for the other one stops the configure.
    if(EASEL_STATIC_QT_MAJOR STREQUAL "6")
        set(switch_to 5)
    else()
        set(switch_to 6)
    endif()
    expect_failure("configuring the Qt ${EASEL_STATIC_QT_MAJOR} tree for Qt ${switch_to}"
        "was configured for Qt ${EASEL_STATIC_QT_MAJOR}|another build folder"
        ${CMAKE_COMMAND} -S ${source_dir} -B ${EASEL_BUILD_DIRS} -DEASEL_QT_MAJOR=${switch_to})
    # ... and leaves it as it was.
    load_cache(${EASEL_BUILD_DIRS} READ_WITH_PREFIX switched_ EASEL_QT_MAJOR)
    if(NOT switched_EASEL_QT_MAJOR STREQUAL EASEL_STATIC_QT_MAJOR)
        message(FATAL_ERROR "the refused configure left the tree on Qt ${switched_EASEL_QT_MAJOR}")
    endif()
    run(${CMAKE_COMMAND} --build ${EASEL_BUILD_DIRS} --parallel 4)
endif()

if(EASEL_DEB_BUILD_DIR)
    set(quick ON)
    set(install OFF)
    set(EASEL_BUILD_DIRS ${EASEL_DEB_BUILD_DIR})
    find_program(CPACK_EXECUTABLE cpack HINTS ${cmake_bin_dir} REQUIRED)
    find_program(DPKG_DEB_EXECUTABLE dpkg-deb REQUIRED)
    run(${CPACK_EXECUTABLE} -G DEB --config ${EASEL_DEB_BUILD_DIR}/CPackConfig.cmake
        -B ${EASEL_WORK_DIR}/deb)
    file(GLOB deb_file ${EASEL_WORK_DIR}/deb/*.deb)
    list(LENGTH deb_file deb_count)
    if(NOT deb_count EQUAL 1)
        message(FATAL_ERROR "cpack made ${deb_count} packages, not one: ${deb_file}")
    endif()
    load_cache(${EASEL_DEB_BUILD_DIR} READ_WITH_PREFIX deb_ EASEL_QT_MAJOR)
    execute_process(COMMAND ${DPKG_DEB_EXECUTABLE} --field ${deb_file} Package
        OUTPUT_VARIABLE deb_name OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT deb_name STREQUAL "libeasel-qt${deb_EASEL_QT_MAJOR}-dev")
        message(FATAL_ERROR "the Debian package is ${deb_name}, not libeasel-qt${deb_EASEL_QT_MAJOR}-dev")
    endif()
    message(STATUS "Unpacking ${deb_name}: ${deb_file}")
    run(${DPKG_DEB_EXECUTABLE} -x ${deb_file} ${EASEL_WORK_DIR}/root)
    set(prefix ${EASEL_WORK_DIR}/root/usr)
endif()

list(LENGTH EASEL_BUILD_DIRS build_dir_count)
set(side_by_side OFF)
if(build_dir_count GREATER 1)
    set(side_by_side ON)
    set(majors "")
    foreach(build_dir IN LISTS EASEL_BUILD_DIRS)
        load_cache(${build_dir} READ_WITH_PREFIX build_ EASEL_QT_MAJOR)
        list(APPEND majors ${build_EASEL_QT_MAJOR})
    endforeach()
    list(SORT majors)
    if(NOT majors STREQUAL "5;6")
        # ctest reads this line as a skip (SKIP_REGULAR_EXPRESSION).
        message(STATUS "Side by side needs a Qt 5 and a Qt 6 tree, not Qt ${majors}: EASEL_TEST_SKIPPED")
        return()
    endif()
endif()

if(install)
    set(installed_files "")
    foreach(build_dir IN LISTS EASEL_BUILD_DIRS)
        run(${CMAKE_COMMAND} --install ${build_dir} --prefix ${prefix})
        file(STRINGS ${build_dir}/install_manifest.txt manifest)
        foreach(file IN LISTS manifest)
            if(file IN_LIST installed_files)
                message(FATAL_ERROR "${file} is installed by more than one build")
            endif()
        endforeach()
        list(APPEND installed_files ${manifest})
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
if(NOT readme_qmake MATCHES "PKGCONFIG \\+= easel-qt\\$\\$QT_MAJOR_VERSION\n")
    message(FATAL_ERROR "README.md has no qmake block with PKGCONFIG += easel-qt$$QT_MAJOR_VERSION")
endif()

set(majors "")
foreach(build_dir IN LISTS EASEL_BUILD_DIRS)
    load_cache(${build_dir} READ_WITH_PREFIX build_ EASEL_QT_MAJOR)
    list(APPEND majors ${build_EASEL_QT_MAJOR})
endforeach()

file(GLOB pc_dirs LIST_DIRECTORIES true ${prefix}/lib/pkgconfig ${prefix}/lib*/*/pkgconfig)
string(REPLACE ";" ":" pc_dirs "${pc_dirs}")
set(ENV{PKG_CONFIG_PATH} "${pc_dirs}")

foreach(major IN LISTS majors)
    if(major STREQUAL "6")
        set(other_major 5)
    else()
        set(other_major 6)
    endif()
    set(package EaselQt${major})
    set(other_package EaselQt${other_major})
    set(pc_name easel-qt${major})
    set(other_pc_name easel-qt${other_major})
    set(header_dir ${prefix}/include/easel-qt${major}/easel)
    message(STATUS "Checking the installed ${package} package (Qt ${major})")

    foreach(header geometry.h mouseguard.h cacheddrawer.h effects.h easel_export.h version.h)
        if(NOT EXISTS ${header_dir}/${header})
            message(FATAL_ERROR "header not installed: ${header_dir}/${header}")
        endif()
    endforeach()

    # find_package(EaselQtN 0.1 CONFIG REQUIRED), with the README's snippets built in.
    consumer(${package}-cmake -DEASEL_PACKAGE=${package}
        -DEASEL_EXTRA_SOURCES=${EASEL_WORK_DIR}/readme_snippets.cpp)
    expect_program("find_package(${package})" ${binary} ${major})
    expect_library_kind(${binary})

    # find_package(Easel) in a project that found Qt first.
    consumer(easel-after-qt${major} -DCONSUMER_QT_MAJOR=${major})
    expect_program("find_package(Easel) after find_package(Qt${major})" ${binary} ${major})

    # find_package(Easel) told the Qt by EASEL_QT_MAJOR, then Qt found after it.
    consumer(easel-major${major}-before-qt -DCONSUMER_EASEL_QT_MAJOR=${major}
        -DCONSUMER_QT_AFTER=${major})
    expect_program("find_package(Easel) with EASEL_QT_MAJOR ${major}, then Qt ${major}" ${binary}
        ${major})

    # pkg-config --cflags --libs easel-qtN
    pkg_config_program(${pc_name} ${major})

    if(NOT quick)
        qmake_program(${major})
    endif()

    # The Python module, with the interpreter and path the build tree recorded for it.
    list(FIND majors ${major} build_index)
    list(GET EASEL_BUILD_DIRS ${build_index} build_dir)
    set(python_status ${build_dir}/easel-python.txt)
    if(NOT quick AND EXISTS ${python_status})
        file(STRINGS ${python_status} python_lines)
        set(python_off "")
        set(python_missing "")
        foreach(line IN LISTS python_lines)
            if(line MATCHES "^([a-z]+)=(.*)$")
                set(python_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
            endif()
        endforeach()
        if(python_off OR python_missing)
            message(STATUS "The Python module is not built (${python_off}${python_missing}): not checked")
        else()
            set(ENV{PYTHONPATH} ${prefix}/${python_site})
            run(${python_executable} -c
                "import ${python_module} as easel\nfrom ${python_pyqt}.QtGui import QTransform\nassert abs(easel.ExtractRotation(QTransform().rotate(30)) - 30) < 1e-9\nprint(easel.__version__)")
            unset(ENV{PYTHONPATH})
            message(STATUS "import ${python_module} (${python_pyqt}): works")
        endif()
    endif()

    if(side_by_side OR quick)
        continue()
    endif()

    # This build installed alone: find_package(Easel) in a project that has no Qt yet takes it.
    consumer(easel-first-qt${major} -DCONSUMER_QT_AFTER=${major})
    expect_program("find_package(Easel) before Qt ${major}, ${package} alone installed" ${binary}
        ${major})
    if(major STREQUAL "6")
        pkg_config_program(easel 6)
    else()
        execute_process(COMMAND ${PKG_CONFIG_EXECUTABLE} --exists easel RESULT_VARIABLE result)
        if(result EQUAL 0)
            message(FATAL_ERROR "the Qt 5 build must not install easel.pc, which is the Qt 6 build's")
        endif()
    endif()

    # add_subdirectory() of the source tree, the Qt chosen with set(EASEL_QT_MAJOR); the host's
    # install holds the host's program and none of Easel's files.
    set(subdir_build ${EASEL_WORK_DIR}/${package}-subdirectory)
    run(${CMAKE_COMMAND} -S ${CONSUMER_SOURCE_DIR} -B ${subdir_build}
        -DEASEL_SOURCE_DIR=${source_dir} -DCONSUMER_EASEL_QT_MAJOR=${major}
        -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER})
    run(${CMAKE_COMMAND} --build ${subdir_build} --parallel 4)
    expect_program("add_subdirectory() with EASEL_QT_MAJOR ${major}" ${subdir_build}/consumer ${major})
    run(${CMAKE_COMMAND} --install ${subdir_build} --prefix ${EASEL_WORK_DIR}/host-prefix)
    file(STRINGS ${subdir_build}/install_manifest.txt host_files)
    # Only the paths below the prefix count: the checkout's own path may well contain "easel".
    set(host_relative_files)
    foreach(host_file IN LISTS host_files)
        file(RELATIVE_PATH host_relative ${EASEL_WORK_DIR}/host-prefix ${host_file})
        list(APPEND host_relative_files ${host_relative})
    endforeach()
    if(NOT host_relative_files STREQUAL "bin/consumer")
        message(FATAL_ERROR "the host's install must hold its program alone, but installs:\n${host_files}")
    endif()
    message(STATUS "add_subdirectory(): the host's install holds no Easel file")

    # A project on the other Qt: every way in stops by name, and add_subdirectory() follows the
    # project's Qt.
    execute_process(COMMAND ${PKG_CONFIG_EXECUTABLE} --exists Qt${other_major}Widgets
        RESULT_VARIABLE other_qt_missing)
    if(other_qt_missing)
        message(STATUS "No Qt ${other_major} development files: the cross-Qt checks are skipped")
        continue()
    endif()
    expect_consumer_refused("find_package(Easel) from a Qt ${other_major} project, ${package} alone installed"
        easel-from-qt${other_major} "find_package(Easel)|EaselQt${other_major}|libeasel-qt${other_major}-dev"
        -DCONSUMER_QT_MAJOR=${other_major})
    expect_consumer_refused("find_package(${package}) from a Qt ${other_major} project"
        ${package}-from-qt${other_major} "${package} is Easel for Qt ${major}|find_package(${other_package})"
        -DCONSUMER_QT_MAJOR=${other_major} -DEASEL_PACKAGE=${package})
    expect_consumer_refused("find_package(Easel), then Qt ${other_major}, ${package} alone installed"
        easel-then-qt${other_major} "after ${package}|find_package(${other_package})|libeasel-qt${other_major}-dev"
        -DCONSUMER_QT_AFTER=${other_major})
    expect_consumer_refused("find_package(${package}), then Qt ${other_major}"
        ${package}-then-qt${other_major} "after ${package}|find_package(${other_package})"
        -DCONSUMER_QT_AFTER=${other_major} -DEASEL_PACKAGE=${package})

    execute_process(COMMAND ${PKG_CONFIG_EXECUTABLE} --cflags Qt${other_major}Widgets
        OUTPUT_VARIABLE other_qt_flags OUTPUT_STRIP_TRAILING_WHITESPACE)
    separate_arguments(other_qt_flags UNIX_COMMAND "${other_qt_flags}")
    get_filename_component(include_dir ${header_dir} DIRECTORY)
    expect_failure("a Qt ${other_major} source including the Qt ${major} headers"
        "find_package(${other_package})|PKGCONFIG += ${other_pc_name})"
        ${CMAKE_CXX_COMPILER} -std=c++17 -fsyntax-only -I${include_dir} ${other_qt_flags}
        ${CONSUMER_SOURCE_DIR}/main.cpp)

    qmake_for(${other_major} other_qmake)
    if(other_qmake)
        # The README's lines ask for the other Qt's module, which is not installed.
        set(qmake_build ${EASEL_WORK_DIR}/readme-qmake${other_major})
        write_qmake_project(${qmake_build})
        expect_failure("qmake for Qt ${other_major} with the README's lines, ${pc_name} alone installed"
            "${other_pc_name} development package not found"
            ${CMAKE_COMMAND} -E chdir ${qmake_build} ${other_qmake} consumer.pro)
        # This Qt's module named by hand: the headers stop the build.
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
    expect_program("add_subdirectory() in a Qt ${other_major} project" ${subdir_build}/consumer
        ${other_major})
    expect_failure("add_subdirectory() for Qt ${major}, then Qt ${other_major}"
        "after add_subdirectory() of Easel|find Qt ${other_major} before add_subdirectory(easel)"
        ${CMAKE_COMMAND} -S ${CONSUMER_SOURCE_DIR} -B ${EASEL_WORK_DIR}/subdirectory-then-qt${other_major}
        -DEASEL_SOURCE_DIR=${source_dir} -DCONSUMER_EASEL_QT_MAJOR=${major}
        -DCONSUMER_QT_AFTER=${other_major} -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER})
endforeach()

if(NOT side_by_side)
    return()
endif()

# Both builds in one prefix: find_package(Easel) picks by the project's Qt, and Qt 6 when the
# project says nothing; pkg-config's plain module is the Qt 6 build.
consumer(both-easel-first -DCONSUMER_QT_AFTER=6)
expect_program("find_package(Easel) before Qt, both installed" ${binary} 6)
consumer(both-qt-version-major -DCONSUMER_EASEL_QT_MAJOR=5 -DCONSUMER_QT_AFTER=5)
expect_program("find_package(Easel) with EASEL_QT_MAJOR 5, both installed" ${binary} 5)
expect_consumer_refused("find_package(Easel), then Qt 5, both installed" both-easel-then-qt5
    "after EaselQt6|find_package(EaselQt5)" -DCONSUMER_QT_AFTER=5)
pkg_config_program(easel 6)
# The plain module in a Qt 5 program: the headers name the module to use.
execute_process(COMMAND ${PKG_CONFIG_EXECUTABLE} --cflags easel Qt5Widgets
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
separate_arguments(flags UNIX_COMMAND "${flags}")
expect_failure("a Qt 5 source with pkg-config easel, both installed"
    "find_package(EaselQt5)|PKGCONFIG += easel-qt5)"
    ${CMAKE_CXX_COMPILER} -std=c++17 -fsyntax-only ${flags} ${CONSUMER_SOURCE_DIR}/main.cpp)

# Their Debian packages can be installed together: no file in both.
find_program(CPACK_EXECUTABLE cpack HINTS ${cmake_bin_dir})
find_program(DPKG_DEB_EXECUTABLE dpkg-deb)
if(NOT CPACK_EXECUTABLE OR NOT DPKG_DEB_EXECUTABLE)
    message(STATUS "No cpack or dpkg-deb: the Debian packages are not compared")
    return()
endif()
set(deb_files "")
foreach(build_dir IN LISTS EASEL_BUILD_DIRS)
    list(FIND EASEL_BUILD_DIRS ${build_dir} index)
    run(${CPACK_EXECUTABLE} -G DEB --config ${build_dir}/CPackConfig.cmake
        -B ${EASEL_WORK_DIR}/deb${index})
    file(GLOB deb_file ${EASEL_WORK_DIR}/deb${index}/*.deb)
    execute_process(COMMAND ${DPKG_DEB_EXECUTABLE} -c ${deb_file} OUTPUT_VARIABLE listing)
    string(REGEX MATCHALL "\\./[^\n]*[^/\n]\n" files "${listing}")
    foreach(file IN LISTS files)
        if(file IN_LIST deb_files)
            message(FATAL_ERROR "both Debian packages hold ${file}")
        endif()
    endforeach()
    list(APPEND deb_files ${files})
endforeach()
message(STATUS "The two Debian packages share no file")
