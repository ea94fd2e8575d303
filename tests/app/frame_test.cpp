// The frame loop: time steps, the pause overlay's fade, focus changes, the state switch with
// its history, and the order of start-up and shutdown.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/cursors.h"
#include "app/input_manager.h"
#include "app/state_registry.h"
#include "platform/framework/debug.h"
#include "platform/framework/event.h"
#include "platform/framework/framework_main.h"
#include "platform/framework/null_renderer.h"
#include "platform/framework/platform.h"
#include "program/shell_services.h"
#include "scene/object.h"
#include "shell_test_support.h"

namespace {
using RO50::TEvent;

// Runs the global application one callback at a time, under a clock the fixture owns, and checks
// what its states and services saw. A typical test puts a recording state into gGameStates, sets
// requestedStateId, calls SwitchState and then moves time with Frame. The results are read back
// from the state's updates, from the application's fields and from services.log, which keeps the
// service calls in order. Several tests compare that log as a whole, so they clear it just before
// the call they check. Requests take effect in SwitchState, so a test that needs a current state
// has to call it, or a routine that does, first.
class FrameTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // The lambda reads m_now through the fixture at every call, so time stands still until a test
    // moves it and step lengths come out exact.
    RO50::TPlatform::GetInstance()->SetClock([this] { return m_now; });
  }
  // One update callback m_ms milliseconds after the previous one.
  void Frame(uint32_t ms) {
    // The clock moves before the callback, so this update sees ms as the time since the previous
    // one; moving it afterwards would hand the step to the next frame.
    m_now += ms;
    cApplication::OnUpdate(0);
  }
  uint32_t m_now = 5000;
};

// ---- state switch and history ----

std::vector<int> HistoryIds() {
  std::vector<int> ids;
  // The history holds pointers to states, so an entry must still be alive when it is read here.
  // The newest entry is at the back.
  for (cGameState* s : gApplication->stateHistory) ids.push_back(s->GetStateId());
  return ids;
}

// The steps run on one application, each starting from the history the step before left behind, so
// a row can't be moved or removed without working out the rows after it again.
TEST_F(FrameTest, SwitchAndHistory) {
  cApplication& app = *gApplication;
  struct stStep {
    const char* what;
    int request;  // a state id, or -1 for PopState
    int current;
    std::vector<int> history;
  };
  // A normal switch appends the state being left, then drops the entry of the state being entered.
  // Going from hog back to play turns {play} into {play, hog} and then into {hog}, so a state is
  // not listed while it is current. A pop takes the last entry as its target and doesn't append
  // the state it leaves: {hog, play} becomes {hog}, then {}.
  const std::vector<stStep> steps = {
      {"enter A (play)", kStatePlay, kStatePlay, {}},
      {"A -> B (hog)", kStateHog, kStateHog, {kStatePlay}},
      {"B -> A: B pushed, A erased", kStatePlay, kStatePlay, {kStateHog}},
      {"requesting the current state", kStatePlay, kStatePlay, {kStateHog}},
      {"A -> overlay (collections)", kStateCollections, kStateCollections, {kStateHog, kStatePlay}},
      {"pop from the overlay: back to A, overlay not pushed", -1, kStatePlay, {kStateHog}},
      {"pop again: back to B, A not pushed either", -1, kStateHog, {}},
  };
  for (const auto& step : steps) {
    // PopState only files a request, just as the assignment in the other branch does; the switch
    // itself happens in the shared SwitchState call below.
    if (step.request < 0)
      app.PopState();
    else
      app.requestedStateId = enGameStateId(step.request);
    app.SwitchState();
    ASSERT_NE(app.currentState, nullptr) << step.what;
    EXPECT_EQ(int(app.currentState->GetStateId()), step.current) << step.what;
    EXPECT_EQ(HistoryIds(), step.history) << step.what;
    // Both ids have to be back at none after each step, including the one that asks for the
    // current state; a leftover would steer the next switch.
    EXPECT_EQ(app.requestedStateId, kStateNone) << step.what;
    EXPECT_EQ(app.noHistoryStateId, kStateNone) << step.what;
    EXPECT_TRUE(app.currentState->active) << step.what;
    EXPECT_TRUE(app.currentState->loaded) << step.what;
  }
}

