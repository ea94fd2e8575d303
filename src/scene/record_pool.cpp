#include "scene/record_pool.h"

#include <mutex>
#include <new>
#include <vector>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;  // the sanitizer's own checks on every record matter more
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

constexpr std::size_t kGranule = 16;         // every block is aligned like ::operator new's
constexpr std::size_t kLargest = 4096;       // larger records come from ::operator new
constexpr std::size_t kChunkBytes = 64 * 1024;

struct stFreeBlock {
  stFreeBlock* next;
};

// Freed blocks wait in the order they were freed and are taken oldest first: a tree deleted
// and loaded again gets its blocks back in the order they lie, and a block just freed is not
// handed out again at once.
struct stSizeClass {
  stFreeBlock* free = nullptr;  // the oldest freed block
  stFreeBlock* lastFreed = nullptr;
  char* bump = nullptr;  // the unused rest of the class's newest chunk
  char* end = nullptr;
};

struct stPool {
  std::mutex mutex;
  stSizeClass classes[kLargest / kGranule];
};

// Never destroyed: records owned by statics may be freed after this file's statics.
stPool& Pool() {
  static auto* pool = new stPool();
  return *pool;
}

std::size_t ClassOf(std::size_t size) { return (size + kGranule - 1) / kGranule - 1; }

}  // namespace

void* AllocateSceneRecord(std::size_t size) {
  if (!kPooled || size == 0 || size > kLargest) return ::operator new(size);
  const std::size_t c = ClassOf(size);
  const std::size_t block = (c + 1) * kGranule;
  stPool& pool = Pool();
  std::lock_guard<std::mutex> lock(pool.mutex);
  stSizeClass& sc = pool.classes[c];
  // The newest chunk's rest first, so that the records made together (a tree being loaded)
  // lie together; freed blocks before another chunk, so that the pool grows only as far as
  // the records alive at once need.
  if (std::size_t(sc.end - sc.bump) < block) {
    if (stFreeBlock* b = sc.free) {
      sc.free = b->next;
      if (!sc.free) sc.lastFreed = nullptr;
      return b;
    }
    // The chunk's rest (less than a block) is left unused.
    const std::size_t bytes = kChunkBytes / block * block;
    sc.bump = static_cast<char*>(::operator new(bytes));
    sc.end = sc.bump + bytes;
  }
  void* p = sc.bump;
  sc.bump += block;
  return p;
}

void FreeSceneRecord(void* p, std::size_t size) {
  if (!p) return;
  if (!kPooled || size == 0 || size > kLargest) {
    ::operator delete(p);
    return;
  }
  stPool& pool = Pool();
  std::lock_guard<std::mutex> lock(pool.mutex);
  stSizeClass& sc = pool.classes[ClassOf(size)];
  auto* b = static_cast<stFreeBlock*>(p);
  b->next = nullptr;
  if (sc.lastFreed)
    sc.lastFreed->next = b;
  else
    sc.free = b;
  sc.lastFreed = b;
}
