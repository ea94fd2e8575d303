// The notify pop-ups: their queue, how they close, the input lock around an item's flight,
// and where the item is drawn.
#include <gtest/gtest.h>

#include "panels_test_support.h"
#include "platform/framework/debug.h"
#include "platform/framework/null_renderer.h"
#include "scene/animator.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/transformation_controller.h"

namespace {

class NotifyTest : public PanelsTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Make("../panels/notify_settings.xml");
    SetEventScript(&recorder);
    controller->Init();
    for (const char* n : {"lamp", "rope"}) Inv().AddItem(n, 1, false);
    // Flights that take their time.
    controller->droppedEffectFile = KS_FIXTURES "/scene/animator_flight.xml";
    root = TreeOf("<object name='garden'><event type='OnNotifyMessageClose'/></object>");
    plainRoot = TreeOf("<object name='hall'/>");
  }
  void TearDown() override {
    controller->itemFlights.clear();
    controller->sceneHost.locationRoot = nullptr;
    PanelsTest::TearDown();
  }
  cNotifyMessages& Notify() { return *controller->notifyMessages; }
  cObject* Popup(int i) { return Notify().popups[size_t(i)]; }
  // The id the popup's "message" graphics was last given.
  std::string Message(int i) { return FindGraphicsInTree(Popup(i), "message")->GetText(); }
  // What the controller's AddToInventory does for an item with a notify message.
  void Announce(const char* item, const char* text) {
    Notify().Show(Picture(item), text, false, 0);
    controller->notifyPopupPending = true;
  }
  // One frame of the pop-ups with the first button in that state.
  void Frame(int button) {
    SetButton(cInputManager::kLeft, button);
    controller->UpdateGui(0.05f);
  }
  void Click() {
    Frame(cInputManager::kReleased);
    Frame(cInputManager::kUp);
  }
  // Frames until every item has landed.
  void LandAll() {
    for (int i = 0; i < 200 && !controller->itemFlights.empty(); ++i) Frame(cInputManager::kUp);
    ASSERT_TRUE(controller->itemFlights.empty());
  }

  std::unique_ptr<cObject> root, plainRoot;
};

TEST_F(NotifyTest, TwoMessagesInARowShowOneAfterTheOther) {
  Announce("lamp", "got_lamp");
  Announce("rope", "got_rope");
  EXPECT_TRUE(Popup(0)->IsVisible());
  EXPECT_EQ(Message(0), "got_lamp");
  EXPECT_EQ(Notify().queue.size(), 2u);
  EXPECT_EQ(recorder.Count("add_to_inventory", OnShow), 1u);
  // The release hides the pop-up; the next frame sends the lamp off and shows the rope.
  Frame(cInputManager::kReleased);
  EXPECT_FALSE(Popup(0)->IsVisible());
  EXPECT_TRUE(controller->itemFlights.empty());
  Frame(cInputManager::kUp);
  ASSERT_EQ(controller->itemFlights.size(), 1u);
  EXPECT_EQ(controller->itemFlights[0].animator->GetCarriedGraphics(), Picture("lamp"));
  EXPECT_TRUE(Popup(0)->IsVisible());
  EXPECT_EQ(Message(0), "got_rope");
  EXPECT_EQ(Notify().currentItem, Picture("rope"));
  Click();
  EXPECT_FALSE(Popup(0)->IsVisible());
  EXPECT_FALSE(Notify().HasCurrentMessage()) << "the queue is through";
  EXPECT_TRUE(Notify().queue.empty());
}

