// The shop state: money and its count-up, buying, the price tooltip, the drop effect that
// follows the counter, the award marks and money text on entering, and the saved section.
#include "states/shop_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

#include "game/neighbour_services.h"
#include "overlay_test_support.h"
#include "platform/framework/debug.h"
#include "scene/animator.h"
#include "states/global_commands.h"
#include "platform/framework/text_graphic.h"
#include "widgets/static_text.h"

namespace {

class ShopTest : public OverlayTest {
 protected:
  cObject* Popup() const { return Gui("shop_money_message"); }
  cObject* Counter() const { return Gui("shop_money_count"); }
  static std::string TextOf(cObject* object) {
    auto* text = dynamic_cast<GUI::cStaticText*>(object);
    return text && text->GetTextGraphic() ? text->GetTextGraphic()->GetText() : "?";
  }
  // Money as a load gives it: the counter shows it too.
  static void SetMoney(int money) {
    cPropertyBag bag;
    bag.SetInt("money", money);
    Shop().LoadState(bag);
  }
  cObject* Item(const std::string& name) const { return Shop().GetRoot()->FindChild(name, true); }
};

TEST_F(ShopTest, AGainCountsUpOneUnitPerStepOnceThePopUpIsOpaque) {
  SetMoney(5);
  NeighbourServices().AddMoney(10, nullptr);
  EXPECT_EQ(Shop().GetMoney(), 15);
  ASSERT_TRUE(Popup()->IsVisible());
  EXPECT_EQ(TextOf(Counter()), "5");

  // Not before the pop-up is fully opaque.
  Popup()->SetOpacity(0.5f);
  Popup()->Update(0.05f);
  EXPECT_EQ(Shop().GetDisplayedMoney(), 5);
  Popup()->SetOpacity(1);

  // 0.05 s per unit; a long frame still counts one.
  Popup()->Update(0.2f);
  EXPECT_EQ(Shop().GetDisplayedMoney(), 6);
  for (int want = 7; want <= 15; ++want) {
    Popup()->Update(0.05f);
    EXPECT_EQ(Shop().GetDisplayedMoney(), want);
    EXPECT_EQ(TextOf(Counter()), std::to_string(want));
  }
  Popup()->Update(0.05f);
  EXPECT_EQ(Shop().GetDisplayedMoney(), 15);
}

TEST_F(ShopTest, LossesNeverLeaveTheCounterAboveTheMoney) {
  struct stCase {
    int start;
    int first, second;
    int frames;  // count-up frames between the two
    int want;
  };
  const stCase cases[] = {
      {15, -3, 2, 0, 14},   // a loss shows no pop-up; the gain counts from the new total
      {5, 10, -10, 3, 5},   // the counter had passed the money that is left
      {5, 10, -8, 1, 7},    // still below: it counts on to the money
      {0, -5, 3, 0, -2},    // into debt and partly back: nothing to count up
  };
  for (const auto& c : cases) {
    Popup()->SetVisible(false, 0, false);
    SetMoney(c.start);
    Shop().AddMoney(c.first, nullptr);
    if (c.first <= 0) {
      EXPECT_FALSE(Popup()->IsVisible()) << c.start << " " << c.first;
    }
    for (int i = 0; i < c.frames; ++i) Popup()->Update(0.5f);
    Shop().AddMoney(c.second, nullptr);
    for (int i = 0; i < 40; ++i) Popup()->Update(0.5f);
    EXPECT_EQ(Shop().GetMoney(), c.want) << c.start << " " << c.first << " " << c.second;
    EXPECT_EQ(Shop().GetDisplayedMoney(), c.want) << c.start << " " << c.first << " " << c.second;
    if (Popup()->IsVisible()) {
      EXPECT_EQ(TextOf(Counter()), std::to_string(c.want)) << c.start << " " << c.first;
    }
  }
}

TEST_F(ShopTest, BuyingNeedsTheWholePriceAndAnUnboughtItem) {
  struct stCase {
    int money;
    const char* item;
    bool boughtBefore;
    const char* event;  // logged by the item's object
    int moneyAfter;
  };
  const stCase cases[] = {
      {10, "lamp", false, "lamp:Bought", 0},  // exactly the price
      {9, "lamp", false, "lamp:Refused", 9},
      {20, "lamp", true, "lamp:Refused", 20},
      {-5, "rope", false, "rope:Refused", -5},  // debt buys nothing
      {0, "free", false, "free:Bought", 0},     // an item without a price
  };
  for (const auto& c : cases) {
    Shop().Reset();
    Shop().LoadConfig();
    cPropertyBag bag;
    // Debt comes from the game itself: a save holding it is damage.
    bag.SetInt("money", std::max(c.money, 0));
    bag.SetBool(c.item, c.boughtBefore);
    Shop().LoadState(bag);
    if (c.money < 0) Shop().AddMoney(c.money, nullptr);
    log.log.clear();
    EXPECT_TRUE(Shop().CallLocalCallback("BuyItem", enEventType(0), Item(c.item), nullptr));
    ASSERT_EQ(log.log.size(), 1u) << c.item << " " << c.money;
    EXPECT_EQ(log.log[0], c.event) << c.money;
    EXPECT_EQ(Shop().GetMoney(), c.moneyAfter) << c.item << " " << c.money;
    EXPECT_EQ(Shop().GetDisplayedMoney(), c.moneyAfter);
  }
  // A clicked object that is no item.
  log.log.clear();
  EXPECT_TRUE(Shop().BuyItem(enEventType(0), Shop().GetRoot()));
  EXPECT_TRUE(log.log.empty());
}

// A refused purchase says why on the shop's note; a purchase, and the next visit, clear it.
TEST_F(ShopTest, ARefusalTellsThePriceAndTheMoneyOrThatTheItemIsSold) {
  cObject* note = Shop().GetRoot()->FindChild("shop_note", true);
  ASSERT_NE(note, nullptr);
  struct {
    int money;
    const char* item;
    bool boughtBefore;
    const char* told;  // "" for no note
  } cases[] = {
      {9, "lamp", false, "Costs 10, you have 9"},
      {0, "rope", false, "Costs 3, you have 0"},
      {20, "lamp", true, "Yours already"},
      {3, "rope", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.item) + " with " + std::to_string(c.money));
    note->SetVisible(true, 0, false);  // what an earlier refusal left
    cPropertyBag bag;
    bag.SetInt("money", c.money);
    bag.SetBool(c.item, c.boughtBefore);
    Shop().LoadState(bag);
    Shop().BuyItem(enEventType(0), Item(c.item));
    EXPECT_EQ(note->IsVisible(), *c.told != 0);
    if (*c.told) {
      EXPECT_EQ(TextOf(note), c.told);
    }
  }
  note->SetVisible(true, 0, false);
  Shop().Enter();
  EXPECT_FALSE(note->IsVisible()) << "a new visit starts without the note";
}

