// Saving a play-through into the preferences file and reading it back: the sections and their
// filters, the bonus-chapter names, the locations that get a section, ids from a save that no
// longer fit, the one-per-call preload, a new game, reloading a location, and a whole round
// trip into a fresh controller.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include "../states/plain_game_state.h"
#include "app/game_state.h"
#include "app/profiles.h"
#include "app/property_bag.h"
#include "app/saved_layout.h"
#include "app/state_registry.h"
#include "game/controller_parts.h"
#include "game_test_support.h"
#include "panels/goals_list.h"
#include "panels/tasks_board.h"
#include "platform/framework/debug.h"
#include "platform/framework/prefs_db.h"
#include "scene/graphics.h"
#include "states/shop_state.h"

namespace fs = std::filesystem;
using RO50::TPrefsDB;
using RO50::TVec2;

namespace {

std::string ReadFileBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// A state whose loads are counted.
class cCountingState : public cPlainGameState {
 public:
  explicit cCountingState(enGameStateId id) : cPlainGameState(id) {}
  void LoadState(cPropertyBag&) override { ++loads; }
  int loads = 0;
};

class SaveLoadTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    RegisterStates();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_dir = RO50::TPlatform::GetInstance()->GetUserFolder() + "save_load_test/" + info->name();
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    m_path = m_dir + "/prefsdb.dat";
    Profiles().SetPath(m_path);
    Profiles().Open();
    ASSERT_TRUE(Profiles().AddUser("Ann"));
    MakeGame();
  }
  void TearDown() override {
    GameTest::TearDown();
    UnregisterStates();
    Profiles().ResetFile(false);
  }
  static cProfiles& Profiles() { return gApplication->profiles; }
  void MakeGame(const std::string& settings = "save/settings.xml") {
    Make(settings);
    ASSERT_TRUE(controller->Init());
  }
  // Requests the switch and runs it to its end.
  void Go(const std::string& id) {
    controller->GotoLocation(id, 0.25f, 0.25f, 0);
    RunSwitch();
  }
  void RunSwitch() {
    for (int frames = 0; !controller->UpdateLocationTransition(0.125f); ++frames)
      ASSERT_LT(frames, 100) << "the switch never became due";
    controller->UpdateLocationSwitch();
    controller->StartCurrentLocation();
  }
  // A section as the file on disk holds it, read by a second profiles instance.
  bool ReadFromDisk(const std::string& section, cPropertyBag& bag) const {
    cProfiles disk;
    disk.SetPath(m_path);
    disk.Open();
    return disk.LoadPropertyBag(section, &bag);
  }
  int SaveMarkOnDisk(const char* key) const {
    cProfiles disk;
    disk.SetPath(m_path);
    disk.Open();
    return disk.GetDB()->GetInt(key, -7, TPrefsDB::kCurrent);
  }
  static std::set<std::string> Keys(const cPropertyBag& bag) {
    std::set<std::string> keys;
    for (int i = 0; i < bag.GetCount(); ++i) keys.insert(bag.GetKey(unsigned(i)));
    return keys;
  }
  void StoreControllerSection(const std::string& location, int32_t state) {
    cPropertyBag bag;
    bag.SetString("current_location", location);
    bag.SetInt("current_state", state);
    Profiles().SavePropertyBag("game_controller", &bag);
    Profiles().GetDB()->SetInt("save", 1, TPrefsDB::kCurrent, false);
  }
  // Puts a counting state in a registry slot; the registry deletes it at tear-down.
  cCountingState* CountLoadsOf(enGameStateId id) {
    delete gGameStates[id];
    auto* state = new cCountingState(id);
    gGameStates[id] = state;
    return state;
  }

  // A player file of its own at path, opened and empty.
  void OpenOwnPlayerFile(const std::string& path) {
    Profiles().Close();
    m_path = path;
    fs::create_directories(fs::path(m_path).parent_path());
    Profiles().SetPath(m_path);
    Profiles().Open();
  }
  // A new game played into the study with something in every part: a flag, a variable,
  // money, a thing in the inventory, a goal and its task.
  void PlayIntoTheStudy() {
    MakeGame();
    GetShopState()->Reset();
    cTasksBoard::Reset();
    cGoalsList::Reset();
    Go("study");
    controller->SetFlag("door_open", true);
    controller->ModifyIntVar("coins", 7, kVarSet);
    GetShopState()->AddMoney(6, nullptr);
    controller->inventory.AddItem("coin", 3, false);
    cGoalsList::Instance().AddGoal("goal_find_amulet", false);
    cTasksBoard::Instance().AddTask("goal_find_amulet", false);
  }

  // The program starts again: the player file is read afresh (its notices of the last run
  // dropped, the debug capture emptied) and a new controller has its locations loaded.
  void RestartTheProgram() {
    Profiles().TakeNotices();
    Profiles().Close();
    RO50::pfTakeDbgCapture();
    Profiles().Open();
    GetShopState()->Reset();
    cTasksBoard::Reset();
    cGoalsList::Reset();
    MakeGame();
    while (controller->PreloadLocations(true, false) < 1.0f) {
    }
  }

  std::string m_dir;
  std::string m_path;
};

TEST_F(SaveLoadTest, FlagsAndVariablesAreFilteredOnTheWayIn) {
  Go("study");
  for (const char* flag : {"door_open", "has_inv_key", "inv_key", "$panel_open", "lamp_item"})
    controller->SetFlag(flag, true);
  controller->SetFlag("gate_closed", false);
  // The selected item's flag is true only while the item is held.
  cGraphics lamp;
  lamp.SetName("lamp_item");
  controller->selectedItem = &lamp;
  const struct {
    const char* name;
    int32_t value;
  } kVars[] = {{"coins", 3}, {"zero", 0}, {"debt", -1}, {"$scratch", 5}};
  for (const auto& v : kVars) controller->ModifyIntVar(v.name, v.value, kVarSet);

  controller->SaveGame();
  controller->selectedItem = nullptr;

  cPropertyBag flags, vars;
  ASSERT_TRUE(ReadFromDisk("game_flags", flags));
  EXPECT_EQ(Keys(flags), (std::set<std::string>{"door_open", "has_inv_key"}))
      << "inv_ at the start, $, false flags and the selected item's flag stay out";
  ASSERT_TRUE(ReadFromDisk("game_int_vars", vars));
  EXPECT_EQ(Keys(vars), (std::set<std::string>{"coins", "debt", "study_starts"}));
  int32_t debt = 0;
  EXPECT_TRUE(vars.GetInt("debt", debt));
  EXPECT_EQ(debt, -1);
  EXPECT_EQ(SaveMarkOnDisk("save"), 1);
  EXPECT_EQ(SaveMarkOnDisk("save_ce"), -7) << "the bonus mark is not touched";
}

