/*
 * Answers the scene tree's questions about its surroundings through one replaceable global host,
 * with a plain host that works from its own fields as the fallback. SceneHost() picks between the
 * two on each call, so installing or removing a host takes effect at once. The plain host keeps
 * raw pointers into object trees it does not own, so a dying object has to go through
 * ForgetObject, which clears it from the single fields, the modal stack and the location list.
 */
#include "scene/scene_services.h"

#include <algorithm>

#include "platform/framework/str.h"
#include "scene/object.h"
#include "xml/xml_helpers.h"

namespace {
iSceneHost* gHost = nullptr;
}  // namespace

// Never destroyed: objects owned by other static instances may die after this file's statics.
cPlainSceneHost& PlainSceneHost() {
  static cPlainSceneHost* plain = new cPlainSceneHost();
  return *plain;
}
iSceneHost& SceneHost() { return gHost ? *gHost : PlainSceneHost(); }
void SetSceneHost(iSceneHost* host) { gHost = host; }

std::string cPlainSceneHost::ResolveLocationPath(const std::string& path) {
  std::string lower = RO50::pf_utf8::to_lower(path);
  // With locationFolder "loc/", "Door.XML" becomes "loc/door.xml", while "Gui/Door.xml" becomes
  // just "gui/door.xml". The folder is joined as it stands, with no separator added.
  if (lower.find('/') == std::string::npos && lower.find('\\') == std::string::npos)
    return locationFolder + lower;
  return lower;
}

cObject* cPlainSceneHost::GetActiveRoot() {
  return modalStack.empty() ? locationRoot : modalStack.back();
}

void cPlainSceneHost::PushModalObject(cObject* object) {
  // Pushing an object already in the stack leaves it at its old depth instead of raising it to the
  // top.
  if (object && std::find(modalStack.begin(), modalStack.end(), object) == modalStack.end())
    modalStack.push_back(object);
}

void cPlainSceneHost::RemoveModalObject(cObject* object, bool) {
  modalStack.erase(std::remove(modalStack.begin(), modalStack.end(), object), modalStack.end());
}

cObject* cPlainSceneHost::FindGuiObject(const std::string& name) {
  if (!guiRoot) return nullptr;
  if (guiRoot->GetName() == name) return guiRoot;
  return guiRoot->FindChild(name, true);
}

cObject* cPlainSceneHost::GetLocationRoot(const std::string& id) {
  for (auto& [name, root] : locations)
    if (name == id) return root;
  return nullptr;
}

void cPlainSceneHost::ForgetObject(cObject* object) {
  if (hovered == object) hovered = nullptr;
  if (pressed == object) pressed = nullptr;
  if (cursorObject == object) cursorObject = nullptr;
  if (cursorBounding == object) cursorBounding = nullptr;
  if (locationRoot == object) locationRoot = nullptr;
  if (guiRoot == object) guiRoot = nullptr;
  RemoveModalObject(object, false);
  // The entry keeps its name with a null root, so GetLocationRoot then answers as for a location
  // that is not loaded.
  for (auto& entry : locations)
    if (entry.second == object) entry.second = nullptr;
}

void cPlainSceneHost::SendMessage(cObject* target, const std::string& message) {
  if (!target) return;
  SetFlag(message, true);
  target->OnEvent(OnMessage, false);
  SetFlag(message, false);
}

void cPlainSceneHost::SetCursorObject(cObject* object, float, cObject* bounding) {
  // A repeated call must stop here: going on would send the object home while it is still held.
  if (object == cursorObject) return;
  // The old object goes back before cursorHome is overwritten with the new one's position.
  if (cursorObject) cursorObject->SetPosition(cursorHome);
  cursorObject = object;
  cursorBounding = bounding;
  cursorHome = object ? object->GetPosition() : RO50::TVec2{0, 0};
}

RO50::TVec2 cPlainSceneHost::GetRectCentre(const RO50::TRect& rect) {
  return {(rect.left + rect.right) * 0.5f, (rect.top + rect.bottom) * 0.5f};
}

bool cPlainSceneHost::GetFlag(const std::string& name) {
  auto it = flags.find(name);
  return it != flags.end() && it->second;
}

cObject* cPlainSceneHost::LoadObjectFile(const std::string& path) {
  stXmlDocument doc;
  cObject* object = nullptr;
  if (XmlLoadDocument(doc, path)) {
    if (TiXmlNode* node = XmlFindPath(doc, "root/object")) {
      object = new cObject();
      object->LoadFromXml(&doc, node);
    }
  }
  XmlReleaseDocument(doc);
  return object;
}
