// The collapse board: cells, group search, weighted draws, deletions, falls and refills.
#include <algorithm>
#include <cstdio>

#include "game/game_controller.h"
#include "minigames/match3_collapse/match3_collapse.h"
#include "platform/framework/random.h"
#include "scene/graphics.h"
#include "scene/object.h"

namespace Match3Collapse {

// Kinds are compared by pointer, so two kind objects with equal settings still differ. A kind that
// does not collapse fails to match even itself, which leaves each of its tiles in a group of one.
bool cMatch3TileComparerByProto::Compare(const iMatch3Tile* a, const iMatch3Tile* b) const {
  if (!a || !b) return false;
  iMatch3TilePrototype* ka = a->GetPrototype();
  iMatch3TilePrototype* kb = b->GetPrototype();
  return ka && kb && ka == kb && ka->IsCollapsable();
}

// Cells are marked with stamp instead of being kept in a visited set, so the caller must pass a
// number no cell carries yet; a start cell already marked with it gives 0. The cells are appended
// to out when it is given.
int FloodFill(cMatch3TileInstance* start, int32_t stamp, const comparer_binary& comparer,
              std::vector<cMatch3TileInstance*>* out) {
  if (!start) return 0;
  std::vector<cMatch3TileInstance*> stack{start};
  int count = 0;
  while (!stack.empty()) {
    cMatch3TileInstance* c = stack.back();
    stack.pop_back();
    // A cell can be pushed by two neighbours before it is popped, so the mark is checked again
    // here to count it once.
    if (c->mark == stamp) continue;
    ++count;
    if (out) out->push_back(c);
    c->mark = stamp;
    for (cMatch3TileInstance* n : {c->up, c->down, c->left, c->right})
      if (n && n->occupied && n->mark != stamp && comparer.Compare(c->tile.get(), n->tile.get()))
        stack.push_back(n);
  }
  return count;
}

int FindLargestGroup(std::vector<cMatch3TileInstance>& cells, int32_t& counter,
                     const comparer_binary& comparer) {
  // Marks above old were made during this call, so cells already counted in a group are skipped.
  // Each group gets a new stamp, and counter ends above every stamp used.
  const int32_t old = counter;
  ++counter;
  int largest = 0;
  for (cMatch3TileInstance& c : cells) {
    if (c.mark > old) continue;
    largest = std::max(largest, FloodFill(&c, counter, comparer, nullptr));
    ++counter;
  }
  return largest;
}

// Packs the tiles that stay downwards from a, with c reading up the column and w naming the next
// cell to fill. With X, X, B, C from the bottom and both X marked, B and C end in the two lower
// cells, the X tiles in the two upper ones, and the result is 2.
int CompactColumn(cMatch3TileInstance* a, int32_t stamp) {
  int n = 0;
  cMatch3TileInstance* w = a;
  for (cMatch3TileInstance* c = a; c; c = c->up) {
    // Cleared before the cell is possibly filled again below: when c and w are the same cell, the
    // later assignment has to win.
    c->occupied = false;
    if (c->mark == stamp) {
      ++n;
      continue;
    }
    if (c->tile) c->tile->MoveTo(w, 0);
    // A swap, not a move: the removed tile travels up into the vacated cell, where CollapseColumns
    // reuses it for the refill. Marks stay with the cells.
    if (c != w) std::swap(c->tile, w->tile);
    w->occupied = true;
    w = w->up;
  }
  return n;
}

// ---- cMatch3State ----

cMatch3State::~cMatch3State() { cMatch3State::Clear(); }

// Takes ownership of kind, which must not be null. The running total serves BuildWeights as the
// boosted weight and as the fallback sum.
void cMatch3State::AddPrototype(iMatch3TilePrototype* kind) {
  kinds.emplace_back(kind);
  totalWeight += kind->GetProbability();
}

void cMatch3State::CreateBoard(int w, int h) {
  cells.clear();
  if (w <= 0 || h <= 0) {
    cellCount = 0;
    width = 0;
    return;
  }
  cellCount = w * h;
  width = w;
  // The neighbour links set below point into this vector, so it must not be resized while the
  // board is in use.
  cells.resize(size_t(cellCount));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Row by row from the top: with a width of 5, the cell at x 2, y 1 has index 7, its up
      // neighbour 2 and its down neighbour 12.
      cMatch3TileInstance& c = cells[size_t(y * w + x)];
      c.index = y * w + x;
      c.x = x;
      c.y = y;
      c.up = y > 0 ? &cells[size_t((y - 1) * w + x)] : nullptr;
      c.down = y + 1 < h ? &cells[size_t((y + 1) * w + x)] : nullptr;
      c.left = x > 0 ? &cells[size_t(y * w + x - 1)] : nullptr;
      c.right = x + 1 < w ? &cells[size_t(y * w + x + 1)] : nullptr;
    }
}

