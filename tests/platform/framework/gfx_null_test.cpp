// The renderer and textures on the null back-end: pixels, recorded draws, clipping and
// render targets.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "blend_cases.h"
#include "reference_frame.h"
#include "platform/framework/backend.h"
#include "platform/framework/debug.h"
#include "platform/framework/null_renderer.h"
#include "platform/framework/renderer.h"
#include "platform/framework/texture.h"

namespace RO50 {
namespace {

class NullGfx : public ::testing::Test {
 protected:
  void SetUp() override {
    NullRenderer::ResetAll();
    TRenderer::GetInstance()->Reset();
    pfTakeDbgCapture();
  }
  TRenderer& R() { return *TRenderer::GetInstance(); }
};

std::string TempDir() {
  const char* d = getenv("XDG_DATA_HOME");
  std::string dir = std::string(d ? d : "/tmp") + "/gfx_null";
  std::filesystem::create_directories(dir);
  return dir;
}

TEST_F(NullGfx, LockWriteUnlockReadRoundTrip) {
  auto t = TTexture::Create(5, 3);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->GetLoadState(), TTexture::kLoaded);
  int pitch = 0;
  uint32_t* px = t->Lock(TTexture::kLockWrite, pitch);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(pitch, 5);
  // A second lock while locked is refused.
  int p2 = 0;
  EXPECT_EQ(t->Lock(TTexture::kLockRead, p2), nullptr);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) px[y * pitch + x] = 0x80000000u | uint32_t(y << 8 | x);
  t->Unlock();
  const uint32_t* rd = t->Lock(TTexture::kLockRead, pitch);
  ASSERT_NE(rd, nullptr);
  EXPECT_EQ(rd[2 * pitch + 4], 0x80000204u);
  // Bytes in memory are B, G, R, A.
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&rd[2 * pitch + 4]);
  EXPECT_EQ(bytes[0], 0x04);
  EXPECT_EQ(bytes[1], 0x02);
  EXPECT_EQ(bytes[3], 0x80);
  t->Unlock();
}

TEST_F(NullGfx, CreateRefusesBadSizes) {
  EXPECT_FALSE(TTexture::Create(0, 4));
  EXPECT_FALSE(TTexture::Create(4, -1));
  EXPECT_FALSE(TTexture::Create(20000, 4));
}

TEST_F(NullGfx, SpriteDrawRecordsParamsAndGeometry) {
  auto t = TTexture::Create(8, 8);
  TSpriteParams p;
  p.matrix = TMat3::GetTranslation(10, 20);
  p.srcRect = {2, 4, 6, 8};
  p.flags = TSpriteParams::kUseSourceRect;
  p.color = TColor(1, 0.5f, 0, 0.5f);
  p.alpha = 0.5f;
  p.blend = TEffect::kBlendAdditive;
  R().SetWorldMatrix(TMat4::Translation(100, 0));
  t->Draw(p);
  const auto& d = NullRenderer::Draws();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].kind, TDrawRecord::kSprite);
  EXPECT_EQ(d[0].texture.get(), t.get());
  EXPECT_EQ(d[0].blend, TEffect::kBlendAdditive);
  EXPECT_EQ(d[0].srcRect, TRect(2, 4, 6, 8));
  EXPECT_EQ(d[0].target, nullptr);
  EXPECT_EQ(d[0].type, TRenderer::kTriangleFan);
  ASSERT_EQ(d[0].verts.size(), 4u);
  // Quad (0,0)-(4,4) of the source rect, at (10, 20), then the world matrix's (100, 0).
  const float want[4][2] = {{110, 20}, {114, 20}, {114, 24}, {110, 24}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(d[0].verts[i].position.x, want[i][0]) << i;
    EXPECT_FLOAT_EQ(d[0].verts[i].position.y, want[i][1]) << i;
  }
  EXPECT_FLOAT_EQ(d[0].verts[0].uv.x, 0.25f);
  EXPECT_FLOAT_EQ(d[0].verts[0].uv.y, 0.5f);
  EXPECT_FLOAT_EQ(d[0].verts[2].uv.x, 0.75f);
  EXPECT_FLOAT_EQ(d[0].verts[2].uv.y, 1.0f);
  // Colour alpha 0.5 times alpha 0.5.
  EXPECT_EQ(d[0].verts[0].color.Alpha(), 64);
  EXPECT_EQ(d[0].verts[0].color.Red(), 255);
  EXPECT_EQ(d[0].verts[0].color.Green(), 128);
}

TEST_F(NullGfx, SpriteBlendFollowsTheEffectUnlessGiven) {
  auto t = TTexture::Create(2, 2);
  struct stCase {
    int effect;
    int param;
    int want;
  };
  const stCase cases[] = {{3, -1, 3}, {6, -1, 6}, {6, 0, 0}, {0, 4, 4}, {0, 5, 0},
                          {7, -1, 7}, {0, 8, 8}, {0, 9, 9}, {10, -1, 10}, {11, -1, 0}};
  for (const auto& c : cases) {
    NullRenderer::ClearDraws();
    R().GetEffect()->SetBlendMode(c.effect);
    TSpriteParams p;
    p.blend = c.param;
    t->Draw(p);
    ASSERT_EQ(NullRenderer::Draws().size(), 1u);
    EXPECT_EQ(NullRenderer::Draws()[0].blend, c.want) << c.effect << " " << c.param;
  }
}

TEST_F(NullGfx, CentredSpriteAndWholeTextureWithoutFlag) {
  auto t = TTexture::Create(6, 4);
  TSpriteParams p;
  p.srcRect = {0, 0, 2, 2};  // ignored: the flag is not set
  t->DrawCentered(p);
  const auto& v = NullRenderer::Draws().at(0).verts;
  EXPECT_FLOAT_EQ(v[0].position.x, -3);
  EXPECT_FLOAT_EQ(v[0].position.y, -2);
  EXPECT_FLOAT_EQ(v[2].position.x, 3);
  EXPECT_FLOAT_EQ(v[2].position.y, 2);
  EXPECT_FLOAT_EQ(v[2].uv.x, 1);
}

