// Input dispatch and the modal stack: the hover filter, the frame's mouse events, the use of
// an item or the cursor object on an object, the click outside a modal window, and the stack
// of modal objects that decides which tree has the input.
#include <algorithm>

#include "app/application.h"
#include "app/input_manager.h"
#include "game/game_controller.h"
#include "game/neighbour_services.h"
#include "panels/hint_analysis.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "states/game_state.h"

namespace {

bool Released(const cInputManager* input, int button) {
  return input && input->buttonStates[button] == cInputManager::kReleased;
}

bool Pressed(const cInputManager* input, int button) {
  return input && input->buttonStates[button] == cInputManager::kPressed;
}

// The root of the object's tree, following parents; the object itself without a parent.
cObject* RootOf(cObject* object) { return object ? object->GetRoot() : nullptr; }

bool ContextualCursorsAllowed(const cGameController& c) {
  return !c.IsCustomMode() || c.customMode.contextualCursors;
}

}  // namespace

bool cGameController::IsHintShowing() const {
  return hint && hint->displayTime < hint->displayDuration;
}

void cGameController::SetObjectUnderCursor(cObject* object) {
  cObject*& hovered = sceneHost.hovered;
  if (!gTutorial.IsActive()) {
    // 1.
    hovered = clickPenalty->active ? nullptr : object;
  } else {
    // 2. Only the message's targets and the message itself take the pointer.
    cObject* message = gTutorial.messageObject;
    const bool inMessage = object && message && RootOf(object) == message;
    if (!gTutorial.IsTarget(object) && !inMessage) {
      hovered = nullptr;
      return;
    }
    hovered = object;
    if (inMessage) return;
  }
  // 3. Under a modal window only its own tree (or another tree) takes the pointer.
  if (!hovered || sceneHost.modalStack.empty()) return;
  cObject* top = sceneHost.modalStack.back();
  if (hovered == top || hovered->IsDescendantOf(top)) return;
  cObject* r1 = RootOf(top);
  cObject* r2 = RootOf(hovered);
  cObject* gui = guiRoot.get();
  if (r1 == gui) {
    if (r2 != gui) hovered = nullptr;
  } else if (r1 == r2) {
    hovered = nullptr;
  }
}

