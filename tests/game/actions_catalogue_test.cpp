// The action catalogue and the transform and graphics actions, run on small trees.
#include <gtest/gtest.h>

#include "../states/plain_game_state.h"
#include "app/game_state.h"
#include "app/state_registry.h"
#include "game_test_support.h"
#include "minigames/base/custom_mg_state.h"
#include "minigames/base/minigame_state.h"
#include "panels/goals_list.h"
#include "panels/panel_actions.h"
#include "platform/framework/null_renderer.h"
#include "platform/framework/script.h"
#include "platform/framework/window_manager.h"
#include "program/program_neighbours.h"
#include "scene/graphics.h"
#include "scene/object_factory.h"
#include "scene/transformation_controller.h"
#include "script/actions_catalogue.h"
#include "script/script_action.h"
#include "widgets/pager.h"
#include "widgets/route.h"
#include "widgets/slider.h"
#include "widgets/spinner.h"

namespace {

class ActionsTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Make("");
  }
  // A tree whose root runs the given actions on OnMouseClick.
  std::unique_ptr<cObject> Run(const std::string& actions, const std::string& children) {
    // The pieces are pasted in as raw XML, so attribute values use single quotes and a caller's
    // text must already be well formed. The children stand beside the event, under the same root,
    // where the actions can name them.
    auto tree = TreeOf("<object name='root'><event type='OnMouseClick'>" + actions +
                       "</event>" + children + "</object>");
    // The click is sent before the tree is returned, so a caller sees the state after its actions.
    // It owns the tree, and pointers from FindChild last no longer than that.
    tree->OnEvent(OnMouseClick, false);
    return tree;
  }
  // Transform file shared by the tests below, pasted into source attributes. Of its ids, "slide"
  // moves x by 10 a second: 20 after 2 s, 50 after 5 s.
  const std::string anims = GameFixture("anims.xml");
};

struct stOpacityCase {
  // Kept as text because it goes into the XML attribute as it stands, so the parsing is tested
  // along with the clamping.
  const char* value;
  float want;
};

TEST_F(ActionsTest, SetOpacityClampsOnObjectsAndGraphics) {
  // One value above the range, one below and one inside it, which must come through unchanged.
  const stOpacityCase cases[] = {{"1.5", 1.0f}, {"-1", 0.0f}, {"0.25", 0.25f}};
  for (const stOpacityCase& c : cases) {
    // Both actions carry the same value, the first for the object and the second for its graphics,
    // so one click checks the two paths. The leading std::string makes the chain of + work on
    // strings, not on bare char pointers.
    auto tree = Run(std::string("<action type='SetOpacity' object='lamp' value='") + c.value +
                        "'/><action type='SetOpacity' object='lamp' graphics='glass' value='" +
                        c.value + "'/>",
                    "<object name='lamp'><graphics name='glass'/></object>");
    cObject* lamp = tree->FindChild("lamp", true);
    EXPECT_FLOAT_EQ(lamp->GetOpacity(), c.want) << c.value;
    EXPECT_FLOAT_EQ(lamp->FindGraphics("glass")->GetOpacity(), c.want) << c.value;
  }
  // A graphics that is not there: nothing, not the object.
  auto tree = Run("<action type='SetOpacity' object='lamp' graphics='none' value='0.5'/>",
                  "<object name='lamp'/>");
  // 1.0 is the untouched opacity. Had the action fallen back to the object, this would read 0.5.
  EXPECT_FLOAT_EQ(tree->FindChild("lamp", true)->GetOpacity(), 1.0f);
}

// The slider class in the factory for one test; the other kinds stay plain objects.
struct stSliderKind {
  // Must be alive before the tree is parsed: the factory decides the class of an object when its
  // tag is read, and later registration does not change objects already made.
  stSliderKind() {
    RegisterObjectKind(GUI::cSlider::kKind, [] () -> cObject* { return new GUI::cSlider(); });
    RegisterObjectKind(GUI::cSpinner::kKind, [] () -> cObject* { return new GUI::cSpinner(); });
    RegisterObjectKind(cRouteObject::kKind, [] () -> cObject* { return new cRouteObject(); });
  }
  // A null maker takes the class out of the factory again. Being a destructor, it also runs when a
  // failed ASSERT leaves the test early.
  ~stSliderKind() {
    RegisterObjectKind(GUI::cSlider::kKind, nullptr);
    RegisterObjectKind(GUI::cSpinner::kKind, nullptr);
    RegisterObjectKind(cRouteObject::kKind, nullptr);
  }
};

