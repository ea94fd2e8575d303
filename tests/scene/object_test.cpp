/*
 * Runs object trees through updates, events, lookups and drawing, and checks the effects on the
 * objects and on the test doubles around them. Trees are built by hand with Child and Picture or
 * read from XML, then driven by calls such as Update, SetVisible or Draw. The results are read
 * from the objects, the event log of cLoggingObject, the shared PlainSceneHost and the draw list
 * of NullRenderer. Since host and draw list are shared, a test resets what an earlier step left
 * there before it measures the next one. The later tests also use gRenderTargets, whose Render
 * call has to come before a picture can be drawn or examined.
 */
#include "scene/object.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "platform/framework/null_renderer.h"
#include "scene/graphics.h"
#include "scene/scene_services.h"
#include "scene_test_support.h"

using RO50::TRect;
using RO50::TVec2;

namespace {

// Shared by all cOrderObject instances and emptied by hand, so a test must clear it before the
// update it wants to observe.
std::vector<std::string> gUpdateOrder;

class cOrderObject : public cObject {
 public:
  // The name is recorded before the base update runs, so an object is listed ahead of anything
  // that its own update goes on to call.
  void Update(float dt) override {
    gUpdateOrder.push_back(GetName());
    cObject::Update(dt);
  }
};

class Objects : public cSceneTest {
 protected:
  // The parent gets a raw pointer to a heap object and the tests do not delete it afterwards. Code
  // that takes a child out with RemoveChild has to delete it itself, as the removing handlers
  // below do.
  static cObject* Child(cObject& parent, const std::string& name, cObject* child = nullptr) {
    if (!child) child = new cObject();
    child->SetName(name);
    parent.AddChild(child);
    return child;
  }
  static cGraphics* Picture(cObject& owner, const char* xml = R"(<graphics source="opaque_8x4.png"/>)") {
    stParsed p(xml);
    auto* g = new cGraphics();
    owner.AddGraphics(g);
    g->LoadFromXml(&p.doc, p.node);
    return g;
  }
};

TEST_F(Objects, LastChildUpdatesFirstAndClaimsThePointer) {
  gUpdateOrder.clear();
  cObject root;
  cObject* a = Child(root, "a", new cOrderObject());
  cObject* b = Child(root, "b", new cOrderObject());
  a->SetArea(TRect(0, 0, 100, 100), false);
  b->SetArea(TRect(50, 50, 150, 150), false);
  root.LoadResources();
  // The point (60, 60) lies in both areas, 0..100 and 50..150. The child updated first claims it,
  // and the later update of a does not take it over.
  SetPointer(60, 60);
  root.Update(0.01f);
  EXPECT_EQ(gUpdateOrder, (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(PlainSceneHost().hovered, b);

  // Cleared by hand so that b, left from the first update, cannot be mistaken for a new claim.
  PlainSceneHost().hovered = nullptr;
  PlainSceneHost().inputAllowed = false;
  root.Update(0.01f);
  EXPECT_EQ(PlainSceneHost().hovered, nullptr) << "no pointer while input is locked";
}

TEST_F(Objects, RelativeAreaGoesThroughTheWorldMatrix) {
  cObject root;
  root.SetPosition(TVec2(100, 0));
  cObject* c = Child(root, "c");
  // The last argument makes the area relative to the object: with the root at x = 100, 0..10
  // becomes 100..110 and the pointer at 105 hits it. The absolute areas in the test above skip
  // this shift.
  c->SetArea(TRect(0, 0, 10, 10), true);
  root.LoadResources();
  SetPointer(105, 5);
  root.Update(0.01f);
  EXPECT_EQ(PlainSceneHost().hovered, c);
  EXPECT_EQ(c->GetAreaRect(true), TRect(100, 0, 110, 10));
}

TEST_F(Objects, TimerTicksWithinTheDurationThenEnds) {
  struct stCase {
    // With period 0.5 and steps of 0.25 the first tick comes at 0.75, when the elapsed time has
    // passed the period and not merely reached it. The 0.25 left over carries on, so the next tick
    // is at 1.25 and not at 1.5. A period of zero or below ticks in every update before the end.
    float duration, period;
    std::vector<float> ticks;
    float end;
  } cases[] = {{2.0f, 0.5f, {0.75f, 1.25f, 1.75f}, 2.0f},
               {1.0f, 0.0f, {0.25f, 0.5f, 0.75f}, 1.0f},
               {1.0f, -1.0f, {0.25f, 0.5f, 0.75f}, 1.0f}};
  for (const stCase& c : cases) {
    cLoggingObject o;
    o.SetTimer(c.duration, c.period);
    std::vector<float> ticks;
    float end = -1;
    // Twelve steps make 3 seconds, beyond the longest duration, so a tick after the end would show
    // up too. Steps of 0.25 are exact in binary, which is why the times can be compared with plain
    // equality.
    for (int i = 1; i <= 12; ++i) {
      o.events.clear();
      o.Update(0.25f);
      if (o.Count(OnTimer)) ticks.push_back(0.25f * float(i));
      if (o.Count(OnTimerEnd)) {
        end = 0.25f * float(i);
        EXPECT_EQ(o.Count(OnTimer), 0) << "no tick in the update that ends the timer";
      }
    }
    EXPECT_EQ(ticks, c.ticks) << "period " << c.period;
    EXPECT_EQ(end, c.end) << "period " << c.period;
  }
}

TEST_F(Objects, HidingFadesFromTheCurrentOpacity) {
  cObject o;
  o.SetOpacity(0.4f);
  o.SetVisible(false, 1.0f, false);
  // The fade starts as if it had already run down to 0.4: 1 - 0.4 = 0.6 of its one second is
  // spent. Two updates of 0.2 bring it to 0.8 and 1.0, hence opacities 0.2 and 0.
  EXPECT_FLOAT_EQ(o.GetFadeCurrentTime(), 0.6f);
  EXPECT_FLOAT_EQ(o.GetFadeMaxTime(), 1.0f);
  o.Update(0.2f);
  EXPECT_NEAR(o.GetOpacity(), 0.2f, 1e-5f);
  o.Update(0.2f);
  EXPECT_NEAR(o.GetOpacity(), 0.0f, 1e-5f);
}

TEST_F(Objects, HiddenModalDrawsWhileFadingThenUnloads) {
  cObject popup;
  popup.SetModal(true);
  Picture(popup);
  // A new object is already visible, so it is hidden first to make the next call a real change,
  // the one that loads it and puts it on the modal stack.
  popup.SetVisible(false, 0, false);
  popup.SetVisible(true, 0, false);
  ASSERT_TRUE(popup.IsLoaded());
  EXPECT_EQ(PlainSceneHost().modalStack, std::vector<cObject*>{&popup});
  // The object leaves the modal stack at once, but stays loaded and drawable for the second that
  // the fade lasts.
  popup.SetVisible(false, 1.0f, false);
  EXPECT_TRUE(PlainSceneHost().modalStack.empty());
  popup.Update(0.5f);
  RO50::NullRenderer::ClearDraws();
  popup.Draw();
  ASSERT_EQ(RO50::NullRenderer::Draws().size(), 1u);
  EXPECT_NEAR(RO50::NullRenderer::Draws()[0].alpha, 0.5f, 1e-5f);
  // This completes the second. Unloading happens in the update that ends the fade, not in
  // SetVisible.
  popup.Update(0.5f);
  EXPECT_FALSE(popup.IsLoaded());
  RO50::NullRenderer::ClearDraws();
  popup.Draw();
  EXPECT_TRUE(RO50::NullRenderer::Draws().empty());
}

TEST_F(Objects, ShowingAModalLoadsPushesAndReorders) {
  cObject parent;
  cLoggingObject* modal = new cLoggingObject();
  Child(parent, "m", modal);
  Child(parent, "n");
  modal->SetModal(true);
  modal->SetVisible(false, 0, false);
  modal->events.clear();
  modal->SetVisible(true, 0, false);
  EXPECT_EQ(modal->GetOpacity(), 1.0f);
  EXPECT_TRUE(modal->IsLoaded());
  EXPECT_EQ(modal->Count(OnShow), 1);
  // SetVisible only marks the parent. The children change places in the parent's next update,
  // which moves the modal from index 0 to 1.
  EXPECT_TRUE(parent.IsReorderPending());
  parent.Update(0.01f);
  EXPECT_EQ(parent.GetChildAt(1), modal) << "the modal child is drawn last";
  EXPECT_FALSE(parent.IsReorderPending());
}

TEST_F(Objects, SetVisibleWithTheSameValueStillReachesTheChildren) {
  cLoggingObject root;
  cLoggingObject* child = new cLoggingObject();
  Child(root, "c", child);
  child->SetVisible(false, 0, false);
  root.events.clear();
  // The root is visible already, so it raises no OnShow itself, yet the recursive flag still
  // carries the call down to the hidden child.
  root.SetVisible(true, 0, true);
  EXPECT_EQ(root.Count(OnShow), 0);
  EXPECT_TRUE(child->IsVisible());
  EXPECT_EQ(child->Count(OnShow), 1);
}

// Hides its next sibling when it is hidden: the walk must not run past the shrunk list.
class cRemovingObject : public cObject {
 public:
  // Deletes the last child of the parent while the parent is still walking its list. It would
  // delete itself if it stood last, so the test adds it first.
  void OnEvent(int type, bool recursive) override {
    cObject::OnEvent(type, recursive);
    if (type == OnHide && GetParent() && GetParent()->GetChildCount() > 1) {
      cObject* last = GetParent()->GetChildAt(GetParent()->GetChildCount() - 1);
      GetParent()->RemoveChild(last);
      delete last;
    }
  }
};

TEST_F(Objects, WalksSurviveChildrenRemovedByHandlers) {
  cObject root;
  Child(root, "r", new cRemovingObject());
  Child(root, "x");
  Child(root, "y");
  // Hiding r deletes y in the middle of the walk. The walk must then still reach x and stop there,
  // as y's old index no longer exists.
  root.SetVisible(false, 0, true);
  ASSERT_EQ(root.GetChildCount(), 2u);
  EXPECT_FALSE(root.GetChildAt(1)->IsVisible());
}

// On the given event, deletes every sibling but itself.
class cPruningObject : public cObject {
 public:
  explicit cPruningObject(int on) : m_on(on) {}
  void OnEvent(int type, bool recursive) override {
    cObject::OnEvent(type, recursive);
    if (type != m_on || !GetParent()) return;
    cObject* parent = GetParent();
    // Counting down keeps the indices still to be visited valid after each removal, and testing
    // before the decrement stops the unsigned index at zero.
    for (size_t i = parent->GetChildCount(); i-- > 0;) {
      cObject* c = parent->GetChildAt(i);
      if (c == this) continue;
      // Taken out of the list before it is deleted, so the parent does not hold a dangling
      // pointer.
      parent->RemoveChild(c);
      delete c;
    }
  }

 private:
  int m_on;
};

TEST_F(Objects, UpdateAndEventWalksSurviveChildrenRemovedByHandlers) {
  // Update walks from the last child: the pruning child, in the middle, runs its timer while
  // two children before it are still to come.
  cObject root;
  Child(root, "a");
  Child(root, "b");
  cObject* pruning = Child(root, "p", new cPruningObject(OnTimer));
  Child(root, "c");
  Child(root, "d");
  // A period of zero ticks in every update, so the single Update below is enough to fire OnTimer.
  // By then d and c have been updated, and a and b are deleted before their turn.
  pruning->SetTimer(1, 0);
  root.Update(0.25f);
  ASSERT_EQ(root.GetChildCount(), 1u);
  EXPECT_EQ(root.GetChildAt(0), pruning);

  // A recursive event walks from the first child.
  cObject other;
  cObject* first = Child(other, "p", new cPruningObject(OnMessage));
  Child(other, "x");
  Child(other, "y");
  other.OnEvent(OnMessage, true);
  ASSERT_EQ(other.GetChildCount(), 1u);
  EXPECT_EQ(other.GetChildAt(0), first);
}

TEST_F(Objects, OwnHandlerRunsWithoutOverrideOrChildren) {
  stParsed p(R"(<object name="o"><event type="OnMarker"><action type="Own"/></event>
      <object name="kid"><event type="OnMarker"><action type="Kid"/></event></object>
    </object>)");
  cLoggingObject o;
  o.LoadFromXml(&p.doc, p.node);
  o.RunOwnHandler(OnMarker);
  // The log entry is the object's name and the action type. The child has a handler for the same
  // event, and its absence here shows that the call stays with this object.
  EXPECT_EQ(script.log, std::vector<std::string>{"o:Own"});
  EXPECT_TRUE(o.events.empty()) << "not through the OnEvent slot";
  o.RunOwnHandler(OnMarkerLeave);  // no handler: nothing
  o.RunOwnHandler(-1);
  o.RunOwnHandler(kEventCount);
  EXPECT_EQ(script.log.size(), 1u);
}

// Handlers are kept by event id whatever order they are set in; an empty one removes the
// id's handler, ids out of range are ignored, and a copy takes the source's handlers over its
// own for the ids the source has while keeping the rest.
TEST_F(Objects, HandlersAreKeptByEventId) {
  // Makes a new object on each call. The checks compare pointers, so a replaced handler is told
  // from its predecessor even when both have the same type.
  auto handler = [](int type) {
    auto e = std::make_shared<cEvent>();
    e->type = type;
    return e;
  };
  cObject o;
  std::map<int, std::shared_ptr<cEvent>> expected;
  for (int type : {41, 0, 17, int(OnMouseClick), 30}) {
    expected[type] = handler(type);
    o.SetEvent(type, expected[type]);
  }
  o.SetEvent(-1, handler(-1));
  o.SetEvent(kEventCount, handler(kEventCount));
  // Covers every valid id and one beyond each end, so a handler stored under a wrong id is found
  // as well as a missing one. The map is captured by reference, so later changes to it count in
  // the next check.
  auto check = [&](const char* step) {
    for (int type = -1; type <= kEventCount; ++type) {
      const auto it = expected.find(type);
      EXPECT_EQ(o.GetEvent(type), it == expected.end() ? nullptr : it->second)
          << step << ", event " << type;
    }
  };
  check("set in any order");
  o.SetEvent(17, nullptr);
  o.SetEvent(5, nullptr);
  expected.erase(17);
  check("17 removed, 5 never set");
  expected[OnMouseClick] = handler(OnMouseClick);
  o.SetEvent(OnMouseClick, expected[OnMouseClick]);
  check("a handler replaced");

  cObject source;
  const auto click = handler(OnMouseClick), cheat = handler(OnCheat);
  source.SetEvent(OnCheat, cheat);
  source.SetEvent(OnMouseClick, click);
  o.CopyFrom(source);
  expected[OnMouseClick] = click;
  expected[OnCheat] = cheat;
  check("copied over");
}

TEST_F(Objects, FindChildIsDepthFirst) {
  cObject root;
  cObject* a1 = Child(root, "a");
  cObject* deep = Child(*a1, "b");
  Child(root, "b");
  // The search goes through the whole branch of "a" before it looks at the root's second child, so
  // the deeper "b" wins over the nearer one. Without recursion only direct children are
  // considered.
  EXPECT_EQ(root.FindChild("b", true), deep);
  EXPECT_NE(root.FindChild("b", false), deep);
  root.SetName("root");
  EXPECT_EQ(root.FindChild("root", true), nullptr) << "never the object itself";
}

TEST_F(Objects, FindGraphicsByNameOrNumber) {
  cObject o;
  cGraphics* g = Picture(o, R"(<graphics name="pic"/>)");
  // A leading # selects by zero-based index. An index past the end, a negative one or text that is
  // no number gives null, and lookup by name is case-sensitive.
  EXPECT_EQ(o.FindGraphics("#0"), g);
  EXPECT_EQ(o.FindGraphics("#1"), nullptr);
  EXPECT_EQ(o.FindGraphics("#-1"), nullptr);
  EXPECT_EQ(o.FindGraphics("#x"), nullptr);
  EXPECT_EQ(o.FindGraphics("pic"), g);
  EXPECT_EQ(o.FindGraphics("Pic"), nullptr);
}

TEST_F(Objects, ResolveReferenceOrder) {
  cObject root;
  root.SetName("r");
  cObject* x = Child(root, "x");
  cObject* y = Child(*x, "y");
  // A child that really bears the name of the keyword. For y the keyword wins and gives x, while
  // the root has no parent, so its lookup falls through to this child.
  cObject* literal = Child(root, "$parent");
  cObject popup, gui, other;
  popup.SetName("popup");
  cObject* m = Child(popup, "m");
  gui.SetName("gui");
  cObject* hud = Child(gui, "hud");
  cObject* o = Child(other, "o");
  cObject used;
  cPlainSceneHost& host = PlainSceneHost();
  host.locationRoot = &root;
  host.guiRoot = &gui;
  host.cursorObject = &used;
  host.locations = {{"L2", &other}};

  EXPECT_EQ(y->ResolveReference(""), y);
  EXPECT_EQ(y->ResolveReference("y"), y);
  EXPECT_EQ(y->ResolveReference(nullptr), nullptr);
  EXPECT_EQ(y->ResolveReference("$parent"), x);
  EXPECT_EQ(root.ResolveReference("$parent"), literal) << "a root has no parent to name";
  EXPECT_EQ(y->ResolveReference("$used_object"), &used);
  EXPECT_EQ(y->ResolveReference("x"), x) << "through the tree root";
  EXPECT_EQ(y->ResolveReference("m"), nullptr);
  // The popup is a separate tree, so "m" cannot be found from y until the popup is on the modal
  // stack.
  host.modalStack = {&popup};
  EXPECT_EQ(y->ResolveReference("m"), m) << "through the modal active root";
  EXPECT_EQ(y->ResolveReference("popup"), &popup);
  EXPECT_EQ(popup.ResolveReference("y"), y) << "the active root itself looks in the location";
  EXPECT_EQ(y->ResolveReference("hud"), hud);
  EXPECT_EQ(y->ResolveReference("L2:o"), o);
  EXPECT_EQ(y->ResolveReference("L2:nothing"), nullptr);
  // Both lookups in L2 are recorded, also the one that found nothing: a location is marked when it
  // is known, before the object in it is sought.
  EXPECT_EQ(host.touched, (std::vector<std::string>{"L2", "L2"}));
  EXPECT_EQ(y->ResolveReference("L3:o"), nullptr);
  EXPECT_EQ(host.touched.size(), 2u) << "an unknown location is not marked";

  // Names of any length, on both sides of the colon.
  const std::string longId(600, 'L'), longName(700, 'o');
  cObject far;
  cObject* deep = Child(far, longName);
  host.locations.emplace_back(longId, &far);
  EXPECT_EQ(y->ResolveReference(longId + ":" + longName), deep);
  EXPECT_EQ(host.touched.back(), longId);
}

TEST_F(Objects, BoundsOfNothingAreEmpty) {
  cObject empty;
  EXPECT_EQ(empty.GetBounds(true), TRect(0, 0, 0, 0));
  cObject withHiddenChild;
  Child(withHiddenChild, "h")->SetVisible(false, 0, false);
  EXPECT_EQ(withHiddenChild.GetBounds(true), TRect(0, 0, 0, 0)) << "an empty union";
  // Nothing is checked after these calls. They only have to get through loading with an empty
  // bounding rectangle.
  withHiddenChild.LoadResources();
  withHiddenChild.AfterLoad();
}

TEST_F(Objects, BoundsCacheKeepsItsFirstMode) {
  cObject o;
  o.SetArea(TRect(0, 0, 10, 10), false);
  Child(o, "c")->SetArea(TRect(0, 0, 50, 50), false);
  // The first call measures the object alone and caches 10 by 10, which the next call gets back
  // although it asks for the children too. RecomputeBounds measures again with the child, so
  // afterwards even a call with false returns 50 by 50.
  EXPECT_EQ(o.GetBounds(false), TRect(0, 0, 10, 10));
  EXPECT_EQ(o.GetBounds(true), TRect(0, 0, 10, 10));
  o.RecomputeBounds();
  EXPECT_EQ(o.GetBounds(false), TRect(0, 0, 50, 50));
}

TEST_F(Objects, FrameBoundsLeaveOutDollarChildren) {
  cObject frame;
  frame.SetKind(3);
  frame.SetArea(TRect(0, 0, 10, 10), false);
  // Were this child counted, the frame would grow to 90 by 90. The leading $ in its name keeps it
  // out.
  Child(frame, "$tip")->SetArea(TRect(0, 0, 90, 90), false);
  EXPECT_EQ(frame.GetBounds(true), TRect(0, 0, 10, 10));
}

TEST_F(Objects, GlintAtTheOriginMovesToTheBoundsCentre) {
  cObject o;
  stParsed p(R"(<object><area x="0" y="0" w="200" h="100"/>
      <graphics type="animation" glint="true"><transform><position x="0" y="0"/></transform></graphics>
    </object>)");
  o.LoadFromXml(&p.doc, p.node);
  ASSERT_EQ(o.GetGraphics(0)->GetPosition(), TVec2(0, 0));
  // The move is made here and not while the XML is read, as the check above shows. The centre of a
  // 200 by 100 area at the origin is (100, 50).
  o.LoadResources();
  EXPECT_EQ(o.GetGraphics(0)->GetPosition(), TVec2(100, 50));
}

TEST_F(Objects, SelfTrackingObjectHearsEnterEveryFrame) {
  cLoggingObject o;
  stParsed p(R"(<object tracking_mouse_by_self="true"><area x="0" y="0" w="10" h="10"/></object>)");
  o.LoadFromXml(&p.doc, p.node);
  o.LoadResources();
  PlainSceneHost().locationRoot = &o;
  SetPointer(5, 5);
  // The pointer stays inside for three updates and enter is raised in each of them, whereas
  // leaving is reported by the one update that finds the pointer outside.
  for (int i = 0; i < 3; ++i) o.Update(0.01f);
  EXPECT_EQ(o.Count(OnMouseEnter), 3);
  EXPECT_TRUE(o.IsMouseInside());
  SetPointer(50, 5);
  o.Update(0.01f);
  EXPECT_EQ(o.Count(OnMouseLeave), 1);
}

TEST_F(Objects, WorldMatrixAndAlphaFollowTheParents) {
  cObject root;
  root.SetPosition(TVec2(10, 20));
  root.SetOpacity(0.5f);
  cObject* c = Child(root, "c");
  c->SetPosition(TVec2(1, 2));
  c->SetOpacity(0.5f);
  // Positions add up along the parents, 10 + 1 and 20 + 2, and opacities multiply, 0.5 * 0.5 =
  // 0.25.
  EXPECT_EQ(c->GetWorldMatrix().GetTranslation(), TVec2(11, 22));
  EXPECT_FLOAT_EQ(c->GetWorldAlpha(), 0.25f);
  root.SetPosition(TVec2(0, 0));
  EXPECT_EQ(c->GetWorldMatrix().GetTranslation(), TVec2(1, 2)) << "a moved parent is seen at once";
}

TEST_F(Objects, TreeOperations) {
  cObject a, b;
  cObject* c = Child(a, "c");
  cObject* d = Child(a, "d");
  // Adding a child that already has a parent moves it: it leaves the list of a without a
  // RemoveChild call.
  b.AddChild(c);
  EXPECT_EQ(c->GetParent(), &b);
  EXPECT_EQ(a.GetChildCount(), 1u);
  // The first argument is the sibling to stand behind the inserted one, the second is the child to
  // insert. It also takes c away from b.
  EXPECT_TRUE(a.InsertChildBefore(d, c));
  EXPECT_EQ(a.GetChildAt(0), c);
  EXPECT_EQ(b.GetChildCount(), 0u);
  a.BringChildToFront(c);
  EXPECT_EQ(a.GetChildAt(1), c);
  // A null sibling is refused, an index past the end gives null, and an object does not count as
  // its own descendant.
  EXPECT_FALSE(a.InsertChildBefore(nullptr, c));
  EXPECT_EQ(a.GetChild(5), nullptr);
  EXPECT_TRUE(c->IsDescendantOf(&a));
  EXPECT_FALSE(a.IsDescendantOf(&a));
}

TEST_F(Objects, AncestorsOffsetSumsPositionMinusPivot) {
  cObject root;
  root.SetPosition(TVec2(10, 5));
  root.SetPivot(TVec2(2, 1));
  cObject* c = Child(root, "c");
  cObject* d = Child(*c, "d");
  c->SetPosition(TVec2(1, 1));
  // For no object the result is (-1, -1), which differs from the (0, 0) of a root without
  // ancestors.
  EXPECT_EQ(GetAncestorsOffset(nullptr), TVec2(-1, -1));
  EXPECT_EQ(GetAncestorsOffset(&root), TVec2(0, 0));
  // The root gives (10 - 2, 5 - 1) = (8, 4) and c adds (1, 1). The position of d itself is not
  // part of the sum.
  EXPECT_EQ(GetAncestorsOffset(d), TVec2(9, 5));
}

}  // namespace

#include "media/render_targets.h"
#include "platform/framework/renderer.h"
#include "platform/framework/texture.h"

namespace {

TEST_F(Objects, FadingObjectDrawsAsOnePicture) {
  cObject o;
  stParsed p(R"(<object use_render_target="true"><graphics source="opaque_8x4.png"/>
      <graphics source="opaque_8x4.png"/></object>)");
  o.LoadFromXml(&p.doc, p.node);
  o.LoadResources();
  o.SetVisible(false, 1.0f, false);
  o.Update(0.5f);
  // Fills the picture of the fading object, so it must run after the update and before Draw. The
  // draw list is cleared afterwards to leave out whatever this pass drew into the picture.
  gRenderTargets.Render();
  RO50::NullRenderer::ClearDraws();
  o.Draw();
  const auto& draws = RO50::NullRenderer::Draws();
  ASSERT_EQ(draws.size(), 1u) << "the picture instead of the two graphics";
  EXPECT_NEAR(draws[0].alpha, 0.5f, 1e-5f);
  ASSERT_NE(draws[0].texture, nullptr);
  EXPECT_EQ(draws[0].texture->GetWidth(), gRenderTargets.GetDesignFrame().wideWidth);
}

TEST_F(Objects, BackRenderTargetReceivesTheSceneBehindAtHalfSize) {
  cObject root;
  stParsed p(R"(<object name="root"><graphics source="opaque_8x4.png"/>
      <object name="shade" visible="false"><graphics name="back_render_target" effect="grayscale"/>
        <graphics source="opaque_8x4.png"/></object>
      <object name="above"><graphics source="opaque_8x4.png"/></object>
    </object>)");
  root.LoadFromXml(&p.doc, p.node);
  root.LoadResources();
  cObject* shade = root.FindChild("shade", false);
  ASSERT_NE(shade->GetBackRenderTarget(), nullptr);
  // The shade is loaded hidden, and showing it is what queues its picture. Rendering then takes it
  // from the queue.
  shade->SetVisible(true, 0, false);
  EXPECT_TRUE(gRenderTargets.IsPending(shade));
  // Cleared before Render this time, because the draws made into the picture are the ones counted
  // below.
  RO50::NullRenderer::ClearDraws();
  gRenderTargets.Render();
  const std::shared_ptr<RO50::TTexture>& picture = shade->GetBackRenderTarget()->GetTexture();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->GetWidth(), gRenderTargets.GetDesignFrame().wideWidth / 2);
  // Only what lies behind: the drawing stops at the shade, before its own pictures and
  // everything drawn after it.
  int sprites = 0;
  for (const auto& d : RO50::NullRenderer::Draws())
    if (d.kind == RO50::TDrawRecord::kSprite) ++sprites;
  EXPECT_EQ(sprites, 1) << "the root's picture alone";
  EXPECT_FALSE(gRenderTargets.GetStopFlag()) << "cleared for the next frame";
}

TEST_F(Objects, ClipByBoundsWhileDrawing) {
  cObject o;
  stParsed p(R"(<object clip_by_bbox="true"><area x="10" y="20" w="100" h="50"/>
      <graphics source="opaque_8x4.png" pos_x="12" pos_y="22"/></object>)");
  o.LoadFromXml(&p.doc, p.node);
  o.LoadResources();
  RO50::TRenderer* r = RO50::TRenderer::GetInstance();
  const TRect before = r->GetClippingRectangle();
  RO50::NullRenderer::ClearDraws();
  o.Draw();
  ASSERT_EQ(RO50::NullRenderer::Draws().size(), 1u);
  // The XML gives a corner and a size, the rectangle holds edges: 10 + 100 = 110 and 20 + 50 = 70.
  EXPECT_EQ(RO50::NullRenderer::Draws()[0].clip, TRect(10, 20, 110, 70));
  EXPECT_EQ(r->GetClippingRectangle(), before) << "put back after the subtree";
}

TEST_F(Objects, BehindAModalOnlyFadesTimersAndPendingTransformsRun) {
  cLoggingObject root;
  stParsed p(R"(<object><graphics u_direction="1"/></object>)");
  root.LoadFromXml(&p.doc, p.node);
  root.LoadResources();
  cLoggingObject* moving = new cLoggingObject();
  root.AddChild(moving);
  moving->AnimateChannel(eChannelPosition, 1.0f, false, false, false, TVec2(10, 0));
  moving->SetVisible(false, 0, false);
  root.SetTimer(5, 0);
  // Two steps of 0.6 pass the one-second animation, which ends exactly once. The timer has a
  // period of zero and lasts 5 seconds, so it ticks in both steps.
  root.UpdateBehindModal(0.6f);
  root.UpdateBehindModal(0.6f);
  EXPECT_EQ(moving->Count(OnTransformEnd), 1) << "a hidden pending transform still ends";
  EXPECT_EQ(root.Count(OnTimer), 2);
  EXPECT_EQ(root.GetGraphics(0)->GetUVOffset(), TVec2(0, 0)) << "no graphics update";

  PlainSceneHost().modalStack = {&root};
  root.UpdateBehindModal(0.6f);
  EXPECT_EQ(root.Count(OnTimer), 2) << "the top modal object itself is left alone";
}

TEST_F(Objects, VisibleModalChildrenArePushed) {
  cObject root;
  stParsed p(R"(<object><object name="m1" modal="true"/>
      <object name="h" visible="false"><object name="m2" modal="true"/></object>
      <object name="v"><object name="m3" modal="true"/></object></object>)");
  root.LoadFromXml(&p.doc, p.node);
  // The stack receives the modals in tree order. m2 is left out because its parent is hidden,
  // although m2 itself is not.
  root.PushVisibleModalChildren();
  const std::vector<cObject*> want = {root.FindChild("m1", true), root.FindChild("m3", true)};
  EXPECT_EQ(PlainSceneHost().modalStack, want);
  EXPECT_TRUE(root.IsReorderPending());
}

TEST_F(Objects, KindAndNameSearchContinues) {
  cObject root;
  stParsed p(R"(<object><object name="a"><object type="button" name="ok_btn_2"/></object>
      <object type="button" name="ok_btn_1"/><object type="text" name="ok_btn_text"/></object>)");
  root.LoadFromXml(&p.doc, p.node);
  // The search goes level by level, so ok_btn_1 under the root is found before ok_btn_2, which
  // comes earlier in the XML but lies deeper. The text object matches by name but is of another
  // kind.
  cObject* first = root.FindByKindAndNamePart("ok_btn", 1, true);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetName(), "ok_btn_1");
  // False continues with the queue of the previous search and true starts a new one. As the hit
  // emptied the queue, the second button has to be found by a fresh search.
  cObject* next = root.FindByKindAndNamePart("ok_btn", 1, false);
  EXPECT_EQ(next, nullptr) << "a hit empties the queue";
  cObject* again = root.FindByKindAndNamePart("btn_2", 1, true);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetName(), "ok_btn_2");
}

}  // namespace