TEST_F(SaveLoadTest, FlagsWrittenAloneReachTheDiskWithTheNextSave) {
  Go("study");
  controller->SetFlag("door_open", true);
  controller->SaveFlags();
  cPropertyBag flags;
  EXPECT_FALSE(ReadFromDisk("game_flags", flags)) << "SaveFlags does not write the file";
  Profiles().Save();
  ASSERT_TRUE(ReadFromDisk("game_flags", flags));
  EXPECT_EQ(Keys(flags), std::set<std::string>{"door_open"});

  // A map of only false flags still writes the section, now empty.
  controller->SetFlag("door_open", false);
  controller->SaveGame();
  cPropertyBag after;
  ASSERT_TRUE(ReadFromDisk("game_flags", after));
  EXPECT_EQ(after.GetCount(), 0);
}

TEST_F(SaveLoadTest, LocationSectionsForTheCurrentAndTouchedOnes) {
  controller->PreloadLocations(false, true);
  Go("study");
  Go("vault");
  for (const char* id : {"main_menu", "study", "garden", "vault"})
    controller->FindLocation(id)->touched = true;
  controller->SaveGame();

  const struct {
    const char* id;
    bool section;
    bool touchedAfter;
  } kCases[] = {
      {"main_menu", false, false},  // the main menu never saves
      {"study", true, false},
      {"garden", true, false},
      {"vault", false, true},  // current: keeps its mark; its root does not save
  };
  for (const auto& c : kCases) {
    cPropertyBag bag;
    EXPECT_EQ(ReadFromDisk(c.id, bag), c.section) << c.id;
    EXPECT_EQ(controller->FindLocation(c.id)->touched, c.touchedAfter) << c.id;
    if (!c.section) continue;
    bool stored = false, started = true;
    EXPECT_TRUE(bag.GetBool("stored", stored));
    EXPECT_TRUE(stored) << c.id;
    EXPECT_TRUE(bag.GetBool("started", started));
    EXPECT_EQ(started, std::string(c.id) == "study") << c.id;
    EXPECT_TRUE(Keys(bag).count(std::string(c.id) + ".visible")) << "the root's own keys";
  }
}

TEST_F(SaveLoadTest, BonusChapterKeepsItsOwnCopiesOfTheRunSections) {
  Go("study");
  controller->bonusChapterActive = true;
  controller->SetFlag("door_open", true);
  controller->SaveGame();
  for (const char* own : {"game_controller_ce", "game_inventory_ce", "inventory_objects_ce",
                          "map_data_ce", "music_manager_ce", "game_flags", "game_goals",
                          "game_awards", "game_tutorial", "study"}) {
    cPropertyBag bag;
    EXPECT_TRUE(ReadFromDisk(own, bag)) << own;
  }
  for (const char* plain :
       {"game_controller", "game_inventory", "map_data", "music_manager", "game_flags_ce"}) {
    cPropertyBag bag;
    EXPECT_FALSE(ReadFromDisk(plain, bag)) << plain;
  }
  EXPECT_EQ(SaveMarkOnDisk("save_ce"), 1);
  EXPECT_EQ(SaveMarkOnDisk("save"), -7);
}

TEST_F(SaveLoadTest, SaveDuringASwitchStoresWhereThePlayerWent) {
  Go("study");
  controller->GotoLocation("garden", 0.5f, 0.5f, 0);
  controller->UpdateLocationTransition(0.125f);
  controller->SaveGame();
  cPropertyBag bag;
  ASSERT_TRUE(ReadFromDisk("game_controller", bag));
  std::string location;
  int32_t state = -1;
  EXPECT_TRUE(bag.GetString("current_location", location));
  EXPECT_TRUE(bag.GetInt("current_state", state));
  EXPECT_EQ(location, "garden");
  EXPECT_EQ(state, kStatePlay);
}

// The autosave of a switch out of play: a screen that keeps nothing to resume (the main
// menu, the credits after the last room, the replay screens) is not where Play goes back to;
// the location being left is. A play location is saved as the target, as any switch is.
TEST_F(SaveLoadTest, SwitchToAScreenOutsidePlaySavesTheLocationLeft) {
  const struct {
    enGameStateId target;
    const char* want;
  } kCases[] = {
      {kStateMainMenu, "study"}, {kStateCredits, "study"},   {kStateMGCollector, "study"},
      {kStateHOCollector, "study"}, {kStatePlay, "garden"}, {kStateMinigameDots, "garden"},
  };
  for (const auto& c : kCases) {
    Go("study");
    controller->FindLocation("garden")->gameState = c.target;
    Go("garden");
    cPropertyBag bag;
    ASSERT_TRUE(ReadFromDisk("game_controller", bag)) << c.target;
    std::string location;
    EXPECT_TRUE(bag.GetString("current_location", location)) << c.target;
    EXPECT_EQ(location, c.want) << "switch to a location of state " << c.target;
    controller->FindLocation("garden")->gameState = kStatePlay;
  }
}

// A replay plays a finished part again on the side: whatever room it passes through (a close-up,
// a scene of any kind, its board, a puzzle, a mini-game the rooms make) and however a save is
// asked for there (the way on, a save as the awards, a script, a cut-scene or the quit ask it,
// the flags as a board's leave or a script store them), the play-through's save on disk stays
// byte for byte as the player left it. The main menu ends the replays: then it saves again.
TEST_F(SaveLoadTest, AReplayWritesNothingOfThePlayThrough) {
  const enGameStateId kRooms[] = {kStatePlay,           kStateHog,           kStateHogByForm,
                                  kStateHogPairs,       kStateMinigameStones, kStateMinigameDots,
                                  kStateMatch3Collapse, kStateCustomMinigame};
  const struct {
    const char* way;
    std::function<void()> save;
  } kWays[] = {
      {"the way on and back", [&] { Go("vault"); Go("garden"); }},
      {"a save", [&] { controller->SaveGame(); }},
      {"the flags", [&] { controller->SaveFlags(); }},
  };
  // The play-through's sections on disk, each in its flat form, and the save's mark.
  const auto playThrough = [&] {
    std::string all;
    for (const char* section : {"game_controller", "game_flags", "game_int_vars", "game_inventory",
                                "inventory_objects", "map_data", "music_manager", "study",
                                "garden", "vault"}) {
      cPropertyBag bag;
      const uint8_t* image = nullptr;
      int32_t length = 0;
      all += section;
      if (ReadFromDisk(section, bag) && bag.Serialize(&image, &length))
        all.append(reinterpret_cast<const char*>(image), size_t(length));
    }
    return all + std::to_string(SaveMarkOnDisk("save"));
  };
  Go("study");
  controller->SetFlag("door_open", true);
  controller->SaveGame();
  const std::string saved = playThrough();
  ASSERT_NE(saved.find("study"), std::string::npos);
  cGameState* collector = GetGameState(kStateHOCollector);
  for (const enGameStateId room : kRooms) {
    for (const auto& way : kWays) {
      SCOPED_TRACE(std::string(way.way) + " in a room of state " + std::to_string(room));
      collector->Enter();  // the replays begin
      controller->FindLocation("garden")->gameState = room;
      Go("garden");
      controller->SetFlag("replay_only", true);
      controller->SetFlag("door_open", false);
      way.save();
      EXPECT_EQ(playThrough(), saved);
      controller->SetFlag("replay_only", false);
      controller->SetFlag("door_open", true);
      Go("study");
      collector->Leave();
    }
  }
  controller->FindLocation("garden")->gameState = kStatePlay;
  EXPECT_EQ(playThrough(), saved) << "the replay's way back";
  // Back in the main menu the play-through saves as before.
  collector->Enter();
  GetGameState(kStateMainMenu)->Enter();
  Go("garden");
  cPropertyBag bag;
  ASSERT_TRUE(ReadFromDisk("game_controller", bag));
  std::string location;
  EXPECT_TRUE(bag.GetString("current_location", location));
  EXPECT_EQ(location, "garden");
  GetGameState(kStateMainMenu)->Leave();
}

