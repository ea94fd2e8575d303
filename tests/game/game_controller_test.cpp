/*
 * Checks the game controller's named flags and integer variables, its random flags, its scene host
 * and the death of its location trees. Most tests write through the controller by name and read
 * back both the value and whether the entry exists, since an absent name reads as false or 0 just
 * like a stored one. The fixture makes a new controller for each test and registers it in the
 * shared gApplication, whose random generator it seeds again. Order matters in the last test,
 * which destroys the controller while gApplication still points to it.
 */
#include "game/game_controller.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "app/application.h"
#include "game/hint_teleport_window.h"
#include "scene/scene_services.h"
#include "xml/xml_helpers.h"

namespace {

// Holds the controller in a unique_ptr so that a test can destroy or replace it midway; such a
// test must keep gApplication->gameController in step itself.
class GameControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    controller = std::make_unique<cGameController>();
    gApplication->gameController = controller.get();
    // A fixed seed makes draws from the shared generator the same on every run, whatever an
    // earlier test drew from it.
    gApplication->random.Seed(11);
  }
  // Also runs after tests that have already destroyed their controller: resetting an empty
  // unique_ptr does nothing.
  void TearDown() override {
    gApplication->gameController = nullptr;
    controller.reset();
  }
  std::unique_ptr<cGameController> controller;
};

TEST_F(GameControllerTest, FlagsAndAbsentNames) {
  EXPECT_FALSE(controller->GetFlag("never_set"));
  // Starts as true so that the false checked below must have been written by FindIntVar.
  bool found = true;
  EXPECT_EQ(controller->FindIntVar("never_set", found), 0);
  EXPECT_FALSE(found);
  EXPECT_EQ(controller->GetIntVar("never_set"), 0);
  controller->ModifyIntVar("zero", 0, kVarSet);
  EXPECT_EQ(controller->FindIntVar("zero", found), 0);
  EXPECT_TRUE(found) << "an existing 0 is found";

  const size_t before = controller->GetFlags().size();
  controller->SetFlag("", true);
  controller->ModifyIntVar("", 5, kVarSet);
  EXPECT_EQ(controller->GetFlags().size(), before) << "an empty name creates nothing";
  EXPECT_EQ(controller->GetFlags().count(""), 0u);
  EXPECT_EQ(controller->GetIntVars().count(""), 0u);

  controller->SetFlag("door_open", true);
  EXPECT_TRUE(controller->GetFlag("door_open"));
  EXPECT_FALSE(controller->GetFlag("Door_open")) << "names are case-sensitive";
  controller->SetFlag("door_open", false);
  EXPECT_FALSE(controller->GetFlag("door_open"));
}

TEST_F(GameControllerTest, CreatedWithThePlatformFlagsFalse) {
  for (const char* name : {"$demo_version", "$survey_version", "$mac_os_x"}) {
    // The entry is checked before the value, because GetFlag alone would also give false for a
    // name that was never created.
    ASSERT_EQ(controller->GetFlags().count(name), 1u) << name;
    EXPECT_FALSE(controller->GetFlag(name)) << name;
  }
}

// One row of the operation table: start is stored first when exists is true and is ignored
// otherwise, then operation is applied with operand, and the variable must end as result.
struct stModifyCase {
  const char* label;
  bool exists;
  int32_t start;
  int operation;
  int32_t operand;
  int32_t result;
};

