#pragma once
// iSceneHost: what the scene tree asks of the game controller (the current location and its
// folder, the modal stack, the objects under and on the cursor, input permission, the GUI
// lookup and the location map). The game controller's host (cControllerSceneHost) answers
// while the controller exists. Without a game, the scene's own plain host (cPlainSceneHost)
// answers from its fields: the scene alone, as tools and tests use it.
//
// The host is borrowed: SetSceneHost(null) goes back to the plain host.
#include <map>
#include <string>
#include <vector>

#include "platform/framework/math.h"

class cObject;
class TiXmlNode;

class iSceneHost {
 public:
  virtual ~iSceneHost() = default;

  // A content file name: lower-cased, and prefixed with the folder of the location being
  // loaded when it has no '/' or '\'.
  virtual std::string ResolveLocationPath(const std::string& path) = 0;
  virtual std::string GetLocationFolder() = 0;
  virtual void SetLocationFolder(const std::string& folder) = 0;

  virtual bool IsInputAllowed() = 0;
  // The object under the pointer this frame (null until one claims it).
  virtual cObject* GetObjectUnderCursor() = 0;
  virtual void SetObjectUnderCursor(cObject* object) = 0;
  // The object on which the left button went down (null once it is released).
  virtual cObject* GetPressedObject() = 0;
  // The object being used on another one (the `$used_object` reference).
  virtual cObject* GetCursorObject() = 0;

  virtual cObject* GetCurrentLocationRoot() = 0;
  // The top of the modal stack, else the current location's root.
  virtual cObject* GetActiveRoot() = 0;
  virtual const std::vector<cObject*>& GetModalStack() = 0;
  virtual void PushModalObject(cObject* object) = 0;
  virtual void RemoveModalObject(cObject* object, bool activateNext) = 0;
  virtual cObject* GetMainGuiRoot() = 0;
  // The GUI root, the in-game menu, the abilities panel, the tutorial's message object.
  virtual cObject* FindGuiObject(const std::string& name) = 0;

  // The root of a loaded location, null when the id is unknown or not loaded.
  virtual cObject* GetLocationRoot(const std::string& id) = 0;
  // The location has been touched and must be saved.
  virtual void MarkLocationTouched(const std::string& id) = 0;

  // The game settings document's root (for root/default_glint); null when there is none.
  virtual const TiXmlNode* GetGameSettings() = 0;
  // The tool cursor hides the objects' own cursors while an item is held.
  virtual bool IsToolCursorActive() = 0;
  // The contextual-cursor rule of the custom mode: objects may show their own cursor.
  virtual bool ObjectCursorsAllowed() = 0;

  // The script flags of the play-through (the bonus chapter's while it runs); an unknown flag
  // reads false. Widgets raise and read flags through these.
  virtual bool GetFlag(const std::string& name) = 0;
  virtual void SetFlag(const std::string& name, bool value) = 0;
  // The multiclick penalty runs: the pointer is over no object, clicks cut no message short.
  virtual bool IsClickPenaltyActive() = 0;
  // A new object tree from the `root/object` element of an object file (its sources resolved
  // against the location folder); null when the file or the element is missing. The caller
  // owns it.
  virtual cObject* LoadObjectFile(const std::string& path) = 0;
  // The game settings' `default_fade_time`, seconds.
  virtual float GetDefaultFadeTime() = 0;
  // A message to scripts: the flag named by message is true only while target runs its
  // OnMessage (no recursion). A null target does nothing.
  virtual void SendMessage(cObject* target, const std::string& message) = 0;
  // Puts object on the cursor at once (it follows the pointer, kept inside bounding's bounds
  // when given); null takes the current one off and puts it back where it was picked up.
  virtual void SetCursorObject(cObject* object, float followTime, cObject* bounding) = 0;

  // Drops every pointer the controller keeps to a dying object.
  virtual void ForgetObject(cObject* object) = 0;
  // Where a glint without a transform is placed inside its owner's area.
  virtual RO50::TVec2 GetRectCentre(const RO50::TRect& rect) = 0;
  // An object's hint priority changed: the item maker's "plus" indicators are told again.
  virtual void RefreshItemMakerIndicators() = 0;
  // Whether the object answers behind an open window, updated in full with its pointer test:
  // the way to the game's menu, which stands above every window.
  virtual bool AnswersBehindWindows(const cObject& object) = 0;
};

// The scene's plain host: it keeps the pointers into the object tree (location root, modal
// stack, hovered, pressed and cursor objects), the location folder and the flags in settable
// fields and answers from them, with no game behind it. The controller's host builds on it.
class cPlainSceneHost : public iSceneHost {
 public:
  std::string ResolveLocationPath(const std::string& path) override;
  std::string GetLocationFolder() override { return locationFolder; }
  void SetLocationFolder(const std::string& folder) override { locationFolder = folder; }
  bool IsInputAllowed() override { return inputAllowed; }
  cObject* GetObjectUnderCursor() override { return hovered; }
  void SetObjectUnderCursor(cObject* object) override { hovered = object; }
  cObject* GetPressedObject() override { return pressed; }
  cObject* GetCursorObject() override { return cursorObject; }
  cObject* GetCurrentLocationRoot() override { return locationRoot; }
  cObject* GetActiveRoot() override;
  const std::vector<cObject*>& GetModalStack() override { return modalStack; }
  void PushModalObject(cObject* object) override;
  void RemoveModalObject(cObject* object, bool activateNext) override;
  cObject* GetMainGuiRoot() override { return guiRoot; }
  cObject* FindGuiObject(const std::string& name) override;
  cObject* GetLocationRoot(const std::string& id) override;
  void MarkLocationTouched(const std::string& id) override { touched.push_back(id); }
  const TiXmlNode* GetGameSettings() override { return gameSettings; }
  bool IsToolCursorActive() override { return false; }
  bool ObjectCursorsAllowed() override { return true; }
  bool GetFlag(const std::string& name) override;
  void SetFlag(const std::string& name, bool value) override { flags[name] = value; }
  bool IsClickPenaltyActive() override { return clickPenaltyActive; }
  cObject* LoadObjectFile(const std::string& path) override;
  float GetDefaultFadeTime() override { return defaultFadeTime; }
  void SendMessage(cObject* target, const std::string& message) override;
  // Records the object and its bounding object; the one taken off goes back home.
  void SetCursorObject(cObject* object, float followTime, cObject* bounding) override;
  // Nothing does, without a game.
  bool AnswersBehindWindows(const cObject&) override { return false; }
  void ForgetObject(cObject* object) override;
  RO50::TVec2 GetRectCentre(const RO50::TRect& rect) override;
  // Counts the calls.
  void RefreshItemMakerIndicators() override { ++indicatorRefreshes; }

  std::string locationFolder;
  int indicatorRefreshes = 0;
  bool inputAllowed = true;
  cObject* hovered = nullptr;
  cObject* pressed = nullptr;
  cObject* cursorObject = nullptr;
  cObject* locationRoot = nullptr;
  cObject* guiRoot = nullptr;
  std::vector<cObject*> modalStack;
  std::vector<std::pair<std::string, cObject*>> locations;
  std::vector<std::string> touched;
  const TiXmlNode* gameSettings = nullptr;
  std::map<std::string, bool> flags;
  bool clickPenaltyActive = false;
  float defaultFadeTime = 0;
  cObject* cursorBounding = nullptr;
  RO50::TVec2 cursorHome{0, 0};
};

iSceneHost& SceneHost();
// Null restores the plain host.
void SetSceneHost(iSceneHost* host);
// The plain host that answers when no other is installed (tests reset and fill it).
cPlainSceneHost& PlainSceneHost();
