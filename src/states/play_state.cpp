#include "states/play_state.h"

#include <algorithm>

#include "app/application.h"
#include "game/game_controller.h"
#include "platform/framework/platform.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "states/state_services.h"

void cPlayStateStandIn::Draw() { DrawLocationScene(); }

void DrawLocationScene() {
  iStateServices& services = StateServices();
  if (cObject* root = services.GetCurrentLocationRoot()) {
    // While the location draws, what an opaque back render target covers is skipped.
    gOcclusionCulling = true;
    root->Draw();
    gOcclusionCulling = false;
  }
  services.DrawLocationTransition();
  services.DrawController(true);
}

void cPlayStateStandIn::Update(float dt) {
  iStateServices& services = StateServices();
  services.UpdateGui(dt);
  services.UpdateScene(dt);
  services.UpdateController(dt);
}

bool cPlayStateStandIn::ExitGame(enEventType, cObject*) {
  if (RO50::TPlatform* platform = RO50::TPlatform::GetInstance()) platform->Exit();
  return true;
}

bool cPlayStateStandIn::GetItemFromInventory(enEventType, cObject* sender) {
  cGameController* c = gApplication->gameController;
  if (!c || !sender) return true;
  if (cGraphics* item = c->inventory.GetItemInSlot(sender)) c->SelectInventoryItem(item, false);
  return true;
}

namespace {
void ScrollInventory(int step) {
  cGameController* c = gApplication->gameController;
  if (!c) return;
  cInventory& inv = c->inventory;
  const int last = std::max(0, int(inv.items.size()) - inv.visibleSlotCount);
  inv.firstVisibleSlot = std::clamp(inv.firstVisibleSlot + step, 0, last);
  inv.RefreshSlots();
}
}  // namespace

bool cPlayStateStandIn::ScrollInventoryLeft(enEventType, cObject*) {
  ScrollInventory(-1);
  return true;
}

bool cPlayStateStandIn::ScrollInventoryRight(enEventType, cObject*) {
  ScrollInventory(1);
  return true;
}

bool cPlayStateStandIn::ShowHint(enEventType, cObject*) { return true; }
