// The map's hint signs: one marker per location, named like it, with a graphics "hint" that
// shows where the hint would find something to do.
#include <string>
#include <vector>

#include "game/game_controller.h"
#include "game/hint_analysis.h"
#include "game/hint_search.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/object.h"

namespace {
constexpr const char* kHintSign = "hint";

// The marker's children that wear a sign of their own follow the marker's.
void ShowMarkerChildHints(cObject* marker, bool show) {
  for (size_t i = 0; i < marker->GetChildCount(); ++i)
    if (cObject* child = marker->GetChild(i))
      if (cGraphics* sign = child->FindGraphics(kHintSign)) sign->SetVisible(show, 0);
}
}  // namespace

void cGameController::UpdateMapHints() {
  cObject* map = guiRoot ? guiRoot->FindChild("map", true) : nullptr;
  if (!map) return;
  cObject* currentRoot = GetCurrentLocationRoot();
  const std::string currentId = currentRoot ? currentRoot->GetName() : std::string();
  const bool hasRecord = currentRoot && FindLocation(currentId);
  const bool ownMarker = hasRecord && map->FindChild(currentId, true);
  // An exit to another location is no reason for a sign: the sign marks work to do here, or in
  // a place without a marker of its own that it leads into (a step declared there for an open
  // goal counts before that place has shown it).
  auto isWork = [&](cObject* found) {
    return found && (found->GetHintPriority() > kHintOrdinaryRankMax || !FindLocation(found->GetName()));
  };
  const bool signsAllowed =
      !IsAdvancedMode() && !IsExpertMode() && (!IsCustomMode() || customMode.mapObjectives);
  for (auto& [id, record] : locations) {
    cObject* marker = map->FindChild(id, true);
    // A place shows on the map once the player has been there (the map names no place ahead
    // of the game), and its plate leads there unless the place is locked on the map.
    if (marker) {
      marker->SetVisible(record.started, 0, false);
      marker->SetEnabled(record.started && !record.lockedOnMap, false);
    }
    if (!marker || !record.started || record.lockedOnMap) continue;
    cGraphics* sign = marker->FindGraphics(kHintSign);
    if (!sign) continue;
    cObject* root = record.root.get();
    bool show = false;
    if (signsAllowed && root) {
      std::vector<cObject*> links;
      CollectLocationLinks(root, links, true);
      for (cObject* link : links) {
        cLocationInfo* linked = FindLocation(link->GetName());
        if (!linked) continue;
        if (IsHiddenObjectLocation(*linked) ||
            (IsMinigameStateId(linked->gameState) && IsMinigameLocationHintable(*linked, *this)) ||
            (!map->FindChild(link->GetName(), true) &&
             (isWork(FindHintTargetInRoot(linked->root.get())) ||
              DeclaredGoalStepRank(linked->root.get()) >= 0))) {
          show = true;
          break;
        }
      }
      if (!show) show = isWork(FindHintTargetInRoot(root));
    }
    sign->SetVisible(show, 0);
    // A close-up without a marker of its own is marked through the location that holds it.
    const bool here = (root && root == currentRoot) ||
                      (hasRecord && !ownMarker && root && root->FindChild(currentId, true));
    if (here) {
      SetFlag("$you_here", true);
      marker->OnEvent(OnFail, false);
    } else {
      marker->OnEvent(OnDrop, false);
    }
    if (show) marker->OnEvent(OnSuccess, false);
    SetFlag("$you_here", false);
    ShowMarkerChildHints(marker, show);
  }
}
