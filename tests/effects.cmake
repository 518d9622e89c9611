# The noise generator is private to the library, so its test compiles its own copy.
easel_add_test(tst_effects tst_effects.cpp ${PROJECT_SOURCE_DIR}/src/effects/noisegenerator.cpp)
