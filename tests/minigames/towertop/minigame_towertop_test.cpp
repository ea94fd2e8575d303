// The towertop mini-game: the pivots that keep a piece in place, the board laid from the
// settings or shuffled, the three moves about the shared edges with their messages, the end
// of each turn (exactly home, no rotation above 359), completion only after both ends, the
// blocker, the reset and content faults.
#include <algorithm>
#include <string>
#include <vector>

#include "game_state_test_kit.h"
#include "minigames/base/custom_mg_state.h"
#include "minigames/towertop/minigame_towertop.h"
#include "platform/framework/debug.h"
#include "platform/framework/random.h"
#include "scene/graphics.h"

using RO50::TVec2;

namespace {

// Four pieces a..d, 200 x 100 images with their pivots on the centre: a on triangle 1
// (300, 200), b on 2 (400, 200) beside it, c on 3 (500, 200), d on 4 (300, 300) below 1.
// Scripted pieces end their turns through "TransformEnd", as the demo does.
std::string Tower(bool scripted) {
  const char* names[] = {"a", "b", "c", "d"};
  const int xs[] = {300, 400, 500, 300};
  const int ys[] = {200, 200, 200, 300};
  std::string xml =
      "<object name='tower'><event type='OnSuccess'/><event type='OnComplete'/>"
      "<object name='second_blocker'/>";
  for (int i = 0; i < 4; ++i)
    xml += std::string("<object name='") + names[i] + "'><transform><position x='" +
           std::to_string(xs[i]) + "' y='" + std::to_string(ys[i]) +
           "'/><pivot x='100' y='50'/></transform>"
           "<graphics source='../tests/fixtures/widgets/mesh_200x100.png'/>"
           "<graphics name='away' visible='false'/><graphics name='sel' visible='false'/>"
           "<event type='OnMessage'/>" +
           (scripted ? "<event type='OnTransformEnd'>"
                       "<action type='CallFunction' function='TransformEnd'/></event>"
                     : "") +
           "</object>";
  return xml + "</object>";
}

const TVec2 kHome[] = {{300, 200}, {400, 200}, {500, 200}, {300, 300}};

class MinigameTowertopTest : public GameStateTest {
 protected:
  void SetUp() override {
    GameStateTest::SetUp();
    StartGame("minigames/stones_towertop.xml");
  }
  // The tower as a loaded location: the pictures' sizes are known.
  void Build(bool scripted) { SetLocation(Tower(scripted))->LoadResources(); }
  cMinigameTowertop* EnterMain(bool scripted = true) {
    Build(scripted);
    RO50::pfTakeDbgCapture();
    SwitchTo(kStateMinigameTowertop);
    return dynamic_cast<cMinigameTowertop*>(gApplication->currentState);
  }
  cMinigameTowertop* EnterBoard(const std::string& name, bool scripted = true) {
    Build(scripted);
    RO50::pfTakeDbgCapture();
    auto* host = dynamic_cast<cCustomMGState*>(GetGameState(kStateCustomMinigame));
    host->SelectCustomMinigame(name, "minigame_towertop", true);
    SwitchTo(kStateCustomMinigame);
    return dynamic_cast<cMinigameTowertop*>(host->GetSelected());
  }
  cObject* Object(const std::string& name) { return location->FindChild(name, true); }
  void Start() {
    Command("StartMinigame");
    Gui("help")->SetVisible(false, 0, false);
  }
  void Run(const std::string& command, const std::string& object) {
    gApplication->currentState->CallHandler(command, enEventType(42),
                                            object.empty() ? nullptr : Object(object), nullptr);
  }
  // The piece on each triangle, "-" for none.
  static std::string Layout(const cMinigameTowertop& game) {
    std::string out;
    for (const stTowertopTriangle& t : game.GetTriangles())
      out += t.currentPiece ? t.currentPiece->GetName() : std::string("-");
    return out;
  }
  // Where the centre of the piece's image is on screen.
  TVec2 Centre(const std::string& piece) {
    return Object(piece)->GetWorldMatrix().Transform(TVec2(100, 50));
  }
  void ExpectAt(const std::string& piece, const TVec2& want, const std::string& label) {
    const TVec2 at = Centre(piece);
    EXPECT_NEAR(at.x, want.x, 0.01f) << label << ": " << piece;
    EXPECT_NEAR(at.y, want.y, 0.01f) << label << ": " << piece;
  }
  // The "$rotate_..." flags up while the piece heard OnMessage, in order.
  std::string Rotations(const std::string& piece) {
    std::string out;
    for (const auto& r : recorder.records)
      if (r.object == piece && r.event == OnMessage)
        for (const std::string& f : r.flags)
          if (f.rfind("$rotate", 0) == 0) out += (out.empty() ? "" : " ") + f;
    return out;
  }
  // The board's instance of the host forgets its pieces before the next test builds a tower.
  void Leave(cMinigameTowertop* game) {
    game->Reset();
    SwitchTo(kStateMinigameStones);
  }
  bool Marked(const std::string& piece, size_t graphic) {
    return Object(piece)->GetGraphics(graphic)->IsVisible();
  }
  void Settle() { Frames(40, 0.02f); }
};

TEST_F(MinigameTowertopTest, MovingThePivotToAnEdgeKeepsThePieceInPlace) {
  EnterMain();
  cObject* a = Object("a");
  using tEdge = TVec2 (*)(const cObject*);
  const std::pair<const char*, tEdge> edges[] = {
      {"left", cMinigameTowertop::PivotAtLeftEdge},
      {"right", cMinigameTowertop::PivotAtRightEdge},
      {"top", cMinigameTowertop::PivotAtTopEdge},
      {"bottom", cMinigameTowertop::PivotAtBottomEdge}};
  EXPECT_EQ(cMinigameTowertop::PivotAtLeftEdge(a), TVec2(50, 50));
  EXPECT_EQ(cMinigameTowertop::PivotAtRightEdge(a), TVec2(150, 50));
  EXPECT_EQ(cMinigameTowertop::PivotAtTopEdge(a), TVec2(100, 0));
  EXPECT_EQ(cMinigameTowertop::PivotAtBottomEdge(a), TVec2(100, 100));
  for (float rotation : {0.0f, 180.0f}) {
    for (const auto& [name, edge] : edges) {
      a->SetRotation(rotation);
      a->InvalidateTransform();
      const RO50::TMat3 before = a->GetWorldMatrix();
      cMinigameTowertop::SetPivotKeepPlace(a, edge(a));
      const RO50::TMat3& after = a->GetWorldMatrix();
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
          EXPECT_NEAR(after.m[r][c], before.m[r][c], 1e-3f)
              << name << " at " << rotation << " [" << r << "][" << c << "]";
    }
  }
}

TEST_F(MinigameTowertopTest, TheStartPiecesLieTurnedWhereTheOrientationDiffers) {
  cMinigameTowertop* game = EnterMain();
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(Layout(*game), "bacd");
  const float rotations[] = {180, 180, 0, 0};
  const char* pieces[] = {"b", "a", "c", "d"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(Object(pieces[i])->GetRotation(), rotations[i]) << pieces[i];
    ExpectAt(pieces[i], kHome[i], "start");
  }
  // The "not home" mark on a and b only; the blocker hidden.
  EXPECT_TRUE(Marked("a", 1));
  EXPECT_TRUE(Marked("b", 1));
  EXPECT_FALSE(Marked("c", 1));
  EXPECT_FALSE(Marked("d", 1));
  EXPECT_FALSE(Object("second_blocker")->IsVisible());
  // Neighbour numbers 9 and 0 name no triangle.
  EXPECT_EQ(game->GetTriangles()[2].upOrDown, -1);
  EXPECT_EQ(game->GetTriangles()[3].left, -1);
  EXPECT_EQ(game->GetTriangles()[3].upOrDown, 0);
  const std::string log = RO50::pfTakeDbgCapture();
  EXPECT_NE(log.find("triangle 'c': up_or_down 9 not in 1..4"), std::string::npos) << log;
  EXPECT_NE(log.find("triangle 'd': left 0 not in 1..4"), std::string::npos) << log;
}

TEST_F(MinigameTowertopTest, ASelectionLightsTheNeighboursAndASecondClickSwapsAboutTheEdge) {
  cMinigameTowertop* game = EnterMain();
  Start();
  recorder.Clear();
  Run("ClickOnTriangle", "a");  // a lies on triangle 2: neighbours left 1 (b), right 3 (c)
  EXPECT_EQ(game->GetFirstMoving(), 1);
  EXPECT_TRUE(Marked("a", 2));
  EXPECT_TRUE(Marked("b", 2));
  EXPECT_TRUE(Marked("c", 2));
  EXPECT_FALSE(Marked("d", 2));
  std::vector<std::string> order;
  for (const auto& r : recorder.records)
    if (r.event == OnMessage) order.push_back(r.object);
  EXPECT_EQ(order, (std::vector<std::string>{"b", "c", "a"}));
  Frames(15, 0.02f);
  EXPECT_NEAR(Object("a")->GetScale().x, 1.1f, 1e-4f);

  recorder.Clear();
  Run("ClickOnTriangle", "b");
  EXPECT_TRUE(game->IsMoving());
  EXPECT_EQ(Layout(*game), "abcd");
  EXPECT_TRUE(Object("second_blocker")->IsVisible());
  ASSERT_FALSE(recorder.records.empty());
  EXPECT_EQ(recorder.records[0].object, "tower");
  EXPECT_EQ(recorder.records[0].event, int(OnSuccess));
  EXPECT_EQ(Rotations("b"), "$rotate_l");
  EXPECT_FALSE(Marked("b", 2));
  EXPECT_FALSE(Marked("c", 2));
  EXPECT_FALSE(game->complete);
  Settle();
  // Both turns ended: exactly home, upright, centre pivots, complete with its event.
  EXPECT_FALSE(game->IsMoving());
  for (int i = 0; i < 2; ++i) {
    const std::string piece = i == 0 ? "a" : "b";
    ExpectAt(piece, kHome[i], "after the move");
    EXPECT_FLOAT_EQ(Object(piece)->GetRotation(), 0) << piece;
    EXPECT_EQ(Object(piece)->GetPivot(), TVec2(100, 50)) << piece;
    EXPECT_EQ(Object(piece)->GetPosition(), kHome[i]) << piece;
    EXPECT_FALSE(Marked(piece, 1)) << piece;
  }
  EXPECT_FALSE(Object("second_blocker")->IsVisible());
  EXPECT_TRUE(game->complete);
  EXPECT_TRUE(controller->GetFlag("minigame_towertop_complete"));
}

// Every move turns both pieces about the midpoint of the shared edge: at the end of the turn,
// before TransformEnd snaps anything, each image centre is already on the other triangle.
TEST_F(MinigameTowertopTest, EachMoveTurnsThePiecesAboutTheirSharedEdge) {
  struct stMove {
    const char* first;
    const char* second;
    const char* message;
    int from;
    int to;
    bool turned;  // a and b change places first, so that both lie turned
  };
  const stMove moves[] = {
      {"a", "b", "$rotate_r", 0, 1, false},   // b is right of a
      {"a", "d", "$rotate_ud", 0, 3, false},  // d is below a
      {"c", "b", "$rotate_l", 2, 1, false},   // b is left of c
      {"a", "b", "$rotate_l", 1, 0, true},    // a turned on 2, b turned on 1 to its left
      {"b", "a", "$rotate_r", 0, 1, true},    // and the other way round
  };
  for (const stMove& m : moves) {
    cMinigameTowertop* game = EnterBoard("tower_solved", false);
    ASSERT_NE(game, nullptr);
    Start();
    if (m.turned) {
      Run("ClickOnTriangle", "a");
      Run("ClickOnTriangle", "b");
      Settle();
      Run("TransformEnd", "b");
      Run("TransformEnd", "a");
      ASSERT_EQ(Layout(*game), "bacd");
      ASSERT_FLOAT_EQ(Object("a")->GetRotation(), 180);
    }
    recorder.Clear();
    Run("ClickOnTriangle", m.first);
    Run("ClickOnTriangle", m.second);
    EXPECT_EQ(Rotations(m.second), m.message) << m.first << m.second;
    Settle();
    ExpectAt(m.first, kHome[m.to], std::string("turn ") + m.first + m.second);
    ExpectAt(m.second, kHome[m.from], std::string("turn ") + m.first + m.second);
    // The turns have ended; only both reports end the move.
    EXPECT_TRUE(game->IsMoving());
    const std::string firstHolder = game->GetTriangles()[size_t(game->GetFirstMoving())]
                                        .currentPiece->GetName();
    const std::string secondHolder = firstHolder == m.first ? m.second : m.first;
    Run("TransformEnd", firstHolder);
    EXPECT_TRUE(game->IsMoving());
    EXPECT_FALSE(game->complete);
    Run("TransformEnd", secondHolder);
    EXPECT_FALSE(game->IsMoving());
    for (const char* piece : {m.first, m.second}) {
      EXPECT_LE(Object(piece)->GetRotation(), 359) << piece;
      EXPECT_EQ(Object(piece)->GetPivot(), TVec2(100, 50)) << piece;
    }
    EXPECT_EQ(Object(m.first)->GetPosition(), kHome[m.to]) << m.first << m.second;
    EXPECT_EQ(Object(m.second)->GetPosition(), kHome[m.from]) << m.first << m.second;
    // From solved, one swap unsolves the board and a swap back solves it.
    EXPECT_EQ(game->complete, m.turned) << m.first << m.second;
    Leave(game);
  }
}

TEST_F(MinigameTowertopTest, ASolvedStartCompletesOnlyThroughAMove) {
  cMinigameTowertop* game = EnterBoard("tower_solved");
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(Layout(*game), "abcd");
  EXPECT_FALSE(game->complete);
  Start();
  for (int i = 0; i < 2; ++i) {
    Run("ClickOnTriangle", "a");
    Run("ClickOnTriangle", "b");
    Settle();
    EXPECT_EQ(game->complete, i == 1) << "move " << i;
  }
  EXPECT_EQ(Layout(*game), "abcd");
}

TEST_F(MinigameTowertopTest, OtherClicksWhileSelectedDeselectWithoutAMove) {
  cMinigameTowertop* game = EnterMain();
  Start();
  struct stCase {
    const char* second;
    const char* why;
  };
  const stCase cases[] = {{"a", "the selected piece"}, {"d", "no neighbour of triangle 2"}};
  for (const stCase& c : cases) {
    Run("ClickOnTriangle", "a");
    recorder.Clear();
    Run("ClickOnTriangle", c.second);
    EXPECT_EQ(game->GetFirstMoving(), -1) << c.why;
    EXPECT_FALSE(game->IsMoving()) << c.why;
    EXPECT_EQ(recorder.Count("tower", OnSuccess), 0u) << c.why;
    EXPECT_EQ(Layout(*game), "bacd") << c.why;
    // The blocker stays up until the scale-back reports its end.
    EXPECT_TRUE(Object("second_blocker")->IsVisible()) << c.why;
    Settle();
    EXPECT_FALSE(Object("second_blocker")->IsVisible()) << c.why;
    EXPECT_NEAR(Object("a")->GetScale().x, 1.0f, 1e-4f) << c.why;
  }
}

TEST_F(MinigameTowertopTest, ResetLaysTheStartPiecesAgainEvenDuringATurn) {
  cMinigameTowertop* game = EnterMain();
  Start();
  Run("ClickOnTriangle", "a");
  Run("ClickOnTriangle", "c");  // a (triangle 2) and c (triangle 3) change places
  Frames(5, 0.02f);
  recorder.Clear();
  Command("ResetMinigame");
  EXPECT_FALSE(game->IsMoving());
  EXPECT_EQ(game->GetFirstMoving(), -1);
  EXPECT_EQ(Layout(*game), "bacd");
  EXPECT_EQ(recorder.Count("tower", OnReset), 0u) << "the room has no OnReset handler";
  Settle();
  const char* pieces[] = {"b", "a", "c", "d"};
  for (int i = 0; i < 4; ++i) ExpectAt(pieces[i], kHome[i], "after the reset");
  EXPECT_FLOAT_EQ(Object("c")->GetRotation(), 0);
  EXPECT_FALSE(game->complete);
}

TEST_F(MinigameTowertopTest, TheShuffleDrawsTwiceAStepAndCountsStepsThatMoveNothing) {
  for (uint32_t seed : {3u, 11u, 123u}) {
    gApplication->random.Seed(seed);
    cMinigameTowertop* game = EnterBoard("tower_random");
    ASSERT_NE(game, nullptr);
    // The same draws by hand: 20 steps of (a, c), each mod 4; triangle 2 (0-based) is empty.
    RO50::TRandom replay(seed);
    std::string want = "ab-d";
    for (int step = 0; step < 20; ++step) {
      const uint32_t a = replay.Rand32() % 4, c = replay.Rand32() % 4;
      if (a != c && want[a] != '-' && want[c] != '-') std::swap(want[a], want[c]);
    }
    const std::string label = "seed " + std::to_string(seed);
    EXPECT_EQ(Layout(*game), want) << label;
    const bool up[] = {true, false, true, false};
    for (int i = 0; i < 4; ++i) {
      const stTowertopTriangle& t = game->GetTriangles()[size_t(i)];
      if (!t.currentPiece) continue;
      EXPECT_EQ(t.startPiece, t.currentPiece) << label;
      const int home = t.currentPiece->GetName() == "a" ? 0 : t.currentPiece->GetName() == "b" ? 1 : 3;
      EXPECT_FLOAT_EQ(t.currentPiece->GetRotation(), up[home] == up[i] ? 0 : 180)
          << label << " " << t.currentPiece->GetName();
      ExpectAt(t.currentPiece->GetName(), kHome[i], label);
    }
    Leave(game);
  }
}

TEST_F(MinigameTowertopTest, ABoardWithoutTrianglesNeitherShufflesNorCrashes) {
  cMinigameTowertop* game = EnterBoard("tower_zero");
  ASSERT_NE(game, nullptr);
  EXPECT_TRUE(game->GetTriangles().empty());
  Start();
  Run("ClickOnTriangle", "a");
  Run("TransformEnd", "a");
  Command("ResetMinigame");
  EXPECT_FALSE(game->complete);
  EXPECT_EQ(Object("a")->GetPosition(), TVec2(300, 200));
}

}  // namespace
