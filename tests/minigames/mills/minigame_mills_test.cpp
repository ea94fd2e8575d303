// The mills mini-game on the registered state: the scramble at entry, half-turns and the bars
// they pass on, the solution through the end of the turns, the reset, hovering, and content
// errors that must not bring the game down.
#include <cmath>
#include <string>

#include "app/property_bag.h"
#include "game_state_test_kit.h"
#include "minigames/mills/minigame_mills.h"
#include "platform/framework/debug.h"
#include "scene/graphics.h"

namespace {

// Two rows of three circles in the location itself; each circle ends its turns by calling
// "EndTransform", as the content does. Bars ub0..ub3 and lb0..lb3 lie between the circles.
std::string MillsRoom() {
  std::string xml =
      "<object name='mills_room'>"
      "  <event type='OnComplete'/><event type='OnMessage'/>";
  for (const char* row : {"u", "l"}) {
    for (int i = 0; i < 3; ++i) {
      const std::string name = std::string(row) + std::to_string(i);
      const std::string x = std::to_string(200 + 150 * i);
      const std::string y = row[0] == 'u' ? "200" : "450";
      xml += "<object name='" + name + "'><transform><position x='" + x + "' y='" + y +
             "'/></transform><graphics name='wheel'/><graphics name='lit' visible='false'/>"
             "<event type='OnTransformEnd'>"
             "<action type='CallFunction' function='EndTransform'/></event></object>";
    }
    for (int i = 0; i < 4; ++i) {
      const std::string name = std::string(row) + "b" + std::to_string(i);
      xml += "<object name='" + name + "'><transform><position x='" +
             std::to_string(130 + 150 * i) + "' y='300'/></transform>"
             "<graphics name='bar'/><graphics name='lit' visible='false'/>"
             "<event type='OnSuccess'/><event type='OnFail'/></object>";
    }
  }
  return xml + "</object>";
}

class MillsTest : public GameStateTest {
 protected:
  void Begin(const std::string& settings) {
    StartGame(settings);
    SetLocation(MillsRoom());
    RO50::pfTakeDbgCapture();
    recorder.Clear();
    SwitchTo(kStateMinigameMills);
    mills = dynamic_cast<cMinigameMills*>(gApplication->currentState);
    ASSERT_NE(mills, nullptr);
  }
  cObject* Object(const std::string& name) { return location->FindChild(name, true); }
  // The bars beside each circle of a row, "left right" per circle, circles joined by " | ".
  std::string Bars(const std::vector<stMillsCircle>& row) {
    std::string out;
    for (const stMillsCircle& c : row) {
      if (!out.empty()) out += " | ";
      out += (c.left ? c.left->GetName() : "-") + " " + (c.right ? c.right->GetName() : "-");
    }
    return out;
  }
  // A click on the circle, and the frames until its half-turn has ended.
  void Click(const std::string& circle) {
    mills->CallHandler("ClickOnCircle", enEventType(42), Object(circle), nullptr);
    Frames(30, 0.02f);
  }
  void Call(const std::string& command, const std::string& circle) {
    mills->CallHandler(command, enEventType(42), circle.empty() ? nullptr : Object(circle),
                       nullptr);
  }

