// Saving a play-through: every part of the game writes into a bag of its own, which the
// current player's record keeps as a named section of the preferences file.
#include "game/game_save.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/application.h"
#include "app/game_state.h"
#include "app/profiles.h"
#include "app/property_bag.h"
#include "app/saved_layout.h"
#include "app/state_registry.h"
#include "game/controller_parts.h"
#include "media/music_player.h"
#include "platform/framework/debug.h"
#include "platform/framework/prefs_db.h"
#include "scene/graphics.h"
#include "scene/object.h"

const stCustomModeKey kCustomModeKeys[kCustomModeKeyCount] = {
    {"custom_mode_glitters_on", &stCustomModeSettings::glitters, nullptr},
    {"custom_mode_skip_on", &stCustomModeSettings::skip, nullptr},
    {"custom_mode_hint_on", &stCustomModeSettings::hint, nullptr},
    {"custom_mode_map_objectives_on", &stCustomModeSettings::mapObjectives, nullptr},
    {"custom_mode_plus_indicator_on", &stCustomModeSettings::plusIndicator, nullptr},
    {"custom_mode_tutorial_on", &stCustomModeSettings::tutorial, nullptr},
    {"custom_mode_hop_penalty_on", &stCustomModeSettings::hopPenalty, nullptr},
    {"custom_mode_context_cursors_on", &stCustomModeSettings::contextualCursors, nullptr},
    {"custom_mode_glitters_time", nullptr, &stCustomModeSettings::glintPeriod},
    {"custom_mode_skip_recharge_time", nullptr, &stCustomModeSettings::skipRecharge},
    {"custom_mode_hint_recharge_time", nullptr, &stCustomModeSettings::hintRecharge},
    {"custom_mode_hop_penalty_time", nullptr, &stCustomModeSettings::hopPenaltyTime},
};

const stStateSection kStateSections[kStateSectionCount] = {
    {"game_awards", kStateAchievements, "awards"},
    {"game_collections", kStateCollections, "collections"},
    {"game_shop", kStateShop, "shop"},
};

cProfiles& PlayerProfiles() { return gApplication->profiles; }

std::string SaveSectionName(const char* base, bool bonus) {
  return bonus ? std::string(base) + "_ce" : std::string(base);
}

namespace {

// A time in seconds: 0 or more.
constexpr float kNoLimit = 3.4e38f;

// The state ids a saved state may hold: every state, or none.
std::vector<int32_t> StateIdsOrNone() {
  std::vector<int32_t> ids;
  for (int id = 0; id <= kStateNone; ++id) ids.push_back(id);
  return ids;
}

// One list of keys, written into the bag and described in the layout, whichever is given. A
// value is asked only of a bag; one that gives no value (an empty optional) leaves its key out
// of this save, the layout still describes it.
struct stSectionKeys {
  cPropertyBag* bag;
  cSavedLayout* layout;
  template <class tValue>
  void Bool(const char* key, tValue&& value) {
    if (layout) layout->Bool(key);
    if (bag) Put(key, value(), &cPropertyBag::SetBool);
  }
  template <class tValue>
  void Time(const char* key, tValue&& value) {
    if (layout) layout->Float(key, 0, kNoLimit);
    if (bag) Put(key, value(), &cPropertyBag::SetFloat);
  }
  template <class tValue>
  void Text(const char* key, tValue&& value) {
    if (layout) layout->Text(key);
    if (bag) Put(key, value(), &cPropertyBag::SetString);
  }
  // A name of one of the content's things (known answers); one it lacks is damage.
  template <class tValue>
  void Name(const char* key, std::function<bool(const std::string&)> known, tValue&& value) {
    if (layout) layout->Name(key, std::move(known), cSavedLayout::enUnknown::kDamage);
    if (bag) Put(key, value(), &cPropertyBag::SetString);
  }
  // An int, one of ids.
  template <class tValue>
  void IntOf(const char* key, std::vector<int32_t> ids, tValue&& value) {
    if (layout) layout->IntOf(key, std::move(ids));
    if (bag) Put(key, value(), &cPropertyBag::SetInt);
  }

 private:
  template <class tGiven, class tSet>
  void Put(const char* key, const tGiven& given, tSet set) {
    if constexpr (requires { given.has_value(); }) {
      if (given) (bag->*set)(key, *given);
    } else {
      (bag->*set)(key, given);
    }
  }
};

// Fills a fresh bag and stores it under the section; a bag is never reused.
template <class tFill>
void StoreSection(const std::string& section, tFill&& fill) {
  cPropertyBag bag;
  fill(bag);
  PlayerProfiles().SavePropertyBag(section, &bag);
}

// A state whose section is its own (the awards, the collections, the shop).
void StoreStateSection(const stStateSection& own) {
  StoreSection(own.section, [&](cPropertyBag& bag) {
    if (cGameState* state = GetGameState(own.state)) state->SaveState(bag);
  });
}

}  // namespace