TEST_F(FrameTest, PopWithEmptyHistoryRequestsThePlayState) {
  gApplication->requestedStateId = kStateMainMenu;
  gApplication->SwitchState();
  gApplication->PopState();
  // With nothing to go back to, the pop falls back to the play state instead of leaving the
  // request empty, so the player can't get stuck in the menu.
  EXPECT_EQ(gApplication->requestedStateId, kStatePlay);
  gApplication->SwitchState();
  EXPECT_EQ(gApplication->currentState, gGameStates[kStatePlay]);
}

TEST_F(FrameTest, EmptyRegistryEntryLeavesNoCurrentState) {
  cRecordingState* menu = PutRecordingState(kStateMainMenu);
  gApplication->requestedStateId = kStateMainMenu;
  gApplication->SwitchState();
  // The menu is current at this point, so emptying the shop's entry doesn't pull the running state
  // away. The pointer is nulled after the delete because the entry is looked up again by the
  // switch below.
  delete gGameStates[kStateShop];
  gGameStates[kStateShop] = nullptr;
  gApplication->requestedStateId = kStateShop;
  gApplication->SwitchState();
  EXPECT_EQ(gApplication->currentState, nullptr);
  EXPECT_FALSE(menu->active) << "the old state was left";
  EXPECT_EQ(gApplication->requestedStateId, kStateNone);
  // An id from a save that is no state at all behaves the same, without touching memory.
  gApplication->requestedStateId = enGameStateId(77);
  gApplication->SwitchState();
  EXPECT_EQ(gApplication->currentState, nullptr);
  EXPECT_EQ(gApplication->requestedStateId, kStateNone);
}

TEST_F(FrameTest, RemoveStateFromHistoryDropsEveryEntryOfThatId) {
  cApplication& app = *gApplication;
  // The list is filled by hand because switching would not leave the same state in it twice.
  // Removal has to go on past the first match and keep the order of the rest: 0, 5, 1, 5 becomes
  // 0, 1.
  app.stateHistory = {gGameStates[0], gGameStates[5], gGameStates[1], gGameStates[5]};
  app.RemoveStateFromHistory(kStateAchievements);
  EXPECT_EQ(HistoryIds(), (std::vector<int>{0, 1}));
}

// ---- time steps ----

TEST_F(FrameTest, FrameTimeIsClampedAndScaled) {
  cRecordingState* play = PutRecordingState(kStatePlay);
  gApplication->requestedStateId = kStatePlay;
  gApplication->SwitchState();
  gApplication->active = true;
  // The limit applies before the speed factor: 0.5 s is cut to 0.04 s and then doubled to 0.08 s.
  // Limiting after scaling would give 0.04 s. The 20 ms frame is under the limit and just doubles
  // to 0.04 s.
  gApplication->speedFactor = 2.0f;
  Frame(0);    // the first call only starts the clock
  Frame(500);  // half a second
  Frame(20);
  ASSERT_EQ(play->updates.size(), 2u);
  EXPECT_FLOAT_EQ(play->updates[0], 0.04f * 2.0f) << "a 0.5 s frame steps 0.04 s of game time";
  EXPECT_FLOAT_EQ(play->updates[1], 0.02f * 2.0f);
  // Sound is stepped with the same scaled time as the state, and the zero-length first frame
  // reaches neither of them.
  ASSERT_EQ(services.soundUpdates.size(), 2u);
  EXPECT_FLOAT_EQ(services.soundUpdates[0], 0.08f);
}

TEST_F(FrameTest, TwoUpdatesInOneMillisecondStepNothingAndFadeInOnce) {
  cRecordingState* play = PutRecordingState(kStatePlay);
  gApplication->requestedStateId = kStatePlay;
  gApplication->SwitchState();
  gApplication->active = true;
  GivePauseOverlay();
  Frame(0);
  Frame(16);
  ASSERT_EQ(play->updates.size(), 1u);
  // The fade and the log are reset here so that the checks cover the next call alone. The game is
  // active, yet a frame of zero length takes the fade-in path: one step of 0.125 and one overlay
  // update, with no step of the state.
  gApplication->pauseFade = 0;
  services.log.clear();
  Frame(0);
  EXPECT_EQ(play->updates.size(), 1u) << "a 0 s frame steps nothing";
  EXPECT_FLOAT_EQ(gApplication->pauseFade, 0.125f);
  EXPECT_EQ(std::count(services.log.begin(), services.log.end(), "UpdateObject"), 1);
}

