easel_add_benchmark(bench_cache bench_cache.cpp)
# Nothing to moc here; this also keeps a bench_cache_autogen folder out of the programs' folder.
set_target_properties(bench_cache PROPERTIES AUTOMOC OFF)
