# Scene objects: loading a location file with templates, one frame of a 2,000-object tree.
ks_bench(objects objects_bench.cpp)
