// The swap game's refilling and move search: one step of falling per still frame (straight
// down, diagonally and sideways around frozen cells and holes, new chips at the top row), the
// search for a swap that makes a run, the clearing of a stuck board and the hint marker.
#include "minigames/match3_swap/match3_swap_state.h"
#include "platform/framework/debug.h"
#include "scene/event.h"

namespace {

const int kDirections[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};

}  // namespace

bool cMinigameMatch3Swap::FallStep() {
  if (!level) return false;
  const int w = level->width;
  const float size = level->cellSize;
  bool moved = false;
  // Moves the chip of (sx, sy) into the empty cell T at (tx, ty), animating from where it was.
  auto moveInto = [&](cObject* target, int tx, int ty, int sx, int sy) {
    cObject* chip = GetChipAt(sx, sy);
    cObject* source = CellAt(sx, sy);
    source->RemoveChild(chip);
    chip->SetPosition(chip->GetPivot() + RO50::TVec2((sx - tx) * size, (sy - ty) * size));
    chip->AnimateChannel(1, fallTime, false, false, false, chip->GetPivot());
    target->AddChild(chip, true);
    PlaceDirtLayer(target);
    moved = true;
  };
  // Takes the chip of (sx, sy) when that cell is playable and holds one: true when it was
  // there (moved unless it is still animating).
  auto takeFrom = [&](cObject* target, int tx, int ty, int sx, int sy) {
    if (!IsPlayableCell(sx, sy)) return false;
    cObject* chip = GetChipAt(sx, sy);
    if (!chip) return false;
    if (!IsAnimating(chip)) moveInto(target, tx, ty, sx, sy);
    return true;
  };
  for (int y = level->height - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      cObject* target = CellAt(x, y);
      if (!target || !IsPlayableCell(x, y) || ChipOf(target)) continue;
      if (y == 0) {
        const std::vector<int32_t>& avail = level->availableChips;
        const int types = ChipTypeCount();
        if (avail.empty() && types == 0) continue;
        const int t = avail.empty() ? int(Draw32() % uint32_t(types))
                                    : avail[Draw32() % uint32_t(avail.size())];
        cObject* chip = TakeChipObject(t, chipDefinitions, t);
        if (!chip) continue;
        chip->SetPosition(chip->GetPivot() - RO50::TVec2(0, size));
        chip->SetOpacity(0);
        chip->AnimateChannel(1, fallTime, false, false, false, chip->GetPivot());
        chip->AnimateChannel(4, fallTime, false, false, false, RO50::TVec2(100, 0));
        target->AddChild(chip, true);
        PlaceDirtLayer(target);
        moved = true;
        continue;
      }
      bool done = false;
      for (int up = y - 1; up >= 0 && IsPlayableCell(x, up); --up) {
        cObject* chip = GetChipAt(x, up);
        if (chip && !IsAnimating(chip)) {
          moveInto(target, x, y, x, up);
          done = true;
          break;
        }
        if (!chip && up == 0) {
          done = true;  // the top cell receives a new chip first
          break;
        }
      }
      if (done) continue;
      if (takeFrom(target, x, y, x - 1, y - 1)) continue;
      if (takeFrom(target, x, y, x + 1, y - 1)) continue;
      bool leftOpen = true;
      for (int n = x - 1; n >= 0; --n)
        if (!IsPlayableCell(n, y) && !IsPlayableCell(n, y - 1)) leftOpen = false;
      if (leftOpen) {
        if (x >= 1) takeFrom(target, x, y, x - 1, y);
      } else {
        takeFrom(target, x, y, x + 1, y);
      }
    }
  }
  return moved;
}

