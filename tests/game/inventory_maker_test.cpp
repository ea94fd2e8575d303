// The inventory's item groups, the item maker and its save record, the modify indicators.
#include <gtest/gtest.h>

#include "app/property_bag.h"
#include "panels_test_support.h"
#include "scene/graphics.h"
#include "scene/object.h"

namespace {

class MakerTest : public PanelsTest {
 protected:
  cObject* Maker() { return Inv().itemMakerRoot; }
  cObject* Slot(size_t i) { return i < Inv().slots.size() ? Inv().slots[i] : nullptr; }
  bool Shows(size_t slot, const char* graphics) {
    cGraphics* g = Slot(slot) ? Slot(slot)->FindGraphics(graphics) : nullptr;
    return g && g->IsVisible();
  }
};

TEST_F(MakerTest, TheMakerIsBuiltUnderItsContainer) {
  ASSERT_NE(Maker(), nullptr);
  EXPECT_EQ(Maker()->GetName(), "maker");
  EXPECT_EQ(Maker()->GetParent(), Gui("maker_box"));
  EXPECT_FALSE(Maker()->IsVisible());
  // Adding a grouped item puts its group's part of the maker into the save.
  cObject* fire = Maker()->FindChild("fire", true);
  EXPECT_FALSE(fire->IsSavingEnabled());
  Inv().AddItem("lamp", 1, false);
  EXPECT_FALSE(fire->IsSavingEnabled());
  Inv().AddItem("flint", 1, false);
  EXPECT_TRUE(fire->IsSavingEnabled());
}

// The plus indicator M shows on grouped items unless custom mode switches it off; then
// $show_modify_active is not sent either.
TEST_F(MakerTest, PlusIndicatorFollowsCustomMode) {
  struct stCase {
    bool custom, plusOn;
    bool shown;
  } cases[] = {{false, false, true}, {false, true, true}, {true, false, false}, {true, true, true}};
  Inv().AddItem("flint", 1, false);
  Inv().AddItem("lamp", 1, false);
  for (const stCase& c : cases) {
    controller->SetFlag("custom_mode", c.custom);
    controller->customMode.plusIndicator = c.plusOn;
    recorder.Clear();
    Inv().RefreshModifyIndicators();
    const std::string label = std::string(c.custom ? "custom" : "normal") +
                              (c.plusOn ? ", plus on" : ", plus off");
    EXPECT_EQ(Shows(0, "modify"), c.shown) << label;
    EXPECT_EQ(Shows(0, "modify_active"), c.shown) << label;
    EXPECT_FALSE(Shows(1, "modify")) << "no group: " << label;
    EXPECT_EQ(recorder.Messages("slot_0"), "$hide_modify_active") << label;
    recorder.Clear();
    Inv().ShowModifyActive(Slot(0));
    Inv().HideModifyActive(Slot(0));
    EXPECT_EQ(recorder.Messages("slot_0"),
              c.shown ? "$show_modify_active $hide_modify_active" : "$hide_modify_active")
        << label;
  }
  // A new slot in suppressed mode hides its indicator at once; the indicators draw above
  // the picture, the modify ones last.
  controller->customMode.plusIndicator = false;
  Inv().Clear();
  recorder.Clear();
  Inv().AddItem("flint", 1, false);
  EXPECT_FALSE(Shows(0, "modify"));
  EXPECT_EQ(recorder.Messages("slot_%d"), "$hide_modify_active") << "named after the message";
  std::vector<std::string> order;
  for (cGraphics* g : Slot(0)->GetGraphicsList()) order.push_back(g->GetName());
  EXPECT_EQ(order, (std::vector<std::string>{"flint", "count", "lock", "modify",
                                             "modify_active_add", "modify_active"}));
}

TEST_F(MakerTest, GroupQueriesAndFlags) {
  const tItemGroup& fire = *Inv().FindGroup("fire");
  EXPECT_FALSE(Inv().IsAnyGroupItemHeld(tItemGroup(), true)) << "empty group";
  EXPECT_FALSE(Inv().IsAnyGroupItemHeld(fire, true)) << "none held";
  Inv().AddItem("lamp", 1, false);
  Inv().AddItem("steel", 1, false);
  EXPECT_TRUE(Inv().IsAnyGroupItemHeld(fire, true));
  std::vector<cObject*> slots;
  Inv().CollectGroupSlots(fire, slots);
  EXPECT_EQ(slots, (std::vector<cObject*>{Slot(1)}));
  // Opening sets the held items' flags and shows the modal maker.
  Inv().OpenItemMaker(&fire);
  EXPECT_TRUE(controller->GetFlag("$steel"));
  EXPECT_FALSE(controller->GetFlag("$flint"));
  EXPECT_TRUE(Maker()->IsVisible());
  ASSERT_FALSE(controller->sceneHost.modalStack.empty());
  EXPECT_EQ(controller->sceneHost.modalStack.back(), Maker());
  // The flags are never cleared by the inventory.
  Inv().RemoveItem("steel");
  Inv().SetHeldItemFlags(fire);
  EXPECT_TRUE(controller->GetFlag("$steel"));
}

TEST_F(MakerTest, SavingWithTheMakerOpenKeepsItOpen) {
  Inv().AddItem("flint", 1, false);
  Inv().OpenItemMaker(nullptr);
  recorder.Clear();
  cPropertyBag bag;
  Inv().SaveMakerState(bag);
  bool visible = false;
  ASSERT_TRUE(bag.GetBool("visible", visible));
  EXPECT_TRUE(visible);
  EXPECT_TRUE(Maker()->IsVisible());
  EXPECT_EQ(controller->sceneHost.modalStack.back(), Maker()) << "pushed again";
  EXPECT_EQ(recorder.Count("maker", OnHide), 1u) << "saved closed";
  EXPECT_EQ(recorder.Count("maker", OnShow), 1u);
  // A new game rebuilds the maker from the settings: closed, its parts out of the save.
  // The old maker is marked by name: a new record may take the old one's address.
  const std::string name = Maker()->GetName();
  Maker()->SetName("maker_of_the_old_game");
  Inv().Clear();
  ASSERT_NE(Maker(), nullptr);
  EXPECT_EQ(Maker()->GetName(), name) << "built again";
  EXPECT_EQ(Maker()->GetParent(), Gui("maker_box"));
  EXPECT_FALSE(Maker()->IsVisible());
  EXPECT_TRUE(controller->sceneHost.modalStack.empty());
  EXPECT_FALSE(Maker()->FindChild("fire", true)->IsSavingEnabled());
  // Loading the record opens it again.
  Inv().LoadMakerState(bag);
  EXPECT_TRUE(Maker()->IsVisible());
}

}  // namespace
