// cVideoStream on tiny clips (tests/fixtures/video, made by tools/make_test_videos.sh):
// tables, frame timing, loops, the conversions into textures and damaged files.
#include "media/video_stream.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/framework/debug.h"
#include "platform/framework/renderer.h"
#include "platform/framework/texture.h"

namespace {

// Streams open "assets/" + name; the clips live beside the tests.
std::string Clip(const std::string& name) { return "../tests/fixtures/video/" + name; }

std::shared_ptr<RO50::TTexture> Filled(int w, int h, uint32_t value) {
  auto t = RO50::TTexture::Create(w, h);
  int pitch = 0;
  uint32_t* p = t->Lock(RO50::TTexture::kLockWrite, pitch);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p[y * pitch + x] = value;
  t->Unlock();
  return t;
}

uint32_t Pixel(RO50::TTexture& t, int x, int y) {
  int pitch = 0;
  uint32_t* p = t.Lock(RO50::TTexture::kLockRead, pitch);
  const uint32_t v = p[y * pitch + x];
  t.Unlock();
  return v;
}

int Channel(uint32_t argb, int shift) { return int(argb >> shift & 0xFF); }

TEST(VideoTables, ValuesAndClamping) {
  const stYuvTables& t = cVideoStream::GetYuvTables();
  struct Case { int y, u, v, r, g, b; };
  const Case cases[] = {
      {16, 128, 128, 0, 0, 0},        // black
      {235, 128, 128, 254, 254, 254}, // white of studio range
      {255, 128, 128, 255, 255, 255}, // clamped from 278
      {0, 128, 128, 0, 0, 0},         // clamped from -19
      {81, 90, 240, 254, 0, 0},       // red
  };
  for (const auto& c : cases) {
    EXPECT_EQ(t.Red(c.y, c.v), c.r) << "y " << c.y << " u " << c.u << " v " << c.v;
    EXPECT_EQ(t.Green(c.y, c.u, c.v), c.g) << "y " << c.y << " u " << c.u << " v " << c.v;
    EXPECT_EQ(t.Blue(c.y, c.u), c.b) << "y " << c.y << " u " << c.u << " v " << c.v;
  }
  // The shifts round towards minus infinity.
  EXPECT_EQ(t.Y[0], -19);
  EXPECT_EQ(t.UB[90], -77);
  EXPECT_EQ(t.UG[90], -15);
  EXPECT_EQ(t.Clamp(-384), 0);
  EXPECT_EQ(t.Clamp(639), 255);
}

TEST(VideoStream, OpenRefusesWhatItCannotPlay) {
  struct Case { const char* clip; bool opens; };
  const Case cases[] = {
      {"four_fps.ogv", true},
      {"missing.ogv", false},
      {"zero_fps.ogv", false},             // a frame rate of 0 frames a second
      {"../particles/burst.xml", false},   // not an Ogg file
  };
  RO50::pfTakeDbgCapture();
  for (const auto& c : cases) {
    cVideoStream v;
    EXPECT_EQ(v.Open(Clip(c.clip), false, -1), c.opens) << c.clip;
    // An existing file that cannot play says so, naming the file.
    const std::string log = RO50::pfTakeDbgCapture();
    const bool exists = std::string(c.clip) != "missing.ogv";
    EXPECT_EQ(log.find(c.clip) != std::string::npos, exists && !c.opens) << c.clip << ": " << log;
    EXPECT_EQ(v.IsPlaying(), c.opens) << c.clip;
    if (c.opens) {
      EXPECT_EQ(v.GetWidth(), 32);
      EXPECT_EQ(v.GetHeight(), 16);
      EXPECT_FLOAT_EQ(v.GetFrameDuration(), 0.25f);
    }
  }
  RO50::pfTakeDbgCapture();
}

TEST(VideoStream, FramesFollowTheFrameRate) {
  cVideoStream v;
  ASSERT_TRUE(v.Open(Clip("four_fps.ogv"), false, -1));
  EXPECT_FALSE(v.Advance(0.125f));
  EXPECT_EQ(v.GetCurrentFrame(), -1);
  EXPECT_TRUE(v.Advance(0.125f));
  EXPECT_EQ(v.GetCurrentFrame(), 0);
  EXPECT_FLOAT_EQ(v.GetTime(), 0.f);
  EXPECT_TRUE(v.Advance(0.6f));
  EXPECT_EQ(v.GetCurrentFrame(), 2);
  EXPECT_NEAR(v.GetTime(), 0.1f, 1e-5f);

  v.SetPaused(true);
  EXPECT_FALSE(v.Advance(1.0f));
  EXPECT_EQ(v.GetCurrentFrame(), 2);
  v.SetPaused(false);

  // Without loop the stream ends with its last frame (7).
  while (v.IsPlaying()) v.Advance(0.25f);
  EXPECT_EQ(v.GetCurrentFrame(), 7);
}

// The frames one Advance(0.25) at a time shows until the stream ends (or max steps).
std::vector<int> PlayOut(cVideoStream& v, int maxSteps) {
  std::vector<int> frames;
  for (int i = 0; i < maxSteps && v.IsPlaying(); ++i) {
    v.Advance(0.25f);
    if (v.IsPlaying()) frames.push_back(v.GetCurrentFrame());
  }
  return frames;
}

// A stream opened ahead plays as one opened when taken, with the looping given at the taking;
// one that cannot open is not handed out, and says nothing from its thread: the opening that
// follows on the main thread says why.
TEST(VideoStream, AStreamOpenedAheadPlaysAsOneOpenedWhenTaken) {
  RO50::pfTakeDbgCapture();
  cVideoStream::OpenAhead(Clip("four_fps.ogv"));
  cVideoStream::OpenAhead(Clip("four_fps.ogv"));  // asked twice, opened once
  cVideoStream::OpenAhead(Clip("zero_fps.ogv"));
  cVideoStream::OpenAhead(Clip("one_frame.ogv"));
  EXPECT_EQ(cVideoStream::OpenedAhead(),
            (std::vector<std::string>{Clip("four_fps.ogv"), Clip("zero_fps.ogv"),
                                      Clip("one_frame.ogv")}));
  EXPECT_EQ(cVideoStream::TakeOpenedAhead(Clip("missing.ogv"), false, -1), nullptr);
  std::unique_ptr<cVideoStream> ahead =
      cVideoStream::TakeOpenedAhead(Clip("four_fps.ogv"), true, 2);
  ASSERT_NE(ahead, nullptr);
  cVideoStream opened;
  ASSERT_TRUE(opened.Open(Clip("four_fps.ogv"), true, 2));
  EXPECT_EQ(ahead->GetWidth(), 32);
  EXPECT_FLOAT_EQ(ahead->GetFrameDuration(), 0.25f);
  EXPECT_EQ(PlayOut(*ahead, 100), PlayOut(opened, 100)) << "looped twice, as asked at the taking";
  EXPECT_EQ(cVideoStream::TakeOpenedAhead(Clip("four_fps.ogv"), false, -1), nullptr)
      << "taken once";
  EXPECT_EQ(cVideoStream::TakeOpenedAhead(Clip("zero_fps.ogv"), false, -1), nullptr);
  EXPECT_EQ(RO50::pfTakeDbgCapture(), "");
  cVideoStream::ReleaseOpenedAhead();
  EXPECT_TRUE(cVideoStream::OpenedAhead().empty());
}

TEST(VideoStream, LoopCounts) {
  {
    cVideoStream v;
    ASSERT_TRUE(v.Open(Clip("four_fps.ogv"), true, 2));
    // Twice through. At the loop point the rewind decodes the first frame again and the
    // same step goes on to the second; the decoder keeps counting, so the second pass
    // numbers its frames 8 (not shown) to 15.
    EXPECT_EQ(PlayOut(v, 100), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15}));
    EXPECT_FALSE(v.IsPlaying());
  }
  {
    cVideoStream v;
    ASSERT_TRUE(v.Open(Clip("four_fps.ogv"), false, 3));  // loops counts only with loop
    EXPECT_EQ(PlayOut(v, 100).size(), 8u);
  }
  {
    cVideoStream v;
    ASSERT_TRUE(v.Open(Clip("four_fps.ogv"), true, -1));
    EXPECT_EQ(PlayOut(v, 40).size(), 40u) << "-1 loops for ever";
    EXPECT_TRUE(v.IsPlaying());
  }
}