bool cMinigameMatch3Swap::TestMove(int x, int y, int direction) {
  if (!level || direction < 0 || direction > 3) return false;
  const int dx = kDirections[direction][0];
  const int dy = kDirections[direction][1];
  const int w = level->width;
  if (!Inside(x + dx, y + dy) || !CellAt(x, y) || !CellAt(x + dx, y + dy)) return false;
  const size_t source = size_t(y * w + x);
  const size_t neighbour = size_t((y + dy) * w + x + dx);
  if (source >= liveClasses.size() || liveClasses[source] != kMatch3Plain) return false;
  cObject* sourceCell = cells[source];
  std::swap(cells[source], cells[neighbour]);
  bool found = false;
  for (int row = 0; row < level->height && !found; ++row) {
    for (int col = 0; col < w && !found; ++col) {
      cObject* chip = GetChipAt(col, row);
      if (!chip) continue;
      const int tag = TagOf(chip);
      int right = 0;
      while (GetChipAt(col + 1 + right, row) && TagOf(GetChipAt(col + 1 + right, row)) == tag)
        ++right;
      int down = 0;
      while (GetChipAt(col, row + 1 + down) && TagOf(GetChipAt(col, row + 1 + down)) == tag)
        ++down;
      if (right < 2 && down < 2) continue;
      found = true;
      hintPair = {int32_t(neighbour), int32_t(source)};
      if (randomHint) {
        hintCandidates.push_back(hintPair);
      } else if (gameHint) {
        // Between the two cells, turned along the move.
        const RO50::TRect b = sourceCell->GetBounds(true);
        gameHint->SetPosition(RO50::TVec2((b.left + b.right) * 0.5f + dx * level->cellSize * 0.5f,
                                          (b.top + b.bottom) * 0.5f + dy * level->cellSize * 0.5f));
        gameHint->SetRotation(float(direction * 90));
      }
    }
    if (!found) hintPair = stMove();
  }
  std::swap(cells[source], cells[neighbour]);
  return found;
}

void cMinigameMatch3Swap::CheckMovesOrClear() {
  if (!level) return;
  for (int x = 1; x <= level->width - 2; ++x)
    for (int y = 1; y <= level->height - 2; ++y)
      for (int k = 0; k < 4; ++k)
        if (TestMove(x, y, k)) return;
  // Stuck: every chip plays its removal and the board is filled anew once they are gone.
  for (int x = 0; x < level->width; ++x) {
    for (int y = 0; y < level->height; ++y) {
      cObject* chip = GetChipAt(x, y);
      if (!chip) continue;
      cObject* cell = CellAt(x, y);
      ListForRemoval(cell);
      chip->OnEvent(OnMessage, false);
      SpawnChipFx(cell);
    }
  }
  refillRequest = true;
}

void cMinigameMatch3Swap::ShowMoveHint() {
  if (!level) return;
  if (randomHint) {
    hintCandidates.clear();
    for (int x = 1; x <= level->width - 2; ++x)
      for (int y = 1; y <= level->height - 2; ++y)
        for (int k = 0; k < 4; ++k)
          if (TestMove(x, y, k)) break;
    if (!hintCandidates.empty()) {
      hintPair = hintCandidates[Draw32() % uint32_t(hintCandidates.size())];
      hintCandidates.clear();
    }
  }
  if (hintPair.neighbour >= 0 && hintPair.source >= 0) {
    int px = 0, py = 0;
    bool horizontal = false;
    const int32_t order[2] = {hintPair.neighbour, hintPair.source};
    for (int n = 0; n < 2; ++n) {
      if (size_t(order[n]) >= cells.size()) continue;
      cObject* cell = cells[size_t(order[n])];
      if (!cell || cell->GetChildCount() == 0) continue;
      const RO50::TRect b = cell->GetBounds(true);
      if (n == 0) {
        px = b.left;
        py = b.top;
      } else {
        px = (px + b.right) / 2;
        py = (py + b.bottom) / 2;
      }
      FrontChild(cell)->OnEvent(OnHelpRequest, false);
    }
    // The move is sideways when both cells share a row. (Their bounds' tops would say so only
    // without frame pieces: a cell at the board's edge carries them above it.)
    const int w = level->width;
    horizontal = hintPair.neighbour / w == hintPair.source / w;
    pfWriteTrace("match3: the hint shows the swap of (%d, %d) with (%d, %d)",
                 hintPair.source % w, hintPair.source / w, hintPair.neighbour % w,
                 hintPair.neighbour / w);
    if (gameHint) {
      gameHint->SetPosition(RO50::TVec2(float(px), float(py)));
      gameHint->SetRotation(horizontal ? 90.0f : 0.0f);
    }
  }
  if (gameHint && !gameHint->IsVisible()) gameHint->SetVisible(true, 0, false);
  hintRequest = 0;
}
