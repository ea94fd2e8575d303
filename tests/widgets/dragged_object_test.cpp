/*
 * Tests for the dragged object widget, run on small object trees built from markup. A test loads a
 * tree into the fixture and then plays the mouse by hand: the pointer is written straight into the
 * input manager, the button goes through OnEvent, and each Update is one frame of the drag. The
 * results are read back from positions, from the scene host and from a log that the event script
 * fills as the objects' handlers fire. The order load, press, frame, release matters, since a
 * frame moves an object only while it is pressed.
 */
#include "widgets/dragged_object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/input_manager.h"
#include "scene/scene_services.h"
#include "widgets_test_support.h"

using RO50::TVec2;

namespace {

// Each action logs "object:action"; an action "Flag:NAME" logs "object:NAME=0|1", the flag's
// value while the handler runs.
class cDragFlagScript : public cTestEventScript {
 public:
  // Nothing is carried out here: the text of each action just becomes a log line, in the order the
  // handlers fire, and every batch reports success.
  bool ExecuteActions(cObject* object, const std::vector<cScriptAction*>& actions,
                      int type) override {
    for (cScriptAction* a : actions) {
      const std::string& t = Text(a);
      // With a start of 0, rfind can match only at the beginning, so this is a prefix test. The
      // prefix has five characters: for "Flag:$key", substr(5) leaves "$key", and an object named
      // plate logs "plate:$key=1" or "plate:$key=0".
      if (t.rfind("Flag:", 0) == 0) {
        const std::string flag = t.substr(5);
        log.push_back(object->GetName() + ":" + flag + "=" +
                      (SceneHost().GetFlag(flag) ? "1" : "0"));
      } else {
        log.push_back(object->GetName() + ":" + t);
      }
    }
    (void)type;
    return true;
  }
};

// The handlers every dragged object of these tests logs.
const char* const kLogged = R"(
    <event type="OnMouseEnter"><action type="Enter"/></event>
    <event type="OnDragged"><action type="Dragged"/></event>
    <event type="OnDraggingStop"><action type="Stop"/></event>)";

// A 20 x 20 dragged object at (x, y) whose area moves with it.
std::string Tile(const std::string& name, int x, int y, const std::string& attributes,
                 const std::string& inside = "") {
  // The attributes are pasted into the opening tag, and the inside text follows the handlers, so a
  // test can add directions or settings. Both go in as they are and must be well-formed markup.
  return R"(<object type="dragged" name=")" + name + "\" " + attributes + R"(>
      <transform><position x=")" + std::to_string(x) + R"(" y=")" + std::to_string(y) +
         R"("/></transform>
      <area x="0" y="0" w="20" h="20" relative="true"/>)" +
         kLogged + inside + "</object>";
}

// A plain object with an area at (x, y, w, h) in screen units.
std::string Slab(const std::string& name, int x, int y, int w, int h,
                const std::string& attributes = "") {
  return "<object name=\"" + name + "\" " + attributes + "><area x=\"" + std::to_string(x) +
         "\" y=\"" + std::to_string(y) + "\" w=\"" + std::to_string(w) + "\" h=\"" +
         std::to_string(h) + "\"/></object>";
}

// The frame every bounded test uses: (50, 50) to (250, 150).
const std::string kFrame = Slab("frame", 50, 50, 200, 100);

