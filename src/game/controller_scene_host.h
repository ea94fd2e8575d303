#pragma once
// The scene's host while the game controller exists. The controller installs it on creation:
// the scene then tells the controller about every object that dies, so that parked script
// actions never reach a deleted object. Everything else the scene asks is still answered from
// settable fields (the stand-in's), until the controller keeps its own locations, modal stack
// and cursor object.
#include "scene/scene_services.h"

class cGameController;

class cControllerSceneHost : public cSceneHostStandIn {
 public:
  explicit cControllerSceneHost(cGameController& controller) : m_controller(controller) {}
  void ForgetObject(cObject* object) override;
  // With a location folder set: lower-cased byte by byte (A to Z), and prefixed with the
  // folder when it has neither '/' nor '\'. Without a folder: unchanged.
  std::string ResolveLocationPath(const std::string& path) override;

 private:
  cGameController& m_controller;
};
