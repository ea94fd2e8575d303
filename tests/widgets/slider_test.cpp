/*
 * Exercises the slider: how a pointer coordinate becomes a percent, how the marker and the cut
 * fills follow it, and which events a drag or a release raises. Most tests build a slider from
 * XML, place the pointer, send a mouse event and run Update, as a press takes effect in the
 * following frame. Three quantities have to be told apart: the target asked for, the percent
 * shown, and the place of the marker, which may lag behind when a speed limit is set.
 */
#include "widgets/slider.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/framework/null_renderer.h"
#include "platform/framework/text_graphic.h"
#include "scene/graphics.h"
#include "scene/scene_services.h"
#include "widgets/static_text.h"
#include "widgets_test_support.h"

using RO50::TRect;

namespace {

// The slider stands at (100, 50): pointer x = 100 + the coordinate along its track.
constexpr int kX = 100, kY = 50;

// A track from 0 to 200 for a marker 20 wide (unless the attributes give another): the
// marker's centre runs from 10 to 210.
std::string Slider(const std::string& attributes, const std::string& inside = "") {
  // The default range is left out when the caller gives min_position, since XML does not allow an
  // attribute twice. Such a caller has to give max_position as well.
  const std::string range = attributes.find("min_position") == std::string::npos
                                ? R"(min_position="0" max_position="200" )"
                                : "";
  // The order of the graphics matters: the tests reach the two fills by index, as GetGraphics(1)
  // and GetGraphics(2).
  return R"(<object type="slider" name="s" )" + range + attributes + R"(>
      <transform><position x="100" y="50"/></transform>
      <graphics name="track" source="bar_220x10.png"/>
      <graphics name="fill" source="bar_220x10.png"/>
      <graphics name="fill_hover" source="bar_220x10.png"/>
      <graphics name="marker" source="marker_20x20.png"/>
      )" + inside + R"(
      <event type="OnSliderMoves"><action type="Moves"/></event>
      <event type="OnMarker"><action type="Marker"/></event>
      <event type="OnMarkerEnter"><action type="MarkerEnter"/></event>
    </object>)";
}

GUI::cSlider* Sl(const std::unique_ptr<cObject>& o) { return dynamic_cast<GUI::cSlider*>(o.get()); }

// Logs, with each handler's actions, the percent the slider shows at that moment.
class cPercentScript : public cTestEventScript {
 public:
  // The percent line is pushed before the base class logs the action, so for a slider each handler
  // gives a pair: the percent line first, then an entry such as "s:Moves".
  bool ExecuteActions(cObject* object, const std::vector<cScriptAction*>& actions,
                      int type) override {
    if (auto* slider = dynamic_cast<GUI::cSlider*>(object))
      log.push_back("percent " + std::to_string(slider->percent) + ", chosen " +
                    std::to_string(slider->Chosen()));
    return cTestEventScript::ExecuteActions(object, actions, type);
  }
};

class Sliders : public cWidgetTest {
 protected:
  // Compares whole entries, so "s:Marker" does not also count "s:MarkerEnter".
  int Logged(const std::string& entry) const {
    return int(std::count(script.log.begin(), script.log.end(), entry));
  }
  // Presses at the coordinate along the track and holds there for one frame.
  void PressAt(GUI::cSlider* s, float along, bool vertical = false) {
    // The pointer is placed before the press because the press may depend on it. Nothing is
    // released here, so the drag goes on until the test sends OnMouseUp or OnMouseLeave.
    Point(along, vertical);
    s->OnEvent(OnMouseDown, false);
    s->Update(0.016f);
  }
  // The coordinate is cut to whole pixels, and across the track the pointer stays at the slider's
  // origin.
  void Point(float along, bool vertical = false) {
    if (vertical)
      SetPointer(kX, kY + int(along));
    else
      SetPointer(kX + int(along), kY);
  }
};

