easel_add_fuzzer(fuzz_effects fuzz_effects.cpp)
# The noise generator is private to the library; the differential target builds its own copy.
easel_add_fuzzer(fuzz_noise fuzz_noise.cpp ${PROJECT_SOURCE_DIR}/src/effects/noisegenerator.cpp)
