#include "game/controller_scene_host.h"

#include "game/game_controller.h"

void cControllerSceneHost::ForgetObject(cObject* object) {
  m_controller.ForgetObject(object);
  cSceneHostStandIn::ForgetObject(object);
}

std::string cControllerSceneHost::ResolveLocationPath(const std::string& path) {
  if (locationFolder.empty()) return path;
  std::string lower = path;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  if (lower.find('/') == std::string::npos && lower.find('\\') == std::string::npos)
    return locationFolder + lower;
  return lower;
}
