#pragma once
// The process's resident set, for the tests of what memory a picture leaves behind.
#include <unistd.h>

#include <cstdint>
#include <fstream>

inline constexpr uint64_t kResidentMiB = 1024 * 1024;

inline uint64_t ResidentNow() {
  std::ifstream statm("/proc/self/statm");
  uint64_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * uint64_t(sysconf(_SC_PAGESIZE));
}
