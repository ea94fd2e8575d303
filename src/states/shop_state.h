#pragma once
// cShopState (state 13, "shop"): the player's money, the shop's items with their prices and
// bought marks, and the shop screen shown over the state it was opened from. Money comes from
// IncMoneyValue (AddMoney); a gain pops up the main GUI's `shop_money_message`, whose counter
// counts up to the new total while a drop effect flies from the source to the counter.
// Clicking an item's object buys it (BuyItem); what the item gives is its object's OnSuccess
// script. Money and bought marks travel in the section game_shop; a load that finds debt, or
// money and purchases beyond the most the game gives (the settings' `most_money`), starts the
// shop afresh.
//
// The shop screen and the drop effect are owned. The pop-up's count-up and the counter's
// drop-effect callbacks find the shop through the registry and remove themselves when done;
// Reset and the destructor remove the drop-effect ones before the effect goes.
#include <memory>
#include <string>
#include <vector>

#include "states/overlay_state.h"

class cAnimator;

struct stShopItem {
  std::string name;  // the item's object in the shop screen
  unsigned price = 0;
  bool bought = false;
};

class cShopState : public cOverlayState {
 public:
  // The most money a load accepts when the settings name no `most_money`.
  static constexpr int kMostMoneyDefault = 1000000;

  cShopState();
  ~cShopState() override;

  enGameStateId GetStateId() const override { return kStateShop; }
  const char* GetName() const override { return "shop"; }
  void Enter() override;
  // Loads the shop screen's resources.
  void PreInit() override;
  void OnLocationChange() override {}
  bool IsLocationState() const override { return true; }
  void Leave() override;
  void LoadConfig() override;
  void Update(float dt) override;
  void SaveState(cPropertyBag& bag) override;
  void LoadState(cPropertyBag& bag) override;
  // The money and a mark per item, no more money (left and spent) than the game gives. An
  // item the shop no longer sells is left out.
  void DescribeSavedState(cSavedLayout& layout) const override;
  void Reset() override;

  // Adds amount (any sign) to the money; a gain pops the counter up, with the drop effect
  // flying from source when there is one.
  void AddMoney(int amount, cObject* source);
  // Opens the shop (the global command ShowShop).
  void ShowShop();
  void RefreshMoneyText();
  void ShowMoneyMessage(cObject* source);
  void FlyDropEffect(cObject* source, cObject* counter);

  // Commands: the price of the clicked item on its "count" graphics; buying it (OnSuccess on
  // the object when it is not bought and the money covers the price, else OnFail). A refusal
  // is told on the screen's static text "shop_note" (the string-table text "shop_sold_already",
  // or "shop_too_dear" with PRICE and MONEY filled in); a purchase or a new visit clears it.
  bool ShowItemTooltip(enEventType event, cObject* sender);
  bool BuyItem(enEventType event, cObject* sender);

  // Callbacks: the pop-up's count-up (one unit per step, at most one per frame, once the
  // pop-up is fully opaque); the drop effect's update and draw on the counter.
  static void CountUpMoney(cObject* message, float dt);
  static void UpdateDropEffect(cObject* counter, float dt);
  static void DrawDropEffect(cObject* counter);

  int GetMoney() const { return m_money; }
  int GetDisplayedMoney() const { return m_displayedMoney; }
  const std::vector<stShopItem>& GetItems() const { return m_items; }
  cObject* GetRoot() const { return m_root.get(); }
  cAnimator* GetDropEffect() const { return m_dropEffect.get(); }

 protected:
  void DrawOwn() override;

 private:
  // The saved money and bought marks (as the shop holds them when a key is absent); false
  // when they are more than the game gives, or debt.
  bool ReadSaved(const cPropertyBag& bag, int32_t& money, std::vector<bool>& bought,
                 int64_t& spent) const;
  void RemoveDropCallbacks();
  // Shows text on "shop_note", or hides the note for an empty text.
  void ShowNote(const std::string& text);

  std::unique_ptr<cObject> m_root;
  cObject* m_moneyText = nullptr;  // inside m_root
  int m_money = 0;
  int m_displayedMoney = 0;
  float m_countTimer = 0;
  float m_countStep = 0;
  std::unique_ptr<cAnimator> m_dropEffect;
  // The counter the drop-effect callbacks were put on; compared, never followed, unless the
  // main GUI still holds it.
  cObject* m_dropCounter = nullptr;
  std::vector<stShopItem> m_items;
  // The most money a play-through can find: the settings' `most_money`, else a bound that no
  // game reaches (the counter counts one unit a frame).
  int m_mostMoney = kMostMoneyDefault;
};

// The registered shop state; null when the registry holds none of this class.
cShopState* GetShopState();
