// The hint's target search: hint points, scrollers, the order of candidates, mini-game
// locations.
#include "game/hint_search.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <string>

#include "app/application.h"
#include "app/game_state.h"
#include "app/state_registry.h"
#include "game/game_controller.h"
#include "game/hint.h"
#include "game/hint_analysis.h"
#include "game/hint_teleport_window.h"
#include "game/inventory.h"
#include "platform/framework/renderer.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/object.h"

using RO50::TRect;
using RO50::TVec2;

namespace {
// The scroller names of a root, in the order the search tries them.
enum { kScrollerUp = 0, kScrollerDown = 1, kScrollerLeft = 2, kScrollerRight = 3 };

// A single edge at these extremes rejects the whole rectangle, since a centre worked out from it
// would be meaningless.
bool AreBoundsUsable(const TRect& b) {
  return b.left != INT_MAX && b.top != INT_MAX && b.right != INT_MIN + 1 &&
         b.bottom != INT_MIN + 1;
}

// The screen in the 1024 x 768 reference frame.
TRect ReferenceViewport() {
  RO50::TRenderer* renderer = RO50::TRenderer::GetInstance();
  const TRect viewport = renderer ? renderer->GetViewport() : TRect(0, 0, 1024, 768);
  // Undoes the view's scale and shift only; other matrix terms are not read. With scale 1.5 and
  // shift 240, a right edge of 1920 becomes (1920 - 240) / 1.5 = 1120. A zero scale counts as 1 to
  // avoid dividing by zero. gApplication must already exist.
  const RO50::TMat4& m = gApplication->viewMatrix;
  const float sx = m[0] != 0 ? m[0] : 1.0f;
  const float sy = m[5] != 0 ? m[5] : 1.0f;
  const float tx = m[12], ty = m[13];
  return TRect(int((float(viewport.left) - tx) / sx), int((float(viewport.top) - ty) / sy),
               int((float(viewport.right) - tx) / sx), int((float(viewport.bottom) - ty) / sy));
}

cObject* EnabledScroller(cObject* root, int which) {
  const std::string& name = root->GetHintScroller(which);
  if (name.empty()) return nullptr;
  cObject* scroller = root->FindChild(name, true);
  return scroller && scroller->IsEnabled() ? scroller : nullptr;
}
}  // namespace

bool IsGroupPartEmpty(cObject* part) {
  std::vector<cObject*> candidates;
  // Forced, so a hidden part still has its children walked. With no modal root no window can be
  // resolved, so a click that opens one is not ruled out for that. The walk also writes search
  // states into what it finds.
  CollectHintCandidates(nullptr, part, candidates, true);
  return candidates.empty();
}

// ---- the hint point and the scrollers ----

TVec2 GetHintPoint(cObject* target) {
  const TRect b = target->GetBounds(true);
  TVec2 p = AreBoundsUsable(b) ? GetRectCentre(b) : target->GetPosition();
  p.x += target->GetHintOffset().x;
  p.y += target->GetHintOffset().y;
  // The cast drops the fraction toward zero: -0.6 becomes 0 and still counts as inside an area
  // starting at 0.
  return TVec2(float(int(p.x)), float(int(p.y)));
}

bool IsHintPointVisible(TRect& area, cGameController& controller, cObject* target,
                        cObject* root) {
  // A null target leaves area as the caller passed it.
  if (!target) return false;
  if (!root) root = controller.GetActiveRoot();
  area = ReferenceViewport();
  // Neither the target's own clip flag nor root's counts. If root is not an ancestor, the climb
  // runs to the top of the tree.
  for (cObject* a = target->GetParent(); a && a != root; a = a->GetParent())
    if (a->IsClipByBBox()) area = area.Intersect(a->GetBounds(true));
  const TVec2 p = GetHintPoint(target);
  return area.Contains(int(p.x), int(p.y));
}

cObject* FindHintScroller(cObject* target, const TRect& area, cObject* root) {
  if (!target || !root) return nullptr;
  const TVec2 p = GetHintPoint(target);
  const int x = int(p.x), y = int(p.y);
  // Right and bottom are outside the area (it is half open), so a point on them scrolls too.
  const struct {
    bool outside;
    int scroller;
  } kWays[] = {{y < area.top, kScrollerUp},
               {y >= area.bottom, kScrollerDown},
               {x >= area.right, kScrollerRight},
               {x < area.left, kScrollerLeft}};
  // A missing or disabled scroller passes the turn to the next direction. For an area of 1024 x
  // 768 at the origin, the point (1024, -5) tries up first, then right.
  for (const auto& way : kWays)
    if (way.outside)
      if (cObject* scroller = EnabledScroller(root, way.scroller)) return scroller;
  return nullptr;
}

// ---- choosing among candidates ----

void SortHintCandidates(std::vector<cObject*>& candidates) {
  // Marking must precede the sort, which reads the states. State 3 replaces whatever the walk
  // wrote, so a giver lands after states 0 and 1 but before 4.
  for (cObject* user : candidates) {
    if (!user->GetEvent(OnUseItem)) continue;
    std::string item;
    if (!FindUsableHeldItem(user, &item)) continue;
    for (cObject* giver : candidates)
      if (giver->FindClickInventoryItem() == item) giver->SetHintSearchState(kHintGivesUsableItem);
  }
  // Stability keeps the walk's order among equals: states 1, 0, 3, 0 become 0, 0, 1, 3 with the
  // two zeros unswapped.
  std::stable_sort(candidates.begin(), candidates.end(), [](cObject* a, cObject* b) {
    return a->GetHintSearchState() < b->GetHintSearchState();
  });
}

// ---- the search ----

bool IsMinigameLocationHintable(cLocationInfo& record, cGameController& controller) {
  cGameState* state = GetGameState(record.gameState);
  // The custom host answers for the instance it has selected.
  if (state) state = state->ActiveInstance();
  const std::optional<bool> underway = state ? state->MinigameUnderway() : std::nullopt;
  // Empty means no mini-game here, unlike false, which means one that is not running and goes on
  // to the search below.
  if (!underway) return false;
  if (*underway) return true;
  return controller.FindHintTargetInRoot(record.root.get()) != nullptr;
}

// ---- the item hint's panel ----

void cHint::SetItemHintActive(bool on) {
  itemHint = on;
  cObject* panel = controller ? controller->inventoryPanel : nullptr;
  // The panel is enabled exactly when the item hint is off, so equality means it must flip;
  // otherwise SetEnabled is not called again.
  if (panel && panel->IsEnabled() == on) panel->SetEnabled(!on, false);
}
