#pragma once
// The scene's host while the game controller exists. The controller installs it on creation.
// Its fields hold the controller's pointers into object trees (location root, modal stack,
// hovered, pressed and cursor objects, location folder, input permission); the scene tells it
// about every object that dies, and it clears every such pointer, the controller's included.
// Lookups (GUI objects, location roots, cursor rules) go to the controller.
#include "scene/scene_services.h"

class cGameController;

class cControllerSceneHost : public cPlainSceneHost {
 public:
  explicit cControllerSceneHost(cGameController& controller) : m_controller(controller) {}
  void ForgetObject(cObject* object) override;
  bool AnswersBehindWindows(const cObject& object) override;
  // With a location folder set: lower-cased byte by byte (A to Z), and prefixed with the
  // folder when it has neither '/' nor '\'. Without a folder: unchanged.
  std::string ResolveLocationPath(const std::string& path) override;
  cObject* FindGuiObject(const std::string& name) override;
  cObject* GetLocationRoot(const std::string& id) override;
  void MarkLocationTouched(const std::string& id) override;
  // An item or an object is on the cursor and the tool cursor is configured.
  bool IsToolCursorActive() override;
  // Objects show their own cursors unless the custom mode switched contextual cursors off.
  bool ObjectCursorsAllowed() override;
  RO50::TVec2 GetRectCentre(const RO50::TRect& rect) override;
  void RefreshItemMakerIndicators() override;
  // The controller's flag maps.
  bool GetFlag(const std::string& name) override;
  void SetFlag(const std::string& name, bool value) override;
  // The controller's multiclick penalty, object files and default fade time.
  bool IsClickPenaltyActive() override;
  cObject* LoadObjectFile(const std::string& path) override;
  float GetDefaultFadeTime() override;
  // The controller's script messages and cursor object (dropped with OnDrop).
  void SendMessage(cObject* target, const std::string& message) override;
  void SetCursorObject(cObject* object, float followTime, cObject* bounding) override;
  // The controller's hover filter and modal stack.
  void SetObjectUnderCursor(cObject* object) override;
  void PushModalObject(cObject* object) override;
  void RemoveModalObject(cObject* object, bool activateNext) override;
  // The controller's active root: the window that holds the pointer, else the location.
  cObject* GetActiveRoot() override;

 private:
  cGameController& m_controller;
};
