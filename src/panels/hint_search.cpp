// The hint's target search, the teleport window and the item-maker indicators.
#include "panels/hint_search.h"

#include <algorithm>
#include <climits>
#include <string>

#include "app/application.h"
#include "game/game_controller.h"
#include "minigames/base/minigame_state.h"
#include "panels/hint.h"
#include "panels/hint_analysis.h"
#include "panels/hint_teleport_window.h"
#include "panels/inventory.h"
#include "platform/framework/renderer.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "states/custom_mg_state.h"
#include "states/state_registry.h"

using RO50::TRect;
using RO50::TVec2;

namespace {
// The scroller names of a root, in the order the search tries them.
enum { kScrollerUp = 0, kScrollerDown = 1, kScrollerLeft = 2, kScrollerRight = 3 };

// An edge still at one of these extremes was not set by any content. One such edge is enough to
// reject the rect, since its centre would mean nothing.
bool AreBoundsUsable(const TRect& b) {
  return b.left != INT_MAX && b.top != INT_MAX && b.right != INT_MIN + 1 &&
         b.bottom != INT_MIN + 1;
}

// The screen in the 1024 x 768 reference frame.
TRect ReferenceViewport() {
  // Undoes the view matrix, whose elements 0 and 5 hold the scale and 12 and 13 the shift. A
  // viewport 1920 wide with scale 1.40625 and shift 240 gives left -170 and right 1194, so the
  // result can be wider than 1024.
  RO50::TRenderer* renderer = RO50::TRenderer::GetInstance();
  const TRect viewport = renderer ? renderer->GetViewport() : TRect(0, 0, 1024, 768);
  const RO50::TMat4& m = gApplication->viewMatrix;
  // A zero scale is replaced by 1 to keep the divisions below defined.
  const float sx = m[0] != 0 ? m[0] : 1.0f;
  const float sy = m[5] != 0 ? m[5] : 1.0f;
  const float tx = m[12], ty = m[13];
  return TRect(int((float(viewport.left) - tx) / sx), int((float(viewport.top) - ty) / sy),
               int((float(viewport.right) - tx) / sx), int((float(viewport.bottom) - ty) / sy));
}

// A scroller that is unnamed, not found or disabled counts as none, so FindHintScroller can go on
// to the next direction.
cObject* EnabledScroller(cObject* root, int which) {
  const std::string& name = root->GetHintScroller(which);
  if (name.empty()) return nullptr;
  cObject* scroller = root->FindChild(name, true);
  return scroller && scroller->IsEnabled() ? scroller : nullptr;
}

bool IsGroupPartEmpty(cObject* part) {
  std::vector<cObject*> candidates;
  // The last argument makes the walk go into hidden objects too, since the part is usually asked
  // about while the item maker is closed.
  CollectHintCandidates(nullptr, part, candidates, true);
  return candidates.empty();
}
}  // namespace

// ---- the hint point and the scrollers ----

TVec2 GetHintPoint(cObject* target) {
  const TRect b = target->GetBounds(true);
  // An object without usable bounds is pointed at by its position. The hint offset is added in
  // both cases.
  TVec2 p = AreBoundsUsable(b) ? GetRectCentre(b) : target->GetPosition();
  p.x += target->GetHintOffset().x;
  p.y += target->GetHintOffset().y;
  // Cut to whole units here, so that the visibility test and the choice of scroller judge the same
  // point.
  return TVec2(float(int(p.x)), float(int(p.y)));
}

// Besides the answer, area receives the part of the screen the target can be seen in. It is filled
// for a hidden point too, because FindHintScroller needs it to tell the direction; only a null
// target leaves it untouched.
bool IsHintPointVisible(TRect& area, cGameController& controller, cObject* target,
                        cObject* root) {
  if (!target) return false;
  if (!root) root = controller.GetActiveRoot();
  area = ReferenceViewport();
  // Each clipping ancestor below the root narrows the area, so a point on the screen but outside a
  // clipping panel counts as not visible.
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
  // The order of the table decides when a point is outside on two sides. For the area 0, 0, 1024,
  // 768 and the point 1100, 800, the down scroller is tried first, and the right one only if that
  // is missing or disabled.
  for (const auto& way : kWays)
    if (way.outside)
      if (cObject* scroller = EnabledScroller(root, way.scroller)) return scroller;
  return nullptr;
}

