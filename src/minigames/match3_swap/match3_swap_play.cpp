// The swap game's play: selecting and swapping chips by clicks or a drag, judging runs and
// items on the bottom row, what a match does to ice and dirt, the chips' removal through their
// own scripts and the pool, the chip effects, and the goals.
#include <cstdlib>
#include <set>

#include "app/application.h"
#include "app/input_manager.h"
#include "game/game_controller.h"
#include "minigames/match3_swap/match3_swap_state.h"
#include "platform/framework/debug.h"
#include "scene/event.h"
#include "scene/graphics.h"

namespace {

// A mark that is missing or already showing is left alone, so repeated calls do not start it
// again.
void ShowMark(cObject* chip, const char* mark) {
  if (!chip) return;
  if (cGraphics* g = chip->FindGraphics(mark); g && !g->IsVisible()) g->SetVisible(true, 0);
}

void HideMark(cObject* chip, const char* mark) {
  if (!chip) return;
  if (cGraphics* g = chip->FindGraphics(mark); g && g->IsVisible()) g->SetVisible(false, 0);
}

}  // namespace

// Compares the front child of each cell, so a chip with something in front of it is not found. The
// index counts row by row: at width 8, 19 is column 3, row 2. It serves liveClasses and
// frostObjects too, which run parallel to cells.
int cMinigameMatch3Swap::FindCellOfChip(const cObject* chip) const {
  if (!chip) return -1;
  for (size_t i = 0; i < cells.size(); ++i)
    if (cells[i] && cells[i]->GetChildCount() > 0 && FrontChild(cells[i]) == chip) return int(i);
  return -1;
}

bool cMinigameMatch3Swap::IsPlayableCell(int x, int y) const {
  // This has to come before the index is built: at width 8, (-1, 1) would come out as 7, the last
  // cell of the row above.
  if (!Inside(x, y)) return false;
  const size_t i = size_t(y) * size_t(level->width) + size_t(x);
  return i < liveClasses.size() && IsMatch3Playable(liveClasses[i]);
}

// Answers both questions in one pass and stops as soon as both are settled, that is, not still and
// with a gap. A null cell is a hole and no gap; an existing cell without a chip is a gap whatever
// its class.
void cMinigameMatch3Swap::InspectField(bool& still, bool& gaps) {
  still = true;
  gaps = false;
  for (cObject* cell : cells) {
    if (!cell) continue;
    cObject* chip = ChipOf(cell);
    if (!chip) {
      gaps = true;
      if (!still) return;
    } else if (IsAnimating(chip)) {
      still = false;
      if (gaps) return;
    }
  }
}

// Acts on a change alone, so it can be called repeatedly without flooding the trace.
void cMinigameMatch3Swap::SetFieldBlocked(bool blocked) {
  if (fieldBlocker && fieldBlocker->IsEnabled() != blocked) {
    fieldBlocker->SetEnabled(blocked, false);
    pfWriteTrace("match3: the board %s", blocked ? "moves" : "takes clicks");
  }
}

// A pending swap keeps the board busy even after its chips have come to rest: until swapDx and
// swapDy are both 0 again, ClickOnChip and OnEvent take no input.
bool cMinigameMatch3Swap::IsBusy() {
  if (swapDx != 0 || swapDy != 0) return true;
  if (!level) return false;
  for (int y = 0; y < level->height; ++y)
    for (int x = 0; x < level->width; ++x)
      if (IsAnimating(GetChipAt(x, y))) return true;
  return false;
}

// The marks are graphics of the chips and travel with them, so the whole board is swept rather
// than the cells around the selection.
void cMinigameMatch3Swap::HideChipMarks() {
  for (cObject* cell : cells) {
    cObject* chip = FrontChild(cell);
    HideMark(chip, "possible_move");
    HideMark(chip, "click_selection");
  }
}

// Works from selectedColumn and selectedRow, so the selection must be set first. The offset (0, 0)
// gives the selected chip both marks; a neighbour position without a chip is passed over by
// ShowMark.
void cMinigameMatch3Swap::ShowChipMarks(cObject* chip) {
  ShowMark(chip, "click_selection");
  static const int kOffsets[5][2] = {{0, 0}, {-1, 0}, {0, -1}, {1, 0}, {0, 1}};
  for (const auto& o : kOffsets)
    ShowMark(GetChipAt(selectedColumn + o[0], selectedRow + o[1]), "possible_move");
}