// Nor do the replays' trees come back into the play-through: once the main menu ends the
// replays, every room they reloaded or entered is the play-through's again, as the player left
// it.
TEST_F(SaveLoadTest, TheMainMenuGivesTheReplayedRoomsBackAsThePlayerLeftThem) {
  Go("garden");
  controller->GetLocationRoot("garden")->FindChild("gate", true)->SetVisible(false, 0, false);
  Go("study");  // the garden as the player left it, saved on the way out
  cGameState* collector = GetGameState(kStateMGCollector);
  collector->Enter();
  controller->ReloadLocation("garden");  // a replay's Play: the room afresh
  Go("garden");
  EXPECT_TRUE(controller->GetLocationRoot("garden")->FindChild("gate", true)->IsVisible())
      << "the replay's own tree";
  Go("study");
  collector->Leave();
  GetGameState(kStateMainMenu)->Enter();
  EXPECT_FALSE(controller->IsReplay());
  const cLocationInfo* garden = controller->FindLocation("garden");
  ASSERT_NE(garden->root, nullptr);
  EXPECT_FALSE(garden->root->FindChild("gate", true)->IsVisible()) << "as the save holds it";
  EXPECT_TRUE(garden->restored);
  EXPECT_EQ(garden->gameState, kStatePlay);
  GetGameState(kStateMainMenu)->Leave();
}

// A saved location that names no location, or a state id out of range, is no value a play
// gives, and costs only itself: with no backup the game resumes at the start (a place no room
// of play, its state with it) or in the saved room in its own state (a wrong state alone), the
// rest of the section read, told once as the game's part.
TEST_F(SaveLoadTest, IdsFromASaveThatNoLongerFitCostOnlyThemselves) {
  const struct {
    const char* location;
    int32_t state;
    const char* wantLocation;
    int32_t wantState;
  } kCases[] = {
      {"garden", kStateCutscene, "garden", kStateCutscene},
      {"nowhere", kStatePlay, "study", kStateNone},
      {"garden", 99, "garden", kStateNone},
      {"garden", -1, "garden", kStateNone},
      {"garden", kStateNone, "garden", kStateNone},
  };
  for (const auto& c : kCases) {
    StoreControllerSection(c.location, c.state);
    Profiles().TakeNotices();
    controller->LoadGame(false);
    EXPECT_EQ(controller->lastLocationId, c.wantLocation) << c.location << " " << c.state;
    EXPECT_EQ(controller->stateToResume, c.wantState) << c.location << " " << c.state;
    bool told = false;
    for (const auto& n : Profiles().TakeNotices())
      told = told || (n.kind == stProfilesNotice::enKind::kProgressLeftOut && n.reason == "game");
    // The part is told once a start: only the first damaged case tells it.
    EXPECT_EQ(told, std::string(c.location) == "nowhere") << c.location << " " << c.state;
  }
}

// A room saved with a state out of range, or a "stored" mark of 2, is damage: the room starts
// from its file (no backup holds it), told once.
TEST_F(SaveLoadTest, ALocationsSectionOutOfRangeStartsAfresh) {
  cPropertyBag bag;
  bag.SetBool("stored", true);
  bag.SetBool("started", true);
  bag.SetInt("game_state", 40);
  Profiles().SavePropertyBag("garden", &bag);
  while (controller->PreloadLocations(true, false) < 1.0f) {
  }
  EXPECT_EQ(controller->FindLocation("garden")->gameState, kStatePlay);
  EXPECT_FALSE(controller->FindLocation("garden")->started);
  EXPECT_FALSE(controller->FindLocation("garden")->restored);
  const auto notices = Profiles().TakeNotices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].kind, stProfilesNotice::enKind::kProgressDamaged);
  EXPECT_EQ(notices[0].reason, "locations");
}

TEST_F(SaveLoadTest, ContinuingWithNoSaveGoesToTheStart) {
  controller->LoadGame(false);
  EXPECT_EQ(controller->lastLocationId, "study");
  EXPECT_EQ(controller->stateToResume, kStateNone);
  RunSwitch();
  EXPECT_EQ(controller->GetCurrentLocationName(), "study");
  EXPECT_TRUE(controller->GetMainGuiRoot()->IsVisible());
}

TEST_F(SaveLoadTest, AMissingControllerSectionStillLoadsTheStates) {
  cCountingState* credits = CountLoadsOf(kStateCredits);
  cPropertyBag empty;
  Profiles().SavePropertyBag("credits", &empty);
  Profiles().GetDB()->SetInt("save", 1, TPrefsDB::kCurrent, false);
  controller->LoadGame(false);
  EXPECT_EQ(controller->lastLocationId, "study");
  EXPECT_EQ(credits->loads, 1) << "a save without its controller section still loads the states";

  // The cut-scene's section is read only when the player stood in the cut-scene.
  cCountingState* cutscene = CountLoadsOf(kStateCutscene);
  Profiles().SavePropertyBag("cutscene", &empty);
  const struct {
    int32_t state;
    int cutsceneLoads;
  } kCases[] = {{kStatePlay, 0}, {kStateCutscene, 1}, {kStateNone, 0}};
  for (const auto& c : kCases) {
    cutscene->loads = 0;
    credits->loads = 0;
    StoreControllerSection("study", c.state);
    controller->LoadGame(false);
    EXPECT_EQ(cutscene->loads, c.cutsceneLoads) << "resume state " << c.state;
    EXPECT_EQ(credits->loads, 1) << "resume state " << c.state;
  }
}

TEST_F(SaveLoadTest, HintTimeIsIgnoredWhenExpertModeSwitchedTheHintOff) {
  const struct {
    bool expert, custom, customHint;
    bool restored;
  } kCases[] = {
      {false, false, false, true},
      {true, false, false, false},
      {true, true, false, false},
      {true, true, true, true},
  };
  for (const auto& c : kCases) {
    cPropertyBag bag;
    bag.SetString("current_location", "study");
    bag.SetFloat("hint_time", 10.0f);
    Profiles().SavePropertyBag("game_controller", &bag);
    Profiles().GetDB()->SetInt("save", 1, TPrefsDB::kCurrent, false);
    controller->SetFlag("expert_mode", c.expert);
    controller->SetFlag("custom_mode", c.custom);
    controller->customMode.hint = c.customHint;
    controller->LoadGame(false);
    const float full = controller->hint->rechargeTime;
    EXPECT_FLOAT_EQ(controller->hint->rechargeElapsed, c.restored ? 10.0f : full)
        << "expert " << c.expert << " custom " << c.custom << " hint " << c.customHint;
  }
}

