/*
 * Checks how a cObject is built from XML and how the pictures an object file names are found
 * without building it. Most tests pass an inline snippet through the fixture's Load and compare
 * names, attributes, handler pointers or the script log with what the XML should give; events are
 * then raised by hand to see which actions run. The picture tests use only a file path and a
 * folder name. Debug text is shared by everything that runs, and taking the capture also empties
 * it, so tests that look for a line written by one particular load drain it beforehand.
 */
#include "scene/object.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/application.h"
#include "platform/framework/debug.h"
#include "scene/glint_registry.h"
#include "scene/graphics.h"
#include "scene/object_factory.h"
#include "scene/object_file_pictures.h"
#include "scene/scene_services.h"
#include "scene_test_support.h"

using RO50::TRect;
using RO50::TVec2;

namespace {

// Gives the tests a loader and two flat views of the result. The script used throughout comes from
// the base class; its log holds one "object name:action type" entry for an action run, which is
// how tests tell who ran what and in which order.
class ObjectFiles : public cSceneTest {
 protected:
  // The parsed document is local to this call, so checks made after Load returns see only what the
  // object took from the XML.
  void Load(cObject& o, const std::string& xml) {
    stParsed p(xml);
    o.LoadFromXml(&p.doc, p.node);
  }
  // Names come out in list order, so one vector comparison checks the count, the identity and the
  // order of the graphics.
  static std::vector<std::string> GraphicsNames(const cObject& o) {
    std::vector<std::string> out;
    for (const cGraphics* g : o.GetGraphicsList()) out.push_back(g->GetName());
    return out;
  }
  // Lists direct children only; a grandchild has to be checked through its own parent.
  static std::vector<std::string> ChildNames(const cObject& o) {
    std::vector<std::string> out;
    for (const cObject* c : o.GetChildren()) out.push_back(c->GetName());
    return out;
  }
};

// The template supplies P and Q, and the object's own R is appended after them. Attributes work
// the other way round: the template's are applied first, so the object's own value wins where both
// set one.
TEST_F(ObjectFiles, TemplateGraphicsComeFirst) {
  cObject o;
  Load(o, R"(<object name="own" template="tpl_pq.xml"><graphics name="R"/></object>)");
  EXPECT_EQ(GraphicsNames(o), (std::vector<std::string>{"P", "Q", "R"}));
  EXPECT_EQ(o.GetName(), "own") << "own attributes overwrite the template's";
  EXPECT_FALSE(o.IsEnabled()) << "what the object does not set stays as the template set it";
}

// Both actions are logged under "door", the name of the object being loaded, and a single click
// runs both. The object's event element therefore extends the handler taken from the template and
// does not replace it.
TEST_F(ObjectFiles, TemplateHandlerRunsBeforeTheObjectsOwn) {
  cObject o;
  Load(o, R"(<object name="door" template="tpl_pq.xml">
      <event type="OnMouseClick"><action type="PlaySound"/></event></object>)");
  o.OnEvent(OnMouseClick, false);
  EXPECT_EQ(script.log, (std::vector<std::string>{"door:SetFlag", "door:PlaySound"}));
}

TEST_F(ObjectFiles, UserDataSubstitutesAndTheTableIsRestored) {
  // An unrelated entry is put in the table first, so that restoring the table can be told from
  // merely emptying it.
  gTextSubstitutions = {{"zz", "q"}};
  cObject o;
  // The attribute form supplies the file stem for the template's graphics: opaque_8x4 ends up as
  // opaque_8x4.png in the fixtures folder.
  Load(o, R"(<object user_data="opaque_8x4" template="tpl_stem.xml"/>)");
  ASSERT_EQ(o.GetGraphicsCount(), 1u);
  EXPECT_EQ(o.GetGraphics(0)->GetSource(), kSceneFixtures + "opaque_8x4.png");
  EXPECT_EQ(gTextSubstitutions, (std::vector<std::pair<std::string, std::string>>{{"zz", "q"}}));

  // In the element form, f is the text to look for and val its replacement, so index="$w" is read
  // as 7. The number is kept as given even though the list holds a single graphics.
  cObject pairs;
  Load(pairs, R"(<object><user_data f="$w" val="7"/><graphics name="g" index="$w"/></object>)");
  EXPECT_EQ(pairs.GetGraphics(0)->index, 7);
}

// While a template is read, relative names resolve against the template's folder, so inner.png is
// looked for in sub/. The folder must be put back afterwards, or names read later would resolve in
// sub/ too.
TEST_F(ObjectFiles, RelativeNamesInATemplateUseItsFolder) {
  cObject o;
  Load(o, "<object template=\"" + kSceneFixtures + "sub/tpl_rel.xml\"/>");
  ASSERT_EQ(o.GetGraphicsCount(), 1u);
  EXPECT_EQ(o.GetGraphics(0)->GetSource(), kSceneFixtures + "sub/inner.png");
  EXPECT_EQ(PlainSceneHost().locationFolder, kSceneFixtures) << "the folder is put back";
}

// A template may lead back to itself directly, through a second template, or through a child
// object. Each chain must end with a debug line, and what was read before the repeat is kept.
TEST_F(ObjectFiles, TemplatesThatNameThemselvesStop) {
  // The expected lists show where the loop is cut. The self-naming template contributes its
  // graphics once, not twice; in the two-file loop b comes before a, because a template's content
  // precedes that of the file naming it.
  struct stCase {
    const char* xml;
    std::vector<std::string> graphics;
  } cases[] = {{R"(<object template="tpl_self.xml"/>)", {"once"}},
               {R"(<object template="tpl_loop_a.xml"/>)", {"b", "a"}},
               {R"(<object template="tpl_child_loop.xml"/>)", {}}};
  for (const stCase& c : cases) {
    cObject o;
    Load(o, c.xml);
    EXPECT_EQ(GraphicsNames(o), c.graphics) << c.xml;
    // Taking the capture here also empties it, so the next case cannot pass on a line left by this
    // one.
    EXPECT_NE(RO50::pfTakeDbgCapture().find("names itself"), std::string::npos) << c.xml;
  }
  // Here the loop runs through a child, so the graphics list says nothing about it. One child is
  // made, and that child stays empty because the repeated template is not expanded again.
  cObject nested;
  Load(nested, R"(<object template="tpl_child_loop.xml"/>)");
  ASSERT_EQ(nested.GetChildCount(), 1u);
  EXPECT_EQ(nested.GetChildAt(0)->GetChildCount(), 0u);
}

// Two failures are treated alike: a file that is not there and a file without root/object. In
// both, the object's own name and graphics are still read, and the debug line names the object and
// the full template path.
TEST_F(ObjectFiles, TemplateThatDoesNotLoadIsSkippedWithADebugLine) {
  const char* const templates[] = {"no_such_template.xml", "tpl_no_object.xml"};
  for (const char* name : templates) {
    // Drops earlier output, so that the text taken after the load belongs to this object.
    RO50::pfTakeDbgCapture();
    cObject o;
    Load(o, std::string("<object name=\"vase\" template=\"") + name +
                "\"><graphics name=\"own\"/></object>");
    EXPECT_EQ(GraphicsNames(o), (std::vector<std::string>{"own"})) << name;
    EXPECT_EQ(o.GetName(), "vase") << name;
    const std::string dbg = RO50::pfTakeDbgCapture();
    EXPECT_NE(dbg.find("object 'vase': template '" + kSceneFixtures + name +
                       "' not found or without root/object, skipped"),
              std::string::npos)
        << name << ": " << dbg;
  }
}

// The preload is requested by the template, which is read before the object's own elements.
// Loading at that moment would miss the graphics and the child added afterwards, so both are
// checked for being loaded.
TEST_F(ObjectFiles, TemplatePreloadWaitsForTheObjectsOwnContent) {
  cObject o;
  Load(o, R"(<object template="tpl_preload.xml"><graphics source="opaque_8x4.png"/>
      <object name="kid"><graphics source="opaque_8x4.png"/></object></object>)");
  EXPECT_TRUE(o.IsLoaded());
  EXPECT_TRUE(o.GetGraphics(0)->IsLoaded());
  EXPECT_TRUE(o.FindChild("kid", false)->GetGraphics(0)->IsLoaded());
}

TEST_F(ObjectFiles, BackRenderTargetShiftsOnce) {
  // The configuration is global, so it is copied here and put back at the end. The checks in
  // between are EXPECTs, which do not leave the test early and so cannot skip the restoring line.
  stAppConfig saved = gApplication->config;
  gApplication->config.desktopWidth = 1024;
  gApplication->config.desktopHeight = 768;
  gApplication->config.designOffset = TVec2(100, 0);
  cObject o;
  Load(o, R"(<object template="tpl_back_rt.xml"/>)");
  EXPECT_NE(o.GetBackRenderTarget(), nullptr);
  // The offset of (100, 0) is applied one time; a second application, for instance once for the
  // template and once for the object, would give (200, 0).
  EXPECT_EQ(o.GetPosition(), TVec2(100, 0));
  // Same template and same offset, but on a 1920x1080 desktop the position must stay at (0, 0), so
  // the shift depends on the desktop size.
  gApplication->config.desktopWidth = 1920;
  gApplication->config.desktopHeight = 1080;
  cObject wide;
  Load(wide, R"(<object template="tpl_back_rt.xml"/>)");
  EXPECT_EQ(wide.GetPosition(), TVec2(0, 0)) << "a wide desktop shows the whole design frame";
  gApplication->config = saved;
}

// The expected orders are those reached by reading all elements first and then moving each indexed
// one, in document order, to its index. For a, b, c with c at 0 this gives c, a, b.
TEST_F(ObjectFiles, IndexArrangement) {
  cObject o;
  Load(o, R"(<object><object name="a"/><object name="b"/><object name="c" index="0"/></object>)");
  EXPECT_EQ(ChildNames(o), (std::vector<std::string>{"c", "a", "b"}));
  cObject equal;
  // Two elements ask for the same place. From u, x, y, v, moving x to 1 changes nothing and moving
  // y to 1 pushes x back, so the later element ends up in front: u, y, x, v.
  Load(equal, R"(<object><object name="u"/><object name="x" index="1"/>
      <object name="y" index="1"/><object name="v"/></object>)");
  EXPECT_EQ(ChildNames(equal), (std::vector<std::string>{"u", "y", "x", "v"}));
  cObject far;
  // An index past the end means the last place. The graphics g is read first but has index 9 in a
  // list of two, so it lands after h.
  Load(far, R"(<object><graphics name="g" index="9"/><graphics name="h"/></object>)");
  EXPECT_EQ(GraphicsNames(far), (std::vector<std::string>{"h", "g"}));
  cObject inverted;
  // children_inversion reverses the document order of the children.
  Load(inverted, R"(<object children_inversion="true"><object name="1"/><object name="2"/></object>)");
  EXPECT_EQ(ChildNames(inverted), (std::vector<std::string>{"2", "1"}));
}

// The settings element is applied over the object's attributes, so a value given in both places
// ends up as the one in settings.
TEST_F(ObjectFiles, AreaSettingsAndAttributes) {
  cObject o;
  Load(o, R"(<object name="n" cursor="hand" hint_priority="7">
      <area x="10" y="20" w="100" h="50"/>
      <settings><visible>false</visible><hint_priority> -12abc</hint_priority><cursor/></settings>
    </object>)");
  // The file gives a corner and a size, while the rectangle holds edges: 10 + 100 = 110 and 20 +
  // 50 = 70.
  EXPECT_EQ(o.GetArea(), TRect(10, 20, 110, 70));
  EXPECT_FALSE(o.IsVisible());
  EXPECT_EQ(o.GetOpacity(), 1.0f) << "settings do not recompute the opacity";
  // The text " -12abc" is read as a number by skipping the leading space and stopping at the first
  // letter; the result replaces the attribute's 7.
  EXPECT_EQ(o.GetHintPriority(), -12);
  // An empty text element clears the cursor "hand" set by the attribute. Numbers differ: the empty
  // hint_priority below leaves 7 in place.
  EXPECT_EQ(o.GetCursorName(), "");
  cObject empty;
  Load(empty, R"(<object hint_priority="7"><settings><hint_priority/></settings></object>)");
  EXPECT_EQ(empty.GetHintPriority(), 7) << "an empty element keeps the value";
}

// Edges past the int range (x + w, y + h) are clamped, not overflowed, and said once.
TEST_F(ObjectFiles, AreaEdgesPastTheIntRangeAreClamped) {
  struct stCase {
    const char* area;
    TRect want;
    bool said;
  };
  // The third case stays just inside the range: -5 + 2147483647 is INT_MAX - 5, and 7 + 2147483640
  // is exactly INT_MAX, so nothing is clamped and nothing is said. In the fourth, x itself is too
  // large and is read as INT_MAX; adding the width of 1 would pass the range, so both edges are
  // INT_MAX and the line appears.
  const stCase cases[] = {
      {R"(x="190" y="0" w="2147483647" h="5")", TRect(190, 0, INT_MAX, 5), true},
      {R"(x="0" y="-10" w="1" h="-2147483648")", TRect(0, -10, 1, INT_MIN), true},
      {R"(x="-5" y="7" w="2147483647" h="2147483640")", TRect(-5, 7, INT_MAX - 5, INT_MAX), false},
      {R"(x="99999999999" y="0" w="1" h="1")", TRect(INT_MAX, 0, INT_MAX, 1), true},
      {R"(x="1" y="2" w="3" h="4")", TRect(1, 2, 4, 6), false},
  };
  for (const auto& c : cases) {
    RO50::pfTakeDbgCapture();
    cObject o;
    Load(o, std::string(R"(<object name="wide"><area )") + c.area + "/></object>");
    EXPECT_EQ(o.GetArea(), c.want) << c.area;
    const std::string dbg = RO50::pfTakeDbgCapture();
    // Compares whether the line is present with whether it is expected, so a needless message
    // fails the test just as a missing one does.
    EXPECT_EQ(dbg.find("object 'wide': area reaches past the int range") != std::string::npos,
              c.said)
        << c.area << ": " << dbg;
  }
}

// A template that names a folder (or nothing at all once resolved) loads like a missing one:
// the object is read without it and the folder is named in one line.
TEST_F(ObjectFiles, ATemplateThatIsAFolderIsSkipped) {
  // Three spellings of a folder: a relative name, a full path ending in a backslash, and the
  // fixtures folder itself.
  for (const std::string& tpl : {std::string("sub"), kSceneFixtures + "sub\\", kSceneFixtures}) {
    RO50::pfTakeDbgCapture();
    cObject o;
    Load(o, "<object name=\"own\" template=\"" + tpl + "\"><graphics name=\"R\"/></object>");
    EXPECT_EQ(GraphicsNames(o), (std::vector<std::string>{"R"})) << tpl;
    const std::string dbg = RO50::pfTakeDbgCapture();
    EXPECT_NE(dbg.find("is a folder, not a file: treated as missing"), std::string::npos)
        << tpl << ": " << dbg;
  }
}

// Event type names are matched with regard to case, so "onmouseclick" is unknown, and an event
// without a type is reported as "(none)". Such an element leaves no handler behind, which is
// checked slot by slot and then with a real click.
TEST_F(ObjectFiles, UnknownEventTypesAreDropped) {
  cObject o;
  Load(o, R"(<object name="lamp"><event type="onmouseclick"><action type="X"/></event>
      <event><action type="Y"/></event></object>)");
  // Both messages come from the one load, so the capture is taken once and searched twice.
  const std::string log = RO50::pfTakeDbgCapture();
  EXPECT_NE(log.find("object 'lamp': event type 'onmouseclick'"), std::string::npos) << log;
  EXPECT_NE(log.find("object 'lamp': event type '(none)'"), std::string::npos) << log;
  for (int i = 0; i < kEventCount; ++i) EXPECT_EQ(o.GetEvent(i), nullptr) << i;
  o.OnEvent(OnMouseClick, false);
  EXPECT_TRUE(script.log.empty());
}

TEST_F(ObjectFiles, FactoryByTypeAndKind) {
  // Type names are case-sensitive as well: "button" is kind 1, but "Button" falls back to the
  // plain kind 0, as do the empty and the unknown name.
  const std::pair<const char*, int> cases[] = {
      {"button", 1}, {"text", 2},     {"frame", 3},       {"spinner", 9}, {"route", 12},
      {"pager", 17}, {"simple", 0},   {"Button", 0},      {"", 0},        {"widget", 0}};
  for (auto [type, kind] : cases) {
    // The factory returns a raw pointer that the caller has to delete, hence the unique_ptr around
    // each result.
    std::unique_ptr<cObject> o(CreateObjectByType(type));
    EXPECT_EQ(o->GetKind(), kind) << type;
  }
  // A kind number outside the known ones also gives a plain object, not a null pointer; 14 is a
  // known one and is kept.
  EXPECT_EQ(std::unique_ptr<cObject>(CreateObjectByKind(99))->GetKind(), 0);
  EXPECT_EQ(std::unique_ptr<cObject>(CreateObjectByKind(14))->GetKind(), 14);
  cObject parent;
  // The loader picks a child's kind from its type attribute, so a slider element must become kind
  // 7 without further help.
  Load(parent, R"(<object><object type="slider" name="s"/></object>)");
  EXPECT_EQ(parent.FindChild("s", false)->GetKind(), 7);
}

TEST_F(ObjectFiles, CloneSharesHandlersAndCopiesTheTree) {
  cObject parent;
  Load(parent, R"(<object><object type="button" name="btn" cursor="hand">
      <area x="1" y="2" w="3" h="4"/><graphics name="face"/>
      <object type="text" name="label"/>
      <event type="OnMouseClick"><action type="Click"/></event></object></object>)");
  cObject* source = parent.FindChild("btn", false);
  // The clone is created with the source's kind first and filled by CopyFrom afterwards. Children
  // are made along with the copy and keep their own kinds, as the text label with kind 2 shows.
  std::unique_ptr<cObject> clone(CreateObjectByKind(source->GetKind()));
  clone->CopyFrom(*source);
  EXPECT_EQ(clone->GetKind(), 1);
  EXPECT_EQ(clone->GetName(), "btn");
  EXPECT_EQ(clone->GetCursorName(), "hand");
  EXPECT_EQ(clone->GetArea(), TRect(1, 2, 4, 6));
  EXPECT_EQ(GraphicsNames(*clone), std::vector<std::string>{"face"});
  ASSERT_EQ(clone->GetChildCount(), 1u);
  EXPECT_EQ(clone->GetChildAt(0)->GetKind(), 2);
  // Compares pointers: after copying, both objects hold the very same handler, not two equal ones.
  EXPECT_EQ(clone->GetEvent(OnMouseClick), source->GetEvent(OnMouseClick));
  // A change to the source's handler is the source's alone.
  source->AddClickAction(script.ParseAction(nullptr, stParsed(R"(<action type="More"/>)").node));
  // The source now has a second action. Had it been added to the shared handler in place, the
  // clone would log "btn:More" here as well.
  clone->OnEvent(OnMouseClick, false);
  EXPECT_EQ(script.log, (std::vector<std::string>{"btn:Click"}));
}

// Objects made by the hundred from one template share its handlers (a board's pieces). Each
// way of changing an object's handlers changes that object's only: the object gets its own
// copy first, and the others keep running the one they share.
TEST_F(ObjectFiles, AChangeToSharedHandlersReachesOnlyTheObjectChanged) {
  struct stCase {
    const char* what;
    // The change receives the script as well, because a new action has to be parsed by the script
    // before an object can take it.
    std::function<void(cObject&, cTestEventScript&)> change;
    int type;                       // the event whose handler changes
    std::vector<std::string> runs;  // what the changed object's handler runs then
  };
  const stCase cases[] = {
      {"a click action added",
       [](cObject& o, cTestEventScript& s) {
         // The temporary stParsed lives until the end of the whole statement, so its node stays
         // valid while the action is parsed and added.
         o.AddClickAction(s.ParseAction(nullptr, stParsed(R"(<action type="More"/>)").node));
       },
       OnMouseClick, {"piece:Click", "piece:More"}},
      {"an event element merged",
       [](cObject& o, cTestEventScript&) {
         // The element has the type of an existing handler, so its action goes after the shared
         // one: Click, then Merged.
         stParsed e(R"(<event type="OnMouseClick"><action type="Merged"/></event>)");
         o.LoadEventElement(&e.doc, e.node);
       },
       OnMouseClick, {"piece:Click", "piece:Merged"}},
      {"an event element of another id",
       [](cObject& o, cTestEventScript&) {
         // Adds a handler for an event that had none. The click handler is not touched, yet the
         // other pieces must not gain an OnShow handler through what they share.
         stParsed e(R"(<event type="OnShow"><action type="Shown"/></event>)");
         o.LoadEventElement(&e.doc, e.node);
       },
       OnShow, {"piece:Shown"}},
  };
  for (const stCase& c : cases) {
    cObject like;
    Load(like, R"(<object name="piece"><event type="OnMouseClick"><action type="Click"/></event>
        </object>)");
    std::vector<std::unique_ptr<cObject>> pieces;
    for (int i = 0; i < 4; ++i) {
      pieces.push_back(std::make_unique<cObject>());
      // The name is set by hand because the log entries begin with it, and the expected entries
      // all say "piece".
      pieces.back()->SetName("piece");
      pieces.back()->ShareHandlersOf(like);
    }
    // Taken before the change, so that the untouched pieces can be compared with the handler that
    // was shared at the start.
    const std::shared_ptr<cEvent> shared = like.GetEvent(OnMouseClick);
    // The third of four pieces is changed, so there are untouched ones both before and after it.
    c.change(*pieces[2], script);
    for (size_t i = 0; i < pieces.size(); ++i) {
      script.log.clear();
      pieces[i]->OnEvent(c.type, false);
      // The changed piece runs the list given by the case. The others run their one click action,
      // or nothing when the event raised is OnShow, for which they have no handler.
      const std::vector<std::string> want =
          i == 2 ? c.runs
                 : (c.type == OnMouseClick ? std::vector<std::string>{"piece:Click"}
                                           : std::vector<std::string>{});
      EXPECT_EQ(script.log, want) << c.what << ", piece " << i;
      if (i != 2) {
        // The same output could also come from a copy; the pointer shows that the others still
        // share one handler.
        EXPECT_EQ(pieces[i]->GetEvent(OnMouseClick), shared) << c.what << ", piece " << i;
      }
    }
    script.log.clear();
    like.OnEvent(OnMouseClick, false);
    EXPECT_EQ(script.log, std::vector<std::string>{"piece:Click"}) << c.what << ", the template";
  }
}

// An action that adds to the click handler while that handler runs (an object given a second
// step by its first) leaves the run under way as it was: the new action runs from the next
// click on.
TEST_F(ObjectFiles, AClickActionAddedWhileTheHandlerRunsWaitsForTheNextClick) {
  // Adds an action to the object from inside the run and then lets the base class log the actions
  // it was handed. The list is passed by reference, so a handler changed in place would show up in
  // its size.
  struct cAddingScript : cTestEventScript {
    bool ExecuteActions(cObject* object, const std::vector<cScriptAction*>& actions,
                        int type) override {
      const size_t before = actions.size();
      // The log is empty only during the first click, because the base class writes to it
      // afterwards. Without this test, each click would add one more "Next".
      if (log.empty())
        object->AddClickAction(ParseAction(nullptr, stParsed(R"(<action type="Next"/>)").node));
      EXPECT_EQ(actions.size(), before) << "the running list changed under the run";
      return cTestEventScript::ExecuteActions(object, actions, type);
    }
  } adding;
  SetEventScript(&adding);
  cObject o;
  Load(o, R"(<object name="lever"><event type="OnMouseClick"><action type="Pull"/></event>
      </object>)");
  o.OnEvent(OnMouseClick, false);
  EXPECT_EQ(adding.log, std::vector<std::string>{"lever:Pull"});
  // The second click runs the extended handler, so the log gains Pull and then Next after the
  // first click's single Pull.
  o.OnEvent(OnMouseClick, false);
  EXPECT_EQ(adding.log, (std::vector<std::string>{"lever:Pull", "lever:Pull", "lever:Next"}));
  // The replacement script is a local object, so the fixture's own script is put back before it
  // goes out of scope.
  SetEventScript(&script);
}

TEST_F(ObjectFiles, DuplicateNamesAreReportedOnce) {
  cObject o;
  // Only the second plain "a" is a repeat. The "a" below "$b" is hidden by its parent, and the two
  // "$b" are not compared at all.
  Load(o, R"(<object name="loc"><object name="a"/><object name="a"/>
      <object name="$b"><object name="a"/></object><object name="$b"/></object>)");
  PlainSceneHost().locationFolder = "locations/hall/";
  RO50::pfTakeDbgCapture();
  o.ReportDuplicateNames(nullptr);
  EXPECT_EQ(RO50::pfTakeDbgCapture(), "There is the duplicated object a in locations/hall/\n");
}

// Each repeat of a plain name is one line, in tree order, however often the name comes back;
// a name beginning with '$' hides its whole subtree; the root's own name counts.
TEST_F(ObjectFiles, DuplicateNamesTable) {
  struct stCase {
    const char* tree;
    const char* lines;
  };
  // Three objects named "a" give two lines, one for each repeat. In the nested case the first "a"
  // sits below the first "b", so the outer "a" is reported before the second "b". Objects without
  // a name are never repeats, and "A" and "a" are different names.
  const stCase cases[] = {
      {R"(<object name="loc"><object name="a"/><object name="b"/></object>)", ""},
      {R"(<object name="loc"><object name="a"/><object name="a"/><object name="a"/></object>)",
       "There is the duplicated object a in f/\nThere is the duplicated object a in f/\n"},
      {R"(<object name="loc"><object name="b"><object name="a"/></object><object name="a"/>
          <object name="b"/></object>)",
       "There is the duplicated object a in f/\nThere is the duplicated object b in f/\n"},
      {R"(<object name="loc"><object name="loc"/></object>)",
       "There is the duplicated object loc in f/\n"},
      {R"(<object name="loc"><object/><object/><object name="$x"><object name="$x"/>
          <object name="loc"/></object><object name="$x"/></object>)", ""},
      {R"(<object name="loc"><object name="A"/><object name="a"/></object>)", ""},
  };
  PlainSceneHost().locationFolder = "f/";
  for (const stCase& c : cases) {
    cObject o;
    Load(o, c.tree);
    RO50::pfTakeDbgCapture();
    o.ReportDuplicateNames(nullptr);
    EXPECT_EQ(RO50::pfTakeDbgCapture(), c.lines) << c.tree;
  }
}

