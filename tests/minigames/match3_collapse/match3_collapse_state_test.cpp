// The collapse game state on a real controller: the games table, clones of the templates,
// falls, the queued requests and the input lock frame by frame, the counters.
#include <functional>

#include <gtest/gtest.h>

#include "game_state_test_kit.h"
#include "game/hint.h"
#include "minigames/match3_collapse/match3_collapse.h"
#include "platform/framework/debug.h"
#include "scene/graphics.h"
#include "scene/transformation_controller.h"

using namespace Match3Collapse;

namespace {

const char* const kBoardRoom =
    "<object name='board_room'>"
    "  <event type='OnMessage'/>"
    "  <object name='tiles'>"
    "    <object name='tile_a'><event type='OnMessage'/></object>"
    "    <object name='tile_b'><event type='OnMessage'/></object>"
    "    <object name='tile_n'><event type='OnMessage'/></object>"
    "  </object>"
    "  <object name='goal_text'/>"
    "  <object name='moves_text'/>"
    "  <object name='counter'><event type='OnFail'/><event type='OnComplete'/></object>"
    "</object>";

class Match3CollapseStateTest : public GameStateTest {
 protected:
  void SetUp() override {
    GameStateTest::SetUp();
    StartGame("minigames/match3_collapse/game_settings.xml");
    room = SetLocation(kBoardRoom);
    SwitchTo(kStateMatch3Collapse);
    game = dynamic_cast<cMinigameMatch3Collapse*>(gApplication->currentState);
    ASSERT_NE(game, nullptr);
    // The controller's start-up reads every state's settings before the kit registers them.
    game->LoadConfig();
  }
  void Start(const char* name) {
    game->CallHandler("StartMatch3", enEventType(42), nullptr, name);
  }
  void Call(const char* command, cObject* sender, const char* text = nullptr) {
    game->CallHandler(command, enEventType(42), sender, text);
  }
  cObject* TileObject(int x, int y) {
    auto* t = dynamic_cast<cMatch3CollapseTile*>(
        game->board.cells[size_t(y * game->board.width + x)].tile.get());
    return t ? t->object : nullptr;
  }
  size_t Tiles() { return room->FindChild("tiles", false)->GetChildCount(); }

