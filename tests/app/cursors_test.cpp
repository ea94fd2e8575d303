// Cursors: the cursor file readers, the cursor definitions file, the choice between the two
// sets, the frame animation, the hide rule and the drawn cursor.
#include "app/cursors.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "app/cursor_file.h"
#include "platform/framework/debug.h"
#include "platform/framework/file.h"
#include "platform/framework/null_renderer.h"
#include "platform/framework/platform.h"
#include "platform/framework/renderer.h"
#include "platform/framework/texture.h"
#include "shell_test_support.h"

namespace {
// Follows a cursor from file bytes to the screen. DecodeCursorFile turns .cur and .ani data into
// pixels, a hotspot and timed steps; LoadCursors then fills an own set and a system set from the
// definitions, and customCursors decides which of them SetCursorByName and ResetCursor search.
// Update moves animations on by the seconds it is given, so the tests control time exactly. The
// hardware and drawn managers share this behaviour, but only the hardware one plays .ani steps.
// Definitions must be loaded before a cursor is chosen by name.
const std::string kCursorDir = KS_FIXTURES "/app/cursors/";

// Failures are reported with EXPECT, since ASSERT cannot be used in a function that returns a
// value. The caller therefore gets a result even after a failed decode and must check sizes before
// indexing.
stDecodedCursor Decode(const std::string& file, bool expectOk = true) {
  std::string bytes;
  EXPECT_TRUE(RO50::ReadWholeFile(kCursorDir + file, bytes)) << file;
  stDecodedCursor out;
  std::string error;
  EXPECT_EQ(DecodeCursorFile(bytes, out, error), expectOk) << file << ": " << error;
  return out;
}

TEST(CursorFile, DecodesBitmapsWithAlphaMaskAndPalette) {
  const stDecodedCursor a = Decode("alpha32.cur");
  EXPECT_EQ(a.width, 2);
  EXPECT_EQ(a.height, 2);
  EXPECT_EQ(a.hotspotX, 1);
  EXPECT_EQ(a.hotspotY, 0);
  // Pixels run row by row from the top, with alpha in the highest byte: the last one, 0x80FFFFFF,
  // is half-transparent white.
  EXPECT_EQ(a.pixels, (std::vector<uint32_t>{0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0x80FFFFFFu}));

  const stDecodedCursor m = Decode("masked24.cur");
  EXPECT_EQ(m.width, 3);
  EXPECT_EQ(m.hotspotX, 2);
  EXPECT_EQ(m.hotspotY, 1);
  EXPECT_EQ(m.pixels[0], 0xFFFF0000u);
  // A masked pixel becomes 0 as a whole, so its colour goes along with its alpha.
  EXPECT_EQ(m.pixels[1], 0u) << "masked out";
  EXPECT_EQ(m.pixels[2], 0xFF0000FFu);
  // Index 3 is row 1, column 0 at width 3. The file format stores the bottom row first, so this
  // also checks that the rows were turned over.
  EXPECT_EQ(m.pixels[3], 0xFF1E140Au) << "bottom row, first pixel";

  const stDecodedCursor p = Decode("mono1.cur");
  // Nine pixels at one bit each need a second byte per row, which is what the check of pixel 8 is
  // about. ASSERT guards the indexing that follows.
  ASSERT_EQ(p.width, 9);
  for (int x = 0; x < 8; ++x)
    EXPECT_EQ(p.pixels[size_t(x)], x % 2 ? 0xFF000000u : 0xFFFFFF00u) << "x=" << x;
  EXPECT_EQ(p.pixels[8], 0u) << "the ninth pixel, past the first byte, is masked";

  const stDecodedCursor ani = Decode("spin.ani");
  EXPECT_EQ(ani.pixels, a.pixels) << "an animated cursor gives its first frame";
  EXPECT_EQ(ani.hotspotX, 1);
}

TEST(CursorFile, RejectsDamagedFilesWithoutReadingPastThem) {
  std::string good;
  ASSERT_TRUE(RO50::ReadWholeFile(kCursorDir + "alpha32.cur", good));
  std::string zeroCount = good;
  // The edits patch little-endian fields of the .cur layout: a 6-byte header with the image count
  // at 4, then a 16-byte directory entry with the data size at 14 and the data offset at 18. The
  // image header starts at 22, with its width 4 bytes in.
  zeroCount[4] = 0;
  std::string hugeOffset = good;
  hugeOffset[18] = char(0x7F);
  std::string hugeWidth = good;
  // The two low bytes make the width 0x7FFF, or 32767 pixels, far more than the file has data for.
  hugeWidth[22 + 4] = char(0xFF);
  hugeWidth[22 + 5] = char(0x7F);
  std::string badSize = good;
  // The entry now claims 0xFFFF, or 65535 bytes of image data, which runs past the end of the
  // file.
  badSize[14] = char(0xFF);
  badSize[15] = char(0xFF);
  std::string ani;
  ASSERT_TRUE(RO50::ReadWholeFile(kCursorDir + "spin.ani", ani));
  std::string aniNoFrames = ani.substr(0, 60);
  const std::string cases[] = {"",           good.substr(0, 5), good.substr(0, 30), zeroCount,
                               hugeOffset,   hugeWidth,         badSize,            aniNoFrames,
                               "RIFF\x04\0\0\0ACON"};
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Both are new for each case, so the message checked below has to come from this call.
    stDecodedCursor out;
    std::string error;
    EXPECT_FALSE(DecodeCursorFile(cases[i], out, error)) << "case " << i;
    EXPECT_FALSE(error.empty()) << "case " << i;
  }
}

