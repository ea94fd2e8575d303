// The hint's reading of the scene scripts: the candidate walks with the state each candidate
// gets, the modal openers and location links, the item flags an object tests, the held item it
// would accept, and who shows, enables, gives or receives something. One small location file
// per rule under tests/fixtures/game/hint/.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "game/hint_analysis.h"
#include "game/hint_search.h"
#include "game_test_support.h"
#include "panels/goals_list.h"
#include "scene/graphics.h"
#include "scene/object.h"

namespace {

class HintAnalysisTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Make("");
    controller->inventory.LoadItemsFile(KS_FIXTURES "/game/hint/items.xml");
  }
  void TearDown() override {
    location.reset();
    GameTest::TearDown();
  }
  cObject* Load(const std::string& file) {
    location.reset(LoadObjectFile(GameFixture("hint/" + file)));
    EXPECT_NE(location, nullptr) << file;
    return location.get();
  }
  cObject* Find(const std::string& name) {
    cObject* o = location ? location->FindChild(name, true) : nullptr;
    EXPECT_NE(o, nullptr) << name;
    return o;
  }
  // "name:state" per candidate, in list order.
  static std::string Describe(const std::vector<cObject*>& list) {
    std::string out;
    for (const cObject* o : list)
      out += (out.empty() ? "" : " ") + o->GetName() + ":" +
             std::to_string(o->GetHintSearchState());
    return out;
  }
  static std::string Names(const std::vector<cObject*>& list) {
    std::string out;
    for (const cObject* o : list) out += (out.empty() ? "" : " ") + o->GetName();
    return out;
  }
  static std::string Join(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : " ") + n;
    return out;
  }
  std::string SceneWalk(cObject* start, bool forced) {
    std::vector<cObject*> list;
    CollectHintCandidates(location.get(), start, list, forced);
    return Describe(list);
  }
  std::string ModalWalk(cObject* start, bool forced) {
    std::vector<cObject*> list;
    CollectModalHintCandidates(location.get(), start, list, forced);
    return Describe(list);
  }
  std::string UsefulFlags(const std::string& object, bool all) {
    std::vector<std::string> names;
    CollectUseItemFlags(Find(object), names, all);
    return Join(names);
  }

  std::unique_ptr<cObject> location;
};

// One row per rule of the walks: the fixture, the flags raised, the items held, and the
// candidates of the scene walk and the modal walk from the location root.
struct stWalkCase {
  const char* fixture;
  std::vector<const char*> flags;
  std::vector<const char*> held;
  const char* scene;
  const char* modal;
};

TEST_F(HintAnalysisTest, CandidateWalksOneRulePerFixture) {
  const stWalkCase kCases[] = {
      // The chest opens its window: no candidate, its lock is; the drawer opens it too but
      // takes the held lamp (0) and its knob is walked.
      {"click_opens_window.xml", {}, {"inv_lamp"},
       "chest_lock:1 drawer:0 drawer_knob:1", "chest_lock:1 drawer:0 drawer_knob:1"},
      // Without the lamp the drawer is no candidate, yet its children are still walked.
      {"click_opens_window.xml", {}, {}, "chest_lock:1 drawer_knob:1",
       "chest_lock:1 drawer_knob:1"},
      {"click_show.xml", {}, {}, "plain_show:1 block_show:0 block_show_and_use:0",
       "plain_show:1 block_show:0 block_show_and_use:0"},
      // Once the note was seen the blocks select nothing.
      {"click_show.xml", {"note_seen"}, {}, "plain_show:1", "plain_show:1"},
      {"click_branches.xml", {"lit", "lit2"}, {}, "else_gives:0 elif_gives:0",
       "else_gives:0 elif_gives:0"},
      // Without lit the second elif is the first that holds.
      {"click_branches.xml", {"lit2"}, {}, "else_gives:0 second_elif_gives:0",
       "else_gives:0 second_elif_gives:0"},
      // First rank to the front with its children skipped; in a window it is appended and
      // its children walked; the button counts in the scene only.
      {"priorities.xml", {}, {}, "star:4 first:1 button_gives:1 low:1",
       "first:1 star:4 star_child:1 low:1"},
      {"walks.xml", {}, {}, "", ""},
  };
  for (const stWalkCase& c : kCases) {
    const std::string label = std::string(c.fixture) + " scene=" + c.scene;
    controller->ResetFlags();
    controller->inventory.Clear();
    for (const char* f : c.flags) controller->SetFlag(f, true);
    for (const char* item : c.held) ASSERT_NE(controller->inventory.AddItem(item, 1, false), nullptr);
    cObject* root = Load(c.fixture);
    ASSERT_NE(root, nullptr) << label;
    EXPECT_EQ(SceneWalk(root, false), c.scene) << label;
    EXPECT_EQ(ModalWalk(root, false), c.modal) << label;
  }
}