TEST_F(FrameTest, StateAskingToRunWhilePausedIsStepped) {
  struct cLoading : cRecordingState {
    using cRecordingState::cRecordingState;
    bool UpdateWhenPaused() const override { return true; }
  };
  delete gGameStates[kStateLoading];
  // The state is made by hand because PutRecordingState would not give this subclass; the old
  // entry is deleted first since the slot is about to be overwritten.
  auto* loading = new cLoading(kStateLoading, nullptr);
  gGameStates[kStateLoading] = loading;
  gApplication->requestedStateId = kStateLoading;
  gApplication->SwitchState();
  gApplication->active = false;
  Frame(0);
  Frame(10);
  // Two updates, not one: a state that runs while paused is stepped even in the first frame, whose
  // length is 0, while an active game's state skips such a frame.
  EXPECT_EQ(loading->updates.size(), 2u);
}

TEST_F(FrameTest, PauseOverlayFadesInPerFrameAndOutInTime) {
  GivePauseOverlay();
  gApplication->active = false;
  Frame(0);
  for (int i = 1; i <= 9; ++i) {
    Frame(16);
    // Fading in counts frames and ignores their length. Frame(0) has already added 0.125, so after
    // pass i the value is 0.125 * (i + 1): 0.25 at i = 1, 1.0 at i = 7, and held at 1.0 for the
    // last two passes.
    EXPECT_FLOAT_EQ(gApplication->pauseFade, std::min(0.125f * float(i + 1), 1.0f)) << i;
  }
  // No draw runs in this test, so the overlay is marked visible by hand; otherwise the later check
  // that it gets hidden would prove nothing.
  services.overlayVisible = true;
  gApplication->active = true;
  Frame(20);
  EXPECT_FLOAT_EQ(gApplication->pauseFade, 1.0f - 0.02f * 4.0f);
  EXPECT_TRUE(services.overlayVisible);
  // Each 20 ms frame takes off 0.08. From 0.92, eleven frames leave 0.04, and the twelfth would go
  // below zero, so it also checks that the fade stops at 0.
  for (int i = 0; i < 12; ++i) Frame(20);
  EXPECT_FLOAT_EQ(gApplication->pauseFade, 0.0f);
  EXPECT_FALSE(services.overlayVisible) << "hidden at once when the fade reaches 0";
  EXPECT_GE(std::count(services.log.begin(), services.log.end(), "UnloadObjectResources"), 1);
}

TEST_F(FrameTest, PauseOverlayTakesItsFadeOpacityInTheFrameItIsShown) {
  GivePauseOverlay();
  gApplication->pauseFade = 0.25f;
  services.log.clear();
  gApplication->Draw();
  // The order matters: showing an object gives it full opacity, so the fade's value has to be set
  // after that and before the draw, or the overlay would flash at full strength for a frame.
  const std::vector<std::string> want = {"SetObjectVisible 1", "SetObjectOpacity", "DrawObject"};
  EXPECT_EQ(services.log, want);
  ASSERT_FALSE(services.opacities.empty());
  EXPECT_FLOAT_EQ(services.opacities.back(), 0.25f);
  // In full screen it is never drawn.
  RO50::NullRenderer::SetDesktop(800, 600, RO50::TRect(0, 0, 800, 600));
  // The fade is still 0.25 here, so the display mode is what keeps the log empty.
  RO50::TPlatform::GetInstance()->SetDisplay(800, 600, true);
  services.log.clear();
  gApplication->Draw();
  EXPECT_TRUE(services.log.empty());
}

