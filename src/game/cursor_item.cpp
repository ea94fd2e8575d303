// The cursor object, the selected inventory item and the item flights.
#include <algorithm>
#include <cmath>

#include "app/application.h"
#include "app/game_state.h"
#include "app/game_state_id.h"
#include "app/input_manager.h"
#include "app/state_registry.h"
#include "game/game_controller.h"
#include "game/notify_messages.h"
#include "media/particle_effect.h"
#include "platform/framework/debug.h"
#include "scene/animator.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/transformation_controller.h"

namespace {

RO50::TVec2 PointerPosition() {
  const cInputManager* input = gApplication->inputManager.get();
  if (!input) return {0, 0};
  return {float(input->pointer.x), float(input->pointer.y)};
}

float Width(const RO50::TRect& r) { return float(r.right - r.left); }
float Height(const RO50::TRect& r) { return float(r.bottom - r.top); }

// The point in the space whose world matrix is m (row vectors, translation in row 2); the
// point unchanged for a matrix that cannot be inverted.
RO50::TVec2 IntoSpace(const RO50::TMat3& m, const RO50::TVec2& p) {
  const float a = m.m[0][0], b = m.m[0][1], c = m.m[1][0], d = m.m[1][1];
  const float det = a * d - b * c;
  if (det == 0) return p;
  const float x = p.x - m.m[2][0];
  const float y = p.y - m.m[2][1];
  return {(x * d - y * c) / det, (y * a - x * b) / det};
}

// The slot's area measured as the flights centre things in it.
RO50::TRect SlotArea(cObject* slot) { return slot->GetAreaRect(slot->IsAreaRelative()); }

}  // namespace

// Deselection restores the hovered object's own cursor, or the default one.
static void RestoreCursor(cGameController& c) {
  cInputManager* input = gApplication->inputManager.get();
  if (!input || c.toolCursorName.empty()) return;
  cObject* hovered = c.sceneHost.hovered;
  if (hovered && !hovered->GetCursorName().empty() && c.AllowsContextualCursors())
    input->SetCursorByName(hovered->GetCursorName());
  else
    input->ResetCursor();
}

void cGameController::SelectInventoryItem(cGraphics* item, bool flyBack) {
  showItemOnCursor = true;
  cGraphics* old = selectedItem;
  // A different item (or none).
  if (item != old) {
    if (old) {
      if (old->GetType() == eGraphicsParticles && old->IsEnabled()) old->SetEnabled(false);
      if (item || IsHiddenObjectStateId(GetCurrentStateId()) || !flyBack) {
        inventory.NotifySlot(old, false, false);
      } else if (inventory.GetItemCount(old) > 0) {
        SendMessage(guiRoot.get(), "$invitem_fly", false);
        FlyItemToInventory(old, nullptr, nullptr, selectedItemCursorObject);
      } else {
        ShowCantUseAbility();
      }
      SetFlag(old->GetName(), false);
      if (selectedItemCursorObject && selectedItemCursorObject->GetName() == old->GetName()) {
        selectedItemCursorObject->SetVisible(false, 0, false);
        SetCursorObject(nullptr, 0, false, nullptr, true);
      }
      selectedItemCursorObject = nullptr;
      selectedItem = nullptr;
    }
    if (item) {
      if (!item->IsEnabled()) {
        // A locked item.
        SendMessage(guiRoot.get(), "$inv_item_locked", false);
        return;
      }
      selectedItem = item;
      SetFlag(item->GetName(), true);
      if (cObject* onCursor =
              inventoryObjects ? inventoryObjects->FindChild(item->GetName(), true) : nullptr) {
        selectedItemCursorObject = onCursor;
        SetCursorObject(onCursor, 0, false, nullptr, true);
      }
      // An item still flying back is taken out of the air.
      for (size_t i = 0; i < itemFlights.size(); ++i) {
        cAnimator* a = itemFlights[i].animator.get();
        const bool carries = a->GetCarriedGraphics() == item ||
                             (a->GetCarriedObject() &&
                              a->GetCarriedObject()->GetName() == item->GetName());
        if (!carries) continue;
        spareAnimators.push_back(std::move(itemFlights[i].animator));
        itemFlights.erase(itemFlights.begin() + std::ptrdiff_t(i));
        if (itemFlights.empty() && inventoryPanel && !inventoryPanel->IsEnabled())
          inventoryPanel->SetEnabled(true, false);
        break;
      }
      inventory.NotifySlot(item, true, false);
      if (!toolCursorName.empty() && AllowsContextualCursors())
        if (cInputManager* input = gApplication->inputManager.get())
          input->SetCursorByName(toolCursorName);
      return;
    }
  } else if (item) {
    // A second click on the selected item returns it at once.
    inventory.NotifySlot(item, false, true);
    SetFlag(item->GetName(), false);
    selectedItem = nullptr;
    if (selectedItemCursorObject && selectedItemCursorObject->GetName() == item->GetName()) {
      selectedItemCursorObject->SetVisible(false, 0, false);
      SetCursorObject(nullptr, 0, false, nullptr, true);
    }
    selectedItemCursorObject = nullptr;
    return;
  }
  // Nothing selected now.
  keepItemOnCursor = false;
  RestoreCursor(*this);
}

