// The ship mini-game: the voyage's keys and outcome by route, the route's letters and their
// limit, the reset, the skip's solution voyage, and content faults (a field off the grid, no
// settings node).
#include <string>

#include "app/property_bag.h"

#include "game/game_controller.h"
#include "game_state_test_kit.h"
#include "minigames/ship/minigame_ship.h"
#include "platform/framework/debug.h"
#include "scene/event.h"
#include "scene/graphics.h"

namespace {

const char* const kSeaRoom =
    "<object name='sea_room'>"
    "  <object name='PathText'><graphics name='text' type='text' width='200' height='30'/></object>"
    "  <object name='travel_button'><event type='OnFail'/></object>"
    "  <object name='ship'><event type='OnSuccess'/>"
    "    <object name='ship_h'/>"
    "  </object>"
    "</object>";

std::string Keys(const std::vector<stKeyframe>& keys) {
  std::string out;
  for (const stKeyframe& k : keys) {
    char text[64];
    std::snprintf(text, sizeof text, "%g,%g@%g", k.x, k.y, k.time);
    out += (out.empty() ? "" : " ") + std::string(text);
  }
  return out;
}

class MinigameShipTest : public GameStateTest {
 protected:
  void SetUp() override {
    GameStateTest::SetUp();
    StartGame("minigames/mechanisms.xml");
    SetLocation(kSeaRoom);
    location->LoadResources();  // the text graphic
  }
  cMinigameShip* Enter() {
    SwitchTo(kStateMinigameShip);
    return dynamic_cast<cMinigameShip*>(gApplication->currentState);
  }
  cObject* Object(const std::string& name) { return location->FindChild(name, true); }
  std::string PathText() { return Object("PathText")->FindGraphics("text")->GetText(); }
  bool Flag(const std::string& name) { return controller->GetFlag(name); }
};

TEST_F(MinigameShipTest, TheGridIsReadAndAFieldOffTheGridIsIgnored) {
  RO50::pfTakeDbgCapture();
  cMinigameShip* game = Enter();
  ASSERT_NE(game, nullptr);
  EXPECT_STREQ(game->GetName(), "minigame_ship");
  ASSERT_EQ(game->grid.size(), 4u);
  ASSERT_EQ(game->grid[0].size(), 3u);
  EXPECT_EQ(game->grid[3][0].type, "harbour");
  EXPECT_FLOAT_EQ(game->grid[2][1].pos_x, 210);
  EXPECT_FLOAT_EQ(game->grid[2][1].pos_y, 70);
  EXPECT_EQ(game->right_path, "SEEEN");
  EXPECT_EQ(game->max_path_length, 6u);
  EXPECT_NE(RO50::pfTakeDbgCapture().find("field (4, 1) is outside the 4 x 3 grid"),
            std::string::npos);
  EXPECT_TRUE(controller->IsInputAllowed());
  // The ship waits on its start cell.
  EXPECT_FLOAT_EQ(Object("ship")->GetPosition().x, 10);
  EXPECT_FLOAT_EQ(Object("ship")->GetPosition().y, 20);
}

// The keys of each route from the start (0, 0): every cell 0.4 s, turns 0.01 s after the
// previous key and again at the arrival.
TEST_F(MinigameShipTest, TheVoyageStopsOnSeaAtARockOffTheGridOrAtTheGoal) {
  struct stCase {
    const char* route;
    bool crashed, completed;
    const char* position;
    const char* rotation;
    const char* scale;
  };
  const stCase cases[] = {
      {"", false, false, "10,20@0", "0,0@0", "100,100@0"},
      {"E", false, false, "10,20@0 110,20@0.4", "0,0@0 0,0@0.01 0,0@0.4",
       "100,100@0 100,100@0.01 100,100@0.4"},
      // Off the top at once: still on the start cell, turned north.
      {"N", true, false, "10,20@0", "0,0@0 -90,0@0.01 -90,0@0.4",
       "100,100@0 100,100@0.01 100,100@0.4"},
      {"EE", true, false, "10,20@0 110,20@0.4", "0,0@0 0,0@0.01 0,0@0.4 0,0@0.41 0,0@0.8",
       "100,100@0 100,100@0.01 100,100@0.4 100,100@0.41 100,100@0.8"},
      {"SW", true, false, "10,20@0 10,70@0.4", "0,0@0 110,0@0.01 110,0@0.4 10,0@0.41 10,0@0.8",
       "100,100@0 100,-100@0.01 100,-100@0.4 -100,100@0.41 -100,100@0.8"},
      {"SEEEN", false, true, "10,20@0 10,70@0.4 110,70@0.8 210,70@1.2 310,70@1.6 310,20@2", nullptr,
       nullptr},
      // Letters after the goal are never sailed; lower case steers alike.
      {"seeenww", false, true, "10,20@0 10,70@0.4 110,70@0.8 210,70@1.2 310,70@1.6 310,20@2",
       nullptr, nullptr},
      // Any other letter: no move, no turn; on sea a pause of one cell.
      {"S?E", false, false, "10,20@0 10,70@0.4 10,70@0.8 110,70@1.2", nullptr, nullptr},
      {"SS S", true, false, "10,20@0 10,70@0.4 10,120@0.8 10,120@1.2", nullptr, nullptr},
      {"SSE", true, false, "10,20@0 10,70@0.4 10,120@0.8", nullptr, nullptr},
  };
  cMinigameShip* game = Enter();
  ASSERT_NE(game, nullptr);
  for (const stCase& c : cases) {
    game->path = c.route;
    const stShipVoyage v = game->PlanVoyage();
    EXPECT_EQ(v.crashed, c.crashed) << c.route;
    EXPECT_EQ(v.completed, c.completed) << c.route;
    EXPECT_EQ(Keys(v.position), c.position) << c.route;
    if (c.rotation) { EXPECT_EQ(Keys(v.rotation), c.rotation) << c.route; }
    if (c.scale) { EXPECT_EQ(Keys(v.scale), c.scale) << c.route; }
  }
}

TEST_F(MinigameShipTest, TravelSetsTheOutcomeFlagsAndSailsTheShip) {
  cMinigameShip* game = Enter();
  Command("StartMinigame");
  for (const char* button : {"S", "E", "E", "E", "N"}) Command("ClickOnDirection", button);
  EXPECT_EQ(game->path, "SEEEN");
  EXPECT_EQ(PathText(), "SEEEN");
  controller->SetFlag("ship_crashed", true);
  Command("ClickOnStartTravel");
  EXPECT_FALSE(Flag("ship_crashed"));
  EXPECT_TRUE(Flag("mg_ship_completed"));
  EXPECT_TRUE(Flag("ship_transform"));
  EXPECT_EQ(recorder.Count("ship", OnSuccess), 1u);
  Frames(21, 0.1f);
  EXPECT_FLOAT_EQ(Object("ship")->GetPosition().x, 310);
  EXPECT_FLOAT_EQ(Object("ship")->GetPosition().y, 20);
  EXPECT_FLOAT_EQ(Object("ship_h")->GetRotation(), -90);
  // A voyage keeps the route; the reset clears it and brings the ship home straightened.
  EXPECT_EQ(game->path, "SEEEN");
  Command("ResetShip");
  EXPECT_EQ(game->path, "");
  EXPECT_EQ(PathText(), "");
  EXPECT_FLOAT_EQ(Object("ship")->GetPosition().x, 10);
  EXPECT_FLOAT_EQ(Object("ship_h")->GetRotation(), 0);
  EXPECT_FLOAT_EQ(Object("ship_h")->GetScale().x, 1);

  // A crash; the empty route then plays no outcome.
  for (const char* button : {"E", "E"}) Command("ClickOnDirection", button);
  Command("ClickOnStartTravel");
  EXPECT_TRUE(Flag("ship_crashed"));
  EXPECT_FALSE(Flag("mg_ship_completed"));
  Command("ResetShip");
  Command("ClickOnStartTravel");
  EXPECT_FALSE(Flag("ship_crashed"));
  EXPECT_FALSE(Flag("mg_ship_completed"));
}

// The route shown is the one being set or the one last sailed: a voyage keeps it shown (and a
// second Sail sails it again), the next letter begins a new route sailed from the start.
// Steps: a letter is its button, '>' sails and lets the voyage play out, '0' is Start again.
TEST_F(MinigameShipTest, AfterAVoyageTheNextLetterBeginsANewRoute) {
  struct stCase {
    const char* steps;
    const char* shown;
    float shipX, shipY;  // where the ship stands at the end
  };
  const stCase cases[] = {
      {"S>", "S", 10, 70},
      {"S>E", "E", 10, 70},
      {"S>>", "S", 10, 70},
      // The new route sails from the start cell, not from where the last voyage ended.
      {"S>E>", "E", 110, 20},
      // A new route that begins as the last one did grows on like any other.
      {"E>EE", "EE", 110, 20},
      {"E>E>N", "N", 110, 20},
      // After a crash alike.
      {"EE>S", "S", 110, 20},
      {"S>0E", "E", 10, 20},
      // A full route sailed leaves room for a new one of the full length.
      {"SSWWWW>NNNNNN", "NNNNNN", 10, 120},
  };
  cMinigameShip* game = Enter();
  Command("StartMinigame");
  for (const stCase& c : cases) {
    Command("ResetShip");
    for (const char* step = c.steps; *step; ++step) {
      if (*step == '>') {
        Command("ClickOnStartTravel");
        Frames(30, 0.1f);
      } else if (*step == '0') {
        Command("ResetShip");
      } else {
        Command("ClickOnDirection", std::string(1, *step));
      }
    }
    EXPECT_EQ(PathText(), c.shown) << c.steps;
    EXPECT_EQ(game->path, c.shown) << c.steps;
    EXPECT_FLOAT_EQ(Object("ship")->GetPosition().x, c.shipX) << c.steps;
    EXPECT_FLOAT_EQ(Object("ship")->GetPosition().y, c.shipY) << c.steps;
  }
}

// A quit keeps the route shown and whether it was sailed; a file of the earlier game, whose
// route grew on from the one sailed, loads whole as the route being set.
TEST_F(MinigameShipTest, ASavedRouteComesBackAsShownAndTheNextLetterGoesOnFromIt) {
  struct stCase {
    const char* label;
    const char* route;   // ship_route saved
    const char* sailed;  // ship_sailed saved
    const char* shown;   // after the load
    float shipX, shipY;
    const char* next;  // the route after a letter E
  };
  const stCase cases[] = {
      {"just sailed", "S", "S", "S", 10, 70, "E"},
      {"a new route set", "E", "S", "E", 10, 70, "EE"},
      {"an earlier game's route grown on", "SE", "S", "SE", 10, 70, "SEE"},
      {"nothing sailed", "SE", "", "SE", 10, 20, "SEE"},
  };
  for (const stCase& c : cases) {
    gApplication->currentState = nullptr;
    UnregisterStates();
    RegisterStates();
    cPropertyBag bag;
    bag.SetBool("started", true);
    bag.SetString("ship_route", c.route);
    bag.SetString("ship_sailed", c.sailed);
    bag.Serialize();
    GetGameState(kStateMinigameShip)->LoadState(bag);
    cMinigameShip* game = Enter();
    ASSERT_NE(game, nullptr) << c.label;
    ASSERT_TRUE(game->started) << c.label;
    EXPECT_EQ(PathText(), c.shown) << c.label;
    EXPECT_FLOAT_EQ(Object("ship")->GetPosition().x, c.shipX) << c.label;
    EXPECT_FLOAT_EQ(Object("ship")->GetPosition().y, c.shipY) << c.label;
    Command("ClickOnDirection", "E");
    EXPECT_EQ(PathText(), c.next) << c.label;
    // And saved again as it stands.
    cPropertyBag again;
    game->SaveState(again);
    std::string route, sailed;
    EXPECT_TRUE(again.GetString("ship_route", route)) << c.label;
    EXPECT_EQ(route, c.next) << c.label;
    EXPECT_TRUE(again.GetString("ship_sailed", sailed)) << c.label;
    EXPECT_EQ(sailed, c.sailed) << c.label;
  }
}

TEST_F(MinigameShipTest, ARouteAtItsLimitRefusesLettersWithAFailOnTheTravelButton) {
  struct stCase { unsigned limit; int clicks; const char* path; size_t fails; };
  const stCase cases[] = {{0, 3, "", 3}, {2, 3, "NN", 1}, {6, 6, "NNNNNN", 0}};
  cMinigameShip* game = Enter();
  Command("StartMinigame");
  for (const stCase& c : cases) {
    Command("ResetShip");
    recorder.Clear();
    game->max_path_length = c.limit;
    for (int i = 0; i < c.clicks; ++i) Command("ClickOnDirection", "North_button");
    EXPECT_EQ(game->path, c.path) << c.limit;
    EXPECT_EQ(recorder.Count("travel_button", OnFail), c.fails) << c.limit;
  }
}

TEST_F(MinigameShipTest, TheCommandsWaitForTheStartAndStopAtTheEnd) {
  cMinigameShip* game = Enter();
  Command("ClickOnDirection", "E");
  Command("ClickOnStartTravel");
  EXPECT_EQ(game->path, "");
  EXPECT_EQ(recorder.Count("ship", OnSuccess), 0u);
  // The solution may be shown before the start.
  Command("ShowRightPath");
  EXPECT_EQ(game->path, "SEEEN");
  EXPECT_TRUE(Flag("mg_ship_completed"));
  Command("StartMinigame");
  Command("CompleteMinigame", "ship");
  EXPECT_TRUE(game->complete);
  EXPECT_TRUE(controller->IsInputAllowed());
  controller->SetFlag("mg_ship_completed", false);
  Command("ShowRightPath");
  Command("ResetShip");
  EXPECT_FALSE(Flag("mg_ship_completed"));
  EXPECT_EQ(game->path, "SEEEN");
}

TEST_F(MinigameShipTest, TheSkipSailsTheSolutionAndLeavesTheCompletionToTheScripts) {
  cMinigameShip* game = Enter();
  Command("StartMinigame");
  Command("ClickOnDirection", "W");
  Command("CompleteMinigame", "minigame_skip");
  EXPECT_TRUE(Flag("$minigame_skipped"));
  EXPECT_FALSE(controller->IsInputAllowed());
  EXPECT_FLOAT_EQ(controller->autoUnlockTime, 0);
  EXPECT_EQ(game->path, "SEEEN");
  EXPECT_TRUE(Flag("mg_ship_completed"));
  EXPECT_FALSE(game->complete);
  // Nothing unlocks the input by itself.
  Frames(30, 0.1f);
  EXPECT_FALSE(controller->IsInputAllowed());
}

// A game whose settings document has no node for the ship.
class MinigameShipBareTest : public MinigameShipTest {
 protected:
  void SetUp() override {
    GameStateTest::SetUp();
    StartGame("minigames/pipes_chips_flap.xml");
    SetLocation(kSeaRoom);
    location->LoadResources();  // the text graphic
  }
};

TEST_F(MinigameShipBareTest, WithoutItsSettingsNodeTheGameHasNoGridAndDoesNothing) {
  cMinigameShip* game = Enter();
  ASSERT_NE(game, nullptr);
  EXPECT_TRUE(game->grid.empty());
  Command("StartMinigame");
  game->max_path_length = 3;
  Command("ClickOnDirection", "E");
  Command("ClickOnStartTravel");
  Command("ResetShip");
  Command("ShowRightPath");
  EXPECT_FALSE(Flag("ship_crashed"));
  EXPECT_FALSE(Flag("ship_transform"));
  EXPECT_EQ(recorder.Count("ship", OnSuccess), 0u);
}

}  // namespace

namespace {

// A sea whose content marks no start cell.
class MinigameShipNoStartTest : public MinigameShipTest {
 protected:
  void SetUp() override {
    GameStateTest::SetUp();
    StartGame("minigames/ship_without_start.xml");
    SetLocation(kSeaRoom);
  }
};

TEST_F(MinigameShipNoStartTest, WithoutAStartCellTheShipStartsInTheCorner) {
  cMinigameShip* game = Enter();
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->startX, 0);
  EXPECT_EQ(game->startY, 0);
  EXPECT_FLOAT_EQ(Object("ship")->GetPosition().x, 5);
  game->path = "EE";
  const stShipVoyage v = game->PlanVoyage();
  EXPECT_TRUE(v.completed);
  EXPECT_EQ(Keys(v.position), "5,5@0 105,5@0.4 205,5@0.8");
}

}  // namespace