TEST_F(FrameTest, RealOverlayObjectShowsAtItsFadeOpacity) {
  gApplication->SetServices(&GetProgramServices());  // with a real object
  auto overlay = std::make_shared<cObject>();
  overlay->SetVisible(false, 0, false);
  gApplication->pauseOverlay = overlay;
  gApplication->pauseFade = 0.375f;
  gApplication->Draw();
  EXPECT_TRUE(overlay->IsVisible());
  EXPECT_FLOAT_EQ(overlay->GetOpacity(), 0.375f) << "not the full opacity of showing it";
  // The active game fades it out and hides it when the fade reaches 0.
  gApplication->active = true;
  // Fading out takes four times the step: 0.04 s removes 0.16. The value goes 0.375, 0.215, 0.055
  // and then stops at 0, so the object has to stay visible through the second update and be hidden
  // by the third.
  gApplication->Update(0.04f);
  EXPECT_FLOAT_EQ(gApplication->pauseFade, 0.375f - 0.16f);
  gApplication->Update(0.04f);
  EXPECT_TRUE(overlay->IsVisible()) << "0.055 left";
  gApplication->Update(0.04f);
  EXPECT_FLOAT_EQ(gApplication->pauseFade, 0.0f);
  EXPECT_FALSE(overlay->IsVisible());
  gApplication->pauseOverlay.reset();
}

// ---- focus ----

TEST_F(FrameTest, LosingFocusStopsTheGameResetsInputAndPausesSound) {
  services.soundManager = true;
  gApplication->active = true;
  gApplication->inputManager = std::make_unique<cDrawnCursorInput>();
  // Both tables are set, as for a key that is down when the window loses focus. Its release may go
  // to another window, so the key would stay held if either table kept its value.
  gApplication->inputManager->rawKeys[5] = 128;
  gApplication->inputManager->keyStates[5] = cInputManager::kHeld;
  TEvent lost;
  lost.mType = TEvent::kActivate;
  lost.mParam = 0;
  EXPECT_TRUE(cApplication::OnEvent(lost));
  EXPECT_FALSE(gApplication->active);
  EXPECT_EQ(gApplication->inputManager->keyStates[5], 0);
  EXPECT_EQ(gApplication->inputManager->rawKeys[5], 0);
  EXPECT_EQ(services.log, std::vector<std::string>{"PauseAllSounds 1"});
  // Back in the foreground, the next draw resumes the sound.
  TEvent gained = lost;
  gained.mParam = 1;
  cApplication::OnEvent(gained);
  EXPECT_TRUE(gApplication->active);
  cApplication::OnDraw();
  EXPECT_EQ(services.log.back(), "PauseAllSounds 0");
}

TEST_F(FrameTest, QuitEventAsksTheFrameworkToExit) {
  // The platform object is shared by the whole process, so the exit request is cleared before the
  // test, to make its check mean something, and after it, so that later tests don't start out
  // exiting.
  RO50::TPlatform::GetInstance()->ResetExit();
  TEvent quit;
  quit.mType = TEvent::kQuit;
  EXPECT_FALSE(cApplication::OnEvent(quit));
  EXPECT_TRUE(RO50::TPlatform::GetInstance()->IsExiting());
  RO50::TPlatform::GetInstance()->ResetExit();
}

// ---- shutdown ----

