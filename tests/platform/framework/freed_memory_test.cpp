#include "platform/framework/freed_memory.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/framework/framework_main.h"
#include "platform/framework/texture.h"
#include "resident.h"

namespace {

// n backgrounds of 1024 x 768 added to place, each painted whole as a decoded picture is.
void AddBackgrounds(int n, std::vector<std::shared_ptr<RO50::TTexture>>& place) {
  for (int i = 0; i < n; ++i) {
    place.push_back(RO50::TTexture::Create(1024, 768));
    int pitch = 0;
    uint32_t* px = place.back()->Lock(RO50::TTexture::kLockWrite, pitch);
    ASSERT_NE(px, nullptr);
    std::fill(px, px + size_t(pitch) * 768, 0xFF336699u);
    place.back()->Unlock();
  }
}

// A picture of a file (its colours may go once the display has them): w x h, half of it
// transparent so that it keeps an alpha plane of w x h bytes.
std::shared_ptr<RO50::TTexture> PictureOfFile(int w, int h) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("ks_freed_memory_" + std::to_string(getpid()) + ".png");
  {
    std::shared_ptr<RO50::TTexture> made = RO50::TTexture::Create(w, h);
    int pitch = 0;
    uint32_t* px = made->Lock(RO50::TTexture::kLockWrite, pitch);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) px[size_t(y) * size_t(pitch) + size_t(x)] = x < w / 2 ? 0xFF336699u : 0x00336699u;
    made->Unlock();
    made->Save(file.string());
  }
  std::shared_ptr<RO50::TTexture> picture = RO50::TTexture::Get(file.string());
  std::filesystem::remove(file);
  return picture;
}

// What the frame's thread hands to the memory thread as a picture's memory goes: the colours
// of a picture of 512 x 512 or more (the alpha plane too when it is that large), whether the
// picture dies or lets its colours go once the display has them; smaller blocks are freed at
// once, where the heap keeps them warm for the next.
struct stHandCase {
  const char* what;
  int w, h;
  bool fromFile;   // a picture of a file, else a blank texture the program made
  bool alphaOnly;  // it lets its colours go (KeepAlphaOnly) instead of dying
  uint64_t handed;
};
const stHandCase kHand[] = {
    {"a background dies", 1024, 768, false, false, 1024 * 768 * 4},
    {"a picture of exactly the bar dies", 512, 512, false, false, 512 * 512 * 4},
    {"a piece under the bar dies", 256, 256, false, false, 0},
    {"a background of a file dies (colours, alpha under the bar)", 1024, 768, true, false,
     1024 * 768 * 4},
    {"a wide picture of a file dies (colours and alpha)", 2048, 1024, true, false,
     2048 * 1024 * 5},
    {"a background of a file keeps its alpha only", 1024, 768, true, true, 1024 * 768 * 4},
    {"a piece of a file keeps its alpha only", 256, 256, true, true, 0},
};

TEST(FreedMemory, APictureLetGoHandsItsLargeBlocksToTheMemoryThread) {
  for (const stHandCase& c : kHand) {
    std::shared_ptr<RO50::TTexture> tex =
        c.fromFile ? PictureOfFile(c.w, c.h) : RO50::TTexture::Create(c.w, c.h);
    ASSERT_TRUE(tex && tex->Pixels()) << c.what;
    const uint64_t before = RO50::pfBytesFreedOffThread();
    if (c.alphaOnly) {
      tex->KeepAlphaOnly();
      EXPECT_EQ(tex->Pixels(), nullptr) << c.what;
      // The pick tests still read the alpha.
      EXPECT_EQ(tex->GetAlpha(0, 0), 0xFF) << c.what;
      EXPECT_EQ(tex->GetAlpha(c.w - 1, 0), 0) << c.what;
    } else {
      tex.reset();
    }
    EXPECT_EQ(RO50::pfBytesFreedOffThread() - before, c.handed) << c.what;
  }
  RO50::pfWaitForFreedMemory();
}

// The pictures of a place let go leave the resident set as soon as the memory thread has
// freed them, with no trim of the heap: 12 backgrounds of 1024 x 768 (36 MiB), under a block
// still held so that the heap could not simply shrink.
TEST(FreedMemory, PicturesLetGoLeaveTheResidentSetWithNoTrim) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator keeps its own freed memory";
#endif
  RO50::FrameworkInit(false);
  std::vector<std::shared_ptr<RO50::TTexture>> place;
  ASSERT_NO_FATAL_FAILURE(AddBackgrounds(12, place));
  std::unique_ptr<char[]> above(new char[64 * 1024]());
  RO50::pfWaitForFreedMemory();
  const uint64_t held = ResidentNow();
  const uint64_t handed = RO50::pfBytesFreedOffThread();
  place.clear();
  EXPECT_EQ(RO50::pfBytesFreedOffThread() - handed, 12u * 1024 * 768 * 4);
  RO50::pfWaitForFreedMemory();
  EXPECT_LE(ResidentNow() + 24 * kResidentMiB, held)
      << "resident " << ResidentNow() / kResidentMiB << " MiB, " << held / kResidentMiB << " while held";
}

