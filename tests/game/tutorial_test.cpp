// The tutorial: the waiting list and its targets, presses, restores, the save, the layout
// beside the target, the free-area search, the hole texture and the darkening's draws.
#include <gtest/gtest.h>

#include <cmath>

#include "app/property_bag.h"
#include "game_test_support.h"
#include "game/tutorial.h"
#include "media/image_reloader.h"
#include "platform/framework/debug.h"
#include "platform/framework/null_renderer.h"
#include "platform/framework/renderer.h"
#include "platform/framework/texture.h"
#include "scene/graphics.h"
#include "scene/transformation_controller.h"

namespace {

using RO50::TRect;
using RO50::TVec2;

// Each object counts the closes it hears in "<name>_closed".
std::string Spot(const std::string& name, const std::string& area,
                 const std::string& attributes = "") {
  return "<object name='" + name + "' " + attributes + "><area " + area + "/>" +
         "<event type='OnTutorialMessageClose'><action type='SetVar' expr='" + name +
         "_closed += 1'/></event></object>";
}

// A 200 x 100 message with a 40 x 10 arrow (pivot at its centre), a button of its own, and a
// count of the presses that missed.
const std::string kMessage =
    "<object name='tutorial_message'>"
    "  <area x='0' y='0' w='200' h='100' relative='true'/>"
    "  <graphics name='arrow' source='" KS_FIXTURES "/scene/strip_40x10.png' visible='false'>"
    "    <transform><pivot x='20' y='5'/></transform></graphics>"
    "  <object name='ok'><area x='150' y='70' w='40' h='20' relative='true'/></object>"
    "  <event type='OnFail'><action type='SetVar' expr='fails += 1'/></event>"
    "</object>";

class TutorialTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Make("");
    cLocationInfo& hall = controller->locations["hall"];
    hall.root = TreeOf("<object name='hall'>" + Spot("key", "x='500' y='300' w='60' h='40'") +
                       Spot("door", "x='100' y='300' w='60' h='40'") +
                       Spot("lamp", "x='700' y='100' w='40' h='40'") +
                       Spot("inv_coin", "x='300' y='600' w='40' h='40'") +
                       Spot("spot", "x='0' y='0' w='10' h='10'") +
                       "<object name='chain'><area x='400' y='500' w='40' h='40'/>"
                       "  <event type='OnTutorialMessageClose'><action "
                       "type='ShowTutorialMessage' text='next' target='door'/></event>"
                       "  <event type='OnMouseClick'><action type='SetVar' "
                       "expr='chain_clicks += 1'/></event>"
                       "</object></object>");
    hall.root->LoadResources();
    controller->SetCurrentLocationName("hall");
    controller->tutorialHighlightOpacity = 0.7f;
    message = TreeOf(kMessage);
    // A 4 x 4 highlight, pivot at its centre: alpha 0 inside, 255 on the rim.
    highlightTexture = RO50::TTexture::Create(4, 4);
    int pitch = 0;
    uint32_t* p = highlightTexture->Lock(RO50::TTexture::kLockWrite, pitch);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x)
        p[y * pitch + x] = (x == 0 || x == 3 || y == 0 || y == 3) ? 0xFF000000u : 0x00000000u;
    highlightTexture->Unlock();
    auto* highlight = new cGraphics();
    highlight->SetName("highlight");
    highlight->SetTexture(highlightTexture);
    highlight->SetPivot({2, 2});
    highlight->SetVisible(false, 0);
    message->AddGraphics(highlight);
    gTutorial.Init(message.get());
  }
  void TearDown() override {
    gTutorial.Reset();
    message.reset();
    GameTest::TearDown();
  }
  cObject* Obj(const std::string& name) { return controller->GetLocationRoot("hall")->FindChild(name, true); }
  int Var(const std::string& name) { return controller->GetIntVar(name); }
  static cTutorialMessageInfo Message(const std::string& text, const std::string& target,
                                      bool highlighted = true, bool clickAnywhere = false,
                                      TVec2 position = {-1, -1}) {
    cTutorialMessageInfo m;
    m.text = text;
    m.target = target;
    m.highlighted = highlighted;
    m.clickAnywhere = clickAnywhere;
    m.position = position;
    return m;
  }
  // One frame of the tutorial with the left button going down over the object (filtered as
  // the controller filters the pointer).
  void Press(cObject* over) {
    SetPointer(1010, 760);  // over nothing: the message's own hit test finds nothing
    SetButton(cInputManager::kLeft, cInputManager::kPressed);
    controller->sceneHost.hovered = nullptr;
    controller->SetObjectUnderCursor(over);
    gTutorial.Update(0.02f);
    SetButton(cInputManager::kLeft, cInputManager::kUp);
  }
  // A whole click on the object through the controller's frames: pressed, held, released.
  void ClickThrough(const char* name) {
    for (int state : {cInputManager::kPressed, cInputManager::kHeld, cInputManager::kReleased}) {
      SetButton(cInputManager::kLeft, state);
      controller->SetObjectUnderCursor(Obj(name));
      controller->Update(0.02f);
    }
    SetButton(cInputManager::kLeft, cInputManager::kUp);
  }
  void Frame() {
    controller->sceneHost.hovered = nullptr;
    gTutorial.Update(0.02f);
  }

  std::unique_ptr<cObject> message;
  std::shared_ptr<RO50::TTexture> highlightTexture;
};

