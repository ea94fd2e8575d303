#pragma once
// Memory for the scene's records (objects and graphics): blocks of one size class cut from
// large chunks. A location's tree, made in one go, then lies together in memory instead of
// between the parser's nodes and strings, which a frame's walk over tens of thousands of
// objects feels in every cache and page lookup; and a freed record's block goes to a later
// record of its size, wherever the record lived (records are deleted one by one and move
// between trees). A chunk whose records are all gone goes back to the system at once (all but
// each size class's newest, which later records are cut from): the pool shrinks as trees are
// deleted instead of staying at the most ever alive.
#include <cstddef>

void* AllocateSceneRecord(std::size_t size);
// size: the one given to AllocateSceneRecord (the dynamic type's size).
void FreeSceneRecord(void* p, std::size_t size);
// The bytes of the chunks the pool holds now.
std::size_t SceneRecordPoolBytes();
// The bytes of the records alive in them (each rounded up to its size class).
std::size_t SceneRecordLiveBytes();

// The pool as a standard allocator, for the short lists a record keeps and every frame reads
// (an object's graphics): they then lie with the records instead of among the parser's leftovers.
template <class T>
struct tSceneRecordAllocator {
  using value_type = T;
  tSceneRecordAllocator() = default;
  template <class U>
  tSceneRecordAllocator(const tSceneRecordAllocator<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(AllocateSceneRecord(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) { FreeSceneRecord(p, n * sizeof(T)); }
  friend bool operator==(const tSceneRecordAllocator&, const tSceneRecordAllocator&) {
    return true;
  }
};