TEST_F(NullGfx, ClipStackIntersectsAndRestores) {
  R().SetClippingRectangle({0, 0, 800, 600});
  R().PushClippingRectangle({100, 100, 300, 300});
  R().PushClippingRectangle({200, 50, 400, 250});
  EXPECT_EQ(R().GetClippingRectangle(), TRect(200, 100, 300, 250));
  auto t = TTexture::Create(2, 2);
  t->Draw(TSpriteParams());
  EXPECT_EQ(NullRenderer::Draws().back().clip, TRect(200, 100, 300, 250));
  R().PopClippingRectangle();
  EXPECT_EQ(R().GetClippingRectangle(), TRect(100, 100, 300, 300));
  R().PopClippingRectangle();
  EXPECT_EQ(R().GetClippingRectangle(), TRect(0, 0, 800, 600));
  // One pop too many keeps the rectangle and says so.
  R().PopClippingRectangle();
  EXPECT_EQ(R().GetClippingRectangle(), TRect(0, 0, 800, 600));
  EXPECT_NE(pfTakeDbgCapture().find("PopClippingRectangle"), std::string::npos);
}

TEST_F(NullGfx, RenderTargetsNestAndRestoreState) {
  auto outer = TTexture::Create(64, 32, true, TTexture::kRenderTarget);
  auto inner = TTexture::Create(16, 16, true, TTexture::kRenderTarget);
  auto sprite = TTexture::Create(2, 2);
  const TMat4 world = TMat4::Scale(2, 2);
  R().SetViewport({0, 0, 800, 600});
  R().SetClippingRectangle({10, 10, 700, 500});
  R().SetWorldMatrix(world);
  ASSERT_TRUE(R().BeginRenderTarget(outer));
  EXPECT_EQ(R().GetViewport(), TRect(0, 0, 64, 32));
  EXPECT_EQ(R().GetWorldMatrix(), TMat4());
  sprite->Draw(TSpriteParams());
  ASSERT_TRUE(R().BeginRenderTarget(inner));
  sprite->Draw(TSpriteParams());
  R().EndRenderTarget();
  sprite->Draw(TSpriteParams());
  R().EndRenderTarget();
  sprite->Draw(TSpriteParams());
  const auto& d = NullRenderer::Draws();
  ASSERT_EQ(d.size(), 4u);
  EXPECT_EQ(d[0].target, outer.get());
  EXPECT_EQ(d[0].clip, TRect(0, 0, 64, 32));
  EXPECT_EQ(d[1].target, inner.get());
  EXPECT_EQ(d[1].viewport, TRect(0, 0, 16, 16));
  EXPECT_EQ(d[2].target, outer.get());
  EXPECT_EQ(d[3].target, nullptr);
  EXPECT_EQ(d[3].world, world);
  EXPECT_EQ(d[3].clip, TRect(10, 10, 700, 500));
  EXPECT_EQ(d[3].viewport, TRect(0, 0, 800, 600));
  EXPECT_FALSE(R().BeginRenderTarget(nullptr));
  R().EndRenderTarget();  // unmatched: a debug line, nothing else
  EXPECT_NE(pfTakeDbgCapture().find("EndRenderTarget"), std::string::npos);
}

TEST_F(NullGfx, FillRectClearsATextureAndClipsOnScreen) {
  auto t = TTexture::Create(4, 4);
  R().FillRect({0, 0, 4, 4}, TColor(1, 1, 1, 1), t);
  R().FillRect({1, 1, 10, 3}, TColor(0, 0, 0, 0), t);
  int pitch = 0;
  const uint32_t* px = t->Lock(TTexture::kLockRead, pitch);
  EXPECT_EQ(px[0], 0xFFFFFFFFu);
  EXPECT_EQ(px[1 * pitch + 1], 0u);
  EXPECT_EQ(px[2 * pitch + 3], 0u);
  EXPECT_EQ(px[3 * pitch + 3], 0xFFFFFFFFu);
  t->Unlock();
  EXPECT_TRUE(NullRenderer::Draws().empty());
  R().SetClippingRectangle({0, 0, 100, 50});
  R().FillRect({-10, 20, 200, 80}, TColor(0, 0, 0, 1));
  ASSERT_EQ(NullRenderer::Draws().size(), 1u);
  EXPECT_EQ(NullRenderer::Draws()[0].kind, TDrawRecord::kFill);
  EXPECT_EQ(NullRenderer::Draws()[0].fillRect, TRect(0, 20, 100, 50));
}

TEST_F(NullGfx, VertexDrawsUseTheEffectAndCheckIndices) {
  auto t = TTexture::Create(4, 4);
  R().GetDefault2dEffect()->SetTexture(t);
  R().GetDefault2dEffect()->SetTextureMapMode(1, 1);
  R().GetEffect()->SetBlendMode(4);
  TTransformedLitVert v[4] = {};
  const uint16_t good[6] = {0, 1, 2, 0, 2, 3};
  const uint16_t bad[3] = {0, 1, 4};
  R().DrawIndexedVertices(TRenderer::kTriangleList, TVertexSet(v, 4), good, 6);
  R().DrawIndexedVertices(TRenderer::kTriangleList, TVertexSet(v, 4), bad, 3);
  R().DrawVertices(9, TVertexSet(v, 4));  // not a draw type
  ASSERT_EQ(NullRenderer::Draws().size(), 1u);
  const auto& d = NullRenderer::Draws()[0];
  EXPECT_EQ(d.texture, t);
  EXPECT_EQ(d.mapU, 1);
  EXPECT_EQ(d.blend, 4);
  EXPECT_EQ(d.indices.size(), 6u);
  EXPECT_NE(pfTakeDbgCapture().find("index 2 of 3 names vertex 4"), std::string::npos);
}

