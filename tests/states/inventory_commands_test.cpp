// The exploration commands that work the inventory: a clicked slot selects its item or opens
// the item maker on its group, and the two scroll buttons move the row one position.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "panels_test_support.h"
#include "states/play_state.h"

namespace {

const enEventType kInventoryClick = enEventType(0);

class InventoryCommandsTest : public PanelsTest {
 protected:
  void Hold(int count) {
    const char* names[] = {"lamp", "rope", "coin", "bowl", "axe", "flint", "steel"};
    for (int i = 0; i < count; ++i) Inv().AddItem(names[i], 1, false);
  }
  cObject* Maker() { return Inv().itemMakerRoot; }
  bool Stacked(cObject* o) {
    const auto& stack = controller->sceneHost.modalStack;
    return std::find(stack.begin(), stack.end(), o) != stack.end();
  }
};

TEST_F(InventoryCommandsTest, ScrollMovesOnlyWhileThereIsMoreToSee) {
  ASSERT_EQ(Inv().visibleSlotCount, 5);
  // Five items in five slots: neither way moves.
  Hold(5);
  ScrollInventoryRight(kInventoryClick, nullptr);
  EXPECT_EQ(Inv().firstVisibleSlot, 0);
  ScrollInventoryLeft(kInventoryClick, nullptr);
  EXPECT_EQ(Inv().firstVisibleSlot, 0);
  // A sixth: right once, then the end is reached.
  Inv().AddItem("axe", 1, false);
  Inv().AddItem("flint", 1, false);
  ASSERT_EQ(Inv().items.size(), 6u);
  EXPECT_TRUE(ScrollInventoryRight(kInventoryClick, nullptr));
  EXPECT_EQ(Inv().firstVisibleSlot, 1);
  EXPECT_TRUE(Inv().scrollLeftButton->IsEnabled()) << "the row was laid out again";
  EXPECT_FALSE(Inv().scrollRightButton->IsEnabled());
  ScrollInventoryRight(kInventoryClick, nullptr);
  EXPECT_EQ(Inv().firstVisibleSlot, 1);
  // Back to 0, where left does nothing.
  ScrollInventoryLeft(kInventoryClick, nullptr);
  EXPECT_EQ(Inv().firstVisibleSlot, 0);
  ScrollInventoryLeft(kInventoryClick, nullptr);
  EXPECT_EQ(Inv().firstVisibleSlot, 0);
}

TEST_F(InventoryCommandsTest, SlotOutsideAnyGroupSelectsItsItem) {
  Hold(2);
  cObject* lampSlot = Inv().FindSlotObject(Picture("lamp"));
  ASSERT_NE(lampSlot, nullptr);
  EXPECT_TRUE(GetItemFromInventory(kInventoryClick, lampSlot));
  EXPECT_EQ(controller->selectedItem, Picture("lamp"));
  // A click on something that is no slot deselects.
  cObject stray;
  GetItemFromInventory(kInventoryClick, &stray);
  EXPECT_EQ(controller->selectedItem, nullptr);
}

TEST_F(InventoryCommandsTest, HelperSlotWithoutItsGroupOnlyDeselects) {
  Hold(1);
  cObject helper, pager;
  Inv().helperSlot = &helper;
  Inv().pagerSlot = &pager;
  GetItemFromInventory(kInventoryClick, Inv().FindSlotObject(Picture("lamp")));
  ASSERT_EQ(controller->selectedItem, Picture("lamp"));
  for (cObject* special : {&helper, &pager}) {
    GetItemFromInventory(kInventoryClick, special);
    EXPECT_EQ(controller->selectedItem, nullptr);
    EXPECT_FALSE(Maker()->IsVisible());
  }
  // With the group the helper slot opens the maker on it.
  Inv().AddToGroup("00_make_clock", Picture("bowl"));
  GetItemFromInventory(kInventoryClick, &helper);
  EXPECT_TRUE(Maker()->IsVisible());
  Inv().helperSlot = Inv().pagerSlot = nullptr;
}

TEST_F(InventoryCommandsTest, HeldSceneObjectThatIsNoItemIsDropped) {
  cObject* root = controller->GetMainGuiRoot();
  auto* vase = new cObject();
  vase->SetName("vase");
  root->AddChild(vase);
  auto* lamp = new cObject();
  lamp->SetName("lamp");
  root->AddChild(lamp);
  Hold(1);
  cObject* slot = Inv().FindSlotObject(Picture("lamp"));
  controller->SetCursorObject(vase, 0, false, nullptr, false);
  ASSERT_EQ(controller->sceneHost.cursorObject, vase);
  GetItemFromInventory(kInventoryClick, slot);
  EXPECT_EQ(controller->sceneHost.cursorObject, nullptr);
  // An object named after an item stays where it is.
  controller->SelectInventoryItem(nullptr, false);
  controller->SetCursorObject(lamp, 0, false, nullptr, false);
  GetItemFromInventory(kInventoryClick, slot);
  EXPECT_EQ(controller->sceneHost.cursorObject, lamp);
}

TEST_F(InventoryCommandsTest, GroupSlotShowsItsMakerPartAndHidesTheOthers) {
  Hold(7);
  Inv().AddToGroup("tools", Picture("axe"));
  cObject* fire = Maker()->FindChild("fire", true);
  cObject* tools = Maker()->FindChild("tools", true);
  fire->SetModal(true);
  tools->SetModal(true);
  fire->SetVisible(false, 0, false);
  tools->SetVisible(false, 0, false);

  recorder.Clear();
  GetItemFromInventory(kInventoryClick, Inv().FindSlotObject(Picture("flint")));
  EXPECT_TRUE(fire->IsVisible());
  EXPECT_TRUE(Stacked(fire));
  EXPECT_FALSE(tools->IsVisible());
  EXPECT_TRUE(Maker()->IsVisible()) << "the maker opens on the group";
  EXPECT_TRUE(controller->GetFlag("$flint"));
  EXPECT_EQ(controller->selectedItem, nullptr);

  // The other group: its part comes, the first one goes and leaves the modal stack.
  GetItemFromInventory(kInventoryClick, Inv().FindSlotObject(Picture("axe")));
  EXPECT_TRUE(tools->IsVisible());
  EXPECT_TRUE(Stacked(tools));
  EXPECT_FALSE(fire->IsVisible());
  EXPECT_FALSE(Stacked(fire));

  // The part already shown hears OnShow again and is not pushed a second time.
  const auto stacked = std::count(controller->sceneHost.modalStack.begin(),
                                  controller->sceneHost.modalStack.end(), tools);
  tools->SetEvent(OnShow, fire->GetEvent(OnMessage));
  recorder.Clear();
  GetItemFromInventory(kInventoryClick, Inv().FindSlotObject(Picture("axe")));
  EXPECT_EQ(recorder.Count("tools", OnShow), 1u);
  EXPECT_EQ(std::count(controller->sceneHost.modalStack.begin(),
                       controller->sceneHost.modalStack.end(), tools),
            stacked);
}
}  // namespace
