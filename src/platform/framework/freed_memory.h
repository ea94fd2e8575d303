#pragma once
// The memory thread: hands memory the program lets go back to the system away from the frame's
// thread. Once the framework has started (FrameworkInit), every block of kLargeBlockBytes or
// more is a mapping of its own, so freeing it unmaps its pages at once; the thread that frees
// it pays for the unmapping (megabytes for a room's background). A picture let go hands its
// pixels here instead, and the memory thread frees them, in the order handed, a moment later.
// The same thread trims the allocator's heap when asked (pfReturnFreedMemory, platform.h), a
// step at a time, each taken while the frame's thread sleeps (between frames, or waiting for
// the display), so that the frame never waits for the heap's lock the step holds.
//
// The memory thread owns what it is handed from then on; it lives for the whole program.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace RO50 {

// The bar above which a block is its own mapping (the pixels of a picture of 512 x 512 or
// more). A smaller bar costs the main thread: a fresh mapping's pages are faulted in by the
// thread that first writes them, and the main thread makes and drops many blocks of a few
// hundred KiB (its own decoding, the display's copies) that the heap hands back warm.
inline constexpr size_t kLargeBlockBytes = 1024 * 1024;
// How much free memory the heap's top keeps before a free gives it back to the system by
// itself: the frames' own churn stays well below it, and what a place leaves is given back by
// the memory thread's trim (pfReturnFreedMemory).
inline constexpr size_t kTrimThresholdBytes = 64 * 1024 * 1024;

// Frees block by release(block) on the memory thread when bytes is at least kLargeBlockBytes,
// here at once otherwise. Null does nothing. Never waits for the freeing.
void pfFreeOffThread(void* block, void (*release)(void*), size_t bytes);

// The same for an owned array of bytes in all.
template <class T>
void pfFreeOffThread(std::unique_ptr<T[]> block, size_t bytes) {
  pfFreeOffThread(block.release(), [](void* p) { delete[] static_cast<T*>(p); }, bytes);
}

// The calling thread makes the frames (FrameworkInit calls it): a step of the heap's trim
// waits until that thread is seen asleep, for up to kTrimWaitForSleepMs; without one, or where
// the system does not tell a thread's state, the steps go at once.
void pfSetFrameThread();
inline constexpr int kTrimWaitForSleepMs = 100;

// The bytes handed to the memory thread since the program started.
uint64_t pfBytesFreedOffThread();
// Waits until the memory thread has freed everything handed to it so far and finished the
// trim asked for, if any (tests, and a measurement that wants the resident set settled).
void pfWaitForFreedMemory();

}  // namespace RO50
