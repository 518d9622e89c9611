easel_add_test(tst_cache tst_cache.cpp)