// Each kind of child element is read in document order whatever lies between its elements
// (other kinds, comments, texts that spell a kind's name); of the kinds read once, the first
// element counts, and an element's settings are its own, not a child's.
TEST_F(ObjectFiles, ChildElementsOfEachKindAreFoundAmongTheOthers) {
  struct stCase {
    const char* xml;
    std::vector<std::string> graphics;
    std::vector<std::string> children;
    std::vector<std::string> clickLog;
  };
  // In the first case the two click elements lie apart, yet both actions run in document order, as
  // they are merged into one handler. The third holds bare texts reading "graphics" and "event",
  // which must not be taken for elements. In the fourth, the child's graphics and click action
  // must not appear on its parent.
  const stCase cases[] = {
      {R"(<object name="o"><graphics name="g1"/><object name="c1"/>
          <event type="OnMouseClick"><action type="A"/></event><graphics name="g2"/>
          <!-- between --><object name="c2"/><event type="OnMouseClick"><action type="B"/>
          </event><graphics name="g3"/></object>)",
       {"g1", "g2", "g3"}, {"c1", "c2"}, {"o:A", "o:B"}},
      {R"(<object name="o"><object name="c1"/><object name="c2"/><object name="c3"/></object>)",
       {}, {"c1", "c2", "c3"}, {}},
      {R"(<object name="o">graphics<object name="c1"/>event<user_data f="x" val="y"/>
          <graphics name="last"/></object>)",
       {"last"}, {"c1"}, {}},
      {R"(<object name="o"><event type="OnMouseClick"><action type="A"/></event>
          <object name="c1"><graphics name="inner"/><event type="OnMouseClick">
          <action type="Inner"/></event></object></object>)",
       {}, {"c1"}, {"o:A"}},
      {R"(<object name="o"/>)", {}, {}, {}},
  };
  for (const stCase& c : cases) {
    cObject o;
    Load(o, c.xml);
    EXPECT_EQ(GraphicsNames(o), c.graphics) << c.xml;
    EXPECT_EQ(ChildNames(o), c.children) << c.xml;
    script.log.clear();
    o.OnEvent(OnMouseClick, false);
    EXPECT_EQ(script.log, c.clickLog) << c.xml;
  }

  cObject o;
  // The child with its own settings stands before the object's settings, so a search that went
  // down into children would find "wait" instead of "hand". The repeated transform, area and
  // settings carry other values, so the result tells which element was used.
  Load(o, R"(<object><object name="kid"><settings><cursor>wait</cursor></settings></object>
      <transform><position x="1" y="2"/></transform><transform><position x="9" y="9"/>
      </transform><area x="1" y="1" w="2" h="2"/><area x="5" y="5" w="5" h="5"/>
      <settings><cursor>hand</cursor></settings><settings><cursor>none</cursor></settings>
      <user_data f="#a" val="first"/><graphics name="#a"/><user_data f="#a" val="second"/>
      </object>)");
  EXPECT_EQ(o.GetPosition(), TVec2(1, 2));
  EXPECT_EQ(o.GetArea(), TRect(1, 1, 3, 3));
  EXPECT_EQ(o.GetCursorName(), "hand");
  EXPECT_EQ(o.FindChild("kid", false)->GetCursorName(), "wait");
  EXPECT_EQ(GraphicsNames(o), std::vector<std::string>{"first"})
      << "user_data pairs apply in document order: the first of a key replaces it";
}

