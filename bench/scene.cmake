# Scene object model: the per-frame cost of keyframe controllers.
ks_bench(controllers controllers_bench.cpp)