// A declared step is a candidate while its condition holds, whatever its click does; the step
// of an open goal ranks above first rank, the newest goal's highest; the goal closed, it is an
// ordinary click.
TEST_F(HintAnalysisTest, DeclaredStepsFollowTheirConditionAndRankByTheOpenGoals) {
  struct stCase {
    std::vector<const char*> flags;
    std::vector<std::string> goals;  // open, oldest first
    const char* scene;
    const char* modal;
    const char* chosen;  // the last after sorting
  };
  const stCase kCases[] = {
      {{}, {}, "star:4 chest:1 amulet:1", "chest:1 amulet:1 amulet_child:1 star:4", "star"},
      {{"gallery_found"}, {}, "star:4 ladder:1 chest:1 amulet:1",
       "ladder:1 chest:1 amulet:1 amulet_child:1 star:4", "star"},
      {{"gallery_found", "attic_done"}, {"goal_attic"}, "star:4 chest:1 amulet:1",
       "chest:1 amulet:1 amulet_child:1 star:4", "star"},
      {{"gallery_found"}, {"goal_amulet", "goal_attic"}, "star:4 ladder:6 chest:1 amulet:5",
       "ladder:6 chest:1 amulet:5 amulet_child:1 star:4", "ladder"},
      {{"gallery_found"}, {"goal_attic", "goal_other", "goal_amulet"},
       "star:4 ladder:5 chest:1 amulet:7", "ladder:5 chest:1 amulet:7 amulet_child:1 star:4",
       "amulet"},
  };
  for (const stCase& c : kCases) {
    std::string label = "flags";
    for (const char* f : c.flags) label += std::string(" ") + f;
    label += ", goals";
    for (const std::string& g : c.goals) label += " " + g;
    controller->ResetFlags();
    for (const char* f : c.flags) controller->SetFlag(f, true);
    cGoalsList::Instance().goals = c.goals;
    cObject* root = Load("declared_steps.xml");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(SceneWalk(root, false), c.scene) << label;
    EXPECT_EQ(ModalWalk(root, false), c.modal) << label;
    std::vector<cObject*> list;
    CollectHintCandidates(root, root, list, false);
    SortHintCandidates(list);
    ASSERT_FALSE(list.empty()) << label;
    EXPECT_EQ(list.back()->GetName(), c.chosen) << label;
  }
  cGoalsList::Instance().goals.clear();
}

TEST_F(HintAnalysisTest, HiddenObjectsChildrenOnlyWhenTheWalkStartsThereForced) {
  Load("walks.xml");
  EXPECT_EQ(SceneWalk(Find("shelf"), false), "");
  EXPECT_EQ(SceneWalk(Find("shelf"), true), "book:1");
  EXPECT_EQ(ModalWalk(Find("shelf"), true), "book:1");
  EXPECT_EQ(SceneWalk(location.get(), true), "") << "forced does not pass down to the shelf";
  // A modal window is entered only when the walk starts at it.
  EXPECT_EQ(SceneWalk(location.get(), false), "");
  EXPECT_EQ(ModalWalk(Find("popup"), false), "popup_item:1");
  // The window's own children are walked when forced, though the window is hidden.
  Load("click_opens_window.xml");
  EXPECT_EQ(ModalWalk(Find("chest_window"), true), "coin_in_window:1");
  EXPECT_EQ(ModalWalk(Find("chest_window"), false), "");
}

TEST_F(HintAnalysisTest, ModalOpenersPairEachOpenerWithItsWindow) {
  Load("click_opens_window.xml");
  std::vector<cObject*> openers, windows;
  CollectModalOpeners(location.get(), location.get(), openers, windows, false);
  EXPECT_EQ(Names(openers), "chest drawer");
  EXPECT_EQ(Names(windows), "chest_window chest_window");
  cObject* window = nullptr;
  EXPECT_TRUE(FindModalWindowOpenedBy(location.get(), Find("chest")->GetEvent(OnMouseClick)->actions,
                                      &window));
  EXPECT_EQ(window, Find("chest_window"));
  EXPECT_FALSE(FindModalWindowOpenedBy(nullptr, Find("chest")->GetEvent(OnMouseClick)->actions,
                                       &window));
  // A window without its close button is opened for good: no opener.
  cObject* close = Find("close_chest");
  Find("chest_window")->RemoveChild(close);
  delete close;
  openers.clear();
  windows.clear();
  CollectModalOpeners(location.get(), location.get(), openers, windows, false);
  EXPECT_EQ(Names(openers), "");
  // A click that no longer opens a window counts by its own actions: the chest gives a coin;
  // the drawer's show does not count beside its OnUseItem handler, so its knob is walked.
  EXPECT_EQ(SceneWalk(location.get(), false), "chest:1 drawer_knob:1");
}