TEST_F(NullGfx, CreateVertsFromRectIsAFan) {
  const TVec2 corners[4] = {{0, 0}, {10, 0}, {10, 5}, {0, 5}};
  const TVec2 uv[2] = {{0.1f, 0.2f}, {0.9f, 0.8f}};
  TTransformedLitVert out[4];
  CreateVertsFromRect(corners, uv, 0.5f, TColor(1, 0, 0, 1), out);
  const float wantUv[4][2] = {{0.1f, 0.2f}, {0.9f, 0.2f}, {0.9f, 0.8f}, {0.1f, 0.8f}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(out[i].position.x, corners[i].x) << i;
    EXPECT_EQ(out[i].position.y, corners[i].y) << i;
    EXPECT_FLOAT_EQ(out[i].uv.x, wantUv[i][0]) << i;
    EXPECT_FLOAT_EQ(out[i].uv.y, wantUv[i][1]) << i;
    EXPECT_EQ(out[i].color.argb, 0x80FF0000u) << i;
  }
}

TEST_F(NullGfx, SetOptionAcceptsTheTextureSizeKeys) {
  EXPECT_TRUE(R().SetOption("width", "4096"));
  EXPECT_TRUE(R().SetOption("height", "4096"));
  EXPECT_FALSE(R().SetOption("width", "wide"));
  EXPECT_FALSE(R().SetOption("depth", "8"));
}

TEST_F(NullGfx, GetCachesSavesAndReloads) {
  auto t = TTexture::Create(3, 2);
  int pitch = 0;
  uint32_t* px = t->Lock(TTexture::kLockWrite, pitch);
  for (int i = 0; i < 6; ++i) px[i] = 0xFF000000u | uint32_t(i * 40) << 16 | uint32_t(i);
  px[5] = 0x40102030u;
  t->Unlock();
  const std::string base = TempDir() + "/pic";
  ASSERT_TRUE(t->Save(base + ".png"));
  ASSERT_TRUE(t->Save(TempDir() + "/pic_photo.jpg", 0.9f));
  // No extension: ".png" is tried first.
  auto a = TTexture::Get(base);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->GetWidth(), 3);
  EXPECT_EQ(a->GetHeight(), 2);
  const uint32_t* rd = a->Lock(TTexture::kLockRead, pitch);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(rd[i], px[i]) << i;
  a->Unlock();
  EXPECT_EQ(TTexture::Get(base + ".png"), TTexture::Get(base + ".png"));
  EXPECT_EQ(TTexture::Get(base), a);
  // "?dynamic" is a private copy.
  auto d = TTexture::Get(base + "?dynamic");
  ASSERT_TRUE(d);
  EXPECT_NE(d, a);
  EXPECT_NE(d, TTexture::Get(base + "?dynamic"));
  auto jpg = TTexture::Get(TempDir() + "/pic_photo");
  ASSERT_TRUE(jpg);
  EXPECT_EQ(jpg->GetWidth(), 3);
  pfTakeDbgCapture();
  EXPECT_FALSE(TTexture::Get(TempDir() + "/nothing_here"));
  EXPECT_NE(pfTakeDbgCapture().find("nothing_here"), std::string::npos);
}

// A name asked again while its picture lives is answered from what is held, without looking
// for its file (a board of hundreds of pieces names the same few): gone from the disk, it is
// still the picture held; once let go, the name is looked for again.
TEST_F(NullGfx, ANameHeldIsAnsweredWithoutItsFile) {
  auto t = TTexture::Create(2, 2);
  const std::string path = TempDir() + "/held_by_name.png";
  ASSERT_TRUE(t->Save(path));
  auto held = TTexture::Get(path);
  ASSERT_TRUE(held);
  std::filesystem::remove(path);
  EXPECT_EQ(TTexture::Get(path), held);
  held.reset();
  TTexture::PurgeCache();
  pfTakeDbgCapture();
  EXPECT_FALSE(TTexture::Get(path));
  EXPECT_NE(pfTakeDbgCapture().find("held_by_name"), std::string::npos);
}

