// What the three overlays share: opening over the current state (saving first when allowed),
// drawing that state first, returning to it once the screen has faded out, leaving the state
// history clean, giving way at once without a screen, not drawing each other without end;
// and their sections through the real save and load.
#include <gtest/gtest.h>

#include <string>

#include "overlay_test_support.h"
#include "states/global_commands.h"

namespace {

struct stOverlay {
  const char* name;
  enGameStateId id;
  const char* section;
  bool (*open)(enEventType, cObject*);
  cObject* (*root)();
};
const stOverlay kOverlays[] = {
    {"achievements", kStateAchievements, "game_awards", ShowAchievements,
     [] { return GetAchievementsState()->GetRoot(); }},
    {"collections", kStateCollections, "game_collections", ShowCollections,
     [] { return GetCollectionsState()->GetRoot(); }},
    {"shop", kStateShop, "game_shop", ShowShop, [] { return GetShopState()->GetRoot(); }},
};

using OverlaysTest = OverlayTest;

TEST_F(OverlaysTest, EachOpensOverTheCurrentStateAndReturnsOnceFadedOut) {
  for (const auto& o : kOverlays) {
    SwitchTo(kStatePlay);
    probe->drawsSeen.clear();
    Profiles().ResetFile(true);
    o.open(enEventType(0), nullptr);
    EXPECT_EQ(gApplication->requestedStateId, o.id) << o.name;
    EXPECT_TRUE(HasSection(o.section)) << o.name << ": saved on opening";
    Switch();
    cGameState* overlay = gApplication->currentState;
    ASSERT_EQ(overlay->GetStateId(), o.id) << o.name;
    EXPECT_FALSE(overlay->IsSavingEnabled()) << o.name;

    // Opening it again while it is current does nothing.
    o.open(enEventType(0), nullptr);
    EXPECT_EQ(gApplication->requestedStateId, kStateNone) << o.name;

    // Faded in over 0.25 s, it draws over the state underneath.
    cObject* root = o.root();
    ASSERT_NE(root, nullptr) << o.name;
    EXPECT_FALSE(RunUntilSwitch(0.1f, 5)) << o.name;
    EXPECT_FLOAT_EQ(root->GetOpacity(), 1) << o.name;
    RO50::NullRenderer::ClearDraws();
    overlay->Draw();
    ASSERT_EQ(probe->drawsSeen.size(), 1u) << o.name;
    EXPECT_EQ(probe->drawsSeen[0], 0u) << o.name << ": the state underneath comes first";
    EXPECT_FALSE(RO50::NullRenderer::Draws().empty()) << o.name;

    // The screen's script hides it: the way back opens only when the fade is over.
    root->SetVisible(false, 0.25f, false);
    overlay->Update(0.1f);
    EXPECT_EQ(gApplication->requestedStateId, kStateNone) << o.name;
    EXPECT_TRUE(RunUntilSwitch(0.1f, 5)) << o.name;
    EXPECT_EQ(gApplication->requestedStateId, kStatePlay) << o.name;
    Switch();
    EXPECT_EQ(gApplication->currentState, probe) << o.name;
    for (cGameState* s : gApplication->stateHistory)
      EXPECT_NE(s->GetStateId(), o.id) << o.name << " left in the history";
  }
}

TEST_F(OverlaysTest, NoSaveOnOpeningOverAStateThatSavesNothing) {
  probe->savingEnabled = false;
  for (const auto& o : kOverlays) {
    SwitchTo(kStatePlay);
    o.open(enEventType(0), nullptr);
    EXPECT_EQ(gApplication->requestedStateId, o.id) << o.name;
    EXPECT_FALSE(HasSection(o.section)) << o.name;
    gApplication->requestedStateId = kStateNone;
  }
}

TEST_F(OverlaysTest, WithoutAScreenEachGivesWayAtOnce) {
  Make("settings_no_panels.xml");
  for (const auto& o : kOverlays) {
    SwitchTo(kStatePlay);
    o.open(enEventType(0), nullptr);
    Switch();
    ASSERT_EQ(gApplication->currentState->GetStateId(), o.id) << o.name;
    EXPECT_EQ(o.root(), nullptr) << o.name;
    gApplication->currentState->Update(0.01f);
    EXPECT_EQ(gApplication->requestedStateId, kStatePlay) << o.name;
    Switch();
  }
  // The lists still come from the settings.
  EXPECT_NE(Achievements().FindAward("award_one"), nullptr);
  EXPECT_EQ(Collections().GetItems().size(), 1u);
  EXPECT_EQ(Shop().GetItems().size(), 1u);
}

TEST_F(OverlaysTest, OverlaysOpenedFromEachOtherDrawEachOnce) {
  SwitchTo(kStatePlay);
  ShowShop(enEventType(0), nullptr);
  Switch();
  ShowAchievements(enEventType(0), nullptr);
  Switch();
  ShowShop(enEventType(0), nullptr);
  Switch();
  ASSERT_EQ(Shop().GetPreviousState(), kStateAchievements);
  ASSERT_EQ(Achievements().GetPreviousState(), kStateShop);
  // Faded in, both screens draw; the chain ends at the first one drawn again.
  for (int i = 0; i < 5; ++i) Shop().Update(0.1f);
  Achievements().GetRoot()->SetVisible(true, 0, false);
  RO50::NullRenderer::ClearDraws();
  Shop().Draw();
  const size_t both = RO50::NullRenderer::Draws().size();
  EXPECT_GT(both, 0u);
  RO50::NullRenderer::ClearDraws();
  Achievements().Draw();
  EXPECT_EQ(RO50::NullRenderer::Draws().size(), both);
  EXPECT_TRUE(probe->drawsSeen.empty());
}

TEST_F(OverlaysTest, TheSectionsRoundTripThroughTheRealSave) {
  Achievements().AddAwardProgress("award_five", 3, false);
  Collections().AddCollectionItem("page_a3", 2, false);
  Shop().AddMoney(12, nullptr);
  Shop().BuyItem(enEventType(0), Shop().GetRoot()->FindChild("lamp", true));
  controller->SaveGame();

  // A new game: everything back to nothing.
  for (cGameState* s : {static_cast<cGameState*>(&Achievements()),
                        static_cast<cGameState*>(&Collections()),
                        static_cast<cGameState*>(&Shop())}) {
    s->Reset();
    s->LoadConfig();
  }
  EXPECT_EQ(Achievements().FindAward("award_five")->count, 0);
  EXPECT_EQ(Collections().GetGroupProgress("page_a").first, 0);
  EXPECT_EQ(Shop().GetMoney(), 0);
  EXPECT_FALSE(Shop().GetItems()[0].bought);

  log.log.clear();
  ASSERT_TRUE(controller->LoadGlobalSave());
  EXPECT_EQ(Achievements().FindAward("award_five")->count, 3);
  EXPECT_EQ(Collections().GetGroupProgress("page_a"), std::make_pair(2, 4));
  EXPECT_EQ(Shop().GetMoney(), 2);
  EXPECT_EQ(Shop().GetDisplayedMoney(), 2);
  EXPECT_TRUE(Shop().GetItems()[0].bought);
  EXPECT_EQ(log.log, std::vector<std::string>{"lamp:Sold"});
}

}  // namespace
