// The selected inventory item, the cursor object, item flights, the inventory actions, the
// diary flights and the item tooltip.
#include <gtest/gtest.h>

#include "../states/plain_game_state.h"
#include "app/game_state.h"
#include "app/state_registry.h"
#include "game_test_support.h"
#include "panels/diary.h"
#include "panels/diary_registry.h"
#include "panels/video_collector.h"
#include "scene/animator.h"
#include "scene/graphics.h"

namespace {

class CursorItemTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Make("");
    controller->guiRoot = TreeOf(
        "<object name='gui'>"
        "  <event type='OnMessage'>"
        "    <if condition='$inv_item_locked'><action type='SetVar' expr='locked += 1'/></if>"
        "    <if condition='$to_inventory'><action type='SetVar' expr='to_inv += 1'/></if>"
        "  </event>"
        "  <object name='inv_objects'><object name='lamp' visible='false'/>"
        "    <object name='rope' visible='false'/></object>"
        "  <object name='inventory'><object name='inv_slots'>"
        "    <area x='0' y='700' w='300' h='60'/></object></object>"
        "  <object name='tutorial_helper'><event type='OnMessage'><if "
        "condition='$locked_item_drop'><action type='SetVar' expr='locked_drop += 1'/></if>"
        "</event></object>"
        "  <object name='book'><area x='900' y='700' w='80' h='60'/></object>"
        "  <object name='message' type='message'/>"
        "  <object name='diary_notifier' visible='false'/>"
        "  <object name='journal_notifier' visible='false'/>"
        "</object>");
    controller->sceneHost.guiRoot = controller->guiRoot.get();
    controller->inventoryObjects = controller->guiRoot->FindChild("inv_objects", true);
    // The slots of the panels' fixture ("slot_0" the lamp's, "slot_1" the rope's) count
    // their drops and messages in variables.
    cInventory& inventory = controller->inventory;
    inventory.LoadItemsFile(KS_FIXTURES "/panels/items.xml");
    inventory.LoadSlotTemplate(KS_FIXTURES "/panels/slots.xml");
    inventory.BindPanel(controller->guiRoot->FindChild("inventory", true));
    lamp = inventory.AddItem("lamp", 1, false);
    rope = inventory.AddItem("rope", 1, false);
  }
  void TearDown() override {
    controller->itemFlights.clear();
    controller->selectedItem = nullptr;
    GameTest::TearDown();
  }
  // Runs the actions as the click handler of an object "letter" that lives while they run.
  void Click(const std::string& actions) {
    auto letter = TreeOf("<object name='letter'><event type='OnMouseClick'>" + actions +
                         "</event></object>");
    letter->OnEvent(OnMouseClick, false);
  }
  cGraphics* lamp = nullptr;
  cGraphics* rope = nullptr;
};

// Where a given item goes: in exploration it flies from the giver (unless the giver asks for
// no drop effect), in a hidden-object scene it goes onto the cursor at once when auto_take
// says so, and nowhere else.
TEST_F(CursorItemTest, AddToInventoryFliesOrGoesOnTheCursorByPlace) {
  cPlainGameState hog(kStateHog);
  struct stCase {
    const char* label;
    cGameState* state;
    const char* attributes;
    size_t flights;
    bool selected;
    int toInventory;
  } cases[] = {
      {"exploration", nullptr, "", 1, false, 1},
      {"exploration, no drop effect", nullptr, "drop_effect='false'", 0, false, 0},
      {"hidden-object scene", &hog, "", 0, true, 0},
      {"hidden-object scene, no auto_take", &hog, "auto_take='false'", 0, false, 0},
  };
  for (const stCase& c : cases) {
    gApplication->currentState = c.state;
    controller->SelectInventoryItem(nullptr, false);
    controller->itemFlights.clear();
    controller->ModifyIntVar("to_inv", 0, kVarSet);
    controller->inventory.Clear();  // the rope is given anew, never used before
    Click(std::string("<action type='AddToInventory' item='rope' ") + c.attributes + "/>");
    EXPECT_EQ(controller->inventory.GetItemCount(rope), 1) << c.label;
    EXPECT_EQ(controller->itemFlights.size(), c.flights) << c.label;
    EXPECT_EQ(controller->selectedItem == rope, c.selected) << c.label;
    EXPECT_EQ(controller->GetIntVar("to_inv"), c.toInventory) << c.label;
  }
  controller->SelectInventoryItem(nullptr, false);
  gApplication->currentState = nullptr;
}

