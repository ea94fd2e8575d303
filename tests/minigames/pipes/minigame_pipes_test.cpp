// The pipes mini-game on the registered state and on named boards of the custom host: the
// start shuffle, the listed arrangement, taking up, swapping and dropping items, the drag
// over "track", the wrong-click pulse and the completion with and without a sender.
#include <set>
#include <string>
#include <vector>

#include "app/input_manager.h"
#include "app/property_bag.h"
#include "game_state_test_kit.h"
#include "minigames/base/custom_mg_state.h"
#include "minigames/pipes/minigame_pipes.h"
#include "scene/graphics.h"
#include "scene/transformation_controller.h"

namespace {

// Eight items inside a board shifted by (40, 10), eight places on a row, a track of
// 100..900 x 100..600 on the screen.
std::string Workshop() {
  std::string xml =
      "<object name='workshop'>"
      "  <event type='OnComplete'/><event type='OnSliderMoves'/>"
      "  <object name='track'><area x='100' y='100' w='800' h='500'/></object>";
  for (int i = 0; i < 8; ++i) {
    const std::string n = std::to_string(i);
    xml += "<object name='place_" + n + "'><transform><position x='" + std::to_string(100 + 100 * i) +
           "' y='300'/></transform><event type='OnSuccess'/><event type='OnEnabled'/>"
           "<event type='OnDisabled'/></object>";
  }
  xml += "<object name='board'><transform><position x='40' y='10'/></transform>";
  for (int i = 0; i < 8; ++i)
    xml += "<object name='item_" + std::to_string(i) +
           "'><graphics name='look'/><graphics name='lit' visible='false'/>"
           "<event type='OnMessage'/><event type='OnMouseEnter'/><event type='OnMouseLeave'/>"
           "</object>";
  for (int i = 0; i < 2; ++i)
    xml += "<object name='wide_" + std::to_string(i) +
           "'><graphics source='../tests/fixtures/widgets/mesh_200x100.png'/></object>";
  return xml + "</object></object>";
}

class MinigamePipesTest : public GameStateTest {
 protected:
  void SetUp() override {
    GameStateTest::SetUp();
    StartGame("minigames/pipes_chips_flap.xml");
    SetLocation(Workshop());
  }
  // The registered state with its listed board: item 1 on place 0, item 0 on place 1
  // (mirrored horizontally), item 2 on place 2 (mirrored vertically).
  cMinigamePipes* EnterListed() {
    SwitchTo(kStateMinigamePipes);
    return dynamic_cast<cMinigamePipes*>(gApplication->currentState);
  }
  // A board of the settings node `name`, as a named instance of the custom host.
  cMinigamePipes* EnterBoard(const std::string& name) {
    auto* host = dynamic_cast<cCustomMGState*>(GetGameState(kStateCustomMinigame));
    host->SelectCustomMinigame(name, "minigame_pipes", true);
    SwitchTo(kStateCustomMinigame);
    return dynamic_cast<cMinigamePipes*>(host->GetSelected());
  }
  // A new game, for the next row of a table.
  void Fresh() {
    TearDown();
    SetUp();
    recorder.Clear();
  }
  cObject* Object(const std::string& name) { return location->FindChild(name, true); }
  // Started, with the help panel put away so that the location is the active root again.
  void Start() {
    Command("StartMinigame");
    Gui("help")->SetVisible(false, 0, false);
    ASSERT_EQ(controller->GetActiveRoot(), location.get());
  }
  void Run(const std::string& command, const std::string& object) {
    gApplication->currentState->CallHandler(command, enEventType(42), Object(object), nullptr);
  }
  // The item index on each place, "-" for an empty one.
  static std::string Layout(const cMinigamePipes& game) {
    std::string out;
    for (const stPipesPlace& p : game.GetPlaces())
      out += p.current < 0 ? std::string("-") : std::to_string(p.current);
    return out;
  }
  static int EmptyPlaces(const cMinigamePipes& game) {
    int n = 0;
    for (const stPipesPlace& p : game.GetPlaces()) n += p.current < 0;
    return n;
  }
};

TEST_F(MinigamePipesTest, TheStartShuffleLeavesNoItemOnItsOwnPlace) {
  for (int n = 2; n <= 8; ++n) {
    for (uint32_t seed : {1u, 7u, 42u, 1234u, 99999u}) {
      gApplication->random.Seed(seed);
      cMinigamePipes* game = EnterBoard("pipes_" + std::to_string(n));
      ASSERT_NE(game, nullptr);
      game->Reset();  // a fresh board for every seed
      game->Enter();
      const std::string label = "n=" + std::to_string(n) + " seed=" + std::to_string(seed);
      ASSERT_EQ(game->GetPlaces().size(), size_t(n)) << label;
      std::set<int> seen;
      for (const stPipesPlace& p : game->GetPlaces()) {
        EXPECT_NE(p.current, p.correct) << label;
        seen.insert(p.current);
        // Laid down at once.
        const cObject* item = game->GetItems()[p.current].object;
        EXPECT_FLOAT_EQ(item->GetPosition().x, p.object->GetPosition().x) << label;
      }
      EXPECT_EQ(seen.size(), size_t(n)) << label << ": every item lies on one place";
    }
  }
}

TEST_F(MinigamePipesTest, AShuffleBelowTwoPlacesOrWithoutAWayOutStops) {
  // One couple: nothing to shuffle, Enter returns with the item at home.
  cMinigamePipes* one = EnterBoard("pipes_1");
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(Layout(*one), "0");
  int draws = 0;
  one->Shuffle([&draws] { ++draws; return 0u; });
  EXPECT_EQ(draws, 0);

  // A generator that only ever draws (0, 0) never finds a pair: the shuffle gives up after
  // its limit of pairs, with a debug line, and leaves the board as it was.
  cMinigamePipes* game = EnterBoard("pipes_listed4");
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(Layout(*game), "1203");
  RO50::pfTakeDbgCapture();
  draws = 0;
  game->Shuffle([&draws] { ++draws; return 0u; });
  EXPECT_EQ(draws, 2 * cMinigamePipes::kMaxShuffleDraws);
  EXPECT_EQ(Layout(*game), "1203");
  EXPECT_NE(RO50::pfTakeDbgCapture().find("no shuffled arrangement"), std::string::npos);
}

// Places 0..2 hold a 3-cycle, place 3 its own item. The pair (w 0, d 2) is skipped: it would
// put item 0 back on place 0; drawn the other way round it would be swapped.
TEST_F(MinigamePipesTest, TheShuffleDrawsWFirstThenD) {
  cMinigamePipes* game = EnterBoard("pipes_listed4");
  ASSERT_NE(game, nullptr);
  const std::vector<uint32_t> script = {4, 6, 7, 1};  // mod 4: (0, 2), then (3, 1)
  size_t next = 0;
  game->Shuffle([&] { return next < script.size() ? script[next++] : 0u; });
  EXPECT_EQ(next, 4u);
  EXPECT_EQ(Layout(*game), "1302");
}

TEST_F(MinigamePipesTest, TheListedArrangementStaysAndReportsThePlacesAlreadyRight) {
  cMinigamePipes* game = EnterListed();
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(Layout(*game), "102");
  EXPECT_EQ(recorder.Count("place_2", OnSuccess), 1u);
  EXPECT_EQ(recorder.Count("place_2", OnDisabled), 1u);
  EXPECT_EQ(recorder.Count("place_0", OnSuccess) + recorder.Count("place_1", OnSuccess), 0u);
  EXPECT_TRUE(Object("place_0")->IsEnabled());
  EXPECT_FALSE(Object("place_2")->IsEnabled());
  // Each item lies on its place with the place's mirror; a matched item shows its second look.
  struct stCase { const char* item; float x, sx, sy; bool lit; };
  const stCase cases[] = {{"item_1", 100, 1, 1, false},
                          {"item_0", 200, -1, 1, false},
                          {"item_2", 300, 1, -1, true}};
  for (const stCase& c : cases) {
    cObject* item = Object(c.item);
    EXPECT_FLOAT_EQ(item->GetPosition().x, c.x) << c.item;
    EXPECT_FLOAT_EQ(item->GetScale().x, c.sx) << c.item;
    EXPECT_FLOAT_EQ(item->GetScale().y, c.sy) << c.item;
    EXPECT_EQ(item->GetGraphics(1)->IsVisible(), c.lit) << c.item;
  }
}

// A centred pivot turns a mirrored item in place: item and place share the pivot (100, 50) of
// the 200 x 100 picture, and the place keeps its spot on the screen.
TEST_F(MinigamePipesTest, CentredPivotsAreSharedByTheItemAndItsPlace) {
  location->LoadResources();  // the pictures' sizes
  cMinigamePipes* game = EnterBoard("pipes_centred");
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(Layout(*game), "10");
  struct stCase { const char* object; float px, py, x, y, sx; };
  const stCase cases[] = {{"place_0", 100, 50, 200, 350, 1},
                          {"place_1", 100, 50, 300, 350, 1},
                          {"wide_1", 100, 50, 200, 350, 1},
                          {"wide_0", 100, 50, 300, 350, -1}};
  for (const stCase& c : cases) {
    cObject* o = Object(c.object);
    EXPECT_FLOAT_EQ(o->GetPivot().x, c.px) << c.object;
    EXPECT_FLOAT_EQ(o->GetPivot().y, c.py) << c.object;
    EXPECT_FLOAT_EQ(o->GetPosition().x, c.x) << c.object;
    EXPECT_FLOAT_EQ(o->GetPosition().y, c.y) << c.object;
    EXPECT_FLOAT_EQ(o->GetScale().x, c.sx) << c.object;
    EXPECT_TRUE(o->IsVisible()) << c.object;
  }
}

TEST_F(MinigamePipesTest, CouplesWithMissingObjectsAreLeftOut) {
  RO50::pfTakeDbgCapture();
  cMinigamePipes* game = EnterBoard("pipes_missing");
  ASSERT_NE(game, nullptr);
  ASSERT_EQ(game->GetPlaces().size(), 2u);
  EXPECT_EQ(game->GetPlaces()[1].object, Object("place_1"));
  EXPECT_EQ(Layout(*game), "10");
  const std::string log = RO50::pfTakeDbgCapture();
  EXPECT_NE(log.find("'nowhere' place 'place_5': item not found"), std::string::npos) << log;
  EXPECT_NE(log.find("item 'item_6' place 'nowhere': place not found"), std::string::npos) << log;
}

TEST_F(MinigamePipesTest, OneCoupleWithoutAStartItemShufflesTheWholeBoard) {
  cMinigamePipes* game = EnterBoard("pipes_unlisted");
  ASSERT_NE(game, nullptr);
  EXPECT_TRUE(game->IsShuffled()) << Layout(*game);
}

// Take item 1 off place 0, swap it onto place 1 (its own: a match, but not the win, place 0
// being empty), then lay item 0 on the empty place by a click or by the right button.
TEST_F(MinigamePipesTest, ASwapNeverCompletesADropCan) {
  for (bool rightButton : {false, true}) {
    Fresh();
    cMinigamePipes* game = EnterListed();
    ASSERT_NE(game, nullptr);
    Start();
    const std::string how = rightButton ? "right button" : "click";
    Run("ClickOnArea", "place_0");
    EXPECT_EQ(game->GetHeld(), 1) << how;
    EXPECT_EQ(Layout(*game), "-02") << how;
    EXPECT_EQ(recorder.Count("item_1", OnMessage), 1u) << how;
    // The carried item is drawn on top.
    EXPECT_EQ(Object("board")->GetChild(Object("board")->GetChildCount() - 1), Object("item_1"));

    Run("ClickOnArea", "place_1");
    EXPECT_EQ(Layout(*game), "-12") << how;
    EXPECT_EQ(game->GetHeld(), 0) << how;
    EXPECT_EQ(EmptyPlaces(*game), 1) << how;
    EXPECT_EQ(recorder.Count("place_1", OnSuccess), 1u) << how;
    EXPECT_FALSE(game->complete) << how;

    if (rightButton) {
      // The controller's dispatch of the right button puts back what the pointer holds.
      SetButton(cInputManager::kRight, cInputManager::kReleased);
      controller->DispatchInput();
      SetButton(cInputManager::kRight, cInputManager::kUp);
    } else
      Run("ClickOnArea", "place_0");
    EXPECT_EQ(Layout(*game), "012") << how;
    EXPECT_EQ(game->GetHeld(), -1) << how;
    EXPECT_TRUE(game->complete) << how;
    EXPECT_TRUE(controller->GetFlag("minigame_pipes_complete")) << how;
    EXPECT_EQ(recorder.Count("workshop", OnSliderMoves), 1u) << how;
    EXPECT_EQ(recorder.Count("workshop", OnComplete, "$minigame_pipes"), 1u) << how;
  }
}

TEST_F(MinigamePipesTest, AnItemLaidBackOnItsOwnPlaceReportsTheMatchAgain) {
  cMinigamePipes* game = EnterListed();
  Start();
  ASSERT_EQ(recorder.Count("place_2", OnSuccess), 1u);
  Run("ClickOnArea", "place_2");
  EXPECT_EQ(Layout(*game), "10-");
  Run("ClickOnArea", "place_2");
  EXPECT_EQ(Layout(*game), "102");
  EXPECT_EQ(recorder.Count("place_2", OnSuccess), 2u);
  // Laid without a win: the other two are still swapped.
  EXPECT_FALSE(game->complete);
}

// The carried item's position is in the frame of its board at (40, 10). It follows the pointer
// over the track (100..900 x 100..600) and, off it, waits at the track's edge nearest the
// pointer: always in view, never left where it was taken.
TEST_F(MinigamePipesTest, TheCarriedItemFollowsThePointerAndWaitsAtTheTracksEdge) {
  struct stCase { int x, y; float wantX, wantY; };
  const stCase cases[] = {{500, 300, 500, 300}, {101, 599, 101, 599}, {100, 300, 100, 300},
                          {900, 300, 900, 300}, {500, 100, 500, 100}, {500, 600, 500, 600},
                          {950, 300, 900, 300}, {20, 700, 100, 600}, {500, 40, 500, 100}};
  for (const stCase& c : cases) {
    Fresh();
    cMinigamePipes* game = EnterListed();
    Start();
    Run("ClickOnArea", "place_0");
    ASSERT_EQ(game->GetHeld(), 1);
    cObject* item = Object("item_1");
    SetPointer(c.x, c.y);
    Frames(1, 0.02f);
    const std::string label = std::to_string(c.x) + "," + std::to_string(c.y);
    EXPECT_FLOAT_EQ(item->GetPosition().x, c.wantX - 40) << label;
    EXPECT_FLOAT_EQ(item->GetPosition().y, c.wantY - 10) << label;
  }
}

TEST_F(MinigamePipesTest, AWrongClickPulsesTheCarriedItemAndKeepsItsMirror) {
  struct stCase { const char* place; const char* item; float sx; };
  const stCase cases[] = {{"place_0", "item_1", 1}, {"place_1", "item_0", -1}};
  for (const stCase& c : cases) {
    Fresh();
    EnterListed();
    Start();
    Command("WrongClick");  // nothing carried: nothing happens
    Run("ClickOnArea", c.place);
    cObject* item = Object(c.item);
    Command("WrongClick");
    const cTransformationController* keys = item->GetController();
    ASSERT_NE(keys, nullptr) << c.item;
    ASSERT_EQ(keys->GetKeyCount(2), 3) << c.item;
    float x, y, t;
    keys->GetKey(2, 1, x, y, t);
    EXPECT_FLOAT_EQ(x, 80 * c.sx) << c.item;
    EXPECT_FLOAT_EQ(y, 80) << c.item;
    EXPECT_FLOAT_EQ(t, 0.2f) << c.item;
    keys->GetKey(2, 2, x, y, t);
    EXPECT_FLOAT_EQ(x, 100 * c.sx) << c.item;
    EXPECT_FLOAT_EQ(t, 0.5f) << c.item;
    // While the pulse runs a second wrong click does not restart it.
    location->Update(0.1f);
    const float time = item->GetController()->GetTime();
    EXPECT_GT(time, 0) << c.item;
    Command("WrongClick");
    EXPECT_FLOAT_EQ(item->GetController()->GetTime(), time) << c.item;
  }
}

TEST_F(MinigamePipesTest, PointingAtAPlaceTellsTheItemLyingThere) {
  EnterListed();
  Run("EnterOnArea", "place_0");  // not started: nothing
  Start();
  Run("EnterOnArea", "place_0");
  Run("LeaveArea", "place_0");
  Run("EnterOnArea", "track");  // no place
  EXPECT_EQ(recorder.Count("item_1", OnMouseEnter), 1u);
  EXPECT_EQ(recorder.Count("item_1", OnMouseLeave), 1u);
}

// Every completion shows the solved picture, a skip's and a script's alike: the carried item
// let go, every item flown home, the places hidden.
TEST_F(MinigamePipesTest, EveryCompletionLaysTheItemsHome) {
  for (const char* sender : {"", "minigame_skip"}) {
    Fresh();
    cMinigamePipes* game = EnterListed();
    Start();
    Run("ClickOnArea", "place_0");  // item 1 carried
    Command("CompleteMinigame", sender);
    EXPECT_EQ(Layout(*game), "012") << sender;
    EXPECT_EQ(game->GetHeld(), -1) << sender;
    EXPECT_TRUE(game->complete) << sender;
    EXPECT_FALSE(Object("track")->IsVisible()) << sender;
    EXPECT_FALSE(Object("place_0")->IsVisible()) << sender;
    EXPECT_EQ(recorder.Count("workshop", OnSliderMoves), 1u) << sender;
    EXPECT_TRUE(controller->GetFlag("minigame_pipes_complete")) << sender;
    // Items fly home in 0.3 s.
    location->Update(0.4f);
    EXPECT_FLOAT_EQ(Object("item_1")->GetPosition().x, 200) << sender;
  }
}

TEST_F(MinigamePipesTest, SavingLaysTheCarriedItemOnTheEmptyPlace) {
  cMinigamePipes* game = EnterListed();
  Start();
  Run("ClickOnArea", "place_0");
  SetPointer(500, 300);
  Frames(1, 0.02f);
  cPropertyBag bag;
  game->SaveState(bag);
  EXPECT_EQ(game->GetHeld(), -1);
  EXPECT_EQ(Layout(*game), "102");
  EXPECT_FLOAT_EQ(Object("item_1")->GetPosition().x, 100);
  bool started = false;
  EXPECT_TRUE(bag.GetBool("started", started));
  EXPECT_TRUE(started);
}

}  // namespace
