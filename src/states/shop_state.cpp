/*
 * Sells the items listed in the game settings and animates the money counter of the main GUI.
 * m_money is the real amount and m_displayedMoney the one shown there: AddMoney raises the first,
 * and CountUpMoney brings the second up to it step by step. Buying and loading set both at once.
 * The callbacks placed on GUI objects are static and look the shop up again on each call.
 * LoadConfig has to run before LoadState, because saved marks are read for the configured items
 * only.
 */
#include "states/shop_state.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "app/application.h"
#include "app/property_bag.h"
#include "app/saved_layout.h"
#include "app/state_registry.h"
#include "game/game_controller.h"
#include "media/particle_effect.h"
#include "platform/framework/debug.h"
#include "platform/framework/platform.h"
#include "platform/framework/str.h"
#include "platform/framework/string_table.h"
#include "scene/animator.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "states/achievements_state.h"
#include "states/global_commands.h"
#include "widgets/static_text.h"
#include "xml/xml_helpers.h"

namespace {
// The drop effect's curve bulges this far right of its start and below its end.
constexpr float kDropCurveBulge = 512.0f;


// The counters are static texts; anything else shows no number.
void SetCounterText(cObject* counter, int value) {
  if (auto* text = dynamic_cast<GUI::cStaticText*>(counter))
    text->SetText(RO50::str::format("%d", value).std(), false);
}

cObject* FindMoneyCounter(cObject* message) {
  return message ? message->FindChild("shop_money_count", true) : nullptr;
}

// The string-table text of id with each placeholder replaced by its number.
std::string Filled(const char* id, std::initializer_list<std::pair<const char*, int64_t>> numbers) {
  RO50::str text = RO50::TPlatform::GetInstance()->GetStringTable()->GetString(id);
  for (const auto& [placeholder, value] : numbers)
    text.replace(placeholder, std::to_string(value));
  return text.std();
}
}  // namespace

// Null when no shop is registered under the id or the state there is of another class; callers
// test for it.
cShopState* GetShopState() { return dynamic_cast<cShopState*>(GetGameState(kStateShop)); }

cShopState::cShopState() {
  BindCommand("ShowItemTooltip", &cShopState::ShowItemTooltip);
  BindCommand("BuyItem", &cShopState::BuyItem);
}

cShopState::~cShopState() { RemoveDropCallbacks(); }

void cShopState::RemoveDropCallbacks() {
  if (!m_dropCounter) return;
  // The counter belongs to the main GUI, which may have gone before the shop.
  if (m_dropCounter == FindMoneyCounter(FindInGui("shop_money_message"))) {
    // Only a counter found again in the GUI is dereferenced; otherwise the stored address is just
    // dropped.
    m_dropCounter->SetUpdateCallback(nullptr);
    m_dropCounter->SetPostDrawCallback(nullptr);
  }
  m_dropCounter = nullptr;
}

void cShopState::LoadConfig() {
  if (loaded) return;
  TiXmlNode* node = SettingsNode();
  if (node) {
    const std::string object = XmlGetStringOr(node, "object", std::string());
    if (!object.empty()) {
      // m_moneyText points into the tree m_root owns, so it is cleared before the old tree goes
      // and set again only if the new one loads.
      m_moneyText = nullptr;
      m_root.reset(LoadPanel(object, true));
      if (m_root) m_moneyText = m_root->FindChild("shop_money_count", true);
    }
    int most = m_mostMoney;
    if (XmlGetInt(node, "most_money", most)) {
      if (most >= 0) {
        m_mostMoney = most;
      } else {
        pfWriteDbg("game settings: shop: most_money %d is negative, using %d\n", most,
                   m_mostMoney);
      }
    }
    XmlForEachChild(node, "item", [this](TiXmlNode* e) {
      stShopItem item;
      XmlGetString(e, "name", item.name);
      int price = 0;
      if (XmlGetInt(e, "price", price)) item.price = unsigned(price);
      m_items.push_back(item);
      return true;
    });
    const std::string drop = XmlGetStringOr(node, "drop_effect", std::string());
    if (!drop.empty()) {
      // A flight still under way is ended first, as its callbacks would otherwise go on with the
      // new animator.
      RemoveDropCallbacks();
      m_dropEffect = std::make_unique<cAnimator>();
      m_dropEffect->LoadFromXml(drop);
    }
  }
  // Set even without a settings node, so the next call does not try again while it stays true.
  loaded = true;
}

