// The dumbbells mini-game: the shelf table, the bookkeeping of where each sinker lies over
// scripted sequences, the crank's two outcomes and the saved records.
#include <cmath>
#include <string>

#include "app/property_bag.h"
#include "game/game_controller.h"
#include "game_state_test_kit.h"
#include "minigames/dumbbells/minigame_dumbbells.h"
#include "platform/framework/debug.h"
#include "scene/event.h"

namespace {

constexpr const char* kSinkerPicture = "../tests/fixtures/states/difficulty/marker_20x20.png";
constexpr const char* kSlotPicture = "../tests/fixtures/states/difficulty/bar_220x10.png";
const char* const kSinkers[] = {"sinker_4", "sinker_5", "sinker_8", "sinker_9", "sinker_x"};

// Shelves up where the mechanism keeps them, the parts, the cogwheels, hidden particles,
// sinkers (20 high) with their rack slots (220 wide) in a row at y 600.
std::string Room() {
  std::string xml =
      "<object name='dumbbells_room'><object name='game_scene'><event type='OnMessage'/>"
      "</object><object name='back'/>";
  const int shelfX[] = {529, 694, 872}, shelfY[] = {123, 122, 122};
  for (int k = 0; k < 3; ++k)
    xml += "<object name='shelf_" + std::to_string(k + 1) + "'><transform><position x='" +
           std::to_string(shelfX[k]) + "' y='" + std::to_string(shelfY[k]) +
           "'/></transform><event type='OnSuccess'/><event type='OnMessage'/></object>";
  for (const char* part : {"device_1", "device_2", "device_4_", "device_5"})
    xml += std::string("<object name='") + part + "'/>";
  for (int i = 1; i <= 7; ++i) xml += "<object name='cogwheel_" + std::to_string(i) + "'/>";
  for (int k = 1; k <= 3; ++k)
    xml += "<object name='shelf_" + std::to_string(k) + "_particle' visible='false'/>";
  int x = 100;
  for (const char* s : kSinkers) {
    const std::string name = s;
    xml += "<object name='" + name + "_sh' visible='false'><transform><position x='" +
           std::to_string(x) + "' y='600'/></transform><graphics source='" + kSlotPicture +
           "'/></object>";
    xml += "<object name='" + name + "'><graphics source='" + kSinkerPicture +
           "'/><event type='OnEnabled'/><event type='OnMessage'/><event type='OnDrop'/></object>";
    x += 150;
  }
  return xml + "</object>";
}

class MinigameDumbbellsTest : public GameStateTest {
 protected:
  void SetUp() override {
    GameStateTest::SetUp();
    StartGame("minigames/mechanisms.xml");
    SetLocation(Room());
    location->LoadResources();  // the pictures' sizes, the text
  }
  cMinigameDumbbells* Enter() {
    SwitchTo(kStateMinigameDumbbells);
    game = dynamic_cast<cMinigameDumbbells*>(gApplication->currentState);
    return game;
  }
  // A new run of the game on a new room.
  void Fresh() {
    gApplication->currentState = nullptr;
    gApplication->stateHistory.clear();
    controller->sceneHost.cursorObject = nullptr;
    UnregisterStates();
    RegisterStates();
    SetLocation(Room());
    location->LoadResources();  // the pictures' sizes, the text
    recorder.Clear();
  }
  cObject* Object(const std::string& name) { return location->FindChild(name, true); }
  // A script's call: the command with the named object of the room as its object.
  void Call(const std::string& command, const std::string& object = "") {
    gApplication->currentState->CallLocalCallback(command, enEventType(42),
                                                  object.empty() ? nullptr : Object(object),
                                                  nullptr);
  }
  // What the screen's scripts call to lay the held sinker on a shelf.
  void Lay(const std::string& shelf) {
    Call("PutSinker", shelf);
    Call("ShiftDown", shelf);
  }
  // Each sinker's places, "r" for none (its rack): c the cursor, 1..3 a shelf.
  std::string Places() const {
    std::string out;
    for (const char* s : kSinkers) {
      const cObject* sinker = location->FindChild(s, true);
      std::string where;
      if (game->cursorSinker == sinker) where += "c";
      for (int k = 0; k < 3; ++k)
        if (game->sinkerOnShelf[k] == sinker) where += std::to_string(k + 1);
      out += (out.empty() ? "" : " ") + std::string(s).substr(7) + ":" + (where.empty() ? "r" : where);
    }
    return out;
  }
  bool Flag(const std::string& name) { return controller->GetFlag(name); }

