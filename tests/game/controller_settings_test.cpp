// The controller's settings, its GUI tree, the abilities and the game modes.
#include <gtest/gtest.h>

#include "game_test_support.h"
#include "game/settings_override.h"
#include "scene/graphics.h"

namespace {

using SettingsTest = GameTest;

// Make already reads the settings document, as the override tests below show by asking for skip
// times before Init. Init then copies the values into the controller, its hint, its click penalty
// and the global records, so its success is asserted before a field is looked at.
TEST_F(SettingsTest, SettingsTableKeepsDefaultsForAbsentKeys) {
  Make("game_settings.xml");
  ASSERT_TRUE(controller->Init());
  EXPECT_FLOAT_EQ(controller->tutorialHighlightOpacity, 0.5f);
  EXPECT_FLOAT_EQ(controller->defaultFadeTime, 0.25f);
  EXPECT_FLOAT_EQ(controller->dropObjectTime, 0.4f);
  EXPECT_FLOAT_EQ(controller->defaultLocationFadeTime, 0.7f);
  EXPECT_FLOAT_EQ(controller->defaultLocationAppearTime, 0.3f) << "absent: the default";
  // 2147483648 is 2 to the 31st, which a float holds exactly. The int limit 2147483647, used for
  // maxClicks below, has no exact float form and would round up to this same value.
  EXPECT_FLOAT_EQ(controller->playerIdleTime, 2147483648.0f) << "absent: never idle";
  EXPECT_EQ(controller->handCursorName, "hand");
  EXPECT_EQ(controller->toolCursorName, "") << "an empty string key is skipped";
  EXPECT_EQ(controller->diaryPickFile, "pick.xml");
  EXPECT_EQ(controller->diaryDropObjectName, "book");
  EXPECT_EQ(controller->droppedEffectFile, "fx/drop.xml") << "the drop effect's own spelling";
  EXPECT_EQ(controller->locationsCeFile, "../tests/fixtures/game/locations_ce.xml");
  // One glint period from the file lands in three places: the live registry, the default
  // custom-mode record and the controller's own copy of that record. A change to how the key is
  // read has to keep all three in step.
  EXPECT_FLOAT_EQ(gGlintRegistry.period, 3.0f);
  EXPECT_FLOAT_EQ(gCustomModeDefaults.glintPeriod, 3.0f);
  EXPECT_FLOAT_EQ(controller->customMode.glintPeriod, 3.0f);
  // The hint starts charged: hint and skip on, recharges the hint's time.
  EXPECT_FLOAT_EQ(controller->hint->rechargeTime, 60.0f);
  EXPECT_TRUE(gCustomModeDefaults.hint);
  EXPECT_TRUE(controller->customMode.skip);
  EXPECT_FLOAT_EQ(gCustomModeDefaults.skipRecharge, 60.0f);
  // The click penalty sets the hop penalty of both records.
  EXPECT_FLOAT_EQ(controller->clickPenalty->clickDelay, 0.75f);
  EXPECT_FLOAT_EQ(gCustomModeDefaults.hopPenaltyTime, 0.75f);
  // Counting is off until a hidden-object scene switches it on, and so is the switch.
  EXPECT_FALSE(controller->customMode.hopPenalty);
  EXPECT_FALSE(gCustomModeDefaults.hopPenalty);
  EXPECT_EQ(controller->clickPenalty->maxClicks, 2147483647);
}

// A screen state run again over a built game (the loading screen resumed from a save) asks
// the controller to build itself once more: it keeps the GUI tree, the panel the inventory
// is bound to, rather than freeing what its parts point into.
TEST_F(SettingsTest, ASecondInitKeepsWhatTheFirstBuilt) {
  Make("game_settings.xml");
  ASSERT_TRUE(controller->Init());
  // Addresses are saved, not names or contents, because a rebuilt tree would look the same. Equal
  // pointers after the second Init prove that the objects themselves were kept.
  const cObject* gui = controller->guiRoot.get();
  const cObject* panel = controller->inventoryPanel;
  ASSERT_NE(gui, nullptr);
  // Taking the capture also empties it. Dropping the first Init's output here means the "built
  // already" line found below must come from the second call.
  RO50::pfTakeDbgCapture();
  EXPECT_TRUE(controller->Init());
  EXPECT_EQ(controller->guiRoot.get(), gui);
  EXPECT_EQ(controller->inventoryPanel, panel);
  EXPECT_NE(RO50::pfTakeDbgCapture().find("built already"), std::string::npos);
}

// A test's override file is laid over the settings as they are read: attributes replaced
// and added, nested elements reached by nesting, every other key left as shipped, and each
// element the settings lack told once. Off without the variable.
TEST_F(SettingsTest, OverrideFileIsLaidOverTheSettings) {
  // The variable is consulted while Make reads the settings, so it has to be set before that call.
  // It is removed straight after, so that the second Make at the end of this test reads the plain
  // file. The last argument, 1, replaces a value already in the environment.
  setenv(kSettingsOverrideVariable, GameFixture("settings_override.xml").c_str(), 1);
  Make("game_settings.xml");
  unsetenv(kSettingsOverrideVariable);
  // Taken before Init, so the text holds what Make logged while laying the override over the
  // settings.
  const std::string dbg = RO50::pfTakeDbgCapture();
  EXPECT_FLOAT_EQ(controller->GetSkipTime("root/mg_pipes"), 2.0f) << "replaced";
  EXPECT_FLOAT_EQ(controller->GetSkipTime("root/mg_stones"), 3.0f) << "added";
  // The settings have no node of this name and the override brings none, so the time comes from
  // default_minigame, 90. That shows the fallback still works on settings that were overlaid.
  EXPECT_FLOAT_EQ(controller->GetSkipTime("root/mg_absent"), 90.0f) << "default_minigame kept";
  ASSERT_TRUE(controller->Init());
  EXPECT_FLOAT_EQ(controller->defaultFadeTime, 0.0f);
  EXPECT_FLOAT_EQ(controller->hint->rechargeTime, 5.0f) << "game_controller/hint, nested";
  EXPECT_FLOAT_EQ(controller->tutorialHighlightOpacity, 0.5f) << "not in the override: kept";
  EXPECT_FLOAT_EQ(controller->clickPenalty->clickDelay, 0.75f);
  EXPECT_NE(dbg.find("settings override in use"), std::string::npos) << dbg;
  // The first search finds the message and the second starts one character past it, so a repeat of
  // the line would be caught. If the first search fails, at is npos and at + 1 wraps to 0; the
  // second then finds nothing either, and the failure reported is the first one.
  for (const char* unknown : {"root/no_such_minigame", "root/game_controller/no_such_child"}) {
    const std::string line = std::string("no element ") + unknown + " in the game settings";
    const size_t at = dbg.find(line);
    EXPECT_NE(at, std::string::npos) << unknown << "\n" << dbg;
    EXPECT_EQ(dbg.find(line, at + 1), std::string::npos) << unknown << ": told once";
  }
  // The override can add attributes to elements that exist, but an element missing from the
  // settings is reported and not created.
  EXPECT_EQ(XmlFindPath(controller->gameSettings, "root/no_such_minigame"), nullptr);

  // Without the variable the settings are the file's.
  Make("game_settings.xml");
  EXPECT_FLOAT_EQ(controller->GetSkipTime("root/mg_pipes"), 45.0f);
  EXPECT_EQ(RO50::pfTakeDbgCapture().find("settings override"), std::string::npos);
}

// An override that cannot be read leaves the settings whole and says so.
TEST_F(SettingsTest, UnreadableOverrideLeavesTheSettings) {
  // The path is built like that of a real fixture but names no file. Make has to carry on:
  // mg_pipes keeps the shipped 45 seconds, the log names the file, and the "in use" line stays out
  // because nothing was applied.
  setenv(kSettingsOverrideVariable, GameFixture("no_such_override.xml").c_str(), 1);
  Make("game_settings.xml");
  unsetenv(kSettingsOverrideVariable);
  const std::string dbg = RO50::pfTakeDbgCapture();
  EXPECT_FLOAT_EQ(controller->GetSkipTime("root/mg_pipes"), 45.0f);
  EXPECT_NE(dbg.find("no_such_override.xml: settings override: cannot be read"),
            std::string::npos) << dbg;
  EXPECT_EQ(dbg.find("settings override in use"), std::string::npos) << dbg;
}

// Repeated elements are matched in order, the n-th to the n-th; one beyond the settings'
// count is told by its place and left out.
TEST_F(SettingsTest, OverrideMatchesRepeatedElementsInOrder) {
  // This test works on a document of its own, without a controller, and so calls
  // ApplySettingsOverride directly. The document is released by hand at the end.
  stXmlDocument settings;
  ASSERT_TRUE(XmlParseDocument(settings, "<root><puzzle items_count='2'>"
                                         "<couple item='tile_a'/><couple item='tile_b'/>"
                                         "</puzzle></root>"));
  // The call reports success although one couple in the override has no partner in the settings.
  // An unmatched element is a matter for the log and does not fail the whole override.
  ASSERT_TRUE(ApplySettingsOverride(settings, GameFixture("settings_override_couples.xml")));
  const std::string dbg = RO50::pfTakeDbgCapture();
  TiXmlNode* puzzle = XmlFindPath(settings, "root/puzzle");
  ASSERT_NE(puzzle, nullptr);
  std::string value;
  // items_count comes from the settings and survives, while use_random was absent and is added.
  // Both the return value and the text are checked, so a missing attribute cannot pass as an empty
  // one.
  EXPECT_TRUE(XmlGetString(puzzle, "items_count", value) && value == "2") << value;
  EXPECT_TRUE(XmlGetString(puzzle, "use_random", value) && value == "false") << value;
  // Rows are in document order, as item and then current. The item values were there before; the
  // current values come from the override. Couple 0 keeps tile_a and gains tile_b, couple 1 the
  // reverse, so matching in the wrong order would swap the second column.
  const char* want[][2] = {{"tile_a", "tile_b"}, {"tile_b", "tile_a"}};
  int n = 0;
  XmlForEachChild(puzzle, "couple", [&](TiXmlNode* couple) {
    std::string item, current;
    XmlGetString(couple, "item", item);
    XmlGetString(couple, "current", current);
    EXPECT_EQ(item, want[n][0]) << "couple " << n;
    EXPECT_EQ(current, want[n][1]) << "couple " << n;
    ++n;
    // Returning true lets the walk go on to the next couple; the count of 2 below depends on it.
    return true;
  });
  EXPECT_EQ(n, 2) << "no couple is added";
  // Places are counted from 0, so couple[2] is the third couple of the override, one past the two
  // in the settings.
  EXPECT_NE(dbg.find("no element root/puzzle/couple[2] in the game settings"), std::string::npos)
      << dbg;
  XmlReleaseDocument(settings);
}

// An empty name for the dropped diary object is replaced by "book". Init also succeeds without a
// GUI tree, and the pointers that would lead into it stay null, so code using the root, the popups
// or the tooltip has to allow for null.
TEST_F(SettingsTest, EmptyDiaryDropObjectGivesBookAndNoGuiIsTolerated) {
  Make("settings_empty_drop.xml");
  ASSERT_TRUE(controller->Init());
  EXPECT_EQ(controller->diaryDropObjectName, "book");
  EXPECT_EQ(controller->GetMainGuiRoot(), nullptr);
  EXPECT_EQ(controller->notifyMessages, nullptr);
  EXPECT_EQ(controller->tooltip, nullptr);
}

// Two ways to have no settings, an empty name and a file that does not exist, end alike: Init
// returns false and leaves no GUI root behind.
TEST_F(SettingsTest, WithoutSettingsInitBuildsNothing) {
  Make("");
  EXPECT_FALSE(controller->Init());
  Make("no_such_settings.xml");
  EXPECT_FALSE(controller->Init());
  EXPECT_EQ(controller->GetMainGuiRoot(), nullptr);
}

// Init builds the GUI tree from its file and then looks up the objects it needs by name. The
// pointers compared here are borrowed from that tree, so a renamed object in the GUI file shows up
// as a mismatch or a null.
TEST_F(SettingsTest, GuiTreeBindsItsObjects) {
  Make("game_settings.xml");
  ASSERT_TRUE(controller->Init());
  cObject* gui = controller->GetMainGuiRoot();
  ASSERT_NE(gui, nullptr);
  // Both popups make one queue, as popups 0 and 1.
  ASSERT_NE(controller->notifyMessages, nullptr);
  EXPECT_EQ(controller->notifyMessages->popups[0], gui->FindChild("add_to_inventory", true));
  EXPECT_EQ(controller->notifyMessages->popups[1], gui->FindChild("goal_completed", true));
  // The top-level "tooltip" is no frame: ignored, although a frame of that name lies deeper.
  EXPECT_EQ(controller->tooltip, nullptr);
  // The tutorial message left the GUI tree; the tutorial and the controller keep it.
  EXPECT_EQ(gui->FindChild("tutorial_message", true), nullptr);
  // The message object is checked through gTutorial first, since it can no longer be found by
  // searching the tree. FindGuiObject must therefore know of it by another way than a search from
  // the root.
  ASSERT_NE(gTutorial.messageObject, nullptr);
  EXPECT_EQ(controller->FindGuiObject("tutorial_message"), gTutorial.messageObject);
  // The abilities panel is started and hidden at once; the menu hidden and modal.
  ASSERT_NE(controller->abilitiesPanel, nullptr);
  EXPECT_FALSE(controller->abilitiesPanel->IsVisible());
  ASSERT_NE(controller->ingameMenu, nullptr);
  EXPECT_FALSE(controller->ingameMenu->IsVisible());
  EXPECT_TRUE(controller->ingameMenu->IsModal());
  EXPECT_TRUE(controller->GetFlag("menu_started"));
  EXPECT_EQ(controller->FindGuiObject("resume_btn"), controller->ingameMenu->FindChild("resume_btn", true));
  // Two bindings that are easy to confuse: the controller's inventoryPanel is the object "panel",
  // while the panel inside the inventory itself is the object "inventory".
  EXPECT_EQ(controller->inventoryPanel, gui->FindChild("panel", true));
  EXPECT_EQ(controller->inventory.panel, gui->FindChild("inventory", true));
  EXPECT_EQ(controller->inventoryObjects, gui->FindChild("inv_objects", true));
  // The goals list and the tasks board are reached through Instance() and the hint's teleport data
  // through a free function, yet they point into this controller's GUI tree. Making a new tree
  // means binding them again.
  EXPECT_EQ(cGoalsList::Instance().panel, gui->FindChild("goals", true));
  EXPECT_EQ(cTasksBoard::Instance().panel, gui->FindChild("tasks_board", true));
  EXPECT_EQ(GetHintTeleportInfo().container, gui->FindChild("loc_container", true));
  EXPECT_EQ(controller->FindGuiObject("nothing_of_this_name"), nullptr);
  // The locations file was read through its key.
  EXPECT_EQ(controller->GetLocations().size(), 6u);
  EXPECT_EQ(controller->startLocation, "hall");
}

// A new game builds the special hidden-object panel again from the GUI file, in its old
// place among its siblings; what happened to the old one is gone with it.
TEST_F(SettingsTest, SpecialPanelRebuiltInItsPlace) {
  Make("game_settings.xml");
  ASSERT_TRUE(controller->Init());
  cObject* gui = controller->GetMainGuiRoot();
  cObject* old = gui->FindChild("message", false);
  ASSERT_NE(old, nullptr);
  // The old panel is hidden so that it differs from the file. The new one being visible then
  // proves it was built afresh and not merely put back.
  old->SetVisible(false, 0, false);
  controller->specialHoPanel = old;
  // The count is taken before the reload. If it is unchanged afterwards, one panel left and one
  // came; a higher number would mean that the old one stayed beside the new.
  const size_t count = gui->GetChildCount();
  controller->ReloadSpecialHoPanel();
  cObject* fresh = controller->specialHoPanel;
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->GetName(), "message");
  EXPECT_TRUE(fresh->IsVisible()) << "as the file has it";
  EXPECT_EQ(gui->GetChildCount(), count);
  EXPECT_EQ(gui->FindChild("message", false), fresh);
  // Finds the new panel's index by its address. If it is not a direct child, at ends equal to the
  // child count and the assertion below stops the test, as it does when the panel is last and has
  // no next sibling to compare.
  size_t at = 0;
  while (at < gui->GetChildCount() && gui->GetChild(at) != fresh) ++at;
  ASSERT_LT(at + 1, gui->GetChildCount());
  EXPECT_EQ(gui->GetChild(at + 1)->GetName(), "location_tooltip") << "back before its sibling";
  // Without a panel nothing happens.
  controller->specialHoPanel = nullptr;
  controller->ReloadSpecialHoPanel();
  EXPECT_EQ(gui->GetChildCount(), count);
}