void cShopState::ShowShop() { Open(true); }

void cShopState::Enter() {
  if (active) return;
  cGameState::Enter();
  if (m_root) {
    m_root->SetVisible(true, controller ? controller->defaultFadeTime : 0.0f, false);
    m_root->LoadResources();
    if (cObject* marks = m_root->FindChild("achievement_items", true))
      if (cAchievementsState* achievements = GetAchievementsState())
        achievements->RefreshAwardMarks(marks);
  }
  // A refusal is told for the visit it happened in.
  ShowNote(std::string());
  RefreshMoneyText();
}

void cShopState::PreInit() {
  if (m_root) m_root->LoadResources();
}

void cShopState::Leave() {
  if (!active) return;
  if (m_root) {
    if (m_root->IsVisible()) m_root->SetVisible(false, 0, false);
    m_root->UnloadResources();
  }
  active = false;
  gApplication->RemoveStateFromHistory(kStateShop);
}

void cShopState::Update(float dt) {
  if (lockDepth <= 0) {
    if (!m_root) {
      // Without a shop screen nothing could ever close the shop: it gives way at once.
      ReturnToPrevious();
    } else {
      m_root->Update(dt);
      // Hiding the root is what closes the shop: when its fade has ended, the previous state is
      // requested. Later updates repeat the call harmlessly, since the id is forgotten after the
      // first.
      if (IsFadedOut(*m_root)) ReturnToPrevious();
    }
  }
  // The controller keeps running while the shop is paused, and with or without a screen.
  if (cGameController* c = Controller()) c->Update(dt);
}

void cShopState::DrawOwn() {
  if (m_root) m_root->Draw();
}

// m_moneyText may be null: the cast in SetCounterText then gives null and nothing is written.
void cShopState::RefreshMoneyText() { SetCounterText(m_moneyText, m_money); }

// With 100 held and 100 shown, an amount of -30 puts both at 70 at once, while +30 makes 130 held
// and leaves 100 shown for the count-up to raise.
void cShopState::AddMoney(int amount, cObject* source) {
  m_money += amount;
  // A loss never leaves the counter showing more than there is.
  if (m_displayedMoney > m_money) {
    m_displayedMoney = m_money;
    SetCounterText(FindMoneyCounter(FindInGui("shop_money_message")), m_displayedMoney);
  }
  if (amount > 0) ShowMoneyMessage(source);
}

void cShopState::ShowMoneyMessage(cObject* source) {
  cObject* message = FindInGui("shop_money_message");
  if (!message) return;
  // The whole count-up takes about half a second.
  const int64_t missing = int64_t(m_money) - int64_t(m_displayedMoney);
  // The step is the time per unit: 10 missing gives 0.05 s. The test also guards the division;
  // with nothing missing the old step stays and CountUpMoney takes itself off.
  if (missing > 0) m_countStep = 0.5f / float(missing);
  if (!message->IsVisible()) message->SetVisible(true, 0, false);
  // The count-up sits on the message and the drop's callbacks on the counter, so neither replaces
  // the other.
  message->SetUpdateCallback(&cShopState::CountUpMoney);
  cObject* counter = FindMoneyCounter(message);
  if (!counter) return;
  SetCounterText(counter, m_displayedMoney);
  if (source && m_dropEffect) FlyDropEffect(source, counter);
}

void cShopState::CountUpMoney(cObject* message, float dt) {
  cShopState* shop = GetShopState();
  if (!shop) {
    message->SetUpdateCallback(nullptr);
    return;
  }
  // Until the message is fully opaque nothing is counted and the timer stands still.
  if (message->GetOpacity() < 1) return;
  // The difference is taken in 64 bits because two ints of opposite sign can lie further apart
  // than an int holds.
  if (int64_t(shop->m_money) - int64_t(shop->m_displayedMoney) <= 0) {
    message->SetUpdateCallback(nullptr);
    return;
  }
  shop->m_countTimer += dt;
  if (shop->m_countTimer < shop->m_countStep) return;
  // The excess time is dropped, not carried over, so one update adds at most one unit.
  shop->m_countTimer = 0;
  shop->m_displayedMoney += 1;
  if (shop->m_displayedMoney == shop->m_money) message->SetUpdateCallback(nullptr);
  SetCounterText(FindMoneyCounter(message), shop->m_displayedMoney);
}

