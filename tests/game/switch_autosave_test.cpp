// The autosave of the demo's location switches, played frame by frame on the null back-end: it
// is made in a frame before the one that shows the new room (that frame builds no save), once
// a switch, and it holds exactly what a save made in the switch's own frame holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

#include "app/game_state_id.h"
#include "app/profiles.h"
#include "app/property_bag.h"
#include "demo_player.h"
#include "platform/framework/prefs_db.h"

namespace {

using RO50::TPrefsDB;

class SwitchAutosaveTest : public DemoPlayerTest {
 public:
  static void SetUpTestSuite() { BeginSuite("ks_switch_autosave"); }
  static void TearDownTestSuite() { EndSuite(); }
  // Each test plays a new game from the main menu: every room as the game starts it.
  void SetUp() override {
    Enter("main_menu");
    controller->NewGame(false);
  }
};

// Bytes as hex pairs, for a failure's message.
std::string Hex(const uint8_t* data, size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < size; ++i) {
    out += kDigits[data[i] >> 4];
    out += kDigits[data[i] & 15];
  }
  return out;
}

// The current player's record as the database holds it in memory: each saved section's values
// under "section: key", the record's other values under their keys.
std::map<std::string, std::string> PlayerRecord() {
  const TPrefsDB& db = *gApplication->profiles.GetDB();
  std::map<std::string, std::string> record;
  for (const std::string& key : db.GetKeys(TPrefsDB::kCurrent)) {
    const int n = db.GetBinary(key, nullptr, 0, TPrefsDB::kCurrent);
    std::string bytes(size_t(std::max(n, 0)), '\0');
    db.GetBinary(key, bytes.data(), n, TPrefsDB::kCurrent);
    cPropertyBag bag;
    // A section is stored in one chunk, "<section>_0", in the demo.
    if (n > 0 && key.size() > 2 && key.compare(key.size() - 2, 2, "_0") == 0 &&
        bag.Parse(bytes.data(), n)) {
      const std::string section = key.substr(0, key.size() - 2);
      for (int i = 0; i < bag.GetCount(); ++i) {
        const std::string name = bag.GetKey(unsigned(i));
        const uint8_t* value = nullptr;
        int32_t size = 0;
        bag.GetRaw(name, value, size);
        record[section + ": " + name] = Hex(value, size_t(size));
      }
      continue;
    }
    if (n >= 0) {
      record[key] = Hex(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
      continue;
    }
    // An int reads the same whatever the default; a text reads as no int.
    const int a = db.GetInt(key, 0, TPrefsDB::kCurrent), b = db.GetInt(key, 1, TPrefsDB::kCurrent);
    record[key] = a == b ? std::to_string(a) : db.GetStr(key, "", TPrefsDB::kCurrent);
  }
  return record;
}

// The place the saved game resumes at.
std::string SavedLocation() {
  cPropertyBag bag;
  std::string location;
  if (gApplication->profiles.LoadPropertyBag("game_controller", &bag))
    bag.GetString("current_location", location);
  return location;
}

struct stSwitch {
  const char* to;
  float fade;
  int direction;  // 0 a fade, else a slide
  // The room's state is handed back to play in the request's frame, as a mini-game that ended
  // itself hands its room back.
  bool backToPlay;
  // Where the save made for the switch resumes; null: the place left does not save.
  const char* resumesAt;
};
// Fades, a fade of 0, slides, into and out of a mini-game and a hidden-object scene, a room
// handed back to play as it is left, and the way to the main menu (a screen the save never
// resumes at).
const stSwitch kWalk[] = {
    {"hall", 0.4f, 0, false, nullptr},  // the main menu saves nothing
    {"study", 0.4f, 0, false, "study"},
    {"garden", 0, 1, false, "garden"},
    {"lab", 0, 0, false, "lab"},
    {"gallery", 0, 1, false, "gallery"},
    {"mural_wall", 0.4f, 0, false, "mural_wall"},
    {"gallery", 0, 1, true, "gallery"},
    {"hog_attic", 0.4f, 0, false, "hog_attic"},
    {"gallery", 0.4f, 0, false, "gallery"},
    {"main_menu", 0.4f, 0, false, "gallery"},
};

// What one switch of the walk saved, seen frame by frame from its request on.
struct stSwitchSaves {
  int beforeEntry = 0;  // saves from the request to the frame before the entry
  int inEntry = 0;      // saves in the frame that shows the new room
  int aheadFrame = -1;  // the frame (0: the request's) of the first save; -1 for none
  // The player's record after the first save, and after the entry frame.
  std::map<std::string, std::string> ahead, entered;
  std::string room;  // the room on screen once the switch is over
};

// Plays a switch of the walk. With againInEntry, once the first save is made the switch is
// left to save in its own frame as well, as it does when the save made ahead was not for it.
stSwitchSaves PlaySwitch(cGameController& c, const stSwitch& s, bool againInEntry) {
  stSwitchSaves out;
  const std::string from = c.GetCurrentLocationName();
  c.GotoLocation(s.to, s.fade, 0.4f, s.direction);
  if (s.backToPlay) gApplication->requestedStateId = kStatePlay;
  for (int frame = 0; frame < 600; ++frame) {
    const int saves = c.saveCount;
    DemoFrame(DemoPlayerTest::kFrame);
    const int made = c.saveCount - saves;
    if (c.GetCurrentLocationName() != from) {
      out.inEntry = made;
      out.entered = PlayerRecord();
      break;
    }
    out.beforeEntry += made;
    if (made > 0 && out.aheadFrame < 0) {
      out.aheadFrame = frame;
      out.ahead = PlayerRecord();
      // The save made ahead is taken for another place's: the switch's own frame saves as
      // it does for a switch the save was not made for, and no frame saves ahead again (the
      // request's target has its save).
      if (againInEntry) c.savedAhead.left = nullptr;
    }
  }
  DemoPlayerTest::Settle();
  out.room = c.GetCurrentLocationName();
  return out;
}

// Each switch out of a place that saves is saved once, in a frame after its request and
// before the frame that shows the new room, which saves nothing; the save resumes at the new
// room, or at the place left when the main menu is next.
TEST_F(SwitchAutosaveTest, TheFrameThatShowsTheNewRoomSavesNothing) {
  for (const stSwitch& s : kWalk) {
    const stSwitchSaves saves = PlaySwitch(*controller, s, false);
    ASSERT_EQ(saves.room, s.to);
    EXPECT_EQ(saves.inEntry, 0) << "to " << s.to;
    EXPECT_EQ(saves.beforeEntry, s.resumesAt ? 1 : 0) << "to " << s.to;
    if (!s.resumesAt) continue;
    // A fade saves in the frame it goes dark (the 24th of 1/60 s ends 0.4 s), a slide in its
    // request's (its fade-out takes no time).
    EXPECT_EQ(saves.aheadFrame, s.direction == 0 && s.fade > 0 ? 23 : 0) << "to " << s.to;
    EXPECT_EQ(SavedLocation(), s.resumesAt) << "to " << s.to;
  }
}

// The save made ahead of each switch holds, section by section, what the switch's own frame
// writes when it saves again: the new room as current, the place left as it was left (in the
// state it was left in), the main menu hidden.
TEST_F(SwitchAutosaveTest, TheSaveMadeAheadHoldsWhatTheSwitchWouldSave) {
  for (const stSwitch& s : kWalk) {
    const stSwitchSaves saves = PlaySwitch(*controller, s, true);
    ASSERT_EQ(saves.room, s.to);
    if (!s.resumesAt) continue;
    ASSERT_EQ(saves.beforeEntry, 1) << "to " << s.to;
    ASSERT_EQ(saves.inEntry, 1) << "to " << s.to << ": the switch saved again";
    for (const auto& [key, value] : saves.entered) {
      const auto it = saves.ahead.find(key);
      EXPECT_EQ(it == saves.ahead.end() ? "(absent)" : it->second, value)
          << "to " << s.to << ", " << key;
    }
    for (const auto& [key, value] : saves.ahead)
      EXPECT_TRUE(saves.entered.count(key)) << "to " << s.to << ", " << key << " only ahead";
  }
}

// A switch called off after its save was made ahead (a request for the place on screen) leaves
// the save resuming at that place, not at the place never entered.
TEST_F(SwitchAutosaveTest, ASwitchCalledOffAfterItsSaveResumesWhereThePlayerStayed) {
  Enter("hall");
  Enter("study");
  ASSERT_EQ(Room(), "study");
  const int saves = controller->saveCount;
  controller->GotoLocation("garden", 0, 0.4f, 1);
  Frames(1);
  ASSERT_EQ(Room(), "study");
  ASSERT_EQ(controller->saveCount, saves + 1) << "a slide saves in its request's frame";
  ASSERT_EQ(SavedLocation(), "garden");
  controller->GotoLocation("study", 0, 0.4f, 1);
  Settle();
  EXPECT_EQ(Room(), "study");
  EXPECT_EQ(SavedLocation(), "study");
}

}  // namespace
