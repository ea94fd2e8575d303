// Every key a save writes in the middle of a puzzle is one the load judges: in every puzzle
// room of a new game, saves made while the player's moves run (the pieces where the moves
// left them, a piece in hand, a board on its way), and once more after the last move, each
// judged as it is written by the layout its writer describes (cProfiles::CheckWrites). A
// release game leaves that check off, and the play-through of the saved-sections suite makes
// no moves: a key written only mid-play is judged here.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/cursors.h"
#include "app/profiles.h"
#include "demo_player.h"
#include "game/game_controller.h"
#include "minigames/base/minigame_state.h"
#include "minigames/match3_collapse/match3_collapse.h"
#include "puzzle_moves.h"
#include "scene/object.h"

namespace {

// The drawn cursor's input that counts the player's moves (a press, or the pointer moved) as
// the frames see them, and has the game save right after the frame that saw the move counted
// in kSaveAt, each once a row: a save in the middle of the puzzle's own moves, wherever they
// have got to.
class cSavingInput : public cDrawnCursorInput {
 public:
  static constexpr int kSaveAt[] = {2, 8, 32};

  void Update(float dt) override {
    cDrawnCursorInput::Update(dt);
    if (!counting) return;
    const bool pressed = rawButtons[kLeft] && !m_wasDown;
    m_wasDown = rawButtons[kLeft] != 0;
    if (!pressed && pointer.x == m_last.x && pointer.y == m_last.y) return;
    m_last = pointer;
    ++moves;
    for (int at : kSaveAt)
      if (moves == at && gApplication->gameController) {
        gApplication->gameController->SaveGame();
        ++saves;
      }
  }
  // Counting from here, saves from the first move on.
  void Begin() {
    counting = true;
    moves = saves = 0;
    m_last = pointer;
    m_wasDown = rawButtons[kLeft] != 0;
  }

  bool counting = false;
  int moves = 0;
  int saves = 0;

 private:
  stIntPoint m_last;
  bool m_wasDown = false;
};

class SavesMidPlayTest : public DemoPlayerTest {
 public:
  static void SetUpTestSuite() {
    BeginSuite("ks_saves_mid_play");
    // The counting input in place of the suite's, its cursors read as the loading read them.
    gApplication->inputManager = std::make_unique<cSavingInput>();
    gApplication->inputManager->LoadCursors("gui/cursors/cursors.xml");
    gApplication->profiles.CheckWrites(true);
  }
  static void TearDownTestSuite() {
    gApplication->profiles.CheckWrites(false);
    EndSuite();
  }
  static cSavingInput& Saving() { return static_cast<cSavingInput&>(Input()); }
};
using T = SavesMidPlayTest;

cMinigameState* Game() { return cMinigameState::GetCurrentMinigame(); }

// The collapse board's moves: groups collapsed, each chosen as the board stands.
void CollapseSome() {
  auto* game = dynamic_cast<cMinigameMatch3Collapse*>(Game());
  ASSERT_NE(game, nullptr) << "the collapse board";
  for (int move = 0; move < 4 && !game->complete; ++move) {
    cObject* tile = game->board.FindCollapsibleTile();
    ASSERT_NE(tile, nullptr) << "a group to collapse at move " << move;
    T::Click(T::Centre(*tile));
    PuzzleMoves::Rest();
  }
}

// The room's moves, entered from the gallery as a player comes: up to its last piece in hand where a piece going home finishes it (the
// save then takes the piece home), else its whole solve by hand (the saves fall among its
// moves), else the collapse board's groups.
PuzzleMoves::tSolve MovesOf(const std::string& room) {
  if (PuzzleMoves::tSolve nearly = PuzzleMoves::NearlySolvedOf(room)) return nearly;
  if (PuzzleMoves::tSolve solve = PuzzleMoves::SolveOf(room)) return solve;
  if (room == "m3_collapse_board") return CollapseSome;
  return nullptr;
}

// The suite's wait for a room to settle gives up on one that never does, and fails the test
// saying what it waited for, not silently: a row played on from there would judge nothing.
TEST_F(SavesMidPlayTest, SettleFailsSayingWhatItWaitedFor) {
  T::Enter("gallery");
  ASSERT_EQ(T::Room(), "gallery");
  T::controller->SetInputAllowed(false);
  EXPECT_NONFATAL_FAILURE(T::Settle(std::chrono::milliseconds(0)),
                          "the room 'gallery' did not settle within 900 frames and 0 ms: "
                          "input locked in state 'play'");
  T::controller->SetInputAllowed(true);
  T::Settle();
}

TEST_F(SavesMidPlayTest, EveryKeyAPuzzleSavesMidPlayIsOneTheLoadJudges) {
  cProfiles& profiles = gApplication->profiles;
  profiles.TakeWriteFaults();
  // KS_SAVES_ROOM=<room> plays that room's row alone, for a look at one room.
  const char* only = std::getenv("KS_SAVES_ROOM");
  int played = 0;
  for (const std::string& room : PuzzleMoves::PuzzleRooms()) {
    if (only && std::string(only) != room) continue;
    ++played;
    SCOPED_TRACE(room);
    const PuzzleMoves::tSolve moves = MovesOf(room);
    ASSERT_TRUE(moves) << room << " has no moves to play: the row is not played";
    T::NewGame();
    T::EnterFromGallery(room);
    ASSERT_EQ(T::Room(), room);
    cMinigameState* game = Game();
    ASSERT_NE(game, nullptr) << "the puzzle of " << room;
    // As a player waits for the puzzle to come in and start before the first move.
    for (int i = 0; i < 600 && !(game->active && game->started); ++i) T::Frames(1);
    T::Frames(30);
    ASSERT_FALSE(game->complete) << "a new game's puzzle";
    T::Saving().Begin();
    moves();
    T::Saving().counting = false;
    EXPECT_GE(T::Saving().saves, 1) << "no save among " << T::Saving().moves
                                    << " moves: the row saved nothing mid-play";
    // Where the moves left the room (a piece in hand, the solved picture, the way out).
    T::controller->SaveGame();
    EXPECT_EQ(profiles.TakeWriteFaults(), std::vector<std::string>{})
        << "saved after " << T::Saving().moves << " moves";
    T::Settle();
  }
  EXPECT_GT(played, 0) << "KS_SAVES_ROOM names no room of the table: " << only;
}

}  // namespace