void cGameController::DeselectInventoryItem(const std::string& name, bool remember) {
  cGraphics* taken = inventory.RemoveItem(name);
  if (!taken || taken != selectedItem) return;
  const stInventoryItem* left = inventory.FindEntryByName(name);
  itemToReselect = remember && left && left->count > 0 ? taken : nullptr;
  SelectInventoryItem(nullptr, false);
}

void cGameController::DropAbility() {
  itemToReselect = nullptr;
  SelectInventoryItem(nullptr, false);
}

void cGameController::SetCursorObject(cObject* o, float t, bool dropOnClick, cObject* bounding,
                                      bool fireDrop) {
  cObject* c = sceneHost.cursorObject;
  if (o == c) return;
  // The current one glides (or jumps) home.
  if (c) {
    // Back at its place it takes clicks as it did before it was taken (left disabled, a thing
    // sent back could never be taken again); its drop handler has the last word.
    if (cursorObjectWasEnabled && !c->IsEnabled()) c->SetEnabled(true, false);
    if (fireDrop && sceneHost.cursorObject == c) c->OnEvent(OnDrop, false);
    // The handlers may have deleted it.
    c = sceneHost.cursorObject;
    if (c && !c->GetController()) {
      const RO50::TVec2 home = cursorObjectHome;
      const RO50::TVec2 companionHome{home.x * companionScale, home.y * companionScale};
      if (t > 0) {
        landingObject = c;
        c->AnimateChannel(eChannelPosition, t, false, false, false, home);
        if (cursorCompanion)
          cursorCompanion->AnimateChannel(eChannelPosition, t, false, false, false, companionHome);
      } else {
        c->SetPosition(home);
        if (cursorCompanion) cursorCompanion->SetPosition(companionHome);
        pfWriteTrace("'%s' is back at its place", c->GetName().c_str());
        c->OnEvent(OnTransformEnd, false);
      }
    }
  }
  // The new one is carried: disabled, so that clicks go through it, and shown.
  if (o && o == landingObject) landingObject = nullptr;
  cursorObjectWasEnabled = o && o->IsEnabled();
  cursorObjectPlace = o ? o->GetBounds(true) : RO50::TRect();
  if (o) {
    if (o->IsEnabled()) o->SetEnabled(false, false);
    if (!o->IsVisible()) o->SetVisible(true, 0, false);
    if (!toolCursorName.empty() && AllowsContextualCursors())
      if (cInputManager* input = gApplication->inputManager.get())
        input->SetCursorByName(toolCursorName);
  } else {
    // Nothing carried: the item may leave the cursor, and the cursor is the plain one again.
    keepItemOnCursor = false;
    RestoreCursor(*this);
  }
  cursorBoundingObject = bounding;
  sceneHost.cursorObject = o;
  cursorObjectHome = o ? o->GetPosition() : RO50::TVec2{0, 0};
  cursorFollowTime = o ? t : 0;
  dropCursorObjectOnClick = dropOnClick;
  cursorCompanion = nullptr;
  companionScale = 1.0f;
  // Put on the cursor at once: it is at the pointer in this frame already.
  if (o && t == 0) UpdateCursorObject(0);
}