// A picture of a file lets its colours go once the display has them (here: a draw nothing
// keeps, or decoding ahead taken in), keeping one alpha byte a pixel, none when it is opaque;
// the alpha answers as the whole picture did, and a lock brings the colours back exactly.
// A texture the program made or wrote into keeps its colours.
TEST_F(NullGfx, APictureOnTheDisplayKeepsOnlyItsAlpha) {
  const uint32_t kOpaque[6] = {0xFF102030u, 0xFF405060u, 0xFF708090u,
                               0xFFA0B0C0u, 0xFFD0E0F0u, 0xFF000000u};
  const uint32_t kSeeThrough[6] = {0xFF102030u, 0x00000000u, 0x80405060u,
                                   0x01708090u, 0xFEA0B0C0u, 0x00D0E0F0u};
  struct stCase {
    const char* file;
    const uint32_t* pixels;
    bool ahead;             // taken in by decoding ahead rather than drawn
    uint64_t alphaBytes;    // what stays on the CPU
  };
  const stCase kCases[] = {{"alpha_only_opaque.png", kOpaque, false, 0},
                           {"alpha_only_see_through.png", kSeeThrough, false, 6},
                           {"alpha_only_ahead.png", kSeeThrough, true, 6}};
  for (const stCase& c : kCases) {
    SCOPED_TRACE(c.file);
    const std::string path = TempDir() + "/" + c.file;
    {
      auto made = TTexture::Create(3, 2);
      int pitch = 0;
      uint32_t* px = made->Lock(TTexture::kLockWrite, pitch);
      std::copy_n(c.pixels, 6, px);
      made->Unlock();
      ASSERT_TRUE(made->Save(path));
      made->Draw(TSpriteParams());
      EXPECT_EQ(made->CpuBytes(), 24u) << "made by the program: it keeps its colours";
    }
    TTexture::PurgeCache();
    std::shared_ptr<TTexture> t;
    if (c.ahead) {
      TTexture::Prefetch({path});
      ASSERT_TRUE(TTexture::PrefetchStep(4.0));
      t = TTexture::Get(path);
      TTexture::ReleasePrefetched();
    } else {
      t = TTexture::Get(path);
      ASSERT_TRUE(t);
      EXPECT_EQ(t->CpuBytes(), 24u + c.alphaBytes) << "whole until the display has it";
      t->Draw(TSpriteParams());
    }
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Pixels(), nullptr);
    EXPECT_TRUE(t->HasImage());
    EXPECT_EQ(t->CpuBytes(), c.alphaBytes);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(t->GetAlpha(i % 3, i / 3), c.pixels[i] >> 24) << i;
    EXPECT_EQ(t->GetAlpha(3, 0), std::nullopt);
    EXPECT_EQ(t->GetAlpha(0, -1), std::nullopt);
    EXPECT_EQ(t->CpuBytes(), c.alphaBytes) << "the alpha alone answered";
    int pitch = 0;
    const uint32_t* back = t->Lock(TTexture::kLockRead, pitch);
    ASSERT_NE(back, nullptr);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(back[i], c.pixels[i]) << i;
    t->Unlock();
    t->Draw(TSpriteParams());
    EXPECT_NE(t->Pixels(), nullptr) << "a reader of the colours came back: they stay";
  }
  // A private copy, and a picture written into, keep their colours.
  auto dynamic = TTexture::Get(TempDir() + "/alpha_only_opaque.png?dynamic");
  ASSERT_TRUE(dynamic);
  dynamic->Draw(TSpriteParams());
  EXPECT_EQ(dynamic->CpuBytes(), 24u);
  TTexture::PurgeCache();
  auto written = TTexture::Get(TempDir() + "/alpha_only_see_through.png");
  int pitch = 0;
  written->Lock(TTexture::kLockWrite, pitch)[0] = 0x12345678u;
  written->Unlock();
  written->Draw(TSpriteParams());
  EXPECT_EQ(written->CpuBytes(), 24u);
  EXPECT_EQ(written->GetAlpha(0, 0), 0x12u);
}

// A picture that let its colours go is decoded again from its file as the file is now, when
// the file changed since (rewritten in place at another size, or replaced by another file of
// the same size): its size, colours and alpha are the new file's, never a blank. A file gone
// leaves it blank, with a line naming it.
TEST_F(NullGfx, APictureWhoseFileChangedIsDecodedAsItIsNow) {
  const uint32_t kBefore[4] = {0xFF102030u, 0x00405060u, 0x80708090u, 0xFFA0B0C0u};
  const uint32_t kAfter[6] = {0xFF0000FFu, 0x20FF0000u, 0xFF00FF00u,
                              0x00000000u, 0xC0123456u, 0xFFFFFFFFu};
  auto savePicture = [](const std::string& path, int w, int h, const uint32_t* pixels) {
    auto made = TTexture::Create(w, h);
    int pitch = 0;
    std::copy_n(pixels, w * h, made->Lock(TTexture::kLockWrite, pitch));
    made->Unlock();
    return made->Save(path);
  };
  enum enChange { kRewrittenLarger, kReplacedSameSize, kRemoved };
  const struct {
    const char* file;
    enChange change;
  } kCases[] = {{"changed_larger.png", kRewrittenLarger},
                {"changed_same_size.png", kReplacedSameSize},
                {"changed_removed.png", kRemoved}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    const std::string path = TempDir() + "/" + c.file;
    ASSERT_TRUE(savePicture(path, 2, 2, kBefore));
    TTexture::PurgeCache();
    auto t = TTexture::Get(path);
    ASSERT_TRUE(t);
    t->Draw(TSpriteParams());
    ASSERT_EQ(t->Pixels(), nullptr) << "the display has its colours";
    int w = 2, h = 2;
    const uint32_t* expected = kAfter;
    if (c.change == kRewrittenLarger) {
      ASSERT_TRUE(savePicture(path, 3, 2, kAfter));
      w = 3;
    } else if (c.change == kReplacedSameSize) {
      // Written beside it and moved over it, as a tool replaces a file.
      ASSERT_TRUE(savePicture(path + ".new.png", 2, 2, kAfter));
      std::filesystem::rename(path + ".new.png", path);
    } else {
      std::filesystem::remove(path);
      expected = nullptr;
    }
    pfTakeDbgCapture();
    // As the display brings the colours back to send them, and lets them go again: the alpha
    // kept for the pick tests is the new file's.
    ASSERT_TRUE(t->RestorePixels(false));
    EXPECT_EQ(t->GetWidth(), w);
    EXPECT_EQ(t->GetHeight(), h);
    t->KeepAlphaOnly();
    for (int i = 0; i < w * h; ++i)
      EXPECT_EQ(t->GetAlpha(i % w, i / w), expected ? expected[i] >> 24 : 0u) << i;
    int pitch = 0;
    const uint32_t* px = t->Lock(TTexture::kLockRead, pitch);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(pitch, w);
    for (int i = 0; i < w * h; ++i)
      EXPECT_EQ(px[(i / w) * pitch + i % w], expected ? expected[i] : 0u) << i;
    t->Unlock();
    const std::string told = pfTakeDbgCapture();
    EXPECT_EQ(told.find("cannot bring back") != std::string::npos, c.change == kRemoved) << told;
    // Drawn, the new picture is what the display is given.
    NullRenderer::ResetAll();
    t->Draw(TSpriteParams());
    ASSERT_EQ(NullRenderer::Draws().size(), 1u);
    EXPECT_EQ(NullRenderer::Draws()[0].texture->GetWidth(), w);
  }
}

