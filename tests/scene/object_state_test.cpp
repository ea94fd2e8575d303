/*
 * Builds small object trees, saves them into a cPropertyBag and checks either which keys were
 * written or what a second tree looks like after loading them. Each key joins the path of names
 * with a field name, so the saving and the loading tree need matching names and the same prefix.
 * Several tests look at whether a key is present rather than at its value, because the choice of
 * keys tells a load which parts to touch.
 */
#include "scene/object.h"

#include <gtest/gtest.h>

#include "app/property_bag.h"
#include "scene/graphics.h"
#include "scene_test_support.h"

using RO50::TRect;
using RO50::TVec2;

namespace {

class ObjectState : public cSceneTest {
 protected:
  // The parsed document lives only until this returns, so the object must take what it needs from
  // the node during the call.
  void Load(cObject& o, const std::string& xml) {
    stParsed p(xml);
    o.LoadFromXml(&p.doc, p.node);
  }
  // Walks the keys instead of reading a value, which tells an absent key from one saved as false
  // or zero.
  static bool Has(const cPropertyBag& bag, const std::string& key) {
    for (int i = 0; i < bag.GetCount(); ++i)
      if (bag.GetKey(unsigned(i)) == key) return true;
    return false;
  }
  static bool HasPrefix(const cPropertyBag& bag, const std::string& prefix) {
    for (int i = 0; i < bag.GetCount(); ++i)
      if (bag.GetKey(unsigned(i)).rfind(prefix, 0) == 0) return true;
    return false;
  }
};

const char* kTree = R"(<object name="H">
  <graphics name="g0"/><graphics name="g1"/><graphics name="g2"/>
  <object name="D"><object name="B"/></object>
  <object name="S" saving_enabled="false"><object name="T"/></object>
</object>)";

TEST_F(ObjectState, KeyLayout) {
  cObject h;
  Load(h, kTree);
  cPropertyBag bag;
  h.SaveState(&bag, "");
  // Child names are joined by "::", a graphics is a single colon and its two-digit index, and a
  // dot starts the field: "H::D::B.visible" is two levels down, "H:02.visible" is the third
  // graphics.
  for (const char* key : {"H.visible", "H.position_x", "H.enabled", "H.pickable", "H.picked",
                          "H.tool", "H.cursor", "H.fade_max_time", "H.fade_curr_time",
                          "H.timer_duration", "H.timer_period", "H.timer_period_time",
                          "H.hint_priority", "H.id", "H.gears_sound", "H::D.visible",
                          "H::D::B.visible", "H:00.visible", "H:01.visible", "H:02.visible",
                          "H:02.unloaded"})
    EXPECT_TRUE(Has(bag, key)) << key;
  EXPECT_FALSE(HasPrefix(bag, "H::S")) << "a child that does not save is skipped with its subtree";
  EXPECT_FALSE(Has(bag, "H.sounds_cnt")) << "an ordinary save writes no sounds";
  EXPECT_FALSE(Has(bag, "H.custom_controller"));

  cObject located;
  Load(located, R"(<object name="X"/>)");
  cPropertyBag sub;
  located.SaveState(&sub, "loc");
  EXPECT_TRUE(Has(sub, "loc::X.visible"));
}

TEST_F(ObjectState, LongPrefixesHaveNoLimit) {
  cObject o;
  o.SetName(std::string(600, 'n'));
  auto* g = new cGraphics();
  o.AddGraphics(g);
  cPropertyBag bag;
  o.SaveState(&bag, "");
  EXPECT_TRUE(Has(bag, std::string(600, 'n') + ":00.visible"));
}

TEST_F(ObjectState, BackRenderTargetWritesNoTransform) {
  cObject o;
  Load(o, R"(<object name="shade"><graphics name="back_render_target"/></object>)");
  o.SetOpacity(0.3f);
  cPropertyBag bag;
  o.SaveState(&bag, "");
  EXPECT_FALSE(Has(bag, "shade.position_x"));
  EXPECT_FALSE(Has(bag, "shade.opacity"));
  // The bag holds no opacity for this object, so the 1.0 comes from the load itself and replaces
  // the 0.3 set above.
  o.LoadState(&bag, "");
  EXPECT_EQ(o.GetOpacity(), 1.0f) << "a visible one is fully opaque after loading";
}

