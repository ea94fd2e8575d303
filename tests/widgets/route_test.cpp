/*
 * Drives route objects, built from XML snippets, along a path of straight segments and checks the
 * value from 0 to 1 that tells how far along it they stand. The tests move a route by setting its
 * value or distance directly, by a mouse press with pointer movement fed through the global input
 * manager, and by the movement another route passes on to it. The handlers write into the
 * fixture's log, together with the marker flags that were up at that moment, so a test can compare
 * both the place reached and the events raised on the way.
 */
#include "widgets/route.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/application.h"
#include "app/input_manager.h"
#include "app/property_bag.h"
#include "platform/framework/text_graphic.h"
#include "scene/scene_services.h"
#include "widgets/static_text.h"
#include "widgets_test_support.h"

using RO50::TVec2;

namespace {

// A route starting at (0, 0): 100 to the right, then 100 down (length 200).
std::string Route(const std::string& name, const std::string& settings,
                  const std::string& inside = "") {
  // The settings text lands inside the settings element, the inside text after it as a direct
  // child of the object. Each handler holds one action, whose type becomes the part after the
  // colon in a log entry such as "bead:Enter".
  return R"(<object type="route" name=")" + name + R"(">
      <transform><position x="0" y="0"/></transform>
      <settings>)" + settings + R"(</settings>)" + inside + R"(
      <event type="OnMarkerEnter"><action type="Enter"/></event>
      <event type="OnMarkerLeave"><action type="Leave"/></event>
      <event type="OnDragged"><action type="Dragged"/></event>
      <event type="OnDraggingStop"><action type="Stop"/></event>
    </object>)";
}
// Together with the start these points give two segments of 100, so a value v stands 200 * v along
// the path: 0.25 is (50, 0) and 0.75 is (100, 50).
const std::string kCorner = R"(<point x="100" y="0"/><point x="100" y="100"/>)";

// Logs with each handler whether the flags "$0" and "$1" are up.
class cFlagScript : public cTestEventScript {
 public:
  // The flags are read before the base class runs the handler and writes its log entry; the suffix
  // then goes on the last entry. A handler run while "$0" is up reads "bead:Enter $0", one with
  // both flags down just "bead:Enter". The check before back() is needed because calling it on an
  // empty vector is undefined.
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

class Routes : public cWidgetTest {
 protected:
  // The base set-up runs first, then this fixture's own script takes over the events, so these
  // tests read flags.log and not the base fixture's log.
  void SetUp() override {
    cWidgetTest::SetUp();
    SetEventScript(&flags);
  }
  // The cast gives null for an object that is not a route and passes a null on, so a test that
  // needs the route fails at its first use.
  static cRouteObject* R(cObject* root, const char* name) {
    return dynamic_cast<cRouteObject*>(root->FindChild(name, true));
  }
  static cRouteObject* R(const std::unique_ptr<cObject>& o) {
    return dynamic_cast<cRouteObject*>(o.get());
  }
  // One frame of a press in which the pointer moves by d.
  static void Drag(cRouteObject* r, TVec2 d, float dt = 0.016f) {
    // The route gets its movement from the difference between the two pointer positions. They are
    // made equal again after the frame, so a later Update does not repeat the movement. The int
    // casts drop fractions, so d should be in whole pixels.
    auto& input = *gApplication->inputManager;
    input.previousPointer = {500, 500};
    input.pointer = {500 + int(d.x), 500 + int(d.y)};
    r->Update(dt);
    input.previousPointer = input.pointer;
  }
  cFlagScript flags;
};

TEST_F(Routes, ThePathIsEvenAlongItsLength) {
  std::unique_ptr<cObject> o = Make(Route("bead", kCorner));
  cRouteObject* r = R(o);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->GetKind(), 12);
  EXPECT_EQ(r->GetPointCount(), 3u) << "the start counts as a point";
  EXPECT_FLOAT_EQ(r->GetPathLength(), 200);
  struct stCase {
    float value, x, y;
  } cases[] = {{0.75f, 100, 50}, {0.5f, 100, 0}, {0.25f, 50, 0}, {1, 100, 100},
               {1.5f, 100, 100}, {-1, 0, 0}, {NAN, 0, 0}};
  // 0.75 of 200 is 150: the first segment takes 100 and the remaining 50 go down the second, which
  // gives (100, 50). Values outside 0 to 1 are held at the ends and NAN ends up at the start. The
  // two range checks would also fail on a stored NAN, since each comparison with it is false.
  for (const stCase& c : cases) {
    r->SetPosition(c.value);
    EXPECT_NEAR(r->GetPosition().x, c.x, 1e-3) << c.value;
    EXPECT_NEAR(r->GetPosition().y, c.y, 1e-3) << c.value;
    EXPECT_GE(r->GetValue(), 0) << c.value;
    EXPECT_LE(r->GetValue(), 1) << c.value;
  }
}