void cGameController::PutHeldBack(bool atOnce) {
  if (selectedItem || sceneHost.cursorObject)
    pfWriteTrace("the held '%s' goes back%s",
                 sceneHost.cursorObject ? sceneHost.cursorObject->GetName().c_str()
                                        : selectedItem->GetName().c_str(),
                 atOnce ? " at once" : "");
  ++m_puttingHeldBack;
  if (selectedItem) SelectInventoryItem(nullptr, !atOnce);
  if (sceneHost.cursorObject)
    SetCursorObject(nullptr, atOnce ? 0 : dropObjectTime, false, nullptr, true);
  if (cGameState* state = GetActiveGameState()) state->PutHeldBack();
  --m_puttingHeldBack;
}

cObject* cGameController::GetHeldObjectOnTop() const {
  cObject* o = sceneHost.cursorObject;
  cObject* room = GetCurrentLocationRoot();
  if (!o || !room || o == room || !o->IsVisible() || o->GetRoot() != room) return nullptr;
  return o;
}

bool cGameController::IsOnHeldObjectsPlace(const stIntPoint& p) const {
  return sceneHost.cursorObject && cursorObjectPlace.Contains(p.x, p.y);
}

void cGameController::UpdateCursorObject(float dt) {
  cObject* o = sceneHost.cursorObject;
  if (!o) return;
  // A carried object that was hidden, or whose parent was, falls off the cursor.
  cObject* parent = o->GetParent();
  if (!o->IsVisible() || (parent && !parent->IsShownInHierarchy())) {
    SetCursorObject(nullptr, 0, false, nullptr, true);
    return;
  }
  // The pointer, kept inside the bounding object.
  RO50::TVec2 target = PointerPosition();
  if (cursorBoundingObject) {
    const RO50::TRect b = cursorBoundingObject->GetBounds(true);
    target.x = std::max(float(b.left), std::min(target.x, float(b.right)));
    target.y = std::max(float(b.top), std::min(target.y, float(b.bottom)));
  }
  // Into the parent's space.
  if (parent) target = IntoSpace(parent->GetWorldMatrix(), target);
  // Follow with a delay while far away.
  const RO50::TVec2 pos = o->GetPosition();
  const float dx = target.x - pos.x;
  const float dy = target.y - pos.y;
  if (dx * dx + dy * dy > 25.0f && cursorFollowTime > 0) {
    const float f = std::clamp(dt / cursorFollowTime, 0.0f, 1.0f);
    const RO50::TVec2 moved{pos.x + dx * f, pos.y + dy * f};
    o->SetPosition(moved);
    if (cursorCompanion)
      cursorCompanion->SetPosition({moved.x * companionScale, moved.y * companionScale});
    return;
  }
  // Close enough: it sticks from now on.
  o->SetPosition(target);
  cursorFollowTime = 0;
  if (cursorCompanion)
    cursorCompanion->SetPosition({target.x * companionScale, target.y * companionScale});
}

RO50::TVec2 cGameController::GetItemCursorPosition() const {
  RO50::TVec2 p = PointerPosition();
  if (!selectedItem) return p;
  RO50::TVec2 offset;
  if (const_cast<cInventory&>(inventory).GetItemOffset(selectedItem, offset)) {
    p.x -= offset.x;
    p.y -= offset.y;
  } else {
    p.x -= float(selectedItem->GetWidth()) * 0.5f;
    p.y -= float(selectedItem->GetHeight()) * 0.5f;
  }
  return p;
}

