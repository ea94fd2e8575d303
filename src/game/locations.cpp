// The location map: reading the locations file, lookups by id and the map locks.
#include <cstdlib>

#include "app/application.h"
#include "app/game_state.h"
#include "app/state_registry.h"
#include "game/game_controller.h"
#include "platform/framework/debug.h"
#include "scene/object.h"
#include "scene/object_file_pictures.h"

// Fills the record for an id and returns it by reference. Indexing creates a missing record but
// reuses an existing one, and then fields not assigned here, such as root, hotkey and lockedOnMap,
// keep their values.
cLocationInfo& cGameController::AddLocationRecord(const std::string& id, TiXmlNode* element,
                                                 const std::string& source) {
  cLocationInfo& info = locations[id];
  customPuzzles.erase(id);
  const std::string stateName = XmlGetStringOr(element, "game_state", std::string());
  cGameState* state = stateName.empty() ? nullptr : FindStateByName(stateName);
  // Both fields start with the same id: GetLocationStateId reads gameState, GetLocationGameState
  // reads configuredGameState. An empty or unknown state name gives kStateNone.
  info.gameState = info.configuredGameState = state ? state->GetStateId() : kStateNone;
  info.source = source;
  info.folder = ContentFolderOf(source);
  // Taken from the controller's field, not a parameter, so LoadLocationsFile sets that field
  // before adding records and clears it afterwards.
  info.bonusChapter = bonusChapterActive;
  XmlGetBool(element, "is_zoom", info.zoom);
  return info;
}

void cGameController::LoadLocationsFile(const std::string& file, bool bonusChapter) {
  stXmlDocument doc;
  // Nothing without the file and its root.
  TiXmlNode* root = XmlLoadDocument(doc, file) ? XmlFindPath(doc, "root") : nullptr;
  if (!root) {
    XmlReleaseDocument(doc);
    return;
  }
  // New records take the bonus mark from here.
  bonusChapterActive = bonusChapter;
  // One record per location; the first record of an id stays.
  XmlForEachChild(root, "location", [&](TiXmlNode* element) {
    std::string id, source;
    bool needLoad = true;
    XmlGetString(element, "id", id);
    XmlGetString(element, "source", source);
    XmlGetBool(element, "need_load", needLoad);
    // Returning true moves on to the next element. Since records from earlier loads count too, an
    // id found in two files keeps the source of the file loaded first.
    if (id.empty() || source.empty() || !needLoad || locations.count(id)) return true;
    AddLocationRecord(id, element, source);
    return true;
  });
  // Nothing pending; the bonus field goes back.
  pendingLocation = locations.end();
  bonusChapterActive = false;
  // Cheat hotkeys.
  XmlForEachChild(XmlFindPath(root, "cheats"), "hotkey", [&](TiXmlNode* element) {
    std::string key, location;
    XmlGetString(element, "key", key);
    XmlGetString(element, "location", location);
    if (key.empty()) return true;
    // Runs after the records are in, so a hotkey can name any location of this file or an earlier
    // one. The key is a decimal number: "65" gives 65, and text without leading digits gives 0.
    if (cLocationInfo* info = FindLocation(location))
      info->hotkey = int32_t(std::strtol(key.c_str(), nullptr, 10));
    return true;
  });
  // Start locations, each when present.
  XmlGetString(root, "start_location", startLocation);
  XmlGetString(root, "start_location_ce", ceStartLocation);
  // Released last, because root and the nodes below it belong to the document.
  XmlReleaseDocument(doc);
}

cLocationInfo* cGameController::FindLocation(const std::string& id) {
  auto it = locations.find(id);
  return it == locations.end() ? nullptr : &it->second;
}

// Null means either an unknown id or a record whose root is not set. The record keeps ownership of
// the object.
cObject* cGameController::GetLocationRoot(const std::string& id) {
  cLocationInfo* info = FindLocation(id);
  return info ? info->root.get() : nullptr;
}

int cGameController::GetLocationStateId(const std::string& id) {
  cLocationInfo* info = FindLocation(id);
  return info ? info->gameState : kStateNone;
}

// An unknown id answers -1 here, but kStateNone in GetLocationStateId.
int cGameController::GetLocationGameState(const std::string& id) {
  cLocationInfo* info = FindLocation(id);
  return info ? info->configuredGameState : -1;
}

void cGameController::LockLocationOnMap(const std::string& id, bool lock) {
  SetLocationLockedOnMap(id, !lock);
}

// The flag means unlock, the reverse of LockLocationOnMap: lock = true arrives as unlock = false
// and sets lockedOnMap. Without a marker on the map the record is left unchanged too.
void cGameController::SetLocationLockedOnMap(const std::string& id, bool unlock) {
  cObject* map = guiRoot ? guiRoot->FindChild("map", true) : nullptr;
  cObject* marker = map ? map->FindChild(id, true) : nullptr;
  if (!marker) return;
  if (cLocationInfo* info = FindLocation(id)) info->lockedOnMap = !unlock;
  // Sent after the record is updated, and on every call, even when the lock state was already the
  // same.
  SendMessage(marker, unlock ? "$unlock_location" : "$lock_location", true);
}