TEST_F(Routes, StartValueIsAClampedPercent) {
  struct stCase {
    const char* value;
    float want;
  } cases[] = {{"150", 1}, {"25", 0.25f}, {"-10", 0}, {"", 0}};
  for (const stCase& c : cases) {
    std::unique_ptr<cObject> o =
        Make(Route("bead", kCorner + std::string("<value>") + c.value + "</value>"));
    EXPECT_FLOAT_EQ(R(o)->GetValue(), c.want) << c.value;
    // On the first segment x equals the distance walked, and on the second it stays at 100. So 25
    // percent gives x = 50, while 100 percent would give 200 and is cut to 100.
    EXPECT_FLOAT_EQ(R(o)->GetPosition().x, std::min(c.want * 200, 100.0f)) << c.value;
  }
}

// Only the part of the pointer movement that lies along the segment counts, and it is divided by
// the whole length. From 0.25 a drag of (10, 10) has 10 along the horizontal segment: 10 / 200 =
// 0.05, giving 0.3. The 500 px drag is cut to the segment's 100 px and so ends at 0.5.
TEST_F(Routes, ADragIsProjectedOnTheCurrentSegment) {
  std::unique_ptr<cObject> o = Make(Route("bead", kCorner));
  cRouteObject* r = R(o);
  struct stCase {
    float start;
    TVec2 drag;
    float want;
  } cases[] = {
      {0.75f, {0, 10}, 0.8f},    // along the second segment: 10 of 200
      {0.25f, {0, 10}, 0.25f},   // across the first segment
      {0.25f, {10, 10}, 0.3f},   // the part along it
      {0.5f, {0, 10}, 0.5f},     // on the corner the earlier segment counts
      {0, {500, 0}, 0.5f},       // at most one segment's length in a frame
      {0.25f, {-20, 0}, 0.15f},  // backwards
      {1, {0, 10}, 1},           // at the end it stays
  };
  // Each case presses, moves for one frame and releases, so no press is left over for the next
  // case or for the check without a press at the end.
  for (const stCase& c : cases) {
    r->SetPosition(c.start);
    r->OnEvent(OnMouseDown, false);
    Drag(r, c.drag);
    r->OnEvent(OnMouseUp, false);
    EXPECT_NEAR(r->GetValue(), c.want, 1e-5) << c.start << " " << c.drag.x << "," << c.drag.y;
  }
  // Without a press nothing moves.
  r->SetPosition(0.25f);
  Drag(r, {10, 0});
  EXPECT_FLOAT_EQ(r->GetValue(), 0.25f);
}