  cMinigameMills* mills = nullptr;
};

class MillsGame : public MillsTest {
 protected:
  void SetUp() override {
    MillsTest::SetUp();
    Begin("minigames/chains_mills_settings.xml");
  }
};

// The scrambled arrangement of the fixture: upper half-turns 0, 2, 1, 0 and lower 0, 1, 2, 0
// from the home bars.
const char* const kUpperScrambled = "ub3 ub1 | ub1 ub0 | ub0 ub2";
const char* const kLowerScrambled = "lb2 lb1 | lb1 lb3 | lb3 lb0";

TEST_F(MillsGame, EntryScramblesTheBarsWithEveryCircleAtRest) {
  EXPECT_FLOAT_EQ(mills->rotationTime, 0.5f);
  ASSERT_EQ(mills->upper.size(), 3u);
  ASSERT_EQ(mills->lower.size(), 3u);
  EXPECT_EQ(Bars(mills->upper), kUpperScrambled);
  EXPECT_EQ(Bars(mills->lower), kLowerScrambled);
  for (const char* circle : {"u0", "u1", "u2", "l0", "l1", "l2"})
    EXPECT_FLOAT_EQ(Object(circle)->GetRotation(), 0) << circle;
  EXPECT_EQ(recorder.Count("mills_room", OnMessage, "$circles_aligned"), 1u);
  // At rest yet unsolved: no turn ends, and a test now finds bars out of place.
  Call("EndTransform", "");
  EXPECT_FALSE(mills->complete);
  EXPECT_EQ(RO50::pfTakeDbgCapture(), "");
}

// The two sequences undo the scramble; the last turn's end completes the puzzle.
TEST_F(MillsGame, TheSolvingSequencesCompleteThroughTheEndOfTheLastTurn) {
  Command("StartMinigame");
  for (const char* circle : {"u0", "u2", "u1", "u2", "u1", "u0"}) Click(circle);
  EXPECT_EQ(Bars(mills->upper), "ub0 ub1 | ub1 ub2 | ub2 ub3");
  EXPECT_FALSE(mills->complete) << "the lower row is still scrambled";
  for (const char* circle : {"l0", "l1", "l2", "l1", "l0"}) Click(circle);
  EXPECT_FALSE(mills->complete);
  recorder.Clear();
  Click("l2");
  EXPECT_EQ(Bars(mills->lower), "lb0 lb1 | lb1 lb2 | lb2 lb3");
  for (const char* circle : {"u0", "u1", "u2", "l0", "l1", "l2"})
    EXPECT_FLOAT_EQ(std::fmod(Object(circle)->GetRotation(), 360.0f), 0) << circle;
  EXPECT_TRUE(mills->complete);
  EXPECT_TRUE(controller->GetFlag("minigame_mills_complete"));
  // The scene hears the completion once, with the name flag up.
  EXPECT_EQ(recorder.Count("mills_room", OnComplete), 1u);
  EXPECT_EQ(recorder.Count("mills_room", OnComplete, "$minigame_mills"), 1u);
  for (const char* bar : {"ub0", "ub3", "lb0", "lb3"})
    EXPECT_EQ(recorder.Count(bar, OnSuccess), 1u) << bar;
  for (const char* bar : {"ub1", "ub2", "lb1", "lb2"})
    EXPECT_EQ(recorder.Count(bar, OnSuccess), 2u) << bar << ": shared by two circles";
  // A later turn's end on the solved board, or the skip, completes nothing again.
  Call("EndTransform", "u0");
  Command("CompleteMinigame", "minigame_skip");
  EXPECT_EQ(recorder.Count("mills_room", OnComplete), 1u);
}

// Each half-turn ends on whole degrees, so two of them bring a circle back exactly; one
// alone never counts as aligned.
TEST_F(MillsGame, TwoFinishedClicksRestoreACircle) {
  cObject* u1 = Object("u1");
  Click("u1");
  EXPECT_FLOAT_EQ(u1->GetRotation(), 180);
  EXPECT_FALSE(cMinigameMills::IsAligned(mills->upper[1]));
  EXPECT_FALSE(u1->GetGraphics(1)->IsVisible()) << "the lit hub is the solved picture's alone";
  Click("u1");
  EXPECT_EQ(u1->GetRotation(), 360.0f);
  EXPECT_EQ(Bars(mills->upper), kUpperScrambled);
  EXPECT_EQ(recorder.Count("mills_room", OnMessage), 3u) << "the scramble's and two clicks'";
}

// A click during a turn starts the next half-turn from the angle reached: the wheel ends off
// its half-turns (the content keeps clicks out while a wheel turns).
TEST_F(MillsGame, AClickDuringATurnTurnsOnFromTheAngleReached) {
  cObject* u1 = Object("u1");
  mills->CallHandler("ClickOnCircle", enEventType(42), u1, nullptr);
  Frames(10, 0.02f);
  const float reached = u1->GetRotation();
  EXPECT_GT(reached, 0);
  EXPECT_LT(reached, 180);
  Click("u1");
  EXPECT_FLOAT_EQ(u1->GetRotation(), reached + 180);
  EXPECT_EQ(Bars(mills->upper), kUpperScrambled) << "two half-turns' worth of bar swaps";
  EXPECT_FALSE(cMinigameMills::IsAligned(mills->upper[1]));
}

TEST_F(MillsGame, ACircleTurnedOnceIsNotAlignedEvenWithItsOwnBars) {
  stMillsCircle circle = mills->upper[0];
  circle.left = circle.homeLeft;
  circle.right = circle.homeRight;
  struct stCase {
    float rotation;
    bool aligned;
  };
  for (const stCase& c : {stCase{180, false}, stCase{360, true}, stCase{0, true},
                          stCase{540, false}, stCase{-360, true}, stCase{359.5f, false}}) {
    circle.circle->SetRotation(c.rotation);
    EXPECT_EQ(cMinigameMills::IsAligned(circle), c.aligned) << c.rotation;
  }
  circle.circle->SetRotation(0);
  circle.right = circle.homeLeft;
  EXPECT_FALSE(cMinigameMills::IsAligned(circle));
}

// A circle at a row's end has one neighbour: only that neighbour's bar changes. The turned
// circle's bars sit on its centre.
TEST_F(MillsGame, AClickOnAnEndCircleChangesOneNeighbourOnly) {
  struct stCase {
    const char* circle;
    const char* after;
  };
  const stCase cases[] = {
      {"u0", "ub1 ub3 | ub3 ub0 | ub0 ub2"},
      {"u2", "ub3 ub1 | ub1 ub2 | ub2 ub0"},
  };
  for (const stCase& c : cases) {
    Call("ResetMG", "");
    Click(c.circle);
    EXPECT_EQ(Bars(mills->upper), c.after) << c.circle;
    EXPECT_EQ(Bars(mills->lower), kLowerScrambled) << c.circle;
    const size_t index = c.circle[1] == '0' ? 0 : 2;
    const stMillsCircle& turned = mills->upper[index];
    EXPECT_EQ(turned.left->GetPosition(), turned.circle->GetPosition()) << c.circle;
    EXPECT_EQ(turned.right->GetPosition(), turned.circle->GetPosition()) << c.circle;
  }
}

TEST_F(MillsGame, ResetMidGameScramblesAgainAndSaysSo) {
  Command("StartMinigame");
  Click("u1");
  Click("l2");
  recorder.Clear();
  Call("ResetMG", "");
  EXPECT_EQ(recorder.Count("mills_room", OnMessage, "$circles_aligned"), 1u);
  EXPECT_EQ(Bars(mills->upper), kUpperScrambled);
  EXPECT_EQ(Bars(mills->lower), kLowerScrambled);
  for (const char* bar : {"ub0", "ub1", "lb3"})
    EXPECT_FLOAT_EQ(std::fmod(Object(bar)->GetRotation(), 180.0f), 0) << bar;
}

TEST_F(MillsGame, HoverLightsTheBarsBesideTheCircle) {
  Call("MouseEnter", "u1");
  EXPECT_EQ(recorder.Count("ub1", OnSuccess), 1u);
  EXPECT_EQ(recorder.Count("ub0", OnSuccess), 1u);
  EXPECT_EQ(recorder.Count("ub2", OnSuccess), 0u) << "its own bar, beside another circle";
  Call("MouseLeave", "u1");
  EXPECT_EQ(recorder.Count("ub1", OnFail), 1u);
  EXPECT_EQ(recorder.Count("ub0", OnFail), 1u);
}

// The skip turns every wheel home at once, as a hand solve leaves them, and marks every circle
// solved; a turn under way is cut short.
TEST_F(MillsGame, TheSkipShowsTheSolvedMarksAndCompletes) {
  Command("StartMinigame");
  mills->CallHandler("ClickOnCircle", enEventType(42), Object("u0"), nullptr);
  Frames(2, 0.02f);
  recorder.Clear();
  Command("CompleteMinigame", "minigame_skip");
  EXPECT_TRUE(mills->complete);
  EXPECT_EQ(Bars(mills->upper), "ub0 ub1 | ub1 ub2 | ub2 ub3");
  EXPECT_EQ(Bars(mills->lower), "lb0 lb1 | lb1 lb2 | lb2 lb3");
  Frames(60, 0.02f);
  for (const auto* row : {&mills->upper, &mills->lower})
    for (const stMillsCircle& circle : *row) {
      EXPECT_TRUE(cMinigameMills::IsAligned(circle)) << circle.circle->GetName();
      EXPECT_FLOAT_EQ(circle.left->GetRotation(), 0) << circle.left->GetName();
    }
  EXPECT_EQ(Object("ub2")->GetPosition(), RO50::TVec2(430, 300)) << "its place in the file";
  EXPECT_TRUE(Object("l1")->GetGraphics(1)->IsVisible());
  EXPECT_FLOAT_EQ(Object("l1")->GetGraphics(1)->GetFadeMaxTime(), 0.4f);
  EXPECT_EQ(recorder.Count("mills_room", OnComplete, "$minigame_skipped"), 1u);
  EXPECT_EQ(recorder.Count("mills_room", OnComplete), 1u);
}

// Every bar on its colour with wheels turned half round is half the rule: the puzzle stays
// unsolved, and the room is told why, once every bar is home and not before.
TEST_F(MillsGame, BarsHomeWithWheelsTurnedHalfRoundAreNotSolvedAndTheRoomIsToldWhy) {
  Command("StartMinigame");
  for (const char* circle : {"u1", "u0", "u1", "u2"}) Click(circle);
  EXPECT_EQ(Bars(mills->upper), "ub0 ub1 | ub1 ub2 | ub2 ub3");
  EXPECT_EQ(recorder.Count("mills_room", OnMessage, "$mills_wheels_turned"), 0u)
      << "the lower row's bars are still away";
  for (const char* circle : {"l2", "l1", "l0", "l1"}) Click(circle);
  EXPECT_EQ(Bars(mills->lower), "lb0 lb1 | lb1 lb2 | lb2 lb3");
  EXPECT_FALSE(mills->complete);
  EXPECT_FALSE(controller->GetFlag("minigame_mills_complete"));
  EXPECT_EQ(recorder.Count("mills_room", OnComplete), 0u);
  EXPECT_EQ(recorder.Count("mills_room", OnMessage, "$mills_wheels_turned"), 1u)
      << "the last turn's end tells it";
  for (const char* circle : {"u0", "u2", "l0", "l2"})
    EXPECT_FLOAT_EQ(std::fmod(Object(circle)->GetRotation(), 360.0f), 180) << circle;
  for (const char* circle : {"u0", "u1", "u2", "l0", "l1", "l2"})
    EXPECT_FALSE(Object(circle)->GetGraphics(1)->IsVisible()) << circle << ": no lit hub";
}

// A solved puzzle holds its picture: the pointer over a wheel and away, a click on a wheel, a
// reset, a late turn's end change nothing.
TEST_F(MillsGame, ASolvedPuzzleTakesNoHoverNoTurnAndNoReset) {
  Command("StartMinigame");
  Command("CompleteMinigame", "minigame_skip");
  Frames(60, 0.02f);
  recorder.Clear();
  for (const char* command : {"MouseEnter", "MouseLeave", "ClickOnCircle", "EndTransform"})
    for (const char* circle : {"u0", "u1", "u2", "l0", "l1", "l2"}) Call(command, circle);
  Call("ResetMG", "");
  Frames(60, 0.02f);
  for (const char* bar : {"ub0", "ub1", "ub2", "ub3", "lb0", "lb1", "lb2", "lb3"}) {
    EXPECT_EQ(recorder.Count(bar, OnFail), 0u) << bar;
    EXPECT_EQ(recorder.Count(bar, OnSuccess), 0u) << bar;
    EXPECT_FLOAT_EQ(Object(bar)->GetRotation(), 0) << bar;
  }
  for (const char* circle : {"u0", "u1", "u2", "l0", "l1", "l2"})
    EXPECT_FLOAT_EQ(Object(circle)->GetRotation(), 0) << circle;
  EXPECT_EQ(Bars(mills->upper), "ub0 ub1 | ub1 ub2 | ub2 ub3");
  EXPECT_EQ(recorder.Count("mills_room", OnMessage, "$circles_aligned"), 0u);
  EXPECT_EQ(recorder.Count("mills_room", OnComplete), 0u);
}

// A game saved with the mills solved comes back solved: the bars stay home, unscrambled.
TEST_F(MillsTest, ASolvedPuzzleFromASaveIsNotScrambledAgain) {
  StartGame("minigames/chains_mills_settings.xml");
  SetLocation(MillsRoom());
  auto* state = dynamic_cast<cMinigameMills*>(GetGameState(kStateMinigameMills));
  ASSERT_NE(state, nullptr);
  cPropertyBag bag;
  const uint8_t yes = 1;
  bag.SetBlob(1, "complete", &yes);
  state->LoadState(bag);
  SwitchTo(kStateMinigameMills);
  EXPECT_TRUE(state->complete);
  EXPECT_EQ(Bars(state->upper), "ub0 ub1 | ub1 ub2 | ub2 ub3");
  EXPECT_EQ(Bars(state->lower), "lb0 lb1 | lb1 lb2 | lb2 lb3");
  EXPECT_EQ(Object("ub2")->GetPosition(), RO50::TVec2(430, 300)) << "its place in the file";
}

// Rows of two circles and a bar that is not there: each gap is passed over, the short rows
// are reported once, a too short rotation time becomes a second.
TEST_F(MillsTest, ContentErrorsGiveDebugLinesNotACrash) {
  Begin("minigames/chains_mills_faulty.xml");
  const std::string lines = RO50::pfTakeDbgCapture();
  EXPECT_NE(lines.find("object 'lb_nowhere' is not in the scene"), std::string::npos) << lines;
  EXPECT_NE(lines.find("rows of 2 and 2 circles"), std::string::npos) << lines;
  EXPECT_FLOAT_EQ(mills->rotationTime, 1);
  ASSERT_EQ(mills->upper.size(), 2u);
  Command("StartMinigame");
  for (const char* circle : {"u0", "u1", "l0", "l1"}) {
    mills->CallHandler("ClickOnCircle", enEventType(42), Object(circle), nullptr);
    Frames(60, 0.02f);
    Call("MouseEnter", circle);
  }
  Call("ResetMG", "");
  Call("ResetMG", "");
  EXPECT_EQ(RO50::pfTakeDbgCapture().find("rows of"), std::string::npos) << "reported once";
  Command("CompleteMinigame", "minigame_skip");
  EXPECT_TRUE(mills->complete);
}

}  // namespace