// The pictures a file names, found without building it (to decode them ahead): image
// graphics only, "@" from the nearest user_data, in a location's folder lower-cased and
// prefixed unless the name has a folder of its own; with no folder, names as written.
TEST(ObjectFilePictures, FindsTheImagesAsTheLoaderNamesThem) {
  const std::string file = std::string(KS_FIXTURES) + "/scene/pictures_named.xml";
  struct stCase {
    const char* folder;
    std::vector<std::string> want;
  };
  // With a folder, Back.JPG becomes loc/back.jpg, while sub/Shelf.png is only lower-cased because
  // it already names a folder. With an empty folder both keep their capitals.
  const stCase cases[] = {
      {"loc/", {"loc/back.jpg", "sub/shelf.png", "loc/outer_icon.png", "loc/key.png",
                "loc/key_shadow.png"}},
      {"", {"Back.JPG", "sub/Shelf.png", "outer_icon.png", "key.png", "key_shadow.png"}},
  };
  for (const stCase& c : cases)
    EXPECT_EQ(ObjectFilePictures(file, c.folder), c.want) << "folder '" << c.folder << "'";
  // A file that cannot be found gives an empty list.
  EXPECT_TRUE(ObjectFilePictures(file + ".missing", "loc/").empty());
}

// A template's pictures come with the file that names it (a close-up shared by two rooms is
// made ready with the room that opens it), named from the template's own folder, "@" from the
// object that names it; a template loop ends.
TEST(ObjectFilePictures, FollowsTheTemplatesItsObjectsName) {
  const std::string room = (std::filesystem::temp_directory_path() / "ks_templated").string() + "/";
  const std::string panel = std::string(KS_FIXTURES) + "/scene/sub/tpl_panel.xml";
  std::filesystem::create_directories(room);
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before it is read back.
  std::ofstream(room + "room.xml") << "<root><object name=\"room\"><graphics source=\"room.png\"/>"
                                      "<object template=\"" << panel << "\" user_data=\"lid\">"
                                      "<graphics source=\"own.png\"/></object>"
                                      "<object template=\"" << std::string(KS_FIXTURES)
                                   << "/scene/tpl_loop_a.xml\"/></object></root>";
  const std::string sub = std::string(KS_FIXTURES) + "/scene/sub/";
  // The template's pictures stand before own.png, in the same order the loader builds them. The
  // user_data "lid" given by the naming object turns into lid_lamp.png, and the looping template
  // adds no picture but must not keep the search going.
  EXPECT_EQ(ObjectFilePictures(room + "room.xml", room),
            (std::vector<std::string>{room + "room.png", sub + "panel.png", sub + "lid_lamp.png",
                                      room + "own.png"}));
  std::filesystem::remove_all(room);
}

