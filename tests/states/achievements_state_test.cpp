// The achievements state: award progress with its clamp and pop-up queue, the award marks,
// the tooltip's placement and texts, the bound command, the saved counts, and a panel
// borrowed from the main GUI.
#include "states/achievements_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "game/neighbour_services.h"
#include "overlay_test_support.h"
#include "platform/framework/text_graphic.h"
#include "states/global_commands.h"

namespace {

class AchievementsTest : public OverlayTest {
 protected:
  cObject* Popup() const { return Gui("award_message"); }
  std::string PopupText() const { return Popup()->FindGraphics("text")->GetText(); }
  bool PopupShows(const std::string& award) const {
    return Popup()->FindGraphics(award)->IsVisible();
  }
  static stAward& Award(const std::string& name) { return *Achievements().FindAward(name); }
};

TEST_F(AchievementsTest, ProgressClampsAtTheTargetAndPopsUpOnce) {
  ASSERT_EQ(Achievements().GetAwards().size(), 5u);
  EXPECT_EQ(Award("award_top").target, 1) << "an award without value is a one-step goal";

  Award("award_ten").count = 8;
  // Through the program's services, as the script action reaches it.
  NeighbourServices().AddAwardProgress("award_ten", 5, true);
  EXPECT_EQ(Award("award_ten").count, 10);
  EXPECT_TRUE(Popup()->IsVisible());
  EXPECT_EQ(PopupText(), "award_ten");
  EXPECT_TRUE(PopupShows("award_ten"));
  EXPECT_FALSE(PopupShows("award_one"));

  // Once reached, nothing changes it, not even a loss; no second pop-up is queued.
  Achievements().AddAwardProgress("award_ten", 3, true);
  Achievements().AddAwardProgress("award_ten", -4, true);
  EXPECT_EQ(Award("award_ten").count, 10);
  EXPECT_EQ(Achievements().GetQueuedMessageCount(), 0u);

  // Below the target a negative amount lowers the count.
  Award("award_five").count = 4;
  Achievements().AddAwardProgress("award_five", -3, true);
  EXPECT_EQ(Award("award_five").count, 1);

  // Unknown names are ignored; without show the unlock is silent.
  Popup()->SetVisible(false, 0, false);
  Achievements().AddAwardProgress("award_nobody", 1, true);
  Achievements().AddAwardProgress("award_one", 1, false);
  EXPECT_EQ(Award("award_one").count, 1);
  EXPECT_FALSE(Popup()->IsVisible());
  EXPECT_EQ(NeighbourServices().FindAward("award_nobody"), nullptr);
  EXPECT_EQ(NeighbourServices().FindAward("award_one"), &Award("award_one"))
      << "the services hand out the live award";
}

TEST_F(AchievementsTest, UnlocksOfOneFrameWaitForHideAwardMessage) {
  Achievements().AddAwardProgress("award_one", 1, true);
  Achievements().AddAwardProgress("award_five", 5, true);
  EXPECT_EQ(PopupText(), "award_one");
  EXPECT_EQ(Achievements().GetQueuedMessageCount(), 1u);

  // The pop-up is still up: the award goes back to the queue.
  HideAwardMessage(enEventType(0), nullptr);
  EXPECT_EQ(PopupText(), "award_one");
  EXPECT_EQ(Achievements().GetQueuedMessageCount(), 1u);

  Popup()->SetVisible(false, 0, false);
  HideAwardMessage(enEventType(0), nullptr);
  EXPECT_TRUE(Popup()->IsVisible());
  EXPECT_EQ(PopupText(), "award_five");
  EXPECT_FALSE(PopupShows("award_one"));
  EXPECT_EQ(Achievements().GetQueuedMessageCount(), 0u);

  // An empty queue does nothing.
  Popup()->SetVisible(false, 0, false);
  HideAwardMessage(enEventType(0), nullptr);
  EXPECT_FALSE(Popup()->IsVisible());
}

// Pop-ups of the play-through, one showing and two waiting (one of them behind a solved
// puzzle's hold), when play gives way to the main menu or to the replays: none shows there
// or later, not even when the showing one's own script asks for the next; the awards stay
// reached.
TEST_F(AchievementsTest, PlayGivingWayDropsTheWaitingPopups) {
  for (const enGameStateId screen : {kStateMainMenu, kStateMGCollector, kStateHOCollector}) {
    SCOPED_TRACE("to state " + std::to_string(screen));
    for (const char* name : {"award_one", "award_five", "award_ten"}) Award(name).count = 0;
    Popup()->SetVisible(false, 0, false);
    SwitchTo(kStatePlay);
    Achievements().AddAwardProgress("award_one", 1, true);
    Achievements().AddAwardProgress("award_five", 5, true);
    Achievements().HoldAwardMessages([] { return true; });
    Achievements().AddAwardProgress("award_ten", 10, true);
    ASSERT_TRUE(Popup()->IsVisible());
    ASSERT_EQ(Achievements().GetQueuedMessageCount(), 2u);
    SwitchTo(screen);
    EXPECT_FALSE(Popup()->IsVisible());
    EXPECT_EQ(Achievements().GetQueuedMessageCount(), 0u);
    EXPECT_FALSE(Achievements().AreAwardMessagesHeld());
    HideAwardMessage(enEventType(0), nullptr);  // the dropped pop-up's timer ends
    Achievements().ReleaseHeldAwardMessages();
    EXPECT_FALSE(Popup()->IsVisible());
    for (const char* name : {"award_one", "award_five", "award_ten"})
      EXPECT_EQ(Award(name).count, Award(name).target) << name;
  }
}

TEST_F(AchievementsTest, EnteringRefreshesTheUnlockedMarks) {
  Award("award_ten").count = 10;
  SwitchTo(kStatePlay);
  ShowAchievements(enEventType(0), nullptr);
  Switch();
  cObject* root = Achievements().GetRoot();
  ASSERT_NE(root, nullptr);
  cObject* ten = root->FindChild("award_ten", false);
  EXPECT_TRUE(ten->FindGraphics("unlocked")->IsVisible());
  EXPECT_TRUE(ten->FindChild("unlocked", false)->IsVisible());
  // The fixture shows this mark; the award is not unlocked.
  EXPECT_FALSE(root->FindChild("award_top", false)->FindGraphics("unlocked")->IsVisible());
}

TEST_F(AchievementsTest, TooltipStaysInsideTheFrameAndShowsTheCount) {
  struct stCase {
    const char* sender;
    int count;
    // The place for a tooltip of w x h: x = x0 + xw * w, y = y0 + yh * h.
    float x0, xw, y0, yh;
    const char* countText;  // null: the count is hidden
  };
  // Senders are 40 x 20; the tooltip is as large as its lines.
  const stCase cases[] = {
      {"award_ten", 0, 1024, -1, 300, -1, "0 / 10"},  // pushed back from the right edge
      {"award_top", 0, 120, -0.5f, 30, 0, nullptr},   // no room above: below the sender
      {"award_left", 0, 0, 0, 100, -1, nullptr},      // pushed back from the left edge
      {"award_five", 2, 320, -0.5f, 300, -1, "2 / 5"},
  };
  SwitchTo(kStatePlay);
  ShowAchievements(enEventType(0), nullptr);
  Switch();
  Achievements().Update(0.5f);
  cObject* root = Achievements().GetRoot();
  cObject* tooltip = Achievements().GetTooltip();
  ASSERT_NE(tooltip, nullptr);
  for (const auto& c : cases) {
    Award(c.sender).count = c.count;
    tooltip->SetVisible(false, 0, false);
    EXPECT_TRUE(cAchievementsState::ShowAwardTooltip(enEventType(0),
                                                     root->FindChild(c.sender, false)));
    EXPECT_TRUE(tooltip->IsVisible()) << c.sender;
    const cGraphics* back = tooltip->FindGraphics("back");
    const float w = float(back->GetWidth()) * back->GetScale().x;
    const float h = float(back->GetHeight()) * back->GetScale().y;
    EXPECT_FLOAT_EQ(tooltip->GetPosition().x, c.x0 + c.xw * w) << c.sender;
    EXPECT_FLOAT_EQ(tooltip->GetPosition().y, c.y0 + c.yh * h) << c.sender;
    EXPECT_EQ(tooltip->FindGraphics("text")->GetText(), std::string(c.sender) + "_tooltip");
    cGraphics* count = tooltip->FindGraphics("count");
    EXPECT_EQ(count->IsVisible(), c.countText != nullptr) << c.sender;
    if (c.countText) {
      EXPECT_EQ(count->GetText(), c.countText) << c.sender;
    }
  }
  EXPECT_TRUE(cAchievementsState::HideAwardTooltip(enEventType(0), nullptr));
  EXPECT_FALSE(tooltip->IsVisible());
  // A sender that names no award leaves it alone.
  EXPECT_TRUE(cAchievementsState::ShowAwardTooltip(enEventType(0), root));
  EXPECT_FALSE(tooltip->IsVisible());
}

// The tooltip names the medal over what earns it (and the count of an award of several
// steps), and its box is as large as those lines: they stack from the name's place, which is
// the margin on every side, and the box so fitted sits on the medal.
TEST_F(AchievementsTest, TheTooltipNamesTheMedalAndItsBoxFitsItsLines) {
  RO50::TTextGraphic::SetFontTable(std::string(KS_FIXTURES) + "/ttf_fonts/fonts.xml");
  SwitchTo(kStatePlay);
  ShowAchievements(enEventType(0), nullptr);
  Switch();
  cObject* root = Achievements().GetRoot();
  cObject* tooltip = Achievements().GetTooltip();
  ASSERT_NE(tooltip, nullptr);
  // Lines 200 wide, the name's place 4 from the left and 3 from the top.
  for (const char* line : {"name", "text", "count"}) tooltip->FindGraphics(line)->SetTextRect(200, 40);
  tooltip->FindGraphics("name")->SetPosition({4, 3});
  struct stCase {
    const char* sender;  // 40 x 20: at (300, 300), at (1000, 300), at (-30, 100)
    int lines;           // the name, the text and, for several steps, the count
  };
  const stCase cases[] = {{"award_five", 3}, {"award_ten", 3}, {"award_left", 2}};
  float heightWithCount = 0;
  for (const stCase& c : cases) {
    SCOPED_TRACE(c.sender);
    cObject* sender = root->FindChild(c.sender, false);
    ASSERT_TRUE(cAchievementsState::ShowAwardTooltip(enEventType(0), sender));
    cGraphics* name = tooltip->FindGraphics("name");
    EXPECT_EQ(name->GetText(), c.sender);
    // The lines one under another, from the margin (4, 3).
    float bottom = 3, right = 0;
    int shown = 0;
    for (const char* line : {"name", "text", "count"}) {
      cGraphics* g = tooltip->FindGraphics(line);
      if (!g->IsVisible()) continue;
      ++shown;
      RO50::TRect laid;
      ASSERT_TRUE(g->GetTextBounds(laid));
      ASSERT_GT(laid.Height(), 0) << line;
      EXPECT_FLOAT_EQ(g->GetPosition().x, 4) << line;
      EXPECT_GE(g->GetPosition().y, bottom) << line << " overlaps the line before it";
      EXPECT_LE(g->GetPosition().y, bottom + 2) << line;
      bottom = g->GetPosition().y + float(laid.bottom);
      right = std::max(right, 4 + float(laid.right));
    }
    EXPECT_EQ(shown, c.lines);
    // The box: the lines and the margin all round, not the back's own 40 x 20.
    cGraphics* back = tooltip->FindGraphics("back");
    const float width = float(back->GetWidth()) * back->GetScale().x;
    const float height = float(back->GetHeight()) * back->GetScale().y;
    EXPECT_FLOAT_EQ(width, right + 4);
    EXPECT_FLOAT_EQ(height, bottom + 3);
    EXPECT_GT(width, 40);
    // Placed by its fitted size: its foot on the medal's head, inside the 1024-wide frame.
    const RO50::TVec2 at = tooltip->GetPosition();
    EXPECT_FLOAT_EQ(at.y + height, sender->GetPosition().y);
    EXPECT_GE(at.x, 0);
    EXPECT_LE(at.x + width, 1024);
    const float box = height;
    if (c.lines == 3) heightWithCount = box;
    if (c.lines == 2) {
      EXPECT_LT(box, heightWithCount) << "no room for a count";
    }
  }
  RO50::TTextGraphic::SetFontTable("fonts/fonts.xml");
}

TEST_F(AchievementsTest, SendPreInitReachesTheStateUnderneath) {
  SwitchTo(kStatePlay);
  ShowAchievements(enEventType(0), nullptr);
  Switch();
  EXPECT_TRUE(Achievements().CallLocalCallback("SendPreInitToPrevState", enEventType(0),
                                               nullptr, nullptr));
  EXPECT_EQ(probe->preInits, 1);
}

TEST_F(AchievementsTest, SavedCountsIgnoreUnknownKeysAndKeepMissingOnes) {
  Award("award_ten").count = 7;
  Award("award_one").count = 1;
  cPropertyBag bag;
  Achievements().SaveState(bag);
  EXPECT_EQ(bag.GetCount(), 5);
  int32_t value = 0;
  ASSERT_TRUE(bag.GetInt("award_ten", value));
  EXPECT_EQ(value, 7);

  cPropertyBag in;
  in.SetInt("award_five", 3);
  in.SetInt("award_gone", 9);
  Achievements().LoadState(in);
  EXPECT_EQ(Award("award_five").count, 3);
  EXPECT_EQ(Award("award_ten").count, 7) << "a missing key keeps the count";
  EXPECT_EQ(Achievements().FindAward("award_gone"), nullptr);
}

// A count below 0 or a value that is no count is damage: the whole section starts afresh
// rather than grant awards never won, and the player is told once that the awards could not
// be read. A count above its target was counted to a target the content has lowered since
// (awards stop at their target): the award is won, untold.
TEST_F(AchievementsTest, ADamagedAwardsSectionStartsAfreshAndIsTold) {
  const struct {
    const char* name;
    std::function<void(cPropertyBag&)> fill;
    int ten, five;  // the counts after the load, from 7 and 3 before it
    bool told;
  } cases[] = {
      {"sound, at the target", [](cPropertyBag& b) { b.SetInt("award_ten", 10); }, 10, 3, false},
      {"2^31-1", [](cPropertyBag& b) { b.SetInt("award_ten", 0x7fffffff); }, 10, 3, false},
      {"one past its target", [](cPropertyBag& b) { b.SetInt("award_five", 6); }, 7, 5, false},
      {"a target of one, count 2", [](cPropertyBag& b) { b.SetInt("award_one", 2); }, 7, 3,
       false},
      {"below zero", [](cPropertyBag& b) { b.SetInt("award_ten", -1); }, 0, 0, true},
      {"two bytes for a count", [](cPropertyBag& b) { b.SetBlob(2, "award_ten", "\1\0"); }, 0, 0,
       true},
      {"an unknown award is passed over", [](cPropertyBag& b) { b.SetInt("award_gone", 99); }, 7,
       3, false},
  };
  for (const auto& c : cases) {
    Award("award_ten").count = 7;
    Award("award_five").count = 3;
    gApplication->profiles.Open();
    gApplication->profiles.TakeNotices();
    cPropertyBag bag;
    bag.SetSection("game_awards");
    c.fill(bag);
    RO50::pfTakeDbgCapture();
    Achievements().LoadState(bag);
    EXPECT_EQ(Award("award_ten").count, c.ten) << c.name;
    EXPECT_EQ(Award("award_five").count, c.five) << c.name;
    const auto notices = gApplication->profiles.TakeNotices();
    ASSERT_EQ(notices.size(), c.told ? 1u : 0u) << c.name;
    if (c.told) {
      EXPECT_EQ(notices[0].kind, stProfilesNotice::enKind::kProgressDamaged) << c.name;
      EXPECT_EQ(notices[0].reason, "awards") << c.name;
      EXPECT_NE(RO50::pfTakeDbgCapture().find("section 'game_awards'"), std::string::npos)
          << c.name;
      // Once a start: a second damaged load says nothing more.
      Achievements().LoadState(bag);
      EXPECT_TRUE(gApplication->profiles.TakeNotices().empty()) << c.name;
    }
  }
  gApplication->profiles.Close();
}

TEST_F(AchievementsTest, APanelOfTheMainGuiLeavesUpdatesToTheStateUnderneath) {
  Make("settings_gui_panel.xml");
  cObject* panel = Gui("gui_awards");
  ASSERT_EQ(Achievements().GetRoot(), panel);
  EXPECT_FALSE(Achievements().OwnsRoot());
  Award("award_one").count = 1;

  SwitchTo(kStatePlay);
  ShowAchievements(enEventType(0), nullptr);
  EXPECT_FALSE(HasSection("game_awards")) << "a borrowed panel opens without saving";
  Switch();
  EXPECT_TRUE(panel->IsVisible());
  EXPECT_TRUE(panel->FindChild("unlocked", true)->IsVisible());
  Achievements().Update(0.1f);
  EXPECT_EQ(probe->updates, 1);
  EXPECT_EQ(gApplication->requestedStateId, kStateNone);

  panel->SetVisible(false, 0, false);
  Achievements().Update(0.1f);
  EXPECT_EQ(gApplication->requestedStateId, kStatePlay);

  // A new game keeps the borrowed panel.
  Achievements().Reset();
  EXPECT_EQ(Achievements().GetRoot(), panel);
  EXPECT_TRUE(Achievements().GetAwards().empty());
}

TEST_F(AchievementsTest, AModalPanelJoinsTheModalStackWhileOpen) {
  cObject* root = Achievements().GetRoot();
  root->SetModal(true);
  auto onStack = [&] {
    const auto& stack = controller->sceneHost.modalStack;
    return std::count(stack.begin(), stack.end(), root) > 0;
  };
  SwitchTo(kStatePlay);
  ShowAchievements(enEventType(0), nullptr);
  EXPECT_TRUE(onStack()) << "pushed on opening";
  Switch();
  EXPECT_TRUE(onStack());
  root->SetVisible(false, 0, false);
  Achievements().Update(0.1f);
  EXPECT_FALSE(onStack());
  EXPECT_EQ(gApplication->requestedStateId, kStatePlay);
  Switch();
  EXPECT_FALSE(root->IsVisible());
  EXPECT_FALSE(onStack());
}

}  // namespace
