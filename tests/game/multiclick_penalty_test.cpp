// The multiclick penalty: which clicks count, the run that starts it, the veil with its
// snapshot and cursor stand-in, the message, and its end by time.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../states/plain_game_state.h"
#include "app/cursors.h"
#include "app/game_state.h"
#include "game/multiclick_penalty.h"
#include "panels_test_support.h"

namespace {

class MulticlickTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Fresh();
  }
  void TearDown() override {
    if (controller) controller->sceneHost.locationRoot = nullptr;
    location.reset();
    InstallEventScript();
    GameTest::TearDown();
  }
  // A new controller from the fixture with counting switched on, a location of an empty
  // floor, a door with a click handler and a lock that takes items, and 1 s of quiet so that
  // the next click opens a run.
  void Fresh() {
    if (controller) controller->sceneHost.locationRoot = nullptr;
    Make("multiclick_settings.xml");
    SetEventScript(&recorder);
    ASSERT_TRUE(controller->Init());
    location = TreeOf(
        "<object name='loc'><event type='OnRenderToTextureEnd'/>"
        "  <object name='floor'/>"
        "  <object name='door'><event type='OnMouseClick'/></object>"
        "  <object name='lock'><event type='OnUseItem'/></object>"
        "</object>");
    location->LoadResources();
    controller->sceneHost.locationRoot = location.get();
    Penalty().enabled = true;
    Quiet(1.0f);
  }
  cMulticlickPenalty& Penalty() { return *controller->clickPenalty; }
  cObject* Loc(const std::string& name) { return location->FindChild(name, true); }
  // A frame without a click.
  void Quiet(float dt) {
    SetButton(cInputManager::kLeft, cInputManager::kUp);
    Penalty().Update(dt);
  }
  // A frame dt after the last in which the first button is released over the object.
  void Click(cObject* over, float dt, int buttonState = cInputManager::kReleased) {
    controller->sceneHost.hovered = over;
    SetButton(cInputManager::kLeft, buttonState);
    Penalty().Update(dt);
    SetButton(cInputManager::kLeft, cInputManager::kUp);
    controller->sceneHost.hovered = nullptr;
  }
  bool CursorVisible() const { return gApplication->inputManager->cursorVisible; }

  cEventRecorder recorder{GetScriptLanguage()};
  stMessageKind messages;
  std::unique_ptr<cObject> location;
};

TEST_F(MulticlickTest, LoadingLeavesNoPenaltyRunningAndTheEffectHidden) {
  cMulticlickPenalty& p = Penalty();
  EXPECT_FLOAT_EQ(p.clickDelay, 0.5f);
  EXPECT_EQ(p.maxClicks, 3);
  EXPECT_FLOAT_EQ(p.effectDuration, 2.0f);
  EXPECT_FALSE(p.IsRunning());
  ASSERT_NE(p.effectObject, nullptr);
  EXPECT_FALSE(p.effectObject->IsVisible());
  EXPECT_FALSE(p.active);
  EXPECT_TRUE(CursorVisible());
}

TEST_F(MulticlickTest, FourFastClicksOnNothingStartItThreeDoNot) {
  // Clicks 0.3 s apart on nothing or on a plain scene object; the first opens the run.
  struct stCase {
    int clicks;
    int startsAt;  // the click that starts it, 0 never
  };
  const stCase cases[] = {{3, 0}, {4, 4}, {6, 4}};
  for (const stCase& c : cases) {
    Fresh();
    int startedAt = 0;
    for (int i = 1; i <= c.clicks; ++i) {
      Click(i % 2 ? Loc("floor") : nullptr, 0.3f);
      if (Penalty().active && !startedAt) startedAt = i;
    }
    EXPECT_EQ(startedAt, c.startsAt) << c.clicks << " clicks";
  }
}

