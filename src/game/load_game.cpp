// Loading a play-through back from the current player's sections, preloading the location
// trees, starting a new game and reloading one location.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/game_state.h"
#include "app/profiles.h"
#include "app/property_bag.h"
#include "app/state_registry.h"
#include "game/controller_parts.h"
#include "game/game_save.h"
#include "game/neighbour_services.h"
#include "media/music_player.h"
#include "media/texture_atlas.h"
#include "platform/framework/debug.h"
#include "platform/framework/prefs_db.h"
#include "scene/animator.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/object_factory.h"

namespace {

// Reads the section into the bag; false when it was never stored or neither the file nor its
// backup holds it whole. part: the section in the player's words, told when the file's copy
// cannot be read.
bool ReadSection(const std::string& section, cPropertyBag& bag, const char* part) {
  return PlayerProfiles().LoadPropertyBag(section, &bag, part);
}

// Reads the section and hands its bag to apply, once, on the copy judged whole: the file's, or
// else the backup's (see cProfiles::LoadSection). A reader that finds the copy wrong itself
// applies nothing of it, and the backup's is tried. False when it was never stored or neither
// copy could be used.
bool ApplySection(const std::string& section, const char* part,
                  const std::function<void(cPropertyBag&)>& apply) {
  return PlayerProfiles().LoadSection(section, part, apply);
}

// The inventory's items from a bag, replacing those it held (a second read, from the backup,
// starts again from none).
void LoadInventory(cInventory& inventory, cPropertyBag& bag) {
  inventory.Clear();
  inventory.LoadState(bag);
}

// The tutorial's entries from a bag, replacing those it held.
void LoadTutorial(cPropertyBag& bag) {
  gTutorial.Clear();
  gTutorial.LoadState(&bag);
}

// A state's own section in the player's words.
const char* SavedPartOf(int state) {
  switch (state) {
    case kStateHog:
    case kStateHogByForm:
    case kStateHogPairs:
    case kStateHOCollector: return "hidden-object scenes";
    case kStateAchievements: return "awards";
    case kStateCollections: return "collections";
    case kStateShop: return "shop";
    case kStatePlay:
    case kStateCutscene:
    case kStateMainMenu:
    case kStateSplashScreen:
    case kStateCredits:
    case kStateLoading: return "game";
    default: return "mini-games";
  }
}

int GetSaveMark(const char* key) {
  RO50::TPrefsDB* db = PlayerProfiles().GetDB();
  return db ? db->GetInt(key, 0, RO50::TPrefsDB::kCurrent) : 0;
}

// An object's loaded flag follows the saved one by loading or unloading its resources.
void SetObjectLoaded(cObject& object, bool loaded) {
  if (loaded && !object.IsLoaded())
    object.LoadResources();
  else if (!loaded && object.IsLoaded())
    object.UnloadResources();
}

// "$check_state" to the inventory panel, so that it shows what the new play-through holds.
void SendCheckState(cGameController& c) {
  cObject* panel = c.GetMainGuiRoot() ? c.GetMainGuiRoot()->FindChild("panel", false) : nullptr;
  if (panel) c.SendMessage(panel, "$check_state", false);
}

}  // namespace

bool cGameController::LoadGlobalSave() {
  // A profile that never saved either chapter has nothing to read.
  if (GetSaveMark("save") == 0 && GetSaveMark("save_ce") == 0) return true;
  // The custom-mode switches of the chapter being played.
  ApplySection(SaveSectionName("game_controller", bonusChapterActive), "game",
               [this](cPropertyBag& controllerBag) {
                 for (const stCustomModeKey& k : kCustomModeKeys) {
                   if (k.flag)
                     controllerBag.GetBool(k.key, customMode.*k.flag);
                   else
                     controllerBag.GetFloat(k.key, customMode.*k.time);
                 }
                 bool guiVisible = true;
                 controllerBag.GetBool("gui_visibility", guiVisible);
                 if (guiRoot) guiRoot->SetVisible(guiVisible, 0, false);
               });
  // The locations locked on the map.
  cPropertyBag mapBag;
  if (ReadSection(SaveSectionName("map_data", bonusChapterActive), mapBag, "map"))
    LoadMapLocks(mapBag);
  LoadFlags();
  // The held items come back with the rest: the menu's Play goes straight to a location,
  // and a later LoadGame clears and reads them again. The item maker waits for LoadGame: a
  // maker saved open would otherwise open over the menu.
  inventory.Clear();
  ApplySection(SaveSectionName("game_inventory", bonusChapterActive), "inventory",
               [this](cPropertyBag& bag) { LoadInventory(inventory, bag); });
  RefreshItemMakerIndicators();
  // The special hidden-object panel lives outside every location and is saved apart.
  cPropertyBag panelBag;
  if (specialHoPanel && ReadSection("special_ho_panel", panelBag, "hidden-object scenes")) {
    bool loaded = specialHoPanel->IsLoaded();
    panelBag.GetBool("loaded", loaded);
    SetObjectLoaded(*specialHoPanel, loaded);
    specialHoPanel->LoadState(&panelBag, std::string());
    const auto& children = specialHoPanel->GetChildren();
    for (size_t i = 0; i < children.size(); ++i) children[i]->LoadResources();
  }
  // The states whose sections are read with the global save, not with a game.
  // Their readers check the values too: a section they find wrong is taken from the backup
  // as one that cannot be read.
  for (const stStateSection& own : kStateSections) {
    if (cGameState* state = GetGameState(own.state))
      PlayerProfiles().LoadSection(own.section, own.part,
                             [state](cPropertyBag& bag) { state->LoadState(bag); });
  }
  // The parts' sections: the goals, the tasks board, the diaries, the video gallery.
  for (iControllerPart* part : ControllerParts()) part->Load(PlayerProfiles());
  // The tutorial's messages come back with the rest too (the locations are built by now),
  // so that the first location entered shows the message that was on screen.
  gTutorial.Clear();
  ApplySection("game_tutorial", "tutorial", LoadTutorial);
  return true;
}