void cShopState::FlyDropEffect(cObject* source, cObject* counter) {
  if (!m_dropEffect || !source || !counter) return;
  // If the GUI now has a different counter, the old one must lose its callbacks before
  // m_dropCounter is overwritten.
  if (m_dropCounter && m_dropCounter != counter) RemoveDropCallbacks();
  m_dropEffect->Reset();
  const RO50::TVec2 start = GetRectCentre(source->GetBounds(true));
  const RO50::TVec2 end = GetRectCentre(counter->GetBounds(true));
  // From (100, 200) to (900, 50) the four points are (100, 200), (612, 200), (900, 562) and (900,
  // 50): the path sets off to the right and reaches the counter from below.
  m_dropEffect->AddPathPoint(start);
  m_dropEffect->AddPathPoint(RO50::TVec2(start.x + kDropCurveBulge, start.y));
  m_dropEffect->AddPathPoint(RO50::TVec2(end.x, end.y + kDropCurveBulge));
  m_dropEffect->AddPathPoint(end);
  m_dropCounter = counter;
  counter->SetPostDrawCallback(&cShopState::DrawDropEffect);
  counter->SetUpdateCallback(&cShopState::UpdateDropEffect);
}

void cShopState::UpdateDropEffect(cObject* counter, float dt) {
  cShopState* shop = GetShopState();
  cAnimator* effect = shop ? shop->m_dropEffect.get() : nullptr;
  // The update and draw callbacks each take themselves off once the effect is done or gone.
  // m_dropCounter keeps its address until RemoveDropCallbacks or the next flight.
  if (!effect || effect->GetState() == eAnimatorDone) {
    counter->SetUpdateCallback(nullptr);
    return;
  }
  // The end follows the counter, wherever it has moved since the flight began.
  const RO50::TVec2 end = GetRectCentre(counter->GetBounds(true));
  // Uses the same offset as FlyDropEffect, so the path still arrives from below; its first two
  // points stay where they were.
  effect->SetPathEnd(RO50::TVec2(end.x, end.y + kDropCurveBulge), end);
  effect->Update(dt);
}

// Runs after the counter has drawn itself, which puts the effect on top of it.
void cShopState::DrawDropEffect(cObject* counter) {
  cShopState* shop = GetShopState();
  cAnimator* effect = shop ? shop->m_dropEffect.get() : nullptr;
  if (!effect || effect->GetState() == eAnimatorDone) {
    counter->SetPostDrawCallback(nullptr);
    return;
  }
  effect->Draw(false);
}

// Items are matched by the sender's object name, so the objects on the shop screen must be named
// as in the settings. A bought item is passed over and its price is not shown.
bool cShopState::ShowItemTooltip(enEventType, cObject* sender) {
  if (!sender) return true;
  for (const stShopItem& item : m_items) {
    if (item.bought || item.name != sender->GetName()) continue;
    cGraphics* count = sender->FindGraphics("count");
    if (!count) return true;
    count->SetVisible(true, 0);
    count->SetText(std::to_string(item.price), false, true);
    return true;
  }
  return true;
}

// The first item with the sender's name settles the matter, bought or refused. A price equal to
// the money is affordable: 100 held and a price of 100 leaves 0.
bool cShopState::BuyItem(enEventType, cObject* sender) {
  if (!sender) return true;
  for (stShopItem& item : m_items) {
    if (item.name != sender->GetName()) continue;
    // Signed: money below zero buys nothing.
    if (!item.bought && int64_t(m_money) >= int64_t(item.price)) {
      // The test above has shown the price to be no larger than m_money, so the cast to int loses
      // nothing.
      m_money -= int(item.price);
      // The count-up only goes upwards, so the shown amount is lowered here; one still running
      // then finds nothing missing and ends.
      m_displayedMoney = m_money;
      item.bought = true;
      ShowNote(std::string());
      sender->OnEvent(OnSuccess, false);
      RefreshMoneyText();
    } else {
      // The player hears why: the item is theirs already, or what it costs and what they have.
      ShowNote(item.bought ? Filled("shop_sold_already", {})
                           : Filled("shop_too_dear", {{"PRICE", int64_t(item.price)},
                                                      {"MONEY", int64_t(m_money)}}));
      sender->OnEvent(OnFail, false);
    }
    return true;
  }
  return true;
}