TEST_F(SettingsTest, ShowMessageUsesTheGuiMessageWidget) {
  stMessageKind messages;
  Make("game_settings.xml");
  ASSERT_TRUE(controller->Init());
  cObject* shown = controller->ShowMessage("hello", 2.0f, "message", false);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(controller->GetMainGuiRoot()->GetChildren().back(), shown) << "brought to the front";
  auto* message = dynamic_cast<GUI::cMessage*>(shown);
  ASSERT_NE(message, nullptr);
  ASSERT_NE(message->GetTextGraphic(), nullptr) << "a banner: the widget has no children";
  EXPECT_EQ(message->GetTextGraphic()->GetText(), "hello") << "no such id: the text itself";
  // The duration is the second argument of ShowMessage, passed on to the widget.
  EXPECT_FLOAT_EQ(message->GetDuration(), 2.0f);
  // A widget of another kind shows nothing.
  EXPECT_EQ(controller->ShowMessage("x", 1.0f, "book", false), nullptr);
  EXPECT_EQ(message->GetTextGraphic()->GetText(), "hello");
}

// A switch ends the messages the GUI root shows itself; "is a message appearing" asks the
// first message widget, breadth-first, whose name has the text.
TEST_F(SettingsTest, GuiMessagesFinishedAndAskedByName) {
  stMessageKind messages;
  Make("");
  controller->guiRoot = TreeOf(
      "<object name='gui'><object name='message' type='message' appear_time='1'/>"
      "<object name='box'><object name='hint_message' type='message' appear_time='1'/>"
      "<object name='hint_label'/></object><object name='hint_text'/></object>");
  // The cast to a reference throws if the object is not a message widget, so a wrong type in the
  // tree ends the test here.
  auto& top = dynamic_cast<GUI::cMessage&>(*controller->guiRoot->FindChild("message", true));
  auto& deep = dynamic_cast<GUI::cMessage&>(*controller->guiRoot->FindChild("hint_message", true));
  top.Show("a", 4);
  deep.Show("b", 4);
  controller->FinishGuiMessages();
  // Ending a message moves its timer to the full duration it was shown for, 4 seconds, instead of
  // hiding the widget at once. The deeper widget's timer still stands at 0.
  EXPECT_FLOAT_EQ(top.GetTimer(), 4.0f) << "the GUI root's own message widgets end";
  EXPECT_FLOAT_EQ(deep.GetTimer(), 0.0f) << "a deeper one is left alone";
  // "hint" matches part of a name. The object hint_text is nearer the root than hint_message but
  // is no message widget, so the search has to pass over it and go on to the deeper one.
  EXPECT_TRUE(controller->IsMessageAppearing("hint")) << "0 s of its 1 s appearance";
  EXPECT_FALSE(controller->IsMessageAppearing("nothing"));
  // One second brings the timer to the widget's appear_time of 1, and at that point the message no
  // longer counts as appearing, although its 4 seconds are not over.
  deep.Update(1.0f);
  EXPECT_FALSE(controller->IsMessageAppearing("hint")) << "appeared";
}