// An absent name counts as 0 before the operation, so subtracting 5 gives -5, and subtracting
// INT32_MIN wraps back to INT32_MIN. Results keep the low 32 bits: 65536 * 65536 is 2^32, which
// leaves 0. Division and remainder change the value only for a positive operand.
TEST_F(GameControllerTest, ModifyIntVar) {
  const stModifyCase cases[] = {
      {"set", true, 4, kVarSet, -9, -9},
      {"add", true, 4, kVarAdd, 3, 7},
      {"subtract", true, 4, kVarSubtract, 10, -6},
      {"multiply", true, -4, kVarMultiply, 3, -12},
      {"divide truncates toward zero", true, -7, kVarDivide, 2, -3},
      {"remainder takes the sign of x", true, -7, kVarRemainder, 2, -1},
      {"divide by 0 leaves it", true, 9, kVarDivide, 0, 9},
      {"divide by a negative leaves it", true, 9, kVarDivide, -3, 9},
      {"remainder by 0 leaves it", true, 9, kVarRemainder, 0, 9},
      {"remainder by a negative leaves it", true, 9, kVarRemainder, -2, 9},
      {"random by 0 leaves it", true, 9, kVarRandom, 0, 9},
      {"unknown operation leaves it", true, 9, 7, 5, 9},
      {"add wraps around", true, INT32_MAX, kVarAdd, 1, INT32_MIN},
      {"subtract wraps around", true, INT32_MIN, kVarSubtract, 1, INT32_MAX},
      {"multiply wraps around", true, 65536, kVarMultiply, 65536, 0},
      {"multiply wraps to negative", true, INT32_MAX, kVarMultiply, 2, -2},
      {"divide INT_MIN", true, INT32_MIN, kVarDivide, 1, INT32_MIN},
      // Absent names.
      {"absent set", false, 0, kVarSet, 5, 5},
      {"absent add", false, 0, kVarAdd, 5, 5},
      {"absent subtract", false, 0, kVarSubtract, 5, -5},
      {"absent subtract INT_MIN", false, 0, kVarSubtract, INT32_MIN, INT32_MIN},
      {"absent multiply", false, 0, kVarMultiply, 5, 0},
      {"absent divide", false, 0, kVarDivide, 5, 0},
      {"absent remainder", false, 0, kVarRemainder, 5, 0},
      {"absent unknown operation", false, 0, 9, 5, 0},
      {"absent random by 0", false, 0, kVarRandom, 0, 0},
  };
  for (const stModifyCase& c : cases) {
    // A new controller for each row, so that "v" is truly absent in the rows that need it and no
    // result carries over.
    cGameController fresh;
    if (c.exists) fresh.ModifyIntVar("v", c.start, kVarSet);
    fresh.ModifyIntVar("v", c.operand, c.operation);
    bool found = false;
    EXPECT_EQ(fresh.FindIntVar("v", found), c.result) << c.label;
    // Holds for the absent rows too: even an unknown operation or a random by 0 leaves an entry of
    // 0 behind.
    EXPECT_TRUE(found) << c.label;
  }
}

TEST_F(GameControllerTest, RandomDrawsFromTheApplicationGenerator) {
  gApplication->random.Seed(5);
  // A second generator with the same seed foretells the draws: each random operation must take
  // exactly one Rand32 from the shared generator, or r2 would not match the second call.
  RO50::TRandom same(5);
  const uint32_t r1 = same.Rand32();
  const uint32_t r2 = same.Rand32();
  controller->ModifyIntVar("dice", 6, kVarRandom);  // absent: created with a draw
  EXPECT_EQ(controller->GetIntVar("dice"), int32_t(r1 % 6u));
  // The operand is taken as unsigned: -1 is 4294967295.
  controller->ModifyIntVar("dice", -1, kVarRandom);
  EXPECT_EQ(controller->GetIntVar("dice"), int32_t(r2 % 4294967295u));
  for (int i = 0; i < 50; ++i) {
    controller->ModifyIntVar("dice", 6, kVarRandom);
    const int v = controller->GetIntVar("dice");
    ASSERT_TRUE(v >= 0 && v < 6) << v;
  }
}

// A reset writes false or 0 into the entries whose names do not start with a dollar sign, rather
// than erasing them, so FindIntVar still reports "coins" as found.
TEST_F(GameControllerTest, ResetsSpareDollarNamesAndKeepEntries) {
  controller->SetFlag("$tutorial_restored", true);
  controller->SetFlag("met_keeper", true);
  controller->ModifyIntVar("$visits", 3, kVarSet);
  controller->ModifyIntVar("coins", 12, kVarSet);
  controller->ResetFlags();
  controller->ResetIntVars();
  EXPECT_TRUE(controller->GetFlag("$tutorial_restored"));
  EXPECT_FALSE(controller->GetFlag("met_keeper"));
  EXPECT_EQ(controller->GetFlags().count("met_keeper"), 1u) << "the entry stays";
  EXPECT_EQ(controller->GetIntVar("$visits"), 3);
  EXPECT_EQ(controller->GetIntVar("coins"), 0);
  bool found = false;
  controller->FindIntVar("coins", found);
  EXPECT_TRUE(found);
}

// While secondMapsInUse is true, reads and writes by name go to a second pair of maps, and neither
// pair shows the other's entries.
TEST_F(GameControllerTest, SecondMapsBehindTheSwitch) {
  controller->SetFlag("story", true);
  controller->ModifyIntVar("count", 2, kVarSet);
  controller->secondMapsInUse = true;
  EXPECT_FALSE(controller->GetFlag("story"));
  EXPECT_EQ(controller->GetIntVar("count"), 0);
  controller->SetFlag("bonus", true);
  // "count" is absent in the second pair, so 0 + 5 gives 5; had the main pair's 2 leaked through,
  // the result would be 7.
  controller->ModifyIntVar("count", 5, kVarAdd);
  EXPECT_EQ(controller->GetIntVar("count"), 5);
  // Resets always work on the main maps.
  controller->ResetFlags();
  EXPECT_TRUE(controller->GetFlag("bonus"));
  controller->secondMapsInUse = false;
  EXPECT_FALSE(controller->GetFlag("story"));
  EXPECT_FALSE(controller->GetFlag("bonus"));
  // Still 2, since only ResetFlags was called and the add of 5 went to the second pair.
  EXPECT_EQ(controller->GetIntVar("count"), 2);
  // Emptied, the second pair forgets its entries and the main pair keeps its own.
  controller->ClearSecondMaps();
  controller->secondMapsInUse = true;
  EXPECT_FALSE(controller->GetFlag("bonus"));
  EXPECT_FALSE(controller->HasFlag("bonus"));
  bool found = true;
  controller->FindIntVar("count", found);
  EXPECT_FALSE(found);
  controller->secondMapsInUse = false;
  // The reset made "story" false but kept its entry, which HasFlag tells apart from a missing one.
  EXPECT_TRUE(controller->HasFlag("story"));
  EXPECT_EQ(controller->GetIntVar("count"), 2);
}

