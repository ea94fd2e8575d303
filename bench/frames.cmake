# Steady frames of demo rooms through OpenGL (offscreen): what each asks of the device.
ks_bench(frames frames_bench.cpp)
