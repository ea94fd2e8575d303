/*
 * Keeps the ordered list of open goals and mirrors it into the rows of a borrowed GUI panel.
 * Changes to the list end in RefreshPanel, which traces the goals, refills the rows and fires the
 * event that tells the panel what happened; AddGoal can leave that step out. SaveState writes one
 * indexed key per goal, and ReadGoals checks that form both for LoadState and for the rule given
 * to the saved layout. The list works without a panel, which then just shows nothing.
 */
#include "panels/goals_list.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/property_bag.h"
#include "app/saved_layout.h"
#include "game/notify_messages.h"
#include "platform/framework/debug.h"
#include "platform/framework/platform.h"
#include "platform/framework/string_table.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/object.h"

cGoalsList& cGoalsList::Instance() {
  static cGoalsList list;
  return list;
}

// Assigns over the one instance, so references got from Instance stay valid while the goals and
// the panel pointer are dropped.
void cGoalsList::Reset() { Instance() = cGoalsList(); }

void cGoalsList::AddGoal(const std::string& name, bool refresh) {
  // Names stay unique, and a goal added again keeps its first place in the order.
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
  TraceGoals();
  // Without a panel the event is not fired either; the list itself is already up to date.
  if (!panel) return;
  if (cObject* container = panel->FindChild("container", true)) {
    // Rows are shown and hidden by index; a copy keeps the walk safe from handlers.
    const std::vector<cObject*> rows = container->GetChildren();
    for (cObject* row : rows)
      if (row->IsVisible()) row->SetVisible(false, 0, false);
    const size_t shown = std::min(rows.size(), goals.size());
    for (size_t k = 0; k < shown; ++k) {
      // Counts from the back: with goals a, b, c and two rows, row 0 gets c, row 1 gets b, and a
      // is not shown.
      const std::string& goal = goals[goals.size() - 1 - k];
      rows[k]->SetVisible(true, 0, false);
      if (cGraphics* text = FindGraphicsInTree(rows[k], "text")) text->SetText(goal, true, true);
    }
  }
  if (event != kNoEvent) panel->OnEvent(event, false);
}

void cGoalsList::TraceGoals() const {
  // Leaves before the names are joined, so the text is built only when tracing is on.
  if (!RO50::pfTraceEnabled()) return;
  if (goals.empty()) {
    RO50::pfWriteTrace("goals: none open");
    return;
  }
  std::string names;
  for (const std::string& goal : goals) names += (names.empty() ? "" : ", ") + goal;
  RO50::pfWriteTrace("goals: open %s", names.c_str());
}

void cGoalsList::SaveState(cPropertyBag& bag) const {
  char key[16];
  for (size_t i = 0; i < goals.size(); ++i) {
    std::snprintf(key, sizeof key, "%d", int(i));
    bag.SetString(key, goals[i]);
  }
}

bool cGoalsList::IsGameGoal(const std::string& name) {
  const RO50::TStringTable* strings = RO50::TPlatform::GetInstance()->GetStringTable();
  // With no table there is nothing to judge by, so every name is accepted rather than saved goals
  // being thrown away.
  if (!strings || strings->GetCount() == 0) return true;
  return strings->StringExists(name) || strings->StringExists(name + "_full") ||
         strings->StringExists(name + "_done");
}

std::string cGoalsList::ReadGoals(const cPropertyBag& bag, std::vector<std::string>& loaded) {
  // Every key is an index 0..n-1 holding one goal's name as SetString stores it (its bytes,
  // then its only zero), without control bytes, naming one of the game's goals.
  const int count = bag.GetCount();
  char key[16];
  std::string fault;
  // The count sets which keys must exist: a bag with just the keys "0" and "2" counts 2, so key
  // "1" is looked for and reported missing. The walk stops at the first fault.
  for (int i = 0; i < count && fault.empty(); ++i) {
    std::snprintf(key, sizeof key, "%d", i);
    const uint8_t* raw = nullptr;
    int32_t size = 0;
    if (!bag.GetRaw(key, raw, size)) {
      fault = "goal " + std::to_string(i) + " is missing";
    } else if (size == 1 && raw[0] == 0) {
      continue;  // an empty name was never a goal
    } else if (size < 2 || raw[size - 1] != 0 || std::memchr(raw, 0, size_t(size - 1))) {
      fault = "goal " + std::to_string(i) + "'s name is not one zero-ended text";
    } else {
      // The closing zero is left off: "ab" is stored as three bytes and gives a name of two.
      std::string name(reinterpret_cast<const char*>(raw), size_t(size - 1));
      // The bytes are read as unsigned, so those from 0x80 up, as in UTF-8 letters, are not taken
      // for negative values below 0x20.
      for (const unsigned char ch : name)
        if (ch < 0x20 || ch == 0x7f)
          fault = "goal " + std::to_string(i) + "'s name holds a control byte";
      // Pushed even when a control byte was just found, so a caller must look at the returned
      // fault before using loaded.
      loaded.push_back(std::move(name));
    }
  }
  return fault;
}

void cGoalsList::DescribeSavedState(cSavedLayout& layout) {
  // An empty name was never a goal, but the reader passes over one.
  layout.Name("#", IsGameGoal, cSavedLayout::enUnknown::kLeftOut, true);
  // The rule wants only the fault text; the goals read on the way go into a local list and are
  // dropped.
  layout.Rule([](const cPropertyBag& bag) {
    std::vector<std::string> goals;
    return ReadGoals(bag, goals);
  });
}

void cGoalsList::LoadState(const cPropertyBag& bag) {
  // A section with holes or strange names adds nothing, since a damaged name would stay for
  // good.
  std::vector<std::string> loaded;
  const std::string fault = ReadGoals(bag, loaded);
  if (!fault.empty()) {
    RO50::pfWriteDbg("goals list: section '%s': %s; no goal is restored\n",
                     bag.GetSection().c_str(), fault.c_str());
    // Emptied so that the loop below adds nothing, while the refresh at the end still runs for the
    // goals listed before.
    loaded.clear();
    if (gApplication) gApplication->profiles.NoteDamagedProgress("goals");
  }
  for (const std::string& name : loaded) {
    if (IsGameGoal(name)) {
      // No refresh per goal: the panel is redrawn once after the loop, and OnSuccess is not fired
      // for restored goals.
      AddGoal(name, false);
      continue;
    }
    RO50::pfWriteDbg("goals list: section '%s': '%s' is none of the game's goals; left out\n",
                     bag.GetSection().c_str(), name.c_str());
  }
  RefreshPanel(goals.empty() ? OnFail : OnRestored);
}

void cGoalsList::ForgetObject(const cObject* object) {
  // The pointer is only compared, not followed, so the object may already be on its way out.
  if (panel == object) panel = nullptr;
}