// Holds one tree at a time and one script for the whole test. Load does not empty the log, so a
// test that loads several trees calls ClearLog before the part it wants to compare.
class DraggedObjects : public cWidgetTest {
 protected:
  void SetUp() override {
    cWidgetTest::SetUp();
    SetEventScript(&flags);
  }
  void TearDown() override {
    // The tree goes first, so its objects are destroyed while what the base fixture set up still
    // stands.
    root.reset();
    cWidgetTest::TearDown();
  }
  // A board holding the frame and a "tiles" object with the given children.
  void Load(const std::string& tiles, const std::string& outside = kFrame) {
    // The new tree is built completely before the assignment destroys the old one. Pointers taken
    // from the old tree dangle after this line and must be fetched again with D.
    root = Make("<object name=\"board\">" + outside + "<object name=\"tiles\">" + tiles +
                "</object></object>");
  }
  cDraggedObject* D(const char* name) {
    // The tiles sit two levels below the board, so the search has to go deeper than its direct
    // children. An object of another kind gives null.
    return dynamic_cast<cDraggedObject*>(root->FindChild(name, true));
  }
  // Moves the last position into previousPointer, so the difference between the two is the
  // movement of one frame.
  static void Point(int x, int y) {
    cInputManager& input = *gApplication->inputManager;
    input.previousPointer = input.pointer;
    input.pointer = {x, y};
  }
  // The pointer rests at (x, y) and the button goes down on d.
  static void Press(cDraggedObject* d, int x, int y) {
    // The second call brings previousPointer to the same point. With one call, the jump from
    // wherever the pointer was before would look like movement at the moment of the press.
    Point(x, y);
    Point(x, y);
    d->OnEvent(OnMouseDown, false);
  }
  // One frame with the pointer moved to (x, y).
  static void Frame(cDraggedObject* d, int x, int y) {
    Point(x, y);
    d->Update(0.016f);
  }
  // Press at the object's corner + (5, 5), one frame at that corner + (dx, dy) + (5, 5).
  static void DragBy(cDraggedObject* d, int dx, int dy) {
    // The position is read once, before the press, so both pointer positions come from the same
    // corner and the grab stays at (5, 5). The button is still down on return: a test can go on
    // with Frame or send the release itself.
    const TVec2 p = d->GetPosition();
    Press(d, int(p.x) + 5, int(p.y) + 5);
    Frame(d, int(p.x) + 5 + dx, int(p.y) + 5 + dy);
  }
  std::vector<std::string> Log() const { return flags.log; }
  void ClearLog() { flags.log.clear(); }

  cDragFlagScript flags;
  std::unique_ptr<cObject> root;
};

// The insensitivity is compared with the pointer's movement in a single frame, not with the
// distance from the press: four frames of 1 px at insensitivity 2 add up to 4 px and still move
// nothing. A frame that reaches the limit places the object by the pointer's full position, which
// makes up for the slower frames before it.
TEST_F(DraggedObjects, InsensitivityDecidesWhichFramesMoveTheObject) {
  struct stCase {
    const char* what;
    int insensitivity;
    std::vector<std::pair<int, int>> pointer;  // one entry per frame; the press is at (110, 110)
    float x;                                   // the object's x before the release
    std::vector<std::string> log;              // before the release
  };
  // A press at 110 on an object at 100 gives an offset of -10, so a pointer at 113 means x = 103.
  // In "slow, fast, slow" the frame to 120 gives 110, then the 1 px frame to 121 logs Stop and
  // leaves x at 110. With insensitivity 0 even a frame without movement logs no Stop.
  const std::vector<stCase> cases = {
      {"0 follows every frame", 0, {{111, 110}, {112, 110}, {112, 110}, {113, 110}}, 103,
       {"tile:Enter", "tile:Dragged"}},
      {"2 with 1 px a frame never moves", 2, {{111, 110}, {112, 110}, {113, 110}, {114, 110}},
       100, {"tile:Enter"}},
      {"one 2 px frame jumps to pointer + grab", 2, {{111, 110}, {112, 110}, {114, 110}}, 104,
       {"tile:Enter", "tile:Dragged"}},
      {"slow, fast, slow", 2, {{111, 110}, {120, 110}, {121, 110}}, 110,
       {"tile:Enter", "tile:Dragged", "tile:Stop"}},
      {"stopped, then fast again", 2, {{120, 110}, {120, 110}, {130, 110}}, 120,
       {"tile:Enter", "tile:Dragged", "tile:Stop", "tile:Dragged"}},
  };
  for (const stCase& c : cases) {
    SCOPED_TRACE(c.what);
    Load(Tile("tile", 100, 100, "insensitivity=\"" + std::to_string(c.insensitivity) + "\""));
    cDraggedObject* d = D("tile");
    ClearLog();
    Press(d, 110, 110);
    for (const auto& p : c.pointer) Frame(d, p.first, p.second);
    EXPECT_FLOAT_EQ(d->GetPosition().x, c.x);
    EXPECT_FLOAT_EQ(d->GetPosition().y, 100);
    EXPECT_EQ(Log(), c.log);
    d->OnEvent(OnMouseUp, false);
    // The release adds one Stop even where the object never moved or where a slow frame has
    // already logged one.
    std::vector<std::string> released = c.log;
    released.push_back("tile:Stop");
    EXPECT_EQ(Log(), released) << "the release always stops";
    EXPECT_FALSE(d->IsPressed());
    Frame(d, 300, 300);
    EXPECT_FLOAT_EQ(d->GetPosition().x, c.x) << "not pressed: the pointer is not followed";
  }
}

