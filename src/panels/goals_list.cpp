#include "panels/goals_list.h"

#include <algorithm>
#include <cstdio>

#include "app/property_bag.h"
#include "panels/notify_messages.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/object.h"

cGoalsList& cGoalsList::Instance() {
  static cGoalsList list;
  return list;
}

void cGoalsList::Reset() { Instance() = cGoalsList(); }

void cGoalsList::AddGoal(const std::string& name, bool refresh) {
  if (std::find(goals.begin(), goals.end(), name) != goals.end()) return;
  goals.push_back(name);
  if (refresh) RefreshPanel(OnSuccess);
}

void cGoalsList::RemoveGoal(const std::string& name) {
  goals.erase(std::remove(goals.begin(), goals.end(), name), goals.end());
  RefreshPanel(goals.empty() ? OnFail : OnRestored);
}

void cGoalsList::Clear() {
  goals.clear();
  RefreshPanel(OnFail);
}

void cGoalsList::RefreshPanel(int event) {
  if (!panel) return;
  if (cObject* container = panel->FindChild("container", true)) {
    // Rows are shown and hidden by index; a copy keeps the walk safe from handlers.
    const std::vector<cObject*> rows = container->GetChildren();
    for (cObject* row : rows)
      if (row->IsVisible()) row->SetVisible(false, 0, false);
    const size_t shown = std::min(rows.size(), goals.size());
    for (size_t k = 0; k < shown; ++k) {
      const std::string& goal = goals[goals.size() - 1 - k];
      rows[k]->SetVisible(true, 0, false);
      if (cGraphics* text = FindGraphicsInTree(rows[k], "text")) text->SetText(goal, true, true);
    }
  }
  if (event != kNoEvent) panel->OnEvent(event, false);
}

void cGoalsList::SaveState(cPropertyBag& bag) const {
  char key[16];
  for (size_t i = 0; i < goals.size(); ++i) {
    std::snprintf(key, sizeof key, "%d", int(i));
    bag.SetString(key, goals[i]);
  }
}

void cGoalsList::LoadState(const cPropertyBag& bag) {
  const int count = bag.GetCount();
  char key[16];
  for (int i = 0; i < count; ++i) {
    std::snprintf(key, sizeof key, "%d", i);
    std::string name;
    if (bag.GetString(key, name) && !name.empty()) AddGoal(name, false);
  }
  RefreshPanel(goals.empty() ? OnFail : OnRestored);
}

void cGoalsList::ForgetObject(const cObject* object) {
  if (panel == object) panel = nullptr;
}
