# The brush and spot-light mini-games: the per-frame alpha work and its upload.
ks_bench(brush_wires brush_wires_bench.cpp)