// ---- choosing among candidates ----

void SortHintCandidates(std::vector<cObject*>& candidates) {
  for (cObject* user : candidates) {
    // Looks for pairs: an object that can use an item already held, and a candidate whose click
    // gives that same item. The giver gets its own search state, so that the sort below can place
    // it apart from the others.
    if (!user->GetEvent(OnUseItem)) continue;
    std::string item;
    if (!FindUsableHeldItem(user, &item)) continue;
    for (cObject* giver : candidates)
      if (giver->FindClickInventoryItem() == item) giver->SetHintSearchState(kHintGivesUsableItem);
  }
  // Ascending order, while ChooseHintCandidate walks from the back: the highest state wins, and
  // among equals the one collected last. The sort has to be stable for that second rule to hold.
  std::stable_sort(candidates.begin(), candidates.end(), [](cObject* a, cObject* b) {
    return a->GetHintSearchState() < b->GetHintSearchState();
  });
}

// Two passes over the sorted candidates. Any visible one beats a better one that needs scrolling:
// if B ranks above A but lies off the screen, A is returned. Only when none is visible does a
// scroller towards the best reachable candidate come back. Null means neither was found.
cObject* cGameController::ChooseHintCandidate(std::vector<cObject*>& candidates,
                                              cObject* scrollRoot) {
  if (candidates.empty()) return nullptr;
  SortHintCandidates(candidates);
  // One area per candidate, filled by the visibility pass. The scroller pass runs only after that
  // pass has gone through the whole list, so each area it reads is set.
  std::vector<TRect> areas(candidates.size());
  for (size_t i = candidates.size(); i-- > 0;)
    if (IsHintPointVisible(areas[i], *this, candidates[i], scrollRoot)) return candidates[i];
  // Set only after the first pass, where a null root stands for the controller's active root.
  if (!scrollRoot)
    scrollRoot = sceneHost.modalStack.empty() ? GetCurrentLocationRoot() : sceneHost.modalStack.back();
  for (size_t i = candidates.size(); i-- > 0;)
    if (cObject* scroller = FindHintScroller(candidates[i], areas[i], scrollRoot)) return scroller;
  return nullptr;
}

// Gives the object itself when its hint point is visible, else an enabled scroller towards it,
// else null.
cObject* cGameController::PointAtOrScroll(cObject* object) {
  if (!object) return nullptr;
  TRect area;
  if (IsHintPointVisible(area, *this, object, nullptr)) return object;
  return FindHintScroller(object, area, GetActiveRoot());
}

// ---- the search ----

bool IsMinigameLocationHintable(cLocationInfo& record, cGameController& controller) {
  cGameState* state = GetGameState(record.gameState);
  if (record.gameState == kStateCustomMinigame)
    if (auto* host = dynamic_cast<cCustomMGState*>(state)) state = host->GetSelected();
  auto* minigame = dynamic_cast<cMinigameState*>(state);
  if (!minigame) return false;
  // A game in progress counts even if its location holds no hint target. One not started or
  // already complete counts only through the search below.
  if (minigame->started && !minigame->complete) return true;
  return controller.FindHintTargetInRoot(record.root.get()) != nullptr;
}

cObject* cGameController::FindHintTargetInRoot(cObject* root) {
  if (!root) return nullptr;
  // Another location's root is hidden: its children are walked all the same.
  const bool forced = root != GetCurrentLocationRoot();
  std::vector<cObject*> candidates;
  CollectHintCandidates(root, root, candidates, forced);
  // Direct targets come first; windows are looked into only when the root has none of its own.
  if (!candidates.empty()) return ChooseHintCandidate(candidates, root);
  std::vector<cObject*> openers, windows;
  CollectModalOpeners(root, root, openers, windows, forced);
  std::vector<cObject*> useful;
  // The two lists run in parallel: windows[i] is what openers[i] opens. The inside of a window
  // only decides whether its opener is useful, and the hint then points at the opener.
  for (size_t i = 0; i < openers.size() && i < windows.size(); ++i) {
    std::vector<cObject*> inside;
    CollectModalHintCandidates(root, windows[i], inside, true);
    if (!inside.empty()) useful.push_back(openers[i]);
  }
  return ChooseHintCandidate(useful, root);
}