// ---- the waiting list ----

TEST_F(TutorialTest, TargetAddedRightAfterAQueuedMessageGoesToTheQueuedOne) {
  EXPECT_EQ(gTutorial.arrowWidth, 40);
  EXPECT_EQ(gTutorial.arrowHeight, 10);
  EXPECT_EQ(gTutorial.messageWidth, 200);
  EXPECT_EQ(gTutorial.messageHeight, 100);
  EXPECT_FALSE(message->IsVisible()) << "hidden once measured";
  gTutorial.ShowMessage(Message("first", "key"));
  gTutorial.ShowMessage(Message("second", "door"));
  gTutorial.AddTarget("lamp");
  EXPECT_EQ(gTutorial.current.text, "first");
  EXPECT_TRUE(gTutorial.current.extraTargets.empty());
  ASSERT_EQ(gTutorial.waiting.size(), 1u);
  EXPECT_EQ(gTutorial.waiting[0].extraTargets, std::vector<std::string>{"lamp"});
  EXPECT_FALSE(gTutorial.holeTexture) << "the message on screen keeps its darkening";
}

// The press is handled in the controller's step before its dispatch, which forgets the
// object under the pointer.
TEST_F(TutorialTest, PressOnTargetErasesTheFirstWaitingMessageAndTheNextFrameShowsTheSecond) {
  gTutorial.ShowMessage(Message("shown", "key"));
  gTutorial.ShowMessage(Message("a", "door"));
  gTutorial.ShowMessage(Message("b", "lamp"));
  SetButton(cInputManager::kLeft, cInputManager::kPressed);
  controller->SetObjectUnderCursor(Obj("key"));
  controller->Update(0.02f);
  SetButton(cInputManager::kLeft, cInputManager::kUp);
  EXPECT_FALSE(message->IsVisible());
  ASSERT_EQ(gTutorial.waiting.size(), 1u);
  EXPECT_EQ(gTutorial.waiting[0].text, "b");
  EXPECT_EQ(Var("key_closed"), 0) << "the close completes one frame later";
  EXPECT_TRUE(gTutorial.IsActive());
  Frame();
  EXPECT_EQ(Var("key_closed"), 1);
  EXPECT_EQ(gTutorial.current.text, "b");
  EXPECT_TRUE(message->IsVisible());
  EXPECT_TRUE(gTutorial.IsActive());
  EXPECT_TRUE(gTutorial.waiting.empty());
}

TEST_F(TutorialTest, WaitingMessageOfAHiddenTargetBecomesCurrentUnseenAndARestoreShowsIt) {
  gTutorial.ShowMessage(Message("shown", "key"));
  gTutorial.ShowMessage(Message("later", "lamp"));
  gTutorial.ShowMessage(Message("gone", "nowhere"));
  Obj("lamp")->SetVisible(false, 1.0f, false);  // fading out: hidden, not yet transparent
  message->SetVisible(false, 0, false);           // the script hid the message
  Frame();
  EXPECT_EQ(Var("key_closed"), 1);
  EXPECT_EQ(gTutorial.current.text, "later");
  EXPECT_FALSE(gTutorial.IsActive());
  EXPECT_FALSE(message->IsVisible());
  Frame();
  EXPECT_TRUE(gTutorial.waiting.empty()) << "a message whose target is missing is dropped";
  EXPECT_EQ(gTutorial.current.text, "later");
  Obj("lamp")->SetVisible(true, 0, false);
  gTutorial.RestoreCurrentMessage();
  EXPECT_TRUE(message->IsVisible());
  EXPECT_TRUE(gTutorial.IsActive());
}

// ---- presses ----

TEST_F(TutorialTest, PressesCloseOnTargetsOrAnywhereAndFailElsewhere) {
  struct stCase {
    const char* name;
    const char* target;
    bool clickAnywhere;
    const char* over;  // "" nothing, "ok" the message's own button
    bool stays;
    int fails;
  };
  const stCase cases[] = {
      {"nothing under the pointer", "key", false, "", true, 1},
      {"another object (filtered out)", "key", false, "door", true, 1},
      {"click anywhere", "key", true, "", false, 0},
      {"the target", "key", false, "key", false, 0},
      {"inside the message", "key", false, "ok", true, 0},
      {"a target that resolves to nothing", "nowhere", false, "", false, 0},
  };
  for (const stCase& c : cases) {
    gTutorial.Reset();
    gTutorial.Init(message.get());
    controller->ModifyIntVar("fails", 0, kVarSet);
    gTutorial.ShowMessage(Message("m", c.target, true, c.clickAnywhere));
    const std::string over = c.over;
    Press(over.empty() ? nullptr : over == "ok" ? message->FindChild("ok", false) : Obj(over));
    EXPECT_EQ(message->IsVisible(), c.stays) << c.name;
    EXPECT_EQ(Var("fails"), c.fails) << c.name;
    message->SetVisible(false, 0, false);
  }
}

