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

// ---- notify messages ----

void cNotifyMessages::SetPopup(cObject* popup, int index) {
  if (index == 0 || index == 1) popups[index] = popup;
}

bool cNotifyMessages::Show(cGraphics* icon, const std::string& text, bool showName,
                           int popupIndex) {
  Report("NotifyMessages::Show");
  queue.push_back({icon, text, showName, popupIndex});
  if (showing) return false;
  showing = true;
  return true;
}

void cNotifyMessages::Update(float) { Report("NotifyMessages::Update"); }

void cNotifyMessages::Close() {
  if (!queue.empty()) queue.erase(queue.begin());
  showing = !queue.empty();
}

void cNotifyMessages::Hide(bool goOn) {
  if (!goOn) showing = false;
}

void cNotifyMessages::LayoutItem() {}

void cNotifyMessages::ShowCurrentAgain() {
  if (!queue.empty()) showing = true;
}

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

// ---- goals and tasks ----

cGoalsList& cGoalsList::Instance() {
  static cGoalsList goals;
  return goals;
}

void cGoalsList::AddGoal(const std::string& name, bool) {
  Report("GoalsList::AddGoal");
  if (std::find(goals.begin(), goals.end(), name) == goals.end()) goals.push_back(name);
}

void cGoalsList::RemoveGoal(const std::string& name) {
  Report("GoalsList::RemoveGoal");
  goals.erase(std::remove(goals.begin(), goals.end(), name), goals.end());
}

void cGoalsList::Clear() {
  Report("GoalsList::Clear");
  goals.clear();
}

void cGoalsList::RefreshPanel(int) { Report("GoalsList::RefreshPanel"); }

cTasksBoard& cTasksBoard::Instance() {
  static cTasksBoard board;
  return board;
}

void cTasksBoard::Init(cObject* panelObject) { panel = panelObject; }

void cTasksBoard::AddTask(const std::string& text, bool completed) {
  Report("TasksBoard::AddTask");
  tasks.emplace_back(text, completed);
}

void cTasksBoard::CompleteTask(const std::string& text, bool) {
  Report("TasksBoard::CompleteTask");
  for (auto& task : tasks)
    if (task.first == text) task.second = true;
}

void ResetPanelStandIns() {
  gTutorial = cTutorial();
  cGoalsList::Instance() = cGoalsList();
  cTasksBoard::Instance() = cTasksBoard();
}