TEST_F(SaveLoadTest, PreloadBuildsOneLocationPerCall) {
  MakeGame("save/ten_settings.xml");
  std::vector<float> got;
  for (int call = 0; call < 11; ++call) got.push_back(controller->PreloadLocations(false, false));
  const float want[] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 1.0f};
  ASSERT_EQ(got.size(), std::size(want));
  for (size_t i = 0; i < got.size(); ++i) EXPECT_FLOAT_EQ(got[i], want[i]) << "call " << i + 1;
  EXPECT_NE(controller->GetLocationRoot("l9"), nullptr);
}

TEST_F(SaveLoadTest, NewGameOnlyFromTheMainMenuAndBlanksTheSave) {
  Go("study");
  controller->SetFlag("door_open", true);
  controller->SaveGame();

  gApplication->currentState = GetGameState(kStatePlay);
  controller->NewGame(false);
  EXPECT_TRUE(controller->GetFlag("door_open")) << "refused while a play state is current";
  EXPECT_EQ(SaveMarkOnDisk("save"), 1);

  gApplication->currentState = GetGameState(kStateMainMenu);
  controller->NewGame(false);
  EXPECT_FALSE(controller->GetFlag("door_open"));
  EXPECT_EQ(SaveMarkOnDisk("save"), 0);
  EXPECT_EQ(SaveMarkOnDisk("save_ce"), 0);
  for (const char* id : {"study", "garden", "vault"}) {
    cPropertyBag bag;
    ASSERT_TRUE(ReadFromDisk(id, bag)) << id;
    EXPECT_EQ(Keys(bag), std::set<std::string>{"stored"}) << id;
    bool stored = true;
    bag.GetBool("stored", stored);
    EXPECT_FALSE(stored) << id;
  }
  cPropertyBag menu;
  EXPECT_FALSE(ReadFromDisk("main_menu", menu));
  EXPECT_FALSE(controller->FindLocation("study")->started);

  // Nothing of the old run comes back: the blanked sections are not restored.
  while (controller->PreloadLocations(true, false) < 1.0f) {
  }
  EXPECT_FALSE(controller->FindLocation("study")->restored);
}

TEST_F(SaveLoadTest, ReloadingTheCurrentLocationKeepsItsTreeUntilThePlayerLeaves) {
  Go("study");
  cObject* shown = controller->GetLocationRoot("study");
  ASSERT_NE(shown, nullptr);
  controller->ReloadLocation("study");
  EXPECT_EQ(controller->GetLocationRoot("study"), nullptr) << "rebuilt on the next visit";
  EXPECT_EQ(controller->GetDiscardedTreeCount(), 1u) << "still on screen";
  EXPECT_EQ(shown->GetName(), "study");
  Go("garden");
  controller->DeleteDiscardedTrees();
  EXPECT_EQ(controller->GetDiscardedTreeCount(), 0u);
  Go("study");
  EXPECT_EQ(controller->GetIntVar("study_starts"), 2) << "a reloaded location starts again";

  // An id with no tree yet only gains its record from the default file.
  controller->ReloadLocation("nowhere");
  EXPECT_EQ(controller->FindLocation("nowhere"), nullptr);
}

TEST_F(SaveLoadTest, ReloadingALocationRebuildsItsSpecialPanelFromTheGuiFile) {
  MakeGame("save/panel_settings.xml");
  cObject* panels = controller->specialHoPanel;
  ASSERT_NE(panels, nullptr);
  Go("study");
  cObject* old = panels->FindChild("study_panel", false);
  ASSERT_NE(old, nullptr);
  old->FindChild("marker", false)->SetVisible(false, 0, false);
  controller->ReloadLocation("study");
  cObject* fresh = panels->FindChild("study_panel", false);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->GetKind(), 1) << "built as the kind its element names";
  EXPECT_TRUE(fresh->FindChild("marker", false)->IsVisible()) << "as the file has it";
  EXPECT_EQ(panels->GetChildCount(), 2u);
  EXPECT_NE(panels->FindChild("garden_panel", false), nullptr);
}

TEST_F(SaveLoadTest, APlayThroughComesBackInANewController) {
  Go("study");
  cObject* root = controller->GetLocationRoot("study");
  controller->SetFlag("door_open", true);
  controller->ModifyIntVar("coins", 7, kVarSet);
  root->FindChild("box", false)->SetPosition(TVec2(12, 34));
  root->FindChild("door", false)->SetVisible(false, 0, false);
  cObject* lamp = root->FindChild("lamp", false);
  lamp->AnimateChannel(eChannelPosition, 2.0f, false, false, false, TVec2(40, 0));
  lamp->Update(1.0f);
  ASSERT_FLOAT_EQ(lamp->GetPosition().x, 20.0f);
  controller->inventory.AddItem("coin", 3, false);
  controller->inventory.RemoveItem("coin");
  controller->inventory.AddItem("amulet_left", 1, false);
  controller->SaveGame();

  // The program restarts: a new controller loads what the file holds. The held items come
  // with the global save already (the demo's menu goes straight to a location).
  MakeGame();
  while (controller->PreloadLocations(true, false) < 1.0f) {
  }
  ASSERT_TRUE(controller->LoadGlobalSave());
  auto checkInventory = [this](const char* when) {
    cInventory& inv = controller->inventory;
    ASSERT_EQ(inv.items.size(), 2u) << when;
    // In the slots they were taken into, not by name.
    EXPECT_EQ(inv.items[0]->name, "coin") << when;
    EXPECT_EQ(inv.items[1]->name, "amulet") << when;
    EXPECT_EQ(inv.items[0]->count, 2) << when;
    EXPECT_EQ(inv.items[0]->usedCount, 1) << when;
    EXPECT_TRUE(inv.items[1]->subItems[inv.FindDefinition("amulet_left")->icon]) << when;
  };
  checkInventory("with the global save");
  controller->LoadGame(false);
  RunSwitch();
  checkInventory("after LoadGame");

  EXPECT_EQ(controller->GetCurrentLocationName(), "study");
  EXPECT_TRUE(controller->GetFlag("door_open"));
  EXPECT_EQ(controller->GetIntVar("coins"), 7);
  EXPECT_EQ(controller->GetIntVar("study_starts"), 1) << "a restored location does not start again";
  root = controller->GetLocationRoot("study");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->FindChild("box", false)->GetPosition(), TVec2(12, 34));
  EXPECT_FALSE(root->FindChild("door", false)->IsVisible());
  lamp = root->FindChild("lamp", false);
  EXPECT_FLOAT_EQ(lamp->GetPosition().x, 20.0f);
  lamp->Update(0.5f);
  EXPECT_FLOAT_EQ(lamp->GetPosition().x, 30.0f) << "the animation resumes where it stood";
}

