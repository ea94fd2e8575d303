// The main menu: binding its dialogs, the checks on a new player's name, the profile slots,
// creating, selecting and deleting players, the award for time spent in the menu, the
// checkpoint when the menu is left, and Play. The real controller, registry and profiles run
// over the null back-ends; the menu screen is a fixture location.
#include "states/main_menu_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/input_manager.h"
#include "game/location_info.h"
#include "overlay_test_support.h"
#include "platform/framework/event.h"
#include "platform/framework/prefs_db.h"
#include "platform/framework/text_graphic.h"
#include "widgets/editbox.h"
#include "widgets/static_text.h"

namespace {

// Drives the menu state by calling its handlers and its Update directly, then reads the outcome
// from the controller's flags, the profile database and the log of the event script. Each test
// opens the menu through one helper, which hangs the fixture tree under the current location
// before the switch, since the dialogs are looked up there. Messages to the dialogs carry their
// meaning in flags that are up just while the script runs, so the script has to note them at that
// moment. Tests whose rows need a new binding clear the current state and reset the menu before
// opening it again. The base fixture leaves one player, Ann, at index 0.
const char* const kMessages[] = {"$slot_selected", "$create_new_player", "$invalid_player_name",
                                 "$dublicate_player_name"};

// The action Log writes the object's name and which of the menu's messages are raised.
class cMenuScript : public cTestEventScript {
 public:
  // The first Log action ends the run: its line is written and the rest of the list is skipped. A
  // list without one goes whole to the base class. Flags follow the name in the order of
  // kMessages, so a taken name gives "new_player_dlg $invalid_player_name $dublicate_player_name".
  // Entries such as "delete_btn:Disabled" are not written by this method.
  bool ExecuteActions(cObject* object, const std::vector<cScriptAction*>& actions,
                      int type) override {
    for (cScriptAction* a : actions) {
      if (Text(a) != "Log") continue;
      std::string line = object->GetName();
      for (const char* flag : kMessages)
        if (gApplication->gameController->GetFlag(flag)) line += std::string(" ") + flag;
      log.push_back(line);
      return true;
    }
    return cTestEventScript::ExecuteActions(object, actions, type);
  }
};

class MainMenuTest : public OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    RO50::TTextGraphic::SetFontTable(std::string(KS_FIXTURES) + "/ttf_fonts/fonts.xml");
    Make("../menu/settings.xml");
    SetEventScript(&script);
  }
  // Key states and the font table outlive the fixture's own members, so a key a test left down or
  // the fixture fonts would otherwise reach the next test. Both are put back before the base class
  // tears down.
  void TearDown() override {
    if (gApplication->inputManager) gApplication->inputManager->Reset();
    RO50::TTextGraphic::SetFontTable("fonts/fonts.xml");
    OverlayTest::TearDown();
  }
  static cMainMenuState& Menu() {
    return *dynamic_cast<cMainMenuState*>(GetGameState(kStateMainMenu));
  }
  // The menu location becomes current and the application switches to the menu.
  void OpenMenu() {
    // The root must be in place before the location becomes current, and that before the switch,
    // because entering the menu binds what it finds under the current root. The log is cleared
    // last, so a test sees just what it causes itself.
    cLocationInfo& info = controller->locations["main_menu"];
    info.root.reset(LoadObjectFile("../tests/fixtures/states/menu/menu.xml"));
    ASSERT_NE(info.root, nullptr);
    info.gameState = info.configuredGameState = kStateMainMenu;
    controller->SetCurrentLocationName("main_menu");
    SwitchTo(kStateMainMenu);
    script.log.clear();
  }
  cObject* Find(const std::string& name) {
    return controller->GetCurrentLocationRoot()->FindChild(name, true);
  }
  // A "?" stands for an object that is no static text or has no text graphic, which keeps it apart
  // from a slot whose text is empty.
  static std::string Shown(cObject* slot) {
    auto* text = dynamic_cast<GUI::cStaticText*>(slot);
    return text && text->GetTextGraphic() ? text->GetTextGraphic()->GetText() : "?";
  }
  static bool Marked(cObject* slot) { return slot->FindGraphics("selection")->IsVisible(); }
  static RO50::TPrefsDB& Db() { return *Profiles().GetDB(); }
  // The last player added becomes the current one. Tests that need another one call SetCurrentUser
  // afterwards.
  void AddUsers(const std::vector<std::string>& names) {
    for (const std::string& name : names) ASSERT_TRUE(Profiles().AddUser(name));
  }
  // Sets the text without any key event. The menu notices the change in its next Update, by
  // comparison with the text it saw before.
  void Type(const std::string& text) { Menu().GetNameBox()->SetText(text); }
  bool Flag(const char* name) const { return controller->GetFlag(name); }
  // The state stays as written until it is overwritten; a test has to step from pressed to held
  // itself, as nothing here advances it.
  static void SetEnter(int state) {
    gApplication->inputManager->keyStates[cInputManager::kKeyEnter] = state;
  }
  int AwardCount() { return Achievements().FindAward("award_fascinated1")->count; }

  cMenuScript script;
};