void cGameController::DispatchInput() {
  cInputManager* input = gApplication->inputManager.get();
  const bool inputWasAllowed = IsInputAllowed();
  cGraphics* const selectedAtEntry = selectedItem;
  cObject* h = sceneHost.hovered;
  // 1. The hovered object.
  if (h) {
    // 1.1
    if (Pressed(input, cInputManager::kLeft)) {
      h->OnEvent(OnMouseDown, false);
      sceneHost.pressed = h;
    }
    // 1.2 A release on the object the press began on.
    cObject* p = sceneHost.pressed;
    if (Released(input, cInputManager::kLeft) && h == p) {
      cObject* cursorObject = sceneHost.cursorObject;
      if (!selectedItem && !cursorObject) {
        if (IsHintShowing() && hint->itemName.empty() && !hint->itemSource &&
            (h == hint->linkObject || h == hint->pointedObject))
          hint->Reset();
        h->OnEvent(OnMouseClick, false);
        if (sceneHost.pressed == p && p->GetCursorName().find("gears") != std::string::npos &&
            p->HasGearsSound())
          SendMessage(guiRoot.get(), "$gui_click_on_gears", false);
        if (sceneHost.cursorObject && dropCursorObjectOnClick) keepItemOnCursor = true;
      } else if (cursorObject) {
        const std::string name = cursorObject->GetName();
        SetFlag(name, true);
        UseItemOn(p);
        SetFlag(name, false);
      } else if (p != selectedItem->GetOwner()) {
        const std::shared_ptr<cEvent>& click = p->GetEvent(OnMouseClick);
        if (click && FindModalWindowOpenedBy(p, click->actions, nullptr)) {
          p->OnEvent(OnMouseClick, false);
          keepItemOnCursor = true;
        } else if (stInventoryItem* entry = inventory.FindEntry(selectedItem)) {
          if (entry->splitAvailable || abilities.Contains(selectedItem->GetName())) {
            UseItemOn(p);
          } else if (entry->count >= entry->maxCount) {
            UseItemOn(p);
          } else {
            // A part of the item is held: an object that wants the whole item says so.
            std::vector<std::string> flags;
            CollectUseItemFlags(p, flags, true);
            bool wantsThisItem = false;
            for (const std::string& flag : flags) {
              const stInventoryItem* held = inventory.FindEntryByName(flag);
              if (held && held->picture == entry->picture) wantsThisItem = true;
            }
            if (wantsThisItem) {
              if (guiRoot) guiRoot->OnEvent(OnFail, false);
            } else {
              UseItemOn(p);
            }
          }
        }
      }
    }
    // 1.3 Hover change; the object may have died in a handler.
    h = sceneHost.hovered;
    if (h && h != lastHovered) {
      if (lastHovered && !lastHovered->IsTrackingMouse()) lastHovered->OnEvent(OnMouseLeave, false);
      lastHovered = h;
      if ((!sceneHost.pressed || h == sceneHost.pressed) && !h->IsTrackingMouse())
        h->OnEvent(OnMouseEnter, false);
    }
  } else if (lastHovered) {
    // 2.
    cObject* last = lastHovered;
    lastHovered = nullptr;
    if (!last->IsTrackingMouse()) last->OnEvent(OnMouseLeave, false);
  }
  h = sceneHost.hovered;
  // 3. Left release.
  if (Released(input, cInputManager::kLeft) && inputWasAllowed) {
    // 3.1
    if (cGameState* state = gApplication->currentState)
      state->OnEvent(enEventType(0), h && h == sceneHost.pressed ? h : nullptr);
    // 3.2
    if (selectedItem && showItemOnCursor && selectedItem == selectedAtEntry) {
      if (keepItemOnCursor)
        keepItemOnCursor = false;
      else
        SelectInventoryItem(nullptr, true);
    }
    // 3.3
    if (sceneHost.cursorObject && dropCursorObjectOnClick) {
      if (keepItemOnCursor)
        keepItemOnCursor = false;
      else
        SetCursorObject(nullptr, dropObjectTime, false, nullptr, true);
    }
    // 3.4
    if (cObject* pressed = sceneHost.pressed) {
      gTutorial.CloseMessage();
      pressed->OnEvent(OnMouseUp, false);
      h = sceneHost.hovered;
      if (h && h != sceneHost.pressed && !h->IsTrackingMouse()) h->OnEvent(OnMouseEnter, false);
      sceneHost.pressed = nullptr;
    }
  }
  // 4. Right release.
  if (Released(input, cInputManager::kRight) && inputWasAllowed) {
    SelectInventoryItem(nullptr, true);
    SetCursorObject(nullptr, dropObjectTime, false, nullptr, true);
    if (cGameState* state = gApplication->currentState)
      state->OnEvent(enEventType(1), sceneHost.hovered);
  }
  // 5.
  sceneHost.hovered = nullptr;
  // 6.
  if (cGraphics* item = itemToReselect) {
    itemToReselect = nullptr;
    SelectInventoryItem(item, false);
  }
}

void cGameController::UseItemOn(cObject* target) {
  // 1.
  if (!target) return;
  // 2.
  if (IsHintShowing() && selectedItem && hint->itemName == selectedItem->GetName() &&
      (target == hint->linkObject || target == hint->pointedObject))
    hint->Reset();
  // 3.
  const std::string itemName = selectedItem ? selectedItem->GetName() : std::string();
  const std::string objectName =
      sceneHost.cursorObject ? sceneHost.cursorObject->GetName() : std::string();
  // 4.
  target->OnEvent(OnUseItem, false);
  // 5. and 6. Right or wrong, when the object tests anything.
  if ((!itemName.empty() || !objectName.empty()) && !IsMessageAppearing("message")) {
    std::vector<std::string> flags;
    CollectUseItemFlags(target, flags, false);
    if (!flags.empty() && guiRoot) {
      bool right = false;
      for (const std::string& flag : flags)
        if ((!itemName.empty() && flag == itemName) || (!objectName.empty() && flag == objectName))
          right = true;
      SendMessage(guiRoot.get(), right ? "$gui_right_item_use" : "$gui_wrong_item_use", false);
    }
  }
  // 7.
  RefreshItemMakerIndicators();
}

