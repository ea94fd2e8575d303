// The splash sequence: the timing of each phase (progress, background, sound volume), the
// skip rules, items that show scene objects, the drawing, and the state that requests the
// loading state once.
#include "states/splash_screen.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/application.h"
#include "platform/framework/null_renderer.h"
#include "platform/framework/platform.h"
#include "scene/object.h"
#include "states_test_support.h"

namespace {
class SplashTest : public cStatesTest {
 protected:
  // Writes a settings file of the given splash elements and returns its path.
  std::string Settings(const std::string& items) {
    const std::string path = ::testing::TempDir() + "splash_settings.xml";
    std::ofstream(path) << "<root>" << items << "</root>";
    return path;
  }
};

struct stFrame {
  float progress;
  RO50::TColor background;
  float volume;
  int index;
};

// Fade in 0.5 s, show 1 s, fade out 0.5 s, at 0.25 s a frame.
TEST_F(SplashTest, PhasesGiveProgressBackgroundAndVolume) {
  cSplashScreen splash(Settings(R"(
      <splash image="none.png" sound="chime" fadeintime="0.5" showtime="1.0" fadeouttime="0.5"
              volume="0.8">
        <fadeincolor r="0" g="51" b="255" a="255"/>
        <fadeoutcolor r="255" g="0" b="0" a="0"/>
      </splash>)"));
  ASSERT_EQ(splash.GetItems().size(), 1u);
  splash.Start(0);
  EXPECT_EQ(services.Calls("PlaySound"), std::vector<std::string>{"PlaySound chime"});
  EXPECT_EQ(services.volumes, std::vector<float>{0});
  const RO50::TColor in(0, 0.2f, 1, 1);
  const RO50::TColor mid(0.5f, 0.1f, 0.5f, 1);
  const RO50::TColor out(1, 0, 0, 1);
  const stFrame frames[] = {
      {0.5f, in, 0.4f, 0},  {1.0f, in, 0.8f, 0},   // fade in
      {1.0f, in, 0.8f, 0},  {1.0f, in, 0.8f, 0},   // shown: the volume stays
      {1.0f, in, 0.8f, 0},  {1.0f, in, 0.8f, 0},
      {0.5f, mid, 0.4f, 0}, {0.0f, out, 0.0f, 0},  // fade out: alpha 1 though both were 0
  };
  for (size_t f = 0; f < std::size(frames); ++f) {
    EXPECT_TRUE(splash.Update(0.25f)) << "frame " << f;
    const stFrame& e = frames[f];
    EXPECT_NEAR(splash.GetProgress(), e.progress, 1e-5) << "frame " << f;
    EXPECT_NEAR(splash.GetVolume(), e.volume, 1e-5) << "frame " << f;
    const RO50::TColor& bg = splash.GetBackgroundColor();
    EXPECT_NEAR(bg.r, e.background.r, 1e-5) << "frame " << f;
    EXPECT_NEAR(bg.g, e.background.g, 1e-5) << "frame " << f;
    EXPECT_NEAR(bg.b, e.background.b, 1e-5) << "frame " << f;
    EXPECT_NEAR(bg.a, e.background.a, 1e-5) << "frame " << f;
  }
  // The volume was set only in the fades: 0 at the start, then four fade frames.
  EXPECT_EQ(services.volumes.size(), 5u);
  EXPECT_FALSE(splash.Update(0.25f));
  EXPECT_EQ(splash.GetCurrentIndex(), -1);
  EXPECT_EQ(services.playingSounds, 0);
}

// Only a show time: one second at full opacity, then the next item without a fade.
TEST_F(SplashTest, ShowTimeAloneSwitchesWithoutFading) {
  cSplashScreen splash(Settings(R"(<splash image="a.png" sound="s"/><splash image="b.png"/>)"));
  splash.Start(0);
  for (int f = 0; f < 4; ++f) {
    EXPECT_TRUE(splash.Update(0.25f));
    EXPECT_EQ(splash.GetCurrentIndex(), 0) << "frame " << f;
    EXPECT_FLOAT_EQ(splash.GetProgress(), 1.0f) << "frame " << f;
  }
  EXPECT_TRUE(splash.Update(0.25f));
  EXPECT_EQ(splash.GetCurrentIndex(), 1);
  // The sound of a sound item with no fade-in stays at 0 while shown; it is released when the
  // next item starts.
  EXPECT_EQ(services.volumes, (std::vector<float>{0, -1}));
}

// Three items (no fade in, 1 s shown, 0.5 s fade out); input arrives in the second frame of
// the first item's show time. Frames of 0.25 s.
TEST_F(SplashTest, SkipRules) {
  struct stCase {
    const char* name;
    int skip;
    bool mouse, space, escape;
    // The item index after frames 2..6 (-1: over).
    int indices[5];
  };
  const stCase cases[] = {
      {"skip 0 ignores a click", 0, true, false, false, {0, 0, 0, 0, 0}},
      {"skip 0 ignores Escape", 0, false, false, true, {0, 0, 0, 0, 0}},
      {"skip 1, click: this item", 1, true, false, false, {0, 0, 0, 1, 1}},
      {"skip 1, Space: this item", 1, false, true, false, {0, 0, 0, 1, 1}},
      {"skip 1, Escape: the sequence", 1, false, false, true, {2, 2, 2, -1, -1}},
      {"skip 3, click: the sequence", 3, true, false, false, {2, 2, 2, -1, -1}},
  };
  for (const stCase& c : cases) {
    SCOPED_TRACE(c.name);
    services = cRecordingStateServices();
    const std::string item = "<splash image=\"x.png\" showtime=\"1.0\" fadeouttime=\"0.5\" skip=\"" +
                             std::to_string(c.skip) + "\"/>";
    cSplashScreen splash(Settings(item + item + item));
    splash.Start(0);
    splash.Update(0.25f);
    services.mousePressed = c.mouse;
    services.spacePressed = c.space;
    services.escapePressed = c.escape;
    splash.Update(0.25f);
    services.mousePressed = services.spacePressed = services.escapePressed = false;
    EXPECT_EQ(splash.GetCurrentIndex(), c.indices[0]) << "frame 2";
    for (int f = 1; f < 5; ++f) {
      splash.Update(0.25f);
      EXPECT_EQ(splash.GetCurrentIndex(), c.indices[f]) << "frame " << f + 2;
    }
  }
}

TEST_F(SplashTest, ClicksDuringTheFadeInAreIgnored) {
  cSplashScreen splash(
      Settings(R"(<splash image="x.png" fadeintime="0.5" showtime="0.5" skip="1"/>)"));
  splash.Start(0);
  services.mousePressed = true;
  splash.Update(0.25f);
  EXPECT_FLOAT_EQ(splash.GetShowTimeLeft(), 0.5f);
}

TEST_F(SplashTest, MissingPicturesVideosAndSoundsStillRunTheirTimes) {
  cSplashScreen splash(kStateFixtures + "splash_missing_pictures.xml");
  ASSERT_EQ(splash.GetItems().size(), 2u);
  splash.Start(0);
  EXPECT_EQ(services.volumes, std::vector<float>{});  // no sound to set
  int frames = 1;
  while (splash.Update(0.25f)) ++frames;
  EXPECT_EQ(frames, 6);  // 0.5 s each, plus the frame in which each one ends
  RO50::NullRenderer::ClearDraws();
  splash.Draw();
  EXPECT_TRUE(RO50::NullRenderer::Draws().empty());
}

// A picture item, then an item showing a scene object that appears with the progress and is
// hidden again when the sequence ends.
TEST_F(SplashTest, PicturesAndSceneObjectsAreDrawnWithTheProgress) {
  cSplashScreen splash(kStateFixtures + "splash_objects.xml");
  ASSERT_NE(splash.GetScene(), nullptr);
  ASSERT_EQ(splash.GetItems().size(), 2u);
  cObject* panel = splash.GetItems()[1].object;
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->IsVisible());

  splash.Start(0);
  splash.Update(0.25f);  // half faded in
  RO50::NullRenderer::ClearDraws();
  splash.Draw();
  const auto& draws = RO50::NullRenderer::Draws();
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].kind, RO50::TDrawRecord::kFill);
  EXPECT_FLOAT_EQ(draws[0].fillColor.b, 1.0f);
  EXPECT_EQ(draws[1].kind, RO50::TDrawRecord::kSprite);
  EXPECT_TRUE(draws[1].centred);
  EXPECT_FLOAT_EQ(draws[1].alpha, 0.5f);
  EXPECT_FLOAT_EQ(draws[1].matrix.m[0][0], 2.0f);  // the item's scale times the view's
  EXPECT_FLOAT_EQ(draws[1].matrix.m[1][1], 2.0f);

  while (splash.GetCurrentIndex() == 0) splash.Update(0.25f);
  EXPECT_TRUE(panel->IsVisible());
  EXPECT_TRUE(panel->IsLoaded());
  EXPECT_FLOAT_EQ(panel->GetOpacity(), 0.0f);
  splash.Update(0.25f);
  splash.Draw();
  EXPECT_FLOAT_EQ(panel->GetOpacity(), 0.5f);
  while (splash.Update(0.25f)) {
  }
  EXPECT_EQ(splash.GetScene(), nullptr);  // released with the sequence
}

