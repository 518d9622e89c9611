easel_add_fuzzer(fuzz_cache fuzz_cache.cpp)