TEST_F(MulticlickTest, ClicksThatDoNotCountNeitherCountNorReset) {
  // A run of three fast clicks (count 2), one click that must be ignored, then the fourth
  // fast click: it starts the penalty only when the ignored click neither counted (which
  // would have started it already) nor reset the run.
  struct stCase {
    const char* what;
    std::string over;  // "gui:" a GUI object, else an object of the location ("" none)
    int buttonState;
    int lockDepth;
  };
  const stCase cases[] = {
      {"a GUI object", "gui:gui_plate", cInputManager::kReleased, 0},
      {"an object with a click handler", "door", cInputManager::kReleased, 0},
      {"an object that takes items", "lock", cInputManager::kReleased, 0},
      {"a locked state", "", cInputManager::kReleased, 1},
      {"a button held, not released", "", cInputManager::kHeld, 0},
  };
  for (const stCase& c : cases) {
    Fresh();
    cPlainGameState play(kStatePlay);
    gApplication->currentState = &play;
    for (int i = 0; i < 3; ++i) Click(nullptr, 0.1f);
    ASSERT_EQ(Penalty().clickCount, 2) << c.what;
    cObject* over = nullptr;
    if (c.over.rfind("gui:", 0) == 0)
      over = controller->GetMainGuiRoot()->FindChild(c.over.substr(4), true);
    else if (!c.over.empty())
      over = Loc(c.over);
    play.lockDepth = c.lockDepth;
    Click(over, 0.1f, c.buttonState);
    play.lockDepth = 0;
    EXPECT_FALSE(Penalty().active) << c.what;
    EXPECT_EQ(Penalty().clickCount, 2) << c.what;
    Click(nullptr, 0.1f);
    EXPECT_TRUE(Penalty().active) << c.what;
    gApplication->currentState = nullptr;
  }
}

TEST_F(MulticlickTest, APauseOfTheDelayResetsTheRunAtThatClick) {
  Click(nullptr, 0.3f);
  Click(nullptr, 0.3f);
  Click(nullptr, 0.3f);
  EXPECT_EQ(Penalty().clickCount, 2);
  Click(nullptr, 0.5f);  // exactly the delay: a new run
  EXPECT_EQ(Penalty().clickCount, 0);
  Click(nullptr, 0.3f);
  Click(nullptr, 0.3f);
  EXPECT_FALSE(Penalty().active);
  Click(nullptr, 0.3f);
  EXPECT_TRUE(Penalty().active);
}

TEST_F(MulticlickTest, OffOrWithoutAMaximumItNeverStarts) {
  struct stCase {
    const char* what;
    const char* element;
    bool enabled;
  };
  const stCase cases[] = {
      {"no max_clicks_number", "<multiclick click_delay='0.5' effect_duration='2'/>", true},
      {"counting off", "<multiclick click_delay='0.5' max_clicks_number='1'/>", false},
      {"no click_delay", "<multiclick max_clicks_number='1' effect_duration='2'/>", true},
  };
  for (const stCase& c : cases) {
    cMulticlickPenalty p(controller.get());
    stXmlDocument doc;
    XmlParseDocument(doc, c.element);
    p.LoadSettings(doc.document->RootElement());
    XmlReleaseDocument(doc);
    p.enabled = c.enabled;
    p.Update(1.0f);
    for (int i = 0; i < 50; ++i) {
      SetButton(cInputManager::kLeft, cInputManager::kReleased);
      p.Update(0.05f);
    }
    EXPECT_FALSE(p.active) << c.what;
  }
}

TEST_F(MulticlickTest, StartVeilsTheSceneHidesTheCursorAndTellsThePlayer) {
  cPlainGameState hog(kStateHog);
  gApplication->currentState = &hog;
  cInputManager& input = *gApplication->inputManager;
  input.pointer = {300, 200};
  input.hotspot = {5, 7};
  const size_t children = location->GetChildCount();
  for (int i = 0; i < 4; ++i) Click(nullptr, 0.3f);
  ASSERT_TRUE(Penalty().active);
  cObject* veil = Penalty().effectObject.get();
  EXPECT_TRUE(veil->IsVisible());
  EXPECT_EQ(recorder.Count("veil", OnShow), 1u);
  EXPECT_FALSE(CursorVisible());
  cObject* standIn = veil->GetChild(0);
  EXPECT_EQ(standIn->GetPosition(), RO50::TVec2(295, 193)) << "pointer minus hotspot";
  EXPECT_TRUE(standIn->IsVisible()) << "the game draws the cursor";
  // The snapshot was taken with the veil lent to the location, which has it no more.
  EXPECT_EQ(recorder.Count("loc", OnRenderToTextureEnd), 1u);
  EXPECT_EQ(veil->GetParent(), nullptr);
  EXPECT_EQ(location->GetChildCount(), children);
  // The hidden-object state keeps the location in its penalty list.
  ASSERT_EQ(hog.penaltyList.size(), 1u);
  EXPECT_EQ(hog.penaltyList[0], location.get());
  auto* message =
      dynamic_cast<GUI::cMessage*>(controller->GetMainGuiRoot()->FindChild("message", true));
  ASSERT_NE(message, nullptr);
  EXPECT_FLOAT_EQ(message->GetDuration(), 5.0f);
  gApplication->currentState = nullptr;
}