TEST_F(FrameTest, ShutdownLetsTheOverlayReturnThenSavesAndTearsDownInOrder) {
  cRecordingState* play = PutRecordingState(kStatePlay);
  cRecordingState* collections = PutRecordingState(kStateCollections);
  // Shutdown leaves the overlay for this state before it saves, so the log must show play being
  // entered between leaving collections and SaveGame.
  collections->returnState = kStatePlay;
  services.mainRoot = true;
  gApplication->requestedStateId = kStatePlay;
  gApplication->SwitchState();
  gApplication->requestedStateId = kStateCollections;
  gApplication->SwitchState();
  gApplication->inputManager = std::make_unique<cDrawnCursorInput>();
  GivePauseOverlay();
  services.log.clear();
  gApplication->Shutdown();
  // The exit message goes out between setting and clearing $game_exiting. Play is left twice: once
  // as the current state after the save, and once more when the whole registry is taken down in id
  // order. The shared managers go after the states, and the render targets go last.
  const std::vector<std::string> want = {
      "UnloadObjectResources", "ReleaseBrightness",
      "SetFlag $game_exiting 1", "SendExitMessage", "SetFlag $game_exiting 0",
      "ExitStep collections", "StoreLocationMinigame", "Leave collections", "Enter play",
      "SaveGame",
      "Leave play",
      // every registered state, ids 0 to 34: play and collections are the recording ones
      "Leave play", "Leave collections",
      "ShutdownControllerPool", "DeleteGameController", "DeleteMusicPlayers",
      "DeleteParticlesManager", "DeleteTextureAtlas", "DeleteSoundManager",
      "CloseSoundOutput", "OrphanImageReloader", "ReleaseRenderTargets"};
  EXPECT_EQ(services.log, want);
  EXPECT_EQ(gApplication->inputManager, nullptr);
  EXPECT_EQ(gApplication->pauseOverlay, nullptr);
  EXPECT_EQ(gApplication->currentState, nullptr);
  for (int id = 0; id < kGameStateCount; ++id) EXPECT_EQ(gGameStates[id], nullptr) << id;
  (void)play;
}

TEST_F(FrameTest, ShutdownInAStateThatDoesNotSaveSkipsTheSave) {
  cRecordingState* menu = PutRecordingState(kStateMainMenu);
  menu->savingEnabled = false;
  gApplication->requestedStateId = kStateMainMenu;
  gApplication->SwitchState();
  services.log.clear();
  gApplication->Shutdown();
  EXPECT_EQ(std::count(services.log.begin(), services.log.end(), "SaveGame"), 0);
  EXPECT_EQ(std::count(services.log.begin(), services.log.end(), "SendExitMessage"), 0)
      << "no main interface root";
}

// ---- the whole run ----

TEST_F(FrameTest, FrameworkRunsStartUpFramesAndShutdownThroughTheCallbacks) {
  // A splash screen that closes the window at its third frame.
  struct cClosingSplash : cRecordingState {
    using cRecordingState::cRecordingState;
    void Update(float dt) override {
      cRecordingState::Update(dt);
      // The base class has already recorded this call, so the count includes it. Testing for
      // equality queues the quit event once, even if another update follows.
      if (updates.size() == 3) {
        TEvent quit;
        quit.mType = TEvent::kQuit;
        RO50::NullRenderer::PushEvent(quit);
      }
    }
  };
  // A clock that moves a millisecond at every read: with the real one, the application's own
  // read could land in the same millisecond as the previous frame's and step nothing.
  RO50::TPlatform::GetInstance()->SetClock([this] { return ++m_now; });
  RO50::NullRenderer::SetDesktop(1280, 800, RO50::TRect(0, 0, 1280, 800));
  delete gGameStates[kStateSplashScreen];
  auto* splash = new cClosingSplash(kStateSplashScreen, &services.log);
  gGameStates[kStateSplashScreen] = splash;
  gApplication->config.loaded = true;
  // The counter carries on from earlier tests in the same process, so the check uses the
  // difference.
  const int presented = RO50::NullRenderer::PresentedFrames();
  const int rc = RO50::FrameworkExec("", &cApplication::OnInit, &cApplication::OnEvent,
                                     &cApplication::OnDraw, &cApplication::OnUpdate,
                                     &cApplication::OnShutdown);
  EXPECT_EQ(rc, 0);
  // The first update only starts the frame clock (0 s): three steps take four frames.
  EXPECT_EQ(RO50::NullRenderer::PresentedFrames() - presented, 4);
  // An entry that isn't in the log gives the log's size, which is past every real position. The
  // comparisons below therefore fail when a step is missing, not only when it is out of order.
  auto at = [&](const std::string& what) {
    return std::find(services.log.begin(), services.log.end(), what) - services.log.begin();
  };
  const auto enter = at("Enter splash_screen");
  const auto leave = at("Leave splash_screen");
  const auto last = at("ReleaseRenderTargets");
  EXPECT_LT(enter, leave);
  EXPECT_LT(leave, last);
  EXPECT_EQ(last, std::ptrdiff_t(services.log.size()) - 1) << "shutdown ran last";
  EXPECT_EQ(gGameStates[kStateSplashScreen], nullptr) << "the states were deleted";
}