// A picture marked as one a reader will lock keeps its colours from its decoding on, whether
// it is marked before its decoding ahead, before it is drawn, or while it lives: the lock then
// decodes nothing, and the colours are the file's.
TEST_F(NullGfx, APictureMarkedForLockingKeepsItsColours) {
  const uint32_t kPixels[4] = {0xFF102030u, 0x00405060u, 0x80708090u, 0x01A0B0C0u};
  enum enWhen { kBeforeAhead, kBeforeDraw, kWhileItLives };
  struct stCase {
    const char* file;
    enWhen when;
  };
  const stCase kCases[] = {{"kept_ahead.png", kBeforeAhead},
                           {"kept_drawn.png", kBeforeDraw},
                           {"kept_living.png", kWhileItLives}};
  for (const stCase& c : kCases) {
    SCOPED_TRACE(c.file);
    const std::string path = TempDir() + "/" + c.file;
    {
      auto made = TTexture::Create(2, 2);
      int pitch = 0;
      std::copy_n(kPixels, 4, made->Lock(TTexture::kLockWrite, pitch));
      made->Unlock();
      ASSERT_TRUE(made->Save(path));
    }
    TTexture::PurgeCache();
    std::shared_ptr<TTexture> t;
    if (c.when == kBeforeAhead) {
      TTexture::KeepPixelsOf(path);
      TTexture::Prefetch({path});
      ASSERT_TRUE(TTexture::PrefetchStep(4.0));
      t = TTexture::Get(path);
      TTexture::ReleasePrefetched();
    } else {
      if (c.when == kBeforeDraw) TTexture::KeepPixelsOf(path);
      t = TTexture::Get(path);
      ASSERT_TRUE(t);
      if (c.when == kWhileItLives) TTexture::KeepPixelsOf(path);
      t->Draw(TSpriteParams());
    }
    ASSERT_TRUE(t);
    EXPECT_NE(t->Pixels(), nullptr) << "its colours went to the display alone";
    const uint64_t decoded = TTexture::DecodedCount();
    int pitch = 0;
    const uint32_t* px = t->Lock(TTexture::kLockReadWrite, pitch);
    ASSERT_NE(px, nullptr);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(px[(i / 2) * pitch + i % 2], kPixels[i]) << i;
    t->Unlock();
    EXPECT_EQ(TTexture::DecodedCount(), decoded) << "the lock decoded the file again";
  }
}

TEST_F(NullGfx, UndecodableFileGivesAFailedTexture) {
  const std::string path = TempDir() + "/broken.png";
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  fputs("not a picture", f);
  fclose(f);
  auto t = TTexture::Get(path);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->GetLoadState(), TTexture::kFailed);
  EXPECT_FALSE(t->LoadNow());
  int pitch = 0;
  EXPECT_EQ(t->Lock(TTexture::kLockRead, pitch), nullptr);
  EXPECT_NE(pfTakeDbgCapture().find("broken.png"), std::string::npos);
}


// ---- pixels: the null back-end rasterises what is drawn into textures ----

using blend_cases::Pixel;
using blend_cases::Quad;

TEST_F(NullGfx, BlendModesIntoARenderTarget) {
  auto target = TTexture::Create(16, 16, true, TTexture::kRenderTarget);
  for (const auto& c : blend_cases::kCases) {
    R().FillRect({0, 0, 16, 16}, blend_cases::kDestination, target);
    ASSERT_TRUE(R().BeginRenderTarget(target));
    R().GetEffect()->SetBlendMode(c.mode);
    Quad(0, 0, 16, 16, blend_cases::kSource);
    R().EndRenderTarget();
    for (int xy : {0, 7, 15}) {
      const uint32_t got = Pixel(*target, xy, 15 - xy);
      EXPECT_TRUE(blend_cases::Near(got, c.want))
          << "mode " << c.mode << " at " << xy << std::hex << ": 0x" << got << " want 0x" << c.want;
    }
  }
}

// Copy and alpha-mask quads of whole pixels take a texel-for-texel path; every pixel must be
// what the triangle path makes of the same quad drawn as a strip.
TEST_F(NullGfx, WholePixelCopyAndMaskQuadsMatchTheTrianglePath) {
  auto picture = TTexture::Create(8, 6);
  int pitch = 0;
  uint32_t* px = picture->Lock(TTexture::kLockWrite, pitch);
  for (int i = 0; i < 8 * 6; ++i) px[i] = TColor32(uint8_t(i * 5), 90, uint8_t(250 - i), uint8_t(i * 5)).argb;
  picture->Unlock();
  struct stCase {
    int mode;
    float x, y;        // where the quad's top left lies
    TRect source;      // texels drawn
    uint32_t colour;   // of the vertices
  };
  const stCase cases[] = {
      {TEffect::kBlendCopy, 0, 0, {0, 0, 8, 6}, 0xFFFFFFFFu},
      {TEffect::kBlendCopy, 3, 2, {1, 1, 7, 5}, 0xFFFFFFFFu},
      {TEffect::kBlendMaskAlpha, 2, 5, {2, 0, 8, 6}, 0xFFFFFFFFu},
      {TEffect::kBlendMaskAlpha, -2, 1, {0, 0, 0, 0}, 0x00000000u},  // plain colour, alpha 0
      {TEffect::kBlendMaskAlpha, 4, 4, {0, 0, 0, 0}, 0x80FFFFFFu},
      {TEffect::kBlendMinAlpha, 2, 5, {2, 0, 8, 6}, 0xFFFFFFFFu},
      {TEffect::kBlendMinAlpha, 4, 4, {0, 0, 0, 0}, 0x80FFFFFFu},
  };
  for (const stCase& c : cases) {
    const bool textured = c.source.Width() > 0;
    const float w = textured ? float(c.source.Width()) : 9, h = textured ? float(c.source.Height()) : 7;
    TVec2 uv0(0, 0), uv1(1, 1);
    if (textured) picture->GetUVCorners(c.source, uv0, uv1);
    const TColor32 col(c.colour);
    // Fan order, and the same corners as a strip.
    TTransformedLitVert fan[4] = {{{c.x, c.y, 0}, col, {uv0.x, uv0.y}},
                                  {{c.x + w, c.y, 0}, col, {uv1.x, uv0.y}},
                                  {{c.x + w, c.y + h, 0}, col, {uv1.x, uv1.y}},
                                  {{c.x, c.y + h, 0}, col, {uv0.x, uv1.y}}};
    TTransformedLitVert strip[4] = {fan[0], fan[1], fan[3], fan[2]};
    std::vector<uint32_t> results[2];
    for (int path = 0; path < 2; ++path) {
      auto target = TTexture::Create(16, 12, true, TTexture::kRenderTarget);
      R().FillRect({0, 0, 16, 12}, blend_cases::kDestination, target);
      ASSERT_TRUE(R().BeginRenderTarget(target));
      R().GetDefault2dEffect()->SetTexture(textured ? picture : nullptr);
      R().GetEffect()->SetBlendMode(c.mode);
      R().DrawVertices(path == 0 ? TRenderer::kTriangleFan : TRenderer::kTriangleStrip,
                       TVertexSet(path == 0 ? fan : strip, 4));
      R().GetDefault2dEffect()->SetTexture(nullptr);
      R().GetEffect()->SetBlendMode(0);
      R().EndRenderTarget();
      for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) results[path].push_back(Pixel(*target, x, y));
    }
    EXPECT_EQ(results[0], results[1]) << "mode " << c.mode << " at " << c.x << ", " << c.y;
  }
}