// Checks that the action looks at the class of its target and not just at its name or kind number.
TEST_F(ActionsTest, KindSpecificActionsReachOnlyTheirKind) {
  stSliderKind sliders;
  auto tree = Run(
      "<action type='SetSliderPosition' object='slider' position='42.9'/>"
      "<action type='SetSliderPosition' object='plain' position='10'/>",
      "<object name='slider' type='slider'/><object name='plain'/>");
  // The cast gives null if the factory had made a plain object, so the ASSERT below also proves
  // the registration worked.
  auto* slider = dynamic_cast<GUI::cSlider*>(tree->FindChild("slider", true));
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->percent, 42) << "cut toward zero";
  EXPECT_EQ(slider->target, 42) << "at once, not a glide";
  // 1e30 does not fit an int, and C++ leaves such a conversion undefined, so the value has to be
  // limited before it is cut. The expected result is the top of the range, 100.
  auto far = Run("<action type='SetSliderPosition' object='slider' position='1e30'/>",
                 "<object name='slider' type='slider'/>");
  EXPECT_EQ(dynamic_cast<GUI::cSlider*>(far->FindChild("slider", true))->percent, 100);
  // A plain object of kind 7 (no slider class) is skipped quietly.
  RegisterObjectKind(GUI::cSlider::kKind, nullptr);
  // With the maker withdrawn the same type attribute yields a plain object. There is nothing to
  // compare here: the test passes if the action returns without treating it as a cSlider.
  Run("<action type='SetSliderPosition' object='stand_in' position='42'/>",
      "<object name='stand_in' type='slider'/>");
}

TEST_F(ActionsTest, SetRoutePositionMovesARouteOnly) {
  stSliderKind kinds;
  // A 200-pixel route: 50 is a quarter of it, from the start or from where it stands.
  const std::string route =
      "<object name='bead' type='route'><settings><point x='200' y='0'/></settings></object>"
      "<object name='plain'/>";
  // The script gives pixels while the route reports a fraction of its length: 50 / 200 = 0.25.
  // With append the second 50 is added to the first, 100 / 200 = 0.5. An action on the plain
  // object must leave the bead at 0.
  struct stCase {
    const char* actions;
    float value;
  } cases[] = {
      {"<action type='SetRoutePosition' object='bead' value='50'/>", 0.25f},
      {"<action type='SetRoutePosition' object='bead' value='50'/>"
       "<action type='SetRoutePosition' object='bead' value='50' append='true'/>", 0.5f},
      {"<action type='SetRoutePosition' object='plain' value='50'/>", 0.0f},
  };
  for (const stCase& c : cases) {
    // A new tree for each case, so an appended distance never starts from where the case before
    // left the bead.
    auto tree = Run(c.actions, route);
    auto* bead = dynamic_cast<cRouteObject*>(tree->FindChild("bead", true));
    ASSERT_NE(bead, nullptr);
    EXPECT_FLOAT_EQ(bead->GetValue(), c.value) << c.actions;
    // The fraction turned back into pixels: 0.25 * 200 puts the bead at x = 50.
    EXPECT_FLOAT_EQ(bead->GetPosition().x, c.value * 200) << c.actions;
  }
}

TEST_F(ActionsTest, ShowMessagePagerFeedsThePager) {
  RegisterObjectKind(cPagerObject::kKind, [] () -> cObject* { return new cPagerObject(); });
  // Four actions, two messages: "prev_page" is taken as a command to turn back a page and not
  // stored as text, and the last action names an object that is no pager.
  auto tree = Run(
      "<action type='ShowMessagePager' object='pager' text='hello' sender='radio'/>"
      "<action type='ShowMessagePager' object='pager' text='again'/>"
      "<action type='ShowMessagePager' object='pager' text='prev_page'/>"
      "<action type='ShowMessagePager' object='plain' text='lost'/>",
      "<object name='pager' type='pager'/><object name='plain'/>");
  auto* pager = dynamic_cast<cPagerObject*>(tree->FindChild("pager", true));
  ASSERT_NE(pager, nullptr);
  // An ASSERT, since reading message 0 below needs the list to be filled.
  ASSERT_EQ(pager->GetMessageCount(), 2u);
  // Message 0 is the oldest, "hello"; the second half of the pair is its sender.
  EXPECT_EQ(pager->GetMessage(0).second, "radio");
  EXPECT_EQ(pager->GetCurrentPage(), 0);
  // The maker would otherwise outlive this test, and a later type='pager' would no longer give a
  // plain object.
  RegisterObjectKind(cPagerObject::kKind, nullptr);
}

