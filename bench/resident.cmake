# The resident set at a walk's start and end in the same place, every place visited between.
ks_bench(resident_walk resident_walk_bench.cpp)