int cMatch3State::CountTilesOfKind(const iMatch3TilePrototype* kind) const {
  int n = 0;
  // An emptied cell keeps its old tile and kind until it is refilled, hence the test of occupied.
  for (const cMatch3TileInstance& c : cells)
    if (c.occupied && c.tile && c.tile->GetPrototype() == kind) ++n;
  return n;
}

// Lists the kinds that may still be drawn and returns the sum of their weights. A kind at its
// maximum drops out, and a goal kind is also capped by the goal still remaining.
float cMatch3State::BuildWeights(bool initialFill, tWeights& out) {
  out.clear();
  float sum = 0;
  for (auto& k : kinds) {
    int32_t limit = k->GetMax();
    if (k->IsGoalKind()) limit = std::min(limit, GetRemainingGoal());
    const int count = CountTilesOfKind(k.get());
    if (count < limit) {
      float weight = k->GetProbability();
      // A kind short of its minimum gets the weight of all kinds together. With probabilities 1, 1
      // and 2 and the third short, the weights are 1, 1 and 4, so its chance rises from 2/4 to
      // 4/6.
      if (count < k->GetMin() && !initialFill) weight = totalWeight;
      sum += weight;
      out.emplace_back(weight, k.get());
    }
  }
  // With every kind at its limit, or no weight left, the limits are dropped so that a cell can
  // still be filled.
  if (sum <= 0) {
    out.clear();
    for (auto& k : kinds) out.emplace_back(k->GetProbability(), k.get());
    return totalWeight;
  }
  return sum;
}

iMatch3TilePrototype* cMatch3State::PickPrototype(bool initialFill) {
  tWeights weights;
  const float sum = BuildWeights(initialFill, weights);
  if (weights.empty()) return nullptr;
  // The draw is a point on the summed weights, and the kind whose stretch contains it wins. With
  // weights 1, 1, 4 and x at 2.5, the subtractions leave 1.5, 0.5 and -3.5, so the third is taken.
  float x = float(sum * (RO50::Rand15() / 32767.0));
  for (auto& [weight, kind] : weights) {
    x -= weight;
    if (x <= 0) return kind;
  }
  // Reached when float rounding leaves x just above 0 after the last weight.
  return weights.front().second;
}

void cMatch3State::Fill(int seed) {
  if (cells.empty()) return;
  // A seed of 0 leaves the generator running on from where it is.
  if (seed != 0) RO50::SRand15(uint32_t(seed));
  for (cMatch3TileInstance& c : cells) {
    if (c.occupied) continue;
    iMatch3TilePrototype* kind = PickPrototype(true);
    // A game without kinds has nothing to fill with.
    if (!kind) return;
    if (!c.tile) c.tile.reset(CreateTile());
    c.tile->SetPrototype(kind);
    c.tile->Appear();
    c.tile->PlaceAt(&c, 0, 0);
    // Set before the next cell's draw, so that CountTilesOfKind already includes this tile in the
    // limits.
    c.occupied = true;
    if (!c.down) c.tile->MarkFalling();
  }
}

bool cMatch3State::HasMoves() {
  cMatch3TileComparerByProto comparer;
  return FindLargestGroup(cells, stampCounter, comparer) > 2;
}

// stampCounter is kept: new cells start with mark 0, which no later stamp can equal while the
// counter grows.
void cMatch3State::Clear() {
  cells.clear();
  kinds.clear();
  cellCount = 0;
  width = 0;
  totalWeight = 0;
}

// ---- cMatch3CollapseState ----

cMatch3CollapseState::~cMatch3CollapseState() {
  // The tiles return their objects to the kinds' pools: cells go before kinds.
  Clear();
}

iMatch3Tile* cMatch3CollapseState::CreateTile() { return new cMatch3CollapseTile(this); }

// Leaves the cells empty; Fill puts the tiles in. The kinds keep pointers to the records of game,
// so it must outlive them.
void cMatch3CollapseState::Setup(cMatch3CollapseGameSettings* game, cObject* root) {
  settings = game;
  Clear();
  kindIndex.Clear();
  objectIndex.Clear();
  pending.clear();
  deleteTimer = 0;
  for (auto& tile : game->tiles.Records()) {
    auto* kind = new cMatch3CollapseTilePrototype(&tile, game, root);
    AddPrototype(kind);
    kindIndex.Set(tile.object, kind);
  }
  CreateBoard(game->boardWidth, game->boardHeight);
  movesLeft = game->moves;
  goal = game->goal;
  goalProgress = 0;
  goalWidget = root && !game->goalWidget.empty() ? root->FindChild(game->goalWidget, true) : nullptr;
  movesWidget =
      root && !game->movesWidget.empty() ? root->FindChild(game->movesWidget, true) : nullptr;
  UpdateWidgets();
}

