#include "game/hint.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "game/game_controller.h"
#include "media/particle_effect.h"
#include "platform/framework/debug.h"
#include "platform/framework/str.h"
#include "platform/framework/texture.h"
#include "platform/particles/emitter_instance.h"
#include "scene/animator.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/transformation_controller.h"
#include "widgets/cooldown.h"
#include "xml/xml_helpers.h"

float AngleDegrees(const RO50::TVec2& v) {
  if (v.y != 0) return float(std::atan2(double(v.x), double(-v.y)) * 180.0 / M_PI);
  return v.x >= 0 ? 90.0f : -90.0f;
}

cHint::cHint(cGameController* owner) : controller(owner) {
  for (cObject** slot : {&hintWidget, &linkObject, &pointedObject, &restoreAnim,
                         &secondRestoreAnim, &explicitObject, &itemSource, &tool})
    WatchObjectPointer(slot);
}

cHint::~cHint() {
  for (cObject** slot : {&hintWidget, &linkObject, &pointedObject, &restoreAnim,
                         &secondRestoreAnim, &explicitObject, &itemSource, &tool})
    UnwatchObjectPointer(slot);
  animator.reset();
  tool = nullptr;
  effectObject.reset();
}

// ---- settings ----

void cHint::LoadSettings(cObject* guiRoot, const TiXmlNode* element) {
  if (!element) return;
  std::string value;
  // Not showing, fully charged.
  if (XmlGetFloat(element, "duration", displayDuration)) displayTime = displayDuration;
  if (XmlGetFloat(element, "hint_time", rechargeTime)) {
    if (!(rechargeTime >= 0)) {
      pfWriteDbg("hint: hint_time %g is negative, using 0\n", double(rechargeTime));
      rechargeTime = 0;
    }
    rechargeElapsed = rechargeTime;
  }
  // How the charge indicator's frames show.
  XmlGetBool(element, "hint_fade", fadeFrames);
  XmlGetBool(element, "hint_anim_only_current_frame", onlyCurrentFrame);
  // The GUI's hint button hears the hint's messages.
  hintWidget = guiRoot ? guiRoot->FindChild("hint", true) : nullptr;
  // The effect object, with the tool's emitters placing their particles along the tool.
  if (XmlGetString(element, "hint_fx", value) && !value.empty()) {
    tool = nullptr;
    effectObject.reset(LoadObjectFile(value));
    if (effectObject) {
      effectObject->LoadResources();
      tool = effectObject->FindChild("tool", true);
      cGraphics* g = tool ? tool->GetGraphics(0) : nullptr;
      if (g && g->GetType() == eGraphicsParticles) {
        g->LoadResources();
        if (cParticleEffect* effect = g->GetParticleEffect())
          for (int i = 0; i < effect->GetEmitterCount(); ++i)
            effect->GetEmitter(i)->SetParticleCallback(PlaceParticleAlongTool, this);
      }
      if (effectObject->IsEnabled()) effectObject->SetEnabled(false, false);
    }
  }
  // A flight needs at least one particle: a count of 0 or less means no particle flight.
  if (XmlGetString(element, "hint_particle", value) && !value.empty()) {
    XmlGetInt(element, "hint_particles_num", particleCount);
    XmlGetFloat(element, "hint_fly_time", flyTime);
    if (particleCount <= 0) {
      pfWriteDbg("hint: hint_particles_num %d is not positive, no particle flight\n",
                 particleCount);
    } else {
      particleTexture = RO50::TTexture::Get(value);
      particles.reserve(size_t(particleCount));
    }
  }
  // Finished until a flight starts it.
  if (XmlGetString(element, "hint_animator", value) && !value.empty()) {
    animator = std::make_unique<cAnimator>();
    animator->LoadFromXml(value);
    animator->SetState(eAnimatorDone);
  }
  // The animations that play when the hint is charged again.
  if (XmlGetString(element, "hint_restore_anim", value) && !value.empty() && guiRoot)
    restoreAnim = guiRoot->FindChild(value, true);
  if (XmlGetString(element, "second_hint_restore_anim", value) && !value.empty() && guiRoot)
    secondRestoreAnim = guiRoot->FindChild(value, true);
  // The arrow that points at the target.
  std::string id;
  if (XmlGetString(element, "arrow_fx_src", value) && XmlGetString(element, "arrow_fx_id", id) &&
      !value.empty() && !id.empty()) {
    arrowController = cTransformationController::Load(value, id);
    arrow.AttachController(arrowController, false);
  }
}

