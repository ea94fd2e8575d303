// The exploration state: the controller's frame steps in their order (the scene step only while
// not paused), the location drawn with occlusion culling on, entering and leaving, and its
// commands that need no inventory: the hint, the slider reset and leaving the game.
#include "states/play_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/application.h"
#include "app/state_registry.h"
#include "game/game_controller.h"
#include "platform/framework/platform.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "states_test_support.h"
#include "widgets/slider.h"
#include "widgets/widgets.h"

namespace {
class cPlayRecordingRoot : public cObject {
 public:
  explicit cPlayRecordingRoot(cRecordingStateServices& services) : m_services(services) {}
  void Draw() override {
    m_services.Log(gOcclusionCulling ? "root culled" : "root not culled");
  }

 private:
  cRecordingStateServices& m_services;
};

using PlayStateTest = cStatesTest;

TEST_F(PlayStateTest, UpdateRunsGuiSceneThenLogicStep) {
  cPlayState state;
  state.Update(0.02f);
  EXPECT_EQ(services.calls,
            (std::vector<std::string>{"UpdateGui", "UpdateScene", "UpdateController"}));
  // Paused: the cursor item and the logic still run, the scene (and idle detection) does not.
  services.calls.clear();
  state.lockDepth = 1;
  state.Update(0.02f);
  EXPECT_EQ(services.calls, (std::vector<std::string>{"UpdateGui", "UpdateController"}));
  // A resume below zero counts as not paused.
  services.calls.clear();
  state.lockDepth = -1;
  state.Update(0.02f);
  EXPECT_EQ(services.calls.size(), 3u);
}

TEST_F(PlayStateTest, EnterIsIdempotentAndTakesTheController) {
  cGameController controller;
  gApplication->gameController = &controller;
  cPlayState state;
  state.Enter();
  EXPECT_TRUE(state.active);
  EXPECT_EQ(state.controller, &controller);
  // A second Enter while active keeps the controller it took.
  gApplication->gameController = nullptr;
  state.Enter();
  EXPECT_EQ(state.controller, &controller);
  state.Leave();
  EXPECT_FALSE(state.active);
  state.Leave();
  EXPECT_FALSE(state.active);
  EXPECT_TRUE(state.IsSavingEnabled());
}

TEST_F(PlayStateTest, RegistersItsSixCommands) {
  cPlayState state;
  for (const char* name : {"ExitGame", "GetItemFromInventory", "ScrollInventoryLeft",
                           "ScrollInventoryRight", "ShowHint", "ResetSlider"})
    EXPECT_TRUE(state.HasHandler(name)) << name;
  EXPECT_EQ(state.GetHandlerCount(), 61u + 6u);
}

TEST_F(PlayStateTest, ExitGameAsksThePlatformToEnd) {
  RO50::TPlatform* platform = RO50::TPlatform::GetInstance();
  EXPECT_TRUE(ExitGame(enEventType(0), nullptr));
  EXPECT_TRUE(platform->IsExiting());
  platform->ResetExit();
}

class ShowHintTest : public PlayStateTest {
 protected:
  void SetUp() override {
    PlayStateTest::SetUp();
    gApplication->gameController = &controller;
    hint().rechargeTime = 60;
    hint().rechargeElapsed = 60;
    window.SetName("hint_teleport_window");
    window.SetVisible(false, 0, false);
    GetHintTeleportInfo().window = &window;
    target.SetName("drawer");
  }
  void TearDown() override {
    gApplication->gameController = nullptr;
    GetHintTeleportInfo() = stHintTeleportWindow();
    PlayStateTest::TearDown();
  }
  cHint& hint() { return *controller.hint; }
  bool Show() { return cPlayState::ShowHint(enEventType(0), nullptr); }

