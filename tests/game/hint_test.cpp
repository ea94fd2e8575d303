// The hint: its charge and messages, starting and the show chain, the percent display and the
// restore frames, the particle routes and flight, and the pointer's aiming.
#include <cmath>
#include <string>

#include "game/controller_scene_host.h"
#include "game/hint.h"
#include "media/particle_effect.h"
#include "panels_test_support.h"
#include "platform/framework/debug.h"
#include "platform/framework/random.h"
#include "platform/particles/emitter_instance.h"
#include "scene/animator.h"
#include "scene/graphics.h"
#include "scene/transformation_controller.h"
#include "widgets/cooldown.h"

namespace {

class HintTest : public PanelsTest {
 protected:
  void SetUp() override {
    PanelsTest::SetUp();
    HintParticlesRandom().Seed(7);
    location = TreeOf("<object name='room'/>");
    controller->sceneHost.locationRoot = location.get();
    // The widget: a cooldown named "hint" whose scripts hear the messages.
    widget = new GUI::cCooldown();
    widget->SetName("hint");
    stXmlDocument doc;
    XmlParseDocument(doc, "<object name='hint'><event type='OnMessage'/></object>");
    widget->LoadFromXml(&doc, doc.document->RootElement());
    XmlReleaseDocument(doc);
    controller->GetMainGuiRoot()->AddChild(widget);
  }
  void TearDown() override {
    controller->sceneHost.locationRoot = nullptr;
    controller->sceneHost.modalStack.clear();
    PanelsTest::TearDown();
  }
  cHint& H() { return *controller->hint; }
  // Loads the hint's settings from a `hint` element given by its attributes.
  void Load(const std::string& attributes) {
    stXmlDocument doc;
    XmlParseDocument(doc, ("<hint " + attributes + "/>").c_str());
    H().LoadSettings(controller->GetMainGuiRoot(), doc.document->RootElement());
    XmlReleaseDocument(doc);
  }
  cObject* Add(const std::string& text) {
    cObject* o = TreeOf(text).release();
    location->AddChild(o);
    return o;
  }
  cObject* Find(const std::string& name) { return location->FindChild(name, true); }
  std::string WidgetMessages() const { return recorder.Messages("hint"); }

