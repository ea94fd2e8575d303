// The swap match-three game in play: runs and items judged, swaps refused and swapped back, the
// drag's direction, ice and dirt hits, the goals, the removal cycle through the chips' scripts,
// falling, the move search with its clearing of a stuck board, the hint, and a long seeded
// play that checks the board's bookkeeping.
#include <map>
#include <set>

#include "match3_swap_test_kit.h"

namespace {

using tRows = std::vector<std::string>;

TEST_F(Match3SwapTest, RunsAreJudgedFromTheirFirstChip) {
  struct stCase {
    const char* label;
    tRows classes, chips;
    bool swapPending;
    tRows removed;
    std::vector<int32_t> counters;  // chip types 0..4, then the item
  };
  const stCase cases[] = {
      {"A A A B", {"1111"}, {"0001"}, false, {"xxx."}, {3, 0, 0, 0, 0, 0}},
      {"a T of five", {"111", "111", "111"}, {"000", "102", "304"}, false,
       {"xxx", ".x.", ".x."}, {5, 0, 0, 0, 0, 0}},
      {"a column headed by a row of two", {"111", "111", "111"}, {"001", "023", "034"}, false,
       {"x..", "x..", "x.."}, {3, 0, 0, 0, 0, 0}},
      {"an item on the bottom row", {"11", "11"}, {"01", "I2"}, false, {"..", "x."},
       {0, 0, 0, 0, 0, 1}},
      {"an item while a swap is pending", {"11", "11"}, {"01", "I2"}, true, {"..", ".."},
       {0, 0, 0, 0, 0, 0}},
      {"an item above the bottom row", {"11", "11"}, {"I1", "02"}, false, {"..", ".."},
       {0, 0, 0, 0, 0, 0}},
  };
  for (const stCase& c : cases) {
    Board(c.classes);
    Lay(c.chips);
    Quiet();
    game->counters.assign(6, 0);
    game->swapDx = c.swapPending ? 1 : 0;
    const bool matched = game->ResolveMatches();
    game->swapDx = 0;
    EXPECT_EQ(matched, c.counters != std::vector<int32_t>(6, 0)) << c.label;
    EXPECT_EQ(Removed(), c.removed) << c.label;
    EXPECT_EQ(game->counters, c.counters) << c.label;
  }
}

// Row 0: plain, hole, plain, ice; row 1: plain, plain without a chip, plain, plain.
TEST_F(Match3SwapTest, SwapsAreRefusedTowardsHolesIceEdgesAndEmptyCells) {
  struct stCase {
    const char* label;
    int x, y, dx, dy;
    bool swapped;
  };
  const stCase cases[] = {
      {"a hole", 0, 0, 1, 0, false},  {"ice", 2, 0, 1, 0, false},
      {"the left edge", 0, 0, -1, 0, false}, {"the top edge", 0, 0, 0, -1, false},
      {"the bottom edge", 0, 1, 0, 1, false}, {"an empty cell", 0, 1, 1, 0, false},
      {"no direction", 0, 0, 0, 0, false},    {"into a plain cell", 0, 0, 0, 1, true},
      // only the target must be playable: a chip under ice may be swapped out
      {"out of ice", 3, 0, 0, 1, true},
  };
  for (const stCase& c : cases) {
    Board({"1 13", "1111"});
    Lay({"0 12", "3.40"});
    const tRows before = Chips();
    EXPECT_EQ(game->SwapChips(c.x, c.y, c.dx, c.dy), c.swapped) << c.label;
    if (!c.swapped) {
      EXPECT_EQ(Chips(), before) << c.label;
      continue;
    }
    tRows after = before;
    std::swap(after[size_t(c.y)][size_t(c.x)], after[size_t(c.y + c.dy)][size_t(c.x + c.dx)]);
    EXPECT_EQ(Chips(), after) << c.label;
    EXPECT_TRUE(game->IsBusy()) << c.label << ": the chips move";
  }
}

TEST_F(Match3SwapTest, ARefusedClickSelectsTheClickedCellARefusedDragNothing) {
  Board({"1 13", "1111"});
  Lay({"0 12", "3.40"});
  Quiet();
  game->ClickOnChip(OnMouseDown, game->GetChipAt(2, 0));
  ASSERT_EQ(game->selection, game->CellAt(2, 0));
  EXPECT_TRUE(game->GetChipAt(2, 0)->FindGraphics("click_selection")->IsVisible());
  EXPECT_TRUE(game->GetChipAt(2, 1)->FindGraphics("possible_move")->IsVisible());
  EXPECT_TRUE(MessageSeen("$match3_mouse_click"));
  game->ClickOnChip(OnMouseDown, game->GetChipAt(3, 0));  // under ice: refused
  EXPECT_EQ(game->selection, game->CellAt(3, 0));
  EXPECT_EQ(game->swapDx, 0);
  EXPECT_FALSE(game->GetChipAt(2, 0)->FindGraphics("click_selection")->IsVisible());
  // The release over the chip shows its marks.
  game->OnEvent(enEventType(0), game->GetChipAt(3, 0));
  EXPECT_TRUE(game->GetChipAt(3, 0)->FindGraphics("click_selection")->IsVisible());

  // A drag off the top edge.
  SetPointer(200, 200);
  game->ClickOnChip(OnMouseDown, game->GetChipAt(0, 0));
  game->selection = game->CellAt(0, 0);
  game->selectedColumn = game->selectedRow = 0;
  SetPointer(200, 150);
  game->OnEvent(enEventType(0), game->GetChipAt(2, 1));
  EXPECT_EQ(game->selection, nullptr);
  EXPECT_EQ(game->swapDy, 0);
}

TEST_F(Match3SwapTest, TheDragsLongerComponentGivesTheDirection) {
  struct stCase {
    int dx, dy, wantX, wantY;
  };
  const stCase cases[] = {{10, 3, 1, 0},  {-10, 3, -1, 0}, {3, 10, 0, 1},  {3, -10, 0, -1},
                          {5, 5, 0, 1},   {-5, 5, 0, 1},   {5, -5, 0, -1}, {0, 0, 0, 0},
                          {0, 7, 0, 1},   {-7, 0, -1, 0}};
  for (const stCase& c : cases) {
    Board({"111", "111", "111"});
    Lay({"012", "340", "123"});
    Quiet();
    SetPointer(300, 300);
    game->ClickOnChip(OnMouseDown, game->GetChipAt(1, 1));
    ASSERT_EQ(game->selection, game->CellAt(1, 1));
    SetPointer(300 + c.dx, 300 + c.dy);
    recorder.records.clear();
    game->OnEvent(enEventType(0), game->GetChipAt(0, 0));
    EXPECT_EQ(game->swapDx, c.wantX) << c.dx << "," << c.dy;
    EXPECT_EQ(game->swapDy, c.wantY) << c.dx << "," << c.dy;
    EXPECT_EQ(game->selection == nullptr, c.wantX == 0 && c.wantY == 0) << c.dx << "," << c.dy;
    EXPECT_FALSE(MessageSeen("$match3_swap_tiles")) << "no message on a drag";
    game->swapDx = game->swapDy = 0;
  }
}

TEST_F(Match3SwapTest, ASwapWithoutARunGoesBack) {
  Board({"111", "111", "111"});
  Lay({"001", "234", "123"});
  Quiet();
  Command("StartMinigame");
  cObject* a = game->GetChipAt(0, 0);
  cObject* b = game->GetChipAt(1, 0);
  game->ClickOnChip(OnMouseDown, a);
  game->ClickOnChip(OnMouseDown, b);
  EXPECT_EQ(game->swapDx, 1);
  EXPECT_TRUE(MessageSeen("$match3_swap_tiles"));
  EXPECT_EQ(game->GetChipAt(0, 0), b);
  Settle();
  EXPECT_EQ(game->GetChipAt(0, 0), a);
  EXPECT_EQ(game->GetChipAt(1, 0), b);
  EXPECT_EQ(game->counters, std::vector<int32_t>(6, 0));
  EXPECT_EQ(game->selection, nullptr);
  EXPECT_FALSE(game->IsBusy());
}

// ---------------------------------------------------------------- ice and dirt
TEST_F(Match3SwapTest, IceCracksThenMeltsAndGivesTheChipBack) {
  Board({"131", "111", "111"});
  Lay({"000", "123", "231"});
  Quiet();
  cObject* frost = game->frostObjects[1];
  ASSERT_NE(frost, nullptr);
  cObject* iced = game->GetChipAt(1, 0);
  ASSERT_TRUE(game->ResolveMatches());
  EXPECT_EQ(Removed(), (tRows{"x.x", "...", "..."}));
  EXPECT_EQ(game->GetChipAt(1, 0), iced);  // held under the ice
  EXPECT_EQ(game->counters[0], 2);
  cGraphics* frozen = frost->FindGraphics("frozen");
  EXPECT_FALSE(frozen->IsVisible());
  EXPECT_GT(frozen->GetOpacity(), 0.0f) << "fading over 0.2 s, not gone at once";
  EXPECT_TRUE(frost->FindGraphics("melted")->IsVisible());
  EXPECT_EQ(game->liveClasses[1], 2);
  EXPECT_EQ(Events("frost_1x0", OnMessage), 1);
  EXPECT_TRUE(MessageSeen("$match3_tile_defrosted"));
  EXPECT_TRUE(MessageSeen("$match3_there_is_a_match"));
  EXPECT_TRUE(frost->IsEnabled());

  Lay({"000", "123", "231"});
  Quiet();
  ASSERT_TRUE(game->ResolveMatches());
  EXPECT_EQ(game->liveClasses[1], 1);
  EXPECT_FALSE(frost->IsEnabled()) << "clicks reach the chip again";
  EXPECT_FALSE(frost->FindGraphics("melted")->IsVisible());
  EXPECT_EQ(Events("frost_1x0", OnMessage), 2);
  EXPECT_EQ(Removed(), (tRows{"x.x", "...", "..."}));
  EXPECT_TRUE(game->IsPlayableCell(1, 0));
}

TEST_F(Match3SwapTest, DoubleDirtIsSweptTwice) {
  Board({"151", "111", "111"});
  Lay({"000", "123", "231"});
  Quiet();
  cObject* cell = game->CellAt(1, 0);
  cObject* layer = cell->FindChild("dirt_container", false);
  ASSERT_TRUE(game->ResolveMatches());
  EXPECT_EQ(Removed(), (tRows{"xxx", "...", "..."}));
  EXPECT_EQ(game->liveClasses[1], 4);
  EXPECT_TRUE(MessageSeen("$dirt_sweep"));
  EXPECT_TRUE(MessageSeen("$match3_tile_sweeped"));
  EXPECT_FALSE(layer->FindGraphics("dirt_x_2")->IsVisible());
  EXPECT_TRUE(layer->FindGraphics("dirt")->IsVisible());

  recorder.records.clear();
  Lay({"000", "123", "231"});
  Quiet();
  ASSERT_TRUE(game->ResolveMatches());
  EXPECT_EQ(game->liveClasses[1], 1);
  EXPECT_TRUE(MessageSeen("$dirt_remove"));
  EXPECT_FALSE(MessageSeen("$dirt_sweep"));
  EXPECT_FALSE(layer->FindGraphics("dirt")->IsVisible());
}

// ---------------------------------------------------------------- goals
TEST_F(Match3SwapTest, GoalsByType) {
  Board({"11", "11"}, 1);
  game->level->goalCounts = {3, 0};
  game->counters.assign(6, 0);
  game->counters[0] = 2;
  EXPECT_FALSE(game->IsGoalReached());
  game->counters[0] = 3;
  EXPECT_TRUE(game->IsGoalReached());

  Board({"12", "11"}, 2);
  EXPECT_FALSE(game->IsGoalReached()) << "cracked ice left";
  game->liveClasses[1] = 1;
  EXPECT_TRUE(game->IsGoalReached());

  Board({"11", "11"}, 3);
  Lay({"I0", "12"});
  EXPECT_FALSE(game->IsGoalReached());
  Lay({"10", "I2"});
  EXPECT_TRUE(game->IsGoalReached());

  game->level->goalType = 7;
  EXPECT_FALSE(game->IsGoalReached());
}

TEST_F(Match3SwapTest, ThreeRemovedChipsCompleteAGoalOfThree) {
  Board({"111", "111", "111"}, 1);
  game->level->goalCounts = {3, 0};
  Command("StartMinigame");
  // Three chips of type 1: no completion.
  Lay({"111", "023", "230"});
  Quiet();
  game->checkMatches = true;
  Frames(1, 0.05f);
  EXPECT_FALSE(game->complete);
  Settle();
  // Three of type 0.
  Lay({"000", "123", "231"});
  Quiet();
  game->checkMatches = true;
  Frames(1, 0.05f);
  EXPECT_TRUE(game->complete);
  EXPECT_TRUE(controller->GetFlag("minigame_match3swap_complete"));
  EXPECT_EQ(Events("swap_room", OnComplete), 1);
  // Nothing of the board runs after completion.
  Frames(10, 0.05f);
  EXPECT_FALSE(game->removals.empty());
}

// ---------------------------------------------------------------- removal cycle
TEST_F(Match3SwapTest, RemovedChipsGoBackToThePoolAndComeAgain) {
  Board({"111", "111", "111"});
  game->level->availableChips = {0};
  Lay({"000", "123", "231"});
  Quiet();
  game->checkMatches = true;
  std::set<cObject*> removed = {game->GetChipAt(0, 0), game->GetChipAt(1, 0),
                                game->GetChipAt(2, 0)};
  Command("StartMinigame");
  Frames(1, 0.05f);  // judged: the scripts answer OnMessage with DeleteChip at once
  ASSERT_EQ(game->removals.size(), 3u);
  for (const auto& r : game->removals) EXPECT_TRUE(r.released);
  Frames(1, 0.05f);  // released into the pool
  EXPECT_TRUE(game->removals.empty());
  EXPECT_EQ(std::set<cObject*>(game->chipPool.begin(), game->chipPool.end()), removed);
  Frames(1, 0.05f);  // the first fall step takes them again
  for (int x = 0; x < 3; ++x) EXPECT_EQ(removed.count(game->GetChipAt(x, 0)), 1u) << x;
  EXPECT_TRUE(game->chipPool.empty());
}

TEST_F(Match3SwapTest, AChipThatNeverCallsDeleteChipStaysAndMatchesAgain) {
  Board({"111", "111", "111"});
  Lay({"444", "123", "231"});
  Quiet();
  game->checkMatches = true;
  cObject* stays = game->GetChipAt(0, 0);
  Command("StartMinigame");
  Frames(5, 0.05f);
  EXPECT_EQ(game->GetChipAt(0, 0), stays);
  EXPECT_EQ(game->removals.size(), 3u);
  game->checkMatches = true;
  Frames(1, 0.05f);
  EXPECT_EQ(game->removals.size(), 3u) << "a cell is listed once";
  EXPECT_EQ(game->counters[4], 6);
}

TEST_F(Match3SwapTest, AFinishedEffectLeavesTheFxLayer) {
  Board({"111", "111", "111"});
  Lay({"000", "123", "231"});
  Quiet();
  ASSERT_TRUE(game->ResolveMatches());
  // chip_0's first chip_fx element: one effect per removed chip, at the cell.
  ASSERT_EQ(game->fxLayer->GetChildCount(), 3u);
  ASSERT_EQ(game->effects.size(), 3u);
  cObject* fx = game->effects[1].effect;
  EXPECT_EQ(fx->GetPosition(), game->CellAt(1, 0)->GetPosition());
  game->DeleteFx(OnTimerEnd, fx);
  game->DeleteFx(OnTimerEnd, game->GetChipAt(1, 1));  // not an effect: nothing
  Frames(1, 0.05f);  // effects are cleaned even while the puzzle is not started
  EXPECT_EQ(game->fxLayer->GetChildCount(), 2u);
  EXPECT_EQ(game->effects.size(), 2u);
}

// ---------------------------------------------------------------- falling
TEST_F(Match3SwapTest, FallStepsFillGapsFromAboveAndAside) {
  struct stCase {
    const char* label;
    tRows classes, chips, want;  // '?' in want: any new chip
    bool moved;
  };
  const stCase cases[] = {
      {"one gap in a column", {"1", "1", "1", "1"}, {"0", "1", ".", "2"}, {"?", "0", "1", "2"},
       true},
      {"a gap two deep", {"1", "1", "1", "1", "1"}, {"0", "1", ".", ".", "2"},
       {"?", ".", "0", "1", "2"}, true},
      {"under ice: up-left", {"111", "131", "111"}, {"012", "340", "2.1"},
       {"?12", "040", "231"}, true},
      {"under ice: up-right", {"111", " 31", "111"}, {"012", " 40", "2.1"},
       {"01?", " 42", "201"}, true},
      {"under a hole at column 0", {" 3", "11"}, {" 0", ".1"}, {" 0", ".1"}, false},
      {"diagonal before sideways", {"13", "11"}, {"04", "2."}, {"?4", "20"}, true},
      {"sideways from the left", {" 3", "11"}, {" 4", "2."}, {" 4", ".2"}, true},
      {"sideways from the right", {"  3", " 11"}, {"  4", " .2"}, {"  4", " 2."}, true},
  };
  for (const stCase& c : cases) {
    Board(c.classes);
    game->level->availableChips = {3};
    Lay(c.chips);
    EXPECT_EQ(game->FallStep(), c.moved) << c.label;
    const tRows got = Chips();
    for (size_t y = 0; y < c.want.size(); ++y)
      for (size_t x = 0; x < c.want[y].size(); ++x) {
        const char w = c.want[y][x];
        if (w == '?')
          EXPECT_EQ(got[y][x], '3') << c.label << " new chip at " << x << "," << y;
        else
          EXPECT_EQ(got[y][x], w) << c.label << " at " << x << "," << y;
      }
  }
}

TEST_F(Match3SwapTest, FallingChipsStartWhereTheyWere) {
  Board({"1", "1", "1"});
  Lay({"0", ".", "2"});
  cObject* falling = game->GetChipAt(0, 0);
  ASSERT_TRUE(game->FallStep());
  ASSERT_EQ(game->GetChipAt(0, 1), falling);
  EXPECT_EQ(falling->GetPosition(), falling->GetPivot() + RO50::TVec2(0, -32));
  EXPECT_TRUE(cMinigameMatch3Swap::IsAnimating(falling));
  cObject* fresh = game->GetChipAt(0, 0);
  ASSERT_NE(fresh, nullptr);
  EXPECT_FLOAT_EQ(fresh->GetOpacity(), 0);
  EXPECT_EQ(fresh->GetPosition(), fresh->GetPivot() + RO50::TVec2(0, -32));
  // An animating chip is never taken: the cell under it waits.
  Lay({"0", ".", "2"});
  game->GetChipAt(0, 0)->AnimateChannel(1, 1.0f, false, false, false, RO50::TVec2(0, 0));
  EXPECT_FALSE(game->FallStep());
  // Once they land, the fresh chip is fully shown.
  Lay({".", "1", "2"});
  ASSERT_TRUE(game->FallStep());
  fresh = game->GetChipAt(0, 0);
  for (int i = 0; i < 10; ++i) fresh->Update(0.05f);
  EXPECT_FLOAT_EQ(fresh->GetOpacity(), 1);
  EXPECT_EQ(fresh->GetPosition(), fresh->GetPivot());
}

// ---------------------------------------------------------------- moves and hint
TEST_F(Match3SwapTest, OnlyInnerCellsAreSearchedAndAStuckBoardIsRefilled) {
  // The only move swaps two outer cells, (2,1) and (2,2): not found on a 3 x 3 board.
  Board({"111", "111", "111"});
  Lay({"123", "340", "004"});
  Quiet();
  game->CheckMovesOrClear();
  EXPECT_TRUE(game->refillRequest);
  EXPECT_EQ(Removed(), (tRows{"xxx", "xxx", "xxx"}));
  EXPECT_EQ(game->counters, std::vector<int32_t>(6, 0));

  // A board narrower than three never has a move: cleared, refilled, "$match3_reset".
  Board({"11", "11", "11"});
  game->level->availableChips = {0, 1, 2, 3};
  Lay({"01", "23", "01"});
  Quiet();
  game->checkMoves = true;
  Command("StartMinigame");
  Frames(3, 0.05f);
  EXPECT_TRUE(MessageSeen("$match3_reset"));
  for (const std::string& row : Chips()) EXPECT_EQ(row.find('.'), std::string::npos);
}

TEST_F(Match3SwapTest, TheHintShowsTheMoveOnRequest) {
  // The only move: (1,1) down, making row 1 of zeros.
  Board({"111", "111", "111"});
  game->level->helpTime = 5;
  Lay({"214", "030", "102"});
  Quiet();
  game->checkMoves = true;
  Command("StartMinigame");
  Frames(1, 0.05f);
  EXPECT_EQ(game->hintPair.neighbour, 7);
  EXPECT_EQ(game->hintPair.source, 4);
  Frames(5, 0.05f);
  EXPECT_FALSE(game->gameHint->IsVisible()) << "the request does not grow with time";
  Command("ShowHint");
  EXPECT_FLOAT_EQ(game->hintRequest, 6);
  Frames(1, 0.05f);
  EXPECT_TRUE(game->gameHint->IsVisible());
  EXPECT_EQ(Events("game_hint", OnShow), 1);
  EXPECT_FLOAT_EQ(game->gameHint->GetRotation(), 0) << "a vertical move";
  EXPECT_FLOAT_EQ(game->hintRequest, 0);
  EXPECT_EQ(Events("chip_0", OnHelpRequest), 1);
  EXPECT_EQ(Events("chip_3", OnHelpRequest), 1);
  // Between the two cells: the source's left half, the rows' meeting line.
  const RO50::TRect top = game->CellAt(1, 1)->GetBounds(true);
  EXPECT_GT(game->gameHint->GetPosition().y, float(top.top));
}

// The marker lies over the two chips of the move: a press on either is the chip's, so the
// hinted move can be made at once (not only after a click elsewhere has taken the marker
// away).
TEST_F(Match3SwapTest, APressOnAHintedChipReachesTheChip) {
  Board({"111", "111", "111"});
  game->level->helpTime = 5;
  Lay({"214", "030", "102"});  // the only move: (1,1) down
  Quiet();
  game->checkMoves = true;
  Command("StartMinigame");
  Command("ShowHint");
  Frames(2, 0.05f);
  ASSERT_TRUE(game->gameHint->IsVisible());
  for (int cell : {game->hintPair.source, game->hintPair.neighbour}) {
    cObject* chip = game->FrontChild(game->cells[size_t(cell)]);
    const RO50::TRect b = chip->GetBounds(true);
    SetPointer((b.left + b.right) / 2, (b.top + b.bottom) / 2);
    controller->sceneHost.hovered = nullptr;
    controller->UpdateScene(0.01f);
    cObject* hovered = controller->sceneHost.hovered;
    EXPECT_EQ(hovered, chip) << "cell " << cell << ": the press goes to "
                             << (hovered ? hovered->GetName() : std::string("nothing"));
  }
}

// A sideways move at the board's edge, where one cell carries a frame piece above it: the
// marker still turns sideways.
TEST_F(Match3SwapTest, TheHintTurnsForASidewaysMoveAtTheEdge) {
  Board({"1 1", "111", "111"});
  game->level->helpTime = 5;
  Lay({"0 2", "103", "034"});  // (1,1) left makes column 0 of zeros
  Quiet();
  game->checkMoves = true;
  Command("StartMinigame");
  Command("ShowHint");
  Frames(2, 0.05f);
  EXPECT_EQ(game->hintPair.neighbour, 3);
  EXPECT_EQ(game->hintPair.source, 4);
  EXPECT_TRUE(game->gameHint->IsVisible());
  EXPECT_FLOAT_EQ(game->gameHint->GetRotation(), 90);
}

TEST_F(Match3SwapTest, ARandomHintPicksAmongTheMoves) {
  game->randomHint = true;
  Board({"1111", "1111", "1111"});
  Lay({"2030", "1202", "3122"});  // (1,1) down and (2,1) up
  Quiet();
  Command("StartMinigame");
  std::set<std::pair<int, int>> seen;
  for (int i = 0; i < 20; ++i) {
    Command("ShowHint");
    Frames(1, 0.05f);
    seen.insert({game->hintPair.neighbour, game->hintPair.source});
  }
  EXPECT_EQ(seen, (std::set<std::pair<int, int>>{{9, 5}, {2, 6}}));
}

TEST_F(Match3SwapTest, ShowHintBeforeTheStartIsTheCommonHint) {
  Command("ShowHint");
  EXPECT_FLOAT_EQ(game->hintRequest, 0);
}

// ---------------------------------------------------------------- the board at rest
// The board takes clicks only at rest: whenever its blocker is off, nothing moves, nothing is
// missing and nothing is left to judge; from a start that sets it going it opens once, at the
// end, never for a frame between the steps of a cascade, a swap going back or a refill.
TEST_F(Match3SwapTest, TheBoardTakesClicksOnlyAtRest) {
  struct stCase {
    const char* what;
    tRows chips;
    bool run, swap, search;  // a run to judge, a swap without a run clicked, the move search
  };
  const stCase cases[] = {
      {"a run judged, the gap refilled", {"0001", "1230", "2301", "3012"}, true, false, false},
      {"a swap without a run going back", {"0123", "1230", "2301", "3012"}, false, true, false},
      {"a board without a move cleared and refilled", {"0123", "1230", "2301", "3012"}, false,
       false, true},
  };
  for (const stCase& c : cases) {
    SCOPED_TRACE(c.what);
    gApplication->random.Seed(2024);
    Board({"1111", "1111", "1111", "1111"});
    game->level->availableChips = {0, 1, 2, 3};
    Lay(c.chips);
    Quiet();
    Command("StartMinigame");
    game->checkMatches = c.run;
    game->checkMoves = c.search;
    if (c.swap) {
      game->ClickOnChip(OnMouseDown, game->GetChipAt(0, 0));
      game->ClickOnChip(OnMouseDown, game->GetChipAt(1, 0));
      ASSERT_EQ(game->swapDx, 1);
    }
    recorder.records.clear();
    int opened = 0;
    bool blocked = true;
    for (int frame = 0; frame < 400; ++frame) {
      Frames(1, 0.05f);
      const bool now = game->fieldBlocker->IsEnabled();
      if (!now) {
        bool still = false, gaps = true;
        game->InspectField(still, gaps);
        const bool rest = still && !gaps && game->removals.empty() && !game->checkMatches &&
                          !game->checkMoves && !game->refillRequest && game->swapDx == 0 &&
                          game->swapDy == 0;
        if (!rest) {
          ADD_FAILURE() << "clicks taken at frame " << frame << " before the board rests";
          break;
        }
      }
      opened += blocked && !now;
      blocked = now;
    }
    EXPECT_FALSE(blocked);
    EXPECT_EQ(opened, 1);
    if (c.search) {
      EXPECT_TRUE(MessageSeen("$match3_reset")) << "the board was refilled";
    }
    if (c.run) {
      EXPECT_GE(game->counters[0], 3);
    }
  }
}

// ---------------------------------------------------------------- a long seeded play
TEST_F(Match3SwapTest, ALongPlayKeepsTheBoardsBooks) {
  gApplication->random.Seed(2024);
  Board({"111111", "111111", "113111", "111411", "151111", "111111"});
  game->level->availableChips = {0, 1, 2, 3};
  game->level->availableItems = {};
  Lay({"......", "......", "......", "......", "......", "......"});
  game->FillField();
  game->checkMoves = true;
  Command("StartMinigame");
  int swaps = 0;
  for (int move = 0; move < 60; ++move) {
    Settle(600);
    // Bookkeeping: each chip in one cell, none both on the board and in the pool, every
    // playable cell full.
    std::map<cObject*, int> seen;
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 6; ++x) {
        cObject* chip = game->GetChipAt(x, y);
        EXPECT_NE(chip, nullptr) << "move " << move << " at " << x << "," << y;
        if (chip) ++seen[chip];
      }
    for (const auto& [chip, n] : seen) EXPECT_EQ(n, 1) << "move " << move;
    for (cObject* pooled : game->chipPool) EXPECT_EQ(seen.count(pooled), 0u) << "move " << move;
    if (::testing::Test::HasFailure()) return;
    // A random swap.
    const int x = int(gApplication->random.Rand32() % 6);
    const int y = int(gApplication->random.Rand32() % 6);
    const int k = int(gApplication->random.Rand32() % 4);
    const int dx[4] = {0, 1, 0, -1}, dy[4] = {-1, 0, 1, 0};
    cObject* a = game->GetChipAt(x, y);
    cObject* b = game->GetChipAt(x + dx[k], y + dy[k]);
    if (!a || !b) continue;
    game->selection = nullptr;
    game->ClickOnChip(OnMouseDown, a);
    game->ClickOnChip(OnMouseDown, b);
    swaps += game->swapDx != 0 || game->swapDy != 0;
    game->selection = nullptr;
  }
  EXPECT_GT(swaps, 20);
}

}  // namespace