TEST_F(ActionsTest, ObjectFlagsTimersAndCursor) {
  // All eight actions hit one object in a single click, so the test also shows that they do not
  // disturb each other: the box is still found, with its settings, after UnloadObject.
  auto tree = Run(
      "<action type='SetPickable' object='box' value='true'/>"
      "<action type='SetSavingEnabledObject' object='box' saving_enabled='false'/>"
      "<action type='SetHintPriority' object='box' hint_priority='7'/>"
      "<action type='StartTimer' object='box' period='0.5' duration='3'/>"
      "<action type='ShowObject' object='box' value='false'/>"
      "<action type='EnableObject' object='box' value='false'/>"
      "<action type='UnloadObject' object='box'/>"
      "<action type='ShowGraphics' object='box' graphics='g' value='false'/>",
      "<object name='box'><graphics name='g'/></object>");
  cObject* box = tree->FindChild("box", true);
  EXPECT_TRUE(box->IsPickable());
  EXPECT_FALSE(box->IsSavingEnabled());
  EXPECT_EQ(box->GetHintPriority(), 7);
  EXPECT_FLOAT_EQ(box->GetTimerDuration(), 3.0f);
  EXPECT_FLOAT_EQ(box->GetTimerPeriod(), 0.5f);
  EXPECT_FALSE(box->IsVisible());
  EXPECT_FALSE(box->IsEnabled());
  EXPECT_FALSE(box->FindGraphics("g")->IsVisible());
  // 0.3 s is less than the 0.5 s period, so the stop below comes before a first period has been
  // completed.
  box->Update(0.3f);
  // Stopping clears duration, period and the running phase.
  auto stop = TreeOf("<object name='r'><event type='OnMouseClick'>"
                     "<action type='StopTimer' object='box'/></event></object>");
  // The box moves to the tree whose script names it. RemoveChild detaches without destroying, so
  // the pointer stays good until AddChild hands the box to its new parent.
  tree->RemoveChild(box);
  stop->AddChild(box);
  stop->OnEvent(OnMouseClick, false);
  EXPECT_FLOAT_EQ(box->GetTimerDuration(), 0.0f);
  EXPECT_FLOAT_EQ(box->GetTimerPeriodTime(), 0.0f);
}

TEST_F(ActionsTest, StartTransformWithAMissingIdKeepsTheOldController) {
  // The second action finds no such id in the file. It must fail before it touches the door, or
  // the running "slide" would be lost.
  auto tree = Run("<action type='StartTransform' object='door' source='" + anims +
                      "' id='slide'/>"
                      "<action type='StartTransform' object='door' source='" + anims +
                      "' id='no_such_id'/>",
                  "<object name='door'><graphics name='a'/></object>");
  cObject* door = tree->FindChild("door", true);
  ASSERT_NE(door->GetController(), nullptr);
  EXPECT_EQ(door->GetController()->GetId(), "slide");
  // 5 s at 10 a second gives x = 50, which shows that the first controller still plays and was not
  // merely left attached.
  door->Update(5.0f);
  EXPECT_FLOAT_EQ(door->GetPosition().x, 50.0f) << "still playing";
  // On an object, graphics of normal blend take the controller's (additive).
  EXPECT_EQ(door->FindGraphics("a")->GetBlendMode(), 2);
}

