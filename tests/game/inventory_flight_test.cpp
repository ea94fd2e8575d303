// Items flying into the slot row while the row changes under them.
#include <gtest/gtest.h>

#include "panels_test_support.h"
#include "scene/animator.h"
#include "scene/graphics.h"
#include "scene/object.h"

namespace {

class FlightTest : public PanelsTest {
 protected:
  void SetUp() override {
    PanelsTest::SetUp();
    for (const char* n : {"lamp", "rope", "coin", "weight", "bowl"}) Inv().AddItem(n, 1, false);
  }
  void TearDown() override {
    controller->itemFlights.clear();
    PanelsTest::TearDown();
  }
  // Where the running flight of the bowl ends.
  RO50::TVec2 PathEnd() {
    EXPECT_EQ(controller->itemFlights.size(), 1u);
    if (controller->itemFlights.empty()) return {-1, -1};
    return controller->itemFlights[0].animator->GetPositionPath().back();
  }
};

// The bowl (no picture size: centred by (30, 30) in its 60x60 slot) flies to the last slot;
// the row changes before it lands, and the flight follows the slot's resting place, not the
// place the sliding slot is at.
TEST_F(FlightTest, AFlightEndsWhereItsSlotWillRest) {
  const RO50::TVec2 start{500, 100};
  controller->FlyItemToInventory(Picture("bowl"), &start, nullptr, nullptr);
  EXPECT_FLOAT_EQ(PathEnd().x, 100 + 4 * 60 + 30);
  EXPECT_FLOAT_EQ(PathEnd().y, 700 + 30);
  Inv().RemoveItem("lamp");  // the bowl's slot is now the fourth, still at 340
  ASSERT_FLOAT_EQ(Inv().slots[3]->GetPosition().x, 340.0f);
  EXPECT_FLOAT_EQ(PathEnd().x, 100 + 3 * 60 + 30);
  EXPECT_EQ(controller->itemFlights[0].target, Inv().slots[3]);
  // Two more items scroll the row by one: the fourth slot will rest one stride to the left.
  Inv().AddItem("axe", 1, false);
  Inv().AddItem("gem", 1, false);
  ASSERT_EQ(Inv().firstVisibleSlot, 1);
  EXPECT_FLOAT_EQ(PathEnd().x, 100 + 2 * 60 + 30);
  const auto& path = controller->itemFlights[0].animator->GetPositionPath();
  EXPECT_FLOAT_EQ(path[2].x, 100 + 2 * 60);
  EXPECT_FLOAT_EQ(path[2].y, 700 - 600);
  EXPECT_FLOAT_EQ(path[0].x, 500) << "the start stays";
  for (int i = 0; i < 100 && !controller->itemFlights.empty(); ++i) {
    Inv().UpdateScroll(0.05f);
    controller->UpdateItemFlights(0.05f);
  }
  EXPECT_TRUE(controller->itemFlights.empty()) << "it lands";
}

// While items fly, an auto-hiding panel is held open as if the pointer were in it (entered,
// and disabled, so its own tracking rests); a panel that tracks the pointer by itself then
// hears no leave in the frame the last flight lands. Without the flag its own tracking and
// the landing both tell it the pointer is outside.
TEST_F(FlightTest, AnAutoHidingPanelHeldOpenHearsNoLeaveAtTheLanding) {
  struct stCase {
    bool canHide;
    size_t leavesAtLanding;
  } cases[] = {{true, 0}, {false, 2}};
  controller->droppedEffectFile = KS_FIXTURES "/scene/animator_flight.xml";
  for (const stCase& c : cases) {
    controller->SetFlag("$gui_panel_can_hide", c.canHide);
    controller->FlyItemToInventory(Picture("bowl"), nullptr, nullptr, nullptr);
    size_t frames = 0;
    while (frames < 200 && !controller->itemFlights.empty()) {
      recorder.Clear();
      controller->UpdateGui(0.05f);
      ++frames;
    }
    ASSERT_TRUE(controller->itemFlights.empty());
    EXPECT_GT(frames, 2u) << "the flight takes its time";
    EXPECT_EQ(recorder.Count("panel", OnMouseLeave), c.leavesAtLanding) << c.canHide;
    EXPECT_TRUE(controller->inventoryPanel->IsEnabled()) << "enabled again";
  }
}

}  // namespace
