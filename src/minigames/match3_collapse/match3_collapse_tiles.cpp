// Tile kinds with their pools of template clones, and the tiles that show them.
#include <cmath>

#include "app/application.h"
#include "game/game_controller.h"
#include "minigames/match3_collapse/match3_collapse.h"
#include "platform/framework/debug.h"
#include "scene/object.h"
#include "scene/transformation_controller.h"

using namespace Match3Collapse;

namespace {
// Null when the tile has no board or the board has no controller; callers then skip their message.
cGameController* ControllerOf(const cMatch3CollapseState* board) {
  return board ? board->controller : nullptr;
}
}  // namespace

// Keeps pointers to both settings records, not copies, so the tables that hold them must not be
// reloaded or grown while the kind lives. The template is only a model for clones and is hidden
// here; with a null root there is none.
cMatch3CollapseTilePrototype::cMatch3CollapseTilePrototype(
    const cMatch3CollapseGameTileSettings* tile, const cMatch3CollapseGameSettings* game,
    cObject* root)
    : tileSettings(tile), gameSettings(game) {
  templateObject = root ? root->FindChild(tile->object, true) : nullptr;
  if (templateObject) templateObject->SetVisible(false, 0, false);
}

// Deletes only the clones lying in the pool. A clone still held by a tile is not reached, so tiles
// have to give theirs back first. Each one leaves its parent before deletion, or the parent would
// keep a dangling child.
cMatch3CollapseTilePrototype::~cMatch3CollapseTilePrototype() {
  for (cObject* o : pool) {
    if (cObject* parent = o->GetParent()) parent->RemoveChild(o);
    delete o;
  }
  pool.clear();
}

// Hands out the clone that has waited longest, since ReleaseObject appends at the back, and makes
// a new one only when the pool is empty. A reused clone is not reset here.
cObject* cMatch3CollapseTilePrototype::AcquireObject() {
  if (!pool.empty()) {
    cObject* o = pool.front();
    pool.pop_front();
    return o;
  }
  if (!templateObject) {
    // Copying from nothing is impossible: the kind's tiles stay without an object.
    pfWriteDbg("minigame_match3_collapse: no template object '%s' for a tile\n",
               tileSettings->object.c_str());
    return nullptr;
  }
  auto* clone = new cObject();
  clone->CopyFrom(*templateObject);
  clone->SetSavingEnabled(false);
  cObject* parent = templateObject->GetParent();
  // The copy may already have a parent after CopyFrom; it is moved only when that is not the
  // template's own parent, so it is not added twice.
  if (parent && clone->GetParent() != parent) {
    if (cObject* old = clone->GetParent()) old->RemoveChild(clone);
    parent->AddChild(clone, true);
  }
  return clone;
}

void cMatch3CollapseTilePrototype::ReleaseObject(cObject* object) {
  if (object) pool.push_back(object);
}

// Returns the clone to the kind's pool, so the kind must outlive its tiles.
cMatch3CollapseTile::~cMatch3CollapseTile() {
  if (object && kind) kind->ReleaseObject(object);
}

// The clone goes back to the old kind before kind changes; otherwise it would land in the wrong
// pool. The tile then has no object until Appear.
void cMatch3CollapseTile::SetPrototype(iMatch3TilePrototype* k) {
  if (object) {
    if (kind) kind->ReleaseObject(object);
    object = nullptr;
  }
  kind = dynamic_cast<cMatch3CollapseTilePrototype*>(k);
}

void cMatch3CollapseTile::Raise(const std::string& message) {
  cGameController* c = ControllerOf(board);
  if (message.empty() || !object || !c) return;
  c->SendMessage(object, message, false);
}

void cMatch3CollapseTile::Appear() {
  if (!kind) return;
  object = kind->AcquireObject();
  Raise(kind->tileSettings->onAppear);
}

void cMatch3CollapseTile::PlaceAt(cMatch3TileInstance* cell, int dx, int dy) {
  if (!object || !kind || !cell) return;
  const cMatch3CollapseGameSettings* g = kind->gameSettings;
  // With tileOffsetX 10, tileWidth 50, cell x 3 and dx 0 this gives 160; a dy of -2 would put the
  // tile two rows higher. The index still maps the object to cell itself, not to the shifted
  // place.
  const int x = g->tileOffsetX + (cell->x + dx) * g->tileWidth;
  const int y = g->tileOffsetY + (cell->y + dy) * g->tileHeight;
  object->SetPosition(RO50::TVec2(float(x), float(y)));
  if (board) board->objectIndex.Set(object, cell);
}

void cMatch3CollapseTile::MoveTo(cMatch3TileInstance* cell, int /*unused*/) {
  if (!object || !kind || !cell) return;
  const cMatch3CollapseGameSettings* g = kind->gameSettings;
  const RO50::TVec2 target(float(g->tileOffsetX + cell->x * g->tileWidth),
                           float(g->tileOffsetY + cell->y * g->tileHeight));
  const RO50::TVec2 from = object->GetPosition();
  const float dx = target.x - from.x, dy = target.y - from.y;
  // Time grows with distance, 200 units taking one moveTime: a 50 unit drop at moveTime 0.1 lasts
  // 0.025 seconds. The distance is measured from where the object is now, even in the middle of a
  // move.
  const float duration = std::sqrt(dx * dx + dy * dy) / 200.0f * g->moveTime;
  if (cTransformationController* c = object->GetController()) c->ClearChannel(eChannelPosition);
  object->AnimateChannel(eChannelPosition, duration, false, false, false, target);
  // Set as the move begins, so a lookup during the slide already finds the new cell.
  if (board) board->objectIndex.Set(object, cell);
}

bool cMatch3CollapseTile::IsMoving() const {
  const cTransformationController* c = object ? object->GetController() : nullptr;
  return c && !c->IsFinished();
}

void cMatch3CollapseTile::Update(float /*dt*/) {
  if (!falling || IsMoving()) return;
  // Cleared before the message goes out, so one fall reports the bottom once.
  falling = false;
  if (!kind || kind->tileSettings->onReachBottom.empty()) return;
  if (cGameController* c = ControllerOf(board))
    if (object) c->SendMessage(object, kind->tileSettings->onReachBottom, false);
}

void cMatch3CollapseTile::OnCollapse() {
  if (kind) Raise(kind->tileSettings->onCollapse);
}
void cMatch3CollapseTile::OnDisappearing() {
  if (kind) Raise(kind->tileSettings->onDisappearing);
}
void cMatch3CollapseTile::OnDisappeared() {
  if (kind) Raise(kind->tileSettings->onDisappeared);
}