  cObject* room = nullptr;
  cMinigameMatch3Collapse* game = nullptr;
};

TEST_F(Match3CollapseStateTest, GamesTableAnswersHasGame) {
  EXPECT_TRUE(CollapseGameHasGame("attic"));
  EXPECT_TRUE(game->HasGame("stuck"));
  EXPECT_FALSE(CollapseGameHasGame("default"));
  EXPECT_FALSE(game->IsSavingEnabled());
  EXPECT_TRUE(game->NeedsExitStep());
  EXPECT_FALSE(game->IsLocationState());
}

TEST_F(Match3CollapseStateTest, StartFillsWithClonesAndShowsCounters) {
  Start("attic");
  EXPECT_FALSE(room->FindChild("tile_a", true)->IsVisible());
  // Three templates, nine clones appended after them; only tile_a has a weight.
  ASSERT_EQ(Tiles(), 12u);
  cObject* first = TileObject(0, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetName(), "tile_a");
  EXPECT_FALSE(first->IsSavingEnabled());
  EXPECT_EQ(first->GetParent(), room->FindChild("tiles", false));
  EXPECT_FLOAT_EQ(first->GetPosition().x, 10);
  EXPECT_FLOAT_EQ(TileObject(2, 1)->GetPosition().x, 210);
  EXPECT_FLOAT_EQ(TileObject(2, 1)->GetPosition().y, 120);
  EXPECT_EQ(recorder.Count("tile_a", OnMessage, "$OnAppear"), 9u);
  EXPECT_EQ(game->board.movesWidget, room->FindChild("moves_text", true));
  EXPECT_EQ(game->board.goalWidget, room->FindChild("goal_text", true));
  EXPECT_EQ(game->board.movesLeft, 2);
  // Nothing moves: the active root hears "$all_tiles_fall" on every idle frame.
  Frames(3, 0.01f);
  EXPECT_EQ(recorder.Count("board_room", OnMessage, "$all_tiles_fall"), 3u);
  // An unknown name does nothing.
  Start("nowhere");
  EXPECT_EQ(game->board.settings->name, "attic");
}

TEST_F(Match3CollapseStateTest, RefillReusesTheReleasedClone) {
  Start("attic");
  cObject* bottom = TileObject(1, 2);
  Call("DeleteTile", bottom);
  Frames(1, 0.01f);
  ASSERT_EQ(game->board.pending.size(), 1u);
  Call("PerformPendingDeletes", nullptr);
  Frames(1, 0.01f);
  EXPECT_TRUE(game->board.pending.empty());
  // No new clone: the released one came back at the top of the column.
  EXPECT_EQ(Tiles(), 12u);
  EXPECT_EQ(TileObject(1, 0), bottom);
  EXPECT_EQ(recorder.Count("tile_a", OnMessage, "$OnDisappeared"), 1u);
}

TEST_F(Match3CollapseStateTest, FallTakesTheDistanceOverTwoHundredTimesMoveTime) {
  Start("attic");
  auto* tile = dynamic_cast<cMatch3CollapseTile*>(game->board.cells[6].tile.get());
  ASSERT_NE(tile, nullptr);
  struct Case {
    float moveTime;
    float duration;
  } cases[] = {{0.1f, 0.15f}, {0.0f, 0.0f}};
  for (const Case& c : cases) {
    game->board.settings->moveTime = c.moveTime;
    tile->PlaceAt(&game->board.cells[6], 0, -3);
    tile->MoveTo(&game->board.cells[6], 0);
    cTransformationController* ctl = tile->object->GetController();
    if (c.duration > 0) {
      ASSERT_NE(ctl, nullptr);
      EXPECT_NEAR(ctl->GetDuration(), c.duration, 1e-5);
      EXPECT_TRUE(tile->IsMoving());
    } else {
      EXPECT_FALSE(tile->IsMoving());
      EXPECT_FLOAT_EQ(tile->object->GetPosition().y, 220);
    }
  }
  game->board.settings->moveTime = 0.1f;
}

TEST_F(Match3CollapseStateTest, ReachBottomOnlyWithItsMessage) {
  Start("attic");
  // Only a falling tile of a kind with onReachBottom sends it once its fall ends.
  auto& cell = game->board.cells[7];
  cell.tile->SetPrototype(game->board.kindIndex.Find("tile_n"));
  cell.tile->Appear();
  cell.tile->MarkFalling();
  cell.tile->Update(0.01f);
  cell.tile->Update(0.01f);
  EXPECT_EQ(recorder.Count("tile_n", OnMessage, "$bottom"), 1u);
  EXPECT_EQ(recorder.Count("tile_a", OnMessage, "$bottom"), 0u);
}

TEST_F(Match3CollapseStateTest, RequestsRunNextFrameInOrderAndLockInput) {
  Start("attic");
  Frames(1, 0.01f);
  // Right after the start nothing is busy: input is allowed.
  EXPECT_TRUE(controller->IsInputAllowed());
  Call("CollapseSameTiles", TileObject(0, 0));
  Call("CollapseSameTiles", TileObject(2, 2));
  EXPECT_TRUE(game->board.pending.empty());
  Frames(1, 0.01f);
  // The whole board is one group: both ran, the second adding nothing new.
  EXPECT_EQ(recorder.Count("tile_a", OnMessage, "$ok"), 2u);
  EXPECT_EQ(game->board.pending.size(), 9u);
  EXPECT_FALSE(controller->IsInputAllowed());
  // While deletions are pending a click is an error and queues nothing.
  RO50::pfTakeDbgCapture();
  Call("CollapseSameTiles", TileObject(0, 0));
  EXPECT_NE(RO50::pfTakeDbgCapture().find(
                "You call CollapseSameTiles before PerformPendingDeletes. Use AllowInput to "
                "prevent this."),
            std::string::npos);
  EXPECT_TRUE(game->actions.empty());
  // The deletion runs out after 0.5 s (a busy frame); input stays locked 0.1 s after it.
  Frames(49, 0.01f);
  EXPECT_FALSE(game->board.pending.empty());
  Frames(1, 0.01f);
  EXPECT_TRUE(game->board.pending.empty());
  Frames(9, 0.01f);
  EXPECT_FALSE(controller->IsInputAllowed());
  Frames(2, 0.01f);
  EXPECT_TRUE(controller->IsInputAllowed());
}

TEST_F(Match3CollapseStateTest, NoMoveLeftDeletesAKindAfterTheIdleDelay) {
  Start("stuck");
  // Right after the start the idle timer is not positive: no test runs.
  Frames(20, 0.01f);
  EXPECT_TRUE(game->board.pending.empty());
  EXPECT_EQ(recorder.Count("tile_a", OnMessage, "$OnDisappearing"), 0u);
  // A busy frame, then 0.1 s idle: one kind deleted and carried out the next frame.
  Call("CollapseSameTiles", TileObject(0, 0));
  Frames(1, 0.01f);
  int idleFrames = 0;
  while (idleFrames < 20 && recorder.Count("tile_a", OnMessage, "$OnDisappearing") == 0) {
    Frames(1, 0.01f);
    ++idleFrames;
  }
  // 0.1 s in frames of 0.01 s (the sum of the float steps may take one more).
  EXPECT_GE(idleFrames, 10);
  EXPECT_LE(idleFrames, 11);
  EXPECT_EQ(recorder.Count("tile_a", OnMessage, "$OnDisappearing"), 2u);
  EXPECT_EQ(game->board.pending.size(), 2u);
  Frames(1, 0.01f);
  EXPECT_TRUE(game->board.pending.empty());
  EXPECT_EQ(recorder.Count("tile_a", OnMessage, "$OnDisappeared"), 2u);
}

TEST_F(Match3CollapseStateTest, DeleteTypeHoldsItsFlagUntilCarriedOut) {
  Start("attic");
  Call("DeleteType", nullptr, "tile_a");
  Frames(1, 0.01f);
  EXPECT_TRUE(controller->GetFlag("$deleting_kind"));
  EXPECT_EQ(game->board.pending.size(), 9u);
  Frames(50, 0.01f);
  EXPECT_FALSE(controller->GetFlag("$deleting_kind"));
}

TEST_F(Match3CollapseStateTest, CountersStopAtTheirEndsAndFireEachCall) {
  Start("attic");
  cObject* counter = room->FindChild("counter", true);
  struct Case {
    const char* command;
    int event;
    int32_t* counter;
    int values[3];
  } cases[] = {{"DecrementMoves", OnFail, &game->board.movesLeft, {1, 0, 0}},
               {"IncrementAchievements", OnComplete, &game->board.goalProgress, {1, 2, 2}}};
  for (const Case& c : cases) {
    for (int i = 0; i < 3; ++i) {
      Call(c.command, counter);
      EXPECT_EQ(*c.counter, c.values[i]) << c.command;
      EXPECT_EQ(recorder.Count("counter", c.event), size_t(i < 1 ? 0 : i)) << c.command;
    }
  }
}

// Won by its goal's last collapse or completed by a skip, the board shows its goal reached.
TEST_F(Match3CollapseStateTest, ASkipShowsTheGoalReachedAsTheLastCollapseDoes) {
  cObject* counter = room->FindChild("counter", true);
  auto skip = TreeOf("<object name='minigame_skip'/>");
  struct stCase {
    const char* how;
    std::function<void()> win;
  };
  const stCase cases[] = {
      {"by hand", [&] { for (int i = 0; i < 2; ++i) Call("IncrementAchievements", counter); }},
      {"skipped", [&] { Call("CompleteMinigame", skip.get()); }},
  };
  for (const stCase& c : cases) {
    // A new play-through's board: its win from the case before is not on record.
    controller->SetFlag("minigame_match3_collapse_attic_complete", false);
    Start("attic");
    ASSERT_EQ(game->board.goalProgress, 0) << c.how;
    c.win();
    EXPECT_EQ(game->board.goalProgress, 2) << c.how;
  }
}

// Two boards of the one state, each won by its goal and by a skip: the win is that board's
// own record (its flag), and started again the board is laid out won (no tile in view) and
// takes no move, while the other board deals and plays on; a state made anew, as a restarted
// game makes it, reads the win from the flag alone.
TEST_F(Match3CollapseStateTest, AWonBoardStaysWonAndLeavesTheOtherBoardToPlay) {
  // The tiles show themselves as they take their objects, as a board room's do.
  room = SetLocation(
      "<object name='board_room'>"
      "  <object name='tiles'>"
      "    <object name='tile_a'><event type='OnMessage'><if condition='$OnAppear'>"
      "      <action type='ShowObject' value='true'/></if></event></object>"
      "    <object name='tile_b'/><object name='tile_n'/>"
      "  </object>"
      "  <object name='goal_text'/>"
      "  <object name='counter'><event type='OnComplete'/></object>"
      "</object>");
  cObject* counter = room->FindChild("counter", true);
  cObject* tiles = room->FindChild("tiles", false);
  auto skip = TreeOf("<object name='minigame_skip'/>");
  auto visibleTiles = [&] {
    int n = 0;
    for (size_t i = 0; i < tiles->GetChildCount(); ++i) n += tiles->GetChild(i)->IsVisible();
    return n;
  };
  struct stBoard {
    const char* game;
    const char* flag;
  };
  const stBoard attic{"attic", "minigame_match3_collapse_attic_complete"};
  const stBoard cellar{"cellar", "cellar_won"};
  struct stCase {
    stBoard won, other;
    bool skipped;
  };
  const stCase cases[] = {
      {attic, cellar, false}, {attic, cellar, true}, {cellar, attic, false}, {cellar, attic, true}};
  for (const stCase& c : cases) {
    SCOPED_TRACE(std::string(c.won.game) + (c.skipped ? ", skipped" : ", by hand"));
    for (const char* flag : {attic.flag, cellar.flag}) controller->SetFlag(flag, false);
    Start(c.won.game);
    ASSERT_FALSE(game->complete);
    ASSERT_EQ(visibleTiles(), 9);
    if (c.skipped)
      Call("CompleteMinigame", skip.get());
    else
      for (int i = 0; i < 5 && !game->complete; ++i) Call("IncrementAchievements", counter);
    EXPECT_TRUE(game->complete);
    EXPECT_TRUE(controller->GetFlag(c.won.flag));
    EXPECT_FALSE(controller->GetFlag(c.other.flag)) << "the other board is not won";
    Frames(1, 0.01f);
    EXPECT_EQ(visibleTiles(), 0) << "the won board's tiles leave it";

    // No move on the won board: a click and a deletion by kind are dropped.
    const size_t oks = recorder.Count("tile_a", OnMessage, "$ok");
    Call("CollapseSameTiles", TileObject(1, 1));
    Call("DeleteType", nullptr, "tile_a");
    Frames(100, 0.01f);
    EXPECT_EQ(recorder.Count("tile_a", OnMessage, "$ok"), oks);
    EXPECT_TRUE(game->board.pending.empty());
    EXPECT_EQ(visibleTiles(), 0);

    // The other board deals and takes a click.
    Start(c.other.game);
    EXPECT_FALSE(game->complete) << "the other board";
    EXPECT_EQ(visibleTiles(), 9);
    Call("CollapseSameTiles", TileObject(1, 1));
    Frames(1, 0.01f);
    EXPECT_EQ(game->board.pending.size(), 9u) << "the other board";

    // Started again, and again in a state made anew: won, goal shown reached, no tile dealt.
    for (const char* when : {"started again", "in a state made anew"}) {
      if (std::string(when) != "started again") game->Reset();
      Start(c.won.game);
      EXPECT_TRUE(game->complete) << when;
      EXPECT_EQ(game->board.goalProgress, game->board.goal) << when;
      EXPECT_EQ(visibleTiles(), 0) << when;
      Call("CollapseSameTiles", TileObject(1, 1));
      Frames(2, 0.01f);
      EXPECT_TRUE(game->board.pending.empty()) << when;
    }
  }
}

TEST_F(Match3CollapseStateTest, KindWithoutTemplateGetsNoObjects) {
  RO50::pfTakeDbgCapture();
  Start("ghost");
  EXPECT_EQ(TileObject(0, 0), nullptr);
  EXPECT_NE(RO50::pfTakeDbgCapture().find("no template object 'no_such_object'"),
            std::string::npos);
  Frames(2, 0.01f);
}

}  // namespace