TEST_F(ActionsTest, StartTransformBlendModes) {
  // Both graphics start out additive and get the same controller, once through the object and once
  // by name, so the different results below come from the way they were addressed.
  auto tree = Run("<action type='StartTransform' object='door' source='" + anims +
                      "' id='turn'/>"
                      "<action type='StartTransform' object='door' graphics='b' source='" +
                      anims + "' id='turn'/>",
                  "<object name='door'><graphics name='a' blend='add'/>"
                  "<graphics name='b' blend='add'/></object>");
  cObject* door = tree->FindChild("door", true);
  EXPECT_EQ(door->FindGraphics("a")->GetBlendMode(), 2) << "an object's additive graphics stays";
  EXPECT_EQ(door->FindGraphics("b")->GetBlendMode(), 0) << "a named graphics takes the file's";
  EXPECT_NE(door->FindGraphics("b")->GetController(), nullptr);
  // A controller for a graphics that is not there goes back to the pool.
  cTransformationController::Load(anims, "turn")->Release();
  // Counted after one controller has been loaded and released, so the pool already has one to
  // lend. The failing action below can take that one and give it back, leaving the count as it
  // was; with an empty pool, a newly made controller would raise it by one.
  const size_t pooled = cTransformationController::PoolSize();
  // The tree is dropped at once; only the pool's size matters here.
  Run("<action type='StartTransform' object='door' graphics='zz' source='" + anims +
          "' id='turn'/>",
      "<object name='door'/>");
  EXPECT_EQ(cTransformationController::PoolSize(), pooled);
}

TEST_F(ActionsTest, OpacityKeysFinishARunningFade) {
  // Built with TreeOf because Run would click straight away, and the fade has to be under way
  // before the transform starts.
  auto tree = TreeOf(
      "<object name='root'><event type='OnMouseClick'><action type='StartTransform' "
      "object='ghost' source='" + anims + "' id='glow'/></event>"
      "<object name='ghost' visible='false'/></object>");
  cObject* ghost = tree->FindChild("ghost", true);
  // A fade-in of 4 s; the 1 s update below leaves it a quarter done when the click comes.
  ghost->SetVisible(true, 4.0f, false);
  ghost->Update(1.0f);
  ASSERT_LT(ghost->GetFadeCurrentTime(), ghost->GetFadeMaxTime()) << "fading in";
  tree->OnEvent(OnMouseClick, false);
  // Current time equal to the maximum means the fade counts as finished, so it no longer competes
  // with the opacity keys of "glow".
  EXPECT_FLOAT_EQ(ghost->GetFadeCurrentTime(), ghost->GetFadeMaxTime());
  ghost->Update(1.0f);
  EXPECT_NEAR(ghost->GetOpacity(), 0.5f, 1e-4) << "the keys drive the opacity";
}

TEST_F(ActionsTest, StopAndResumeTransformContinueWhereTheyStopped) {
  auto tree = Run("<action type='StartTransform' object='door' source='" + anims +
                      "' id='slide'/>",
                  "<object name='door'/>");
  cObject* door = tree->FindChild("door", true);
  door->Update(2.0f);
  // Stop and resume sit on different events so that time can pass between them.
  auto stop = TreeOf("<object name='r'><event type='OnMouseClick'>"
                     "<action type='StopTransform' object='door'/></event>"
                     "<event type='OnMouseUp'>"
                     "<action type='ResumeTransform' object='door'/></event></object>");
  tree->RemoveChild(door);
  stop->AddChild(door);
  stop->OnEvent(OnMouseClick, false);
  door->Update(3.0f);
  // 2 s of play gave x = 20, and the 3 s spent stopped add nothing.
  EXPECT_FLOAT_EQ(door->GetPosition().x, 20.0f);
  stop->OnEvent(OnMouseUp, false);
  door->Update(1.0f);
  // One more second of play gives 30. Had the clock run on during the stop, it would be 2 + 3 + 1
  // = 6 s and x = 60.
  EXPECT_FLOAT_EQ(door->GetPosition().x, 30.0f);
}

TEST_F(ActionsTest, SetTransformAtOnceMovesTheChildrenThisFrame) {
  auto tree = Run("<action type='SetTransform' object='cart' prop_type='position' x='30' "
                  "y='40' time='0'/>",
                  "<object name='cart'><object name='wheel'/></object>");
  cObject* cart = tree->FindChild("cart", true);
  cObject* wheel = tree->FindChild("wheel", true);
  EXPECT_FLOAT_EQ(cart->GetPosition().x, 30.0f);
  // Read with no Update in between, so the action itself has to bring the children's world
  // matrices up to date. The wheel has no offset of its own and must stand exactly where the cart
  // does.
  const RO50::TVec2 at = wheel->GetWorldMatrix().GetTranslation();
  EXPECT_FLOAT_EQ(at.x, 30.0f);
  EXPECT_FLOAT_EQ(at.y, 40.0f);
  // Without prop_type nothing moves.
  auto none = Run("<action type='SetTransform' object='cart' x='30' y='40' time='0'/>",
                  "<object name='cart'/>");
  EXPECT_FLOAT_EQ(none->FindChild("cart", true)->GetPosition().x, 0.0f);
  // A named graphics that is not there falls back to the object.
  auto fallback = Run("<action type='SetTransform' object='cart' graphics='zz' "
                      "prop_type='rotation' x='90' time='0'/>",
                      "<object name='cart'/>");
  // For a rotation, x carries the angle in degrees. Note the contrast with SetOpacity, which does
  // nothing when the named graphics is missing.
  EXPECT_FLOAT_EQ(fallback->FindChild("cart", true)->GetRotation(), 90.0f);
}