void cGameController::FlyItemToInventory(cGraphics* item, const RO50::TVec2* start,
                                         const RO50::TVec2* startScale, cObject* carried) {
  if (!item) return;
  inventory.NotifySlot(item, false, false);
  // A spare animator, else a new one with the drop effect.
  std::unique_ptr<cAnimator> animator;
  if (!spareAnimators.empty()) {
    animator = std::move(spareAnimators.front());
    spareAnimators.erase(spareAnimators.begin());
    animator->Reset();
  } else {
    animator = std::make_unique<cAnimator>();
    if (!droppedEffectFile.empty()) animator->LoadFromXml(droppedEffectFile);
  }
  // The carried thing.
  cObject* cursorObject = carried;
  if (cursorObject) {
    auto copy = std::make_unique<cObject>();
    copy->CopyFrom(*cursorObject);
    animator->SetGraphics(nullptr);
    animator->SetObject(copy.release(), true);
  } else {
    animator->SetObject(nullptr, false);
    animator->SetGraphics(item);
  }
  // Start position.
  RO50::TVec2 from;
  if (start) {
    from = *start;
  } else {
    from = PointerPosition();
    RO50::TVec2 offset;
    if (inventory.GetItemOffset(item, offset)) {
      from.x -= offset.x;
      from.y -= offset.y;
    } else if (cursorObject) {
      const RO50::TRect b = cursorObject->GetBounds(true);
      from.x -= Width(b) * 0.5f;
      from.y -= Height(b) * 0.5f;
    } else {
      from.x -= float(item->GetWidth()) * 0.5f;
      from.y -= float(item->GetHeight()) * 0.5f;
    }
  }
  // Target and end offset.
  stItemFlight flight;
  cObject* slot = inventory.FindSlotObject(item);
  flight.target = slot;
  if (slot) {
    const RO50::TRect area = SlotArea(slot);
    if (cursorObject) {
      const RO50::TVec2 pivot = cursorObject->GetPivot();
      const RO50::TRect b = cursorObject->GetBounds(true);
      if (pivot.x == 0 && pivot.y == 0)
        flight.endOffset = {(Width(area) - Width(b)) / 2, (Height(area) - Height(b)) / 2};
      else
        flight.endOffset = {Width(area) / 2 - pivot.x, Height(area) / 2 - pivot.y};
    } else {
      flight.endOffset = {(Width(area) - float(item->GetWidth())) / 2,
                          (Height(area) - float(item->GetHeight())) / 2};
    }
  }
  // Position path.
  RO50::TVec2 slotPos{0, 0};
  if (slot) {
    slotPos = slot->GetWorldMatrix().GetTranslation();
  }
  animator->AddPathPoint(from);
  animator->AddPathPoint({100, -100});
  animator->AddPathPoint({slotPos.x, slotPos.y - 600});
  animator->AddPathPoint({slotPos.x + flight.endOffset.x, slotPos.y + flight.endOffset.y});
  // Scale path: to the picture's own scale, or its controller's last scale key.
  animator->AddScalePoint(startScale ? *startScale : RO50::TVec2{1, 1});
  RO50::TVec2 endScale = item->GetScale();
  if (cTransformationController* ctrl = item->GetController()) {
    const int n = ctrl->GetKeyCount(eChannelScale);
    if (n > 0) {
      float x = 0, y = 0, time = 0;
      ctrl->GetKey(eChannelScale, n - 1, x, y, time);
      endScale = {x * 0.01f, y * 0.01f};
    }
  }
  animator->AddScalePoint(endScale);
  flight.animator = std::move(animator);
  itemFlights.push_back(std::move(flight));
}

