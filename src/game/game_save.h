#pragma once
// What the save and the load of a play-through share: section names and the custom-mode keys
// of the controller's own section.
#include <cstdint>
#include <string>

#include "game/game_controller.h"

class cProfiles;

// The player file's profiles, which the save writes and the load reads.
cProfiles& PlayerProfiles();

// The section's name, with "_ce" appended in the bonus chapter.
std::string SaveSectionName(const char* base, bool bonus);

// One custom-mode key of the controller section: a switch or a time.
struct stCustomModeKey {
  const char* key;
  bool stCustomModeSettings::*flag;   // null for a time
  float stCustomModeSettings::*time;  // null for a switch
};
constexpr int kCustomModeKeyCount = 12;
// In their order of writing: the eight switches, then the four times.
extern const stCustomModeKey kCustomModeKeys[kCustomModeKeyCount];

// The states that keep the player's lasting progress in a section of their own, whichever
// play-through runs: the awards, the collections and the shop.
struct stStateSection {
  const char* section;
  int state;
  // The section in the player's words, told when it cannot be read.
  const char* part;
};
constexpr int kStateSectionCount = 3;
extern const stStateSection kStateSections[kStateSectionCount];
