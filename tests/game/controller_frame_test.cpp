// The controller's frame: the logic step's order, input unlocks, the Enter and Escape
// shortcuts, idle detection and the scene and GUI steps.
#include <gtest/gtest.h>

#include <vector>

#include "../states/plain_game_state.h"
#include "app/game_state.h"
#include "app/state_registry.h"
#include "game_test_support.h"
#include "platform/framework/event.h"
#include "script/script_action.h"

namespace {

class FrameTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Make("game_settings.xml");
    ASSERT_TRUE(controller->Init());
    location = TreeOf(
        "<object name='loc'>"
        "  <event type='OnMessage'>"
        "    <if condition='$player_is_idle'><action type='SetVar' expr='idle += 1'/></if>"
        "    <if condition='$player_idle_stopped'><action type='SetVar' expr='back += 1'/></if>"
        "  </event>"
        "  <object name='door'><event type='OnMouseUp'><action type='SetVar' "
        "expr='door_up += 1'/></event>"
        "    <event type='OnTutorialMessageClose'>"
        "      <if condition='continued'><action type='SetVar' expr='closed_after = 1'/></if>"
        "      <if condition='$random_flag_00'><action type='SetVar' expr='random += 1'/></if>"
        "      <if condition='$random_flag_01'><action type='SetVar' expr='random += 1'/></if>"
        "      <if condition='$random_flag_02'><action type='SetVar' expr='random += 1'/></if>"
        "      <if condition='$random_flag_03'><action type='SetVar' expr='random += 1'/></if>"
        "    </event></object>"
        "  <object name='popup' modal='true'>"
        "    <object name='ok_btn_main' type='button'><event type='OnMouseClick'>"
        "      <action type='SetVar' expr='ok += 1'/></event></object>"
        "  </object>"
        "</object>");
    controller->sceneHost.locationRoot = location.get();
  }
  void TearDown() override {
    controller->sceneHost.locationRoot = nullptr;
    controller->sceneHost.modalStack.clear();
    location.reset();
    GameTest::TearDown();
  }
  std::unique_ptr<cObject> location;
};

TEST_F(FrameTest, LogicStepRunsInOrderContinuationsFirstRandomFlagsLast) {
  // A parked action sets a flag; the tutorial's close, heard by the door's script, records
  // whether it already ran and whether this frame's random flags are drawn yet.
  auto parked = std::make_unique<cScriptAction>();
  parked->type = kActionSetFlag;
  parked->flag = "continued";
  parked->value = true;
  controller->ParkContinuation(location.get(), OnMouseClick, parked.get());
  for (const char* f : {"$random_flag_00", "$random_flag_01", "$random_flag_02",
                        "$random_flag_03"})
    controller->SetFlag(f, false);
  // A tutorial message hidden by its own script completes its close in this step: the
  // target hears it after the continuations and before the random flags are drawn.
  auto message = TreeOf("<object name='tutorial_message'/>");
  gTutorial.Init(message.get());
  cTutorialMessageInfo info;
  info.target = "door";
  gTutorial.ShowMessage(info);
  message->SetVisible(false, 0, false);
  controller->Update(0.02f);
  EXPECT_EQ(controller->GetIntVar("closed_after"), 1);
  EXPECT_EQ(controller->GetIntVar("random"), 0);
  EXPECT_FALSE(gTutorial.IsActive());
  gTutorial.Detach();
  EXPECT_EQ(controller->GetContinuationCount(), 0u);
  int drawn = 0;
  for (const char* f : {"$random_flag_00", "$random_flag_01", "$random_flag_02",
                        "$random_flag_03"})
    drawn += controller->GetFlag(f);
  EXPECT_EQ(drawn, 1) << "the random flags come last";
}

TEST_F(FrameTest, PenaltyOnlyInPlayStates) {
  // A running penalty counts its time only in the states that play a location.
  cMulticlickPenalty& penalty = *controller->clickPenalty;
  penalty.effectDuration = 1.0f;
  penalty.penaltyTimer = 0.0f;
  cPlainGameState menu(kStateMainMenu);
  gApplication->currentState = &menu;
  controller->Update(0.02f);
  EXPECT_FLOAT_EQ(penalty.penaltyTimer, 0.0f);
  cPlainGameState play(kStatePlay, true);
  gApplication->currentState = &play;
  controller->Update(0.02f);
  EXPECT_FLOAT_EQ(penalty.penaltyTimer, 0.02f);
  gApplication->currentState = nullptr;
}

TEST_F(FrameTest, LockedInputEndsThePressWithOneMouseUp) {
  controller->sceneHost.pressed = location->FindChild("door", true);
  controller->sceneHost.hovered = controller->sceneHost.pressed;
  controller->SetInputAllowed(false);
  controller->Update(0.02f);
  controller->Update(0.02f);
  EXPECT_EQ(controller->GetIntVar("door_up"), 1);
  EXPECT_EQ(controller->sceneHost.pressed, nullptr);
  EXPECT_EQ(controller->sceneHost.hovered, nullptr);
}