void cGameController::UpdateItemFlights(float dt) {
  for (size_t i = 0; i < itemFlights.size();) {
    cAnimator* a = itemFlights[i].animator.get();
    a->Update(dt);
    if (a->GetState() != eAnimatorDone) {
      ++i;
      continue;
    }
    // The display picture and its slot.
    cGraphics* carried = a->GetCarriedGraphics();
    cObject* carriedObject = a->GetCarriedObject();
    const std::string name =
        carried ? carried->GetName() : carriedObject ? carriedObject->GetName() : std::string();
    cGraphics* picture = inventory.FindDisplayGraphics(name);
    cObject* slot = picture ? picture->GetOwner() : nullptr;
    // The copy of a carried object that flew hides again and keeps no scale of the flight.
    if (carriedObject && inventoryObjects)
      if (cObject* onCursor = inventoryObjects->FindChild(name, true)) {
        onCursor->SetScale({1, 1});
        onCursor->SetVisible(false, 0, false);
      }
    // The slot hears the drop with the item's flag up.
    if (slot) {
      if (!slot->IsEnabled()) slot->SetEnabled(true, false);
      const bool wasSet = GetFlag(name);
      if (!wasSet) SetFlag(name, true);
      slot->OnEvent(OnDrop, false);
      if (!wasSet) SetFlag(name, false);
      // A locked item's picture is disabled. A carried object is always disabled (the
      // animator disables what it carries), so for it the item's own picture tells.
      const bool locked = (carried && !carried->IsEnabled()) ||
                          (carriedObject && picture && !picture->IsEnabled());
      if (locked)
        if (cObject* helper = FindGuiObject("tutorial_helper")) {
          if (cObject* parent = helper->GetParent()) parent->RemoveChild(helper);
          slot->AddChild(helper);
          SendMessage(helper, "$locked_item_drop", false);
        }
    }
    // The slot shows the item again.
    inventory.NotifySlot(picture, false, false);
    // The animator waits for the next flight.
    spareAnimators.push_back(std::move(itemFlights[i].animator));
    itemFlights.erase(itemFlights.begin() + std::ptrdiff_t(i));
    // A notification that waited for the flight closes when none shows.
    if (notifyPopupPending && notifyMessages && !notifyMessages->IsShowing()) {
      notifyPopupPending = false;
      notifyMessages->Close();
    }
    // With the last flight home the inventory panel takes clicks again (not in hidden-object
    // scenes, which keep it their own way).
    if (itemFlights.empty() && !IsHiddenObjectStateId(GetCurrentStateId()) && inventoryPanel &&
        inventoryPanel != sceneHost.hovered) {
      if (!inventoryPanel->IsEnabled()) inventoryPanel->SetEnabled(true, false);
      if (inventoryPanel && !(inventoryPanel->IsTrackingMouse() && inventoryPanel->IsMouseInside()))
        inventoryPanel->OnEvent(OnMouseLeave, false);
    }
  }
}

void cGameController::LandFlightsOnPress() {
  const cInputManager* input = gApplication->inputManager.get();
  if (!input || input->buttonStates[cInputManager::kLeft] != cInputManager::kPressed ||
      IsInputAllowed() || !notifyMessages || !notifyMessages->lockedInput || itemFlights.empty())
    return;
  pfWriteTrace("a press lands the flights that hold the input");
  // Each step moves a flight on by one of its stages (its pop, its path, its end and the
  // sparks of its trail dying out): fewer than eight.
  for (int step = 0; step < 8 && !itemFlights.empty(); ++step) UpdateItemFlights(1000.0f);
}

void RetargetFlyingItem(std::vector<stItemFlight>& flights, cGraphics* item, cObject* slot,
                        const RO50::TVec2& scrollOffset) {
  if (!item || !slot) return;
  for (stItemFlight& flight : flights) {
    const cAnimator* a = flight.animator.get();
    cObject* carriedObject = a->GetCarriedObject();
    if (a->GetCarriedGraphics() != item &&
        !(carriedObject && carriedObject->GetName() == item->GetName()))
      continue;
    const RO50::TRect area = SlotArea(slot);
    float w, h;
    if (carriedObject) {
      const RO50::TRect b = carriedObject->GetBounds(true);
      w = Width(b);
      h = Height(b);
    } else {
      w = float(item->GetWidth());
      h = float(item->GetHeight());
    }
    flight.target = slot;
    flight.endOffset = {(Width(area) - w) / 2, (Height(area) - h) / 2};
    // The same last two points a new flight to this slot would get, at the slot's rest.
    RO50::TVec2 rest = slot->GetWorldMatrix().GetTranslation();
    rest.x += scrollOffset.x;
    rest.y += scrollOffset.y;
    flight.animator->SetPathEnd({rest.x, rest.y - 600},
                                {rest.x + flight.endOffset.x, rest.y + flight.endOffset.y});
    return;
  }
}

void cGameController::RemoveFlyingItem(cGraphics* item, cObject* slot) {
  for (size_t i = 0; i < itemFlights.size();) {
    stItemFlight& flight = itemFlights[i];
    if (slot && flight.target == slot) {
      flight.target = nullptr;
      flight.endOffset = {0, 0};
    }
    cAnimator* a = flight.animator.get();
    const bool carries =
        item && (a->GetCarriedGraphics() == item ||
                 (a->GetCarriedObject() && a->GetCarriedObject()->GetName() == item->GetName()));
    if (carries)
      itemFlights.erase(itemFlights.begin() + std::ptrdiff_t(i));
    else
      ++i;
  }
}
