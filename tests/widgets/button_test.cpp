/*
 * Drives the button widget with events and updates and checks which graphics show, how they fade,
 * where the button can be hit and what a copy takes over. Most tests build a button from XML with
 * Make, send it events and compare the visible graphics listed by Shown. Where hovering or
 * pressing matters, the plain scene host is set before the event, because the same event can leave
 * a different look depending on what is held.
 */
#include "widgets/button.h"

#include <gtest/gtest.h>

#include "scene/graphics.h"
#include "scene/object_factory.h"
#include "scene/scene_services.h"
#include "widgets/skip.h"
#include "widgets/static_text.h"
#include "widgets_test_support.h"

using RO50::TRect;
using RO50::TVec2;

namespace {

// The order of the graphics matters: their indices 0 to 3 are the look numbers the tests expect.
// The two actions let a test see in the script log which handlers ran.
const char* const kFourLooks = R"(<object type="button" name="b" %s>
    <graphics name="normal" source="look_40x20.png"/>
    <graphics name="hover" source="look_40x20.png"/>
    <graphics name="pressed" source="look_40x20.png"/>
    <graphics name="disabled" source="look_40x20.png"/>
    <event type="OnMouseDown"><action type="Down"/></event>
    <event type="OnMouseClick"><action type="Click"/></event>
  </object>)";

// Puts the attributes in place of the %s by a plain text search, so no printf formatting takes
// place and a percent sign in them is harmless.
std::string FourLooks(const std::string& attributes) {
  std::string xml = kFourLooks;
  xml.replace(xml.find("%s"), 2, attributes);
  return xml;
}

// The indices of the visible graphics.
std::vector<int> Shown(const cObject& o) {
  std::vector<int> out;
  for (size_t i = 0; i < o.GetGraphicsCount(); ++i)
    if (o.GetGraphics(i)->IsVisible()) out.push_back(int(i));
  return out;
}

class Buttons : public cWidgetTest {};

TEST_F(Buttons, FactoryMakesTheWidgetsByTypeAndKind) {
  struct stCase {
    const char* type;
    int kind;
  } cases[] = {{"button", 1}, {"text", 2}, {"skip", 13}};
  for (const stCase& c : cases) {
    std::unique_ptr<cObject> byType(CreateObjectByType(c.type));
    std::unique_ptr<cObject> byKind(CreateObjectByKind(c.kind));
    EXPECT_EQ(byType->GetKind(), c.kind) << c.type;
    EXPECT_EQ(byKind->GetKind(), c.kind) << c.type;
    // The kind code alone proves little, since a plain object can carry any kind, as the frame
    // below does. The cast shows that the factory built the real widget class.
    const bool widget = c.kind == 1    ? dynamic_cast<GUI::cButton*>(byKind.get()) != nullptr
                        : c.kind == 2 ? dynamic_cast<GUI::cStaticText*>(byKind.get()) != nullptr
                                      : dynamic_cast<GUI::cSkip*>(byKind.get()) != nullptr;
    EXPECT_TRUE(widget) << c.type << " is built by its widget class";
  }
  std::unique_ptr<cObject> frame(CreateObjectByType("frame"));
  EXPECT_EQ(frame->GetKind(), 3) << "a kind no widget module registered is a plain object of it";
}

// One step of pointer input as the game controller delivers it: who is hovered and pressed
// while the event arrives, and the look it must leave.
struct stStep {
  int event;  // an enEventType, or -1 to disable and -2 to enable through SetEnabled
  bool hovered;
  bool pressed;
  // Both the button's state number and, as these buttons have no fade, the index of the one
  // visible graphic.
  int look;
};
constexpr int kDisable = -1, kEnable = -2;