// Taking a piece of the selected item drops the selection; with keep_instance and pieces
// left, the item comes back onto the cursor at the end of the frame, without a flight.
TEST_F(CursorItemTest, RemovingAPieceOfTheSelectedItemReselectsWhatIsLeft) {
  struct stCase {
    const char* label;
    int held;
    const char* attributes;
    bool selectedAgain;
  } cases[] = {
      {"pieces left", 2, "", true},
      {"pieces left, keep_instance false", 2, "keep_instance='false'", false},
      {"the last piece", 1, "", false},
  };
  for (const stCase& c : cases) {
    controller->inventory.Clear();
    controller->inventory.AddItem("lamp", c.held, false);
    controller->inventory.AddItem("rope", 1, false);
    controller->SelectInventoryItem(lamp, true);
    Click(std::string("<action type='RemoveFromInventory' item='lamp' ") + c.attributes + "/>");
    EXPECT_EQ(controller->selectedItem, nullptr) << c.label;
    EXPECT_EQ(controller->inventory.GetItemCount(lamp), c.held - 1) << c.label;
    controller->DispatchInput();
    EXPECT_EQ(controller->selectedItem == lamp, c.selectedAgain) << c.label;
    EXPECT_EQ(controller->itemToReselect, nullptr) << c.label;
    EXPECT_TRUE(controller->itemFlights.empty()) << c.label;
    controller->SelectInventoryItem(nullptr, false);
  }
  // Another item's piece leaves the selection alone; DropAbility drops it and a pending
  // reselection with it.
  controller->SelectInventoryItem(rope, true);
  Click("<action type='RemoveFromInventory' item='lamp'/>");
  EXPECT_EQ(controller->selectedItem, rope);
  controller->itemToReselect = lamp;
  Click("<action type='DropAbility'/>");
  EXPECT_EQ(controller->selectedItem, nullptr);
  EXPECT_EQ(controller->itemToReselect, nullptr);
  EXPECT_TRUE(controller->itemFlights.empty());
}

// A flight lands: its slot hears OnDrop with the item's flag up, the item's cursor object
// is put away, and the animator waits for the next flight. A locked item's landing brings
// the tutorial helper to its slot.
TEST_F(CursorItemTest, LandingTellsTheSlotAndKeepsTheAnimator) {
  auto land = [this] {
    for (int i = 0; i < 20 && !controller->itemFlights.empty(); ++i)
      controller->UpdateItemFlights(0.5f);
  };
  controller->SelectInventoryItem(rope, true);
  controller->SelectInventoryItem(nullptr, true);
  ASSERT_EQ(controller->itemFlights.size(), 1u);
  land();
  EXPECT_TRUE(controller->itemFlights.empty());
  EXPECT_EQ(controller->spareAnimators.size(), 1u);
  EXPECT_EQ(controller->GetIntVar("rope_landed"), 1);
  EXPECT_FALSE(controller->GetFlag("rope")) << "raised for the drop only";
  EXPECT_FALSE(controller->inventoryObjects->FindChild("rope", true)->IsVisible());
  EXPECT_EQ(controller->GetIntVar("locked_drop"), 0)
      << "the carried copy is disabled by its flight, yet the rope is not locked";

  lamp->SetEnabled(false);
  controller->FlyItemToInventory(lamp, nullptr, nullptr, nullptr);
  EXPECT_TRUE(controller->spareAnimators.empty()) << "the spare animator flies again";
  land();
  cObject* slot = controller->guiRoot->FindChild("slot_0", true);
  EXPECT_EQ(controller->GetIntVar("lamp_landed"), 1);
  EXPECT_EQ(controller->GetIntVar("locked_drop"), 1);
  EXPECT_EQ(controller->guiRoot->FindChild("tutorial_helper", true)->GetParent(), slot);
  // A locked item flying as its object: the item's picture tells.
  rope->SetEnabled(false);
  controller->FlyItemToInventory(rope, nullptr, nullptr,
                                 controller->inventoryObjects->FindChild("rope", true));
  land();
  EXPECT_EQ(controller->GetIntVar("locked_drop"), 2);
  EXPECT_EQ(controller->guiRoot->FindChild("tutorial_helper", true)->GetParent(),
            controller->guiRoot->FindChild("slot_1", true));
}