TEST_F(HintAnalysisTest, LocationLinksNeedALoadedRootAPriorityAndAClick) {
  Load("walks.xml");
  for (const char* id : {"hall", "study", "lab", "cellar"})
    controller->AddLocationRecord(id, nullptr, "").root = std::make_unique<cObject>();
  controller->AddLocationRecord("garden", nullptr, "");  // never loaded
  std::vector<cObject*> links;
  CollectLocationLinks(location.get(), links, false);
  // garden: not loaded; study: hint_priority 0; lab: disabled; cellar: no click handler.
  EXPECT_EQ(Names(links), "hall");
  Find("hall")->SetVisible(false, 0, false);
  links.clear();
  CollectLocationLinks(location.get(), links, false);
  EXPECT_EQ(Names(links), "");
}

TEST_F(HintAnalysisTest, UseItemFlagsAllOrUsefulAndReceivers) {
  Load("use_item.xml");
  struct stCase {
    const char* object;
    const char* all;
    const char* useful;
  };
  const stCase kCases[] = {
      {"clock", "inv_key", "inv_key"},         // a timer started is progress for the use
      {"gate", "inv_coin", ""},                // the raised flag only makes its test fail
      {"box", "inv_lamp inv_coin", "inv_coin"},  // the nested block gives; the outer does not
      {"jar", "inv_coin", "inv_coin"},
      {"note", "", ""},
  };
  for (const stCase& c : kCases) {
    EXPECT_EQ(UsefulFlags(c.object, true), c.all) << c.object;
    EXPECT_EQ(UsefulFlags(c.object, false), c.useful) << c.object;
  }
  // The clock's timer makes no receiver, the gate's negated term neither; the jar sits on a
  // hidden shelf, found only when the search starts there.
  EXPECT_EQ(FindItemReceiver(location.get(), "inv_key"), Find("door"));
  EXPECT_EQ(FindItemReceiver(location.get(), "inv_coin"), nullptr);
  EXPECT_EQ(FindItemReceiver(Find("shelf"), "inv_coin"), Find("jar"));
  EXPECT_EQ(FindItemReceiver(Find("jar"), "inv_coin"), Find("jar"));
  Find("jar")->SetEnabled(false, false);
  EXPECT_EQ(FindItemReceiver(Find("shelf"), "inv_coin"), nullptr);
  // Nested blocks make no receiver.
  EXPECT_EQ(FindItemReceiver(Find("box"), "inv_coin"), nullptr);
  EXPECT_EQ(FindItemReceiver(location.get(), "inv_rope"), nullptr);
}

TEST_F(HintAnalysisTest, UsableHeldItemSplitCountsAndHelperSlots) {
  Load("use_item.xml");
  // The door wants the key, the jar the coin (three pieces, no split), the box the coin too.
  struct stCase {
    const char* item;
    int count, used;
    const char* object;
    bool usable;
  };
  const stCase kCases[] = {
      {"inv_key", 1, 0, "door", true},  // split available: any count
      {"inv_coin", 1, 0, "jar", false},
      {"inv_coin", 2, 0, "jar", false},
      {"inv_coin", 3, 0, "jar", true},  // max_count 3 reached
      {"inv_coin", 2, 1, "jar", true},  // one piece already used: two make the rest
      {"inv_lamp", 1, 0, "jar", false},  // held, but not what the jar tests
  };
  controller->SetFlag("inv_coin", false);  // an entry that must stay as it is
  for (const stCase& c : kCases) {
    const std::string label = std::string(c.item) + " x" + std::to_string(c.count) + " on " +
                              c.object;
    controller->inventory.Clear();
    ASSERT_NE(controller->inventory.AddItem(c.item, c.count, false), nullptr) << label;
    controller->inventory.FindEntryByName(c.item)->usedCount = c.used;
    const auto before = controller->GetFlags();
    std::string name = "untouched";
    EXPECT_EQ(FindUsableHeldItem(Find(c.object), &name), c.usable) << label;
    EXPECT_EQ(name, c.usable ? c.item : "untouched") << label;
    EXPECT_EQ(controller->GetFlags(), before) << label << ": absent flags stay absent";
  }
  EXPECT_FALSE(controller->HasFlag("inv_key"));
  EXPECT_TRUE(controller->HasFlag("inv_coin"));
  EXPECT_FALSE(controller->GetFlag("inv_coin"));

  // The helper slot shows the key: usable while the clock is ready, though none is held.
  controller->inventory.Clear();
  auto helper = TreeOf("<object name='helper'/>");
  auto key = new cGraphics();
  key->SetName("inv_key");
  helper->AddGraphics(key);
  controller->inventory.helperSlot = helper.get();
  EXPECT_FALSE(FindUsableHeldItem(Find("door"), nullptr));
  controller->SetFlag("clock_gui_ready", true);
  EXPECT_TRUE(FindUsableHeldItem(Find("door"), nullptr));
  helper->SetEnabled(false, false);
  EXPECT_FALSE(FindUsableHeldItem(Find("door"), nullptr));
  // The pager slot answers to its own flag.
  controller->inventory.helperSlot = nullptr;
  controller->inventory.pagerSlot = helper.get();
  helper->SetEnabled(true, false);
  EXPECT_FALSE(FindUsableHeldItem(Find("door"), nullptr));
  controller->SetFlag("cat_gui_ready", true);
  EXPECT_TRUE(FindUsableHeldItem(Find("door"), nullptr));
  controller->inventory.pagerSlot = nullptr;
}

