#include "hog/held_tool.h"

#include <algorithm>
#include <cmath>

#include "app/application.h"
#include "app/input_manager.h"
#include "game/game_controller.h"
#include "game/inventory.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/object.h"

namespace {

// The held tool reaches the pointer in 1/8 s.
constexpr float kHeldToolSpeed = 8;
// A returning tool covers this many times its remaining distance per second...
constexpr float kReturnSpeed = 12;
// ...and is back once closer than this, in pixels.
constexpr float kReturnLanding = 5;

float Length(const RO50::TVec2& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

}  // namespace

bool TakeHeldTool(stHeldTool& tool, cObject* o) {
  if (!o) return false;
  const std::string item = o->FindClickInventoryItem();
  if (item.empty()) return false;
  cObject* pointer = o->ResolveReference(o->GetName() + "_on_cursor");
  cGraphics* graphics = pointer ? nullptr : o->GetGraphics(0);
  // A tool with nothing to show on the pointer cannot be carried.
  if (!pointer && !graphics) return false;
  tool.Clear();
  tool.object = o;
  tool.item = item;
  tool.pointerObject = pointer;
  tool.graphics = graphics;
  // Drawn on the pointer while its object is hidden: its size gives the pointer offset.
  if (graphics) graphics->LoadResources();
  if (pointer) {
    tool.start = pointer->GetPosition();
  } else {
    const RO50::TRect& bounds = graphics->GetBounds();
    tool.start = {float(bounds.left), float(bounds.top)};
  }
  tool.position = tool.start;
  if (o->IsVisible()) o->SetVisible(false, 0, false);
  if (pointer && !pointer->IsVisible()) pointer->SetVisible(true, 0, false);
  return true;
}

void MoveHeldTool(stHeldTool& tool, float dt, cGameController* c) {
  if (!tool.IsHeld()) return;
  RO50::TVec2 offset{0, 0};
  cGraphics* picture = c ? c->inventory.FindItemGraphics(tool.item) : nullptr;
  // A pointer object's position is where its pivot lands (its grip): that point goes onto the
  // pointer as it is. Taking the pivot off once more would hold the tool a pivot's length up
  // and left of the pointer.
  if (tool.pointerObject) {
    offset = {0, 0};
  } else if (!(c && picture && c->inventory.GetItemOffset(picture, offset)) && tool.graphics) {
    offset = {float(tool.graphics->GetWidth()) / 2, float(tool.graphics->GetHeight()) / 2};
  }
  RO50::TVec2 pointer{0, 0};
  if (gApplication && gApplication->inputManager) {
    const auto p = gApplication->inputManager->GetCursorPosition();
    pointer = {float(p.x), float(p.y)};
  }
  const RO50::TVec2 aim = pointer - offset;
  if (!tool.arrived) {
    tool.progress += dt * kHeldToolSpeed;
    if (tool.progress >= 1) {
      tool.progress = 1;
      tool.arrived = true;
    }
  }
  tool.position = tool.arrived ? aim : tool.start + (aim - tool.start) * tool.progress;
  if (tool.pointerObject) tool.pointerObject->SetPosition(tool.position);
}

bool MoveReturningTool(stHeldTool& tool, float dt) {
  const RO50::TVec2 way = tool.start - tool.position;
  const float distance = Length(way);
  if (distance < kReturnLanding) return true;
  const float step = std::min(dt * kReturnSpeed * distance, distance);
  tool.position = tool.position + way * (step / distance);
  if (tool.pointerObject) tool.pointerObject->SetPosition(tool.position);
  return false;
}

void GiveHeldItemBack(const stHeldTool& tool, cGameController* c) {
  if (!tool.IsHeld() || !c) return;
  cGraphics* removed = c->inventory.RemoveItem(tool.item);
  if (removed && removed == c->selectedItem) {
    c->SelectInventoryItem(nullptr, false);
    c->itemToReselect = c->inventory.FindItemGraphics(tool.item);
  }
}

void UpdateReturningTools(std::vector<stHeldTool>& tools, float dt, float fade) {
  for (size_t i = 0; i < tools.size();) {
    stHeldTool& tool = tools[i];
    if (!MoveReturningTool(tool, dt)) {
      ++i;
      continue;
    }
    if (tool.object && !tool.object->IsVisible()) tool.object->SetVisible(true, 0, false);
    if (tool.pointerObject && tool.pointerObject->IsVisible())
      tool.pointerObject->SetVisible(false, fade, false);
    tools.erase(tools.begin() + std::ptrdiff_t(i));
  }
}

bool MeantToTake(const cObject* o) {
  return o && o->IsPickable() && !o->IsPicked() && !o->IsTool() && o->IsVisible() &&
         o->IsEnabled() && o->GetEvent(OnMouseClick) && !o->GetEvent(OnUseItem);
}
