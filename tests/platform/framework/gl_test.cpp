// The OpenGL back-end on SDL's offscreen video driver: blend modes, UV wrap, read-back of
// render targets, clipping, and one frame on the screen with a sprite, text, a mesh and a
// render target, all checked by their pixels.
#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <malloc.h>

#include <algorithm>
#include <cmath>

#include "blend_cases.h"
#include "platform/framework/null_renderer.h"
#include "reference_frame.h"
#include "platform/framework/backend.h"
#include "platform/framework/event.h"
#include "platform/framework/framework_main.h"
#include "platform/framework/platform.h"
#include "platform/framework/renderer.h"
#include "platform/framework/text_graphic.h"
#include "platform/framework/texture.h"

namespace RO50 {
namespace {

constexpr int kScreenW = 160, kScreenH = 120;
using blend_cases::Pixel;
using blend_cases::Quad;

class Gl : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(FrameworkInit(true)) << "OpenGL 3.3 core through SDL's offscreen driver";
    ASSERT_TRUE(TPlatform::GetInstance()->SetDisplay(kScreenW, kScreenH, false));
    TTextGraphic::SetFontTable(std::string(KS_FIXTURES) + "/ttf_fonts/fonts.xml");
  }
  void SetUp() override {
    if (!GfxBackend().IsReal()) GTEST_SKIP() << "no OpenGL back-end";
    TRenderer::GetInstance()->Reset();
  }
  TRenderer& R() { return *TRenderer::GetInstance(); }

};

void ExpectNear(uint32_t got, uint32_t want, const std::string& what) {
  EXPECT_TRUE(blend_cases::Near(got, want))
      << what << std::hex << ": got 0x" << got << " want 0x" << want;
}

TEST_F(Gl, EachBlendModeIntoARenderTarget) {
  auto target = TTexture::Create(16, 16, true, TTexture::kRenderTarget);
  for (const auto& c : blend_cases::kCases) {
    R().FillRect({0, 0, 16, 16}, blend_cases::kDestination, target);
    ASSERT_TRUE(R().BeginRenderTarget(target));
    R().GetDefault2dEffect()->SetTexture(nullptr);
    R().GetEffect()->SetBlendMode(c.mode);
    Quad(0, 0, 16, 16, blend_cases::kSource);
    R().EndRenderTarget();
    ExpectNear(Pixel(*target, 8, 8), c.want, "mode " + std::to_string(c.mode));
  }
  R().GetEffect()->SetBlendMode(0);
}

TEST_F(Gl, TexturedQuadWrapsOrClamps) {
  // 16 x 16: left half red, right half blue.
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
  const stCase cases[] = {
      {1, {0xFFFF0000u, 0xFF0000FFu, 0xFFFF0000u, 0xFF0000FFu}},
      {0, {0xFFFF0000u, 0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu}},
  };
  for (const auto& c : cases) {
    R().FillRect({0, 0, 64, 8}, TColor(0, 0, 0, 1), target);
    ASSERT_TRUE(R().BeginRenderTarget(target));
    R().GetDefault2dEffect()->SetTexture(tex);
    R().GetDefault2dEffect()->SetTextureMapMode(c.mode, c.mode);
    Quad(0, 0, 64, 8, TColor32(0xFFFFFFFFu), 2.f, 1.f);
    R().EndRenderTarget();
    const int xs[4] = {4, 20, 36, 52};
    for (int i = 0; i < 4; ++i)
      ExpectNear(Pixel(*target, xs[i], 4), c.want[i],
                 "map mode " + std::to_string(c.mode) + " x " + std::to_string(xs[i]));
  }
  R().GetDefault2dEffect()->SetTexture(nullptr);
  R().GetDefault2dEffect()->SetTextureMapMode(0, 0);
}

