// Pictures decoded from files: what their decoding leaves in memory.
#include "platform/framework/texture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/framework/framework_main.h"
#include "platform/framework/freed_memory.h"
#include "platform/framework/platform.h"
#include "resident.h"

namespace {

// count picture files of side x side in folder, the left half opaque and the right half
// transparent (so each keeps an alpha plane of side x side bytes once its colours go); their
// names as TTexture::Get takes them.
std::vector<std::string> WritePictures(const std::filesystem::path& folder, int count, int side) {
  std::filesystem::create_directories(folder);
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    std::shared_ptr<RO50::TTexture> made = RO50::TTexture::Create(side, side);
    int pitch = 0;
    uint32_t* px = made->Lock(RO50::TTexture::kLockWrite, pitch);
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x)
        px[size_t(y) * size_t(pitch) + size_t(x)] =
            (x < side / 2 ? 0xFF000000u : 0u) | uint32_t(i * 2654435761u >> 8);
    made->Unlock();
    names.push_back((folder / ("picture_" + std::to_string(i) + ".png")).string());
    made->Save(names.back());
  }
  return names;
}

// A decode worker has a heap of its own, whose free top the allocator never gives back to the
// system: no trim reaches it. Pictures it decodes take nothing from it that outlives them:
// 40 pieces of 320 x 320 (400 KiB of colours each, under the large-block bar, 16 MiB in all)
// decoded ahead and sent to the display, whose colours then go, leave the resident set with
// their colours; let go, their alpha planes (4 MiB) leave it too, with the trim.
TEST(TextureDecoding, PicturesDecodedAheadLeaveTheResidentSetWhenLetGo) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer has an allocator of its own";
#endif
  RO50::FrameworkInit(false);
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("ks_texture_test_" + std::to_string(getpid()));
  constexpr int kCount = 40, kSide = 320;
  const std::vector<std::string> names = WritePictures(folder, kCount, kSide);
  RO50::TTexture::PurgeCache();
  RO50::TTexture::SetDecodeWorkers(1);
  // The worker's own start (its stack, its heap) is not the pictures'.
  RO50::TTexture::Prefetch({names.front()});
  while (!RO50::TTexture::PrefetchStep(0)) std::this_thread::yield();
  RO50::TTexture::ReleasePrefetched();
  RO50::TTexture::PurgeCache();
  RO50::pfWaitForFreedMemory();
  const uint64_t before = ResidentNow();

  const uint64_t decoded = RO50::TTexture::DecodedCount();
  RO50::TTexture::Prefetch(names);
  // All decoded before any is taken, as a place's pictures are (the display takes them a part
  // a frame): the worker has begun the last one, so the others are done and all held at once.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (RO50::TTexture::DecodedCount() - decoded < uint64_t(kCount) &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  while (!RO50::TTexture::PrefetchStep(0) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  std::vector<std::shared_ptr<RO50::TTexture>> held = RO50::TTexture::TakePrefetched();
  ASSERT_EQ(RO50::TTexture::DecodedCount() - decoded, uint64_t(kCount));
  ASSERT_EQ(held.size(), size_t(kCount));
  for (const std::shared_ptr<RO50::TTexture>& tex : held) {
    // The display has the colours: only the alpha plane is left.
    EXPECT_EQ(tex->Pixels(), nullptr);
    EXPECT_EQ(tex->CpuBytes(), uint64_t(kSide) * kSide);
  }
  RO50::pfWaitForFreedMemory();
  const uint64_t alphaOnly = ResidentNow();
  EXPECT_LE(alphaOnly, before + 6 * kResidentMiB)
      << "resident " << alphaOnly / kResidentMiB << " MiB with only the alpha planes held, "
      << before / kResidentMiB << " MiB before the decoding";

  held.clear();
  RO50::TTexture::PurgeCache();
  RO50::pfReturnFreedMemory();
  RO50::pfWaitForFreedMemory();
  EXPECT_LE(ResidentNow(), before + 1 * kResidentMiB)
      << "resident " << ResidentNow() / kResidentMiB << " MiB with the pictures let go, "
      << before / kResidentMiB << " MiB before the decoding";
  RO50::TTexture::SetDecodeWorkers(-1);
  std::filesystem::remove_all(folder);
}

}  // namespace
