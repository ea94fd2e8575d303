// The loading state and screen: the settings, the staged start-up with its progress values,
// the dots, the tip shuffle bag, the percentage, the bar, and the way to the main menu.
#include "states/loading_screen.h"
#include "states/loading_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/application.h"
#include "platform/framework/null_renderer.h"
#include "platform/framework/platform.h"
#include "platform/framework/string_table.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "states_test_support.h"

namespace {
class LoadingTest : public cStatesTest {
 protected:
  void SetUp() override {
    cStatesTest::SetUp();
    gLoadingScreenSettings = stLoadingScreenSettings();
    RO50::TPlatform::GetInstance()->SetClock([this] { return now; });
    ASSERT_TRUE(RO50::TPlatform::GetInstance()->GetStringTable()->Load(kStateFixtures +
                                                                         "strings_empty.xml"));
  }
  void TearDown() override {
    gLoadingScreenSettings = stLoadingScreenSettings();
    cStatesTest::TearDown();
  }
  // A loading scene with 4 dots, 3 tips and the percentage.
  void UseScene(float tipsPerSecond) {
    gLoadingScreenSettings.scene = kStateFixtures + "loading_scene.xml";
    gLoadingScreenSettings.dottedProgress = "dots";
    gLoadingScreenSettings.gameplayTips = "tips";
    gLoadingScreenSettings.percentProgress = "percent";
    gLoadingScreenSettings.tipsPerSecond = tipsPerSecond;
  }
  static cObject* Find(cLoadingScreen& screen, const char* name) {
    return screen.GetScene()->FindChild(name, true);
  }
  // The index of the one tip at opacity 1 (-1 when none; -2 when several).
  static int ShownTip(cObject* tips) {
    int shown = -1;
    for (size_t i = 0; i < tips->GetGraphicsCount(); ++i) {
      if (tips->GetGraphics(i)->GetOpacity() == 1.0f) shown = shown == -1 ? int(i) : -2;
    }
    return shown;
  }
  uint32_t now = 100000;
};

TEST_F(LoadingTest, SettingsAreReadFromTheLoadingElement) {
  EXPECT_FALSE(LoadLoadingScreenSettings(nullptr));
  stParsed full(R"(<loading scene="s.xml" dotted_progress="d" gameplay_tips="t"
      tips_per_second="0.5" percent_progress="p" back="b.jpg" progress_bar="bar.png">
      <bar_position x="262" y="600"/></loading>)");
  EXPECT_TRUE(LoadLoadingScreenSettings(full.node));
  const stLoadingScreenSettings& s = gLoadingScreenSettings;
  EXPECT_EQ(s.scene, "s.xml");
  EXPECT_EQ(s.dottedProgress, "d");
  EXPECT_EQ(s.gameplayTips, "t");
  EXPECT_FLOAT_EQ(s.tipsPerSecond, 0.5f);
  EXPECT_EQ(s.percentProgress, "p");
  EXPECT_EQ(s.back, "b.jpg");
  EXPECT_EQ(s.progressBar, "bar.png");
  EXPECT_FLOAT_EQ(s.barPosition.x, 262);
  EXPECT_FLOAT_EQ(s.barPosition.y, 600);

  // Without bar_position the rest is still read, and the answer is false.
  gLoadingScreenSettings = stLoadingScreenSettings();
  stParsed noBar(R"(<loading back="b.jpg"/>)");
  EXPECT_FALSE(LoadLoadingScreenSettings(noBar.node));
  EXPECT_EQ(gLoadingScreenSettings.back, "b.jpg");
  EXPECT_FLOAT_EQ(gLoadingScreenSettings.barPosition.x, 0);
  EXPECT_FLOAT_EQ(gLoadingScreenSettings.tipsPerSecond, 0);
}

// One stage a frame, with the progress each hands to the screen; the preloading stage repeats
// until every location is built, and the frame after 1.0 goes to the main menu.
TEST_F(LoadingTest, StagesRunOneAFrameWithTheirProgress) {
  struct stCase {
    bool hasUsers;
    const char* preload;      // the expected PreloadLocations call
    bool loadsGlobalSave;
  };
  const stCase cases[] = {{false, "PreloadLocations 0 0", false},
                          {true, "PreloadLocations 1 0", true}};
  for (const stCase& c : cases) {
    SCOPED_TRACE(c.hasUsers ? "with players" : "without players");
    services = cRecordingStateServices();
    services.hasUsers = c.hasUsers;
    services.preloadFractions = {0.25f, 0.5f, 1.0f};
    cLoadingState state;
    state.Enter();
    ASSERT_NE(state.GetScreen(), nullptr);
    const float expected[] = {0.1f,  0.15f, 0.15f + 0.8f * 0.25f, 0.15f + 0.8f * 0.5f,
                              0.95f, 0.97f, 0.98f, 1.0f};
    for (size_t frame = 0; frame < std::size(expected); ++frame) {
      state.Update(0.02f);
      EXPECT_FLOAT_EQ(state.GetScreen()->GetProgress(), expected[frame]) << "frame " << frame;
      EXPECT_TRUE(services.Calls("GotoLocation").empty()) << "frame " << frame;
    }
    EXPECT_EQ(services.Calls("PreloadLocations"),
              std::vector<std::string>(3, c.preload));
    EXPECT_EQ(services.Calls("LoadGlobalSave").size(), c.loadsGlobalSave ? 1u : 0u);
    // Stage 1's work, in order.
    const std::vector<std::string> first(services.calls.begin(), services.calls.begin() + 5);
    EXPECT_EQ(first, (std::vector<std::string>{
                         "LoadCursors gui/cursors/cursors.xml", "ShowCursor 0", "InitParticles",
                         "InitControllerStep",
                         "RunLua Load(\"preload.loader.lua\", \"common\")"}));
    EXPECT_EQ(services.Calls("GrowRenderTargetPool").size(), 1u);
    EXPECT_EQ(services.Calls("ApplySettings").size(), 1u);

    // Without a scene: FinishLoading in the next frame, and again until the switch.
    state.Update(0.02f);
    EXPECT_EQ(services.Calls("GotoLocation"),
              std::vector<std::string>{"GotoLocation main_menu 0.000000 0.300000"});
    state.Update(0.02f);
    EXPECT_EQ(services.Calls("GotoLocation").size(), 2u);
    EXPECT_FLOAT_EQ(state.GetScreen()->GetProgress(), 1.0f);
    state.Leave();
  }
}

// The check of every player's saved progress runs a step a frame before the first location is
// built (restoring one reads its save, which would finish the check in one frame), with the
// progress held where stage 1 left it; the location that follows is built in the frame of the
// last step.
TEST_F(LoadingTest, TheProgressCheckRunsAStepAFrameBeforeAnyLocation) {
  services.hasUsers = true;
  services.checkSteps = {false, false, false, true};
  services.preloadFractions = {0.5f, 1.0f};
  cLoadingState state;
  state.Enter();
  state.Update(0.02f);
  state.Update(0.02f);
  for (int frame = 2; frame <= 4; ++frame) {
    state.Update(0.02f);
    EXPECT_EQ(services.Calls("CheckPlayersStep").size(), size_t(frame - 1)) << "frame " << frame;
    EXPECT_TRUE(services.Calls("PreloadLocations").empty()) << "frame " << frame;
    EXPECT_EQ(state.GetStage(), 2) << "frame " << frame;
    EXPECT_FLOAT_EQ(state.GetScreen()->GetProgress(), 0.15f) << "frame " << frame;
  }
  state.Update(0.02f);
  EXPECT_EQ(services.Calls("CheckPlayersStep").size(), 4u);
  EXPECT_EQ(services.Calls("PreloadLocations"), std::vector<std::string>{"PreloadLocations 1 0"});
  EXPECT_FLOAT_EQ(state.GetScreen()->GetProgress(), 0.15f + 0.8f * 0.5f);
  // Done, it is asked once a frame and answers at once, while the locations are built.
  state.Update(0.02f);
  EXPECT_EQ(services.Calls("PreloadLocations").size(), 2u);
  EXPECT_EQ(state.GetStage(), 3);
  state.Leave();
}

// The controller's start-up runs a step a frame within stage 1, the progress moving from 0.1 to
// 0.15 with its fraction: the cursors and the particles come in the stage's first frame, the
// preload script in the frame of the last step, and the players' check waits for it.
TEST_F(LoadingTest, TheControllerIsStartedAStepAFrame) {
  services.initFractions = {0.25f, 0.5f, 0.75f, 1.0f};
  cLoadingState state;
  state.Enter();
  state.Update(0.02f);
  const float expected[] = {0.1125f, 0.125f, 0.1375f, 0.15f};
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i + 1));
    services.calls.clear();
    state.Update(0.02f);
    EXPECT_EQ(services.Calls("InitControllerStep").size(), 1u);
    EXPECT_FLOAT_EQ(state.GetScreen()->GetProgress(), expected[i]);
    const bool first = i == 0, last = i + 1 == std::size(expected);
    EXPECT_EQ(services.Calls("LoadCursors").size(), first ? 1u : 0u);
    EXPECT_EQ(services.Calls("InitParticles").size(), first ? 1u : 0u);
    EXPECT_EQ(services.Calls("RunLua").size(), last ? 1u : 0u);
    EXPECT_TRUE(services.Calls("CheckPlayersStep").empty());
    EXPECT_EQ(state.GetStage(), last ? 2 : 1);
  }
  state.Leave();
}