TEST_F(SettingsTest, LocationsFileRecords) {
  Make("game_settings.xml");
  ASSERT_TRUE(controller->Init());
  const cLocationInfo* hall = controller->FindLocation("hall");
  ASSERT_NE(hall, nullptr);
  EXPECT_EQ(hall->source, "../tests/fixtures/game/loc/hall.xml") << "the first record of an id";
  EXPECT_EQ(hall->folder, "../tests/fixtures/game/loc/");
  EXPECT_EQ(hall->hotkey, -1) << "an empty key binds nothing";
  const cLocationInfo* cellar = controller->FindLocation("cellar");
  ASSERT_NE(cellar, nullptr);
  EXPECT_EQ(cellar->hotkey, 3) << "leading digits of the key";
  EXPECT_TRUE(cellar->zoom);
  EXPECT_EQ(controller->FindLocation("skipped"), nullptr);
  EXPECT_EQ(controller->FindLocation("nosource"), nullptr);
  // An id without a record is not an error: the lookups answer with kStateNone and -1, which
  // callers must tell from real values.
  EXPECT_EQ(controller->GetLocationStateId("nowhere"), kStateNone);
  EXPECT_EQ(controller->GetLocationGameState("nowhere"), -1);
  EXPECT_FALSE(controller->bonusChapterActive);
}