// A section damaged on disk starts only its own part afresh: a value of the wrong size or out
// of the game's range is never believed (no money granted, no task of damaged bytes), and the
// rest of the save comes back whole.
TEST_F(SaveLoadTest, ADamagedSectionStartsOnlyItsOwnPartAfresh) {
  const auto bytes = [](int32_t v, size_t n) {
    std::string b(n, '\0');
    std::memcpy(b.data(), &v, std::min(n, sizeof v));
    return b;
  };
  const struct {
    const char* name;
    const char* section;
    const char* key;
    std::string value;
    int money;
    size_t tasks;
    bool doorOpen;  // the flags: a section is applied whole or not at all
  } cases[] = {
      {"money at the int's top", "game_shop", "money", bytes(INT32_MAX, 4), 0, 2, true},
      {"money in debt", "game_shop", "money", bytes(-5, 4), 0, 2, true},
      {"money of 8 bytes", "game_shop", "money", bytes(6, 8), 0, 2, true},
      {"money of 1 byte", "game_shop", "money", bytes(6, 1), 0, 2, true},
      {"a task's mark of 4 bytes", "game_goals_list", "1.completed", bytes(1, 4), 6, 0, true},
      {"a task's text of an int", "game_goals_list", "0.text", bytes(0x41414141, 4), 6, 0, true},
      {"a flag of 4 bytes", "game_flags", "door_open", bytes(1, 4), 6, 2, false},
      {"a flag of the value 2", "game_flags", "door_open", std::string(1, '\2'), 6, 2, false},
      {"nothing damaged", "game_flags", "other", std::string(1, '\1'), 6, 2, true},
  };
  std::set<std::string> toldBefore;
  for (const auto& c : cases) {
    MakeGame();
    GetShopState()->Reset();
    cTasksBoard::Reset();
    Go("study");
    controller->SetFlag("door_open", true);
    controller->SetFlag("lamp_lit", true);
    controller->ModifyIntVar("coins", 7, kVarSet);
    GetShopState()->AddMoney(6, nullptr);
    cTasksBoard::Instance().AddTask("goal_find_amulet", false);
    cTasksBoard::Instance().AddTask("goal_open_door", true);
    controller->SaveGame();

    // The damaged value first (the first value of a key stays), then the rest as saved.
    cPropertyBag saved, damaged;
    ASSERT_TRUE(Profiles().LoadPropertyBag(c.section, &saved)) << c.name;
    damaged.SetBlob(int32_t(c.value.size()), c.key, c.value.data());
    for (int i = 0; i < saved.GetCount(); ++i) {
      const std::string key = saved.GetKey(unsigned(i));
      const uint8_t* raw = nullptr;
      int32_t size = 0;
      ASSERT_TRUE(saved.GetRaw(key, raw, size));
      damaged.SetBlob(size, key, raw);
    }
    Profiles().SavePropertyBag(c.section, &damaged);
    Profiles().Save();

    // The program restarts.
    GetShopState()->Reset();
    cTasksBoard::Reset();
    RO50::pfTakeDbgCapture();
    MakeGame();
    while (controller->PreloadLocations(true, false) < 1.0f) {
    }
    ASSERT_TRUE(controller->LoadGlobalSave()) << c.name;
    EXPECT_EQ(GetShopState()->GetMoney(), c.money) << c.name;
    EXPECT_EQ(cTasksBoard::Instance().tasks.size(), c.tasks) << c.name;
    EXPECT_EQ(controller->GetFlag("door_open"), c.doorOpen) << c.name;
    EXPECT_EQ(controller->GetFlag("lamp_lit"), c.doorOpen) << c.name;
    EXPECT_EQ(controller->GetIntVar("coins"), 7) << c.name;
    const std::string dbg = RO50::pfTakeDbgCapture();
    // The part lost is told once in the player's words, whichever reader found the damage.
    std::vector<std::string> told;
    for (const auto& n : Profiles().TakeNotices())
      if (n.kind == stProfilesNotice::enKind::kProgressDamaged) told.push_back(n.reason);
    if (c.money == 6 && c.tasks == 2 && c.doorOpen) {
      EXPECT_EQ(dbg.find(c.section), std::string::npos) << c.name << ": " << dbg;
      EXPECT_TRUE(told.empty()) << c.name;
    } else {
      EXPECT_NE(dbg.find("'" + std::string(c.section) + "'"), std::string::npos)
          << c.name << ": " << dbg;
      // The profiles stay open through the cases: a part is told once a start.
      const std::string part = c.money == 0 ? "shop" : c.tasks == 0 ? "tasks" : "game";
      EXPECT_EQ(told, toldBefore.insert(part).second ? std::vector<std::string>{part}
                                                     : std::vector<std::string>{})
          << c.name;
    }
  }
}

// The bytes of a section's first chunk as a database holds them for its current player (""
// when the section is missing).
std::string SectionOf(const TPrefsDB& db, const std::string& section) {
  const std::string key = section + "_0";
  const int n = db.GetBinary(key, nullptr, 0, TPrefsDB::kCurrent);
  if (db.GetInt(section + "_size", 0, TPrefsDB::kCurrent) == 0 || n <= 0) return std::string();
  std::string bytes(size_t(n), '\0');
  db.GetBinary(key, bytes.data(), n, TPrefsDB::kCurrent);
  return bytes;
}

// The same of a file on disk, read by a database of its own.
std::string SectionOnDisk(const std::string& path, const std::string& section) {
  TPrefsDB db(path, false);
  db.Load();
  return SectionOf(db, section);
}

bool Parses(const std::string& bytes) {
  cPropertyBag bag;
  return !bytes.empty() && bag.Parse(bytes.data(), int32_t(bytes.size()));
}

