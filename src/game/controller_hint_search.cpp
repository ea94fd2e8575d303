// The controller's side of the hint: the target search over the location, its windows, the
// item maker and the way to other locations, and the item-maker indicators.
#include "game/game_controller.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "game/hint.h"
#include "game/hint_analysis.h"
#include "game/hint_search.h"
#include "game/hint_teleport_window.h"
#include "game/inventory.h"
#include "scene/event.h"
#include "scene/object.h"

using RO50::TRect;

namespace {

// The target chosen is the step of a goal open now.
bool ServesOpenGoal(const cObject* target) {
  return target && target->GetHintSearchState() >= kHintServesOpenGoal;
}

// How strongly a place other than the current one serves the open goals: the rank of the
// target chosen there when it is a goal's step, or of a step the place declares for an open
// goal, shown or not yet (a place sets its looks as it is entered, as the gallery lifts the
// grilles of a chapter that opened elsewhere); kHintServesOpenGoal and up, -1 for none.
int GoalRankOfPlace(cGameController& c, cObject* root) {
  const cObject* target = c.FindHintTargetInRoot(root);
  return std::max(ServesOpenGoal(target) ? target->GetHintSearchState() : -1,
                  DeclaredGoalStepRank(root));
}

// One search over every place the links lead to, breadth first from current: the place that
// serves the newest open goal (the highest rank; of equals, the nearest), its way to path
// (current first, that place last), and the link of current the way starts with. Null when no
// place serves an open goal. Hidden-object scenes and mini-games past current's own links are
// not gone through: they count only through a step of the place that leads into them.
cObject* FindWayToNewestGoal(cGameController& c, cObject* current,
                             const std::vector<cObject*>& links, std::vector<cObject*>& path) {
  struct stPlace {
    cObject* root;
    size_t cameFrom;  // index of the place before it; none for current
    cObject* firstLink;
  };
  constexpr size_t kNone = size_t(-1);
  std::vector<stPlace> places{{current, kNone, nullptr}};
  size_t best = kNone;
  int bestRank = -1;
  for (size_t i = 0; i < places.size(); ++i) {
    if (i > 0)
      if (const int rank = GoalRankOfPlace(c, places[i].root); rank > bestRank) {
        best = i;
        bestRank = rank;
      }
    std::vector<cObject*> found;
    if (i > 0) CollectLocationLinks(places[i].root, found, true);
    for (cObject* link : i == 0 ? links : found) {
      cLocationInfo* record = c.FindLocation(link->GetName());
      if (!record || !record->root) continue;
      if (i > 0 && (IsHiddenObjectLocation(*record) || IsMinigameStateId(record->gameState)))
        continue;
      cObject* next = record->root.get();
      const auto seen = std::find_if(places.begin(), places.end(),
                                     [next](const stPlace& p) { return p.root == next; });
      if (seen != places.end()) continue;
      places.push_back({next, i, i == 0 ? link : places[i].firstLink});
    }
  }
  if (best == kNone) return nullptr;
  path.clear();
  for (size_t i = best; i != kNone; i = places[i].cameFrom) path.push_back(places[i].root);
  std::reverse(path.begin(), path.end());
  return places[best].firstLink;
}

// The way to something to do further away, through the links of current: the link toward it,
// or the teleport window opened for a place on the way (null then). answered tells whether a
// way was found. With goalsOnly the way leads to the place that serves the newest open goal,
// wherever it lies; otherwise to anything to do, through the first link with a way.
cObject* LeadFurther(cGameController& c, cObject* current, const std::vector<cObject*>& links,
                     bool goalsOnly, bool& answered) {
  answered = false;
  if (!current) return nullptr;
  // A zoomed-in location points back through its links, never through the teleport window.
  const cLocationInfo* here = c.FindLocation(current->GetName());
  const bool zoom = here && here->zoom;
  stHintTeleportWindow& teleport = stHintTeleportWindow::Instance();
  const auto pointAt = [&](cObject* link) {
    answered = true;
    return c.PointAtOrScroll(link);
  };
  // The ways worth taking, in the order they are tried.
  std::vector<std::pair<cObject*, std::vector<cObject*>>> ways;
  if (goalsOnly) {
    std::vector<cObject*> path;
    if (cObject* link = FindWayToNewestGoal(c, current, links, path))
      ways.emplace_back(link, std::move(path));
  } else {
    for (cObject* link : links) {
      cLocationInfo* record = c.FindLocation(link->GetName());
      if (!record || !record->root) continue;
      std::vector<cObject*> path{current}, visited{current};
      if (c.FindHintPath(current, record->root.get(), path, visited))
        ways.emplace_back(link, std::move(path));
    }
  }
  for (auto& [link, path] : ways) {
    while (!path.empty()) {
      if (zoom || !teleport.window) return pointAt(link);
      cObject* last = path.back();
      const bool twoOrMore = path.size() >= 2;
      cObject* beforeLast = twoOrMore ? path[path.size() - 2] : nullptr;
      if (IsMinigameStateId(c.GetLocationGameState(last->GetName())) && twoOrMore) {
        // A mini-game is offered through the location that leads into it.
        if (beforeLast == current) return pointAt(link);
        if (teleport.HasLocation(beforeLast->GetName())) {
          teleport.Show(beforeLast, link);
          answered = true;
          return nullptr;
        }
      } else {
        if (beforeLast == current) return pointAt(link);
        if (teleport.HasLocation(last->GetName())) {
          teleport.Show(last, link);
          answered = true;
          return nullptr;
        }
      }
      path.pop_back();
    }
  }
  return nullptr;
}

}  // namespace