void cMatch3CollapseState::UpdateWidgets() {
  char text[64];
  if (movesWidget && movesWidget->GetGraphicsCount() > 0) {
    std::snprintf(text, sizeof text, "%d", movesLeft);
    movesWidget->GetGraphics(0)->SetText(text, false, false);
  }
  if (goalWidget && goalWidget->GetGraphicsCount() > 0) {
    std::snprintf(text, sizeof text, "%02d/%02d", goalProgress, goal);
    goalWidget->GetGraphics(0)->SetText(text, false, false);
  }
}

void cMatch3CollapseState::CollapseAt(cObject* object) {
  cMatch3TileInstance* cell = objectIndex.Find(object);
  if (!cell || !cell->occupied || !settings) return;
  const int32_t stamp = ++stampCounter;
  std::vector<cMatch3TileInstance*> group;
  cMatch3TileComparerByProto comparer;
  FloodFill(cell, stamp, comparer, &group);
  // Strictly more: with the default of 2, a group of three is the smallest that collapses.
  const bool success = int32_t(group.size()) > settings->collapseAdjacentTilesGreatThan;
  const std::string& message = success ? settings->onCollapseSucceed : settings->onCollapseFailed;
  if (!message.empty() && controller) controller->SendMessage(object, message, false);
  for (cMatch3TileInstance* c : group) {
    if (!c->tile) continue;
    if (success)
      c->tile->OnCollapse();
    else
      c->tile->OnCollapseFailed();
  }
  if (success) AddPendingDeletes(group);
}

// Floods each group once and keeps the largest, starting from the threshold so that smaller groups
// never qualify. Among equal groups the first met, scanning from the top row, stays.
cObject* cMatch3CollapseState::FindCollapsibleTile() {
  if (!settings) return nullptr;
  cMatch3TileComparerByProto comparer;
  const int32_t before = stampCounter;
  int32_t largest = settings->collapseAdjacentTilesGreatThan;
  cObject* found = nullptr;
  for (cMatch3TileInstance& cell : cells) {
    if (!cell.occupied || cell.mark > before) continue;
    std::vector<cMatch3TileInstance*> group;
    FloodFill(&cell, ++stampCounter, comparer, &group);
    // One pending cell rules out the whole group, since its tiles stay occupied until the delay
    // has run out.
    const bool leaving = std::any_of(group.begin(), group.end(), [this](cMatch3TileInstance* c) {
      return std::find(pending.begin(), pending.end(), c) != pending.end();
    });
    auto* tile = dynamic_cast<cMatch3CollapseTile*>(cell.tile.get());
    if (leaving || !tile || !tile->object || int32_t(group.size()) <= largest) continue;
    largest = int32_t(group.size());
    found = tile->object;
  }
  return found;
}

void cMatch3CollapseState::AddPendingDeletes(const std::vector<cMatch3TileInstance*>& list) {
  for (cMatch3TileInstance* c : list) {
    // A cell queued twice would get OnDisappearing twice.
    if (std::find(pending.begin(), pending.end(), c) != pending.end()) continue;
    pending.push_back(c);
    if (c->tile) c->tile->OnDisappearing();
  }
  // The delay starts afresh for the whole batch, so tiles queued earlier wait and leave together
  // with the new ones.
  deleteTimer = settings ? settings->delayBeforeDelete : 0;
}

void cMatch3CollapseState::DeleteTiles(const std::vector<cObject*>& objects) {
  const int32_t stamp = ++stampCounter;
  std::vector<cMatch3TileInstance*> list;
  for (cObject* o : objects) {
    cMatch3TileInstance* c = objectIndex.Find(o);
    if (!c || !c->occupied) continue;
    c->mark = stamp;
    list.push_back(c);
  }
  AddPendingDeletes(list);
}

void cMatch3CollapseState::DeleteKinds(const std::vector<iMatch3TilePrototype*>& list) {
  // Held up through the delay; PerformPendingDeletes lowers it after the columns are refilled.
  if (settings && !settings->onDeleteType.empty() && controller)
    controller->SetFlag(settings->onDeleteType, true);
  const int32_t stamp = ++stampCounter;
  std::vector<cMatch3TileInstance*> marked;
  for (cMatch3TileInstance& c : cells) {
    if (!c.occupied || !c.tile) continue;
    if (std::find(list.begin(), list.end(), c.tile->GetPrototype()) == list.end()) continue;
    c.mark = stamp;
    marked.push_back(&c);
  }
  AddPendingDeletes(marked);
}