// ---- starting ----

void cHint::Start(cObject* target, bool paid) {
  // Nothing to point at: the scripts hear of it; a close-up window can always be closed.
  if (!target) {
    if (hintWidget) controller->SendMessage(hintWidget, "$hint_failed", false);
    cObject* top = controller->GetTopWindow();
    if (top && top->GetCloseButton()) Start(top->GetCloseButton(), false);
    return;
  }
  // A hint still showing ends first.
  if (displayTime < displayDuration) Reset();
  // A hint at a place of a play or hidden-object state (ids 0..4) costs nothing.
  const char* message = "$hint_clicked";
  if (paid && controller->GetLocationStateId(target->GetName()) >= 5) {
    rechargeElapsed = 0;
    message = "$hint_start";
  } else {
    rechargeElapsed = rechargeTime;
  }
  linkObject = pointedObject = target;
  windowAtStart = controller->GetTopWindow();
  displayTime = 0;
  arrowPicture.reset();
  // Hidden or disabled: follow whoever shows or enables it. An object met twice ends the
  // chain as if nobody did.
  cObject* root = controller->GetCurrentLocationRoot();
  std::unordered_set<const cObject*> visited{target};
  while (!(pointedObject->IsVisible() && pointedObject->IsEnabled())) {
    linkObject = pointedObject;
    cObject* next = !pointedObject->IsVisible()
                        ? cObject::FindObjectThatShows(root, pointedObject->GetName())
                        : cObject::FindObjectThatEnables(root, pointedObject->GetName());
    if (!next || !visited.insert(next).second) {
      pointedObject = linkObject;
      break;
    }
    pointedObject = next;
  }
  // Nothing of an earlier hint's item pointer or particles is kept.
  itemSource = nullptr;
  itemName.clear();
  particles.clear();
  // The hint button hears the start (or the free click).
  if (hintWidget) controller->SendMessage(hintWidget, message, false);
  // Without a widget to start from, an animator has nowhere to fly from.
  cObject* aim = pointedObject ? pointedObject : linkObject;
  if (particleTexture && particleCount > 0)
    StartParticleFlight(aim);
  else if (animator && hintWidget)
    StartAnimatorFlight(aim);
  else
    ShowAtTarget();
}

// ---- per frame ----

void cHint::Update(float dt) {
  UpdateRecharge(dt);
  UpdateFlight(dt);
  UpdateDisplay(dt);
  if (effectObject) UpdateEffect(dt);
}

void cHint::UpdateRecharge(float dt) {
  if (!(rechargeElapsed < rechargeTime)) return;
  rechargeElapsed = std::min(rechargeElapsed + dt, rechargeTime);
  const bool full = rechargeElapsed >= rechargeTime;
  if (hintWidget) {
    SetWidgetValue(rechargeElapsed / rechargeTime);
    if (full) controller->SendMessage(hintWidget, "$hint_refill", false);
  }
  if (!restoreAnim) return;
  if (full) {
    controller->SendMessage(restoreAnim, "$hint_refill", false);
    if (secondRestoreAnim) controller->SendMessage(secondRestoreAnim, "$hint_refill", false);
    return;
  }
  // The ring belongs to the hint button: while a mini-game's skip stands in the button's place
  // (the button hidden), a ring growing round the skip would read as the skip's own charge.
  const bool buttonShown = !hintWidget || hintWidget->IsVisible();
  for (cObject* anim : {restoreAnim, secondRestoreAnim})
    if (anim && anim->IsVisible() != buttonShown) anim->SetVisible(buttonShown, 0, false);
  UpdateRestoreFrames();
}