// The script's way in: the picked item is hidden while the pop-up shows it, and seen again
// once it flies into its slot.
TEST_F(NotifyTest, APickedItemIsSeenAgainWhenItFlies) {
  auto chest = TreeOf("<object name='chest'><event type='OnMouseClick'><action "
                      "type='AddToInventory' item='bowl' notify_message='got_bowl'/></event>"
                      "</object>");
  chest->OnEvent(OnMouseClick, false);
  ASSERT_NE(Picture("bowl"), nullptr);
  EXPECT_TRUE(Popup(0)->IsVisible());
  EXPECT_FALSE(Picture("bowl")->IsVisible()) << "shown by the pop-up only";
  EXPECT_TRUE(controller->notifyPopupPending);
  Click();
  ASSERT_EQ(controller->itemFlights.size(), 1u);
  EXPECT_TRUE(Picture("bowl")->IsVisible());
  LandAll();
  EXPECT_FALSE(controller->notifyPopupPending);
}

TEST_F(NotifyTest, TheCurrentMessageIsNotQueuedAgain) {
  Announce("lamp", "got_lamp");
  Announce("lamp", "got_lamp");
  EXPECT_EQ(Notify().queue.size(), 1u);
  // The same picture with another text is another message.
  Announce("lamp", "got_lamp_again");
  EXPECT_EQ(Notify().queue.size(), 2u);
  EXPECT_EQ(Message(0), "got_lamp");
}

// An empty message (popup 0 without an item, popup 1 without a text) is not queued: it drops
// the front, and the next message becomes the current one.
TEST_F(NotifyTest, AnEmptyMessageDropsTheFront) {
  struct stCase {
    int popup;
    const char* first;
    const char* second;
  } cases[] = {{0, "got_lamp", "got_rope"}, {1, "goal_a", "goal_b"}};
  for (const stCase& c : cases) {
    Notify().ClearQueue();
    Notify().Show(c.popup == 0 ? Picture("lamp") : nullptr, c.first, false, c.popup);
    Notify().Show(c.popup == 0 ? Picture("rope") : nullptr, c.second, false, c.popup);
    ASSERT_EQ(Notify().queue.size(), 2u) << c.popup;
    Notify().Show(nullptr, c.popup == 0 ? "some_text" : "", false, c.popup);
    ASSERT_EQ(Notify().queue.size(), 1u) << c.popup;
    EXPECT_EQ(Notify().queue[0].text, c.second) << c.popup;
    EXPECT_EQ(Notify().currentText, c.second) << c.popup;
    EXPECT_EQ(Message(c.popup), c.second) << c.popup;
    Notify().Hide(false);
  }
}

// A pop-up that is still animating is left as it is: the message is queued and shows once
// the animation is over and the pop-up is shown again.
TEST_F(NotifyTest, AnAnimatingPopupIsLeftAlone) {
  Popup(0)->AnimateChannel(eChannelPosition, 1.0f, true, false, false, {0, 10});
  ASSERT_NE(Popup(0)->GetController(), nullptr);
  EXPECT_TRUE(Notify().Show(Picture("lamp"), "got_lamp", false, 0));
  EXPECT_FALSE(Popup(0)->IsVisible());
  EXPECT_EQ(Notify().queue.size(), 1u);
  EXPECT_TRUE(Notify().IsShowing()) << "it animates";
  Popup(0)->ReleaseController();
  EXPECT_FALSE(Notify().IsShowing());
  Notify().ShowCurrentAgain();
  EXPECT_TRUE(Popup(0)->IsVisible());
  Notify().Hide(true);
}

TEST_F(NotifyTest, WithoutPopupShowFails) {
  cNotifyMessages goalsOnly(Popup(1), 1);
  EXPECT_FALSE(goalsOnly.Show(Picture("lamp"), "got_lamp", false, 0));
  EXPECT_EQ(GetNotifyMessageObject(goalsOnly), nullptr);
  EXPECT_FALSE(goalsOnly.IsShowing());
  cNotifyMessages goals(Popup(1), 1);
  EXPECT_TRUE(goals.Show(nullptr, "goal_a", false, 1));
  EXPECT_TRUE(goals.IsShowing());
  goals.Hide(false);
}

