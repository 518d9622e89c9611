# SPDX-FileCopyrightText: 2026 The Easel authors
# SPDX-License-Identifier: MIT

# Instrumentation for the sanitized test run and the fuzz targets. Both apply to everything the
# tree builds (library, tests, fuzzers), so that a finding in the library surfaces in whichever
# program exercises it. Qt itself is not instrumented.

if(EASEL_SANITIZE OR EASEL_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        message(FATAL_ERROR "EASEL_SANITIZE and EASEL_FUZZ need GCC or Clang")
    endif()
    # -fno-sanitize-recover turns every undefined-behaviour report into a failure. The vptr check
    # is left out: it would need the RTTI of every Qt class a test derives from.
    set(EASEL_SANITIZER_FLAGS
        -fsanitize=address,undefined -fno-sanitize=vptr -fno-sanitize-recover=all
        -fno-omit-frame-pointer)
    add_compile_options(${EASEL_SANITIZER_FLAGS})
    add_link_options(${EASEL_SANITIZER_FLAGS})
endif()

if(EASEL_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "EASEL_FUZZ needs clang (libFuzzer); configure with CMAKE_CXX_COMPILER=clang++")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
