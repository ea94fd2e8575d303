// The inventory: definitions, the slot row and its scrolling, adding and removing items, the
// slot messages, save and load.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <string>
#include <vector>

#include "app/property_bag.h"
#include "app/saved_layout.h"
#include "panels_test_support.h"
#include "platform/framework/text_graphic.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/transformation_controller.h"

namespace {

class InventoryTest : public PanelsTest {
 protected:
  cObject* Slot(size_t i) { return i < Inv().slots.size() ? Inv().slots[i] : nullptr; }
  // The count graphics' text, or "hidden".
  std::string CountText(size_t slot) {
    cGraphics* count = Slot(slot) ? Slot(slot)->FindGraphics("count") : nullptr;
    if (!count) return "no count";
    if (!count->IsVisible()) return "hidden";
    return count->GetTextGraphic() ? count->GetTextGraphic()->GetText() : "no text";
  }
  void Add(std::initializer_list<const char*> names) {
    for (const char* n : names) Inv().AddItem(n, 1, false);
  }
  std::vector<std::string> HeldNames() {
    std::vector<std::string> out;
    for (const stInventoryItem* item : Inv().items) out.push_back(item->name);
    return out;
  }
};

TEST_F(InventoryTest, ItemsFileThreePassesFirstDefinitionWins) {
  const std::string log = RO50::pfTakeDbgCapture();
  // The second "lamp" is dropped; the first keeps its defaults.
  EXPECT_EQ(Def("lamp").maxCount, 1);
  EXPECT_TRUE(Def("lamp").splitAvailable);
  EXPECT_EQ(Def("lamp").modifyGroup, "modify");
  EXPECT_EQ(Def("steel").modifyGroup, "plus");
  EXPECT_EQ(Inv().FindDefinition("ghost"), nullptr) << "an icon defines no item";
  EXPECT_NE(log.find("item 'lamp' is defined twice"), std::string::npos) << log;
  EXPECT_NE(log.find("icon 'ghost' names no item"), std::string::npos) << log;
  // Icons become sub-items of a defined parent; the video icon counts only beside an icon.
  stInventoryItem& amulet = Def("amulet");
  ASSERT_EQ(amulet.subItems.size(), 2u);
  EXPECT_EQ(amulet.subItems.count(Def("amulet_left").icon), 1u);
  EXPECT_NE(Def("gem").videoIcon, nullptr);
  EXPECT_EQ(Inv().GetVideoIcon(Picture("gem")), Def("gem").videoIcon);
  EXPECT_NE(Def("lamp").videoIcon, nullptr) << "loaded, though the lamp has no icon";
  EXPECT_EQ(Inv().GetVideoIcon(Picture("lamp")), nullptr);
  EXPECT_EQ(Inv().GetDisplayGraphics(Picture("gem")), Def("gem").icon);
  EXPECT_EQ(Inv().GetDisplayGraphics(Picture("lamp")), Picture("lamp"));
  EXPECT_EQ(Inv().FindDisplayGraphics("gem"), Def("gem").icon);
  EXPECT_EQ(Inv().FindDisplayGraphics("ghost"), nullptr);
  RO50::TVec2 offset;
  EXPECT_TRUE(Inv().GetItemOffset(Picture("gem"), offset));
  EXPECT_FLOAT_EQ(offset.x, 5.0f);
  EXPECT_FLOAT_EQ(offset.y, -3.0f);
  EXPECT_FALSE(Inv().GetItemOffset(Picture("lamp"), offset)) << "(0, 0) is no offset";
  // Groups hold pictures.
  const tItemGroup* fire = Inv().FindGroup("fire");
  ASSERT_NE(fire, nullptr);
  EXPECT_EQ(*fire, (tItemGroup{Picture("flint"), Picture("steel")}));
  EXPECT_EQ(Inv().FindGroupOfItem(Picture("steel")), fire);
  EXPECT_EQ(Inv().FindGroupOfItem(Picture("lamp")), nullptr);
}

// Parents that would make AddItem recurse for ever go at load with a debug line; a parent
// that names nothing is reported; the save cannot restore names beginning with "sub".
TEST_F(InventoryTest, ParentLoopsAreBrokenAndOddNamesReported) {
  const std::string log = RO50::pfTakeDbgCapture();
  EXPECT_EQ(Def("loop").parentItem, "") << "its own parent";
  EXPECT_EQ(Def("ring_a").parentItem, "") << "the link that closes the loop goes";
  EXPECT_EQ(Def("ring_b").parentItem, "ring_a");
  EXPECT_NE(log.find("item 'loop': parent_item 'loop' leads back to the item"),
            std::string::npos) << log;
  EXPECT_NE(log.find("item 'stray': parent_item 'nobody' names no item"), std::string::npos);
  EXPECT_NE(log.find("item 'subtle': a saved game does not restore"), std::string::npos);
  for (const char* name : {"loop", "ring_a", "ring_b"}) {
    Inv().AddItem(name, 1, false);
    EXPECT_EQ(Inv().GetItemCount(Picture(name == std::string("ring_b") ? "ring_a" : name)), 1)
        << name;
    Inv().Clear();
  }
}

TEST_F(InventoryTest, CountTextFollowsTheMaximumLeft) {
  struct stCase {
    int maxCount, taken, count;
    const char* want;
  } cases[] = {{5, 1, 2, "2/4"}, {1, 0, 3, "3"}, {1, 0, 1, "hidden"}, {3, 2, 1, "hidden"},
               {3, 2, 2, "2"}};
  for (const stCase& c : cases) {
    Inv().Clear();
    Def("bowl").maxCount = c.maxCount;
    Def("bowl").usedCount = c.taken;
    Inv().AddItem("bowl", c.count, false);
    EXPECT_EQ(CountText(0), c.want) << c.maxCount << " " << c.taken << " " << c.count;
  }
}

TEST_F(InventoryTest, ScrollButtonsFollowTheFirstVisibleSlot) {
  EXPECT_EQ(Inv().visibleSlotCount, 5) << "300 / 60";
  Add({"lamp", "rope", "coin", "weight", "bowl"});
  EXPECT_FALSE(Gui("inv_left")->IsEnabled());
  EXPECT_FALSE(Gui("inv_right")->IsEnabled()) << "5 held, 5 visible";
  Add({"axe", "gem"});
  EXPECT_EQ(Inv().firstVisibleSlot, 2) << "a new item scrolls the row to the end";
  EXPECT_TRUE(Gui("inv_left")->IsEnabled());
  EXPECT_FALSE(Gui("inv_right")->IsEnabled()) << "2 + 5 is not below 7";
  recorder.Clear();
  Inv().ScrollToSlot(Slot(0));
  EXPECT_EQ(Inv().firstVisibleSlot, 0);
  EXPECT_FALSE(Gui("inv_left")->IsEnabled());
  EXPECT_TRUE(Gui("inv_right")->IsEnabled());
  EXPECT_EQ(recorder.Count("inv_left", OnDisabled), 1u);
  EXPECT_EQ(recorder.Count("inv_right", OnEnabled), 1u);
  Inv().ScrollToSlot(Slot(6));
  EXPECT_EQ(Inv().firstVisibleSlot, 2) << "the least scroll that shows slot 6";
  Inv().ScrollToSlot(nullptr);
  Inv().ScrollToSlot(Gui("inv_left"));
  EXPECT_EQ(Inv().firstVisibleSlot, 2);
}

// Slots slide toward their places; a slot coming within the touch distance hears $appear, a
// slot that is no longer wholly inside hears $disappear at once; the largest float lands
// every slot in one call.
TEST_F(InventoryTest, ScrollingSlidesSlotsAndTellsTheEdges) {
  Add({"lamp", "rope", "coin", "weight", "bowl", "axe"});
  Inv().UpdateScroll(FLT_MAX);
  for (size_t i = 0; i < 6; ++i)
    EXPECT_FLOAT_EQ(Slot(i)->GetPosition().x, 40.0f + 60.0f * float(i)) << i;
  EXPECT_EQ(recorder.Messages("slot_0"), "$disappear") << "left the strip";
  EXPECT_FALSE(Slot(0)->IsEnabled());
  recorder.Clear();
  Inv().ScrollToSlot(Slot(0));
  // 800 px/s (c 200 + d 10 x 60) for 1/80 s: slot 5 moves from 340 to 350.
  Inv().UpdateScroll(0.0125f);
  EXPECT_NEAR(Slot(5)->GetPosition().x, 350.0f, 0.01f);
  EXPECT_EQ(recorder.Messages("slot_5"), "$disappear") << "no longer wholly inside";
  EXPECT_EQ(recorder.Messages("slot_0"), "") << "still farther than the touch distance";
  Inv().UpdateScroll(0.06f);  // slot 0: 50 -> 92, within 10 of the strip's left edge
  EXPECT_EQ(recorder.Messages("slot_0"), "$appear");
  EXPECT_TRUE(Slot(0)->IsEnabled());
  EXPECT_EQ(recorder.Messages("slot_5"), "$disappear") << "disabled already: told once";
  Inv().UpdateScroll(FLT_MAX);
  EXPECT_FLOAT_EQ(Slot(0)->GetPosition().x, 100.0f);
  EXPECT_FLOAT_EQ(Slot(5)->GetPosition().x, 400.0f);
  EXPECT_FLOAT_EQ(Slot(0)->GetPosition().y, 700.0f) << "y stays";
}

TEST_F(InventoryTest, PartsCountIntoTheirParentAndLightIcons) {
  Inv().AddItem("amulet_left", 1, false);
  ASSERT_EQ(HeldNames(), (std::vector<std::string>{"amulet"}));
  stInventoryItem& amulet = Def("amulet");
  EXPECT_EQ(amulet.count, 1);
  EXPECT_TRUE(amulet.subItems[Def("amulet_left").icon]);
  EXPECT_FALSE(amulet.subItems[Def("amulet_right").icon]);
  cGraphics* left = Slot(0)->FindGraphics("amulet_left");
  cGraphics* right = Slot(0)->FindGraphics("amulet_right");
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  EXPECT_TRUE(left->IsVisible());
  EXPECT_FALSE(right->IsVisible());
  EXPECT_EQ(Inv().GetItemCount(Picture("amulet_left")), 0) << "the part itself is not held";
  EXPECT_EQ(Inv().FindEntry(Picture("amulet_left")), &amulet) << "found through its parent";
  Inv().AddItem("amulet_right", 1, false);
  EXPECT_EQ(amulet.count, 2);
  EXPECT_TRUE(right->IsVisible());
  EXPECT_EQ(CountText(0), "2/2");
  EXPECT_EQ(Inv().AddItem("nothing", 1, false), nullptr);
}

TEST_F(InventoryTest, RemovingSplitAndWholeItems) {
  // Split: one piece at a time, counted as taken.
  Inv().AddItem("coin", 3, false);
  EXPECT_EQ(Inv().RemoveItem("coin"), Picture("coin"));
  EXPECT_EQ(Def("coin").count, 2);
  EXPECT_EQ(Def("coin").usedCount, 1);
  EXPECT_EQ(CountText(0), "2/2");
  Inv().Clear();
  Inv().AddItem("coin", 2, false);
  Inv().RemoveItem("coin");
  Inv().RemoveItem("coin");
  EXPECT_TRUE(Inv().items.empty());
  EXPECT_TRUE(Inv().slots.empty());
  EXPECT_EQ(Def("coin").usedCount, 2) << "the last piece counts as taken too";
  // Whole: all pieces at once.
  Inv().AddItem("weight", 2, false);
  Inv().RemoveItem("weight");
  EXPECT_EQ(Def("weight").usedCount, 4);
  EXPECT_EQ(Def("weight").count, 0);
  EXPECT_EQ(Inv().RemoveItem("weight"), nullptr) << "no longer held";
}

TEST_F(InventoryTest, RemovingKeepsFirstVisibleAndSlotNames) {
  Add({"lamp", "rope", "coin", "weight", "bowl", "axe", "gem"});
  ASSERT_EQ(Inv().firstVisibleSlot, 2);
  EXPECT_EQ(Slot(1)->GetName(), "slot_1");
  Inv().RemoveItem("lamp");  // the item of slot 0
  EXPECT_EQ(Inv().firstVisibleSlot, 1);
  EXPECT_EQ(Slot(0)->GetName(), "slot_1") << "a slot keeps the name it got first";
  EXPECT_EQ(Inv().GetItemInSlot(Slot(0)), Picture("rope"));
  EXPECT_EQ(Inv().FindSlotObject(Picture("lamp")), Slot(5)) << "unshown: the last slot";
  EXPECT_EQ(Inv().FindSlotObject(Picture("coin")), Slot(1));
  EXPECT_EQ(Inv().FindSlotObject(nullptr), nullptr);
  EXPECT_FALSE(Inv().IsSlotObject(Gui("inv_slots")));
}

// A template name is content: "%s" or a second conversion reach no printf, and a missing
// slot_stride falls back to the slot rectangle's width.
TEST_F(InventoryTest, FaultySlotFileNamesAndStride) {
  RO50::pfTakeDbgCapture();
  Inv().LoadSlotTemplate(GameFixture("slots_faulty.xml"));
  EXPECT_EQ(Inv().slotStride, 50);
  EXPECT_NE(RO50::pfTakeDbgCapture().find("slot_stride 0 is not positive, using 50"),
            std::string::npos);
  Inv().BindPanel(Gui("inventory"));
  EXPECT_EQ(Inv().visibleSlotCount, 6);
  Inv().AddItem("lamp", 1, false);
  EXPECT_EQ(Slot(0)->GetName(), "s0_%n_%d");
}

TEST_F(InventoryTest, SlotMessagesAndRescale) {
  Inv().AddItem("lamp", 1, false);
  cGraphics* lamp = Picture("lamp");
  // Fitted into the 60x60 slot around its centre: 96x64 scales by 60 / 96.
  EXPECT_FLOAT_EQ(lamp->GetScale().x, 0.625f);
  EXPECT_FLOAT_EQ(lamp->GetPivot().x, 48.0f);
  EXPECT_FLOAT_EQ(lamp->GetPosition().x, 30.0f);
  EXPECT_EQ(lamp->GetOwner(), Slot(0));
  struct stCase {
    bool taken, instantly;
    const char* flag;
  } cases[] = {{true, true, "$taken_from_slot_instantly"},
               {true, false, "$taken_from_slot"},
               {false, true, "$put_to_slot_instantly"},
               {false, false, "$put_to_slot"}};
  for (const stCase& c : cases) {
    recorder.Clear();
    lamp->SetScale({2, 2});
    Inv().NotifySlot(lamp, c.taken, c.instantly);
    EXPECT_EQ(recorder.Messages("slot_0"), c.flag);
    EXPECT_FLOAT_EQ(lamp->GetScale().x, 0.625f) << c.flag;
  }
  // A picture with no size is neither fitted nor rescaled.
  Inv().AddItem("bowl", 1, false);
  EXPECT_FLOAT_EQ(Picture("bowl")->GetScale().x, 1.0f);
  EXPECT_FLOAT_EQ(Picture("bowl")->GetPosition().x, 30.0f) << "placed at the centre all the same";
  Picture("bowl")->SetScale({2, 2});
  Inv().NotifySlot(Picture("bowl"), false, false);
  EXPECT_FLOAT_EQ(Picture("bowl")->GetScale().x, 2.0f);
  recorder.Clear();
  Inv().NotifySlot(Picture("axe"), false, false);
  EXPECT_TRUE(recorder.records.empty()) << "not held: no message";
}

// A picture animated by a keyframe controller keeps its animation's shape at the slot's
// scale: the scale keys (percent) are multiplied and the controller applies them at once.
TEST_F(InventoryTest, SlotMessageScalesARunningAnimation) {
  Inv().AddItem("lamp", 1, false);
  cGraphics* lamp = Picture("lamp");
  cTransformationController* anim = cTransformationController::Create();
  anim->AddKey(eChannelScale, 0, 100, 100);
  anim->AddKey(eChannelScale, 1, 200, 200);
  lamp->AttachController(anim, false);
  anim->Update(0.5f);
  ASSERT_FLOAT_EQ(lamp->GetScale().x, 1.5f);
  Inv().NotifySlot(lamp, false, false);
  float x = 0, y = 0, time = 0;
  anim->GetKey(eChannelScale, 1, x, y, time);
  EXPECT_FLOAT_EQ(x, 125.0f);
  EXPECT_FLOAT_EQ(lamp->GetScale().x, 0.9375f) << "150 % x 0.625, applied at once";
  lamp->ReleaseController();
}

TEST_F(InventoryTest, LockedItemsShowTheLock) {
  Add({"chest_box", "lamp"});
  EXPECT_TRUE(Slot(0)->FindGraphics("lock")->IsVisible());
  EXPECT_EQ(Slot(0)->GetGraphicsList().back()->GetName(), "lock") << "drawn on top";
  EXPECT_FALSE(Slot(1)->FindGraphics("lock")->IsVisible());
}

TEST_F(InventoryTest, SaveAndLoadTheHeldItems) {
  Inv().AddItem("coin", 5, false);
  Inv().RemoveItem("coin");
  Inv().RemoveItem("coin");
  Add({"bowl", "axe", "amulet_left", "loop"});
  cPropertyBag bag;
  Inv().SaveState(bag);
  int32_t v = 0;
  ASSERT_TRUE(bag.GetInt("coin", v));
  EXPECT_EQ(v, 131075) << "taken 2 x 65536 + count 3";
  ASSERT_TRUE(bag.GetInt("bowl", v));
  EXPECT_EQ(v, 1);
  bool sub = false;
  EXPECT_TRUE(bag.GetBool("subamulet_left", sub) && sub);
  EXPECT_FALSE(bag.GetBool("subamulet_right", sub));

  Inv().Clear();
  EXPECT_TRUE(Inv().items.empty());
  EXPECT_FALSE(Def("amulet").subItems[Def("amulet_left").icon]);
  EXPECT_EQ(Def("coin").usedCount, 0);
  Inv().LoadState(bag);
  EXPECT_EQ(HeldNames(), (std::vector<std::string>{"coin", "bowl", "axe", "amulet", "loop"}))
      << "the order they were taken in, as the slots showed them";
  EXPECT_EQ(Def("coin").count, 3);
  EXPECT_EQ(Def("coin").usedCount, 2);
  EXPECT_TRUE(Def("amulet").subItems[Def("amulet_left").icon]);
  EXPECT_TRUE(Slot(3)->FindGraphics("amulet_left")->IsVisible()) << "the amulet's slot";
  EXPECT_EQ(Inv().firstVisibleSlot, 0);
  for (size_t i = 0; i < Inv().slots.size(); ++i)
    EXPECT_FLOAT_EQ(Slot(i)->GetPosition().x, 100.0f + 60.0f * float(i)) << "at rest " << i;
  // A file of a tree that saved no order loads in key order; an order naming what the bag
  // does not hold, or twice, adds nothing for it.
  cPropertyBag earlier;
  for (const char* name : {"loop", "bowl", "axe"}) earlier.SetInt(name, 1);
  earlier.SetString("slot_order", "loop ghost loop");
  Inv().Clear();
  Inv().LoadState(earlier);
  EXPECT_EQ(HeldNames(), (std::vector<std::string>{"loop", "axe", "bowl"}));
  // A key that names no item adds nothing; "sub" keys are never items.
  cPropertyBag odd;
  odd.SetInt("nothing", 2);
  odd.SetInt("subtle", 1);
  Inv().Clear();
  Inv().LoadState(odd);
  EXPECT_TRUE(Inv().items.empty());
}

// An order longer than one saved text (511 bytes) is saved whole, in parts of whole names,
// each judged as a text of names by the section's layout; the slots load in the order taken.
TEST_F(InventoryTest, ASlotOrderLongerThanOneTextIsKeptWhole) {
  Inv().LoadItemsFile(KS_FIXTURES "/panels/items_long_names.xml");
  // Taken in an order unlike the keys': the odd ones first, then the even ones backwards,
  // a short name among them.
  std::vector<std::string> taken;
  for (int i : {1, 3, 5, 7, 9, 11, 10, 8, 6, 4, 2, 0}) {
    char name[80];
    std::snprintf(name, sizeof name,
                  "item_%02d_with_a_long_name_so_that_a_dozen_held_fill_two_saved_texts", i);
    ASSERT_NE(Inv().FindDefinition(name), nullptr) << name;
    taken.push_back(name);
  }
  taken.insert(taken.begin() + 5, "lamp");
  for (const std::string& name : taken) Inv().AddItem(name, 1, false);
  ASSERT_EQ(HeldNames(), taken);
  std::string all;
  for (const std::string& name : taken) all += (all.empty() ? "" : " ") + name;
  ASSERT_GE(all.size(), size_t(cPropertyBag::kMaxString)) << "the order outgrows one text";

  cPropertyBag bag;
  Inv().SaveState(bag);
  Inv().Clear();
  Inv().LoadState(bag);
  EXPECT_EQ(HeldNames(), taken) << "the order they were taken in";
  cSavedLayout layout;
  Inv().DescribeSavedState(layout);
  const stSavedVerdict verdict = layout.Judge(bag);
  EXPECT_TRUE(verdict.Whole()) << verdict.fault;
  EXPECT_EQ(verdict.leftOut, std::vector<std::string>{});
  std::string first, second, third;
  EXPECT_TRUE(bag.GetString("slot_order", first));
  EXPECT_TRUE(bag.GetString("slot_order_1", second));
  EXPECT_FALSE(bag.GetString("slot_order_2", third)) << "two texts hold it";
  EXPECT_EQ(first + " " + second, all) << "parted between whole names";
}

TEST_F(InventoryTest, RevealScrollsToTheItemAndReportsTheRestingOffset) {
  Add({"lamp", "rope", "coin", "weight", "bowl", "axe", "gem"});
  Inv().UpdateScroll(FLT_MAX);
  EXPECT_EQ(Inv().RevealItem(Picture("lamp")), Slot(0));
  EXPECT_EQ(Inv().firstVisibleSlot, 0);
  EXPECT_FLOAT_EQ(Inv().GetSlotScrollOffset(Slot(0)).x, 120.0f) << "still at -20, rests at 100";
  EXPECT_EQ(Inv().RevealItem(Picture("gem")), Slot(6)) << "the owner of its icon";
  EXPECT_EQ(Inv().RevealItem(Picture("amulet")), nullptr);
  EXPECT_FLOAT_EQ(Inv().GetSlotScrollOffset(Gui("inv_left")).x, 0.0f);
}

}  // namespace