void cGameController::HandleOutsideModalClick() {
  cInputManager* input = gApplication->inputManager.get();
  // 1.
  if (sceneHost.hovered || sceneHost.pressed || sceneHost.modalStack.empty() || !IsInputAllowed())
    return;
  // 2.
  cObject* top = sceneHost.modalStack.back();
  if (gTutorial.IsActive()) return;
  cObject* root = RootOf(top);
  if (root != GetCurrentLocationRoot() && root != guiRoot.get() && root != ingameMenu.get())
    return;
  if (top->GetController()) return;
  cObject* close = top->GetCloseButton();
  if (!close || !close->IsEnabled() || !close->IsVisible()) return;
  // 3.
  const bool hand = !handCursorName.empty() &&
                    (toolCursorName.empty() || (!selectedItem && !sceneHost.cursorObject)) &&
                    ContextualCursorsAllowed(*this);
  // 4.
  const RO50::TRect bounds = top->GetBounds(true);
  const int px = input ? input->pointer.x : 0;
  const int py = input ? input->pointer.y : 0;
  if (px >= bounds.left && px < bounds.right && py >= bounds.top && py < bounds.bottom) {
    if (hand && input) input->ResetCursor();
    return;
  }
  // 5.
  if (hand && input) {
    input->SetCursorByName(handCursorName);
    handCursorApplied = true;
  }
  // 6.
  if (Released(input, cInputManager::kLeft)) {
    if (sceneHost.cursorObject) {
      SetCursorObject(nullptr, 0, false, nullptr, true);
    } else {
      close->OnEvent(OnMouseClick, false);
      if (hand && input) input->ResetCursor();
    }
  }
}

void cGameController::PushModalObject(cObject* object) {
  if (!object) return;
  if (cObject* active = GetActiveRoot()) NeighbourServices().PauseNonVoiceSounds(*active);
  NeighbourServices().ResumePausedSounds(*object);
  sceneHost.modalStack.push_back(object);
}

void cGameController::RemoveModalObject(cObject* object, bool activateNext) {
  std::vector<cObject*>& stack = sceneHost.modalStack;
  for (size_t i = 0; i < stack.size();) {
    if (stack[i] != object) {
      ++i;
      continue;
    }
    // 1.
    stack.erase(stack.begin() + std::ptrdiff_t(i));
    // 2.
    if (activateNext) {
      cObject* next = stack.empty() ? GetCurrentLocationRoot() : stack.back();
      if (next) NeighbourServices().ResumePausedSounds(*next);
      if (object) NeighbourServices().PauseNonVoiceSounds(*object);
    }
    // 3.
    cObject* locationRoot = GetCurrentLocationRoot();
    if (autoResumeInput && !IsInputAllowed() && object && locationRoot &&
        RootOf(object) == locationRoot) {
      SetInputAllowed(true);
      inputStateScripted = true;
      autoUnlockTime = 0;
      autoUnlockElapsed = 0;
    }
    // 4.
    if (IsHintShowing() && (!object || RootOf(object) != guiRoot.get())) hint->Reset();
    // 5.
    if (object && object == inventory.itemMakerRoot)
      for (const auto& [group, items] : inventory.itemGroups)
        if (cObject* child = object->FindChild(group, true))
          if (child->IsVisible()) child->OnEvent(OnHideModalObject, true);
  }
}