TEST(CursorFile, AnimatedCursorStepsFollowItsSequenceAndRates) {
  std::string bytes;
  ASSERT_TRUE(RO50::ReadWholeFile(kCursorDir + "wait.ani", bytes));
  stDecodedCursorFile file;
  std::string error;
  ASSERT_TRUE(DecodeCursorFile(bytes, file, error)) << error;
  ASSERT_EQ(file.frames.size(), 2u);
  EXPECT_EQ(file.frames[1].pixels, std::vector<uint32_t>{0xFF404040u});
  // Steps are indexes into frames, so the two frames give three steps. Dropping a step drops its
  // duration too, which keeps steps and stepSeconds the same length.
  EXPECT_EQ(file.steps, (std::vector<int>{1, 0, 1})) << "the step naming frame 7 is left out";
  ASSERT_EQ(file.stepSeconds.size(), 3u);
  // The .ani format counts time in sixtieths of a second: 6 of them make 0.1 s, 12 make 0.2 s and
  // 30 make 0.5 s.
  EXPECT_FLOAT_EQ(file.stepSeconds[0], 0.1f);
  EXPECT_FLOAT_EQ(file.stepSeconds[1], 0.2f);
  EXPECT_FLOAT_EQ(file.stepSeconds[2], 0.5f);
  stDecodedCursor first;
  ASSERT_TRUE(DecodeCursorFile(bytes, first, error));
  // The overload for a single cursor follows the sequence: step 0 names frame 1, so frame 1 comes
  // back and not frame 0.
  EXPECT_EQ(first.pixels, std::vector<uint32_t>{0xFF404040u}) << "the first step's frame";
}

// Writes a copy of the definitions with real paths to m_path for each test; the test itself calls
// LoadCursors on it.
class CursorTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // Textures are cached across tests, so the cache is emptied to make each test load its
    // pictures afresh.
    RO50::TTexture::PurgeCache();
    // The definitions name their files by absolute path.
    std::ifstream in(KS_FIXTURES "/app/cursors.xml");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // Each pass replaces the first marker left, 5 being the length of @DIR@. The loop ends only
    // because the folder path does not contain the marker itself.
    for (size_t at; (at = text.find("@DIR@")) != std::string::npos;)
      text.replace(at, 5, kCursorDir);
    m_path = ::testing::TempDir() + "ks_cursors.xml";
    std::ofstream(m_path) << text;
  }
  void TearDown() override {
    std::remove(m_path.c_str());
    ShellTest::TearDown();
  }
  std::string m_path;
};

TEST_F(CursorTest, DefinitionsFileKeepsFirstOfEachIdAndDropsBrokenOnes) {
  cHardwareCursorInput hw;
  cDrawnCursorInput drawn;
  struct stVariant {
    cCursorInputManager* input;
    size_t own;
  };
  // The animated cursor file "wait" is a hardware cursor only (no picture of that name).
  const stVariant variants[] = {{&hw, 7}, {&drawn, 6}};
  for (const auto& [input, own] : variants) {
    // Throws away earlier output, so the zero_fps message found at the end of the pass comes from
    // this load.
    RO50::pfTakeDbgCapture();
    input->LoadCursors(m_path);
    EXPECT_EQ(input->defaultCursorName, "arrow");
    EXPECT_EQ(input->ownCursors.size(), own) << "arrow hand use busy frames_only zero_fps wait";
    EXPECT_EQ(input->systemCursors.size(), 2u);
    // Asked with count, because the [] used below would add an entry for an unknown name and
    // change the sizes just checked.
    EXPECT_EQ(input->ownCursors.count("broken"), 0u) << "no image";
    EXPECT_EQ(input->ownCursors["arrow"].hotspot, (stIntPoint{2, 3})) << "first definition";
    // The same id may stand in both sets, and each keeps its own hotspot.
    EXPECT_EQ(input->systemCursors["arrow"].hotspot, (stIntPoint{1, 0}));
    EXPECT_EQ(input->ownCursors["hand"].attachPoint, (stIntPoint{5, -4}));
    const stCursorDef& use = input->ownCursors["use"];
    EXPECT_EQ(use.frames.size(), 3u);
    EXPECT_FLOAT_EQ(use.frameTime, 0.25f);
    EXPECT_FALSE(use.loop);
    EXPECT_TRUE(input->ownCursors["busy"].loop);
    // The missing main image: the first frame that loaded stands in.
    const stCursorDef& framesOnly = input->ownCursors["frames_only"];
    ASSERT_EQ(framesOnly.frames.size(), 1u);
    EXPECT_TRUE(framesOnly.handle == framesOnly.frames[0]);
    // No frame time can be worked out from 0 frames per second, so 0.25 s is used and the log
    // names the cursor.
    EXPECT_FLOAT_EQ(input->ownCursors["zero_fps"].frameTime, 0.25f);
    EXPECT_NE(RO50::pfTakeDbgCapture().find("'zero_fps': fps 0"), std::string::npos);
  }
}

