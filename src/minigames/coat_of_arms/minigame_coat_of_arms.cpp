#include "minigames/coat_of_arms/minigame_coat_of_arms.h"

#include <algorithm>
#include <cstdio>

#include "app/application.h"
#include "app/property_bag.h"
#include "app/saved_layout.h"
#include "app/state_registry.h"
#include "game/game_controller.h"
#include "media/sound_manager.h"
#include "platform/framework/debug.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/transformation_controller.h"
#include "states/play_state.h"
#include "xml/xml_helpers.h"

using RO50::TVec2;

namespace {

constexpr float kMoveTime = 0.1f;
constexpr float kLayHomeTime = 0.3f;

// Object sounds off while many objects move at once, and back on afterwards.
void SetObjectSounds(bool on) {
  if (cSoundManager* sounds = gApplication->soundManager) sounds->SetEngineEnabled(on);
}

void MoveTo(cObject* object, const TVec2& position, float time) {
  if (object) object->AnimateChannel(eChannelPosition, time, false, false, false, position);
}

void SendToBack(cObject* object) {
  if (object && object->GetParent()) object->GetParent()->SendChildToBack(object);
}

void BringToFront(cObject* object) {
  if (object && object->GetParent()) object->GetParent()->BringChildToFront(object);
}

void Fire(cObject* object, int event) {
  if (object) object->OnEvent(event, false);
}

std::string ItemKey(size_t index, const char* field) {
  char key[32];
  std::snprintf(key, sizeof key, "item_%02zu.%s", index, field);
  return key;
}

}  // namespace

cMinigameCoatOfArms::cMinigameCoatOfArms() : cMinigameState(kStateMinigameCoatOfArms) {
  RegisterCommands();
}

cMinigameCoatOfArms::cMinigameCoatOfArms(enGameStateId id) : cMinigameState(id) {
  RegisterCommands();
}

void cMinigameCoatOfArms::RegisterCommands() {
  BindCommand("ClickOnArea", &cMinigameCoatOfArms::ClickOnArea);
  BindCommand("OnDrop", &cMinigameCoatOfArms::OnDrop);
  BindCommand("MouseEnter", &cMinigameCoatOfArms::MouseEnter);
  BindCommand("MouseLeave", &cMinigameCoatOfArms::MouseLeave);
  BindCommand("CompressSprings", &cMinigameCoatOfArms::CompressSprings);
  BindCommand("UnCompressSprings", &cMinigameCoatOfArms::UnCompressSprings);
  BindCommand("CheckComplete", &cMinigameCoatOfArms::CheckComplete);
  RegisterHandler("ShowHint", ShowHint);
  RegisterHandler("ResetMinigame", ResetMinigame);
}

bool cMinigameCoatOfArms::CurrentGameAutoChecks() {
  cMinigameCoatOfArms* game = Current<cMinigameCoatOfArms>();
  return game && std::string(game->GetName()) != kSpringsName;
}

cObject* cMinigameCoatOfArms::FindInActiveRoot(const std::string& name) const {
  cGameController* c = GetController();
  cObject* root = c ? c->GetActiveRoot() : nullptr;
  // An empty name would find the first unnamed object.
  if (!root || name.empty()) return nullptr;
  return root->FindChild(name, true);
}

cObject* cMinigameCoatOfArms::GetHeld() const {
  cGameController* c = GetController();
  if (!c) return nullptr;
  if (c->selectedItem) return FindInActiveRoot(c->selectedItem->GetName());
  return c->sceneHost.cursorObject;
}

bool cMinigameCoatOfArms::IsHolding() const {
  cGameController* c = GetController();
  return c && (c->selectedItem || c->sceneHost.cursorObject);
}

stCouple* cMinigameCoatOfArms::FindCoupleByPlace(cObject* place) {
  if (!place) return nullptr;
  for (stCouple& couple : couples)
    if (couple.place == place) return &couple;
  return nullptr;
}

// ---- settings and entry ----

void cMinigameCoatOfArms::ReadCouple(TiXmlNode* element) {
  if (couples.size() >= kMaxCouples) {
    RO50::pfWriteDbg("%s: more than %zu couples, the rest left out\n", GetName(), kMaxCouples);
    return;
  }
  couples.emplace_back();
  stCouple& couple = couples.back();
  std::string name;
  if (XmlGetString(element, "place", name)) couple.place = FindInActiveRoot(name);
  if (XmlGetString(element, "item", name)) couple.item = FindInActiveRoot(name);
  if (XmlGetString(element, "current", name)) couple.current = FindInActiveRoot(name);
  couple.start = couple.current;
  XmlGetBool(element, "check", couple.check);
  if (XmlGetString(element, "chain", name)) couple.chain = FindInActiveRoot(name);
  XmlGetFloat(element, "offset_y", couple.offsetY);
  XmlGetFloat(element, "complete_scale", couple.completeScale);
  XmlGetFloat(element, "scale", couple.scale);
  if (couple.current && couple.place) MoveTo(couple.current, couple.place->GetPosition(), 0);
  if (couple.current && couple.current->GetGraphicsCount() >= 2) {
    couple.maskOwner = couple.current;
    CaptureAlphaMask(couple.current->GetGraphics(1), couple.mask);
  }
  XmlGetBool(element, "background", couple.background);
}