TEST(VideoStream, LoopsThatCannotAdvanceDoNotHang) {
  // Headers and no frame: the rewind finds nothing, so the stream ends.
  cVideoStream empty;
  ASSERT_TRUE(empty.Open(Clip("headers_only.ogv"), true, -1));
  EXPECT_TRUE(empty.Advance(1.0f));
  EXPECT_FALSE(empty.IsPlaying());

  // One frame, looping for ever: the picture stands still and the stream stays open.
  cVideoStream still;
  ASSERT_TRUE(still.Open(Clip("one_frame.ogv"), true, -1));
  EXPECT_TRUE(still.Advance(10.0f));
  EXPECT_TRUE(still.IsPlaying());
  EXPECT_TRUE(still.Advance(0.25f));
  EXPECT_TRUE(still.IsPlaying());
}

TEST(VideoStream, ConversionsIntoTextures) {
  cVideoStream colour;
  ASSERT_TRUE(colour.Open(Clip("halves_32x16.ogv"), false, -1));
  ASSERT_TRUE(colour.Advance(0.25f));

  // Opaque: top half white, bottom half black, alpha 255.
  auto tex = Filled(32, 16, 0x12345678u);
  colour.CopyFrameToTexture(tex.get(), true, nullptr);
  EXPECT_GE(Channel(Pixel(*tex, 0, 0), 16), 250);
  EXPECT_GE(Channel(Pixel(*tex, 31, 7), 0), 250);
  EXPECT_LE(Channel(Pixel(*tex, 0, 8), 8), 5);
  EXPECT_LE(Channel(Pixel(*tex, 31, 15), 16), 5);
  EXPECT_EQ(Pixel(*tex, 5, 12) >> 24, 255u);

  // Colour only: the alpha bytes keep their values.
  tex = Filled(32, 16, 0x12000000u);
  colour.CopyFrameToTexture(tex.get(), false, nullptr);
  EXPECT_EQ(Pixel(*tex, 3, 3) >> 24, 0x12u);
  EXPECT_GE(Channel(Pixel(*tex, 3, 3), 8), 250);

  // Colour and alpha: the alpha is the blue of the partner's mid grey.
  cVideoStream alpha;
  ASSERT_TRUE(alpha.Open(Clip("alpha_32x16.ogv"), false, -1));
  ASSERT_TRUE(alpha.Advance(0.25f));
  tex = Filled(32, 16, 0);
  colour.CopyFrameToTexture(tex.get(), true, &alpha);
  EXPECT_NEAR(int(Pixel(*tex, 10, 2) >> 24), 128, 4);
  EXPECT_GE(Channel(Pixel(*tex, 10, 2), 16), 250);

  // A partner of another size writes nothing.
  cVideoStream taller;
  ASSERT_TRUE(taller.Open(Clip("alpha_32x18.ogv"), false, -1));
  ASSERT_TRUE(taller.Advance(0.25f));
  tex = Filled(32, 16, 0xABCDEF01u);
  colour.CopyFrameToTexture(tex.get(), true, &taller);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) ASSERT_EQ(Pixel(*tex, x, y), 0xABCDEF01u) << x << "," << y;

  // The mask goes into the alpha bytes only.
  tex = Filled(32, 16, 0x00112233u);
  alpha.CopyMaskToTexture(tex.get());
  EXPECT_NEAR(int(Pixel(*tex, 7, 9) >> 24), 128, 4);
  EXPECT_EQ(Pixel(*tex, 7, 9) & 0xFFFFFFu, 0x112233u);
  // An odd mask area writes nothing.
  tex = Filled(31, 16, 0x00112233u);
  alpha.CopyMaskToTexture(tex.get());
  EXPECT_EQ(Pixel(*tex, 7, 9), 0x00112233u);
}

