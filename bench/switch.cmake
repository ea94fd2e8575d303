# The longest frame of a location switch in the demo game, first visits included.
ks_bench(switch switch_bench.cpp)
