# SPDX-FileCopyrightText: 2026 The Easel authors
# SPDX-License-Identifier: MIT

# Builds each target of EASEL_TARGETS in the build tree EASEL_BUILD_DIR and fails unless every one
# of them fails to compile because it calls a deleted constructor.
foreach(target IN LISTS EASEL_TARGETS)
    execute_process(
        COMMAND ${CMAKE_COMMAND} --build ${EASEL_BUILD_DIR} --target ${target}
        RESULT_VARIABLE result
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output)
    if(result EQUAL 0)
        message(FATAL_ERROR "${target} compiled, but it must not")
    endif()
    if(NOT output MATCHES "deleted")
        message(FATAL_ERROR "${target} failed for another reason than a deleted constructor:\n${output}")
    endif()
    message(STATUS "${target} is refused, as it must be")
endforeach()