// Unlocking diary pages shows the diary's notifier ("diary_notifier" for a diary that is not
// registered, "bestiary_notifier" for a bestiary) and counts each new page toward the page
// award, whose popup shows once when it is reached; pages turn only within range, and an
// action without a diary pages the video gallery.
TEST_F(CursorItemTest, DiaryPagesNotifiersAndTheGallery) {
  cPlainGameState achievements(kStateAchievements);
  gGameStates[kStateAchievements] = &achievements;
  cObject* gui = controller->GetMainGuiRoot();
  gui->AddChild(TreeOf("<object name='diary_root'>"
                       "  <object name='journal'><object name='p1' visible='false'/>"
                       "    <object name='p2' visible='false'/><object name='p3' visible='false'/>"
                       "  </object>"
                       "  <object name='beasts'><object name='book'><object name='wolf'/>"
                       "    <object name='owl'/></object></object>"
                       "</object>").release());
  gui->AddChild(TreeOf("<object name='bestiary_notifier' visible='false'/>").release());
  gui->AddChild(TreeOf("<object name='video_collector'><object name='video_collector_thumbs'>"
                       "  <object name='v1' visible='false'/><object name='v2' visible='false'/>"
                       "  <object name='v3' visible='false'/></object></object>").release());
  XmlParseDocument(controller->gameSettings,
                   "<root><diaries><diary object_name='journal'/>"
                   "<diary object_name='beasts' type='bestiary'/></diaries>"
                   "<video_collector grid_width='1' grid_height='1'/></root>");
  gDiaryRoot = gui->FindChild("diary_root", true);
  CreateDiaries();
  cVideoCollector& gallery = cVideoCollector::Instance();
  gallery.Init(gui->FindChild("video_collector", true));
  cDiary* journal = FindDiary("journal");
  ASSERT_NE(journal, nullptr);

  Click("<action type='UnlockDiaryPage' diary='nobody' page='p0'/>");
  EXPECT_TRUE(gui->FindChild("diary_notifier", true)->IsVisible());
  EXPECT_EQ(neighbours.pageAward.count, 0) << "no page of a diary that is not there";
  Click("<action type='UnlockDiaryPage' diary='beasts' page='owl'/>");
  EXPECT_TRUE(gui->FindChild("bestiary_notifier", true)->IsVisible());
  for (const char* page : {"p1", "p2", "p3", "p3"})
    Click(std::string("<action type='UnlockDiaryPage' diary='journal' page='") + page + "'/>");
  EXPECT_EQ(neighbours.pageAward.count, 2) << "held at its target";
  EXPECT_EQ(neighbours.log,
            (std::vector<std::string>{"ShowAwardMessage award_diary_page_unlock"}));
  EXPECT_TRUE(controller->pendingDiaryDrops.empty()) << "no pick file: the sender stays";

  struct stPageCase {
    const char* action;
    int want;
  } pages[] = {
      {"<action type='TurnDiaryPage' diary='journal' needed_page='3'/>", 2},
      {"<action type='NextDiaryPage' diary='journal'/>", 2},
      {"<action type='PrevDiaryPage' diary='journal'/>", 1},
      {"<action type='TurnDiaryPage' diary='journal' needed_page='0'/>", 1},
      {"<action type='TurnDiaryPage' diary='journal' needed_page='-2147483648'/>", 1},
      {"<action type='TurnDiaryPage' diary='journal'/>", 0},
  };
  for (const stPageCase& c : pages) {
    Click(c.action);
    EXPECT_EQ(journal->currentPage, c.want) << c.action;
  }
  for (const char* video : {"v1", "v2", "v3"})
    Click(std::string("<action type='UnlockVideo' video='") + video + "'/>");
  EXPECT_EQ(gallery.currentPage, 2) << "one video a page: the third is shown";
  struct stGalleryCase {
    const char* action;
    int want;
  } gallerySteps[] = {
      {"<action type='NextDiaryPage'/>", 2},
      {"<action type='PrevDiaryPage'/>", 1},
      {"<action type='TurnDiaryPage' needed_page='1'/>", 0},
      {"<action type='PrevDiaryPage'/>", 0},
      {"<action type='TurnDiaryPage' needed_page='5'/>", 2},
  };
  for (const stGalleryCase& c : gallerySteps) {
    Click(c.action);
    EXPECT_EQ(gallery.currentPage, c.want) << c.action;
  }
  EXPECT_TRUE(gui->FindChild("v3", true)->IsVisible());
  EXPECT_FALSE(gui->FindChild("v1", true)->IsVisible());
  gGameStates[kStateAchievements] = nullptr;
}