  std::unique_ptr<cObject> location;
  GUI::cCooldown* widget = nullptr;
};

const char* kFx = "hint_fx='../tests/fixtures/game/hint/hint_fx.xml'";

TEST(HintAngle, DegreesGrowClockwiseFromUp) {
  const struct {
    RO50::TVec2 v;
    float degrees;
  } kCases[] = {{{0, -1}, 0}, {{1, 0}, 90}, {{0, 1}, 180}, {{-1, 0}, -90}, {{1, 1}, 135},
                {{0, 0}, 90}};
  for (const auto& c : kCases)
    EXPECT_NEAR(AngleDegrees(c.v), c.degrees, 1e-4) << c.v.x << ", " << c.v.y;
}

// What a start costs and what the widget hears: a target named like a location of a
// hidden-object state is free, an ordinary one costs the charge; nothing to point at fails,
// and then the top modal window's close button gets a free hint.
TEST_F(HintTest, StartCostsTheChargeUnlessTheTargetIsAFreePlace) {
  Load("duration='5' hint_time='60'");
  controller->locations["cellar"].gameState = 2;
  Add("<object name='cellar'/>");
  Add("<object name='vase'/>");
  const struct {
    const char* target;
    float charge;
    const char* message;
  } kCases[] = {{"cellar", 60, "$hint_clicked"}, {"vase", 0, "$hint_start"}};
  for (const auto& c : kCases) {
    H().rechargeElapsed = 60;
    recorder.Clear();
    H().Start(Find(c.target), true);
    EXPECT_FLOAT_EQ(H().rechargeElapsed, c.charge) << c.target;
    EXPECT_EQ(WidgetMessages(), c.message) << c.target;
    EXPECT_EQ(H().linkObject, Find(c.target)) << c.target;
    EXPECT_TRUE(controller->IsHintShowing()) << c.target;
  }
  // Unpaid: free whatever the target.
  H().rechargeElapsed = 20;
  H().Start(Find("vase"), false);
  EXPECT_FLOAT_EQ(H().rechargeElapsed, 60.0f);

  // No target and a close-up open: the failure, then the close button, for free.
  H().Reset();
  cObject* window = Add("<object name='window' modal='true'><object name='close_btn' "
                        "type='button'/></object>");
  cObject* close = Find("close_btn");
  window->SetCloseButton(close);
  controller->sceneHost.modalStack.push_back(window);
  H().rechargeElapsed = 60;
  recorder.Clear();
  H().Start(nullptr, true);
  EXPECT_EQ(WidgetMessages(), "$hint_failed $hint_clicked");
  EXPECT_EQ(H().linkObject, close);
  EXPECT_FLOAT_EQ(H().rechargeElapsed, 60.0f);
  // Without a window only the failure; the charge stays as it was.
  controller->sceneHost.modalStack.clear();
  H().Reset();
  H().rechargeElapsed = 12;
  recorder.Clear();
  H().Start(nullptr, true);
  EXPECT_EQ(WidgetMessages(), "$hint_failed");
  EXPECT_EQ(H().linkObject, nullptr);
  EXPECT_FLOAT_EQ(H().rechargeElapsed, 12.0f);
  EXPECT_FALSE(controller->IsHintShowing());
}

TEST_F(HintTest, StartWhileShowingEndsTheRunningHintFirst) {
  Load(std::string("duration='5' hint_time='60' ") + kFx);
  Add("<object name='vase'/>");
  Add("<object name='jar'/>");
  H().Start(Find("vase"), true);
  ASSERT_TRUE(H().effectObject->IsEnabled()) << "no flight: shown at once";
  recorder.Clear();
  H().Start(Find("jar"), true);
  EXPECT_EQ(recorder.Count("hint_fx", OnEffectEnd), 1u);
  EXPECT_EQ(recorder.Count("hint_fx", OnDisabled), 1u);
  EXPECT_EQ(recorder.Count("hint_fx", OnEnabled), 1u) << "and shown again on the new target";
  EXPECT_EQ(H().linkObject, Find("jar"));
}

// A hidden object shown by a hidden object shown by a visible one: the hint points at the
// visible one and links the last hidden one. Objects that show each other end the chain.
TEST_F(HintTest, ShowChainFollowsWhoShowsOrEnables) {
  Load("duration='5' hint_time='60'");
  Add("<object name='gem' visible='false'/>");
  Add("<object name='box' visible='false'><event type='OnMouseClick'><action type='ShowObject' "
      "object='gem' value='true'/></event></object>");
  Add("<object name='lever'><event type='OnMouseClick'><action type='ShowObject' "
      "object='box' value='true'/></event></object>");
  Add("<object name='door' enabled='false'/>");
  Add("<object name='switch'><event type='OnMouseClick'><action type='EnableObject' "
      "object='door' value='true'/></event></object>");
  Add("<object name='a' visible='false'><event type='OnMouseClick'><action type='ShowObject' "
      "object='b' value='true'/></event></object>");
  Add("<object name='b' visible='false'><event type='OnMouseClick'><action type='ShowObject' "
      "object='a' value='true'/></event></object>");
  const struct {
    const char *target, *link, *pointed;
  } kCases[] = {{"gem", "box", "lever"}, {"door", "door", "switch"}, {"a", "b", "b"},
                {"lever", "lever", "lever"}};
  for (const auto& c : kCases) {
    H().Start(Find(c.target), true);
    EXPECT_EQ(H().linkObject, Find(c.link)) << c.target;
    EXPECT_EQ(H().pointedObject, Find(c.pointed)) << c.target;
  }
}

// The recharge crosses the period once: clamped, one "$hint_refill", widget full.
TEST_F(HintTest, RechargeClampsAndRefillsOnce) {
  Load("duration='5' hint_time='60'");
  H().rechargeElapsed = 59.5f;
  recorder.Clear();
  H().Update(2.0f);
  EXPECT_FLOAT_EQ(H().rechargeElapsed, 60.0f);
  EXPECT_FLOAT_EQ(widget->GetTarget(), 1.0f);
  H().Update(1.0f);
  EXPECT_EQ(WidgetMessages(), "$hint_refill");
  H().rechargeElapsed = 15;
  H().Update(0);
  EXPECT_FLOAT_EQ(widget->GetTarget(), 0.25f);
}

TEST_F(HintTest, PercentTextAndReadyPicture) {
  cObject* percent = TreeOf("<object name='hint_percent'><graphics type='text' width='60' "
                            "height='20'/><graphics source='../tests/fixtures/scene/"
                            "opaque_8x4.png' visible='false'/></object>").release();
  widget->AddChild(percent);
  Load("hint_time='60'");
  cGraphics* text = percent->GetGraphics(0);
  cGraphics* ready = percent->GetGraphics(1);
  const struct {
    float charge;
    const char* text;
    bool ready;
  } kCases[] = {{30, "50%", false}, {59.22f, "98%", false}, {59.5f, "99%", true},
                {0, "0%", false}, {60, "0%", true}};
  for (const auto& c : kCases) {
    H().rechargeElapsed = c.charge;
    H().Draw();
    EXPECT_EQ(text->GetText(), c.text) << c.charge;
    EXPECT_EQ(ready->IsVisible(), c.ready) << c.charge;
    EXPECT_EQ(text->IsVisible(), !c.ready) << c.charge;
  }
  H().SetEnabled(false);
  H().Draw();
  EXPECT_FALSE(text->IsVisible());
  EXPECT_FALSE(ready->IsVisible()) << "no period: neither";
}

// Ten frames, period 60, charge 31: frame 5 is the current one, 4 is shown; 0..3 are hidden
// with only the current frame, kept as they were otherwise.
TEST_F(HintTest, RestoreFramesFollowTheCharge) {
  for (bool onlyCurrent : {true, false}) {
    cObject* anim = new cObject();
    anim->SetName(onlyCurrent ? "restore_a" : "restore_b");
    for (int i = 0; i < 10; ++i) anim->AddGraphics(new cGraphics());
    anim->SetVisible(false, 0, false);
    controller->GetMainGuiRoot()->AddChild(anim);
    Load(std::string("hint_time='60' hint_fade='false' hint_restore_anim='") + anim->GetName() +
         "' hint_anim_only_current_frame='" + (onlyCurrent ? "true" : "false") + "'");
    H().rechargeElapsed = 30.9f;
    H().Update(0.1f);
    EXPECT_TRUE(anim->IsVisible());
    for (int i = 0; i < 10; ++i) {
      const bool shown = i == 4 || i == 5 || (!onlyCurrent && i != 4 && i != 5);
      EXPECT_EQ(anim->GetGraphics(size_t(i))->IsVisible(), shown)
          << "frame " << i << " only current " << onlyCurrent;
    }
  }
}

TEST_F(HintTest, RechargeTimeKeepsTheFractionAndDisablingZeroesAll) {
  Load("hint_time='60'");
  H().rechargeElapsed = 30;
  H().SetRechargeTime(30);
  EXPECT_FLOAT_EQ(H().rechargeElapsed, 15.0f);
  recorder.Clear();
  H().SetEnabled(false);
  EXPECT_FLOAT_EQ(H().rechargeTime, 0.0f);
  EXPECT_FLOAT_EQ(H().rechargeElapsed, 0.0f);
  EXPECT_FLOAT_EQ(widget->GetTarget(), 0.0f);
  EXPECT_EQ(WidgetMessages(), "$hint_disabled");
  EXPECT_TRUE(H().IsCharged()) << "a disabled hint counts as charged";
  H().Update(5);
  EXPECT_FLOAT_EQ(H().rechargeElapsed, 0.0f) << "and never recharges";
  // Loading a save: the widget is not told.
  H().SetRechargeTime(60);
  recorder.Clear();
  H().SetRechargeElapsed(10);
  EXPECT_FLOAT_EQ(H().rechargeElapsed, 10.0f);
  EXPECT_EQ(WidgetMessages(), "");
  EXPECT_FLOAT_EQ(widget->GetTarget(), 0.0f);
}

// The routes from the hint button's corner: the first turn of each route tells them apart.
TEST(HintParticle, RouteDependsOnTheTargetsQuadrant) {
  const struct {
    int cx, cy;
    const char* route;
    float e;
    RO50::TVec2 at;
  } kCases[] = {
      {700, 500, "lower right", 0.25f, {412, 500}}, {700, 300, "upper right", 0.25f, {512, 550}},
      {300, 300, "upper left", 0.33f, {768, 384}},  {300, 500, "lower left", 0.33f, {700, 384}},
      {512, 393, "lower right", 0.25f, {412, 500}}, {512, 300, "upper left", 0.33f, {768, 384}},
      {700, 500, "lower right", 0.5f, {100, 393}},
      {700, 390, "upper right", 0.25f, {512, 550}},  // the split is at 393, not 384
  };
  for (const auto& c : kCases) {
    stHintParticle p = stHintParticle::Make(c.cx, c.cy, 0.3f, 0, 1.6f);
    p.time = c.e * p.flyTime;
    p.UpdateFlight();
    EXPECT_NEAR(p.position.x, c.at.x, 0.01) << c.route << " " << c.cx << "," << c.cy;
    EXPECT_NEAR(p.position.y, c.at.y, 0.01) << c.route << " " << c.cx << "," << c.cy;
    p.time = 0;
    p.UpdateFlight();
    EXPECT_NEAR(p.position.x, 912, 0.01) << c.route;
    EXPECT_NEAR(p.position.y, 675, 0.01) << c.route;
    p.time = p.flyTime;
    p.UpdateFlight();
    EXPECT_NEAR(p.position.x, p.endPoint.x, 0.01) << c.route;
    EXPECT_NEAR(p.position.y, p.endPoint.y, 0.01) << c.route;
  }
}

// 40 sparks around the target: 1.2 s of start delays, 9 degrees apart; the effect shows once
// when the last one has arrived, and the list empties at fly time + 3 s.
TEST_F(HintTest, ParticleFlightArrivesOnceAndEnds) {
  Load(std::string("duration='20' hint_time='60' hint_particle='../tests/fixtures/scene/"
                   "one_opaque_pixel_8x8.png' hint_fly_time='1' ") + kFx);
  Add("<object name='vase'><area x='600' y='450' w='200' h='100'/></object>");
  H().Start(Find("vase"), true);
  ASSERT_EQ(H().particles.size(), 40u);
  for (size_t i = 0; i < 40; ++i) {
    const stHintParticle& p = H().particles[i];
    EXPECT_NEAR(p.time, -0.03 * double(i), 1e-5) << i;
    EXPECT_NEAR(p.angle * 180 / 3.14159265, 9.0 * double(i), 1e-3) << i;
    EXPECT_EQ(p.centreX, 700);
    EXPECT_EQ(p.centreY, 500);
  }
  EXPECT_NEAR(H().particles[39].time, -1.17, 1e-5);
  recorder.Clear();
  float t = 0;
  const float dt = 0.01f;
  while (t < 4.0f - 0.05f) {
    H().Update(dt);
    t += dt;
    if (H().particles.front().phase == 1 && H().particles.back().phase == 0) {
      EXPECT_FALSE(H().effectObject->IsEnabled()) << "not before the last arrives, t=" << t;
    }
  }
  EXPECT_FALSE(H().particles.empty()) << "still fading at " << t;
  EXPECT_EQ(recorder.Count("hint_fx", OnEnabled), 1u);
  EXPECT_EQ(recorder.Count("target", OnStart), 1u);
  while (t < 4.0f + 0.05f) {
    H().Update(dt);
    t += dt;
  }
  EXPECT_TRUE(H().particles.empty());
  EXPECT_EQ(recorder.Count("target", OnStart), 1u) << "shown once";
}

TEST_F(HintTest, NoParticlesToFlyMeansShowingAtOnce) {
  for (const char* count : {"0", "-5"}) {
    Load(std::string("duration='20' hint_time='60' hint_particle='../tests/fixtures/scene/"
                     "one_opaque_pixel_8x8.png' hint_particles_num='") + count + "' " + kFx);
    Add("<object name='vase'><area x='600' y='450' w='200' h='100'/></object>");
    H().Start(Find("vase"), true);
    EXPECT_TRUE(H().particles.empty()) << count;
    EXPECT_TRUE(H().effectObject->IsEnabled()) << count;
    H().Reset();
  }
}

// A target under a keyframe controller is aimed at where it ends up; a sliding slot at its
// resting place.
TEST_F(HintTest, TargetRectAimsAtWhereTheTargetStops) {
  cObject* vase = Add("<object name='vase'><area x='0' y='0' w='40' h='20'/></object>");
  vase->AnimateChannelKeys(eChannelPosition, {{0, 0, 0}, {300, 100, 2}});
  vase->Update(0.5f);
  const RO50::TRect now = H().GetTargetRect(vase, false);
  const RO50::TRect aimed = H().GetTargetRect(vase, true);
  EXPECT_EQ(aimed.left - now.left, 300 - int(vase->GetPosition().x));
  EXPECT_EQ(aimed.top - now.top, 100 - int(vase->GetPosition().y));
  EXPECT_EQ(aimed.Width(), 40);

  Inv().AddItem("lamp", 1, false);
  cObject* slot = Inv().slots[0];
  slot->SetPosition({slot->GetPosition().x + 90, slot->GetPosition().y});
  const RO50::TRect a = H().GetTargetRect(slot, false);
  const RO50::TRect b = H().GetTargetRect(slot, true);
  EXPECT_EQ(b.left - a.left, int(Inv().GetSlotScrollOffset(slot).x));
  EXPECT_NE(b.left, a.left);
  EXPECT_EQ(b.top, a.top);
}

// The pointer of an item hint: from the slot, following the item on the cursor and back.
TEST_F(HintTest, ToolFollowsTheItemFromSlotToCursorAndBack) {
  Load(std::string("duration='20' hint_time='60' ") + kFx);
  Inv().LoadItemsFile(KS_FIXTURES "/game/hint/items.xml");
  cGraphics* key = Inv().AddItem("inv_key", 1, false);
  ASSERT_NE(key, nullptr);
  Add("<object name='door'><area x='600' y='200' w='100' h='200'/><event type='OnUseItem'>"
      "<if condition='inv_key'><action type='ShowObject' object='gem' value='true'/></if>"
      "</event></object>");
  Add("<object name='gem' visible='false'/>");
  H().Start(Find("door"), true);
  EXPECT_EQ(H().itemName, "inv_key");
  ASSERT_NE(H().tool, nullptr);
  const RO50::TVec2 slotCentre =
      GetRectCentre(H().GetTargetRect(Inv().RevealItem(key), false));
  EXPECT_FLOAT_EQ(H().tool->GetPosition().x, slotCentre.x);
  EXPECT_FLOAT_EQ(H().hintPoint.x, 650.0f);
  EXPECT_FLOAT_EQ(H().hintPoint.y, 300.0f);
  EXPECT_FALSE(controller->inventoryPanel->IsEnabled()) << "the panel stays put meanwhile";
  // On the cursor: the tool follows the pointer and turns toward the door.
  controller->selectedItem = key;
  SetPointer(650, 500);
  H().Update(0.01f);
  EXPECT_FLOAT_EQ(H().tool->GetPosition().x, 650.0f);
  EXPECT_FLOAT_EQ(H().tool->GetPosition().y, 500.0f);
  EXPECT_NEAR(H().tool->GetRotation(), 180.0f, 1e-3) << "the door is straight up: 0 + 180";
  EXPECT_NEAR(H().tool->GetScale().y, 200.0f / 4.0f, 1e-3) << "200 pixels of a 4-pixel beam";
  EXPECT_TRUE(controller->inventoryPanel->IsEnabled()) << "the item left the slot";
  // Back in its slot.
  controller->selectedItem = nullptr;
  H().Update(0.01f);
  EXPECT_FLOAT_EQ(H().tool->GetPosition().x, slotCentre.x);
  controller->selectedItem = nullptr;
}

// The pointer from a giver: the hint resets when the item is gone and the giver hidden.
TEST_F(HintTest, PointerFromAGiverEndsWhenTheGiverHides) {
  Load(std::string("duration='20' hint_time='60' ") + kFx);
  Add("<object name='drawer'><area x='100' y='100' w='50' h='50'/><event type='OnMouseClick'>"
      "<action type='SetObjectOnCursor' object='stone'/></event></object>");
  Add("<object name='door'><area x='600' y='200' w='100' h='200'/><event type='OnUseItem'>"
      "<if condition='stone'><action type='ShowObject' object='gem' value='true'/></if>"
      "</event></object>");
  Add("<object name='gem' visible='false'/>");
  Add("<object name='stone'/>");
  H().Start(Find("drawer"), true);
  EXPECT_EQ(H().itemName, "stone");
  EXPECT_EQ(H().itemSource, Find("drawer"));
  EXPECT_EQ(H().linkObject, Find("door")) << "the receiver becomes the link";
  EXPECT_FLOAT_EQ(H().hintPoint.x, 650.0f);
  EXPECT_FLOAT_EQ(H().tool->GetPosition().x, 125.0f);
  H().Update(0.01f);
  EXPECT_TRUE(controller->IsHintShowing());
  Find("drawer")->SetVisible(false, 0, false);
  H().Update(0.01f);
  EXPECT_FALSE(controller->IsHintShowing());
  EXPECT_EQ(H().linkObject, nullptr);
}

// The receiver of a given item: the giver's own tree, then the special panel, then the
// location.
TEST_F(HintTest, ReceiverIsSoughtInTreeThenPanelThenLocation) {
  Load(std::string("duration='20' hint_time='60' ") + kFx);
  const std::string giver =
      "<object name='giver'><event type='OnMouseClick'><action type='SetObjectOnCursor' "
      "object='stone'/></event></object>";
  auto receiver = [](const std::string& name) {
    return "<object name='" + name + "'><event type='OnUseItem'><if condition='stone'>"
           "<action type='ShowObject' object='x' value='true'/></if></event></object>";
  };
  std::unique_ptr<cObject> closeUp = TreeOf("<object name='closeup'>" + giver + "</object>");
  std::unique_ptr<cObject> panel = TreeOf("<object name='ho_panel'>" + receiver("in_panel") +
                                          "</object>");
  Add(receiver("in_room"));
  controller->specialHoPanel = panel.get();
  cObject* g = closeUp->FindChild("giver", true);
  const struct {
    const char* added;  // a receiver put into the close-up's own tree first, or none
    const char* found;
  } kCases[] = {{nullptr, "in_panel"}, {"in_tree", "in_tree"}};
  for (const auto& c : kCases) {
    if (c.added) closeUp->AddChild(TreeOf(receiver(c.added)).release());
    H().Start(g, true);
    ASSERT_NE(H().linkObject, nullptr) << c.found;
    EXPECT_EQ(H().linkObject->GetName(), c.found);
  }
  controller->specialHoPanel = nullptr;
  std::unique_ptr<cObject> lone = TreeOf("<object name='lone'>" + giver + "</object>");
  H().Start(lone->FindChild("giver", true), true);
  ASSERT_NE(H().linkObject, nullptr);
  EXPECT_EQ(H().linkObject->GetName(), "in_room") << "last, the location";
  H().Reset();
}

// Aiming never puts NaN or infinity into the tool: no length keeps the turn, no height keeps
// the stretch.
TEST_F(HintTest, AimToolSurvivesZeroLengthAndZeroHeight) {
  Load(std::string("hint_time='60' ") + kFx);
  cObject* tool = H().tool;
  ASSERT_NE(tool, nullptr);
  tool->SetPosition({100, 100});
  H().hintPoint = {200, 100};
  H().AimTool();
  EXPECT_NEAR(tool->GetRotation(), 270.0f, 1e-3);
  EXPECT_NEAR(tool->GetScale().y, 25.0f, 1e-3);
  H().hintPoint = {100, 100};
  H().AimTool();
  EXPECT_NEAR(tool->GetRotation(), 270.0f, 1e-3) << "kept";
  EXPECT_FLOAT_EQ(tool->GetScale().y, 0.0f);
  // A tool of no height keeps its stretch.
  tool->AddGraphics(new cGraphics(), false);  // first now, and of no height
  tool->SetScale({1, 3});
  H().hintPoint = {100, 300};
  H().AimTool();
  EXPECT_FLOAT_EQ(tool->GetScale().y, 3.0f);
  const RO50::TMat3& m = tool->GetWorldMatrix();
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(std::isfinite(m.m[r][k])) << r << "," << k;
}

}  // namespace