// Draws into a target are rasterised only when its pixels are needed; what is read must be
// what an immediate rasteriser would have made.
TEST_F(NullGfx, HeldDrawsGiveThePixelsOfTheirTime) {
  auto Solid = [](uint32_t argb) {
    auto t = TTexture::Create(4, 4);
    int pitch = 0;
    uint32_t* px = t->Lock(TTexture::kLockWrite, pitch);
    std::fill(px, px + 16, argb);
    t->Unlock();
    return t;
  };
  auto DrawInto = [this](const std::shared_ptr<TTexture>& target,
                         const std::shared_ptr<TTexture>& picture) {
    ASSERT_TRUE(R().BeginRenderTarget(target));
    R().GetDefault2dEffect()->SetTexture(picture);
    Quad(0, 0, 8, 8, TColor32(0xFFFFFFFFu));
    R().GetDefault2dEffect()->SetTexture(nullptr);
    R().EndRenderTarget();
  };
  const uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kWhite = 0xFFFFFFFFu;
  struct stCase {
    const char* what;
    std::function<std::shared_ptr<TTexture>()> run;  // returns the target to read
    uint32_t want;
  };
  const stCase cases[] = {
      {"a picture repainted after the draw", [&] {
         auto picture = Solid(kRed);
         auto target = TTexture::Create(8, 8, true, TTexture::kRenderTarget);
         DrawInto(target, picture);
         int pitch = 0;
         uint32_t* px = picture->Lock(TTexture::kLockWrite, pitch);
         std::fill(px, px + 16, kBlue);
         picture->Unlock();
         return target;
       }, kRed},
      {"a picture filled whole after the draw", [&] {
         auto picture = Solid(kRed);
         auto target = TTexture::Create(8, 8, true, TTexture::kRenderTarget);
         DrawInto(target, picture);
         R().FillRect({0, 0, 4, 4}, TColor(0, 0, 1, 1), picture);
         return target;
       }, kRed},
      {"a target drawn from another target drawn into later", [&] {
         auto first = TTexture::Create(8, 8, true, TTexture::kRenderTarget);
         auto second = TTexture::Create(8, 8, true, TTexture::kRenderTarget);
         DrawInto(first, Solid(kRed));
         DrawInto(second, first);
         DrawInto(first, Solid(kBlue));
         return second;
       }, kRed},
      {"a target filled whole on the CPU after held draws", [&] {
         auto target = TTexture::Create(8, 8, true, TTexture::kRenderTarget);
         DrawInto(target, Solid(kRed));
         R().FillRect({0, 0, 8, 8}, TColor(1, 1, 1, 1), target);
         return target;
       }, kWhite},
      {"a target cleared in its own pass, then drawn again", [&] {
         auto target = TTexture::Create(8, 8, true, TTexture::kRenderTarget);
         DrawInto(target, Solid(kRed));
         EXPECT_TRUE(R().BeginRenderTarget(target));
         R().FillRect({0, 0, 8, 8}, TColor(1, 1, 1, 1));
         R().EndRenderTarget();
         return target;
       }, kWhite},
      {"a target whose held picture is dropped by its owner", [&] {
         auto target = TTexture::Create(8, 8, true, TTexture::kRenderTarget);
         DrawInto(target, Solid(kBlue));  // the only owner of the picture is the held draw
         return target;
       }, kBlue},
  };
  for (const stCase& c : cases) {
    auto target = c.run();
    ASSERT_TRUE(target) << c.what;
    EXPECT_EQ(Pixel(*target, 4, 4), c.want) << c.what;
  }
  // A target that dies with draws held leaves nothing behind that a later read would trip on.
  {
    auto picture = Solid(kRed);
    {
      auto doomed = TTexture::Create(8, 8, true, TTexture::kRenderTarget);
      DrawInto(doomed, picture);
    }
    int pitch = 0;
    uint32_t* px = picture->Lock(TTexture::kLockWrite, pitch);
    ASSERT_NE(px, nullptr);
    picture->Unlock();
    EXPECT_EQ(picture->m_deferredReaders, 0);
  }
}

