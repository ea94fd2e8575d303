# A place's tree built from its object file, as a location switch builds it.
ks_bench(location_tree location_tree_bench.cpp)