TEST_F(GameControllerTest, ExactlyOneRandomFlagEachFrame) {
  const char* names[] = {"$random_flag_00", "$random_flag_01", "$random_flag_02",
                         "$random_flag_03"};
  int seen[4] = {0, 0, 0, 0};
  for (int frame = 0; frame < 200; ++frame) {
    controller->UpdateRandomFlags();
    // All four flags are counted in each frame, so one left true from the frame before would make
    // the count 2 and fail.
    int set = 0;
    for (int i = 0; i < 4; ++i)
      if (controller->GetFlag(names[i])) {
        ++set;
        ++seen[i];
      }
    ASSERT_EQ(set, 1) << "frame " << frame;
  }
  for (int i = 0; i < 4; ++i) EXPECT_GT(seen[i], 0) << names[i] << " never drawn";
}

// A bare file name gets the location folder in front and is lower-cased; a name that already has a
// slash of either kind is only lower-cased.
TEST_F(GameControllerTest, InstallsItsSceneHostWhileItLives) {
  EXPECT_EQ(&SceneHost(), &controller->sceneHost);
  controller->sceneHost.locationFolder = "locations/cellar/";
  struct stCase {
    const char* path;
    const char* resolved;
  };
  const stCase cases[] = {
      {"Door.XML", "locations/cellar/door.xml"},
      {"gui/Door.xml", "gui/door.xml"},
      {"gui\\Door.xml", "gui\\door.xml"},
  };
  for (const stCase& c : cases) {
    std::string path = c.path;
    controller->ResolveLocationPath(path);
    EXPECT_EQ(path, c.resolved) << c.path;
  }
  controller->sceneHost.locationFolder.clear();
  std::string path = "Door.XML";
  controller->ResolveLocationPath(path);
  EXPECT_EQ(path, "Door.XML") << "without a location folder the name stays as it is";
  // Destroyed inside the test to see SceneHost() fall back to the plain host.
  controller.reset();
  gApplication->gameController = nullptr;
  EXPECT_EQ(&SceneHost(), &PlainSceneHost());
}

// The program may end while a replay runs: the play-through's room the replay keeps aside dies
// with the controller, as every other location tree does, while the controller still hears of
// its objects' deaths, so that nothing that outlives the controller (the hint's window record)
// is left pointing into it.
TEST_F(GameControllerTest, ARoomKeptAsideForAReplayDiesWithTheController) {
  for (const bool inReplay : {false, true}) {
    // The first pass replaces the controller made by SetUp, the second fills the pointer emptied
    // at the end of the first; either way gApplication must be given the new address.
    controller = std::make_unique<cGameController>();
    gApplication->gameController = controller.get();
    cLocationInfo& info = controller->locations["cellar"];
    info.configuredGameState = kStatePlay;
    stXmlDocument doc;
    XmlParseDocument(doc, R"(<object name="cellar"><object name="barrel"/></object>)");
    info.root = std::make_unique<cObject>();
    info.root->LoadFromXml(&doc, doc.document->RootElement());
    XmlReleaseDocument(doc);
    stHintTeleportWindow& window = stHintTeleportWindow::Instance();
    // The window record is a single shared instance holding a plain pointer into the tree, so it
    // can show whether the barrel's death was reported.
    window.target = info.root->FindChild("barrel", false);
    ASSERT_NE(window.target, nullptr);
    if (inReplay) {
      controller->BeginReplays(kStateMGCollector, "mg_collector");
      // Moves the tree out of the locations map, so destroying that map's entries alone would no
      // longer reach it.
      ASSERT_TRUE(controller->TakeRoomForReplay("cellar"));
      ASSERT_EQ(controller->locations["cellar"].root, nullptr) << "the tree is kept aside";
    }
    // As the program ends: the application forgets the controller once it is gone.
    controller.reset();
    gApplication->gameController = nullptr;
    EXPECT_EQ(window.target, nullptr) << (inReplay ? "kept for a replay" : "the room's own");
    // The record outlives the test, so a pointer left by a failed check must not reach the next
    // pass or another test.
    window.target = nullptr;
  }
}

}  // namespace