TEST_F(Sliders, MarkerRangeAndPointerPercent) {
  std::unique_ptr<cObject> o = Make(Slider(""));
  GUI::cSlider* s = Sl(o);
  // Half of the marker's 20 px is added to the track position: 0 + 10 at one end and 200 + 10 at
  // the other. The pointer at 110 then gives (110 - 10) / 200 = 50 percent, and 25 percent puts
  // the centre at 10 + 0.25 * 200 = 60.
  EXPECT_FLOAT_EQ(s->GetMinPosition(), 10) << "the marker's centre at 0 %";
  EXPECT_FLOAT_EQ(s->GetMaxPosition(), 210);
  EXPECT_FLOAT_EQ(s->GetMarkerCoordinate(), 10);
  PressAt(s, 110);
  EXPECT_EQ(s->percent, 50);
  EXPECT_FLOAT_EQ(s->GetMarkerCoordinate(), 110);
  // The fills are cut at the marker.
  EXPECT_EQ(s->GetGraphics(1)->GetSourceRect(), TRect(0, 0, 110, 10));
  EXPECT_EQ(s->GetGraphics(2)->GetSourceRect(), TRect(0, 0, 110, 10));

  struct stCase {
    int set;
    int percent;
    float marker;
  } cases[] = {{150, 100, 210}, {-5, 0, 10}, {25, 25, 60}};
  for (const stCase& c : cases) {
    s->SetPercent(c.set, false);
    EXPECT_EQ(s->percent, c.percent) << c.set;
    EXPECT_EQ(s->target, c.percent) << c.set;
    EXPECT_FLOAT_EQ(s->GetMarkerCoordinate(), c.marker) << c.set;
  }
  // A pointer beyond the ends is held at them.
  PressAt(s, 400);
  EXPECT_EQ(s->percent, 100);
  PressAt(s, -50);
  EXPECT_EQ(s->percent, 0);
}

TEST_F(Sliders, AHiddenSliderKnowsItsGeometry) {
  // A slider in a closed dialog: its pictures' sizes are known at load all the same.
  std::unique_ptr<cObject> o = Make(Slider(R"(visible="false" start_position="50")"));
  GUI::cSlider* s = Sl(o);
  // The slider is not loaded yet, but the range and the marker at 10 + 0.5 * 200 = 110 are already
  // right. The fill is only checked once the slider has been shown and has run a frame.
  EXPECT_FALSE(o->IsLoaded());
  EXPECT_FLOAT_EQ(s->GetMinPosition(), 10);
  EXPECT_FLOAT_EQ(s->GetMaxPosition(), 210);
  EXPECT_FLOAT_EQ(s->GetMarkerCoordinate(), 110);
  o->SetVisible(true, 0, false);
  s->Update(0.016f);
  EXPECT_EQ(s->GetGraphics(1)->GetSourceRect(), TRect(0, 0, 110, 10));
}

TEST_F(Sliders, AZeroRangeGivesZeroPercent) {
  // Both ends of the range fall on the centre 50 + 10 = 60, so working out a percent from a
  // position would divide by zero. The press has to give 0 instead, and a percent set directly has
  // to outlast a frame.
  std::unique_ptr<cObject> o =
      Make(Slider(R"(min_position="50" max_position="50" max_slider_speed="100")"));
  GUI::cSlider* s = Sl(o);
  PressAt(s, 120);
  EXPECT_EQ(s->percent, 0);
  EXPECT_EQ(s->target, 0);
  s->SetPercent(60, false);
  s->OnEvent(OnMouseUp, false);
  s->Update(0.016f);
  EXPECT_EQ(s->percent, 60) << "SetPercent still sets it; the marker stays at the one place";
  EXPECT_FLOAT_EQ(s->GetMarkerCoordinate(), 60);
}

// The expected steps fit 100 percent a second with the fraction dropped: 0.05 s gives 5, and 1/60
// s gives 1.67, cut to 1. From 20 to 80 that takes 12 or 60 frames. Only the slider with a speed
// limit raises OnSliderMoves during the glide.
TEST_F(Sliders, GlideStepsAtLeastOnePercentAFrame) {
  struct stCase {
    const char* attributes;
    float dt;
    int frames;
    int perFrame;
    bool moves;
  } cases[] = {
      {"", 1.0f / 60, 60, 1, false},
      {"", 0.05f, 12, 5, false},
      // The percent is read back from the marker every frame: a whole percent must read
      // back whole, or the glide stalls short of its target.
      {R"(max_slider_speed="100")", 1.0f / 60, 60, 1, true},
  };
  for (const stCase& c : cases) {
    script.log.clear();
    std::unique_ptr<cObject> o = Make(Slider(c.attributes));
    GUI::cSlider* s = Sl(o);
    s->SetPercent(20, false);
    s->SetPercent(80, true);
    EXPECT_EQ(s->percent, 20) << c.attributes << ": only the target";
    for (int f = 1; f <= c.frames; ++f) {
      s->Update(c.dt);
      // An ASSERT stops at the first frame that is off, so a stalled glide names the frame where
      // it happened and does not fail for all the later ones.
      ASSERT_EQ(s->percent, std::min(20 + f * c.perFrame, 80)) << c.attributes << " frame " << f;
    }
    // 80 percent of the 200 units plus the 10 of the first centre.
    EXPECT_FLOAT_EQ(s->GetMarkerCoordinate(), 170) << c.attributes;
    EXPECT_EQ(Logged("s:Moves") > 0, c.moves) << c.attributes;
    s->Update(c.dt);
    EXPECT_EQ(s->percent, 80) << c.attributes << ": stays";
  }
}