// The lab's monitor closes and reopens its colour and alpha streams on every visit. A stream
// that has decoded no frame since it was opened has no picture of its own (the decoder's
// planes may be a closed stream's freed buffers): copying from it writes nothing.
TEST(VideoStream, StreamsReopenedInTurnShowNoPictureBeforeTheirFirstFrame) {
  cVideoStream colour, alpha;
  for (int visit = 0; visit < 3; ++visit) {
    SCOPED_TRACE(visit);
    ASSERT_TRUE(colour.Open(Clip("halves_32x16.ogv"), true, -1));
    ASSERT_TRUE(alpha.Open(Clip("alpha_32x16.ogv"), true, -1));
    auto tex = Filled(32, 16, 0xABCDEF01u);
    colour.CopyFrameToTexture(tex.get(), true, &alpha);
    colour.CopyFrameToTexture(tex.get(), false, nullptr);
    alpha.CopyMaskToTexture(tex.get());
    EXPECT_EQ(Pixel(*tex, 10, 2), 0xABCDEF01u) << "no frame decoded yet";
    // Only the colour stream has a frame: the partner still has none.
    ASSERT_TRUE(colour.Advance(0.25f));
    colour.CopyFrameToTexture(tex.get(), true, &alpha);
    EXPECT_EQ(Pixel(*tex, 10, 2), 0xABCDEF01u) << "the partner has no frame yet";
    ASSERT_TRUE(alpha.Advance(0.25f));
    colour.CopyFrameToTexture(tex.get(), true, &alpha);
    EXPECT_NEAR(int(Pixel(*tex, 10, 2) >> 24), 128, 4);
    colour.Close();
    alpha.Close();
    colour.CopyFrameToTexture(tex.get(), true, &alpha);  // closed: nothing, no crash
  }
}