TEST_F(Routes, ASpinnerDrivenRouteOnlyProjects) {
  // The connected element is appended to the points and so sits inside the settings. The lead's
  // own value must stay at 0 while the 20 px it projected still reach the follower, whose path is
  // 400 long.
  std::unique_ptr<cObject> o = Make(R"(<object name="root">)" +
                                    Route("lead", kCorner + std::string(R"(
        <connected name="follower" coef="1"/>)")) +
                                    Route("follower", R"(<point x="400" y="0"/>)") + "</object>");
  cRouteObject* lead = R(o.get(), "lead");
  lead->SetSpinnerDriven(true);
  lead->OnEvent(OnMouseDown, false);
  Drag(lead, {20, 0});
  EXPECT_FLOAT_EQ(lead->GetValue(), 0) << "the spinner moves it, not the pointer";
  EXPECT_NEAR(R(o.get(), "follower")->GetValue(), 20.0f / 400, 1e-5);
}

TEST_F(Routes, MoveTimeEasesTowardTheTarget) {
  std::unique_ptr<cObject> o = Make(Route("bead", kCorner + std::string("<move_time>0.2</move_time>")));
  cRouteObject* r = R(o);
  r->OnEvent(OnMouseDown, false);
  Drag(r, {40, 0}, 0.1f);
  // 0.1 s of a move time of 0.2 s is half, so 20 of the 40 px are walked: 20 / 200 = 0.1.
  EXPECT_NEAR(r->GetValue(), 0.1f, 1e-5) << "half of 40 px in half the time";
  // A long frame goes no further than the target.
  Drag(r, {20, 0}, 5.0f);
  // The 20 px left over from the first frame are not carried on: the second frame starts at 20 px
  // and adds its own 20, giving 40 / 200 = 0.2. The share 5.0 / 0.2 = 25 is held at 1, or the
  // route would shoot past.
  EXPECT_NEAR(r->GetValue(), 0.2f, 1e-5);
}

TEST_F(Routes, PressEventsWhileDragging) {
  std::unique_ptr<cObject> o = Make(Route("bead", kCorner));
  cRouteObject* r = R(o);
  r->OnEvent(OnMouseDown, false);
  Drag(r, {0, 0});
  Drag(r, {0, 0});
  Drag(r, {5, 0});
  Drag(r, {5, 0});
  Drag(r, {0, 0});
  r->OnEvent(OnMouseUp, false);
  Drag(r, {0, 0});
  // The log holds one Stop for each of the three still frames of the press and a single Dragged
  // for the two moving frames in a row. The release and the frame after it add nothing.
  EXPECT_EQ(flags.log, (std::vector<std::string>{"bead:Stop", "bead:Stop", "bead:Dragged",
                                                 "bead:Stop"}));
}

TEST_F(Routes, ConnectedRoutesFollow) {
  std::unique_ptr<cObject> o = Make(R"(<object name="root">)" +
                                    Route("lead", kCorner + std::string(R"(
        <connected name="free" coef="0.5"/>
        <connected name="clipped" coef="1" parent_clipping="true"/>
        <connected name="" coef="1"/><connected name="nowhere" coef="1"/>)")) +
                                    Route("free", R"(<point x="400" y="0"/>)") +
                                    Route("clipped", R"(<point x="400" y="0"/>)") + "</object>");
  cRouteObject* lead = R(o.get(), "lead");
  cRouteObject* free = R(o.get(), "free");
  cRouteObject* clipped = R(o.get(), "clipped");
  // A drag of 20 along the first segment: the others move by coef x 20 of their 400.
  lead->OnEvent(OnMouseDown, false);
  Drag(lead, {20, 0});
  EXPECT_NEAR(lead->GetValue(), 0.1f, 1e-5);
  EXPECT_NEAR(free->GetValue(), 10.0f / 400, 1e-5);
  EXPECT_NEAR(clipped->GetValue(), 20.0f / 400, 1e-5);
  // At the end a forward drag leaves the lead: the clipped one stays, the other still moves.
  lead->SetPosition(1);
  // The press from the first drag is still held, so no new one is needed. Setting the lead's
  // position passed nothing on: "free" was still at 10 px, and this drag adds 0.5 * 10 to make the
  // 15 checked below.
  Drag(lead, {0, 10});
  EXPECT_FLOAT_EQ(lead->GetValue(), 1);
  EXPECT_NEAR(clipped->GetValue(), 20.0f / 400, 1e-5);
  EXPECT_NEAR(free->GetValue(), 15.0f / 400, 1e-5);
  // The script's distance passes on times coef; a clamped one skips the clipped route.
  lead->SetValue(50, false);
  // With false the distance counts from the start, so 50 / 200 = 0.25 although the lead stood at
  // its end. The connected routes are set the same way: "free" goes to 0.5 * 50 = 25 px, not to 15
  // + 25.
  EXPECT_FLOAT_EQ(lead->GetValue(), 0.25f);
  EXPECT_NEAR(free->GetValue(), 25.0f / 400, 1e-5);
  EXPECT_NEAR(clipped->GetValue(), 50.0f / 400, 1e-5);
  // With true the distance is added to where each route stands: the lead goes from 50 to 100 px
  // and "clipped" does the same on its own path.
  lead->SetValue(50, true);
  EXPECT_FLOAT_EQ(lead->GetValue(), 0.5f);
  EXPECT_NEAR(clipped->GetValue(), 100.0f / 400, 1e-5);
  // 100 + 500 is past the lead's 200 px, so it is held at the end and "clipped" gets nothing, not
  // even the 100 px the lead did move.
  lead->SetValue(500, true);
  EXPECT_FLOAT_EQ(lead->GetValue(), 1);
  EXPECT_NEAR(clipped->GetValue(), 100.0f / 400, 1e-5) << "the lead was clamped";
}

TEST_F(Routes, ARingOfConnectionsEnds) {
  std::unique_ptr<cObject> o = Make(
      R"(<object name="root">)" +
      Route("a", kCorner + std::string(R"(<connected name="b" coef="1"/>)")) +
      Route("b", kCorner + std::string(R"(<connected name="a" coef="1"/>)")) + "</object>");
  // Each route names the other as connected. The move of 20 must reach "b" once and not come back:
  // a second round would put "a" at 0.2, and passing it on without an end would never return.
  R(o.get(), "a")->SetValue(20, true);
  EXPECT_FLOAT_EQ(R(o.get(), "a")->GetValue(), 0.1f);
  EXPECT_FLOAT_EQ(R(o.get(), "b")->GetValue(), 0.1f);
}

TEST_F(Routes, ConnectionsToOtherKindsAreSkipped) {
  std::unique_ptr<cObject> o = Make(R"(<object name="root">)" +
                                    Route("lead", kCorner + std::string(R"(
        <connected name="plain" coef="1"/>)")) +
                                    R"(<object name="plain"/></object>)");
  // Both ways of passing movement on are tried, the scripted distance and the drag. Each moves the
  // lead by 20 / 200, hence 0.2 in the end, while the plain object stays where it was.
  cRouteObject* lead = R(o.get(), "lead");
  lead->SetValue(20, false);
  lead->OnEvent(OnMouseDown, false);
  Drag(lead, {20, 0});
  EXPECT_FLOAT_EQ(lead->GetValue(), 0.2f);
  EXPECT_EQ(o->FindChild("plain", true)->GetPosition(), TVec2(0, 0));
}

TEST_F(Routes, APathWithoutLengthStays) {
  // The path has either the start alone or points that all coincide with it. Dividing by its
  // length of 0 could give NaN, which would then spread into the position and the saved state, so
  // each way of moving is called and all three results are checked.
  for (const char* settings : {"", R"(<point x="30" y="40"/><point x="30" y="40"/>)"}) {
    std::unique_ptr<cObject> o = Make(
        R"(<object type="route" name="r"><transform><position x="30" y="40"/></transform>
             <settings>)" + std::string(settings) + R"(<value>50</value></settings></object>)");
    cRouteObject* r = R(o);
    EXPECT_FLOAT_EQ(r->GetPathLength(), 0) << settings;
    r->SetValue(10, true);
    r->SetPosition(0.5f);
    r->MoveByAmount(10, 0.016f);
    r->OnEvent(OnMouseDown, false);
    Drag(r, {10, 10});
    EXPECT_EQ(r->GetPosition(), TVec2(30, 40)) << settings;
    EXPECT_FALSE(std::isnan(r->GetValue())) << settings;
    cPropertyBag bag;
    r->SaveState(&bag, "loc");
    float saved = -1;
    ASSERT_TRUE(bag.GetFloat("loc::rcur_value", saved));
    EXPECT_FALSE(std::isnan(saved)) << settings;
  }
}

// The marker's x and r are percents of the path: 50 with radius 10 covers 0.4 to 0.6 without the
// two ends, so 0.4 raises nothing and 0.6 already leaves. Markers are handled in their order in
// the list, not leaves first, so the jump from 0.9 to 0.5 logs Enter for marker 0 before Leave for
// marker 1.
TEST_F(Routes, MarkersAreOpenZonesWithTheirFlag) {
  std::unique_ptr<cObject> o =
      Make(Route("bead", kCorner + std::string(R"(<marker x="50" r="10"/><marker x="90" r="5"/>)")));
  cRouteObject* r = R(o);
  flags.log.clear();
  struct stCase {
    float value;
    std::vector<std::string> log;
  } cases[] = {
      {0.4f, {}},
      {0.45f, {"bead:Enter $0"}},
      {0.5f, {"bead:Enter $0"}},  // again on every refresh inside
      {0.6f, {"bead:Leave $0"}},
      {0.7f, {}},                 // once
      {0.9f, {"bead:Enter $1"}},
      {0.5f, {"bead:Enter $0", "bead:Leave $1"}},
  };
  for (const stCase& c : cases) {
    flags.log.clear();
    r->SetPosition(c.value);
    EXPECT_EQ(flags.log, c.log) << c.value;
  }
  // The flags are down outside the handlers.
  EXPECT_FALSE(SceneHost().GetFlag("$0"));
  EXPECT_FALSE(SceneHost().GetFlag("$1"));
}

TEST_F(Routes, PercentIndicatorShowsTheValue) {
  std::unique_ptr<cObject> o = Make(
      R"(<object name="root">)" +
      Route("bead", kCorner + std::string(R"(<percent_indicator name="label" format="%d%%"/>)")) +
      R"(<object name="label" type="text"><text font="sans" size="12" width="80" height="20"/>
         </object></object>)");
  R(o.get(), "bead")->SetPosition(0.256f);
  auto* label = dynamic_cast<GUI::cStaticText*>(o->FindChild("label", true));
  ASSERT_NE(label, nullptr);
  // 25.6 percent is cut to 25, not rounded to 26, and "%%" prints one percent sign.
  EXPECT_EQ(label->GetTextGraphic()->GetText(), "25%");
}

TEST_F(Routes, TheValueSurvivesASave) {
  std::unique_ptr<cObject> o = Make(Route("bead", kCorner));
  R(o)->SetPosition(0.75f);
  cPropertyBag bag;
  o->SaveState(&bag, "study");
  float v = 0;
  // The key is the prefix "study", two colons, the object's name and "cur_value" with nothing
  // between the last two. Another spelling would no longer find values saved under this one.
  ASSERT_TRUE(bag.GetFloat("study::beadcur_value", v)) << "no dot before cur_value";
  EXPECT_FLOAT_EQ(v, 0.75f);
  const uint8_t* raw = nullptr;
  int32_t size = 0;
  ASSERT_TRUE(bag.GetRaw("study::beadcur_value", raw, size));
  EXPECT_EQ(size, 4);

  // A fresh route, not yet loaded, takes the value back and stands there once loaded.
  stParsed p(Route("bead", kCorner));
  cRouteObject fresh;
  fresh.LoadFromXml(&p.doc, p.node);
  // The state comes after the XML but before the resources, so the restored value has to last
  // until loading turns it into a position: 0.75 of the path is (100, 50).
  fresh.LoadState(&bag, "study");
  fresh.LoadResources();
  EXPECT_FLOAT_EQ(fresh.GetValue(), 0.75f);
  EXPECT_NEAR(fresh.GetPosition().x, 100, 1e-3);
  EXPECT_NEAR(fresh.GetPosition().y, 50, 1e-3);
}

}  // namespace