TEST(GameControllerHelpers, RectCentreAndMinigameIds) {
  // Odd sides are used on purpose of precision: 3 / 2 and 5 / 2 must give 1.5 and 2.5, where
  // integer division would give 1 and 2.
  const RO50::TVec2 c = GetRectCentre(RO50::TRect{0, 0, 3, 5});
  EXPECT_FLOAT_EQ(c.x, 1.5f);
  EXPECT_FLOAT_EQ(c.y, 2.5f);
  // The minigame ids are not one unbroken range: 4, 16 and 34 belong to it, but 15 lies between
  // them and does not. 35 checks the upper end. A new state id has to be placed with these gaps in
  // mind.
  EXPECT_TRUE(IsMinigameStateId(4));
  EXPECT_TRUE(IsMinigameStateId(16));
  EXPECT_TRUE(IsMinigameStateId(34));
  EXPECT_FALSE(IsMinigameStateId(15));
  EXPECT_FALSE(IsMinigameStateId(35));
}

// ---- abilities ----

class AbilityTest : public GameTest {
 protected:
  // The tooltip check in Load looks into the platform's string table, which is shared by the whole
  // program, so the fixture's table is put in after the base set-up. A failed assertion here keeps
  // the test body from running.
  void SetUp() override {
    GameTest::SetUp();
    ASSERT_TRUE(RO50::TPlatform::GetInstance()->GetStringTable()->Load(
        KS_FIXTURES "/game/strings.xml"));
  }
  // Puts strings.xml back into the shared table before the base class tears down, so tests that
  // run later do not see the fixture's texts.
  void TearDown() override {
    RO50::TPlatform::GetInstance()->GetStringTable()->Load("strings.xml");
    GameTest::TearDown();
  }
};