TEST_F(FrameTest, AutoUnlockInTheFrameThatReachesItsTime) {
  controller->AllowInput(false, true, 2.5f);
  RO50::pfTakeDbgCapture();
  for (int i = 0; i < 4; ++i) controller->Update(0.5f);
  EXPECT_FALSE(controller->IsInputAllowed()) << "2.0 s";
  // Not while a cut-scene plays.
  cPlainGameState cutscene(kStateCutscene);
  gApplication->currentState = &cutscene;
  controller->Update(0.5f);
  EXPECT_FALSE(controller->IsInputAllowed());
  gApplication->currentState = nullptr;
  controller->Update(0.5f);
  EXPECT_TRUE(controller->IsInputAllowed());
  EXPECT_TRUE(controller->inputStateScripted);
  EXPECT_FLOAT_EQ(controller->autoUnlockTime, 0.0f);
  EXPECT_EQ(RO50::pfTakeDbgCapture(), "Input automatically unlocked after 2.500000 seconds.\n");
}

TEST_F(FrameTest, EnterClicksOkOnlyWhileInputIsAllowed) {
  cInputManager& input = *gApplication->inputManager;
  input.keyStates[cInputManager::kKeyEnter] = cInputManager::kReleased;
  controller->Update(0.02f);
  EXPECT_EQ(controller->GetIntVar("ok"), 0) << "empty modal stack";
  controller->sceneHost.modalStack.push_back(location->FindChild("popup", true));
  controller->SetInputAllowed(false);
  controller->Update(0.02f);
  EXPECT_EQ(controller->GetIntVar("ok"), 0) << "input locked";
  controller->SetInputAllowed(true);
  controller->Update(0.02f);
  EXPECT_EQ(controller->GetIntVar("ok"), 1);
  input.keyStates[cInputManager::kKeyEnter] = cInputManager::kHeld;
  controller->Update(0.02f);
  EXPECT_EQ(controller->GetIntVar("ok"), 1) << "only the release counts";
}

// Enter presses the button a window names as its default, else its OK; it never guesses a
// question's yes, which may destroy what cannot be had back.
TEST_F(FrameTest, EnterPressesTheNamedDefaultAndNeverGuessesAYes) {
  auto windows = TreeOf(
      "<object name='windows'>"
      "  <object name='delete_question' modal='true' default_button='keep_btn'>"
      "    <object name='delete_yes_btn' type='button'><event type='OnMouseClick'>"
      "      <action type='SetVar' expr='deleted += 1'/></event></object>"
      "    <object name='keep_btn' type='button'><event type='OnMouseClick'>"
      "      <action type='SetVar' expr='kept += 1'/></event></object>"
      "  </object>"
      "  <object name='bare_question' modal='true'>"
      "    <object name='quit_yes' type='button'><event type='OnMouseClick'>"
      "      <action type='SetVar' expr='deleted += 1'/></event></object>"
      "  </object>"
      "  <object name='named_over_ok' modal='true' default_button='cancel'>"
      "    <object name='ok_btn' type='button'><event type='OnMouseClick'>"
      "      <action type='SetVar' expr='ok += 1'/></event></object>"
      "    <object name='cancel' type='button'><event type='OnMouseClick'>"
      "      <action type='SetVar' expr='kept += 1'/></event></object>"
      "  </object>"
      "  <object name='named_hidden' modal='true' default_button='gone'>"
      "    <object name='gone' type='button' visible='false'><event type='OnMouseClick'>"
      "      <action type='SetVar' expr='kept += 1'/></event></object>"
      "    <object name='ok_btn' type='button'><event type='OnMouseClick'>"
      "      <action type='SetVar' expr='ok += 1'/></event></object>"
      "  </object>"
      "</object>");
  const struct {
    const char* window;
    int deleted, kept, ok;
  } cases[] = {
      {"delete_question", 0, 1, 0},
      {"bare_question", 0, 0, 0},
      {"named_over_ok", 0, 1, 0},
      {"named_hidden", 0, 0, 0},  // the window's own choice is hidden: no guess in its place
  };
  cInputManager& input = *gApplication->inputManager;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window);
    controller->ResetIntVars();
    controller->sceneHost.modalStack.assign(1, windows->FindChild(c.window, true));
    input.keyStates[cInputManager::kKeyEnter] = cInputManager::kReleased;
    controller->Update(0.02f);
    EXPECT_EQ(controller->GetIntVar("deleted"), c.deleted);
    EXPECT_EQ(controller->GetIntVar("kept"), c.kept);
    EXPECT_EQ(controller->GetIntVar("ok"), c.ok);
  }
  input.keyStates[cInputManager::kKeyEnter] = cInputManager::kUp;
  controller->sceneHost.modalStack.clear();
}