// A message for a pop-up that does not exist can never be closed: it must not hold back the
// messages after it, whether it comes first or while another one shows.
TEST_F(NotifyTest, AMessageWithoutItsPopupDoesNotBlockTheQueue) {
  struct stCase {
    const char* name;
    int missing;       // the index without a pop-up
    bool busyFirst;    // a goal message shows when the lost one comes
  };
  const stCase cases[] = {{"lost first, goal popup only", 0, false},
                          {"lost while a goal shows", 0, true},
                          {"index past the list", 7, true}};
  for (const stCase& c : cases) {
    cNotifyMessages goalsOnly(Popup(1), 1);
    if (c.busyFirst) {
      ASSERT_TRUE(goalsOnly.Show(nullptr, "goal_a", false, 1)) << c.name;
    }
    goalsOnly.Show(Picture("lamp"), "got_lamp", false, c.missing);
    goalsOnly.Show(nullptr, "goal_b", false, 1);
    if (c.busyFirst) {
      EXPECT_EQ(FindGraphicsInTree(Popup(1), "message")->GetText(), "goal_a") << c.name;
      goalsOnly.Hide(true);  // the goal closed: the next one in turn
    }
    EXPECT_EQ(goalsOnly.currentText, "goal_b") << c.name;
    EXPECT_TRUE(goalsOnly.IsShowing()) << c.name;
    EXPECT_EQ(FindGraphicsInTree(Popup(1), "message")->GetText(), "goal_b") << c.name;
    goalsOnly.Hide(true);
    EXPECT_TRUE(goalsOnly.queue.empty()) << c.name;
    EXPECT_FALSE(goalsOnly.HasCurrentMessage()) << c.name;
  }
}

// A pop-up with "ok_btn" waits for its button; one without closes on the release.
TEST_F(NotifyTest, OnlyAPopupWithoutOkButtonClosesOnARelease) {
  struct stCase {
    int popup;
    bool closes;
  } cases[] = {{0, true}, {1, false}};
  for (const stCase& c : cases) {
    Notify().Show(c.popup == 0 ? Picture("lamp") : nullptr, "msg", false, c.popup);
    EXPECT_EQ(Notify().hasOkButton, !c.closes);
    Frame(cInputManager::kPressed);
    EXPECT_TRUE(Popup(c.popup)->IsVisible()) << "a press does not close it";
    Frame(cInputManager::kReleased);
    EXPECT_EQ(Popup(c.popup)->IsVisible(), !c.closes) << c.popup;
    Notify().Hide(true);
    Frame(cInputManager::kUp);
  }
}

// A pop-up that waits for a click says so: its "go_on" sign shows while it waits, and a pop-up
// closed by its OK button hides it. A waiting pop-up without a sign is a content fault: one
// debug line, however often it shows.
TEST_F(NotifyTest, APopupThatWaitsForAClickShowsItsSign) {
  struct stCase {
    int popup;
    bool sign;
  } cases[] = {{0, true}, {1, false}};
  for (const stCase& c : cases) {
    cGraphics* sign = FindGraphicsInTree(Popup(c.popup), "go_on");
    ASSERT_NE(sign, nullptr) << c.popup;
    sign->SetVisible(!c.sign, 0);
    Notify().Show(c.popup == 0 ? Picture("lamp") : nullptr, "msg", false, c.popup);
    ASSERT_TRUE(Popup(c.popup)->IsVisible()) << c.popup;
    EXPECT_EQ(sign->IsVisible(), c.sign) << c.popup;
    Notify().Hide(true);
    Frame(cInputManager::kUp);
  }
  std::unique_ptr<cGraphics> sign(FindGraphicsInTree(Popup(0), "go_on"));
  Popup(0)->RemoveGraphics(sign.get());
  RO50::pfTakeDbgCapture();
  for (const char* item : {"lamp", "rope"}) {
    Notify().Show(Picture(item), "msg", false, 0);
    Notify().Hide(true);
    Frame(cInputManager::kUp);
  }
  const std::string lines = RO50::pfTakeDbgCapture();
  EXPECT_EQ(lines, "gui: pop-up 'add_to_inventory' closes on a click but has no 'go_on' sign "
                   "to say so\n");
}

