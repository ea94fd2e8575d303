// The moving parts of cHogState besides the strokes: picked objects flying into their list
// slots, the tool carried on the pointer and the tools flying back to their places.
#include <algorithm>
#include <cmath>

#include "app/application.h"
#include "app/input_manager.h"
#include "game/game_controller.h"
#include "hog/hog_state.h"
#include "media/particle_effect.h"
#include "panels/inventory.h"
#include "scene/animator.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/transformation_controller.h"

namespace {

// The held tool reaches the pointer in 1/8 s.
constexpr float kHeldToolSpeed = 8;
// A returning tool covers this many times its remaining distance per second...
constexpr float kReturnSpeed = 12;
// ...and is back once closer than this, in pixels.
constexpr float kReturnLanding = 5;

// The world point where the graphics' top-left goes so that it is centred on the slot's text.
RO50::TVec2 SlotTarget(cObject* slot, float width, float height) {
  float left = 0, top = 0, textWidth = 0, textHeight = 0;
  GetSlotTextBox(slot, left, top, textWidth, textHeight);
  const RO50::TVec2 local{left + (textWidth - width) / 2, top + (textHeight - height) / 2};
  return slot->GetWorldMatrix().Transform(local);
}

float Length(const RO50::TVec2& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

}  // namespace

stHogFlight::stHogFlight() = default;
stHogFlight::stHogFlight(stHogFlight&&) noexcept = default;
stHogFlight& stHogFlight::operator=(stHogFlight&&) noexcept = default;
stHogFlight::~stHogFlight() = default;

// ---- flights ----

bool cHogState::StartFlight(cObject* o, cObject* slot, float& flightTime) {
  // Without graphics there is nothing to fly: the caller refreshes the slot at once.
  cGraphics* graphics = o ? o->GetGraphics(0) : nullptr;
  if (!graphics || !slot) return false;
  auto animator = std::make_unique<cAnimator>();
  animator->LoadFromXml(pickEffectFile);
  animator->Reset();
  animator->SetGraphics(graphics);
  const RO50::TVec2 start = o->GetWorldMatrix().GetTranslation();
  const RO50::TVec2 target =
      SlotTarget(slot, float(graphics->GetWidth()), float(graphics->GetHeight()));
  animator->AddPathPoint(start);
  animator->AddPathPoint({1024, 0});
  animator->AddPathPoint({-100, target.y});
  animator->AddPathPoint(target);
  flightTime = animator->GetDuration();
  if (cTransformationController* phase = animator->GetStartController())
    flightTime += phase->GetDuration();
  if (cTransformationController* phase = animator->GetEndController())
    flightTime += phase->GetDuration();
  stHogFlight flight;
  flight.animator = std::move(animator);
  flight.glow = slot->GetGraphics(0);
  flights.push_back(std::move(flight));
  return true;
}

void cHogState::UpdateFlights(float dt) {
  cGameController* c = controller ? controller : (gApplication ? gApplication->gameController : nullptr);
  const float fade = c ? c->defaultFadeTime : 0;
  bool landed = false;
  for (size_t i = 0; i < flights.size();) {
    stHogFlight& flight = flights[i];
    flight.animator->Update(dt);
    if (flight.animator->GetState() == eAnimatorDone) {
      if (flight.glow) flight.glow->SetVisible(false, fade);
      flights.erase(flights.begin() + std::ptrdiff_t(i));
      landed = true;
      continue;
    }
    if (cGraphics* glow = flight.glow; glow && !glow->IsVisible()) {
      glow->SetVisible(true, fade);
      if (glow->IsEnabled())
        if (cParticleEffect* effect = glow->GetParticleEffect()) effect->Restart();
    }
    ++i;
  }
  if (landed) RefreshList(true);
}

void cHogState::DrawFlights() {
  for (stHogFlight& flight : flights) flight.animator->Draw(false);
}

void cHogState::DeleteFlights() { flights.clear(); }

// ---- tools ----

void stHeldTool::PutBack() {
  if (object && !object->IsVisible()) object->SetVisible(true, 0, false);
  if (pointerObject) {
    if (pointerObject->IsVisible()) pointerObject->SetVisible(false, 0, false);
    pointerObject->SetPosition(start);
  }
  Clear();
}

bool cHogState::TakeTool(cObject* o) {
  if (!o) return false;
  const std::string item = o->FindClickInventoryItem();
  if (item.empty()) return false;
  cObject* pointer = o->ResolveReference(o->GetName() + "_on_cursor");
  cGraphics* graphics = pointer ? nullptr : o->GetGraphics(0);
  // A tool with nothing to show on the pointer is picked like any other object.
  if (!pointer && !graphics) return false;
  heldTool.Clear();
  heldTool.object = o;
  heldTool.item = item;
  heldTool.pointerObject = pointer;
  heldTool.graphics = graphics;
  // Drawn on the pointer while its object is hidden: its size gives the pointer offset.
  if (graphics) graphics->LoadResources();
  if (pointer) {
    heldTool.start = pointer->GetPosition();
  } else {
    const RO50::TRect& bounds = graphics->GetBounds();
    heldTool.start = {float(bounds.left), float(bounds.top)};
  }
  heldTool.position = heldTool.start;
  if (o->IsVisible()) o->SetVisible(false, 0, false);
  if (pointer && !pointer->IsVisible()) pointer->SetVisible(true, 0, false);
  return true;
}

void cHogState::UpdateHeldTool(float dt) {
  cGameController* c = controller ? controller : (gApplication ? gApplication->gameController : nullptr);
  if (heldTool.IsHeld()) {
    // A pointer object's position is where its pivot lands (its grip): that point goes onto
    // the pointer as it is. Taking the pivot off once more would hold the tool a pivot's
    // length up and left of the pointer.
    RO50::TVec2 offset{0, 0};
    cGraphics* picture = c ? c->inventory.FindItemGraphics(heldTool.item) : nullptr;
    if (heldTool.pointerObject) {
      offset = {0, 0};
    } else if (!(c && picture && c->inventory.GetItemOffset(picture, offset)) && heldTool.graphics) {
      offset = {float(heldTool.graphics->GetWidth()) / 2, float(heldTool.graphics->GetHeight()) / 2};
    }
    RO50::TVec2 pointer{0, 0};
    if (gApplication && gApplication->inputManager) {
      const auto p = gApplication->inputManager->GetCursorPosition();
      pointer = {float(p.x), float(p.y)};
    }
    const RO50::TVec2 aim = pointer - offset;
    if (!heldTool.arrived) {
      heldTool.progress += dt * kHeldToolSpeed;
      if (heldTool.progress >= 1) {
        heldTool.progress = 1;
        heldTool.arrived = true;
      }
    }
    heldTool.position =
        heldTool.arrived ? aim : heldTool.start + (aim - heldTool.start) * heldTool.progress;
    if (heldTool.pointerObject) heldTool.pointerObject->SetPosition(heldTool.position);
  }
  const float fade = c ? c->defaultFadeTime : 0;
  for (size_t i = 0; i < returningTools.size();) {
    stHeldTool& tool = returningTools[i];
    const RO50::TVec2 way = tool.start - tool.position;
    const float distance = Length(way);
    if (distance >= kReturnLanding) {
      const float step = std::min(dt * kReturnSpeed * distance, distance);
      tool.position = tool.position + way * (step / distance);
      if (tool.pointerObject) tool.pointerObject->SetPosition(tool.position);
      ++i;
      continue;
    }
    if (tool.object && !tool.object->IsVisible()) tool.object->SetVisible(true, 0, false);
    if (tool.pointerObject && tool.pointerObject->IsVisible())
      tool.pointerObject->SetVisible(false, fade, false);
    returningTools.erase(returningTools.begin() + std::ptrdiff_t(i));
  }
}