TEST_F(AbilityTest, LoadListsEveryNamedItemAndReportsMissingTooltips) {
  cAbilityList list;
  // Empties the capture first, because the text is compared whole below and a line left from the
  // set-up would break the match.
  RO50::pfTakeDbgCapture();
  list.Load(GameFixture("abilities.xml"));
  const std::string debug = RO50::pfTakeDbgCapture();
  ASSERT_EQ(list.GetEntries().size(), 4u);
  EXPECT_TRUE(list.Contains("no_tooltip_spell")) << "listed all the same";
  EXPECT_EQ(debug,
            "Abilities: strings.xml doesn't contain tooltip text for item no_tooltip_spell\n");
  EXPECT_TRUE(list.Contains("ice_spell"));
  // ice_spell and Ice_Spell are two of the four entries, not two spellings of one.
  EXPECT_TRUE(list.Contains("Ice_Spell"));
  EXPECT_FALSE(list.Contains("ICE_SPELL")) << "names are case-sensitive";
  EXPECT_FALSE(list.ContainsObject(nullptr));
  list.Load(GameFixture("missing.xml"));
  EXPECT_EQ(list.GetEntries().size(), 4u) << "a missing file changes nothing";
}

// The panel's event handlers add 1 to a counter on every change, so the counters show how often a
// button really switched. They are the controller's variables, which is why Make comes before the
// flags are first applied.
TEST_F(AbilityTest, EnablingTwiceFiresOnEnabledOnce) {
  cAbilityList list;
  list.Load(GameFixture("abilities.xml"));
  auto panel = TreeOf(
      "<object name='panel'>"
      "  <object name='fire_spell'>"
      "    <event type='OnEnabled'><action type='SetVar' expr='fire_on += 1'/></event>"
      "    <event type='OnDisabled'><action type='SetVar' expr='fire_off += 1'/></event>"
      "    <object name='flame'/>"
      "  </object>"
      "  <object name='ice_spell'>"
      "    <event type='OnDisabled'><action type='SetVar' expr='ice_off += 1'/></event>"
      "  </object>"
      "</object>");
  Make("");
  // The panel's buttons start enabled; applying the flags disables both once.
  ApplyAbilityStates(list, panel.get());
  EXPECT_EQ(controller->GetIntVar("fire_off"), 1);
  EXPECT_EQ(controller->GetIntVar("ice_off"), 1);
  EXPECT_TRUE(panel->FindChild("flame", true)->IsEnabled()) << "children keep their own flags";
  list.Enable("fire_spell", panel.get());
  // The second call finds the button enabled already and fires nothing, so fire_on stays 1.
  // ice_off also stays 1: enabling one ability does not send OnDisabled again to another that is
  // already off.
  list.Enable("fire_spell", panel.get());
  EXPECT_EQ(controller->GetIntVar("fire_on"), 1);
  EXPECT_EQ(controller->GetIntVar("ice_off"), 1);
  list.Enable("Fire_Spell", panel.get());
  EXPECT_EQ(controller->GetIntVar("fire_on"), 1) << "an unknown name changes nothing";
  // A null panel is accepted. There is nothing to compare; the test passes if the call returns.
  ApplyAbilityStates(list, nullptr);
}

