// Every section a play-through of the demo saves, judged at the start by the layout its writer
// describes: the list of sections comes from the player file of the play-through itself (every
// room entered with its state, a find in every part), so a section a later change adds is in
// the table at once. Each section is damaged three ways, in the file alone or in its backup
// too, for the player who plays or for another player of the file; then what content changes
// between releases (a lowered target, a name the content does not have) and the states a room
// may be saved in.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/cursors.h"
#include "app/game_state.h"
#include "app/profiles.h"
#include "app/property_bag.h"
#include "app/saved_layout.h"
#include "app/state_registry.h"
#include "demo_player.h"
#include "game/controller_parts.h"
#include "game/neighbour_services.h"
#include "panels/diary.h"
#include "panels/diary_registry.h"
#include "panels/goals_list.h"
#include "panels/guide.h"
#include "panels/tasks_board.h"
#include "panels/video_collector.h"
#include "platform/framework/debug.h"
#include "platform/framework/prefs_db.h"
#include "platform/framework/texture.h"
#include "scene/object_file_pictures.h"
#include "states/achievements_state.h"
#include "states/collections_state.h"
#include "states/shop_state.h"

namespace fs = std::filesystem;
using RO50::TPrefsDB;

namespace {

using enKind = stProfilesNotice::enKind;

std::string ReadFileBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}
void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The bytes of a section as a database holds them for a player ("" when it holds none).
std::string SectionOf(const TPrefsDB& db, const std::string& section, int user) {
  const std::string key = section + "_0";
  const int n = db.GetBinary(key, nullptr, 0, user);
  if (db.GetInt(section + "_size", 0, user) != 1 || n <= 0) return std::string();
  std::string bytes(size_t(n), '\0');
  db.GetBinary(key, bytes.data(), n, user);
  return bytes;
}
std::string SectionOnDisk(const std::string& path, const std::string& section, int user) {
  TPrefsDB db(path, false);
  db.Load();
  return SectionOf(db, section, user);
}

std::string ImageOf(cPropertyBag& bag) {
  const uint8_t* image = nullptr;
  int32_t length = 0;
  bag.Serialize(&image, &length);
  return std::string(reinterpret_cast<const char*>(image), size_t(length));
}

// A copy of a section's image with the values first sets in place of its own: the saved values
// follow, and the first value stored under a key stays.
std::string Overlaid(const std::string& saved, const std::function<void(cPropertyBag&)>& first) {
  cPropertyBag good, changed;
  good.Parse(saved.data(), int32_t(saved.size()));
  first(changed);
  for (int i = 0; i < good.GetCount(); ++i) {
    const uint8_t* raw = nullptr;
    int32_t n = 0;
    good.GetRaw(good.GetKey(unsigned(i)), raw, n);
    changed.SetBlob(n, good.GetKey(unsigned(i)), raw);
  }
  return ImageOf(changed);
}

// A copy of saved with one value changed to one its writer never gives: the first bool (in
// key order) becomes 2; else the first text loses its end; else the first other four-byte
// value loses a byte; a section of no keys gets one. The change follows the value's form, not
// the section's layout.
std::string WrongValue(const std::string& saved) {
  cPropertyBag good;
  good.Parse(saved.data(), int32_t(saved.size()));
  std::string key = "~", value = "\x02";
  for (const int size : {1, 0, 4}) {
    for (int i = 0; i < good.GetCount() && key == "~"; ++i) {
      const uint8_t* raw = nullptr;
      int32_t n = 0;
      good.GetRaw(good.GetKey(unsigned(i)), raw, n);
      // A text: its bytes, none of them zero, then its zero.
      const bool text = n >= 2 && raw[n - 1] == 0 && !std::memchr(raw, 0, size_t(n - 1));
      if ((size == 1 && n == 1) || (size == 0 && text) || (size == 4 && n == 4 && !text)) {
        key = good.GetKey(unsigned(i));
        value.assign(reinterpret_cast<const char*>(raw), size_t(n));
        if (size == 1) value = "\x02";
        if (size == 0) value.back() = 'x';
        if (size == 4) value.pop_back();
      }
    }
  }
  return Overlaid(saved, [&](cPropertyBag& bag) {
    bag.SetBlob(int32_t(value.size()), key, value.data());
  });
}

// The progress notices taken, "restored", "damaged" or "left out" with the parts told.
std::vector<std::string> ProgressTold() {
  std::vector<std::string> told;
  for (const auto& n : gApplication->profiles.TakeNotices()) {
    if (n.kind == enKind::kProgressRestored) told.push_back("restored: " + n.reason);
    if (n.kind == enKind::kProgressDamaged) told.push_back("damaged: " + n.reason);
    if (n.kind == enKind::kProgressLeftOut) told.push_back("left out: " + n.reason);
  }
  return told;
}

// The demo played through once for the suite by "Bench", then saved again for a second
// player, "Zed", who is the current one: the file and its backup hold both whole.
class SavedSectionsTest : public DemoPlayerTest {
 public:
  static void SetUpTestSuite() {
    BeginSuite("ks_saved_sections");
    // Every section the play-through writes is judged by its layout as it is written
    // (TheWriteCheckFindsWhatNoLayoutDescribesWhole takes what was found).
    Profiles().CheckWrites(true);
    PlayThrough();
    path = Profiles().GetPath();
    pristine = ReadFileBytes(path);
    pristineBackup = ReadFileBytes(path + ".bak");
    WriteFileBytes(path + ".pristine", pristine);
  }
  static void TearDownTestSuite() {
    Profiles().CheckWrites(false);
    EndSuite();
    Profiles().Close();
    fs::remove_all(fs::path(path).parent_path());
  }

  static cProfiles& Profiles() { return gApplication->profiles; }

  // Every room of play entered (its state runs and is saved), a find in every part, the
  // lockbox made as its script makes it; every room touched, so that the last save writes
  // them all, for Bench and then for Zed.
  static void PlayThrough() {
    for (const auto& [id, info] : controller->locations) {
      const int state = info.configuredGameState;
      if (state == kStateMainMenu || state == kStateCredits || state == kStateMGCollector ||
          state == kStateHOCollector)
        continue;
      Enter(id);
    }
    Enter("hall");
    NeighbourServices().SelectCustomMinigame("lockbox_puzzle", "lockbox", true);
    gApplication->requestedStateId = kStateCustomMinigame;
    Frames(3);
    Enter("gallery");
    UnlockPageOfDiary("journal", "page_door");
    UnlockPageOfDiary("bestiary", "frog");
    UnlockPageOfDiary("tales", "tale_house");
    UnlockNarrativeOfDiary("tales", "narrative_letter");
    cVideoCollector::Instance().UnlockPage("video_monitor");
    GetCollectionsState()->AddCollectionItem("coin_garden", 1, false);
    NeighbourServices().AddAwardProgress("award_note", 1, false);
    GetShopState()->AddMoney(5, nullptr);
    controller->inventory.AddItem("inv_coin", 2, false);
    cGoalsList::Instance().AddGoal("goal_find_amulet", false);
    cTasksBoard::Instance().AddTask("goal_find_amulet", false);
    controller->SetFlag("door_open", true);
    controller->ModifyIntVar("coins", 7, kVarSet);
    // The last saves write every section: each is judged by its layout as it is written
    // (TheWriteCheckFindsWhatNoLayoutDescribesWhole takes what was found).
    for (const char* player : {"", "Zed"}) {
      if (*player) {
        ASSERT_TRUE(Profiles().AddUser(player));
      }
      for (auto& [id, info] : controller->locations) info.touched = true;
      controller->SaveGame();
    }
    Profiles().Save();
    Profiles().Save();
    Profiles().WaitForWrites();
  }

  // The sections of a player's record in the pristine file, by their "_size" keys.
  static std::vector<std::string> SavedSections(int user) {
    TPrefsDB db(path + ".pristine", false);
    db.Load();
    std::vector<std::string> sections;
    for (const std::string& key : db.GetKeys(user)) {
      const size_t at = key.size() > 5 ? key.size() - 5 : 0;
      if (at && key.compare(at, 5, "_size") == 0 && db.GetInt(key, 0, user) > 0)
        sections.push_back(key.substr(0, at));
    }
    return sections;
  }