TEST_F(CursorTest, TheCustomCursorSettingChoosesTheSet) {
  cHardwareCursorInput input;
  input.LoadCursors(m_path);
  input.customCursors = true;
  input.SetCursorByName("hand");
  // Compares addresses: currentDef points at the entry inside the chosen set, not at a copy.
  EXPECT_EQ(input.currentDef, &input.ownCursors["hand"]);
  // The pointer has not moved in this test, so the position is just the attach point of "hand".
  EXPECT_EQ(input.GetCursorPosition(), (stIntPoint{5, -4}));
  input.customCursors = false;
  // With the setting off, the same name now leads to the system set.
  input.SetCursorByName("hand");
  EXPECT_EQ(input.currentDef, &input.systemCursors["hand"]);
  input.SetCursorByName("use");  // not a framework cursor: the current one stays
  EXPECT_EQ(input.currentName, "hand");
  input.ResetCursor();
  EXPECT_EQ(input.currentDef, &input.systemCursors["arrow"]);
}

TEST_F(CursorTest, NoDefaultCursorResetsToNoCursorAndSystemSet) {
  cDrawnCursorInput input;
  // Turned on first, so that the last check shows ResetCursor switching it off when no definitions
  // are loaded.
  input.customCursors = true;
  input.ResetCursor();
  EXPECT_EQ(input.currentDef, nullptr);
  EXPECT_FALSE(input.currentImage);
  EXPECT_FALSE(input.customCursors);
}

TEST_F(CursorTest, NonLoopingAnimationPlaysOnceOnAPressAndEndsOnTheMainImage) {
  gApplication->active = true;
  cHardwareCursorInput input;
  input.LoadCursors(m_path);
  input.customCursors = true;
  input.SetCursorByName("use");
  const stCursorDef& use = input.ownCursors["use"];
  input.Update(0.125f);
  EXPECT_EQ(input.animatingDef, nullptr) << "a non-looping animation waits for a press";
  RO50::TEvent press;
  press.mType = RO50::TEvent::kMouseDown;
  input.HandleEvent(press);
  ASSERT_EQ(input.animatingDef, &use);
  // 4 frames per second, 3 frames: 0, 1, 2 for 0.25 s each, then the main image.
  const int want[] = {0, 1, 1, 2, 2, -1};
  // The press starts at time 0, so 0.125 s shows frame 0, 0.25 s frame 1, 0.5 s frame 2 and 0.75 s
  // the main image, written as -1. Steps of 0.125 s are exact in binary, so the changes fall
  // precisely on the frame limits.
  for (size_t i = 0; i < std::size(want); ++i) {
    input.Update(0.125f);
    const stCursorImage& expected = want[i] < 0 ? use.handle : use.frames[size_t(want[i])];
    EXPECT_TRUE(input.currentImage == expected) << "after " << 0.125 * double(i + 1) << " s";
  }
  EXPECT_EQ(input.animatingDef, nullptr);
}

TEST_F(CursorTest, LoopingAnimationStartsByItselfAndWraps) {
  cDrawnCursorInput input;
  input.LoadCursors(m_path);
  input.customCursors = true;
  input.SetCursorByName("busy");
  const stCursorDef& busy = input.ownCursors["busy"];
  input.Update(0.1f);
  ASSERT_EQ(input.animatingDef, &busy) << "started by the first update";
  const int want[] = {1, 2, 0, 1};  // after 0.3, 0.55, 0.8 (wrapped to 0.05), 1.05 s
  // Each total lies 0.05 s past a frame change, so float rounding cannot tip the result. At 0.8 s
  // one round of 0.75 s is taken off, which leaves 0.05 s and frame 0.
  const float steps[] = {0.3f, 0.25f, 0.25f, 0.25f};
  for (size_t i = 0; i < std::size(want); ++i) {
    input.Update(steps[i]);
    EXPECT_TRUE(input.currentImage == busy.frames[size_t(want[i])]) << "step " << i;
  }
  // Another cursor stops the looping animation.
  input.SetCursorByName("hand");
  EXPECT_EQ(input.animatingDef, nullptr);
}

