// The beam mini-game: nearness at the radius, the three phases of a press by move counter,
// nearness and started marks, a counter changed inside a press, and the saved marks.
#include <string>

#include "app/property_bag.h"
#include "game/game_controller.h"
#include "game_state_test_kit.h"
#include "minigames/beam/minigame_beam.h"
#include "platform/framework/debug.h"
#include "scene/event.h"

namespace {

// The plate at (500, 300); the fixture's radius is 30. A script on the clicker's OnSuccess
// lowers the counter from 2 to 1 when the flag "lower" is up.
const char* const kBeamRoom =
    "<object name='beam_room'>"
    "  <object name='plate'><transform><position x='500' y='300'/></transform></object>"
    "  <object name='ball_1'><event type='OnSuccess'/><event type='OnFail'/></object>"
    "  <object name='ball_2'><event type='OnSuccess'/><event type='OnFail'/></object>"
    "  <object name='ball_3'><event type='OnSuccess'/><event type='OnFail'/></object>"
    "  <object name='clicker_to_go'><event type='OnFail'/>"
    "    <event type='OnSuccess'><if condition='lower'>"
    "      <action type='SetVar' expr='moves = 1'/></if></event>"
    "  </object>"
    "</object>";

class MinigameBeamTest : public GameStateTest {
 protected:
  void SetUp() override {
    GameStateTest::SetUp();
    StartGame("minigames/mechanisms.xml");
    SetLocation(kBeamRoom);
  }
  cMinigameBeam* Enter() {
    SwitchTo(kStateMinigameBeam);
    game = dynamic_cast<cMinigameBeam*>(gApplication->currentState);
    return game;
  }
  cObject* Object(const std::string& name) { return location->FindChild(name, true); }
  // near: one character per ball, '1' on the plate's centre, '0' 100 away.
  void PlaceBalls(const std::string& near) {
    for (int i = 0; i < 3; ++i)
      Object("ball_" + std::to_string(i + 1))->SetPosition({near[i] == '1' ? 500.0f : 600.0f, 300});
  }
  void Press(const std::string& sender = "clicker_to_go") {
    recorder.Clear();
    game->MouseDown(enEventType(42), Object(sender));
  }
  // The events of the last press: F or S and 1, 2, 3 for the balls, c for the clicker.
  std::string Events() const {
    std::string out;
    for (const auto& r : recorder.records) {
      if (r.event != OnSuccess && r.event != OnFail) continue;
      const char who = r.object == "clicker_to_go" ? 'c' : r.object.back();
      out += (out.empty() ? "" : " ") + std::string(1, r.event == OnSuccess ? 'S' : 'F') + who;
    }
    return out;
  }