TEST_F(MulticlickTest, TheStandInLandsUnderThePointerWhereverTheVeilStands) {
  // A veil moved right by the wide frame's margin (a snapshot on a 4:3 desktop).
  Penalty().effectObject->SetPosition(RO50::TVec2(171, 0));
  cInputManager& input = *gApplication->inputManager;
  input.pointer = {300, 200};
  input.hotspot = {5, 7};
  for (int i = 0; i < 4; ++i) Click(nullptr, 0.3f);
  ASSERT_TRUE(Penalty().active);
  EXPECT_EQ(Penalty().effectObject->GetChild(0)->GetPosition(), RO50::TVec2(124, 193));
}

TEST_F(MulticlickTest, OnlyHiddenObjectStatesKeepAPenaltyList) {
  cPlainGameState play(kStatePlay);
  gApplication->currentState = &play;
  for (int i = 0; i < 4; ++i) Click(nullptr, 0.3f);
  EXPECT_TRUE(Penalty().active);
  EXPECT_TRUE(play.penaltyList.empty());
  gApplication->currentState = nullptr;
}

TEST_F(MulticlickTest, TheStandInHidesWhenThePlatformDrawsTheCursor) {
  gApplication->inputManager = std::make_unique<cHardwareCursorInput>();
  for (int i = 0; i < 4; ++i) Click(nullptr, 0.3f);
  ASSERT_TRUE(Penalty().active);
  EXPECT_FALSE(Penalty().effectObject->GetChild(0)->IsVisible());
}

TEST_F(MulticlickTest, WhileItRunsNoClickCountsAndItEndsByTime) {
  for (int i = 0; i < 4; ++i) Click(nullptr, 0.3f);
  ASSERT_TRUE(Penalty().active);
  for (int i = 0; i < 9; ++i) Click(nullptr, 0.1f);
  EXPECT_EQ(Penalty().clickCount, 0);
  EXPECT_TRUE(Penalty().active);
  Quiet(1.0f);  // 1.9 s
  EXPECT_TRUE(Penalty().active);
  EXPECT_FALSE(CursorVisible());
  const size_t hidden = recorder.Count("veil", OnHide);
  Quiet(0.1f);  // 2.0 s
  EXPECT_FALSE(Penalty().active);
  EXPECT_TRUE(CursorVisible());
  cObject* veil = Penalty().effectObject.get();
  EXPECT_FALSE(veil->IsVisible());
  EXPECT_GT(veil->GetOpacity(), 0.0f) << "it fades out over the default fade time";
  EXPECT_EQ(recorder.Count("veil", OnHide), hidden + 1);
  // Counting goes on after the penalty, whose time is no pause between clicks.
  Click(nullptr, 0.3f);
  EXPECT_EQ(Penalty().clickCount, 1);
  Click(nullptr, 0.6f);
  EXPECT_EQ(Penalty().clickCount, 0);
}

TEST_F(MulticlickTest, EndedFromOutsideItStillEndsByTime) {
  for (int i = 0; i < 4; ++i) Click(nullptr, 0.3f);
  Quiet(0.5f);
  Penalty().End();
  EXPECT_FALSE(Penalty().active);
  EXPECT_TRUE(CursorVisible());
  // Something hides the cursor again; no click counts until the penalty time is over, and
  // its end shows the cursor once more.
  gApplication->inputManager->ShowCursor(false);
  for (int i = 0; i < 10; ++i) Click(nullptr, 0.1f);
  EXPECT_EQ(Penalty().clickCount, 0);
  EXPECT_FALSE(CursorVisible());
  Quiet(0.5f);
  EXPECT_TRUE(CursorVisible());
  EXPECT_FALSE(Penalty().IsRunning());
}

TEST_F(MulticlickTest, APenaltyWithoutDurationEndsAtTheNextFrame) {
  Penalty().effectDuration = 0;
  Penalty().penaltyTimer = 0;
  for (int i = 0; i < 4; ++i) Click(nullptr, 0.3f);
  ASSERT_TRUE(Penalty().active);
  EXPECT_FALSE(CursorVisible());
  Quiet(0.02f);
  EXPECT_FALSE(Penalty().active);
  EXPECT_TRUE(CursorVisible());
}

}  // namespace