// Each section of the play-through, its bytes garbage in the file (the file's checksum right)
// while the backup holds it whole, or garbage in both. Whole in the backup, it comes back as
// it was, told once as taken from the backup, and the next save writes it into the file and
// the backup alike, the damaged file kept aside byte for byte. Damaged in both, only its own
// part starts afresh, told once in the player's words and named in the debug log; the next
// save writes the fresh part into both files.
TEST_F(SaveLoadTest, ASectionOfGarbageComesFromTheBackupOrStartsAfreshToldOnce) {
  const struct {
    const char* section;
    const char* part;
    std::function<int(cGameController&)> seen;  // what the player sees of the part
    int saved;                                   // seen with the section as saved
    int afresh;                                  // seen when it starts afresh
  } cases[] = {
      {"game_goals", "goals",
       [](cGameController&) { return int(cGoalsList::Instance().goals.size()); }, 1, 0},
      {"game_goals_list", "tasks",
       [](cGameController&) { return int(cTasksBoard::Instance().tasks.size()); }, 2, 0},
      {"game_awards", "awards", nullptr, 0, 0},
      {"game_collections", "collections", nullptr, 0, 0},
      {"game_shop", "shop", [](cGameController&) { return GetShopState()->GetMoney(); }, 6, 0},
      {"game_inventory", "inventory",
       [](cGameController& c) { return int(c.inventory.items.size()); }, 1, 0},
      {"game_flags", "game", [](cGameController& c) { return int(c.GetFlag("door_open")); }, 1,
       0},
      {"game_int_vars", "game", [](cGameController& c) { return c.GetIntVar("coins"); }, 7, 0},
      {"game_controller", "game", nullptr, 0, 0},
      {"game_tutorial", "tutorial", nullptr, 0, 0},
  };
  // No zero byte anywhere, so no key of the bag's table can end.
  const std::string garbage(96, '\xff');
  for (const auto& c : cases) {
    for (const bool inBoth : {false, true}) {
      const std::string name = std::string(c.section) + (inBoth ? " in both" : " in the file");
      // A player file of its own per case.
      OpenOwnPlayerFile(m_dir + "/" + std::to_string(&c - cases) + (inBoth ? "b" : "f") +
                        "/prefsdb.dat");
      ASSERT_TRUE(Profiles().AddUser("Ann"));
      PlayIntoTheStudy();
      cTasksBoard::Instance().AddTask("goal_open_door", true);
      controller->SaveGame();
      const std::string saved = SectionOnDisk(m_path, c.section);
      ASSERT_TRUE(Parses(saved)) << name;
      TPrefsDB* db = Profiles().GetDB();
      db->SetInt(std::string(c.section) + "_size", 1, TPrefsDB::kCurrent, false);
      db->SetBinary(std::string(c.section) + "_0", garbage.data(), int(garbage.size()),
                    TPrefsDB::kCurrent, false);
      Profiles().Save();
      if (inBoth) Profiles().Save();
      ASSERT_EQ(SectionOnDisk(m_path + ".bak", c.section), inBoth ? garbage : saved) << name;
      const std::string damagedFile = ReadFileBytes(m_path);

      // The program restarts, the player file with it.
      RestartTheProgram();
      ASSERT_TRUE(controller->LoadGlobalSave()) << name;
      const auto notices = Profiles().TakeNotices();
      ASSERT_EQ(notices.size(), 1u) << name;
      EXPECT_EQ(notices[0].kind, inBoth ? stProfilesNotice::enKind::kProgressDamaged
                                        : stProfilesNotice::enKind::kProgressRestored)
          << name;
      EXPECT_EQ(notices[0].reason, c.part) << name;
      EXPECT_EQ(notices[0].path, m_path + ".damaged") << name;
      EXPECT_EQ(ReadFileBytes(m_path + ".damaged"), damagedFile) << name;
      const std::string dbg = RO50::pfTakeDbgCapture();
      EXPECT_NE(dbg.find("section '" + std::string(c.section) + "'"), std::string::npos)
          << name << ": " << dbg;
      if (c.seen) {
        EXPECT_EQ(c.seen(*controller), inBoth ? c.afresh : c.saved) << name;
      }
      // Only its own part: the rest of the save is there.
      if (std::string(c.section) != "game_flags") {
        EXPECT_TRUE(controller->GetFlag("door_open")) << name;
      }
      // What the player file holds now: the backup's copy, or nothing (the part afresh).
      EXPECT_EQ(SectionOf(*Profiles().GetDB(), c.section), inBoth ? "" : saved) << name;
      // Told once a start: reading it again says nothing more.
      cPropertyBag again;
      EXPECT_EQ(Profiles().LoadPropertyBag(c.section, &again, c.part), !inBoth) << name;
      EXPECT_TRUE(Profiles().TakeNotices().empty()) << name;

      // The next save: the file and the backup both hold the part whole.
      controller->SaveGame();
      Profiles().WaitForWrites();
      const std::string inFile = SectionOnDisk(m_path, c.section);
      EXPECT_TRUE(inFile.empty() || Parses(inFile)) << name;
      if (!inBoth) {
        EXPECT_TRUE(Parses(inFile)) << name;
      }
      EXPECT_EQ(SectionOnDisk(m_path + ".bak", c.section), inFile) << name;
    }
  }
}

// A part that writes down every call of the controller, and keeps a section and a key of its
// own.
class cRecordingPart : public iControllerPart {
 public:
  cRecordingPart(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}
  void BindGui(cGameController&, cObject&) override { Add("bind"); }
  void ReadSettings(cGameController&, const TiXmlNode*) override { Add("settings"); }
  void ReleaseGui() override { Add("release"); }
  void Save(cProfiles& profiles) override {
    Add("save");
    cPropertyBag bag;
    bag.SetInt("n", 7);
    profiles.SavePropertyBag("part_" + m_name, &bag);
  }
  void Load(cProfiles& profiles) override {
    cPropertyBag bag;
    int32_t n = 0;
    if (profiles.LoadPropertyBag("part_" + m_name, &bag)) bag.GetInt("n", n);
    Add("load " + std::to_string(n));
  }
  bool DescribeSection(const std::string& section, cSavedLayout& layout) const override {
    if (section != "part_" + m_name) return false;
    layout.Int("n", 0, 7);
    return true;
  }
  void SaveKeys(cPropertyBag& bag) override { bag.SetBool("key_" + m_name, true); }
  void DescribeKeys(cSavedLayout& layout) const override { layout.Bool("key_" + m_name); }
  void LoadKeys(const cPropertyBag& bag) override {
    bool found = false;
    bag.GetBool("key_" + m_name, found);
    Add(found ? "keys" : "no keys");
  }
  void NewGame() override { Add("new game"); }

 private:
  void Add(const std::string& what) { m_log.push_back(m_name + " " + what); }
  std::string m_name;
  std::vector<std::string>& m_log;
};

