/*
 * Exercises the spinner, a dial turned by moving the pointer around its centre. Angles count
 * clockwise from straight up, and a press fixes the reference from which later frames measure the
 * turn. The tests follow that turn through limits, whole steps and markers, and on through links
 * to other spinners and to routes, where a degree becomes a distance. Most of them press, call
 * TurnTo for one frame per angle, and compare the rotations and the order of the logged events.
 * How links find their objects by name is checked as well.
 */
#include "widgets/spinner.h"

#include <gtest/gtest.h>

#include <cmath>

#include "scene/scene_services.h"
#include "widgets/route.h"
#include "widgets_test_support.h"

namespace {

// Spinners stand at (200, 200) with their pivot there; the pointer is put at 1000 pixels
// from it, so whole pixels give angles to a few hundredths of a degree.
constexpr int kCx = 200, kCy = 200;

std::string Spinner(const std::string& name, const std::string& attributes,
                    const std::string& inside = "") {
  // The position is written out here and has to match kCx and kCy; if only one of them changes,
  // the pointer angles no longer refer to the dial's centre.
  return R"(<object type="spinner" name=")" + name + "\" " + attributes + R"(>
      <transform><position x="200" y="200"/></transform>
      )" + inside + R"(
      <event type="OnSliderMoves"><action type="Moves"/></event>
      <event type="OnMarker"><action type="Marker"/></event>
      <event type="OnMarkerEnter"><action type="Enter"/></event>
      <event type="OnMarkerLeave"><action type="Leave"/></event>
      <event type="OnMouseLeave"><action type="MouseLeave"/></event>
    </object>)";
}

// Logs with each handler which of the flags "$0" and "$1" are up.
class cSpinnerFlagScript : public cTestEventScript {
 public:
  // The flags are read before the handler runs and are added to its entry afterwards, so
  // "dial:Leave $0" tells which marker was left.
  bool ExecuteActions(cObject* object, const std::vector<cScriptAction*>& actions,
                      int type) override {
    std::string up;
    for (const char* f : {"$0", "$1"})
      if (SceneHost().GetFlag(f)) up += std::string(" ") + f;
    const bool ok = cTestEventScript::ExecuteActions(object, actions, type);
    if (!log.empty()) log.back() += up;
    return ok;
  }
};

class Spinners : public cWidgetTest {
 protected:
  // The events go to flags from here on, so the tests read flags.log.
  void SetUp() override {
    cWidgetTest::SetUp();
    SetEventScript(&flags);
  }
  static GUI::cSpinner* S(cObject* o) { return dynamic_cast<GUI::cSpinner*>(o); }
  static GUI::cSpinner* S(const std::unique_ptr<cObject>& o) { return S(o.get()); }
  static GUI::cSpinner* S(cObject* root, const char* name) { return S(root->FindChild(name, true)); }
  // Screen y grows downwards, so the cosine is subtracted: 0 degrees is straight above the centre
  // and 90 is right of it, at (1200, 200). Rounding moves the point by at most half a pixel each
  // way, about 0.04 degrees at this distance, which is why most rotations are compared with a
  // tolerance of 0.05.
  void PointAt(float degrees) {
    const float r = degrees / 57.29577951308232f;
    SetPointer(kCx + int(std::lround(1000 * std::sin(r))), kCy - int(std::lround(1000 * std::cos(r))));
  }
  // Pointer to the angle, then one frame.
  void TurnTo(cObject* frameRoot, float degrees) {
    PointAt(degrees);
    frameRoot->Update(0.016f);
  }
  // Hands over the entries so far and leaves the log empty, so each check sees only what happened
  // since the one before.
  std::vector<std::string> TakeLog() {
    std::vector<std::string> out;
    out.swap(flags.log);
    return out;
  }
  cSpinnerFlagScript flags;
};

