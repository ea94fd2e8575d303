// The demo started as the game starts it, on the null back-end: the loading state from its
// first frame with the program's state services and a controller not built yet. Its start-up
// runs a step a loading frame, and the main menu's pictures are made during the loading
// screen's hold, so that its switch takes them over and decodes nothing of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/cursors.h"
#include "app/state_registry.h"
#include "demo_game.h"
#include "game/exit_pictures.h"
#include "platform/framework/texture.h"
#include "states/loading_screen.h"
#include "states/loading_state.h"

namespace {

constexpr float kFrame = 1.0f / 60;
// The most frames a start may take (a minute of frames).
constexpr int kMaxFrames = 3600;

class DemoStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RO50::NullRenderer::SetRecording(false);
    OpenBenchPlayer("ks_demo_start");
    // The loading screen's settings come with the program's.
    if (!gApplication->config.loaded) gApplication->LoadConfigFile();
    gApplication->inputManager = std::make_unique<cDrawnCursorInput>();
    // As the game with a display: the pictures made ahead are decoded on two workers.
    RO50::TTexture::SetDecodeWorkers(2);
    controller = std::make_unique<cGameController>("game.xml", "game_advanced.xml");
    gApplication->gameController = controller.get();
    InstallEventScript();
    gApplication->active = true;
    gApplication->currentState = nullptr;
    gApplication->requestedStateId = kStateLoading;
    loading = static_cast<cLoadingState*>(GetGameState(kStateLoading));
    ASSERT_NE(loading, nullptr);
  }
  void TearDown() override {
    LetGoOfDemoStates();
    gApplication->gameController = nullptr;
    controller.reset();
    gApplication->inputManager.reset();
    RO50::TTexture::SetDecodeWorkers(-1);
    RO50::NullRenderer::SetRecording(true);
  }
  // One frame, paced to 60 Hz as the display paces the game's (the decode workers work
  // between frames).
  static void PacedFrame() {
    const auto start = std::chrono::steady_clock::now();
    DemoFrame(kFrame);
    std::this_thread::sleep_until(start + std::chrono::microseconds(16667));
  }
  bool MenuRequested() const {
    return controller->pendingLocation != controller->locations.end() ||
           controller->GetCurrentLocationName() == "main_menu";
  }

  std::unique_ptr<cGameController> controller;
  cLoadingState* loading = nullptr;
};

// Each of the controller's start-up steps runs in a loading frame of its own (at once they took
// one frame over 60 ms), the progress moving with them, and the next stage follows the last.
TEST_F(DemoStartTest, TheControllerIsBuiltAStepALoadingFrame) {
  std::vector<int> stepsDone;
  std::vector<float> progress;
  for (int frame = 0; frame < 50 && (!loading->active || loading->GetStage() < 2); ++frame) {
    DemoFrame(kFrame);
    stepsDone.push_back(controller->InitStepsDone());
    progress.push_back(loading->GetScreen() ? loading->GetScreen()->GetProgress() : -1);
  }
  // The entry's frame, stage 0's, then a step a frame.
  std::vector<int> expected = {0, 0};
  for (int step = 1; step <= cGameController::kInitSteps; ++step) expected.push_back(step);
  EXPECT_EQ(stepsDone, expected);
  EXPECT_TRUE(controller->initDone);
  ASSERT_EQ(progress.size(), expected.size());
  for (size_t frame = 3; frame < progress.size(); ++frame)
    EXPECT_GT(progress[frame], progress[frame - 1]) << "frame " << frame;
  EXPECT_FLOAT_EQ(progress.back(), 0.15f);
  // Built: Init has nothing left to do, and the built controller's GUI stands.
  EXPECT_TRUE(controller->Init());
  EXPECT_NE(controller->guiRoot, nullptr);
  EXPECT_NE(controller->ingameMenu, nullptr);
}

// Init, as the tests and the benchmarks call it, runs the steps left at once: from none, and
// from a start-up the loading screen had begun.
TEST_F(DemoStartTest, InitRunsEveryStepLeftAtOnce) {
  for (int begun : {0, 2, int(cGameController::kInitSteps) - 1}) {
    SCOPED_TRACE("steps run before: " + std::to_string(begun));
    LetGoOfDemoStates();
    controller = std::make_unique<cGameController>("game.xml", "game_advanced.xml");
    gApplication->gameController = controller.get();
    for (int step = 0; step < begun; ++step) controller->InitStep();
    ASSERT_EQ(controller->InitStepsDone(), begun);
    EXPECT_FALSE(controller->initDone);
    EXPECT_TRUE(controller->Init());
    EXPECT_EQ(controller->InitStepsDone(), cGameController::kInitSteps);
    EXPECT_TRUE(controller->initDone);
    EXPECT_NE(controller->guiRoot, nullptr);
    EXPECT_NE(controller->ingameMenu, nullptr);
    EXPECT_FALSE(controller->locations.empty());
    // Built, a step does nothing more.
    EXPECT_FLOAT_EQ(controller->InitStep(), 1.0f);
    EXPECT_EQ(controller->InitStepsDone(), cGameController::kInitSteps);
  }
}

// The main menu's pictures are made while the loading screen holds (not before every location
// is built): the switch FinishLoading asks for takes them over, and the menu comes in within
// the request's frame, decoding no picture of its own.
TEST_F(DemoStartTest, TheMainMenusPicturesAreMadeDuringTheHold) {
  bool heldBeforeRequest = false;
  uint64_t decodedBeforeRequest = 0;
  for (int frame = 0; frame < kMaxFrames && !MenuRequested(); ++frame) {
    heldBeforeRequest = controller->exitPictures.Holds("main_menu");
    decodedBeforeRequest = RO50::TTexture::DecodedCount();
    if (loading->active && loading->GetStage() < cLoadingState::kReadAheadStage) {
      ASSERT_FALSE(heldBeforeRequest) << "made before every location is built, frame " << frame;
    }
    PacedFrame();
  }
  ASSERT_TRUE(MenuRequested()) << "no switch to the main menu within " << kMaxFrames << " frames";
  EXPECT_TRUE(heldBeforeRequest) << "the menu's pictures were not made during the hold";
  EXPECT_EQ(controller->GetCurrentLocationName(), "main_menu")
      << "the menu did not come in within the request's frame";
  EXPECT_EQ(RO50::TTexture::DecodedCount(), decodedBeforeRequest)
      << "pictures decoded in the menu's switch";
  EXPECT_FALSE(controller->exitPictures.Holds("main_menu")) << "the switch did not take them over";
}

}  // namespace