namespace {

// The arrow is the target's cursor picture, its tip just above the target, until its
// animation ends; a cursor without a picture leaves the arrow out.
TEST_F(HintTest, ArrowShowsTheTargetsCursorUntilItsAnimationEnds) {
  Load(std::string("duration='20' hint_time='60' arrow_fx_src='../tests/fixtures/game/hint/"
                   "arrow.xml' arrow_fx_id='bounce' ") + kFx);
  ASSERT_NE(H().arrowController, nullptr);
  Add("<object name='vase' cursor='../../tests/fixtures/scene/opaque_8x4'><area x='100' "
      "y='100' w='40' h='20'/></object>");
  Add("<object name='jar' cursor='no_such_cursor'><area x='0' y='0' w='10' h='10'/></object>");
  H().Start(Find("vase"), true);
  ASSERT_NE(H().arrowPicture, nullptr);
  EXPECT_FLOAT_EQ(H().arrow.GetPosition().x, 120.0f);
  EXPECT_FLOAT_EQ(H().arrow.GetPosition().y, 96.0f);
  EXPECT_FLOAT_EQ(H().arrow.GetPivot().x, 4.0f);
  EXPECT_FLOAT_EQ(H().arrow.GetPivot().y, 4.0f);
  H().Update(0.5f);
  EXPECT_NE(H().arrowPicture, nullptr);
  EXPECT_NEAR(H().arrow.GetScale().x, 1.25f, 1e-3) << "the animation plays on the arrow";
  H().Update(0.6f);
  EXPECT_EQ(H().arrowPicture, nullptr) << "ended";
  EXPECT_TRUE(controller->IsHintShowing()) << "the rest of the hint stays";
  H().Start(Find("jar"), true);
  EXPECT_EQ(H().arrowPicture, nullptr);
  EXPECT_TRUE(H().effectObject->IsEnabled());
}

// The text of the capture's last trace line that starts with `prefix` ("" when none does).
std::string LastTraceLine(const std::string& capture, const std::string& prefix) {
  std::string found;
  size_t at = 0;
  while ((at = capture.find(": " + prefix, at)) != std::string::npos) {
    const size_t end = capture.find('\n', at);
    found = capture.substr(at + 2, end == std::string::npos ? end : end - at - 2);
    at += 2;
  }
  return found;
}

// The arrow points at its target from outside it, whatever its swell: above the target,
// or below it, turned, where the top of the frame leaves no room for the swollen arrow
// (8 x 4 picture, swelling to 1.5). The event trace tells where the ring and the tip went.
TEST_F(HintTest, ArrowLeavesItsTargetInSight) {
  Load(std::string("duration='20' hint_time='60' arrow_fx_src='../tests/fixtures/game/hint/"
                   "arrow.xml' arrow_fx_id='bounce' ") + kFx);
  struct stCase {
    const char* name;
    int top;       // of a 40 x 20 target at x 100
    float tipY;    // where the tip lands
    float rotation;
    const char* told;  // the trace's line of the arrival
  };
  const stCase kCases[] = {
      {"room above", 100, 96.f, 0.f,
       "hint: the ring at 't0' (120, 110), the arrow's tip at (120, 96) pointing down"},
      {"just room for the swell", 10, 6.f, 0.f,  // 6 - 4 x 1.5 = 0
       "hint: the ring at 't1' (120, 20), the arrow's tip at (120, 6) pointing down"},
      {"no room for the swell", 9, 33.f, 180.f,
       "hint: the ring at 't2' (120, 19), the arrow's tip at (120, 33) pointing up"},
      {"at the top edge", 0, 24.f, 180.f,
       "hint: the ring at 't3' (120, 10), the arrow's tip at (120, 24) pointing up"},
  };
  int n = 0;
  RO50::pfSetTraceEnabled(true);
  for (const stCase& c : kCases) {
    H().Reset();
    cObject* target = Add("<object name='t" + std::to_string(n++) + "' cursor='../../tests/fixtures/scene/opaque_8x4'>"
                          "<area x='100' y='" + std::to_string(c.top) +
                          "' w='40' h='20'/></object>");
    RO50::pfTakeDbgCapture();
    H().Start(target, false);
    EXPECT_EQ(LastTraceLine(RO50::pfTakeDbgCapture(), "hint: "), c.told) << c.name;
    ASSERT_NE(H().arrowPicture, nullptr) << c.name;
    EXPECT_FLOAT_EQ(H().arrow.GetPosition().x, 120.0f) << c.name;
    EXPECT_FLOAT_EQ(H().arrow.GetPosition().y, c.tipY) << c.name;
    EXPECT_FLOAT_EQ(H().arrow.GetRotation(), c.rotation) << c.name;
    // At every swell the picture stays off the target and inside the frame.
    for (float scale : {1.0f, 1.5f}) {
      H().arrow.SetScale({scale, scale});
      const RO50::TMat3& m = H().arrow.GetMatrix();
      for (RO50::TVec2 corner : {RO50::TVec2{0, 0}, RO50::TVec2{8, 4}}) {
        const RO50::TVec2 p = m.Transform(corner);
        const bool above = p.y <= float(c.top) + 1e-3f;
        const bool below = p.y >= float(c.top + 20) - 1e-3f;
        EXPECT_TRUE(above || below) << c.name << " scale " << scale << ": y " << p.y;
        EXPECT_GE(p.y, -1e-3f) << c.name << " scale " << scale;
      }
    }
  }
  RO50::pfSetTraceEnabled(false);
}

// The animator flies from the hint button to the target and shows the effect when it reaches
// its end phase; without a hint button it has nowhere to start, and the effect shows at once.
TEST_F(HintTest, AnimatorFlightStartsAtTheButton) {
  Load(std::string("duration='20' hint_time='60' "
                   "hint_animator='../tests/fixtures/scene/animator_flight.xml' ") + kFx);
  widget->SetArea(RO50::TRect(900, 640, 980, 720), false);
  widget->RecomputeBounds();
  Add("<object name='vase'><area x='100' y='100' w='40' h='20'/></object>");
  H().Start(Find("vase"), true);
  const std::vector<RO50::TVec2>& path = H().animator->GetPositionPath();
  ASSERT_EQ(path.size(), 2u);
  const RO50::TVec2 from = GetRectCentre(widget->GetBounds(true));
  EXPECT_FLOAT_EQ(path[0].x, from.x);
  EXPECT_FLOAT_EQ(path[0].y, from.y);
  EXPECT_FLOAT_EQ(path[1].x, 120.0f);
  EXPECT_FLOAT_EQ(path[1].y, 110.0f);
  EXPECT_FALSE(H().effectObject->IsEnabled());
  float t = 0;
  while (H().animator->GetState() < eAnimatorEnd && t < 5) {
    EXPECT_FALSE(H().effectObject->IsEnabled()) << "still flying at " << t;
    H().Update(0.05f);
    t += 0.05f;
  }
  EXPECT_TRUE(H().effectObject->IsEnabled()) << "arrived at " << t;
  H().Reset();
  EXPECT_EQ(H().animator->GetState(), eAnimatorDone);

  H().hintWidget = nullptr;
  H().Start(Find("vase"), true);
  EXPECT_EQ(H().animator->GetState(), eAnimatorDone) << "no flight";
  EXPECT_TRUE(H().effectObject->IsEnabled()) << "shown at once";
}

}  // namespace