// The picture of one object's graphics 0, found in its file before the tree is built: the
// first object of that name depth first (as FindChild finds it), named as the loader names it,
// "@" from the nearest user_data; none when that graphic shows no picture of a file, even
// with a picture after it.
TEST(ObjectFilePictures, FindsTheFirstPictureOfANamedObject) {
  const std::string file =
      (std::filesystem::temp_directory_path() / "ks_first_picture.xml").string();
  std::ofstream(file) << R"(<root><object name="room" user_data="Outer">
      <graphics source="room.png"/>
      <object name="shelf"><object name="target">
        <graphics type="animation" source="anim.xml"/><graphics source="late.png"/>
      </object></object>
      <object name="target"><graphics source="second.png"/></object>
      <object name="grime"><transform/><graphics source="Grime.PNG"/><graphics source="b.png"/>
        <object name="speck"><graphics source="@_speck.png"/></object></object>
      <object name="tagged" user_data="Key"><graphics source="@.png"/></object>
      <object name="bare"/>
    </object></root>)";
  struct stCase {
    const char* object;
    const char* folder;
    const char* want;
  };
  // "speck" has no user_data of its own and takes "Outer" from the object around its parent,
  // lower-cased with the rest of the name. "target" is found first below the shelf, where graphics
  // 0 is an animation, so neither late.png nor the later object's second.png is returned. "room"
  // gives nothing although it has a picture, since the search covers what lies below the outermost
  // object.
  const stCase kCases[] = {{"grime", "loc/", "loc/grime.png"},
                           {"grime", "", "Grime.PNG"},
                           {"speck", "loc/", "loc/outer_speck.png"},
                           {"tagged", "loc/", "loc/key.png"},
                           {"target", "loc/", ""},
                           {"bare", "loc/", ""},
                           {"room", "loc/", ""},
                           {"nobody", "loc/", ""}};
  for (const stCase& c : kCases)
    EXPECT_EQ(ObjectFileFirstPicture(file, c.folder, c.object), c.want)
        << c.object << " in folder '" << c.folder << "'";
  EXPECT_EQ(ObjectFileFirstPicture(file + ".missing", "loc/", "grime"), "");
  std::filesystem::remove(file);
}

