#include "states/play_state.h"

#include <string>

#include "app/application.h"
#include "game/game_controller.h"
#include "platform/framework/platform.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "states/state_services.h"
#include "widgets/slider.h"

namespace {

// The group the clicked slot stands for; item is the item the slot shows (null for the two
// special slots and for an empty one).
const tItemGroup* ChooseGroup(cInventory& inventory, cObject* slot, cGraphics*& item) {
  item = nullptr;
  if (slot && slot == inventory.helperSlot) return inventory.FindGroup("00_make_clock");
  if (slot && slot == inventory.pagerSlot) return inventory.FindGroup("00_make_cat");
  item = slot ? inventory.GetItemInSlot(slot) : nullptr;
  return item ? inventory.FindGroupOfItem(item) : nullptr;
}

// The maker shows the chosen group's part at once and hides the others; a modal part joins or
// leaves the modal stack as it shows or hides.
void ShowMakerGroup(cInventory& inventory, const tItemGroup* chosen) {
  cObject* root = inventory.itemMakerRoot;
  for (const auto& [name, group] : inventory.itemGroups) {
    cObject* part = root->FindChild(name, true);
    if (!part) continue;
    if (&group == chosen) {
      if (part->IsVisible())
        part->OnEvent(OnShow, false);
      else
        part->SetVisible(true, 0, false);
    } else if (part->IsVisible()) {
      part->SetVisible(false, 0, false);
    }
  }
}
}  // namespace

cPlayState::cPlayState() {
  RegisterHandler("ExitGame", ExitGame);
  RegisterHandler("GetItemFromInventory", GetItemFromInventory);
  RegisterHandler("ScrollInventoryLeft", ScrollInventoryLeft);
  RegisterHandler("ScrollInventoryRight", ScrollInventoryRight);
  RegisterHandler("ShowHint", ShowHint);
  RegisterHandler("ResetSlider", ResetSlider);
}

void cPlayState::Enter() {
  if (active) return;
  cGameState::Enter();
}

void cPlayState::Leave() {
  if (active) active = false;
}

void cPlayState::Draw() { DrawLocationScene(); }

void DrawLocationAndTransition() {
  iStateServices& services = StateServices();
  if (cObject* root = services.GetCurrentLocationRoot()) {
    // While the location draws, what an opaque back render target covers is skipped.
    gOcclusionCulling = true;
    root->Draw();
    gOcclusionCulling = false;
  }
  services.DrawLocationTransition();
}

void DrawLocationScene() {
  // A thing of the room held on the pointer is left out of the room's drawing: the
  // controller's layers draw it over the GUI, as the pointer itself is drawn.
  cGameController* c = Controller();
  cObject* held = c ? c->GetHeldObjectOnTop() : nullptr;
  const float opacity = held ? held->GetOpacity() : 0;
  if (held) held->SetOpacity(0);
  DrawLocationAndTransition();
  if (held) held->SetOpacity(opacity);
  StateServices().DrawController(true);
}

void cPlayState::Update(float dt) {
  iStateServices& services = StateServices();
  services.UpdateGui(dt);
  // A paused state neither detects an idle player nor moves its scene.
  if (lockDepth <= 0) services.UpdateScene(dt);
  services.UpdateController(dt);
}

bool cPlayState::ShowHint(enEventType, cObject*) {
  cGameController* c = Controller();
  if (!c || !c->hint) return false;
  const cHint& hint = *c->hint;
  // A hint still on display, or one not charged yet, is not started again.
  if (hint.displayTime < hint.displayDuration || hint.rechargeElapsed < hint.rechargeTime)
    return false;
  iStateServices& services = StateServices();
  cObject* target = services.FindHintTarget();
  // The search offered the teleport window: the player answers it.
  const stHintTeleportWindow& teleport = GetHintTeleportInfo();
  if (!target && teleport.window && teleport.window->IsVisible()) return false;
  services.StartHint(target);
  return target != nullptr;
}

bool ExitGame(enEventType, cObject*) {
  // There are no system accessibility keys to give back on this platform.
  if (RO50::TPlatform* platform = RO50::TPlatform::GetInstance()) platform->Exit();
  return true;
}

bool GetItemFromInventory(enEventType, cObject* target) {
  cGameController* c = Controller();
  if (!c) return true;
  cInventory& inventory = c->inventory;
  cGraphics* item = nullptr;
  const tItemGroup* group = ChooseGroup(inventory, target, item);
  // A held scene object that is no item goes back to its place.
  if (cObject* held = c->sceneHost.cursorObject)
    if (!inventory.FindDefinition(held->GetName())) c->PutHeldBack();
  // An item outside any group is simply selected (none for an empty slot).
  if (!group) {
    c->SelectInventoryItem(item, true);
    return true;
  }
  // The item maker with the group's part.
  if (inventory.itemMakerRoot) {
    ShowMakerGroup(inventory, group);
    inventory.OpenItemMaker(group);
  }
  return true;
}

bool ScrollInventoryLeft(enEventType, cObject*) {
  cGameController* c = Controller();
  if (!c) return true;
  cInventory& inventory = c->inventory;
  if (int(inventory.items.size()) > inventory.visibleSlotCount && inventory.firstVisibleSlot > 0) {
    --inventory.firstVisibleSlot;
    inventory.RefreshSlots();
  }
  return true;
}

bool ScrollInventoryRight(enEventType, cObject*) {
  cGameController* c = Controller();
  if (!c) return true;
  cInventory& inventory = c->inventory;
  const int count = int(inventory.items.size());
  if (count > inventory.visibleSlotCount &&
      inventory.firstVisibleSlot + inventory.visibleSlotCount < count) {
    ++inventory.firstVisibleSlot;
    inventory.RefreshSlots();
  }
  return true;
}

bool ResetSlider(enEventType, cObject* target) {
  if (!target || target->GetKind() != GUI::cSlider::kKind) return true;
  if (auto* slider = dynamic_cast<GUI::cSlider*>(target)) {
    slider->target = 0;
    slider->UpdatePercentText();
  }
  return true;
}