void cMinigameCoatOfArms::ReadSettings() {
  cGameController* c = GetController();
  if (!c || !c->gameSettings.loaded) return;
  TiXmlNode* node = XmlFindPath(c->gameSettings, GetSettingsPath().c_str());
  if (!node) return;
  int count = 4;
  if (XmlGetInt(node, "items_count", count)) {
    couples.clear();
    if (count > 0) couples.reserve(std::min<size_t>(size_t(count), kMaxCouples));
  }
  std::string loupeName;
  if (XmlGetString(node, "loupe", loupeName)) loupe = FindInActiveRoot(loupeName);
  if (loupe) loupeRest = loupe->GetPosition();
  if (TiXmlNode* area = XmlFindPath(node, "loupe_area")) {
    int x = 0, y = 0, w = 0, h = 0;
    XmlGetInt(area, "x", x);
    XmlGetInt(area, "y", y);
    XmlGetInt(area, "w", w);
    XmlGetInt(area, "h", h);
    loupeArea = RO50::TRect(x, y, x + w, y + h);
  }
  XmlGetString(node, "flag_to_check", loupeFlag);
  XmlGetBool(node, "springs", springs);
  XmlGetFloat(node, "stiffness", stiffness);
  XmlForEachChild(node, "couple", [this](TiXmlNode* element) {
    ReadCouple(element);
    return true;
  });
  // An item that starts on no place (the star, brought from the inventory) keeps its hidden
  // layer's mask all the same: the lens and the solved coat show its rune too.
  for (stCouple& couple : couples) {
    cObject* item = couple.item;
    if (couple.maskOwner || !item || item->GetGraphicsCount() < 2) continue;
    const bool owned = std::any_of(couples.begin(), couples.end(),
                                   [item](const stCouple& other) { return other.maskOwner == item; });
    if (owned) continue;
    couple.maskOwner = item;
    CaptureAlphaMask(item->GetGraphics(1), couple.mask);
  }
}

void cMinigameCoatOfArms::ApplySavedPlacements() {
  if (savedPlacements.empty()) return;
  // A saved item lies on one place only and is one of the puzzle's own items; anything else
  // is damage, and that place stays empty (a skip still lays every item home).
  std::vector<const cObject*> laid;
  for (stCouple& couple : couples) {
    couple.current = nullptr;
    if (!couple.place) continue;
    auto found = savedPlacements.find(couple.place->GetName());
    if (found == savedPlacements.end()) continue;
    cObject* item = FindInActiveRoot(found->second);
    const bool known = item && std::any_of(couples.begin(), couples.end(),
                                           [item](const stCouple& c) { return c.item == item; });
    const bool twice = std::find(laid.begin(), laid.end(), item) != laid.end();
    if (!known || twice) {
      RO50::pfWriteDbg("%s: saved item '%s' on place '%s' is %s; the place starts empty\n",
                       GetName(), found->second.c_str(), found->first.c_str(),
                       twice ? "laid twice" : "none of the puzzle's items");
      continue;
    }
    laid.push_back(item);
    couple.current = item;
    // The springs of a solved game were pressed down by its solve, and its chains were saved
    // down with the room: each right weight stands down on its spring.
    const bool pressed = complete && item == couple.item && GetName() == std::string(kSpringsName);
    couple.presses = pressed ? 1 : 0;
    MoveTo(couple.current,
           couple.place->GetPosition() + TVec2(0, pressed ? -couple.offsetY : 0.0f), 0);
  }
  savedPlacements.clear();
}

bool cMinigameCoatOfArms::OnFirstEntry() {
  ReadSettings();
  ApplySavedPlacements();
  // A puzzle saved as complete is solved whatever its places held: a save that says complete
  // over another arrangement gets the solution laid (the entry's solved picture lays it),
  // never a solved room opened again.
  if (complete && !CheckArrangement(false))
    RO50::pfWriteDbg("%s: saved as complete, but its places do not hold their items; its "
                     "solution is laid\n", GetName());
  if (CurrentGameAutoChecks()) {
    SetObjectSounds(false);
    const bool right = CheckArrangement(true);
    SetObjectSounds(true);
    if (right && started && !complete) CompleteMinigame(enEventType(42), nullptr);
  }
  return true;
}