TEST_F(AbilityTest, AddToInventoryOfAnAbilityEnablesItsButtonOnly) {
  Make("game_settings.xml");
  ASSERT_TRUE(controller->Init());
  cObject* button = controller->abilitiesPanel->FindChild("fire_spell", true);
  ASSERT_NE(button, nullptr);
  auto tree = TreeOf(
      "<object name='chest'>"
      "  <event type='OnMouseClick'><action type='AddToInventory' item='fire_spell'/></event>"
      "</object>");
  // The click runs the object's AddToInventory action, which finds that the item is an ability and
  // sets its flag in the controller's list instead of adding an item. Entry 0 is fire_spell.
  tree->OnEvent(OnMouseClick, false);
  EXPECT_TRUE(controller->abilities.GetEntries()[0].enabled);
  EXPECT_TRUE(controller->inventory.items.empty()) << "the inventory is not touched";
}

// ---- modes ----

TEST_F(SettingsTest, SkipTimeFallsBackInOrder) {
  Make("game_settings.xml", "advanced_settings.xml");
  ASSERT_TRUE(controller->Init());
  EXPECT_FLOAT_EQ(controller->GetSkipTime("root/mg_pipes"), 45.0f) << "the state's own node";
  EXPECT_FLOAT_EQ(controller->GetSkipTime("root/mg_stones"), 90.0f) << "default_minigame";
  EXPECT_FLOAT_EQ(controller->GetSkipTime("root/mg_absent"), 90.0f);
  controller->SetFlag("advanced_mode", true);
  EXPECT_FLOAT_EQ(controller->GetSkipTime("root/mg_pipes"), 120.0f) << "advanced document";
  EXPECT_FLOAT_EQ(controller->GetSkipTime("root/mg_stones"), 0.0f) << "no default there";
  controller->SetFlag("custom_mode", true);
  controller->customMode.skipRecharge = 33.0f;
  EXPECT_FLOAT_EQ(controller->GetSkipTime("root/mg_pipes"), 33.0f) << "custom override";
}

