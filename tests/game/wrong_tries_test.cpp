// Every puzzle of the demo that a player can try wrongly says what went wrong: one wrong try in
// each, played as a player plays it (clicks on the null back-end) in a new game, and the
// banner shows the puzzle's own text from the string table.
//
// Puzzles with no wrong try have no row: every move of the heraldry, the tower top, the pipe
// bench, the ring of sockets, the stone flaps, the chains, the window and the mural is allowed
// and only brings the pieces nearer to or further from home.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "demo_player.h"
#include "game/game_controller.h"
#include "minigames/base/minigame_state.h"
#include "minigames/match3_collapse/match3_collapse.h"
#include "platform/framework/platform.h"
#include "platform/framework/string_table.h"
#include "puzzle_moves.h"
#include "scene/object.h"

namespace {

class WrongTriesTest : public DemoPlayerTest {
 public:
  static void SetUpTestSuite() { BeginSuite("ks_wrong_tries"); }
  static void TearDownTestSuite() { EndSuite(); }
};

using T = WrongTriesTest;
using PuzzleMoves::ClickObject;
using PuzzleMoves::Rest;

cMinigameState* Game() { return cMinigameState::GetCurrentMinigame(); }

// The dots yard's cell by its index (column * 9 + row of the field with its hidden border).
stPoint DotsCell(int index) {
  const int column = index / 9, row = index % 9;
  return {287 + 50 * column + 30, 110 + 52 * row - (column % 2 ? 26 : 0) + 26};
}

// The banner's text of a string id, as ShowMessage shows it.
std::string Text(const char* id) {
  return RO50::TPlatform::GetInstance()->GetStringTable()->GetString(id).std();
}

// Frames until the banner shows `text` (6 s at most); true when it did.
bool AwaitBanner(const std::string& text) {
  for (int i = 0; i < 360; ++i) {
    if (T::Banner() == text) return true;
    T::Frames(1);
  }
  return T::Banner() == text;
}

struct stWrongTry {
  const char* puzzle;
  const char* room;
  // What the player does wrong; it ends once the puzzle has answered.
  std::function<void()> wrong;
  // The string id of what the banner says.
  const char* says;
  // The way into the puzzle; null: the room entered straight.
  std::function<void()> enter = nullptr;
};

// The collapse board spent: the test settings leave it one move, and a group that is no star
// spends it without the goal.
void SpendCollapseBoard() {
  auto* game = dynamic_cast<cMinigameMatch3Collapse*>(Game());
  ASSERT_NE(game, nullptr) << "the collapse board";
  ASSERT_EQ(game->board.movesLeft, 1) << "the test settings' one move (collapse_one_move.xml)";
  cObject* tile = game->board.FindCollapsibleTile();
  ASSERT_NE(tile, nullptr) << "a group to collapse";
  T::Click(T::Centre(*tile));
}

const std::vector<stWrongTry>& Rows() {
  static const std::vector<stWrongTry> rows = {
      // II first: out of order.
      {"the hall's lockbox", "hall", [] { ClickObject("lockbox_btn_2"); }, "lockbox_wrong",
       [] {
         T::Enter("hall");
         ClickObject("lockbox");
         T::Settle();
       }},
      // A and B lie on each other's springs from the start.
      {"the springs", "spring_room", [] { ClickObject("spring_lever"); }, "springs_wrong"},
      {"the cellar's wires", "dark_cellar", [] { ClickObject("wire_red"); }, "cellar_wrong_wire"},
      {"the beam", "beam_room", [] { ClickObject("clicker_to_go"); }, "beam_tipped"},
      // 1, 2 and 3 on the shelves, then the crank.
      {"the weights", "dumbbells_room",
       [] {
         for (const char* shelf : {"1", "2", "3"}) {
           ClickObject(std::string("sinker_") + shelf);
           T::Frames(10);
           ClickObject(std::string("shelf_") + shelf);
           Rest();
         }
         ClickObject("crank");
       },
       "dumbbells_jam"},
      // East at once runs onto a rock.
      {"the ship", "ship_room",
       [] {
         ClickObject("E");
         T::Frames(10);
         ClickObject("travel_button");
       },
       "ship_crashed"},
      // The last case before any is turned: the ball stops where the pipes do not meet.
      {"the clock works", "clock_works", [] { ClickObject("case_3"); }, "clocks_blocked"},
      // Cells far from the prisoner's way, until it reaches the edge.
      {"the dots yard", "dots_yard",
       [] {
         for (int cell : {10, 16, 64, 70, 11, 15, 65, 69}) {
           if (T::Banner() == Text("dots_escaped")) return;
           T::Click(DotsCell(cell));
           for (int i = 0; i < 90 && T::Banner() != Text("dots_escaped"); ++i) T::Frames(1);
         }
       },
       "dots_escaped"},
      // Upper 1, 0, 1, 2 and lower 2, 1, 0, 1: every bar home, four notches down.
      {"the mills", "minigame_mills",
       [] {
         for (const char* wheel : {"u1", "u0", "u1", "u2", "l2", "l1", "l0", "l1"}) {
           ClickObject(wheel);
           Rest();
         }
       },
       "mills_wheels_turned"},
      // Blue up, green up, red round the bent path under blue: blue is walled in by green and
      // red, and is clicked.
      {"the stone paths", "stones_room",
       [] {
         const stPoint moves[][2] = {{{689, 395}, {689, 215}},
                                     {{512, 395}, {512, 215}},
                                     {{512, 575}, {689, 395}}};
         for (const auto& m : moves) {
           T::Click(m[0]);
           T::Frames(10);
           T::Click(m[1]);
           Rest();
         }
         T::Click({689, 215});
       },
       "stones_no_moves"},
      {"the attic's collapse board", "m3_collapse_board", SpendCollapseBoard, "m3_out_of_moves"},
      {"the clock room's collapse board", "m3_collapse_board", SpendCollapseBoard,
       "m3_out_of_moves",
       [] {
         T::Enter("clock_room");
         ClickObject("clock_tiles");
         T::Settle();
       }},
  };
  return rows;
}

void PlayRow(const stWrongTry& row) {
  T::NewGame();
  if (row.enter)
    row.enter();
  else
    T::Enter(row.room);
  ASSERT_EQ(T::Room(), row.room);
  cMinigameState* game = Game();
  ASSERT_NE(game, nullptr) << "the puzzle running";
  ASSERT_FALSE(game->complete) << "a new game's puzzle";
  const std::string says = Text(row.says);
  ASSERT_NE(says, RO50::TStringTable::kMissing) << row.says << " in the string table";
  ASSERT_NE(T::Banner(), says) << "the banner before the wrong try";
  row.wrong();
  EXPECT_TRUE(AwaitBanner(says)) << "the banner says '" << says << "', shows '" << T::Banner()
                                 << "'";
  EXPECT_TRUE(Game() && !Game()->complete) << "the wrong try solved nothing";
  Rest();
}

TEST_F(WrongTriesTest, EveryPuzzlesWrongTrySaysWhatWentWrong) {
  // KS_WRONG_TRY=<room> plays that room's rows alone, for a look at one puzzle.
  const char* only = std::getenv("KS_WRONG_TRY");
  int played = 0;
  for (const stWrongTry& row : Rows()) {
    if (only && row.room != std::string(only)) continue;
    ++played;
    SCOPED_TRACE(row.puzzle);
    PlayRow(row);
  }
  EXPECT_GT(played, 0) << "KS_WRONG_TRY names no room of the table: " << (only ? only : "");
}

}  // namespace
