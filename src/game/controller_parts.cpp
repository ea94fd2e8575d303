/*
 * Keeps a fixed table of borrowed panel pointers, one slot per expected name, and a packed copy
 * without the gaps. Each change to the slots is followed by Pack, so the span handed out follows
 * the name table, whatever order the parts registered in.
 */
#include "game/controller_parts.h"

const char* const kControllerPartNames[kControllerPartCount] = {
    "goals_list", "tasks_board", "diaries", "video_collector", "guide",
};

namespace {

// One slot per expected name, and the filled ones packed in the same order.
iControllerPart* gSlots[kControllerPartCount] = {};
iControllerPart* gRegistered[kControllerPartCount] = {};
size_t gRegisteredCount = 0;

void Pack() {
  gRegisteredCount = 0;
  for (iControllerPart* part : gSlots)
    if (part) gRegistered[gRegisteredCount++] = part;
}

}  // namespace

bool RegisterControllerPart(const std::string& name, iControllerPart* part) {
  if (!part) return false;
  for (size_t i = 0; i < kControllerPartCount; ++i) {
    if (name != kControllerPartNames[i]) continue;
    gSlots[i] = part;
    Pack();
    return true;
  }
  return false;
}

void WithdrawControllerParts() {
  for (iControllerPart*& part : gSlots) part = nullptr;
  Pack();
}

// The span views the packed array itself, so registering or withdrawing parts while looping over
// it changes what the loop reads.
std::span<iControllerPart* const> ControllerParts() { return {gRegistered, gRegisteredCount}; }

std::vector<std::string> MissingControllerParts() {
  std::vector<std::string> missing;
  for (size_t i = 0; i < kControllerPartCount; ++i)
    if (!gSlots[i]) missing.push_back(kControllerPartNames[i]);
  return missing;
}
