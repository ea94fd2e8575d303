#include "game/multiclick_penalty.h"

#include <string>

#include "app/application.h"
#include "app/cursors.h"
#include "app/game_state.h"
#include "app/game_state_id.h"
#include "app/input_manager.h"
#include "game/game_controller.h"
#include "media/render_targets.h"
#include "scene/event.h"
#include "scene/object.h"
#include "xml/xml_helpers.h"

cMulticlickPenalty::~cMulticlickPenalty() = default;

void cMulticlickPenalty::LoadSettings(const TiXmlNode* element) {
  XmlGetFloat(element, "click_delay", clickDelay);
  XmlGetInt(element, "max_clicks_number", maxClicks);
  XmlGetFloat(element, "effect_duration", effectDuration);
  std::string path;
  if (XmlGetString(element, "effect", path) && !path.empty()) {
    effectObject.reset(LoadObjectFile(path));
    if (effectObject) {
      effectObject->LoadResources();
      // Its back is drawn from the scene when the penalty starts; the picture its loading asks
      // for would be of nothing (no scene stands yet at start-up), and it cost a loading frame
      // 20-30 ms of the display's time.
      gRenderTargets.TakePending(effectObject.get());
      effectObject->SetVisible(false, 0.0f, false);
    }
  }
  penaltyTimer = effectDuration;
}

void cMulticlickPenalty::Update(float dt) {
  if (effectObject) effectObject->Update(dt);
  if (IsRunning()) {
    penaltyTimer += dt;
    if (!IsRunning()) End();
    return;
  }
  // A penalty without a positive duration has no time to run out: it ends at the next frame
  // instead of leaving the cursor hidden for good.
  if (active) {
    End();
    return;
  }
  clickTimer += dt;
  if (!enabled || clickDelay <= 0) return;
  if (!IsCountedClick()) return;
  if (clickTimer < clickDelay) {
    ++clickCount;
    if (clickCount >= maxClicks) {
      penaltyTimer = 0;
      clickCount = 0;
      Start();
      cGameState* state = gApplication->currentState;
      if (state && IsHiddenObjectStateId(state->GetStateId()))
        if (cObject* root = m_controller->GetCurrentLocationRoot())
          state->penaltyList.push_back(root);
    }
  } else {
    clickCount = 0;
  }
  clickTimer = 0;
}

bool cMulticlickPenalty::IsCountedClick() const {
  if (const cObject* o = m_controller->sceneHost.hovered) {
    const cObject* gui = m_controller->GetMainGuiRoot();
    if (gui && (o == gui || o->IsDescendantOf(gui))) return false;
    if (o->GetEvent(OnMouseClick) || o->GetEvent(OnUseItem)) return false;
  }
  const cInputManager* input = gApplication->inputManager.get();
  if (!input || input->buttonStates[cInputManager::kLeft] != cInputManager::kReleased)
    return false;
  const cGameState* state = gApplication->currentState;
  return !state || state->lockDepth == 0;
}

void cMulticlickPenalty::Start() {
  cInputManager* input = gApplication->inputManager.get();
  if (cObject* effect = effectObject.get()) {
    // The first child stands in for the hidden cursor, where the cursor's picture was; a
    // cursor the platform draws has no picture of ours to stand in for. The effect itself
    // may have been moved (a snapshot on a desktop that is not wide is): the stand-in is
    // placed in screen terms all the same.
    if (cObject* stand = effect->GetChild(0)) {
      if (input)
        stand->SetPosition(RO50::TVec2(float(input->pointer.x - input->hotspot.x),
                                       float(input->pointer.y - input->hotspot.y)) -
                           effect->GetPosition());
      const bool drawn = dynamic_cast<cDrawnCursorInput*>(input) != nullptr;
      stand->SetVisible(drawn, 0.0f, false);
    }
    effect->SetVisible(true, m_controller->defaultFadeTime, false);
    // The snapshot is drawn from the effect's root down to the effect: lent to the location
    // for one render, its back render target receives the scene as it is now.
    cObject* location = m_controller->GetCurrentLocationRoot();
    if (effect->GetBackRenderTarget() && location) {
      location->AddChild(effect);
      gRenderTargets.Render(effect);
      location->RemoveChild(effect);
    }
  }
  active = true;
  if (input) input->ShowCursor(false);
  m_controller->ShowMessage("multiclick_start", 5.0f, "message", false);
}

void cMulticlickPenalty::End() {
  active = false;
  if (cInputManager* input = gApplication->inputManager.get()) input->ShowCursor(true);
  if (effectObject && effectObject->IsVisible())
    effectObject->SetVisible(false, m_controller->defaultFadeTime, false);
}
