# Saving and loading the demo game's play-through.
ks_bench(save_game save_game_bench.cpp)