TEST_F(Spinners, AngleArithmetic) {
  // With the minimum above the maximum the allowed arc runs from 300 through 0 to 60. An angle
  // outside goes to the nearer limit: 100 is 40 past 60, and 250 is 50 short of 300. 180 is 120
  // from both and takes the minimum. Angles are normalised first, so -30 counts as 330 and 420 as
  // 60.
  std::unique_ptr<cObject> o = Make(Spinner("dial", R"(min_angle="300" max_angle="60")"));
  GUI::cSpinner* s = S(o);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->GetKind(), 9);
  struct stClamp {
    float in, out;
  } clamps[] = {{100, 60}, {250, 300}, {180, 300}, {330, 330}, {30, 30}, {-30, 330}, {420, 60}};
  for (const stClamp& c : clamps)
    EXPECT_FLOAT_EQ(GUI::cSpinner::ClampToLimits(c.in, *s), c.out) << c.in;
  // The default limits keep every angle, normalised.
  std::unique_ptr<cObject> plain = Make(Spinner("plain", ""));
  EXPECT_FLOAT_EQ(GUI::cSpinner::ClampToLimits(-90, *S(plain)), 270);
  EXPECT_FLOAT_EQ(GUI::cSpinner::ClampToLimits(359, *S(plain)), 359);

  // The difference is taken the short way round, with its sign: from 350 to 10 is +20, not -340.
  struct stDelta {
    float a, b, d;
  } deltas[] = {{10, 350, 20}, {350, 10, -20}, {90, 0, 90}, {0, 90, -90}, {45, 45, 0}};
  for (const stDelta& c : deltas)
    EXPECT_FLOAT_EQ(GUI::cSpinner::SignedAngleDelta(c.a, c.b), c.d) << c.a << " from " << c.b;

  // A wrapping dial reports the angle normalised, so 720 reads 0; without wrap it is held between
  // 0 and 360, so 370 reads 360 and -5 reads 0.
  struct stAngle {
    const char* attributes;
    float rotation, angle;
  } angles[] = {{"", -30, 330}, {"", 720, 0}, {"", 365, 5},
                {R"(wrap="false")", 370, 360}, {R"(wrap="false")", -5, 0}};
  for (const stAngle& c : angles) {
    std::unique_ptr<cObject> a = Make(Spinner("a", c.attributes));
    a->SetRotation(c.rotation);
    EXPECT_FLOAT_EQ(S(a)->GetAngle(), c.angle) << c.attributes << " " << c.rotation;
  }
}

TEST_F(Spinners, MarkersLoadAndMatchAcrossZero) {
  std::unique_ptr<cObject> o = Make(Spinner(
      "dial", R"(snap="5" marker_position="-90")",
      R"(<markers><marker pos="358"/><marker pos="100"/></markers>)"));
  GUI::cSpinner* s = S(o);
  EXPECT_EQ(s->GetMarkers(), (std::vector<float>{358, 100, 270})) << "marker_position last";
  // With a snap of 5 the marker at 358 reaches from 353 across zero to 3, both included; 4 and 352
  // are 6 away and match nothing. marker_position -90 was normalised to 270, so 268 finds index 2.
  struct stCase {
    float rotation;
    int marker;
  } cases[] = {{1, 0}, {355, 0}, {3, 0}, {4, -1}, {7, -1}, {352, -1},
               {96, 1}, {105, 1}, {106, -1}, {268, 2}};
  for (const stCase& c : cases) {
    s->SetRotation(c.rotation);
    EXPECT_EQ(s->FindMarker(), c.marker) << c.rotation;
  }
  // No attributes: one marker at 0, matched exactly.
  std::unique_ptr<cObject> plain = Make(Spinner("plain", ""));
  EXPECT_EQ(S(plain)->GetMarkers(), std::vector<float>{0});
  // The marker the dial starts on is noted at load, without an event. A first turn can therefore
  // raise a leave for it.
  EXPECT_EQ(S(plain)->GetCurrentMarker(), 0) << "starts on it";
}

TEST_F(Spinners, DefaultSpinnerLeavesAndReentersMarkerZero) {
  std::unique_ptr<cObject> o = Make(Spinner("dial", ""));
  GUI::cSpinner* s = S(o);
  EXPECT_TRUE(TakeLog().empty()) << "starting on a marker is silent";
  PointAt(0);
  s->OnEvent(OnMouseDown, false);
  TurnTo(s, 10);
  EXPECT_NEAR(s->GetRotation(), 10, 0.05);
  // Without a snap 10 degrees is off the marker at once. The move is reported before the leave,
  // and "$0" is up only for the leave.
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"dial:Moves", "dial:Leave $0"}));
  TurnTo(s, 20);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"dial:Moves"})) << "leaves once";
  // At 0 degrees the point lies exactly above the centre with no rounding, so the dial really gets
  // back to 0. The exact match needs that.
  TurnTo(s, 0);
  EXPECT_FLOAT_EQ(s->GetAngle(), 0);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"dial:Moves", "dial:Enter $0"}));
  s->OnEvent(OnMouseUp, false);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"dial:Marker $0"})) << "the release repeats it";
  EXPECT_FALSE(SceneHost().GetFlag("$0"));
}