// The frame spans 50 to 250 across and 50 to 150 down, so a 20 px tile inside it can reach x = 230
// and y = 130 at most. A tile that starts partly outside is not pulled in. From x = 40 it may go
// to 45 or straight down, but a move to 35 or to 340 is refused whole instead of being cut at an
// edge.
TEST_F(DraggedObjects, BoundingRectangleLimitsTheMove) {
  struct stCase {
    const char* what;
    int x, y;      // start
    int dx, dy;    // pointer movement in one frame
    float ex, ey;  // end
    bool bounded;
  };
  const std::vector<stCase> cases = {
      {"inside, far right: stops on the right edge", 100, 100, 500, 0, 230, 100, true},
      {"inside, far up and left: stops in the corner", 100, 100, -500, -500, 50, 50, true},
      {"inside, within: moves freely", 100, 100, 30, 20, 130, 120, true},
      {"partly outside, inward: moves", 40, 100, 5, 0, 45, 100, true},
      {"partly outside, along: moves", 40, 100, 0, 10, 40, 110, true},
      {"partly outside, outward: stays", 40, 100, -5, 0, 40, 100, true},
      {"partly outside, past the far edge: stays", 40, 100, 300, 0, 40, 100, true},
      {"no bounding object: free", 100, 100, 500, 0, 600, 100, false},
  };
  for (const stCase& c : cases) {
    SCOPED_TRACE(c.what);
    Load(Tile("tile", c.x, c.y, c.bounded ? R"(bounding="frame")" : ""));
    cDraggedObject* d = D("tile");
    // The entire distance is covered in one frame, so the limit has to hold for a jump of 500 px
    // as well.
    DragBy(d, c.dx, c.dy);
    EXPECT_FLOAT_EQ(d->GetPosition().x, c.ex);
    EXPECT_FLOAT_EQ(d->GetPosition().y, c.ey);
  }
}

TEST_F(DraggedObjects, UnknownOrEmptyBoundingMeansNoLimit) {
  Load(Tile("tile", 100, 100, R"(bounding="nowhere")"));
  cDraggedObject* d = D("tile");
  EXPECT_EQ(d->GetBoundingObject(), nullptr);
  DragBy(d, 500, 0);
  EXPECT_FLOAT_EQ(d->GetPosition().x, 600);
  // An object without area, pictures or children has an empty rectangle.
  Load(Tile("tile", 100, 100, R"(bounding="empty")"), "<object name=\"empty\"/>");
  // The object is found this time, so it is the empty rectangle, not a null pointer, that lifts
  // the limit.
  ASSERT_NE(D("tile")->GetBoundingObject(), nullptr);
  EXPECT_TRUE(D("tile")->GetBoundingRect().IsEmpty());
  DragBy(D("tile"), 500, 300);
  EXPECT_FLOAT_EQ(D("tile")->GetPosition().x, 600);
  EXPECT_FLOAT_EQ(D("tile")->GetPosition().y, 400);
}