// Escape opens the in-game menu (the way to the main menu or out of the game) in every state a
// player plays in under the GUI: exploration, the hidden-object scenes, the mini-games (the
// collapse board too) and the custom host; not over the menus, the overlays, a cut-scene or
// the credits, not while input is locked, and only in the frame the key went down. The states
// are the registered ones, each answering for itself.
TEST_F(FrameTest, EscapeOpensTheInGameMenuInPlayStatesOnly) {
  cInputManager& input = *gApplication->inputManager;
  const int escape = cInputManager::KeyIndexOf(RO50::TEvent::kEscape);
  ASSERT_GE(escape, 0);
  struct stCase {
    int state;
    int key;
    bool locked;
    bool opens;
  };
  std::vector<stCase> cases;
  for (int id : {kStatePlay, kStateHog, kStateHogByForm, kStateHogPairs, kStateCustomMinigame,
                 kStateMatch3Collapse})
    cases.push_back({id, cInputManager::kPressed, false, true});
  for (int id = kStateMinigameStones; id <= kStateMinigameDots; ++id)
    cases.push_back({id, cInputManager::kPressed, false, true});
  for (int id : {kStateAchievements, kStateCollections, kStateMainMenu, kStateCutscene,
                 kStateSplashScreen, kStateMGCollector, kStateHOCollector, kStateShop,
                 kStateCredits, kStateLoading})
    cases.push_back({id, cInputManager::kPressed, false, false});
  cases.push_back({kStatePlay, cInputManager::kPressed, true, false});
  cases.push_back({kStatePlay, cInputManager::kHeld, false, false});
  RegisterStates();
  for (const stCase& c : cases) {
    cGameState* state = GetGameState(c.state);
    ASSERT_NE(state, nullptr) << GetGameStateName(c.state);
    gApplication->currentState = state;
    controller->ingameMenu->SetVisible(false, 0, false);
    controller->SetInputAllowed(!c.locked);
    input.keyStates[escape] = c.key;
    controller->Update(0.02f);
    EXPECT_EQ(controller->ingameMenu->IsVisible(), c.opens)
        << GetGameStateName(c.state) << ", key " << c.key
        << (c.locked ? ", input locked" : "");
  }
  input.keyStates[escape] = cInputManager::kUp;
  controller->ingameMenu->SetVisible(false, 0, false);
  controller->SetInputAllowed(true);
  gApplication->currentState = nullptr;
  UnregisterStates();
}