cObject* cGameController::ChooseHintCandidate(std::vector<cObject*>& candidates,
                                              cObject* scrollRoot) {
  if (candidates.empty()) return nullptr;
  SortHintCandidates(candidates);
  std::vector<TRect> areas(candidates.size());
  for (size_t i = candidates.size(); i-- > 0;)
    if (IsHintPointVisible(areas[i], *this, candidates[i], scrollRoot)) return candidates[i];
  if (!scrollRoot)
    scrollRoot = GetActiveRoot();
  for (size_t i = candidates.size(); i-- > 0;)
    if (cObject* scroller = FindHintScroller(candidates[i], areas[i], scrollRoot)) return scroller;
  return nullptr;
}

cObject* cGameController::PointAtOrScroll(cObject* object) {
  if (!object) return nullptr;
  TRect area;
  if (IsHintPointVisible(area, *this, object, nullptr)) return object;
  return FindHintScroller(object, area, GetActiveRoot());
}

cObject* cGameController::FindHintTargetInRoot(cObject* root) {
  if (!root) return nullptr;
  // Another location's root is hidden: its children are walked all the same.
  const bool forced = root != GetCurrentLocationRoot();
  std::vector<cObject*> candidates;
  CollectHintCandidates(root, root, candidates, forced);
  if (!candidates.empty()) return ChooseHintCandidate(candidates, root);
  std::vector<cObject*> openers, windows;
  CollectModalOpeners(root, root, openers, windows, forced);
  std::vector<cObject*> useful;
  for (size_t i = 0; i < openers.size() && i < windows.size(); ++i) {
    std::vector<cObject*> inside;
    CollectModalHintCandidates(root, windows[i], inside, true);
    if (!inside.empty()) useful.push_back(openers[i]);
  }
  return ChooseHintCandidate(useful, root);
}

bool cGameController::FindHintPath(cObject* from, cObject* root, std::vector<cObject*>& path,
                                   std::vector<cObject*>& visited) {
  path.push_back(root);
  visited.push_back(root);
  if (FindHintTargetInRoot(root)) return true;
  std::vector<cObject*> links;
  CollectLocationLinks(root, links, true);
  for (cObject* link : links) {
    cLocationInfo* record = FindLocation(link->GetName());
    if (!record || !record->root || record->root.get() == from) continue;
    if (IsHiddenObjectLocation(*record)) return true;
    if (IsMinigameStateId(record->gameState)) {
      if (IsMinigameLocationHintable(*record, *this)) return true;
      continue;
    }
    cObject* next = record->root.get();
    if (std::find(visited.begin(), visited.end(), next) != visited.end()) continue;
    if (FindHintPath(root, next, path, visited)) return true;
  }
  // A dead end leaves the way, so that the window never offers a place with nothing to do.
  path.pop_back();
  return false;
}