TEST_F(HintAnalysisTest, WhoShowsEnablesOrGivesAndWhatAClickHandsOut) {
  Load("finders.xml");
  // The cheat handler and the nested block do not count; the hidden shower's else does.
  EXPECT_EQ(cObject::FindObjectThatShows(location.get(), "target"), Find("shower"));
  EXPECT_EQ(cObject::FindObjectThatShows(location.get(), "nobody"), nullptr);
  EXPECT_EQ(cObject::FindObjectThatShows(Find("cheat"), "target"), nullptr);
  EXPECT_EQ(cObject::FindObjectThatShows(nullptr, "target"), nullptr);
  EXPECT_EQ(cObject::FindObjectThatEnables(location.get(), "target"), Find("enabler"))
      << "either value, in a block of any handler";
  EXPECT_EQ(cObject::FindObjectThatGivesItem(location.get(), "inv_key"), Find("giver"));
  EXPECT_EQ(cObject::FindObjectThatGivesItem(location.get(), "inv_coin"), Find("block_picker"))
      << "a block's own actions count whether its condition holds or not";
  struct stCase {
    const char* object;
    bool cursorOnly;
    std::optional<std::string> want;
  };
  const stCase kCases[] = {
      {"picker", false, "inv_key"},
      {"picker", true, "inv_rope"},
      {"self_picker", false, "self_picker"},
      {"block_picker", false, "inv_lamp"},  // the selected else, not the block's own give
      {"block_picker", true, std::nullopt},
      {"giver", false, std::nullopt},  // no click handler
  };
  for (const stCase& c : kCases)
    EXPECT_EQ(GetClickItemName(Find(c.object), c.cursorOnly), c.want)
        << c.object << (c.cursorOnly ? " cursor only" : "");
}

// The demo's own locations: what their scripts imply for the hint, checked by the names that
// must and must not come out (the locations may grow; these facts should hold).
TEST_F(HintAnalysisTest, DemoLocationsYieldTheirPickupsLinksAndCloseUps) {
  struct stCase {
    const char* id;
    std::vector<const char*> candidates, notCandidates, links, openers;
  };
  const stCase kCases[] = {
      {"hall", {"inv_key"}, {"lockbox", "candle"}, {"study"}, {"lockbox", "radio"}},
      // The signpost only tells the way (hint_priority 0); the chest opens its close-up.
      {"garden", {"coin"}, {"signpost", "chest", "gardener"}, {"study", "lab"}, {"chest"}},
      {"lab", {"amulet_right", "flint", "steel", "gem"}, {"lamp"}, {"garden"}, {}},
      {"study", {"amulet_left"}, {"letter", "nameplate"}, {"garden", "hall"}, {"nameplate"}},
  };
  // Every location's tree is loaded, so each exit counts as a link.
  for (const stCase& c : kCases)
    controller->AddLocationRecord(c.id, nullptr, "").root = std::make_unique<cObject>();
  auto has = [](const std::vector<cObject*>& list, const char* name) {
    for (const cObject* o : list)
      if (o->GetName() == name) return true;
    return false;
  };
  for (const stCase& c : kCases) {
    location.reset(LoadObjectFile(std::string(KS_ASSETS "/locations/") + c.id + "/" + c.id + ".xml"));
    ASSERT_NE(location, nullptr) << c.id;
    std::vector<cObject*> candidates, links, openers, windows;
    CollectHintCandidates(location.get(), location.get(), candidates, false);
    CollectLocationLinks(location.get(), links, false);
    CollectModalOpeners(location.get(), location.get(), openers, windows, false);
    for (const char* n : c.candidates) EXPECT_TRUE(has(candidates, n)) << c.id << ": " << n;
    for (const char* n : c.notCandidates) EXPECT_FALSE(has(candidates, n)) << c.id << ": " << n;
    for (const char* n : c.links) EXPECT_TRUE(has(links, n)) << c.id << ": link " << n;
    for (const char* n : c.openers) EXPECT_TRUE(has(openers, n)) << c.id << ": opener " << n;
  }
}

}  // namespace