void cMinigameCoatOfArms::Leave() {
  if (!active) return;
  cMinigameState::Leave();
  // What is held goes back the one way every room's held things go back.
  if (cGameController* c = GetController()) c->PutHeldBack();
}

void cMinigameCoatOfArms::PutHeldBack() {
  // An item a swap lifted off its place lies on no place until its drop (the item's OnDrop
  // link) lays it on a free one; an item whose content lacks that link is laid here.
  cGameController* c = GetController();
  cObject* item = swappedOff;
  if (!item || (c && c->sceneHost.cursorObject == item)) return;
  swappedOff = nullptr;
  const bool placed = std::any_of(couples.begin(), couples.end(),
                                  [item](const stCouple& k) { return k.current == item; });
  if (placed) return;
  auto free = std::find_if(couples.begin(), couples.end(),
                           [](const stCouple& k) { return k.place && !k.current; });
  if (free == couples.end()) return;
  free->current = item;
  MoveTo(item, free->place->GetPosition(), kMoveTime);
  SetObjectSounds(false);
  CheckArrangement(false);
  SetObjectSounds(true);
}

// ---- the arrangement ----

bool cMinigameCoatOfArms::CheckArrangement(bool events) {
  cGameController* c = GetController();
  cObject* cursor = c ? c->sceneHost.cursorObject : nullptr;
  bool result = true;
  for (size_t i = 0; i < couples.size(); ++i) {
    stCouple& couple = couples[i];
    const bool right = !couple.check || couple.current == couple.item;
    if (!right) {
      result = false;
      if (events) Fire(couple.current, OnMessage);
    }
    if (events && right && couple.current) {
      Fire(couple.current, OnSuccess);
      Fire(couple.place, OnSuccess);
    }
    if (couple.current && couple.background && couple.current != cursor)
      SendToBack(couple.current);
    if (couple.place) couple.place->SetCursorName(couple.current ? "hand" : "gears");
  }
  return result;
}

bool cMinigameCoatOfArms::ClickOnArea(enEventType, cObject* place) {
  cGameController* c = GetController();
  // A solved shield keeps every item home: it takes no item up and lays none.
  if (!c || complete) return true;
  if (stCouple* couple = FindCoupleByPlace(place)) {
    // Each branch ends the click's own work; the completion check below follows every one.
    if (!IsHolding() && !couple->current) {
      Fire(place, OnFail);
    } else if (!IsHolding() || !PutOnPlace(*couple)) {
      // Re-found: a handler may have changed the couples.
      couple = FindCoupleByPlace(place);
      if (couple && couple->current) TakeOntoCursor(couple->current);
    }
  } else if (IsHolding()) {
    c->PutHeldBack();
  }
  if (CurrentGameAutoChecks() && CheckArrangement(false))
    CompleteMinigame(enEventType(42), nullptr);
  return true;
}

void cMinigameCoatOfArms::TakeOntoCursor(cObject* item) {
  cGameController* c = GetController();
  if (!c || !item) return;
  BringToFront(item);
  c->SetCursorObject(item, kMoveTime, true, nullptr, true);
  Fire(item, OnMouseLeave);
  Fire(item, OnMessage);
  if (cObject* parent = item->GetParent()) c->SendMessage(parent, "$take", false);
}

void cMinigameCoatOfArms::UseUpSelectedItem() {
  cGameController* c = GetController();
  if (!c || !c->selectedItem) return;
  cGraphics* selected = c->selectedItem;
  cGraphics* removed = c->inventory.RemoveItem(selected->GetName());
  if (removed && removed == c->selectedItem) c->SelectInventoryItem(nullptr, false);
}