TEST_F(Spinners, MarkerToMarkerIsOnMarker) {
  std::unique_ptr<cObject> o = Make(
      Spinner("dial", R"(snap="5" marker_position="40")", R"(<markers><marker pos="20"/></markers>)"));
  GUI::cSpinner* s = S(o);
  PointAt(0);
  s->OnEvent(OnMouseDown, false);
  TurnTo(s, 20);
  TurnTo(s, 38);
  // The markers element comes first, so 20 is marker 0 and marker_position 40 is marker 1. 38 is
  // within 5 of 40, and the jump from one zone straight into the other gives a single OnMarker,
  // with neither a leave nor an enter.
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"dial:Moves", "dial:Enter $0", "dial:Moves",
                                                 "dial:Marker $1"}));
  EXPECT_EQ(s->GetCurrentMarker(), 1);
}

TEST_F(Spinners, DragFollowsThePointerFromTheGrab) {
  // The grab keeps the difference between the dial and the pointer.
  std::unique_ptr<cObject> o = Make(Spinner("dial", ""));
  GUI::cSpinner* s = S(o);
  s->SetRotation(100);
  PointAt(30);
  s->OnEvent(OnMouseDown, false);
  EXPECT_EQ(s->GetCentre(), RO50::TVec2(kCx, kCy));
  // The grab at 30 with the dial at 100 keeps a difference of 70, so the pointer at 60 gives 130
  // and at 40 gives 110.
  TurnTo(s, 60);
  EXPECT_NEAR(s->GetRotation(), 130, 0.05);
  EXPECT_EQ(s->GetDirection(), 1);
  TurnTo(s, 40);
  EXPECT_NEAR(s->GetRotation(), 110, 0.05);
  EXPECT_EQ(s->GetDirection(), -1);
  // The pointer leaving the dial does not end the drag; the release does.
  flags.log.clear();
  s->OnEvent(OnMouseLeave, false);
  // The dial has an OnMouseLeave handler, so the empty log shows that the event is held back while
  // dragging.
  EXPECT_TRUE(flags.log.empty());
  EXPECT_TRUE(s->IsDragging());
  s->OnEvent(OnMouseUp, false);
  EXPECT_FALSE(s->IsDragging());
  TurnTo(s, 90);
  EXPECT_NEAR(s->GetRotation(), 110, 0.05);
  // Disabled during a drag: it raises OnMouseLeave and lets go.
  PointAt(90);
  s->OnEvent(OnMouseDown, false);
  flags.log.clear();
  s->SetEnabled(false, false);
  s->OnEvent(OnDisabled, false);
  EXPECT_FALSE(s->IsDragging());
  EXPECT_EQ(std::count(flags.log.begin(), flags.log.end(), "dial:MouseLeave"), 1);
}

TEST_F(Spinners, RotationPivotIsAScreenPoint) {
  std::unique_ptr<cObject> o = Make(Spinner("dial", R"(rotation_pivot_x="500" rotation_pivot_y="100")"));
  GUI::cSpinner* s = S(o);
  SetPointer(500, 0);  // straight up from (500, 100)
  s->OnEvent(OnMouseDown, false);
  // The pivot given in the XML replaces the dial's own position as the centre, so these pointer
  // places are set directly; PointAt measures from (200, 200).
  EXPECT_EQ(s->GetCentre(), RO50::TVec2(500, 100));
  SetPointer(600, 100);  // right of it: dy = 0 reads 90
  s->Update(0.016f);
  EXPECT_FLOAT_EQ(s->GetRotation(), 90);
}