TEST_F(ActionsTest, SyncTransformOnlyFromASliderOrSpinner) {
  // The action sits on the knob, which makes the knob the sender whose reading is used; the door
  // is the target. The %s is filled in with the type for each case.
  const std::string tree =
      "<object name='root'>"
      "  <object name='door'/>"
      "  <object name='knob' type='%s'>"
      "    <event type='OnMouseClick'><action type='SyncTransform' object='door'/>"
      "    </event></object>"
      "</object>";
  // The knob's reading comes out as the door's x: 50 percent gives 50, 25 degrees gives 25. A
  // button has no such reading, so the door stays at 0.
  struct stCase {
    const char* type;
    float want;
  } cases[] = {{"slider", 50.0f}, {"spinner", 25.0f}, {"button", 0.0f}};
  stSliderKind sliders;
  for (const stCase& c : cases) {
    std::string text = tree;
    text.replace(text.find("%s"), 2, c.type);
    auto root = TreeOf(text);
    // The casts pick the right setter: for a given type at most one of them is non-null, and for
    // the button both are skipped.
    if (auto* slider = dynamic_cast<GUI::cSlider*>(root->FindChild("knob", true)))
      slider->SetPercent(50, false);
    // A spinner turned to -335 reads 25 degrees.
    if (auto* spinner = dynamic_cast<GUI::cSpinner*>(root->FindChild("knob", true)))
      spinner->SetRotation(-335.0f);
    cObject* door = root->FindChild("door", true);
    // The door needs a controller before the click, since syncing sets the position within a
    // transform that is already attached.
    door->AttachController(cTransformationController::Load(anims, "slide"), false);
    root->FindChild("knob", true)->OnEvent(OnMouseClick, false);
    EXPECT_FLOAT_EQ(door->GetPosition().x, c.want) << c.type;
    if (c.want > 0) {
      // Paused, so that the door stays where the knob put it and does not play on by itself.
      EXPECT_TRUE(door->GetController()->GetPaused()) << c.type;
    }
  }
}

TEST_F(ActionsTest, GraphicsActionsFallBackToEveryGraphics) {
  // "zz" matches no graphics, so the UV direction goes to both. "a" and "b" do exist, so the
  // shadow and the colour must stay with the one named.
  auto tree = Run(
      "<action type='SetUVDirection' object='water' graphics='zz' u='0.5' v='-1'/>"
      "<action type='SetShadowParams' object='water' graphics='a' x='2' y='3' r='255' a='255'/>"
      "<action type='SetColor' object='water' graphics='b' r='0' g='255' b='0' a='255'/>",
      "<object name='water'><graphics name='a'/><graphics name='b'/></object>");
  cObject* water = tree->FindChild("water", true);
  for (const char* name : {"a", "b"}) {
    EXPECT_FLOAT_EQ(water->FindGraphics(name)->GetUVDirection().x, 0.5f) << name;
    EXPECT_FLOAT_EQ(water->FindGraphics(name)->GetUVDirection().y, -1.0f) << name;
  }
  EXPECT_TRUE(water->FindGraphics("a")->IsShadowOn());
  EXPECT_FALSE(water->FindGraphics("b")->IsShadowOn());
  // Scripts give colours from 0 to 255 while the sprite holds 0 to 1, so g='255' reads back as
  // 1.0.
  EXPECT_FLOAT_EQ(water->FindGraphics("b")->GetSprite().color.g, 1.0f);
  EXPECT_FLOAT_EQ(water->FindGraphics("b")->GetSprite().color.r, 0.0f);
}