TEST(VideoStream, OddPicturesStayInsideTheTexture) {
  // 31 x 15, starting one row down in the decoded frame: rows 0..6 white, 7..14 black. The
  // textures are exactly as big as asked, so a write past them shows under AddressSanitizer.
  cVideoStream v;
  ASSERT_TRUE(v.Open(Clip("odd_31x15.ogv"), false, -1));
  EXPECT_EQ(v.GetWidth(), 31);
  EXPECT_EQ(v.GetHeight(), 15);
  ASSERT_TRUE(v.Advance(0.25f));
  for (bool withAlpha : {true, false}) {
    auto tex = Filled(31, 15, 0);
    v.CopyFrameToTexture(tex.get(), withAlpha, nullptr);
    EXPECT_GE(Channel(Pixel(*tex, 30, 0), 16), 250) << withAlpha;
    EXPECT_GE(Channel(Pixel(*tex, 30, 6), 16), 250) << withAlpha;
    EXPECT_LE(Channel(Pixel(*tex, 30, 7), 16), 5) << withAlpha;
    EXPECT_LE(Channel(Pixel(*tex, 30, 14), 16), 5) << withAlpha;
  }
  // A texture smaller than the picture takes what fits.
  auto small = Filled(5, 3, 0);
  v.CopyFrameToTexture(small.get(), true, nullptr);
  EXPECT_EQ(Pixel(*small, 4, 2) >> 24, 255u);
}

TEST(VideoStream, FrameWithAlphaDrawsOverAPicture) {
  // The halves clip with its half-opaque partner, drawn over blue: the top half mixes white
  // with blue, the bottom half black with blue.
  cVideoStream colour, alpha;
  ASSERT_TRUE(colour.Open(Clip("halves_32x16.ogv"), true, -1));
  ASSERT_TRUE(alpha.Open(Clip("alpha_32x16.ogv"), true, -1));
  ASSERT_TRUE(colour.Advance(0.25f));
  ASSERT_TRUE(alpha.Advance(0.25f));
  auto frame = RO50::TTexture::Create(32, 16, true, RO50::TTexture::kVideo);
  colour.CopyFrameToTexture(frame.get(), true, &alpha);

  RO50::TRenderer* r = RO50::TRenderer::GetInstance();
  r->Reset();
  auto target = RO50::TTexture::Create(32, 16, true, RO50::TTexture::kRenderTarget);
  r->FillRect({0, 0, 32, 16}, RO50::TColor(0, 0, 1, 1), target);
  ASSERT_TRUE(r->BeginRenderTarget(target));
  frame->Draw(RO50::TSpriteParams());
  r->EndRenderTarget();
  const uint32_t top = Pixel(*target, 16, 3), bottom = Pixel(*target, 16, 12);
  EXPECT_NEAR(Channel(top, 16), 128, 6);
  EXPECT_NEAR(Channel(top, 0), 255, 2);
  EXPECT_NEAR(Channel(bottom, 16), 0, 4);
  EXPECT_NEAR(Channel(bottom, 0), 128, 6);
}

}  // namespace