TEST_F(SettingsTest, DifficultyKeepsTheHintsChargedFraction) {
  Make("game_settings.xml", "advanced_settings.xml");
  ASSERT_TRUE(controller->Init());
  controller->hint->rechargeElapsed = 15.0f;  // 15 of 60 seconds
  controller->SetFlag("advanced_mode", true);
  controller->SetFlag("tutorial_enabled", true);
  // The flags must be set before this call, which reads them to choose the document. Setting a
  // flag alone does not change the hint, the glints or the click penalty.
  controller->ApplyDifficultySettings();
  EXPECT_FLOAT_EQ(controller->hint->rechargeTime, 30.0f);
  // The charged share is kept, not the seconds: 15 of 60 is a quarter, and a quarter of the new 30
  // seconds is 7.5.
  EXPECT_FLOAT_EQ(controller->hint->rechargeElapsed, 7.5f);
  EXPECT_FLOAT_EQ(gGlintRegistry.period, 9.0f);
  EXPECT_FLOAT_EQ(controller->clickPenalty->clickDelay, 2.0f);
  EXPECT_FALSE(gGlintRegistry.enabled);
  EXPECT_FALSE(controller->GetFlag("tutorial_enabled"));
  EXPECT_GT(controller->hint->rechargeTime, 0.0f) << "the hint stays on";
}

TEST_F(SettingsTest, AdvancedModeWithoutItsDocumentChangesNoTiming) {
  Make("game_settings.xml");
  ASSERT_TRUE(controller->Init());
  // The values set by hand, 4, 50 and 1.5, differ from the file's 3, 60 and 0.75. If the call fell
  // back to the game document for want of an advanced one, the checks below would show it.
  gGlintRegistry.period = 4.0f;
  controller->hint->SetRechargeTime(50.0f);
  controller->clickPenalty->clickDelay = 1.5f;
  controller->SetFlag("advanced_mode", true);
  controller->SetFlag("tutorial_enabled", true);
  controller->SetFlag("show_tutorial_request", true);
  controller->ApplyDifficultySettings();
  EXPECT_FLOAT_EQ(gGlintRegistry.period, 4.0f);
  EXPECT_FLOAT_EQ(controller->hint->rechargeTime, 50.0f);
  EXPECT_FLOAT_EQ(controller->clickPenalty->clickDelay, 1.5f);
  // The switches do not depend on the document: advanced mode turns the glints and the tutorial
  // flags off even when it has no timings to read.
  EXPECT_FALSE(gGlintRegistry.enabled);
  EXPECT_FALSE(controller->GetFlag("tutorial_enabled"));
  EXPECT_FALSE(controller->GetFlag("show_tutorial_request"));
  // Expert mode turns the hint off; the normal mode reads the game document again.
  controller->SetFlag("advanced_mode", false);
  // The modes are separate flags, so advanced mode was cleared first to let expert mode be tested
  // by itself.
  controller->SetFlag("expert_mode", true);
  controller->ApplyDifficultySettings();
  EXPECT_FLOAT_EQ(controller->hint->rechargeTime, 0.0f) << "off: no period";
  EXPECT_FLOAT_EQ(controller->hint->rechargeElapsed, 0.0f) << "and no charge";
  controller->SetFlag("expert_mode", false);
  controller->ApplyDifficultySettings();
  EXPECT_TRUE(gGlintRegistry.enabled);
  EXPECT_FLOAT_EQ(controller->hint->rechargeTime, 60.0f) << "a period again";
  EXPECT_FLOAT_EQ(gGlintRegistry.period, 3.0f);
}

