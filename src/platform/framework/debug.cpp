#include "platform/framework/debug.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace RO50 {
namespace {
std::mutex gDbgMutex;
std::string gCapture;
std::string gLogPath;
FILE* gLog = nullptr;
}  // namespace

void pfSetDbgLogFile(const std::string& path) {
  std::lock_guard<std::mutex> lock(gDbgMutex);
  if (gLog) fclose(gLog);
  gLog = nullptr;
  gLogPath = path;
  if (!path.empty()) gLog = fopen(path.c_str(), "w");
}

void pfWriteDbg(const char* fmt, ...) {
  char buf[2048];
  va_list ap;
  va_start(ap, fmt);
  int n = vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  if (n < 0) return;
  std::string line(buf, std::min<size_t>(size_t(n), sizeof buf - 1));
  std::lock_guard<std::mutex> lock(gDbgMutex);
  fputs(line.c_str(), stderr);
  if (line.empty() || line.back() != '\n') fputc('\n', stderr);
  if (gLog) {
    fputs(line.c_str(), gLog);
    if (line.empty() || line.back() != '\n') fputc('\n', gLog);
    fflush(gLog);
  }
  gCapture += line;
  if (gCapture.size() > (1u << 20)) gCapture.erase(0, gCapture.size() - (1u << 19));
}

std::string pfTakeDbgCapture() {
  std::lock_guard<std::mutex> lock(gDbgMutex);
  std::string out;
  out.swap(gCapture);
  return out;
}

}  // namespace RO50