void cGameController::ControllerSectionKeys(cPropertyBag* bag, cSavedLayout* layout) const {
  stSectionKeys keys{bag, layout};
  // Where Play resumes: a switch under way saves its target, so that the load goes where the
  // player went; else the room shown, in the state that plays it (an overlay's is the state
  // it was opened from, which it gives the screen back to). With neither, nothing. A chapter
  // may lead into the other's rooms once they are loaded: a saved location names a room of
  // either. Whether the state fits the room is the section's rule (ResumeFault).
  const cObject* currentRoot = GetCurrentLocationRoot();
  const bool switching = pendingLocation != locations.end();
  keys.Name(
      "current_location",
      [this](const std::string& id) { return chapterRooms.count(id) > 0 || locations.count(id) > 0; },
      [&]() -> std::optional<std::string> {
        if (switching) return pendingLocation->first;
        if (currentRoot) return currentRoot->GetName();
        return std::nullopt;
      });
  keys.IntOf("current_state", StateIdsOrNone(), [&]() -> std::optional<int32_t> {
    if (switching) return pendingLocation->second.gameState;
    if (!currentRoot) return std::nullopt;
    const int32_t state = GetCurrentStateId();
    const auto& history = gApplication->stateHistory;
    const bool overlay =
        state == kStateAchievements || state == kStateCollections || state == kStateShop;
    if (overlay && !history.empty() && history.back()) return history.back()->GetStateId();
    return state;
  });
  // The hint's charge, the parts' keys (the guide's page) and the GUI's state.
  keys.Time("hint_time", [&] { return hint ? hint->rechargeElapsed : 0.0f; });
  for (iControllerPart* part : ControllerParts()) {
    if (bag) part->SaveKeys(*bag);
    if (layout) part->DescribeKeys(*layout);
  }
  keys.Bool("gui_panel_can_hide", [&] { return GetFlag("$gui_panel_can_hide"); });
  keys.Bool("allow_input", [&] { return inputStateScripted ? IsInputAllowed() : true; });
  keys.Bool("gui_visibility", [&] { return guiRoot && guiRoot->IsVisible(); });
  keys.Bool("notify_msg_shown", [&] { return notifyPopupPending; });
  keys.Bool("auto_resume_input", [&] { return autoResumeInput; });
  keys.Time("auto_unlock_full_time", [&] { return autoUnlockTime; });
  keys.Time("auto_unlock_current_time", [&] { return autoUnlockElapsed; });
  for (const stCustomModeKey& k : kCustomModeKeys) {
    if (k.flag)
      keys.Bool(k.key, [&] { return customMode.*k.flag; });
    else
      keys.Time(k.key, [&] { return customMode.*k.time; });
  }
  keys.Bool("diary_notifier", [&]() -> std::optional<bool> {
    const cObject* notifier = guiRoot ? guiRoot->FindChild("diary_notifier", true) : nullptr;
    if (!notifier) return std::nullopt;
    return notifier->IsVisible();
  });
  // The notice on screen, when there is one.
  const auto* item = notifyMessages ? notifyMessages->currentItem : nullptr;
  keys.Text("notify_msg_item", [&]() -> std::optional<std::string> {
    if (!item) return std::nullopt;
    return item->GetName();
  });
  keys.Text("notify_msg_text", [&]() -> std::optional<std::string> {
    if (!item) return std::nullopt;
    return notifyMessages->currentText;
  });
  keys.Bool("notify_msg_show_name", [&]() -> std::optional<bool> {
    if (!item) return std::nullopt;
    return notifyMessages->showName;
  });
}