// Dragging off a held button gives the normal look, and coming back while it is still held gives
// the pressed look, not hover. A disabled button stays at look 3 whatever the pointer does.
// Enabling it gives look 0 even under the pointer; hover returns only with the next OnMouseEnter.
TEST_F(Buttons, LooksFollowThePointerEvents) {
  struct stCase {
    const char* name;
    std::vector<stStep> steps;
  } cases[] = {
      {"press, drag off and release elsewhere",
       {{OnMouseEnter, true, false, 1},
        {OnMouseDown, true, true, 2},
        {OnMouseLeave, false, true, 0},
        {OnMouseUp, false, true, 0}}},
      {"press, drag off and back while held",
       {{OnMouseEnter, true, false, 1},
        {OnMouseDown, true, true, 2},
        {OnMouseLeave, false, true, 0},
        {OnMouseEnter, true, true, 2},
        {OnMouseUp, true, true, 1}}},
      {"a plain click",
       {{OnMouseEnter, true, false, 1},
        {OnMouseDown, true, true, 2},
        {OnMouseUp, true, true, 1},
        {OnMouseClick, true, false, 1},
        {OnMouseLeave, false, false, 0}}},
      {"disabled by the script until enabled again",
       {{OnMouseEnter, true, false, 1},
        {kDisable, true, false, 3},
        {OnMouseLeave, false, false, 3},
        {OnMouseEnter, true, false, 3},
        {OnMouseDown, true, true, 3},
        {OnMouseUp, true, true, 3},
        {kEnable, true, false, 0},
        {OnMouseLeave, false, false, 0},
        {OnMouseEnter, true, false, 1}}},
  };
  for (const stCase& c : cases) {
    // A new button for each case, so that no look or disabled state carries over.
    std::unique_ptr<cObject> b = Make(FourLooks(""));
    auto* button = dynamic_cast<GUI::cButton*>(b.get());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(Shown(*b), std::vector<int>{0}) << c.name;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const stStep& s = c.steps[i];
      // Set before the event is sent: OnMouseEnter ends in look 1 or 2 depending on whether the
      // button is the pressed object.
      PlainSceneHost().hovered = s.hovered ? b.get() : nullptr;
      PlainSceneHost().pressed = s.pressed ? b.get() : nullptr;
      if (s.event == kDisable || s.event == kEnable)
        b->SetEnabled(s.event == kEnable, false);
      else
        b->OnEvent(s.event, false);
      EXPECT_EQ(button->GetState(), s.look) << c.name << ", step " << i;
      EXPECT_EQ(Shown(*b), std::vector<int>{s.look}) << c.name << ", step " << i;
    }
  }
}

TEST_F(Buttons, HandlersRunWhateverTheLook) {
  std::unique_ptr<cObject> b = Make(FourLooks(R"(enabled="false")"));
  EXPECT_EQ(Shown(*b), std::vector<int>{3}) << "loaded disabled";
  // OnEvent is called directly here, and being disabled only fixes the look: both handlers still
  // run.
  b->OnEvent(OnMouseDown, false);
  b->OnEvent(OnMouseClick, false);
  EXPECT_EQ(script.log, (std::vector<std::string>{"b:Down", "b:Click"}));
  EXPECT_EQ(Shown(*b), std::vector<int>{3});
}