TEST_F(SettingsTest, CustomModeAppliesItsRecord) {
  Make("game_settings.xml");
  ASSERT_TRUE(controller->Init());
  controller->hint->rechargeElapsed = 30.0f;  // half charged
  controller->SetFlag("custom_mode", true);
  controller->SetFlag("tutorial_enabled", true);
  controller->customMode.hintRecharge = 20.0f;
  controller->customMode.glintPeriod = 7.0f;
  controller->customMode.hopPenaltyTime = 0.1f;
  controller->customMode.glitters = false;
  controller->customMode.tutorial = false;
  controller->customMode.hint = true;
  // Six items in five slots: the row is scrolled by one; moved back by hand, as the scroll
  // commands do, the buttons follow at the refresh.
  cObject* panel = AttachTestInventory(*controller);
  for (const char* item : {"flint", "lamp", "rope", "coin", "bowl", "axe"})
    controller->inventory.AddItem(item, 1, false);
  // Writing the field directly moves the row from 1 back to 0 without updating the arrows.
  // inv_left being disabled later can then be put down to the refresh inside
  // ApplyDifficultySettings.
  controller->inventory.firstVisibleSlot = 0;
  cGraphics* plus = controller->inventory.slots[0]->FindGraphics("modify");
  // The indicator must be visible beforehand, or finding it hidden at the end would prove nothing.
  ASSERT_TRUE(plus->IsVisible());
  controller->customMode.plusIndicator = false;
  controller->ApplyDifficultySettings();
  EXPECT_FLOAT_EQ(controller->hint->rechargeTime, 20.0f);
  // Half of the old 60 seconds was charged, so half of the new 20 is, which gives 10.
  EXPECT_FLOAT_EQ(controller->hint->rechargeElapsed, 10.0f);
  EXPECT_FLOAT_EQ(gGlintRegistry.period, 7.0f);
  EXPECT_FLOAT_EQ(controller->clickPenalty->clickDelay, 0.1f);
  EXPECT_FALSE(gGlintRegistry.enabled);
  EXPECT_FALSE(controller->GetFlag("tutorial_enabled"));
  EXPECT_FALSE(controller->GetFlag("show_tutorial_request"));
  EXPECT_FALSE(panel->FindChild("inv_left", true)->IsEnabled()) << "the slots were refreshed";
  EXPECT_FALSE(plus->IsVisible()) << "and the plus indicators hidden";
  // The custom switch turns the hint off: no period, no charge.
  controller->customMode.hint = false;
  // hintRecharge still holds 20 here; the hint switch takes precedence over it.
  controller->ApplyDifficultySettings();
  EXPECT_FLOAT_EQ(controller->hint->rechargeTime, 0.0f);
  EXPECT_FLOAT_EQ(controller->hint->rechargeElapsed, 0.0f);
  // A new game starts from the defaults, whatever the player chose.
  ResetCustomModeSettings(controller->customMode);
  EXPECT_TRUE(controller->customMode.glitters);
  // The 20 set above is gone and the 60 of the settings file is back, so the reset copies the
  // defaults and not the values last applied.
  EXPECT_FLOAT_EQ(controller->customMode.hintRecharge, 60.0f);
}

TEST_F(SettingsTest, TutorialForwardsFollowTheModes) {
  Make("game_settings.xml");
  ASSERT_TRUE(controller->Init());
  // With the flag off the request is dropped, not kept for later: the current text stays empty,
  // and the message has to be asked for again once the flag is on.
  controller->ShowTutorialMessage("t", "a", "target", true, false, {-1, -1});
  EXPECT_FALSE(gTutorial.IsActive()) << "tutorial_enabled is off";
  EXPECT_EQ(gTutorial.current.text, "");
  controller->SetFlag("tutorial_enabled", true);
  controller->ShowTutorialMessage("t", "a", "target", true, false, {300, -1});
  EXPECT_TRUE(gTutorial.IsActive());
  EXPECT_EQ(gTutorial.current.text, "t");
  EXPECT_EQ(gTutorial.current.actionText, "a");
  EXPECT_EQ(gTutorial.current.position.x, 300.0f);
  EXPECT_TRUE(gTutorial.messageObject->IsVisible());
  controller->RestoreTutorialMessage();
  EXPECT_TRUE(controller->GetFlag("$tutorial_restored"));
}

}  // namespace
