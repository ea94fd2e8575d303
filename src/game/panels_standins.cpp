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
cTutorial gTutorial;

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

// ---- tutorial ----

void cTutorial::Init(cObject* object) { messageObject = object; }

void cTutorial::ShowMessage(const cTutorialMessageInfo& message) {
  Report("Tutorial::ShowMessage");
  queue.push_back(message);
  active = true;
}

void cTutorial::RestoreCurrentMessage() {
  Report("Tutorial::RestoreCurrentMessage");
  if (!queue.empty()) active = true;
}

void cTutorial::CloseMessage() {
  Report("Tutorial::CloseMessage");
  // A click inside the message (on its own button, say) leaves it open.
  const cGameController* controller = gApplication->gameController;
  const cObject* hovered = controller ? controller->sceneHost.hovered : nullptr;
  if (hovered && messageObject &&
      (hovered == messageObject || hovered->IsDescendantOf(messageObject)))
    return;
  if (!queue.empty()) queue.erase(queue.begin());
  active = !queue.empty();
}

void cTutorial::AddTarget(const std::string& name) {
  Report("Tutorial::AddTarget");
  targets.push_back(name);
}

bool cTutorial::IsTarget(const cObject* object) const {
  return object &&
         std::find(targets.begin(), targets.end(), object->GetName()) != targets.end();
}

void cTutorial::Update(float) { Report("Tutorial::Update"); }
void cTutorial::Draw() { Report("Tutorial::Draw"); }

void cTutorial::Clear() {
  queue.clear();
  targets.clear();
  active = false;
}

void ResetPanelStandIns() {
  gTutorial = cTutorial();
}