// Depth-first search for a location with something to do. On success path holds the way taken,
// ending at the location where the search stopped; on failure it is as it was before the call.
// visited only grows, so a location that led nowhere is not searched again and circles of links
// come to an end.
bool cGameController::FindHintPath(cObject* from, cObject* root, std::vector<cObject*>& path,
                                   std::vector<cObject*>& visited) {
  path.push_back(root);
  visited.push_back(root);
  if (FindHintTargetInRoot(root)) return true;
  std::vector<cObject*> links;
  CollectLocationLinks(root, links, true);
  for (cObject* link : links) {
    cLocationInfo* record = FindLocation(link->GetName());
    // The link back to the location just left is skipped, as are links to places without a record
    // or a root.
    if (!record || !record->root || record->root.get() == from) continue;
    // The scene itself is not added to path, which ends at the location holding the link to it.
    // The same goes for the mini-game below.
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

// Returns the first candidate of the first visible group that has one. The item maker's root must
// exist; FindHintTarget checks that before calling.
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

// Points at an inventory slot rather than into the closed item maker. A group qualifies when its
// part still has something to do and one of its items is held. When a group's slot is chosen, the
// inventory panel and the item hint are changed as well, so this is not a pure query.
cObject* cGameController::FindHintForItemMaker() {
  for (const auto& [group, items] : inventory.itemGroups) {
    cObject* part = inventory.itemMakerRoot->FindChild(group, true);
    if (!part) continue;
    // The clock and the cat are built in their own slots.
    cObject* ownSlot = group == "00_make_clock" ? inventory.helperSlot
                       : group == "00_make_cat" ? inventory.pagerSlot
                                                : nullptr;
    // These two groups are offered by their own slot without asking for a held item.
    if (ownSlot && ownSlot->IsVisible() && ownSlot->IsEnabled() && !IsGroupPartEmpty(part))
      return ownSlot;
    if (!inventory.IsAnyGroupItemHeld(items, true) || IsGroupPartEmpty(part)) continue;
    std::vector<cObject*> slots;
    inventory.CollectGroupSlots(items, slots);
    if (slots.empty()) continue;
    // The panel gets the event first, because SetItemHintActive then disables it.
    if (inventoryPanel) inventoryPanel->OnEvent(OnMouseEnter, false);
    if (hint) hint->SetItemHintActive(true);
    return slots.front();
  }
  return nullptr;
}

// Tries the sources in a fixed order: an open window, links to special scenes, the current
// location, the special panel, the item maker, and last the locations further away. A null result
// has two meanings: nothing was found, or the teleport window was just shown and takes the hint's
// place. StartHintAt tells them apart by the window's visibility.
cObject* cGameController::FindHintTarget() {
  cObject* current = GetCurrentLocationRoot();
  // An open window is all there is to search.
  if (!sceneHost.modalStack.empty()) {
    std::vector<cObject*> candidates;
    CollectModalHintCandidates(current, sceneHost.modalStack.back(), candidates, false);
    return ChooseHintCandidate(candidates, nullptr);
  }
  // A way into a hidden-object scene or a running mini-game comes first.
  std::vector<cObject*> links;
  // The list is used twice: here for the scenes next door, and at the end as the first steps of
  // the longer ways.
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
      // The slot may be scrolled out of the inventory's view. The helper and pager slots can be
      // returned too, hence the check.
      if (inventory.IsSlotObject(found)) inventory.ScrollToSlot(found);
      return found;
    }
  }
  if (!current) return nullptr;
  // A zoomed-in location points back through its links, never through the teleport window.
  const cLocationInfo* here = FindLocation(current->GetName());
  const bool zoom = here && here->zoom;
  // Further away, through the links.
  stHintTeleportWindow& teleport = stHintTeleportWindow::Instance();
  for (cObject* link : links) {
    cLocationInfo* record = FindLocation(link->GetName());
    if (!record || !record->root) continue;
    // Both lists start with the current location, so the search cannot lead back through it and a
    // successful path has at least two entries.
    std::vector<cObject*> path{current}, visited{current};
    if (!FindHintPath(current, record->root.get(), path, visited)) continue;
    // Walks back from the far end to the furthest place the window can offer. For current, A, B
    // with B a plain location: B is shown if the window has it. Otherwise B is dropped, A now
    // follows current directly, and the hint points at the link. The loop therefore returns with
    // two entries left at the latest.
    while (!path.empty()) {
      // Without the window, or from a zoomed-in location, the hint gives only the first step of
      // the way.
      if (zoom || !teleport.window) return PointAtOrScroll(link);
      cObject* last = path.back();
      const bool twoOrMore = path.size() >= 2;
      cObject* beforeLast = twoOrMore ? path[path.size() - 2] : nullptr;
      if (GetLocationGameState(last->GetName()) > kStateLoading && twoOrMore) {
        // A mini-game is offered through the location that leads into it.
        if (beforeLast == current) return PointAtOrScroll(link);
        if (teleport.HasLocation(beforeLast->GetName())) {
          teleport.Show(beforeLast, link);
          return nullptr;
        }
      } else {
        if (beforeLast == current) return PointAtOrScroll(link);
        if (teleport.HasLocation(last->GetName())) {
          // The window gets the link as its target along with the location it offers.
          teleport.Show(last, link);
          return nullptr;
        }
      }
      path.pop_back();
    }
  }
  return nullptr;
}

