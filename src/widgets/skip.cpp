/*
 * Polls the left button once per update, after the base update, so visibility or enabling changed
 * there already decides whether a release counts as a click.
 */
#include "widgets/skip.h"

#include "app/application.h"
#include "app/input_manager.h"
#include "scene/event.h"
#include "scene/scene_services.h"

namespace GUI {

cSkip::cSkip() { m_kind = kKind; }

void cSkip::Update(float dt) {
  cObject::Update(dt);
  if (!m_visible || !m_enabled || !SceneHost().IsInputAllowed()) return;
  const cInputManager* input = gApplication->inputManager.get();
  if (input && input->buttonStates[cInputManager::kLeft] == cInputManager::kReleased)
    OnEvent(OnMouseClick, false);
}

}  // namespace GUI