TEST_F(TutorialTest, ReleaseInsideTheMessageKeepsItYetDropsTheHolesAndTheFirstWaitingEntry) {
  gTutorial.ShowMessage(Message("m", "key"));
  gTutorial.AddTarget("lamp");
  ASSERT_TRUE(gTutorial.holeTexture);
  gTutorial.ShowMessage(Message("next", "door"));
  controller->sceneHost.hovered = message->FindChild("ok", false);
  gTutorial.CloseMessage();
  EXPECT_TRUE(message->IsVisible());
  EXPECT_FALSE(gTutorial.holeTexture);
  EXPECT_TRUE(gTutorial.waiting.empty());
}

// A click's press closes the message, and its target's script shows the next one while the
// button is still down: the release of that click leaves the new message on screen, and the
// object pressed still gets its click.
TEST_F(TutorialTest, TheReleaseOfTheClosingClickLeavesTheFollowUpMessage) {
  controller->SetFlag("tutorial_enabled", true);
  SetPointer(1010, 760);
  gTutorial.ShowMessage(Message("first", "chain"));
  ClickThrough("chain");
  EXPECT_EQ(gTutorial.current.text, "next");
  EXPECT_TRUE(message->IsVisible());
  EXPECT_EQ(Var("chain_clicks"), 1);
  // The next click on its target closes it as usual.
  ClickThrough("door");
  EXPECT_FALSE(message->IsVisible());
}

// A message that waits for a state: a click on its target (press and release, through the
// controller) reaches the target and leaves the message; the state coming closes it, and the
// next frame the target hears the close. The condition is read from the target's room, also
// while another root is the active one.
TEST_F(TutorialTest, AMessageThatWaitsForAStateIgnoresClicksAndClosesWhenItComes) {
  controller->SetFlag("tutorial_enabled", true);
  SetPointer(1010, 760);
  gTutorial.ShowMessage(Message("wait", "chain"));
  gTutorial.AwaitState("door_open or not key.enabled");
  ClickThrough("chain");
  EXPECT_EQ(Var("chain_clicks"), 1) << "the target gets its click";
  EXPECT_TRUE(message->IsVisible()) << "a click alone moves nothing on";
  Frame();
  EXPECT_TRUE(message->IsVisible());
  EXPECT_EQ(Var("chain_closed"), 0);
  // The state comes: the key taken (disabled) closes the message; then the close is heard.
  Obj("key")->SetEnabled(false, false);
  Frame();
  EXPECT_FALSE(message->IsVisible());
  Frame();
  EXPECT_EQ(gTutorial.current.text, "next") << "the target's script went on";
  // A plain message keeps closing on its target's press.
  Press(Obj("door"));
  EXPECT_FALSE(message->IsVisible());
}

// A target gliding home (a thing put back) is followed to where it comes to rest: the frame
// after its move ends lays the message out once more, at the target's resting place.
TEST_F(TutorialTest, TheMessageFollowsAGlidingTargetToItsRest) {
  cObject* mover = TreeOf("<object name='mover'><area x='0' y='0' w='40' h='40' relative='true'/>"
                          "<transform><position x='600' y='60'/></transform></object>")
                       .release();
  controller->GetLocationRoot("hall")->AddChild(mover);
  gTutorial.ShowMessage(Message("m", "mover"));
  mover->AnimateChannel(eChannelPosition, 0.1f, false, false, false, {200, 600});
  // The frame's order: the tutorial, then the scene.
  for (int i = 0; i < 12; ++i) {
    gTutorial.Update(0.02f);
    mover->Update(0.02f);
  }
  ASSERT_EQ(mover->GetController(), nullptr) << "the glide is over";
  ASSERT_EQ(mover->GetPosition(), TVec2(200, 600));
  const TRect rest = cTutorial::GetTargetScreenRect(mover);
  EXPECT_EQ(message->GetPosition(),
            TVec2(float(rest.left + rest.Width() / 2), float(rest.top + rest.Height() / 2)));
}

// ---- restore ----