// The controller calls its parts in the fixed order of their names, whatever order the modules
// registered them in: the order of the sections in the save never depends on start-up.
TEST_F(SaveLoadTest, PartsAreCalledInTheirFixedOrderAndKeepTheirSectionsAndKeys) {
  std::vector<std::string> log;
  std::vector<std::unique_ptr<cRecordingPart>> parts;
  for (size_t i = kControllerPartCount; i-- > 0;) {
    parts.push_back(std::make_unique<cRecordingPart>(kControllerPartNames[i], log));
    ASSERT_TRUE(RegisterControllerPart(kControllerPartNames[i], parts.back().get()));
  }
  ASSERT_TRUE(MissingControllerParts().empty());
  const auto expect = [&](const std::string& what) {
    std::vector<std::string> lines;
    for (const char* name : kControllerPartNames) lines.push_back(std::string(name) + " " + what);
    return lines;
  };
  const auto take = [&] {
    std::vector<std::string> taken;
    taken.swap(log);
    return taken;
  };
  Go("study");
  take();
  controller->SaveGame();
  EXPECT_EQ(take(), expect("save"));
  cPropertyBag bag;
  ASSERT_TRUE(ReadFromDisk("game_controller", bag));
  for (const char* name : kControllerPartNames)
    EXPECT_TRUE(Keys(bag).count(std::string("key_") + name)) << name;
  // The global save brings back the parts' sections, the game their keys.
  ASSERT_TRUE(controller->LoadGlobalSave());
  EXPECT_EQ(take(), expect("load 7"));
  controller->LoadGame(false);
  std::vector<std::string> loaded = take();
  std::vector<std::string> keys = expect("keys");
  EXPECT_TRUE(std::search(loaded.begin(), loaded.end(), keys.begin(), keys.end()) != loaded.end());
  controller->NewGame(false);
  std::vector<std::string> fresh = take();
  std::vector<std::string> news = expect("new game");
  EXPECT_TRUE(std::search(fresh.begin(), fresh.end(), news.begin(), news.end()) != fresh.end());
  gApplication->gameController = nullptr;
  controller.reset();
  EXPECT_EQ(take(), expect("release"));
  WithdrawControllerParts();
}

// Only the names the controller expects take a part; each one not registered is reported.
TEST(ControllerPartsTest, OnlyExpectedNamesRegisterAndTheMissingAreListed) {
  WithdrawControllerParts();
  std::vector<std::string> all(std::begin(kControllerPartNames), std::end(kControllerPartNames));
  EXPECT_EQ(MissingControllerParts(), all);
  EXPECT_TRUE(ControllerParts().empty());
  iControllerPart part;
  struct stCase {
    const char* name;
    iControllerPart* part;
    bool taken;
  } cases[] = {
      {"goals", &part, false},          // not a name of the list
      {"", &part, false},
      {"Guide", &part, false},          // names are exact
      {"diaries", nullptr, false},      // no part
      {"diaries", &part, true},
      {"guide", &part, true},
  };
  for (const stCase& c : cases) EXPECT_EQ(RegisterControllerPart(c.name, c.part), c.taken) << c.name;
  EXPECT_EQ(MissingControllerParts(),
            (std::vector<std::string>{"goals_list", "tasks_board", "video_collector"}));
  EXPECT_EQ(ControllerParts().size(), 2u);
  WithdrawControllerParts();
  EXPECT_EQ(MissingControllerParts(), all);
}

// The bytes of a section as a database holds them for a player ("" when it is missing).
std::string SectionOfPlayer(const TPrefsDB& db, const std::string& section, int user) {
  const std::string key = section + "_0";
  const int n = db.GetBinary(key, nullptr, 0, user);
  if (db.GetInt(section + "_size", 0, user) == 0 || n <= 0) return std::string();
  std::string bytes(size_t(n), '\0');
  db.GetBinary(key, bytes.data(), n, user);
  return bytes;
}

// The progress notices taken, as "restored: part" or "damaged: part", each with the copy kept.
std::vector<std::string> ProgressTold(cProfiles& profiles, const std::string& copy) {
  std::vector<std::string> told;
  for (const auto& n : profiles.TakeNotices()) {
    if (n.kind == stProfilesNotice::enKind::kProgressRestored)
      told.push_back("restored: " + n.reason + (n.path == copy ? "" : " (copy " + n.path + ")"));
    else if (n.kind == stProfilesNotice::enKind::kProgressDamaged)
      told.push_back("damaged: " + n.reason + (n.path == copy ? "" : " (copy " + n.path + ")"));
  }
  return told;
}

