// Player files written by earlier builds of the game (tests/fixtures/game/earlier_releases),
// each by a real play-through of its own tree, started by this game as a player who updates
// it starts it: the program's start-up reads the file and checks every player's sections, the
// main menu's Play loads the current player, and its profiles dialog picks each other one for
// its own Play. Every find the file's manifest lists is then in the game, nothing is told to
// the player as damaged or lost, and neither the backup nor a copy set aside takes the file's
// place; the awards keep their counts, and an award won stays won unless the content has
// since raised its target above the count (or dropped it).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_config.h"
#include "app/application.h"
#include "app/game_state.h"
#include "app/property_bag.h"
#include "app/saved_layout.h"
#include "app/state_registry.h"
#include "game/game_controller.h"
#include "minigames/base/custom_mg_state.h"
#include "minigames/base/minigame_state.h"
#include "panels/diary.h"
#include "panels/diary_registry.h"
#include "panels/video_collector.h"
#include "platform/framework/debug.h"
#include "platform/framework/platform.h"
#include "platform/framework/prefs_db.h"
#include "scene/event.h"
#include "scene/object.h"
#include "states/achievements_state.h"
#include "states/collections_state.h"
#include "states/main_menu_state.h"
#include "states/shop_state.h"
#include "xml/xml_helpers.h"

namespace fs = std::filesystem;

namespace {

constexpr float kFrame = 1.0f / 30;

// One kept file: its folder (the commit of the tree that wrote it) and, while this game
// cannot load it whole yet, the fault that keeps each case from running (null: none).
struct stKeptFile {
  const char* tree;
  const char* findsFault;   // EveryFindIsThereAndNothingIsTold
  const char* awardsFault;  // EveryAwardKeepsItsCountAndWhatItWon
};
const stKeptFile kKeptFiles[] = {
    {"a3679c0", nullptr, nullptr},
    {"0333784", nullptr, nullptr},
};

// A manifest: "current NAME", then each player's "player NAME" and its finds, one a line
// (tools: save_probe manifest).
struct stPlayerFinds {
  std::string name;
  std::vector<std::vector<std::string>> facts;  // each fact's words
};
struct stManifest {
  std::string current;
  std::vector<stPlayerFinds> players;
};

stManifest ReadManifest(const std::string& path) {
  stManifest manifest;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<std::string> fact;
    for (std::string w; words >> w;) fact.push_back(w);
    if (fact.empty()) continue;
    if (fact[0] == "current" && fact.size() == 2)
      manifest.current = fact[1];
    else if (fact[0] == "player" && fact.size() == 2)
      manifest.players.push_back({fact[1], {}});
    else if (!manifest.players.empty())
      manifest.players.back().facts.push_back(fact);
  }
  return manifest;
}

bool Contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
  return text;
}

bool IsAwardFact(const std::vector<std::string>& fact) {
  return fact[0] == "award" || fact[0] == "earned";
}

cGameController& Controller() { return *gApplication->gameController; }

const stAward* FindAward(const std::string& name) {
  for (const stAward& award : GetAchievementsState()->GetAwards())
    if (award.name == name) return &award;
  return nullptr;
}

