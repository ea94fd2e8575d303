#pragma once
// The allocator's calls on one thread, timed: a benchmark that links alloc_probe.cpp replaces
// malloc, calloc, realloc and free of the whole program with the C library's own, timed on the
// thread that asked (the game's) while a probe is on. What it tells: the slowest call, and how
// many took 0.2 ms or more (a call that waits for the heap's lock held by another thread, or
// that gives the heap's top back to the system and grows it again).
#include <cstdint>

struct stAllocCalls {
  uint64_t calls = 0;
  uint64_t slow = 0;       // calls of 0.2 ms or more
  double slowestMs = 0;
};

// Times the calls of the calling thread from now on (from zero).
void AllocProbeStart();
// Stops timing and tells what was timed.
stAllocCalls AllocProbeStop();
