// The stones mini-game on the registered state and on named boards of the custom host: the
// board read from the settings (and its content faults), the scramble, the marks of the
// possible moves, straight and curved moves, the win through the pieces' own "ItemOnPlace"
// calls, the reset, the saved visibility and the path-effect file names.
#include <string>
#include <vector>

#include "app/property_bag.h"
#include "game_state_test_kit.h"
#include "minigames/base/custom_mg_state.h"
#include "minigames/stones/minigame_stones.h"
#include "platform/framework/debug.h"
#include "scene/graphics.h"
#include "scene/transformation_controller.h"

namespace {

// Five slots s0..s4 (graphic 0 open, graphic 1 closed) and three pieces p0..p2 that report
// the end of every move through "ItemOnPlace", as the demo does; highlights h30 and h34.
std::string Courtyard() {
  const int xs[] = {100, 200, 300, 100, 200};
  const int ys[] = {100, 100, 100, 200, 200};
  std::string xml =
      "<object name='courtyard'>"
      "  <event type='OnComplete'/><event type='OnSliderMoves'/><event type='OnReset'/>"
      "  <object name='h30' visible='false'/><object name='h34' visible='false'/>"
      "  <object name='grid'>";
  for (int i = 0; i < 5; ++i)
    xml += "<object name='s" + std::to_string(i) + "'><transform><position x='" +
           std::to_string(xs[i]) + "' y='" + std::to_string(ys[i]) +
           "'/></transform><graphics name='open' visible='false'/>"
           "<graphics name='closed' visible='false'/><event type='OnComplete'/>"
           "<event type='OnUseItem'/></object>";
  xml += "</object><object name='items'>";
  for (int i = 0; i < 3; ++i)
    xml += "<object name='p" + std::to_string(i) +
           "'><graphics name='stone'/><graphics name='selection' visible='false'/>"
           "<event type='OnMessage'/><event type='OnComplete'/><event type='OnUseItem'/>"
           "<event type='OnTransformEnd'><action type='CallFunction' function='ItemOnPlace'/>"
           "</event></object>";
  return xml + "</object></object>";
}

class MinigameStonesTest : public GameStateTest {
 protected:
  void SetUp() override {
    GameStateTest::SetUp();
    StartGame("minigames/stones_towertop.xml");
    SetLocation(Courtyard());
    RO50::pfTakeDbgCapture();
  }
  cMinigameStones* EnterMain() {
    SwitchTo(kStateMinigameStones);
    return dynamic_cast<cMinigameStones*>(gApplication->currentState);
  }
  // A board of the settings node `name`, as a named instance of the custom host.
  cMinigameStones* EnterBoard(const std::string& name) {
    auto* host = dynamic_cast<cCustomMGState*>(GetGameState(kStateCustomMinigame));
    host->SelectCustomMinigame(name, "minigame_stones", true);
    SwitchTo(kStateCustomMinigame);
    return dynamic_cast<cMinigameStones*>(host->GetSelected());
  }
  cObject* Object(const std::string& name) { return location->FindChild(name, true); }
  void Start() {
    Command("StartMinigame");
    Gui("help")->SetVisible(false, 0, false);
    ASSERT_EQ(controller->GetActiveRoot(), location.get());
  }
  void Run(const std::string& command, const std::string& object) {
    gApplication->currentState->CallHandler(command, enEventType(42),
                                            object.empty() ? nullptr : Object(object), nullptr);
  }
  // The piece on each place, "-" for an empty one.
  static std::string Layout(const cMinigameStones& game) {
    std::string out;
    for (const stStonesPlace& p : game.GetPlaces())
      out += p.currentItem ? p.currentItem->GetName().substr(1) : std::string("-");
    return out;
  }
  // Which slots are open ("o"), closed ("c") or unmarked ("."), from their two graphics.
  std::string Slots() {
    std::string out;
    for (int i = 0; i < 5; ++i) {
      cObject* slot = Object("s" + std::to_string(i));
      const bool open = slot->GetGraphics(0)->IsVisible();
      const bool closed = slot->GetGraphics(1)->IsVisible();
      out += open && !closed ? "o" : closed && !open ? "c" : open ? "?" : ".";
      EXPECT_EQ(slot->IsEnabled(), open) << "slot " << i;
    }
    return out;
  }
  bool Selected(const std::string& piece) {
    return Object(piece)->FindGraphics("selection")->IsVisible();
  }
  // Frames until every move has ended.
  void Settle() { Frames(60, 0.02f); }
};

// ---- the board from the settings ----

TEST_F(MinigameStonesTest, TheBoardIsReadLinksFirstWithTheStartingSwap) {
  cMinigameStones* game = EnterMain();
  ASSERT_NE(game, nullptr);
  // The place element comes first in the document; the links are read before it all the same.
  ASSERT_EQ(game->GetPlaces().size(), 5u);
  EXPECT_EQ(Layout(*game), "-120-");
  const auto& places = game->GetPlaces();
  EXPECT_EQ(places[3].neighbours[0], 0);
  EXPECT_EQ(places[3].neighbours[1], 4);
  EXPECT_EQ(places[3].neighbours[2], -1);
  EXPECT_EQ(places[3].pathHighlights[0], Object("h30"));
  EXPECT_EQ(places[3].pathHighlights[1], Object("h34"));
  // Each piece needs the place it stood on before the swap; the starting arrangement is the
  // swapped one.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(places[i].neededItems[0], Object("p" + std::to_string(i))) << i;
    EXPECT_EQ(places[i].neededItems[1], nullptr) << i;
  }
  EXPECT_EQ(places[0].startItem, nullptr);
  EXPECT_EQ(places[3].startItem, Object("p0"));
  EXPECT_EQ(places[3].neededItems[0], nullptr);
  // Only the link with a controller file has a path effect.
  EXPECT_NE(places[3].pathEffects[0], nullptr);
  EXPECT_EQ(places[3].pathEffects[1], nullptr);
  EXPECT_EQ(places[0].pathEffects[0], nullptr) << "fx_0.xml does not exist";
  // Pieces lie on their slots and stay out of the location save.
  for (int i : {1, 2, 3}) {
    const cObject* piece = places[i].currentItem;
    EXPECT_EQ(piece->GetPosition().x, places[i].slot->GetPosition().x) << i;
    EXPECT_EQ(piece->GetPosition().y, places[i].slot->GetPosition().y) << i;
    EXPECT_FALSE(piece->IsSavingEnabled()) << i;
  }
  // The link 3 -> 4 finds no animation of that id in place 3's file: a straight move.
  EXPECT_EQ(RO50::pfTakeDbgCapture(),
            "Controller file '../tests/fixtures/minigames/stones/fx_3.xml' has no object with "
            "id '4'\n");
}