namespace {

// The last move's OnFail restarts the board from inside the collapse that spent it.
const char* const kRestartingRoom =
    "<object name='board_room'>"
    "  <object name='tiles'>"
    "    <object name='tile_a'>"
    "      <event type='OnMessage'><if condition='$ok'>"
    "        <action type='CallFunction' function='DecrementMoves'/></if></event>"
    "      <event type='OnFail'>"
    "        <action type='CallFunction' function='StartMatch3' arguments='attic'/></event>"
    "    </object>"
    "    <object name='tile_b'/><object name='tile_n'/>"
    "  </object>"
    "</object>";

TEST_F(Match3CollapseStateTest, RestartFromTheLastMoveWaitsForTheNextFrame) {
  room = SetLocation(kRestartingRoom);
  Start("attic");
  game->board.movesLeft = 1;
  Call("CollapseSameTiles", TileObject(1, 1));
  Frames(1, 0.01f);
  // The collapse finished on the old board; the restart is queued, not run under it.
  EXPECT_EQ(game->board.movesLeft, 0);
  EXPECT_EQ(game->board.pending.size(), 9u);
  Frames(1, 0.01f);
  EXPECT_EQ(game->board.movesLeft, 2);
  EXPECT_TRUE(game->board.pending.empty());
  EXPECT_EQ(Tiles(), 12u);
}

}  // namespace

namespace {

// The hint on the board points at a group a click would collapse: on "attic" every tile is
// tile_a (one group of nine), and a group on its way out is no target; "stuck" has two tiles,
// never a group, and the hint falls back to the room's common search.
TEST_F(Match3CollapseStateTest, HintPointsAtAGroupThatWouldCollapse) {
  Start("attic");
  Frames(1, 0.01f);
  cObject* tile = game->board.FindCollapsibleTile();
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(tile->GetName(), "tile_a");
  controller->hint->Reset();
  controller->hint->rechargeElapsed = controller->hint->rechargeTime;
  Call("ShowHint", nullptr);
  EXPECT_EQ(controller->hint->linkObject, tile) << "the hint's target is the group's tile";
  controller->hint->Reset();
  // The whole board collapsing: nothing left to point at until it is refilled.
  Call("CollapseSameTiles", TileObject(0, 0));
  Frames(1, 0.01f);
  ASSERT_EQ(game->board.pending.size(), 9u);
  EXPECT_EQ(game->board.FindCollapsibleTile(), nullptr);

  Start("stuck");
  Frames(1, 0.01f);
  EXPECT_EQ(game->board.FindCollapsibleTile(), nullptr);
}

}  // namespace