TEST_F(ObjectFiles, CollectingObjectsGetTheDefaultGlint) {
  stParsed settings(R"(<root><default_glint name="shine" type="animation" glint="true"/></root>)");
  // The host refers to this document and does not copy it, so the settings must stay alive while
  // objects are loaded.
  PlainSceneHost().gameSettings = settings.doc.document;
  const char* collect = R"(<object><event type="OnMouseClick"><action type="AddToInventory"/></event></object>)";
  cObject o;
  // The click action AddToInventory marks the object as one that is collected, and the
  // default_glint element of the settings is added to it as a graphics. The object with SetFlag
  // below gets none.
  Load(o, collect);
  EXPECT_EQ(GraphicsNames(o), std::vector<std::string>{"shine"});

  cObject other;
  Load(other, R"(<object><event type="OnMouseClick"><action type="SetFlag"/></event></object>)");
  EXPECT_EQ(other.GetGraphicsCount(), 0u);

  cObject has;
  // An object that brings a glint graphics of its own keeps just that one.
  Load(has, R"(<object><graphics name="own" glint="true"/>
      <event type="OnMouseClick"><action type="AddToInventory"/></event></object>)");
  EXPECT_EQ(GraphicsNames(has), std::vector<std::string>{"own"});

  // With the switch off, the same XML that gained a glint above gets no graphics.
  gGlintRegistry.defaultGlint = false;
  cObject hog;
  Load(hog, collect);
  EXPECT_EQ(hog.GetGraphicsCount(), 0u);
}

