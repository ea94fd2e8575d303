# Sprites through the OpenGL back-end (offscreen): the main thread's cost of a busy frame.
ks_bench(gl_sprites gl_sprites_bench.cpp)
