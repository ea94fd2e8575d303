#include "platform/framework/debug.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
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

stDbgState& State() {
  static stDbgState* state = new stDbgState;
  return *state;
}
}  // namespace

void pfSetDbgLogFile(const std::string& path) {
  stDbgState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.log) fclose(s.log);
  s.log = nullptr;
  s.logPath = path;
  if (!path.empty()) s.log = fopen(path.c_str(), "w");
}

void pfWriteDbg(const char* fmt, ...) {
  char buf[2048];
  va_list ap;
  va_start(ap, fmt);
  int n = vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  if (n < 0) return;
  std::string line(buf, std::min<size_t>(size_t(n), sizeof buf - 1));
  stDbgState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  fputs(line.c_str(), stderr);
  if (line.empty() || line.back() != '\n') fputc('\n', stderr);
  if (s.log) {
    fputs(line.c_str(), s.log);
    if (line.empty() || line.back() != '\n') fputc('\n', s.log);
    fflush(s.log);
  }
  s.capture += line;
  if (s.capture.size() > (1u << 20)) s.capture.erase(0, s.capture.size() - (1u << 19));
}

std::string pfTakeDbgCapture() {
  stDbgState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  std::string out;
  out.swap(s.capture);
  return out;
}

}  // namespace RO50
