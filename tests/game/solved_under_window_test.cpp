// A puzzle finished while a window stands over its room, or as the game quits: every puzzle
// room of the demo, each way a window opens (the Menu button, Escape, the map, the tasks, the
// journal) and a quit with a new start, played on the null back-end. The finishing move is the
// piece in hand laid home by the way itself where a room has such a piece (the pipe bench's
// tile, the heraldry's emblem), else a move landing under the window. The window answers, and
// once it is closed the solved picture holds and the room's way out follows (or its way back
// answers); after a save and a new start the game plays.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/profiles.h"
#include "demo_player.h"
#include "game/game_controller.h"
#include "minigames/base/minigame_state.h"
#include "platform/framework/event.h"
#include "scene/event.h"
#include "puzzle_moves.h"
#include "scene/object.h"

namespace {

class SolvedUnderWindowTest : public DemoPlayerTest {
 public:
  static void SetUpTestSuite() { BeginSuite("ks_solved_under_window"); }
  static void TearDownTestSuite() { EndSuite(); }
};
using T = SolvedUnderWindowTest;

cMinigameState* Game() { return cMinigameState::GetCurrentMinigame(); }

// The ways a window opens over a room, or the game ends under it.
enum class enWay { kMenu, kEscape, kMap, kTasks, kJournal, kWayBack, kQuit };
struct stWay {
  enWay way;
  const char* name;
  // The GUI's button a player clicks for it; null for a key or a room's own way.
  const char* button;
  // Only where a piece in hand finishes the puzzle as it goes home: elsewhere the way out
  // takes no piece home, and a move cannot land after it.
  bool heldOnly;
};
const stWay kWays[] = {
    {enWay::kMenu, "the Menu button", "menu_btn", false},
    {enWay::kEscape, "Escape", nullptr, false},
    {enWay::kMap, "the Map button", "btn_map", false},
    {enWay::kTasks, "the Tasks button", "btn_tasks", false},
    {enWay::kJournal, "the Journal button", "btn_journal", false},
    {enWay::kWayBack, "the room's way back", nullptr, true},
    {enWay::kQuit, "a quit and a new start", nullptr, false},
};

// Frames while the condition holds, n at most.
template <typename tWhile>
void FramesWhile(int n, tWhile condition) {
  for (int i = 0; i < n && condition(); ++i) T::Frames(1);
}

// The room's way back: the object in view with the pointer of a way back, else of any way
// out. Null when it has none.
cObject* WayBack() {
  cObject* found = nullptr;
  bool back = false;
  std::function<void(cObject*)> walk = [&](cObject* o) {
    if (!o || !o->IsVisible() || back) return;
    const std::string& cursor = o->GetCursorName();
    if (o->IsEnabled() && cursor.rfind("go_", 0) == 0 && (!found || cursor == "go_back")) {
      found = o;
      back = cursor == "go_back";
    }
    for (size_t i = 0; i < o->GetChildCount(); ++i) walk(o->GetChild(i));
  };
  walk(T::controller->GetCurrentLocationRoot());
  return found;
}

// The room answers: a click on its way back begins a switch.
void ExpectWayBackAnswers(const std::string& when) {
  const std::string room = T::Room();
  cObject* back = WayBack();
  ASSERT_NE(back, nullptr) << "a way back out of " << room << ", " << when;
  T::Click(T::Centre(*back));
  EXPECT_TRUE(T::controller->IsSwitching() || T::Room() != room)
      << "a click on " << back->GetName() << " in " << room << " began no switch, " << when
      << " (input " << (T::controller->IsInputAllowed() ? "allowed" : "locked") << ")";
}

// Saved as the game saves at its end, started again, and the main menu's Play: the saved
// room comes in and answers.
void SaveAndStartAgain(const std::string& solvedRoom, const std::string& when) {
  gApplication->SaveOnExit();
  T::StartAgain();
  T::Click(kMainMenuPlay);
  FramesWhile(1200, [] {
    return T::controller->IsSwitching() || !T::controller->IsInputAllowed();
  });
  ASSERT_NE(T::Room(), "main_menu") << "the saved game continued, " << when;
  EXPECT_TRUE(T::controller->IsInputAllowed())
      << T::Room() << " entered with input locked, " << when;
  if (T::Room() == solvedRoom) {
    EXPECT_TRUE(Game() && Game()->complete) << solvedRoom << " solved in the saved game, " << when;
  }
  T::Frames(3);
  ExpectWayBackAnswers(when);
  FramesWhile(1200, [] { return T::controller->IsSwitching(); });
}

// A window opened by the way, as a player opens it.
void OpenBy(const stWay& way) {
  if (way.way == enWay::kEscape) {
    T::Key(RO50::TEvent::kEscape);
  } else {
    cObject* gui = T::controller->GetMainGuiRoot();
    cObject* button = gui ? gui->FindChild(way.button, true) : nullptr;
    ASSERT_TRUE(button && button->IsShownInHierarchy()) << way.name << " in view";
    T::Click(T::Centre(*button));
  }
  FramesWhile(60, [] { return !T::controller->IsWindowOverRoom(); });
}

void PlayRow(const std::string& room, const stWay& way) {
  T::NewGame();
  T::Enter(room);
  ASSERT_EQ(T::Room(), room);
  cMinigameState* game = Game();
  ASSERT_NE(game, nullptr);
  ASSERT_FALSE(game->complete) << "a new game's puzzle";
  const PuzzleMoves::tSolve nearly = PuzzleMoves::NearlySolvedOf(room);
  if (nearly) {
    nearly();
    ASSERT_FALSE(game->complete) << "the last piece in hand";
  }
  // The finishing move where no piece in hand is laid home by the way: the room's own move
  // landing under the window (or during the game's last frames before a quit).
  const auto finish = [&] {
    if (!nearly) game->Complete(nullptr);
    ASSERT_TRUE(game->complete) << way.name << " finished the puzzle";
  };

  if (way.way == enWay::kQuit) {
    // A piece in hand goes home as the game saves.
    if (!nearly) finish();
    T::Frames(5);
    SaveAndStartAgain(room, "after a quit at the finishing move");
    return;
  }
  if (way.way == enWay::kWayBack) {
    cObject* back = WayBack();
    ASSERT_NE(back, nullptr) << "the way back of " << room;
    T::Click(T::Centre(*back));
    ASSERT_TRUE(game->complete) << "the piece laid home on the way out finished the puzzle";
    FramesWhile(600, [] { return T::controller->IsSwitching(); });
    EXPECT_NE(T::Room(), room) << "the way back taken";
    EXPECT_TRUE(T::controller->IsInputAllowed()) << "input after the way back";
    SaveAndStartAgain(room, "after the way back at the finishing move");
    return;
  }

  OpenBy(way);
  ASSERT_TRUE(T::controller->IsWindowOverRoom()) << way.name << " opened no window";
  // A part covering the screen sends the piece home at its first step.
  T::Frames(2);
  finish();
  T::Frames(30);
  EXPECT_TRUE(T::controller->IsInputAllowed()) << "the window over the solved room answers";
  EXPECT_EQ(T::Room(), room) << "the room stays under the window";
  // The window closed as a player closes it.
  T::Key(RO50::TEvent::kEscape);
  FramesWhile(60, [] { return T::controller->IsWindowOverRoom(); });
  ASSERT_FALSE(T::controller->IsWindowOverRoom()) << "Escape closed the window";
  // The solved picture holds, then the room's way out; a room that stays answers at its way
  // back.
  const int hold = int((game->solvedHold + 2.0f) / T::kFrame);
  FramesWhile(hold, [&] { return !T::controller->IsSwitching() && T::Room() == room; });
  if (!T::controller->IsSwitching() && T::Room() == room) {
    EXPECT_TRUE(T::controller->IsInputAllowed()) << "input back after the solved picture held";
    ExpectWayBackAnswers("once the window closed");
  }
  FramesWhile(1200, [] { return T::controller->IsSwitching(); });
  SaveAndStartAgain(room, "after the window closed");
}

TEST_F(SolvedUnderWindowTest, APuzzleFinishedUnderAWindowLeavesTheRoomAnswering) {
  // KS_SOLVED_ROOM=<room> plays that room's rows alone, for a look at one room.
  const char* only = std::getenv("KS_SOLVED_ROOM");
  int played = 0;
  for (const std::string& room : PuzzleMoves::PuzzleRooms()) {
    if (only && std::string(only) != room) continue;
    const bool held = PuzzleMoves::NearlySolvedOf(room) != nullptr;
    for (const stWay& way : kWays) {
      if (way.heldOnly && !held) continue;
      SCOPED_TRACE(std::string(room) + ", " + way.name);
      ++played;
      PlayRow(room, way);
    }
  }
  if (!only)
    EXPECT_EQ(played, 21 * 6 + 2);
  else
    EXPECT_GT(played, 0) << "KS_SOLVED_ROOM names no room of the table: " << only;
}

// A file an earlier build saved with its player locked out (the pipe bench solved under the
// in-game menu, then the game closed): Play enters the saved room, and it answers.
TEST_F(SolvedUnderWindowTest, AFileSavedWithThePlayerLockedOutPlays) {
  const std::string kept = std::string(KS_FIXTURES) + "/game/locked_saves/pipes_under_menu";
  const std::filesystem::path folder = FreshRunFolder("ks_locked_save");
  for (const char* name : {"prefsdb.dat", "prefsdb.dat.bak"})
    std::filesystem::copy_file(kept + "/" + name, folder / name);
  cProfiles& profiles = gApplication->profiles;
  const std::string own = profiles.GetPath();
  profiles.Close();
  profiles.SetPath((folder / "prefsdb.dat").string());
  profiles.Open();
  T::StartAgain();
  T::Click(kMainMenuPlay);
  FramesWhile(1200, [] {
    return T::controller->IsSwitching() || !T::controller->IsInputAllowed();
  });
  EXPECT_EQ(T::Room(), "pipes_room") << "the saved place";
  EXPECT_TRUE(Game() && Game()->complete) << "the bench saved solved";
  EXPECT_TRUE(T::controller->IsInputAllowed()) << "the saved room entered answering";
  T::Frames(3);
  ExpectWayBackAnswers("in the file saved locked");
  FramesWhile(1200, [] { return T::controller->IsSwitching(); });
  profiles.Close();
  profiles.SetPath(own);
  profiles.Open();
}

}  // namespace
