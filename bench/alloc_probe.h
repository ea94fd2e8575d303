#pragma once
// The allocator's calls on one thread, timed: a benchmark that links alloc_probe.cpp replaces
// malloc, calloc, realloc and free of the whole program with the C library's own, timed on the
// thread that asked (the game's) while a probe is on. What it tells: the slowest calls, and how
// many took 0.2 ms or more (a call that waits for the heap's lock held by another thread, that
// gives the heap's top back to the system and grows it again, or that faults in fresh pages).
//
// A slow call is told apart from a thread that merely lost its core meanwhile: the thread's
// CPU time, its context switches and its page faults are read (a system call each, at most
// once every kSnapshotNs of the thread's calls) before a call and after every slow one. The
// window they cover starts up to kSnapshotNs before the call: a figure of the window is an
// upper bound of the call's. Those reads are left out of the call's own time: on a virtual
// machine they may stall for milliseconds themselves.
#include <cstddef>
#include <cstdint>

enum class enAllocCall : uint8_t { kMalloc, kCalloc, kRealloc, kFree };

// One slow call and what the thread went through around it.
struct stSlowAllocCall {
  enAllocCall call = enAllocCall::kMalloc;
  size_t bytes = 0;        // asked for; for free, the block's usable size
  double ms = 0;           // the call's wall time
  double windowMs = 0;     // the window's wall time (the call's and up to kSnapshotNs before)
  double cpuMs = 0;        // the thread's CPU time in the window
  uint32_t waits = 0;      // voluntary switches in the window (a lock, a fault's I/O)
  uint32_t preemptions = 0;  // involuntary switches in the window (the core taken away)
  uint32_t pageFaults = 0;   // minor and major faults in the window
  // Where it was called from, innermost first (return addresses; null past the last).
  void* callers[10] = {};

  // The call lost its core: the window's time off the CPU, neither a wait of its own nor
  // spent on it, covers most of the call. Off the CPU with no switch at all is the machine's
  // own preemption (a virtual core the host ran something else on).
  bool Preempted() const { return waits == 0 && windowMs - cpuMs >= 0.5 * ms; }
};

inline constexpr int64_t kSnapshotNs = 100000;
inline constexpr int kSlowCallsKept = 16;

struct stAllocCalls {
  uint64_t calls = 0;
  uint64_t slow = 0;       // calls of 0.2 ms or more
  double slowestMs = 0;
  // The slowest calls, slowest first (up to kSlowCallsKept of those of 0.2 ms or more).
  stSlowAllocCall slowest[kSlowCallsKept];
  int slowestKept = 0;
  // The slowest call that did not lose its core (0 when every slow call did).
  double slowestOwnMs = 0;
  stSlowAllocCall slowestOwn;
  // Of the slow calls: those that lost their core, and those that waited (a lock's holder).
  uint64_t slowLostCore = 0, slowWaited = 0;
};

// Times the calls of the calling thread from now on (from zero).
void AllocProbeStart();
// Stops timing and tells what was timed.
stAllocCalls AllocProbeStop();
// Writes the call's callers, one a line, to the standard output.
void PrintAllocCallers(const stSlowAllocCall& call);
// The call's name ("malloc", ...).
const char* AllocCallName(enAllocCall call);