// A blank texture's pixels (a render target the display draws into, a picture about to be
// written) take no resident memory until they are written: 8 of 1024 x 768 (24 MiB) add less
// than 4 MiB; they still read as transparent black, and what is written into one is there.
TEST(FreedMemory, BlankTexturesTakeNoResidentMemoryUntilWritten) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator fills what it hands out";
#endif
  RO50::FrameworkInit(false);
  RO50::pfWaitForFreedMemory();
  const uint64_t before = ResidentNow();
  std::vector<std::shared_ptr<RO50::TTexture>> targets;
  for (int i = 0; i < 8; ++i) targets.push_back(RO50::TTexture::Create(1024, 768));
  EXPECT_LE(ResidentNow(), before + 4 * kResidentMiB)
      << "resident " << ResidentNow() / kResidentMiB << " MiB, " << before / kResidentMiB << " before";
  int pitch = 0;
  uint32_t* px = targets.back()->Lock(RO50::TTexture::kLockReadWrite, pitch);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(px[0], 0u);
  EXPECT_EQ(px[size_t(767) * size_t(pitch) + 1023], 0u);
  px[size_t(767) * size_t(pitch) + 1023] = 0xFF102030u;
  targets.back()->Unlock();
  EXPECT_EQ(targets.back()->GetAlpha(1023, 767), 0xFF);
  EXPECT_EQ(targets.back()->GetAlpha(0, 0), 0);
}

// 32 MiB of blocks of 256 KiB, made at the heap's top, written and freed: where the top stood.
uintptr_t GrowTheHeapsTopAndFree() {
  std::vector<std::unique_ptr<char[]>> blocks;
  for (int i = 0; i < 128; ++i) {
    blocks.emplace_back(new char[256 * 1024]);
    std::fill_n(blocks.back().get(), 256 * 1024, char(i));
  }
  const uintptr_t grown = reinterpret_cast<uintptr_t>(sbrk(0));
  blocks.clear();
  return grown;
}

// Blocks under the large-block bar come from the heap. Frames that free a few hundred KiB at
// the heap's top keep it for their next blocks (the system is not asked to shrink the heap and
// grow it again at every frame); the memory thread's trim gives the top back. Here 32 MiB of
// blocks of 256 KiB, made at the top and freed.
TEST(FreedMemory, TheHeapsTopStaysThroughFreesAndGoesBackWithTheTrim) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer has an allocator of its own";
#endif
  RO50::FrameworkInit(false);
  RO50::pfWaitForFreedMemory();
  const uintptr_t grown = GrowTheHeapsTopAndFree();
  EXPECT_EQ(reinterpret_cast<uintptr_t>(sbrk(0)), grown) << "a free gave the heap's top back";
  // A picture's large blocks stay apart from the free top all the same: let go, they leave
  // the resident set at once. Four backgrounds of 1024 x 768 (12 MiB), painted whole.
  {
    std::vector<std::shared_ptr<RO50::TTexture>> place;
    ASSERT_NO_FATAL_FAILURE(AddBackgrounds(4, place));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(sbrk(0)), grown) << "pictures were made in the heap";
    const uint64_t held = ResidentNow();
    place.clear();
    RO50::pfWaitForFreedMemory();
    EXPECT_LE(ResidentNow() + 10 * kResidentMiB, held)
        << "resident " << ResidentNow() / kResidentMiB << " MiB, " << held / kResidentMiB << " while held";
  }
  RO50::pfReturnFreedMemory();
  RO50::pfWaitForFreedMemory();
  EXPECT_LE(reinterpret_cast<uintptr_t>(sbrk(0)) + 28 * kResidentMiB, grown)
      << "the trim gave back " << (grown - reinterpret_cast<uintptr_t>(sbrk(0))) / kResidentMiB
      << " MiB of the heap's top";
}

// A step of the heap's trim holds the heap's lock, which the frame's thread would wait for at
// its next allocation: the trim waits while that thread runs (a frame under way, here 40 ms of
// work that allocates nothing) and gives the heap's top back once it sleeps. 32 MiB of blocks
// of 256 KiB, made at the top and freed.
TEST(FreedMemory, TheTrimWaitsWhileTheFramesThreadRuns) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer has an allocator of its own";
#endif
  RO50::FrameworkInit(false);
  RO50::pfWaitForFreedMemory();
  const uintptr_t grown = GrowTheHeapsTopAndFree();
  RO50::pfReturnFreedMemory();
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(40);
  uintptr_t least = grown;
  while (std::chrono::steady_clock::now() < end)
    least = std::min(least, reinterpret_cast<uintptr_t>(sbrk(0)));
  EXPECT_EQ(least, grown) << "the trim gave back " << (grown - least) / kResidentMiB
                          << " MiB while the frame's thread ran";
  RO50::pfWaitForFreedMemory();
  EXPECT_LE(reinterpret_cast<uintptr_t>(sbrk(0)) + 28 * kResidentMiB, grown)
      << "the trim gave back " << (grown - reinterpret_cast<uintptr_t>(sbrk(0))) / kResidentMiB
      << " MiB of the heap's top once the frame's thread slept";
}

}  // namespace