TEST_F(DraggedObjects, DirectionsScaleEachAxis) {
  Load(Tile("rail", 100, 100, "", R"(<directions x="1" y="0"/>)"));
  cDraggedObject* rail = D("rail");
  DragBy(rail, 30, 40);
  EXPECT_FLOAT_EQ(rail->GetPosition().x, 130);
  EXPECT_FLOAT_EQ(rail->GetPosition().y, 100) << "the vertical movement is ignored";

  Load(Tile("slow", 100, 100, "", R"(<directions x="0.5" y="0.5"/>)"));
  cDraggedObject* slow = D("slow");
  DragBy(slow, 20, 0);
  EXPECT_FLOAT_EQ(slow->GetPosition().x, 110) << "half of the way";
  // The button is still down with the grab at 5 px, so the pointer at 127 asks for x = 122. The
  // object stands at 110 and takes half of the missing 12, which gives 116. The factor applies to
  // the distance still open in each frame, so the object trails behind the pointer.
  Frame(slow, 127, 105);
  EXPECT_FLOAT_EQ(slow->GetPosition().x, 116) << "half of the remaining 12";
}

TEST_F(DraggedObjects, CollisionsStopAtSiblingsXFirstThenY) {
  struct stCase {
    const char* what;
    std::string blocker;
    float ex, ey;
  };
  // The tile asks for (130, 130). The block at x = 130 stops its right edge there, at x = 110; the
  // two then only touch, so y is free to go to 130. With the block below, x reaches 130 first, and
  // y stops at 140 - 20 = 120.
  const std::vector<stCase> cases = {
      {"slides along x to contact, then y", Slab("block", 130, 105, 20, 20), 110, 130},
      {"a hidden sibling blocks too", Slab("block", 130, 105, 20, 20, R"(visible="false")"), 110,
       130},
      {"blocked below: y stops at contact", Slab("block", 100, 140, 60, 20), 130, 120},
      {"a sibling without an area is no obstacle", "<object name=\"block\"/>", 130, 130},
  };
  for (const stCase& c : cases) {
    SCOPED_TRACE(c.what);
    Load(Tile("tile", 100, 100, R"(collisions="true")") + c.blocker);
    cDraggedObject* d = D("tile");
    DragBy(d, 30, 30);
    EXPECT_FLOAT_EQ(d->GetPosition().x, c.ex);
    EXPECT_FLOAT_EQ(d->GetPosition().y, c.ey);
  }
  // Without the switch the sibling is no obstacle.
  Load(Tile("tile", 100, 100, "") + Slab("block", 130, 105, 20, 20));
  // The block of the first case again: x now reaches the full 130 instead of stopping at 110.
  DragBy(D("tile"), 30, 30);
  EXPECT_FLOAT_EQ(D("tile")->GetPosition().x, 130);
}

// The distance the pusher travels is multiplied by the directions of the connection, so a push
// along one axis can move the other object along another: 40 px to the right with directions (0,
// 1) is 40 px down.
TEST_F(DraggedObjects, ConnectionsMoveByTheirOwnDirectionsAndBounding) {
  const std::string settings = R"(<settings>
        <connection><name>lift</name><directions x="0" y="1"/></connection>
        <connection><name>frame</name><directions x="1" y="1"/></connection>
        <connection><name>ghost</name><directions x="1" y="1"/></connection>
        <connection><name></name><directions x="1" y="1"/></connection>
        <connection><name>pusher</name><directions x="1" y="1"/></connection>
      </settings>)";
  // The lift names far as a connection of its own, with x = 1. If movement were handed on, far
  // would not stay at x = 100.
  const std::string lift = Tile("lift", 200, 60, R"(bounding="frame")", R"(<settings>
        <connection><name>far</name><directions x="1" y="0"/></connection></settings>)");
  Load(Tile("pusher", 60, 100, "", settings) + lift + Tile("far", 100, 300, ""));
  cDraggedObject* pusher = D("pusher");
  // Of the five entries lift, frame and ghost remain, in the order written. The last two keep
  // their names with a null object, so code that walks the list has to check the pointer.
  ASSERT_EQ(pusher->GetConnections().size(), 3u)
      << "the empty name and the one naming the object itself are dropped";
  const auto& first = pusher->GetConnections().front();
  EXPECT_EQ(first.object, D("lift"));
  EXPECT_EQ(pusher->GetConnections().back().object, nullptr)
      << "a name that finds nothing stays unresolved";
  auto frameEntry = std::next(pusher->GetConnections().begin());
  EXPECT_EQ(frameEntry->name, "frame");
  EXPECT_EQ(frameEntry->object, nullptr) << "an object of another kind is no connection";

  ClearLog();
  DragBy(pusher, 40, 0);
  EXPECT_FLOAT_EQ(D("lift")->GetPosition().x, 200);
  EXPECT_FLOAT_EQ(D("lift")->GetPosition().y, 100) << "down by the amount, 40";
  EXPECT_FLOAT_EQ(D("far")->GetPosition().x, 100) << "a connected object passes nothing on";
  // The connected object logs its Dragged before the pusher logs its own, and it gets no Enter,
  // since it was not the one pressed.
  EXPECT_EQ(Log(), (std::vector<std::string>{"pusher:Enter", "lift:Dragged", "pusher:Dragged"}));

  // The pusher goes from 100 to 200, an amount of 100. The lift would reach y = 200, but its frame
  // ends at 150 and it is 20 high, so it is held at 130.
  Frame(pusher, 205, 105);
  EXPECT_FLOAT_EQ(D("lift")->GetPosition().y, 130) << "held at the bottom of its own bounding";
  // Back toward the board's origin: the amount is negative and the lift rises.
  Frame(pusher, 75, 105);
  EXPECT_FLOAT_EQ(pusher->GetPosition().x, 70);
  // The pusher went from 200 to 70, an amount of -130, which would take the lift from 130 to 0;
  // the top edge holds it at 50. The 70 px cut off at the bottom earlier are not remembered, or it
  // would stand at 70.
  EXPECT_FLOAT_EQ(D("lift")->GetPosition().y, 50);
}

