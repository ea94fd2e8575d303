// The moving parts of cHogState besides the strokes: picked objects flying into their list
// slots, the tool carried on the pointer and the tools flying back to their places.
#include <algorithm>

#include "app/application.h"
#include "game/game_controller.h"
#include "hog/hog_state.h"
#include "media/particle_effect.h"
#include "scene/animator.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/transformation_controller.h"

namespace {

// The world point where the graphics' top-left goes so that it is centred on the slot's text.
RO50::TVec2 SlotTarget(cObject* slot, float width, float height) {
  float left = 0, top = 0, textWidth = 0, textHeight = 0;
  // A graphics 40 wide over a text box at left 10 and 100 wide gets local x 10 + (100 - 40) / 2 =
  // 40. One wider than the text sticks out evenly on both sides.
  GetSlotTextBox(slot, left, top, textWidth, textHeight);
  const RO50::TVec2 local{left + (textWidth - width) / 2, top + (textHeight - height) / 2};
  return slot->GetWorldMatrix().Transform(local);
}

}  // namespace

// Defaulted here because destroying the owned animator needs the complete cAnimator from
// scene/animator.h. The noexcept moves let the flights vector move its elements when it grows.
stHogFlight::stHogFlight() = default;
stHogFlight::stHogFlight(stHogFlight&&) noexcept = default;
stHogFlight& stHogFlight::operator=(stHogFlight&&) noexcept = default;
stHogFlight::~stHogFlight() = default;

// ---- flights ----

bool cHogState::StartFlight(cObject* o, cObject* slot, float& flightTime) {
  // Without graphics there is nothing to fly: the caller refreshes the slot at once.
  cGraphics* graphics = o ? o->GetGraphics(0) : nullptr;
  // On false, flightTime keeps the caller's value and no flight is added.
  if (!graphics || !slot) return false;
  auto animator = std::make_unique<cAnimator>();
  animator->LoadFromXml(pickEffectFile);
  animator->Reset();
  animator->SetGraphics(graphics);
  const RO50::TVec2 start = o->GetWorldMatrix().GetTranslation();
  const RO50::TVec2 target =
      SlotTarget(slot, float(graphics->GetWidth()), float(graphics->GetHeight()));
  // The last two points share target.y, so the path runs into the slot along a horizontal line.
  animator->AddPathPoint(start);
  animator->AddPathPoint({1024, 0});
  animator->AddPathPoint({-100, target.y});
  animator->AddPathPoint(target);
  // The total covers the optional start and end phases too: a path of 1.0 with phases of 0.2 and
  // 0.3 gives 1.5.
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
  // The index moves on only past a flight that stays, since erase shifts the next one into its
  // place. The glow is faded before the erase, which ends the life of the `flight` reference.
  for (size_t i = 0; i < flights.size();) {
    stHogFlight& flight = flights[i];
    flight.animator->Update(dt);
    if (flight.animator->GetState() == eAnimatorDone) {
      if (flight.glow) flight.glow->SetVisible(false, fade);
      flights.erase(flights.begin() + std::ptrdiff_t(i));
      landed = true;
      continue;
    }
    // The effect restarts only when the glow goes from hidden to visible, not on each frame of the
    // flight.
    if (cGraphics* glow = flight.glow; glow && !glow->IsVisible()) {
      glow->SetVisible(true, fade);
      if (glow->IsEnabled())
        if (cParticleEffect* effect = glow->GetParticleEffect()) effect->Restart();
    }
    ++i;
  }
  // One refresh serves all flights that landed in this frame.
  if (landed) RefreshList(true);
}

void cHogState::DrawFlights() {
  for (stHogFlight& flight : flights) flight.animator->Draw(false);
}

void cHogState::DeleteFlights() { flights.clear(); }

// ---- tools ----

void stHeldTool::PutBack() {
  // Both pointers may be null, so an empty tool passes through with nothing but Clear.
  if (object && !object->IsVisible()) object->SetVisible(true, 0, false);
  if (pointerObject) {
    if (pointerObject->IsVisible()) pointerObject->SetVisible(false, 0, false);
    pointerObject->SetPosition(start);
  }
  Clear();
}

bool cHogState::TakeTool(cObject* o) { return TakeHeldTool(heldTool, o); }

void cHogState::UpdateHeldTool(float dt) {
  cGameController* c = controller ? controller : (gApplication ? gApplication->gameController : nullptr);
  MoveHeldTool(heldTool, dt, c);
  // Returning tools keep moving without a controller, then with a fade of 0.
  UpdateReturningTools(returningTools, dt, c ? c->defaultFadeTime : 0);
}
