/*
 * Lays a screen over whichever state was current and hands control back afterwards. Open records
 * that state's id, and Draw and ReturnToPrevious work from the record. Both directions only write
 * a requested id and leave currentState as it is. The panel helpers load a screen; the lookups
 * reach settings and GUI through the application's controller.
 */
#include "states/overlay_state.h"

#include "app/application.h"
#include "app/state_registry.h"
#include "game/game_controller.h"
#include "scene/object.h"
#include "xml/xml_helpers.h"

void cOverlayState::Draw() {
  if (m_drawing) return;
  m_drawing = true;
  if (cGameState* previous = GetGameState(previousState)) previous->Draw();
  DrawOwn();
  m_drawing = false;
}

void cOverlayState::Open(bool saveFirst) {
  cGameState* current = gApplication->currentState;
  // Without this test the overlay would record itself as its own previous state, and closing it
  // would request it again.
  if (current == this) return;
  previousState = current ? current->GetStateId() : kStateNone;
  gApplication->requestedStateId = GetStateId();
  if (saveFirst && current && current->IsSavingEnabled())
    if (cGameController* c = gApplication->gameController) c->SaveGame();
}

void cOverlayState::ReturnToPrevious() {
  if (previousState == kStateNone) return;
  gApplication->requestedStateId = previousState;
  // Forgetting the id makes further calls do nothing, so a later request is not overwritten.
  previousState = kStateNone;
}

bool cOverlayState::IsFadedOut(const cObject& root) {
  return !root.IsVisible() && root.GetOpacity() <= 0 && !root.GetController();
}

cObject* cOverlayState::LoadPanelFile(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  // The slash is kept: "gui/shop/a.xml" gives "gui/shop/", a bare file name gives an empty folder.
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  cGameController* c = gApplication->gameController;
  if (c) c->sceneHost.SetLocationFolder(folder);
  cObject* object = LoadObjectFile(path);
  if (c) c->sceneHost.SetLocationFolder(std::string());
  return object;
}

cObject* cOverlayState::LoadPanel(const std::string& path, bool recursiveStart) {
  cObject* panel = LoadPanelFile(path);
  if (panel) {
    panel->LoadResources();
    panel->OnEvent(OnStart, recursiveStart);
  }
  return panel;
}

TiXmlNode* cOverlayState::SettingsNode() {
  cGameController* c = gApplication->gameController;
  return c && c->IsGameSettingsLoaded()
             ? XmlFindPath(c->gameSettings, (std::string("root/") + GetName()).c_str())
             : nullptr;
}

cObject* cOverlayState::FindInGui(const std::string& name) {
  cGameController* c = gApplication->gameController;
  cObject* gui = c ? c->GetMainGuiRoot() : nullptr;
  return gui ? gui->FindChild(name, true) : nullptr;
}