// The note is optional: without a screen, or without a static text named "shop_note" on it,
// nothing happens.
void cShopState::ShowNote(const std::string& text) {
  cObject* note = m_root ? m_root->FindChild("shop_note", true) : nullptr;
  auto* label = note && note->GetKind() == GUI::cStaticText::kKind
                    ? dynamic_cast<GUI::cStaticText*>(note)
                    : nullptr;
  if (!label) return;
  if (text.empty()) {
    if (note->IsVisible()) note->SetVisible(false, 0, false);
    return;
  }
  label->SetText(text, false);
  if (!note->IsVisible()) note->SetVisible(true, 0, false);
}

// Item names serve as keys, so an item renamed in the settings no longer finds its old mark.
void cShopState::SaveState(cPropertyBag& bag) {
  bag.SetInt("money", m_money);
  for (const stShopItem& item : m_items) bag.SetBool(item.name, item.bought);
}

// Fills the outputs even when it answers false, as both callers report them. bought must come in
// empty: one mark per item is appended, in the order of m_items. With a limit of 1000 and 650
// spent, 300 money passes (950) and 400 does not (1050).
bool cShopState::ReadSaved(const cPropertyBag& bag, int32_t& money,
                           std::vector<bool>& bought, int64_t& spent) const {
  money = m_money;
  bag.GetInt("money", money);
  spent = 0;
  for (const stShopItem& item : m_items) {
    bool mark = item.bought;
    bag.GetBool(item.name, mark);
    bought.push_back(mark);
    if (mark) spent += item.price;
  }
  // The money left and the money spent together are money found in the game: more than the
  // game gives, or debt, is damage.
  return money >= 0 && int64_t(money) + spent <= int64_t(m_mostMoney);
}

void cShopState::DescribeSavedState(cSavedLayout& layout) const {
  layout.Int("money", 0, m_mostMoney);
  for (const stShopItem& item : m_items) layout.Bool(item.name);
  layout.Unknown(cSavedLayout::enUnknown::kLeftOut);
  // The same test as in LoadState, through ReadSaved, so the two cannot disagree; an empty string
  // means no complaint. The rule captures this, so the layout must not apply it after the shop is
  // gone.
  layout.Rule([this](const cPropertyBag& bag) {
    int32_t money = 0;
    std::vector<bool> bought;
    int64_t spent = 0;
    if (ReadSaved(bag, money, bought, spent)) return std::string();
    return "money " + std::to_string(money) + " and " + std::to_string(spent) +
           " spent are more than the game gives";
  });
}

void cShopState::LoadState(cPropertyBag& bag) {
  int32_t money = 0;
  std::vector<bool> bought;
  int64_t spent = 0;
  // Damage starts the shop afresh rather than grant anything.
  if (!ReadSaved(bag, money, bought, spent)) {
    pfWriteDbg("shop: section '%s': money %d and %lld spent are not in 0..%d; the shop starts "
               "afresh\n", bag.GetSection().c_str(), int(money), (long long)spent, m_mostMoney);
    money = 0;
    // ReadSaved has already appended a mark for each item, so the size is right for the loop
    // below.
    bought.assign(bought.size(), false);
    if (gApplication) gApplication->profiles.NoteDamagedProgress("shop");
  }
  m_money = money;
  m_displayedMoney = m_money;
  for (size_t i = 0; i < m_items.size(); ++i) m_items[i].bought = bought[i];
  // Money and marks are in place by now. What remains is to tell the screen's objects, and without
  // a screen there are none.
  if (!m_root) return;
  for (const stShopItem& item : m_items)
    if (item.bought)
      if (cObject* object = m_root->FindChild(item.name, true)) object->OnEvent(OnRestored, false);
}

void cShopState::Reset() {
  cGameState::Reset();
  m_money = 0;
  m_displayedMoney = 0;
  m_countTimer = 0;
  previousState = kStateNone;
  if (cObject* message = FindInGui("shop_money_message"))
    if (message->IsVisible()) message->SetVisible(false, 0, false);
  // The configuration is dropped too, so LoadConfig has to fill it again before anything can be
  // sold or restored.
  m_items.clear();
  m_mostMoney = kMostMoneyDefault;
  // Cleared ahead of m_root, whose tree it points into.
  m_moneyText = nullptr;
  m_root.reset();
  RemoveDropCallbacks();
  m_dropEffect.reset();
}

bool ShowShop(enEventType, cObject*) {
  if (cShopState* shop = GetShopState()) shop->ShowShop();
  return true;
}
