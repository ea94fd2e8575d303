// The demo's collapse board played by clicks on the null back-end: a board whose last move is
// spent without its stars says so, takes no click while it says so, and then starts again.
#include <gtest/gtest.h>

#include <string>

#include "demo_player.h"
#include "game/game_controller.h"
#include "media/text_graphic.h"
#include "minigames/match3_collapse/match3_collapse.h"
#include "platform/framework/text_graphic.h"
#include "scene/graphics.h"
#include "scene/object.h"

namespace {

class Match3CollapseDemoTest : public DemoPlayerTest {
 public:
  static void SetUpTestSuite() { BeginSuite("ks_match3_collapse_demo"); }
  static void TearDownTestSuite() { EndSuite(); }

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
  EnterFromGallery("hog_attic");
  Enter("m3_collapse_board");
  auto* game = dynamic_cast<cMinigameMatch3Collapse*>(gApplication->currentState);
  ASSERT_NE(game, nullptr);
  for (int i = 0; i < 600 && !(game->board.IsRunning() && controller->IsInputAllowed()); ++i)
    Frames(1);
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

}  // namespace