TEST_F(MinigameStonesTest, ContentFaultsAreIgnoredEntryByEntry) {
  cMinigameStones* game = EnterBoard("stones_faults");
  ASSERT_NE(game, nullptr);
  const auto& places = game->GetPlaces();
  ASSERT_EQ(places.size(), 5u);
  // Links: out-of-range and missing indices change nothing; the ninth link of place 1 is lost.
  EXPECT_EQ(places[0].neighbours[0], -1);
  for (int k = 0; k < 7; ++k) EXPECT_EQ(places[1].neighbours[k], 0) << k;
  EXPECT_EQ(places[1].neighbours[7], 2);
  // A needed piece that lies nowhere fills no entry: the next one takes entry 0.
  EXPECT_EQ(places[0].neededItems[0], Object("p1"));
  EXPECT_EQ(places[0].neededItems[1], nullptr);
  EXPECT_EQ(places[0].zIndex, 2);
  // The ninth need of place 2 drops the whole element (p1 is not needed there).
  EXPECT_EQ(places[2].neededItems[7], Object("p2"));
  EXPECT_FALSE(places[2].Needs(Object("p1")));
  // A starting swap with a place that is empty; a starting piece that lies nowhere.
  EXPECT_EQ(Layout(*game), "01--2");
  EXPECT_EQ(places[4].startItem, Object("p2"));
  EXPECT_EQ(places[2].startItem, nullptr);
  // Drawing order: z 0 is place 1's piece (the first place of that z), z 2 place 0's; p2 on
  // place 4 repeats z 0 and stays where it was. Each moved piece goes to the end.
  std::string order;
  for (const cObject* piece : Object("items")->GetChildren()) order += piece->GetName() + " ";
  EXPECT_EQ(order, "p2 p1 p0 ");
  const std::string log = RO50::pfTakeDbgCapture();
  for (const char* line : {"link place_index 9 not in 0..4", "link neighbor_index 5 not in 0..4",
                           "link place_index -1 not in 0..4", "place 1 has eight links already",
                           "place 2 needs eight pieces already",
                           "place place_index 7 not in 0..4"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

TEST_F(MinigameStonesTest, WithoutGridOrItemsThereIsNoBoard) {
  SetLocation("<object name='empty_room'><object name='items'/></object>");
  cMinigameStones* game = EnterMain();
  ASSERT_NE(game, nullptr);
  EXPECT_TRUE(game->GetPlaces().empty());
  EXPECT_NE(RO50::pfTakeDbgCapture().find("no \"grid\" in the location"), std::string::npos);
  Start();
  Run("ClickOnItem", "items");
  Run("ClickOnSlot", "items");
  Run("ItemOnPlace", "items");
  EXPECT_FALSE(game->complete);
}

// ---- the scramble ----

TEST_F(MinigameStonesTest, TheScrambleMovesPiecesAlongLinksIntoEmptyPlaces) {
  struct stCase {
    const char* board;
    int pick;            // what the generator answers
    int end;             // where the piece of place 0 lies after the five sweeps
    const char* draws;   // the ranges asked for
  };
  const stCase cases[] = {
      // The piece walks the chain 0 -> 3 -> 4 to its end within the first sweep.
      {"stones_chain", 0, 4, ""},
      // Two empty neighbours: one draw between 0 and 1 chooses.
      {"stones_fork", 1, 4, "0..1 "},
      {"stones_fork", 0, 3, "0..1 "},
      // The only neighbour needs the piece: it stays.
      {"stones_needs", 0, 0, ""},
  };
  for (const stCase& c : cases) {
    cMinigameStones* game = EnterBoard(c.board);
    ASSERT_NE(game, nullptr) << c.board;
    game->Reset();
    game->Enter();
    // Every entry re-sorts the pieces, so which piece items child 0 is varies.
    cObject* walker = game->GetPlaces()[0].currentItem;
    cObject* second = game->GetPlaces()[1].currentItem;
    cObject* third = game->GetPlaces()[2].currentItem;
    ASSERT_NE(walker, nullptr);
    std::string draws;
    game->Scramble([&](int a, int b) {
      draws += std::to_string(a) + ".." + std::to_string(b) + " ";
      return c.pick;
    });
    const std::string label = std::string(c.board) + " pick " + std::to_string(c.pick);
    const auto& places = game->GetPlaces();
    for (int i = 0; i < 5; ++i) {
      cObject* want = i == c.end ? walker : i == 1 ? second : i == 2 ? third : nullptr;
      EXPECT_EQ(places[i].currentItem, want) << label << " place " << i;
      if (want) { EXPECT_EQ(want->GetPosition().y, places[i].slot->GetPosition().y) << label; }
    }
    EXPECT_EQ(draws, c.draws) << label;
    SwitchTo(kStateMinigameStones);
  }
}

TEST_F(MinigameStonesTest, ASeededStartScrambleLaysEveryPieceOnItsOwnPlaceAndReportsMatches) {
  for (uint32_t seed : {1u, 5u, 77u, 2024u}) {
    gApplication->random.Seed(seed);
    recorder.Clear();
    cMinigameStones* game = EnterBoard("stones_ring");
    ASSERT_NE(game, nullptr);
    game->Reset();
    game->Enter();
    const std::string label = "seed " + std::to_string(seed);
    int pieces = 0;
    size_t matches = 0;
    for (const stStonesPlace& p : game->GetPlaces()) {
      EXPECT_EQ(p.startItem, p.currentItem) << label;
      if (!p.currentItem) continue;
      ++pieces;
      matches += p.currentItem == p.neededItems[0];
      EXPECT_EQ(p.currentItem->GetPosition().x, p.slot->GetPosition().x) << label;
    }
    EXPECT_EQ(pieces, 3) << label;
    // The start reports every piece that lies where it is needed, and never completes.
    EXPECT_EQ(recorder.Count("", OnComplete) - recorder.Count("courtyard", OnComplete),
              2 * matches)
        << label;
    EXPECT_FALSE(game->complete) << label;
    EXPECT_FALSE(game->started) << label << ": the flag is raised only for the reports";
    SwitchTo(kStateMinigameStones);
  }
}

// ---- moves ----

TEST_F(MinigameStonesTest, ShowMovesOpensOnlyTheEmptyNeighbours) {
  cMinigameStones* game = EnterMain();
  Start();
  EXPECT_EQ(Slots(), ".....");
  Run("ClickOnItem", "p0");  // on place 3: links 3 -> 0 and 3 -> 4, both empty
  EXPECT_EQ(game->GetSelected(), 3);
  EXPECT_TRUE(Selected("p0"));
  EXPECT_EQ(Slots(), "o...o");
  EXPECT_EQ(recorder.Messages("p0"), "$can_move");
  EXPECT_TRUE(Object("h30")->IsVisible());
  EXPECT_TRUE(Object("h34")->IsVisible());

  // Another piece takes the selection; p2 can go nowhere.
  recorder.Clear();
  Run("ClickOnItem", "p2");
  EXPECT_FALSE(Selected("p0"));
  EXPECT_TRUE(Selected("p2"));
  EXPECT_EQ(Slots(), "c...c");
  EXPECT_FALSE(Object("h30")->IsVisible());
  EXPECT_EQ(recorder.Messages("p2"), "$no_moves");
  // A click on a slot that is no neighbour does nothing.
  Run("ClickOnSlot", "s4");
  EXPECT_EQ(Layout(*game), "-120-");
}

TEST_F(MinigameStonesTest, AMoveSlidesStraightOrAlongThePathEffect) {
  cMinigameStones* game = EnterMain();
  Start();
  // Straight: 3 -> 4 over move_time, no controller of the place's.
  Run("ClickOnItem", "p0");
  recorder.Clear();
  Run("ClickOnSlot", "s4");
  cObject* p0 = Object("p0");
  ASSERT_NE(p0->GetController(), nullptr);
  EXPECT_FLOAT_EQ(p0->GetController()->GetDuration(), 0.5f);
  EXPECT_EQ(Layout(*game), "-12-0");
  EXPECT_EQ(game->GetSelected(), -1);
  EXPECT_EQ(Slots(), ".....");
  EXPECT_EQ(recorder.Count("p0", OnUseItem), 1u);
  EXPECT_EQ(recorder.Count("s3", OnUseItem), 1u) << "the slot it left";
  // While it runs the piece takes no click.
  Run("ClickOnItem", "p0");
  EXPECT_EQ(game->GetSelected(), -1);
  Settle();
  EXPECT_EQ(p0->GetController(), nullptr);
  EXPECT_FLOAT_EQ(p0->GetPosition().x, 200);
  EXPECT_FLOAT_EQ(p0->GetPosition().y, 200);
  Run("ClickOnItem", "p0");
  Run("ClickOnSlot", "s3");
  Settle();
  // Nor does a slot whose own animation runs.
  Object("s0")->AnimateChannel(2, 1.0f, false, false, false, RO50::TVec2(110, 110));
  Run("ClickOnItem", "p0");
  Run("ClickOnSlot", "s0");
  EXPECT_EQ(Layout(*game), "-120-");
  Settle();

  // Curved: 3 -> 0 takes the place's path effect, sped up to move_time, one reference more.
  cTransformationController* effect = game->GetPlaces()[3].pathEffects[0];
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->GetUseCount(), 1);
  Run("ClickOnItem", "p0");
  Run("ClickOnSlot", "s0");
  EXPECT_EQ(p0->GetController(), effect);
  EXPECT_FLOAT_EQ(effect->GetSpeed(), 2.0f);
  EXPECT_EQ(effect->GetUseCount(), 2);
  Frames(13, 0.02f);  // half way: the bend of the path, off the straight line x = 100
  EXPECT_LT(p0->GetPosition().x, 80);
  Settle();
  EXPECT_EQ(p0->GetController(), nullptr);
  EXPECT_EQ(effect->GetUseCount(), 1) << "the place keeps its reference";
  EXPECT_FLOAT_EQ(p0->GetPosition().x, 100);
  EXPECT_FLOAT_EQ(p0->GetPosition().y, 100);
  EXPECT_EQ(Layout(*game), "012--");
}

// ---- the win ----

TEST_F(MinigameStonesTest, TheLastPieceComingToRestWinsThroughItsOwnReport) {
  cMinigameStones* game = EnterMain();
  Start();
  // A report without an event is only a match.
  recorder.Clear();
  Run("ItemOnPlace", "p1");
  EXPECT_EQ(recorder.Count("p1", OnComplete), 1u);
  EXPECT_EQ(recorder.Count("s1", OnComplete), 1u);
  EXPECT_FALSE(game->complete);
  // p0 goes round 3 -> 4 -> 3 -> 0: places 3 and 4 need nothing and never block.
  for (const char* slot : {"s4", "s3"}) {
    Run("ClickOnItem", "p0");
    Run("ClickOnSlot", slot);
    Settle();
    EXPECT_FALSE(game->complete) << slot;
  }
  recorder.Clear();
  Run("ClickOnItem", "p0");
  Run("ClickOnSlot", "s0");
  Settle();
  EXPECT_TRUE(game->complete);
  EXPECT_TRUE(controller->GetFlag("minigame_stones_complete"));
  EXPECT_EQ(recorder.Count("courtyard", OnSliderMoves), 1u);
  EXPECT_EQ(recorder.Count("p0", OnComplete), 1u);
}

TEST_F(MinigameStonesTest, ABoardThatNeedsNothingNeverCompletes) {
  cMinigameStones* game = EnterBoard("stones_free");
  ASSERT_NE(game, nullptr);
  Start();
  Run("ClickOnItem", "p0");
  Run("ClickOnSlot", "s0");
  Settle();
  EXPECT_EQ(Layout(*game), "012--");
  EXPECT_FALSE(game->complete);
}

TEST_F(MinigameStonesTest, ResetPutsThePiecesBackBeforeTheResetMessage) {
  cMinigameStones* game = EnterMain();
  Start();
  Run("ClickOnItem", "p0");
  Run("ClickOnSlot", "s4");
  Frames(5, 0.02f);  // half way
  recorder.Clear();
  Command("ResetMinigame");
  EXPECT_EQ(Layout(*game), "-120-");
  cObject* p0 = Object("p0");
  EXPECT_EQ(p0->GetController(), nullptr);
  EXPECT_FLOAT_EQ(p0->GetPosition().x, 100);
  EXPECT_FLOAT_EQ(p0->GetPosition().y, 200);
  ASSERT_FALSE(recorder.records.empty());
  size_t reset = recorder.records.size(), lastPiece = 0;
  for (size_t i = 0; i < recorder.records.size(); ++i) {
    const auto& r = recorder.records[i];
    if (r.object == "courtyard" && r.event == OnReset) reset = std::min(reset, i);
    if (r.object == "p0" && r.event == OnTransformEnd) lastPiece = i;
  }
  ASSERT_LT(reset, recorder.records.size()) << "the base's reset message";
  EXPECT_LT(lastPiece, reset);
  EXPECT_EQ(recorder.Count("p1", OnTransformEnd), 1u);
  EXPECT_FALSE(game->complete);
}

// ---- saving ----

TEST_F(MinigameStonesTest, TheVisibilityOfThePiecesRoundTripsThroughTheSave) {
  cMinigameStones* game = EnterMain();
  Object("p2")->SetVisible(false, 0, false);
  cPropertyBag bag;
  game->SaveState(bag);
  int32_t count = 0;
  ASSERT_TRUE(bag.GetInt("items_num", count));
  EXPECT_EQ(count, 5);
  std::string name;
  EXPECT_FALSE(bag.GetString("item_00.name", name)) << "place 0 is empty";
  ASSERT_TRUE(bag.GetString("item_03.name", name));
  EXPECT_EQ(name, "p0");

  // A new game that loads the save shows the visible pieces again, not the hidden one.
  game->Reset();
  game->LoadState(bag);
  EXPECT_EQ(game->GetVisibilityMap(),
            (std::map<std::string, bool>{{"p0", true}, {"p1", true}, {"p2", false}}));
  SwitchTo(kStateMinigameMills);
  for (const char* piece : {"p0", "p1", "p2"}) Object(piece)->SetVisible(false, 0, false);
  SwitchTo(kStateMinigameStones);
  EXPECT_TRUE(Object("p0")->IsVisible());
  EXPECT_TRUE(Object("p1")->IsVisible());
  EXPECT_FALSE(Object("p2")->IsVisible());
}

// The arrangement is not saved: a solved game read back builds its board with every piece
// home at once, from a listed start and from a scrambled one alike, and nothing moves after.
TEST_F(MinigameStonesTest, ASolvedGameReadBackBuildsItsBoardSolved) {
  // "" for the registered state (a listed start); the ring starts scrambled.
  for (const char* board : {"", "stones_ring"}) {
    TearDown();
    SetUp();
    gApplication->random.Seed(77);
    cPropertyBag bag;
    const uint8_t yes = 1;
    bag.SetBlob(1, "complete", &yes);
    cMinigameStones* game = nullptr;
    if (*board) {
      game = EnterBoard(board);
      ASSERT_NE(game, nullptr) << board;
      game->Reset();
      game->LoadState(bag);
      game->Enter();
    } else {
      GetGameState(kStateMinigameStones)->LoadState(bag);
      game = EnterMain();
    }
    ASSERT_NE(game, nullptr) << board;
    ASSERT_TRUE(game->complete) << board;
    // Which items child a place needs follows the draw order the entries sort, so each place
    // is held to its own needed piece.
    int home = 0;
    for (const stStonesPlace& p : game->GetPlaces()) {
      EXPECT_EQ(p.currentItem, p.neededItems[0]) << board << " " << p.slot->GetName();
      if (!p.currentItem) continue;
      ++home;
      const std::string label = std::string(board) + " " + p.currentItem->GetName();
      EXPECT_EQ(p.currentItem->GetController(), nullptr) << label << " at rest";
      EXPECT_FLOAT_EQ(p.currentItem->GetPosition().x, p.slot->GetPosition().x) << label;
      EXPECT_FLOAT_EQ(p.currentItem->GetPosition().y, p.slot->GetPosition().y) << label;
    }
    EXPECT_EQ(home, 3) << board;
  }
}

// ---- the path-effect file name ----

TEST(StonesPathMask, OneIntegerConversionIsFilledInEverythingElseStandsAsWritten) {
  struct stCase {
    std::string mask;
    int index;
    std::string want;
    bool ok;
  };
  const std::string longName(595, 'x');
  const stCase cases[] = {
      {"fx_%d.xml", 3, "fx_3.xml", true},
      {"fx_%02d.xml", 3, "fx_03.xml", true},
      {"fx_%i.xml", 12, "fx_12.xml", true},
      {"fx_%4d.xml", 7, "fx_   7.xml", true},
      {"fx.xml", 3, "fx.xml", true},
      {"100%%_%d.xml", 1, "100%_1.xml", true},
      {"%s", 3, "%s", false},
      {"%d_%d", 3, "%d_%d", false},
      {"fx_%", 3, "fx_%", false},
      {longName + "%d.xml", 5, longName + "5.xml", true},
  };
  for (const stCase& c : cases) {
    bool ok = !c.ok;
    EXPECT_EQ(FormatPathMask(c.mask, c.index, &ok), c.want) << c.mask.substr(0, 20);
    EXPECT_EQ(ok, c.ok) << c.mask.substr(0, 20);
  }
  EXPECT_EQ(FormatPathMask(longName + "%d.xml", 5).size(), 600u);
}

}  // namespace