// Whether the game holds the find; why not in `missing`.
bool Holds(const std::vector<std::string>& f, std::string& missing) {
  const std::string& kind = f[0];
  const auto number = [&f](size_t i) { return i < f.size() ? std::stoi(f[i]) : -1; };
  if (kind == "location" && f.size() == 2) {
    missing = "in " + Controller().GetCurrentLocationName();
    return Controller().GetCurrentLocationName() == f[1];
  }
  if (kind == "flag" && f.size() == 2) return Controller().GetFlag(f[1]);
  if (kind == "collection" && f.size() == 3) {
    const int found = GetCollectionsState()->GetGroupProgress(f[1]).first;
    missing = std::to_string(found) + " found";
    return found == number(2);
  }
  if ((kind == "award" && f.size() == 3) || (kind == "earned" && f.size() == 2)) {
    const stAward* award = FindAward(f[1]);
    if (!award) {
      missing = "no such award";
      return false;
    }
    missing = "counted " + std::to_string(award->count) + " of " + std::to_string(award->target);
    return kind == "award" ? award->count == number(2)
                           : award->count > 0 && award->count >= award->target;
  }
  if (kind == "complete" && f.size() == 2) {
    // A mini-game state by its section's name, or a named mini-game of the custom host.
    for (int id = 0; id < kGameStateCount; ++id) {
      auto* state = dynamic_cast<cMinigameState*>(GetGameState(id));
      if (state && f[1] == state->GetName()) return state->complete;
    }
    auto* host = dynamic_cast<cCustomMGState*>(GetGameState(kStateCustomMinigame));
    const auto instances = host ? host->GetInstances() : std::map<std::string, cMinigameState*>();
    const auto it = instances.find(f[1]);
    missing = it == instances.end() ? "no such puzzle" : "not complete";
    return it != instances.end() && it->second->complete;
  }
  if ((kind == "page" || kind == "narrative" || kind == "found") && f.size() == 3) {
    cDiary* diary = FindDiary(f[1]);
    if (kind == "page") return diary && Contains(diary->pages, f[2]);
    if (kind == "narrative") {
      auto* book = dynamic_cast<cDiaryMultipleNarratives*>(diary);
      return book && Contains(book->narratives, f[2]);
    }
    auto* bestiary = dynamic_cast<cBestiary*>(diary);
    return bestiary && std::count(bestiary->found.begin(), bestiary->found.end(), number(2));
  }
  if (kind == "video" && f.size() == 2) return Contains(cVideoCollector::Instance().pages, f[1]);
  if (kind == "item" && f.size() == 3) {
    // What the inventory holds, in the words it saves it in.
    cPropertyBag held;
    Controller().inventory.SaveState(held);
    const uint8_t* data = nullptr;
    int32_t size = 0;
    if (!held.GetRaw(f[1], data, size)) {
      missing = "not held";
      return false;
    }
    // A count of items, or whether a part of an item made of parts is held.
    int32_t value = 0;
    bool part = false;
    if (size == 1 && held.GetBool(f[1], part)) value = part;
    if (size == 4) held.GetInt(f[1], value);
    missing = "holds " + std::to_string(value);
    return value == number(2);
  }
  if (kind == "money" && f.size() == 2) {
    missing = "has " + std::to_string(GetShopState()->GetMoney());
    return GetShopState()->GetMoney() == number(1);
  }
  if (kind == "bought" && f.size() == 2) {
    for (const stShopItem& item : GetShopState()->GetItems())
      if (item.name == f[1]) return item.bought;
    missing = "no such item";
    return false;
  }
  missing = "a fact of no known kind";
  return false;
}

// The game started as cApplication::Main starts it, on a copy of a kept player folder.
class EarlierReleasesTest : public ::testing::TestWithParam<stKeptFile> {
 protected:
  void SetUp() override {
    const std::string kept =
        std::string(KS_FIXTURES) + "/game/earlier_releases/" + GetParam().tree;
    m_dir = RO50::TPlatform::GetInstance()->GetUserFolder() + "earlier_releases/" +
            GetParam().tree;
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    for (const char* file : {"prefsdb.dat", "prefsdb.dat.bak"})
      if (fs::exists(kept + "/" + file)) fs::copy_file(kept + "/" + file, m_dir + "/" + file);
    m_manifest = ReadManifest(kept + "/manifest.txt");
    gApplication->profiles.SetPath(m_dir + "/prefsdb.dat");
    // The game's configuration and version, as Main reads them before the framework starts.
    stXmlDocument doc;
    XmlLoadDocument(doc, "assets/config.xml");
    ReadAppConfig(doc, gApplication->config);
    XmlGetString(XmlFindPath(doc, "root/project"), "version", gApplication->config.version);
    XmlReleaseDocument(doc);
    gApplication->config.loaded = true;
    RO50::pfTakeDbgCapture();
  }
  void TearDown() override {
    if (m_started) cApplication::OnShutdown();
    gApplication->profiles.SetPath("");
    gApplication->config = stAppConfig();
    gApplication->active = false;
    gApplication->requestedStateId = kStateNone;
  }

