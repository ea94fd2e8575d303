/*
 * Checks the cooldown widget, an indicator with a value from 0 to 1 that is shown by cutting a
 * ready and a waiting picture. The tests set a target with SetValue, let Update move the value
 * towards it, and then look at the events, the looks, the number text or what was drawn. Drawing
 * goes to a null renderer that keeps records, so they are cleared just before the Draw under test.
 * The XML handlers write to a script log that several objects in one test share.
 */
#include "widgets/cooldown.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/framework/null_renderer.h"
#include "platform/framework/text_graphic.h"
#include "scene/graphics.h"
#include "scene/scene_services.h"
#include "widgets_test_support.h"

using RO50::TDrawRecord;
using RO50::TRect;

namespace {

// A cooldown whose ready and waiting pictures are 100 x 20, with the hover and pressed looks
// between them, an extra picture after them, and handlers that log OnEnabled and OnDisabled.
std::string Indicator(const std::string& attributes, const std::string& inside = "") {
  // The order gives the graphics their indices: ready 0, hover 1, pressed 2 and waiting 3.
  // Graphics passed in inside therefore start at 4.
  return R"(<object type="cooldown" name="cd" )" + attributes + R"(>
      <graphics name="ready" source="bar_100x20.png"/>
      <graphics name="hover" source="bar_100x20.png"/>
      <graphics name="pressed" source="bar_100x20.png"/>
      <graphics name="waiting" source="bar_100x20.png"/>
      )" + inside + R"(
      <event type="OnEnabled"><action type="Enabled"/></event>
      <event type="OnDisabled"><action type="Disabled"/></event>
    </object>)";
}

GUI::cCooldown* Cd(const std::unique_ptr<cObject>& o) {
  return dynamic_cast<GUI::cCooldown*>(o.get());
}

class Cooldowns : public cWidgetTest {
 protected:
  // Entries have the form object:action, and the count runs over all indicators logged since the
  // last clear.
  int Logged(const std::string& entry) const {
    return int(std::count(script.log.begin(), script.log.end(), entry));
  }
};

TEST_F(Cooldowns, ValuesAreClampedAndApproachTheTargetAtTheirSpeed) {
  struct stCase {
    float set;
    float target;
  } cases[] = {{1.5f, 1}, {-1, 0}, {0.25f, 0.25f}};
  for (const stCase& c : cases) {
    std::unique_ptr<cObject> o = Make(Indicator(""));
    // Without change_speed the value reaches the target inside SetValue, so no Update is needed
    // before reading it.
    Cd(o)->SetValue(c.set);
    EXPECT_FLOAT_EQ(Cd(o)->GetTarget(), c.target) << c.set;
    EXPECT_FLOAT_EQ(Cd(o)->GetValue(), c.target) << c.set << ": no speed, at once";
  }

  // 0.5 a second: empty from full in 2 s, disabled from the first frame below 1.
  script.log.clear();
  // The log had to be emptied first, because indicators in the loop above fell below 1 and logged
  // too.
  std::unique_ptr<cObject> o = Make(Indicator(R"(change_speed="0.5")"));
  GUI::cCooldown* cd = Cd(o);
  cd->SetValue(0);
  EXPECT_FLOAT_EQ(cd->GetValue(), 1) << "the value has not moved yet";
  EXPECT_TRUE(cd->IsEnabled());
  // Each frame moves the value by 0.5 * 0.25 = 0.125, so eight frames take it from 1 to 0.
  for (int frame = 0; frame < 8; ++frame) cd->Update(0.25f);
  EXPECT_FLOAT_EQ(cd->GetValue(), 0);
  EXPECT_EQ(Logged("cd:Disabled"), 1);
  // Back to full: OnEnabled on the frame the value reaches 1, not before.
  cd->SetValue(1);
  // Steps of 0.125 add up without rounding, so the eighth frame lands on exactly 1. A step such as
  // 0.1 could make the frame number unreliable.
  for (int frame = 1; frame <= 8; ++frame) {
    cd->Update(0.25f);
    EXPECT_EQ(Logged("cd:Enabled"), frame == 8 ? 1 : 0) << "frame " << frame;
    EXPECT_EQ(cd->IsEnabled(), frame == 8) << "frame " << frame;
  }
  cd->Update(0.25f);
  EXPECT_EQ(Logged("cd:Enabled"), 1) << "once";
}