// The OK button's pop-up gives a locked input back, so that the button can be pressed.
TEST_F(NotifyTest, AnOkButtonReleasesTheInputLock) {
  controller->AllowInput(false, true, 5);
  controller->ShowNotifyMessage("goal_a");
  EXPECT_TRUE(Popup(1)->IsVisible());
  EXPECT_TRUE(controller->IsInputAllowed());
  EXPECT_FLOAT_EQ(controller->autoUnlockTime, 0);
  // The pop-up closes through its button's script; the next frame ends the pending mark.
  EXPECT_TRUE(controller->notifyPopupPending);
  Notify().Hide(false);
  Frame(cInputManager::kUp);
  EXPECT_FALSE(controller->notifyPopupPending);
}

TEST_F(NotifyTest, TheItemNameShowsOnlyWhenAsked) {
  cGraphics* name = FindGraphicsInTree(Popup(0), "item_name");
  Notify().Show(Picture("lamp"), "got_lamp", true, 0);
  EXPECT_TRUE(name->IsVisible());
  EXPECT_EQ(name->GetText(), "lamp");
  Notify().Hide(true);
  Notify().Show(Picture("rope"), "got_rope", false, 0);
  EXPECT_FALSE(name->IsVisible());
  EXPECT_EQ(name->GetText(), "");
}

// Input is locked from the start of the flight to its landing when the location root
// handles OnNotifyMessageClose, which then hears it once; a root without that handler
// leaves the input alone.
TEST_F(NotifyTest, TheFlightLocksInputOnlyForARootThatHearsTheClose) {
  struct stCase {
    bool handler;
  } cases[] = {{true}, {false}};
  for (const stCase& c : cases) {
    controller->sceneHost.locationRoot = c.handler ? root.get() : plainRoot.get();
    recorder.Clear();
    Announce("lamp", "got_lamp");
    Click();
    ASSERT_EQ(controller->itemFlights.size(), 1u);
    EXPECT_EQ(controller->IsInputAllowed(), !c.handler) << c.handler;
    LandAll();
    EXPECT_TRUE(controller->IsInputAllowed()) << c.handler;
    EXPECT_FALSE(controller->notifyPopupPending);
    EXPECT_EQ(recorder.Count("garden", OnNotifyMessageClose), c.handler ? 1u : 0u);
  }
}

// The location changes while the item flies: the switch closes the message, which fires
// nothing on the new root and gives the input back.
TEST_F(NotifyTest, ALocationSwitchDuringTheFlightGivesInputBack) {
  controller->sceneHost.locationRoot = root.get();
  Announce("lamp", "got_lamp");
  Click();
  ASSERT_FALSE(controller->IsInputAllowed());
  auto next = TreeOf("<object name='study'><event type='OnNotifyMessageClose'/></object>");
  controller->sceneHost.locationRoot = next.get();
  ASSERT_FALSE(Notify().currentItem) << "no item to show again: the switch closes";
  controller->notifyPopupPending = false;
  Notify().Close();
  EXPECT_TRUE(controller->IsInputAllowed());
  LandAll();
  EXPECT_EQ(recorder.Count("study", OnNotifyMessageClose), 0u);
  EXPECT_EQ(recorder.Count("garden", OnNotifyMessageClose), 0u);
  EXPECT_TRUE(controller->IsInputAllowed());
  controller->sceneHost.locationRoot = nullptr;
}