  // A player file and its backup.
  struct stFiles {
    std::string file, backup;
  };
  // The player file and its backup as the play-through left them, the profiles reopened on
  // them (every record judged as at a start) with notices and the debug capture emptied.
  void Restore(const stFiles& files = {pristine, pristineBackup}) {
    Profiles().Close();
    fs::remove(path + ".damaged");
    fs::remove(path + ".damaged.2");
    WriteFileBytes(path, files.file);
    WriteFileBytes(path + ".bak", files.backup);
    Profiles().Open();
    Profiles().TakeNotices();
    RO50::pfTakeDbgCapture();
  }
  // The play-through's files with every room's section but keep's emptied in both records:
  // the rooms make the file large, and each case of a table reads and writes it several times.
  stFiles SlimFiles(const std::string& keep) {
    Restore();
    TPrefsDB* db = Profiles().GetDB();
    for (const auto& [id, info] : controller->locations) {
      if (id == keep) continue;
      for (const int user : {0, 1}) {
        db->SetInt(id + "_size", 0, user, false);
        db->SetBinary(id + "_0", nullptr, 0, user, false);
      }
    }
    Profiles().Save();
    Profiles().Save();
    Profiles().WaitForWrites();
    return {ReadFileBytes(path), ReadFileBytes(path + ".bak")};
  }
  // Stores bytes as a player's section and writes the file (twice: the backup too).
  void Store(int user, const std::string& section, const std::string& bytes, bool inBoth) {
    TPrefsDB* db = Profiles().GetDB();
    db->SetInt(section + "_size", 1, user, false);
    db->SetBinary(section + "_0", bytes.data(), int(bytes.size()), user, false);
    Profiles().Save();
    if (inBoth) Profiles().Save();
    Profiles().WaitForWrites();
  }
  // The next start, the current player unchanged unless user is given.
  void Start(int user = -1) {
    if (user >= 0) {
      Profiles().GetDB()->SetCurrentUser(user);
      Profiles().Save();
    }
    Profiles().Close();
    Profiles().Open();
  }

  static std::string path, pristine, pristineBackup;
};
std::string SavedSectionsTest::path;
std::string SavedSectionsTest::pristine;
std::string SavedSectionsTest::pristineBackup;

constexpr int kBench = 0;
constexpr int kZed = 1;

// The save of the play-through holds every kind of section, each described by its writer and
// whole by its description, nothing in it that the game does not have: writer and check agree.
TEST_F(SavedSectionsTest, EverySectionOfAPlayThroughIsDescribedAndWhole) {
  const std::vector<std::string> sections = SavedSections(kZed);
  EXPECT_EQ(SavedSections(kBench), sections) << "both players saved the same play";
  const std::set<std::string> all(sections.begin(), sections.end());
  for (const char* family : {"game_controller", "game_flags", "game_int_vars", "game_inventory",
                             "inventory_objects", "game_tutorial", "map_data", "music_manager",
                             "game_awards", "game_collections", "game_shop",
                             "game_goals", "game_goals_list", "journal", "bestiary", "tales",
                             "game_video_collector", "play", "hog", "hog_by_form", "hog_pairs",
                             "custom_mg_state", "lockbox_puzzle", "minigame_springs",
                             "minigame_stones", "minigame_shift_chips", "minigame_dumbbells",
                             "minigame_clocks", "minigame_coat_of_arms", "minigame_beam",
                             "gallery", "garden"})
    EXPECT_TRUE(all.count(family)) << family << " is missing from the play-through's save";
  TPrefsDB db(path + ".pristine", false);
  db.Load();
  const tSavedRecord record = [&db](const std::string& section, cPropertyBag& bag) {
    const std::string bytes = SectionOf(db, section, kZed);
    return !bytes.empty() && bag.Parse(bytes.data(), int32_t(bytes.size()));
  };
  for (const std::string& section : sections) {
    cPropertyBag bag;
    const std::string bytes = SectionOf(db, section, kZed);
    ASSERT_TRUE(bag.Parse(bytes.data(), int32_t(bytes.size()))) << section;
    cSavedLayout layout;
    ASSERT_TRUE(controller->DescribeSavedSection(section, record, layout))
        << section << " is written but described by no one";
    const stSavedVerdict verdict = layout.Judge(bag);
    EXPECT_EQ(verdict.fault, "") << section;
    EXPECT_TRUE(verdict.leftOut.empty()) << section << ": " << verdict.leftOut.front();
  }
}

// What a save writes is judged by its section's layout in every build: a key its layout does
// not describe and a value out of its range are each a fault of the writer, kept once, and so
// is a section no layout describes once the save is written; the suite's own saves (the whole
// play-through) gave none.
TEST_F(SavedSectionsTest, TheWriteCheckFindsWhatNoLayoutDescribesWhole) {
  EXPECT_EQ(Profiles().TakeWriteFaults(), std::vector<std::string>{})
      << "the play-through's saves";
  struct stCase {
    const char* section;
    std::function<void(cPropertyBag&)> fill;
    const char* fault;  // "" when the section is whole
  };
  const stCase cases[] = {
      {"game_controller", [](cPropertyBag& bag) { bag.SetBool("no_such_key", true); },
       "'game_controller' holds a value no play gives"},
      {"game_controller", [](cPropertyBag& bag) { bag.SetFloat("hint_time", -1.0f); },
       "'game_controller' holds a value no play gives"},
      {"game_controller", [](cPropertyBag& bag) { bag.SetFloat("hint_time", 2.5f); }, ""},
      {"game_flags", [](cPropertyBag& bag) { bag.SetBool("door_open", true); }, ""},
  };
  for (const stCase& c : cases) {
    cPropertyBag bag;
    c.fill(bag);
    Profiles().SavePropertyBag(c.section, &bag);
    const std::vector<std::string> expected =
        *c.fault ? std::vector<std::string>{c.fault} : std::vector<std::string>{};
    EXPECT_EQ(Profiles().TakeWriteFaults(), expected) << c.section;
  }
  // A section no layout describes is found once the save is written whole: a section a
  // state owns is described by its owner's list, which the save may write after it.
  cPropertyBag bag;
  bag.SetBool("found", true);
  Profiles().SavePropertyBag("written_by_no_one", &bag);
  EXPECT_EQ(Profiles().TakeWriteFaults(), std::vector<std::string>{});
  Profiles().Save();
  EXPECT_EQ(Profiles().TakeWriteFaults(),
            std::vector<std::string>{"'written_by_no_one' is described by no layout"});
  Restore();
}