TEST_F(Gl, LockReadsBackARenderTargetTopRowFirst) {
  auto dot = TTexture::Create(2, 1);
  int pitch = 0;
  uint32_t* px = dot->Lock(TTexture::kLockWrite, pitch);
  px[0] = 0xFF00FF00u;
  px[1] = 0xFFFFFF00u;
  dot->Unlock();
  auto target = TTexture::Create(8, 8, true, TTexture::kRenderTarget);
  R().FillRect({0, 0, 8, 8}, TColor(0, 0, 0, 0), target);
  ASSERT_TRUE(R().BeginRenderTarget(target));
  TSpriteParams p;
  p.matrix = TMat3::GetTranslation(3, 1);
  dot->Draw(p);
  R().EndRenderTarget();
  EXPECT_EQ(Pixel(*target, 3, 1), 0xFF00FF00u);
  EXPECT_EQ(Pixel(*target, 4, 1), 0xFFFFFF00u);
  EXPECT_EQ(Pixel(*target, 3, 6), 0u);
  // What is written through a lock after the read-back is drawn from then on.
  px = target->Lock(TTexture::kLockReadWrite, pitch);
  px[7 * pitch + 7] = 0xFF123456u;
  target->Unlock();
  auto copy = TTexture::Create(8, 8, true, TTexture::kRenderTarget);
  R().FillRect({0, 0, 8, 8}, TColor(0, 0, 0, 0), copy);
  ASSERT_TRUE(R().BeginRenderTarget(copy));
  TSpriteParams whole;
  whole.blend = 0;
  target->Draw(whole);
  R().EndRenderTarget();
  EXPECT_EQ(Pixel(*copy, 7, 7), 0xFF123456u);
  EXPECT_EQ(Pixel(*copy, 4, 1), 0xFFFFFF00u);
  // Clearing part of a drawn target keeps the rest of what was drawn.
  R().FillRect({4, 0, 8, 8}, TColor(0, 0, 0, 0), copy);
  EXPECT_EQ(Pixel(*copy, 3, 1), 0xFF00FF00u);
  EXPECT_EQ(Pixel(*copy, 4, 1), 0u);
}

TEST_F(Gl, ClippingLimitsDrawsAndFills) {
  auto target = TTexture::Create(32, 32, true, TTexture::kRenderTarget);
  R().FillRect({0, 0, 32, 32}, TColor(0, 0, 0, 1), target);
  ASSERT_TRUE(R().BeginRenderTarget(target));
  R().GetDefault2dEffect()->SetTexture(nullptr);
  R().PushClippingRectangle({8, 8, 24, 24});
  R().PushClippingRectangle({16, 0, 32, 32});  // nested: the two overlap in (16,8)-(24,24)
  Quad(0, 0, 32, 32, TColor32(0xFFFF0000u));
  R().PopClippingRectangle();
  R().FillRect({0, 0, 32, 32}, TColor(0, 1, 0, 1));  // clipped to (8,8)-(24,24)
  R().PopClippingRectangle();
  R().EndRenderTarget();
  EXPECT_EQ(Pixel(*target, 4, 4), 0xFF000000u);
  EXPECT_EQ(Pixel(*target, 10, 10), 0xFF00FF00u);
  EXPECT_EQ(Pixel(*target, 20, 20), 0xFF00FF00u);
  EXPECT_EQ(Pixel(*target, 28, 12), 0xFF000000u);
  EXPECT_EQ(Pixel(*target, 20, 26), 0xFF000000u);
}

TEST_F(Gl, ScreenFrameShowsSpriteTextMeshAndTarget) {
  // A render target with a blue square, drawn on the screen as a sprite.
  auto target = TTexture::Create(32, 32, true, TTexture::kRenderTarget);
  R().FillRect({0, 0, 32, 32}, TColor(0, 0, 0, 0), target);
  ASSERT_TRUE(R().BeginRenderTarget(target));
  R().GetDefault2dEffect()->SetTexture(nullptr);
  Quad(8, 8, 24, 24, TColor32(0xFF0000FFu));
  R().EndRenderTarget();
  auto red = TTexture::Create(10, 10);
  R().FillRect({0, 0, 10, 10}, TColor(1, 0, 0, 1), red);
  auto text = TTextGraphic::Create("Keep", 60, 30, 0, "sans", 20, TColor(1, 1, 1, 1));

  ASSERT_TRUE(R().BeginDraw());
  ASSERT_TRUE(R().Begin2d());
  R().FillRect({0, 0, kScreenW, kScreenH}, TColor(0, 0, 0, 1));
  // The world matrix scales by 2: the sprite covers (20,20)-(40,40) on the screen.
  R().SetWorldMatrix(TMat4::Scale(2, 2));
  TSpriteParams p;
  p.matrix = TMat3::GetTranslation(10, 10);
  red->Draw(p);
  R().SetWorldMatrix(TMat4());
  // A mesh: two green triangles as an indexed list over (100,10)-(140,50).
  TTransformedLitVert mesh[4] = {{{100, 10, 0}, TColor32(0xFF00FF00u), {}},
                                 {{140, 10, 0}, TColor32(0xFF00FF00u), {}},
                                 {{140, 50, 0}, TColor32(0xFF00FF00u), {}},
                                 {{100, 50, 0}, TColor32(0xFF00FF00u), {}}};
  const uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
  R().DrawIndexedVertices(TRenderer::kTriangleList, TVertexSet(mesh, 4), idx, 6);
  TSpriteParams tp;
  tp.matrix = TMat3::GetTranslation(120, 80);
  target->Draw(tp);
  text->Draw({10, 70}, 1.f, 1.f);
  R().End2d();
  std::vector<uint32_t> screen;
  int w = 0, h = 0;
  ASSERT_TRUE(GfxBackend().ReadScreenPixels(screen, w, h));
  R().EndDraw(true);
  ASSERT_EQ(w, kScreenW);
  ASSERT_EQ(h, kScreenH);
  auto at = [&](int x, int y) { return screen[size_t(y) * w + x] | 0xFF000000u; };
  EXPECT_EQ(at(25, 25), 0xFFFF0000u);
  EXPECT_EQ(at(45, 25), 0xFF000000u);
  EXPECT_EQ(at(120, 30), 0xFF00FF00u);
  EXPECT_EQ(at(120, 5), 0xFF000000u);
  EXPECT_EQ(at(136, 96), 0xFF0000FFu);
  EXPECT_EQ(at(124, 84), 0xFF000000u);
  // The text: bright pixels inside its bounds, none below them.
  const TRect b = text->GetTextBounds(1.f);
  int bright = 0, outside = 0;
  for (int y = 60; y < kScreenH; ++y)
    for (int x = 0; x < 100; ++x) {
      const bool lit = (at(x, y) & 0xFF) > 128;
      const bool inside = x >= 10 + b.left && x < 10 + b.right && y >= 70 + b.top &&
                          y < 70 + b.bottom;
      if (lit && inside) ++bright;
      if (lit && !inside) ++outside;
    }
  EXPECT_GT(bright, 40);
  EXPECT_EQ(outside, 0);
}