// Two items announced in a row end with the input allowed, whether the first lands while the
// second pop-up shows or only after the second was clicked away too.
TEST_F(NotifyTest, TwoItemPopupsInARowEndWithInputAllowed) {
  struct stCase {
    bool fast;  // the second pop-up is closed before the first item lands
  } cases[] = {{true}, {false}};
  for (const stCase& c : cases) {
    controller->sceneHost.locationRoot = root.get();
    recorder.Clear();
    Announce("lamp", "got_lamp");
    Announce("rope", "got_rope");
    Click();
    ASSERT_EQ(controller->itemFlights.size(), 1u);
    if (!c.fast) {
      LandAll();
      EXPECT_TRUE(Popup(0)->IsVisible()) << "the rope is still announced";
    }
    Click();
    EXPECT_FALSE(controller->IsInputAllowed()) << c.fast;
    LandAll();
    EXPECT_TRUE(controller->IsInputAllowed()) << c.fast;
    EXPECT_EQ(recorder.Count("garden", OnNotifyMessageClose), 1u) << c.fast;
    EXPECT_FALSE(Notify().closePending);
  }
}

// No lock outlives what set it: an item's pop-up that waited behind a goal's, one with a
// goal's pop-up behind it (the item landing while the goal shows), or one closed while a
// script's timed lock held the input: each ends with the input back once the item has landed
// and the goal is closed (and the timed lock ends on its own time).
TEST_F(NotifyTest, TheFlightsLockEndsWithItsLanding) {
  enum enGoal { kNoGoal, kGoalBefore, kGoalAfter };
  struct stCase {
    const char* name;
    enGoal goal;
    float scriptLock;  // > 0: a script locks input for this long as the pop-up closes
  } cases[] = {{"item after a goal", kGoalBefore, 0},
               {"goal after the item", kGoalAfter, 0},
               {"item closed under a timed lock", kNoGoal, 0.5f},
               {"goal first, timed lock", kGoalBefore, 0.5f}};
  for (const stCase& c : cases) {
    controller->sceneHost.locationRoot = root.get();
    controller->AllowInput(true, true, 0);
    recorder.Clear();
    if (c.goal == kGoalBefore) {
      controller->ShowNotifyMessage("goal_a");
      ASSERT_TRUE(Popup(1)->IsVisible()) << c.name;
    }
    Announce("lamp", "got_lamp");
    if (c.goal == kGoalAfter) controller->ShowNotifyMessage("goal_a");
    if (c.goal == kGoalBefore) {
      EXPECT_FALSE(Popup(0)->IsVisible()) << c.name << ": waits for the goal";
      Notify().Hide(false);  // the goal's OK
      Frame(cInputManager::kUp);
      ASSERT_TRUE(Popup(0)->IsVisible()) << c.name << ": the item's turn";
    }
    Frame(cInputManager::kReleased);
    ASSERT_FALSE(Popup(0)->IsVisible()) << c.name;
    if (c.scriptLock > 0) controller->AllowInput(false, true, c.scriptLock);
    Frame(cInputManager::kUp);
    ASSERT_EQ(controller->itemFlights.size(), 1u) << c.name;
    // (A goal's pop-up that shows next gives the input back at once, for its OK button.)
    if (c.goal != kGoalAfter) {
      EXPECT_FALSE(controller->IsInputAllowed()) << c.name << ": no clicks while it flies";
    }
    // Frames of the whole controller, the timed unlock included, until long after the landing.
    auto frames = [&] {
      for (int i = 0; i < 100; ++i) {
        controller->Update(0.05f);
        Frame(cInputManager::kUp);
      }
    };
    frames();
    EXPECT_TRUE(controller->itemFlights.empty()) << c.name;
    if (c.goal == kGoalAfter) {
      ASSERT_TRUE(Popup(1)->IsVisible()) << c.name << ": the goal shows as the item lands";
      Notify().Hide(false);  // the goal's OK
      frames();
    }
    EXPECT_TRUE(controller->IsInputAllowed()) << c.name << ": a lock outlived the flight";
    EXPECT_EQ(recorder.Count("garden", OnNotifyMessageClose), 1u) << c.name;
    EXPECT_FALSE(Notify().closePending) << c.name;
    EXPECT_FALSE(controller->notifyPopupPending) << c.name;
  }
}

