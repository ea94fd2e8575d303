# The game's start through the loading screen to the main menu, through OpenGL.
ks_bench(start start_bench.cpp)