// The main menu's pictures are made ahead every frame from the stage after the locations are
// built through the hold, and not before (a location not built yet would be read from its
// file for nothing).
TEST_F(LoadingTest, TheMainMenuIsReadAheadFromTheGlobalSaveOn) {
  UseScene(2.0f);
  services.preloadFractions = {0.5f, 1.0f};
  cLoadingState state;
  state.Enter();
  for (int frame = 0; frame < 12; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    const int stage = state.GetStage();
    services.calls.clear();
    state.Update(0.02f);
    const std::vector<std::string> ahead = services.Calls("ReadLocationAhead");
    if (stage < cLoadingState::kReadAheadStage)
      EXPECT_TRUE(ahead.empty()) << "stage " << stage;
    else
      EXPECT_EQ(ahead, std::vector<std::string>{"ReadLocationAhead main_menu"}) << "stage " << stage;
  }
  EXPECT_EQ(state.GetStage(), cLoadingState::kWaitStage);
  state.Leave();
}

TEST_F(LoadingTest, FinishLoadingIsABoundCommand) {
  cLoadingState state;
  EXPECT_FALSE(state.HasHandler("FinishLoading"));
  EXPECT_TRUE(state.CallLocalCallback("FinishLoading", enEventType(22), nullptr, nullptr));
  EXPECT_EQ(services.Calls("GotoLocation"),
            std::vector<std::string>{"GotoLocation main_menu 0.000000 0.300000"});
}

