/*
 * Answers the scene's requests mostly by forwarding them to the game controller, with the plain
 * host underneath where both are concerned. Dying objects and touched locations are reported to
 * both, the controller first, and a location root the controller lacks is looked up in the plain
 * host.
 */
#include "game/controller_scene_host.h"

#include "game/game_controller.h"

void cControllerSceneHost::ForgetObject(cObject* object) {
  m_controller.ForgetObject(object);
  cPlainSceneHost::ForgetObject(object);
}

std::string cControllerSceneHost::ResolveLocationPath(const std::string& path) {
  if (locationFolder.empty()) return path;
  std::string lower = path;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  // The folder is joined as it stands, so it must end in its own separator: with "rooms/hall/",
  // "Door.XML" becomes "rooms/hall/door.xml", while "Shared/Door.XML" becomes just
  // "shared/door.xml".
  if (lower.find('/') == std::string::npos && lower.find('\\') == std::string::npos)
    return locationFolder + lower;
  return lower;
}

bool cControllerSceneHost::AnswersBehindWindows(const cObject& object) {
  return cGameController::OpensIngameMenu(object);
}

cObject* cControllerSceneHost::FindGuiObject(const std::string& name) {
  return m_controller.FindGuiObject(name);
}

cObject* cControllerSceneHost::GetLocationRoot(const std::string& id) {
  if (cObject* root = m_controller.GetLocationRoot(id)) return root;
  return cPlainSceneHost::GetLocationRoot(id);
}

void cControllerSceneHost::MarkLocationTouched(const std::string& id) {
  // An id the controller does not know changes nothing there, but the plain host is still told.
  if (cLocationInfo* info = m_controller.FindLocation(id)) {
    info->touched = true;
    info->restored = true;
  }
  cPlainSceneHost::MarkLocationTouched(id);
}

bool cControllerSceneHost::IsToolCursorActive() {
  return !m_controller.toolCursorName.empty() &&
         (m_controller.selectedItem || cursorObject);
}

bool cControllerSceneHost::GetFlag(const std::string& name) {
  return m_controller.GetFlag(name);
}

void cControllerSceneHost::SetFlag(const std::string& name, bool value) {
  m_controller.SetFlag(name, value);
}

bool cControllerSceneHost::IsClickPenaltyActive() {
  return m_controller.clickPenalty && m_controller.clickPenalty->active;
}

cObject* cControllerSceneHost::LoadObjectFile(const std::string& path) {
  // The leading :: picks the free function; without it the method would call itself without end.
  return ::LoadObjectFile(path);
}

float cControllerSceneHost::GetDefaultFadeTime() { return m_controller.defaultFadeTime; }

void cControllerSceneHost::SendMessage(cObject* target, const std::string& message) {
  m_controller.SendMessage(target, message, false);
}

void cControllerSceneHost::SetCursorObject(cObject* object, float followTime, cObject* bounding) {
  // The object carried until now gets OnDrop before it goes home, and the new one is not marked to
  // drop on a click. A null object only sends the current one back.
  m_controller.SetCursorObject(object, followTime, false, bounding, true);
}

bool cControllerSceneHost::ObjectCursorsAllowed() {
  return !m_controller.IsCustomMode() || m_controller.customMode.contextualCursors;
}

RO50::TVec2 cControllerSceneHost::GetRectCentre(const RO50::TRect& rect) {
  return ::GetRectCentre(rect);
}

void cControllerSceneHost::RefreshItemMakerIndicators() {
  m_controller.RefreshItemMakerIndicators();
}

void cControllerSceneHost::SetObjectUnderCursor(cObject* object) {
  m_controller.SetObjectUnderCursor(object);
}

void cControllerSceneHost::PushModalObject(cObject* object) {
  m_controller.PushModalObject(object);
}

void cControllerSceneHost::RemoveModalObject(cObject* object, bool activateNext) {
  m_controller.RemoveModalObject(object, activateNext);
}

cObject* cControllerSceneHost::GetActiveRoot() { return m_controller.GetActiveRoot(); }