bool cMinigameCoatOfArms::PutOnPlace(stCouple& target) {
  cGameController* c = GetController();
  cObject* held = GetHeld();
  if (!c || !held) return false;
  // The couple may move in memory when a handler adds couples: keep its index.
  const size_t index = size_t(&target - couples.data());
  cObject* place = target.place;
  const TVec2 home = place ? place->GetPosition() : held->GetPosition();
  if (held->IsVisible()) {
    MoveTo(held, home, kMoveTime);
  } else {
    held->SetVisible(true, c->defaultFadeTime, false);
    MoveTo(held, home, 0);
  }
  c->SetCursorObject(nullptr, 0, false, nullptr, true);
  for (stCouple& couple : couples)
    if (couple.current == held) couple.current = nullptr;
  if (index >= couples.size()) return true;
  // The laid inventory item leaves the inventory whether or not the place was occupied: an
  // item on the shield must not stay in the inventory as well.
  UseUpSelectedItem();
  cObject* other = couples[index].current;
  if (held == swappedOff) swappedOff = nullptr;
  if (other && other != held) {
    swappedOff = other;
    BringToFront(other);
    c->SetCursorObject(other, kMoveTime, true, nullptr, true);
    Fire(other, OnMouseLeave);
    Fire(other, OnMessage);
    c->keepItemOnCursor = true;
  }
  stCouple& couple = couples[index];
  couple.current = held;
  if (held == couple.item) {
    Fire(held, OnSuccess);
    Fire(place, OnSuccess);
  } else {
    Fire(held, OnFail);
  }
  if (cObject* parent = held->GetParent()) c->SendMessage(parent, "$swap", false);
  return true;
}

bool cMinigameCoatOfArms::OnDrop(enEventType, cObject* item) {
  if (complete || !item || !item->IsVisible() || item->GetController()) return true;
  cGameController* c = GetController();
  stCouple* home = nullptr;
  for (stCouple& couple : couples)
    if (couple.current == item) {
      home = &couple;
      break;
    }
  if (!home)
    for (stCouple& couple : couples)
      if (!couple.current) {
        home = &couple;
        home->current = item;
        break;
      }
  if (home && home->place) MoveTo(item, home->place->GetPosition(), kMoveTime);
  for (size_t i = 0; i < couples.size(); ++i) {
    stCouple& couple = couples[i];
    if (!couple.current) continue;
    if (couple.current == couple.item && couple.current == item) {
      Fire(item, OnSuccess);
      Fire(couple.place, OnSuccess);
      if (couple.place) couple.place->SetCursorName("hand");
    }
    if (couple.background) SendToBack(couple.current);
    if (couple.current == item && c) {
      const std::string flag = item->GetName();
      c->SetFlag(flag, true);
      Fire(couple.place, ::OnDrop);
      c->SetFlag(flag, false);
    }
  }
  if (CurrentGameAutoChecks() && CheckArrangement(false))
    CompleteMinigame(enEventType(42), nullptr);
  return true;
}

bool cMinigameCoatOfArms::MouseEnter(enEventType, cObject* place) {
  cGameController* c = GetController();
  cObject* cursor = c ? c->sceneHost.cursorObject : nullptr;
  for (stCouple& couple : couples)
    if (place && couple.place == place && couple.current && couple.current != cursor)
      Fire(couple.current, OnMouseEnter);
  return true;
}

bool cMinigameCoatOfArms::MouseLeave(enEventType, cObject* place) {
  for (stCouple& couple : couples)
    if (place && couple.place == place && couple.current) Fire(couple.current, OnMouseLeave);
  return true;
}

bool cMinigameCoatOfArms::CheckComplete(enEventType, cObject*) {
  if (!complete && CheckArrangement(false)) CompleteMinigame(enEventType(42), nullptr);
  return true;
}

void cMinigameCoatOfArms::LayItemsHome() {
  bool first = true;
  for (size_t i = 0; i < couples.size(); ++i) {
    stCouple& couple = couples[i];
    cObject* item = couple.item;
    if (!item) continue;
    // An item laid home by the player has been told so already and is on its way there.
    if (couple.current == item && item->IsVisible()) continue;
    if (!item->IsVisible()) item->SetVisible(true, 0, false);
    // The item leaves any other place it lay on.
    for (stCouple& other : couples)
      if (&other != &couple && other.current == item) other.current = nullptr;
    couple.current = item;
    if (couple.place) MoveTo(item, couple.place->GetPosition(), kLayHomeTime);
    Fire(item, OnSuccess);
    Fire(couple.place, OnSuccess);
    // Only the first couple's events are heard.
    if (first) SetObjectSounds(false);
    first = false;
    if (couple.background) SendToBack(item);
  }
  SetObjectSounds(true);
}

void cMinigameCoatOfArms::ShowSolved() {
  // What is held goes back first, at once, the one way every held thing goes back, so that
  // nothing stays on the pointer.
  if (cGameController* c = GetController())
    c->PutHeldBack(true);
  else
    PutHeldBack();
  // An arrangement that is right already (the player's, a restored one) stays as it lies,
  // every item of it in view (an item laid home by a skip is shown by it, not by the room).
  if (!CheckArrangement(false))
    LayItemsHome();
  else
    for (stCouple& couple : couples)
      if (couple.item && couple.current == couple.item && !couple.item->IsVisible())
        couple.item->SetVisible(true, 0, false);
  if (std::string(GetName()) == kSpringsName) PressSpringsDown();
}