// With a switch time, graphic 0 stays fully opaque and the other look fades in over it, so the
// background doesn't shine through halfway. Half of the 0.25 s, 0.125 s, gives an opacity of 0.5.
TEST_F(Buttons, CrossFadeKeepsTheNormalLookAsBase) {
  std::unique_ptr<cObject> b = Make(FourLooks(R"(state_switch_time="0.25")"));
  EXPECT_EQ(Shown(*b), std::vector<int>{0});
  PlainSceneHost().hovered = b.get();
  b->OnEvent(OnMouseEnter, false);
  EXPECT_EQ(Shown(*b), (std::vector<int>{0, 1}));
  cGraphics* hover = b->GetGraphics(1);
  EXPECT_FLOAT_EQ(hover->GetOpacity(), 0.0f) << "fades in, not at once";
  b->Update(0.125f);
  EXPECT_FLOAT_EQ(hover->GetOpacity(), 0.5f);
  EXPECT_FLOAT_EQ(b->GetGraphics(0)->GetOpacity(), 1.0f) << "the base stays";
  b->Update(0.125f);
  EXPECT_FLOAT_EQ(hover->GetOpacity(), 1.0f);

  PlainSceneHost().hovered = nullptr;
  b->OnEvent(OnMouseLeave, false);
  // The hover graphic stops counting as visible at once, although its opacity is still on the way
  // down. Visibility tells where the fade is heading, not what can still be seen.
  EXPECT_EQ(Shown(*b), std::vector<int>{0});
  b->Update(0.125f);
  EXPECT_FLOAT_EQ(hover->GetOpacity(), 0.5f) << "fades out again";
  EXPECT_FLOAT_EQ(b->GetGraphics(0)->GetOpacity(), 1.0f);
}

// Eight graphics form two sets of four, and the second set shows the graphic at look + 4: hover is
// 1 and 5, pressed is 2 and 6. Only graphic 0 is kept as the base of a fade; graphic 4 goes away
// when the look changes.
TEST_F(Buttons, SecondSetSwitchesWithTheFirst) {
  std::string xml = R"(<object type="button" state_switch_time="0.25" extended_graphics="true">)";
  for (int i = 0; i < 8; ++i) xml += R"(<graphics source="look_40x20.png"/>)";
  xml += "</object>";
  std::unique_ptr<cObject> b = Make(xml);
  EXPECT_EQ(Shown(*b), (std::vector<int>{0, 4})) << "both bases at load";
  b->OnEvent(OnMouseEnter, false);
  EXPECT_EQ(Shown(*b), (std::vector<int>{0, 1, 5}))
      << "from the first change on, graphics 4 shows only in the normal look";
  b->OnEvent(OnMouseLeave, false);
  EXPECT_EQ(Shown(*b), (std::vector<int>{0, 4}));

  // Without a switch time there is no base to keep, so graphic 0 disappears along with graphic 4.
  std::string plain = R"(<object type="button" extended_graphics="true">)";
  for (int i = 0; i < 8; ++i) plain += R"(<graphics source="look_40x20.png"/>)";
  plain += "</object>";
  std::unique_ptr<cObject> p = Make(plain);
  EXPECT_EQ(Shown(*p), (std::vector<int>{0, 4}));
  p->OnEvent(OnMouseDown, false);
  EXPECT_EQ(Shown(*p), (std::vector<int>{2, 6}));
}

// Under the hover look graphic 0 is still visible as the base of the fade. It is disabled
// meanwhile, so that its shape doesn't answer for a look that isn't the current one.
TEST_F(Buttons, BaseAnswersThePointerOnlyInTheNormalLookWithoutBoundingBox) {
  std::unique_ptr<cObject> b =
      Make(FourLooks(R"(state_switch_time="0.25" check_by_bbox="false")"));
  EXPECT_TRUE(b->GetGraphics(0)->IsEnabled());
  b->OnEvent(OnMouseEnter, false);
  EXPECT_FALSE(b->GetGraphics(0)->IsEnabled());
  b->OnEvent(OnMouseLeave, false);
  EXPECT_TRUE(b->GetGraphics(0)->IsEnabled());
}