TEST_F(CursorItemTest, SelectingPutsTheItemsObjectOnTheCursor) {
  controller->SelectInventoryItem(lamp, true);
  EXPECT_EQ(controller->selectedItem, lamp);
  EXPECT_TRUE(controller->GetFlag("lamp"));
  cObject* onCursor = controller->inventoryObjects->FindChild("lamp", true);
  EXPECT_EQ(controller->selectedItemCursorObject, onCursor);
  EXPECT_EQ(controller->sceneHost.cursorObject, onCursor);
  EXPECT_TRUE(onCursor->IsVisible());
  EXPECT_FALSE(onCursor->IsEnabled()) << "disabled while carried";
  EXPECT_EQ(controller->GetIntVar("taken_from_slot"), 1);
}

TEST_F(CursorItemTest, ALockedItemIsNotSelected) {
  lamp->SetEnabled(false);
  controller->SelectInventoryItem(lamp, true);
  EXPECT_EQ(controller->selectedItem, nullptr);
  EXPECT_EQ(controller->GetIntVar("locked"), 1);
}

TEST_F(CursorItemTest, ASecondClickReturnsTheItemAtOnce) {
  controller->SelectInventoryItem(lamp, true);
  controller->SelectInventoryItem(lamp, true);
  EXPECT_EQ(controller->selectedItem, nullptr);
  EXPECT_FALSE(controller->GetFlag("lamp"));
  EXPECT_EQ(controller->GetIntVar("put_to_slot_instantly"), 1);
  EXPECT_EQ(controller->GetIntVar("put_to_slot"), 0);
  EXPECT_TRUE(controller->itemFlights.empty()) << "no flight";
  EXPECT_EQ(controller->sceneHost.cursorObject, nullptr);
}

TEST_F(CursorItemTest, DeselectingFliesBackAndSelectingInFlightCancels) {
  controller->SelectInventoryItem(rope, true);
  controller->SelectInventoryItem(nullptr, true);
  ASSERT_EQ(controller->itemFlights.size(), 1u);
  EXPECT_EQ(controller->itemFlights[0].target, controller->guiRoot->FindChild("slot_1", true));
  controller->SelectInventoryItem(rope, true);
  EXPECT_TRUE(controller->itemFlights.empty()) << "the flight is cancelled";
  EXPECT_EQ(controller->spareAnimators.size(), 1u) << "its animator waits for reuse";
  EXPECT_EQ(controller->selectedItem, rope);
}

// The inventory moves a flying item to another slot, then takes items away: the flight of
// that item follows the new slot (centred in its area), a flight aimed at a slot that goes
// loses its target, and a flight of an item that goes is dropped.
TEST_F(CursorItemTest, FlightsRetargetedAndRemovedByTheInventory) {
  cObject* book = controller->guiRoot->FindChild("book", true);
  cObject* slotLamp = controller->guiRoot->FindChild("slot_0", true);
  controller->FlyItemToInventory(lamp, nullptr, nullptr, nullptr);
  controller->SelectInventoryItem(rope, true);
  controller->SelectInventoryItem(nullptr, true);  // the rope's object flies back
  ASSERT_EQ(controller->itemFlights.size(), 2u);
  RetargetFlyingItem(controller->itemFlights, rope, book);
  EXPECT_EQ(controller->itemFlights[0].target, slotLamp) << "the lamp's flight is left alone";
  EXPECT_EQ(controller->itemFlights[1].target, book) << "found by its carried object's name";
  EXPECT_FLOAT_EQ(controller->itemFlights[1].endOffset.x, 40.0f);
  EXPECT_FLOAT_EQ(controller->itemFlights[1].endOffset.y, 30.0f);
  controller->RemoveFlyingItem(nullptr, slotLamp);
  ASSERT_EQ(controller->itemFlights.size(), 2u);
  EXPECT_EQ(controller->itemFlights[0].target, nullptr);
  EXPECT_FLOAT_EQ(controller->itemFlights[0].endOffset.x, 0.0f);
  controller->RemoveFlyingItem(rope, nullptr);
  ASSERT_EQ(controller->itemFlights.size(), 1u);
  EXPECT_EQ(controller->itemFlights[0].animator->GetCarriedGraphics(), lamp);
}