void cGameController::LoadFlags() {
  ApplySection("game_flags", "game", [this](cPropertyBag& flagsBag) {
    for (int i = 0; i < flagsBag.GetCount(); ++i) {
      const std::string key = flagsBag.GetKey(unsigned(i));
      bool value = false;
      if (flagsBag.GetBool(key, value)) SetFlag(key, value);
    }
  });
  ApplySection("game_int_vars", "game", [this](cPropertyBag& varsBag) {
    for (int i = 0; i < varsBag.GetCount(); ++i) {
      const std::string key = varsBag.GetKey(unsigned(i));
      int32_t value = 0;
      if (varsBag.GetInt(key, value)) ModifyIntVar(key, value, kVarSet);
    }
  });
}

void cGameController::LoadGame(bool bonus) {
  // The bonus chapter plays in locations of its own.
  if (bonus && !locationsCeFile.empty()) {
    LoadLocationsFile(locationsCeFile, true);
    PreloadLocations(true, true);
  }
  ApplyDifficultySettings();
  // The play-through goes on: the replays, if any, are over.
  EndReplays();
  // The chapter's start location until a save says otherwise.
  bonusChapterActive = bonus;
  const std::string& start = bonus ? ceStartLocation : startLocation;
  lastLocationId = start;
  stateToResume = kStateNone;
  inputAllowedAfterSwitch = true;
  notifyPopupPending = false;
  // A loaded game starts from an empty inventory and a charged hint.
  inventory.Clear();
  if (hint) hint->Refill();
  // Without a save of this chapter the game starts fresh at its start location.
  const bool saved = GetSaveMark(bonus ? "save_ce" : "save") != 0;
  bool guiVisibility = true;
  if (saved) {
    // The inventory and the item maker's groups.
    ApplySection(SaveSectionName("game_inventory", bonus), "inventory",
                 [this](cPropertyBag& bag) { LoadInventory(inventory, bag); });
    ApplySection(SaveSectionName("inventory_objects", bonus), "inventory",
                 [this](cPropertyBag& bag) { inventory.LoadMakerState(bag); });
    RefreshItemMakerIndicators();
    // The controller's own keys.
    cPropertyBag bag;
    const std::string section = SaveSectionName("game_controller", bonus);
    if (ReadSection(section, bag, "game")) {
      std::string location = start;
      bag.GetString("current_location", location);
      if (!FindLocation(location)) {
        pfWriteDbg("%s: current_location '%s' is no known location, going to '%s'\n",
                   section.c_str(), location.c_str(), start.c_str());
        location = start;
      }
      lastLocationId = location;
      int32_t state = kStateNone;
      bag.GetInt("current_state", state);
      if (!IsValidStateId(state) && state != kStateNone) {
        pfWriteDbg("%s: current_state %d not in 0..34, resuming no state\n", section.c_str(),
                   int(state));
        state = kStateNone;
      }
      stateToResume = state;
      bool diaryNotifier = false, panelCanHide = true, allowInput = true, shown = false;
      bag.GetBool("diary_notifier", diaryNotifier);
      bag.GetBool("gui_panel_can_hide", panelCanHide);
      bag.GetBool("allow_input", allowInput);
      // A lock of input had a cause that ran then (a solved picture holding, a flight, a
      // sequence of a script): none of them is saved, so none would ever end a lock read
      // back. The room is entered answering; its own entry locks again what it locks.
      if (!allowInput)
        pfWriteDbg("%s: allow_input off, saved without its cause: the room answers\n",
                   section.c_str());
      bag.GetBool("notify_msg_shown", shown);
      notifyPopupPending = shown;
      bag.GetBool("auto_resume_input", autoResumeInput);
      bag.GetBool("gui_visibility", guiVisibility);
      float hintTime = hint ? hint->rechargeTime : 0.0f;
      bag.GetFloat("hint_time", hintTime);
      const bool hintSwitchedOff = IsExpertMode() && !(IsCustomMode() && customMode.hint);
      if (hint && !hintSwitchedOff) hint->SetRechargeElapsed(hintTime);
      for (iControllerPart* part : ControllerParts()) part->LoadKeys(bag);
      if (cObject* notifier = guiRoot ? guiRoot->FindChild("diary_notifier", true) : nullptr)
        notifier->SetVisible(diaryNotifier, 0, false);
      std::string item, text;
      bool showName = false;
      bag.GetString("notify_msg_item", item);
      bag.GetString("notify_msg_text", text);
      bag.GetBool("notify_msg_show_name", showName);
      cGraphics* itemGraphics = item.empty() ? nullptr : inventory.FindItemGraphics(item);
      if (!text.empty() && itemGraphics && notifyMessages) {
        cGraphics* icon = inventory.GetVideoIcon(itemGraphics);
        if (!icon) icon = inventory.GetDisplayGraphics(itemGraphics);
        if (icon) icon->SetVisible(true, 0);
        notifyMessages->ClearQueue();
        notifyMessages->Show(icon, text, showName, 0);
        notifyPopupPending = true;
      }
      SetFlag("$gui_panel_can_hide", panelCanHide);
      SendCheckState(*this);
    }
    // Every state's section.
    LoadStates();
    ForgetHostWithoutMinigame();
  }
  if (guiRoot) guiRoot->SetVisible(guiVisibility, 0, false);
  // The saved location (or the start) is entered.
  GotoLocation(lastLocationId, kDefaultLocationTransitionTime, kDefaultLocationTransitionTime,
               0);
  // The tutorial and the music come back last, over the entered location.
  if (saved) {
    cPropertyBag musicBag;
    // The global load read the section already: its entries are replaced, not repeated.
    gTutorial.Clear();
    ApplySection("game_tutorial", "tutorial", LoadTutorial);
    if (ReadSection(SaveSectionName("music_manager", bonus), musicBag, "music") &&
        gApplication->musicPlayer)
      gApplication->musicPlayer->Load(musicBag);
  }
}