TEST_F(LoadingTest, EnterLoadsTheSceneAndLeaveRemovesTheStateFromTheHistory) {
  UseScene(2.0f);
  cLoadingState state;
  state.Enter();
  ASSERT_NE(state.GetScreen(), nullptr);
  EXPECT_EQ(gLoadingScreen, state.GetScreen());
  ASSERT_NE(state.GetScreen()->GetScene(), nullptr);
  EXPECT_TRUE(state.GetScreen()->GetScene()->IsLoaded());
  // A second Enter while active changes nothing (no second load).
  state.Enter();
  EXPECT_EQ(services.Calls("LoadObjectFile").size(), 1u);

  gApplication->stateHistory = {&state};
  state.Leave();
  EXPECT_TRUE(gApplication->stateHistory.empty());
  EXPECT_EQ(state.GetScreen(), nullptr);
  EXPECT_EQ(gLoadingScreen, nullptr);
}

// Stages 6 and later hand the unchanged progress on: the scene hears $loading_complete every
// frame until the switch (its handler calls FinishLoading), and the tips keep turning.
TEST_F(LoadingTest, CompleteMessageIsRaisedEveryFrameFromProgressOne) {
  UseScene(2.0f);
  cLoadingState state;
  state.Enter();
  for (int frame = 0; frame < 6; ++frame) state.Update(0.02f);
  EXPECT_EQ(services.Calls("SendMessage").size(), 1u);  // stage 5 gave 1.0
  for (int frame = 0; frame < 3; ++frame) state.Update(0.02f);
  EXPECT_EQ(services.Calls("SendMessage"),
            std::vector<std::string>(4, "SendMessage loading_scene $loading_complete"));
  // With a scene the state leaves the end to the scene's script.
  EXPECT_TRUE(services.Calls("GotoLocation").empty());
  state.Leave();
}