  cGameController controller;
  cObject window;
  cObject target;
};

TEST_F(ShowHintTest, RefusedWhileAHintShowsOrTheChargeIsShort) {
  struct stCase {
    float displayTime, displayDuration, charge;
  };
  const stCase refused[] = {
      {1.0f, 3.0f, 60.0f},   // the last hint is still on display
      {0.0f, 0.0f, 59.9f},   // not fully charged
  };
  for (const stCase& c : refused) {
    hint().displayTime = c.displayTime;
    hint().displayDuration = c.displayDuration;
    hint().rechargeElapsed = c.charge;
    EXPECT_FALSE(Show()) << "no hint was shown";
    EXPECT_TRUE(services.Calls("FindHintTarget").empty());
    EXPECT_TRUE(services.Calls("StartHint").empty());
    EXPECT_FLOAT_EQ(hint().rechargeElapsed, c.charge);
  }
  // Displayed for its whole duration and charged: the search runs and the hint starts.
  hint().displayTime = 3.0f;
  hint().displayDuration = 3.0f;
  hint().rechargeElapsed = 60.0f;
  services.hintTarget = &target;
  EXPECT_TRUE(Show());
  EXPECT_EQ(services.calls, (std::vector<std::string>{"FindHintTarget", "StartHint drawer"}));
}

TEST_F(ShowHintTest, TeleportWindowLeftOpenStartsNothing) {
  // The search found nothing here and opened the window: the player answers it.
  window.SetVisible(true, 0, false);
  EXPECT_FALSE(Show());
  EXPECT_EQ(services.calls, (std::vector<std::string>{"FindHintTarget"}));
  // Nothing found and no window: the hint starts on no particular object, which reports the
  // failure; no hint was shown.
  services.calls.clear();
  window.SetVisible(false, 0, false);
  EXPECT_FALSE(Show());
  EXPECT_EQ(services.calls, (std::vector<std::string>{"FindHintTarget", "StartHint none"}));
}

TEST_F(PlayStateTest, ResetSliderOnlyTouchesSliders) {
  RegisterWidgets();
  GUI::cSlider slider;
  slider.SetPercent(70, false);
  EXPECT_TRUE(ResetSlider(enEventType(0), &slider));
  // The slider glides back to 0 from where it stands.
  EXPECT_EQ(slider.target, 0);
  EXPECT_EQ(slider.percent, 70);
  cObject plain;
  EXPECT_TRUE(ResetSlider(enEventType(0), &plain));
  EXPECT_TRUE(ResetSlider(enEventType(0), nullptr));
}

TEST_F(PlayStateTest, DrawShowsTheLocationCulledThenTheControllerLayers) {
  cPlayState state;
  cPlayRecordingRoot root(services);
  services.locationRoot = &root;
  state.Draw();
  EXPECT_EQ(services.calls, (std::vector<std::string>{"root culled", "DrawLocationTransition",
                                                      "DrawController 1"}));
  EXPECT_FALSE(gOcclusionCulling);

  // Without a location only the controller's layers are drawn.
  services.calls.clear();
  services.locationRoot = nullptr;
  state.Draw();
  EXPECT_EQ(services.calls,
            (std::vector<std::string>{"DrawLocationTransition", "DrawController 1"}));
}

TEST_F(PlayStateTest, RegistryHoldsTheStartUpStatesAndThePlaySlot) {
  RegisterStates();
  EXPECT_NE(dynamic_cast<cPlayState*>(GetGameState(kStatePlay)), nullptr);
  EXPECT_STREQ(GetGameState(kStateSplashScreen)->GetName(), "splash_screen");
  EXPECT_FALSE(GetGameState(kStateSplashScreen)->IsSavingEnabled());
  EXPECT_TRUE(GetGameState(kStateLoading)->UpdateWhenPaused());
  EXPECT_FALSE(GetGameState(kStateLoading)->IsSavingEnabled());
  EXPECT_TRUE(GetGameState(kStateLoading)->HasCallback("FinishLoading"));
  UnregisterStates();
}
}  // namespace