TEST_F(ObjectState, CodeBuiltControllersAreSavedByChannel) {
  cObject built;
  Load(built, R"(<object name="m"/>)");
  built.AnimateChannel(eChannelPosition, 2.0f, false, false, false, TVec2(40, 0));
  cPropertyBag bag;
  built.SaveState(&bag, "");
  EXPECT_TRUE(Has(bag, "m.custom_controller"));
  EXPECT_TRUE(Has(bag, "m.cc_position.time"));

  cObject loaded;
  Load(loaded, R"(<object name="m"/>)");
  // A controller read from a file is saved by its id, without the per-channel values that the one
  // built in code needs.
  loaded.AttachController(cTransformationController::Load(kSceneFixtures + "controllers.xml", "fade_move"), false);
  ASSERT_NE(loaded.GetController(), nullptr);
  cPropertyBag byFile;
  loaded.SaveState(&byFile, "");
  EXPECT_FALSE(Has(byFile, "m.custom_controller"));
  EXPECT_TRUE(Has(byFile, "m.controller_id"));
}

TEST_F(ObjectState, RoundTripRestoresEveryField) {
  cObject a;
  Load(a, kTree);
  a.SetPosition(TVec2(5, 6));
  a.SetPicked(true);
  a.SetCursorName("hand");
  a.SetTimer(3, 0.5f);
  // Stops the timer part way, so the load has to restore a running state and not just the
  // arguments of SetTimer.
  a.Update(0.75f);
  a.SetHintPriority(42);
  a.SetId(9);
  a.FindChild("D", false)->SetEnabled(false, false);
  a.GetGraphics(1)->SetVisible(false, 0);
  cPropertyBag bag;
  a.SaveState(&bag, "");

  cLoggingObject b;
  Load(b, kTree);
  // Set on b alone: if the load reached S after all, 77 would be the value at risk.
  b.FindChild("S", false)->SetId(77);
  b.LoadState(&bag, "");
  EXPECT_EQ(b.GetPosition(), TVec2(5, 6));
  EXPECT_TRUE(b.IsPicked());
  EXPECT_EQ(b.GetCursorName(), "hand");
  EXPECT_FLOAT_EQ(b.GetTimerDuration(), a.GetTimerDuration());
  EXPECT_FLOAT_EQ(b.GetTimerPeriodTime(), a.GetTimerPeriodTime());
  EXPECT_EQ(b.GetHintPriority(), 42);
  EXPECT_EQ(b.GetId(), 9);
  EXPECT_FALSE(b.FindChild("D", false)->IsEnabled());
  EXPECT_FALSE(b.GetGraphics(1)->IsVisible());
  EXPECT_EQ(b.FindChild("S", false)->GetId(), 77) << "not saved, not restored";
}

TEST_F(ObjectState, LoadingAHiddenFlagFiresNothing) {
  cPropertyBag bag;
  bag.SetBool("H.visible", false);
  bag.SetBool("H:00.unloaded", true);
  cLoggingObject h;
  Load(h, kTree);
  h.LoadState(&bag, "");
  EXPECT_FALSE(h.IsVisible());
  // The log is not cleared after Load, so neither reading the XML nor restoring the state may
  // raise an event.
  EXPECT_TRUE(h.events.empty());
  EXPECT_FALSE(h.GetGraphics(0)->IsVisible());
  EXPECT_FALSE(h.GetGraphics(0)->IsEnabled());
  EXPECT_TRUE(h.GetGraphics(1)->IsVisible()) << "a missing key keeps the file's value";
  cPropertyBag again;
  h.SaveState(&again, "");
  // An unloaded graphics writes this key in place of its visible flag, while a loaded one writes
  // both.
  EXPECT_TRUE(Has(again, "H:00.unloaded"));
  EXPECT_FALSE(Has(again, "H:00.visible"));
}

}  // namespace