void cGameController::SaveGame() {
  ++saveCount;
  // Nothing is saved as carried: what the pointer holds goes home first, before any section
  // (a state's too) is written.
  PutHeldBack(true);
  if (IsReplay()) {
    // The awards belong to the player, across play-throughs: a replay may earn one.
    for (const stStateSection& own : kStateSections)
      if (own.state == kStateAchievements) StoreStateSection(own);
    PlayerProfiles().Save();
    pfWriteTrace("save: a replay runs, the play-through stays as saved");
    return;
  }
  const bool bonus = bonusChapterActive;
  // While the flag is up the states answer with their section names (the custom host with
  // its own).
  saveInProgress = true;
  StoreSection(SaveSectionName("game_controller", bonus), [&](cPropertyBag& bag) {
    ControllerSectionKeys(&bag, nullptr);
    // A switch under way saves its target: the room left is saved as it was reset.
    if (cObject* currentRoot = GetCurrentLocationRoot();
        currentRoot && pendingLocation != locations.end())
      currentRoot->Reset();
  });
  SaveStates();
  SaveFlags();
  // The inventory, its carried objects and the item maker.
  StoreSection(SaveSectionName("game_inventory", bonus),
               [&](cPropertyBag& bag) { inventory.SaveState(bag); });
  StoreSection(SaveSectionName("inventory_objects", bonus),
               [&](cPropertyBag& bag) { inventory.SaveMakerState(bag); });
  // The parts' sections: the goals, the tasks board, one per diary, the video gallery.
  for (iControllerPart* part : ControllerParts()) part->Save(PlayerProfiles());
  for (const stStateSection& own : kStateSections) StoreStateSection(own);
  StoreSection("game_tutorial", [](cPropertyBag& bag) { gTutorial.SaveState(&bag); });
  // The special hidden-object panel lives outside every location.
  if (specialHoPanel) {
    StoreSection("special_ho_panel", [&](cPropertyBag& bag) {
      specialHoPanel->SaveState(&bag, std::string());
      bag.SetBool("loaded", specialHoPanel->IsLoaded());
    });
  }
  // The current location, then every other location a script reached into.
  if (currentLocation) SaveLocation(*currentLocation);
  for (auto& [id, info] : locations) {
    if (!info.touched || &info == currentLocation) continue;
    SaveLocation(info);
    info.touched = false;
  }
  // The map's locks and the music.
  StoreSection(SaveSectionName("map_data", bonus),
               [&](cPropertyBag& bag) { SaveMapLocks(bag); });
  StoreSection(SaveSectionName("music_manager", bonus), [](cPropertyBag& bag) {
    if (gApplication->musicPlayer) gApplication->musicPlayer->Save(bag);
  });
  // The profile is marked as holding a save of this chapter, and written.
  if (RO50::TPrefsDB* db = PlayerProfiles().GetDB())
    db->SetInt(bonus ? "save_ce" : "save", 1, RO50::TPrefsDB::kCurrent, false);
  PlayerProfiles().Save();
  saveInProgress = false;
}

void cGameController::SaveStates() {
  for (int id = 0; id < kGameStateCount; ++id) {
    cGameState* state = GetGameState(id);
    if (!state || !state->IsSavingEnabled() || !state->loaded) continue;
    StoreSection(SaveSectionName(state->GetName(), bonusChapterActive),
                 [&](cPropertyBag& bag) { state->SaveState(bag); });
  }
}

void cGameController::SaveLocation(cLocationInfo& info) {
  cObject* root = info.root.get();
  if (info.gameState == kStateMainMenu || !root || !root->IsSavingEnabled()) return;
  StoreSection(root->GetName(), [&](cPropertyBag& bag) {
    bag.SetBool("loaded", root->IsLoaded());
    bag.SetBool("started", info.started);
    bag.SetInt("game_state", info.gameState);
    bag.SetBool("stored", true);
    root->SaveState(&bag, std::string());
  });
}

void cGameController::SaveFlags() {
  // A replay's flags (the game's own or its scratch maps) are not the play-through's.
  if (IsReplay()) return;
  // The selected item's flag is true only while the item is selected; stored, it would
  // still answer OnUseItem tests after a load with nothing selected.
  const std::string selectedFlag = selectedItem ? selectedItem->GetName() : std::string();
  const tFlagMap& flags = GetFlags();
  if (!flags.empty()) {
    StoreSection("game_flags", [&](cPropertyBag& bag) {
      for (const auto& [name, value] : flags) {
        if (!value || name.empty() || name[0] == '$' || name.rfind("inv_", 0) == 0) continue;
        if (!selectedFlag.empty() && name == selectedFlag) continue;
        bag.SetBool(name, true);
      }
    });
  }
  const tIntVarMap& vars = GetIntVars();
  if (!vars.empty()) {
    StoreSection("game_int_vars", [&](cPropertyBag& bag) {
      for (const auto& [name, value] : vars)
        if (value != 0 && !name.empty() && name[0] != '$') bag.SetInt(name, value);
    });
  }
}

void cGameController::SaveMapLocks(cPropertyBag& bag) {
  for (const auto& [id, info] : locations) bag.SetBool(id, info.lockedOnMap);
}