TEST_F(Spinners, ParentClippingPassesOnlyTheTurnWithinLimits) {
  std::unique_ptr<cObject> o = Make(
      R"(<object name="root">)" +
      Spinner("dial", R"(min_angle="0" max_angle="90")", R"(<linked_spinners>
          <link name="a" rotation_factor="1" parent_clipping="true"/>
          <link name="b" rotation_factor="2" parent_clipping="true"/>
          <link name="c" rotation_factor="1"/></linked_spinners>)") +
      Spinner("a", "") + Spinner("b", "") + Spinner("c", "") + "</object>");
  GUI::cSpinner* dial = S(o.get(), "dial");
  dial->SetRotation(80);
  PointAt(80);
  dial->OnEvent(OnMouseDown, false);
  TurnTo(dial, 100);  // 20 asked, 10 within the limit
  // Clipped links get the 10 degrees the dial really turned, times their factor: 10 for "a" and 20
  // for "b". The unclipped one gets the 20 the pointer asked for. The tolerance for "b" is doubled
  // because its factor doubles the pixel error too.
  EXPECT_NEAR(dial->GetRotation(), 90, 0.05);
  EXPECT_NEAR(S(o.get(), "a")->GetRotation(), 10, 0.05);
  EXPECT_NEAR(S(o.get(), "b")->GetRotation(), 20, 0.1);
  EXPECT_NEAR(S(o.get(), "c")->GetRotation(), 20, 0.05) << "unclipped";
  TurnTo(dial, 110);  // at the limit: nothing for the clipped links
  // The dial stands at its limit, but the pointer turned 10 more, and only the unclipped link adds
  // them: 20 + 10 = 30.
  EXPECT_NEAR(S(o.get(), "a")->GetRotation(), 10, 0.05);
  EXPECT_NEAR(S(o.get(), "c")->GetRotation(), 30, 0.05);
}

TEST_F(Spinners, AngleStepTurnsInWholeSteps) {
  std::unique_ptr<cObject> o = Make(Spinner("dial", R"(angle_step="15")"));
  GUI::cSpinner* s = S(o);
  PointAt(0);
  s->OnEvent(OnMouseDown, false);
  TurnTo(s, 10);
  // The reference stays at 0 when no step is made, so the next 10 degrees add up to 20 and give
  // one step. That step moves the reference to the pointer's 20.
  EXPECT_FLOAT_EQ(s->GetRotation(), 0) << "less than a step";
  TurnTo(s, 20);
  EXPECT_FLOAT_EQ(s->GetRotation(), 15) << "the other 5 are lost";
  TurnTo(s, 30);
  EXPECT_FLOAT_EQ(s->GetRotation(), 15) << "10 from the new reference";
  TurnTo(s, 50);
  // From 20 to 50 is 30 on paper, but with pixels rounded the turn comes out near 29.996, so it
  // holds only one whole step. Another radius or rounding in PointAt could make it two.
  EXPECT_FLOAT_EQ(s->GetRotation(), 30);
  TurnTo(s, 10);
  EXPECT_FLOAT_EQ(s->GetRotation(), 0) << "40 back is two steps";
}

TEST_F(Spinners, AngleStepZeroMovesEveryFrame) {
  std::unique_ptr<cObject> o = Make(Spinner("dial", R"(angle_step="0")"));
  GUI::cSpinner* s = S(o);
  PointAt(45);
  s->OnEvent(OnMouseDown, false);
  flags.log.clear();
  // A threshold of 0 is met even by a turn of 0, so each frame raises the event.
  for (int i = 0; i < 3; ++i) s->Update(0.016f);
  EXPECT_EQ(std::count(flags.log.begin(), flags.log.end(), "dial:Moves"), 3);
  EXPECT_FLOAT_EQ(s->GetRotation(), 0) << "the pointer stood still";
}