void cGameController::ForgetHostWithoutMinigame() {
  // The custom mini-games' host runs the mini-game its section names; one whose section could
  // not be read (it started afresh, told) runs none and would draw nothing. A room plays in
  // the host only while the host runs one of the room's own custom puzzles: entered in the
  // host running another room's, that puzzle would show, skip and be solved here. A room
  // left in its puzzle before another room's was opened is saved so, and the host's section
  // and a room's may come from different copies (the file's, the backup's): what the host
  // loaded decides. The rooms saved in it, and the state to resume, give way to the rooms'
  // own; the rest of each room loads as saved.
  cGameState* host = GetGameState(kStateCustomMinigame);
  const std::string current =
      host && host->ActiveInstance() ? NeighbourServices().CurrentCustomMinigame() : std::string();
  const std::string runs = current.empty() ? std::string("none") : "'" + current + "'";
  // Whether the host, running current, plays the room: a room configured as the host whose
  // file creates no puzzle takes whatever it runs.
  const auto playsRoom = [&](const std::string& id, int32_t configured) {
    if (current.empty()) return false;
    const std::vector<std::string>& puzzles = CustomPuzzlesOf(id);
    if (puzzles.empty()) return configured == kStateCustomMinigame;
    return std::find(puzzles.begin(), puzzles.end(), current) != puzzles.end();
  };
  if (stateToResume == kStateCustomMinigame) {
    const cLocationInfo* room = FindLocation(lastLocationId);
    if (!room || !playsRoom(lastLocationId, room->configuredGameState)) {
      pfWriteDbg("current_state: the custom mini-games' host runs %s, no puzzle of '%s': the "
                 "room's own state plays\n", runs.c_str(), lastLocationId.c_str());
      stateToResume = kStateNone;
    }
  }
  for (auto& [id, info] : locations) {
    if (info.gameState != kStateCustomMinigame ||
        info.configuredGameState == kStateCustomMinigame || playsRoom(id, info.configuredGameState))
      continue;
    pfWriteDbg("%s: game_state: the custom mini-games' host runs %s, no puzzle of the room: "
               "using the configured state %d\n",
               id.c_str(), runs.c_str(), int(info.configuredGameState));
    info.gameState = info.configuredGameState;
  }
}