TEST_F(CursorItemTest, DeselectingAnAbilityThatIsNotHeldShowsAMessage) {
  auto* spell = new cGraphics();
  spell->SetName("fire_spell");
  controller->guiRoot->AddGraphics(spell);
  controller->SelectInventoryItem(spell, true);
  // The set-up's message widget was made before the widget class was there: a real one
  // takes its place.
  stMessageKind messages;
  cObject* standIn = controller->guiRoot->FindChild("message", false);
  controller->guiRoot->RemoveChild(standIn);
  delete standIn;
  controller->guiRoot->AddChild(
      TreeOf("<object name='box'><object name='message' type='message'/></object>").release());
  controller->SelectInventoryItem(nullptr, true);
  EXPECT_TRUE(controller->itemFlights.empty());
  auto& message = dynamic_cast<GUI::cMessage&>(*controller->guiRoot->FindChild("message", true));
  ASSERT_NE(message.GetTextGraphic(), nullptr);
  EXPECT_EQ(message.GetTextGraphic()->GetText(), "You cannot use that now.") << "the id's text";
  EXPECT_FLOAT_EQ(message.GetDuration(), 5.0f);
}

TEST_F(CursorItemTest, CursorObjectFollowsWithDelayThenSticks) {
  auto scene = TreeOf("<object name='scene'><object name='stone'/></object>");
  cObject* stone = scene->FindChild("stone", true);
  SetPointer(100, 0);
  controller->SetCursorObject(stone, 0.5f, false, nullptr, true);
  // 0.5 s follow time at dt 0.1: 20 % of the remaining distance each frame.
  const float want[] = {20.0f, 36.0f, 48.8f, 59.04f};
  for (float w : want) {
    controller->UpdateCursorObject(0.1f);
    EXPECT_NEAR(stone->GetPosition().x, w, 1e-3) << w;
  }
  for (int i = 0; i < 9; ++i) controller->UpdateCursorObject(0.1f);
  EXPECT_GT(100.0f - stone->GetPosition().x, 5.0f) << "still gliding after 13 frames";
  for (int i = 0; i < 10 && controller->cursorFollowTime > 0; ++i)
    controller->UpdateCursorObject(0.1f);
  EXPECT_FLOAT_EQ(stone->GetPosition().x, 100.0f) << "within 5 units it snaps";
  EXPECT_FLOAT_EQ(controller->cursorFollowTime, 0.0f);
  SetPointer(300, 40);
  controller->UpdateCursorObject(0.1f);
  EXPECT_FLOAT_EQ(stone->GetPosition().x, 300.0f) << "then it sticks to the pointer";
  // Dropped without a time: home at once.
  controller->SetCursorObject(nullptr, 0, false, nullptr, true);
  EXPECT_FLOAT_EQ(stone->GetPosition().x, 0.0f);
}

// Taken, an object is disabled so that clicks go through it; dropped, it takes clicks again
// as it did before it was taken, whatever the drop's way (another object taken in its stead
// too), and its own OnDrop handler has the last word.
TEST_F(CursorItemTest, ADroppedObjectIsEnabledAsItWasBeforeItWasTaken) {
  struct stCase {
    const char* attributes;
    const char* onDrop;  // the object's OnDrop actions
    bool replaced;       // dropped by taking another, not by taking nothing
    bool enabled;        // after the drop
  };
  const stCase kCases[] = {
      {"", "", false, true},
      {"", "", true, true},
      {"enabled='false'", "", false, false},
      {"", "<action type='EnableObject' value='false'/>", false, false},
      {"enabled='false'", "<action type='EnableObject' value='true'/>", false, true},
  };
  for (const stCase& c : kCases) {
    SCOPED_TRACE(std::string(c.attributes) + " " + c.onDrop + (c.replaced ? " replaced" : ""));
    auto scene = TreeOf(std::string("<object name='scene'><object name='stone' ") + c.attributes +
                        "><event type='OnDrop'>" + c.onDrop + "</event></object>"
                        "<object name='other'/></object>");
    cObject* stone = scene->FindChild("stone", true);
    controller->SetCursorObject(stone, 0, false, nullptr, true);
    EXPECT_FALSE(stone->IsEnabled()) << "clicks go through what is carried";
    controller->SetCursorObject(c.replaced ? scene->FindChild("other", true) : nullptr, 0.3f,
                                false, nullptr, true);
    EXPECT_EQ(stone->IsEnabled(), c.enabled);
    controller->SetCursorObject(nullptr, 0, false, nullptr, false);
  }
}