  cMinigameBeam* game = nullptr;
};

// The press that solves the beam is its last: no ball rolls on after it. The solution the
// settings declare is laid at once, rolls under way cut short (ball 3 keeps its x, the one
// coordinate not declared), and the unknown object is reported. A solved beam takes no press.
TEST_F(MinigameBeamTest, TheSolvingPressIsTheLastAndLaysTheDeclaredSolution) {
  SetLocation(
      "<object name='beam_room'>"
      "  <object name='plate'><transform><position x='500' y='300'/></transform></object>"
      "  <object name='ball_1'><event type='OnSuccess'/><event type='OnFail'/></object>"
      "  <object name='ball_2'><event type='OnSuccess'/><event type='OnFail'/></object>"
      "  <object name='ball_3'><event type='OnSuccess'/><event type='OnFail'/></object>"
      "  <object name='clicker_to_go'><event type='OnFail'/>"
      "    <event type='OnSuccess'>"
      "      <action type='CallFunction' function='CompleteMinigame'/></event>"
      "  </object>"
      "</object>");
  Enter();
  Command("StartMinigame");
  controller->SetFlag("ball_1_on", true);
  controller->ModifyIntVar("moves", 2, kVarSet);
  PlaceBalls("101");
  Object("ball_3")->AnimateChannel(1, 5, false, false, false, {900, 900});
  RO50::pfTakeDbgCapture();
  Press();
  EXPECT_EQ(Events(), "F3 Sc") << "ball 1 does not hand on to ball 2 after the solving move";
  EXPECT_TRUE(game->complete);
  EXPECT_EQ(Object("ball_1")->GetPosition(), RO50::TVec2(100, 500));
  EXPECT_EQ(Object("ball_2")->GetPosition(), RO50::TVec2(200, 500));
  Frames(10, 0.1f);
  EXPECT_EQ(Object("ball_3")->GetPosition(), RO50::TVec2(500, 510)) << "its roll cut short";
  EXPECT_FALSE(controller->GetFlag("ball_1_on"));
  EXPECT_TRUE(controller->GetFlag("beam_at_rest"));
  EXPECT_NE(RO50::pfTakeDbgCapture().find("solved place of 'no_such_ball'"), std::string::npos);
  PlaceBalls("111");
  Press();
  EXPECT_EQ(Events(), "") << "a solved beam takes no press";
}

TEST_F(MinigameBeamTest, ABallAtTheRadiusIsNear) {
  struct stCase { float dx, dy; bool near; };
  const stCase cases[] = {{0, 0, true},   {18, 24, true},  {-30, 0, true},
                          {18, 24.01f, false}, {0, -30.5f, false}, {100, 0, false}};
  Enter();
  for (const stCase& c : cases) {
    Object("ball_1")->SetPosition({500 + c.dx, 300 + c.dy});
    EXPECT_EQ(game->IsNearPlate(Object("ball_1")), c.near) << c.dx << "," << c.dy;
  }
}

TEST_F(MinigameBeamTest, APressAnswersByCounterNearnessAndStartedMarks) {
  struct stCase {
    int moves;
    const char* near;     // balls 1, 2, 3
    const char* started;  // marks of balls 2, 3 before
    const char* events;
    const char* after;    // the marks afterwards
  };
  const stCase cases[] = {
      {0, "100", "00", "F1 Sc", "00"},
      // Go without ball 1: the beam tips (the clicker's OnFail, the room's word).
      {0, "000", "11", "Fc", "00"},
      {0, "011", "00", "Fc", "00"},
      {1, "100", "00", "F1 S2", "10"},
      {1, "100", "01", "F1 S2", "11"},
      {1, "110", "10", "F2 Sc", "00"},
      {1, "110", "00", "F2 Sc", "00"},
      {1, "100", "11", "F1 F2 Fc", "01"},
      {1, "011", "00", "F1 F2 Fc", "00"},
      {2, "111", "00", "F3 Sc", "00"},
      {2, "111", "01", "F3 Sc", "00"},
      {2, "100", "00", "F1 S2", "10"},
      {2, "110", "10", "F2 S3", "01"},
      {2, "110", "00", "F2 S3", "01"},
      {2, "101", "00", "F3 Sc F1 S2", "10"},
      {2, "110", "01", "F1 F2 F3 Fc", "00"},
      {2, "100", "10", "F1 F2 F3 Fc", "00"},
      {2, "011", "11", "F1 F2 F3 Fc", "00"},
      {3, "111", "00", "", "00"},
      {-1, "111", "11", "", "11"},
  };
  Enter();
  for (const stCase& c : cases) {
    const std::string label = std::to_string(c.moves) + " " + c.near + " " + c.started;
    controller->ModifyIntVar("moves", c.moves, kVarSet);
    game->ball2Started = c.started[0] == '1';
    game->ball3Started = c.started[1] == '1';
    PlaceBalls(c.near);
    Press();
    EXPECT_EQ(Events(), c.events) << label;
    EXPECT_EQ(std::string() + (game->ball2Started ? '1' : '0') + (game->ball3Started ? '1' : '0'),
              c.after)
        << label;
  }
  // Only the clicker is heard.
  controller->ModifyIntVar("moves", 0, kVarSet);
  PlaceBalls("111");
  Press("ball_1");
  EXPECT_EQ(Events(), "");
}

TEST_F(MinigameBeamTest, ACounterLoweredDuringAPressRunsTheNextPhaseInTheSamePress) {
  Enter();
  controller->SetFlag("lower", true);
  controller->ModifyIntVar("moves", 2, kVarSet);
  PlaceBalls("111");
  // n = 2: F3 Sc, the script sets 1; n = 1 with balls 1 and 2 near: F2 Sc (sets 1 again).
  Press();
  EXPECT_EQ(Events(), "F3 Sc F2 Sc");
  EXPECT_EQ(controller->GetIntVar("moves"), 1);
}

TEST_F(MinigameBeamTest, AFreshGameZeroesTheCounterAndARestoredOneKeepsIt) {
  controller->ModifyIntVar("moves", 2, kVarSet);
  Enter();
  EXPECT_EQ(controller->GetIntVar("moves"), 0);
  EXPECT_EQ(game->beam_center_radius, 30);
  EXPECT_EQ(game->flag_name, "moves");
  game->ball2Started = true;
  cPropertyBag bag;
  game->SaveState(bag);
  bool value = false;
  EXPECT_TRUE(bag.GetBool("mg_13_beam_saved", value) && value);
  EXPECT_TRUE(bag.GetBool("mg_13_beam_ball_2_started", value) && value);
  EXPECT_TRUE(bag.GetBool("mg_13_beam_ball_3_started", value) && !value);
  EXPECT_EQ(bag.GetCount(), 5);

  // Loading that save into a new run: counter and marks as saved.
  gApplication->currentState = nullptr;
  UnregisterStates();
  RegisterStates();
  controller->ModifyIntVar("moves", 2, kVarSet);
  bag.Serialize();
  GetGameState(kStateMinigameBeam)->LoadState(bag);
  Enter();
  EXPECT_EQ(controller->GetIntVar("moves"), 2);
  EXPECT_TRUE(game->ball2Started);
  EXPECT_FALSE(game->ball3Started);
}

// A game whose settings document has no node for the beam.
class MinigameBeamBareTest : public MinigameBeamTest {
 protected:
  void SetUp() override {
    GameStateTest::SetUp();
    StartGame("minigames/pipes_chips_flap.xml");
    SetLocation(kBeamRoom);
  }
};

TEST_F(MinigameBeamBareTest, WithoutItsSettingsNodeTheDefaultsStandAndTheObjectsAreFound) {
  controller->ModifyIntVar("00_beam_moves_done", 2, kVarSet);
  ASSERT_NE(Enter(), nullptr);
  EXPECT_EQ(game->beam_center_radius, 0);
  EXPECT_EQ(controller->GetIntVar("00_beam_moves_done"), 0);
  // Radius 0: only a ball on the very centre counts.
  PlaceBalls("100");
  Press();
  EXPECT_EQ(Events(), "F1 Sc");
}

}  // namespace