// The time spent setting pixels is counted in the frame whose read needed them: a measure of
// the program's own time per frame takes it out.
TEST_F(NullGfx, AFrameCountsTheTimeItsPixelsTook) {
  auto target = TTexture::Create(1024, 768, true, TTexture::kRenderTarget);
  auto EndFrame = [this] {
    if (!R().BeginDraw()) return -1.0;
    R().EndDraw();
    return R().GetLastFrameCounts().drawCpuMs;
  };
  EndFrame();
  ASSERT_TRUE(R().BeginRenderTarget(target));
  for (int i = 0; i < 8; ++i) Quad(0, 0, 1024, 768, TColor32(0x80FF8040u));
  R().EndRenderTarget();
  EXPECT_EQ(EndFrame(), 0) << "draws held, nothing rasterised yet";
  EXPECT_NE(Pixel(*target, 4, 4), 0u);
  EXPECT_GT(EndFrame(), 0) << "the read rasterised eight full-target quads";
  EXPECT_EQ(EndFrame(), 0) << "a frame that sets no pixel";
}

TEST_F(NullGfx, SharedEdgesAreDrawnOnce) {
  // Additive grey over black: a pixel on the quad's diagonal drawn twice would come out brighter.
  auto target = TTexture::Create(16, 16, true, TTexture::kRenderTarget);
  R().FillRect({0, 0, 16, 16}, TColor(0, 0, 0, 1), target);
  ASSERT_TRUE(R().BeginRenderTarget(target));
  R().GetEffect()->SetBlendMode(TEffect::kBlendAdditive);
  Quad(0, 0, 16, 16, TColor32(0xFF404040u));
  R().EndRenderTarget();
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(Pixel(*target, x, y), 0xFF404040u) << x << "," << y;
}

TEST_F(NullGfx, TexturedQuadWrapsOrClamps) {
  auto tex = TTexture::Create(16, 16);
  int pitch = 0;
  uint32_t* px = tex->Lock(TTexture::kLockWrite, pitch);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) px[y * pitch + x] = x < 8 ? 0xFFFF0000u : 0xFF0000FFu;
  tex->Unlock();
  auto target = TTexture::Create(64, 8, true, TTexture::kRenderTarget);
  struct stCase {
    int mode;
    uint32_t want[4];  // at x = 4, 20, 36, 52
  };
  const stCase cases[] = {{1, {0xFFFF0000u, 0xFF0000FFu, 0xFFFF0000u, 0xFF0000FFu}},
                          {0, {0xFFFF0000u, 0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu}}};
  for (const auto& c : cases) {
    R().FillRect({0, 0, 64, 8}, TColor(0, 0, 0, 1), target);
    ASSERT_TRUE(R().BeginRenderTarget(target));
    R().GetDefault2dEffect()->SetTexture(tex);
    R().GetDefault2dEffect()->SetTextureMapMode(c.mode, c.mode);
    Quad(0, 0, 64, 8, TColor32(0xFFFFFFFFu), 2.f, 1.f);
    R().EndRenderTarget();
    const int xs[4] = {4, 20, 36, 52};
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(Pixel(*target, xs[i], 4), c.want[i]) << "map mode " << c.mode << " x " << xs[i];
  }
}

TEST_F(NullGfx, ClippingLimitsPixels) {
  auto target = TTexture::Create(32, 32, true, TTexture::kRenderTarget);
  R().FillRect({0, 0, 32, 32}, TColor(0, 0, 0, 1), target);
  ASSERT_TRUE(R().BeginRenderTarget(target));
  R().PushClippingRectangle({8, 8, 24, 24});
  Quad(0, 0, 32, 32, TColor32(0xFFFF0000u));
  R().PopClippingRectangle();
  R().EndRenderTarget();
  EXPECT_EQ(Pixel(*target, 7, 7), 0xFF000000u);
  EXPECT_EQ(Pixel(*target, 8, 8), 0xFFFF0000u);
  EXPECT_EQ(Pixel(*target, 23, 23), 0xFFFF0000u);
  EXPECT_EQ(Pixel(*target, 24, 12), 0xFF000000u);
}

TEST_F(NullGfx, ScreenFrameMatchesItsReferenceImage) {
  NullRenderer::SetDesktop(1920, 1080, {0, 0, 1920, 1040});
  GfxBackend().SetDisplay(kReferenceW, kReferenceH, false);
  NullRenderer::EnableScreen(true);
  R().Reset();
  ASSERT_TRUE(R().BeginDraw());
  R().Begin2d();
  DrawReferenceFrame();
  R().End2d();
  std::vector<uint32_t> screen;
  int w = 0, h = 0;
  ASSERT_TRUE(NullRenderer::ScreenPixels(screen, w, h));
  R().EndDraw(true);
  NullRenderer::EnableScreen(false);
  std::string why;
  EXPECT_TRUE(NullRenderer::MatchImage(screen.data(), w, h,
                                       std::string(KS_FIXTURES) + "/gfx/null_frame.png", 0, why))
      << why;
}

