# The noise generator is private to the library, so the benchmark compiles its own copy.
easel_add_benchmark(bench_effects bench_effects.cpp
    ${PROJECT_SOURCE_DIR}/src/effects/noisegenerator.cpp)