void cMatch3CollapseState::DeleteKindsByName(const std::vector<std::string>& names) {
  std::vector<iMatch3TilePrototype*> found;
  for (const std::string& name : names) {
    iMatch3TilePrototype* kind = kindIndex.Find(name);
    if (kind && std::find(found.begin(), found.end(), kind) == found.end()) found.push_back(kind);
  }
  DeleteKinds(found);
}

void cMatch3CollapseState::DeleteRandomKind() {
  iMatch3TilePrototype* kind = nullptr;
  // The draw is weighted as for a refill, and kinds that do not collapse are drawn again. The
  // bound ends the search on a board that has no other kinds.
  for (int draw = 0; draw < 100; ++draw) {
    kind = PickPrototype(false);
    if (!kind || kind->IsCollapsable()) break;
  }
  if (!kind) return;
  DeleteKinds({kind});
}

void cMatch3CollapseState::PerformPendingDeletes() {
  if (pending.empty()) return;
  // A fresh stamp is needed because searches made during the delay may have overwritten the marks
  // of the pending cells.
  const int32_t stamp = ++stampCounter;
  for (cMatch3TileInstance* c : pending) c->mark = stamp;
  CollapseColumns(pending, stamp);
  pending.clear();
  deleteTimer = settings ? settings->delayBeforeDelete : 0;
  if (settings && !settings->onDeleteType.empty() && controller)
    controller->SetFlag(settings->onDeleteType, false);
}

void cMatch3CollapseState::CollapseColumns(const std::vector<cMatch3TileInstance*>& list,
                                           int32_t stamp) {
  std::vector<cMatch3TileInstance*> columns;
  for (cMatch3TileInstance* c : list) {
    if (!c->tile) continue;
    c->tile->OnDisappeared();
    // The topmost marked cell stands for its column, so a column with several removed tiles is
    // compacted once.
    cMatch3TileInstance* key = c;
    for (cMatch3TileInstance* u = c; u; u = u->up)
      if (u->mark == stamp) key = u;
    if (std::find(columns.begin(), columns.end(), key) == columns.end()) columns.push_back(key);
  }
  for (cMatch3TileInstance* key : columns) {
    // Compaction starts at the lowest marked cell; the tiles beneath it do not move.
    cMatch3TileInstance* a = key;
    for (cMatch3TileInstance* d = key; d; d = d->down)
      if (d->mark == stamp) a = d;
    iMatch3Tile* oldBottom = a->down ? nullptr : a->tile.get();
    const int n = CompactColumn(a, stamp);
    // A tile that has newly reached the bottom cell is marked. If nothing survived above, the cell
    // still holds its old tile and the refill below marks it instead.
    if (oldBottom && a->tile.get() != oldBottom && a->tile) a->tile->MarkFalling();
    for (cMatch3TileInstance* c = a; c; c = c->up) {
      if (c->occupied) continue;
      iMatch3TilePrototype* kind = PickPrototype(false);
      if (!kind || !c->tile) continue;
      c->tile->SetPrototype(kind);
      c->tile->Appear();
      // Every new tile of the column starts with the same offset, the number of tiles removed, so
      // the refill keeps its spacing as it falls.
      c->tile->PlaceAt(c, 0, -n);
      c->tile->MoveTo(c, 0);
      c->occupied = true;
      if (!c->down) c->tile->MarkFalling();
    }
  }
}

// Returns true on the frame that performs the deletion, when the tiles are not updated. The timer
// must be above 0 to run out here; with a delay of 0 the batch waits for a direct call of
// PerformPendingDeletes.
bool cMatch3CollapseState::Update(float dt) {
  if (!pending.empty() && deleteTimer > 0) {
    deleteTimer -= dt;
    if (deleteTimer <= 0) {
      PerformPendingDeletes();
      return true;
    }
  }
  UpdateTiles(dt);
  return false;
}

void cMatch3CollapseState::UpdateTiles(float dt) {
  for (cMatch3TileInstance& c : cells)
    if (c.occupied && c.tile) c.tile->Update(dt);
  // All tiles are advanced before any is asked, so one that arrives this frame no longer counts as
  // moving. The message goes out on every such frame at rest, not once per fall.
  for (cMatch3TileInstance& c : cells)
    if (c.occupied && c.tile && c.tile->IsMoving()) return;
  if (!controller) return;
  if (cObject* root = controller->GetActiveRoot())
    controller->SendMessage(root, "$all_tiles_fall", false);
}

}  // namespace Match3Collapse
