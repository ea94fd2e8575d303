# The coat of arms' loupe: the per-frame rewrite of a hidden layer's alpha under the lens.
ks_bench(coat_of_arms coat_of_arms_bench.cpp)
