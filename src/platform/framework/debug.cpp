/*
 * Formats debug lines and sends each to stderr, to a log file if one is open, and to an in-memory
 * capture that a caller can take. One mutex guards the log handle and the capture, so lines from
 * different threads do not interleave. Trace lines pass a switch first and then take the same
 * path. The CPU clocks at the end share none of this state.
 */
#include "platform/framework/debug.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

namespace RO50 {
namespace {
// The writer's state is made on first use and never destroyed: objects destroyed at process
// exit (after main returns) may still write a line, whatever the order of destruction.
struct stDbgState {
  std::mutex mutex;
  std::string capture;
  std::string logPath;
  FILE* log = nullptr;
};

stDbgState& DbgState() {
  static stDbgState* state = new stDbgState;
  return *state;
}
}  // namespace

void pfSetDbgLogFile(const std::string& path) {
  stDbgState& s = DbgState();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.log) fclose(s.log);
  s.log = nullptr;
  s.logPath = path;
  // Mode "w" empties an existing file; if the open fails, log stays null and lines still reach
  // stderr and the capture.
  if (!path.empty()) s.log = fopen(path.c_str(), "w");
}

void pfWriteDbg(const char* fmt, ...) {
  char buf[2048];
  va_list ap;
  va_start(ap, fmt);
  int n = vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  if (n < 0) return;
  // vsnprintf returns the untruncated length, so a 3000-character line is clamped to the 2047 that
  // buf holds.
  std::string line(buf, std::min<size_t>(size_t(n), sizeof buf - 1));
  stDbgState& s = DbgState();
  std::lock_guard<std::mutex> lock(s.mutex);
  fputs(line.c_str(), stderr);
  if (line.empty() || line.back() != '\n') fputc('\n', stderr);
  if (s.log) {
    fputs(line.c_str(), s.log);
    if (line.empty() || line.back() != '\n') fputc('\n', s.log);
    fflush(s.log);
  }
  s.capture += line;
  // Past 1 MiB only the newest 512 KiB stay, so the capture may begin mid-line.
  if (s.capture.size() > (1u << 20)) s.capture.erase(0, s.capture.size() - (1u << 19));
}

namespace {
// -1: not read from the environment yet.
std::atomic<int> gTraceOn{-1};
}  // namespace

bool pfTraceEnabled() {
  int on = gTraceOn.load(std::memory_order_relaxed);
  if (on < 0) {
    const char* v = std::getenv("KS_EVENT_TRACE");
    on = v && *v && std::strcmp(v, "0") != 0 ? 1 : 0;
    gTraceOn.store(on, std::memory_order_relaxed);
  }
  return on == 1;
}

void pfSetTraceEnabled(bool on) { gTraceOn.store(on ? 1 : 0, std::memory_order_relaxed); }

void pfWriteTrace(const char* fmt, ...) {
  if (!pfTraceEnabled()) return;
  // Set by the first enabled trace, which therefore reads about 0 ms.
  static const auto start = std::chrono::steady_clock::now();
  const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - start)
                           .count();
  char buf[1024];
  va_list ap;
  va_start(ap, fmt);
  const int n = vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  if (n < 0) return;
  pfWriteDbg("trace %lld: %s\n", ms, buf);
}

std::string pfTakeDbgCapture() {
  stDbgState& s = DbgState();
  std::lock_guard<std::mutex> lock(s.mutex);
  std::string out;
  out.swap(s.capture);
  return out;
}

namespace {
// For example, 2 s and 500000000 ns give 2500; if the clock call fails, the zeroed t gives 0.
double CpuMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}
}  // namespace

double pfThreadCpuMs() { return CpuMs(CLOCK_THREAD_CPUTIME_ID); }
double pfProcessCpuMs() { return CpuMs(CLOCK_PROCESS_CPUTIME_ID); }

}  // namespace RO50