// A button without an area takes the picture's rectangle and disables the graphic, so the
// rectangle decides the hit. With an area of its own, or with the bounding box switched off, the
// graphic stays enabled and its pixels count.
TEST_F(Buttons, BoundingBoxHitArea) {
  struct stCase {
    const char* name;
    const char* xml;
    TRect area;
    bool relative;
    bool graphicsEnabled;
    // The pointer over the transparent half of a picture that is hit by its pixels.
    bool hitOnClearPixel;
  } cases[] = {
      {"no area: the picture's size",
       R"(<object type="button"><graphics source="look_40x20_left_clear.png" pick_mask="true"/></object>)",
       TRect(0, 0, 40, 20), true, false, true},
      {"an area of its own is kept",
       R"(<object type="button"><area x="0" y="0" w="10" h="10"/>
            <graphics source="look_40x20_left_clear.png" pick_mask="true"/></object>)",
       TRect(0, 0, 10, 10), false, true, false},
      {"per-pixel test",
       R"(<object type="button" check_by_bbox="false">
            <graphics source="look_40x20_left_clear.png" pick_mask="true"/></object>)",
       TRect(0, 0, 0, 0), false, true, false},
  };
  for (const stCase& c : cases) {
    std::unique_ptr<cObject> b = Make(c.xml);
    b->SetPosition(TVec2(100, 50));
    b->SetScale(TVec2(2, 2));
    // The area keeps the picture's own units: still 40 by 20 after the scale of 2, not 80 by 40.
    EXPECT_EQ(b->GetArea(), c.area) << c.name;
    EXPECT_EQ(b->IsAreaRelative(), c.relative) << c.name;
    EXPECT_EQ(b->GetGraphics(0)->IsEnabled(), c.graphicsEnabled) << c.name;

    // (5, 5) of the picture is transparent; scaled by 2 from (100, 50) it lies at (110, 60).
    PlainSceneHost().hovered = nullptr;
    SetPointer(110, 60);
    // Update does the hit test and sets hovered, which is why the field is cleared before each
    // probe. The 10 by 10 area isn't relative; moved and scaled with the button it would span 100
    // to 120 by 50 to 70 and contain this point.
    b->Update(0.01f);
    EXPECT_EQ(PlainSceneHost().hovered == b.get(), c.hitOnClearPixel) << c.name;
    // (30, 10) is opaque, at (160, 70): hit by the rectangle or by the pixel.
    PlainSceneHost().hovered = nullptr;
    SetPointer(160, 70);
    b->Update(0.01f);
    // In the second case this point lies far outside the button's own area, so the hit comes from
    // the opaque pixel.
    EXPECT_EQ(PlainSceneHost().hovered, b.get()) << c.name;
  }
  std::unique_ptr<cObject> bare = Make(R"(<object type="button"/>)");
  EXPECT_EQ(bare->GetArea(), TRect(0, 0, 0, 0)) << "no graphics: no area";
}

TEST_F(Buttons, CopyTakesTheFadeClipAndSecondSetButNotTheBoundingBoxSwitch) {
  std::unique_ptr<cObject> parent = Make(R"(<object>
      <object type="button" name="src" state_switch_time="0.5" clip_by_bbox="true"
              extended_graphics="true" check_by_bbox="false"/></object>)");
  cObject copy;
  // Copies the parent, not the button, so that the child has to be created by the copy itself.
  copy.CopyFrom(*parent);
  ASSERT_EQ(copy.GetChildCount(), 1u);
  auto* b = dynamic_cast<GUI::cButton*>(copy.GetChild(0));
  ASSERT_NE(b, nullptr) << "cloned through the factory by kind";
  EXPECT_FLOAT_EQ(b->GetStateSwitchTime(), 0.5f);
  EXPECT_TRUE(b->IsClipByBBox());
  EXPECT_TRUE(b->HasExtendedGraphics());
  // The source was loaded with false, so true shows that the switch wasn't copied.
  EXPECT_TRUE(b->IsCheckByBBox()) << "keeps its own";

  GUI::cButton other;
  cObject plain;
  plain.SetKind(GUI::cButton::kKind);  // a plain object of the same kind code
  // The source has the button's kind but none of its fields, so the copy must go by the real class
  // and leave the fade time at 0.
  other.CopyFrom(plain);
  EXPECT_FLOAT_EQ(other.GetStateSwitchTime(), 0.0f);
}

}  // namespace
