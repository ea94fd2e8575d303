#pragma once
// stHintTeleportWindow: the window that offers to take the player to the location where the
// hint found something to do. It names the location and shows that location's picture (the
// child of "loc_container" named like it); its buttons answer HintTeleportOk (go there) or
// HintTeleportCancel (point at the link that leads there).
//
// One record for the whole program (Instance). The controller's Init fills the window and its
// container from the main GUI; the hint search fills the location name and the target. Every
// pointer is borrowed and cleared when its object dies (ForgetObject).
#include <string>

class cObject;

struct stHintTeleportWindow {
  std::string name;            // the location root the window was last shown for
  cObject* container = nullptr;  // the window's "loc_container"
  cObject* window = nullptr;     // the GUI's "hint_teleport_window"
  cObject* target = nullptr;     // what the hint points at when the player declines

  static stHintTeleportWindow& Instance();
  // The container has a descendant of that name; false without a container.
  bool HasLocation(const std::string& location) const;
  // Opens the window for the location root (the flag "$" + its name is up only while the
  // window's OnShow runs), titles it with the location's string-table text and shows only
  // the container's child of that name. Nothing without a window or a root.
  void Show(cObject* root, cObject* targetObject);
  // A dying object leaves the record.
  void ForgetObject(const cObject* object);
};
