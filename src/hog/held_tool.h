#pragma once
// stHeldTool: a hidden-object tool on the pointer, or one flying back to its place in the
// scene. The classic and the by-form scenes keep one held record and a list of returning ones.
// Every pointer is borrowed from the location's tree (or the tool's graphics).
#include <string>
#include <vector>

#include "platform/framework/math.h"

class cGameController;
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

// The motion both scenes share. TakeHeldTool puts o on the pointer: the record is filled from
// o (the item its click gives, its "_on_cursor" twin, else its first graphics), o is hidden
// and the twin shown at once. False, with the record untouched, when o's click gives no item
// or o has neither a twin nor graphics to show on the pointer.
bool TakeHeldTool(stHeldTool& tool, cObject* o);
// The held tool toward the pointer (reached in 1/8 s), then on it: the twin by its grip (its pivot),
// else offset by the item's inventory offset, else by half the graphics. Nothing when none is held.
void MoveHeldTool(stHeldTool& tool, float dt, cGameController* controller);
// One step of a tool flying back: 12 times its remaining distance per second, capped at that
// distance; its twin follows. True once it is within 5 units of its start (it has landed; the
// caller shows the tool and lets the twin go).
bool MoveReturningTool(stHeldTool& tool, float dt);
// Every returning tool one step on; those that landed show their object again, fade their twin
// out over fade seconds and leave the list.
void UpdateReturningTools(std::vector<stHeldTool>& tools, float dt, float fade);
// The item taking a held tool gave leaves the inventory again (a save never keeps a tool on the
// pointer); when some of it is left and it was selected, it is reselected on the player's
// return. Nothing when no tool is held.
void GiveHeldItemBack(const stHeldTool& tool, cGameController* controller);
// A click with a tool on the pointer on a thing still to find that takes no item (no use of
// its own): the player meant the thing, not the tool. True when o is one, shown and enabled.
bool MeantToTake(const cObject* o);