TEST_F(Gl, ReferenceFrameMatchesTheNullBackEnd) {
  // Drawn into a render target of the frame's size; GL and the CPU rasteriser may differ by
  // rounding only.
  auto target = TTexture::Create(kReferenceW, kReferenceH, true, TTexture::kRenderTarget);
  ASSERT_TRUE(R().BeginRenderTarget(target));
  R().Begin2d();
  DrawReferenceFrame();
  R().End2d();
  R().EndRenderTarget();
  int pitch = 0;
  const uint32_t* px = target->Lock(TTexture::kLockRead, pitch);
  ASSERT_NE(px, nullptr);
  std::string why;
  EXPECT_TRUE(NullRenderer::MatchImage(px, kReferenceW, kReferenceH,
                                       std::string(KS_FIXTURES) + "/gfx/null_frame.png", 2, why))
      << why;
  target->Unlock();
}

// The draw step resumes paused sound whenever the program is in the foreground, so a window
// that lost the focus must not count as foreground merely because it is still shown.
// Sprites are drawn in runs that share a picture; overlapping sprites must still blend in the
// order they were drawn, across pictures, colours, clips, and a picture rewritten between two
// of its draws.
TEST_F(Gl, GatheredSpritesKeepTheirOrder) {
  auto solid = [](uint32_t argb) {
    auto t = TTexture::Create(8, 8);
    int pitch = 0;
    uint32_t* px = t->Lock(TTexture::kLockWrite, pitch);
    for (int i = 0; i < 8 * 8; ++i) px[i] = argb;
    t->Unlock();
    return t;
  };
  auto white = solid(0x80FFFFFFu);  // half transparent: the order of overlaps shows
  auto green = solid(0xFF00FF00u);
  auto target = TTexture::Create(40, 8, true, TTexture::kRenderTarget);
  R().FillRect({0, 0, 40, 8}, TColor(0, 0, 0, 1), target);
  ASSERT_TRUE(R().BeginRenderTarget(target));
  auto sprite = [&](TTexture& t, float x, TColor c) {
    TSpriteParams p;
    p.matrix = TMat3::GetTranslation(x, 0);
    p.color = c;
    t.Draw(p);
  };
  sprite(*white, 0, TColor(1, 0, 0, 1));   // red over 0..8
  sprite(*white, 4, TColor(0, 0, 1, 1));   // blue over 4..12, same picture: one run
  sprite(*green, 6, TColor(1, 1, 1, 1));   // opaque green over 6..14
  sprite(*white, 12, TColor(1, 0, 0, 1));  // red over 12..20, on the green
  R().PushClippingRectangle({0, 0, 22, 8});
  sprite(*white, 18, TColor(1, 0, 0, 1));  // red over 18..26, clipped at 22
  R().PopClippingRectangle();
  sprite(*green, 28, TColor(1, 1, 1, 1));  // green over 28..36 ...
  int pitch = 0;
  uint32_t* px = green->Lock(TTexture::kLockWrite, pitch);
  for (int i = 0; i < 8 * 8; ++i) px[i] = 0xFF0000FFu;
  green->Unlock();
  sprite(*green, 32, TColor(1, 1, 1, 1));  // ... then the same picture, now blue, over 32..40
  R().EndRenderTarget();
  struct stCase {
    int x;
    uint32_t rgb;
  };
  const stCase cases[] = {
      {2, 0x800000},   // red over black
      {5, 0x400080},   // blue over that red: the second sprite of a run lies on the first
      {7, 0x00FF00},   // green over both
      {13, 0x808000},  // red over green
      {19, 0xC00000},  // the two reds of different clips, one over the other
      {21, 0x800000},
      {23, 0x000000},  // clipped
      {30, 0x00FF00},  // drawn with the pixels it had when it was drawn
      {34, 0x0000FF},
  };
  for (const stCase& c : cases)
    ExpectNear(Pixel(*target, c.x, 4) & 0xFFFFFFu, c.rgb, "x " + std::to_string(c.x));
}

