// The demo's collapse board played by clicks on the null back-end: a board whose last move is
// spent without its stars says so, takes no click while it says so, and then starts again;
// new tiles fall in under the board's top edge, never over the heading above it.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "demo_player.h"
#include "game/game_controller.h"
#include "media/text_graphic.h"
#include "minigames/match3_collapse/match3_collapse.h"
#include "platform/framework/backend.h"
#include "platform/framework/text_graphic.h"
#include "platform/framework/texture.h"
#include "scene/graphics.h"
#include "scene/object.h"

namespace {

class Match3CollapseDemoTest : public DemoPlayerTest {
 public:
  static void SetUpTestSuite() { BeginSuite("ks_match3_collapse_demo"); }
  static void TearDownTestSuite() { EndSuite(); }

  // Frames until the board is dealt and takes clicks.
  static cMinigameMatch3Collapse* EnterBoard() {
    EnterFromGallery("hog_attic");
    Enter("m3_collapse_board");
    auto* game = dynamic_cast<cMinigameMatch3Collapse*>(gApplication->currentState);
    for (int i = 0; game && i < 600 && !(game->board.IsRunning() && controller->IsInputAllowed());
         ++i)
      Frames(1);
    return game;
  }

  // The text a counter of the room shows, as drawn.
  static std::string Counter(const std::string& name) {
    cObject* o = Find(name);
    const cGraphics* g = o && o->GetGraphicsCount() > 0 ? o->GetGraphics(0) : nullptr;
    if (!g) return "(no " + name + ")";
    if (g->GetMarkupText()) return g->GetMarkupText()->GetText().std();
    return g->GetTextGraphic() ? g->GetTextGraphic()->GetText() : "";
  }
};

TEST_F(Match3CollapseDemoTest, ABoardOutOfMovesSaysSoThenStartsAgain) {
  cMinigameMatch3Collapse* game = EnterBoard();
  ASSERT_NE(game, nullptr);
  ASSERT_EQ(Counter("m3_moves"), "12") << "in " << Room();
  // The board with its last move to play: the player spends it on a group.
  game->board.movesLeft = 1;
  cObject* group = game->board.FindCollapsibleTile();
  ASSERT_NE(group, nullptr);
  Click(Centre(*group));
  // Frames, each watched for the room's word.
  int framesTold = 0;
  auto watch = [&framesTold](int n) {
    for (int i = 0; i < n; ++i) {
      Frames(1);
      if (Banner() == "Out of moves! The board starts again.") ++framesTold;
    }
  };
  for (int i = 0; i < 60 && framesTold == 0; ++i) watch(1);
  ASSERT_EQ(framesTold, 1) << "the room tells the player; banner '" << Banner() << "'";
  EXPECT_EQ(Counter("m3_moves"), "0") << "the lost board stays in view";
  // A click meanwhile, once the last collapse is over, is no move of the lost board.
  for (int i = 0; i < 60 && !controller->IsInputAllowed(); ++i) watch(1);
  const std::string stars = Counter("m3_stars");
  cObject* another = game->board.FindCollapsibleTile();
  ASSERT_NE(another, nullptr);
  Click(Centre(*another));
  EXPECT_EQ(game->board.pending.size(), 0u) << "nothing collapses";
  watch(10);
  EXPECT_EQ(Counter("m3_stars"), stars);
  EXPECT_EQ(Counter("m3_moves"), "0");
  for (int i = 0; i < 300 && Counter("m3_moves") == "0"; ++i) watch(1);
  EXPECT_GE(framesTold, 60) << "a second in view at least before the board starts again";
  EXPECT_EQ(Counter("m3_moves"), "12") << "the board starts again";
  EXPECT_EQ(Counter("m3_stars"), "00/03");
  Settle();
  cObject* next = game->board.FindCollapsibleTile();
  ASSERT_NE(next, nullptr);
  Click(Centre(*next));
  for (int i = 0; i < 120 && Counter("m3_moves") == "12"; ++i) Frames(1);
  EXPECT_EQ(Counter("m3_moves"), "11") << "the new board takes its moves";
}

// A collapse's new tiles start their fall above the board, a row for every tile their column
// lost: what shows of them is inside the board (its top at the games' tileOffsetY, 120), never
// over the heading above it. Every frame of the fall is read from the draws.
TEST_F(Match3CollapseDemoTest, NewTilesFallInUnderTheBoardsTopEdge) {
  cMinigameMatch3Collapse* game = EnterBoard();
  ASSERT_NE(game, nullptr);
  ASSERT_NE(game->board.settings, nullptr);
  const int boardTop = game->board.settings->tileOffsetY;
  ASSERT_EQ(boardTop, 120);
  std::set<const RO50::TTexture*> tiles;
  for (const char* kind : {"m3_ruby", "m3_emerald", "m3_star", "m3_stone"}) {
    cObject* tile = Find(kind);
    ASSERT_NE(tile, nullptr) << kind;
    ASSERT_GT(tile->GetGraphicsCount(), 0) << kind;
    tiles.insert(tile->GetGraphics(0)->GetTexture().get());
  }
  cObject* group = game->board.FindCollapsibleTile();
  ASSERT_NE(group, nullptr);
  Click(Centre(*group));
  // Until the board has refilled and stands still again.
  int above = 0, shownAbove = 0, frames = 0;
  std::string firstShown;
  for (; frames < 240; ++frames) {
    for (const RO50::TDrawRecord& d : RecordedDraws([] { Frames(1); })) {
      if (!tiles.count(d.texture.get()) || d.verts.empty()) continue;
      float top = d.verts[0].position.y, bottom = top;
      for (const RO50::TTransformedLitVert& v : d.verts) {
        top = std::min(top, v.position.y);
        bottom = std::max(bottom, v.position.y);
      }
      if (top >= float(boardTop)) continue;
      ++above;
      // What the clip lets show of the tile.
      const float shownTop = std::max(top, float(d.clip.top));
      const float shownBottom = std::min(bottom, float(d.clip.bottom));
      if (shownBottom > shownTop && shownTop < float(boardTop) && shownAbove++ == 0)
        firstShown = "frame " + std::to_string(frames) + ": a tile shows from y " +
                     std::to_string(int(shownTop)) + " (clip top " + std::to_string(d.clip.top) +
                     ")";
    }
    if (above > 0 && game->board.pending.empty() && controller->IsInputAllowed()) {
      bool moving = false;
      for (const auto& cell : game->board.cells)
        moving = moving || (cell.tile && cell.tile->IsMoving());
      if (!moving) break;
    }
  }
  EXPECT_GT(above, 0) << "new tiles fell in from above the board";
  EXPECT_LT(frames, 240) << "the board stood still again";
  EXPECT_EQ(shownAbove, 0) << "draws of tiles over the heading; the first: " << firstShown;
}

}  // namespace