TEST_F(Cooldowns, AutoEnablingFollowsExactlyOne) {
  std::unique_ptr<cObject> o = Make(Indicator(""));
  GUI::cCooldown* cd = Cd(o);
  cd->SetValue(0);
  // The second call changes nothing, so it must not raise OnDisabled again.
  cd->SetValue(0);
  EXPECT_EQ(Logged("cd:Disabled"), 1) << "one OnDisabled for one change";
  EXPECT_FALSE(cd->IsEnabled());
  cd->Update(0.1f);
  EXPECT_EQ(cd->GetState(), GUI::cCooldown::kDisabled);
  EXPECT_TRUE(cd->GetGraphics(3)->IsVisible()) << "the disabled look";
  // Just short of full still counts as waiting; only 1 itself enables the indicator.
  cd->SetValue(0.999f);
  EXPECT_FALSE(cd->IsEnabled());
  cd->SetValue(1);
  EXPECT_EQ(Logged("cd:Enabled"), 1);
  cd->Update(0.1f);
  EXPECT_EQ(cd->GetState(), GUI::cCooldown::kNormal);

  // Without auto_enabling the flag stays as it is, and a disabled indicator still fills.
  std::unique_ptr<cObject> manual = Make(Indicator(R"(auto_enabling="false" enabled="false")"));
  Cd(manual)->SetValue(0.5f);
  Cd(manual)->SetValue(1);
  EXPECT_FALSE(manual->IsEnabled());
  EXPECT_EQ(Logged("cd:Enabled"), 1) << "no new event";
  Cd(manual)->SetValue(0.5f);
  Cd(manual)->Update(0.1f);
  EXPECT_EQ(Cd(manual)->GetState(), GUI::cCooldown::kDisabled);
  RO50::NullRenderer::ClearDraws();
  manual->Draw();
  ASSERT_GE(Sprites().size(), 2u);
  // Half of 100 is 50, and the cut takes one pixel more, so the right edge is 51.
  EXPECT_EQ(Sprites()[0].srcRect, TRect(0, 0, 51, 20)) << "cut by the value";
}

TEST_F(Cooldowns, NumberTextCountsFromMinToMax) {
  const std::string value =
      R"(<object name="value"><graphics type="text" font="sans" size="12" width="80"
          height="20"/></object>)";
  // The shown number is min + value * (max - min): 0.25 of 30 is 7.5, which %d shows as 7, and 10
  // + 0.25 * 10 gives 12.5. In the third row the maximum lies below the minimum and is raised to
  // 30, so the text is 30 at half value too.
  struct stCase {
    const char* attributes;
    float value;
    const char* shown;
    int min, max;
  } cases[] = {
      {R"(format_string="%d" max_value="30")", 0.5f, "15", 0, 30},
      {R"(format_string="%d / %d" max_value="30")", 0.25f, "7 / 30", 0, 30},
      {R"(format_string="%d" min_value="30" max_value="0")", 0.5f, "30", 30, 30},
      {R"(format_string="%.1f s" min_value="10" max_value="20")", 0.25f, "12.5 s", 10, 20},
  };
  for (const stCase& c : cases) {
    std::unique_ptr<cObject> o = Make(Indicator(c.attributes, value));
    GUI::cCooldown* cd = Cd(o);
    EXPECT_EQ(cd->GetMinValue(), c.min) << c.attributes;
    EXPECT_EQ(cd->GetMaxValue(), c.max) << c.attributes;
    ASSERT_NE(cd->GetValueText(), nullptr) << c.attributes;
    cd->SetValue(c.value);
    cd->Update(0.1f);
    EXPECT_EQ(cd->GetValueText()->GetTextGraphic()->GetText(), c.shown) << c.attributes;
  }
}