TEST_F(ShopTest, ThePriceShowsOnlyOnItemsForSale) {
  cGraphics* count = Item("lamp")->FindGraphics("count");
  EXPECT_TRUE(Shop().CallLocalCallback("ShowItemTooltip", enEventType(0), Item("lamp"), nullptr));
  EXPECT_TRUE(count->IsVisible());
  EXPECT_EQ(count->GetText(), "10");

  count->SetVisible(false, 0);
  SetMoney(10);
  Shop().BuyItem(enEventType(0), Item("lamp"));
  Shop().ShowItemTooltip(enEventType(0), Item("lamp"));
  EXPECT_FALSE(count->IsVisible());
}

TEST_F(ShopTest, TheDropEffectFliesACurveWhoseEndFollowsTheCounter) {
  cObject* source = Gui("source");
  Shop().AddMoney(5, source);
  cAnimator* effect = Shop().GetDropEffect();
  ASSERT_NE(effect, nullptr);
  const RO50::TVec2 start = GetRectCentre(source->GetBounds(true));
  const RO50::TVec2 end = GetRectCentre(Counter()->GetBounds(true));
  EXPECT_FLOAT_EQ(start.x, 120);
  EXPECT_FLOAT_EQ(start.y, 210);
  EXPECT_EQ(end, RO50::TVec2(920, 30));
  const auto& path = effect->GetPositionPath();
  ASSERT_EQ(path.size(), 4u);
  EXPECT_EQ(path[1], RO50::TVec2(start.x + 512, start.y));
  EXPECT_EQ(path[2], RO50::TVec2(end.x, end.y + 512));
  EXPECT_EQ(path[3], end);

  // The counter moves while the effect flies: the curve ends where it is now.
  Counter()->SetPosition(Counter()->GetPosition() + RO50::TVec2(-400, 80));
  Counter()->RecomputeBounds();
  Counter()->Update(0.25f);
  const RO50::TVec2 moved = GetRectCentre(Counter()->GetBounds(true));
  EXPECT_EQ(moved, end + RO50::TVec2(-400, 80));
  EXPECT_EQ(effect->GetPositionPath()[2], RO50::TVec2(moved.x, moved.y + 512));
  EXPECT_EQ(effect->GetPositionPath()[3], moved);
  EXPECT_GT(effect->GetPathTime(), 0);

  for (int i = 0; i < 10 && effect->GetState() != eAnimatorDone; ++i) Counter()->Update(0.25f);
  EXPECT_EQ(effect->GetState(), eAnimatorDone);
  // Done: the effect is no longer drawn, and a new game deletes it safely.
  Counter()->Draw();
  Shop().Reset();
  Counter()->Update(0.25f);
  Counter()->Draw();
}