TEST_F(SplashTest, StateRequestsTheLoadingStateOnce) {
  cSplashScreenState state;
  state.Enter();
  EXPECT_EQ(services.Calls("ShowCursor"), std::vector<std::string>{"ShowCursor 0"});
  ASSERT_NE(state.GetSplashScreen(), nullptr);
  int requests = 0;
  for (int frame = 0; frame < 400; ++frame) {
    state.Update(0.04f);
    if (gApplication->requestedStateId == kStateLoading) ++requests;
    gApplication->requestedStateId = kStateNone;
  }
  EXPECT_EQ(requests, 1);
  EXPECT_EQ(state.GetSplashScreen(), nullptr);

  gApplication->stateHistory = {&state};
  state.Leave();
  EXPECT_TRUE(gApplication->stateHistory.empty());
  EXPECT_FALSE(state.active);
}

TEST_F(SplashTest, WithoutItemsTheFirstUpdateRequestsTheLoadingState) {
  const std::string files[] = {kStateFixtures + "no_splash_items.xml",
                               kStateFixtures + "no_such_settings.xml"};
  for (const std::string& file : files) {
    cSplashScreen splash(file);
    EXPECT_TRUE(splash.GetItems().empty()) << file;
    EXPECT_FALSE(splash.Update(0.02f)) << file;
  }
}
}  // namespace
