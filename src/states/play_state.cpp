#include "states/play_state.h"

#include "scene/graphics.h"
#include "scene/object.h"
#include "states/state_services.h"

void cPlayStateStandIn::Draw() {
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