namespace {

// The tool's emitter places a newborn particle on the pointer: along the tool's turned y axis,
// a random share (the application's generator) of the way to the hint point.
TEST_F(HintTest, ParticlesAreBornAlongThePointer) {
  Load(std::string("hint_time='60' ") + kFx);
  cObject* tool = H().tool;
  ASSERT_NE(tool, nullptr);
  const struct {
    RO50::TVec2 to;
  } kCases[] = {{{100, 300}}, {{300, 100}}, {{100, -100}}};
  for (const auto& c : kCases) {
    tool->SetPosition({100, 100});
    H().hintPoint = c.to;
    H().AimTool();
    gApplication->random.Seed(11);
    RO50::TRandom same(11);
    const float r = same.RandFloat();
    ptl::Particle p;
    p.x = 100;
    p.y = 100;
    PlaceParticleAlongTool(p, &H());
    EXPECT_NEAR(p.x, 100 + (c.to.x - 100) * r, 1e-2) << c.to.x << "," << c.to.y;
    EXPECT_NEAR(p.y, 100 + (c.to.y - 100) * r, 1e-2) << c.to.x << "," << c.to.y;
  }
}

}  // namespace

namespace {

// The demo's own hint: every piece its settings name loads, and a hint at an object with the
// hand cursor brings the ring, the beam's place and the hand's arrow picture; neither takes
// the pointer from the object it points at.
TEST_F(HintTest, DemoHintLoadsWhole) {
  stXmlDocument settings;
  ASSERT_TRUE(XmlLoadDocument(settings, "game.xml"));
  TiXmlNode* node = XmlFindPath(settings, "root/game_controller/hint");
  ASSERT_NE(node, nullptr);
  std::unique_ptr<cObject> gui(LoadObjectFile("gui/gui.xml"));
  ASSERT_NE(gui, nullptr);
  H().LoadSettings(gui.get(), node);
  XmlReleaseDocument(settings);
  ASSERT_NE(H().effectObject, nullptr);
  EXPECT_NE(H().tool, nullptr);
  EXPECT_NE(H().effectObject->FindChild("target", true), nullptr);
  EXPECT_NE(H().particleTexture, nullptr);
  EXPECT_NE(H().arrowController, nullptr);
  ASSERT_NE(H().restoreAnim, nullptr);
  EXPECT_EQ(H().restoreAnim->GetGraphicsCount(), 10u);
  ASSERT_NE(H().hintWidget, nullptr);
  cObject* percent = H().hintWidget->FindChild("hint_percent", true);
  ASSERT_NE(percent, nullptr);
  EXPECT_EQ(percent->GetGraphicsCount(), 2u);
  EXPECT_GT(H().displayDuration, 0.0f);

  H().particleTexture.reset();  // no flight: straight to the arrival
  Add("<object name='vase' cursor='hand'><area x='300' y='300' w='40' h='40'/></object>");
  H().Start(Find("vase"), true);
  EXPECT_NE(H().arrowPicture, nullptr) << "images/hand.png";
  EXPECT_TRUE(H().effectObject->IsEnabled());
  // The ring shown over the vase takes no pointer: a click there still reaches the vase.
  SetPointer(320, 320);
  controller->sceneHost.hovered = nullptr;
  for (int frame = 0; frame < 20; ++frame) H().Update(0.05f);
  ASSERT_TRUE(H().effectObject->FindChild("target", true)->IsVisible());
  EXPECT_EQ(controller->sceneHost.hovered, nullptr)
      << "the hint's " << controller->sceneHost.hovered->GetName() << " took the pointer";
  H().Reset();
  H().hintWidget = nullptr;
  H().restoreAnim = nullptr;
}

}  // namespace