// One frame (not shown) with what draw does in it; the counts of that frame.
template <typename F>
TFrameCounts CountFrame(F&& draw) {
  TRenderer& r = *TRenderer::GetInstance();
  EXPECT_TRUE(r.BeginDraw());
  r.Begin2d();
  draw();
  r.End2d();
  r.EndDraw(false);
  return r.GetLastFrameCounts();
}

// A w x h picture whose row y is opaque grey y (written through a lock, so it is not blank).
std::shared_ptr<TTexture> RowsPicture(int w, int h, uint32_t plus = 0) {
  auto t = TTexture::Create(w, h);
  int pitch = 0;
  uint32_t* px = t->Lock(TTexture::kLockWrite, pitch);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[y * pitch + x] = 0xFF000000u | (0x010101u * uint32_t(y)) | plus;
  t->Unlock();
  return t;
}

TEST_F(Gl, FramesCountUploadsReadBacksAndDraws) {
  CountFrame([] {});  // what earlier tests left counts in this frame
  auto picture = RowsPicture(16, 8);
  TFrameCounts c = CountFrame([&] { picture->Draw({}); });
  EXPECT_EQ(c.bytesUploaded, 16u * 8 * 4) << "a picture goes up when it is first drawn";
  EXPECT_EQ(c.drawCalls, 1);
  EXPECT_EQ(c.textureBinds, 1);
  EXPECT_EQ(c.pixelsReadBack, 0u);
  c = CountFrame([&] { picture->Draw({}); });
  EXPECT_EQ(c.bytesUploaded, 0u) << "and only then";
  EXPECT_EQ(c.drawCalls, 1);
  // A new render target is cleared on the device, and drawn into there.
  auto target = TTexture::Create(32, 32, true, TTexture::kRenderTarget);
  c = CountFrame([&] {
    ASSERT_TRUE(R().BeginRenderTarget(target));
    R().FillRect({0, 0, 32, 32}, TColor(0, 0, 0, 0));
    picture->Draw({});
    R().EndRenderTarget();
    target->Draw({});
  });
  EXPECT_EQ(c.bytesUploaded, 0u);
  EXPECT_EQ(c.drawCalls, 2);
  EXPECT_EQ(Pixel(*target, 20, 20), 0u) << "cleared, not garbage";
  EXPECT_EQ(Pixel(*target, 3, 5), 0xFF050505u);
  c = CountFrame([] {});
  EXPECT_EQ(c.pixelsReadBack, 32u * 32) << "the locks read the target back once";
  EXPECT_EQ(c.drawCalls, 0);
  // A target only cleared (whole) since is known without asking the device; a part cleared
  // is read.
  struct stClear {
    TRect clip;
    TColor colour;
    uint32_t at00, at20;
    uint64_t read;
  };
  const stClear clears[] = {
      {{0, 0, 32, 32}, TColor(1, 0, 0, 1), 0xFFFF0000u, 0xFFFF0000u, 0},
      {{0, 0, 16, 32}, TColor(0, 0, 1, 1), 0xFF0000FFu, 0xFFFF0000u, 32 * 32}};
  for (const stClear& k : clears) {
    CountFrame([&] {
      ASSERT_TRUE(R().BeginRenderTarget(target));
      R().PushClippingRectangle(k.clip);
      R().FillRect({0, 0, 32, 32}, k.colour);
      R().PopClippingRectangle();
      R().EndRenderTarget();
    });
    EXPECT_EQ(Pixel(*target, 0, 0), k.at00);
    EXPECT_EQ(Pixel(*target, 20, 0), k.at20);
    EXPECT_EQ(CountFrame([] {}).pixelsReadBack, k.read) << k.clip.Width();
  }
}