// A voice-over from a cut-scene file replaces the object's running one; a file without a
// voice-over still ends the running one.
TEST_F(ActionsTest, VoiceOverFromACutsceneReplacesTheRunningOne) {
  auto tree = TreeOf(
      "<object name='root'>"
      "  <event type='OnMouseDown'><action type='PlayVOFromCutscene' object='actor' "
      "filename='vo_intro.xml'/><action type='PauseVOFromCutscene' object='actor'/></event>"
      "  <event type='OnMouseClick'><action type='PlayVOFromCutscene' object='actor' "
      "filename='music_only.xml'/><action type='PauseVOFromCutscene' object='actor'/></event>"
      "  <object name='actor'/>"
      "</object>");
  cObject* actor = tree->FindChild("actor", true);
  tree->OnEvent(OnMouseDown, false);
  EXPECT_NE(actor->GetCutscenePlayer(), nullptr);
  // The services and the player write to one log, so this checks the order as well: the player is
  // made first, and only then is there something to pause.
  EXPECT_EQ(neighbours.log, (std::vector<std::string>{"MakeVoiceOverPlayer vo_intro.xml",
                                                      "voice-over paused"}));
  // Emptied so that the second comparison sees just what the click causes.
  neighbours.log.clear();
  tree->OnEvent(OnMouseClick, false);
  EXPECT_EQ(actor->GetCutscenePlayer(), nullptr);
  EXPECT_EQ(neighbours.log, (std::vector<std::string>{"player deleted",
                                                      "MakeVoiceOverPlayer music_only.xml"}))
      << "the running voice-over ends first; nothing is left to pause";
}

// A state that writes down its preparation and its resets.
class cCatalogueState : public cPlainGameState {
 public:
  // Keeps a reference to the caller's log, which must outlive the state.
  cCatalogueState(enGameStateId id, std::vector<std::string>& log)
      : cPlainGameState(id), m_log(log) {}
  void PreInit() override { m_log.push_back(std::string("PreInit ") + GetName()); }
  void Reset() override { m_log.push_back(std::string("Reset ") + GetName()); }

 private:
  std::vector<std::string>& m_log;
};

// The game-state actions reach the registered states (prepared before they are requested,
// reset by name; the mini-game host resets its instance), a cut-scene starts from the
// location's folder and stops the hint, and nothing happens for a state that is not there.
TEST_F(ActionsTest, GameStateActions) {
  std::vector<std::string>& log = neighbours.log;
  cCatalogueState hog(kStateHog, log), host(kStateCustomMinigame, log),
      cutscene(kStateCutscene, log), play(kStatePlay, log);
  // The table holds plain pointers to locals of this test, which is why its entries are set to
  // null at the end.
  gGameStates[kStateHog] = &hog;
  gGameStates[kStatePlay] = &play;
  // PauseGame acts on the current state, so its effect shows in this state's lockDepth.
  gApplication->currentState = &play;
  // 1 s into a 5 s display. Without a hint really showing, the check that the cut-scene stops it
  // would prove nothing.
  controller->hint->displayDuration = 5.0f;  // a hint on show
  controller->hint->displayTime = 1.0f;
  const std::string hogName = GetGameStateName(kStateHog);
  // First round, with neither the mini-game host nor the cut-scene state registered.
  Run("<action type='SetGameState' state='" + hogName + "'/>"
      "<action type='ResetGameState' state='" + hogName + "'/>"
      "<action type='PauseGame'/>"
      "<action type='CreateMinigame' name='mg1' template='safe.xml'/>"
      "<action type='StartCutscene' filename='Intro.XML'/>",
      "");
  EXPECT_EQ(gApplication->requestedStateId, kStateHog);
  EXPECT_EQ(play.lockDepth, 1) << "paused";
  EXPECT_EQ(log, (std::vector<std::string>{"PreInit " + hogName, "Reset " + hogName}))
      << "no mini-game host and no cut-scene state: nothing of theirs";
  EXPECT_FALSE(controller->IsHintShowing()) << "a cut-scene request stops the hint anyway";

  gGameStates[kStateCustomMinigame] = &host;
  gGameStates[kStateCutscene] = &cutscene;
  // The location's folder is put before the file name, and the name is lowered: Intro.XML becomes
  // loc/cellar/intro.xml.
  controller->sceneHost.locationFolder = "loc/cellar/";
  log.clear();
  Run("<action type='CreateMinigame' name='mg1' template='safe.xml'/>"
      "<action type='ResetGameState' state='" + std::string(GetGameStateName(kStateCustomMinigame)) +
          "'/>"
      "<action type='StartCutscene' filename='Intro.XML'/>"
      "<action type='PauseGame' pause='false'/>"
      "<action type='SetGameState' state='no_such_state'/>",
      "");
  // Resetting the host's state goes to the service that resets its instance; the "Reset" line that
  // cCatalogueState would write must not appear.
  EXPECT_EQ(log, (std::vector<std::string>{"SelectCustomMinigame mg1 safe.xml enter",
                                           "ResetCustomMinigame",
                                           "StartCutscene loc/cellar/intro.xml"}));
  // The unknown state name comes last in the script and must leave the earlier request standing.
  EXPECT_EQ(gApplication->requestedStateId, kStateCustomMinigame);
  // The pause of the first round raised the depth to 1, and pause='false' takes it back to 0.
  EXPECT_EQ(play.lockDepth, 0);
  controller->sceneHost.locationFolder.clear();
  for (int id : {kStateHog, kStateCustomMinigame, kStateCutscene, kStatePlay})
    gGameStates[id] = nullptr;
}

