// The memory thread: frees the blocks handed to it and trims the heap when asked.
#include "platform/framework/freed_memory.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifdef __linux__
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "platform/framework/platform.h"

namespace RO50 {
namespace {

// The frame's thread's state file (/proc/self/task/<id>/stat), open for the whole program;
// -1 when there is none.
std::atomic<int> gFrameThreadStat{-1};

// Whether the frame's thread sleeps now ('S': waiting for the clock, the display or a lock),
// not running nor waiting to run; true when unknown.
bool FrameThreadAsleep() {
#ifdef __linux__
  const int fd = gFrameThreadStat.load(std::memory_order_relaxed);
  if (fd < 0) return true;
  char text[512];
  const ssize_t n = pread(fd, text, sizeof text - 1, 0);
  if (n <= 0) return true;
  text[n] = 0;
  // The state follows the name, which is in parentheses and may hold any character.
  const char* close = nullptr;
  for (const char* c = text; *c; ++c)
    if (*c == ')') close = c;
  return !close || close[1] != ' ' || close[2] == 'S';
#else
  return true;
#endif
}

// Waits (up to kTrimWaitForSleepMs) until the frame's thread has been seen asleep twice, a
// fifth of a millisecond apart: it sleeps between frames for milliseconds, and a step of the
// trim that begins then is over before it wakes (a thread's brief waits for a lock seldom
// span both looks).
void WaitForFrameThreadAsleep() {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kTrimWaitForSleepMs);
  int seen = 0;
  while (seen < 2 && std::chrono::steady_clock::now() < deadline) {
    seen = FrameThreadAsleep() ? seen + 1 : 0;
    if (seen < 2) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

// Gives the heap's free memory back to the system without the frame waiting for it: the
// allocator's lock is held for the whole of a trim (milliseconds, for the pages of a place's
// small blocks), and the frame's thread waits for it at its next allocation. A trim walks the
// free blocks inside the heap and gives back their pages, then shrinks the heap's top; the
// top, which frames grow and shrink below the trim threshold (tens of MiB), is given back a
// step at a time, the lock let go between steps. Each step that takes the lock waits for the
// frame's thread to sleep.
void TrimHeapInSteps() {
#ifdef __GLIBC__
  constexpr size_t kStep = 4 * 1024 * 1024;
  // The free blocks inside the heap first, with the top kept as it is.
  WaitForFrameThreadAsleep();
  malloc_trim(mallinfo2().keepcost);
  // A game that grows the top again meanwhile cannot keep this going for long.
  for (int step = 0; step < 64; ++step) {
    WaitForFrameThreadAsleep();
    const size_t top = mallinfo2().keepcost;
    if (top <= kStep) break;
    malloc_trim(top - kStep);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  WaitForFrameThreadAsleep();
  malloc_trim(0);
#endif
}

struct stHandedBlock {
  void* block;
  void (*release)(void*);
};

class cMemoryThread {
 public:
  void Hand(void* block, void (*release)(void*), size_t bytes) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      Start();
      m_blocks.push_back({block, release});
      m_handed += bytes;
    }
    m_wake.notify_one();
  }

  void AskTrim() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      // A trim under way returns what this one would.
      if (m_trimming) return;
      Start();
      m_trimWanted = true;
    }
    m_wake.notify_one();
  }

  uint64_t Handed() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_handed;
  }

  void WaitIdle() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_idle.wait(lock, [&] { return m_blocks.empty() && !m_trimWanted && !m_busy; });
  }

 private:
  // Under the lock.
  void Start() {
    if (m_started) return;
    m_started = true;
    // Detached: it serves until the process ends, and the blocks it has not freed by then go
    // with the process.
    std::thread([this] { Run(); }).detach();
  }

  void Run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
      m_wake.wait(lock, [&] { return !m_blocks.empty() || m_trimWanted; });
      m_busy = true;
      while (!m_blocks.empty()) {
        const stHandedBlock b = m_blocks.front();
        m_blocks.pop_front();
        lock.unlock();
        b.release(b.block);
        lock.lock();
      }
      if (m_trimWanted) {
        m_trimWanted = false;
        m_trimming = true;
        lock.unlock();
        TrimHeapInSteps();
        lock.lock();
        m_trimming = false;
      }
      m_busy = !m_blocks.empty() || m_trimWanted;
      if (!m_busy) m_idle.notify_all();
    }
  }

  std::mutex m_mutex;
  std::condition_variable m_wake, m_idle;
  std::deque<stHandedBlock> m_blocks;
  uint64_t m_handed = 0;
  bool m_started = false, m_busy = false, m_trimWanted = false, m_trimming = false;
};

// Never destroyed: its detached thread uses it until the process ends.
cMemoryThread& MemoryThread() {
  static cMemoryThread* thread = new cMemoryThread;
  return *thread;
}

}  // namespace

void pfFreeOffThread(void* block, void (*release)(void*), size_t bytes) {
  if (!block) return;
  if (bytes < kLargeBlockBytes) {
    release(block);
    return;
  }
  MemoryThread().Hand(block, release, bytes);
}

uint64_t pfBytesFreedOffThread() { return MemoryThread().Handed(); }

void pfWaitForFreedMemory() { MemoryThread().WaitIdle(); }

void pfSetFrameThread() {
#ifdef __linux__
  const std::string path = "/proc/self/task/" + std::to_string(long(syscall(SYS_gettid))) + "/stat";
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const int old = gFrameThreadStat.exchange(fd);
  if (old >= 0) close(old);
#endif
}

void pfReturnFreedMemory() { MemoryThread().AskTrim(); }

}  // namespace RO50
