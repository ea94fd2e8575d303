# The property bag's save image: building, parsing and walking it.
ks_bench(property_bag property_bag_bench.cpp)