TEST_F(Cooldowns, NumberTextThatAppearsByCharacterStillAppears) {
  // Setting the same number every frame must not restart the appearance each time.
  std::unique_ptr<cObject> o = Make(Indicator(
      R"(format_string="%d of %d" max_value="30")",
      R"(<object name="value"><graphics type="text" font="sans" size="12" width="120"
          height="20" appear_char_time="0.05"/></object>)"));
  GUI::cCooldown* cd = Cd(o);
  cd->SetValue(0.5f);
  // At 0.05 s a character, the eight characters of "15 of 30" need 0.4 s, and 50 frames give 1 s.
  // If every frame started the appearance anew, 0.02 s would never be enough for the first
  // character.
  for (int frame = 0; frame < 50; ++frame) o->Update(0.02f);  // frames shorter than a character
  cGraphics* text = cd->GetValueText();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetShownCharacters(), text->GetTotalCharacters());
  EXPECT_EQ(text->GetTextGraphic()->GetText(), "15 of 30");
}

TEST_F(Cooldowns, LooksFollowThePointerOnlyWhileEnabled) {
  std::unique_ptr<cObject> o = Make(Indicator(""));
  GUI::cCooldown* cd = Cd(o);
  struct stStep {
    int event;
    int state;
  } steps[] = {{OnMouseEnter, 1}, {OnMouseDown, 2}, {OnMouseUp, 1}, {OnMouseLeave, 0}};
  // The steps follow on from each other on one object. The state number is also the index of the
  // look that shows, so in state 0 looks 1 to 3 are all hidden.
  for (const stStep& s : steps) {
    cd->OnEvent(s.event, false);
    cd->Update(0.01f);
    EXPECT_EQ(cd->GetState(), s.state) << s.event;
    for (size_t i = 1; i < 4; ++i)
      EXPECT_EQ(cd->GetGraphics(i)->IsVisible(), int(i) == s.state) << s.event << " look " << i;
  }
  // The host now names the indicator as the pressed object, so an entering pointer leads to the
  // pressed look and not to hover. The state is read without an Update in between.
  PlainSceneHost().pressed = cd;
  cd->OnEvent(OnMouseEnter, false);
  EXPECT_EQ(cd->GetState(), GUI::cCooldown::kPressed) << "back over it while pressed";
}

TEST_F(Cooldowns, DrawCutsTheReadyAndWaitingPictures) {
  // At 0.25 the cut is at 25 of 100 across, or at 5 of 20 down with halign off. The filled part
  // goes one pixel past the cut, so the two parts overlap by that pixel. The waiting part is
  // shifted by the same 25 or 5 so that it stays where it was in the whole picture.
  struct stCase {
    const char* attributes;
    TRect filled, unfilled;
    float shiftX, shiftY;
  } cases[] = {
      {"", TRect(0, 0, 26, 20), TRect(25, 0, 100, 20), 25, 0},
      {R"(halign="false")", TRect(0, 0, 100, 6), TRect(0, 5, 100, 20), 0, 5},
  };
  for (const stCase& c : cases) {
    std::unique_ptr<cObject> o =
        Make(Indicator(c.attributes, R"(<graphics name="extra" source="look_40x20.png"/>)"));
    o->SetPosition({200, 100});
    Cd(o)->SetValue(0.25f);
    Cd(o)->Update(0.01f);
    RO50::NullRenderer::ClearDraws();
    o->Draw();
    const std::vector<TDrawRecord> sprites = Sprites();
    // The three are the cut ready picture, the cut waiting picture and the extra one.
    ASSERT_EQ(sprites.size(), 3u) << c.attributes << ": no hover or pressed look below 1";
    EXPECT_EQ(sprites[0].srcRect, c.filled) << c.attributes;
    EXPECT_FLOAT_EQ(sprites[0].matrix.m[2][0], 200) << c.attributes;
    EXPECT_EQ(sprites[1].srcRect, c.unfilled) << c.attributes;
    EXPECT_FLOAT_EQ(sprites[1].matrix.m[2][0], 200 + c.shiftX) << c.attributes;
    EXPECT_FLOAT_EQ(sprites[1].matrix.m[2][1], 100 + c.shiftY) << c.attributes;
    EXPECT_EQ(sprites[2].srcRect, TRect(0, 0, 40, 20)) << c.attributes << ": drawn whole";
  }

  // Full: a plain object's draw of the visible graphics.
  std::unique_ptr<cObject> full = Make(Indicator(""));
  // No value is set, since a new indicator starts full. The Update comes first so that the looks
  // have their visibility before the draw.
  Cd(full)->Update(0.01f);
  RO50::NullRenderer::ClearDraws();
  full->Draw();
  ASSERT_EQ(Sprites().size(), 1u) << "graphics 0; the looks 1 to 3 are hidden";
  EXPECT_EQ(Sprites()[0].srcRect, TRect(0, 0, 100, 20));

  // Nothing at opacity 0.
  std::unique_ptr<cObject> hidden = Make(Indicator(""));
  hidden->SetOpacity(0);
  // At half value both pictures would be cut and drawn, so an empty list can only come from the
  // opacity.
  Cd(hidden)->SetValue(0.5f);
  RO50::NullRenderer::ClearDraws();
  hidden->Draw();
  EXPECT_TRUE(RO50::NullRenderer::Draws().empty());
}