TEST_F(CursorTest, HardwareCursorPlaysTheStepsOfAnAnimatedFile) {
  cHardwareCursorInput input;
  input.LoadCursors(m_path);
  input.customCursors = true;
  input.SetCursorByName("wait");
  ASSERT_NE(input.currentImage.track, nullptr);
  const stCursorTrack& track = *input.currentImage.track;
  ASSERT_EQ(track.steps.size(), 3u);
  input.Update(0);  // the file starts playing
  struct stCase {
    float dt;
    size_t step;
  };
  // Steps of 0.1, 0.2 and 0.5 s, then round again.
  const stCase cases[] = {{0.05f, 0}, {0.1f, 1}, {0.2f, 2}, {0.4f, 2}, {0.1f, 0}};
  // The running times are 0.05, 0.15, 0.35, 0.75 and 0.85 s. Step 1 begins at 0.1 s and step 2 at
  // 0.3 s; the round ends at 0.8 s, so the last case is 0.05 s into step 0 again.
  for (size_t i = 0; i < std::size(cases); ++i) {
    input.Update(cases[i].dt);
    // ShownImage gives the step on show at this moment, while currentImage carries the whole
    // track.
    EXPECT_TRUE(input.ShownImage() == track.steps[cases[i].step]) << "case " << i;
  }
  EXPECT_TRUE(track.steps[0] == track.steps[2]) << "steps 0 and 2 show the same frame";
}

TEST_F(CursorTest, HideRequestIsRefusedWhileTheOwnCursorShows) {
  RO50::TPlatform* platform = RO50::TPlatform::GetInstance();
  cHardwareCursorInput input;
  input.LoadCursors(m_path);
  input.customCursors = true;
  input.SetCursorByName("hand");
  // This request goes to the platform, not to the input manager. Whether it is refused depends on
  // customCursors at the time of the call, as the same call below with the setting off shows.
  platform->ShowCursor(false);
  EXPECT_TRUE(platform->IsCursorShown()) << "refused";
  input.customCursors = false;
  platform->ShowCursor(false);
  EXPECT_FALSE(platform->IsCursorShown());
  // The game's own request to hide goes through.
  platform->ShowCursor(true);
  input.customCursors = true;
  input.ShowCursor(false);
  EXPECT_FALSE(platform->IsCursorShown());
}

TEST_F(CursorTest, DrawnCursorSkipsTheDefaultPointerWhenAsked) {
  RO50::TRenderer* renderer = RO50::TRenderer::GetInstance();
  gApplication->drawDefaultPointer = false;
  gApplication->viewMatrix = RO50::TMat4::Scale(2, 2, 2);
  // Element 12 is the x translation. Element 13 stays 0, so only x gets an offset: a point lands
  // at (2x + 10, 2y).
  gApplication->viewMatrix[12] = 10;
  cDrawnCursorInput input;
  input.LoadCursors(m_path);
  input.customCursors = true;
  input.ResetCursor();
  // The flag concerns the default cursor, so the test first makes sure that "arrow" is the one
  // selected.
  ASSERT_EQ(input.currentName, "arrow");
  input.pointer = {100, 50};
  ASSERT_TRUE(renderer->BeginDraw());
  renderer->Begin2d();
  RO50::NullRenderer::ClearDraws();
  input.DrawCursor();
  EXPECT_TRUE(RO50::NullRenderer::Draws().empty()) << "the default cursor is not drawn";
  // "hand" is not the default cursor, so it is drawn even with drawDefaultPointer off.
  input.SetCursorByName("hand");
  input.DrawCursor();
  ASSERT_EQ(RO50::NullRenderer::Draws().size(), 1u);
  const RO50::TMat3& m = RO50::NullRenderer::Draws()[0].matrix;
  EXPECT_FLOAT_EQ(m.m[2][0], 210.0f) << "(100 - 0) * 2 + 10";
  EXPECT_FLOAT_EQ(m.m[2][1], 100.0f);
  gApplication->drawDefaultPointer = true;
  input.SetCursorByName("arrow");
  RO50::NullRenderer::ClearDraws();
  input.DrawCursor();
  ASSERT_EQ(RO50::NullRenderer::Draws().size(), 1u);
  // The hotspot is taken off before the view matrix applies: (100 - 2) * 2 + 10 = 206.
  EXPECT_FLOAT_EQ(RO50::NullRenderer::Draws()[0].matrix.m[2][0], 206.0f) << "hotspot x 2";
  renderer->End2d();
  renderer->EndDraw(false);
}
}  // namespace
