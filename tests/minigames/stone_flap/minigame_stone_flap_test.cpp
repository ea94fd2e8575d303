// The stone-flap mini-game: the slide rule with its one push, the events after each click,
// the win, the pictures-only final layout, the reset and the chips read from the settings.
#include <string>

#include "app/property_bag.h"
#include "game_state_test_kit.h"
#include "minigames/stone_flap/minigame_stone_flap.h"

namespace {

// The events are declared so that the recorder can count them. The chips carry OnSuccess and
// OnFail, the room OnComplete and OnReset. No object is called "ghost", so the settings entry of
// that name finds nothing.
const char* const kFlapRoom =
    "<object name='flap_room'>"
    "  <event type='OnComplete'/><event type='OnReset'/>"
    "  <object name='s0'><event type='OnSuccess'/><event type='OnFail'/></object>"
    "  <object name='s1'><event type='OnSuccess'/><event type='OnFail'/></object>"
    "  <object name='fixed'><event type='OnSuccess'/><event type='OnFail'/></object>"
    "  <object name='s0_hole'/><object name='s1_hole'/>"
    "</object>";

class MinigameStoneFlapTest : public GameStateTest {
 protected:
  void SetUp() override {
    GameStateTest::SetUp();
    StartGame("minigames/pipes_chips_flap.xml");
    SetLocation(kFlapRoom);
  }
  // The cast gives null when the switch did not end in this state, so callers that go on to use
  // the result assert on it first.
  cMinigameStoneFlap* Enter() {
    SwitchTo(kStateMinigameStoneFlap);
    return dynamic_cast<cMinigameStoneFlap*>(gApplication->currentState);
  }
  cObject* Object(const std::string& name) { return location->FindChild(name, true); }
  // Calls the state's callback with the chip itself. No screen position is involved, so a click
  // reaches a chip even while its picture is elsewhere or still sliding.
  void Click(const std::string& chip) {
    gApplication->currentState->CallLocalCallback("ClickOnChip", enEventType(42), Object(chip),
                                                  nullptr);
  }
  // Lists the logical cells in the order of `chips`, for example "0,0 0,1 3,1". Cells change at
  // the click while pictures need frames to follow, so the tests check the two separately.
  static std::string Cells(const cMinigameStoneFlap& game) {
    std::string out;
    for (const stStoneFlapChip& c : game.chips)
      out += (out.empty() ? "" : " ") + std::to_string(c.currentX) + "," + std::to_string(c.currentY);
    return out;
  }
  // Both OnSuccess and OnFail of a chip.
  size_t Told(const std::string& chip) {
    return recorder.Count(chip, OnSuccess) + recorder.Count(chip, OnFail);
  }
};

TEST_F(MinigameStoneFlapTest, ChipsAndHolesAreLaidOutFromTheSettings) {
  // Empties the capture, so that the later search sees only what entering the state logged.
  RO50::pfTakeDbgCapture();
  cMinigameStoneFlap* game = Enter();
  ASSERT_NE(game, nullptr);
  EXPECT_STREQ(game->GetName(), "minigame_stone_flap");
  ASSERT_EQ(game->chips.size(), 3u);  // the ghost is left out
  EXPECT_NE(RO50::pfTakeDbgCapture().find("chip 'ghost' not found"), std::string::npos);
  EXPECT_EQ(Cells(*game), "0,0 0,1 3,1");
  // Columns are 64 apart starting at x 100: column 0 is 100, column 1 is 164 and column 2 is 228.
  EXPECT_FLOAT_EQ(Object("s1")->GetPosition().x, 100);
  EXPECT_FLOAT_EQ(Object("s1")->GetPosition().y, 114);
  // A hole marks its chip's final cell, not its start: s1 ends in column 2 (100 + 2 * 64 = 228),
  // s0 in column 1 (164).
  EXPECT_FLOAT_EQ(Object("s1_hole")->GetPosition().x, 228);
  EXPECT_FLOAT_EQ(Object("s0_hole")->GetPosition().x, 164);
  // Direction 4 never moves.
  EXPECT_EQ(game->chips[2].dx, 0);
  EXPECT_EQ(game->chips[2].dy, 0);
}

TEST_F(MinigameStoneFlapTest, DirectionsOutsideTheTableStandStill) {
  struct stCase { int direction, dx, dy; };
  const stCase cases[] = {{0, 1, 0}, {1, 0, -1}, {2, -1, 0}, {3, 0, 1},
                          {4, 0, 0}, {-1, 0, 0}, {1000, 0, 0}};
  for (const stCase& c : cases) {
    // Starting from 7 shows that a direction outside the table writes zeros instead of leaving the
    // outputs untouched.
    int dx = 7, dy = 7;
    cMinigameStoneFlap::DirectionOf(c.direction, dx, dy);
    EXPECT_EQ(dx, c.dx) << c.direction;
    EXPECT_EQ(dy, c.dy) << c.direction;
  }
}

// On the 4 x 2 grid, chip 0 asks to slide; "after" lists every chip's cell afterwards.
TEST_F(MinigameStoneFlapTest, TrySlidePushesAtMostOneChipThePushersWay) {
  // `direction` is a number for DirectionOf, which turns it into the step dx, dy; y grows
  // downwards, so direction 1 points up.
  struct stChip { int x, y, direction; };
  struct stCase {
    const char* label;
    std::vector<stChip> chips;
    bool slides;
    const char* after;
  };
  // A push moves only the pushed chip; the pusher keeps its cell and the call still returns true.
  // With chips on (0,1) and (1,1), chip 0 facing right sends chip 1 to (2,1), although chip 1
  // itself faces up. If the cell behind the pushed chip is taken or off the grid, nothing moves.
  const stCase cases[] = {
      {"free cell", {{0, 0, 0}}, true, "0,0"},
      {"off the grid", {{3, 0, 0}}, false, "3,0"},
      {"off the top", {{1, 0, 1}}, false, "1,0"},
      {"one chip pushed", {{0, 0, 0}, {1, 0, 0}}, true, "0,0 2,0"},
      {"a pushed chip goes the pusher's way", {{0, 1, 0}, {1, 1, 1}}, true, "0,1 2,1"},
      {"pushed chip against the border", {{2, 0, 0}, {3, 0, 2}}, false, "2,0 3,0"},
      {"two in a row", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, false, "0,0 1,0 2,0"},
      {"direction 4", {{1, 1, 4}}, false, "1,1"},
      {"direction -1", {{1, 1, -1}}, false, "1,1"},
  };
  cMinigameStoneFlap* game = Enter();
  ASSERT_NE(game, nullptr);
  // Chip i of a case borrows object i, so a case can hold three chips at most.
  cObject* objects[] = {Object("s0"), Object("s1"), Object("fixed")};
  for (const stCase& c : cases) {
    // Entering supplies the grid; the chips from the settings are replaced by those of the case.
    game->chips.clear();
    for (size_t i = 0; i < c.chips.size(); ++i) {
      stStoneFlapChip chip;
      chip.object = objects[i];
      chip.currentX = c.chips[i].x;
      chip.currentY = c.chips[i].y;
      cMinigameStoneFlap::DirectionOf(c.chips[i].direction, chip.dx, chip.dy);
      game->chips.push_back(chip);
    }
    EXPECT_EQ(game->TrySlide(0), c.slides) << c.label;
    EXPECT_EQ(Cells(*game), c.after) << c.label;
  }
}

TEST_F(MinigameStoneFlapTest, EveryChipHearsTheRuleAfterEachSlideAndTheLastWins) {
  cMinigameStoneFlap* game = Enter();
  Command("StartMinigame");
  Click("fixed");  // cannot move: no slide, nothing told
  Click("flap_room");  // no chip
  // An empty name counts the event for all objects.
  EXPECT_EQ(recorder.Count("", OnSuccess) + recorder.Count("", OnFail), 0u);
  Click("s0");
  EXPECT_EQ(Cells(*game), "1,0 0,1 3,1");
  // s0 has reached its final cell (1,0) and `fixed` started on its own, so both hear OnSuccess; s1
  // is still on (0,1) and hears OnFail.
  EXPECT_EQ(recorder.Count("s0", OnSuccess), 1u);
  EXPECT_EQ(recorder.Count("s1", OnFail), 1u);
  EXPECT_EQ(recorder.Count("fixed", OnSuccess), 1u);
  Click("s1");
  // s1 is on (1,1), one cell short of (2,1).
  EXPECT_FALSE(game->complete);
  Click("s1");
  EXPECT_EQ(Cells(*game), "1,0 2,1 3,1");
  // Three slides with one event per chip each make 3; the two refused clicks add nothing.
  for (const char* chip : {"s0", "s1", "fixed"}) EXPECT_EQ(Told(chip), 3u) << chip;
  EXPECT_TRUE(game->complete);
  EXPECT_TRUE(controller->GetFlag("minigame_stone_flap_complete"));
  EXPECT_EQ(recorder.Count("flap_room", OnComplete, "$minigame_stone_flap"), 1u);
  // Slides take `speed`: halfway from where the picture stood to the new cell.
  location->Update(0.1f);
  // No frame ran between the two clicks on s1, so its picture sets out from 100 towards 228, and
  // halfway is 164.
  EXPECT_FLOAT_EQ(Object("s1")->GetPosition().x, 164);
  location->Update(0.1f);
  EXPECT_FLOAT_EQ(Object("s1")->GetPosition().x, 228);
}

TEST_F(MinigameStoneFlapTest, TheFinalLayoutMovesThePicturesOnly) {
  cMinigameStoneFlap* game = Enter();
  Command("StartMinigame");
  game->CallLocalCallback("SetChipsToFinalPositions", enEventType(42), nullptr, nullptr);
  // No update has run yet: the pictures jump to the final layout instead of sliding.
  EXPECT_FLOAT_EQ(Object("s1")->GetPosition().x, 228);
  EXPECT_EQ(Cells(*game), "0,0 0,1 3,1");
  EXPECT_FALSE(game->complete);
  Click("s1");  // from its cell (0, 1), not from the picture
  EXPECT_EQ(Cells(*game), "0,0 1,1 3,1");
  location->Update(0.5f);
  EXPECT_FLOAT_EQ(Object("s1")->GetPosition().x, 164);
}

// Solved by hand, skipped, or read back solved (the cells are not saved): every chip stands
// on its final cell, in the cells the game plays with as in the picture, and no click slides
// or pushes one (s0 could still slide right from its final cell) or tells the chips anything.
TEST_F(MinigameStoneFlapTest, ASolvedBoardHoldsEveryChipOnItsFinalCell) {
  for (const std::string way : {"by hand", "skipped", "read back"}) {
    // The fixture is already set up when the body starts, so tearing down first keeps the calls
    // paired and gives each way a fresh game.
    TearDown();
    SetUp();
    cMinigameStoneFlap* game = nullptr;
    if (way == "read back") {
      cPropertyBag bag;
      const uint8_t yes = 1;
      bag.SetBlob(1, "complete", &yes);
      // The flag must be loaded before the state is entered, because the board is laid out on
      // entry.
      GetGameState(kStateMinigameStoneFlap)->LoadState(bag);
      game = Enter();
    } else {
      game = Enter();
      Command("StartMinigame");
      if (way == "by hand")
        for (const char* chip : {"s0", "s1", "s1"}) Click(chip);
      else
        Command("CompleteMinigame", "minigame_skip");
    }
    ASSERT_NE(game, nullptr) << way;
    ASSERT_TRUE(game->complete) << way;
    location->Update(0.5f);
    EXPECT_EQ(Cells(*game), "1,0 2,1 3,1") << way;
    // Drops the events of the solving slides, so that the zero counts below cover only the clicks
    // that follow.
    recorder.Clear();
    for (const char* chip : {"s0", "s1", "fixed", "s0"}) Click(chip);
    location->Update(0.5f);
    EXPECT_EQ(Cells(*game), "1,0 2,1 3,1") << way;
    EXPECT_FLOAT_EQ(Object("s0")->GetPosition().x, 164) << way;
    EXPECT_FLOAT_EQ(Object("s1")->GetPosition().x, 228) << way;
    for (const char* chip : {"s0", "s1", "fixed"}) EXPECT_EQ(Told(chip), 0u) << way << " " << chip;
  }
}

TEST_F(MinigameStoneFlapTest, AResetTakesTheChipsBackToTheirStart) {
  cMinigameStoneFlap* game = Enter();
  Command("StartMinigame");
  Click("s0");
  Click("s1");
  Command("ResetMinigame");
  // The clicks had taken s0 to (1,0) and s1 to (1,1); both cells must return to the start.
  EXPECT_EQ(Cells(*game), "0,0 0,1 3,1");
  EXPECT_FLOAT_EQ(Object("s0")->GetPosition().x, 100);
  EXPECT_EQ(recorder.Count("flap_room", OnReset), 1u);
}

}  // namespace