// ---- start-up ----

TEST_F(FrameTest, StartUpRunsItsStepsInOrderAndEntersTheSplashScreen) {
  // The work area is 40 pixels shorter than the desktop (1080 - 1040), and that is the taskbar
  // height expected at the end.
  RO50::NullRenderer::SetDesktop(1920, 1080, RO50::TRect(0, 0, 1920, 1040));
  services.soundManager = true;
  cRecordingState* splash = PutRecordingState(kStateSplashScreen);
  (void)splash;
  gApplication->config.loaded = true;  // as cApplication::Main leaves it
  gApplication->config.gameConfig = "g.xml";
  gApplication->config.advancedConfig = "a.xml";
  ASSERT_TRUE(cApplication::OnInit(""));
  // The registry is filled already, so start-up keeps the recording splash state.
  const std::vector<std::string> want = {
      "AdoptImageReloader", "SoundDeviceAvailable", "CreateSoundManager",
      "CreateMusicPlayers", "CreateParticlesManager", "CreateTextureAtlas",
      "SetGroupVolume music 0.500000", "SetGroupVolume ambient 0.500000",
      "SetGroupVolume sound 0.500000", "SetGroupVolume vo 0.500000",
      "CreateGameController g.xml a.xml",
      // before the splash screen, whose first item starts its sound as the state is entered
      "LoadSoundDefinitions sounds/sounds.xml", "LoadSoundDefinitions music/music.xml",
      "StoreLocationMinigame", "Enter splash_screen"};
  EXPECT_EQ(services.log, want);
  ASSERT_NE(gApplication->currentState, nullptr);
  EXPECT_EQ(gApplication->currentState->GetStateId(), kStateSplashScreen);
  EXPECT_TRUE(gApplication->active);
  EXPECT_NE(dynamic_cast<cHardwareCursorInput*>(gApplication->inputManager.get()), nullptr);
  EXPECT_EQ(gApplication->config.desktopWidth, 1920u);
  EXPECT_EQ(gApplication->taskbarHeight, 40);
  EXPECT_TRUE(RO50::TPlatform::GetInstance()->IsFullscreen()) << "a new player plays full screen";
}

TEST_F(FrameTest, NoSoundDeviceShowsTheErrorAndTurnsSoundOff) {
  RO50::NullRenderer::SetDesktop(1920, 1080, RO50::TRect(0, 0, 1920, 1080));
  services.soundDevice = false;
  gApplication->config.loaded = true;
  cApplication::OnInit("");
  EXPECT_FALSE(gSoundEnabled);
  EXPECT_NE(RO50::pfTakeDbgCapture().find(" Error: "), std::string::npos);
}
// Without its services, or with a module that left out something the layers below expect, the
// application does not start: it says why and makes nothing.
TEST_F(FrameTest, StartUpRefusesWithoutServicesOrWithIncompleteModules) {
  struct stCase {
    const char* name;
    bool install;
    bool complete;
    const char* said;
  } cases[] = {
      {"no services", false, true, "no shell services were installed"},
      {"incomplete modules", true, false, "the modules are incomplete"},
  };
  for (const stCase& c : cases) {
    services.log.clear();
    services.modulesComplete = c.complete;
    gApplication->SetServices(c.install ? &services : nullptr);
    gApplication->config.loaded = true;
    // Taking the capture empties it, so the search below can't find a message left by the previous
    // row.
    RO50::pfTakeDbgCapture();
    EXPECT_FALSE(cApplication::OnInit("")) << c.name;
    EXPECT_NE(RO50::pfTakeDbgCapture().find(c.said), std::string::npos) << c.name;
    // The log line also carries the config names after the call's name, so the test matches its
    // beginning instead of the whole line.
    EXPECT_EQ(std::count_if(services.log.begin(), services.log.end(),
                            [](const std::string& s) { return s.rfind("CreateGameController", 0) == 0; }),
              0) << c.name;
    EXPECT_EQ(gApplication->currentState, nullptr) << c.name;
  }
  gApplication->SetServices(&services);
}
}  // namespace