TEST_F(Sliders, DragSendsMovesWithTheDirectionFlag) {
  struct stCase {
    bool vertical;
    // What an OnSliderMoves handler sees: the shown percent lags a horizontal drag by a frame,
    // the value the player chose is where the marker stands.
    const char* seen;
  } cases[] = {{false, "percent 0, chosen 50"}, {true, "percent 50, chosen 50"}};
  for (const stCase& c : cases) {
    cPercentScript percents;
    SetEventScript(&percents);
    std::unique_ptr<cObject> o = Make(Slider(c.vertical ? R"(vertical="true")" : ""));
    GUI::cSlider* s = Sl(o);
    PressAt(s, 110, c.vertical);
    ASSERT_GE(percents.log.size(), 2u) << c.vertical;
    // Entry 0 was written at the moment the handler ran, which is the only way to see the percent
    // from inside the event; by the end of the frame it may have changed.
    EXPECT_EQ(percents.log[0], c.seen) << "vertical " << c.vertical;
    EXPECT_EQ(percents.log[1], "s:Moves");
    // The flag's name contains the slider's name. It is up for the move from 10 to 110 and goes
    // down for the one back to 60, which is (60 - 10) / 200 = 25 percent.
    EXPECT_TRUE(PlainSceneHost().flags["$s_increase"]) << c.vertical;
    Point(60, c.vertical);
    s->Update(0.016f);
    EXPECT_FALSE(PlainSceneHost().flags["$s_increase"]) << c.vertical;
    EXPECT_EQ(s->percent, 25) << c.vertical;
    // Holding still sends nothing.
    percents.log.clear();
    s->Update(0.016f);
    EXPECT_TRUE(percents.log.empty()) << c.vertical;
    // The script object lives only for one round of the loop, so the fixture's own is put back
    // before it goes out of scope; otherwise a pointer to a destroyed object would stay installed.
    SetEventScript(&script);
  }
}

TEST_F(Sliders, MaxSpeedLimitsTheMarkerAndThePercentFollowsIt) {
  std::unique_ptr<cObject> o = Make(Slider(R"(max_slider_speed="100")"));
  GUI::cSlider* s = Sl(o);
  PressAt(s, 210);  // 0.016 s at 100 a second: 1.6 units
  EXPECT_NEAR(s->GetMarkerCoordinate(), 11.6f, 1e-4);
  EXPECT_EQ(s->target, 100);
  // The marker has moved 1.6 of 200 units, which is 0.8 percent and is cut to 0, not rounded to 1.
  // The target is already 100, because only the marker is held back by the speed limit.
  EXPECT_EQ(s->percent, 0);
  // 50 frames of 0.04 s allow 200 units and only 198.4 are left, so the marker has to stop exactly
  // at the end.
  for (int f = 0; f < 50; ++f) s->Update(0.04f);  // 2 s more: 200 units
  EXPECT_FLOAT_EQ(s->GetMarkerCoordinate(), 210);
  EXPECT_EQ(s->percent, 100);
}

// With a snap of 3 around 50 the zone runs from 47 to 53, and 47 still belongs to it. A release
// inside it raises OnMarker; the percent jumps to 50 only with force_slider_on_marker, so 48
// without it stays 48.
TEST_F(Sliders, ReleaseWithinSnapOfTheMarkerPosition) {
  struct stCase {
    int at;
    bool force;
    int percent;
    bool marker;
  } cases[] = {{52, true, 50, true}, {54, true, 54, false}, {48, false, 48, true},
               {47, true, 50, true}};
  for (const stCase& c : cases) {
    script.log.clear();
    std::unique_ptr<cObject> o = Make(Slider(std::string(R"(marker_position="50" snap="3" )") +
                                             (c.force ? R"(force_slider_on_marker="true")" : "")));
    GUI::cSlider* s = Sl(o);
    // One percent is 2 units on this track, so 52 percent is the coordinate 10 + 104 = 114.
    PressAt(s, 10 + 2.0f * float(c.at));
    ASSERT_EQ(s->percent, c.at);
    EXPECT_EQ(Logged("s:MarkerEnter"), c.marker ? 1 : 0) << c.at << ": while dragged there";
    s->OnEvent(OnMouseUp, false);
    EXPECT_EQ(s->percent, c.percent) << c.at;
    EXPECT_EQ(Logged("s:Marker"), c.marker ? 1 : 0) << c.at;
    EXPECT_EQ(s->GetState(), GUI::cSlider::kHover);
  }
}

