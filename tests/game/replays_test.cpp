// The replays of the demo, played as a player plays them (clicks on the null back-end): every
// puzzle's and every scene's replay, ended every way a player ends one (solved, skipped, left by
// its way back, left for the main menu, cut short by a quit and a new start, left for the main
// menu and the save loaded there, another player chosen there) leaves the play-through as it
// was: its record on disk byte for byte but the awards, every room's record in memory, the
// flags, and the doors of the gallery leading to their own rooms; another player's record is
// not touched. Each replay starts its room from the room's definition, whatever the
// play-through did there.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/profiles.h"
#include "app/property_bag.h"
#include "app/state_registry.h"
#include "demo_player.h"
#include "puzzle_moves.h"
#include "game/exit_pictures.h"
#include "game/game_save.h"
#include "game/inventory.h"
#include "hog/hog_by_form_state.h"
#include "hog/hog_pairs_state.h"
#include "hog/hog_state.h"
#include "minigames/base/minigame_state.h"
#include "platform/framework/debug.h"
#include "platform/framework/event.h"
#include "platform/framework/platform.h"
#include "platform/framework/prefs_db.h"
#include "platform/framework/text_graphic.h"
#include "platform/framework/texture.h"
#include "scene/event.h"
#include "scene/object.h"
#include "widgets/static_text.h"

namespace {

// The main menu's Replays.
constexpr stPoint kMainMenuReplays{158, 630};
// The preview's Play on both replay screens.
constexpr stPoint kPreviewPlay{820, 378};

// The demo's play-through with every puzzle and scene done, and the replay screens reached
// from its main menu. One controller for the suite.
class ReplaysTest : public DemoPlayerTest {
 public:
  static void SetUpTestSuite() { BeginSuite("ks_replays"); }
  static void TearDownTestSuite() { EndSuite(); }
  // The player of the test's play-through: a test after the first plays a new player's, in a
  // new process of the game.
  void SetUp() override {
    static int tests = 0;
    if (tests++ == 0) return;
    player = "Bench" + std::to_string(tests);
    ASSERT_TRUE(gApplication->profiles.AddUser(player));
    NewProcess();
  }
  // A new process of the game: the old controller torn down with every tree and record it
  // held, and the states with it; then, as the game's start makes them, new states, the player
  // file read afresh and a new controller built from it: every location read from the save,
  // at the main menu.
  static void NewProcess() {
    EndDemoSuite(controller);
    UnregisterStates();
    CreateRegisteredStates();
    // The player file as the new process reads it: what the last one wrote, no more.
    gApplication->profiles.Close();
    gApplication->profiles.Open();
    controller = BeginDemoSuite();
    controller->PreloadLocations(true, true);
    controller->LoadGlobalSave();
    controller->GotoLocation("main_menu", 0, 0, 0);
    Settle();
    ASSERT_EQ(Room(), "main_menu");
  }
  inline static std::string player = "Bench";