namespace {

uint32_t PixelOf(RO50::TTexture& t, int x, int y) {
  int pitch = 0;
  const uint32_t* p = t.Lock(RO50::TTexture::kLockRead, pitch);
  // The pitch is counted in pixels here, since it indexes a uint32_t pointer. If the lock gives no
  // memory, the marker value matches none of the expected colours, not even the empty pixel 0, so
  // the check fails.
  const uint32_t v = p ? p[y * pitch + x] : 0xDEADBEEFu;
  t.Unlock();
  return v;
}

TEST_F(Objects, PictureWithStrokeLandsOnThePixels) {
  cObject o;
  stParsed p(R"(<object><transform><position x="10" y="10"/></transform>
      <graphics source="opaque_8x4.png"><shadow x="2" y="0" a="255" stroke="true"/></graphics>
    </object>)");
  o.LoadFromXml(&p.doc, p.node);
  o.LoadResources();
  std::shared_ptr<RO50::TTexture> target = RO50::TTexture::Create(32, 32);
  RO50::TRenderer* r = RO50::TRenderer::GetInstance();
  ASSERT_TRUE(r->BeginRenderTarget(target));
  r->GetEffect()->SetBlendMode(0);
  o.Draw();
  // Drawing into the texture has to be finished before PixelOf locks it for reading.
  r->EndRenderTarget();
  // The 8 by 4 picture at (10, 10) covers x 10 to 17 and y 10 to 13. Shifted by two pixels, the
  // stroke shows at x 8 and 9 and at 18 and 19, so the next two checks hit its outermost columns.
  EXPECT_EQ(PixelOf(*target, 12, 11), 0xFFC86432u) << "the picture";
  EXPECT_EQ(PixelOf(*target, 8, 11), 0xFF000000u) << "the stroke two pixels to the left";
  EXPECT_EQ(PixelOf(*target, 19, 11), 0xFF000000u) << "and to the right";
  EXPECT_EQ(PixelOf(*target, 12, 9), 0u) << "none above: a cross along x only";
  EXPECT_EQ(PixelOf(*target, 5, 5), 0u);
}

}  // namespace
