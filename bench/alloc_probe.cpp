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

#include <time.h>

#include <cstddef>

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
uint64_t gCalls = 0, gSlow = 0;
int64_t gSlowestNs = 0;
constexpr int64_t kSlowNs = 200000;

int64_t NowNs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Only the probed thread counts, so the counters need no lock.
template <class tCall>
auto Timed(tCall call) {
  if (!tProbed) return call();
  const int64_t start = NowNs();
  auto result = call();
  const int64_t took = NowNs() - start;
  ++gCalls;
  if (took >= kSlowNs) ++gSlow;
  if (took > gSlowestNs) gSlowestNs = took;
  return result;
}

}  // namespace

extern "C" {
void* malloc(size_t size) { return Timed([&] { return __libc_malloc(size); }); }
void* calloc(size_t count, size_t size) {
  return Timed([&] { return __libc_calloc(count, size); });
}
void* realloc(void* block, size_t size) {
  return Timed([&] { return __libc_realloc(block, size); });
}
void free(void* block) {
  Timed([&] {
    __libc_free(block);
    return 0;
  });
}
}

#endif  // KS_ALLOC_PROBE_OFF

#ifdef KS_ALLOC_PROBE_OFF
void AllocProbeStart() {}
stAllocCalls AllocProbeStop() { return {}; }
#else
void AllocProbeStart() {
  gCalls = gSlow = 0;
  gSlowestNs = 0;
  tProbed = true;
}

stAllocCalls AllocProbeStop() {
  tProbed = false;
  return {gCalls, gSlow, double(gSlowestNs) / 1e6};
}
#endif  // KS_ALLOC_PROBE_OFF