TEST_F(TutorialTest, RestoreRunsOncePerCycleNeverInAdvancedModeAndTellsAHiddenTarget) {
  controller->SetFlag("tutorial_enabled", true);
  gTutorial.ShowMessage(Message("m", "key"));
  message->SetVisible(false, 0, false);
  Frame();
  ASSERT_FALSE(gTutorial.IsActive());
  EXPECT_EQ(Var("key_closed"), 1);
  controller->RestoreTutorialMessage();
  EXPECT_TRUE(message->IsVisible()) << "restored";
  message->SetVisible(false, 0, false);
  Frame();
  controller->RestoreTutorialMessage();
  EXPECT_FALSE(message->IsVisible()) << "$tutorial_restored is up";
  controller->SetFlag("$tutorial_restored", false);
  controller->SetFlag("advanced_mode", true);
  controller->RestoreTutorialMessage();
  EXPECT_FALSE(message->IsVisible()) << "advanced mode";
  controller->SetFlag("$tutorial_restored", false);
  controller->SetFlag("advanced_mode", false);
  Obj("key")->SetVisible(false, 0, false);
  const int closed = Var("key_closed");
  controller->RestoreTutorialMessage();
  EXPECT_FALSE(message->IsVisible());
  EXPECT_EQ(Var("key_closed"), closed + 1) << "a hidden target hears the close instead";
}

// ---- save and load ----

TEST_F(TutorialTest, SaveKeepsFixedPositionsAndExtraTargetsAndLoadAppends) {
  gTutorial.ShowMessage(Message("fixed", "key", false, true, {300, 40}));
  gTutorial.ShowMessage(Message("auto", "door"));
  gTutorial.AddTarget("lamp");
  gTutorial.AwaitState("door_open");
  gTutorial.ShowMessage(Message("last", "lamp"));
  cPropertyBag bag;
  gTutorial.SaveState(&bag);
  int32_t count = 0;
  std::string text, location;
  float x = 0;
  bool clickAnywhere = false;
  EXPECT_TRUE(bag.GetInt("msg_cnt", count));
  EXPECT_EQ(count, 3);
  EXPECT_TRUE(bag.GetString("location", location));
  EXPECT_EQ(location, "hall");
  EXPECT_TRUE(bag.GetFloat("curr_x", x));
  EXPECT_EQ(x, 300.0f);
  EXPECT_TRUE(bag.GetBool("curr_click_anywhere", clickAnywhere));
  EXPECT_TRUE(clickAnywhere);
  EXPECT_FALSE(bag.GetFloat("msg_00_x", x)) << "(-1, -1) writes no position";
  EXPECT_FALSE(bag.GetFloat("msg_00_y", x));
  EXPECT_TRUE(bag.GetString("msg_00_00_at_name", text));
  EXPECT_EQ(text, "lamp");
  EXPECT_TRUE(bag.GetString("msg_01_text", text));
  EXPECT_EQ(text, "last");
  EXPECT_TRUE(bag.GetString("msg_00_until", text));
  EXPECT_EQ(text, "door_open");
  EXPECT_FALSE(bag.GetString("msg_01_until", text)) << "a message that waits for no state";

  gTutorial.Reset();
  gTutorial.Init(message.get());
  gTutorial.ShowMessage(Message("before", "key"));
  gTutorial.ShowMessage(Message("queued", "key"));
  gTutorial.LoadState(&bag);
  ASSERT_EQ(gTutorial.waiting.size(), 4u) << "appended after what waited";
  EXPECT_EQ(gTutorial.waiting[1].text, "fixed");
  EXPECT_EQ(gTutorial.current.text, "fixed");
  EXPECT_EQ(gTutorial.current.position, TVec2(300, 40));
  EXPECT_TRUE(gTutorial.restored);
  EXPECT_EQ(gTutorial.waiting[2].position, TVec2(-1, -1));
  EXPECT_EQ(gTutorial.waiting[2].extraTargets, std::vector<std::string>{"lamp"});
  EXPECT_TRUE(gTutorial.waiting[2].highlighted);
  EXPECT_EQ(gTutorial.waiting[2].until, "door_open");
  EXPECT_EQ(gTutorial.waiting[3].until, "");
}