// Every section of the save, damaged three ways (a value of a form its writer never gives,
// garbage, an image cut short), in the file alone or in its backup too, for the player who
// plays (Zed) or another player of the file (Bench):
// - in the file alone, the part comes whole from the backup, told once to its own player at
//   that player's start, and no save of another player's session lets the damaged copy reach
//   the backup;
// - in both, it starts afresh (nothing of it stays in the record), told once to its player.
TEST_F(SavedSectionsTest, EverySectionDamagedComesFromTheBackupOrStartsAfreshToldOnce) {
  enum class enDamage { kWrongValue, kGarbage, kCutShort };
  const char* const kDamageNames[] = {"a wrong value", "garbage", "cut short"};
  const stFiles slim = SlimFiles("");
  for (const std::string& section : SavedSections(kZed)) {
    const stFiles files = controller->locations.count(section) ? SlimFiles(section) : slim;
    for (const enDamage damage : {enDamage::kWrongValue, enDamage::kGarbage, enDamage::kCutShort}) {
      for (const bool inBoth : {false, true}) {
        for (const int victim : {kZed, kBench}) {
          SCOPED_TRACE(section + ", " + kDamageNames[int(damage)] +
                       (inBoth ? ", in both" : ", in the file") +
                       (victim == kZed ? ", the player's own" : ", another player's"));
          Restore(files);
          const std::string saved = SectionOf(*Profiles().GetDB(), section, victim);
          ASSERT_FALSE(saved.empty());
          std::string bad;
          if (damage == enDamage::kGarbage)
            bad = std::string(96, '\xff');
          else if (damage == enDamage::kCutShort)
            bad = saved.size() > 4 ? saved.substr(0, saved.size() / 2)
                                   : saved.substr(0, 3) + "\x01";
          else
            bad = WrongValue(saved);
          Store(victim, section, bad, inBoth);
          const std::string want = inBoth ? "" : saved;
          const std::string told = (inBoth ? "damaged: " : "restored: ") + section;

          Start();
          if (victim == kZed) {
            cPropertyBag bag;
            EXPECT_EQ(Profiles().LoadPropertyBag(section, &bag), !inBoth);
            EXPECT_TRUE((inBoth ? std::string() : ImageOf(bag)) == want)
                << "read: the backup's copy, or nothing";
            EXPECT_EQ(ProgressTold(), std::vector<std::string>{told});
            cPropertyBag again;
            Profiles().LoadPropertyBag(section, &again);
            EXPECT_EQ(ProgressTold(), std::vector<std::string>{}) << "told once";
            continue;
          }
          // Zed's session saves twice; Bench's part is not told to him.
          cPropertyBag own;
          Profiles().LoadPropertyBag(section, &own);
          EXPECT_EQ(ProgressTold(), std::vector<std::string>{}) << "Bench's part told to Zed";
          Profiles().Save();
          Profiles().Save();
          Profiles().WaitForWrites();
          EXPECT_TRUE(SectionOnDisk(path, section, kBench) == want) << "Bench's part in the file";
          EXPECT_TRUE(SectionOnDisk(path + ".bak", section, kBench) == want)
              << "the backup never holds the damaged copy";
          // Bench's next start: told to him, once.
          Start(kBench);
          cPropertyBag bag;
          EXPECT_EQ(Profiles().LoadPropertyBag(section, &bag), !inBoth);
          EXPECT_EQ(ProgressTold(), std::vector<std::string>{told}) << "to Bench";
          cPropertyBag again;
          Profiles().LoadPropertyBag(section, &again);
          EXPECT_EQ(ProgressTold(), std::vector<std::string>{}) << "told once";
        }
      }
    }
  }
  Restore();
}

// A start as the game makes it: the file is opened before the controller gives its layouts.
// Every section of every player is judged once, when the layouts come; a part damaged in the
// file alone still comes from the backup, told once, whether the layouts, a write or a read
// of the part comes first after the file is opened, and the backup never takes the damaged
// copy.
TEST_F(SavedSectionsTest, EachSectionIsJudgedOnceAtAStartAndDamageStillComesFromTheBackup) {
  const auto layouts = [](const std::string& section, const tSavedRecord& record,
                          cSavedLayout& layout) {
    return controller->DescribeSavedSection(section, record, layout);
  };
  const stFiles slim = SlimFiles("");
  const auto openBeforeLayouts = [&] {
    Profiles().SetSectionLayouts(nullptr);
    Profiles().Close();
    Profiles().Open();
  };
  Restore(slim);
  int sections = 0;
  for (const int user : {kBench, kZed})
    for (const std::string& key : Profiles().GetDB()->GetKeys(user))
      sections += key.size() > 5 && key.compare(key.size() - 5, 5, "_size") == 0 &&
                  Profiles().GetDB()->GetInt(key, 0, user) > 0;
  openBeforeLayouts();
  EXPECT_EQ(Profiles().JudgementCount(), 0) << "judged before the layouts came";
  Profiles().SetSectionLayouts(layouts);
  EXPECT_EQ(Profiles().JudgementCount(), sections) << "each section judged once";

  const std::string section = "game_tutorial";
  for (const char* first : {"layouts", "write", "read"}) {
    SCOPED_TRACE(std::string(first) + " first");
    Restore(slim);
    const std::string saved = SectionOf(*Profiles().GetDB(), section, kZed);
    ASSERT_FALSE(saved.empty());
    Store(kZed, section, std::string(96, '\xff'), false);
    openBeforeLayouts();
    if (std::string(first) == "write") {
      Profiles().Save();
      Profiles().WaitForWrites();
      EXPECT_TRUE(SectionOnDisk(path + ".bak", section, kZed) == saved)
          << "the damaged copy reached the backup";
    }
    cPropertyBag bag;
    if (std::string(first) == "read") {
      EXPECT_TRUE(Profiles().LoadPropertyBag(section, &bag));
      EXPECT_TRUE(ImageOf(bag) == saved) << "read: the backup's copy";
    }
    Profiles().SetSectionLayouts(layouts);
    if (std::string(first) == "layouts") {
      EXPECT_EQ(Profiles().JudgementCount(), sections + 1) << "the damaged copy, the backup's";
    }
    if (std::string(first) != "read") {
      EXPECT_TRUE(Profiles().LoadPropertyBag(section, &bag));
      EXPECT_TRUE(ImageOf(bag) == saved) << "read: the backup's copy";
    }
    EXPECT_EQ(ProgressTold(), std::vector<std::string>{"restored: " + section});
    cPropertyBag again;
    Profiles().LoadPropertyBag(section, &again);
    EXPECT_EQ(ProgressTold(), std::vector<std::string>{}) << "told once";
  }
  Restore();
}

// A copy of a section's image with the texts and ints given in place of its own and beside
// them.
std::string WithValues(const std::string& saved,
                       const std::vector<std::pair<std::string, std::string>>& texts,
                       const std::vector<std::pair<std::string, int32_t>>& ints = {}) {
  return Overlaid(saved, [&](cPropertyBag& bag) {
    for (const auto& [key, text] : texts) bag.SetString(key, text);
    for (const auto& [key, value] : ints) bag.SetInt(key, value);
  });
}

// The content lowered the garden coin's target from 3 to 1 (its chest coins became items of
// their own): a player file of the release before holds the count 3. In the file alone (the
// backup an older save that had not found it) or in both, the coins load as found, the path's
// and the chest's two, and nothing is told or kept aside: an update is no damage, and the
// backup's older progress never takes the newer's place.
TEST_F(SavedSectionsTest, AFindAboveTheContentsLoweredTargetLoadsAsFoundUntold) {
  const stFiles slim = SlimFiles("");
  const auto item = [](const char* name) {
    for (const stCollectionItem& it : GetCollectionsState()->GetItems())
      if (it.name == name) return &it;
    return static_cast<const stCollectionItem*>(nullptr);
  };
  const stCollectionItem* coin = item("coin_garden");
  ASSERT_NE(coin, nullptr);
  ASSERT_EQ(coin->target, 1) << "the content's target";
  for (const bool inBoth : {false, true}) {
    SCOPED_TRACE(inBoth ? "in both" : "in the file, the backup older");
    Restore(slim);
    const std::string saved = SectionOf(*Profiles().GetDB(), "game_collections", kZed);
    // As the release before saved it: no chest coins of their own.
    cPropertyBag earlier;
    earlier.Parse(saved.data(), int32_t(saved.size()));
    const auto without = [&](int32_t coins) {
      cPropertyBag bag;
      for (int i = 0; i < earlier.GetCount(); ++i) {
        const std::string key = earlier.GetKey(unsigned(i));
        int32_t count = 0;
        if (key.rfind("coin_chest_", 0) == 0 || !earlier.GetInt(key, count)) continue;
        bag.SetInt(key, key == "coin_garden" ? coins : count);
      }
      return ImageOf(bag);
    };
    // The release before recorded no revision of the content.
    Profiles().GetDB()->SetInt("game_collections_revision", 0, kZed, false);
    Store(kZed, "game_collections", without(0), true);
    Store(kZed, "game_collections", without(3), inBoth);
    Start();
    EXPECT_TRUE(Profiles().LoadSection("game_collections", "collections", [](cPropertyBag& bag) {
      GetCollectionsState()->LoadState(bag);
    }));
    EXPECT_EQ(coin->count, 1);
    EXPECT_TRUE(coin->count > 0 && coin->count >= coin->target) << "complete";
    for (const char* chest : {"coin_chest_1", "coin_chest_2"}) {
      ASSERT_NE(item(chest), nullptr) << chest;
      EXPECT_EQ(item(chest)->count, 1) << chest << " found with the path's";
    }
    EXPECT_EQ(GetCollectionsState()->GetGroupProgress("old_coins"), std::make_pair(3, 3));
    EXPECT_EQ(ProgressTold(), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(path + ".damaged")) << "nothing kept aside as damaged";
  }
  Restore();
}