cObject* cGameController::FindHintInOpenItemMaker() {
  for (const auto& entry : inventory.itemGroups) {
    cObject* part = inventory.itemMakerRoot->FindChild(entry.first, true);
    if (!part || !part->IsVisible()) continue;
    std::vector<cObject*> candidates;
    CollectHintCandidates(nullptr, part, candidates, false);
    if (!candidates.empty()) return candidates.front();
  }
  return nullptr;
}

cObject* cGameController::FindHintForItemMaker() {
  for (const auto& [group, items] : inventory.itemGroups) {
    cObject* part = inventory.itemMakerRoot->FindChild(group, true);
    if (!part) continue;
    // The clock and the cat are built in their own slots.
    cObject* ownSlot = group == "00_make_clock" ? inventory.helperSlot
                       : group == "00_make_cat" ? inventory.pagerSlot
                                                : nullptr;
    if (ownSlot && ownSlot->IsVisible() && ownSlot->IsEnabled() && !IsGroupPartEmpty(part))
      return ownSlot;
    if (!inventory.IsAnyGroupItemHeld(items, true) || IsGroupPartEmpty(part)) continue;
    std::vector<cObject*> slots;
    inventory.CollectGroupSlots(items, slots);
    if (slots.empty()) continue;
    if (inventoryPanel) inventoryPanel->OnEvent(OnMouseEnter, false);
    if (hint) hint->SetItemHintActive(true);
    return slots.front();
  }
  return nullptr;
}

cObject* cGameController::FindHintTarget() {
  cObject* current = GetCurrentLocationRoot();
  // A thing on the pointer: the hint shows where it goes, when it goes somewhere in sight.
  if (cObject* held = sceneHost.cursorObject)
    if (cObject* receiver = FindItemReceiver(GetActiveRoot(), held->GetName())) return receiver;
  // An open window is all there is to search.
  if (cObject* top = GetTopWindow()) {
    std::vector<cObject*> candidates;
    CollectModalHintCandidates(current, top, candidates, false);
    return ChooseHintCandidate(candidates, nullptr);
  }
  // A way into a hidden-object scene or a running mini-game comes first.
  std::vector<cObject*> links;
  CollectLocationLinks(current, links, false);
  for (cObject* link : links) {
    cLocationInfo* record = FindLocation(link->GetName());
    if (!record) continue;
    if (IsHiddenObjectLocation(*record)) return PointAtOrScroll(link);
    if (IsMinigameStateId(record->gameState) && IsMinigameLocationHintable(*record, *this))
      return PointAtOrScroll(link);
  }
  // Something to do here, in the location or in the special panel.
  if (cObject* found = FindHintTargetInRoot(current)) return found;
  if (specialHoPanel)
    if (cObject* found = FindHintTargetInRoot(specialHoPanel)) return found;
  // The item maker: open, it answers alone.
  if (cObject* maker = inventory.itemMakerRoot) {
    if (maker->IsVisible()) return FindHintInOpenItemMaker();
    if (cObject* found = FindHintForItemMaker()) {
      if (inventory.IsSlotObject(found)) inventory.ScrollToSlot(found);
      return found;
    }
  }
  // Further away, through the links: the way to the step of an open goal (the newest goal's
  // first), else to anything to do.
  bool answered = false;
  if (cObject* way = LeadFurther(*this, current, links, true, answered); answered)
    return way;
  return LeadFurther(*this, current, links, false, answered);
}

void cGameController::StartHintAt(cObject* target, cObject* explicitObject) {
  const stHintTeleportWindow& teleport = stHintTeleportWindow::Instance();
  if (!target && teleport.window && teleport.window->IsVisible()) return;
  if (!hint) return;
  hint->Start(target, true);
  hint->explicitObject = explicitObject;
}

void cGameController::RefreshItemMakerIndicators() {
  if (!inventory.itemMakerRoot) return;
  for (const auto& [group, items] : inventory.itemGroups) {
    cObject* part = inventory.itemMakerRoot->FindChild(group, true);
    if (!part || !inventory.IsAnyGroupItemHeld(items, true)) continue;
    std::vector<cObject*> slots;
    inventory.CollectGroupSlots(items, slots);
    if (slots.empty()) continue;
    if (IsGroupPartEmpty(part))
      inventory.HideModifyActive(slots.front());
    else
      inventory.ShowModifyActive(slots.front());
  }
}