// The first press selects a chip; a second one on a direct neighbour swaps the two. A second press
// that leads to no swap selects the chip it hit instead.
bool cMinigameMatch3Swap::ClickOnChip(enEventType, cObject* sender) {
  // A solved board takes no swap: it stays as it was solved.
  if (!sender || complete) return true;
  // Asked before anything changes, so a refused press leaves the selection and its marks as they
  // were.
  if (IsBusy()) {
    pfWriteTrace("match3: the press on '%s' (cell %d) refused: the board moves",
                 sender->GetName().c_str(), FindCellOfChip(sender));
    return true;
  }
  SendToActiveRoot("$match3_mouse_click");
  HideChipMarks();
  const int i = FindCellOfChip(sender);
  if (i < 0 || !level) return true;
  auto select = [&] {
    // The cell is remembered, not the chip, so OnEvent asks for its front child anew.
    selection = cells[size_t(i)];
    selectedColumn = i % level->width;
    selectedRow = i / level->width;
    pfWriteTrace("match3: (%d, %d) selected", selectedColumn, selectedRow);
    // OnEvent measures a drag from this point.
    if (gApplication->inputManager) {
      pressX = gApplication->inputManager->pointer.x;
      pressY = gApplication->inputManager->pointer.y;
    }
  };
  if (selection) {
    // swapDx and swapDy carry the answer back. With (3, 2) selected, a press on (4, 2) sets swapDx
    // to 1 and ends the selection; a press on (6, 2) leaves both at 0 and selects (6, 2).
    TrySwapWith(i);
    if (swapDx != 0 || swapDy != 0)
      selection = nullptr;
    else
      select();  // the marks come with the release that follows
    return true;
  }
  select();
  ShowChipMarks(sender);
  return true;
}

// Takes the step from the selected cell to index. At width 8, index 20 is (4, 2), so from (3, 2)
// dx is 1. The selected cell itself, a diagonal or a distant cell ends without a swap. The
// direction is stored once SwapChips has succeeded, because a stored direction makes the board
// busy.
void cMinigameMatch3Swap::TrySwapWith(int index) {
  swapDx = swapDy = 0;
  if (!level) return;
  const int c = index % level->width;
  const int r = index / level->width;
  int dx = 0, dy = 0;
  if (r == selectedRow && std::abs(c - selectedColumn) == 1)
    dx = c - selectedColumn;
  else if (c == selectedColumn && std::abs(r - selectedRow) == 1)
    dy = r - selectedRow;
  else
    return;
  if (!SwapChips(selectedColumn, selectedRow, dx, dy)) {
    pfWriteTrace("match3: the swap of (%d, %d) with (%d, %d) refused", selectedColumn,
                 selectedRow, c, r);
    return;
  }
  pfWriteTrace("match3: swap of (%d, %d) with (%d, %d)", selectedColumn, selectedRow, c, r);
  swapDx = dx;
  swapDy = dy;
  SendToActiveRoot("$match3_swap_tiles");
}

void cMinigameMatch3Swap::OnEvent(enEventType event, cObject* object) {
  // The busy test also keeps a swap begun by the press from being followed by a second one here.
  if (int(event) != 0 || !object || !selection || IsBusy()) return;
  if (object == FrontChild(selection)) {
    ShowChipMarks(object);
    return;
  }
  // A drag from the selected chip: the longer component of the pointer's way gives the
  // direction, ties count as vertical.
  swapDx = swapDy = 0;
  int dx = 0, dy = 0;
  if (gApplication->inputManager) {
    dx = gApplication->inputManager->pointer.x - pressX;
    dy = gApplication->inputManager->pointer.y - pressY;
  }
  // A way of (-30, 12) gives sx = -1, one of (10, -10) gives sy = -1, and (0, 0) gives no
  // direction.
  int sx = 0, sy = 0;
  if (std::abs(dx) > std::abs(dy))
    sx = dx < 0 ? -1 : 1;
  else if (dy != 0)
    sy = dy < 0 ? -1 : 1;
  if ((sx != 0 || sy != 0) && SwapChips(selectedColumn, selectedRow, sx, sy)) {
    swapDx = sx;
    swapDy = sy;
  }
  // Without a direction, or when SwapChips refuses, the selection is dropped and the next press
  // starts afresh.
  if (swapDx == 0 && swapDy == 0) selection = nullptr;
}