TEST_F(ShopTest, EnteringRefreshesAwardMarksAndTheMoneyText) {
  Achievements().FindAward("award_one")->count = 1;
  SetMoney(42);
  SwitchTo(kStatePlay);
  ShowShop(enEventType(0), nullptr);
  Switch();
  cObject* root = Shop().GetRoot();
  EXPECT_TRUE(root->FindChild("achievement_items", false)->FindChild("unlocked", true)->IsVisible());
  EXPECT_EQ(TextOf(root->FindChild("shop_money_count", false)), "42");
}

TEST_F(ShopTest, TheSectionHoldsMoneyAndBoughtMarksAndALoadRestoresSoldItems) {
  SetMoney(12);
  Shop().BuyItem(enEventType(0), Item("rope"));
  cPropertyBag bag;
  Shop().SaveState(bag);
  int32_t money = 0;
  bool bought = false;
  ASSERT_TRUE(bag.GetInt("money", money));
  EXPECT_EQ(money, 9);
  ASSERT_TRUE(bag.GetBool("rope", bought));
  EXPECT_TRUE(bought);
  ASSERT_TRUE(bag.GetBool("lamp", bought));
  EXPECT_FALSE(bought);

  Shop().Reset();
  Shop().LoadConfig();
  EXPECT_EQ(Shop().GetMoney(), 0);
  log.log.clear();
  bag.SetBool("unknown_item", true);
  Shop().LoadState(bag);
  EXPECT_EQ(Shop().GetMoney(), 9);
  EXPECT_EQ(log.log, std::vector<std::string>{"rope:Sold"});
}

// Quitting with the shop open keeps what was bought in it: the shop gives way to the state
// underneath, which saves (the save made when the shop opened came before the purchase).
TEST_F(ShopTest, AShutdownInTheShopKeepsAPurchaseMadeThere) {
  SwitchTo(kStatePlay);
  SetMoney(12);
  Shop().ShowShop();
  Switch();
  ASSERT_EQ(gApplication->currentState, &Shop());
  ASSERT_TRUE(Shop().BuyItem(enEventType(0), Item("rope")));
  cPropertyBag bag;
  ASSERT_TRUE(ShutdownAndReadSection("game_shop", &bag)) << "quitting in the shop saved nothing";
  int32_t money = 0;
  bool bought = false;
  EXPECT_TRUE(bag.GetInt("money", money));
  EXPECT_EQ(money, 9);
  EXPECT_TRUE(bag.GetBool("rope", bought));
  EXPECT_TRUE(bought);
}

// Money and bought marks that the game cannot have given are damage: the shop starts afresh
// (no money, nothing bought) rather than grant anything, with one debug line; a sound section
// loads as saved.
TEST_F(ShopTest, ALoadBelievesNoMoneyOrPurchaseTheGameCannotGive) {
  const int most = cShopState::kMostMoneyDefault;
  const struct {
    const char* name;
    int32_t money;
    bool lampBought;
    int wantMoney;
    bool wantLamp;
  } cases[] = {
      {"sound", 12, true, 12, true},
      {"all the game gives, spent and left", most - 10, true, most - 10, true},
      {"debt", -1, false, 0, false},
      {"the int's top", INT32_MAX, false, 0, false},
      {"more than the game gives", most + 1, false, 0, false},
      {"left and spent beyond it", most - 9, true, 0, false},
  };
  for (const auto& c : cases) {
    Shop().Reset();
    Shop().LoadConfig();
    cPropertyBag bag;
    bag.SetSection("game_shop");
    bag.SetInt("money", c.money);
    bag.SetBool("lamp", c.lampBought);
    RO50::pfTakeDbgCapture();
    Shop().LoadState(bag);
    EXPECT_EQ(Shop().GetMoney(), c.wantMoney) << c.name;
    EXPECT_EQ(Shop().GetDisplayedMoney(), c.wantMoney) << c.name;
    ASSERT_FALSE(Shop().GetItems().empty());
    EXPECT_EQ(Shop().GetItems()[0].bought, c.wantLamp) << c.name;
    const std::string dbg = RO50::pfTakeDbgCapture();
    const bool told = dbg.find("section 'game_shop'") != std::string::npos;
    EXPECT_EQ(told, c.wantMoney != c.money) << c.name << ": " << dbg;
  }
}

}  // namespace
