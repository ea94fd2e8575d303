// The coat of arms on the registered state: taking, swapping and returning items, the item
// laid from the inventory, the completion with and without a sender, the springs variant of
// the custom host, the save keys and the hint.
#include <string>

#include "app/property_bag.h"
#include "game_state_test_kit.h"
#include "minigames/base/custom_mg_state.h"
#include "minigames/coat_of_arms/minigame_coat_of_arms.h"
#include "platform/framework/debug.h"
#include "scene/event.h"
#include "scene/graphics.h"

namespace {

// Places 100 apart on a row; the items start at the origin.
const char* const kShield =
    "<object name='shield'>"
    "  <event type='OnComplete'/><event type='OnMessage'/>"
    "  <object name='p0'><transform><position x='100' y='100'/></transform>"
    "    <event type='OnFail'/><event type='OnSuccess'/><event type='OnDrop'/></object>"
    "  <object name='p1'><transform><position x='200' y='100'/></transform>"
    "    <event type='OnFail'/><event type='OnSuccess'/><event type='OnDrop'/></object>"
    "  <object name='p2'><transform><position x='300' y='100'/></transform>"
    "    <event type='OnFail'/><event type='OnSuccess'/><event type='OnDrop'/></object>"
    "  <object name='p3'><transform><position x='400' y='100'/></transform>"
    "    <event type='OnFail'/><event type='OnSuccess'/><event type='OnDrop'/></object>"
    "  <object name='a'><event type='OnSuccess'/><event type='OnFail'/><event type='OnMessage'/>"
    "    <event type='OnMouseLeave'/></object>"
    "  <object name='b'><event type='OnSuccess'/><event type='OnFail'/><event type='OnMessage'/>"
    "    <event type='OnMouseLeave'/></object>"
    "  <object name='c'><event type='OnSuccess'/><event type='OnFail'/><event type='OnMessage'/>"
    "  </object>"
    "  <object name='d'/>"
    "  <object name='chain_a'/><object name='chain_b'/>"
    "</object>";

class CoatOfArmsTest : public GameStateTest {
 protected:
  void SetUp() override {
    GameStateTest::SetUp();
    StartGame("minigames/coat_books.xml");
    SetLocation(kShield);
  }
  cMinigameCoatOfArms* Enter() {
    SwitchTo(kStateMinigameCoatOfArms);
    return dynamic_cast<cMinigameCoatOfArms*>(gApplication->currentState);
  }
  // The springs variant: an instance of the custom host.
  cMinigameCoatOfArms* EnterSprings() {
    SwitchTo(kStateCustomMinigame);
    auto* host = dynamic_cast<cCustomMGState*>(gApplication->currentState);
    if (!host) return nullptr;
    host->SelectCustomMinigame("minigame_springs", "minigame_coat_of_arms", true);
    return dynamic_cast<cMinigameCoatOfArms*>(host->GetSelected());
  }
  cObject* Object(const std::string& name) { return location->FindChild(name, true); }
  void Call(const std::string& command, const std::string& sender) {
    gApplication->currentState->CallLocalCallback(command, enEventType(42), Object(sender),
                                                  nullptr);
  }
  void Click(const std::string& place) { Call("ClickOnArea", place); }
  cObject* Cursor() { return controller->sceneHost.cursorObject; }
  // The current items of the couples, "-" for an empty place.
  static std::string Layout(const cMinigameCoatOfArms& game) {
    std::string out;
    for (const stCouple& c : game.couples)
      out += (out.empty() ? "" : " ") + (c.current ? c.current->GetName() : std::string("-"));
    return out;
  }
  float X(const std::string& name) { return Object(name)->GetPosition().x; }
};

TEST_F(CoatOfArmsTest, TheCouplesAreReadAndTheItemsLaidOnTheirPlaces) {
  cMinigameCoatOfArms* game = Enter();
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(Layout(*game), "b a - c");
  EXPECT_EQ(game->loupe, nullptr) << "the shield has no loupe object";
  EXPECT_EQ(game->loupeFlag, "loupe_on");
  EXPECT_FLOAT_EQ(X("b"), 100);
  EXPECT_FLOAT_EQ(X("c"), 400);
  // The background item on place 3 lies behind its siblings; empty places show the gears.
  EXPECT_EQ(location->GetChild(0), Object("c"));
  EXPECT_EQ(Object("p2")->GetCursorName(), "gears");
  EXPECT_EQ(Object("p0")->GetCursorName(), "hand");
  // The quiet first check: a place that does not count is right whatever lies there.
  EXPECT_EQ(recorder.Count("c", OnSuccess), 1u);
  EXPECT_EQ(recorder.Count("b", OnMessage), 1u);
  EXPECT_FALSE(game->complete);
}

TEST_F(CoatOfArmsTest, TakeSwapAndLayEveryItemHome) {
  cMinigameCoatOfArms* game = Enter();
  Command("StartMinigame");
  recorder.Clear();
  // Take: the item goes onto the cursor and keeps its place meanwhile.
  Click("p0");
  EXPECT_EQ(Cursor(), Object("b"));
  EXPECT_FLOAT_EQ(controller->cursorFollowTime, 0.1f);
  EXPECT_EQ(recorder.Count("shield", OnMessage, "$take"), 1u);
  EXPECT_EQ(recorder.Count("b", OnMouseLeave), 1u);
  EXPECT_EQ(Layout(*game), "b a - c");
  // Put onto an occupied place: the other item comes onto the cursor and the click is used.
  Click("p1");
  EXPECT_EQ(Cursor(), Object("a"));
  EXPECT_TRUE(controller->keepItemOnCursor);
  EXPECT_EQ(Layout(*game), "- b - c");
  EXPECT_EQ(recorder.Count("b", OnSuccess), 1u);
  EXPECT_EQ(recorder.Count("p1", OnSuccess), 1u);
  EXPECT_EQ(recorder.Count("shield", OnMessage, "$swap"), 1u);
  Frames(10, 0.02f);
  EXPECT_FLOAT_EQ(X("b"), 200);
  controller->keepItemOnCursor = false;
  Click("p0");
  EXPECT_EQ(Cursor(), nullptr);
  EXPECT_EQ(Layout(*game), "a b - c");
  EXPECT_FALSE(game->complete);
  // The last item onto the empty place completes the coat.
  Click("p3");
  EXPECT_EQ(Cursor(), Object("c"));
  Click("p2");
  EXPECT_EQ(Layout(*game), "a b c -");
  EXPECT_TRUE(game->complete);
  EXPECT_TRUE(controller->GetFlag("minigame_coat_of_arms_complete"));
  EXPECT_EQ(recorder.Count("shield", OnComplete, "$minigame_coat_of_arms"), 1u);
}

TEST_F(CoatOfArmsTest, EmptyHandsOnAnEmptyPlaceFailAndAClickElsewhereReturnsTheItem) {
  cMinigameCoatOfArms* game = Enter();
  Command("StartMinigame");
  Click("p2");
  EXPECT_EQ(recorder.Count("p2", OnFail), 1u);
  EXPECT_EQ(Cursor(), nullptr);
  EXPECT_EQ(Layout(*game), "b a - c");
  // Carrying b, a click on something that is no place sends b back to where it came from.
  Click("p0");
  Frames(3, 0.02f);
  Object("b")->SetPosition({600, 600});
  Click("shield");
  EXPECT_EQ(Cursor(), nullptr);
  Frames(10, 0.02f);
  EXPECT_FLOAT_EQ(X("b"), 100);
  EXPECT_EQ(Layout(*game), "b a - c");
}

TEST_F(CoatOfArmsTest, AnInventoryItemLaidOnAnOccupiedPlaceLeavesTheInventory) {
  controller->inventory.LoadItemsFile(KS_FIXTURES "/minigames/coat_items.xml");
  cMinigameCoatOfArms* game = Enter();
  Command("StartMinigame");
  // The emblem a starts in the inventory: its object is hidden and lies on no place.
  game->couples[1].current = nullptr;
  Object("a")->SetVisible(false, 0, false);
  ASSERT_NE(controller->inventory.AddItem("a", 1, false), nullptr);
  controller->SelectInventoryItem(controller->inventory.FindItemGraphics("a"), false);
  ASSERT_NE(controller->selectedItem, nullptr);
  Click("p0");
  EXPECT_TRUE(Object("a")->IsVisible());
  EXPECT_FLOAT_EQ(X("a"), 100) << "a hidden item is set on the place at once";
  EXPECT_EQ(controller->selectedItem, nullptr);
  EXPECT_EQ(controller->inventory.FindItemGraphics("a"), nullptr);
  EXPECT_EQ(Cursor(), Object("b"));
  EXPECT_TRUE(controller->keepItemOnCursor);
  EXPECT_EQ(Layout(*game), "a - - c");
}

TEST_F(CoatOfArmsTest, AnInventoryItemLaidOnAnEmptyPlaceLeavesTheInventoryToo) {
  controller->inventory.LoadItemsFile(KS_FIXTURES "/minigames/coat_items.xml");
  cMinigameCoatOfArms* game = Enter();
  Command("StartMinigame");
  game->couples[1].current = nullptr;
  Object("a")->SetVisible(false, 0, false);
  ASSERT_NE(controller->inventory.AddItem("a", 1, false), nullptr);
  controller->SelectInventoryItem(controller->inventory.FindItemGraphics("a"), false);
  Click("p2");
  EXPECT_EQ(Layout(*game), "b - a c");
  EXPECT_EQ(controller->inventory.FindItemGraphics("a"), nullptr);
  EXPECT_EQ(controller->selectedItem, nullptr);
  EXPECT_EQ(Cursor(), nullptr);
}

TEST_F(CoatOfArmsTest, ASenderLaysEveryItemHomeBeforeTheCompletion) {
  cMinigameCoatOfArms* game = Enter();
  Command("StartMinigame");
  Click("p0");  // b on the cursor
  Command("CompleteMinigame", "minigame_skip");
  EXPECT_EQ(Cursor(), nullptr);
  EXPECT_EQ(Layout(*game), "a b c d");
  EXPECT_TRUE(game->complete);
  Frames(20, 0.02f);
  EXPECT_FLOAT_EQ(X("a"), 100);
  EXPECT_FLOAT_EQ(X("c"), 300);
  EXPECT_FLOAT_EQ(X("d"), 400);
  EXPECT_EQ(recorder.Count("shield", OnComplete, "$minigame_skipped"), 1u);
}

// A solved shield keeps every item home: a click on a place takes nothing up (an item once
// lifted could be laid anywhere, and the room would be saved complete over a wrong shield),
// and a drop tells the places nothing.
TEST_F(CoatOfArmsTest, ASolvedShieldTakesNoClickAndNoDrop) {
  cMinigameCoatOfArms* game = Enter();
  Command("StartMinigame");
  Command("CompleteMinigame", "minigame_skip");
  ASSERT_EQ(Layout(*game), "a b c d");
  Frames(20, 0.02f);
  recorder.Clear();
  for (const char* place : {"p0", "p1", "p2", "p3", "p0"}) {
    Click(place);
    EXPECT_EQ(Cursor(), nullptr) << place;
  }
  Call("OnDrop", "a");
  Frames(20, 0.02f);
  EXPECT_EQ(Layout(*game), "a b c d");
  EXPECT_FLOAT_EQ(X("a"), 100);
  EXPECT_FLOAT_EQ(X("b"), 200);
  EXPECT_EQ(recorder.Count("shield", OnMessage, "$take"), 0u);
  EXPECT_EQ(recorder.Count("p0", OnDrop), 0u);
  EXPECT_EQ(recorder.Count("p0", OnSuccess), 0u);
}

TEST_F(CoatOfArmsTest, TheSpringsCompleteOnlyWhenCompressed) {
  cMinigameCoatOfArms* springs = EnterSprings();
  ASSERT_NE(springs, nullptr);
  EXPECT_STREQ(springs->GetName(), "minigame_springs");
  EXPECT_EQ(cMinigameState::Current<cMinigameCoatOfArms>(), springs);
  Command("StartMinigame");
  EXPECT_EQ(Layout(*springs), "a c b");
  const float y0 = Object("a")->GetPosition().y;
  // Compressing twice moves a right item twice; the wrong ones stay.
  Call("CompressSprings", "shield");
  Frames(30, 0.02f);
  EXPECT_FLOAT_EQ(Object("a")->GetPosition().y, y0 - 20);
  EXPECT_FLOAT_EQ(Object("a")->GetScale().y, 0.5f);
  EXPECT_FLOAT_EQ(Object("chain_a")->GetPosition().y, -20);
  EXPECT_FLOAT_EQ(Object("chain_b")->GetPosition().y, 0);
  Call("CompressSprings", "shield");
  Frames(30, 0.02f);
  EXPECT_FLOAT_EQ(Object("a")->GetPosition().y, y0 - 40);
  EXPECT_FALSE(springs->complete);
  // Each release undoes one compression: back to its height and position.
  Call("UnCompressSprings", "shield");
  Frames(30, 0.02f);
  EXPECT_FLOAT_EQ(Object("a")->GetPosition().y, y0 - 20);
  Call("UnCompressSprings", "shield");
  Frames(30, 0.02f);
  EXPECT_FLOAT_EQ(Object("a")->GetPosition().y, y0);
  EXPECT_FLOAT_EQ(Object("a")->GetScale().y, 1.0f);
  EXPECT_FLOAT_EQ(Object("chain_a")->GetPosition().y, 0);
  // Solving by clicks or drops never completes the springs by itself.
  Click("p1");
  Click("p2");
  Click("p1");
  EXPECT_EQ(Layout(*springs), "a b c");
  Call("OnDrop", "b");
  EXPECT_FALSE(springs->complete);
  Call("CompressSprings", "shield");
  EXPECT_TRUE(springs->complete);
  EXPECT_TRUE(controller->GetFlag("minigame_springs_complete"));
  // The solved room's lever moves nothing: pulled five times, released as often.
  Frames(30, 0.02f);
  const float solvedA = Object("a")->GetPosition().y;
  const float solvedChain = Object("chain_a")->GetPosition().y;
  for (int pull = 0; pull < 5; ++pull) {
    Call("CompressSprings", "shield");
    Frames(30, 0.02f);
    EXPECT_FLOAT_EQ(Object("a")->GetPosition().y, solvedA) << "pull " << pull;
    EXPECT_FLOAT_EQ(Object("chain_a")->GetPosition().y, solvedChain) << "pull " << pull;
  }
  Call("UnCompressSprings", "shield");
  Frames(30, 0.02f);
  EXPECT_FLOAT_EQ(Object("a")->GetPosition().y, solvedA);
}

TEST_F(CoatOfArmsTest, SavingPutsACarriedItemBackAndWritesOnlyOccupiedPlaces) {
  cMinigameCoatOfArms* game = Enter();
  Command("StartMinigame");
  Click("p0");  // b carried; it still belongs to place 0
  cPropertyBag bag;
  game->SaveState(bag);
  EXPECT_EQ(Cursor(), nullptr);
  EXPECT_EQ(Layout(*game), "b a - c");
  int32_t count = 0;
  ASSERT_TRUE(bag.GetInt("PLACES_CNT", count));
  EXPECT_EQ(count, 4);
  std::string text;
  EXPECT_TRUE(bag.GetString("item_00.item", text));
  EXPECT_EQ(text, "b");
  EXPECT_FALSE(bag.GetString("item_02.place", text)) << "an empty place writes no key";
  EXPECT_TRUE(bag.GetString("item_03.place", text));
  EXPECT_EQ(text, "p3");
}

TEST_F(CoatOfArmsTest, LeavingPutsACarriedItemBackOnItsOwnPlace) {
  cMinigameCoatOfArms* game = Enter();
  Command("StartMinigame");
  Click("p0");  // b carried; place 2 is free, but b's place is place 0
  Object("b")->SetPosition({600, 600});
  SwitchTo(kStateMinigameMills);
  EXPECT_EQ(Cursor(), nullptr);
  EXPECT_EQ(Layout(*game), "b a - c");
  SwitchTo(kStateMinigameCoatOfArms);
  Frames(10, 0.02f);
  EXPECT_FLOAT_EQ(X("b"), 100);
}

// The shield's items here have no OnDrop link: an item a swap lifted off its place and sent
// back is laid on the first free place all the same, whether the player lets it go or the
// puzzle is solved meanwhile.
TEST_F(CoatOfArmsTest, AnItemSwappedOffAndSentBackLandsOnAFreePlaceWithoutItsDropLink) {
  struct stCase {
    const char* name;
    bool skip;
    const char* layout;
  };
  for (const stCase& k : {stCase{"let go", false, "a b - c"}, {"skipped", true, "a b c d"}}) {
    SCOPED_TRACE(k.name);
    cMinigameCoatOfArms* game = Enter();
    game->LayStartArrangement();
    Command("StartMinigame");
    Click("p0");  // b up
    Click("p1");  // b laid on place 1, a up
    ASSERT_EQ(Cursor(), Object("a"));
    ASSERT_EQ(Layout(*game), "- b - c");
    if (k.skip)
      Command("CompleteMinigame", "minigame_skip");
    else
      controller->PutHeldBack();
    Frames(30, 0.02f);
    EXPECT_EQ(Cursor(), nullptr);
    EXPECT_EQ(Layout(*game), k.layout);
    EXPECT_FLOAT_EQ(X("a"), 100) << "a on place 0";
    SwitchTo(kStateMinigameMills);
    game->Reset();
  }
}

TEST_F(CoatOfArmsTest, ALoadedArrangementIsAppliedAtTheNextFirstEntry) {
  cMinigameCoatOfArms* game = Enter();
  cPropertyBag bag;
  const int32_t count = 4;
  bag.SetBlob(4, "PLACES_CNT", &count);
  bag.SetString("item_00.place", "p0");
  bag.SetString("item_00.item", "a");
  bag.SetString("item_02.place", "p2");
  bag.SetString("item_02.item", "ghost");  // no such object: the place stays empty
  bag.SetString("item_03.place", "p1");
  bag.SetString("item_03.item", "b");
  game->Reset();
  game->LoadState(bag);
  EXPECT_TRUE(game->couples.empty()) << "nothing is applied before the entry";
  // Saved before that entry (the custom host saves every instance it holds), the arrangement
  // goes back as it was read.
  cPropertyBag again;
  game->SaveState(again);
  int32_t places = 0;
  EXPECT_TRUE(again.GetInt("PLACES_CNT", places));
  EXPECT_EQ(places, 4);
  for (const char* key : {"item_00.place", "item_00.item", "item_02.place", "item_02.item",
                          "item_03.place", "item_03.item"}) {
    std::string read, saved;
    bag.GetString(key, read);
    EXPECT_TRUE(again.GetString(key, saved)) << key;
    EXPECT_EQ(saved, read) << key;
  }
  SwitchTo(kStateMinigameMills);
  SwitchTo(kStateMinigameCoatOfArms);
  EXPECT_EQ(Layout(*game), "a b - -");
  EXPECT_FLOAT_EQ(X("b"), 200);
  EXPECT_TRUE(game->savedPlacements.empty());
}

// A save that says complete over another arrangement (a place empty, an item laid twice) is
// read back solved: the solution is laid, and the room stays closed to every move.
TEST_F(CoatOfArmsTest, ASaveCompleteWithoutItsSolutionIsReadBackSolved) {
  cMinigameCoatOfArms* game = Enter();
  cPropertyBag bag;
  const uint8_t yes = 1;
  bag.SetBlob(1, "started", &yes);
  bag.SetBlob(1, "complete", &yes);
  const int32_t count = 4;
  bag.SetBlob(4, "PLACES_CNT", &count);
  bag.SetString("item_00.place", "p0");
  bag.SetString("item_00.item", "a");
  bag.SetString("item_01.place", "p1");
  bag.SetString("item_01.item", "b");
  bag.SetString("item_02.place", "p2");
  bag.SetString("item_02.item", "a");
  bag.SetString("item_03.place", "p3");
  bag.SetString("item_03.item", "d");
  game->Reset();
  game->LoadState(bag);
  EXPECT_TRUE(game->complete) << "judged at the entry, when the places are known";
  RO50::pfTakeDbgCapture();
  SwitchTo(kStateMinigameMills);
  SwitchTo(kStateMinigameCoatOfArms);
  Frames(30, 0.02f);
  EXPECT_TRUE(game->complete);
  EXPECT_EQ(Layout(*game), "a b c d");
  EXPECT_FLOAT_EQ(X("c"), 300);
  const std::string dbg = RO50::pfTakeDbgCapture();
  EXPECT_NE(dbg.find("saved item 'a' on place 'p2' is laid twice"), std::string::npos) << dbg;
  EXPECT_NE(dbg.find("saved as complete, but its places do not hold their items; its solution "
                     "is laid"), std::string::npos) << dbg;
  Click("p2");
  EXPECT_EQ(Cursor(), nullptr) << "a solved room takes no item up";
  EXPECT_EQ(Layout(*game), "a b c d");
}

// A count beyond the couples any game can have, or below 0, is damage: no placement is read
// (a damaged save must not spin through billions of keys either).
TEST_F(CoatOfArmsTest, ASavedCountOutOfRangeReadsNoPlacement) {
  cMinigameCoatOfArms* game = Enter();
  for (const int32_t count : {2'000'000'000, 256, -1, 255}) {
    cPropertyBag bag;
    bag.SetBlob(4, "PLACES_CNT", &count);
    bag.SetString("item_254.place", "p0");
    bag.SetString("item_254.item", "a");
    game->savedPlacements.clear();
    game->LoadState(bag);
    EXPECT_EQ(game->savedPlacements.size(), count == 255 ? 1u : 0u) << count;
  }
}

TEST_F(CoatOfArmsTest, TheHintPointsTheFirstMisplacedItemToItsPlace) {
  cMinigameCoatOfArms* game = Enter();
  controller->hint->rechargeTime = 10;
  controller->hint->rechargeElapsed = 10;
  Command("StartMinigame");
  Command("ShowHint");
  EXPECT_EQ(controller->hint->linkObject, Object("b"));
  EXPECT_EQ(controller->hint->explicitObject, Object("p1"));
  // Nothing misplaced: the common hint, which knows no place of the coat.
  game->couples[0].current = Object("a");
  game->couples[1].current = Object("b");
  game->couples[2].current = Object("c");
  game->couples[3].current = Object("d");
  controller->hint->Reset();
  controller->hint->explicitObject = nullptr;
  controller->hint->rechargeElapsed = 10;
  Command("ShowHint");
  EXPECT_EQ(controller->hint->explicitObject, nullptr);
  EXPECT_NE(controller->hint->linkObject, Object("b"));
}

}  // namespace