// Exchanges the chips of two adjacent cells. Every refusal comes before the first RemoveChild, so
// a false result leaves the board untouched. The chips change cells at once and just their
// pictures travel, so GetChipAt already sees the new order during the animation. While both cells
// stay as they are, the same call again swaps the chips back.
bool cMinigameMatch3Swap::SwapChips(int x, int y, int dx, int dy) {
  if (!level) return false;
  cObject* a = CellAt(x, y);
  if (!a || a->GetChildCount() == 0) return false;
  int bx = x, by = y;
  if (dx < 0) {
    if (x < 1) return false;
    bx = x - 1;
  } else if (dx > 0) {
    if (x >= level->width - 1) return false;
    bx = x + 1;
  } else if (dy < 0) {
    if (y < 1) return false;
    by = y - 1;
  } else if (dy > 0) {
    if (y >= level->height - 1) return false;
    by = y + 1;
  } else {
    return false;
  }
  cObject* b = CellAt(bx, by);
  if (!b || b->GetChildCount() == 0 || !IsPlayableCell(bx, by)) return false;
  cObject* chipA = FrontChild(a);
  cObject* chipB = FrontChild(b);
  b->RemoveChild(chipB);
  a->RemoveChild(chipA);
  const float size = level->cellSize;
  // Positions count from the new cell, so each chip is first set back to where it came from and
  // then glides to its pivot. With size 64 and dx = 1, chipA starts 64 to the left of its new
  // place and chipB 64 to the right.
  chipA->SetPosition(chipA->GetPivot() - RO50::TVec2(dx * size, dy * size));
  chipB->SetPosition(chipB->GetPivot() + RO50::TVec2(dx * size, dy * size));
  chipA->AnimateChannel(1, swapTime, false, false, false, chipA->GetPivot());
  chipB->AnimateChannel(1, swapTime, false, false, false, chipB->GetPivot());
  b->AddChild(chipA, true);
  a->AddChild(chipB, true);
  PlaceDirtLayer(b);
  PlaceDirtLayer(a);
  return true;
}

// Collects all matched cells first and hits them afterwards, so no hit alters the board while runs
// are still being read. The set keeps a chip that belongs to a row and a column run from being hit
// twice. True means something matched, even if it was just ice that gave way.
bool cMinigameMatch3Swap::ResolveMatches() {
  HideChipMarks();
  if (!level) return false;
  const int w = level->width;
  const int h = level->height;
  const int types = ChipTypeCount();
  std::set<int> matched;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      cObject* o = GetChipAt(x, y);
      if (!o) continue;
      const int tag = TagOf(o);
      if (tag >= 0 && tag < types) {
        bool run = false;
        if (x < w - 1) {
          // Counting to the right and down is enough, because every chip starts its own count.
          // With equal tags at x = 1, 2, 3, the count is 2 at x = 1 and lists all three; at x = 2
          // it is 1 and adds nothing.
          int n = 0;
          while (TagOf(GetChipAt(x + 1 + n, y)) == tag && GetChipAt(x + 1 + n, y)) ++n;
          if (n >= 2) {
            for (int i = 1; i <= n; ++i) matched.insert(y * w + x + i);
            run = true;
          }
        }
        if (y < h - 1) {
          int n = 0;
          while (GetChipAt(x, y + 1 + n) && TagOf(GetChipAt(x, y + 1 + n)) == tag) ++n;
          if (n >= 2) {
            for (int i = 1; i <= n; ++i) matched.insert((y + i) * w + x);
            run = true;
          }
        }
        if (run) matched.insert(y * w + x);
      } else if (tag >= types && y == h - 1 && swapDx == 0 && swapDy == 0) {
        // Tags from types upwards are items, and they leave from the bottom row. While a swap is
        // pending they wait: listing one would return true for a swap that made no run.
        matched.insert(y * w + x);
      }
    }
  }
  if (matched.empty()) return false;
  // A match starts the wait for the hint over.
  hintRequest = 0;
  bool removal = false, defrost = false, sweep = false;
  for (int index : matched) {
    cObject* cell = cells[size_t(index)];
    if (!cell || cell->GetChildCount() == 0) continue;
    cObject* d = FrontChild(cell);
    bool removed = true;
    // Ice takes the hit in the chip's place: the chip stays and is not counted, even when this hit
    // melts the last of it. A chip under full ice therefore goes with the third match.
    if (HitIce(d)) {
      removed = false;
      defrost = true;
    }
    if (HitDirt(d)) sweep = true;
    if (!removed) continue;
    const int tag = TagOf(d);
    if (tag >= 0 && size_t(tag) < counters.size()) ++counters[size_t(tag)];
    // Listed before the event goes out, because DeleteChip marks just entries that exist already.
    // The chip itself stays in the cell until ReleaseDeadChips, so SpawnChipFx can still read its
    // name.
    ListForRemoval(cell);
    d->OnEvent(OnMessage, false);
    SpawnChipFx(cell);
    removal = true;
  }
  // One message of each kind per call, however many cells were hit.
  if (removal) SendToActiveRoot("$match3_there_is_a_match");
  if (defrost) SendToActiveRoot("$match3_tile_defrosted");
  if (sweep) SendToActiveRoot("$match3_tile_sweeped");
  return true;
}