// What a puzzle's reader refuses at its first entry or load (a chip on two places of the board,
// a sinker on two shelves, more places than a shield has, more stones than a board can name)
// is damage to the check at the start too: the backup's copy is asked for and the player told,
// rather than the puzzle starting afresh in silence.
TEST_F(SavedSectionsTest, WhatAPuzzlesReaderRefusesIsTakenFromTheBackup) {
  const stFiles slim = SlimFiles("");
  // A text of the saved section, for a change that repeats it elsewhere.
  const auto textOf = [](const std::string& saved, const std::string& key) {
    cPropertyBag bag;
    std::string text;
    bag.Parse(saved.data(), int32_t(saved.size()));
    bag.GetString(key, text);
    return text;
  };
  const struct {
    const char* section;
    std::function<std::string(const std::string&)> damage;
  } cases[] = {
      {"minigame_shift_chips",
       [&](const std::string& saved) {
         const std::string chip = textOf(saved, "minigame_shift_chipsplace_0_current");
         EXPECT_FALSE(chip.empty() || chip == "null_ptr") << "the first place holds a chip";
         return WithValues(saved, {{"minigame_shift_chipsplace_1_current", chip}});
       }},
      {"minigame_dumbbells",
       [](const std::string& saved) {
         return WithValues(saved, {{"minigame_dumbbells.sinker_on_shelf_1", "sinker_5"},
                                   {"minigame_dumbbells.sinker_on_shelf_2", "sinker_5"}});
       }},
      {"minigame_coat_of_arms",
       [](const std::string& saved) { return WithValues(saved, {}, {{"PLACES_CNT", 9999}}); }},
      {"minigame_stones",
       [](const std::string& saved) { return WithValues(saved, {}, {{"items_num", 5000}}); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.section);
    Restore(slim);
    std::string saved = SectionOf(*Profiles().GetDB(), c.section, kZed);
    if (std::string(c.section) == "minigame_dumbbells") {
      // A mechanism saved while started stores its names.
      saved = Overlaid(saved,
                       [](cPropertyBag& bag) { bag.SetBool("minigame_dumbbells_stored", true); });
      Store(kZed, c.section, saved, true);
    }
    Store(kZed, c.section, c.damage(saved), false);
    Start();
    cPropertyBag bag;
    ASSERT_TRUE(Profiles().LoadPropertyBag(c.section, &bag, "mini-games"));
    EXPECT_TRUE(ImageOf(bag) == saved) << "the backup's copy";
    EXPECT_EQ(ProgressTold(), std::vector<std::string>{"restored: mini-games"});
  }
  Restore();
}

// Every state id saved in every record that holds one, the controller's current_state and each
// room's game_state, in the file alone or in its backup too, then loaded as Play loads it from
// the main menu. A state the record can hold is believed untold: for a room, one that plays it
// (its own, play, a puzzle or scene no other room owns, the custom mini-games' host where the
// room's scripts create a custom puzzle and the host has a mini-game to run: the hall, the
// spring room and the lockbox's replay, never a room of none such as the study); for the
// controller, those of its room and the cut-scene. Any
// other (a screen, an overlay over another state, the cut-scene in a room, another room's
// puzzle, no state) comes from the backup in the file alone; in both, a room's record starts at
// its first state (the room in its own), while the controller's wrong state alone is left out
// (Play enters the room it names, in that room's own state), told once; and whatever was
// saved, the state in force plays the room shown.
TEST_F(SavedSectionsTest, EveryStateIdInEveryRecordIsOneItCanHoldOrComesFromTheBackup) {
  struct stRecord {
    std::string section;  // "game_controller" or a room's id
    std::string room;     // the room Play enters
  };
  std::vector<stRecord> records;
  Restore();
  const std::string savedController = SectionOf(*Profiles().GetDB(), "game_controller", kZed);
  std::string savedRoom;
  {
    cPropertyBag bag;
    bag.Parse(savedController.data(), int32_t(savedController.size()));
    ASSERT_TRUE(bag.GetString("current_location", savedRoom));
  }
  records.push_back({"game_controller", savedRoom});
  for (const auto& [id, info] : controller->locations)
    if (!IsScreenStateId(info.configuredGameState) && GetGameStateIdByName(id) == kStateNone &&
        !SectionOf(*Profiles().GetDB(), id, kZed).empty())
      records.push_back({id, id});
  ASSERT_GE(records.size(), 25u) << "every room of play saved";
  // Whether the record's custom host runs a mini-game, as the play-through saved it.
  cPropertyBag host;
  const std::string hostBytes = SectionOf(*Profiles().GetDB(), "custom_mg_state", kZed);
  host.Parse(hostBytes.data(), int32_t(hostBytes.size()));
  std::string hostCurrent;
  const bool hostRuns = host.GetString("custom_current", hostCurrent) && !hostCurrent.empty();
  ASSERT_TRUE(hostRuns) << "the play-through left the lockbox to resume";
  // The rooms whose scripts create a custom puzzle (the lockbox, its replay, the springs).
  const std::set<std::string> kCustomPuzzleRooms{"hall", "lockbox_replay", "spring_room"};
  for (const char* room : {"hall", "spring_room", "study"})
    ASSERT_TRUE(std::any_of(records.begin(), records.end(),
                            [room](const stRecord& r) { return r.section == room; }))
        << room << " has no saved record to judge";
  const auto inList = [](const std::vector<int32_t>& list, int32_t id) {
    return std::find(list.begin(), list.end(), id) != list.end();
  };
  // The log's player notices, from the debug capture.
  const auto timesTold = [](const std::string& log) {
    size_t times = 0;
    for (size_t at = log.find("Player notice:"); at != std::string::npos;
         at = log.find("Player notice:", at + 1))
      ++times;
    return times;
  };
  // The states that play a room: play, the hidden-object scenes, the custom host, the puzzles;
  // not a screen of its own, nor an overlay or the cut-scene, which give the screen back to the
  // state under them.
  const auto playsARoom = [](int32_t id) {
    return id == kStatePlay || id == kStateHog || id == kStateHogByForm ||
           id == kStateHogPairs || id == kStateCustomMinigame || id == kStateMatch3Collapse ||
           (id >= kStateMinigameStones && id <= kStateMinigameDots);
  };
  // Those a room can be played in: its own, play, or one no other room owns; the custom host
  // only where the room holds a custom puzzle.
  const auto playedIn = [&](const std::string& room) {
    std::vector<int32_t> states;
    const int32_t own = controller->locations.at(room).configuredGameState;
    for (int32_t id = 0; id < kGameStateCount; ++id) {
      bool owned = false;
      for (const auto& [other, info] : controller->locations)
        owned = owned || (other != room && info.configuredGameState == id && id != kStatePlay);
      if (id == kStateCustomMinigame && id != own && !kCustomPuzzleRooms.count(room)) continue;
      if (id == own || (playsARoom(id) && !owned)) states.push_back(id);
    }
    return states;
  };
  // The main menu's pictures, held from its first showing: every row starts there, and its
  // switch decodes only what no one holds. The rows are about what a start makes of the saved
  // states, not about decoding the menu some two thousand times (its pictures never change).
  std::vector<std::shared_ptr<RO50::TTexture>> menuPictures;
  const auto holdMenuPictures = [&] {
    if (!menuPictures.empty()) return;
    const cLocationInfo& menu = controller->locations.at("main_menu");
    std::vector<std::string> names = ObjectFilePictures(menu.source, menu.folder);
    if (menu.root) menu.root->CollectPictureNames(names, true);
    if (const cGameState* state = GetGameState(menu.gameState)) state->CollectEntryPictures(names);
    for (const std::string& name : names)
      if (auto picture = RO50::TTexture::Get(name)) menuPictures.push_back(std::move(picture));
    ASSERT_FALSE(menuPictures.empty()) << "the main menu shows no picture";
  };
  for (const stRecord& record : records) {
    const bool ofController = record.section == "game_controller";
    const stFiles files = ofController ? SlimFiles("") : SlimFiles(record.section);
    const cLocationInfo& info = controller->locations.at(record.room);
    const std::vector<int32_t> played = playedIn(record.room);
    std::vector<int32_t> resumable = played;
    resumable.push_back(kStateCutscene);
    const std::string saved = SectionOf(*Profiles().GetDB(), record.section, kZed);
    int32_t savedState = kStateNone;
    {
      cPropertyBag bag;
      bag.Parse(saved.data(), int32_t(saved.size()));
      ASSERT_TRUE(bag.GetInt(ofController ? "current_state" : "game_state", savedState))
          << record.section;
    }
    for (int32_t state = 0; state <= kStateNone; ++state) {
      const bool holds = ofController ? state == kStateNone || inList(resumable, state)
                                      : inList(played, state);
      for (const bool inBoth : {false, true}) {
        SCOPED_TRACE(record.section + " saved in state " + std::to_string(state) +
                     (inBoth ? ", in both" : ", in the file"));
        // From the main menu, as a player plays.
        if (Room() != "main_menu") Enter("main_menu");
        holdMenuPictures();
        Restore(files);
        if (ofController) {
          Store(kZed, "game_controller", WithValues(saved, {}, {{"current_state", state}}),
                inBoth);
        } else {
          // Play enters the room, in the state the room was saved in.
          Store(kZed, "game_controller",
                WithValues(savedController, {{"current_location", record.room}},
                           {{"current_state", kStateNone}}),
                true);
          Store(kZed, record.section, WithValues(saved, {}, {{"game_state", state}}), inBoth);
        }
        Start();
        RO50::pfTakeDbgCapture();
        if (!ofController) {
          // As the start's loading screen builds it: the room's record fresh, then its section.
          cLocationInfo& fresh = controller->locations.at(record.room);
          fresh.gameState = fresh.configuredGameState;
          controller->LoadLocationFromSave(record.room, fresh, true);
          const int32_t want = holds ? state : inBoth ? info.configuredGameState : savedState;
          EXPECT_EQ(info.gameState, want) << "the room's state as loaded";
        }
        controller->LoadGame(false);
        const std::vector<std::string> told = ProgressTold();
        Settle();
        const std::string part = ofController ? "game" : "locations";
        const char* how = !inBoth ? "restored: " : ofController ? "left out: " : "damaged: ";
        EXPECT_EQ(told, holds ? std::vector<std::string>{}
                              : std::vector<std::string>{how + part});
        EXPECT_EQ(timesTold(RO50::pfTakeDbgCapture()), 0u) << "told twice";
        const std::string room = record.room;
        EXPECT_EQ(Room(), room);
        ASSERT_NE(gApplication->currentState, nullptr);
        const int32_t inForce = gApplication->currentState->GetStateId();
        EXPECT_TRUE(inForce == kStateCutscene || inList(playedIn(room), inForce))
            << "runs in state " << inForce << ", which plays no room";
        if (inForce == kStateCustomMinigame) {
          EXPECT_NE(gApplication->currentState->ActiveInstance(), nullptr)
              << "the host runs no mini-game: nothing is drawn";
        }
        // What the next save writes, the backup takes: a state the record holds.
        if (holds) continue;
        Profiles().Save();
        Profiles().Save();
        Profiles().WaitForWrites();
        const std::string backup = SectionOnDisk(path + ".bak", record.section, kZed);
        cPropertyBag written;
        int32_t writtenState = -1;
        if (!backup.empty() && written.Parse(backup.data(), int32_t(backup.size())) &&
            written.GetInt(ofController ? "current_state" : "game_state", writtenState)) {
          EXPECT_NE(writtenState, state) << "the backup took the state";
        }
      }
    }
  }
  Restore();
}

// The study saved in the custom mini-games' host (the file alone; the backup whole), the host
// running the hall's lockbox: Play, the hall's door, the study. The study holds no custom
// puzzle, so the host is no state of it: the backup's study is read (told once), the study
// plays in its own state, the lockbox's board is not shown there and its skip, charged and
// clicked as a player would, solves nothing; the next saves write the study's own state into
// the file and the backup.
TEST_F(SavedSectionsTest, TheStudySavedInTheHostPlaysTheStudyNotTheHallsLockbox) {
  Restore(SlimFiles("study"));
  const std::string study = SectionOf(*Profiles().GetDB(), "study", kZed);
  const std::string saved = SectionOf(*Profiles().GetDB(), "game_controller", kZed);
  {
    cPropertyBag host;
    const std::string bytes = SectionOf(*Profiles().GetDB(), "custom_mg_state", kZed);
    std::string current;
    host.Parse(bytes.data(), int32_t(bytes.size()));
    ASSERT_TRUE(host.GetString("custom_current", current));
    ASSERT_EQ(current, "lockbox_puzzle") << "the host runs the hall's lockbox";
  }
  if (Room() != "main_menu") Enter("main_menu");
  Store(kZed, "game_controller",
        WithValues(saved, {{"current_location", "hall"}}, {{"current_state", kStateNone}}), true);
  // The lockbox started in the hall, as a player leaves it.
  const std::string lockbox = SectionOf(*Profiles().GetDB(), "lockbox_puzzle", kZed);
  ASSERT_FALSE(lockbox.empty());
  Store(kZed, "lockbox_puzzle",
        Overlaid(lockbox, [](cPropertyBag& bag) { bag.SetBool("started", true); }), true);
  Store(kZed, "study", WithValues(study, {}, {{"game_state", kStateCustomMinigame}}), false);
  // The start as the main menu makes it, then Play.
  Start();
  controller->NewGame(true);
  controller->LoadGlobalSave();
  controller->LoadGame(false);
  EXPECT_EQ(ProgressTold(), std::vector<std::string>{"restored: locations"});
  Settle();
  ASSERT_EQ(Room(), "hall");
  ASSERT_TRUE(controller->GetFlag("door_open")) << "the play-through opened the study's door";
  cObject* door = Find("study");
  ASSERT_NE(door, nullptr);
  Click(Centre(*door));
  Settle();
  ASSERT_EQ(Room(), "study");
  ASSERT_NE(gApplication->currentState, nullptr);
  EXPECT_EQ(gApplication->currentState->GetStateId(), kStatePlay);
  EXPECT_EQ(controller->locations.at("study").gameState, kStatePlay);
  // The lockbox's skip charges for 30 s: past that, a click where it would show.
  Frames(31 * 60);
  cObject* gui = controller->GetMainGuiRoot();
  cObject* skip = gui ? gui->FindChild("minigame_skip", true) : nullptr;
  ASSERT_NE(skip, nullptr) << "the GUI's skip";
  EXPECT_FALSE(skip->IsVisible()) << "the lockbox's skip shows in the study";
  Click(Centre(*skip));
  Frames(10);
  EXPECT_EQ(gApplication->currentState->GetStateId(), kStatePlay);
  EXPECT_FALSE(controller->GetFlag("lockbox_puzzle_complete")) << "the lockbox solved unplayed";
  EXPECT_FALSE(controller->GetFlag("lockbox_puzzle")) << "the lockbox opened unplayed";
  // What the next saves write, into the file and the backup alike.
  controller->SaveGame();
  Profiles().Save();
  Profiles().Save();
  Profiles().WaitForWrites();
  for (const std::string& file : {path, path + ".bak"}) {
    cPropertyBag written;
    const std::string bytes = SectionOnDisk(file, "study", kZed);
    int32_t state = -1;
    ASSERT_TRUE(written.Parse(bytes.data(), int32_t(bytes.size()))) << file;
    ASSERT_TRUE(written.GetInt("game_state", state)) << file;
    EXPECT_EQ(state, kStatePlay) << file;
  }
  EXPECT_EQ(ProgressTold(), std::vector<std::string>{}) << "told once";
  Restore();
}

// The custom mini-games' host is a state a room may be saved in only while the host has a
// mini-game to run: the lockbox left open in the hall, its host's section damaged in both files
// (it starts afresh), leaves the hall and Play in the hall's own state, told once, never black.
TEST_F(SavedSectionsTest, TheHostWithoutAMiniGameIsNoStateARoomOrPlayResumes) {
  Restore(SlimFiles("hall"));
  ASSERT_EQ(controller->startLocation, "hall");
  const std::string hall = SectionOf(*Profiles().GetDB(), "hall", kZed);
  const std::string saved = SectionOf(*Profiles().GetDB(), "game_controller", kZed);
  const std::string hostSaved = SectionOf(*Profiles().GetDB(), "custom_mg_state", kZed);
  for (const bool garbage : {true, false}) {
    SCOPED_TRACE(garbage ? "the host's section garbage" : "the host's section a wrong value");
    if (Room() != "main_menu") Enter("main_menu");
    Restore(SlimFiles("hall"));
    Store(kZed, "hall", WithValues(hall, {}, {{"game_state", kStateCustomMinigame}}), true);
    Store(kZed, "game_controller",
          WithValues(saved, {{"current_location", "hall"}},
                     {{"current_state", kStateCustomMinigame}}),
          true);
    Store(kZed, "custom_mg_state", garbage ? std::string(96, '\xff') : WrongValue(hostSaved),
          true);
    // The start as the main menu makes it: a fresh run, the player's own saved state, Play.
    Start();
    controller->NewGame(true);
    controller->LoadGlobalSave();
    controller->LoadGame(false);
    Settle();
    Frames(10);
    EXPECT_EQ(Room(), "hall");
    ASSERT_NE(gApplication->currentState, nullptr);
    EXPECT_EQ(gApplication->currentState->GetStateId(), kStatePlay);
    EXPECT_EQ(controller->locations.at("hall").gameState, kStatePlay);
  }
  Restore();
}

// A video and a journal page the content never had, its history silent about them (a wrong
// byte, or a thing a release dropped without saying so). In the file alone, the backup's copy
// takes the part's place, told once. In both, each name costs only itself: the rest of the
// journal (its page before and after the lost one) and of the videos loads, the name is told
// once as left out, and the next start reads the parts whole. Either way nothing of the wrong
// names reaches the backup. A name the history dropped is left out untold.
TEST_F(SavedSectionsTest, NamesTheContentNeverHadCostOnlyThemselvesThoseItDroppedAreLeftOut) {
  const stFiles slim = SlimFiles("");
  enum class enCase { kFileAlone, kBoth, kDropped };
  for (const enCase which : {enCase::kFileAlone, enCase::kBoth, enCase::kDropped}) {
    SCOPED_TRACE(which == enCase::kFileAlone ? "names the content never had, in the file"
                 : which == enCase::kBoth    ? "names the content never had, in both"
                                             : "names the history dropped");
    Restore(slim);
    TPrefsDB* db = Profiles().GetDB();
    const std::string videos = SectionOf(*db, "game_video_collector", kZed);
    const std::string journal = SectionOf(*db, "journal", kZed);
    // The lost page between two the content has: the list closes up.
    const std::string wrongVideos = WithValues(videos, {{"1", "video_gone"}});
    const std::string wrongJournal =
        WithValues(journal, {{"1", "page_gone"}, {"2", "page_letter"}});
    db->SetBinary("game_video_collector_0", wrongVideos.data(), int(wrongVideos.size()), kZed,
                  false);
    Store(kZed, "journal", wrongJournal, which != enCase::kFileAlone);
    const stSavedNames history = controller->savedNames;
    if (which == enCase::kDropped) {
      controller->savedNames.dropped.insert("video_gone");
      controller->savedNames.dropped.insert("page_gone");
    }
    const std::vector<std::string> journalPages =
        which == enCase::kFileAlone ? std::vector<std::string>{"page_door"}
                                    : std::vector<std::string>{"page_door", "page_letter"};
    for (const bool again : {false, true}) {
      if (!again) Start();
      for (iControllerPart* part : ControllerParts()) part->Load(Profiles());
      EXPECT_EQ(cVideoCollector::Instance().pages, std::vector<std::string>{"video_monitor"});
      const cDiary* book = FindDiary("journal");
      ASSERT_NE(book, nullptr);
      EXPECT_EQ(book->pages, journalPages);
      const std::vector<std::string> told =
          again || which == enCase::kDropped ? std::vector<std::string>{}
          : which == enCase::kFileAlone      ? std::vector<std::string>{"restored: journal, videos"}
                                             : std::vector<std::string>{"left out: journal, videos"};
      EXPECT_EQ(ProgressTold(), told) << (again ? "told once" : "told");
    }
    EXPECT_EQ(fs::exists(path + ".damaged"), which != enCase::kDropped)
        << "the file as read kept aside";
    Profiles().Save();
    Profiles().Save();
    Profiles().WaitForWrites();
    const std::string backup = ReadFileBytes(path + ".bak");
    for (const char* name : {"video_gone", "page_gone"})
      EXPECT_EQ(backup.find(name) != std::string::npos, which == enCase::kDropped)
          << name << ": only a name the history accounts for reaches the backup";
    if (which == enCase::kBoth) {
      Start();
      for (iControllerPart* part : ControllerParts()) part->Load(Profiles());
      EXPECT_EQ(FindDiary("journal")->pages, journalPages) << "the next start";
      EXPECT_EQ(ProgressTold(), std::vector<std::string>{}) << "the next start";
    }
    controller->savedNames = history;
  }
  Restore();
}

// The count of a find above what its target allows: in a section of this revision of the
// content (no release lowered the target since), above the target; of an earlier one, above the
// target the content had then (the garden's coin counted three before revision 1); of a revision
// the content never had, as of this one. In the file alone, the backup's copy is read, told; in
// both, the count is left out (no play gave it: the thing starts at 0, no award won by it) and
// the rest of its part kept (every page and coin), the backup's older finds never carried on
// from it, told once as left out. A count the earlier target allowed is a find the content now
// counts lower: loaded untold.
TEST_F(SavedSectionsTest, ACountAboveWhatItsTargetAllowsCostsOnlyItself) {
  const stFiles slim = SlimFiles("");
  const int kThis = controller->savedNames.revision;
  ASSERT_GT(kThis, 0) << "the content names its revision";
  const struct {
    const char* section;
    const char* key;
    int32_t count;
    int revision;
    bool inBoth;
    int32_t want;      // the count read, -1 when left out
    const char* told;  // "" when nothing is
  } cases[] = {
      {"game_collections", "coin_garden", 3, kThis, false, 0, "restored: "},
      {"game_collections", "coin_garden", 3, kThis, true, -1, "left out: "},
      {"game_collections", "coin_garden", 1000000, 0, false, 0, "restored: "},
      {"game_collections", "coin_garden", 1000000, 0, true, -1, "left out: "},
      {"game_collections", "coin_garden", 3, 0, true, 1, ""},
      {"game_collections", "coin_garden", 3, kThis + 5, true, -1, "left out: "},
      {"game_awards", "award_collector", 2000000000, kThis, false, 0, "restored: "},
      {"game_awards", "award_collector", INT32_MAX, kThis, true, -1, "left out: "},
      {"game_awards", "award_collector", 2000000000, 0, true, -1, "left out: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.section) + " " + c.key + " = " + std::to_string(c.count) +
                 ", revision " + std::to_string(c.revision) +
                 (c.inBoth ? ", in both" : ", in the file"));
    Restore(slim);
    TPrefsDB* db = Profiles().GetDB();
    const std::string saved = SectionOf(*db, c.section, kZed);
    // The backup: the key unfound, of this revision.
    const std::string unfound = WithValues(saved, {}, {{c.key, 0}});
    db->SetInt(std::string(c.section) + "_revision", kThis, kZed, false);
    Store(kZed, c.section, unfound, true);
    db->SetInt(std::string(c.section) + "_revision", c.revision, kZed, false);
    Store(kZed, c.section, WithValues(saved, {}, {{c.key, c.count}}), c.inBoth);
    Start();
    cPropertyBag bag, whole;
    ASSERT_TRUE(Profiles().LoadPropertyBag(c.section, &bag, c.section));
    int32_t count = -1;
    EXPECT_EQ(bag.GetInt(c.key, count), c.want >= 0);
    EXPECT_EQ(count, c.want);
    // Every other find of the part as the file holds it (none carried on from the count).
    whole.Parse(saved.data(), int32_t(saved.size()));
    for (int i = 0; i < whole.GetCount(); ++i) {
      const std::string key = whole.GetKey(unsigned(i));
      int32_t want = 0, got = -1;
      if (key == c.key || !whole.GetInt(key, want)) continue;
      if (*c.told == 0 && (key == "coin_chest_1" || key == "coin_chest_2")) continue;
      EXPECT_TRUE(bag.GetInt(key, got)) << key;
      EXPECT_EQ(got, want) << key;
    }
    EXPECT_EQ(ProgressTold(), *c.told ? std::vector<std::string>{c.told + std::string(c.section)}
                                      : std::vector<std::string>{});
    // The next start reads the part whole, untold: the mended copy is the record's.
    Profiles().Save();
    Profiles().Save();
    Profiles().WaitForWrites();
    Start();
    cPropertyBag again;
    ASSERT_TRUE(Profiles().LoadPropertyBag(c.section, &again, c.section));
    EXPECT_EQ(ProgressTold(), std::vector<std::string>{}) << "told once";
  }
  Restore();
}

// The controller's saved place and state pick the room Play enters and the code that runs in
// it: a state out of range, a screen of its own (the loading and splash screens, which would
// build the game again over the one that runs, the main menu), another room's puzzle, a room
// the content never had or a screen's room is wrong. In the file alone, Play resumes the
// backup's place as it was saved, told as restored. In both, only what is wrong is given up:
// a wrong state alone (Play enters the saved room in its own state), a wrong place with its
// state (Play goes to the chapter's start); the controller's other values (the skip's
// recharge, the guide's page) load as saved, told once as left out; and the game plays on in
// the room's own state.
TEST_F(SavedSectionsTest, PlayResumesOnlyAPlaceAndAStateTheGameCanHold) {
  const stFiles slim = SlimFiles("");
  const struct {
    const char* name;
    const char* location;  // null: the saved one
    int32_t state;
  } cases[] = {
      {"a state out of range", nullptr, 99},
      {"a state below zero", nullptr, -3},
      {"the loading screen", nullptr, kStateLoading},
      {"the splash screen", nullptr, kStateSplashScreen},
      {"the main menu", nullptr, kStateMainMenu},
      {"another room's puzzle", nullptr, kStateMinigameStones},
      {"a room never had", "nowhere", kStatePlay},
      {"a screen's room", "credits", kStateCredits},
      {"a room in another room's puzzle", "garden", kStateMinigameStones},
  };
  Restore(slim);
  const std::string saved = SectionOf(*Profiles().GetDB(), "game_controller", kZed);
  std::string savedRoom;
  {
    cPropertyBag bag;
    bag.Parse(saved.data(), int32_t(saved.size()));
    ASSERT_TRUE(bag.GetString("current_location", savedRoom));
  }
  ASSERT_GE(gGuide.pages.size(), 2u) << "a guide page to keep";
  constexpr float kSkipRecharge = 12.5f;
  for (const auto& c : cases) {
    for (const bool inBoth : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (inBoth ? ", in both" : ", in the file"));
      Restore(slim);
      std::vector<std::pair<std::string, std::string>> texts;
      if (c.location) texts.emplace_back("current_location", c.location);
      const std::string wrong = Overlaid(saved, [&](cPropertyBag& bag) {
        bag.SetFloat("custom_mode_skip_recharge_time", kSkipRecharge);
        bag.SetInt("guide_page", 1);
      });
      Store(kZed, "game_controller", WithValues(wrong, texts, {{"current_state", c.state}}),
            inBoth);
      Start();
      RO50::pfTakeDbgCapture();
      controller->customMode.skipRecharge = 0;
      gGuide.currentPage = 0;
      controller->LoadGlobalSave();
      controller->LoadGame(false);
      Settle();
      Frames(30);
      const std::string place = c.location ? c.location : savedRoom;
      const bool placeKept = inBoth && controller->locations.count(place) &&
                             !IsScreenStateId(controller->locations.at(place).configuredGameState);
      const std::string room = !inBoth ? savedRoom : placeKept ? place : controller->startLocation;
      EXPECT_EQ(Room(), room);
      ASSERT_NE(gApplication->currentState, nullptr);
      const int32_t state = gApplication->currentState->GetStateId();
      const std::vector<int32_t> states =
          controller->RoomStates(room, controller->locations.at(room).configuredGameState);
      EXPECT_NE(std::find(states.begin(), states.end(), state), states.end())
          << "runs in state " << state << ", none the room can be in";
      if (!inBoth) {
        EXPECT_EQ(state, kStatePlay) << "the backup's state";
      } else {
        EXPECT_EQ(state, controller->locations.at(room).configuredGameState)
            << "the room's own state";
        EXPECT_EQ(controller->customMode.skipRecharge, kSkipRecharge) << "the skip kept";
        EXPECT_EQ(gGuide.currentPage, 1) << "the guide's page kept";
      }
      // The game tells its player itself, once.
      const std::string log = RO50::pfTakeDbgCapture();
      const std::string told = inBoth ? "Player notice: Some of your saved progress is of things "
                                        "this version of the game does not have (game)"
                                      : "Player notice: Some of your saved progress could not "
                                        "be read in the player file (game)";
      size_t times = 0;
      for (size_t at = log.find(told); at != std::string::npos; at = log.find(told, at + 1))
        ++times;
      EXPECT_EQ(times, 1u) << log;
    }
  }
  Restore();
}