TEST_F(Cooldowns, TextPieceIsDrawnWholeInsideAClipRectangle) {
  // With extended graphics the second pass cuts graphics 4 by graphics 0's rectangle: as a
  // text it is drawn whole, clipped to the filled part in window pixels.
  std::unique_ptr<cObject> o = Make(Indicator(
      R"(extended_graphics="true")",
      R"(<graphics name="count" type="text" font="sans" size="14" width="100" height="20"
          text="MMMMMMMMMM"/>)"));
  o->SetPosition({200, 100});
  Cd(o)->SetValue(0.25f);
  o->Update(0.01f);  // renders the text's texture
  RO50::TRenderer* renderer = RO50::TRenderer::GetInstance();
  // Kept for two uses: to see that Draw restores the clip, and to tell the clipped records from
  // the others.
  const TRect before = renderer->GetClippingRectangle();
  RO50::NullRenderer::ClearDraws();
  o->Draw();
  EXPECT_EQ(renderer->GetClippingRectangle(), before) << "popped again";
  // Without this the loop would pass even if nothing had been drawn under a clip.
  bool clipped = false;
  for (const TDrawRecord& d : RO50::NullRenderer::Draws()) {
    if (d.clip == before) continue;
    clipped = true;
    // A quarter of 100 plus the extra pixel is 26, so the filled part at (200, 100) reaches x 226
    // and y 120.
    EXPECT_EQ(d.clip, before.Intersect(TRect(200, 100, 226, 120)));
  }
  EXPECT_TRUE(clipped) << "the text drew inside the filled part";
}

TEST_F(Cooldowns, CopyCooldownTakesTheShownValueNotTheSettings) {
  std::unique_ptr<cObject> a = Make(Indicator(R"(change_speed="2" halign="false")"));
  std::unique_ptr<cObject> b = Make(R"(<object type="cooldown" name="copy"/>)");
  Cd(a)->SetValue(0);
  // At speed 2 the value falls by 2 * 0.25 = 0.5, so it is halfway while the target is already 0.
  // That lets the checks below tell the two apart.
  Cd(a)->Update(0.25f);
  Cd(b)->CopyCooldown(*Cd(a));
  EXPECT_FLOAT_EQ(Cd(b)->GetValue(), 0.5f);
  EXPECT_FLOAT_EQ(Cd(b)->GetTarget(), 1) << "the target stays its own";
  RO50::NullRenderer::ClearDraws();
  // The copy has no graphics in its own XML, so what it draws comes from the indicator it copied.
  b->Draw();
  ASSERT_GE(Sprites().size(), 1u);
  // Half of the height of 20 is 10, plus the one extra pixel makes 11.
  EXPECT_EQ(Sprites()[0].srcRect, TRect(0, 0, 100, 11)) << "fills from the top, as copied";
}

}  // namespace