// The visible graphic tells how far the ice is, and one call takes it one step: frozen to melted,
// or melted to gone. liveClasses follows in the same step; once it says plain, IsPlayableCell lets
// the cell fall and be swapped into again.
bool cMinigameMatch3Swap::HitIce(cObject* chip) {
  const int i = FindCellOfChip(chip);
  if (i < 0 || size_t(i) >= frostObjects.size() || !frostObjects[size_t(i)]) return false;
  cObject* frost = frostObjects[size_t(i)];
  cGameController* c = GetController();
  cGraphics* frozen = frost->FindGraphics("frozen");
  cGraphics* melted = frost->FindGraphics("melted");
  if (frozen && frozen->IsVisible()) {
    frozen->SetVisible(false, 0.2f);
    if (c) c->SendMessage(frost, "ice_defrosts", false);
    if (melted) melted->SetVisible(true, 0);
    liveClasses[size_t(i)] = kMatch3CrackedIce;
    return true;
  }
  if (melted && melted->IsVisible()) {
    // The chip takes clicks again once the ice is gone.
    if (frost->IsEnabled()) frost->SetEnabled(false, false);
    melted->SetVisible(false, 0.2f);
    if (c) c->SendMessage(frost, "ice_remove", false);
    liveClasses[size_t(i)] = kMatch3Plain;
    return true;
  }
  return false;
}

bool cMinigameMatch3Swap::HitDirt(cObject* chip) {
  const int i = FindCellOfChip(chip);
  if (i < 0) return false;
  cObject* cell = chip->GetParent();
  if (!cell) return false;
  cObject* holder = cell;
  // The dirt graphics are looked up in the layer if the cell has one, otherwise on the cell. The
  // message goes to the cell in both cases.
  if (cObject* layer = cell->FindChild("dirt_container", true)) holder = layer;
  cGraphics* single = holder->FindGraphics("dirt");
  cGraphics* twice = holder->FindGraphics("dirt_x_2");
  cGameController* c = GetController();
  // Double dirt is asked first, so a cell showing both graphics loses one step, not all its dirt.
  if (twice && twice->IsVisible()) {
    if (c) c->SendMessage(cell, "$dirt_sweep", false);
    liveClasses[size_t(i)] = kMatch3Dirt;
    return true;
  }
  if (single && single->IsVisible()) {
    if (c) c->SendMessage(cell, "$dirt_remove", false);
    liveClasses[size_t(i)] = kMatch3Plain;
    return true;
  }
  return false;
}

// The effect is chosen by the chip's name, so this has to run while the chip is still in its cell;
// a name without an entry gets no effect. The new object is kept in effects until DeleteFx marks
// it finished.
void cMinigameMatch3Swap::SpawnChipFx(cObject* cell) {
  cObject* chip = FrontChild(cell);
  if (!fxLayer || !chip) return;
  auto it = chipEffects.find(chip->GetName());
  if (it == chipEffects.end()) return;
  auto* effect = new cObject();
  effect->LoadFromXml(SettingsDocument(), it->second);
  effect->LoadResources();
  effect->OnEvent(OnStart, false);
  effect->SetPosition(cell->GetPosition());
  fxLayer->AddChild(effect, true);
  effects.push_back({effect, false});
}

// One entry per cell: DeleteChip marks the first it finds, so a second would stay unreleased in
// the list.
void cMinigameMatch3Swap::ListForRemoval(cObject* cell) {
  for (const stRemoval& r : removals)
    if (r.cell == cell) return;
  removals.push_back({cell, false});
}

// Only marks the entry; the chip leaves its cell later, in ReleaseDeadChips. A sender that is no
// cell's front child, or whose cell is not listed, changes nothing.
bool cMinigameMatch3Swap::DeleteChip(enEventType, cObject* sender) {
  if (!sender) return true;
  for (cObject* cell : cells) {
    if (!cell || cell->GetChildCount() == 0 || FrontChild(cell) != sender) continue;
    for (stRemoval& r : removals)
      if (r.cell == cell) {
        r.released = true;
        break;
      }
    break;
  }
  return true;
}

