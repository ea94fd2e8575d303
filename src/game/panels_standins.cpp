#include "game/panels_standins.h"

#include <algorithm>

#include "app/application.h"
#include "app/profiles.h"
#include "app/property_bag.h"
#include "game/game_controller.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "xml/xml_helpers.h"

std::function<void(const char*)> gPanelCallHook;

namespace {

void Report(const char* what) {
  if (gPanelCallHook) gPanelCallHook(what);
}

}  // namespace

// ---- click penalty ----

void cMulticlickPenalty::LoadSettings(const TiXmlNode* element) {
  Report("MulticlickPenalty::LoadSettings");
  XmlGetBool(element, "enabled", enabled);
  XmlGetFloat(element, "click_delay", clickDelay);
}

void cMulticlickPenalty::Update(float dt) {
  Report("MulticlickPenalty::Update");
  if (!active) return;
  timer += dt;
  if (timer >= effectDuration) {
    active = false;
    timer = 0;
  }
}

void ResetPanelStandIns() {
}
