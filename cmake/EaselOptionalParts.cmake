# SPDX-FileCopyrightText: 2026 The Easel authors
# SPDX-License-Identifier: MIT

# The parts of the tree beside the library: tests, examples and benchmarks. Each is on by default
# only when Easel is the top-level project, so that add_subdirectory(easel) in an application
# builds the library alone, and each is built only when what it needs is found. A missing
# dependency turns its part off and the feature summary says so; it never stops the configure.
#
# Sets EASEL_WITH_TESTS, EASEL_WITH_EXAMPLES and EASEL_WITH_BENCHMARKS: whether each part is built.

include(FeatureSummary)

if(EASEL_IS_TOP_LEVEL)
    include(CTest)
    set(easel_tests_default ${BUILD_TESTING})
else()
    set(easel_tests_default OFF)
endif()
option(EASEL_BUILD_TESTS "Build the tests (needs Qt Test)" ${easel_tests_default})
option(EASEL_BUILD_EXAMPLES "Build the example programs" ${EASEL_IS_TOP_LEVEL})
option(EASEL_BUILD_BENCHMARKS "Build the benchmarks (needs Google Benchmark)" ${EASEL_IS_TOP_LEVEL})

set(EASEL_WITH_TESTS OFF)
if(EASEL_BUILD_TESTS)
    find_package(${EASEL_QT}Test ${EASEL_QT_MINIMUM} QUIET)
    if(${EASEL_QT}Test_FOUND)
        set(EASEL_WITH_TESTS ON)
        if(NOT EASEL_IS_TOP_LEVEL)
            enable_testing()
        endif()
    endif()
endif()

set(EASEL_WITH_EXAMPLES ${EASEL_BUILD_EXAMPLES})

set(EASEL_WITH_BENCHMARKS OFF)
if(EASEL_BUILD_BENCHMARKS)
    find_package(benchmark QUIET)
    if(benchmark_FOUND)
        set(EASEL_WITH_BENCHMARKS ON)
    endif()
endif()

# easel_part_info(name built option description missing): one line of the feature summary; a part
# that is asked for but left out says what it is missing.
function(easel_part_info name built option description missing)
    string(APPEND description " (${option})")
    if(${option} AND NOT ${built})
        string(APPEND description ": asked for, but ${missing}")
    endif()
    add_feature_info(${name} ${built} "${description}")
endfunction()
easel_part_info(Tests EASEL_WITH_TESTS EASEL_BUILD_TESTS "the Qt Test suite, run by ctest"
    "Qt Test not found (Debian: ${EASEL_QT_DEBIAN_PACKAGES})")
easel_part_info(Examples EASEL_WITH_EXAMPLES EASEL_BUILD_EXAMPLES
    "the gallery and the other example programs" "")
easel_part_info(Benchmarks EASEL_WITH_BENCHMARKS EASEL_BUILD_BENCHMARKS
    "the benchmarks, run by scripts/bench"
    "Google Benchmark not found (Debian: libbenchmark-dev)")
add_feature_info(Fuzzing EASEL_FUZZ "the libFuzzer targets, built with clang (EASEL_FUZZ)")
add_feature_info(Sanitizers EASEL_SANITIZE
    "AddressSanitizer and UndefinedBehaviorSanitizer on everything built (EASEL_SANITIZE)")
add_feature_info(ShadowQtSteps EASEL_SHADOW_QT_STEPS
    "shadows made by Qt's own blur steps instead of the library's pixel work (EASEL_SHADOW_QT_STEPS)")
