# The hint's target search over the demo game with every location loaded.
ks_bench(hint_search hint_search_bench.cpp)