  // The start to the main menu, then each player of the manifest in turn played from the
  // menu, where `check` looks at the game.
  void PlayEveryPlayer(const std::function<void(const stPlayerFinds&)>& check) {
    ASSERT_FALSE(m_manifest.players.empty()) << "no manifest for " << GetParam().tree;
    ASSERT_TRUE(cApplication::OnInit(""));
    m_started = true;
    ASSERT_TRUE(RunUntil([] { return InState(kStateMainMenu) && !Controller().IsSwitching(); }))
        << "the start did not reach the main menu";
    ASSERT_EQ(gApplication->profiles.GetCurrentUserName(), m_manifest.current);
    for (const stPlayerFinds& player : m_manifest.players) {
      SCOPED_TRACE("player " + player.name);
      if (gApplication->profiles.GetCurrentUserName() != player.name) Pick(player.name);
      Play();
      check(player);
      BackToMenu();
    }
    gApplication->profiles.WaitForWrites();
    m_log += RO50::pfTakeDbgCapture();
  }
  static void ExpectFacts(const stPlayerFinds& player, bool awards) {
    for (const std::vector<std::string>& fact : player.facts) {
      if (IsAwardFact(fact) != awards || !StillOffered(player, fact)) continue;
      std::string missing;
      EXPECT_TRUE(Holds(fact, missing)) << Joined(fact) << ": " << missing;
    }
  }
  // Whether the content still offers an award fact as the file holds it. An award the content
  // dropped has nothing to keep; one whose target it raised keeps its count, and is won again
  // once the count reaches the new target (the tiers of the demo's awards were spread out
  // after a3679c0, where every tier was won by one finished puzzle or scene).
  static bool StillOffered(const stPlayerFinds& player, const std::vector<std::string>& fact) {
    if (fact[0] != "award" && fact[0] != "earned") return true;
    const stAward* award = FindAward(fact[1]);
    if (!award) return false;
    if (fact[0] == "award") return true;
    for (const std::vector<std::string>& count : player.facts)
      if (count.size() == 3 && count[0] == "award" && count[1] == fact[1])
        return std::stoi(count[2]) >= award->target;
    return true;
  }

  // Frames until the condition holds; false after a minute of game time.
  template <typename Condition>
  bool RunUntil(Condition done) {
    for (int frame = 0; frame < 1800; ++frame) {
      if (done()) return true;
      gApplication->Update(kFrame);
      gApplication->Draw();
      m_log += RO50::pfTakeDbgCapture();
    }
    return done();
  }
  static bool InState(enGameStateId id) {
    return gApplication->currentState && gApplication->currentState->GetStateId() == id;
  }
  static cMainMenuState* Menu() {
    return dynamic_cast<cMainMenuState*>(gApplication->currentState);
  }
  // The main menu's Play, until the saved location has come in and the switch is over.
  void Play() {
    ASSERT_NE(Menu(), nullptr);
    Menu()->Play(false);
    ASSERT_TRUE(RunUntil([] {
      return !InState(kStateMainMenu) && !Controller().IsSwitching() &&
             Controller().GetCurrentLocationName() != "main_menu";
    })) << "Play did not lead into the game";
  }
  // The in-game menu's way to the main menu.
  void BackToMenu() {
    Controller().GotoLocation("main_menu", 0.4f, 0.4f, 0);
    ASSERT_TRUE(RunUntil([] { return InState(kStateMainMenu) && !Controller().IsSwitching(); }))
        << "the main menu did not come back";
  }
  // The profiles dialog: the player's slot clicked (the slots list the players in the
  // file's order), then Select.
  void Pick(const std::string& name) {
    ASSERT_NE(Menu(), nullptr);
    Menu()->OpenProfilesDialog();
    const int index = gApplication->profiles.FindUser(name);
    ASSERT_GE(index, 0) << "no player " << name;
    ASSERT_LT(size_t(index), Menu()->GetSlots().size());
    Menu()->ClickOnProfileSlot(Menu()->GetSlots()[size_t(index)]);
    Menu()->ProfileSelect();
    ASSERT_EQ(gApplication->profiles.GetCurrentUserName(), name);
  }
  // The notices told to the player over the run (each is written as it is told).
  std::vector<std::string> Told() const {
    std::vector<std::string> told;
    std::istringstream lines(m_log);
    for (std::string line; std::getline(lines, line);)
      if (line.find("Player notice:") != std::string::npos) told.push_back(line);
    return told;
  }
  // The files beside the player file.
  std::set<std::string> Files() const {
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(m_dir)) files.insert(entry.path().filename());
    return files;
  }

  std::string m_dir;
  stManifest m_manifest;
  std::string m_log;  // the debug lines of the whole run
  bool m_started = false;
};