bool cMinigameCoatOfArms::ShowHint(enEventType event, cObject* sender) {
  cMinigameCoatOfArms* game = Current<cMinigameCoatOfArms>();
  cGameController* c = game ? game->GetController() : nullptr;
  if (c && c->hint && c->hint->IsCharged() && game->started && !game->complete) {
    for (const stCouple& couple : game->couples) {
      cObject* place = couple.place;
      if (!place || !place->IsVisible() || !place->IsEnabled()) continue;
      if (!couple.current || couple.current == couple.item) continue;
      cObject* target = nullptr;
      for (const stCouple& home : game->couples)
        if (home.item == couple.current) {
          target = home.place;
          break;
        }
      c->StartHintAt(couple.current, target);
      return true;
    }
  }
  cPlayState::ShowHint(event, sender);
  return true;
}

// ---- saving ----

void cMinigameCoatOfArms::SaveBoard(cPropertyBag& bag) {
  cGameController* c = GetController();
  // A carried item is saved on the place it was taken from (an inventory item stays chosen).
  if (active && c && !c->selectedItem && c->sceneHost.cursorObject) c->PutHeldBack();
  cMinigameState::SaveBoard(bag);
  if (couples.empty()) {
    // Entered, its board not built (one not entered since the load is saved as read by the
    // base): the placements read go back as they came.
    bag.SetBlob(4, "PLACES_CNT", &readCount);
    for (const auto& [key, text] : readPlacements) bag.SetString(key, text);
    return;
  }
  const int32_t count = int32_t(couples.size());
  bag.SetBlob(4, "PLACES_CNT", &count);
  for (size_t i = 0; i < couples.size(); ++i) {
    const stCouple& couple = couples[i];
    if (!couple.current) continue;
    bag.SetString(ItemKey(i, "place"), couple.place ? couple.place->GetName() : std::string());
    bag.SetString(ItemKey(i, "item"), couple.current->GetName());
  }
}

void cMinigameCoatOfArms::DescribeSavedState(cSavedLayout& layout) const {
  cMinigameState::DescribeSavedState(layout);
  layout.Int("PLACES_CNT", 0, int32_t(kMaxCouples))
      .Text("item_#.place")
      .Below("PLACES_CNT")
      .Text("item_#.item")
      .Below("PLACES_CNT");
}

void cMinigameCoatOfArms::LoadBoard(cPropertyBag& bag) {
  cMinigameState::LoadBoard(bag);
  int32_t count = 0;
  bag.GetInt("PLACES_CNT", count);
  // A damaged count must not spin through billions of keys: no game has more couples.
  if (count < 0 || count > int32_t(kMaxCouples)) {
    RO50::pfWriteDbg("%s: section '%s': PLACES_CNT %d not in 0..%zu; the places start as set "
                     "up\n", GetName(), bag.GetSection().c_str(), int(count), kMaxCouples);
    count = 0;
  }
  readCount = count;
  readPlacements.clear();
  for (int32_t i = 0; i < count; ++i) {
    std::string place, item;
    if (bag.GetString(ItemKey(size_t(i), "place"), place) &&
        bag.GetString(ItemKey(size_t(i), "item"), item)) {
      savedPlacements[place] = item;
      readPlacements.emplace_back(ItemKey(size_t(i), "place"), place);
      readPlacements.emplace_back(ItemKey(size_t(i), "item"), item);
    }
  }
}

void cMinigameCoatOfArms::LayStartArrangement() {
  cGameController* c = GetController();
  if (c) c->PutHeldBack();
  for (stCouple& couple : couples) {
    couple.current = couple.start;
    if (!couple.current) continue;
    if (!couple.current->IsVisible()) couple.current->SetVisible(true, 0, false);
    if (couple.place) MoveTo(couple.current, couple.place->GetPosition(), 0);
  }
  SetObjectSounds(false);
  CheckArrangement(false);
  SetObjectSounds(true);
}

bool cMinigameCoatOfArms::ResetMinigame(enEventType event, cObject* sender) {
  cMinigameCoatOfArms* game = Current<cMinigameCoatOfArms>();
  if (game && game->started && !game->complete) game->LayStartArrangement();
  return cMinigameState::ResetMinigame(event, sender);
}

void cMinigameCoatOfArms::Reset() {
  swappedOff = nullptr;
  savedPlacements.clear();
  readCount = 0;
  readPlacements.clear();
  couples.clear();
  loupe = nullptr;
  cMinigameState::Reset();
}