  // A click on the named object of the current room, then the frames until it settles.
  void ClickObject(const std::string& name) {
    cObject* o = Find(name);
    ASSERT_NE(o, nullptr) << name << " in " << Room();
    Click(Centre(*o));
    Settle();
  }
};

// Every room's record as the controller holds it: where each door leads and what it shows.
struct stRoomRecord {
  int gameState;
  bool started, secondMark, restored, touched, lockedOnMap;
  const cObject* root;
  bool operator==(const stRoomRecord&) const = default;
};
std::ostream& operator<<(std::ostream& os, const stRoomRecord& r) {
  return os << "{state " << r.gameState << ", started " << r.started << ", restored "
            << r.restored << ", touched " << r.touched << ", on the map " << r.lockedOnMap
            << ", tree " << r.root << "}";
}

// The flags a play-through keeps: the game's own "$" names are of the moment.
std::map<std::string, bool> SavedFlags(const std::map<std::string, bool>& flags) {
  std::map<std::string, bool> saved;
  for (const auto& [name, value] : flags)
    if (!name.empty() && name[0] != '$') saved[name] = value;
  return saved;
}

// The flags a play-through keeps that are set.
std::set<std::string> SetFlags(const std::map<std::string, bool>& flags) {
  std::set<std::string> set;
  for (const auto& [name, value] : SavedFlags(flags))
    if (value) set.insert(name);
  return set;
}
// The variables a play-through keeps that are not 0.
template <typename tVars>
tVars SetVars(const tVars& vars) {
  tVars set;
  for (const auto& [name, value] : vars)
    if (value != 0 && !name.empty() && name[0] != '$') set[name] = value;
  return set;
}
// The keys of two records that differ, or that one has and the other not.
std::set<std::string> ChangedKeys(const std::map<std::string, std::string>& a,
                                  const std::map<std::string, std::string>& b) {
  std::set<std::string> changed;
  for (const auto& [key, value] : a)
    if (!b.count(key) || b.at(key) != value) changed.insert(key);
  for (const auto& [key, value] : b)
    if (!a.count(key)) changed.insert(key);
  return changed;
}

enum enEnd {
  kSolved, kByHand, kSkipped, kWayBack, kMainMenu, kThroughBoard, kQuit, kLoad, kOtherPlayer,
  kEnds
};
const char* const kEndNames[kEnds] = {"solved by its script", "solved by hand", "skipped",
                                      "left by its way back", "left for the main menu",
                                      "solved after its board and back",
                                      "quit and started again",
                                      "the player's save loaded from the main menu",
                                      "another player chosen, then this one"};
// The endings after which every room is built anew from the player's file (a new process,
// another player's game and this one's read again): the records are new, the trees too.
bool RebuildsRooms(enEnd end) { return end == kQuit || end == kOtherPlayer; }

// Every flag the game's content reads in a condition (the game's own "$" names aside).
std::set<std::string> FlagsContentReads() {
  std::set<std::string> names;
  const std::regex condition("condition=\"([^\"]*)\"");
  const std::regex word("[A-Za-z_][A-Za-z0-9_]*");
  for (const auto& entry : std::filesystem::recursive_directory_iterator(KS_ASSETS)) {
    if (entry.path().extension() != ".xml") continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string xml = text.str();
    for (std::sregex_iterator c(xml.begin(), xml.end(), condition), end; c != end; ++c) {
      const std::string expression = (*c)[1];
      for (std::sregex_iterator w(expression.begin(), expression.end(), word); w != end; ++w) {
        const std::string name = w->str();
        const size_t at = size_t(w->position());
        if (name == "and" || name == "or" || name == "not") continue;
        if (at > 0 && expression[at - 1] == '$') continue;
        names.insert(name);
      }
    }
  }
  return names;
}

// The main menu's Play counts a game started (the content's variable games_started): the
// play-through's variables and record on disk as a Play leaves them.
template <typename tVars>
void CountPlay(std::map<std::string, std::string>& disk, tVars& vars) {
  ++vars["games_started"];
  auto section = disk.find("game_int_vars_0");
  ASSERT_NE(section, disk.end()) << "the saved variables";
  cPropertyBag saved, counted;
  ASSERT_TRUE(saved.Parse(section->second.data(), int32_t(section->second.size())));
  for (int i = 0; i < saved.GetCount(); ++i) {
    const std::string key = saved.GetKey(unsigned(i));
    const uint8_t* data = nullptr;
    int32_t size = 0;
    saved.GetRaw(key, data, size);
    int32_t played = 0;
    if (key == "games_started" && saved.GetInt(key, played))
      counted.SetInt(key, played + 1);
    else
      counted.SetBlob(size, key, data);
  }
  const uint8_t* image = nullptr;
  int32_t length = 0;
  ASSERT_TRUE(counted.Serialize(&image, &length));
  section->second.assign(reinterpret_cast<const char*>(image), size_t(length));
}

// What the inventory holds, item by item.
std::map<std::string, int> Held(const cInventory& inventory) {
  std::map<std::string, int> held;
  for (const stInventoryItem* item : inventory.items) held[item->name] = item->count;
  return held;
}

// A scene's tool and where it is used: what its last finds lie behind.
struct stToolUse {
  const char* room;
  stPoint tool, use;
};
const stToolUse kToolUses[] = {
    {"hog_attic", {320, 330}, {650, 400}},
    {"hog_shapes", {300, 312}, {600, 480}},
};

// One replay: its button on its screen, and the room its preview's Play enters.
struct stReplay {
  std::string screen, button, room;
};

class ReplaysTableTest : public ReplaysTest {
 public:
  std::map<std::string, stRoomRecord> RoomsInMemory() const {
    std::map<std::string, stRoomRecord> rooms;
    for (const auto& [id, info] : controller->locations)
      rooms[id] = {info.gameState, info.started,  info.secondMark, info.restored,
                   info.touched,   info.lockedOnMap, info.root.get()};
    return rooms;
  }
  // A player's record in the file (the current player's by default), key by key, but the
  // awards, which a replay may earn.
  static std::map<std::string, std::string> RecordOnDisk(const std::string& name = "") {
    RO50::TPrefsDB* db = gApplication->profiles.GetDB();
    db->WaitForWrites();
    RO50::TPrefsDB disk(gApplication->profiles.GetPath(), true);
    int user = disk.GetCurrentUser();
    for (int i = 0; !name.empty() && i < disk.GetNumUsers(); ++i)
      if (disk.GetStr("name", "", i) == name) user = i;
    EXPECT_TRUE(name.empty() || disk.GetStr("name", "", user) == name) << name << " on disk";
    std::map<std::string, std::string> record;
    for (const std::string& key : disk.GetKeys(user)) {
      if (key == "game_awards") continue;
      const int size = disk.GetBinary(key, nullptr, 0, user);
      if (size >= 0) {
        std::string bytes(size_t(size), '\0');
        disk.GetBinary(key, bytes.data(), size, user);
        record[key] = bytes;
      } else {
        record[key] = disk.GetStr(key, "int " + std::to_string(disk.GetInt(key, -1, user)), user);
      }
    }
    return record;
  }
  // The play-through: a new game with every puzzle and scene done, the mills and the clock works
  // played in it, saved in the gallery and left for the main menu.
  void PlayThrough() {
    controller->GotoLocation("main_menu", 0, 0, 0);
    Settle();
    ASSERT_EQ(Room(), "main_menu");
    Click(kMainMenuPlay);
    Settle();
    ASSERT_EQ(Room(), "hall") << "a new game";
    for (const char* flag : {"chapter2_open", "grille_key_given", "chapter3_open",
                             "chapter4_open", "lockbox_puzzle", "complete_hog_attic",
                             "complete_hog_shapes", "complete_hog_pairs_gallery"})
      controller->SetFlag(flag, true);
    for (int id = kStateMinigameStones; id <= kStateMinigameDots; ++id)
      controller->SetFlag(std::string(GetGameStateName(id)) + "_complete", true);
    for (const char* room : {"minigame_mills", "clock_works"}) {
      controller->GotoLocation(room, 0, 0, 0);
      Settle();
      ASSERT_EQ(Room(), room);
      if (cMinigameState* m = cMinigameState::GetCurrentMinigame()) m->Complete(nullptr);
      Frames(240);
    }
    // Every flag the content reads set: a replay reads none of them.
    for (const std::string& flag : FlagsContentReads()) controller->SetFlag(flag, true);
    // But the hall's lockbox close-up, which a play-through left in the gallery has closed.
    controller->SetFlag("lockbox_closeup_open", false);
    controller->GotoLocation("gallery", 0, 0, 0);
    Settle();
    ToMainMenu();
  }
  // The game quit (the in-game menu's Quit, or the main menu's), the ordered end as far as it
  // keeps the game, then the game started again.
  void QuitAndStart() {
    const bool inMenu = Room() == "main_menu";
    if (!inMenu) {
      Key(RO50::TEvent::kEscape);
      ASSERT_TRUE(controller->IsIngameMenuShown()) << "in " << Room();
    }
    cObject* menu = inMenu ? controller->GetCurrentLocationRoot() : controller->ingameMenu.get();
    cObject* quit = menu ? menu->FindChild("quit_btn", true) : nullptr;
    ASSERT_NE(quit, nullptr) << "Quit";
    Click(Centre(*quit));
    RO50::TPlatform* platform = RO50::TPlatform::GetInstance();
    ASSERT_TRUE(platform->IsExiting()) << "Quit ends the program";
    platform->ResetExit();
    gApplication->SaveOnExit();
    NewProcess();
  }
  // From the main menu: its players' window, the named player's slot and Select.
  void ChoosePlayer(const std::string& name) {
    ASSERT_EQ(Room(), "main_menu");
    ClickObject("profiles_btn");
    cObject* slot = nullptr;
    for (int i = 0; i < 4 && !slot; ++i) {
      auto* text = dynamic_cast<GUI::cStaticText*>(Find("slot" + std::to_string(i)));
      if (text && text->GetTextGraphic() && text->GetTextGraphic()->GetText() == name)
        slot = text;
    }
    ASSERT_NE(slot, nullptr) << "the slot of " << name;
    Click(Centre(*slot));
    ClickObject("select_btn");
    Settle();
    ASSERT_EQ(gApplication->profiles.GetCurrentUserName(), name);
    ASSERT_EQ(Room(), "main_menu");
  }
  void ToMainMenu() {
    Key(RO50::TEvent::kEscape);
    ASSERT_TRUE(controller->IsIngameMenuShown()) << "in " << Room();
    Click(kMenuMainMenu);
    Settle();
    ASSERT_EQ(Room(), "main_menu");
  }
  // From the main menu to the replay screen, then the button's preview and its Play.
  void Launch(const stReplay& r) {
    Click(kMainMenuReplays);
    Settle();
    ASSERT_EQ(Room(), "replays");
    if (r.screen != "replays") ClickObject("scenes_btn");
    ASSERT_EQ(Room(), r.screen);
    ClickObject(r.button);
    Click(kPreviewPlay);
    Settle();
  }
  // Every replay the two screens offer: each lit button whose Play leads into a room.
  std::vector<stReplay> Replays() {
    std::vector<stReplay> replays;
    Click(kMainMenuReplays);
    Settle();
    for (const char* screen : {"replays", "replays_ho"}) {
      if (Room() != screen) ClickObject("scenes_btn");
      EXPECT_EQ(Room(), screen);
      cObject* buttons = Find(screen == std::string("replays") ? "mgcollector_buttons"
                                                                : "hocollector_buttons");
      if (!buttons) continue;
      for (size_t i = 0; i < buttons->GetChildCount(); ++i)
        if (cObject* b = buttons->GetChild(i); b->IsEnabled() && b->IsVisible())
          replays.push_back({screen, b->GetName(), ""});
    }
    LeaveScreens();
    return replays;
  }
  // From a replay screen by its Back (the scenes' leads to the puzzles') to the main menu.
  void LeaveScreens() {
    for (int i = 0; i < 3 && (Room() == "replays" || Room() == "replays_ho"); ++i)
      ClickObject("back_btn");
  }
  // The door of the current room that a click takes to id; null when none does.
  cObject* DoorTo(const std::string& id) const {
    cObject* root = controller->GetCurrentLocationRoot();
    return root ? ClickedDoorTo(*root, id) : nullptr;
  }
  static cObject* ClickedDoorTo(cObject& o, const std::string& id) {
    for (size_t i = 0; i < o.GetChildCount(); ++i)
      if (cObject* door = o.GetChild(i) ? ClickedDoorTo(*o.GetChild(i), id) : nullptr)
        return door;
    if (!o.GetEvent(OnMouseClick) || !o.IsVisible()) return nullptr;
    for (const cExitPictures::stDoor& door : cExitPictures::DoorsOf(o, ""))
      if (door.id == id && door.door == &o) return &o;
    return nullptr;
  }
  // Where each door of a room leads in the play-through: the room a click on it enters (the
  // room itself when the door is shut) and the state that runs there.
  using tOutcomes = std::map<std::string, std::pair<std::string, int>>;
  tOutcomes DoorOutcomes(const std::string& room) {
    controller->GotoLocation(room, 0, 0, 0);
    Settle();
    tOutcomes outcomes;
    std::vector<std::string> ids;
    for (const cExitPictures::stDoor& door :
         cExitPictures::DoorsOf(*controller->GetCurrentLocationRoot(), ""))
      ids.push_back(door.id);
    for (const std::string& id : ids) {
      cObject* door = DoorTo(id);
      if (!door || !door->IsEnabled()) continue;
      outcomes[id] = Through(door);
      if (Room() != room) {
        controller->GotoLocation(room, 0, 0, 0);
        Settle();
      }
    }
    return outcomes;
  }
  std::pair<std::string, int> Through(cObject* door) {
    Click(Centre(*door));
    Settle();
    return {Room(), GetCurrentStateId()};
  }
  // Every pickable thing of the scene clicked as a player clicks it, and its tool used where it opens what the last
  // finds lie behind, until the scene has left.
  void SolveScene(const std::string& room) {
    for (int round = 0; round < 4 && Room() == room; ++round) {
      std::vector<cObject*> open;
      Collect(controller->GetCurrentLocationRoot(), open);
      // The two of a pair one after the other; what belongs to no group (a final find) last.
      std::stable_sort(open.begin(), open.end(), [](const cObject* a, const cObject* b) {
        const std::string& ga = a->GetPickableGroup();
        const std::string& gb = b->GetPickableGroup();
        return ga.empty() != gb.empty() ? gb.empty() : ga < gb;
      });
      for (cObject* o : open) {
        if (o->IsTool()) continue;
        // As a player waits for a pair to be judged before choosing the next.
        for (int i = 0; i < 300 && !controller->IsInputAllowed(); ++i) Frames(1);
        Click(Centre(*o));
        Frames(20);
        if (Room() != room) return;
      }
      Frames(60);  // what the finds open (a final find) comes in
      for (const stToolUse& use : kToolUses) {
        if (room != use.room) continue;
        Click(use.tool);
        Frames(30);
        Click(use.use);
        Frames(60);
      }
    }
  }
  static void Collect(cObject* o, std::vector<cObject*>& out) {
    if (!o || !o->IsVisible()) return;
    if (o->IsPickable() && !o->IsPicked() && o->IsEnabled()) out.push_back(o);
    for (size_t i = 0; i < o->GetChildCount(); ++i) Collect(o->GetChild(i), out);
  }
  // The replay ended the given way; false when the replay has no such way (a scene's skip).
  void PlayTable(const std::vector<enEnd>& ends);
  // Another player with a game of its own: its flags and inventory as read, its record.
  struct stOther {
    std::string name = "Other";
    std::set<std::string> flags;
    std::map<std::string, int> held;
    std::map<std::string, std::string> disk;
  } other;
  void PlayOtherPlayer();
  bool End(const stReplay& r, enEnd end) {
    cMinigameState* game = cMinigameState::GetCurrentMinigame();
    switch (end) {
      case kSolved:
        if (game)
          game->Complete(controller->GetCurrentLocationRoot());
        else
          SolveScene(r.room);
        break;
      case kByHand: {
        // A scene is solved by hand as its script's end; a puzzle by its own moves.
        if (!game) return false;
        PuzzleMoves::tSolve solve = PuzzleMoves::SolveOf(r.room);
        if (!solve) {
          ADD_FAILURE() << r.room << " has no moves to solve it by hand: the row is not played";
          return false;
        }
        // As a player waits for the puzzle to come in and start before the first move.
        for (int i = 0; i < 600 && !(game->active && game->started); ++i) Frames(1);
        Frames(30);
        // The game's word decides: a puzzle whose replay leaves at once on its completion is
        // reset on its way out, before its flag could be read here.
        RO50::pfSetTraceEnabled(true);
        RO50::pfTakeDbgCapture();
        solve();
        for (int i = 0; i < 600 && !game->complete && Room() == r.room; ++i) Frames(1);
        const std::string told = RO50::pfTakeDbgCapture();
        RO50::pfSetTraceEnabled(false);
        const std::string solved = std::string("minigame '") + game->GetName() + "' complete\n";
        EXPECT_NE(told.find(solved), std::string::npos) << "solved by its own moves";
        break;
      }
      case kSkipped: {
        if (!game) return false;
        cObject* skip = controller->GetMainGuiRoot()->FindChild("minigame_skip", true);
        if (!skip) {
          ADD_FAILURE() << r.room << " shows no skip: the row is not played";
          return false;
        }
        game->skipCharge = game->skipTime;
        Frames(2);
        game->Complete(skip);
        break;
      }
      case kThroughBoard: {
        if (game) return false;
        cObject* board = controller->GetMainGuiRoot()->FindChild("btn_match3", true);
        if (!board || !board->IsVisible()) return false;
        Click(Centre(*board));
        for (int i = 0; i < 300 && Room() != "m3_collapse_board"; ++i) Frames(1);
        Settle();
        EXPECT_EQ(Room(), "m3_collapse_board") << "the scene's board";
        cObject* back = DoorTo(r.room);
        EXPECT_NE(back, nullptr) << "the board's way back";
        if (back) Click(Centre(*back));
        Settle();
        EXPECT_EQ(Room(), r.room) << "back in the scene";
        SolveScene(r.room);
        break;
      }
      case kWayBack:
        break;
      case kMainMenu:
        ToMainMenu();
        return true;
      case kQuit:
        QuitAndStart();
        return true;
      case kLoad:
        // The player's save loaded as a player loads it from a replay: the in-game menu's way
        // to the main menu, then its Play.
        ToMainMenu();
        Click(kMainMenuPlay);
        Settle();
        EXPECT_FALSE(controller->IsReplay());
        EXPECT_EQ(Room(), "gallery") << "the loaded game where it was saved";
        ToMainMenu();
        return true;
      case kOtherPlayer:
        // Players are chosen in the main menu; the other's game is read, untouched.
        ToMainMenu();
        ChoosePlayer(other.name);
        EXPECT_EQ(SetFlags(controller->GetFlags()), other.flags) << "the other player's flags";
        EXPECT_EQ(Held(controller->inventory), other.held) << "the other player's inventory";
        EXPECT_EQ(ChangedKeys(RecordOnDisk(other.name), other.disk), std::set<std::string>{})
            << "the other player's record on disk";
        ChoosePlayer(player);
        return true;
      case kEnds:
        break;
    }
    // A finished puzzle holds its solved picture, then leaves or stays in its room; a finished
    // scene leaves by itself.
    for (int i = 0; i < 600 && Room() == r.room; ++i) Frames(1);
    Settle();
    if (!game && end != kWayBack) {
      EXPECT_EQ(Room(), r.screen) << "the scene, all found, leaves";
    }
    if (Room() == r.room) {
      cObject* back = DoorTo(r.screen);
      EXPECT_NE(back, nullptr) << r.room << " has a way back to " << r.screen;
      if (back) Click(Centre(*back));
      Settle();
    }
    EXPECT_EQ(Room(), r.screen) << "the replay returns to its screen";
    LeaveScreens();
    return true;
  }
};

// The table in two parts, one set of endings each, so that they can run side by side
// (tests/game/CMakeLists.txt).
TEST_F(ReplaysTableTest, EveryReplaySolvedOrSkippedLeavesThePlayThroughAsItWas) {
  PlayTable({kSolved, kByHand, kSkipped});
}
TEST_F(ReplaysTableTest, EveryReplayLeftLeavesThePlayThroughAsItWas) {
  PlayTable({kWayBack, kMainMenu, kThroughBoard});
}
TEST_F(ReplaysTableTest, EveryReplayCutShortLeavesThePlayThroughAsItWas) {
  PlayOtherPlayer();
  PlayTable({kQuit, kLoad, kOtherPlayer});
}

// The other player: a new game begun in the main menu, a few steps played and saved; then
// this test's player again. Its game as the switch to it reads it is what every switch finds.
void ReplaysTableTest::PlayOtherPlayer() {
  controller->GotoLocation("main_menu", 0, 0, 0);
  Settle();
  ASSERT_TRUE(gApplication->profiles.AddUser(other.name));
  controller->NewGame(false);
  Click(kMainMenuPlay);
  Settle();
  ASSERT_EQ(Room(), "hall") << "the other player's new game";
  controller->SetFlag("chapter2_open", true);
  controller->ModifyIntVar("other_steps", 3, kVarSet);
  Enter("gallery");
  ToMainMenu();
  ChoosePlayer(player);
  ChoosePlayer(other.name);
  other.flags = SetFlags(controller->GetFlags());
  ASSERT_TRUE(other.flags.count("chapter2_open"));
  other.held = Held(controller->inventory);
  other.disk = RecordOnDisk(other.name);
  ChoosePlayer(player);
}

void ReplaysTableTest::PlayTable(const std::vector<enEnd>& ends) {
  PlayThrough();
  // Where the doors of the hall and the gallery lead before any replay.
  Click(kMainMenuPlay);
  Settle();
  const tOutcomes hall = DoorOutcomes("hall");
  const tOutcomes gallery = DoorOutcomes("gallery");
  ASSERT_GE(gallery.size(), 15u);
  ToMainMenu();
  std::vector<stReplay> replays = Replays();
  ASSERT_EQ(Room(), "main_menu");
  ASSERT_GE(replays.size(), 23u) << "the puzzles, the lockbox and the three scenes";
  // The rooms as the play-through's file builds them, and where the gallery's doors lead
  // then, by each ending that builds them anew with no replay played: what the rows that end
  // so are held to. The doors are tried first (they enter every room, which is saved); the
  // replay screens come in again after each (their records are the screens', not the
  // play-through's).
  std::map<enEnd, std::map<std::string, stRoomRecord>> rebuilt;
  std::map<enEnd, tOutcomes> rebuiltHall, rebuiltGallery;
  auto rebuild = [&](enEnd end) {
    if (end == kQuit) QuitAndStart();
    if (end == kOtherPlayer) {
      ChoosePlayer(other.name);
      ChoosePlayer(player);
    }
  };
  for (const enEnd end : ends) {
    if (!RebuildsRooms(end)) continue;
    rebuild(end);
    Click(kMainMenuPlay);
    Settle();
    rebuiltHall[end] = DoorOutcomes("hall");
    rebuiltGallery[end] = DoorOutcomes("gallery");
    ToMainMenu();
  }
  for (const enEnd end : ends) {
    if (!RebuildsRooms(end)) continue;
    rebuild(end);
    rebuilt[end] = RoomsInMemory();
    Replays();
  }
  // Where the doors lead in the game as it runs now.
  const tOutcomes *hallDoors = &hall, *doors = &gallery;
  for (stReplay& r : replays) {
    for (const enEnd end : ends) {
      if (RebuildsRooms(end)) {
        hallDoors = &rebuiltHall.at(end);
        doors = &rebuiltGallery.at(end);
      }
      SCOPED_TRACE(r.button + " on " + r.screen + ", " + kEndNames[end]);
      auto disk = RecordOnDisk();
      const auto rooms = RoomsInMemory();
      const auto flags = controller->GetFlags();
      auto vars = controller->GetIntVars();
      const auto held = Held(controller->inventory);
      Launch(r);
      if (Room() == r.screen) break;  // a preview without a room: no replay
      r.room = Room();
      const cLocationInfo* info = controller->FindLocation(r.room);
      ASSERT_NE(info, nullptr);
      // The room as a new play-through meets it: its own state, or the puzzle its script
      // starts there.
      EXPECT_TRUE(GetCurrentStateId() == info->configuredGameState ||
                  IsMinigameStateId(GetCurrentStateId()))
          << "the room runs state " << GetCurrentStateId() << ", its own is "
          << info->configuredGameState;
      if (rooms.at(r.room).root) {
        EXPECT_NE(info->root.get(), rooms.at(r.room).root) << "a tree of its own";
      }
      EXPECT_TRUE(controller->IsReplay());
      // Started afresh, whatever flags the play-through holds: the puzzle unsolved, the scene
      // with its finds to make, the inventory the replay's own.
      if (cMinigameState* game = cMinigameState::GetCurrentMinigame()) {
        EXPECT_FALSE(game->complete) << "the puzzle unsolved";
      } else {
        std::vector<cObject*> open;
        Collect(controller->GetCurrentLocationRoot(), open);
        EXPECT_FALSE(open.empty()) << "the scene's finds to make";
      }
      EXPECT_TRUE(controller->inventory.items.empty()) << "the replay's own inventory";
      if (!End(r, end)) {
        ToMainMenu();
        continue;
      }
      ASSERT_EQ(Room(), "main_menu");
      EXPECT_FALSE(controller->IsReplay());
      // The menu's Play that loaded the save counted a game started, as every Play does.
      if (end == kLoad) CountPlay(disk, vars);
      EXPECT_EQ(ChangedKeys(RecordOnDisk(), disk), std::set<std::string>{})
          << "the play-through's record on disk";
      const auto after = RoomsInMemory();
      if (RebuildsRooms(end)) {
        // Built anew: as the file builds them with no replay, new trees; a flag or variable
        // the file does not keep (false, 0) reads as one never set.
        for (auto [id, record] : rebuilt.at(end)) {
          record.root = after.at(id).root;
          EXPECT_EQ(after.at(id), record) << "the record of " << id << " built anew";
        }
        EXPECT_EQ(SetFlags(controller->GetFlags()), SetFlags(flags));
        EXPECT_EQ(SetVars(controller->GetIntVars()), SetVars(vars));
      } else {
        for (const auto& [id, record] : rooms)
          EXPECT_EQ(after.at(id), record) << "the record of " << id << " in memory";
        EXPECT_EQ(SavedFlags(controller->GetFlags()), SavedFlags(flags));
        EXPECT_EQ(controller->GetIntVars(), vars);
      }
      EXPECT_EQ(Held(controller->inventory), held) << "the play-through's inventory";
      // Play: the play-through where it was; the replayed room's door leads to the room.
      Click(kMainMenuPlay);
      Settle();
      ASSERT_EQ(Room(), "gallery");
      if (gallery.count(r.room)) {
        cObject* door = DoorTo(r.room);
        ASSERT_NE(door, nullptr) << "the gallery's door to " << r.room;
        EXPECT_EQ(Through(door), doors->at(r.room)) << "the gallery's door to " << r.room;
        controller->GotoLocation("gallery", 0, 0, 0);
        Settle();
      }
      ToMainMenu();
      if (RebuildsRooms(end)) Replays();
    }
  }
  // Every door of the hall and the gallery leads where it led before the replays.
  Click(kMainMenuPlay);
  Settle();
  EXPECT_EQ(DoorOutcomes("hall"), *hallDoors);
  EXPECT_EQ(DoorOutcomes("gallery"), *doors);
}
}  // namespace