TEST_F(Gl, FramesCountTheDevicesTextureStorageUntilTheTexturesDie) {
  const TFrameCounts before = CountFrame([] {});
  auto picture = RowsPicture(16, 8);
  auto target = TTexture::Create(32, 32, true, TTexture::kRenderTarget);
  TFrameCounts c = CountFrame([&] {
    ASSERT_TRUE(R().BeginRenderTarget(target));
    picture->Draw({});
    R().EndRenderTarget();
  });
  EXPECT_EQ(c.devicePictureBytes - before.devicePictureBytes, 16u * 8 * 4);
  EXPECT_EQ(c.deviceTargetBytes - before.deviceTargetBytes, 32u * 32 * 4);
  picture.reset();
  target.reset();
  c = CountFrame([] {});
  EXPECT_EQ(c.devicePictureBytes, before.devicePictureBytes) << "a dead picture's storage";
  EXPECT_EQ(c.deviceTargetBytes, before.deviceTargetBytes) << "a dead target's storage";
}

TEST_F(Gl, SpreadUploadKeepsToItsBudgetInWholeRows) {
  CountFrame([] {});
  const uint64_t row = 16 * 4;
  auto picture = RowsPicture(16, 16);
  struct stStep {
    uint64_t budget;
    bool ready;
    uint64_t sent;  // bytes counted for the step
  };
  const stStep steps[] = {
      {row * 5, false, row * 5},
      {row * 5 + 3, false, row * 5},  // whole rows only
      {row / 2, false, row},          // at least one row
      {row * 100, true, row * 5},     // the rest, no more
      {row * 100, true, 0},           // up already
  };
  for (const stStep& s : steps) {
    bool ready = false;
    const TFrameCounts c = CountFrame([&] { ready = GfxBackend().Prepare(*picture, s.budget); });
    EXPECT_EQ(ready, s.ready) << "budget " << s.budget;
    EXPECT_EQ(c.bytesUploaded, s.sent) << "budget " << s.budget;
  }
  // Cut short by a draw: the draw sends the rest. Pixels changed meanwhile send everything.
  auto other = RowsPicture(16, 16);
  const TFrameCounts begun = CountFrame([&] {
    EXPECT_FALSE(GfxBackend().Prepare(*other, row * 4));
    int pitch = 0;
    uint32_t* px = other->Lock(TTexture::kLockWrite, pitch);
    px[0] = 0xFFFF0000u;
    other->Unlock();
    EXPECT_FALSE(GfxBackend().Prepare(*other, row * 4));
  });
  EXPECT_EQ(begun.bytesUploaded, row * 8) << "the first rows, then again once changed";
  auto target = TTexture::Create(16, 16, true, TTexture::kRenderTarget);
  const TFrameCounts c = CountFrame([&] {
    ASSERT_TRUE(R().BeginRenderTarget(target));
    other->Draw({});
    R().EndRenderTarget();
  });
  EXPECT_EQ(c.bytesUploaded, row * 12) << "the rest";
  EXPECT_EQ(Pixel(*target, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(Pixel(*target, 1, 0), 0xFF000000u);
  EXPECT_EQ(Pixel(*target, 5, 9), 0xFF090909u);
  EXPECT_EQ(Pixel(*target, 5, 15), 0xFF0F0F0Fu);
}

// Steps of decoding ahead, a frame each, until everything is up (at most 100); each sends at
// most 512 KB. Returns the bytes sent; steps counts them.
uint64_t StepUntilUp(int& steps) {
  CountFrame([] {});
  uint64_t total = 0;
  bool ready = false;
  steps = 0;
  while (!ready && steps < 100) {
    const TFrameCounts c = CountFrame([&] { ready = TTexture::PrefetchStep(1000); });
    EXPECT_LE(c.bytesUploaded, 512u * 1024) << "step " << steps;
    total += c.bytesUploaded;
    ++steps;
  }
  EXPECT_TRUE(ready);
  return total;
}

TEST_F(Gl, PicturesDecodedAheadGoUpAPartInEachStep) {
  TTexture::SetDecodeWorkers(0);
  const std::string background = std::string(KS_ASSETS) + "/locations/hall/bg.jpg";
  TTexture::Prefetch({background});
  int steps = 0;
  const uint64_t total = StepUntilUp(steps);
  EXPECT_EQ(total, 1024u * 768 * 4) << "the whole picture, once";
  EXPECT_GE(steps, 6);
  auto taken = TTexture::Get(background);
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(CountFrame([&] { taken->Draw({}); }).bytesUploaded, 0u) << "up before it shows";
  TTexture::ReleasePrefetched();
  TTexture::SetDecodeWorkers(-1);
}

// A step's pictures go up at the frame's end, after what the frame drew: a picture first
// drawn in the frame of a step (a place's text, a board's piece) leaves the step the rest of
// the frame's 512 KB, in whole rows of the picture it sends, and the frame keeps to it. A
// caller that steps without ever ending a frame still has its pictures sent, by its next step.
TEST_F(Gl, AStepSendsWhatTheFramesOwnPicturesLeftOfItsShare) {
  TTexture::SetDecodeWorkers(0);
  const std::string background = std::string(KS_ASSETS) + "/locations/hall/bg.jpg";
  struct stCase {
    int ownRows;        // of a 256-pixel-wide picture first drawn in the step's frame
    uint64_t frameSent;  // the background's rows are 4 KB
  };
  const stCase kCases[] = {
      {100, 512u * 1024},                 // 100 KB, the rest in 7 parts of 64 KB, 7 rows
      {63, 64512u + 7 * 65536},           // 1 KB left after 7 parts: less than a row
  };
  bool ready = true;
  for (const stCase& k : kCases) {
    SCOPED_TRACE(k.ownRows);
    TTexture::Prefetch({background});
    auto own = RowsPicture(256, k.ownRows);
    CountFrame([] {});
    const TFrameCounts c = CountFrame([&] {
      ready = TTexture::PrefetchStep(1000);
      own->Draw({});
    });
    EXPECT_FALSE(ready);
    EXPECT_EQ(c.bytesUploaded, k.frameSent) << "the picture's, then the step's rest";
    int steps = 0;
    EXPECT_EQ(StepUntilUp(steps), 1024u * 768 * 4 - (k.frameSent - 256u * k.ownRows * 4))
        << "the rest of the background, once";
    TTexture::ReleasePrefetched();
  }

  // Decoded again (nobody held it), stepped with no frame at all.
  TTexture::Prefetch({background});
  int steps = 0;
  for (ready = false; !ready && steps < 100; ++steps) ready = TTexture::PrefetchStep(1000);
  EXPECT_TRUE(ready) << "after " << steps << " steps without a frame's end";
  auto taken = TTexture::Get(background);
  ASSERT_NE(taken, nullptr);
  CountFrame([] {});
  EXPECT_EQ(CountFrame([&] { taken->Draw({}); }).bytesUploaded, 0u) << "up before it shows";
  TTexture::ReleasePrefetched();
  TTexture::SetDecodeWorkers(-1);
}

// A picture made on the main thread and handed to the steps (a font's pages) goes up a part
// in each step, ahead of its first draw; a release of the decoded set keeps it waiting.
TEST_F(Gl, APictureSentAheadGoesUpInTheSteps) {
  TTexture::SetDecodeWorkers(0);
  auto page = TTexture::Create(512, 512);
  int pitch = 0;
  uint32_t* px = page->Lock(TTexture::kLockWrite, pitch);
  ASSERT_NE(px, nullptr);
  std::fill(px, px + 512 * 512, 0xFF336699u);
  page->Unlock();
  TTexture::UploadAhead(page);
  TTexture::ReleasePrefetched();
  EXPECT_FALSE(TTexture::PrefetchStep(0)) << "the steps wait for it";
  int steps = 0;
  const uint64_t total = StepUntilUp(steps);
  EXPECT_EQ(total, 512u * 512 * 4) << "the whole page, once";
  EXPECT_GE(steps, 2);
  EXPECT_EQ(CountFrame([&] { page->Draw({}); }).bytesUploaded, 0u) << "up before it shows";
  TTexture::SetDecodeWorkers(-1);
}

// A text made ahead goes up in the steps with the place's pictures: its first draw sends
// nothing. Drawn without, the draw sends its picture itself.
TEST_F(Gl, ATextMadeAheadGoesUpInTheSteps) {
  TTexture::SetDecodeWorkers(0);
  for (bool ahead : {false, true}) {
    SCOPED_TRACE(ahead ? "made ahead" : "made by its draw");
    auto text = TTextGraphic::Create("Ahead", 120, 30, 0, "sans", 20, TColor(1, 1, 1, 1));
    ASSERT_NE(text, nullptr);
    uint64_t stepped = 0;
    if (ahead) {
      text->MakeAhead();
      int steps = 0;
      stepped = StepUntilUp(steps);
    }
    const uint64_t drawn = CountFrame([&] { text->Draw({0, 0}, 1, 1); }).bytesUploaded;
    EXPECT_EQ(drawn == 0, ahead) << "the draw sent " << drawn;
    EXPECT_EQ(stepped > 0, ahead) << "the steps sent " << stepped;
  }
  TTexture::SetDecodeWorkers(-1);
}

// A big picture's device storage is made by its first part, at once: it begins a step and
// never follows another picture's parts in the same step. Two pages of 256 KB sent ahead go up
// a page a step, where the step's 512 KB would have taken both; the step that sent the last
// page is not ready yet, the one after (sending nothing) is. A room's small pieces (140 x 140,
// 78,400 bytes) share a step while they fit whole in what is left of it: six a step, not one.
TEST_F(Gl, ABigPicturesStorageBeginsAStep) {
  TTexture::SetDecodeWorkers(0);
  struct stCase {
    int side, count;
    std::vector<uint64_t> sent;  // by each step, until one is ready
  };
  const stCase kCases[] = {
      {256, 2, {256u * 1024, 256u * 1024, 0}},
      {140, 12, {6 * 78400u, 6 * 78400u, 0}},
  };
  for (const stCase& c : kCases) {
    SCOPED_TRACE(std::to_string(c.count) + " pictures of " + std::to_string(c.side));
    std::vector<std::shared_ptr<TTexture>> pages;
    for (int i = 0; i < c.count; ++i) {
      pages.push_back(TTexture::Create(c.side, c.side));
      int pitch = 0;
      uint32_t* px = pages.back()->Lock(TTexture::kLockWrite, pitch);
      ASSERT_NE(px, nullptr);
      std::fill(px, px + c.side * c.side, i % 2 ? 0xFF336699u : 0xFF996633u);
      pages.back()->Unlock();
      TTexture::UploadAhead(pages.back());
    }
    CountFrame([] {});
    std::vector<uint64_t> sent;
    bool ready = false;
    while (!ready && sent.size() < 20)
      sent.push_back(CountFrame([&] { ready = TTexture::PrefetchStep(1000); }).bytesUploaded);
    EXPECT_EQ(sent, c.sent);
    for (const auto& page : pages)
      EXPECT_EQ(CountFrame([&] { page->Draw({}); }).bytesUploaded, 0u) << "up before it shows";
  }
  TTexture::SetDecodeWorkers(-1);
}

// Sprites of two pictures taking turns: many small ones are drawn in one call by the shader
// that takes the picture from the vertex, big ones a call per sprite by the one that samples
// a single texture; both give every sprite its own picture.
TEST_F(Gl, InterleavedPicturesOfSmallSpritesShareACall) {
  auto solid = [](int side, uint32_t argb) {
    auto t = TTexture::Create(side, side);
    int pitch = 0;
    uint32_t* px = t->Lock(TTexture::kLockWrite, pitch);
    for (int i = 0; i < side * side; ++i) px[i] = argb;
    t->Unlock();
    return t;
  };
  // Pictures sampled unlike (a side a power of two and one not) are not drawn in one call: a
  // software driver builds a program for every mix of the units' samplings.
  struct stCase {
    int side;       // of each sprite
    int blueSide;   // of the blue picture (0: side)
    int drawCalls;  // for the 12 sprites
  };
  const stCase cases[] = {{4, 0, 1}, {64, 0, 12}, {4, 6, 12}};
  for (const stCase& c : cases) {
    auto red = solid(c.side, 0xFFFF0000u), blue = solid(c.blueSide ? c.blueSide : c.side, 0xFF0000FFu);
    auto target = TTexture::Create(12 * c.side, c.side, true, TTexture::kRenderTarget);
    CountFrame([] {});
    const TFrameCounts counts = CountFrame([&] {
      ASSERT_TRUE(R().BeginRenderTarget(target));
      for (int i = 0; i < 12; ++i) {
        TSpriteParams p;
        p.matrix = TMat3::GetTranslation(float(i * c.side), 0);
        (i % 2 ? blue : red)->Draw(p);
      }
      R().EndRenderTarget();
    });
    EXPECT_EQ(counts.drawCalls, c.drawCalls) << "side " << c.side;
    for (int i = 0; i < 12; ++i)
      EXPECT_EQ(Pixel(*target, i * c.side + c.side / 2, c.side / 2),
                i % 2 ? 0xFF0000FFu : 0xFFFF0000u)
          << "side " << c.side << ", sprite " << i;
  }
}

// Each frame's draws go to the device when the frame ends, even when nothing is shown: a
// driver that gathers draws in bins before it runs them (the software one these tests run on)
// then holds no backlog of frames. Without that the bins of frame after frame stay in the heap
// (over half a MiB a frame here, up to the driver's cap of tens of MiB, dropped all at once
// when it draws them). Frames follow each other at a display's pace, so the device has drawn
// one before the next ends.
TEST_F(Gl, FramesDoNotPileUpOnTheDevice) {
  auto red = RowsPicture(64, 64, 0xFF0000u), blue = RowsPicture(64, 64, 0x0000FFu);
  const auto heap = [] {
    const struct mallinfo2 m = mallinfo2();
    return int64_t(m.uordblks + m.hblkhd);
  };
  const auto frame = [&] {
    CountFrame([&] {
      for (int i = 0; i < 48; ++i) {
        TSpriteParams p;
        p.matrix = TMat3::GetTranslation(float(i % 3 * 48), float(i / 12 * 30));
        (i % 2 ? blue : red)->Draw(p);
      }
    });
    SDL_Delay(4);
  };
  // The driver's own pools settle in the first frames.
  for (int i = 0; i < 10; ++i) frame();
  int64_t least = heap(), most = least;
  for (int i = 0; i < 40; ++i) {
    frame();
    least = std::min(least, heap());
    most = std::max(most, heap());
  }
  EXPECT_LT(most - least, int64_t(4) << 20) << "bytes the heap swung by over 40 frames";
}

TEST_F(Gl, ForegroundFollowsTheKeyboardFocus) {
  TPlatform* p = TPlatform::GetInstance();
  auto focus = [&](Uint8 change) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = change;
    SDL_PushEvent(&e);
    TEvent got;
    bool seen = false;
    while (GfxBackend().PollEvent(got)) seen = seen || got.mType == TEvent::kActivate;
    return seen;
  };
  ASSERT_TRUE(focus(SDL_WINDOWEVENT_FOCUS_LOST));
  EXPECT_FALSE(p->IsForeground());
  ASSERT_TRUE(focus(SDL_WINDOWEVENT_FOCUS_GAINED));
  EXPECT_TRUE(p->IsForeground());
}

TEST_F(Gl, FrameLoopDeliversWindowEventsAndQuitsOnSigterm) {
  std::vector<int> types;
  int frames = 0, shutdowns = 0;
  uint32_t shortestGap = UINT32_MAX;
  bool sameMillisecond = false;
  FrameworkExec(
      "", [](const char*) { return true; },
      [&](TEvent& e) {
        types.push_back(e.mType);
        if (e.mType == TEvent::kQuit) TPlatform::GetInstance()->Exit();
        return true;
      },
      [&] {
        R().BeginDraw();
        R().EndDraw(true);
      },
      [&](float seconds) {
        // The step the loop hands over is what it measured; a clock read here, after the
        // loop's own read, can fall a millisecond later and make the next gap look short.
        const uint32_t gap = uint32_t(std::lround(seconds * 1000.0f));
        if (frames > 0 && gap == 0) sameMillisecond = true;
        if (frames > 0) shortestGap = std::min(shortestGap, gap);
        if (++frames == 2) {
          SDL_Event key{};
          key.type = SDL_KEYDOWN;
          key.key.keysym.sym = SDLK_RETURN;
          key.key.keysym.mod = KMOD_LALT;
          SDL_PushEvent(&key);
        }
        // The termination signal reaches the loop as a quit event.
        if (frames == 4) raise(SIGTERM);
        if (frames > 200) TPlatform::GetInstance()->Exit();  // never hang the suite
      },
      [&] { ++shutdowns; });
  EXPECT_EQ(shutdowns, 1);
  EXPECT_LT(frames, 200);
  EXPECT_FALSE(sameMillisecond);
  // A window without vsync (this driver has none) is held to the display's refresh.
  ASSERT_FALSE(GfxBackend().HasVsync());
  EXPECT_GE(GfxBackend().GetFramePeriodMs(), 6u);
  EXPECT_GE(shortestGap, GfxBackend().GetFramePeriodMs());
  ASSERT_FALSE(types.empty());
  EXPECT_EQ(types.back(), TEvent::kQuit);
  EXPECT_NE(std::find(types.begin(), types.end(), TEvent::kFullScreenToggle), types.end());
}

}  // namespace
}  // namespace RO50
