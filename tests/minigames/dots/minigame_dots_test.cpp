// The dots mini-game: the field's geometry for both column parities, the set-up from the
// settings, the prisoner's turns (search, reuse of the path, jumps, the escape and the trap),
// the breadth-first way out against the plain depth-first search on random fields, and the
// reset.
#include <climits>
#include <random>
#include <string>
#include <vector>

#include "game_state_test_kit.h"
#include "minigames/base/custom_mg_state.h"
#include "minigames/dots/minigame_dots.h"
#include "scene/transformation_controller.h"

namespace {

// The location: the field the cells go into and the prisoner.
const char* const kYard =
    "<object name='yard'><event type='OnFail'/><event type='OnComplete'/><event type='OnReset'/>"
    "  <object name='field'/>"
    "  <object name='prisoner'><event type='OnMessage'/><event type='OnSuccess'/></object>"
    "</object>";

// The depth-first search of the cells, step for step: distances spread along every way, then
// every way no longer than the best found so far is tried in direction order.
struct cPlainSearch {
  std::vector<stDotsCell> cells;
  int prisoner = 0;
  std::vector<int> best;

  bool Valid(int n) const { return n >= 0 && n < int(cells.size()); }
  void Spread(std::vector<int>& list) {
    const int c = list.back();
    const unsigned d = unsigned(list.size() - 1);
    if (cells[c].distance < d) return;
    for (int n : cells[c].neighbours) {
      if (!Valid(n) || cells[n].marked || cells[n].distance <= unsigned(list.size())) continue;
      if (cells[n].state == kDotsEmpty) {
        list.push_back(n);
        cells[n].marked = true;
        cells[n].distance = d + 1;
        Spread(list);
        cells[n].marked = false;
        list.pop_back();
      } else if (cells[n].state == kDotsOutside) {
        cells[n].distance = d;
      }
    }
  }
  void Search(std::vector<int>& p) {
    if (!best.empty() && p.size() > best.size()) return;
    for (int n : cells[p.back()].neighbours) {
      if (!Valid(n) || cells[n].marked) continue;
      if (cells[n].state == kDotsEmpty) {
        p.push_back(n);
        cells[n].marked = true;
        Search(p);
        cells[n].marked = false;
        p.pop_back();
      } else if (cells[n].state == kDotsOutside) {
        p.push_back(n);
        if (best.empty() || p.size() < best.size()) best = p;
        p.pop_back();
      }
    }
  }
  std::vector<int> Find() {
    for (stDotsCell& cell : cells) cell.distance = ~0u;
    cells[prisoner].marked = true;
    cells[prisoner].distance = 0;
    std::vector<int> list{prisoner};
    Spread(list);
    cells[prisoner].marked = false;
    unsigned least = INT_MAX;
    int target = -1;
    for (size_t i = 0; i < cells.size(); ++i)
      if (cells[i].state == kDotsOutside && cells[i].distance < least) {
        least = cells[i].distance;
        target = int(i);
      }
    if (target < 0) return {};
    std::vector<int> p{prisoner};
    cells[prisoner].marked = true;
    Search(p);
    cells[prisoner].marked = false;
    return best;
  }
};

std::string Join(const std::vector<int>& v) {
  std::string out;
  for (int n : v) out += (out.empty() ? "" : " ") + std::to_string(n);
  return out;
}

class MinigameDotsTest : public GameStateTest {
 protected:
  void SetUp() override {
    GameStateTest::SetUp();
    StartGame("minigames/dots_clocks.xml");
    SetLocation(kYard);
  }
  // The registered state ("minigame_dots"), or the board of another settings node.
  cMinigameDots* Enter(const std::string& node = "minigame_dots") {
    if (node == "minigame_dots") {
      SwitchTo(kStateMinigameDots);
      return dynamic_cast<cMinigameDots*>(gApplication->currentState);
    }
    auto* host = dynamic_cast<cCustomMGState*>(GetGameState(kStateCustomMinigame));
    host->SelectCustomMinigame(node, "minigame_dots", true);
    SwitchTo(kStateCustomMinigame);
    return dynamic_cast<cMinigameDots*>(host->GetSelected());
  }
  cObject* Object(const std::string& name) { return location->FindChild(name, true); }
  void Click(cMinigameDots* game, int cell) { game->ClickOnCell(enEventType(42), Object(std::to_string(cell))); }
  void Turn(cMinigameDots* game) { game->AutoPrisonerEscape(enEventType(42), nullptr); }
};

TEST(DotsSplitNumbers, SpacesGoAndEachPartIsADecimalNumber) {
  struct {
    const char* text;
    const char* numbers;
  } rows[] = {
      {"3, 17,22", "3 17 22"}, {" - 1", "-1"},   {"08,010", "8 10"},
      {"", ""},                {"5,,6", "5 6"},  {"x,7", "7"},
      {"12 3", "123"},
  };
  for (const auto& row : rows) {
    std::vector<int> out;
    SplitNumbers(row.text, ',', out);
    EXPECT_EQ(Join(out), row.numbers) << row.text;
  }
}

TEST_F(MinigameDotsTest, TheFieldHasABorderFrameAndEveryOtherColumnLifted) {
  // 5 x 5 playable cells: R = K = 7, index = column * 7 + row.
  struct {
    const char* node;
    bool oddLifted;
  } parities[] = {{"minigame_dots", true}, {"dots_even", false}};
  for (const auto& parity : parities) {
    cMinigameDots* game = Enter(parity.node);
    ASSERT_NE(game, nullptr) << parity.node;
    ASSERT_EQ(game->CellCount(), 49) << parity.node;
    ASSERT_EQ(Object("field")->GetChildCount(), 49u) << parity.node;
    for (int j = 0; j < 7; ++j)
      for (int i = 0; i < 7; ++i) {
        const int index = j * 7 + i;
        const bool lifted = (j % 2 == 1) == parity.oddLifted;
        const bool border = i == 0 || j == 0 || i == 6 || j == 6 || (lifted && i == 1);
        const stDotsCell& cell = game->cells[index];
        const std::string where = std::string(parity.node) + " cell " + std::to_string(index);
        if (index == 24) {
          EXPECT_EQ(cell.initialState, kDotsPrisoner) << where;
        } else if (cell.initialState != kDotsBlocked) {
          EXPECT_EQ(cell.initialState, border ? kDotsOutside : kDotsEmpty) << where;
        }
        ASSERT_NE(cell.object, nullptr) << where;
        EXPECT_EQ(cell.object->GetName(), std::to_string(index)) << where;
        EXPECT_FLOAT_EQ(cell.object->GetPosition().x, 60.0f * float(j)) << where;
        EXPECT_FLOAT_EQ(cell.object->GetPosition().y, 70.0f * float(i) - (lifted ? 35.0f : 0.0f))
            << where;
      }
    // Neighbours in direction order: top, top_right, bottom_right, bottom, bottom_left,
    // top_left; cell 24 stands in column 3 (lifted when odd columns are).
    const std::vector<int> expected = parity.oddLifted ? std::vector<int>{23, 30, 31, 25, 17, 16}
                                                       : std::vector<int>{23, 31, 32, 25, 18, 17};
    const int* n = game->cells[24].neighbours;
    EXPECT_EQ(Join({n[0], n[1], n[2], n[3], n[4], n[5]}), Join(expected)) << parity.node;
    // Index 0 looks outside the field: the list is kept as it is.
    EXPECT_EQ(game->cells[0].neighbours[0], -1) << parity.node;
    game->Leave();
    gApplication->currentState = nullptr;
  }
}

TEST_F(MinigameDotsTest, EachCellHearsItsInitMessageAndTheListedBlocks) {
  // blocked_cells " 3, 17,22 , -1, 49, 500, 24": 3, 17 and 22 are blocked; -1, 49 (one past
  // the last cell), 500 and the prisoner's own cell 24 are passed over.
  cMinigameDots* game = Enter();
  ASSERT_NE(game, nullptr);
  struct {
    int cell;
    int state;
    const char* messages;
  } rows[] = {
      {0, kDotsOutside, "$init_non_drawable"},
      {3, kDotsBlocked, "$init_non_drawable $make_blocked"},
      {8, kDotsOutside, "$init_non_drawable"},  // row 1 of a lifted column
      {15, kDotsEmpty, "$init_empty"},
      {17, kDotsBlocked, "$init_empty $make_blocked"},
      {22, kDotsBlocked, "$init_non_drawable $make_blocked"},
      {24, kDotsPrisoner, "$init_prisoner"},
      {48, kDotsOutside, "$init_non_drawable"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(game->cells[row.cell].state, row.state) << row.cell;
    EXPECT_EQ(game->cells[row.cell].initialState, row.state) << row.cell;
    EXPECT_EQ(recorder.Messages(std::to_string(row.cell)), row.messages) << row.cell;
  }
  int blocked = 0;
  for (const stDotsCell& cell : game->cells) blocked += cell.state == kDotsBlocked;
  EXPECT_EQ(blocked, 3);
  // The prisoner stands on its start cell, the path is still to be searched.
  EXPECT_FLOAT_EQ(Object("prisoner")->GetPosition().x, 180.0f);
  EXPECT_FLOAT_EQ(Object("prisoner")->GetPosition().y, 175.0f);
  EXPECT_EQ(game->prisonerCell, 24);
  EXPECT_TRUE(game->path.empty());
}

TEST_F(MinigameDotsTest, ThePrisonerRunsItsShortestWayOutAndEscapes) {
  // Nothing blocked, odd columns low: from 24 straight up, 23, 22, then the border cell 21.
  cMinigameDots* game = Enter("dots_even");
  ASSERT_NE(game, nullptr);
  // A click on the prisoner's own cell blocks nothing, yet the prisoner moves.
  Click(game, 24);
  EXPECT_EQ(Join(game->path), "23 22 21");
  EXPECT_EQ(game->prisonerCell, 23);
  EXPECT_EQ(game->cells[24].state, kDotsEmpty);
  EXPECT_EQ(game->cells[23].state, kDotsPrisoner);
  EXPECT_EQ(recorder.Messages("24"), "$init_prisoner $prisoner_out");
  EXPECT_EQ(recorder.Messages("23"), "$init_empty $prisoner_in");
  EXPECT_EQ(recorder.Messages("prisoner"), "$top");
  EXPECT_EQ(recorder.Count("prisoner", OnSuccess), 0u);
  // Without a jump source it slides to the cell over the move time.
  Frames(30, 0.02f);
  EXPECT_FLOAT_EQ(Object("prisoner")->GetPosition().y, 140.0f);

  // A click on an outside cell blocks nothing either; one step before the border the
  // prisoner hears OnSuccess, and the step onto it is the escape.
  Click(game, 0);
  EXPECT_EQ(game->cells[0].state, kDotsOutside);
  EXPECT_EQ(game->prisonerCell, 22);
  EXPECT_EQ(recorder.Count("prisoner", OnSuccess), 1u);
  EXPECT_EQ(recorder.Count("yard", OnFail), 0u);
  Click(game, 39);
  EXPECT_EQ(game->prisonerCell, 21);
  EXPECT_EQ(recorder.Count("yard", OnFail), 1u);
  EXPECT_EQ(recorder.Count("prisoner", OnSuccess), 1u);

  // After the escape a click blocks its cell as any click does, but the prisoner, out at
  // the border, takes no step: no other message, no event, no win.
  recorder.Clear();
  Click(game, 40);
  Turn(game);
  EXPECT_EQ(game->cells[40].state, kDotsBlocked);
  EXPECT_EQ(game->cells[40].initialState, kDotsEmpty);
  // (The frames run above left one of the controller's random flags raised; it is heard too.)
  const std::string heard = recorder.Messages("40");
  EXPECT_EQ(heard.rfind("$make_blocked", 0), 0u) << heard;
  EXPECT_EQ(game->prisonerCell, 21);
  EXPECT_EQ(Join(game->path), "21");
  EXPECT_EQ(recorder.records.size(), 1u) << "only the block's message is heard";
  EXPECT_FALSE(game->complete);
}

TEST_F(MinigameDotsTest, ThePathIsKeptUntilACellOnItIsBlocked) {
  cMinigameDots* game = Enter("dots_even");
  ASSERT_NE(game, nullptr);
  Turn(game);
  ASSERT_EQ(Join(game->path), "23 22 21");
  // Off the path: the way stays as it was, 31 is blocked.
  Click(game, 31);
  EXPECT_EQ(game->cells[31].state, kDotsBlocked);
  EXPECT_EQ(Join(game->path), "22 21");
  EXPECT_EQ(recorder.Messages("31"), "$init_empty $make_blocked");

  // On the path: the next turn searches again from where the prisoner stands.
  TearDown();
  SetUp();
  recorder.Clear();
  game = Enter("dots_even");
  Turn(game);
  Click(game, 22);
  // From 23 up is blocked; top_right 30 stands below 29, row 1 of a lifted column.
  EXPECT_EQ(Join(game->path), "30 29");
  EXPECT_EQ(recorder.Count("prisoner", OnSuccess), 1u);
}

TEST_F(MinigameDotsTest, APrisonerWithoutAWayOutLosesAndTheGameCompletes) {
  cMinigameDots* game = Enter("dots_even");
  ASSERT_NE(game, nullptr);
  Command("StartMinigame");
  for (int n : game->cells[24].neighbours) game->cells[n].state = kDotsBlocked;
  game->cells[23].state = kDotsEmpty;
  Click(game, 23);  // the last open neighbour
  EXPECT_TRUE(game->complete);
  EXPECT_TRUE(game->path.empty());
  EXPECT_EQ(game->prisonerCell, 24);
  // The instance's own name in the flags.
  EXPECT_EQ(recorder.Count("yard", OnComplete, "$dots_even"), 1u);
  EXPECT_EQ(recorder.Messages("prisoner"), "");
  EXPECT_TRUE(controller->GetFlag("dots_even_complete"));
  // Nothing is saved, ever.
  EXPECT_FALSE(game->IsSavingEnabled());
}

TEST_F(MinigameDotsTest, TheBreadthFirstWayIsTheDepthFirstSearchsWay) {
  cMinigameDots* game = Enter("dots_even");
  ASSERT_NE(game, nullptr);
  std::mt19937 random(20261213);
  int trapped = 0, escaping = 0;
  for (int round = 0; round < 300; ++round) {
    std::vector<int> interior;
    for (int n = 0; n < game->CellCount(); ++n) {
      stDotsCell& cell = game->cells[n];
      cell.state = cell.initialState == kDotsOutside ? kDotsOutside : kDotsEmpty;
      if (cell.state == kDotsEmpty) interior.push_back(n);
    }
    const int density = 20 + int(random() % 70);
    for (int n : interior)
      if (int(random() % 100) < density) game->cells[n].state = kDotsBlocked;
    const int prisoner = interior[random() % interior.size()];
    game->cells[prisoner].state = kDotsPrisoner;
    game->prisonerCell = prisoner;

    cPlainSearch plain;
    plain.cells = game->cells;
    plain.prisoner = prisoner;
    const std::vector<int> expected = plain.Find();
    game->FindEscapePath();
    ASSERT_EQ(Join(game->path), Join(expected)) << "round " << round;
    (expected.empty() ? trapped : escaping)++;
  }
  // Both kinds of field were met.
  EXPECT_GT(trapped, 10);
  EXPECT_GT(escaping, 10);
}

TEST_F(MinigameDotsTest, ResetPutsEveryCellAndThePrisonerBack) {
  cMinigameDots* game = Enter();
  ASSERT_NE(game, nullptr);
  Command("StartMinigame");
  Click(game, 15);
  Turn(game);
  ASSERT_NE(game->prisonerCell, 24);
  recorder.Clear();
  Command("ResetMinigame");
  EXPECT_EQ(recorder.Messages("15"), "$clear $init_empty");
  EXPECT_EQ(recorder.Messages("17"), "$clear $init_blocked");
  EXPECT_EQ(recorder.Messages("24"), "$clear $init_prisoner");
  EXPECT_EQ(game->cells[15].state, kDotsEmpty);
  EXPECT_EQ(game->cells[17].state, kDotsBlocked);
  EXPECT_EQ(game->cells[24].state, kDotsPrisoner);
  EXPECT_EQ(game->prisonerCell, 24);
  EXPECT_TRUE(game->path.empty());
  EXPECT_EQ(Object("prisoner")->GetController(), nullptr);
  EXPECT_FLOAT_EQ(Object("prisoner")->GetPosition().x, 180.0f);
  EXPECT_FLOAT_EQ(Object("prisoner")->GetPosition().y, 175.0f);
  // The base's reset follows.
  EXPECT_EQ(recorder.Count("yard", OnReset, "$minigame_dots"), 1u);
  // A new game forgets the field; entering again builds it afresh from the settings.
  game->Leave();
  game->Reset();
  EXPECT_TRUE(game->cells.empty());
  EXPECT_EQ(game->prisoner, nullptr);
  game->Enter();
  EXPECT_EQ(game->CellCount(), 49);
  EXPECT_EQ(Object("field")->GetChildCount(), 49u);
}

TEST_F(MinigameDotsTest, JumpsComeFromTheControllerFileByDirection) {
  cMinigameDots* game = Enter("dots_jumping");
  ASSERT_NE(game, nullptr);
  cObject* prisoner = Object("prisoner");
  const float startY = prisoner->GetPosition().y;
  Turn(game);  // 24 -> 23, up
  cTransformationController* jump = prisoner->GetController();
  ASSERT_NE(jump, nullptr);
  EXPECT_EQ(jump->GetId(), "top");
  EXPECT_FALSE(jump->GetLoop());
  EXPECT_EQ(recorder.Messages("prisoner"), "$top");
  // Relative: the hop starts from where the prisoner stands.
  Frames(40, 0.02f);
  EXPECT_FLOAT_EQ(prisoner->GetPosition().y, startY - 70.0f);
}

TEST_F(MinigameDotsTest, AFieldThatCannotBePlayedTakesNoTurns) {
  struct {
    const char* node;
    int cells;
  } rows[] = {{"dots_no_template", 0}, {"dots_far_prisoner", 49}};
  for (const auto& row : rows) {
    TearDown();
    SetUp();
    cMinigameDots* game = Enter(row.node);
    ASSERT_NE(game, nullptr) << row.node;
    EXPECT_EQ(game->CellCount(), row.cells) << row.node;
    recorder.Clear();
    Click(game, 10);
    Turn(game);
    EXPECT_TRUE(recorder.records.empty()) << row.node;
    EXPECT_EQ(game->cells.empty() ? -1 : game->cells[10].state, row.cells ? kDotsEmpty : -1);
    EXPECT_FALSE(game->complete) << row.node;
  }
  // Without its object the prisoner still walks the field; only its own events are missing.
  TearDown();
  SetUp();
  cMinigameDots* game = Enter("dots_no_prisoner");
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->prisoner, nullptr);
  Turn(game);
  EXPECT_EQ(game->prisonerCell, 23);
  EXPECT_EQ(recorder.Messages("23"), "$init_empty $prisoner_in");
}

}  // namespace