TEST_F(Spinners, BoundsWithoutWrap) {
  struct stCase {
    const char* attributes;
    float to, rotation;
  } cases[] = {
      {R"(wrap="false")", -40, 0},                      // held at 0
      {R"(wrap="false" angle_range="60")", 50, 30},     // half the range
      {R"(min_angle="300" max_angle="60")", 100, 60},   // the nearer limit
      {R"(min_angle="300" max_angle="60")", -170, 300},
  };
  for (const stCase& c : cases) {
    std::unique_ptr<cObject> o = Make(Spinner("dial", c.attributes));
    GUI::cSpinner* s = S(o);
    PointAt(0);
    s->OnEvent(OnMouseDown, false);
    // The pointer goes on in turns of 10 degrees, as in a real drag, so the dial reaches its bound
    // and is then pushed against it for several frames. The loop stops short of the goal, and the
    // call after it makes the last turn.
    for (float a = 0; std::abs(a) < std::abs(c.to); a += c.to > 0 ? 10 : -10) TurnTo(s, a);
    TurnTo(s, c.to);
    EXPECT_NEAR(s->GetRotation(), c.rotation, 0.05) << c.attributes << " " << c.to;
  }
}

TEST_F(Spinners, AutoTrackFollowsWithoutAPress) {
  PointAt(90);
  std::unique_ptr<cObject> o = Make(Spinner("dial", R"(auto_track="true")"));
  GUI::cSpinner* s = S(o);
  // No press set a reference, so the dial takes the pointer's angle itself: 120, not the 30 turned
  // since the pointer stood at 90.
  TurnTo(s, 120);
  EXPECT_NEAR(s->GetRotation(), 120, 0.05) << "it points where the pointer is";
  s->SetEnabled(false, false);
  TurnTo(s, 200);
  EXPECT_NEAR(s->GetRotation(), 120, 0.05) << "not while disabled";
  // Enabling snaps it to the pointer.
  s->SetEnabled(true, false);
  // The pointer was moved to 200 while the dial was disabled. The event alone has to turn it
  // there, before another frame runs.
  s->OnEvent(OnEnabled, false);
  EXPECT_NEAR(s->GetRotation(), 200, 0.05);
}

TEST_F(Spinners, LinksTurnSpinnersAndMoveRoutes) {
  std::unique_ptr<cObject> o = Make(
      R"(<object name="root">)" +
      Spinner("dial", "", R"(<linked_spinners>
          <link name="still"/>
          <link name="small" rotation_factor="-0.5" child_clipping="true"/>
          <link name="bead" rotation_factor="1" is_route="true"/>
          <link name=""/><link name="nowhere" rotation_factor="1"/>
          <link name="plain" rotation_factor="1"/>
          <link name="small" rotation_factor="1" is_route="true"/>
        </linked_spinners>)") +
      Spinner("still", "") + Spinner("small", R"(min_angle="300" max_angle="60")") +
      R"(<object type="route" name="bead"><settings><point x="360" y="0"/></settings>
           <event type="OnSliderMoves"><action type="BeadMoves"/></event></object>
         <object name="plain"/></object>)");
  GUI::cSpinner* dial = S(o.get(), "dial");
  auto* bead = dynamic_cast<cRouteObject*>(o->FindChild("bead", true));
  ASSERT_NE(bead, nullptr);
  // Links that name nothing usable stay in the list with a null object; only the one with the
  // empty name is left out. That sets the indices below: "nowhere" is 3, "plain" 4 and the second
  // "small" 5, which is a spinner where a route is asked for.
  EXPECT_EQ(dial->GetLinks().size(), 6u) << "the empty name is dropped";
  EXPECT_TRUE(bead->IsSpinnerDriven());
  EXPECT_EQ(dial->GetLinks()[3].object, nullptr);
  EXPECT_EQ(dial->GetLinks()[4].object, nullptr) << "no spinner";
  EXPECT_EQ(dial->GetLinks()[5].object, nullptr) << "no route";

  PointAt(0);
  dial->OnEvent(OnMouseDown, false);
  flags.log.clear();
  TurnTo(dial, 30);
  // A link without a factor does not turn its spinner but still makes it raise OnSliderMoves.
  EXPECT_FLOAT_EQ(S(o.get(), "still")->GetRotation(), 0);
  EXPECT_EQ(std::count(flags.log.begin(), flags.log.end(), "still:Moves"), 1);
  EXPECT_EQ(std::count(flags.log.begin(), flags.log.end(), "bead:BeadMoves"), 1);
  // 30 * -0.5 = -15, which reads 345 and lies within 300 to 60.
  EXPECT_NEAR(S(o.get(), "small")->GetRotation(), 345, 0.05);
  // With a factor of 1 a degree is a pixel, so 30 of the 360 px are walked.
  EXPECT_NEAR(bead->GetValue(), 30.0f / 360, 1e-3);
  EXPECT_EQ(o->FindChild("plain", true)->GetRotation(), 0);
  // A full turn takes the route to its end; the small dial stops at its limit.
  for (int a = 60; a <= 450; a += 30) TurnTo(dial, float(a));
  EXPECT_FLOAT_EQ(bead->GetValue(), 1);
  EXPECT_FLOAT_EQ(bead->GetPosition().x, 360);
  EXPECT_FLOAT_EQ(S(o.get(), "small")->GetRotation(), 300);
  // Turning back brings it from the end at once.
  TurnTo(dial, 60);
  // The pointer stood at 450, the same direction as 90, so turning to 60 is 30 back. The 90
  // degrees turned beyond the route's end were not kept: it goes from 360 to 330 px at once.
  EXPECT_NEAR(bead->GetValue(), 330.0f / 360, 1e-3);
}

