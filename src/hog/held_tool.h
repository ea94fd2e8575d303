#pragma once
// stHeldTool: a hidden-object tool on the pointer, or one flying back to its place in the
// scene. The classic and the by-form scenes keep one held record and a list of returning ones.
// Every pointer is borrowed from the location's tree (or the tool's graphics).
#include <string>

#include "platform/framework/math.h"

class cGraphics;
class cObject;

struct stHeldTool {
  RO50::TVec2 start{0, 0};
  RO50::TVec2 position{0, 0};
  // The tool's first graphics when it has no pointer object.
  cGraphics* graphics = nullptr;
  // The object named after the tool with "_on_cursor" that stands for it on the pointer.
  cObject* pointerObject = nullptr;
  // The tool in the scene.
  cObject* object = nullptr;
  // The inventory item the tool's click gives.
  std::string item;
  bool arrived = false;
  float progress = 0;  // 0..1 on the way to the pointer

  bool IsHeld() const { return object != nullptr; }
  // The tool back in its place at once: its object shown, its pointer object hidden and moved
  // back to where it stood (both are saved with the location), then the record cleared.
  void PutBack();
  void Clear() {
    graphics = nullptr;
    pointerObject = nullptr;
    object = nullptr;
    item.clear();
    arrived = false;
    progress = 0;
  }
};