TEST_P(EarlierReleasesTest, EveryFindIsThereAndNothingIsTold) {
  if (GetParam().findsFault) GTEST_SKIP() << GetParam().findsFault;
  PlayEveryPlayer([](const stPlayerFinds& player) { ExpectFacts(player, false); });
  EXPECT_EQ(Told(), std::vector<std::string>());
  // The file was read, not the backup in its place, and nothing was set aside beside it.
  const RO50::TPrefsDB* db = gApplication->profiles.GetDB();
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(db->GetLoadResult(), RO50::TPrefsDB::enLoad::kLoaded);
  EXPECT_NE(db->GetBackupState(), RO50::TPrefsDB::enBackup::kUsed);
  EXPECT_EQ(Files(), (std::set<std::string>{"prefsdb.dat", "prefsdb.dat.bak"}));
  // Every section the file holds is one a layout describes: none passed the start unjudged.
  for (int user = 0; user < db->GetNumUsers(); ++user) {
    const tSavedRecord record = [db, user](const std::string& other, cPropertyBag& bag) {
      const std::string chunk = other + "_0";
      std::string bytes(size_t(std::max(db->GetBinary(chunk, nullptr, 0, user), 0)), '\0');
      return !bytes.empty() &&
             db->GetBinary(chunk, bytes.data(), int(bytes.size()), user) == 0 &&
             bag.Parse(bytes.data(), int32_t(bytes.size()));
    };
    for (const std::string& key : db->GetKeys(user)) {
      const size_t at = key.size() > 5 ? key.size() - 5 : 0;
      if (!at || key.compare(at, 5, "_size") != 0 || db->GetInt(key, 0, user) <= 0) continue;
      cSavedLayout layout;
      EXPECT_TRUE(Controller().DescribeSavedSection(key.substr(0, at), record, layout))
          << "player " << db->GetStr("name", "", user) << "'s section " << key.substr(0, at)
          << " is described by no layout";
    }
  }
}

// A release raises the game's version: the file of the earlier version is read whole and
// migrated, never set aside, and from the first write on it holds the new version.
TEST_P(EarlierReleasesTest, EveryFindIsThereOnAGameOfARaisedVersion) {
  if (GetParam().findsFault) GTEST_SKIP() << GetParam().findsFault;
  std::string& version = gApplication->config.version;
  ASSERT_FALSE(version.empty());
  // The last part of the version one higher: "0.1" becomes "0.2".
  const size_t dot = version.rfind('.') == std::string::npos ? 0 : version.rfind('.') + 1;
  version = version.substr(0, dot) + std::to_string(std::stoi(version.substr(dot)) + 1);
  const std::string raised = version;
  PlayEveryPlayer([](const stPlayerFinds& player) {
    ExpectFacts(player, false);
    ExpectFacts(player, true);
  });
  EXPECT_EQ(Told(), std::vector<std::string>());
  const RO50::TPrefsDB* db = gApplication->profiles.GetDB();
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(db->GetLoadResult(), RO50::TPrefsDB::enLoad::kLoaded);
  EXPECT_EQ(Files(), (std::set<std::string>{"prefsdb.dat", "prefsdb.dat.bak"}));
  RO50::TPrefsDB written(m_dir + "/prefsdb.dat", false);
  written.Load();
  EXPECT_EQ(written.GetStr("game_version", "", RO50::TPrefsDB::kGlobal), raised);
}