// Every section of the player file, damaged three ways (a value no play gives, garbage, an
// image cut short), in the file alone or in its backup too, for the player who plays or for
// another player of the same file. Ann and Zed have saved the same play; Zed plays.
// - In the file alone: the part comes from the backup whole (the reader never sees the
//   damaged copy), told once to its own player at that player's start, and no save of the
//   session lets the damaged copy reach the backup: after Zed's session file and backup hold
//   Ann's part as she saved it.
// - In both: the part starts afresh, told once to its player; nothing damaged is kept in the
//   player's record (the file as read is kept aside).
TEST_F(SaveLoadTest, EverySectionOfEveryPlayerIsCheckedAndTakenWholeFromTheBackup) {
  const auto i32 = [](int32_t v, size_t n = 4) {
    std::string b(n, '\0');
    std::memcpy(b.data(), &v, std::min(n, sizeof v));
    return b;
  };
  const auto text = [](const char* s) { return std::string(s, std::strlen(s) + 1); };
  const struct {
    const char* section;
    const char* part;  // in the player's words
    const char* key;   // where the wrong value goes (null: no key a reader checks is saved)
    std::string wrong;
  } kSections[] = {
      // A place or a state of the right form that Play cannot resume costs only itself
      // (saved_sections_test); one of the wrong form is damage.
      {"game_controller", "game", "current_location", std::string("nowhere")},
      {"game_controller", "game", "current_state", std::string("\x4d\x00\x00", 3)},
      {"game_flags", "game", "door_open", "\x02"},
      {"game_int_vars", "game", "coins", "\x07"},
      // A goal the content never had costs only itself; a control byte is damage.
      {"game_goals", "goals", "0", text("goal\x01nobody")},
      {"game_goals_list", "tasks", "0.completed", i32(1)},
      {"game_inventory", "inventory", "coin", "\x03"},
      {"game_shop", "shop", "money", i32(-5)},
      {"game_tutorial", "tutorial", "curr_message", "\x02"},
      {"map_data", "map", "study", "\x02"},
      {"music_manager", "music", "playlist_loop", "\x02"},
      {"inventory_objects", "inventory", "visible", "\x02"},
      {"study", "locations", "stored", "\x02"},
      {"study", "locations", "game_state", i32(40)},
      {"study", "locations", "study.visible", "\x05"},
      {"study", "locations", "study.opacity", std::string("\x00\x00\x00\x40", 4)},  // 2.0f
      {"game_awards", "awards", nullptr, ""},
      {"game_collections", "collections", nullptr, ""},
      {"game_video_collector", "videos", nullptr, ""},
  };
  enum class enDamage { kWrongValue, kGarbage, kCutShort };
  const char* const kDamageNames[] = {"a wrong value", "garbage", "cut short"};
  for (const auto& s : kSections) {
    for (const enDamage damage : {enDamage::kWrongValue, enDamage::kGarbage, enDamage::kCutShort}) {
      if (damage == enDamage::kWrongValue && !s.key) continue;
      for (const bool inBoth : {false, true}) {
        for (const bool other : {false, true}) {
          const std::string name = std::string(s.section) + (s.key && damage == enDamage::kWrongValue ? std::string(" ") + s.key : "") +
                                   ", " + kDamageNames[int(damage)] +
                                   (inBoth ? ", in both" : ", in the file") +
                                   (other ? ", another player's" : ", the player's own");
          SCOPED_TRACE(name);
          OpenOwnPlayerFile(m_dir + "/" + std::to_string(&s - kSections) + "_" +
                            std::to_string(int(damage)) + (inBoth ? "b" : "f") +
                            (other ? "o" : "p") + "/prefsdb.dat");
          // Ann saves, then Zed saves the same play; a last save puts both whole in the backup.
          ASSERT_TRUE(Profiles().AddUser("Ann"));
          PlayIntoTheStudy();
          controller->SaveGame();
          ASSERT_TRUE(Profiles().AddUser("Zed"));
          controller->SaveGame();
          Profiles().Save();
          TPrefsDB* db = Profiles().GetDB();
          const int victim = other ? 0 : 1;
          const std::string saved = SectionOfPlayer(*db, s.section, victim);
          ASSERT_TRUE(Parses(saved));
          ASSERT_TRUE(SectionOnDisk(m_path + ".bak", s.section) == saved) << "Zed's, whole";

          std::string bad;
          if (damage == enDamage::kGarbage) {
            bad = std::string(96, '\xff');
          } else if (damage == enDamage::kCutShort) {
            // An empty section's four bytes cut short still read as empty: the cut takes
            // the count's last byte and what follows.
            bad = saved.size() > 4 ? saved.substr(0, saved.size() / 2) : saved.substr(0, 3) + "\x01";
          } else {
            cPropertyBag good, wrong;
            ASSERT_TRUE(good.Parse(saved.data(), int32_t(saved.size())));
            wrong.SetBlob(int32_t(s.wrong.size()), s.key, s.wrong.data());
            for (int i = 0; i < good.GetCount(); ++i) {
              const uint8_t* raw = nullptr;
              int32_t size = 0;
              good.GetRaw(good.GetKey(unsigned(i)), raw, size);
              wrong.SetBlob(size, good.GetKey(unsigned(i)), raw);
            }
            const uint8_t* image = nullptr;
            int32_t length = 0;
            wrong.Serialize(&image, &length);
            bad.assign(reinterpret_cast<const char*>(image), size_t(length));
          }
          db->SetInt(std::string(s.section) + "_size", 1, victim, false);
          db->SetBinary(std::string(s.section) + "_0", bad.data(), int(bad.size()), victim, false);
          Profiles().Save();
          if (inBoth) Profiles().Save();
          ASSERT_EQ(SectionOnDisk(m_path + ".bak", s.section).empty(), false);
          const std::string damagedFile = ReadFileBytes(m_path);
          const std::string copy = m_path + ".damaged";

          // Zed's next start and session: he plays and saves.
          RestartTheProgram();
          ASSERT_TRUE(controller->LoadGlobalSave());
          controller->LoadGame(false);
          RunSwitch();
          const std::string dbg = RO50::pfTakeDbgCapture();
          EXPECT_NE(dbg.find("section '" + std::string(s.section) + "'"), std::string::npos) << dbg;
          EXPECT_TRUE(ReadFileBytes(copy) == damagedFile) << "the file as read, kept aside";
          const std::string want = inBoth ? "" : saved;
          const std::string told =
              (inBoth ? "damaged: " : "restored: ") + std::string(s.part);
          if (!other) {
            EXPECT_EQ(ProgressTold(Profiles(), copy), std::vector<std::string>{told});
            EXPECT_TRUE(SectionOfPlayer(*Profiles().GetDB(), s.section, TPrefsDB::kCurrent) == want)
                << "the player's record holds the backup's copy, or nothing";
          } else {
            EXPECT_EQ(ProgressTold(Profiles(), copy), std::vector<std::string>{})
                << "Ann's part is not told to Zed";
          }
          controller->SaveGame();
          Profiles().WaitForWrites();
          // The damaged copy reached neither file.
          TPrefsDB file(m_path, false), backup(m_path + ".bak", false);
          file.Load();
          backup.Load();
          const std::string inFile = SectionOfPlayer(file, s.section, victim);
          if (other) {
            EXPECT_TRUE(inFile == want) << "Ann's part in the file after Zed's session";
          }
          EXPECT_TRUE(inFile.empty() || Parses(inFile));
          EXPECT_TRUE(SectionOfPlayer(backup, s.section, victim) == inFile)
              << "the backup holds what the file holds, never the damaged copy";
          if (!other) continue;

          // Ann's next start: her part is as the check left it, told to her once.
          Profiles().GetDB()->SetCurrentUser(0);
          Profiles().Save();
          Profiles().Close();
          Profiles().Open();
          EXPECT_EQ(Profiles().GetCurrentUserName(), "Ann");
          MakeGame();
          while (controller->PreloadLocations(true, false) < 1.0f) {
          }
          ASSERT_TRUE(controller->LoadGlobalSave());
          controller->LoadGame(false);
          RunSwitch();
          EXPECT_EQ(ProgressTold(Profiles(), copy), std::vector<std::string>{told}) << "to Ann";
          EXPECT_TRUE(SectionOfPlayer(*Profiles().GetDB(), s.section, TPrefsDB::kCurrent) == want)
              << "Ann's record";
          controller->LoadGame(false);
          EXPECT_EQ(ProgressTold(Profiles(), copy), std::vector<std::string>{}) << "told once";
        }
      }
    }
  }
}


// A section is applied from one copy only: the file's flags and variables, judged wrong, are
// never applied before the backup's, so the player gets the backup's set, not the union.
TEST_F(SaveLoadTest, ASectionComesWholeFromOneCopyNeverAMix) {
  const auto store = [this](const char* section,
                            std::initializer_list<std::pair<const char*, std::string>> values) {
    cPropertyBag bag;
    for (const auto& [key, value] : values) bag.SetBlob(int32_t(value.size()), key, value.data());
    Profiles().SavePropertyBag(section, &bag);
  };
  const std::string one(1, '\1'), seven("\7\0\0\0", 4), three("\3\0\0\0", 4);
  Profiles().GetDB()->SetInt("save", 1, TPrefsDB::kCurrent, false);
  store("game_flags", {{"lamp_lit", one}});
  store("game_int_vars", {{"gold", three}});
  Profiles().Save();
  Profiles().Save();
  // The file's copies: a flag and a variable of their own, beside a value no play gives.
  store("game_flags", {{"door_open", one}, {"torn", std::string(1, '\2')}});
  store("game_int_vars", {{"coins", seven}, {"torn", std::string(1, '\7')}});
  Profiles().Save();

  Profiles().Close();
  Profiles().Open();
  MakeGame();
  ASSERT_TRUE(controller->LoadGlobalSave());
  EXPECT_TRUE(controller->GetFlag("lamp_lit"));
  EXPECT_FALSE(controller->GetFlag("door_open")) << "nothing of the file's flags";
  EXPECT_EQ(controller->GetIntVar("gold"), 3);
  EXPECT_EQ(controller->GetIntVar("coins"), 0) << "nothing of the file's variables";
  const auto notices = Profiles().TakeNotices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].kind, stProfilesNotice::enKind::kProgressRestored);
  EXPECT_EQ(notices[0].reason, "game");
}

}  // namespace