void cGameController::LoadStates() {
  saveInProgress = true;
  for (int id = 0; id < kGameStateCount; ++id) {
    cGameState* state = GetGameState(id);
    if (!state || id == kStateMainMenu) continue;
    // The cut-scene's section only matters when the player stood in the cut-scene.
    if (id == kStateCutscene && stateToResume != kStateCutscene) continue;
    ApplySection(SaveSectionName(state->GetName(), bonusChapterActive), SavedPartOf(id),
                 [state](cPropertyBag& bag) { state->LoadState(bag); });
  }
  saveInProgress = false;
}

void cGameController::LoadLocationFromSave(const std::string& id, cLocationInfo& info,
                                          bool restore) {
  if (!info.root) LoadLocationTree(info, id);
  // A location saved as stored gets its objects back.
  cPropertyBag bag;
  bool stored = false;
  if (!restore || !ReadSection(id, bag, "locations") || !bag.GetBool("stored", stored) ||
      !stored)
    return;
  bool started = false, loaded = false;
  int32_t state = info.gameState;
  bag.GetBool("started", started);
  bag.GetBool("loaded", loaded);
  bag.GetInt("game_state", state);
  if (!IsValidStateId(state)) {
    pfWriteDbg("%s: game_state %d not in 0..34, using the configured state %d\n", id.c_str(),
               int(state), int(info.configuredGameState));
    state = info.configuredGameState;
  }
  info.started = started;
  info.gameState = state;
  info.restored = true;
  if (info.root && info.root->IsSavingEnabled()) info.root->LoadState(&bag, std::string());
  if (loaded && started) SetLocationLockedOnMap(id, true);
}

float cGameController::PreloadLocations(bool restore, bool all) {
  const size_t count = locations.size();
  size_t position = 0;
  for (auto it = locations.begin(); it != locations.end(); ++it, ++position) {
    const std::string& id = it->first;
    cLocationInfo& info = it->second;
    // A tree already loaded is kept unless all are asked for.
    if (info.root && !all) continue;
    LoadLocationFromSave(id, info, restore);
    // The atlas is packed again from the new trees' pictures.
    if (gApplication->textureAtlas) gApplication->textureAtlas->Clear();
    // One location per call unless all are asked for: the answer is the progress, 0 to 1.
    if (!all) return count ? float(position + 1) / float(count) : 1.0f;
  }
  return 1.0f;
}

void cGameController::NewGame(bool keepSave) {
  // Only from the main menu, or before any state runs.
  const int current = GetCurrentStateId();
  if (current != kStateMainMenu && current != kStateNone) return;
  // A new play-through: the replays, if any, are over first.
  EndReplays();
  bonusChapterActive = false;
  lastLocationId = startLocation;
  previousLocationId.clear();
  oldRootSnapshot = nullptr;
  stateToResume = kStateNone;
  inputAllowedAfterSwitch = true;
  visitedHistory.clear();
  selectedItem = nullptr;
  SetCursorObject(nullptr, 0, false, nullptr, false);
  ResetCustomModeSettings(customMode);
  // A tree still on screen or running a script is deleted once it is safe.
  for (auto& [id, info] : locations) {
    if (info.gameState == kStateMainMenu || !info.restored) continue;
    info.gameState = info.configuredGameState;
    info.started = info.secondMark = info.touched = info.restored = false;
    info.names.clear();
    DiscardLocationTree(id);
  }
  // Messages, popups and flights of the old game end.
  if (notifyMessages) notifyMessages->Hide(true);
  notifyPopupPending = false;
  for (stItemFlight& flight : itemFlights)
    if (flight.animator) spareAnimators.push_back(std::move(flight.animator));
  itemFlights.clear();
  if (cObject* notifier = guiRoot ? guiRoot->FindChild("diary_notifier", true) : nullptr)
    if (notifier->IsVisible()) notifier->SetVisible(false, 0, false);
  // Map, flags, variables, goals and tutorial start over.
  ResetMap();
  ResetFlags();
  ResetIntVars();
  ReloadSpecialHoPanel();
  if (hint) hint->Refill();
  for (iControllerPart* part : ControllerParts()) part->NewGame();
  inventory.Clear();
  gTutorial.Clear();
  // The GUI's panel may hide again, and every object re-checks its state.
  SetFlag("$gui_panel_can_hide", true);
  SendCheckState(*this);
  // Every state starts over.
  for (int id = 0; id < kGameStateCount; ++id) {
    if (cGameState* state = GetGameState(id)) {
      state->Reset();
      state->LoadConfig();
    }
  }
  // Every location's tree anew; the current one is kept.
  cLocationInfo* before = currentLocation;
  PreloadLocations(keepSave, true);
  currentLocation = before;
  // Without a kept save, the saved sections of the locations go too.
  if (!keepSave) {
    for (const auto& [id, info] : locations) {
      if (info.gameState == kStateMainMenu) continue;
      cPropertyBag bag;
      bag.SetBool("stored", false);
      PlayerProfiles().SavePropertyBag(id, &bag);
    }
    if (RO50::TPrefsDB* db = PlayerProfiles().GetDB()) {
      db->SetInt("save", 0, RO50::TPrefsDB::kCurrent, false);
      db->SetInt("save_ce", 0, RO50::TPrefsDB::kCurrent, false);
    }
    // The backup's parts belong to the play-through before this one.
    PlayerProfiles().StartPlayThrough();
    PlayerProfiles().Save();
  }
}