// A copy of a section's image with the given values (any length, as stored) in place of its
// own and beside them; a key given the empty text is left out.
std::string WithBytes(const std::string& saved,
                      const std::vector<std::pair<std::string, std::string>>& values) {
  cPropertyBag good, changed;
  good.Parse(saved.data(), int32_t(saved.size()));
  std::set<std::string> given;
  for (const auto& [key, bytes] : values) {
    given.insert(key);
    if (!bytes.empty()) changed.SetBlob(int32_t(bytes.size()), key, bytes.data());
  }
  for (int i = 0; i < good.GetCount(); ++i) {
    const std::string key = good.GetKey(unsigned(i));
    const uint8_t* raw = nullptr;
    int32_t n = 0;
    good.GetRaw(key, raw, n);
    if (!given.count(key)) changed.SetBlob(n, key, raw);
  }
  return ImageOf(changed);
}
std::string TextBytes(const std::string& text) { return text + '\0'; }
std::string IntBytes(int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// A numbered list's entries moved one on, a new first entry put before them: "#" or
// "#.field" keys.
std::string WithFirstEntry(const std::string& saved,
                           const std::vector<std::pair<std::string, std::string>>& first) {
  cPropertyBag good, changed;
  good.Parse(saved.data(), int32_t(saved.size()));
  for (const auto& [field, bytes] : first)
    changed.SetBlob(int32_t(bytes.size()), "0" + field, bytes.data());
  for (int i = 0; i < good.GetCount(); ++i) {
    const std::string key = good.GetKey(unsigned(i));
    const size_t digits = key.find_first_not_of("0123456789");
    const uint8_t* raw = nullptr;
    int32_t n = 0;
    good.GetRaw(key, raw, n);
    const std::string moved =
        digits == 0 ? key
                    : std::to_string(std::stoi(key.substr(0, digits)) + 1) +
                          (digits == std::string::npos ? "" : key.substr(digits));
    changed.SetBlob(n, moved, raw);
  }
  return ImageOf(changed);
}

// The held items in slot order, with their counts ("inv_coin 2").
std::vector<std::string> HeldItems() {
  std::vector<std::string> held;
  for (const stInventoryItem* item : DemoPlayerTest::controller->inventory.items)
    held.push_back(item->name + " " + std::to_string(item->count));
  return held;
}

// One wrong value in every part that names things, counts them or lists them: a goal and a
// task the content never had, more coins than the coin's max_count lets a player hold, an award
// counted far above its target, a slot order longer than one stored text (with an item no
// content had, and without). In the file alone the backup's copy is read whole (told as
// restored); in both, the wrong value costs only itself: the rest of the part loads (a list
// closed up, the count's thing started at 0: no award won, no coin shown), told once as left
// out, and nothing of it reaches the backup. An order of any length of items the game has is
// no fault at all: it loads whole, untold.
TEST_F(SavedSectionsTest, OneWrongValueCostsOnlyItselfInEveryPart) {
  const stFiles slim = SlimFiles("");
  const auto goals = [] { return cGoalsList::Instance().goals; };
  const auto tasks = [] {
    std::vector<std::string> texts;
    for (const stTask& task : cTasksBoard::Instance().tasks)
      texts.push_back(task.text + (task.completed ? " done" : ""));
    return texts;
  };
  const auto award = [](const char* name) {
    for (const stAward& a : GetAchievementsState()->GetAwards())
      if (a.name == name) return a.count;
    return -1;
  };
  // Reads the part as the game does, into what the row compares.
  const auto readParts = [] {
    cGoalsList::Instance().goals.clear();
    cTasksBoard::Instance().tasks.clear();
    for (iControllerPart* part : ControllerParts()) part->Load(Profiles());
  };
  const auto readInventory = [] {
    Profiles().LoadSection("game_inventory", "inventory", [](cPropertyBag& bag) {
      controller->inventory.Clear();
      controller->inventory.LoadState(bag);
    });
  };
  const auto readAwards = [] {
    Profiles().LoadSection("game_awards", "awards",
                           [](cPropertyBag& bag) { GetAchievementsState()->LoadState(bag); });
  };
  // A slot order of the saved items over and over, past one stored text, the unknown among.
  const auto longOrder = [](const std::string& saved, const char* unknown) {
    cPropertyBag bag;
    bag.Parse(saved.data(), int32_t(saved.size()));
    std::string order, text;
    EXPECT_TRUE(bag.GetString("slot_order", order)) << "the play-through saved an order";
    while (text.size() < 600) text += (text.empty() ? "" : " ") + order;
    if (*unknown) text += std::string(" ") + unknown + " " + order;
    return text;
  };
  const struct {
    const char* name;
    const char* section;
    const char* part;  // as told
    std::function<std::string(const std::string&)> wrong;
    std::function<void()> read;
    std::function<std::vector<std::string>()> shown;  // what the player sees of the part
    std::function<std::vector<std::string>(const std::vector<std::string>&)> wantInBoth;
    bool fault;  // false: the value is no fault at all
  } cases[] = {
      {"a goal the content never had", "game_goals", "goals",
       [](const std::string& saved) {
         return WithFirstEntry(saved, {{"", TextBytes("goal_never")}});
       },
       readParts, goals, [](const std::vector<std::string>& saved) { return saved; }, true},
      {"a task the content never had", "game_goals_list", "tasks",
       [](const std::string& saved) {
         return WithFirstEntry(saved, {{".text", TextBytes("goal_never")},
                                       {".completed", std::string(1, '\1')}});
       },
       readParts, tasks, [](const std::vector<std::string>& saved) { return saved; }, true},
      {"coins above the coin's max_count", "game_inventory", "inventory",
       [](const std::string& saved) { return WithBytes(saved, {{"inv_coin", IntBytes(65535)}}); },
       readInventory, HeldItems,
       [](const std::vector<std::string>& saved) {
         std::vector<std::string> rest;
         for (const std::string& item : saved)
           if (item.rfind("inv_coin ", 0) != 0) rest.push_back(item);
         return rest;
       },
       true},
      {"a slot order past one text, an item never had in it", "game_inventory", "inventory",
       [&](const std::string& saved) {
         return WithBytes(saved, {{"slot_order", TextBytes(longOrder(saved, "inv_never"))}});
       },
       readInventory, HeldItems, [](const std::vector<std::string>& saved) { return saved; },
       true},
      {"a slot order past one text", "game_inventory", "inventory",
       [&](const std::string& saved) {
         return WithBytes(saved, {{"slot_order", TextBytes(longOrder(saved, ""))}});
       },
       readInventory, HeldItems, [](const std::vector<std::string>& saved) { return saved; },
       false},
      {"an award counted far above its target", "game_awards", "awards",
       [](const std::string& saved) {
         return WithBytes(saved, {{"award_collector", IntBytes(INT32_MAX)}});
       },
       readAwards,
       [&] {
         return std::vector<std::string>{"award_collector " +
                                         std::to_string(award("award_collector")),
                                         "award_note " + std::to_string(award("award_note"))};
       },
       [](const std::vector<std::string>&) {
         return std::vector<std::string>{"award_collector 0", "award_note 1"};
       },
       true},
  };
  for (const auto& c : cases) {
    for (const bool inBoth : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (inBoth ? ", in both" : ", in the file"));
      Restore(slim);
      const std::string saved = SectionOf(*Profiles().GetDB(), c.section, kZed);
      ASSERT_FALSE(saved.empty()) << "the play-through saved " << c.section;
      // What the part shows as the play-through saved it.
      Start();
      c.read();
      const std::vector<std::string> before = c.shown();
      ASSERT_FALSE(before.empty()) << "the play-through left something in " << c.section;
      ASSERT_EQ(ProgressTold(), std::vector<std::string>{});
      Store(kZed, c.section, c.wrong(saved), inBoth);
      Start();
      c.read();
      EXPECT_EQ(c.shown(), inBoth ? c.wantInBoth(before) : before);
      const char* told = !c.fault ? "" : inBoth ? "left out: " : "restored: ";
      EXPECT_EQ(ProgressTold(), *told ? std::vector<std::string>{told + std::string(c.part)}
                                      : std::vector<std::string>{});
      // The next saves write what was read into both files; the next start reads it untold.
      Profiles().Save();
      Profiles().Save();
      Profiles().WaitForWrites();
      for (const char* never : {"goal_never", "inv_never"})
        EXPECT_EQ(SectionOnDisk(path + ".bak", c.section, kZed).find(never), std::string::npos)
            << never << " reached the backup";
      Start();
      c.read();
      EXPECT_EQ(c.shown(), inBoth ? c.wantInBoth(before) : before) << "the next start";
      EXPECT_EQ(ProgressTold(), std::vector<std::string>{}) << "told once";
    }
  }
  Restore();
}