// A command bound to a state, counting its runs.
class cCountingCommand : public cLocalCallback {
 public:
  // The mini-game takes ownership of the command, so the count lives outside it, in the test.
  explicit cCountingCommand(int& runs) : m_runs(runs) {}
  bool Invoke(enEventType, cObject*) override {
    ++m_runs;
    return true;
  }

 private:
  int& m_runs;
};

// With the program's own services, scripts reach named mini-games through the registered
// host: CreateMinigame makes, selects and enters one and asks for state 4; the instance's
// name reaches its commands and its reset; a second CreateMinigame finds the same instance.
TEST_F(ActionsTest, ScriptsReachNamedMinigamesThroughTheHost) {
  RegisterStates();
  // A local object is installed as the global services, so the shared ones have to be put back
  // before this scope ends.
  cProgramNeighbourServices program;
  SetNeighbourServices(&program);
  auto* host = dynamic_cast<cCustomMGState*>(GetGameState(kStateCustomMinigame));
  ASSERT_NE(host, nullptr);

  Run("<action type='CreateMinigame' name='box' template='minigame_stones'/>", "");
  EXPECT_EQ(gApplication->requestedStateId, kStateCustomMinigame);
  cMinigameState* box = host->GetSelected();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->name, "box");
  // The template's name decides which kind of mini-game is made; the name attribute only labels
  // the instance.
  EXPECT_EQ(int(box->GetStateId()), int(kStateMinigameStones));
  EXPECT_TRUE(box->active);

  int runs = 0;
  box->RegisterCallback("Turn", std::make_unique<cCountingCommand>(runs));
  // Any value but zero will do, so that the reset can be seen.
  box->playTime = 5;
  // Here "box" is an instance's name and not that of a registered state, so both actions have to
  // find it through the host.
  Run("<action type='CallFunction' state='box' function='Turn'/>"
      "<action type='ResetGameState' state='box'/>",
      "");
  EXPECT_EQ(runs, 1);
  EXPECT_FLOAT_EQ(box->playTime, 0.0f) << "reset by its name";
  EXPECT_EQ(host->GetInstances().size(), 1u) << "the reset keeps the instance";

  Run("<action type='CreateMinigame' name='box' template='minigame_stones'/>", "");
  // The same pointer and a count of one: the name is looked up before anything is made.
  EXPECT_EQ(host->GetSelected(), box);
  EXPECT_EQ(host->GetInstances().size(), 1u);
  EXPECT_TRUE(box->active) << "entered again";
  SetNeighbourServices(&neighbours);
  UnregisterStates();
}

// RunScript runs a Lua file; OpenURL opens the browser only while external links are on.
TEST_F(ActionsTest, ScriptAndUrlActions) {
  RO50::TScript* lua = RO50::TWindowManager::GetInstance()->GetScript();
  ASSERT_NE(lua, nullptr);
  // The Lua state is shared, so an old marker is cleared first; otherwise the check below could
  // pass without the script having run.
  lua->DoLuaString("marker = nil");
  gApplication->externalLinksEnabled = true;
  Run("<action type='RunScript' script='" + GameFixture("marker.lua") + "'/>"
      "<action type='OpenURL' url='https://example.org/first'/>",
      "");
  // A failing Lua assert raises an error, which makes DoLuaString return false.
  EXPECT_TRUE(lua->DoLuaString("assert(marker == 42)"));
  // The null renderer just records the address, so no browser opens during the test.
  EXPECT_EQ(RO50::NullRenderer::LastBrowserUrl(), "https://example.org/first");
  gApplication->externalLinksEnabled = false;
  Run("<action type='OpenURL' url='https://example.org/second'/>", "");
  EXPECT_EQ(RO50::NullRenderer::LastBrowserUrl(), "https://example.org/first") << "links are off";
  gApplication->externalLinksEnabled = true;
}

