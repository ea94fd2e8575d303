/*
 * Keeps one shared record of borrowed pointers and uses a location root's name as the single key
 * for the flag, the title and the picture shown.
 */
#include "game/hint_teleport_window.h"

#include <string>

#include "app/application.h"
#include "game/game_controller.h"
#include "platform/framework/debug.h"
#include "scene/graphics.h"
#include "scene/object.h"

stHintTeleportWindow& stHintTeleportWindow::Instance() {
  static stHintTeleportWindow record;
  return record;
}

bool stHintTeleportWindow::HasLocation(const std::string& location) const {
  return container && container->FindChild(location, true);
}

void stHintTeleportWindow::Show(cObject* root, cObject* targetObject) {
  if (!window || !root) return;
  name = root->GetName();
  target = targetObject;
  cGameController* c = gApplication->gameController;
  const std::string flag = "$" + name;
  if (c) c->SetFlag(flag, true);
  // Skipped when the window is already up, so showing it again for another location only changes
  // the title and pictures.
  if (!window->IsVisible()) window->SetVisible(true, 0, false);
  if (c) c->SetFlag(flag, false);
  pfWriteTrace("hint: the way to '%s' offered", name.c_str());
  if (cObject* title = window->FindChild("location_name", true))
    if (cGraphics* text = title->FindGraphics("text")) text->SetText(name, true, false);
  if (!container) return;
  // Only direct children are switched: for "attic", the child "attic" shows and its siblings hide.
  for (size_t i = 0; i < container->GetChildCount(); ++i) {
    cObject* picture = container->GetChild(i);
    if (picture) picture->SetVisible(picture->GetName() == name, 0, false);
  }
}

void stHintTeleportWindow::ForgetObject(const cObject* object) {
  // Pointers to the fields let the loop clear the record itself; name is a copy and stays.
  for (cObject** p : {&container, &window, &target})
    if (*p == object) *p = nullptr;
}
