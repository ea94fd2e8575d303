/*
 * Checks how registered textures survive a texture refresh. Each record holds the address of the
 * owner's shared_ptr, which lets the reloader refill the texture from a saved copy or empty the
 * pointer itself. The tests fill textures with known pixels, wipe them as a lost device would,
 * trigger the refresh through the platform or directly, and read the pixels back.
 */
#include "media/image_reloader.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/framework/platform.h"
#include "platform/framework/texture.h"

using RO50::TTexture;

namespace {

// Gives each pixel its own value, counted row by row from the given start, so a pixel restored to
// the wrong place shows up. The pitch counts pixels, not bytes, because it indexes a uint32_t
// pointer, and it may differ from w.
std::shared_ptr<TTexture> FilledPixels(int w, int h, uint32_t value) {
  auto t = TTexture::Create(w, h);
  EXPECT_TRUE(t);
  int pitch = 0;
  uint32_t* px = t->Lock(TTexture::kLockWrite, pitch);
  EXPECT_NE(px, nullptr);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[y * pitch + x] = value + uint32_t(y * w + x);
  t->Unlock();
  return t;
}

uint32_t PixelAt(TTexture& t, int x, int y) {
  int pitch = 0;
  const uint32_t* px = t.Lock(TTexture::kLockRead, pitch);
  // The odd value stands for a failed lock, so that it is not mistaken for a wiped pixel, which is
  // 0.
  const uint32_t v = px ? px[y * pitch + x] : 0xDEADu;
  t.Unlock();
  return v;
}

// What a lost device leaves in a texture the program filled.
void Wipe(TTexture& t) {
  int pitch = 0;
  uint32_t* px = t.Lock(TTexture::kLockWrite, pitch);
  for (int y = 0; y < t.GetHeight(); ++y)
    for (int x = 0; x < t.GetWidth(); ++x) px[y * pitch + x] = 0;
  t.Unlock();
}

TEST(ImageReloader, RefreshRestoresCopiesAndDropsTextTextures) {
  cImageReloader reloader;
  std::shared_ptr<TTexture> particle = FilledPixels(5, 3, 0xFF000100u);
  std::shared_ptr<TTexture> text = FilledPixels(4, 4, 0xFF0000FFu);
  // The third argument asks for a kept copy of the pixels, the fourth for the pointer to be
  // dropped on refresh.
  reloader.Register(0, &particle, true, false);
  reloader.Register(1, &text, false, true);
  ASSERT_EQ(reloader.GetRecords().size(), 2u);
  EXPECT_EQ(reloader.GetRecords()[0].width, 5u);
  EXPECT_EQ(reloader.GetRecords()[1].width, 0u) << "a dropped texture keeps no size";
  EXPECT_EQ(reloader.GetRecords()[1].pixels, nullptr);

  Wipe(*particle);
  RO50::TPlatform::GetInstance()->AdoptTextureRefreshListener(&reloader);
  RO50::TPlatform::GetInstance()->FireTextureRefresh();
  // The reloader is a local object, so the platform must let go of it before the test ends.
  RO50::TPlatform::GetInstance()->OrphanTextureRefreshListener(&reloader);

  EXPECT_EQ(text, nullptr) << "the owner makes its text again";
  ASSERT_TRUE(particle);
  EXPECT_EQ(PixelAt(*particle, 0, 0), 0xFF000100u);
  // Pixel (4, 2) of a texture 5 wide was filled with the start value plus 2 * 5 + 4 = 14.
  EXPECT_EQ(PixelAt(*particle, 4, 2), 0xFF000100u + 14) << "the last pixel of the last row";
}

TEST(ImageReloader, UnregisterRemovesEveryRecordOfThePointer) {
  cImageReloader reloader;
  std::shared_ptr<TTexture> a = FilledPixels(2, 2, 1), b = FilledPixels(2, 2, 2), never;
  reloader.Register(0, &a, true, false);
  reloader.Register(0, &b, true, false);
  reloader.Register(0, &a, true, false);
  EXPECT_EQ(reloader.GetRecords().size(), 3u) << "the same pointer twice makes two records";
  reloader.Unregister(&never);
  EXPECT_EQ(reloader.GetRecords().size(), 3u);
  reloader.Unregister(&a);
  ASSERT_EQ(reloader.GetRecords().size(), 1u);
  // Both records of a are gone, the first and the last, and the one between them stays.
  EXPECT_EQ(reloader.GetRecords()[0].texture, &b);
}

TEST(ImageReloader, KindOneAndNoKeepCopyNothing) {
  cImageReloader reloader;
  std::shared_ptr<TTexture> a = FilledPixels(2, 2, 7), b = FilledPixels(2, 2, 9);
  // Kind 1 copies nothing even though a copy is asked for; the next call is kind 0 without that
  // request.
  reloader.Register(1, &a, true, false);
  reloader.Register(0, &b, false, false);
  EXPECT_EQ(reloader.GetRecords()[0].pixels, nullptr);
  EXPECT_EQ(reloader.GetRecords()[1].pixels, nullptr);
  Wipe(*a);
  EXPECT_TRUE(reloader.OnTexturesRefreshed());
  EXPECT_EQ(PixelAt(*a, 0, 0), 0u) << "nothing to restore";
  EXPECT_TRUE(b) << "not dropped";
}

}  // namespace