TEST_F(CursorItemTest, BoundingObjectKeepsTheCursorObjectInside) {
  auto scene = TreeOf("<object name='scene'><object name='stone'/>"
                      "<object name='tray'><area x='10' y='20' w='100' h='50'/></object>"
                      "</object>");
  cObject* stone = scene->FindChild("stone", true);
  controller->SetCursorObject(stone, 0, false, scene->FindChild("tray", true), true);
  const int points[][2] = {{-500, -500}, {900, 900}, {50, 900}, {60, 40}};
  for (const auto& p : points) {
    SetPointer(p[0], p[1]);
    controller->UpdateCursorObject(0.1f);
    const RO50::TVec2 at = stone->GetPosition();
    EXPECT_TRUE(at.x >= 10 && at.x <= 110 && at.y >= 20 && at.y <= 70)
        << p[0] << "," << p[1] << " -> " << at.x << "," << at.y;
  }
  controller->SetCursorObject(nullptr, 0, false, nullptr, false);
}

TEST_F(CursorItemTest, GivingAnItemWithADropEffectKeepsTheSelectedItemsCursorObject) {
  controller->SelectInventoryItem(lamp, true);
  cObject* lampObject = controller->selectedItemCursorObject;
  ASSERT_NE(lampObject, nullptr);
  controller->inventory.Clear();  // the rope is given anew, never used before
  controller->inventory.AddItem("lamp", 1, false);
  auto chest = TreeOf("<object name='chest'><area x='400' y='300' w='40' h='40'/>"
                      "<event type='OnMouseClick'><action type='AddToInventory' item='rope'/>"
                      "</event></object>");
  chest->OnEvent(OnMouseClick, false);
  EXPECT_EQ(controller->selectedItemCursorObject, lampObject) << "the lamp stays on the cursor";
  EXPECT_EQ(controller->sceneHost.cursorObject, lampObject);
  ASSERT_EQ(controller->itemFlights.size(), 1u);
  ASSERT_NE(controller->itemFlights[0].animator->GetCarriedObject(), nullptr);
  EXPECT_EQ(controller->itemFlights[0].animator->GetCarriedObject()->GetName(), "rope");
  EXPECT_FALSE(controller->inventoryObjects->FindChild("rope", true)->IsVisible());
  EXPECT_EQ(controller->GetIntVar("to_inv"), 1);
}

TEST_F(CursorItemTest, NotifyMessageInsteadOfAFlight) {
  auto popup = TreeOf("<object name='add_to_inventory'/>");
  controller->notifyMessages = std::make_unique<cNotifyMessages>(popup.get(), 0);
  controller->inventory.Clear();
  auto chest = TreeOf("<object name='chest'><event type='OnMouseClick'><action "
                      "type='AddToInventory' item='rope' notify_message='got_rope'/></event>"
                      "</object>");
  chest->OnEvent(OnMouseClick, false);
  EXPECT_TRUE(controller->itemFlights.empty());
  EXPECT_TRUE(controller->notifyPopupPending);
  ASSERT_EQ(controller->notifyMessages->queue.size(), 1u);
  EXPECT_EQ(controller->notifyMessages->queue[0].text, "got_rope");
  controller->notifyMessages.reset();
}

TEST_F(CursorItemTest, DiaryDropOfAPictureOfSizeZeroKeepsScaleOne) {
  auto page = TreeOf("<object name='page'><graphics name='empty'/></object>");
  controller->DropObjectToDiary(page.get(), true);
  ASSERT_EQ(controller->diaryFlights.size(), 1u);
  const auto& scales = controller->diaryFlights[0]->GetScalePath();
  ASSERT_EQ(scales.size(), 2u);
  EXPECT_FLOAT_EQ(scales[1].x, 1.0f);
  EXPECT_FLOAT_EQ(scales[1].y, 1.0f);
  // Without a book nothing flies.
  controller->diaryDropObjectName = "no_book";
  controller->DropObjectToDiary(page.get(), true);
  EXPECT_EQ(controller->diaryFlights.size(), 1u);
}