  cMinigameDumbbells* game = nullptr;
};

TEST_F(MinigameDumbbellsTest, WeightIsTheNamesLastDigit) {
  struct stCase { const char* name; int weight; };
  const stCase cases[] = {{"sinker_5", 5}, {"sinker_0", 0}, {"s9", 9},
                          {"sinker_x", 0}, {"sinker_", 0},  {"", 0}};
  for (const stCase& c : cases) EXPECT_EQ(cMinigameDumbbells::WeightOf(c.name), c.weight) << c.name;
}

// Down positions by weight: shelf 1 always at 170, shelves 2 and 3 by w * 28 / 9 and w * 50 / 9.
TEST_F(MinigameDumbbellsTest, ShelvesSinkByTheWeightOfTheLaidSinker) {
  struct stCase { const char* sinker; const char* shelf; float x, y; };
  const stCase cases[] = {
      {"sinker_9", "shelf_1", 529, 170},       {"sinker_4", "shelf_1", 529, 170},
      {"sinker_x", "shelf_1", 529, 170},       {"sinker_9", "shelf_2", 694, 150},
      {"sinker_8", "shelf_2", 694, 146.88889f}, {"sinker_x", "shelf_2", 694, 122},
      {"sinker_9", "shelf_3", 872, 172},       {"sinker_4", "shelf_3", 872, 144.22222f},
  };
  for (const stCase& c : cases) {
    Fresh();
    ASSERT_NE(Enter(), nullptr);
    Call("OnCursor", c.sinker);
    Lay(c.shelf);
    const float shelfUp = Object(c.shelf)->GetPosition().y;
    Frames(12, 0.1f);
    EXPECT_NEAR(Object(c.shelf)->GetPosition().x, c.x, 1e-3) << c.sinker << " " << c.shelf;
    EXPECT_NEAR(Object(c.shelf)->GetPosition().y, c.y, 1e-3) << c.sinker << " " << c.shelf;
    // Laid half its height (20) above the shelf, then carried down with it.
    EXPECT_NEAR(Object(c.sinker)->GetPosition().y, shelfUp - 10 + (c.y - shelfUp), 1e-3)
        << c.sinker << " " << c.shelf;
    EXPECT_FLOAT_EQ(Object(c.sinker)->GetPosition().x, c.x) << c.sinker << " " << c.shelf;
    EXPECT_EQ(recorder.Count(c.shelf, OnSuccess), 1u) << c.shelf;
    EXPECT_EQ(recorder.Count(c.shelf, OnMessage), 2u) << c.shelf;  // put_play, shift_down_play
  }
}

TEST_F(MinigameDumbbellsTest, TheMechanismFollowsShelfOneDownAndUp) {
  Enter();
  Call("OnCursor", "sinker_5");
  Lay("shelf_1");
  Frames(12, 0.1f);
  EXPECT_FLOAT_EQ(Object("device_4_")->GetRotation(), 15);
  EXPECT_FLOAT_EQ(Object("device_5")->GetRotation(), -28);
  EXPECT_FLOAT_EQ(Object("device_5")->GetPosition().x, 610);
  EXPECT_FLOAT_EQ(Object("device_1")->GetPosition().y, 308);
  EXPECT_FLOAT_EQ(Object("cogwheel_1")->GetPosition().y, 355);
  EXPECT_FLOAT_EQ(Object("device_2")->GetPosition().x, 610);
  Call("ShiftUp", "shelf_1");
  Frames(12, 0.1f);
  EXPECT_FLOAT_EQ(Object("shelf_1")->GetPosition().y, 123);
  EXPECT_FLOAT_EQ(Object("device_4_")->GetRotation(), 4);
  EXPECT_FLOAT_EQ(Object("device_5")->GetRotation(), 0);
  EXPECT_FLOAT_EQ(Object("device_5")->GetPosition().y, 329);
  EXPECT_FLOAT_EQ(Object("device_1")->GetPosition().y, 260);
  EXPECT_FLOAT_EQ(Object("cogwheel_1")->GetPosition().x, 572);
  // Shifting up changes no record.
  EXPECT_EQ(game->sinkerOnShelf[0], Object("sinker_5"));
}

TEST_F(MinigameDumbbellsTest, AnUnlockedShelfLeavesItsSinkerWhereItWasLaid) {
  Enter();
  Call("OnCursor", "sinker_9");
  Call("PutSinker", "shelf_2");
  EXPECT_FALSE(Flag("shelf_2_unlock"));
  controller->SetFlag("shelf_2_unlock", true);
  Call("ShiftDown", "shelf_2");
  Frames(12, 0.1f);
  EXPECT_FLOAT_EQ(Object("shelf_2")->GetPosition().y, 150);
  EXPECT_FLOAT_EQ(Object("sinker_9")->GetPosition().y, 112);
}

TEST_F(MinigameDumbbellsTest, RotateAllAndTheSceneTimerExactlyWhenAllShelvesHoldASinker) {
  Enter();
  const char* const order[][2] = {{"sinker_9", "shelf_2"}, {"sinker_4", "shelf_1"},
                                  {"sinker_4", "shelf_3"}, {"sinker_5", "shelf_1"}};
  const bool full[] = {false, false, false, true};
  for (int i = 0; i < 4; ++i) {
    Object("game_scene")->SetTimer(0, 0);
    Call("OnCursor", order[i][0]);
    Lay(order[i][1]);
    EXPECT_EQ(Flag("rotate_all"), full[i]) << i;
    EXPECT_FLOAT_EQ(Object("game_scene")->GetTimerDuration(), full[i] ? 1.2f : 0) << i;
    // The room hears that the shelves are loaded with the third shelf, not after the timer.
    EXPECT_EQ(recorder.Count("game_scene", OnMessage, "$shelves_loaded"), full[i] ? 1u : 0u)
        << i;
    recorder.Clear();
  }
  // Moving sinker 4 from shelf 1 to 3 left shelf 1 empty until sinker 5 came.
  EXPECT_EQ(Places(), "4:3 5:1 8:r 9:2 x:r");
  EXPECT_FALSE(game->solved);
}

TEST_F(MinigameDumbbellsTest, EverySinkerIsInOnePlaceOverTakesPutsSwapsAndReturns) {
  struct stStep { const char* command; const char* object; const char* places; };
  const stStep steps[] = {
      {"SwitchSinkerOnCursor", "sinker_5", "4:r 5:c 8:r 9:r x:r"},
      {"SwitchSinkerOnCursor", "sinker_8", "4:r 5:r 8:c 9:r x:r"},
      {"Lay", "shelf_1", "4:r 5:r 8:1 9:r x:r"},
      {"SwitchSinkerOnCursor", "sinker_5", "4:r 5:c 8:1 9:r x:r"},
      // A sinker on a shelf clicked with another held: the two change places.
      {"SwitchSinkerOnCursor", "sinker_8", "4:r 5:1 8:c 9:r x:r"},
      {"Lay", "shelf_2", "4:r 5:1 8:2 9:r x:r"},
      {"SwitchSinkerOnCursor", "sinker_9", "4:r 5:1 8:2 9:c x:r"},
      {"SwapSinkerOnShelf", "shelf_2", "4:r 5:1 8:c 9:2 x:r"},
      {"DownSinker", "", "4:r 5:1 8:r 9:2 x:r"},
      // Lifting a sinker: the shelf rises, the record stays until it is laid back or moved.
      {"SinkerOnShelf", "sinker_9", "4:r 5:1 8:r 9:2 x:r"},
      {"OnCursor", "sinker_9", "4:r 5:1 8:r 9:c2 x:r"},
      {"SinkerMatchesShelf", "sinker_9", "4:r 5:1 8:r 9:2 x:r"},
      {"SinkerOnShelf", "sinker_5", "4:r 5:1 8:r 9:2 x:r"},
      {"OnCursor", "sinker_5", "4:r 5:c1 8:r 9:2 x:r"},
      {"Lay", "shelf_3", "4:r 5:3 8:r 9:2 x:r"},
      {"SwitchSinkerOnCursor", "sinker_4", "4:c 5:3 8:r 9:2 x:r"},
      {"DownSinker", "", "4:r 5:3 8:r 9:2 x:r"},
      // Nothing held: the commands that need a sinker change nothing.
      {"DownSinker", "", "4:r 5:3 8:r 9:2 x:r"},
      {"Lay", "shelf_1", "4:r 5:3 8:r 9:2 x:r"},
      {"SwapSinkerOnShelf", "shelf_2", "4:r 5:3 8:r 9:2 x:r"},
      // Not a shelf, not a recorded sinker: nothing.
      {"SinkerOnShelf", "sinker_4", "4:r 5:3 8:r 9:2 x:r"},
      {"SinkerMatchesShelf", "sinker_x", "4:r 5:3 8:r 9:2 x:r"},
  };
  Enter();
  for (const stStep& s : steps) {
    if (std::string(s.command) == "Lay")
      Lay(s.object);
    else
      Call(s.command, s.object);
    EXPECT_EQ(Places(), s.places) << s.command << " " << s.object;
  }
  EXPECT_FALSE(game->solved);
  // A sinker returned to the rack stands centred on its slot, a third of its height above it;
  // its slot shows again.
  EXPECT_FLOAT_EQ(Object("sinker_4")->GetPosition().x, 100 + 110);
  EXPECT_NEAR(Object("sinker_4")->GetPosition().y, 600 - 20.0f / 3, 1e-4);
  EXPECT_TRUE(Object("sinker_4_sh")->IsVisible());
  EXPECT_TRUE(Object("sinker_4")->IsEnabled());
  // The flags of the steps above, as they stand at the end.
  EXPECT_TRUE(Flag("sinker_on_shelf"));
  EXPECT_TRUE(Flag("no_cursor"));
  EXPECT_TRUE(Flag("sinker_return"));
  EXPECT_FALSE(Flag("on_cursor"));
  EXPECT_TRUE(Flag("no_swap"));
  EXPECT_TRUE(Flag("shelf_1_unlock"));  // lifted, then laid on shelf 3
  EXPECT_FALSE(Flag("shelf_3_unlock"));
  EXPECT_EQ(recorder.Count("sinker_9", OnMessage), 1u);  // play_down_sinker
  // Laying sinker 9 back dropped what the controller's cursor held: sinker 8, from the swap.
  EXPECT_EQ(recorder.Count("sinker_8", OnDrop), 1u);
}

TEST_F(MinigameDumbbellsTest, TheCrankRunsOnlyForFiveEightFour) {
  struct stCase {
    const char* label;
    const char* fill[3];
    int win;
    float back;
    float turns[7];
    float seconds;
  };
  const stCase cases[] = {
      {"5 8 4", {"sinker_5", "sinker_8", "sinker_4"}, 1, 1.3f,
       {600, -420, 420, -560, 360, -300, 360}, 1.2f},
      {"8 5 4", {"sinker_8", "sinker_5", "sinker_4"}, 0, 1.0f, {40, -20, 20, -30, 20, -15, 20}, 0.3f},
      {"5 8 9", {"sinker_5", "sinker_8", "sinker_9"}, 0, 1.0f, {40, -20, 20, -30, 20, -15, 20}, 0.3f},
  };
  for (const stCase& c : cases) {
    Fresh();
    Enter();
    // Laid in another order than the shelves'.
    for (int k : {2, 0, 1}) {
      Call("OnCursor", c.fill[k]);
      Lay("shelf_" + std::to_string(k + 1));
    }
    EXPECT_EQ(game->solved, c.win == 1) << c.label;
    Call("CogwheelRotate");
    EXPECT_EQ(controller->GetIntVar("win"), c.win) << c.label;
    EXPECT_FLOAT_EQ(Object("back")->GetTimerDuration(), c.back) << c.label;
    // Half-way the wheels are half turned; at the end fully.
    Frames(1, c.seconds / 2);
    EXPECT_NEAR(Object("cogwheel_1")->GetRotation(), c.turns[0] / 2, 0.5) << c.label;
    Frames(1, c.seconds / 2 + 0.01f);
    for (int i = 0; i < 7; ++i)
      EXPECT_NEAR(Object("cogwheel_" + std::to_string(i + 1))->GetRotation(), c.turns[i], 1e-3)
          << c.label << " cogwheel " << i + 1;
    for (int k = 1; k <= 3; ++k)
      EXPECT_EQ(Object("shelf_" + std::to_string(k) + "_particle")->IsVisible(), c.win == 1)
          << c.label;
  }
}

// Skipped with a sinker held and a wrong one on a shelf, the mechanism shows the hand solve's
// picture: 5, 8 and 4 on their shelves, each shelf down by its weight, the rest in the rack,
// nothing held, the glow on. Every command then leaves it as it is.
TEST_F(MinigameDumbbellsTest, TheSkipLaysTheSolutionAndASolvedMechanismTakesNoMove) {
  Enter();
  Command("StartMinigame");
  Call("OnCursor", "sinker_9");
  Lay("shelf_1");
  Call("OnCursor", "sinker_8");
  Command("CompleteMinigame", "minigame_skip");
  EXPECT_EQ(Places(), "4:3 5:1 8:2 9:r x:r");
  EXPECT_EQ(game->cursorSinker, nullptr);
  const float shelfX[] = {529, 694, 872};
  const float downY[] = {170, 122 + 8 * 28.0f / 9, 122 + 4 * 50.0f / 9};
  const char* const on[] = {"sinker_5", "sinker_8", "sinker_4"};
  auto solvedPicture = [&](const char* when) {
    for (int k = 0; k < 3; ++k) {
      const std::string shelf = "shelf_" + std::to_string(k + 1);
      EXPECT_EQ(Object(shelf)->GetPosition(), RO50::TVec2(shelfX[k], downY[k])) << shelf << when;
      EXPECT_EQ(Object(on[k])->GetPosition(), RO50::TVec2(shelfX[k], downY[k] - 10))
          << on[k] << when;
      EXPECT_TRUE(Object(shelf + "_particle")->IsVisible()) << shelf << when;
      EXPECT_TRUE(Flag(shelf + "_full")) << shelf << when;
    }
    RO50::TVec2 rack;
    ASSERT_TRUE(game->HomePosition(Object("sinker_9"), rack));
    EXPECT_EQ(Object("sinker_9")->GetPosition(), rack) << "sinker 9 in its rack place" << when;
    EXPECT_EQ(Object("device_1")->GetPosition(), RO50::TVec2(510, 308)) << when;
  };
  solvedPicture("");
  for (const char* command : {"OnCursor", "SwitchSinkerOnCursor", "SinkerOnShelf",
                              "SinkerMatchesShelf", "DownSinker"})
    for (const char* sinker : {"sinker_5", "sinker_9"}) Call(command, sinker);
  for (const char* command : {"PutSinker", "ShiftDown", "ShiftUp", "SwapSinkerOnShelf"})
    for (const char* shelf : {"shelf_1", "shelf_2", "shelf_3"}) Call(command, shelf);
  Call("CogwheelRotate");
  Frames(30, 0.1f);
  EXPECT_EQ(Places(), "4:3 5:1 8:2 9:r x:r");
  EXPECT_FLOAT_EQ(Object("cogwheel_1")->GetRotation(), 0) << "the crank does not turn";
  solvedPicture(", after every command");
}

TEST_F(MinigameDumbbellsTest, ANotStartedGameSavesOnlyTheBaseKeys) {
  Enter();
  Call("OnCursor", "sinker_5");
  cPropertyBag idle;
  game->SaveState(idle);
  ASSERT_EQ(idle.GetCount(), 2);
  EXPECT_EQ(idle.GetKey(0), "complete");
  EXPECT_EQ(idle.GetKey(1), "started");

  Command("StartMinigame");
  Lay("shelf_2");
  Call("OnCursor", "sinker_9");
  cPropertyBag playing;
  game->SaveState(playing);
  std::string name;
  bool stored = false;
  EXPECT_TRUE(playing.GetBool("minigame_dumbbells_stored", stored) && stored);
  EXPECT_TRUE(playing.GetString("minigame_dumbbells.cursor_object", name));
  EXPECT_EQ(name, "sinker_9");
  EXPECT_TRUE(playing.GetString("minigame_dumbbells.sinker_on_shelf_2", name));
  EXPECT_EQ(name, "sinker_5");
  EXPECT_TRUE(playing.GetString("minigame_dumbbells.shelf_2", name));
  EXPECT_EQ(name, "shelf_2");
  // Fields that are not set are left out.
  EXPECT_FALSE(playing.GetString("minigame_dumbbells.shelf_1", name));
  EXPECT_EQ(playing.GetCount(), 2 + 1 + 3);
}

TEST_F(MinigameDumbbellsTest, ARestoredSinkerHeldOverItsShelfIsLaidBackDown) {
  cPropertyBag bag;
  bag.SetBool("minigame_dumbbells_stored", true);
  bag.SetString("minigame_dumbbells.cursor_object", "sinker_8");
  bag.SetString("minigame_dumbbells.sinker_on_shelf_2", "sinker_8");
  bag.SetString("minigame_dumbbells.sinker_on_shelf_3", "sinker_4");
  bag.SetString("minigame_dumbbells.shelf_2", "shelf_2");
  bag.SetString("minigame_dumbbells.shelf_3", "shelf_3");
  GetGameState(kStateMinigameDumbbells)->LoadState(bag);
  Enter();
  EXPECT_EQ(Places(), "4:3 5:r 8:2 9:r x:r");
  Frames(12, 0.1f);
  EXPECT_NEAR(Object("shelf_2")->GetPosition().y, 122 + 8 * 28.0f / 9, 1e-3);
}

// A save's names never outlive it: a later load without them, after a new game or not, holds
// no sinker.
TEST_F(MinigameDumbbellsTest, ALoadWithoutANameBringsBackNoStaleSinker) {
  for (bool newGame : {true, false}) {
    Fresh();
    cPropertyBag held;
    held.SetBool("minigame_dumbbells_stored", true);
    held.SetString("minigame_dumbbells.cursor_object", "sinker_9");
    held.SetString("minigame_dumbbells.sinker_on_shelf_1", "sinker_5");
    cPropertyBag without;
    without.SetBool("minigame_dumbbells_stored", true);
    without.SetString("minigame_dumbbells.sinker_on_shelf_3", "sinker_4");
    cGameState* state = GetGameState(kStateMinigameDumbbells);
    state->LoadState(held);
    if (newGame) state->Reset();
    state->LoadState(without);
    Enter();
    EXPECT_EQ(Places(), "4:3 5:r 8:r 9:r x:r") << newGame;
  }
}

// A damaged save (a shelf on the cursor, one sinker on two shelves, a shelf's record naming
// another object) starts the mechanism as set up, nothing held, with one debug line naming
// the section; a sound save loads.
TEST_F(MinigameDumbbellsTest, ADamagedSaveStartsTheMechanismAsSetUp) {
  const struct {
    const char* label;
    std::vector<std::pair<const char*, const char*>> names;  // key after the name, value
    const char* places;
    bool told;
  } cases[] = {
      {"sound", {{".sinker_on_shelf_3", "sinker_4"}, {".cursor_object", "sinker_9"}},
       "4:3 5:r 8:r 9:c x:r", false},
      {"a shelf on the cursor", {{".sinker_on_shelf_3", "sinker_4"}, {".cursor_object", "shelf_1"}},
       "4:r 5:r 8:r 9:r x:r", true},
      {"a sinker on two shelves",
       {{".sinker_on_shelf_1", "sinker_5"}, {".sinker_on_shelf_2", "sinker_5"}},
       "4:r 5:r 8:r 9:r x:r", true},
      {"a rack slot on a shelf", {{".sinker_on_shelf_2", "sinker_8_sh"}}, "4:r 5:r 8:r 9:r x:r",
       true},
      {"shelf 2's record names shelf 1",
       {{".sinker_on_shelf_2", "sinker_8"}, {".shelf_2", "shelf_1"}}, "4:r 5:r 8:r 9:r x:r", true},
  };
  for (const auto& c : cases) {
    Fresh();
    cPropertyBag bag;
    bag.SetSection("minigame_dumbbells");
    bag.SetBool("minigame_dumbbells_stored", true);
    for (const auto& [key, value] : c.names) bag.SetString(std::string("minigame_dumbbells") + key, value);
    RO50::pfTakeDbgCapture();
    GetGameState(kStateMinigameDumbbells)->LoadState(bag);
    const std::string dbg = RO50::pfTakeDbgCapture();
    Enter();
    EXPECT_EQ(Places(), c.places) << c.label;
    EXPECT_EQ(dbg.find("section 'minigame_dumbbells'") != std::string::npos, c.told)
        << c.label << ": " << dbg;
  }
}

}  // namespace
