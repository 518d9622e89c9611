# Installs the build tree into a scratch prefix, then builds and runs a small application against
# the installed package: once with find_package(Easel), once with pkg-config as qmake would.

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

run(${CMAKE_COMMAND} --install ${EASEL_BUILD_DIR} --prefix ${prefix})

foreach(header geometry.h mouseguard.h effects.h easel_export.h)
    if(NOT EXISTS ${prefix}/include/easel/${header})
        message(FATAL_ERROR "header not installed: include/easel/${header}")
    endif()
endforeach()

# find_package(Easel 0.1 CONFIG REQUIRED)
set(consumer_build ${EASEL_WORK_DIR}/consumer-cmake)
run(${CMAKE_COMMAND} -S ${CONSUMER_SOURCE_DIR} -B ${consumer_build}
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER})
run(${CMAKE_COMMAND} --build ${consumer_build})
run(${consumer_build}/consumer)

# pkg-config --cflags --libs easel
find_program(PKG_CONFIG_EXECUTABLE NAMES pkg-config pkgconf REQUIRED)
file(GLOB pc_file ${prefix}/lib*/pkgconfig/easel.pc ${prefix}/lib/*/pkgconfig/easel.pc)
if(NOT pc_file)
    message(FATAL_ERROR "easel.pc not installed under ${prefix}")
endif()
list(GET pc_file 0 pc_file)
get_filename_component(pc_dir ${pc_file} DIRECTORY)
set(ENV{PKG_CONFIG_PATH} "${pc_dir}")
execute_process(COMMAND ${PKG_CONFIG_EXECUTABLE} --cflags --libs easel
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "pkg-config does not know easel")
endif()
separate_arguments(flags UNIX_COMMAND "${flags}")
execute_process(COMMAND ${PKG_CONFIG_EXECUTABLE} --variable=libdir easel
    OUTPUT_VARIABLE libdir OUTPUT_STRIP_TRAILING_WHITESPACE)
set(pkg_binary ${EASEL_WORK_DIR}/consumer-pkgconfig)
run(${CMAKE_CXX_COMPILER} -std=c++17 ${CONSUMER_SOURCE_DIR}/main.cpp -o ${pkg_binary}
    ${flags} -Wl,-rpath,${libdir})
run(${pkg_binary})

# add_subdirectory() of the source tree
set(subdir_build ${EASEL_WORK_DIR}/consumer-subdirectory)
get_filename_component(source_dir ${CONSUMER_SOURCE_DIR}/../../.. ABSOLUTE)
run(${CMAKE_COMMAND} -S ${CONSUMER_SOURCE_DIR} -B ${subdir_build}
    -DEASEL_SOURCE_DIR=${source_dir} -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER})
run(${CMAKE_COMMAND} --build ${subdir_build} --parallel 4)
run(${subdir_build}/consumer)