// A picture's size read from its file's first bytes, nothing decoded: the read-ahead decides
// from it whether an exit fits its budget.
std::string PngHead(uint32_t w, uint32_t h) {
  std::string b("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  for (uint32_t v : {w, h})
    for (int shift = 24; shift >= 0; shift -= 8) b += char((v >> shift) & 0xFF);
  return b + std::string("\x08\x06\0\0\0", 5);
}
// A JPEG start and the segments given (marker byte, then the payload after the length).
std::string JpegHead(const std::vector<std::pair<uint8_t, std::string>>& segments) {
  std::string b("\xFF\xD8", 2);
  for (const auto& [marker, payload] : segments) {
    b += char(0xFF);
    b += char(marker);
    const size_t n = payload.size() + 2;
    b += char(n >> 8);
    b += char(n & 0xFF);
    b += payload;
  }
  return b;
}
// A frame header's payload: precision, height, width, one component.
std::string Frame(uint16_t h, uint16_t w) {
  return std::string{char(8), char(h >> 8), char(h & 0xFF), char(w >> 8), char(w & 0xFF), char(1),
                     char(1), char(0x11), char(0)};
}

// A real picture of 4 x 2 pixels whose frame header comes only after 80 000 bytes of metadata
// (two APP13 segments after its JFIF one, as an editor's notes would be), past the first
// 64 KiB a size is read from. Written once into the test folder; returns its path.
std::string LateSizeJpeg() {
  const std::string path = TempDir() + "/late_size.jpg";
  std::ifstream in(std::string(KS_FIXTURES) + "/scene/bone_arm.jpg", std::ios::binary);
  std::string jpeg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t afterJfif = 4 + (size_t(uint8_t(jpeg[4])) << 8 | uint8_t(jpeg[5]));
  std::string notes;
  for (int i = 0; i < 2; ++i)
    notes += JpegHead({{0xED, std::string(40000, 'n')}}).substr(2);
  jpeg.insert(afterJfif, notes);
  std::ofstream(path, std::ios::binary) << jpeg;
  return path;
}

TEST(ImageHeader, SizeFromTheFirstBytes) {
  struct stCase {
    const char* label;
    std::string head;
    bool ok;
    int w, h;
  };
  const std::string app0("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14);
  const stCase kCases[] = {
      {"png", PngHead(1024, 768), true, 1024, 768},
      {"png cut before its height", PngHead(8, 4).substr(0, 22), false, 0, 0},
      {"png of no width", PngHead(0, 4), false, 0, 0},
      {"png wider than a texture may be", PngHead(16385, 4), false, 0, 0},
      {"jpeg: the frame after its app segment", JpegHead({{0xE0, app0}, {0xC0, Frame(600, 800)}}),
       true, 800, 600},
      {"jpeg, progressive: tables skipped, fill bytes too",
       JpegHead({{0xDB, std::string(65, '\1')}, {0xC4, std::string(30, '\2')},
                 {0xC2, Frame(3, 5)}}).insert(2, "\xFF\xFF"),
       true, 5, 3},
      {"jpeg whose scan comes before any frame", JpegHead({{0xDA, "x"}, {0xC0, Frame(1, 1)}}),
       false, 0, 0},
      {"jpeg cut inside its frame", JpegHead({{0xC0, Frame(600, 800)}}).substr(0, 9), false, 0, 0},
      {"neither", "GIF89a\x10\0\x10\0", false, 0, 0},
  };
  for (const stCase& c : kCases) {
    int w = -1, h = -1;
    EXPECT_EQ(ImageSizeFromHeader(c.head, w, h), c.ok) << c.label;
    if (c.ok) {
      EXPECT_EQ(w, c.w) << c.label;
      EXPECT_EQ(h, c.h) << c.label;
    }
  }
  int w = 0, h = 0;
  ASSERT_TRUE(ReadImageFileSize(std::string(KS_ASSETS) + "/locations/hall/bg.jpg", w, h));
  EXPECT_EQ(w * 10000 + h, 1024 * 10000 + 768);
  ASSERT_TRUE(ReadImageFileSize(std::string(KS_FIXTURES) + "/game/loc/gallery/painting.png", w, h));
  EXPECT_EQ(w * 10000 + h, 8 * 10000 + 4);
  EXPECT_FALSE(ReadImageFileSize(std::string(KS_FIXTURES) + "/game/loc/gallery/torn.png", w, h));
  // A size past the first 64 KiB is not read, though the whole file gives it.
  const std::string late = LateSizeJpeg();
  EXPECT_FALSE(ReadImageFileSize(late, w, h));
  std::ifstream in(late, std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_TRUE(ImageSizeFromHeader(whole, w, h));
  EXPECT_EQ(w * 10000 + h, 4 * 10000 + 2);
}

// The pictures a scan with a limit finds are measured from their headers first and decoded
// only when they fit in all: over it nothing is decoded, at it every picture is. A picture
// whose size is not found (a file that is no picture, a frame header after 64 KiB) counts as
// more than any limit: its scan is left to the switch, which asks with no limit.
TEST(ImageHeader, APrefetchWithALimitDecodesOnlyWhatFits) {
  const std::string painting = std::string(KS_FIXTURES) + "/game/loc/gallery/painting.png";
  const std::string torn = std::string(KS_FIXTURES) + "/game/loc/gallery/torn.png";
  const std::string late = LateSizeJpeg();
  constexpr uint64_t kPainting = 8 * 4 * 4, kUnknown = UINT64_MAX, kGiB = 1ull << 30;
  struct stCase {
    const char* label;
    std::vector<std::string> pictures;
    uint64_t limit;
    std::optional<uint64_t> found;
    uint64_t decoded;
  };
  const stCase kCases[] = {
      {"over the limit by a byte", {painting}, kPainting - 1, kPainting, 0},
      {"at the limit", {painting}, kPainting, kPainting, 1},
      {"a file that is no picture", {painting, torn}, kGiB, kUnknown, 0},
      {"a frame header after 64 KiB", {painting, late}, kGiB, kUnknown, 0},
      {"the switch's, with no limit", {painting, late}, UINT64_MAX, std::nullopt, 2},
  };
  for (const int workers : {0, 2})
    for (const stCase& c : kCases) {
      SCOPED_TRACE(std::string(c.label) + ", workers " + std::to_string(workers));
      TTexture::PurgeCache();
      TTexture::SetDecodeWorkers(workers);
      const uint64_t before = TTexture::DecodedCount();
      TTexture::PrefetchFrom([&] { return c.pictures; }, c.limit);
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (!TTexture::PrefetchStep(0) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
      EXPECT_EQ(TTexture::PrefetchFoundBytes(), c.found);
      EXPECT_EQ(TTexture::DecodedCount() - before, c.decoded);
      const std::vector<std::shared_ptr<TTexture>> held = TTexture::TakePrefetched();
      EXPECT_EQ(held.size(), c.decoded);
      for (const std::shared_ptr<TTexture>& tex : held)
        EXPECT_EQ(tex->GetLoadState(), TTexture::kLoaded) << "a picture held here did not decode";
      EXPECT_EQ(TTexture::PrefetchFoundBytes(), std::nullopt) << "forgotten with the set";
    }
  TTexture::SetDecodeWorkers(-1);
  pfTakeDbgCapture();
}

}  // namespace
}  // namespace RO50