TEST_F(TutorialTest, LoadNeedsALoadedLocationAndTakesTheCountModulo256) {
  struct stCase {
    const char* location;
    int32_t count;
    size_t want;
  };
  // Counts that name a message the section does not hold are damage: no message at all.
  const stCase cases[] = {{"cellar", 2, 0}, {"", 2, 0},         {"hall", 0, 0},
                          {"hall", 258, 1}, {"hall", 2, 1},     {"hall", 3, 2},
                          {"hall", 4, 0},   {"hall", 2'000'000'000, 0}};
  for (const stCase& c : cases) {
    gTutorial.Reset();
    cPropertyBag bag;
    bag.SetInt("msg_cnt", c.count);
    bag.SetString("location", c.location);
    bag.SetString("msg_00_text", "x");
    bag.SetString("msg_01_text", "y");
    RO50::pfTakeDbgCapture();
    gTutorial.LoadState(&bag);
    const std::string dbg = RO50::pfTakeDbgCapture();
    EXPECT_EQ(gTutorial.waiting.size(), c.want) << c.location << " " << c.count;
    EXPECT_FALSE(gTutorial.restored);
    EXPECT_EQ(dbg.find("does not hold") != std::string::npos,
              c.count > 3 && std::string(c.location) == "hall" && c.count != 258)
        << c.location << " " << c.count << ": " << dbg;
  }
  // A showing message saved without its record: nothing is restored.
  gTutorial.Reset();
  cPropertyBag bag;
  bag.SetInt("msg_cnt", 2);
  bag.SetString("location", "hall");
  bag.SetBool("curr_message", true);
  bag.SetString("msg_00_text", "x");
  gTutorial.LoadState(&bag);
  EXPECT_TRUE(gTutorial.waiting.empty());
  EXPECT_FALSE(gTutorial.restored);
}

TEST_F(TutorialTest, SavingAHiddenActiveMessageTellsTheTargetOnce) {
  gTutorial.ShowMessage(Message("m", "key"));
  message->SetVisible(false, 0, false);
  cPropertyBag bag;
  gTutorial.SaveState(&bag);
  EXPECT_EQ(Var("key_closed"), 1);
  bool shown = true;
  EXPECT_TRUE(bag.GetBool("curr_message", shown));
  EXPECT_FALSE(shown);
  Frame();
  EXPECT_EQ(Var("key_closed"), 1) << "the close was told already";
  EXPECT_FALSE(gTutorial.IsActive());
  cPropertyBag idle;
  gTutorial.SaveState(&idle);
  int32_t count = -1;
  EXPECT_TRUE(idle.GetInt("msg_cnt", count));
  EXPECT_EQ(count, 0);
  EXPECT_EQ(idle.GetCount(), 1);
}

TEST_F(TutorialTest, InventoryNameOfAnItemNotHeldResolvesToTheObjectOfThatName) {
  EXPECT_EQ(gTutorial.FindTargetObject("inv_coin"), Obj("inv_coin"));
  EXPECT_EQ(gTutorial.FindTargetObject(""), nullptr) << "no current target";
  gTutorial.current.target = "door";
  EXPECT_EQ(gTutorial.FindTargetObject(""), Obj("door"));
}

// ---- layout ----

TEST_F(TutorialTest, AutomaticLayoutPlacesTheMessageBesideTheTarget) {
  struct stCase {
    const char* name;
    TRect target;
    TVec2 topLeft;
    TVec2 arrow;  // in the message's frame
    float rotation;
  };
  // Message 200 x 100, arrow 40 x 10 with pivot x 20, screen 1024 x 768.
  const stCase cases[] = {
      {"left", {500, 300, 560, 340}, {260, 270}, {220, 50}, 0},
      {"right (no room on the left)", {100, 300, 160, 340}, {200, 270}, {-20, 50}, 180},
      {"above (bottom edge)", {10, 700, 50, 760}, {0, 560}, {30, 120}, 90},
      {"below, x = -70 clamped to 0", {10, 10, 50, 40}, {0, 80}, {30, -20}, 270},
      {"above, clamped at the right", {950, 700, 1000, 760}, {824, 560}, {151, 120}, 90},
  };
  for (const stCase& c : cases) {
    Obj("spot")->SetArea(c.target, false);
    gTutorial.current = Message("m", "spot");
    gTutorial.ShowCurrentMessage();
    const TVec2 centre(float(c.target.left + c.target.Width() / 2),
                       float(c.target.top + c.target.Height() / 2));
    EXPECT_EQ(message->GetPosition(), centre) << c.name;
    EXPECT_EQ(message->GetPivot(), centre - c.topLeft) << c.name;
    EXPECT_EQ(gTutorial.arrow->GetPosition(), c.arrow) << c.name;
    EXPECT_EQ(gTutorial.arrow->GetRotation(), c.rotation) << c.name;
    EXPECT_TRUE(gTutorial.arrow->IsVisible()) << c.name;
  }
}

// Full screen on a 1920x1080 screen: a message beside a target near the right edge stays on
// the picture, the 4:3 picture between bars (x 0..1024) or the wide frame (x -171..1195); it
// went by the frame's width from x = 0, past the wide frame's edge off the screen.
TEST_F(TutorialTest, TheMessageStaysOnThePictureOfAWideScreen) {
  struct stCase {
    const char* what;
    bool wide;
    TRect target;
    float left, right;  // the picture's edges
    bool secondTarget;  // the lamp as well: the message goes to the free area between
  };
  const stCase cases[] = {
      {"4:3 between bars, above", false, {960, 700, 1010, 760}, 0, 1024, false},
      {"4:3 between bars, beside", false, {700, 300, 760, 340}, 0, 1024, false},
      {"4:3 between bars, two targets", false, {960, 300, 1010, 340}, 0, 1024, true},
      {"wide frame, above", true, {1100, 700, 1150, 760}, -170, 1195, false},
      {"wide frame, at the left", true, {-160, 700, -120, 760}, -170, 1195, false},
      {"wide frame, two targets", true, {1100, 300, 1150, 340}, -170, 1195, true},
  };
  gTutorial.updatePosOnTargetAdd = true;
  for (const stCase& c : cases) {
    SCOPED_TRACE(c.what);
    cWideDesktop desktop(c.wide);
    Obj("spot")->SetArea(c.target, false);
    message->SetVisible(false, 0, false);
    Frame();
    gTutorial.ShowMessage(Message("m", "spot"));
    if (c.secondTarget) gTutorial.AddTarget("lamp");
    const float left = message->GetPosition().x - message->GetPivot().x;
    EXPECT_GE(left, c.left);
    EXPECT_LE(left + 200, c.right);
  }
}

TEST_F(TutorialTest, FixedPositionAimsTheArrowAndACentredTargetLeavesItsRotation) {
  // (300, -1) is fixed: only exactly (-1, -1) is automatic.
  gTutorial.arrow->SetPosition({100, 50});
  gTutorial.ShowMessage(Message("m", "key", true, false, {300, -1}));
  EXPECT_EQ(message->GetPosition(), TVec2(300, -1));
  EXPECT_EQ(message->GetPivot(), TVec2(0, 0));
  // Message centre (400, 49), key centre (530, 320): the arrow ends 10 short of the centre.
  const TVec2 d = TVec2(130, 271) / TVec2(130, 271).Length();
  const float want = std::atan2(d.x, -d.y) * 180.0f / 3.14159265f - 90.0f;
  EXPECT_NEAR(gTutorial.arrow->GetRotation(), want, 1e-3f);
  EXPECT_NEAR(gTutorial.arrow->GetPosition().x, 530 - d.x * 10 - 300, 1e-3f);
  EXPECT_NEAR(gTutorial.arrow->GetPosition().y, 320 - d.y * 10 + 1, 1e-3f);
  // The key's centre on the message's centre: no direction, no NaN.
  message->SetVisible(false, 0, false);
  Frame();
  gTutorial.arrow->SetPosition({100, 50});
  gTutorial.arrow->SetRotation(33);
  gTutorial.ShowMessage(Message("m", "key", true, false, {430, 270}));
  EXPECT_EQ(gTutorial.arrow->GetRotation(), 33.0f);
  EXPECT_EQ(gTutorial.arrow->GetPosition(), TVec2(100, 50)) << "on the target's centre";
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      EXPECT_TRUE(std::isfinite(gTutorial.arrow->GetMatrix().m[i][j]));
}

TEST_F(TutorialTest, FreeAreaTiesGoToTheFirstFoundAndNoGapKeepsTheMessage) {
  // A target the full height of the screen leaves a strip on each side at the same
  // distance: the left one, found first, wins; the message moves the least into it.
  Obj("spot")->SetArea(TRect(400, 0, 624, 768), false);
  gTutorial.current = Message("m", "spot");
  EXPECT_EQ(gTutorial.FindFreeArea(), TRect(159, 334, 359, 434));
  // A target over the whole screen leaves no room.
  Obj("spot")->SetArea(TRect(0, 0, 1024, 768), false);
  EXPECT_EQ(gTutorial.FindFreeArea(), TRect());
  gTutorial.updatePosOnTargetAdd = true;
  gTutorial.ShowMessage(Message("m", "spot"));
  const TVec2 position = message->GetPosition(), pivot = message->GetPivot();
  gTutorial.AddTarget("lamp");
  EXPECT_EQ(message->GetPosition(), position);
  EXPECT_EQ(message->GetPivot(), pivot);
  // With room, the message centres on the free area.
  message->SetVisible(false, 0, false);
  Frame();
  gTutorial.ShowMessage(Message("m", "key"));
  gTutorial.AddTarget("lamp");
  const TRect f = gTutorial.FindFreeArea();
  EXPECT_EQ(message->GetPosition(), TVec2(float((f.left + f.right) / 2), float((f.top + f.bottom) / 2)));
}

// ---- the hole texture ----

TEST_F(TutorialTest, PunchKeepsTheSmallerAlphaAndTheColourAndSkipsPixelsOutside) {
  gTutorial.CreateHoleTexture();
  ASSERT_TRUE(gTutorial.holeTexture);
  int pitch = 0;
  uint32_t* hole = gTutorial.holeTexture->Lock(RO50::TTexture::kLockReadWrite, pitch);
  ASSERT_NE(hole, nullptr);
  EXPECT_EQ(hole[0], 0xFF000000u) << "opaque black when made";
  hole[1 * pitch + 1] = 0xFF112233u;
  hole[0 * pitch + 0] = 0x10445566u;
  gTutorial.holeTexture->Unlock();
  // 1024 x 768 onto 512 x 256: a rectangle 8 x 12 at (-4, 0) steps 2 x 3 per highlight
  // pixel, so highlight column x lands on column x - 2, row y on row y.
  gTutorial.PunchHighlightHole(TRect(-4, 0, 4, 12));
  hole = gTutorial.holeTexture->Lock(RO50::TTexture::kLockRead, pitch);
  EXPECT_EQ(hole[1 * pitch + 1], 0xFF112233u) << "highlight (3, 1) is opaque: unchanged";
  EXPECT_EQ(hole[1 * pitch + 0], 0x00000000u) << "highlight (2, 1) is clear";
  EXPECT_EQ(hole[0 * pitch + 0], 0x10445566u) << "the smaller alpha stays";
  EXPECT_EQ(hole[2 * pitch + 2], 0xFF000000u) << "nothing beyond the highlight";
  EXPECT_EQ(hole[4 * pitch + 0], 0xFF000000u) << "row 4 is past the highlight's rows";
  gTutorial.holeTexture->Unlock();
  size_t records = 0;
  for (const stReloadRecord& r : cImageReloader::Instance().GetRecords())
    records += r.texture == &gTutorial.holeTexture;
  EXPECT_EQ(records, 1u);
  // A highlight without size cuts nothing.
  gTutorial.highlight->GetSprite().srcRect = TRect(0, 0, 0, 4);
  gTutorial.PunchHighlightHole(TRect(0, 0, 40, 40));
  hole = gTutorial.holeTexture->Lock(RO50::TTexture::kLockRead, pitch);
  EXPECT_EQ(hole[10 * pitch + 10], 0xFF000000u);
  gTutorial.holeTexture->Unlock();
}

TEST_F(TutorialTest, HighlightInAnAtlasIsReadInsideItsSourceRectangle) {
  // An 8 x 4 atlas: the left half opaque, the right half the highlight (clear at x = 5).
  auto atlas = RO50::TTexture::Create(8, 4);
  int pitch = 0;
  uint32_t* p = atlas->Lock(RO50::TTexture::kLockWrite, pitch);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) p[y * pitch + x] = x == 5 ? 0x00000000u : 0xFF000000u;
  atlas->Unlock();
  gTutorial.highlight->SetTexture(atlas);
  gTutorial.highlight->GetSprite().srcRect = TRect(4, 0, 8, 4);
  gTutorial.CreateHoleTexture();
  gTutorial.PunchHighlightHole(TRect(0, 0, 8, 12));
  const uint32_t* hole = gTutorial.holeTexture->Lock(RO50::TTexture::kLockRead, pitch);
  EXPECT_EQ(hole[0] >> 24, 255u);
  EXPECT_EQ(hole[1] >> 24, 0u) << "column 1 of the highlight is column 5 of the atlas";
  gTutorial.holeTexture->Unlock();
}

// ---- drawing ----

TEST_F(TutorialTest, DarkeningDrawsFourBandsOrThreeAtTheLeftEdgeAndOneQuadWithExtraTargets) {
  struct stCase {
    const char* name;
    const char* target;
    size_t bands;
  };
  const stCase cases[] = {{"key", "key", 4}, {"left edge", "spot", 3}};
  Obj("spot")->SetArea(TRect(10, 300, 50, 340), false);
  for (const stCase& c : cases) {
    gTutorial.Reset();
    gTutorial.Init(message.get());
    gTutorial.ShowMessage(Message("m", c.target));
    RO50::NullRenderer::ClearDraws();
    gTutorial.Draw();
    std::vector<RO50::TDrawRecord> fills;
    for (const RO50::TDrawRecord& d : RO50::NullRenderer::Draws())
      if (!d.texture && d.verts.size() == 4) fills.push_back(d);
    ASSERT_EQ(fills.size(), c.bands) << c.name;
    EXPECT_EQ(fills[0].verts[0].color.Alpha(), 178) << c.name << ": 0.7 x 255";
    message->SetVisible(false, 0, false);
    Frame();
  }
  // The key 60 x 40 at (500, 300): the sprite 120 x 80 around (530, 320).
  gTutorial.Reset();
  gTutorial.Init(message.get());
  gTutorial.ShowMessage(Message("m", "key"));
  RO50::NullRenderer::ClearDraws();
  gTutorial.Draw();
  std::vector<RO50::TDrawRecord> fills;
  for (const RO50::TDrawRecord& d : RO50::NullRenderer::Draws())
    if (!d.texture && d.verts.size() == 4) fills.push_back(d);
  ASSERT_EQ(fills.size(), 4u);
  const float want[4][4] = {{0, 0, 1024, 280}, {0, 360, 1024, 768}, {0, 280, 470, 360},
                            {590, 280, 1024, 360}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(fills[i].verts[0].position.x, want[i][0]) << i;
    EXPECT_FLOAT_EQ(fills[i].verts[0].position.y, want[i][1]) << i;
    EXPECT_FLOAT_EQ(fills[i].verts[3].position.x, want[i][2]) << i;
    EXPECT_FLOAT_EQ(fills[i].verts[3].position.y, want[i][3]) << i;
  }
  // An extra target: the hole texture over the screen, one quad, two arrows.
  gTutorial.AddTarget("lamp");
  ASSERT_TRUE(gTutorial.holeTexture);
  RO50::NullRenderer::ClearDraws();
  gTutorial.Draw();
  size_t holes = 0, untextured = 0, arrows = 0;
  for (const RO50::TDrawRecord& d : RO50::NullRenderer::Draws()) {
    holes += d.texture == gTutorial.holeTexture;
    untextured += !d.texture;
    arrows += d.texture && d.texture == gTutorial.arrow->GetTexture();
  }
  EXPECT_EQ(holes, 1u);
  EXPECT_EQ(untextured, 0u);
  EXPECT_EQ(arrows, 2u) << "the message's own arrow and the extra target's";
}

// A missed press swings the message about the target's centre; the light stays on the target,
// upright, and the bands keep to its edges: no lit seam or hard rectangle shows.
TEST_F(TutorialTest, TheLightAndBandsStayOnTheTargetWhileTheMessageSwings) {
  gTutorial.ShowMessage(Message("m", "key"));
  struct stSwing {
    float rotation, scale;
  };
  for (const stSwing& swing : {stSwing{0, 1}, stSwing{2, 1}, stSwing{-2, 1.1f}}) {
    message->SetRotation(swing.rotation);
    message->SetScale({swing.scale, swing.scale});
    message->InvalidateTransform();
    RO50::NullRenderer::ClearDraws();
    gTutorial.Draw();
    std::vector<RO50::TDrawRecord> fills;
    const RO50::TDrawRecord* light = nullptr;
    for (const RO50::TDrawRecord& d : RO50::NullRenderer::Draws()) {
      if (!d.texture && d.verts.size() == 4) fills.push_back(d);
      if (d.texture == highlightTexture) light = &d;
    }
    ASSERT_NE(light, nullptr) << swing.rotation;
    // The 4 x 4 sprite scaled to 120 x 80 with its corner at (470, 280), not turned.
    EXPECT_NEAR(light->matrix.m[0][0], 30, 1e-3) << swing.rotation;
    EXPECT_NEAR(light->matrix.m[0][1], 0, 1e-5) << swing.rotation;
    EXPECT_NEAR(light->matrix.m[1][1], 20, 1e-3) << swing.rotation;
    EXPECT_NEAR(light->matrix.m[2][0], 470, 1e-3) << swing.rotation;
    EXPECT_NEAR(light->matrix.m[2][1], 280, 1e-3) << swing.rotation;
    ASSERT_EQ(fills.size(), 4u) << swing.rotation;
    EXPECT_NEAR(fills[0].verts[3].position.y, 280, 1e-3) << swing.rotation;
    EXPECT_NEAR(fills[2].verts[3].position.x, 470, 1e-3) << swing.rotation;
    EXPECT_NEAR(fills[3].verts[0].position.x, 590, 1e-3) << swing.rotation;
  }
}

// The message belongs to the room it points into: it fades out with the old room and in with
// the new one (never standing on black), and waits while a room slides in.
TEST_F(TutorialTest, TheMessageFadesWithTheLocationSwitch) {
  gTutorial.ShowMessage(Message("m", "key"));
  // The highest alpha of the pictures drawn (the darkening's fills carry theirs in their
  // colour); -1 when nothing is drawn.
  auto drawnAlpha = [] {
    RO50::NullRenderer::ClearDraws();
    gTutorial.Draw();
    const std::vector<RO50::TDrawRecord>& draws = RO50::NullRenderer::Draws();
    float alpha = draws.empty() ? -1 : 0;
    for (const RO50::TDrawRecord& d : draws)
      if (d.texture) alpha = std::max(alpha, d.alpha);
    return alpha;
  };
  struct stCase {
    const char* label;
    bool pending;
    int direction;
    float fadeOut, appear, elapsed;
    float alpha;
  };
  const stCase kCases[] = {
      {"the new room at black", false, 0, 0.5f, 0.5f, 0, -1},
      {"the new room half in", false, 0, 0.5f, 0.5f, 0.2f, 0.4f},
      {"the new room in", false, 0, 0.5f, 0.5f, 0.5f, 1},
      {"no fade", false, 0, 0, 0, 0, 1},
      {"the old room half out", true, 0, 0.5f, 0.5f, 0.25f, 0.5f},
      {"a room sliding in", false, 2, 0, 0.5f, 0.25f, -1},
  };
  for (const stCase& c : kCases) {
    controller->pendingLocation =
        c.pending ? controller->locations.find("hall") : controller->locations.end();
    controller->scrollDirection = c.direction;
    controller->fadeOutTime = c.fadeOut;
    controller->appearTime = c.appear;
    controller->transitionElapsed = c.elapsed;
    EXPECT_NEAR(drawnAlpha(), c.alpha, 1e-4) << c.label;
  }
  controller->pendingLocation = controller->locations.end();
  controller->scrollDirection = 0;
  EXPECT_FLOAT_EQ(gTutorial.messageObject->GetOpacity(), 1) << "the message's own opacity kept";
}

}  // namespace
