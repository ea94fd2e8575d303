# The property bag's save image: building, parsing and walking it.
ks_bench(property_bag property_bag_bench.cpp)
# A save of the player file as its caller feels it, waited for or handed to the writer.
ks_bench(prefs_db prefs_db_bench.cpp)