TEST_F(CursorItemTest, QueuedDiaryDropsFlyOnce) {
  controller->diaryPickFile = "pick.xml";
  auto scene = TreeOf("<object name='scene'><object name='letter'>"
                      "<event type='OnMouseClick'>"
                      "<action type='UnlockDiaryPage' diary='journal' page='p1'/>"
                      "<action type='UnlockDiaryNarrative' diary='journal' narrative='n1'/>"
                      "</event></object></object>");
  controller->sceneHost.locationRoot = scene.get();
  scene->FindChild("letter", true)->OnEvent(OnMouseClick, false);
  EXPECT_EQ(controller->pendingDiaryDrops.size(), 1u) << "queued once";
  controller->UpdateScene(0.02f);
  EXPECT_TRUE(controller->pendingDiaryDrops.empty());
  EXPECT_EQ(controller->diaryFlights.size(), 1u);
  EXPECT_EQ(scene->FindChild("letter", true), nullptr) << "the flight carries it";
  controller->diaryFlights.clear();
  controller->sceneHost.locationRoot = nullptr;
}

// A location root that unlocks a page when it is entered is the sender of that page, but it
// belongs to its location: it stays whole in its tree and only its picture flies.
TEST_F(CursorItemTest, QueuedDiaryDropOfARootFliesItsPictureOnly) {
  controller->diaryPickFile = "pick.xml";
  auto attic = TreeOf("<object name='attic'><graphics name='room'/>"
                      "<event type='OnEnterLocation'>"
                      "<action type='UnlockDiaryPage' diary='journal' page='attic'/></event>"
                      "</object>");
  controller->sceneHost.locationRoot = attic.get();
  attic->OnEvent(OnEnterLocation, false);
  ASSERT_EQ(controller->pendingDiaryDrops.size(), 1u);
  controller->UpdateScene(0.02f);
  ASSERT_EQ(controller->diaryFlights.size(), 1u);
  cAnimator* flight = controller->diaryFlights[0].get();
  if (flight->GetCarriedObject() == attic.get()) attic.release();  // taken: do not free twice
  EXPECT_EQ(flight->GetCarriedObject(), nullptr);
  EXPECT_EQ(flight->GetCarriedGraphics(), attic ? attic->FindGraphics("room") : nullptr);
  ASSERT_TRUE(attic);
  EXPECT_EQ(attic->GetGraphicsCount(), 1u);
  controller->diaryFlights.clear();
  controller->sceneHost.locationRoot = nullptr;
}

TEST_F(CursorItemTest, ItemTooltipAboveSmallOwnersAndHalfOverTallOnes) {
  auto tooltip = TreeOf("<object name='tooltip' type='frame'><graphics name='bg'/>"
                        "<area x='0' y='0' w='100' h='40'/></object>");
  controller->tooltip = tooltip.get();
  controller->abilities.GetEntries().push_back({"fire_spell", true});
  struct stCase {
    const char* area;
    float x, y;
  } cases[] = {
      {"<area x='200' y='300' w='40' h='20'/>", 170, 260},   // wholly above
      {"<area x='200' y='300' w='40' h='200'/>", 170, 280},  // half over the top edge
  };
  for (const stCase& c : cases) {
    auto button = TreeOf(std::string("<object name='fire_spell'><graphics name='icon'/>") +
                         c.area + "</object>");
    controller->sceneHost.hovered = button.get();
    controller->UpdateItemTooltip();
    EXPECT_TRUE(tooltip->IsVisible()) << c.area;
    EXPECT_FLOAT_EQ(tooltip->GetPosition().x, c.x) << c.area;
    EXPECT_FLOAT_EQ(tooltip->GetPosition().y, c.y) << c.area;
    // A background picture of size 0 keeps scale 1 instead of dividing by 0.
    EXPECT_FLOAT_EQ(tooltip->GetGraphics(0)->GetScale().x, 1.0f);
    EXPECT_FLOAT_EQ(tooltip->GetGraphics(0)->GetScale().y, 1.0f);
    tooltip->SetPosition({0, 0});
  }
  controller->sceneHost.hovered = nullptr;
  controller->UpdateItemTooltip();
  EXPECT_FALSE(tooltip->IsVisible());
  controller->tooltip = nullptr;
}

}  // namespace
