// Replaces the allocator's entry points with glibc's own (__libc_*), timed on the probed
// thread. Only for benchmark programs: never linked into the game. Under a sanitizer, whose
// allocator is the program's, nothing is replaced and nothing is timed.
#include "alloc_probe.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define KS_ALLOC_PROBE_OFF 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KS_ALLOC_PROBE_OFF 1
#endif

#include <execinfo.h>
#include <malloc.h>
#include <unistd.h>
#include <sys/resource.h>
#include <time.h>

#include <cstddef>
#include <cstdio>

const char* AllocCallName(enAllocCall call) {
  switch (call) {
    case enAllocCall::kMalloc: return "malloc";
    case enAllocCall::kCalloc: return "calloc";
    case enAllocCall::kRealloc: return "realloc";
    case enAllocCall::kFree: return "free";
  }
  return "?";
}

#ifndef KS_ALLOC_PROBE_OFF
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void __libc_free(void* block);
}

namespace {

// The probed thread's flag: initial-exec, so that reading it never allocates.
__thread bool tProbed __attribute__((tls_model("initial-exec"))) = false;
constexpr int64_t kSlowNs = 200000;

// What the thread had been through at one moment; reading it allocates nothing.
struct stThreadSnapshot {
  int64_t wallNs = 0, cpuNs = 0;
  long waits = 0, preemptions = 0, faults = 0;
};

int64_t ClockNs(clockid_t clock) {
  timespec t;
  clock_gettime(clock, &t);
  return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

stThreadSnapshot Snapshot(int64_t wallNs) {
  stThreadSnapshot s;
  s.wallNs = wallNs;
  s.cpuNs = ClockNs(CLOCK_THREAD_CPUTIME_ID);
  rusage u;
  if (getrusage(RUSAGE_THREAD, &u) == 0) {
    s.waits = u.ru_nvcsw;
    s.preemptions = u.ru_nivcsw;
    s.faults = u.ru_minflt + u.ru_majflt;
  }
  return s;
}

// Only the probed thread counts, so the figures need no lock.
stAllocCalls gCalls;
stThreadSnapshot gBefore;

// Keeps the call among the slowest, slowest first.
void Keep(const stSlowAllocCall& c) {
  int at = gCalls.slowestKept;
  if (at == kSlowCallsKept) {
    if (c.ms <= gCalls.slowest[kSlowCallsKept - 1].ms) return;
    --at;
  } else {
    ++gCalls.slowestKept;
  }
  while (at > 0 && gCalls.slowest[at - 1].ms < c.ms) {
    gCalls.slowest[at] = gCalls.slowest[at - 1];
    --at;
  }
  gCalls.slowest[at] = c;
}

template <class tCall>
auto Timed(enAllocCall kind, size_t bytes, tCall call) {
  if (!tProbed) return call();
  int64_t start = ClockNs(CLOCK_MONOTONIC);
  // The snapshot's own system calls are left out of the call's time (not of its window).
  if (start - gBefore.wallNs > kSnapshotNs) {
    gBefore = Snapshot(start);
    start = ClockNs(CLOCK_MONOTONIC);
  }
  auto result = call();
  const int64_t end = ClockNs(CLOCK_MONOTONIC);
  const int64_t took = end - start;
  ++gCalls.calls;
  if (took > int64_t(gCalls.slowestMs * 1e6)) gCalls.slowestMs = double(took) / 1e6;
  if (took >= kSlowNs) {
    ++gCalls.slow;
    const stThreadSnapshot after = Snapshot(end);
    stSlowAllocCall c;
    c.call = kind;
    c.bytes = bytes;
    c.ms = double(took) / 1e6;
    c.windowMs = double(end - gBefore.wallNs) / 1e6;
    c.cpuMs = double(after.cpuNs - gBefore.cpuNs) / 1e6;
    c.waits = uint32_t(after.waits - gBefore.waits);
    c.preemptions = uint32_t(after.preemptions - gBefore.preemptions);
    c.pageFaults = uint32_t(after.faults - gBefore.faults);
    // The walk up the stack may allocate on its first use: untimed.
    tProbed = false;
    backtrace(c.callers, 10);
    tProbed = true;
    if (!c.Preempted() && c.ms > gCalls.slowestOwnMs) {
      gCalls.slowestOwnMs = c.ms;
      gCalls.slowestOwn = c;
    }
    if (c.Preempted()) ++gCalls.slowLostCore;
    if (c.waits > 0) ++gCalls.slowWaited;

    Keep(c);
    gBefore = after;
  }
  return result;
}

}  // namespace

extern "C" {
void* malloc(size_t size) {
  return Timed(enAllocCall::kMalloc, size, [&] { return __libc_malloc(size); });
}
void* calloc(size_t count, size_t size) {
  return Timed(enAllocCall::kCalloc, count * size, [&] { return __libc_calloc(count, size); });
}
void* realloc(void* block, size_t size) {
  return Timed(enAllocCall::kRealloc, size, [&] { return __libc_realloc(block, size); });
}
void free(void* block) {
  Timed(enAllocCall::kFree, tProbed && block ? malloc_usable_size(block) : 0, [&] {
    __libc_free(block);
    return 0;
  });
}
}

#endif  // KS_ALLOC_PROBE_OFF

void PrintAllocCallers(const stSlowAllocCall& call) {
  int n = 0;
  while (n < 10 && call.callers[n]) ++n;
  fflush(stdout);
  backtrace_symbols_fd(const_cast<void* const*>(call.callers), n, STDOUT_FILENO);
}

#ifdef KS_ALLOC_PROBE_OFF
void AllocProbeStart() {}
stAllocCalls AllocProbeStop() { return {}; }
#else
void AllocProbeStart() {
  gCalls = {};
  gBefore = Snapshot(ClockNs(CLOCK_MONOTONIC));
  tProbed = true;
}

stAllocCalls AllocProbeStop() {
  tProbed = false;
  return gCalls;
}
#endif  // KS_ALLOC_PROBE_OFF
