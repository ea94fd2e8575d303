// The hint's way to its target and what it shows there: the particle and animator flights,
// the arrival (effect object, arrow, item pointer) and the pointer's aiming every frame.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/application.h"
#include "app/game_state_id.h"
#include "app/input_manager.h"
#include "game/game_controller.h"
#include "game/hint.h"
#include "game/hint_analysis.h"
#include "media/particle_effect.h"
#include "platform/framework/debug.h"
#include "platform/framework/random.h"
#include "platform/framework/texture.h"
#include "platform/particles/emitter_instance.h"
#include "scene/animator.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/transformation_controller.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kFadeSeconds = 3.0f;
constexpr float kStartSpread = 1.2f;  // seconds between the first and the (n+1)-th particle
constexpr int kCircleRadius = 100;

struct stSegment {
  RO50::TVec2 p0, p1, p2;
};

RO50::TVec2 Bezier(const stSegment& s, float u) {
  const float a = (1 - u) * (1 - u), b = 2 * u * (1 - u), c = u * u;
  return {a * s.p0.x + b * s.p1.x + c * s.p2.x, a * s.p0.y + b * s.p1.y + c * s.p2.y};
}

}  // namespace

RO50::TRandom& HintParticlesRandom() {
  static RO50::TRandom random(1);
  return random;
}

// ---- particles ----

stHintParticle stHintParticle::Make(int cx, int cy, float a, float delay, float flyTime) {
  RO50::TRandom& random = HintParticlesRandom();
  stHintParticle p;
  p.centreX = cx;
  p.centreY = cy;
  p.radius = kCircleRadius;
  p.angle = a;
  p.endPoint = {float(cx) + float(p.radius) * std::cos(a), float(cy) + float(p.radius) * std::sin(a)};
  const float s = 0.5f + 0.6f * random.RandFloat();
  p.scale = {s, s};
  p.rotation = 180.0f * random.RandFloat();
  p.spin = 200.0f * random.RandFloat() - 100.0f;
  p.time = delay;
  p.flyTime = flyTime;
  p.fadeTime = delay + kFadeSeconds;
  return p;
}

void stHintParticle::Update(float dt) {
  time += dt;
  if (time < 0) return;
  rotation += spin * dt;
  if (phase == 0) {
    UpdateFlight();
    if (time > flyTime) {
      phase = 1;
      time = 0;
    }
  }
  if (phase == 1) {
    UpdateFade();
    if (time > fadeTime) {
      phase = 2;
      time = 0;
    }
  }
}

void stHintParticle::UpdateFlight() {
  const float e = flyTime > 0 ? std::clamp(time / flyTime, 0.0f, 1.0f) : 1.0f;
  const RO50::TVec2 start{kStartX, kStartY};
  const float ex = endPoint.x, ey = endPoint.y;
  const int cx = centreX, cy = centreY;
  const bool right = (cx >= kSplitX && cy >= kSplitY) || (cx > kSplitX && cy < kSplitY);
  if (right) {
    // Both right-hand routes swing out to the left edge and come down on the target from
    // above; they differ in their first half only.
    const bool lower = cy >= kSplitY;
    const stSegment first[2][2] = {
        {{start, {770, 550}, {512, 550}}, {{512, 550}, {100, 550}, {100, 393}}},
        {{start, {650, 380}, {412, 500}}, {{412, 500}, {160, 650}, {100, 393}}}};
    const stSegment third{{100, 393}, {100, 120}, {350, 120}};
    const stSegment fourth{{350, 120}, {ex, 120}, {ex, ey}};
    if (e < 0.25f)
      position = Bezier(first[lower][0], 4 * e);
    else if (e < 0.5f)
      position = Bezier(first[lower][1], 4 * (e - 0.25f));
    else if (e < 0.75f)
      position = Bezier(third, 4 * (e - 0.5f));
    else
      position = Bezier(fourth, 4 * (e - 0.75f));
    return;
  }
  const bool upper = cy <= kSplitY;  // cx < 512 here, or cx = 512 above the split
  const stSegment upperLeft[3] = {{start, {768, 550}, {768, 384}},
                                  {{768, 384}, {768, 220}, {550, 220}},
                                  {{550, 220}, {ex, 220}, {ex, ey}}};
  const stSegment lowerLeft[3] = {{start, {500, 450}, {700, 384}},
                                  {{700, 384}, {950, 200}, {550, 120}},
                                  {{550, 120}, {ex - 80, 120}, {ex, ey}}};
  const stSegment* route = upper ? upperLeft : lowerLeft;
  if (e < 0.33f)
    position = Bezier(route[0], e / 0.33f);
  else if (e < 0.66f)
    position = Bezier(route[1], (e - 0.33f) / 0.33f);
  else
    position = Bezier(route[2], (e - 0.66f) / 0.34f);
}

