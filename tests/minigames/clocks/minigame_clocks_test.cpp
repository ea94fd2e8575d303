// The clocks mini-game: a link's half lists, the paths built forward and backward through
// matching ports, the motion driven by "NextTransform" with its junction markers, the arrows,
// the skip run, the reset and a move saved half-way that resumes after loading.
#include <string>
#include <vector>

#include "game_state_test_kit.h"
#include "app/property_bag.h"
#include "minigames/clocks/minigame_clocks.h"

namespace {

using RO50::TVec2;

std::string Points(const std::vector<TVec2>& points) {
  std::string out;
  for (const TVec2& p : points) {
    if (!out.empty()) out += " ";
    if (cMinigameClocks::IsMarker(p))
      out += std::string(p.x > 0 ? "M+" : "M-") + std::to_string(int(p.y));
    else
      out += std::to_string(int(p.x)) + "," + std::to_string(int(p.y));
  }
  return out;
}

std::string Row(int n) {
  std::vector<TVec2> points;
  for (int i = 0; i < n; ++i) points.emplace_back(float(i), 0.0f);
  return Points(points);
}

// The location: the moved object, four block objects, the arrows of containers 1 to 3 and a
// skip button of the location.
std::string Workshop() {
  const std::string events =
      "<event type='OnSuccess'/><event type='OnFail'/><event type='OnDrop'/>"
      "<event type='OnReset'/><event type='OnEnabled'/><event type='OnDisabled'/>";
  std::string xml = "<object name='workshop'><event type='OnComplete'/><event type='OnReset'/>";
  xml += "<object name='mover'>" + events + "</object>";
  xml += "<object name='minigame_skip'/><object name='other_skip'/>";
  for (int i = 0; i < 4; ++i) xml += "<object name='b" + std::to_string(i) + "'>" + events + "</object>";
  for (int i = 1; i < 4; ++i)
    for (const char* arrow : {"up", "down"})
      xml += "<object name='" + std::string(arrow) + std::to_string(i) + "'>" + events + "</object>";
  return xml + "</object>";
}

// Container 0 -> 3, straight through.
const char* const kForward =
    "20,0 M+0 100,0 110,0 120,0 130,0 M+1 200,0 210,0 220,0 M+2 300,0 310,0";

class MinigameClocksTest : public GameStateTest {
 protected:
  void SetUp() override {
    GameStateTest::SetUp();
    StartGame("minigames/dots_clocks.xml");
    SetLocation(Workshop());
  }
  cMinigameClocks* Enter() {
    SwitchTo(kStateMinigameClocks);
    auto* game = dynamic_cast<cMinigameClocks*>(gApplication->currentState);
    recorder.Clear();
    return game;
  }
  cObject* Object(const std::string& name) { return location->FindChild(name, true); }
  // Started, the help panel put away so that the scene runs.
  void Start() {
    Command("StartMinigame");
    Gui("help")->SetVisible(false, 0, false);
  }
  // A command as a script calls it: a handler, else a bound member.
  void Run(const std::string& command, const std::string& sender) {
    cGameState* state = gApplication->currentState;
    if (!state->CallHandler(command, enEventType(42), Object(sender), nullptr)) {
      ASSERT_TRUE(state->CallLocalCallback(command, enEventType(42), Object(sender), nullptr))
          << command;
    }
  }
  // NextTransform until the path is walked; the number of calls.
  int Walk(cMinigameClocks* game) {
    int calls = 0;
    while (game->pathPosition < int(game->path.size()) - 1 && calls < 100) {
      Run("NextTransform", "mover");
      ++calls;
    }
    Run("NextTransform", "mover");
    return calls + 1;
  }
  std::string Links(const cMinigameClocks* game) {
    std::string out;
    for (const stClocksContainer& c : game->containers)
      out += std::to_string(c.currentBlock) + "/" + std::to_string(c.currentLink) + " ";
    return out;
  }
};

TEST(ClocksLinks, HalvesMeetOnThePointAtHalfWay) {
  struct {
    int n, h;
    const char* forwardFirst;
    const char* forwardSecond;
    const char* backwardFirst;
    const char* backwardSecond;
  } rows[] = {
      {4, 0, "0,0", "1,0 2,0 3,0", "3,0 2,0 1,0 0,0", ""},
      {4, 2, "0,0 1,0 2,0", "3,0", "3,0 2,0", "1,0 0,0"},
      {4, 3, "0,0 1,0 2,0 3,0", "", "3,0", "2,0 1,0 0,0"},
      {4, 9, "0,0 1,0 2,0 3,0", "", "3,0", "2,0 1,0 0,0"},  // clamped to the last point
      {4, -2, "0,0", "1,0 2,0 3,0", "3,0 2,0 1,0 0,0", ""},
      {1, 0, "0,0", "", "0,0", ""},
      {0, 0, "", "", "", ""},
  };
  for (const auto& row : rows) {
    std::vector<TVec2> points;
    for (int i = 0; i < row.n; ++i) points.emplace_back(float(i), 0.0f);
    stClocksLink link;
    cMinigameClocks::FillLink(link, points, row.h);
    const std::string label = "n=" + std::to_string(row.n) + " h=" + std::to_string(row.h);
    EXPECT_EQ(Points(link.forwardFull), Row(row.n)) << label;
    EXPECT_EQ(Points(link.forwardFirst), row.forwardFirst) << label;
    EXPECT_EQ(Points(link.forwardSecond), row.forwardSecond) << label;
    EXPECT_EQ(Points(link.backwardFirst), row.backwardFirst) << label;
    EXPECT_EQ(Points(link.backwardSecond), row.backwardSecond) << label;
  }
}

TEST(ClocksLinks, PointsArePairsOfIntegers) {
  struct {
    const char* text;
    const char* points;
  } rows[] = {
      {"1,2;30,-4", "1,2 30,-4"},
      {"1,2;7;5,6", "1,2 5,6"},  // a piece without its second number is dropped
      {"1,2;", "1,2"},
      {"8,", ""},
      {"", ""},
  };
  for (const auto& row : rows)
    EXPECT_EQ(Points(cMinigameClocks::ParsePoints(row.text)), row.points) << row.text;
}

TEST_F(MinigameClocksTest, ThePathRunsThroughMatchingPortsBothWays) {
  cMinigameClocks* game = Enter();
  ASSERT_NE(game, nullptr);
  ASSERT_EQ(game->containers.size(), 4u);
  EXPECT_EQ(game->movedObject, Object("mover"));

  Run("ClickOnBlock", "b3");
  EXPECT_EQ(Points(game->path), kForward);
  // The containers and links move at once, before the animation.
  EXPECT_EQ(game->currentContainer, 3);
  EXPECT_EQ(Links(game), "0/0 0/0 0/1 0/0 ");

  // Back: the second half out of 3, markers (-2000, s - 1) and (-2000, i - 1), full links
  // between, the first half of the target's link.
  Run("ClickOnBlock", "b0");
  EXPECT_EQ(Points(game->path),
            "300,0 M-2 220,0 210,0 200,0 M-1 130,0 120,0 110,0 100,0 M-0 20,0 10,0");
  EXPECT_EQ(game->currentContainer, 0);

  // One container at a time. The way out of a container takes the link of the index found
  // next door: past the container's own links its current link; within them that index,
  // even when it is another link (container 2 leaves by its link 0 toward container 3).
  Run("ClickOnBlock", "b1");
  EXPECT_EQ(Points(game->path), "20,0 M+0 100,0 110,0 120,0");
  Run("ClickOnBlock", "b2");
  EXPECT_EQ(Points(game->path), "130,0 M+1 200,0 210,0");
  Run("ClickOnBlock", "b3");
  EXPECT_EQ(Points(game->path), "210,5 M+2 300,0 310,0");
}

TEST_F(MinigameClocksTest, AContainerWithoutAMatchingPortStopsTheWay) {
  cMinigameClocks* game = Enter();
  ASSERT_NE(game, nullptr);
  // Container 2's second block has no entry at port 8: the object stops half-way in 1.
  Run("ClickOnAreaUp", "up2");
  Run("ClickOnBlock", "b3");
  EXPECT_EQ(Points(game->path), "20,0 M+0 100,0 110,0 120,0");
  EXPECT_EQ(game->currentContainer, 1);

  // Its own container, a container it cannot leave toward and an unknown sender: no path.
  struct {
    const char* sender;
    size_t drops;
  } rows[] = {{"b1", 1}, {"mover", 0}, {"up1", 0}};
  for (const auto& row : rows) {
    recorder.Clear();
    Run("ClickOnBlock", row.sender);
    EXPECT_EQ(recorder.Count("mover", OnDrop), row.drops) << row.sender;
    EXPECT_EQ(recorder.Count("mover", OnSuccess), 0u) << row.sender;
    EXPECT_EQ(game->currentContainer, 1) << row.sender;
  }
  Run("ClickOnAreaUp", "up1");  // container 1's second block: nothing enters at 4
  recorder.Clear();
  Run("ClickOnBlock", "b0");
  EXPECT_TRUE(game->path.empty());
  EXPECT_EQ(recorder.Count("mover", OnDrop), 1u);

  // A current link that is no link of its block (after a block change) builds nothing.
  Run("ClickOnAreaDown", "down1");
  game->containers[1].currentLink = 5;
  recorder.Clear();
  Run("ClickOnBlock", "b2");
  EXPECT_TRUE(game->path.empty());
  EXPECT_EQ(recorder.Count("mover", OnDrop), 1u);
  // "NextTransform" on an empty path does nothing.
  recorder.Clear();
  Run("NextTransform", "mover");
  EXPECT_TRUE(recorder.records.empty());
}

TEST_F(MinigameClocksTest, TheObjectWalksPointByPointAndTellsTheJunctions) {
  cMinigameClocks* game = Enter();
  ASSERT_NE(game, nullptr);
  Start();
  cObject* mover = Object("mover");
  Run("ClickOnBlock", "b3");
  EXPECT_EQ(recorder.Count("mover", OnSuccess), 1u);
  // Arrows of the container reached go off, those of the one left (locked 0) stay.
  EXPECT_EQ(recorder.Count("down3", OnDisabled) + recorder.Count("up3", OnDisabled), 2u);
  EXPECT_FALSE(Object("up3")->IsEnabled());
  EXPECT_EQ(game->pathPosition, 0);
  Frames(30, 0.02f);
  EXPECT_FLOAT_EQ(mover->GetPosition().x, 20.0f);

  // The next call crosses the marker at once: b0 hears OnSuccess, the object heads for 100.
  Run("NextTransform", "mover");
  EXPECT_EQ(game->pathPosition, 2);
  EXPECT_EQ(recorder.Count("b0", OnSuccess), 1u);
  Frames(30, 0.02f);
  EXPECT_FLOAT_EQ(mover->GetPosition().x, 100.0f);
  // Eight more points, then the arrival: OnFail on the object, completion in the last.
  const int calls = Walk(game);
  EXPECT_EQ(calls, 9);
  EXPECT_EQ(recorder.Count("b1", OnSuccess) + recorder.Count("b2", OnSuccess), 2u);
  EXPECT_EQ(recorder.Count("b3", OnSuccess), 0u);
  EXPECT_EQ(recorder.Count("mover", OnFail), 1u);
  EXPECT_TRUE(game->complete);
  EXPECT_EQ(recorder.Count("workshop", OnComplete, "$minigame_skipped"), 0u);
  EXPECT_EQ(recorder.Count("workshop", OnComplete, "$minigame_clocks"), 1u);

  // The solved board takes no click on a block and no arrow: nothing moves, nothing is told.
  recorder.Clear();
  const int reached = game->currentContainer;
  Run("ClickOnBlock", "b1");
  Run("ClickOnAreaUp", "up1");
  EXPECT_TRUE(game->path.empty()) << "no way built";
  Walk(game);
  EXPECT_EQ(game->currentContainer, reached);
  EXPECT_EQ(recorder.Count("mover", OnSuccess) + recorder.Count("mover", OnDrop), 0u);
  EXPECT_EQ(recorder.Count("b2", OnFail) + recorder.Count("b1", OnFail), 0u);

  // The same board played on unsolved: backward crossings are OnFail on the block objects;
  // arrows of 3 come back on, 1's go off. A second arrival outside the last container
  // completes nothing more.
  // The solution closed every arrow; the ball's case keeps its own closed.
  game->complete = false;
  for (const char* arrow : {"up1", "down1", "up2", "down2"}) Object(arrow)->SetEnabled(true, false);
  recorder.Clear();
  Run("ClickOnBlock", "b1");
  EXPECT_EQ(recorder.Count("up3", OnEnabled) + recorder.Count("down3", OnEnabled), 2u);
  EXPECT_EQ(recorder.Count("up1", OnDisabled) + recorder.Count("down1", OnDisabled), 2u);
  Walk(game);
  EXPECT_EQ(recorder.Count("b2", OnFail), 1u);
  EXPECT_EQ(recorder.Count("b1", OnFail), 1u);
  EXPECT_EQ(recorder.Count("b0", OnFail), 0u);
  EXPECT_EQ(recorder.Count("mover", OnFail), 1u);
  // Clicking 2 from 1: 1's arrows come on, 2's go off; going on to 3 leaves 1's alone.
  recorder.Clear();
  Run("ClickOnBlock", "b2");
  Run("ClickOnBlock", "b3");
  EXPECT_EQ(recorder.Count("up1", OnEnabled), 1u);
  EXPECT_EQ(recorder.Count("up1", OnDisabled), 0u);
  EXPECT_EQ(recorder.Count("up2", OnDisabled), 1u);
  EXPECT_EQ(recorder.Count("up2", OnEnabled), 1u);
}

TEST_F(MinigameClocksTest, ArrowsTurnTheBlocksAndWrap) {
  cMinigameClocks* game = Enter();
  ASSERT_NE(game, nullptr);
  struct {
    const char* command;
    const char* arrow;
    int block;
  } steps[] = {
      {"ClickOnAreaUp", "up1", 1}, {"ClickOnAreaUp", "up1", 0},      // wraps to 0
      {"ClickOnAreaDown", "down1", 1},                               // wraps to the last
      {"ClickOnAreaDown", "down1", 0}, {"ClickOnAreaUp", "up3", 0},  // one block: stays
  };
  for (const auto& step : steps) {
    Run(step.command, step.arrow);
    const int container = step.arrow[std::string(step.arrow).size() - 1] - '0';
    EXPECT_EQ(game->containers[container].currentBlock, step.block)
        << step.command << " " << step.arrow;
  }
  EXPECT_TRUE(recorder.records.empty());
}

TEST_F(MinigameClocksTest, TheSkipRunCompletesOnlyOnArrivalInTheLastContainer) {
  cMinigameClocks* game = Enter();
  ASSERT_NE(game, nullptr);
  Start();
  Run("ClickOnAreaUp", "up1");
  Run("ClickOnAreaUp", "up2");
  Run("CompleteMinigame", "minigame_skip");
  EXPECT_FALSE(game->complete);
  EXPECT_FLOAT_EQ(game->moveTime, 0.125f);
  EXPECT_EQ(Links(game), "0/0 0/0 0/0 0/0 ");  // every container on its solution block
  EXPECT_EQ(game->currentContainer, 0);
  EXPECT_EQ(recorder.Count("mover", OnReset), 1u);
  for (const char* block : {"b0", "b1", "b2", "b3"}) {
    EXPECT_EQ(recorder.Count(block, OnFail), 1u) << block;
    EXPECT_EQ(recorder.Count(block, OnDrop), 1u) << block;
  }
  EXPECT_EQ(recorder.Count("b3", OnSuccess), 1u);
  // Content sends the object on (the last block's OnSuccess); half-way is not the end.
  Run("ClickOnBlock", "b2");
  Walk(game);
  EXPECT_FALSE(game->complete);
  Run("ClickOnBlock", "b3");
  Walk(game);
  EXPECT_TRUE(game->complete);
  EXPECT_EQ(recorder.Count("workshop", OnComplete, "$minigame_skipped"), 1u);
}

TEST_F(MinigameClocksTest, ASkipSpeedOfZeroKeepsTheMoveTimeAndBadSkipBlocksAreKept) {
  cMinigameClocks* game = Enter();
  ASSERT_NE(game, nullptr);
  Start();
  game->skipSpeed = 0;
  game->containers[1].skipBlock = 7;
  Run("ClickOnAreaUp", "up1");
  Run("CompleteMinigame", "minigame_skip");
  EXPECT_FLOAT_EQ(game->moveTime, 0.5f);
  EXPECT_EQ(game->containers[1].currentBlock, 1);
  // Any other sender completes at once; the base hears of the skip that started the run.
  Run("CompleteMinigame", "other_skip");
  EXPECT_TRUE(game->complete);
}

TEST_F(MinigameClocksTest, ResetTurnsEveryContainerBackToItsFirstBlock) {
  cMinigameClocks* game = Enter();
  ASSERT_NE(game, nullptr);
  Start();
  Run("ClickOnBlock", "b3");
  Run("ClickOnAreaUp", "up1");
  recorder.Clear();
  Command("ResetMinigame");
  EXPECT_EQ(Links(game), "0/0 0/0 0/0 0/0 ");
  EXPECT_EQ(game->currentContainer, 0);
  EXPECT_EQ(recorder.Count("mover", OnReset), 1u);
  for (const char* block : {"b0", "b1", "b2", "b3"}) EXPECT_EQ(recorder.Count(block, OnReset), 1u);
  EXPECT_EQ(recorder.Count("workshop", OnReset, "$minigame_clocks"), 1u);
  // The way that was being walked is dropped: the move back the content starts on OnReset
  // ends with a "NextTransform" that must not walk on along it.
  EXPECT_TRUE(game->path.empty());
  recorder.Clear();
  Run("NextTransform", "mover");
  EXPECT_TRUE(recorder.records.empty());
}

TEST_F(MinigameClocksTest, AMoveSavedHalfWayResumesAfterLoading) {
  cMinigameClocks* game = Enter();
  ASSERT_NE(game, nullptr);
  Start();
  Run("ClickOnBlock", "b3");
  Run("NextTransform", "mover");
  Run("NextTransform", "mover");  // heading for 110,0
  ASSERT_EQ(game->pathPosition, 3);
  cPropertyBag bag;
  game->SaveState(bag);
  // Every key the load reads, with the base's.
  int32_t number = -1;
  std::string text;
  float x = 0, y = 0;
  bool flag = false;
  EXPECT_TRUE(bag.GetBool("mg_clocks", flag) && flag);
  EXPECT_TRUE(bag.GetBool("started", flag) && flag);
  EXPECT_TRUE(bag.GetString("block_container_2.Name", text) && text == "b2");
  EXPECT_TRUE(bag.GetInt("block_container_2.Link", number) && number == 1);
  EXPECT_TRUE(bag.GetInt("block_container_2.Block", number) && number == 0);
  EXPECT_TRUE(bag.GetInt("block_count", number) && number == 4);
  EXPECT_TRUE(bag.GetInt("current_block", number) && number == 3);
  EXPECT_TRUE(bag.GetFloat("transform_1.Posx", x) && x == 2000.0f);
  EXPECT_TRUE(bag.GetFloat("transform_1.Posy", y) && y == 0.0f);
  EXPECT_TRUE(bag.GetInt("transform_num", number) && number == 3);
  EXPECT_TRUE(bag.GetInt("transforms_count", number) && number == 13);

  game->Leave();
  game->Reset();
  EXPECT_TRUE(game->containers.empty());
  EXPECT_TRUE(game->path.empty());
  Object("mover")->SetPosition(TVec2(0, 0));
  game->LoadState(bag);
  EXPECT_EQ(game->stored.size(), 4u);
  recorder.Clear();
  game->Enter();  // started: the help panel shows over the location
  Gui("help")->SetVisible(false, 0, false);
  EXPECT_EQ(game->currentContainer, 3);
  EXPECT_EQ(Links(game), "0/0 0/0 0/1 0/0 ");
  EXPECT_EQ(Points(game->path), kForward);
  EXPECT_EQ(game->pathPosition, 3);
  EXPECT_TRUE(game->stored.empty());
  // OnFail as the settings are read, then OnSuccess as the move goes on toward 110,0.
  EXPECT_EQ(recorder.Count("mover", OnFail), 1u);
  EXPECT_EQ(recorder.Count("mover", OnSuccess), 1u);
  Frames(30, 0.02f);
  EXPECT_FLOAT_EQ(Object("mover")->GetPosition().x, 110.0f);
  Walk(game);
  EXPECT_TRUE(game->complete);
}

TEST_F(MinigameClocksTest, LoadedIndicesOutsideTheBoardAreNotApplied) {
  cMinigameClocks* game = Enter();
  ASSERT_NE(game, nullptr);
  game->Leave();
  game->Reset();
  cPropertyBag bag;
  bag.SetBool("mg_clocks", true);
  bag.SetString("block_container_0.Name", "b1");
  bag.SetInt("block_container_0.Link", 3);   // block 1 of b1 has one link
  bag.SetInt("block_container_0.Block", 1);
  bag.SetString("block_container_1.Name", "b2");
  bag.SetInt("block_container_1.Link", 1);
  bag.SetInt("block_container_1.Block", 9);  // no such block: link 1 of block 0 is taken
  bag.SetInt("block_count", 1000000);        // more than the bag holds
  // A path that ends on a marker: the move arrives there.
  bag.SetFloat("transform_0.Posx", 130);
  bag.SetFloat("transform_0.Posy", 0);
  bag.SetFloat("transform_1.Posx", 2000);
  bag.SetFloat("transform_1.Posy", 1);
  bag.SetInt("transform_num", 1);
  bag.SetInt("transforms_count", 2);
  // Short of the last container: the arrival leaves the board unsolved, as loaded (a solved
  // one would show its solution instead).
  bag.SetInt("current_block", 2);
  game->LoadState(bag);
  recorder.Clear();
  game->Enter();
  EXPECT_EQ(Links(game), "0/0 1/0 0/1 0/0 ");
  EXPECT_EQ(recorder.Count("b1", OnSuccess), 1u);
  EXPECT_EQ(recorder.Count("mover", OnFail), 2u);  // the settings read, the arrival
  EXPECT_FALSE(game->complete);
}

}  // namespace

// Left and entered again, the board is as the player left it: the turned block stays.
TEST_F(MinigameClocksTest, LeftAndEnteredAgainTheBoardStaysAsItWas) {
  cMinigameClocks* game = Enter();
  ASSERT_NE(game, nullptr);
  Command("StartMinigame");
  Run("ClickOnAreaUp", "up1");
  ASSERT_EQ(game->containers[1].currentBlock, 1);
  SwitchTo(kStatePlay);
  ASSERT_EQ(Enter(), game);
  Command("StartMinigame");
  EXPECT_EQ(game->containers[1].currentBlock, 1);
}