TEST_F(DraggedObjects, ReleaseInsideTheCompleteAreaReportsTheDrop) {
  struct stCase {
    const char* what;
    int dx, dy;
    std::vector<std::string> log;
  };
  // The plate spans 200 to 260 across and 100 to 160 down. Moved by (140, 40), the key covers 240
  // to 260 and 140 to 160, which still counts as inside; at 141 its right edge is at 261 and the
  // plate hears nothing. The plate's handler runs before the key's Stop.
  const std::vector<stCase> cases = {
      {"wholly inside", 120, 20, {"plate:$key=1", "key:Stop"}},
      {"on the edge, still inside", 140, 40, {"plate:$key=1", "key:Stop"}},
      {"one pixel out", 141, 20, {"key:Stop"}},
  };
  for (const stCase& c : cases) {
    SCOPED_TRACE(c.what);
    Load(Tile("key", 100, 100, R"(complete_area="plate")") +
         R"(<object name="plate"><area x="200" y="100" w="60" h="60"/>
              <event type="OnUseItem"><action type="Flag:$key"/></event></object>)");
    cDraggedObject* key = D("key");
    EXPECT_EQ(key->GetCompleteAreaObject(), root->FindChild("plate", true));
    DragBy(key, c.dx, c.dy);
    // Drops the Enter and Dragged lines of the drag, so the log holds only what the release
    // causes.
    ClearLog();
    key->OnEvent(OnMouseUp, false);
    EXPECT_EQ(Log(), c.log);
    EXPECT_FALSE(SceneHost().GetFlag("$key")) << "true only during the handler";
  }
}