TEST_F(Spinners, LinksResolveInTheSpinnersOwnTree) {
  // The current location has a "small" of its own; the spinner loads ahead of its location
  // (preload) and ahead of the dial it links.
  std::unique_ptr<cObject> current = Make(R"(<object name="hall">)" + Spinner("small", "") +
                                          "</object>");
  // The host holds a plain pointer to this tree, so it is set back to null at the end of the test,
  // before the tree is destroyed.
  PlainSceneHost().locationRoot = current.get();
  std::unique_ptr<cObject> study = Make(
      R"(<object name="study">)" +
      Spinner("dial", R"(preload="true")", R"(<linked_spinners>
          <link name="small" rotation_factor="1"/></linked_spinners>)") +
      Spinner("small", "") + "</object>");
  GUI::cSpinner* dial = S(study.get(), "dial");
  PointAt(0);
  dial->OnEvent(OnMouseDown, false);
  TurnTo(dial, 40);
  // Both trees have a "small". The dial's own comes first, so the one in the current location must
  // not move.
  EXPECT_NEAR(S(study.get(), "small")->GetRotation(), 40, 0.05);
  EXPECT_FLOAT_EQ(S(current.get(), "small")->GetRotation(), 0);
  dial->OnEvent(OnMouseUp, false);
  // A name its own tree does not have is found in the current location when it is grabbed.
  std::unique_ptr<cObject> gui = Make(R"(<object name="gui">)" +
                                      Spinner("knob", "", R"(<linked_spinners>
          <link name="small" rotation_factor="1"/></linked_spinners>)") + "</object>");
  GUI::cSpinner* knob = S(gui.get(), "knob");
  // At load the name is found neither in the knob's own tree nor elsewhere, so the link stays
  // empty. The press looks again and takes the object from the current location.
  EXPECT_EQ(knob->GetLinks()[0].object, nullptr);
  PointAt(0);
  knob->OnEvent(OnMouseDown, false);
  EXPECT_EQ(knob->GetLinks()[0].object, current->FindChild("small", true));
  PlainSceneHost().locationRoot = nullptr;
}

TEST_F(Spinners, RouteLinksGetThePressFirst) {
  std::unique_ptr<cObject> o = Make(
      R"(<object name="root">)" +
      Spinner("dial", "", R"(<linked_spinners>
          <link name="bead" rotation_factor="1" is_route="true"/></linked_spinners>)") +
      R"(<object type="route" name="bead"><settings><point x="360" y="0"/></settings>
           <event type="OnMouseDown"><action type="Down"/></event>
           <event type="OnMouseUp"><action type="Up"/></event>
           <event type="OnSliderMoves"><action type="BeadMoves"/></event></object></object>)");
  GUI::cSpinner* dial = S(o.get(), "dial");
  PointAt(0);
  dial->OnEvent(OnMouseDown, false);
  TurnTo(dial, 10);
  dial->OnEvent(OnMouseUp, false);
  // Within the frame the linked route moves and raises its event before the dial reports its own
  // move and the leave. The release adds only the route's Up: at 10 degrees the dial is on no
  // marker, so there is no OnMarker.
  EXPECT_EQ(flags.log, (std::vector<std::string>{"bead:Down", "bead:Down", "bead:BeadMoves",
                                                 "dial:Moves", "dial:Leave $0", "bead:Up"}));
}

}  // namespace
