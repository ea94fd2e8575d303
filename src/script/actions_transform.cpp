/*
 * Animates, colours, shadows or writes text on an object or one of its graphics. The action's
 * graphics name usually decides which: empty means the object. A name that is not found changes
 * nothing for starting or pausing a transform, colour, shadow and text, but falls back to the
 * object or all its graphics for SetTransform, RestartGraphics and SetUVDirection. Callers must
 * pass a target that is not null; only ActionSyncTransform tests for it.
 */
#include "script/actions_transform.h"

#include "game/neighbour_services.h"
#include "platform/framework/text_graphic.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/transformation_controller.h"
#include "script/script_action.h"
#include "widgets/editbox.h"
#include "widgets/slider.h"
#include "widgets/spinner.h"
#include "widgets/static_text.h"

namespace {

constexpr int kKindStaticText = 2;
constexpr int kKindEditbox = GUI::cEditbox::kKind;
constexpr int kKindSpinner = 9;
constexpr int kBlendNormal = 0;

cGraphics* NamedGraphics(cObject* target, const cScriptAction& action) {
  return action.graphics.empty() ? nullptr : target->FindGraphics(action.graphics);
}

}  // namespace

void ActionStartTransform(cObject* target, const cScriptAction& action) {
  // The controller (its file is in the cache since the action was parsed).
  cTransformationController* ctrl = cTransformationController::Load(action.source, action.id);
  if (!ctrl) return;
  // The action's playing settings.
  ctrl->SetLoop(action.loop);
  ctrl->SetSpeed(action.speed);
  ctrl->SetSpline(action.spline);
  ctrl->SetReverse(action.reverse);
  if (action.graphics.empty()) {
    // The object.
    target->AttachController(ctrl, action.append);
    // A controller with opacity keys takes over the opacity, so a fade still under way, say at 0.2
    // of 0.5, is finished at once.
    if (ctrl->GetKeyCount(eChannelOpacity) > 0 &&
        target->GetFadeCurrentTime() < target->GetFadeMaxTime())
      target->FinishFade();
    for (size_t i = 0; i < target->GetGraphicsCount(); ++i) {
      cGraphics* g = target->GetGraphics(i);
      // Graphics that already have a blend mode other than normal keep it. A graphics named by the
      // action takes the controller's mode in any case.
      if (g->GetBlendMode() == kBlendNormal) g->SetBlendMode(ctrl->GetBlendingMode());
    }
    return;
  }
  // One graphics; a controller that finds no graphics goes back to the pool.
  cGraphics* g = target->FindGraphics(action.graphics);
  if (!g) {
    // Nothing has taken the controller at this point, so it is released here. Once attached it
    // must not be.
    ctrl->Release();
    return;
  }
  g->AttachController(ctrl, action.append);
  g->SetBlendMode(ctrl->GetBlendingMode());
}

// The graphics name is followed strictly: if it is not found, the object's own controller is left
// as it is.
void ActionPauseTransform(cObject* target, const cScriptAction& action, bool paused) {
  cTransformationController* ctrl = nullptr;
  if (action.graphics.empty()) {
    ctrl = target->GetController();
  } else if (cGraphics* g = target->FindGraphics(action.graphics)) {
    ctrl = g->GetController();
  }
  if (ctrl) ctrl->SetPaused(paused);
}

void ActionSetTransform(cObject* target, const cScriptAction& action) {
  // Only the channels an action may animate.
  if (action.prop_type < kPropPivot || action.prop_type >= kPropNone) return;
  // A named graphics of the target, else the target itself.
  cGraphics* g = NamedGraphics(target, action);
  // Object and graphics are animated through their common base. The cast is needed because the two
  // pointer types have no common type of their own in the conditional.
  cTransformation* element = g ? static_cast<cTransformation*>(g) : target;
  element->AnimateChannel(action.prop_type, action.time, action.append, action.spline,
                          action.reverse, {action.x, action.y});
  // Children and graphics follow in this frame.
  if (!g && action.time == 0) target->InvalidateTransform();
}