// Marks the effect as finished and leaves the object in place. A sender outside fxLayer is
// ignored.
bool cMinigameMatch3Swap::DeleteFx(enEventType, cObject* sender) {
  if (!sender || !fxLayer || sender->GetParent() != fxLayer) return true;
  for (stEffect& e : effects)
    if (e.effect == sender) {
      e.finished = true;
      break;
    }
  return true;
}

// Completes what DeleteChip marked. The index moves on just for entries that stay, since erasing
// pulls the next one into the same position.
void cMinigameMatch3Swap::ReleaseDeadChips() {
  for (size_t i = 0; i < removals.size();) {
    if (!removals[i].released) {
      ++i;
      continue;
    }
    cObject* cell = removals[i].cell;
    if (cObject* chip = FrontChild(cell)) {
      cell->RemoveChild(chip);
      // A dirt layer may be the front child here; it is destroyed, while a chip lives on in
      // chipPool.
      if (chip->GetName() == "dirt_container")
        delete chip;
      else
        chipPool.push_back(chip);
    }
    removals.erase(removals.begin() + std::ptrdiff_t(i));
  }
}

// Removes chips by the same steps as a match, but raises no counter and leaves ice and dirt alone.
bool cMinigameMatch3Swap::CleanField(enEventType, cObject*) {
  cleaning = true;
  for (cObject* cell : cells) {
    cObject* chip = FrontChild(cell);
    if (!chip) continue;
    ListForRemoval(cell);
    chip->OnEvent(OnMessage, false);
    SpawnChipFx(cell);
  }
  return true;
}

void cMinigameMatch3Swap::ShowSolved() {
  HideChipMarks();
  selection = nullptr;
  swapDx = swapDy = 0;
  // No move is left to show, and none is taken: the hint's marker goes, the board blocks.
  hintRequest = 0;
  if (gameHint && gameHint->IsVisible()) gameHint->SetVisible(false, 0, true);
  SetFieldBlocked(true);
  if (!level) return;
  const int types = ChipTypeCount();
  for (size_t i = 0; i < cells.size(); ++i) {
    cObject* cell = cells[i];
    cObject* chip = cell ? ChipOf(cell) : nullptr;
    if (!chip) continue;
    // Every item leaves the board as one brought down does: a skip takes it from where it
    // stands; one already on its way out (the hand solve's last match) keeps going.
    if (level->goalType == 3 && TagOf(chip) >= types) {
      bool listed = false;
      // ListForRemoval would refuse the double entry by itself, but the item would still get its
      // event and effect a second time.
      for (const stRemoval& r : removals) listed = listed || r.cell == cell;
      if (listed) continue;
      ListForRemoval(cell);
      chip->OnEvent(OnMessage, false);
      SpawnChipFx(cell);
      // The solved board no longer runs its removals: the item fades out of sight itself,
      // whatever its pooled copy's start does to it (a board dealt anew for a restarted game).
      chip->SetVisible(false, dieTime, false);
    }
    // Every ice and dirt layer goes, as the matches of a hand solve melt and sweep them.
    if (level->goalType == 2 && i < liveClasses.size() && liveClasses[i] > kMatch3Plain) {
      // Ice and dirt each go in at most two matches.
      for (int hit = 0; hit < 2; ++hit) {
        // The class test lets ice and dirt through alike, so both are tried; the one that finds
        // nothing visible does nothing.
        HitIce(chip);
        HitDirt(chip);
      }
    }
  }
}

bool cMinigameMatch3Swap::IsGoalReached() const {
  if (!level) return false;
  switch (level->goalType) {
    case 1:
      // Every type must reach its count: goals 10, 0, 5 with counters 12, 3, 4 fail at the last.
      // An empty list is reached at once, while a goal without a counter never is.
      for (size_t j = 0; j < level->goalCounts.size(); ++j)
        if (j >= counters.size() || counters[j] < level->goalCounts[j]) return false;
      return true;
    case 2:
      // Holes (0) and plain cells (1) pass; the ice and dirt classes all lie above.
      for (int32_t c : liveClasses)
        if (c > kMatch3Plain) return false;
      return true;
    case 3: {
      const int types = ChipTypeCount();
      // The bottom row is left out, since an item there has arrived: on a board 8 high, one in row
      // 6 still blocks the goal, one in row 7 does not.
      for (int y = 0; y < level->height - 1; ++y)
        for (int x = 0; x < level->width; ++x)
          if (TagOf(GetChipAt(x, y)) >= types) return false;
      return true;
    }
    default:
      return false;
  }
}
