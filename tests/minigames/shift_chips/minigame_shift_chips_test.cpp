// The shift-chips mini-game: the satisfied rule, selection and markers, slides and the win
// test (all places, or exactly mains_count main places), completion with and without a
// sender, the save keys and a second load in one run.
#include <string>
#include <vector>

#include "app/property_bag.h"
#include "game_state_test_kit.h"
#include "minigames/base/custom_mg_state.h"
#include "minigames/shift_chips/minigame_shift_chips.h"
#include "platform/framework/debug.h"
#include "scene/graphics.h"

namespace {

// Places p0..p3 on a row, chips a, b, c, each chip with a marker (graphics 0) and a look;
// each place with a marker.
const char* const kChipsRoom =
    "<object name='chips_room'>"
    "  <event type='OnComplete'/>"
    "  <object name='p0'><transform><position x='100' y='200'/></transform>"
    "    <graphics name='marker' visible='false'/><event type='OnSuccess'/><event type='OnMessage'/></object>"
    "  <object name='p1'><transform><position x='200' y='200'/></transform>"
    "    <graphics name='marker' visible='false'/><event type='OnSuccess'/><event type='OnMessage'/></object>"
    "  <object name='p2'><transform><position x='300' y='200'/></transform>"
    "    <graphics name='marker' visible='false'/><event type='OnSuccess'/><event type='OnMessage'/></object>"
    "  <object name='p3'><transform><position x='400' y='200'/></transform>"
    "    <graphics name='marker' visible='false'/><event type='OnSuccess'/><event type='OnMessage'/></object>"
    "  <object name='chip_a'><transform><position x='100' y='200'/></transform>"
    "    <graphics name='marker' visible='false'/><graphics name='look'/><event type='OnSuccess'/></object>"
    "  <object name='chip_b'><transform><position x='300' y='200'/></transform>"
    "    <graphics name='marker' visible='false'/><graphics name='look'/><event type='OnSuccess'/></object>"
    "  <object name='chip_c'><transform><position x='400' y='200'/></transform>"
    "    <graphics name='marker' visible='false'/><graphics name='look'/><event type='OnSuccess'/></object>"
    "</object>";

class MinigameShiftChipsTest : public GameStateTest {
 protected:
  void SetUp() override {
    GameStateTest::SetUp();
    StartGame("minigames/pipes_chips_flap.xml");
    SetLocation(kChipsRoom);
  }
  void Fresh() {
    TearDown();
    SetUp();
    recorder.Clear();
  }
  cMinigameShiftChips* EnterRegistered() {
    SwitchTo(kStateMinigameShiftChips);
    return dynamic_cast<cMinigameShiftChips*>(gApplication->currentState);
  }
  cMinigameShiftChips* EnterBoard(const std::string& name) {
    auto* host = dynamic_cast<cCustomMGState*>(GetGameState(kStateCustomMinigame));
    host->SelectCustomMinigame(name, "minigame_shift_chips", true);
    SwitchTo(kStateCustomMinigame);
    return dynamic_cast<cMinigameShiftChips*>(host->GetSelected());
  }
  cObject* Object(const std::string& name) { return location->FindChild(name, true); }
  void Click(const std::string& place) {
    gApplication->currentState->CallLocalCallback("ClickOnPlace", enEventType(42), Object(place),
                                                  nullptr);
  }
  // The chip on each place by its last letter, "-" for an empty place.
  static std::string Layout(const cMinigameShiftChips& game) {
    std::string out;
    for (const stShiftChipsPlace& p : game.GetPlaces())
      out += p.chip ? p.chip->GetName().substr(5) : std::string("-");
    return out;
  }
  bool Marker(const std::string& object) {
    return Object(object)->GetGraphics(0)->IsVisible();
  }
  // The markers shown, among p0..p3 and chip_a, chip_b.
  std::string Markers() {
    std::string out;
    for (const char* o : {"p0", "p1", "p2", "p3", "chip_a", "chip_b"})
      if (Marker(o)) out += std::string(out.empty() ? "" : " ") + o;
    return out;
  }
};

TEST_F(MinigameShiftChipsTest, APlaceIsSatisfiedByAChipItNeedsOrByNothingWhenItNeedsNothing) {
  auto a = TreeOf("<object name='chip_a'/>");
  auto a2 = TreeOf("<object name='chip_a'/>");  // another object of the same name
  auto b = TreeOf("<object name='chip_b'/>");
  struct stCase {
    const char* label;
    cObject* chip;
    std::vector<cObject*> needed;
    bool satisfied;
  };
  const stCase cases[] = {
      {"empty, needs nothing", nullptr, {}, true},
      {"empty, needs a", nullptr, {a.get()}, false},
      {"a, needs a", a.get(), {a.get()}, true},
      {"a, needs b or a", a.get(), {b.get(), a.get()}, true},
      {"a, needs b", a.get(), {b.get()}, false},
      {"a, needs nothing", a.get(), {}, false},
      {"a, needs an object of a's name", a.get(), {a2.get()}, true},
  };
  for (const stCase& c : cases) {
    stShiftChipsPlace place;
    place.chip = c.chip;
    place.needed = c.needed;
    EXPECT_EQ(cMinigameShiftChips::IsSatisfied(place), c.satisfied) << c.label;
  }
}

TEST_F(MinigameShiftChipsTest, SelectionMarkersAndASlideThatWins) {
  RO50::pfTakeDbgCapture();
  cMinigameShiftChips* game = EnterRegistered();
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(Layout(*game), "a-b-");
  EXPECT_NE(RO50::pfTakeDbgCapture().find("'ghost' not found"), std::string::npos);

  Click("p1");  // empty, nothing selected
  EXPECT_EQ(game->GetSelected(), nullptr);
  Click("p0");
  EXPECT_EQ(game->GetSelected(), Object("p0"));
  EXPECT_EQ(Markers(), "p1 chip_a");
  EXPECT_FLOAT_EQ(Object("chip_a")->GetGraphics(0)->GetFadeMaxTime(), 0.3f);
  Click("p2");  // another chip: the selection moves
  EXPECT_EQ(game->GetSelected(), Object("p2"));
  EXPECT_EQ(Markers(), "p1 p3 chip_b");
  Click("p0");
  Click("p3");  // empty, not next to p0: nothing
  EXPECT_EQ(game->GetSelected(), Object("p0"));
  EXPECT_EQ(Layout(*game), "a-b-");
  EXPECT_EQ(recorder.Count("", OnSuccess), 0u);

  Click("p1");
  EXPECT_EQ(Layout(*game), "-ab-");
  EXPECT_EQ(game->GetSelected(), nullptr);
  EXPECT_EQ(Markers(), "");
  EXPECT_EQ(recorder.Messages("p0"), "$shift");
  EXPECT_FALSE(controller->GetFlag("$shift"));
  // Every satisfied place hears OnSuccess, and the chip that landed where it is needed.
  for (const char* o : {"p0", "p1", "p2", "p3", "chip_a"})
    EXPECT_EQ(recorder.Count(o, OnSuccess), 1u) << o;
  EXPECT_EQ(recorder.Count("chip_b", OnSuccess), 0u);
  EXPECT_TRUE(game->complete);
  EXPECT_TRUE(controller->GetFlag("minigame_shift_chips_complete"));
  // The chip slides in `time`.
  location->Update(0.2f);
  EXPECT_FLOAT_EQ(Object("chip_a")->GetPosition().x, 150);
}

TEST_F(MinigameShiftChipsTest, ASolvedStartDoesNotWinAndAPlaceThatNeedsNothingStopsCounting) {
  cMinigameShiftChips* game = EnterBoard("chips_solved");
  ASSERT_NE(game, nullptr);
  Command("StartMinigame");
  Click("p0");
  EXPECT_FALSE(game->complete);
  Click("p1");
  EXPECT_EQ(Layout(*game), "-a");
  EXPECT_FALSE(game->complete);
  EXPECT_EQ(recorder.Count("p1", OnSuccess), 0u);
  EXPECT_EQ(recorder.Count("chip_a", OnSuccess), 0u);
}

// Chip c slides onto the third main place: three mains are satisfied.
TEST_F(MinigameShiftChipsTest, OnlyMainsWinsWithExactlyMainsCountSatisfied) {
  struct stCase { const char* board; const char* slide[2]; bool wins; };
  const stCase cases[] = {{"chips_mains2", {"p3", "p2"}, false},
                          {"chips_mains3", {"p3", "p2"}, true},
                          {"chips_mains0", {"p0", "p1"}, true}};
  for (const stCase& c : cases) {
    Fresh();
    cMinigameShiftChips* game = EnterBoard(c.board);
    ASSERT_NE(game, nullptr) << c.board;
    Command("StartMinigame");
    Click(c.slide[0]);
    Click(c.slide[1]);
    EXPECT_EQ(game->GetSelected(), nullptr) << c.board;
    EXPECT_EQ(game->complete, c.wins) << c.board;
  }
}

// Every completion over an unsolved board lays the solution out, a skip's and a script's
// alike.
TEST_F(MinigameShiftChipsTest, EveryCompletionLaysTheSolutionOut) {
  for (const char* sender : {"", "minigame_skip"}) {
    Fresh();
    cMinigameShiftChips* game = EnterRegistered();
    Command("StartMinigame");
    Command("CompleteMinigame", sender);
    EXPECT_TRUE(game->complete) << sender;
    EXPECT_EQ(Layout(*game), "-ab-") << sender;
    location->Update(0.3f);
    EXPECT_FLOAT_EQ(Object("chip_a")->GetPosition().x, 200) << sender;
    EXPECT_FLOAT_EQ(Object("chip_b")->GetPosition().x, 300) << sender;
  }
}

// Solved by a slide, by a skip, or read back solved from a save: no click selects a place,
// lights a marker or slides a chip, so the board is saved as it was solved.
TEST_F(MinigameShiftChipsTest, ASolvedBoardTakesNoClick) {
  const char* const ways[] = {"slide", "skip", "loaded"};
  for (const char* way : ways) {
    Fresh();
    cMinigameShiftChips* game = nullptr;
    if (std::string(way) == "loaded") {
      cPropertyBag bag;
      const uint8_t yes = 1;
      const std::string n = "minigame_shift_chips";
      bag.SetBlob(1, "complete", &yes);
      bag.SetBool(n + "_stored", true);
      bag.SetInt(n + ".place_count", 4);
      const char* chips[] = {"null_ptr", "chip_a", "chip_b", "null_ptr"};
      for (int i = 0; i < 4; ++i)
        bag.SetString(n + "place_" + std::to_string(i) + "_current", chips[i]);
      auto* registered = GetGameState(kStateMinigameShiftChips);
      registered->Reset();
      registered->LoadState(bag);
      game = EnterRegistered();
    } else {
      game = EnterRegistered();
      Command("StartMinigame");
      if (std::string(way) == "slide") {
        Click("p0");
        Click("p1");
      } else {
        Command("CompleteMinigame", "minigame_skip");
      }
    }
    ASSERT_NE(game, nullptr) << way;
    ASSERT_TRUE(game->complete) << way;
    location->Update(1);
    ASSERT_EQ(Layout(*game), "-ab-") << way;
    recorder.Clear();
    // A chip's place and then each neighbour; the empty end places and back.
    for (const char* place : {"p1", "p0", "p2", "p3", "p1", "p2", "p0"}) Click(place);
    location->Update(1);
    EXPECT_EQ(Layout(*game), "-ab-") << way;
    EXPECT_EQ(game->GetSelected(), nullptr) << way;
    EXPECT_EQ(Markers(), "") << way;
    EXPECT_FLOAT_EQ(Object("chip_a")->GetPosition().x, 200) << way;
    EXPECT_FLOAT_EQ(Object("chip_b")->GetPosition().x, 300) << way;
    EXPECT_EQ(recorder.Count("", OnMessage, "$shift"), 0u) << "no slide, " << way;
  }
}

TEST_F(MinigameShiftChipsTest, TheSaveKeysAsTheyAreWritten) {
  cMinigameShiftChips* game = EnterRegistered();
  Command("StartMinigame");
  Click("p2");
  Click("p3");  // b to p3
  Click("p0");  // a selected
  cPropertyBag bag;
  game->SaveState(bag);
  std::vector<std::string> keys;
  for (int i = 0; i < bag.GetCount(); ++i) keys.push_back(bag.GetKey(unsigned(i)));
  const std::vector<std::string> want = {
      "complete",
      "minigame_shift_chips.current_item",
      "minigame_shift_chips.place_count",
      "minigame_shift_chips_stored",
      "minigame_shift_chipsplace_0_current",
      "minigame_shift_chipsplace_1_current",
      "minigame_shift_chipsplace_2_current",
      "minigame_shift_chipsplace_3_current",
      "started"};
  EXPECT_EQ(keys, want);
  std::string text;
  int32_t count = 0;
  bag.GetInt("minigame_shift_chips.place_count", count);
  EXPECT_EQ(count, 4);
  bag.GetString("minigame_shift_chips.current_item", text);
  EXPECT_EQ(text, "p0");
  const char* chips[] = {"chip_a", "null_ptr", "null_ptr", "chip_b"};
  for (int i = 0; i < 4; ++i) {
    bag.GetString("minigame_shift_chipsplace_" + std::to_string(i) + "_current", text);
    EXPECT_EQ(text, chips[i]) << i;
  }
}

// Save A puts a on p1 and b on p3; save B puts b on p1 and a on p2 and stops after three
// places (p3 takes its `current`), with p1 selected.
TEST_F(MinigameShiftChipsTest, ASecondLoadInOneRunReplacesTheFirst) {
  cPropertyBag a, b;
  const std::string n = "minigame_shift_chips";
  a.SetBool(n + "_stored", true);
  a.SetInt(n + ".place_count", 4);
  const char* chipsA[] = {"null_ptr", "chip_a", "null_ptr", "chip_b"};
  for (int i = 0; i < 4; ++i) a.SetString(n + "place_" + std::to_string(i) + "_current", chipsA[i]);
  b.SetBool(n + "_stored", true);
  b.SetString(n + ".current_item", "p1");
  b.SetInt(n + ".place_count", 3);
  b.SetString(n + "place_0_current", "null_ptr");
  b.SetString(n + "place_1_current", "chip_b");
  b.SetString(n + "place_2_current", "chip_a");

  auto* game = dynamic_cast<cMinigameShiftChips*>(GetGameState(kStateMinigameShiftChips));
  ASSERT_NE(game, nullptr);
  game->LoadState(a);
  game->Reset();  // a new game
  game->LoadState(b);
  SwitchTo(kStateMinigameShiftChips);
  EXPECT_EQ(Layout(*game), "-ba-");
  EXPECT_EQ(game->GetSelected(), Object("p1"));
  EXPECT_EQ(Markers(), "");  // a restored selection shows no markers

  // A reset forgets the stored arrangement: the next read takes `current`.
  game->Reset();
  game->Enter();
  EXPECT_EQ(Layout(*game), "a-b-");
  EXPECT_EQ(game->GetSelected(), nullptr);
}

// A saved board that doubles, loses or invents a chip could never be solved: it starts as set
// up. A board saved as complete stays solved: over another arrangement (an earlier release
// let a solved board take clicks) the entry lays the solution.
TEST_F(MinigameShiftChipsTest, ADamagedSavedBoardStartsAsSetUp) {
  struct stCase {
    const char* label;
    bool complete;
    std::vector<const char*> chips;
    const char* layout;
    bool completeAfter;
    const char* dbg;  // nullptr: nothing said
  };
  const stCase cases[] = {
      {"moved, consistent", false, {"null_ptr", "null_ptr", "chip_b", "chip_a"}, "--ba", false,
       nullptr},
      {"complete and solved", true, {"null_ptr", "chip_a", "chip_b", "null_ptr"}, "-ab-", true,
       nullptr},
      {"complete over an unsolved board", true, {"chip_a", "null_ptr", "chip_b", "null_ptr"},
       "-ab-", true, "the solution is laid again"},
      {"a chip on two places", false, {"chip_b", "null_ptr", "chip_b", "null_ptr"}, "a-b-",
       false, "the board starts as set up"},
      {"a chip lost", false, {"null_ptr", "null_ptr", "chip_b", "null_ptr"}, "a-b-", false,
       "the board starts as set up"},
      {"a chip of no such name", false, {"chip_z", "null_ptr", "chip_b", "null_ptr"}, "a-b-",
       false, "the board starts as set up"},
      {"complete with a chip doubled", true, {"chip_b", "chip_a", "chip_b", "null_ptr"}, "-ab-",
       true, "the solution is laid again"},
  };
  const std::string n = "minigame_shift_chips";
  for (const stCase& c : cases) {
    Fresh();
    cPropertyBag bag;
    const uint8_t yes = 1, no = 0;
    bag.SetBlob(1, "complete", c.complete ? &yes : &no);
    bag.SetBool(n + "_stored", true);
    bag.SetInt(n + ".place_count", int32_t(c.chips.size()));
    for (size_t i = 0; i < c.chips.size(); ++i)
      bag.SetString(n + "place_" + std::to_string(i) + "_current", c.chips[i]);
    auto* game = dynamic_cast<cMinigameShiftChips*>(GetGameState(kStateMinigameShiftChips));
    ASSERT_NE(game, nullptr);
    game->Reset();
    game->LoadState(bag);
    RO50::pfTakeDbgCapture();
    SwitchTo(kStateMinigameShiftChips);
    const std::string dbg = RO50::pfTakeDbgCapture();
    EXPECT_EQ(Layout(*game), c.layout) << c.label;
    EXPECT_EQ(game->complete, c.completeAfter) << c.label;
    if (c.dbg) {
      EXPECT_NE(dbg.find(c.dbg), std::string::npos) << c.label << ": " << dbg;
    } else {
      EXPECT_EQ(dbg.find("saved"), std::string::npos) << c.label << ": " << dbg;
    }
    if (!c.completeAfter) {
      Command("CompleteMinigame", "minigame_skip");
      EXPECT_TRUE(game->complete) << c.label;
      EXPECT_EQ(Layout(*game), "-ab-") << c.label;
    }
  }
}

}  // namespace