TEST_P(EarlierReleasesTest, EveryAwardKeepsItsCountAndWhatItWon) {
  if (GetParam().awardsFault) GTEST_SKIP() << GetParam().awardsFault;
  PlayEveryPlayer([](const stPlayerFinds& player) { ExpectFacts(player, true); });
}

// One change to a file of the content: every `from` in it becomes `to`.
struct stContentEdit {
  std::string file;  // below the project's folder
  std::string from, to;
};

// A copy of the project's folder at dir for a content laid over the shipped one: every entry a
// link to the shipped one but the edited files, which are changed copies (and the folders above
// them, folders of links). False, with a failure, when an edit finds nothing to change.
bool LayContent(const fs::path& source, const fs::path& dir,
                const std::vector<stContentEdit>& edits, const fs::path& at = {}) {
  std::vector<const stContentEdit*> mine;
  for (const stContentEdit& e : edits)
    if (at.empty() || (fs::path(e.file).lexically_relative(at).native().rfind("..", 0) != 0))
      mine.push_back(&e);
  if (mine.empty()) {
    fs::create_symlink(source / at, dir / at);
    return true;
  }
  if (!at.empty() && fs::is_regular_file(source / at)) {
    std::ifstream in(source / at, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const stContentEdit* e : mine) {
      size_t found = 0;
      for (size_t p = text.find(e->from); p != std::string::npos;
           p = text.find(e->from, p + e->to.size()), ++found)
        text.replace(p, e->from.size(), e->to);
      EXPECT_GT(found, 0u) << "no '" << e->from << "' in " << e->file;
      if (!found) return false;
    }
    std::ofstream(dir / at, std::ios::binary) << text;
    return true;
  }
  fs::create_directories(dir / at);
  bool laid = true;
  for (const auto& entry : fs::directory_iterator(source / at))
    laid = LayContent(source, dir, edits, at / entry.path().filename()) && laid;
  return laid;
}

// The lab's flint renamed by a later content, the object "firestone" and its item
// "inv_firestone", the content's revision raised; declared: the history renames both.
std::vector<stContentEdit> FlintRenamed(bool declared, int revision) {
  const std::string opening = "<saved_names revision=\"" + std::to_string(revision) + "\">";
  return {
      {"assets/locations/lab/lab.xml", "<object name=\"flint\"", "<object name=\"firestone\""},
      {"assets/locations/lab/lab.xml", "\"inv_flint\"", "\"inv_firestone\""},
      {"assets/gui/inventory/items.xml", "\"inv_flint\"", "\"inv_firestone\""},
      {"assets/strings.xml", "\"inv_flint\"", "\"inv_firestone\""},
      {"assets/game.xml", "inv_flint", "inv_firestone"},
      {"assets/game.xml", opening,
       "<saved_names revision=\"" + std::to_string(revision + 1) + "\">" +
           (declared ? "<renamed from=\"flint\" to=\"firestone\"/>"
                       "<renamed from=\"inv_flint\" to=\"inv_firestone\"/>"
                     : "")},
  };
}

// The kept file played on a later content that renamed the lab's flint: the player who took it
// holds it once under its new name and the lab does not give it again. Declared in the history,
// the file loads whole and untold; not declared, the old name is one the content never had: it
// costs only itself, left out of the inventory and told once, every other find kept, and still
// no second flint can be taken. (The content check stops such a release: tools/
// check_saved_names.py.)
class RenamedContentTest : public EarlierReleasesTest {
 protected:
  void SetUp() override {
    EarlierReleasesTest::SetUp();
    m_home = fs::current_path();
    m_content = fs::path(m_dir).parent_path() / (std::string(GetParam().tree) + "_content");
    fs::remove_all(m_content);
    fs::create_directories(m_content);
  }
  void TearDown() override {
    EarlierReleasesTest::TearDown();
    fs::current_path(m_home);
    fs::remove_all(m_content);
  }