// A release renamed the amulet's goal (declared in <saved_names>) and dropped another: a
// player's goals and tasks saved under the old names load under the new one, the dropped goal
// left out, untold and nothing kept aside, in the file alone or in both.
TEST_F(SavedSectionsTest, ADeclaredGoalRenameKeepsGoalsAndTasks) {
  const stFiles slim = SlimFiles("");
  const stSavedNames history = controller->savedNames;
  controller->savedNames.renamed["goal_old_amulet"] = "goal_find_amulet";
  controller->savedNames.dropped.insert("goal_gone");
  for (const bool inBoth : {false, true}) {
    SCOPED_TRACE(inBoth ? "in both" : "in the file");
    Restore(slim);
    TPrefsDB* db = Profiles().GetDB();
    const std::string goals = SectionOf(*db, "game_goals", kZed);
    const std::string tasks = SectionOf(*db, "game_goals_list", kZed);
    // Every saved goal and task named as the release before named them, the dropped goal first.
    const auto renamed = [](const std::string& saved) {
      cPropertyBag bag, old;
      bag.Parse(saved.data(), int32_t(saved.size()));
      for (int i = 0; i < bag.GetCount(); ++i) {
        const std::string key = bag.GetKey(unsigned(i));
        std::string text;
        if (bag.GetString(key, text) && text == "goal_find_amulet")
          old.SetString(key, "goal_old_amulet");
        const uint8_t* raw = nullptr;
        int32_t n = 0;
        bag.GetRaw(key, raw, n);
        old.SetBlob(n, key, raw);
      }
      return ImageOf(old);
    };
    Store(kZed, "game_goals", WithFirstEntry(renamed(goals), {{"", TextBytes("goal_gone")}}),
          true);
    Store(kZed, "game_goals_list",
          WithFirstEntry(renamed(tasks), {{".text", TextBytes("goal_gone")},
                                          {".completed", std::string(1, '\0')}}),
          inBoth);
    ASSERT_EQ(SectionOf(*db, "game_goals", kZed).find("goal_find_amulet"), std::string::npos);
    Start();
    cGoalsList::Instance().goals.clear();
    cTasksBoard::Instance().tasks.clear();
    for (iControllerPart* part : ControllerParts()) part->Load(Profiles());
    const std::vector<std::string>& open = cGoalsList::Instance().goals;
    EXPECT_NE(std::find(open.begin(), open.end(), "goal_find_amulet"), open.end());
    EXPECT_EQ(std::find(open.begin(), open.end(), "goal_gone"), open.end());
    std::vector<std::string> board;
    for (const stTask& task : cTasksBoard::Instance().tasks) board.push_back(task.text);
    EXPECT_NE(std::find(board.begin(), board.end(), "goal_find_amulet"), board.end());
    EXPECT_EQ(std::find(board.begin(), board.end(), "goal_gone"), board.end());
    EXPECT_EQ(ProgressTold(), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(path + ".damaged")) << "nothing kept aside as damaged";
  }
  controller->savedNames = history;
  Restore();
}

}  // namespace