TEST_F(LoadingTest, DotsLightUpWithTheProgress) {
  UseScene(0);
  struct stCase {
    float p;
    float opacity[4];  // -1: hidden
  };
  const stCase cases[] = {
      {0.6f, {1, 1, 0.4f, -1}},  {0.0f, {-1, -1, -1, -1}}, {0.25f, {1, -1, -1, -1}},
      {0.1f, {0.4f, -1, -1, -1}}, {1.0f, {1, 1, 1, 1}},    {0.3f, {1, 0.2f, -1, -1}},
  };
  cLoadingScreen screen;
  screen.Load();
  cObject* dots = Find(screen, "dots");
  ASSERT_NE(dots, nullptr);
  for (const stCase& c : cases) {
    screen.Update(c.p);
    for (size_t i = 0; i < 4; ++i) {
      cGraphics* dot = dots->GetGraphics(i);
      if (c.opacity[i] < 0) {
        EXPECT_FALSE(dot->IsVisible()) << "p " << c.p << " dot " << i;
        EXPECT_FLOAT_EQ(dot->GetOpacity(), 0) << "p " << c.p << " dot " << i;
      } else {
        EXPECT_TRUE(dot->IsVisible()) << "p " << c.p << " dot " << i;
        EXPECT_NEAR(dot->GetOpacity(), c.opacity[i], 1e-5) << "p " << c.p << " dot " << i;
      }
    }
  }
}

// 2 tips a second: a new tip when more than 500 ms have passed; every tip once a cycle.
TEST_F(LoadingTest, TipsComeFromAShuffleBag) {
  UseScene(2.0f);
  cLoadingScreen screen;
  screen.Load();
  cObject* tips = Find(screen, "tips");
  ASSERT_NE(tips, nullptr);
  std::vector<int> shown;
  for (int change = 0; change < 6; ++change) {
    now += 501;
    screen.Update(0.5f);
    shown.push_back(ShownTip(tips));
    // Exactly 500 ms later: not yet.
    now += 500;
    screen.Update(0.5f);
    EXPECT_EQ(ShownTip(tips), shown.back()) << "change " << change;
  }
  for (int cycle = 0; cycle < 2; ++cycle) {
    std::vector<int> part(shown.begin() + cycle * 3, shown.begin() + cycle * 3 + 3);
    std::sort(part.begin(), part.end());
    EXPECT_EQ(part, (std::vector<int>{0, 1, 2})) << "cycle " << cycle;
  }
}

// A rate of 0 (the attribute missing) or below never changes the tip, and divides nothing.
TEST_F(LoadingTest, TipsStayWithoutAPositiveRate) {
  const float rates[] = {0.0f, -1.0f};
  for (float rate : rates) {
    UseScene(rate);
    cLoadingScreen screen;
    screen.Load();
    for (int frame = 0; frame < 3; ++frame) {
      now += 100000;
      screen.Update(0.5f);
    }
    EXPECT_EQ(ShownTip(Find(screen, "tips")), -1) << "rate " << rate;
  }
}

TEST_F(LoadingTest, TipsObjectWithoutGraphicsShowsNoTip) {
  UseScene(2.0f);
  cLoadingScreen screen;
  screen.Load();
  cObject* tips = Find(screen, "tips");
  while (tips->GetGraphicsCount()) {
    cGraphics* g = tips->GetGraphics(0);
    tips->RemoveGraphics(g);
    g->Release();
  }
  EXPECT_EQ(screen.NextTip(), -1);
  now += 1000;
  screen.Update(0.5f);  // nothing to show, nothing to break
}