TEST_F(ObjectFiles, TheDefaultGlintComesFromTheSettingsHeldNow) {
  // The controller may release its settings and load them again, at the same address: what
  // the object loader finds must be the new document's element, never a remembered one.
  stParsed settings(R"(<root><game_controller/></root>)");
  PlainSceneHost().gameSettings = settings.doc.document;
  const char* collect = R"(<object><event type="OnMouseClick"><action type="AddToInventory"/></event></object>)";
  cObject before;
  Load(before, collect);
  EXPECT_EQ(before.GetGraphicsCount(), 0u) << "no default_glint in these settings";

  TiXmlElement glint("default_glint");
  glint.SetAttribute("name", "sparkle");
  // TinyXML's InsertEndChild stores a copy of the element. The document itself stays the same
  // object, so a loader that had remembered "no default glint" for it would leave the second
  // object without one.
  XmlFindPath(settings.doc, "root")->InsertEndChild(glint);
  cObject after;
  Load(after, collect);
  EXPECT_EQ(GraphicsNames(after), std::vector<std::string>{"sparkle"});
}

TEST_F(ObjectFiles, ModalFindsItsCloseButtonBreadthFirst) {
  cObject o;
  // close_deep comes first in document order but lies one level deeper, so a depth-first search
  // would pick it. close_plain has a fitting name but is no button.
  Load(o, R"(<object modal="true"><object name="panel"><object type="button" name="close_deep"/></object>
      <object type="button" name="btn_close"/><object name="close_plain"/></object>)");
  ASSERT_NE(o.GetCloseButton(), nullptr);
  EXPECT_EQ(o.GetCloseButton()->GetName(), "btn_close");

  // A script that takes the button out of the window leaves no button to click.
  cObject* close = o.GetCloseButton();
  // After removal the parent no longer owns the child, so the test deletes it. The window must
  // then report no button rather than a pointer to the deleted one.
  o.RemoveChild(close);
  delete close;
  EXPECT_EQ(o.GetCloseButton(), nullptr);
}

}  // namespace