void ShowChargeFrames(cObject* frames, int count, int current, float lit, bool onlyCurrent) {
  if (!frames) return;
  for (int i = 0; i < count; ++i) {
    cGraphics* g = frames->GetGraphics(size_t(i));
    if (!g) continue;
    if (i == current || i == current - 1) {
      g->SetVisible(true, 0);
      g->SetOpacity(i == current ? kChargingLitAtMost * lit : 1.0f);
    } else if (onlyCurrent || current == 0) {
      g->SetVisible(false, 0);
    }
  }
}

void cHint::UpdateRestoreFrames() {
  const int n = int(restoreAnim->GetGraphicsCount());
  if (n <= 0) return;
  const float reached = float(n) * rechargeElapsed / rechargeTime;
  const int k = int(reached);
  // With hint_fade the newest frame lights over its share of the recharge.
  const float lit = fadeFrames ? reached - float(k) : 1.0f;
  ShowChargeFrames(restoreAnim, n, k, lit, onlyCurrentFrame);
  ShowChargeFrames(secondRestoreAnim, n, k, lit, onlyCurrentFrame);
}

void cHint::UpdateFlight(float dt) {
  if (!particles.empty()) {
    bool allFading = true, allDone = true;
    for (stHintParticle& p : particles) {
      p.Update(dt);
      allFading = allFading && p.phase == 1;
      allDone = allDone && p.phase == 2;
    }
    if (allFading && effectObject && !effectObject->IsEnabled()) ShowAtTarget();
    if (allDone) particles.clear();
  }
  if (animator && animator->GetState() != eAnimatorDone) {
    animator->Update(dt);
    if (animator->GetState() == eAnimatorEnd && effectObject && !effectObject->IsEnabled())
      ShowAtTarget();
  }
  if (arrowPicture && arrowController && !arrowController->Update(dt)) arrowPicture.reset();
}

void cHint::UpdateDisplay(float dt) {
  // A window opened since the hint started covers what it points at, unless it holds it: the
  // ring would sit on the window's own buttons, so the hint ends.
  if (linkObject && displayTime < displayDuration) {
    const cObject* top = controller->GetTopWindow();
    const cObject* aim = pointedObject ? pointedObject : linkObject;
    if (top && top != windowAtStart && aim != top && !aim->IsDescendantOf(top)) Reset();
  }
  // A hint still up when the time is over (a duration of 0) ends now too.
  if (displayTime < displayDuration || linkObject) {
    displayTime += dt;
    if (displayTime >= displayDuration) {
      displayTime = displayDuration;
      Reset();
    }
  }
  if (!itemHint) return;
  if (displayTime >= displayDuration) {
    EndItemHint();
    return;
  }
  if (tool && tool->IsVisible()) {
    cGraphics* held = controller->inventory.FindItemGraphics(itemName);
    if (!held || held == controller->selectedItem) EndItemHint();
  }
}

void cHint::Draw(float alpha) {
  // Particles, the flight, the effect object and the arrow, in that order.
  for (const stHintParticle& p : particles) p.Draw(particleTexture.get(), alpha, m_particleTransform);
  if (animator && animator->GetState() != eAnimatorDone) animator->Draw(false);
  if (effectObject) {
    effectObject->SetOpacity(std::clamp(alpha, 0.0f, 1.0f));
    effectObject->Draw();
  }
  if (arrowPicture && arrowController) {
    RO50::TSpriteParams params;
    params.matrix = arrow.GetMatrix();
    params.alpha = alpha * arrow.GetOpacity();
    params.flags = RO50::TSpriteParams::kFiltered;
    arrowPicture->Draw(params);
  }
  // The charge in percent, over the rest.
  DrawPercent();
}