  // Every player played on the renamed content; the one who took the flint goes to the lab
  // and takes the firestone if it lies there.
  void PlayOnRenamedContent(bool declared) {
    stXmlDocument game;
    ASSERT_TRUE(XmlLoadDocument(game, "assets/game.xml"));
    int revision = 0;
    XmlGetInt(XmlFindPath(game, "root/saved_names"), "revision", revision);
    XmlReleaseDocument(game);
    ASSERT_TRUE(LayContent(m_home, m_content, FlintRenamed(declared, revision)));
    fs::current_path(m_content);
    bool tookIt = false;
    PlayEveryPlayer([&](const stPlayerFinds& player) {
      const bool took =
          std::count(player.facts.begin(), player.facts.end(),
                     std::vector<std::string>{"item", "inv_flint", "1"}) > 0;
      // The other finds are there as the file has them.
      stPlayerFinds others = player;
      std::erase_if(others.facts, [](const std::vector<std::string>& f) {
        return f.size() > 1 && f[1] == "inv_flint";
      });
      ExpectFacts(others, false);
      std::string held;
      EXPECT_FALSE(Holds({"item", "inv_flint", "1"}, held)) << "the old name is held: " << held;
      if (!took) return;
      tookIt = true;
      if (declared) {
        EXPECT_TRUE(Holds({"item", "inv_firestone", "1"}, held)) << "inv_firestone: " << held;
      }
      Controller().GotoLocation("lab", 0, 0, 0);
      ASSERT_TRUE(RunUntil([] {
        return Controller().GetCurrentLocationName() == "lab" && !Controller().IsSwitching();
      })) << "the lab did not come in";
      cObject* root = Controller().GetCurrentLocationRoot();
      cObject* stone = root ? root->FindChild("firestone", true) : nullptr;
      ASSERT_NE(stone, nullptr) << "no firestone in the lab";
      if (declared) {
        EXPECT_FALSE(stone->IsVisible()) << "the flint lies in the lab again";
      }
      // A player takes what lies there.
      if (stone->IsVisible()) stone->OnEvent(OnMouseClick, false);
      RunUntil([] { return !Controller().IsSwitching(); });
      EXPECT_TRUE(Holds({"item", "inv_firestone", "1"}, held))
          << "the flint is held once, under its new name: " << held;
    });
    EXPECT_TRUE(tookIt) << "no player of the file took the flint";
  }

  fs::path m_home, m_content;
};

TEST_P(RenamedContentTest, AThingTheHistoryRenamedStaysTakenUnderItsNewName) {
  PlayOnRenamedContent(true);
  EXPECT_EQ(Told(), std::vector<std::string>());
  const RO50::TPrefsDB* db = gApplication->profiles.GetDB();
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(db->GetLoadResult(), RO50::TPrefsDB::enLoad::kLoaded);
  EXPECT_EQ(Files(), (std::set<std::string>{"prefsdb.dat", "prefsdb.dat.bak"}));
}

TEST_P(RenamedContentTest, AThingRenamedUntoldCostsOnlyItselfNeverASecondOne) {
  PlayOnRenamedContent(false);
  const std::vector<std::string> told = Told();
  ASSERT_EQ(told.size(), 1u) << "told once";
  EXPECT_NE(told[0].find("does not have (inventory"), std::string::npos) << told[0];
}

INSTANTIATE_TEST_SUITE_P(KeptFiles, RenamedContentTest, ::testing::ValuesIn(kKeptFiles),
                         [](const ::testing::TestParamInfo<stKeptFile>& info) {
                           return std::string("tree_") + info.param.tree;
                         });

INSTANTIATE_TEST_SUITE_P(KeptFiles, EarlierReleasesTest, ::testing::ValuesIn(kKeptFiles),
                         [](const ::testing::TestParamInfo<stKeptFile>& info) {
                           return std::string("tree_") + info.param.tree;
                         });

}  // namespace
