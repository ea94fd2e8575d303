// The demo's close-ups (the windows of a room, each with its close button) are windows as every
// other: a click outside one closes it as its close button does, and the room behind never
// hears it; opening one sends what the pointer holds home first. And no click a player makes
// after a pop-up is lost to the flight of its item. Played by clicks on the null back-end.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/application.h"
#include "app/input_manager.h"
#include "demo_player.h"
#include "game/inventory.h"
#include "game/tutorial.h"
#include "scene/graphics.h"
#include "scene/object.h"

namespace {

class CloseUpsTest : public DemoPlayerTest {
 public:
  // Play, as a player comes in (the inventory bar shows from then on).
  static void SetUpTestSuite() {
    BeginSuite("ks_closeups");
    Enter("main_menu");
    Click(kMainMenuPlay);
    Settle();
    gTutorial.Reset();
  }
  static void TearDownTestSuite() { EndSuite(); }
  void SetUp() override { gTutorial.Reset(); }

  // The room entered, a first visit's notes gone.
  void Visit(const char* room) {
    if (Room() != room) Enter(room);
    ASSERT_EQ(Room(), room);
    Frames(120);
  }
  // Opens the close-up by a click on its opener; true once it is the window on top, shown
  // whole.
  bool Open(const char* opener, const char* window) {
    cObject* o = Find(opener);
    if (!o) return false;
    Click(Centre(*o));
    cObject* w = Find(window);
    return w && WaitFor([&] { return TopWindow() == window && !w->GetController(); });
  }
  // What the pointer holds: the cursor object, else the selected item; "" for none.
  std::string Held() const {
    if (cObject* o = controller->sceneHost.GetCursorObject()) return o->GetName();
    if (controller->selectedItem) return controller->selectedItem->GetName();
    return "";
  }
};

// A close-up, what opens it, and a point outside it on the room's way out (a click the room
// heard there would leave it).
struct stCloseUp {
  const char* room;
  const char* opener;
  const char* window;
  stPoint outside;
};
const stCloseUp kCloseUps[] = {
    {"hall", "radio", "closeup_radio", {75, 280}},
    {"hall", "lockbox", "closeup_lockbox", {75, 280}},
    {"study", "nameplate", "closeup_nameplate", {915, 380}},
    {"study", "lock", "closeup_lock", {915, 380}},
    {"garden", "chest", "closeup_chest", {45, 400}},
    {"garden", "board", "closeup_board", {45, 400}},
};

TEST_F(CloseUpsTest, AClickOutsideACloseUpClosesItAndTheRoomDoesNotHearIt) {
  for (const stCloseUp& c : kCloseUps) {
    SCOPED_TRACE(std::string(c.room) + ": " + c.window);
    Visit(c.room);
    ASSERT_TRUE(Open(c.opener, c.window)) << "opens; on top: '" << TopWindow() << "'";
    const cGameState* state = gApplication->currentState;
    Click(c.outside);
    EXPECT_TRUE(WaitFor([&] { return !Find(c.window)->IsVisible() && TopWindow().empty(); }))
        << "closed; on top: '" << TopWindow() << "'";
    EXPECT_FALSE(controller->IsSwitching()) << "the room's way out under the click was not taken";
    EXPECT_EQ(Room(), c.room);
    // The lockbox's puzzle, which its close-up runs, ends with it as its close button ends it.
    if (std::string(c.window) == "closeup_lockbox") {
      EXPECT_NE(gApplication->currentState, state) << "the close-up's puzzle has ended";
    }
    Frames(30);
    // Opened again, it answers as before.
    ASSERT_TRUE(Open(c.opener, c.window)) << "opens again";
    ASSERT_TRUE(controller->CloseTopWindow("the test"));
    WaitFor([&] { return TopWindow().empty(); });
  }
}

// Whatever the pointer holds (a thing of the room, an item of the bar) is home as the
// close-up opens over it.
TEST_F(CloseUpsTest, OpeningACloseUpSendsTheHeldThingHomeFirst) {
  struct stCase {
    const char* room;
    const char* held;
    std::function<void(CloseUpsTest&)> take;
    const char* opener;
    const char* window;
  };
  const stCase kCases[] = {
      {"hall", "inv_key", [](CloseUpsTest& t) { t.Click({210, 610}); }, "radio", "closeup_radio"},
      {"garden", "inv_coin",
       [](CloseUpsTest& t) {
         cInventory& inventory = t.controller->inventory;
         cGraphics* coin = inventory.FindItemGraphics("inv_coin");
         if (!coin) coin = inventory.AddItem("inv_coin", 1, false);
         cObject* slot = coin ? inventory.FindSlotObject(coin) : nullptr;
         ASSERT_NE(slot, nullptr) << "the coin's slot";
         t.Frames(60);
         t.Click(t.Centre(*slot));
       },
       "chest", "closeup_chest"},
  };
  for (const stCase& c : kCases) {
    SCOPED_TRACE(std::string(c.room) + ": " + c.held + " held, " + c.window + " opened");
    Visit(c.room);
    c.take(*this);
    ASSERT_EQ(Held(), c.held) << "held";
    ASSERT_TRUE(Open(c.opener, c.window)) << "opens; on top: '" << TopWindow() << "'";
    EXPECT_EQ(Held(), "") << "home as the close-up opened";
    ASSERT_TRUE(controller->CloseTopWindow("the test"));
    WaitFor([&] { return TopWindow().empty(); });
    Frames(120);
    EXPECT_EQ(Held(), "") << "still home once the close-up has gone";
  }
}

// The coin's pop-up closed by a click, the next click (on the Tasks button) is taken while the
// coin flies to the bar: the board opens.
TEST_F(CloseUpsTest, TheClickAfterAPopUpIsTakenWhileItsItemFlies) {
  Visit("garden");
  cObject* coin = Find("coin");
  ASSERT_NE(coin, nullptr);
  ASSERT_TRUE(coin->IsVisible()) << "the coin still lies in the grass";
  Click({700, 670});
  ASSERT_TRUE(WaitFor([&] { return TopWindow() == "add_to_inventory"; })) << "the pop-up";
  Frames(30);
  Click({60, 60});
  ASSERT_TRUE(WaitFor([&] { return TopWindow().empty() && !controller->itemFlights.empty(); }, 10))
      << "the pop-up closes, the coin flies to the bar";
  ASSERT_FALSE(controller->IsInputAllowed()) << "the flight holds the input";
  cObject* tasks = controller->GetMainGuiRoot()->FindChild("btn_tasks", true);
  ASSERT_NE(tasks, nullptr);
  Click(Centre(*tasks));
  EXPECT_TRUE(WaitFor([&] { return TopWindow() == "tasks_board"; }, 10))
      << "the click was taken; on top: '" << TopWindow() << "'";
  EXPECT_TRUE(controller->itemFlights.empty()) << "the coin has landed";
  EXPECT_TRUE(controller->IsInputAllowed());
  controller->CloseTopWindow("the test");
  WaitFor([&] { return TopWindow().empty(); });
}

}  // namespace