void cHint::DrawPercent() {
  cObject* percent = hintWidget ? hintWidget->FindChild("hint_percent", true) : nullptr;
  if (!percent || percent->GetGraphicsCount() < 2) return;
  cGraphics* text = percent->GetGraphics(0);
  cGraphics* ready = percent->GetGraphics(1);
  const bool isText = text->GetType() == eGraphicsText;
  if (rechargeTime <= 0) {
    if (text->IsVisible()) text->SetVisible(false, 0);
    if (ready->IsVisible()) ready->SetVisible(false, 0);
    return;
  }
  const float f = rechargeElapsed / rechargeTime;
  if (isText) {
    const int shown = int((f - std::trunc(f)) * 100.0f);
    const std::string value = RO50::str::format("%d%%", shown).std();
    if (value != text->GetText()) text->SetText(value, false, true);
  }
  // The ready look may be a picture or a text.
  if (f >= 0.99f) {
    if (!ready->IsVisible()) ready->SetVisible(true, 0);
    if (isText && text->IsVisible()) text->SetVisible(false, 0);
  } else {
    if (ready->IsVisible()) ready->SetVisible(false, 0);
    if (isText && !text->IsVisible()) text->SetVisible(true, 0);
  }
}

// ---- charge and enabling ----

void cHint::Refill() {
  rechargeElapsed = rechargeTime;
  Reset();
  SetWidgetValue(1);
  if (restoreAnim) TellRestoreAnims("$hint_refill");
  SetEnabled(!controller->IsExpertMode() &&
             (!controller->IsCustomMode() || controller->customMode.hint));
}

void cHint::Reset() {
  linkObject = pointedObject = nullptr;
  itemSource = nullptr;
  itemName.clear();
  particles.clear();
  if (animator) {
    animator->SetState(eAnimatorDone);
    if (cParticleEffect* trail = animator->GetParticleEffect()) trail->Stop();
  }
  displayTime = displayDuration;
  if (effectObject) {
    effectObject->OnEvent(OnEffectEnd, true);
    if (effectObject && effectObject->IsEnabled()) effectObject->SetEnabled(false, false);
  }
  arrowPicture.reset();
  if (arrowController) arrowController->SetTime(0);
  if (itemHint) EndItemHint();
}

void cHint::SetRechargeElapsed(float seconds) {
  if (restoreAnim) {
    if (seconds == rechargeTime) {
      TellRestoreAnims("$hint_refill");
    } else if (seconds < rechargeTime) {
      controller->SendMessage(restoreAnim, "$hint_start", false);
      if (secondRestoreAnim) controller->SendMessage(secondRestoreAnim, "$hint_start", false);
    }
  }
  rechargeElapsed = seconds;
}

void cHint::SetEnabled(bool on) {
  if (hintWidget)
    controller->SendMessage(hintWidget, on ? "$hint_enabled" : "$hint_disabled", false);
  if (on) return;
  rechargeElapsed = 0;
  rechargeTime = 0;
  SetWidgetValue(0);
}

void cHint::SetRechargeTime(float seconds) {
  if (rechargeTime > 0) rechargeElapsed = rechargeElapsed / rechargeTime * seconds;
  rechargeTime = seconds;
}

// ---- helpers ----

void cHint::EndItemHint() {
  if (cObject* panel = ItemPanel(); panel && !panel->IsEnabled()) panel->SetEnabled(true, false);
  itemHint = false;
}

void cHint::SetWidgetValue(float value) {
  if (auto* cooldown = dynamic_cast<GUI::cCooldown*>(hintWidget)) cooldown->SetValue(value);
}

void cHint::TellRestoreAnims(const char* message) {
  controller->SendMessage(restoreAnim, message, false);
  controller->SendMessage(secondRestoreAnim, message, false);
}

cObject* cHint::ItemPanel() const { return controller->inventoryPanel; }
