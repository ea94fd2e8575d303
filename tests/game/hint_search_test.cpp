// The hint's target search over several places: what it points at in the current place, in an
// open window and in the item maker, the teleport window for a place further away, the
// item-maker indicators and the map's signs. The places are tests/fixtures/game/search/.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/hint_search.h"
#include "game/hint_teleport_window.h"
#include "panels_test_support.h"
#include "scene/graphics.h"
#include "scene/object.h"

namespace {

class HintSearchTest : public PanelsTest {
 protected:
  void SetUp() override {
    PanelsTest::SetUp();
    Inv().LoadItemsFile(KS_FIXTURES "/game/hint/items.xml");
    controller->LoadLocationsFile(GameFixture("search/locations.xml"), false);
    for (auto& [id, record] : controller->locations) {
      controller->LoadLocationTree(record, id);
      ASSERT_NE(record.root, nullptr) << id;
      record.gameState = record.configuredGameState = kStatePlay;
    }
    stHintTeleportWindow::Instance() = stHintTeleportWindow();
  }
  void TearDown() override {
    stHintTeleportWindow::Instance() = stHintTeleportWindow();
    PanelsTest::TearDown();
  }
  void Enter(const std::string& id) {
    cObject* root = controller->GetLocationRoot(id);
    ASSERT_NE(root, nullptr) << id;
    root->SetVisible(true, 0, false);
    controller->SetCurrentLocationName(id);
  }
  cObject* In(const std::string& location, const std::string& name) {
    cObject* root = controller->GetLocationRoot(location);
    cObject* o = root ? root->FindChild(name, true) : nullptr;
    EXPECT_NE(o, nullptr) << location << "/" << name;
    return o;
  }
  void Show(const std::string& location, const std::string& name, bool on) {
    if (cObject* o = In(location, name)) o->SetVisible(on, 0, false);
  }
  static std::string NameOf(const cObject* o) { return o ? o->GetName() : "null"; }
  // The teleport window in the GUI, with a picture for each of the places.
  cObject* AddTeleportWindow(const std::string& pictures) {
    cObject* window = TreeOf("<object name='hint_teleport_window' visible='false'>"
                             "<event type='OnShow'/><object name='location_name'/>"
                             "<object name='loc_container'>" + pictures + "</object></object>")
                          .release();
    controller->GetMainGuiRoot()->AddChild(window);
    stHintTeleportWindow& teleport = stHintTeleportWindow::Instance();
    teleport.window = window;
    teleport.container = window->FindChild("loc_container", true);
    return window;
  }
  std::string ShownPictures() {
    std::string out;
    cObject* container = stHintTeleportWindow::Instance().container;
    for (size_t i = 0; container && i < container->GetChildCount(); ++i)
      if (container->GetChild(i)->IsVisible())
        out += (out.empty() ? "" : " ") + container->GetChild(i)->GetName();
    return out;
  }
  // A candidate of the maker's fire part.
  cObject* AddSpark() {
    cObject* fire = Inv().itemMakerRoot->FindChild("fire", true);
    cObject* spark = TreeOf("<object name='spark'><event type='OnMouseClick'>"
                            "<action type='AddToInventory' item='inv_lamp'/></event></object>")
                         .release();
    fire->AddChild(spark);
    return spark;
  }
};

// One row per choice in the desk: what shows or hides, what is held, what the hint points at.
struct stDeskCase {
  const char* label;
  std::vector<const char*> show, hide;
  std::vector<const char*> held;
  const char* want;
};

TEST_F(HintSearchTest, ChoiceAmongTheCandidatesOfThePlace) {
  const stDeskCase kCases[] = {
      {"first rank wins, its children skipped", {}, {}, {"inv_key"}, "star"},
      // The drawer (state 0) comes later in the walk; the coin's click (state 1) wins.
      {"click beats block", {}, {"star"}, {"inv_key"}, "coin"},
      {"without the key only the coin", {}, {"star"}, {}, "coin"},
      // The hook gives what the drawer takes: state 3 beats the coin's click.
      {"giver of a usable item", {"hook"}, {"star"}, {"inv_key"}, "hook"},
      {"the same giver with nothing to use it on", {"hook"}, {"star"}, {}, "coin"},
      {"off screen above: the up scroller", {"high"}, {"star", "coin", "drawer"}, {}, "scroll_up"},
      {"cut away by the clipping shelf", {"shelf"}, {"star", "coin", "drawer"}, {}, "null"},
      {"the same on a tray that does not clip", {"tray"}, {"star", "coin", "drawer"}, {}, "pen"},
  };
  Enter("desk");
  for (const stDeskCase& c : kCases) {
    for (const char* name : {"star", "coin", "drawer", "hook", "high", "shelf", "tray"})
      Show("desk", name, std::string(name) == "star" || std::string(name) == "coin" ||
                             std::string(name) == "drawer");
    for (const char* name : c.show) Show("desk", name, true);
    for (const char* name : c.hide) Show("desk", name, false);
    Inv().Clear();
    for (const char* item : c.held) ASSERT_NE(Inv().AddItem(item, 1, false), nullptr) << c.label;
    EXPECT_EQ(NameOf(controller->FindHintTarget()), c.want) << c.label;
  }
}

TEST_F(HintSearchTest, HintPointAndScrollers) {
  Enter("desk");
  RO50::TRect area;
  // The clipping shelf cuts the screen down to its own bounds.
  Show("desk", "shelf", true);
  EXPECT_FALSE(IsHintPointVisible(area, *controller, In("desk", "book"), nullptr));
  EXPECT_EQ(area, RO50::TRect(0, 0, 100, 100));
  EXPECT_TRUE(IsHintPointVisible(area, *controller, In("desk", "pen"), nullptr));
  EXPECT_EQ(area, RO50::TRect(0, 0, 1024, 768));
  // Centre (420, -180) lies above: the enabled up scroller, and none once it is disabled.
  cObject* root = controller->GetCurrentLocationRoot();
  EXPECT_EQ(NameOf(FindHintScroller(In("desk", "high"), area, root)), "scroll_up");
  In("desk", "scroll_up")->SetEnabled(false, false);
  EXPECT_EQ(NameOf(FindHintScroller(In("desk", "high"), area, root)), "null");
  Show("desk", "high", true);
  for (const char* name : {"star", "coin", "drawer"}) Show("desk", name, false);
  EXPECT_EQ(NameOf(controller->FindHintTarget()), "null") << "a disabled scroller gives null";
  // A point on the right edge is outside the half-open screen: the right scroller.
  cObject* edge = TreeOf("<object name='edge'><area x='1014' y='300' w='20' h='20'/></object>")
                      .release();
  root->AddChild(edge);
  EXPECT_FALSE(IsHintPointVisible(area, *controller, edge, nullptr));
  EXPECT_EQ(NameOf(FindHintScroller(edge, area, root)), "scroll_right");
}

TEST_F(HintSearchTest, AnOpenWindowIsAllThatIsSearchedAndItsFirstRankChildrenCount) {
  Enter("desk");
  cObject* window = In("desk", "desk_window");
  window->SetVisible(true, 0, false);
  ASSERT_EQ(controller->GetActiveRoot(), window);
  // The far star is off screen; its child is searched in a window and shows.
  EXPECT_EQ(NameOf(controller->FindHintTarget()), "far_child");
  Show("desk", "far_child", false);
  // Nothing on screen and no scroller of the window: null, though the desk has candidates.
  EXPECT_EQ(NameOf(controller->FindHintTarget()), "null");
}

TEST_F(HintSearchTest, AHiddenObjectLinkWinsOverThePlace) {
  Enter("tower");
  Show("tower", "tower_ho", true);
  // An ordinary candidate of the tower itself.
  cObject* tower = controller->GetCurrentLocationRoot();
  tower->AddChild(TreeOf("<object name='lever'><area x='800' y='500' w='40' h='40'/>"
                         "<event type='OnMouseClick'><action type='AddToInventory' "
                         "item='inv_lamp'/></event></object>")
                      .release());
  EXPECT_EQ(NameOf(controller->FindHintTarget()), "lever");
  controller->FindLocation("tower_ho")->configuredGameState = kStateHog;
  EXPECT_EQ(NameOf(controller->FindHintTarget()), "tower_ho");
}

// One row per way to a target further away: where the player is, whether it is a zoom place,
// the pictures the window has, what is shown or hidden, and the outcome.
struct stFarCase {
  const char* label;
  const char* here;
  bool zoom;
  const char* pictures;  // "-" : no window at all
  bool deadEnd;          // the gem hidden, the hidden-object link of the tower shown
  const char* want;      // the target returned
  const char* window;    // the place the window shows, "" when it stays closed
};

TEST_F(HintSearchTest, TargetsFurtherAwayOpenTheWindowOrPointAtTheLink) {
  const stFarCase kCases[] = {
      {"two places away", "lobby", false, "<object name='tower'/><object name='vault'/>", false,
       "null", "vault"},
      {"zoom place: the local link", "lobby", true,
       "<object name='tower'/><object name='vault'/>", false, "corridor", ""},
      {"no window: the local link", "lobby", false, "-", false, "corridor", ""},
      {"no picture of the vault: the tower", "lobby", false, "<object name='tower'/>", false,
       "null", "tower"},
      {"no picture on the way: the local link", "lobby", false, "<object name='pit'/>", false,
       "corridor", ""},
      {"next door: the link", "tower", false, "<object name='tower'/><object name='vault'/>",
       false, "vault", ""},
      // The tower's hidden-object scene is found after the pit and the vault led nowhere: the
      // window offers the tower, not a dead end.
      {"found past dead ends", "lobby", false, "<object name='tower'/><object name='vault'/>"
       "<object name='pit'/>", true, "null", "tower"},
  };
  for (const stFarCase& c : kCases) {
    if (&c != kCases) {
      TearDown();
      SetUp();
    }
    controller->FindLocation(c.here)->zoom = c.zoom;
    Enter(c.here);
    if (std::string(c.pictures) != "-") AddTeleportWindow(c.pictures);
    if (c.deadEnd) {
      Show("vault", "gem", false);
      Show("tower", "tower_ho", true);
      controller->FindLocation("tower_ho")->configuredGameState = kStateHog;
    }
    recorder.Clear();
    EXPECT_EQ(NameOf(controller->FindHintTarget()), c.want) << c.label;
    const stHintTeleportWindow& teleport = stHintTeleportWindow::Instance();
    const bool open = teleport.window && teleport.window->IsVisible();
    EXPECT_EQ(open, *c.window != 0) << c.label;
    if (!open) continue;
    EXPECT_EQ(teleport.name, c.window) << c.label;
    EXPECT_EQ(ShownPictures(), c.window) << c.label << ": only its own picture";
    EXPECT_EQ(NameOf(teleport.target), "corridor") << c.label << ": the link is the target";
    const std::string flag = "$" + std::string(c.window);
    EXPECT_EQ(recorder.Count("hint_teleport_window", OnShow, flag), 1u) << c.label;
    EXPECT_FALSE(controller->GetFlag(flag)) << c.label << ": only during OnShow";
  }
}

TEST_F(HintSearchTest, StartHintAtNothingWhileTheWindowShowsDoesNothing) {
  Enter("lobby");
  cObject* window = AddTeleportWindow("<object name='vault'/>");
  window->SetVisible(true, 0, false);
  controller->hint->rechargeTime = 10;
  controller->hint->rechargeElapsed = 10;
  controller->StartHintAt(nullptr, nullptr);
  EXPECT_FLOAT_EQ(controller->hint->rechargeElapsed, 10) << "the charge is not spent";
  window->SetVisible(false, 0, false);
  controller->StartHintAt(In("desk", "coin"), nullptr);
  EXPECT_LT(controller->hint->rechargeElapsed, 10) << "a target spends the charge";
}

TEST_F(HintSearchTest, TheItemMakerAnswersWhenThePlaceHasNothing) {
  Enter("lobby");
  AddTeleportWindow("<object name='tower'/><object name='vault'/>");
  // Open with nothing to do: null, and the vault two places away is not searched. (Off the
  // modal stack, so that the maker's own step answers, not the open-window step.)
  Inv().itemMakerRoot->SetVisible(true, 0, false);
  controller->RemoveModalObject(Inv().itemMakerRoot, false);
  ASSERT_TRUE(controller->sceneHost.modalStack.empty());
  EXPECT_EQ(NameOf(controller->FindHintTarget()), "null");
  EXPECT_FALSE(stHintTeleportWindow::Instance().window->IsVisible());
  cObject* spark = AddSpark();
  EXPECT_EQ(controller->FindHintTarget(), spark) << "open: the part's first candidate";
  Inv().itemMakerRoot->SetVisible(false, 0, false);
  // Closed: the first slot of the group's held items, with the item panel disabled.
  Inv().AddItem("lamp", 1, false);
  Inv().AddItem("steel", 1, false);
  Inv().AddItem("flint", 1, false);
  cObject* panel = controller->inventoryPanel;
  ASSERT_NE(panel, nullptr);
  cObject* found = controller->FindHintTarget();
  std::vector<cObject*> slots;
  Inv().CollectGroupSlots(*Inv().FindGroup("fire"), slots);
  ASSERT_FALSE(slots.empty());
  EXPECT_EQ(found, slots.front());
  EXPECT_FALSE(panel->IsEnabled());
  EXPECT_TRUE(controller->hint->itemHint);
  controller->hint->SetItemHintActive(false);
  EXPECT_TRUE(panel->IsEnabled());
}

TEST_F(HintSearchTest, PlusIndicatorsFollowTheMakersCandidates) {
  Inv().AddItem("flint", 1, false);
  Inv().AddItem("steel", 1, false);
  Inv().AddItem("lamp", 1, false);
  // The group's slots in the group's own order; the lamp's slot is in no group.
  std::vector<cObject*> slots;
  Inv().CollectGroupSlots(*Inv().FindGroup("fire"), slots);
  ASSERT_EQ(slots.size(), 2u);
  const std::string first = slots[0]->GetName(), second = slots[1]->GetName();
  auto heard = [&] {
    return recorder.Messages(first) + "|" + recorder.Messages(second) + "|" +
           recorder.Messages("slot_2");
  };
  recorder.Clear();
  controller->RefreshItemMakerIndicators();
  EXPECT_EQ(heard(), "$hide_modify_active||") << "nothing to make: the first slot only";
  cObject* spark = AddSpark();
  recorder.Clear();
  controller->RefreshItemMakerIndicators();
  EXPECT_EQ(heard(), "$show_modify_active||");
  // The script takes the spark's priority away: the indicator goes out by itself.
  recorder.Clear();
  spark->SetHintPriority(0);
  EXPECT_EQ(heard(), "$hide_modify_active||");
  // Nothing held of the group: no message at all. Clearing makes the maker again, without
  // the candidate added above: the spark comes back in the new one.
  Inv().Clear();
  spark = AddSpark();
  recorder.Clear();
  spark->SetHintPriority(100);
  EXPECT_EQ(recorder.records.size(), 0u);
}

class MapHintsTest : public HintSearchTest {
 protected:
  void SetUp() override {
    HintSearchTest::SetUp();
    std::string markers;
    for (const char* id : {"lobby", "corridor", "tower", "vault", "shed", "pit"})
      markers += std::string("<object name='") + id + "'><graphics name='hint'/>"
                 "<event type='OnFail'/><event type='OnDrop'/><event type='OnSuccess'/>"
                 "<object name='" + id + "_pin'><graphics name='hint'/></object></object>";
    controller->GetMainGuiRoot()->AddChild(TreeOf("<object name='map'>" + markers + "</object>").release());
    for (const char* id : {"lobby", "corridor", "tower", "vault", "shed", "vault_box"})
      controller->FindLocation(id)->started = true;
    controller->FindLocation("tower")->lockedOnMap = true;
  }
  bool Sign(const std::string& id) {
    cObject* marker = Gui(id);
    return marker && marker->FindGraphics("hint")->IsVisible();
  }
  bool PinSign(const std::string& id) {
    cObject* pin = Gui(id + "_pin");
    return pin && pin->FindGraphics("hint")->IsVisible();
  }
  // "here", "away" or "-" (no event) per marker, and "+" after it when it heard OnSuccess.
  std::string Heard(const std::string& id) {
    std::string out = recorder.Count(id, OnFail, "$you_here") ? "here"
                      : recorder.Count(id, OnDrop)            ? "away"
                                                              : "-";
    if (recorder.Count(id, OnSuccess)) out += "+";
    return out;
  }
};

TEST_F(MapHintsTest, SignsWhereWorkWaitsAndTheMarkerOfTheCurrentPlace) {
  struct stCase {
    const char* label;
    const char* here;
    const char* mode;  // flag raised
    const char* lobby;
    const char* vault;
    const char* shed;
    bool vaultSign;
  } kCases[] = {
      {"normal", "lobby", "", "here", "away+", "away", true},
      {"expert: events without signs", "lobby", "expert_mode", "here", "away", "away", false},
      {"advanced", "lobby", "advanced_mode", "here", "away", "away", false},
      {"custom without objectives", "lobby", "custom_mode", "here", "away", "away", false},
      // The close-up has no marker: the vault, which holds it, is where the player is.
      {"in a close-up", "vault_box", "", "away", "here+", "away", true},
  };
  for (const auto& c : kCases) {
    for (const char* m : {"expert_mode", "advanced_mode", "custom_mode"})
      controller->SetFlag(m, std::string(m) == c.mode);
    controller->customMode.mapObjectives = false;
    Enter(c.here);
    recorder.Clear();
    controller->UpdateMapHints();
    EXPECT_EQ(Heard("lobby"), c.lobby) << c.label;
    EXPECT_EQ(Heard("vault"), c.vault) << c.label;
    EXPECT_EQ(Heard("shed"), c.shed) << c.label << ": an exit is no work";
    EXPECT_EQ(Sign("vault"), c.vaultSign) << c.label;
    EXPECT_EQ(PinSign("vault"), c.vaultSign) << c.label << ": the pin follows";
    EXPECT_FALSE(Sign("shed")) << c.label;
    // Locked and never entered: untouched.
    EXPECT_EQ(Heard("tower"), "-") << c.label;
    EXPECT_EQ(Heard("pit"), "-") << c.label;
    EXPECT_FALSE(controller->GetFlag("$you_here")) << c.label;
    controller->GetLocationRoot(c.here)->SetVisible(false, 0, false);
  }
  // The custom mode with its objectives switch on shows the signs again.
  controller->SetFlag("custom_mode", true);
  controller->customMode.mapObjectives = true;
  Enter("lobby");
  controller->UpdateMapHints();
  EXPECT_TRUE(Sign("vault"));
}

}  // namespace