// An area of all zeros centres the item on the pop-up's first graphics, 45 above its top; a
// set area fits the item in it, scaled down only when it does not fit.
TEST_F(NotifyTest, LayoutItemPlacesTheItemOnThePopup) {
  auto items = TreeOf(
      "<object name='items'>"
      "<graphics name='square' source='../tests/fixtures/widgets/mesh_200x100.png'>"
      "<source_rect x='0' y='0' w='40' h='40'/></graphics>"
      "<graphics name='wide' source='../tests/fixtures/widgets/mesh_200x100.png'>"
      "<source_rect x='0' y='0' w='240' h='40'/></graphics></object>");
  items->LoadResources();
  struct stCase {
    const char* item;
    RO50::TRect area;
    float x, y, scale;
  } cases[] = {
      {"square", {0, 0, 0, 0}, 80, -15, 1},
      {"wide", {0, 0, 0, 0}, -20, -15, 1},
      {"square", {300, 200, 400, 300}, 330, 230, 1},
      {"wide", {300, 200, 420, 300}, 300, 240, 0.5f},
  };
  for (const stCase& c : cases) {
    Popup(0)->SetArea(c.area, false);
    Notify().ClearQueue();
    Notify().Show(items->FindGraphics(c.item), "msg", false, 0);
    RO50::NullRenderer::ClearDraws();
    Notify().LayoutItem();
    EXPECT_FLOAT_EQ(Notify().itemPosition.x, c.x) << c.item;
    EXPECT_FLOAT_EQ(Notify().itemPosition.y, c.y) << c.item;
    EXPECT_FLOAT_EQ(Notify().itemScale.x, c.scale) << c.item;
    ASSERT_EQ(RO50::NullRenderer::Draws().size(), 1u) << c.item;
    const RO50::TMat3& m = RO50::NullRenderer::Draws()[0].matrix;
    EXPECT_FLOAT_EQ(m.m[2][0], c.x) << c.item;
    EXPECT_FLOAT_EQ(m.m[2][1], c.y) << c.item;
    EXPECT_FLOAT_EQ(m.m[0][0], c.scale) << c.item;
    Notify().Hide(false);
  }
  // Hidden (fading out), it is drawn where it was last placed.
  RO50::NullRenderer::ClearDraws();
  Notify().LayoutItem();
  ASSERT_EQ(RO50::NullRenderer::Draws().size(), 1u);
  EXPECT_FLOAT_EQ(RO50::NullRenderer::Draws()[0].matrix.m[2][0], 300);
  Notify().ClearQueue();
  Notify().Hide(true);
}

// The pop-up draws first and the item over it, at the pop-up's place.
TEST_F(NotifyTest, TheItemIsDrawnAfterThePopup) {
  Popup(0)->SetPosition({100, 200});
  Announce("lamp", "got_lamp");
  RO50::NullRenderer::ClearDraws();
  controller->GetMainGuiRoot()->Draw();
  // Other objects of the GUI (texts laid out as they are drawn) may come after the pop-up.
  const auto& draws = RO50::NullRenderer::Draws();
  auto last = [&](const std::shared_ptr<RO50::TTexture>& texture) {
    for (size_t i = draws.size(); i-- > 0;)
      if (draws[i].kind == RO50::TDrawRecord::kSprite && draws[i].texture == texture)
        return int(i);
    return -1;
  };
  const int item = last(Picture("lamp")->GetTexture());
  const int back = last(Popup(0)->GetGraphics(0)->GetTexture());
  ASSERT_GE(item, 0);
  ASSERT_GE(back, 0);
  EXPECT_GT(item, back) << "the item comes over the pop-up";
  // The 96 x 64 lamp on the 200 x 100 back: x = 52, y = 18 - 45, moved with the pop-up.
  EXPECT_FLOAT_EQ(draws[size_t(item)].matrix.m[2][0], 100 + 52);
  EXPECT_FLOAT_EQ(draws[size_t(item)].matrix.m[2][1], 200 - 27);
}

}  // namespace
