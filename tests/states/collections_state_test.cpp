// The collections state: item progress and the messages to the GUI, the pop-up and its
// queue, the flag of a new item, what Enter and a load show, the tooltip's texts and its
// following the pointer, the saved counts, and the way out at shutdown.
#include "states/collections_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "game/neighbour_services.h"
#include "overlay_test_support.h"
#include "states/global_commands.h"

namespace {

class CollectionsTest : public OverlayTest {
 protected:
  cObject* Popup() const { return Gui("collections_message"); }
  std::string PopupText() const { return Popup()->FindGraphics("text")->GetText(); }
  cObject* Panel(const std::string& name) const {
    return Collections().GetRoot()->FindChild(name, true);
  }
  int Count(const std::string& name) const {
    for (const auto& item : Collections().GetItems())
      if (item.name == name) return item.count;
    return -1;
  }
  size_t Logged(const std::string& line) const {
    return size_t(std::count(log.log.begin(), log.log.end(), line));
  }
};

TEST_F(CollectionsTest, APageOfTargetsOneOneTwoReportsItsCompletionInAnyOrder) {
  const std::vector<std::vector<std::string>> orders = {
      {"page_a1", "page_a2", "page_a3", "page_a3"},
      {"page_a3", "page_a3", "page_a2", "page_a1"},
      {"page_a3", "page_a1", "page_a3", "page_a2"},
  };
  for (const auto& order : orders) {
    Collections().Reset();
    Collections().LoadConfig();
    log.log.clear();
    std::vector<std::string> messages;
    for (const std::string& name : order) {
      NeighbourServices().AddCollectionItem(name, 1, false);
      for (const std::string& line : log.log) messages.push_back(line);
      log.log.clear();
    }
    // Three items complete: two page messages, then the page's success and the last message.
    const std::vector<std::string> want = {"gui:$page_collected", "gui:$page_collected",
                                           "page_a:Success", "gui:$all_pages_collected"};
    EXPECT_EQ(messages, want) << order[0] << " first";
    EXPECT_EQ(Collections().GetLastCompletedGroup(), "page_a");
    EXPECT_FALSE(controller->GetFlag("$page_collected")) << "a message is raised only meanwhile";
  }
  // Reached targets are clamped and stay.
  Collections().AddCollectionItem("page_b1", 5, false);
  Collections().AddCollectionItem("page_b1", 1, false);
  EXPECT_EQ(Count("page_b1"), 1);
  Collections().AddCollectionItem("nobody", 1, true);
  EXPECT_FALSE(Popup()->IsVisible());
}

TEST_F(CollectionsTest, ThePopUpShowsThePageProgressAndQueuesWhileBusy) {
  // Not complete yet, and still shown when asked.
  Collections().AddCollectionItem("page_a3", 1, true);
  EXPECT_TRUE(Popup()->IsVisible());
  EXPECT_EQ(PopupText(), "Old letters 1 / 4");
  EXPECT_TRUE(Popup()->FindGraphics("page_a3")->IsVisible());
  EXPECT_FALSE(Popup()->FindGraphics("page_a1")->IsVisible());

  Collections().AddCollectionItem("page_b1", 1, true);
  EXPECT_EQ(Collections().GetQueuedMessageCount(), 1u);
  HideCollectionsMessage(enEventType(0), nullptr);
  EXPECT_EQ(Collections().GetQueuedMessageCount(), 1u) << "queued again while the pop-up is up";

  Popup()->SetVisible(false, 0, false);
  HideCollectionsMessage(enEventType(0), nullptr);
  EXPECT_EQ(PopupText(), "page_b") << "a page without a text shows its id";
  EXPECT_FALSE(Popup()->FindGraphics("page_a3")->IsVisible());
  EXPECT_EQ(Collections().GetQueuedMessageCount(), 0u);
}

TEST_F(CollectionsTest, TheNewItemFlagHoldsUntilTheOverlayIsEntered) {
  Collections().AddCollectionItem("page_b1", 1, false);
  EXPECT_TRUE(controller->GetFlag("$collections_new_item"));
  Collections().AddCollectionItem("page_a1", 1, false);
  SwitchTo(kStatePlay);
  ShowCollections(enEventType(0), nullptr);
  EXPECT_TRUE(controller->GetFlag("$collections_new_item"));
  Switch();
  EXPECT_FALSE(controller->GetFlag("$collections_new_item"));
}

TEST_F(CollectionsTest, EnterShowsCompleteItemsAndALoadShowsReachedTargets) {
  for (const char* name : {"page_a1", "page_a2", "page_a3", "page_a3"})
    Collections().AddCollectionItem(name, 1, false);
  log.log.clear();
  SwitchTo(kStatePlay);
  ShowCollections(enEventType(0), nullptr);
  Switch();
  EXPECT_TRUE(Panel("page_a1")->IsVisible());
  EXPECT_FALSE(Panel("page_b1")->IsVisible());
  EXPECT_FALSE(Panel("zero")->IsVisible()) << "0 of 0 is not complete on Enter";
  EXPECT_EQ(Logged("page_a1:Success"), 1u);
  EXPECT_EQ(Logged("page_a:Success"), 3u) << "once per item of the complete page";
  EXPECT_TRUE(Collections().GetRoot()->IsVisible());

  cPropertyBag bag;
  bag.SetInt("page_b1", 1);
  Collections().LoadState(bag);
  EXPECT_TRUE(Panel("page_b1")->IsVisible());
  EXPECT_TRUE(Panel("zero")->IsVisible()) << "0 of 0 has reached its target on a load";
  EXPECT_EQ(Count("page_a3"), 2) << "a missing key keeps the count";
}

// A piece's count below 0, or a value that is no count, is damage: every piece starts afresh
// rather than show pages never collected, told once. A count above the pieces it needs was
// counted to a target the content has lowered since: the piece is found, untold.
TEST_F(CollectionsTest, ADamagedCollectionsSectionStartsAfreshAndIsTold) {
  const struct {
    const char* name;
    std::function<void(cPropertyBag&)> fill;
    int a3;  // page_a3's count after the load, from 1 before it
    bool told;
  } cases[] = {
      {"sound", [](cPropertyBag& b) { b.SetInt("page_a3", 2); }, 2, false},
      {"2^31-1 of another piece", [](cPropertyBag& b) { b.SetInt("page_a1", 0x7fffffff); }, 1,
       false},
      {"past its pieces", [](cPropertyBag& b) { b.SetInt("page_a3", 3); }, 2, false},
      {"a count for a piece of none", [](cPropertyBag& b) { b.SetInt("zero", 1); }, 1, false},
      {"below zero", [](cPropertyBag& b) { b.SetInt("page_a3", -5); }, 0, true},
      {"a text for a count", [](cPropertyBag& b) { b.SetString("page_a3", "many"); }, 0, true},
  };
  for (const auto& c : cases) {
    cPropertyBag before;
    for (const char* name : {"page_a1", "page_a2", "page_b1", "zero"}) before.SetInt(name, 0);
    before.SetInt("page_a3", 1);
    Collections().LoadState(before);
    gApplication->profiles.Open();
    gApplication->profiles.TakeNotices();
    cPropertyBag bag;
    bag.SetSection("game_collections");
    c.fill(bag);
    Collections().LoadState(bag);
    EXPECT_EQ(Count("page_a3"), c.a3) << c.name;
    const auto notices = gApplication->profiles.TakeNotices();
    ASSERT_EQ(notices.size(), c.told ? 1u : 0u) << c.name;
    if (c.told) {
      EXPECT_EQ(notices[0].reason, "collections") << c.name;
    }
  }
  gApplication->profiles.Close();
}

TEST_F(CollectionsTest, OpeningTurnsToThePageOnlyWhenAnItemIsNamedLikeIt) {
  Collections().AddCollectionItem("page_b1", 1, false);
  ASSERT_EQ(Collections().GetLastCompletedGroup(), "page_b");
  SwitchTo(kStatePlay);
  ShowCollections(enEventType(0), nullptr);
  // No item is called "page_b": the pages stay as they are.
  EXPECT_FALSE(Panel("page_b")->IsVisible());
  EXPECT_TRUE(Panel("page_a")->IsVisible());
}

TEST_F(CollectionsTest, TooltipCountsThePageAndFollowsThePointer) {
  cObject* tooltip = Collections().GetTooltip();
  ASSERT_NE(tooltip, nullptr);
  Collections().AddCollectionItem("page_a1", 1, false);
  struct stCase {
    const char* strings;  // string table
    const char* sender;
    const char* countText;  // null: hidden
  };
  const stCase cases[] = {
      {"overlays/strings.xml", "page_a", "found 1 of 4"},
      {"strings_empty.xml", "page_a2", "1 / 4"},
      {"strings_empty.xml", "page_b1", nullptr},  // a page of one item
  };
  for (const auto& c : cases) {
    Strings()->Load(kStateFixtures + c.strings);
    EXPECT_TRUE(cCollectionsState::ShowCollectionsTooltip(enEventType(0), Panel(c.sender)));
    EXPECT_TRUE(tooltip->IsVisible()) << c.sender;
    EXPECT_EQ(tooltip->FindGraphics("text")->GetText(), std::string(c.sender) + "_tooltip");
    cGraphics* count = tooltip->FindGraphics("count");
    EXPECT_EQ(count->IsVisible(), c.countText != nullptr) << c.sender;
    if (c.countText) {
      EXPECT_EQ(count->GetText(), c.countText) << c.sender;
    }
  }

  SwitchTo(kStatePlay);
  ShowCollections(enEventType(0), nullptr);
  Switch();
  struct stPointer {
    int x, y;
    float wantX, wantY;
  };
  // The tooltip is 40 x 20 and stays inside 1024 x 768.
  const stPointer pointers[] = {{10, 10, 10, 10}, {1000, 300, 984, 300}, {500, 760, 500, 748}};
  for (const auto& p : pointers) {
    SetPointer(p.x, p.y);
    Collections().Update(0.01f);
    EXPECT_FLOAT_EQ(tooltip->GetPosition().x, p.wantX) << p.x << "," << p.y;
    EXPECT_FLOAT_EQ(tooltip->GetPosition().y, p.wantY) << p.x << "," << p.y;
  }
  EXPECT_TRUE(cCollectionsState::HideCollectionsTooltip(enEventType(0), nullptr));
  EXPECT_FALSE(tooltip->IsVisible());
}

TEST_F(CollectionsTest, QuittingInTheOverlayGivesWayToTheStateUnderneathFirst) {
  SwitchTo(kStatePlay);
  ShowCollections(enEventType(0), nullptr);
  Switch();
  ASSERT_EQ(gApplication->currentState, &Collections());
  EXPECT_FALSE(Collections().IsSavingEnabled());
  // What the application does at shutdown before it saves.
  ASSERT_TRUE(Collections().NeedsExitStep());
  Collections().ExitStep();
  Switch();
  EXPECT_EQ(gApplication->currentState, probe);
  EXPECT_TRUE(gApplication->currentState->IsSavingEnabled());
}

TEST_F(CollectionsTest, AShutdownInTheOverlaySavesWithTheStateUnderneathCurrent) {
  SwitchTo(kStatePlay);
  ShowCollections(enEventType(0), nullptr);
  Switch();
  // Found after the save of the opening: only a save at shutdown keeps it.
  Collections().AddCollectionItem("page_b1", 1, false);
  cPropertyBag bag;
  ASSERT_TRUE(ShutdownAndReadSection("game_collections", &bag))
      << "the state underneath allows saving: the game is saved";
  int32_t count = 0;
  EXPECT_TRUE(bag.GetInt("page_b1", count));
  EXPECT_EQ(count, 1);
}

}  // namespace
