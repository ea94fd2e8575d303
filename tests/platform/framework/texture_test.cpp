// Pictures decoded from files: what their decoding leaves in memory.
#include "platform/framework/texture.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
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

// A picture file of each kind the decoder meets reads as the same A8R8G8B8 colours: the
// formats that are converted straight into the picture's pixels (RGBA, RGB without alpha, a
// palette with see-through entries, which the image loader expands) and those left to the
// surface conversion (an opaque palette; one with a single transparent entry, a colour key).
TEST(TextureDecoding, EachKindOfFileGivesTheSameColours) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("ks_texture_kinds_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  struct stKind {
    const char* file;
    uint32_t format;
    int pngColourType;  // the colour type the file's header gives; -1 a JPEG
    uint32_t expected;  // the first pixel's A8R8G8B8; a JPEG's colours within 4
    uint8_t paletteAlpha = 0xFF;  // the alpha of a palette's first entry
    bool byConversion = false;    // the image loader gives a palette or a colour key
  };
  const stKind kKinds[] = {
      {"rgba.png", SDL_PIXELFORMAT_RGBA32, 6, 0x80102030u},
      {"bgra.png", SDL_PIXELFORMAT_BGRA32, 6, 0x80102030u},
      {"rgb.png", SDL_PIXELFORMAT_RGB24, 2, 0xFF102030u},
      {"palette.png", SDL_PIXELFORMAT_INDEX8, 3, 0xFF102030u, 0xFF, true},
      {"palette_see_through.png", SDL_PIXELFORMAT_INDEX8, 3, 0x80102030u, 0x80},
      {"palette_keyed.png", SDL_PIXELFORMAT_INDEX8, 3, 0x00102030u, 0, true},
      {"rgb.jpg", SDL_PIXELFORMAT_RGB24, -1, 0xFF102030u},
  };
  RO50::TTexture::SetDecodeWorkers(0);
  for (const stKind& k : kKinds) {
    SCOPED_TRACE(k.file);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 8, 32, k.format);
    ASSERT_NE(s, nullptr) << SDL_GetError();
    if (s->format->palette) {
      const SDL_Color colours[2] = {{0x10, 0x20, 0x30, k.paletteAlpha}, {0xF0, 0xE0, 0xD0, 0xFF}};
      SDL_SetPaletteColors(s->format->palette, colours, 0, 2);
    }
    // The first half of the colour, the second the other colour (a palette's entry 1).
    SDL_FillRect(s, nullptr, s->format->palette ? 0 : SDL_MapRGBA(s->format, 0x10, 0x20, 0x30, 0x80));
    const SDL_Rect right = {8, 0, 8, 8};
    SDL_FillRect(s, &right, s->format->palette ? 1 : SDL_MapRGBA(s->format, 0xF0, 0xE0, 0xD0, 0xFF));
    const std::string path = (folder / k.file).string();
    const int rc = k.pngColourType < 0 ? IMG_SaveJPG(s, path.c_str(), 100) : IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    ASSERT_EQ(rc, 0) << SDL_GetError();
    if (k.pngColourType >= 0) {
      std::ifstream in(path, std::ios::binary);
      std::string head(26, '\0');
      in.read(head.data(), 26);
      ASSERT_EQ(int(uint8_t(head[25])), k.pngColourType) << "the file is not of its kind";
    }
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr) << SDL_GetError();
    EXPECT_EQ(SDL_ISPIXELFORMAT_INDEXED(loaded->format->format) || SDL_HasColorKey(loaded),
              k.byConversion)
        << "the loader gives " << SDL_GetPixelFormatName(loaded->format->format);
    SDL_FreeSurface(loaded);
    const std::shared_ptr<RO50::TTexture> tex = RO50::TTexture::Get(path);
    ASSERT_TRUE(tex && tex->Pixels());
    ASSERT_EQ(tex->GetWidth() * 1000 + tex->GetHeight(), 16 * 1000 + 8);
    for (const auto& [at, expected] : {std::pair{size_t(0), k.expected},
                                       std::pair{size_t(7 * 16 + 15), 0xFFF0E0D0u}}) {
      const uint32_t got = tex->Pixels()[at];
      for (int shift : {24, 16, 8, 0}) {
        const int want = int((expected >> shift) & 0xFF), have = int((got >> shift) & 0xFF);
        EXPECT_LE(std::abs(want - have), k.pngColourType < 0 ? 4 : 0)
            << std::hex << "pixel " << std::dec << at << ": 0x" << std::hex << got
            << ", expected 0x" << expected;
      }
    }
  }
  RO50::TTexture::SetDecodeWorkers(-1);
  RO50::TTexture::PurgeCache();
  std::filesystem::remove_all(folder);
}

}  // namespace