TEST_F(Sliders, MoveLikeDraggedNeedsAPressOnTheMarker) {
  std::unique_ptr<cObject> o = Make(Slider(R"(move_like_dragged="true")"));
  GUI::cSlider* s = Sl(o);
  // The marker covers 0..20 x 0..20 of the slider at 0 %: right and bottom are outside.
  struct stCase {
    int x, y;
    bool drags;
  } cases[] = {{0, 0, true}, {19, 19, true}, {20, 5, false}, {5, 20, false}, {120, 5, false}};
  for (const stCase& c : cases) {
    // Clears the state left by the case before, so that an earlier drag is not taken for the
    // result of this press.
    s->OnEvent(OnMouseLeave, false);
    SetPointer(kX + c.x, kY + c.y);
    s->OnEvent(OnMouseDown, false);
    EXPECT_EQ(s->GetState() == GUI::cSlider::kDragging, c.drags) << c.x << "," << c.y;
  }
  s->OnEvent(OnMouseLeave, false);
  SetPointer(kX + 120, kY + 5);
  s->OnEvent(OnMouseDown, false);
  s->Update(0.016f);
  EXPECT_EQ(s->percent, 0) << "a press on the track does not move the marker";

  // Disabled: no drag at all, and the disabled fill is drawn.
  std::unique_ptr<cObject> off = Make(Slider(R"(enabled="false")",
                                             R"(<graphics name="fill_off" source="bar_220x10.png"/>)"));
  // Being disabled stops the pointer but not SetPercent: the percent becomes 50 and the press at
  // 200 leaves it there.
  Sl(off)->SetPercent(50, false);
  PressAt(Sl(off), 200);
  EXPECT_EQ(Sl(off)->percent, 50);
  // Earlier draws are dropped so that the list holds this Draw only. The disabled fill stands last
  // in the XML but is drawn second, between track and marker, and is cut at the marker's centre
  // like the other fills.
  RO50::NullRenderer::ClearDraws();
  off->Draw();
  const auto sprites = Sprites();
  ASSERT_EQ(sprites.size(), 3u) << "track, disabled fill, marker";
  EXPECT_EQ(sprites[1].srcRect, TRect(0, 0, 110, 10));
}

TEST_F(Sliders, PercentTextUsesAStringIdOrTheFormatItself) {
  const std::string label =
      R"(<object name="label"><graphics name="text" type="text" font="sans" size="12"
          width="80" height="20"/></object>)";
  struct stCase {
    const char* format;
    const char* shown;
  } cases[] = {{"%d", "40"}, {"%d %%", "40 %"}, {"greeting", "Hello $USERNAME$"},
               {"marked", "marked"}};
  // A format that is the id of a known string is replaced by that string: "greeting" shows its
  // text and no number. One such as "%d %%" is used as it stands.
  for (const stCase& c : cases) {
    std::unique_ptr<cObject> o = Make(
        Slider(R"(start_position="40")", std::string(R"(<percent_indicator name="label" format=")") +
                                            c.format + R"("/>)" + label));
    cGraphics* text = o->FindChild("label", true)->FindGraphics("text");
    Sl(o)->UpdatePercentText();
    EXPECT_EQ(text->GetTextGraphic()->GetText(), c.shown) << c.format;
  }
  // A static text shows it too.
  std::unique_ptr<cObject> o = Make(Slider(
      R"(start_position="7")",
      R"(<percent_indicator name="label" format="%d"/><object name="label" type="text">
           <text font="sans" size="12" width="80" height="20"/></object>)"));
  Sl(o)->UpdatePercentText();
  cObject* label2 = o->FindChild("label", true);
  auto* st = dynamic_cast<GUI::cStaticText*>(label2);
  ASSERT_NE(st, nullptr);
  EXPECT_EQ(st->GetTextGraphic()->GetText(), "7");
  // Frames keep it up to date, through the glide too.
  Sl(o)->SetPercent(9, true);
  o->Update(0.01f);
  // 0.01 s gives a step of one percent, so the glide from 7 to 9 takes two frames, and the text
  // has to show the 8 on the way.
  EXPECT_EQ(st->GetTextGraphic()->GetText(), "8");
  o->Update(0.01f);
  EXPECT_EQ(st->GetTextGraphic()->GetText(), "9");
}

}  // namespace