// While the in-game menu shows, Escape is its Cancel: one press closes it and does not open
// it again in the same frame; a held key, a locked input or a Cancel that does not show does
// nothing.
TEST_F(FrameTest, EscapeWhileTheInGameMenuShowsIsItsCancel) {
  cInputManager& input = *gApplication->inputManager;
  const int escape = cInputManager::KeyIndexOf(RO50::TEvent::kEscape);
  ASSERT_GE(escape, 0);
  cObject* cancel = controller->ingameMenu->FindChild("options_cancel", true);
  ASSERT_NE(cancel, nullptr);
  cPlainGameState state(kStatePlay);
  gApplication->currentState = &state;
  const struct {
    const char* what;
    int key;
    bool locked, cancelShown;
    int clicks;
    bool stays;
  } kCases[] = {
      {"pressed", cInputManager::kPressed, false, true, 1, false},
      {"held", cInputManager::kHeld, false, true, 0, true},
      {"input locked", cInputManager::kPressed, true, true, 0, true},
      {"no Cancel shown", cInputManager::kPressed, false, false, 0, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    controller->ModifyIntVar("cancelled", 0, kVarSet);
    controller->ingameMenu->SetVisible(true, 0, false);
    cancel->SetVisible(c.cancelShown, 0, false);
    controller->SetInputAllowed(!c.locked);
    input.keyStates[escape] = c.key;
    controller->Update(0.02f);
    EXPECT_EQ(controller->GetIntVar("cancelled"), c.clicks);
    EXPECT_EQ(controller->ingameMenu->IsVisible(), c.stays);
  }
  input.keyStates[escape] = cInputManager::kUp;
  cancel->SetVisible(true, 0, false);
  controller->ingameMenu->SetVisible(false, 0, false);
  controller->SetInputAllowed(true);
  gApplication->currentState = nullptr;
}

TEST_F(FrameTest, IdleNeverWithoutASettingAndOnceStoppedWithOne) {
  for (int i = 0; i < 100; ++i) controller->UpdateScene(0.04f);
  EXPECT_EQ(controller->GetIntVar("idle"), 0);
  controller->playerIdleTime = 1.0f;
  controller->idleTimer = 0;
  for (int i = 0; i < 30; ++i) controller->UpdateScene(0.04f);  // 1.2 s still
  EXPECT_EQ(controller->GetIntVar("idle"), 1);
  // The idle timer stands still while input is locked.
  controller->SetInputAllowed(false);
  for (int i = 0; i < 30; ++i) controller->UpdateScene(0.04f);
  controller->SetInputAllowed(true);
  EXPECT_EQ(controller->GetIntVar("idle"), 1);
  SetPointer(10, 10);
  controller->UpdateScene(0.04f);
  SetPointer(10, 10);
  controller->UpdateScene(0.04f);
  EXPECT_EQ(controller->GetIntVar("back"), 1) << "one stop message for one move";
}

TEST_F(FrameTest, SceneFrozenUnderAGuiWindow) {
  cObject* door = location->FindChild("door", true);
  door->SetTimer(5.0f, 0);
  cObject* menuChild = controller->GetMainGuiRoot()->FindChild("book", true);
  controller->sceneHost.modalStack.push_back(menuChild);
  controller->UpdateScene(1.0f);
  EXPECT_FLOAT_EQ(door->GetTimerDuration(), 5.0f);
  controller->sceneHost.modalStack.clear();
  controller->UpdateScene(1.0f);
  EXPECT_FLOAT_EQ(door->GetTimerDuration(), 4.0f);
}

TEST_F(FrameTest, GuiStepStopsAtTheMenuAndPausesTheState) {
  cPlainGameState play(kStatePlay);
  gApplication->currentState = &play;
  controller->ingameMenu->SetVisible(true, 0, false);
  AttachTestInventory(*controller);
  controller->inventory.AddItem("lamp", 1, false);
  cObject* slot = controller->inventory.slots[0];
  slot->SetPosition({200, 700});  // away from its place at 100
  controller->hint->rechargeTime = 60.0f;  // recharging
  controller->hint->rechargeElapsed = 1.0f;
  controller->UpdateGui(0.02f);
  controller->UpdateGui(0.02f);
  EXPECT_EQ(play.lockDepth, 1) << "raised once";
  EXPECT_FLOAT_EQ(controller->hint->rechargeElapsed, 1.0f) << "nothing else this frame";
  controller->ingameMenu->SetVisible(false, 0, false);
  controller->UpdateGui(0.02f);
  EXPECT_EQ(play.lockDepth, 0) << "the menu gone, the state plays on";
  EXPECT_FLOAT_EQ(controller->hint->rechargeElapsed, 1.02f) << "the hint recharges again";
  EXPECT_LT(slot->GetPosition().x, 200.0f) << "the inventory row slides";
  gApplication->currentState = nullptr;
}

// While the in-game menu shows, the GUI and the scene stand still: a window that was fading
// out when the menu opened is gone at once instead of staying half drawn behind the menu; one
// fading in keeps its way and goes on once the menu has gone.
TEST_F(FrameTest, TheMenuEndsTheFadeOutOfWhatWasClosedJustBefore) {
  cPlainGameState play(kStatePlay);
  gApplication->currentState = &play;
  cObject* gui = controller->GetMainGuiRoot();
  cObject* closing = TreeOf("<object name='guide'/>").release();
  cObject* opening = TreeOf("<object name='journal' visible='false'/>").release();
  cObject* closeup = TreeOf("<object name='closeup'/>").release();
  gui->AddChild(closing);
  gui->AddChild(opening);
  location->AddChild(closeup);
  closing->SetVisible(false, 0.2f, false);
  closeup->SetVisible(false, 0.2f, false);
  opening->SetVisible(true, 0.2f, false);
  controller->UpdateGui(0.05f);
  controller->UpdateScene(0.05f);
  ASSERT_NEAR(closing->GetOpacity(), 0.75f, 1e-4f);
  ASSERT_NEAR(closeup->GetOpacity(), 0.75f, 1e-4f);
  controller->ingameMenu->SetVisible(true, 0, false);
  controller->UpdateGui(0.05f);
  EXPECT_EQ(closing->GetOpacity(), 0.f);
  EXPECT_EQ(closeup->GetOpacity(), 0.f);
  EXPECT_NEAR(opening->GetOpacity(), 0.25f, 1e-4f) << "what opens waits for the menu";
  controller->ingameMenu->SetVisible(false, 0, false);
  controller->UpdateGui(0.05f);
  EXPECT_EQ(closing->GetOpacity(), 0.f) << "and does not come back";
  EXPECT_FALSE(closing->IsVisible());
  EXPECT_NEAR(opening->GetOpacity(), 0.5f, 1e-4f);
  gApplication->currentState = nullptr;
}

}  // namespace