// The rows build on each other: the second deletes the players and the third closes the database
// on top of that, so the closing row has to stay last.
TEST_F(MainMenuTest, BindingRaisesTheDialogFlagOrReportsAnUnusableFile) {
  struct {
    const char* what;
    bool users, database;
    bool newPlayerDlg, invalidPreferences, playerExists;
  } cases[] = {
      {"a player exists", true, true, false, false, true},
      {"no player", false, true, true, false, false},
      {"no database", false, false, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Lowered by hand so that a raised flag can come from this row's binding alone. $player_exist
    // is left as it was, so the second row also shows that it goes down again.
    controller->RemoveFlag("$new_player_dlg");
    controller->RemoveFlag("$invalid_preferences");
    if (!c.users) Profiles().DeleteAllUsers();
    if (!c.database) Profiles().Close();
    // With the menu still current and bound, the switch in OpenMenu would not start from the
    // beginning; both are undone so that each row binds anew.
    gApplication->currentState = nullptr;
    Menu().Reset();
    OpenMenu();
    EXPECT_EQ(Flag("$new_player_dlg"), c.newPlayerDlg);
    EXPECT_EQ(Flag("$invalid_preferences"), c.invalidPreferences);
    EXPECT_EQ(Flag("$player_exist"), c.playerExists) << "the name dialog's way back";
    EXPECT_NE(Menu().GetNameBox(), nullptr);
    EXPECT_EQ(Menu().GetSlots().size(), 4u) << "the picture among the slots is skipped";
    EXPECT_EQ(Menu().GetNewPlayerDialog(), Find("new_player_dlg"));
    EXPECT_EQ(Menu().GetProfilesDialog(), Find("profiles_dlg"));
  }
}

// A taken name counts as invalid too, so it raises both flags, and the comparison ignores case:
// "aNN" meets Ann. The row with "Cleo" follows the empty name on purpose, as it shows that a good
// name lowers the flag the row before had raised.
TEST_F(MainMenuTest, ValidationRaisesInvalidAndDuplicateFlags) {
  AddUsers({"Bob"});
  OpenMenu();
  struct {
    const char* name;
    bool invalid, duplicate;
  } cases[] = {
      {"", true, false},       // empty: invalid only
      {"Cleo", false, false},  // new
      {"Ann", true, true},     // existing
      {"aNN", true, true},     // existing in another case
      {"BOB", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Type(c.name);
    script.log.clear();
    Menu().ValidatePlayerName();
    EXPECT_EQ(Flag("$invalid_player_name"), c.invalid);
    EXPECT_EQ(Flag("$dublicate_player_name"), c.duplicate);
    ASSERT_FALSE(script.log.empty()) << "the dialog hears of it";
    // Finding the name at position 0 means the line begins with it; the raised flags may follow.
    EXPECT_EQ(script.log[0].rfind("new_player_dlg", 0), 0u);
  }
}

TEST_F(MainMenuTest, EachEditClearsDuplicateAndFlagsAnEmptyName) {
  OpenMenu();
  // The dialog has to be visible, since a hidden one is sent no messages.
  Find("new_player_dlg")->SetVisible(true, 0, false);
  Type("ann");
  Menu().ValidatePlayerName();
  ASSERT_TRUE(Flag("$dublicate_player_name"));
  struct {
    const char* text;
    bool invalid;
  } edits[] = {{"an", false}, {"", true}, {"B", false}};
  for (const auto& e : edits) {
    SCOPED_TRACE(e.text);
    // Raised again before each edit, because the edit before has already cleared it. The step from
    // "ann" to "an" thus ends with both flags down, the one to "" with invalid up, and "B" brings
    // invalid down again.
    controller->SetFlag("$dublicate_player_name", true);
    Type(e.text);
    script.log.clear();
    Menu().Update(0.01f);
    EXPECT_EQ(Flag("$invalid_player_name"), e.invalid);
    EXPECT_FALSE(Flag("$dublicate_player_name"));
    EXPECT_EQ(script.log.size(), 1u) << "one message per change";
  }
  script.log.clear();
  // The text is still "B", the one seen in the last Update, so nothing counts as an edit.
  Menu().Update(0.01f);
  EXPECT_TRUE(script.log.empty()) << "no change, no message";
}

TEST_F(MainMenuTest, EnterHeldThreeFramesSendsOneCreateMessage) {
  OpenMenu();
  Find("new_player_dlg")->SetVisible(true, 0, false);
  Type("Bob");
  // This frame uses up the message for the typed name. Without it the log would hold that message
  // next to the one for Enter.
  Menu().Update(0.01f);
  script.log.clear();
  // The message belongs to the pressed state alone. The two held frames after it must add nothing,
  // or one press would create several players.
  for (int state : {cInputManager::kPressed, cInputManager::kHeld, cInputManager::kHeld}) {
    SetEnter(state);
    Menu().Update(0.01f);
  }
  EXPECT_EQ(script.log, std::vector<std::string>{"new_player_dlg $create_new_player"});
  EXPECT_FALSE(Flag("$create_new_player")) << "only while the message runs";
  // A hidden dialog hears nothing.
  Find("new_player_dlg")->SetVisible(false, 0, false);
  script.log.clear();
  SetEnter(cInputManager::kPressed);
  Menu().Update(0.01f);
  EXPECT_TRUE(script.log.empty());
}

// Escape is the close button of the dialog on top, in the frame the key went down: one press
// closes one dialog. The name dialog shows its close button only while a player exists to go
// back to; without it Escape does nothing there.
TEST_F(MainMenuTest, EscapeClicksTheCloseButtonOfTheDialogOnTop) {
  OpenMenu();
  // Key states are stored by the input manager's own index, not by the event's key code, so the
  // code is converted first and checked to have an index.
  const int escape = cInputManager::KeyIndexOf(RO50::TEvent::kEscape);
  ASSERT_GE(escape, 0);
  ASSERT_EQ(Find("new_player_dlg")->GetCloseButton(), Find("name_close"));
  ASSERT_EQ(Find("profiles_dlg")->GetCloseButton(), Find("profiles_close"));
  ASSERT_EQ(Find("difficulty_dialog")->GetCloseButton(), Find("difficulty_close"));
  const char* const dialogs[] = {"new_player_dlg", "profiles_dlg", "difficulty_dialog"};
  struct {
    const char* what;
    std::vector<const char*> shown;  // bottom to top
    int key;
    bool nameCloseShown;
    std::vector<std::string> clicked;
  } cases[] = {
      {"the profiles dialog", {"profiles_dlg"}, cInputManager::kPressed, true,
       {"profiles_close"}},
      {"the difficulty dialog", {"difficulty_dialog"}, cInputManager::kPressed, true,
       {"difficulty_close"}},
      {"the name dialog over the profiles", {"profiles_dlg", "new_player_dlg"},
       cInputManager::kPressed, true, {"name_close"}},
      {"held, not pressed", {"profiles_dlg"}, cInputManager::kHeld, true, {}},
      {"no close button: a player must be made", {"new_player_dlg"}, cInputManager::kPressed,
       false, {}},
      {"no dialog", {}, cInputManager::kPressed, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The dialogs are shared by the rows, so they are hidden first and then shown in the row's
    // order, which decides which one is on top. The name dialog's close button is set last, as a
    // row can take it away.
    for (const char* name : dialogs) Find(name)->SetVisible(false, 0, false);
    for (const char* name : c.shown) Find(name)->SetVisible(true, 0, false);
    Find("name_close")->SetVisible(c.nameCloseShown, 0, false);
    // The menu's frame with the controller's step, as the real state services run it: the
    // controller decides what Escape does wherever the player is.
    Menu().Update(0.01f);
    controller->Update(0.01f);
    script.log.clear();
    gApplication->inputManager->keyStates[escape] = c.key;
    Menu().Update(0.01f);
    controller->Update(0.01f);
    // Released again, or the next row's first frame would already see the key down.
    gApplication->inputManager->keyStates[escape] = cInputManager::kUp;
    // The whole log is compared: with the name dialog over the profiles it holds "name_close" and
    // no "profiles_close", so one press does not reach the dialog below.
    EXPECT_EQ(script.log, c.clicked);
  }
}

TEST_F(MainMenuTest, SlotsListTheFirstPlayersAndHideTheRest) {
  struct {
    const char* what;
    std::vector<std::string> more;
    std::vector<std::string> shown;  // "-" for a hidden slot
  } cases[] = {
      {"2 players", {"Bob"}, {"Ann", "Bob", "-", "-"}},
      {"6 players", {"Bob", "Cy", "Di", "Ed", "Flo"}, {"Ann", "Bob", "Cy", "Di"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row starts from no players at all. With Ann added back, the second row has 6 players
    // for 4 slots, so Ed and Flo get none.
    Profiles().DeleteAllUsers();
    AddUsers({"Ann"});
    AddUsers(c.more);
    Db().SetCurrentUser(0);
    gApplication->currentState = nullptr;
    Menu().Reset();
    OpenMenu();
    std::vector<std::string> shown;
    for (cObject* slot : Menu().GetSlots()) shown.push_back(slot->IsVisible() ? Shown(slot) : "-");
    EXPECT_EQ(shown, c.shown);
  }
}

TEST_F(MainMenuTest, TheSelectedSlotIsMarkedElseTheCurrentPlayers) {
  AddUsers({"Bob", "Cy"});
  // Adding left Cy current, so Bob is chosen here to have the marked slot differ from both the
  // first and the last player.
  Db().SetCurrentUser(1);
  OpenMenu();
  const auto& slots = Menu().GetSlots();
  // Nothing is selected yet, so the slot at the current player's index, 1, gets the message and
  // the mark.
  Menu().OpenProfilesDialog();
  EXPECT_EQ(script.log, std::vector<std::string>{"slot1 $slot_selected"}) << "Bob is current";
  EXPECT_FALSE(Marked(slots[0]));
  EXPECT_TRUE(Marked(slots[1]));
  EXPECT_FALSE(Flag("$slot_selected"));
  script.log.clear();
  // The click moves the mark: the old slot loses it, so at no time are two slots marked.
  Menu().ClickOnProfileSlot(slots[2]);
  EXPECT_EQ(script.log, std::vector<std::string>{"slot2 $slot_selected"});
  EXPECT_FALSE(Marked(slots[1]));
  EXPECT_TRUE(Marked(slots[2]));
}

TEST_F(MainMenuTest, OpeningTheDialogEnablesItsButtonsByTheCount) {
  OpenMenu();
  Menu().OpenProfilesDialog();
  EXPECT_EQ(script.log, (std::vector<std::string>{"slot0 $slot_selected", "delete_btn:Disabled"}))
      << "one player: no delete; four slots: new stays enabled without an event";
  // Four players now fill the four slots, so new is disabled, and with more than one player delete
  // is enabled. Di was added last and is current, which is why slot3 is announced; the mark the
  // first opening put on slot0 does not count as a selection here.
  AddUsers({"Bob", "Cy", "Di"});
  script.log.clear();
  Menu().OpenProfilesDialog();
  EXPECT_EQ(script.log, (std::vector<std::string>{"slot3 $slot_selected", "delete_btn:Enabled",
                                                  "new_btn:Disabled"}));
  script.log.clear();
  // The buttons hear of a change of state and not of each opening, while the slot is announced
  // again each time.
  Menu().OpenProfilesDialog();
  EXPECT_EQ(script.log, std::vector<std::string>{"slot3 $slot_selected"}) << "no change, no event";
}

TEST_F(MainMenuTest, OnlyASecondPlayerStartsANewGame) {
  Profiles().DeleteAllUsers();
  OpenMenu();
  // Stands for the progress of the run. Whether it survives ProfileNew tells whether a new game
  // was started.
  controller->SetFlag("story", true);
  // The first player ever keeps the run.
  Type("Ann");
  Menu().ProfileNew();
  EXPECT_EQ(Profiles().GetCurrentUserName(), "Ann");
  EXPECT_TRUE(Flag("story")) << "no new game";
  EXPECT_TRUE(Flag("$player_exist"));
  // A second one: the first is checkpointed, the new one starts a cleared run.
  Type("Bob");
  Menu().ProfileNew();
  EXPECT_EQ(Profiles().GetCurrentUserName(), "Bob");
  EXPECT_FALSE(Flag("story")) << "a new game";
  // The last argument picks the player by index, so 0 is Ann, whose run was saved before the
  // switch. Bob's own entries are 0, as he has no checkpoint yet.
  EXPECT_EQ(Db().GetInt("save", -1, 0), 1) << "Ann's checkpoint";
  EXPECT_EQ(Db().GetInt("save", -1, RO50::TPrefsDB::kCurrent), 0);
  EXPECT_EQ(Db().GetInt("save_ce", -1, RO50::TPrefsDB::kCurrent), 0);
  // The new game replaces what the menu was bound to, so the box must be found again before the
  // next name is typed.
  EXPECT_NE(Menu().GetNameBox(), nullptr) << "bound again after the new game";
  // Nothing typed: no nameless player.
  Type("");
  Menu().ProfileNew();
  EXPECT_EQ(Db().GetNumUsers(), 2);
}

// A new player plays the mode the difficulty dialog shows ticked, as its button would choose
// it: the normal mode with its tutorial; a mode chosen before the player was made stays.
TEST_F(MainMenuTest, ANewPlayerPlaysTheTickedModeWithItsTutorial) {
  const struct {
    const char* what;
    const char* playersBefore;  // "" or the one player there before
    const char* modeBefore;     // a mode flag set before, or ""
    bool tutorial, advanced;
  } cases[] = {
      {"the first player", "", "", true, false},
      {"a second player, after a first in advanced mode", "Ann", "advanced_mode", true, false},
      {"the first player, advanced chosen before", "", "advanced_mode", false, true},
  };
  // The second row ends in the normal mode because Zoe, as a second player, starts a new game,
  // which clears the advanced flag left from Ann. In the third she is the first player and keeps
  // the run, so the advanced mode stays and no tutorial is switched on.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Profiles().DeleteAllUsers();
    if (*c.playersBefore) AddUsers({c.playersBefore});
    gApplication->currentState = nullptr;
    Menu().Reset();
    OpenMenu();
    // The controller lives on from row to row, so both mode flags are lowered before the row sets
    // its own.
    controller->SetFlag("tutorial_enabled", false);
    controller->SetFlag("advanced_mode", false);
    if (*c.modeBefore) controller->SetFlag(c.modeBefore, true);
    Menu().BindProfilesDialog();  // the name box of this row's menu
    Type("Zoe");
    Menu().ProfileNew();
    ASSERT_EQ(Profiles().GetCurrentUserName(), "Zoe");
    EXPECT_EQ(controller->IsTutorialEnabled(), c.tutorial);
    EXPECT_EQ(controller->IsAdvancedMode(), c.advanced);
  }
}

TEST_F(MainMenuTest, SelectingSwitchesThePlayerAndReloadsTheirFlags) {
  AddUsers({"Bob"});  // Bob current
  OpenMenu();
  controller->SetFlag("bobs_flag", true);
  // The click selects and does no more; Bob stays current until ProfileSelect makes the switch.
  Menu().ClickOnProfileSlot(Menu().GetSlots()[0]);
  Menu().ProfileSelect();
  EXPECT_EQ(Profiles().GetCurrentUserName(), "Ann");
  EXPECT_FALSE(Flag("bobs_flag")) << "a fresh run for Ann";
  // Bob sits at index 1. His run is saved before Ann's is loaded, since the flags in the
  // controller are replaced by the switch.
  EXPECT_EQ(Db().GetInt("save", -1, 1), 1) << "Bob's checkpoint";
  EXPECT_EQ(services.Calls("ApplySettings").size(), 1u);
  // Back to Bob: his flags come back from his checkpoint.
  Menu().ClickOnProfileSlot(Menu().GetSlots()[1]);
  Menu().ProfileSelect();
  EXPECT_EQ(Profiles().GetCurrentUserName(), "Bob");
  EXPECT_TRUE(Flag("bobs_flag"));
  EXPECT_EQ(Find("profiles_open")->FindGraphics("player_name")->GetText(), "Bob");
}

TEST_F(MainMenuTest, DeletingPlayers) {
  struct {
    const char* what;
    std::vector<std::string> users;
    int current;
    int slot;  // -1: nothing selected
    std::vector<std::string> left;
    std::string currentAfter;
  } cases[] = {
      {"the current last player: the one before", {"Ann", "Bob", "Cy"}, 2, -1, {"Ann", "Bob"}, "Bob"},
      {"the current first player: the next", {"Ann", "Bob", "Cy"}, 0, -1, {"Bob", "Cy"}, "Bob"},
      {"another player: the current stays", {"Ann", "Bob", "Cy"}, 2, 0, {"Bob", "Cy"}, "Cy"},
      {"the only player: none", {"Ann"}, 0, -1, {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Profiles().DeleteAllUsers();
    AddUsers(c.users);
    Db().SetCurrentUser(c.current);
    gApplication->currentState = nullptr;
    Menu().Reset();
    OpenMenu();
    // A row with -1 makes no click, so ProfileDelete falls back to the current player.
    if (c.slot >= 0) Menu().ClickOnProfileSlot(Menu().GetSlots()[size_t(c.slot)]);
    Menu().ProfileDelete();
    std::vector<std::string> left;
    // Read by index, so the order of those left is checked as well. Deleting Ann moves Cy from
    // index 2 to 1, and the current index has to follow to keep Cy current. Deleting Cy at index 2
    // leaves Bob as the last one, at index 1.
    for (int i = 0; i < Db().GetNumUsers(); ++i) left.push_back(Profiles().GetUserName(i));
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(Profiles().GetCurrentUserName(), c.currentAfter);
    if (c.left.empty()) { EXPECT_EQ(Db().GetCurrentUser(), -1); }
    EXPECT_EQ(Flag("$player_exist"), !c.left.empty()) << "the name dialog's way back";
    // The slots stand for other players after a deletion, so a kept selection would point at the
    // wrong one.
    EXPECT_EQ(Menu().GetSelectedSlot(), nullptr);
  }
}

// The delete question names whom Delete deletes: the selected player, else the current one.
TEST_F(MainMenuTest, TheDeleteQuestionNamesThePlayer) {
  RO50::TStringTable* strings = RO50::TPlatform::GetInstance()->GetStringTable();
  ASSERT_TRUE(strings->Load(std::string(KS_FIXTURES) + "/states/menu/strings.xml"));
  // These come after the Ann already there, so the list is Ann, Ann, Bob: index 2 is Bob and slot1
  // is the second Ann. AddUser itself takes a name twice; the menu's check is what refuses it.
  AddUsers({"Ann", "Bob"});
  Db().SetCurrentUser(2);
  OpenMenu();
  const struct {
    const char* what;
    const char* slot;  // the selection, or none
    std::string question;
  } cases[] = {
      {"nothing selected: the current player", nullptr, "Delete Bob?"},
      {"a slot selected", "slot1", "Delete Ann?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A null slot takes the selection away, which sends the question back to the current player.
    Menu().ClickOnProfileSlot(c.slot ? Find(c.slot) : nullptr);
    Menu().AskProfileDelete();
    EXPECT_EQ(Shown(Find("delete_question")), c.question);
  }
  // The string table belongs to the platform and outlives the test, so the usual strings are
  // loaded again.
  strings->Load("strings.xml");
}

TEST_F(MainMenuTest, ASelectionThatIsNoTextSlotChangesNothing) {
  AddUsers({"Bob"});
  OpenMenu();
  // The picture is an object but no text slot. Such a selection is not treated as none: neither
  // call falls back to the current player, so Bob is neither left nor deleted. A null selection
  // does fall back, as the last lines show.
  Menu().ClickOnProfileSlot(Find("picture"));
  Menu().ProfileSelect();
  Menu().ProfileDelete();
  EXPECT_EQ(Db().GetNumUsers(), 2);
  EXPECT_EQ(Profiles().GetCurrentUserName(), "Bob");
  Menu().ClickOnProfileSlot(nullptr);
  Menu().ProfileDelete();
  EXPECT_EQ(Db().GetNumUsers(), 1) << "no selection: the current player goes";
}

TEST_F(MainMenuTest, TheAwardStepsOnlyAfterMoreThan300Seconds) {
  OpenMenu();
  Menu().SetAwardTimer(299.99f);
  // 299.99 plus 0.01 reaches the limit without passing it, and the comparison is strict. The next
  // frame takes the timer to about 300.01, which gives the step and starts it again from 0.
  Menu().Update(0.01f);
  EXPECT_EQ(AwardCount(), 0) << "exactly 300 s: nothing yet";
  EXPECT_FLOAT_EQ(Menu().GetAwardTimer(), 300.0f);
  Menu().Update(0.01f);
  EXPECT_EQ(AwardCount(), 1);
  EXPECT_EQ(Menu().GetAwardTimer(), 0.f) << "restarted";
  Menu().SetAwardTimer(300.5f);
  // A frame of no length is enough, since the time set by hand is past the limit already.
  Menu().Update(0.f);
  EXPECT_EQ(AwardCount(), 2);
  Menu().SetAwardTimer(300.5f);
  Menu().Update(0.f);
  // The count stops at 2, yet the timer still restarts, so it does not grow on once the award is
  // complete.
  EXPECT_EQ(AwardCount(), 2) << "clamped to its target";
  EXPECT_EQ(Menu().GetAwardTimer(), 0.f);
}

TEST_F(MainMenuTest, LeavingCheckpointsAndTakesTheMenuOutOfTheHistory) {
  OpenMenu();
  controller->SetFlag("story", true);
  Achievements().FindAward("award_fascinated1")->count = 1;
  // Set to 0 first, so that the 1 found after the switch must have been written on leaving.
  Db().SetInt("save", 0, RO50::TPrefsDB::kCurrent, false);
  SwitchTo(kStatePlay);
  EXPECT_EQ(Db().GetInt("save", -1, RO50::TPrefsDB::kCurrent), 1);
  EXPECT_TRUE(HasSection("game_awards"));
  cPropertyBag flags;
  ASSERT_TRUE(Profiles().LoadPropertyBag("game_flags", &flags));
  bool story = false;
  // The value must be both present and true; a bag without the entry fails here too.
  EXPECT_TRUE(flags.GetBool("story", story) && story);
  // An empty history means that going back from play cannot end in the menu.
  EXPECT_TRUE(gApplication->stateHistory.empty());
  EXPECT_FALSE(Menu().active);
}

TEST_F(MainMenuTest, ANewGameFromTheMenuLeavesNoWayBackToIt) {
  OpenMenu();
  Type("Bob");
  Menu().ProfileNew();  // a new game: the menu stays current, no longer active
  // This is the special condition of the test: the menu is loaded and current but no longer active
  // when it is left. It must be kept out of the history in this condition as well.
  ASSERT_FALSE(Menu().active);
  ASSERT_TRUE(Menu().loaded);
  SwitchTo(kStatePlay);
  for (cGameState* state : gApplication->stateHistory)
    EXPECT_NE(state->GetStateId(), kStateMainMenu);
}

TEST_F(MainMenuTest, EnteringTheMenuEndsAReplaysScratchFlags) {
  // Set before the second maps come into use, so it lands among the game's own flags. If entering
  // the menu left the second maps in use, the checkpoint would save those and the flag would be
  // missing.
  controller->SetFlag("door_open", true);
  controller->secondMapsInUse = true;  // a scene's replay left straight for the menu
  OpenMenu();
  EXPECT_FALSE(controller->secondMapsInUse);
  EXPECT_TRUE(Flag("door_open"));
  // The checkpoint saves the game's own flags.
  SwitchTo(kStatePlay);
  cPropertyBag flags;
  ASSERT_TRUE(Profiles().LoadPropertyBag("game_flags", &flags));
  bool open = false;
  EXPECT_TRUE(flags.GetBool("door_open", open) && open);
}

TEST_F(MainMenuTest, PlayResumesTheSavedLocationAndState) {
  for (const char* id : {"hall", "study"}) {
    cLocationInfo& info = controller->locations[id];
    info.root = std::make_unique<cObject>();
    info.root->SetName(id);
    // The location is configured for play while the save names the cutscene, and the start is the
    // hall while the save names the study. Both answers can therefore come just from the save.
    info.gameState = info.configuredGameState = kStatePlay;
  }
  controller->startLocation = "hall";
  cPropertyBag saved;
  saved.SetString("current_location", "study");
  saved.SetInt("current_state", kStateCutscene);
  ASSERT_TRUE(Profiles().SavePropertyBag("game_controller", &saved));
  // Marks the player as having a checkpoint; it and the saved bag are written before the menu
  // opens.
  Db().SetInt("save", 1, RO50::TPrefsDB::kCurrent, false);
  OpenMenu();
  Menu().SetAwardTimer(120);
  Menu().Play(false);
  EXPECT_EQ(Menu().GetAwardTimer(), 0.f);
  EXPECT_EQ(controller->lastLocationId, "study");
  EXPECT_EQ(controller->stateToResume, kStateCutscene);
  EXPECT_FALSE(controller->bonusChapterActive);
}

}  // namespace
