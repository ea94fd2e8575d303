#include "scene/record_pool.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>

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
constexpr std::size_t kClassCount = kLargest / kGranule;

struct stFreeBlock {
  stFreeBlock* next;
};

// A chunk's own bookkeeping, at its start: a block's chunk is found by rounding its address
// down to the chunk size. Freed blocks wait in the order they were freed and are taken oldest
// first: a tree deleted and loaded again gets its blocks back in the order they lie, and a
// block just freed is not handed out again at once.
struct stChunk {
  stChunk* prev = nullptr;  // among its class's chunks with freed blocks
  stChunk* next = nullptr;
  stFreeBlock* free = nullptr;  // the oldest freed block
  stFreeBlock* lastFreed = nullptr;
  std::size_t live = 0;  // blocks handed out and not freed since
  bool listed = false;
};
constexpr std::size_t kHeaderBytes = (sizeof(stChunk) + kGranule - 1) / kGranule * kGranule;

struct stSizeClass {
  // The chunks with freed blocks, in the order they first had one.
  stChunk* first = nullptr;
  stChunk* last = nullptr;
  // The class's newest chunk and its unused rest.
  stChunk* newest = nullptr;
  char* bump = nullptr;
  char* end = nullptr;
};

struct stPool {
  std::mutex mutex;
  stSizeClass classes[kClassCount];
  std::size_t chunkBytes = 0;
  std::size_t liveBytes = 0;  // the blocks handed out and not freed since
};

// Never destroyed: records owned by statics may be freed after this file's statics.
stPool& Pool() {
  static auto* pool = new stPool();
  return *pool;
}

std::size_t ClassOf(std::size_t size) { return (size + kGranule - 1) / kGranule - 1; }

stChunk* ChunkOf(void* block) {
  return reinterpret_cast<stChunk*>(reinterpret_cast<std::uintptr_t>(block) &
                                    ~std::uintptr_t(kChunkBytes - 1));
}

// A chunk aligned to its size, mapped apart from the heap: once its records are gone it goes
// back to the system at once, wherever it lies, instead of waiting in the heap's middle.
stChunk* MapChunk() {
  void* area = mmap(nullptr, 2 * kChunkBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                    -1, 0);
  // Out of memory: the game cannot go on, as with a failed ::operator new.
  if (area == MAP_FAILED) std::abort();
  const auto start = reinterpret_cast<std::uintptr_t>(area);
  const std::uintptr_t aligned = (start + kChunkBytes - 1) & ~std::uintptr_t(kChunkBytes - 1);
  if (aligned > start) munmap(area, aligned - start);
  if (const std::uintptr_t tail = start + 2 * kChunkBytes - (aligned + kChunkBytes))
    munmap(reinterpret_cast<void*>(aligned + kChunkBytes), tail);
  return new (reinterpret_cast<void*>(aligned)) stChunk();
}

void Unlist(stSizeClass& sc, stChunk* chunk) {
  (chunk->prev ? chunk->prev->next : sc.first) = chunk->next;
  (chunk->next ? chunk->next->prev : sc.last) = chunk->prev;
  chunk->prev = chunk->next = nullptr;
  chunk->listed = false;
}

}  // namespace

void* AllocateSceneRecord(std::size_t size) {
  if (!kPooled || size == 0 || size > kLargest) return ::operator new(size);
  const std::size_t c = ClassOf(size);
  const std::size_t block = (c + 1) * kGranule;
  stPool& pool = Pool();
  std::lock_guard<std::mutex> lock(pool.mutex);
  stSizeClass& sc = pool.classes[c];
  pool.liveBytes += block;
  // The newest chunk's rest first, so that the records made together (a tree being loaded)
  // lie together; freed blocks before another chunk, so that the pool grows only as far as
  // the records alive at once need.
  if (std::size_t(sc.end - sc.bump) < block) {
    if (stChunk* chunk = sc.first) {
      stFreeBlock* b = chunk->free;
      chunk->free = b->next;
      if (!chunk->free) {
        chunk->lastFreed = nullptr;
        Unlist(sc, chunk);
      }
      ++chunk->live;
      return b;
    }
    // The chunk's rest (less than a block) is left unused.
    stChunk* chunk = MapChunk();
    pool.chunkBytes += kChunkBytes;
    sc.newest = chunk;
    sc.bump = reinterpret_cast<char*>(chunk) + kHeaderBytes;
    sc.end = sc.bump + (kChunkBytes - kHeaderBytes) / block * block;
  }
  void* p = sc.bump;
  sc.bump += block;
  ++sc.newest->live;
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
  const std::size_t c = ClassOf(size);
  stSizeClass& sc = pool.classes[c];
  pool.liveBytes -= (c + 1) * kGranule;
  stChunk* chunk = ChunkOf(p);
  // The last record of a chunk that is no longer cut from: the chunk goes back to the system.
  if (--chunk->live == 0 && chunk != sc.newest) {
    if (chunk->listed) Unlist(sc, chunk);
    chunk->~stChunk();
    munmap(chunk, kChunkBytes);
    pool.chunkBytes -= kChunkBytes;
    return;
  }
  auto* b = static_cast<stFreeBlock*>(p);
  b->next = nullptr;
  if (chunk->lastFreed)
    chunk->lastFreed->next = b;
  else
    chunk->free = b;
  chunk->lastFreed = b;
  if (!chunk->listed) {
    chunk->listed = true;
    chunk->prev = sc.last;
    (sc.last ? sc.last->next : sc.first) = chunk;
    sc.last = chunk;
  }
}

std::size_t SceneRecordPoolBytes() {
  stPool& pool = Pool();
  std::lock_guard<std::mutex> lock(pool.mutex);
  return pool.chunkBytes;
}

std::size_t SceneRecordLiveBytes() {
  stPool& pool = Pool();
  std::lock_guard<std::mutex> lock(pool.mutex);
  return pool.liveBytes;
}