TEST_F(DraggedObjects, CursorModeHandsTheObjectToTheController) {
  for (bool leave : {true, false}) {
    SCOPED_TRACE(leave ? "leave_on_place" : "back home");
    Load(Tile("amulet", 100, 100,
              std::string(R"(on_cursor_if_mousedown="true" always_in_top="true" bounding="frame" )") +
                  "leave_on_place=\"" + (leave ? "true" : "false") + "\"") +
         Tile("other", 0, 0, "") +
         R"(<object name="statue"><area x="300" y="0" w="50" h="50"/>
              <event type="OnUseItem"><action type="Flag:amulet"/></event></object>)");
    cDraggedObject* amulet = D("amulet");
    cPlainSceneHost& host = PlainSceneHost();
    ClearLog();
    Press(amulet, 105, 105);
    EXPECT_EQ(host.cursorObject, amulet);
    // Two siblings are written after the amulet in the markup, so it can be last only because the
    // press moved it there.
    EXPECT_EQ(amulet->GetParent()->GetChildren().back(), amulet) << "always_in_top";
    Frame(amulet, 300, 20);
    EXPECT_FLOAT_EQ(amulet->GetPosition().x, 100) << "the controller moves a cursor object";
    amulet->SetPosition({310, 10});  // where the controller carried it
    // The drop goes to the object the host reports as hovered, not to a complete area. The flag
    // set for its handler is the plain name "amulet", without the "$" used for a complete area.
    host.hovered = root->FindChild("statue", true);
    amulet->OnEvent(OnMouseUp, false);
    EXPECT_EQ(Log(), (std::vector<std::string>{"amulet:Enter", "amulet:Dragged",
                                               "statue:amulet=1"}))
        << "no OnDraggingStop in the cursor mode";
    EXPECT_FALSE(host.GetFlag("amulet"));
    EXPECT_EQ(host.cursorObject, nullptr);
    EXPECT_EQ(host.cursorBounding, root->FindChild("frame", true));
    EXPECT_FLOAT_EQ(amulet->GetPosition().x, leave ? 310 : 100);
    // The next Load destroys this statue, so the host must not keep pointing at it.
    host.hovered = nullptr;
  }
}

TEST_F(DraggedObjects, SettingsOverrideAttributes) {
  Load(Tile("tile", 100, 100, R"(insensitivity="5" collisions="true" bounding="nowhere")",
            R"(<directions x="0" y="1"/>
               <settings><insensitivity>0</insensitivity><collisions>false</collisions>
                 <bounding>frame</bounding><directions x="1" y="0.5"/></settings>)"));
  cDraggedObject* d = D("tile");
  EXPECT_EQ(d->GetInsensitivity(), 0);
  EXPECT_EQ(d->GetBoundingObject(), root->FindChild("frame", true));
  EXPECT_FLOAT_EQ(d->GetDirections().x, 1);
  EXPECT_FLOAT_EQ(d->GetDirections().y, 0.5f);
  // Without attributes or settings the defaults apply: insensitivity 2 and a direction factor of
  // 1.
  Load(Tile("tile", 100, 100, ""));
  EXPECT_EQ(D("tile")->GetInsensitivity(), 2);
  EXPECT_FLOAT_EQ(D("tile")->GetDirections().x, 1);
}

// A preloaded object resolves its names while its own location loads: its own tree wins over
// the current location, which may hold objects of the same names.
TEST_F(DraggedObjects, NamesAreFoundInTheOwnTreeFirst) {
  std::unique_ptr<cObject> current = Make("<object name=\"hall\">" + kFrame + Slab("plate", 0, 0, 5, 5) +
                                          "</object>");
  // The host gets a plain pointer, so the location has to outlive its use there. Both trees hold a
  // "frame", but only this one holds a "plate".
  PlainSceneHost().locationRoot = current.get();
  Load(Tile("tile", 100, 100, R"(bounding="frame" complete_area="plate")"),
       Slab("frame", 60, 60, 100, 100));
  cDraggedObject* d = D("tile");
  EXPECT_EQ(d->GetBoundingObject(), root->FindChild("frame", true));
  EXPECT_EQ(d->GetCompleteAreaObject(), current->FindChild("plate", true))
      << "what the own tree lacks comes from the current location";
  // The tile refers to the plate of the other tree, so its own tree goes first, and the host's
  // pointer is cleared before the location dies at the end of the test.
  root.reset();
  PlainSceneHost().locationRoot = nullptr;
}

TEST_F(DraggedObjects, AnObjectThatDiesIsForgotten) {
  Load(Tile("tile", 100, 100, R"(bounding="frame")"));
  cDraggedObject* d = D("tile");
  cObject* frame = root->FindChild("frame", true);
  // RemoveChild only detaches the frame; the caller then owns it and deletes it. The tile must
  // afterwards see null, not the old address, and move without a limit.
  root->RemoveChild(frame);
  delete frame;
  EXPECT_EQ(d->GetBoundingObject(), nullptr);
  DragBy(d, 500, 0);
  EXPECT_FLOAT_EQ(d->GetPosition().x, 600);
}

}  // namespace