TEST_F(ActionsTest, FlowAndControllerSwitches) {
  // Set to zero so that the 20 checked below can only come from the AllowInput action, which gives
  // no time of its own.
  controller->autoUnlockTime = 0;
  auto tree = Run(
      "<action type='KeepItemOnCursor'/>"
      "<action type='ShowItemOnCursor' show='false'/>"
      "<action type='AllowInput' allow='false' auto_resume='true'/>"
      "<action type='AddGoal' goal='find_key'/>"
      "<action type='RemoveGoal' goal='find_key'/>"
      "<action type='IncCollectionValue' collection='coins' value='2' drop_sender='false'/>",
      "");
  EXPECT_TRUE(controller->keepItemOnCursor);
  EXPECT_FALSE(controller->showItemOnCursor);
  EXPECT_FALSE(controller->IsInputAllowed());
  EXPECT_TRUE(controller->inputStateScripted);
  EXPECT_FLOAT_EQ(controller->autoUnlockTime, 20.0f) << "the default disable time";
  EXPECT_TRUE(controller->autoResumeInput);
  EXPECT_TRUE(cGoalsList::Instance().goals.empty());
  // Removing a goal takes it off the goals list, but its task stays on the board, marked as
  // completed.
  ASSERT_EQ(cTasksBoard::Instance().tasks.size(), 1u);
  EXPECT_TRUE(cTasksBoard::Instance().tasks[0].completed) << "completed";
  // The collections state is not registered in this suite: nothing is counted, and the
  // sender stays where it is.
  EXPECT_TRUE(neighbours.log.empty());
}

}  // namespace

// The actions whose bodies the panels record: with every runner in place none is missing;
// a removed one is reported by code and its action does nothing; a recorded runner takes the
// action's place; codes outside the table are ignored.
namespace {
// A runner is a plain function with no object behind it, so its count has to be global and is set
// to zero before use.
int gRunnerCalls = 0;
void CountingRunner(cObject*, cScriptAction&, int) { ++gRunnerCalls; }
}  // namespace

TEST_F(ActionsTest, PanelActionRunnersAreCheckedAndRunInPlaceOfTheCatalogue) {
  EXPECT_TRUE(MissingActionRunners().empty());

  SetActionRunner(kActionUnlockVideo, nullptr);
  SetActionRunner(kActionAddGoal, nullptr);
  // The video's runner was removed first, yet the goal's comes first here: the list does not
  // follow the order of removal.
  EXPECT_EQ(MissingActionRunners(), (std::vector<int>{kActionAddGoal, kActionUnlockVideo}));
  Run("<action type='AddGoal' goal='find_key'/>", "");
  EXPECT_TRUE(cGoalsList::Instance().goals.empty()) << "no body, no goal";

  gRunnerCalls = 0;
  SetActionRunner(kActionAddGoal, CountingRunner);
  Run("<action type='AddGoal' goal='find_key'/>", "");
  EXPECT_EQ(gRunnerCalls, 1);
  EXPECT_TRUE(cGoalsList::Instance().goals.empty()) << "the recorded runner ran instead";

  // -1 and kActionTypeCount lie just outside the two ends of the table, whose codes run from 0 to
  // kActionTypeCount - 1.
  SetActionRunner(-1, CountingRunner);
  SetActionRunner(kActionTypeCount, CountingRunner);
  EXPECT_FALSE(HasActionRunner(-1));
  EXPECT_FALSE(HasActionRunner(kActionTypeCount));

  // Puts the real runners back, over the counting one too, both for the checks below and for tests
  // that run later.
  RegisterPanelActions();
  EXPECT_TRUE(MissingActionRunners().empty());
  Run("<action type='AddGoal' goal='find_key'/>", "");
  // Still 1 from before: the counting runner is no longer called, and the goal really is added.
  EXPECT_EQ(gRunnerCalls, 1);
  EXPECT_EQ(cGoalsList::Instance().goals.size(), 1u);
}