TEST_F(LoadingTest, PercentageUsesTheTableFormatOrTheDefault) {
  UseScene(0);
  struct stCase {
    const char* table;
    float p;
    const char* text;
  };
  const stCase cases[] = {
      {"strings_empty.xml", 0.5f, "50 %"},   {"strings_empty.xml", 0.999f, "99 %"},
      {"strings_empty.xml", 1.7f, "100 %"},  {"strings_empty.xml", -0.2f, "0 %"},
      {"strings_percent.xml", 0.15f, "Loaded: 15%"},
  };
  for (const stCase& c : cases) {
    ASSERT_TRUE(RO50::TPlatform::GetInstance()->GetStringTable()->Load(kStateFixtures + c.table));
    cLoadingScreen screen;
    screen.Load();
    screen.Update(c.p);
    cGraphics* text = Find(screen, "percent")->FindGraphics("text");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), c.text) << c.table << " p " << c.p;
  }
}

// A percentage object without a graphics "text" that is a static-text widget gets the text.
TEST_F(LoadingTest, PercentageGoesToAStaticTextWidget) {
  UseScene(0);
  cLoadingScreen screen;
  screen.Load();
  cObject* percent = Find(screen, "percent");
  cGraphics* text = percent->FindGraphics("text");
  percent->RemoveGraphics(text);
  text->Release();
  screen.Update(0.5f);
  EXPECT_TRUE(services.Calls("SetStaticText").empty());  // a plain object shows nothing
  percent->SetKind(2);
  screen.Update(0.25f);
  EXPECT_EQ(services.Calls("SetStaticText"),
            std::vector<std::string>{"SetStaticText percent 25 %"});
}

// Without a scene: the background centred on the display, the bar cropped to the progress.
TEST_F(LoadingTest, BarIsCroppedToTheProgress) {
  const std::string picture = "../tests/fixtures/states/picture_40x20.png";
  gLoadingScreenSettings.back = picture;
  gLoadingScreenSettings.progressBar = picture;
  gLoadingScreenSettings.barPosition = {262, 600};
  struct stCase {
    float p;
    int barWidth;  // 0: no bar drawn
  };
  const stCase cases[] = {{0.0f, 0}, {0.01f, 0}, {0.5f, 20}, {1.0f, 40}, {1.5f, 40}};
  for (const stCase& c : cases) {
    cLoadingScreen screen;
    screen.Load();
    screen.Update(c.p);
    RO50::NullRenderer::ClearDraws();
    screen.Draw();
    std::vector<RO50::TDrawRecord> sprites;
    for (const auto& d : RO50::NullRenderer::Draws())
      if (d.kind == RO50::TDrawRecord::kSprite) sprites.push_back(d);
    ASSERT_EQ(sprites.size(), c.barWidth ? 2u : 1u) << "p " << c.p;
    EXPECT_TRUE(sprites[0].centred);
    if (!c.barWidth) continue;
    const RO50::TDrawRecord& bar = sprites[1];
    EXPECT_EQ(bar.srcRect.right - bar.srcRect.left, c.barWidth) << "p " << c.p;
    EXPECT_EQ(bar.srcRect.bottom - bar.srcRect.top, 20);
    EXPECT_FLOAT_EQ(bar.matrix.m[2][0], 262);
    EXPECT_FLOAT_EQ(bar.matrix.m[2][1], 600);
  }
}

TEST_F(LoadingTest, MissingSceneFallsBackToThePictures) {
  gLoadingScreenSettings.scene = kStateFixtures + "no_such_scene.xml";
  gLoadingScreenSettings.progressBar = "../tests/fixtures/states/picture_40x20.png";
  cLoadingScreen screen;
  screen.Load();
  EXPECT_EQ(screen.GetScene(), nullptr);
  screen.Update(1.0f);
  RO50::NullRenderer::ClearDraws();
  screen.Draw();
  EXPECT_EQ(RO50::NullRenderer::Draws().size(), 1u);
  // Complete without a scene: no message to send.
  EXPECT_TRUE(services.Calls("SendMessage").empty());
}

// The application keeps stepping the loading state while the window has no focus.
TEST_F(LoadingTest, LoadingContinuesWithoutFocus) {
  cLoadingState state;
  state.Enter();
  cGameState* const previous = gApplication->currentState;
  const bool wasActive = gApplication->active;
  gApplication->currentState = &state;
  gApplication->active = false;
  gApplication->Update(0.02f);
  gApplication->Update(0.02f);
  EXPECT_EQ(state.GetStage(), 2);
  gApplication->currentState = previous;
  gApplication->active = wasActive;
  state.Leave();
}
}  // namespace
