# Steady frames of demo rooms through OpenGL (offscreen): what each asks of the device.
# The swap board's walk times the game thread's allocator calls (alloc_probe.cpp replaces the
# allocator's entry points in this program).
ks_bench(frames frames_bench.cpp alloc_probe.cpp)
