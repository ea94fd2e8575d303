#pragma once
// cLocationInfo: one location of the game world, the value of the controller's location map
// (keyed by id). The record owns the location's object tree once it is loaded.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/game_state_id.h"
#include "scene/object.h"

namespace RO50 { class TTexture; }

class cLocationInfo {
 public:
  cLocationInfo() { names.reserve(8); }

  // The root received its first OnStart after the location was entered.
  bool started = false;
  bool secondMark = false;
  // The state the location runs in; updated when the location is left.
  int32_t gameState = kStateNone;
  // The source up to and including its last '/' or '\' (empty without one).
  std::string folder;
  std::string source;
  std::unique_ptr<cObject> root;
  // A number key bound to the location in the cheats list; -1 none.
  int32_t hotkey = -1;
  bool bonusChapter = false;
  // A script of another location referred to one of this location's objects.
  bool touched = false;
  // The record holds state of the current play-through.
  bool restored = false;
  bool zoom = false;
  bool lockedOnMap = false;
  // The `game_state` id as read; never changed.
  int32_t configuredGameState = kStateNone;
  std::vector<std::string> names;
  // The pictures decoded for the location's last switch, kept while its tree keeps its
  // resources: those of its hidden parts (a close-up) are then ready when they first show.
  std::vector<std::shared_ptr<RO50::TTexture>> heldPictures;
};

// Hidden-object locations (configured state 1, 2 or 3) are kept out of the history.
inline bool IsHiddenObjectLocation(const cLocationInfo& info) {
  return info.configuredGameState >= 1 && info.configuredGameState <= 3;
}