void cGameController::StartHintAt(cObject* target, cObject* explicitObject) {
  const stHintTeleportWindow& teleport = stHintTeleportWindow::Instance();
  // A null target with the window on screen means the search has already answered through it, so
  // no hint is started.
  if (!target && teleport.window && teleport.window->IsVisible()) return;
  if (!hint) return;
  hint->Start(target, true);
  hint->explicitObject = explicitObject;
}

void cGameController::RefreshItemMakerIndicators() {
  if (!inventory.itemMakerRoot) return;
  for (const auto& [group, items] : inventory.itemGroups) {
    cObject* part = inventory.itemMakerRoot->FindChild(group, true);
    // Groups with no held item are passed over, as they have no slot to mark.
    if (!part || !inventory.IsAnyGroupItemHeld(items, true)) continue;
    std::vector<cObject*> slots;
    inventory.CollectGroupSlots(items, slots);
    if (slots.empty()) continue;
    // The mark sits on the group's first slot and follows the same test as FindHintForItemMaker,
    // so a marked slot belongs to a group with something left to do.
    if (IsGroupPartEmpty(part))
      inventory.HideModifyActive(slots.front());
    else
      inventory.ShowModifyActive(slots.front());
  }
}

// ---- the item hint's panel ----

void cHint::SetItemHintActive(bool on) {
  itemHint = on;
  cObject* panel = controller ? controller->inventoryPanel : nullptr;
  // The panel is disabled while the item hint is on and enabled again after it. The comparison
  // skips the call when the panel is already in the wanted state.
  if (panel && panel->IsEnabled() == on) panel->SetEnabled(!on, false);
}

// ---- the teleport window ----

stHintTeleportWindow& stHintTeleportWindow::Instance() {
  static stHintTeleportWindow record;
  return record;
}

bool stHintTeleportWindow::HasLocation(const std::string& location) const {
  // Searches at any depth; a window without a container has no locations.
  return container && container->FindChild(location, true);
}

void stHintTeleportWindow::Show(cObject* root, cObject* targetObject) {
  if (!window || !root) return;
  name = root->GetName();
  target = targetObject;
  cGameController* c = gApplication->gameController;
  const std::string flag = "$" + name;
  // The flag is up only while the window is being shown, so whatever runs during SetVisible can
  // tell the location from it. For a location named "hall" it is "$hall".
  if (c) c->SetFlag(flag, true);
  if (!window->IsVisible()) window->SetVisible(true, 0, false);
  if (c) c->SetFlag(flag, false);
  if (cObject* title = window->FindChild("location_name", true))
    if (cGraphics* text = title->FindGraphics("text")) text->SetText(name, true, false);
  if (!container) return;
  for (size_t i = 0; i < container->GetChildCount(); ++i) {
    cObject* picture = container->GetChild(i);
    // Exactly the pictures bearing the location's name stay visible, so one left from an earlier
    // call is hidden.
    if (picture) picture->SetVisible(picture->GetName() == name, 0, false);
  }
}

void stHintTeleportWindow::ForgetObject(const cObject* object) {
  // All three pointers are borrowed, and one object may be held by more than one of them, so the
  // loop does not stop at the first match.
  for (cObject** p : {&container, &window, &target})
    if (*p == object) *p = nullptr;
}