// Here the context is the widget that gives the value, and the target is the object whose
// animation is moved to the matching point.
void ActionSyncTransform(cObject* context, cObject* target) {
  if (!context || (context->GetKind() != GUI::cSlider::kKind && context->GetKind() != kKindSpinner))
    return;
  // Only a target that plays a controller.
  cTransformationController* ctrl = target ? target->GetController() : nullptr;
  if (!ctrl) return;
  // The widget's value: a slider's percent or a spinner's angle, both read as 0..100.
  float value = 0;
  // The value is a percentage of the controller's duration: 25 with a duration of 4 sets the time
  // to 1.
  if (context->GetKind() == GUI::cSlider::kKind) {
    const auto* slider = dynamic_cast<const GUI::cSlider*>(context);
    if (!slider) return;
    value = float(slider->percent);
  } else {
    const auto* spinner = dynamic_cast<const GUI::cSpinner*>(context);
    if (!spinner) return;
    value = spinner->GetAngle();
  }
  // The float 0.01, as the time always was.
  ctrl->SetTime(value * ctrl->GetDuration() * 0.01f);
  // One step of 0 applies that time's values; the controller stays paused.
  ctrl->SetPaused(false);
  ctrl->Update(0);
  ctrl->SetPaused(true);
}

void ActionSetColor(cObject* target, const cScriptAction& action) {
  // A static text is coloured through its own text graphic when no graphics is named. An object of
  // another kind without a name is left unchanged, since NamedGraphics then gives null.
  if (action.graphics.empty() && target->GetKind() == kKindStaticText) {
    if (auto* text = dynamic_cast<GUI::cStaticText*>(target))
      if (RO50::TTextGraphic* graphic = text->GetTextGraphic())
        graphic->SetColor(action.r, action.g, action.b, action.a);
    return;
  }
  if (cGraphics* g = NamedGraphics(target, action))
    g->SetColor(RO50::TColor(action.r, action.g, action.b, action.a));
}

void ActionSetShadowParams(cObject* target, const cScriptAction& action) {
  const RO50::TVec2 offset{action.x, action.y};
  const RO50::TColor colour(action.r, action.g, action.b, action.a);
  if (action.graphics.empty() && target->GetKind() == kKindStaticText) {
    if (auto* text = dynamic_cast<GUI::cStaticText*>(target)) text->SetShadow(offset, colour);
    return;
  }
  if (cGraphics* g = NamedGraphics(target, action)) g->SetShadow(colour, offset);
}

void ActionShowText(cObject* target, const cScriptAction& action) {
  // A graphics name takes precedence over the kind of the target, and the function ends here even
  // when the name is not found.
  if (!action.graphics.empty()) {
    if (cGraphics* g = target->FindGraphics(action.graphics)) g->SetText(action.text, true, true);
    return;
  }
  if (target->GetKind() == kKindStaticText) {
    if (auto* text = dynamic_cast<GUI::cStaticText*>(target)) text->SetText(action.text, true);
  } else if (target->GetKind() == kKindEditbox) {
    // Typed text, shown as given.
    if (auto* box = dynamic_cast<GUI::cEditbox*>(target)) box->SetText(action.text);
  }
}

void ActionRestartGraphics(cObject* target, const cScriptAction& action) {
  cGraphics* g = NamedGraphics(target, action);
  // Only a named graphics that is not an image restarts alone. With an empty or unknown name, or
  // an image, the loop below restarts every graphics of the object.
  if (g && g->GetType() != eGraphicsImage) {
    g->Restart();
    return;
  }
  for (size_t i = 0; i < target->GetGraphicsCount(); ++i) target->GetGraphics(i)->Restart();
}

void ActionSetUVDirection(cObject* target, const cScriptAction& action) {
  const RO50::TVec2 direction{action.u, action.v};
  if (cGraphics* g = NamedGraphics(target, action)) {
    g->SetUVDirection(direction);
    return;
  }
  // Reached with an empty name and also with one that is not found: all graphics get the
  // direction.
  for (size_t i = 0; i < target->GetGraphicsCount(); ++i)
    target->GetGraphics(i)->SetUVDirection(direction);
}