void cGameController::ReloadLocation(const std::string& id) {
  // A location without a record is added from the locations file; one without a tree is
  // built from its definition when entered.
  cLocationInfo* info = FindLocation(id);
  if (!info) {
    AddLocationFromDefaultFile(id);
    return;
  }
  // In the replays the room is theirs from now on; its play-through record goes aside.
  const bool takenForReplay = TakeRoomForReplay(id);
  if (!info->root && !takenForReplay) return;
  // The state the player came from is reset after the reload.
  cGameState* remembered = nullptr;
  if (currentLocation && !gApplication->stateHistory.empty())
    remembered = gApplication->stateHistory.back();
  // A special panel named after the location is built again from the GUI file.
  const std::string panelName = id + "_panel";
  cObject* old = specialHoPanel ? specialHoPanel->FindChild(panelName, true) : nullptr;
  if (old) {
    cObject* parent = old->GetParent();
    if (parent) parent->RemoveChild(old);
    delete old;
    if (parent) {
      std::string file;
      XmlGetString(XmlFindPath(gameSettings, "root/game_controller"), "gui", file);
      stXmlDocument doc;
      if (gameSettings.loaded && !file.empty() && XmlLoadDocument(doc, file)) {
        // The panel of that name, among the GUI's top-level objects or the special panel's.
        TiXmlNode* top = XmlFindPath(doc, "root/object");
        TiXmlNode* element = FindNamedObjectElement(top, panelName);
        if (!element)
          element = FindNamedObjectElement(
              FindNamedObjectElement(top, specialHoPanel->GetName()), panelName);
        if (element) {
          cObject* rebuilt = CreateObjectByType(XmlGetStringOr(element, "type", "simple"));
          rebuilt->LoadFromXml(&doc, element);
          rebuilt->LoadResources();
          parent->AddChild(rebuilt);
        }
      }
      XmlReleaseDocument(doc);
    }
  }
  // The tree is deleted once nothing runs in it and the player has left it.
  info->started = info->secondMark = false;
  info->gameState = info->configuredGameState;
  info->names.clear();
  DiscardLocationTree(id);
  if (remembered) {
    remembered->Reset();
    remembered->LoadConfig();
  }
}

void cGameController::LoadMapLocks(const cPropertyBag& bag) {
  for (auto& [id, info] : locations) {
    bool locked = false;
    if (!bag.GetBool(id, locked)) continue;
    info.lockedOnMap = locked;
    if (locked) SetLocationLockedOnMap(id, false);
  }
}

void cGameController::ResetMap() {
  for (const char* name : {"map", "map_btn"})
    if (cObject* object = guiRoot ? guiRoot->FindChild(name, true) : nullptr)
      SendMessage(object, "$reset_map", true);
}

void cGameController::AddLocationFromDefaultFile(const std::string& id) {
  stXmlDocument doc;
  TiXmlNode* root = XmlLoadDocument(doc, "locations.xml") ? XmlFindPath(doc, "root") : nullptr;
  XmlForEachChild(root, "location", [&](TiXmlNode* element) {
    if (XmlGetStringOr(element, "id", std::string()) != id) return true;
    const std::string source = XmlGetStringOr(element, "source", std::string());
    if (!source.empty() && !locations.count(id)) AddLocationRecord(id, element, source);
    return false;
  });
  XmlReleaseDocument(doc);
}