void stHintParticle::UpdateFade() {
  const float t = fadeTime > 0 ? std::clamp(time / fadeTime, 0.0f, 1.0f) : 1.0f;
  const float a = angle + angleOffset;
  position = {float(centreX) + float(radius) * std::cos(a),
              float(centreY) + float(radius) * std::sin(a)};
  colour[3] = 1 - t;
}

void stHintParticle::Draw(RO50::TTexture* texture, float alpha, cTransformation& scratch) const {
  if (time < 0 || phase == 2 || !texture) return;
  scratch.SetPosition(position);
  scratch.SetScale(scale);
  scratch.SetRotation(rotation);
  scratch.SetPivot({float(texture->GetWidth()) / 2 + pivotOffset.x,
                    float(texture->GetHeight()) / 2 + pivotOffset.y});
  RO50::TSpriteParams params;
  params.matrix = scratch.GetMatrix();
  params.color = RO50::TColor(colour[0], colour[1], colour[2], 1);
  params.alpha = colour[3] * alpha;
  params.flags = RO50::TSpriteParams::kFiltered;
  params.blend = 2;
  texture->Draw(params);
}

void PlaceParticleAlongTool(ptl::Particle& particle, void* context) {
  auto* hint = static_cast<cHint*>(context);
  if (!hint || !hint->tool) return;
  const float d = (hint->hintPoint - hint->tool->GetPosition()).Length();
  RO50::TRandom& random = gApplication ? gApplication->random : GetParticlesRandom();
  const float along = d * random.RandFloat();
  // The tool's own y axis, which AimTool turns toward the hint point.
  const RO50::TMat3& m = hint->tool->GetWorldMatrix();
  RO50::TVec2 axis{m.m[1][0], m.m[1][1]};
  const float length = axis.Length();
  if (!(length > 0)) return;
  particle.x += axis.x / length * along;
  particle.y += axis.y / length * along;
}

// ---- flights ----

void cHint::StartParticleFlight(cObject* target) {
  const RO50::TRect r = GetTargetRect(target, true);
  const int cx = r.left + (r.right - r.left) / 2;
  const int cy = r.top + (r.bottom - r.top) / 2;
  const int n = particleCount;
  const float step = 360.0f / float(n) * kPi / 180.0f;
  float a = 0;
  for (int i = 0; i < n; ++i) {
    particles.push_back(stHintParticle::Make(cx, cy, a, -kStartSpread * float(i) / float(n), flyTime));
    a += step;
  }
}

void cHint::StartAnimatorFlight(cObject* target) {
  animator->Reset();
  animator->AddPathPoint(GetRectCentre(hintWidget->GetBounds(true)));
  animator->AddPathPoint(GetRectCentre(GetTargetRect(target, true)));
}

// ---- the target ----

RO50::TRect cHint::GetTargetRect(cObject* object, bool withMotion) {
  if (!object) return {};
  int dx = 0, dy = 0;
  if (withMotion) {
    if (cTransformationController* c = object->FindAnimatedController()) {
      const int keys = c->GetKeyCount(eChannelPosition);
      if (keys > 0) {
        float x = 0, y = 0, t = 0;
        c->GetKey(eChannelPosition, keys - 1, x, y, t);
        const RO50::TVec2 now = c->ValueAt(eChannelPosition);
        dx = int(x - now.x);
        dy = int(y - now.y);
      }
    }
    if (controller->inventory.IsSlotObject(object)) {
      dx = int(controller->inventory.GetSlotScrollOffset(object).x);
      dy = 0;
    }
  }
  dx += int(object->GetHintOffset().x);
  dy += int(object->GetHintOffset().y);
  RO50::TRect r = object->GetAreaRect(true);
  if (!(r.Width() * r.Height() > 0)) r = object->GetBounds(true);
  return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// ---- arrival ----

namespace {

// Between the arrow's tip and its target, in frame units.
constexpr float kArrowGap = 4.f;

// Puts the arrow picture's tip just off the target's rectangle, pointing at it: above it, or
// below it, turned, where the top of the frame leaves no room. The picture points down with
// its tip at the middle of its bottom edge; the tip is the pivot, so the arrow's swell (the
// controller's scale keys, percentages) grows away from the target and never over it.
void PlaceArrow(cHint::cArrow& arrow, const RO50::TTexture& picture,
                const cTransformationController* controller, const RO50::TRect& target) {
  const float width = float(picture.GetWidth());
  const float height = float(picture.GetHeight());
  const float x = float(target.left) + float(target.Width()) * 0.5f;
  arrow.SetPivot({width * 0.5f, height});
  float most = 1.f;
  for (int i = 0; controller && i < controller->GetKeyCount(eChannelScale); ++i) {
    float sx = 0, sy = 0, time = 0;
    controller->GetKey(eChannelScale, i, sx, sy, time);
    most = std::max(most, sy * 0.01f);
  }
  const float above = float(target.top) - kArrowGap;
  if (above - height * most >= 0.f) {
    arrow.SetPosition({x, above});
    arrow.SetRotation(0.f);
  } else {
    arrow.SetPosition({x, float(target.bottom) + kArrowGap});
    arrow.SetRotation(180.f);
  }
}

}  // namespace

// Where the ring and the arrow were put, for the e2e: they swell and fade, so a test reads
// their places from here and compares only what holds still on the screen.
void cHint::TraceArrival(const std::string& target, const RO50::TVec2& centre) const {
  if (!pfTraceEnabled()) return;
  char arrowTold[96] = "no arrow";
  if (arrowPicture && arrowController) {
    const RO50::TVec2& tip = arrow.GetPosition();
    std::snprintf(arrowTold, sizeof arrowTold, "the arrow's tip at (%d, %d) pointing %s",
                  int(std::lround(tip.x)), int(std::lround(tip.y)),
                  arrow.GetRotation() == 0.f ? "down" : "up");
  }
  pfWriteTrace("hint: the ring at '%s' (%d, %d), %s", target.c_str(), int(std::lround(centre.x)),
               int(std::lround(centre.y)), arrowTold);
}

void cHint::ShowAtTarget() {
  // The item pointer starts afresh; without an effect or a target there is nothing to show.
  itemSource = nullptr;
  itemName.clear();
  if (!effectObject || !linkObject) return;
  if (!effectObject->IsEnabled()) effectObject->SetEnabled(true, false);
  if (!linkObject) return;  // the effect's own scripts may end the hint
  // The ring sits on the target's centre, the arrow just off it.
  const RO50::TRect r = GetTargetRect(pointedObject ? pointedObject : linkObject, false);
  const RO50::TVec2 centre = GetRectCentre(r);
  // The arrow is the target's own cursor picture.
  if (arrowController && !linkObject->GetCursorName().empty()) {
    arrowPicture = RO50::TTexture::Get("images/" + linkObject->GetCursorName());
    if (arrowPicture) {
      PlaceArrow(arrow, *arrowPicture, arrowController, r);
      arrowController->SetTime(0);
    }
  }
  TraceArrival((pointedObject ? pointedObject : linkObject)->GetName(), centre);
  // The effect's "target" ring marks the target.
  if (cObject* ring = effectObject->FindChild("target", true)) {
    ring->SetPosition(centre);
    ring->OnEvent(OnStart, true);
    hintPoint = ring->GetPosition();
  }
  // The item the target wants: the pointer starts at its slot, or at whoever gives it.
  cObject* p = pointedObject;
  const int state = GetCurrentStateId();
  std::string name;
  if (!p || (IsHiddenObjectStateId(state) && p == linkObject)) {
    LinkGiverToReceiver(false);
  } else if (FindUsableHeldItem(p, &name)) {
    itemName = name;
    cObject* giver = cObject::FindObjectThatGivesItem(controller->GetActiveRoot(), name);
    itemSource = giver == controller->GetCurrentLocationRoot() ? nullptr : giver;
    if (cGraphics* held = controller->inventory.FindItemGraphics(name)) {
      if (cObject* panel = ItemPanel()) panel->OnEvent(OnMouseEnter, false);
      if (tool) {
        cObject* shows = controller->inventory.RevealItem(held);
        tool->SetPosition(GetRectCentre(GetTargetRect(shows, false)));
        tool->OnEvent(OnStart, true);
      }
      if (!IsHiddenObjectStateId(state)) {
        itemHint = true;
        if (cObject* panel = ItemPanel(); panel && panel->IsEnabled())
          panel->SetEnabled(false, false);
      }
    } else if (itemSource && itemSource->IsVisible() && tool) {
      tool->SetPosition(GetRectCentre(GetTargetRect(itemSource, false)));
      tool->OnEvent(OnStart, true);
    }
  } else {
    LinkGiverToReceiver(true);
  }
  // A caller's own pointer start.
  if (!itemSource && explicitObject) {
    itemSource = explicitObject;
    hintPoint = centre;
    if (tool) tool->OnEvent(OnStart, true);
  }
  // An explicitly requested object is served once.
  explicitObject = nullptr;
}

void cHint::LinkGiverToReceiver(bool cursorOnly) {
  // Only a target whose click gives an item leads on to where the item is used.
  if (!linkObject) return;
  const std::optional<std::string> found = GetClickItemName(linkObject, cursorOnly);
  if (!found || found->empty()) return;
  const std::string name = *found;
  // Its own tree first, then the hidden-object panel, then the location.
  cObject* base = linkObject->GetParent() ? linkObject->GetRoot() : linkObject;
  cObject* receiver = FindItemReceiver(base, name);
  if (!receiver && controller->specialHoPanel)
    receiver = FindItemReceiver(controller->specialHoPanel, name);
  cObject* location = controller->GetCurrentLocationRoot();
  if (!receiver && location && location != base) receiver = FindItemReceiver(location, name);
  if (!receiver) return;
  // The hint now points at the receiver; the item's source is remembered for the pointer.
  itemName = name;
  itemSource = linkObject;
  linkObject = receiver;
  hintPoint = GetRectCentre(GetTargetRect(receiver, false));
  if (tool) {
    tool->SetPosition(GetRectCentre(GetTargetRect(itemSource, false)));
    tool->OnEvent(OnStart, true);
  }
}

// ---- pointing ----

void cHint::UpdateEffect(float dt) {
  effectObject->Update(dt);
  if (!itemSource && itemName.empty()) return;
  // The pointer starts where the item is now.
  cGraphics* held = itemName.empty() ? nullptr : controller->inventory.FindItemGraphics(itemName);
  if (held && held == controller->selectedItem) {
    if (tool && gApplication && gApplication->inputManager) {
      const auto p = gApplication->inputManager->GetCursorPosition();
      tool->SetPosition({float(p.x), float(p.y)});
    }
  } else if (held) {
    cObject* shows = controller->inventory.RevealItem(held);
    if (shows) {
      if (tool) tool->SetPosition(GetRectCentre(GetTargetRect(shows, false)));
    } else {
      Reset();
    }
  } else {
    if (!itemSource || !itemSource->IsVisible() || !itemSource->IsEnabled()) {
      Reset();
      return;
    }
    if (tool) tool->SetPosition(GetRectCentre(GetTargetRect(itemSource, false)));
    if (linkObject) hintPoint = GetRectCentre(GetTargetRect(linkObject, false));
  }
  // The tool picture follows.
  AimTool();
}

void cHint::AimTool() {
  if (!tool) return;
  const RO50::TVec2 v = hintPoint - tool->GetPosition();
  const float length = v.Length();
  // With no length there is no direction: the tool keeps its turn.
  if (length > 0 && std::isfinite(length))
    tool->SetRotation(AngleDegrees(v * (1.0f / length)) + 180.0f);
  cGraphics* g = tool->GetGraphics(0);
  if (g && g->GetType() != eGraphicsParticles) {
    // The unscaled height: the world area would already hold the stretch of the last frame.
    const RO50::TRect area = tool->GetAreaRect(false);
    const float h = area.Height() > 0 ? float(area.Height()) : float(g->GetHeight());
    if (h > 0 && std::isfinite(length)) tool->SetScale({tool->GetScale().x, length / h});
  }
  tool->InvalidateTransform();
}
