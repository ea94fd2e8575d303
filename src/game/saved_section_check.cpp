// The check of a saved section's values before any of it is applied: a value no play can give
// (a bool of 2, a state id out of range, a saved location that names no location, a count
// below zero) is damage, as a section that does not parse is. The profiles judge every
// player's sections with it when the file is read, and each section again before its reader
// applies it, so that a wrong value is taken from the backup rather than believed.
#include <cmath>
#include <cstring>
#include <string>

#include "app/game_state.h"
#include "app/game_state_id.h"
#include "app/property_bag.h"
#include "app/state_registry.h"
#include "game/controller_parts.h"
#include "game/game_controller.h"
#include "game/game_save.h"
#include "platform/framework/debug.h"

namespace {

bool HasPrefix(const std::string& s, const char* prefix) {
  return s.compare(0, std::strlen(prefix), prefix) == 0;
}

bool IsChapterSection(const std::string& section, const char* name) {
  return section == name || section == std::string(name) + "_ce";
}

// One value of a known kind: present values must read as that kind and lie in range.
enum class enKind { kBool, kInt, kCount, kFloat, kTime, kUnit, kString };

bool ValueFits(const cPropertyBag& bag, const std::string& key, enKind kind) {
  switch (kind) {
    case enKind::kBool: {
      bool b = false;
      return bag.GetBool(key, b);
    }
    case enKind::kInt:
    case enKind::kCount: {
      int32_t i = 0;
      return bag.GetInt(key, i) && (kind == enKind::kInt || i >= 0);
    }
    case enKind::kFloat:
    case enKind::kTime:
    case enKind::kUnit: {
      float f = 0;
      if (!bag.GetFloat(key, f) || !std::isfinite(f)) return false;
      if (kind == enKind::kTime) return f >= 0;
      if (kind == enKind::kUnit) return f >= 0 && f <= 1;
      return true;
    }
    case enKind::kString: {
      const uint8_t* raw = nullptr;
      int32_t size = 0;
      // A text as the bag stores it: zero-ended, and no longer than the bag keeps.
      return bag.GetRaw(key, raw, size) && size <= cPropertyBag::kMaxString &&
             raw[size - 1] == 0;
    }
  }
  return false;
}

// The kind of an object's saved field, by the field's name (the part after the last dot);
// fields of other names belong to the kinds' own readers, which check their own.
bool ObjectFieldKind(const std::string& field, enKind& kind) {
  static const struct {
    const char* field;
    enKind kind;
  } kFields[] = {
      {"visible", enKind::kBool},        {"enabled", enKind::kBool},
      {"pickable", enKind::kBool},       {"picked", enKind::kBool},
      {"tool", enKind::kBool},           {"gears_sound", enKind::kBool},
      {"has_controller", enKind::kBool}, {"controller_loop", enKind::kBool},
      {"controller_paused", enKind::kBool}, {"controller_append", enKind::kBool},
      {"unloaded", enKind::kBool},       {"opacity", enKind::kUnit},
      {"position_x", enKind::kFloat},    {"position_y", enKind::kFloat},
      {"pivot_x", enKind::kFloat},       {"pivot_y", enKind::kFloat},
      {"scale_x", enKind::kFloat},       {"scale_y", enKind::kFloat},
      {"rotation", enKind::kFloat},      {"fade_max_time", enKind::kTime},
      {"fade_curr_time", enKind::kTime}, {"sounds_cnt", enKind::kCount},
      {"cursor", enKind::kString},
  };
  for (const auto& f : kFields)
    if (field == f.field) {
      kind = f.kind;
      return true;
    }
  return false;
}

// The saved fields of an object tree (a location's root, a panel) that every object has.
bool ObjectTreeFits(const cPropertyBag& bag, std::string& fault) {
  for (int i = 0; i < bag.GetCount(); ++i) {
    const std::string key = bag.GetKey(unsigned(i));
    const size_t dot = key.rfind('.');
    enKind kind;
    if (dot == std::string::npos || !ObjectFieldKind(key.substr(dot + 1), kind)) continue;
    if (!ValueFits(bag, key, kind)) {
      fault = "'" + key + "' is no value an object saves";
      return false;
    }
  }
  return true;
}

// Every key listed must fit its kind; keys not listed are damage when closed is set.
struct stKeyKind {
  const char* key;
  enKind kind;
};
template <size_t N>
bool KeysFit(const cPropertyBag& bag, const stKeyKind (&keys)[N], bool closed,
             std::string& fault) {
  for (const stKeyKind& k : keys) {
    const uint8_t* raw = nullptr;
    int32_t size = 0;
    if (bag.GetRaw(k.key, raw, size) && !ValueFits(bag, k.key, k.kind)) {
      fault = std::string("'") + k.key + "' is out of its range";
      return false;
    }
  }
  if (!closed) return true;
  for (int i = 0; i < bag.GetCount(); ++i) {
    const std::string key = bag.GetKey(unsigned(i));
    bool known = false;
    for (const stKeyKind& k : keys) known = known || key == k.key;
    if (!known) {
      fault = "'" + key + "' is no key this section has";
      return false;
    }
  }
  return true;
}

}  // namespace

bool cGameController::CheckSavedSection(const std::string& section,
                                        const cPropertyBag& bag) const {
  std::string fault;
  if (section == "game_flags" || section == "game_int_vars") {
    const bool flags = section == "game_flags";
    for (int i = 0; i < bag.GetCount() && fault.empty(); ++i) {
      const std::string key = bag.GetKey(unsigned(i));
      // The game's own "$" names and the items' "inv_" flags are never saved.
      if (key.empty() || key[0] == '$' || (flags && HasPrefix(key, "inv_")))
        fault = "'" + key + "' is a name the game never saves";
      else if (!ValueFits(bag, key, flags ? enKind::kBool : enKind::kInt))
        fault = "'" + key + "' is no value of its kind";
    }
  } else if (IsChapterSection(section, "game_controller")) {
    static const stKeyKind kKeys[] = {
        {"current_location", enKind::kString}, {"current_state", enKind::kInt},
        {"hint_time", enKind::kTime},          {"guide_page", enKind::kCount},
        {"gui_panel_can_hide", enKind::kBool}, {"allow_input", enKind::kBool},
        {"gui_visibility", enKind::kBool},     {"notify_msg_shown", enKind::kBool},
        {"auto_resume_input", enKind::kBool},  {"auto_unlock_full_time", enKind::kTime},
        {"auto_unlock_current_time", enKind::kTime}, {"diary_notifier", enKind::kBool},
        {"notify_msg_item", enKind::kString},  {"notify_msg_text", enKind::kString},
        {"notify_msg_show_name", enKind::kBool},
    };
    KeysFit(bag, kKeys, false, fault);
    for (const stCustomModeKey& k : kCustomModeKeys) {
      if (!fault.empty()) break;
      const uint8_t* raw = nullptr;
      int32_t size = 0;
      if (bag.GetRaw(k.key, raw, size) &&
          !ValueFits(bag, k.key, k.flag ? enKind::kBool : enKind::kTime))
        fault = std::string("'") + k.key + "' is out of its range";
    }
    int32_t state = kStateNone;
    if (fault.empty() && bag.GetInt("current_state", state) && state != kStateNone &&
        !IsValidStateId(state))
      fault = "current_state " + std::to_string(state) + " is no state";
    // The bonus chapter's locations are read only when it is played: its saved location is
    // checked then, by the load.
    std::string location;
    if (fault.empty() && section == "game_controller" &&
        bag.GetString("current_location", location) && !locations.count(location))
      fault = "current_location '" + location + "' names no location";
  } else if (IsChapterSection(section, "game_inventory")) {
    // Items by name with their held and used counts, and the parts collected of items made
    // of parts. An item the content no longer defines is skipped by the reader, not damage.
    for (int i = 0; i < bag.GetCount() && fault.empty(); ++i) {
      const std::string key = bag.GetKey(unsigned(i));
      if (!ValueFits(bag, key, HasPrefix(key, "sub") ? enKind::kBool : enKind::kInt))
        fault = "'" + key + "' is no count of items";
    }
  } else if (section == "game_tutorial") {
    static const stKeyKind kKeys[] = {{"curr_message", enKind::kBool},
                                      {"msg_cnt", enKind::kCount},
                                      {"location", enKind::kString}};
    KeysFit(bag, kKeys, false, fault);
  } else if (IsChapterSection(section, "map_data")) {
    for (int i = 0; i < bag.GetCount() && fault.empty(); ++i)
      if (!ValueFits(bag, bag.GetKey(unsigned(i)), enKind::kBool))
        fault = "'" + bag.GetKey(unsigned(i)) + "' is no lock";
  } else if (IsChapterSection(section, "music_manager")) {
    static const stKeyKind kKeys[] = {
        {"music_track_0", enKind::kString}, {"music_track_1", enKind::kString},
        {"music_track_2", enKind::kString}, {"music_track_3", enKind::kString},
        {"playlist", enKind::kString},      {"playlist_loop", enKind::kBool},
        {"playlist_paused", enKind::kBool},
    };
    KeysFit(bag, kKeys, true, fault);
  } else if (section == "special_ho_panel" || IsChapterSection(section, "inventory_objects")) {
    static const stKeyKind kKeys[] = {{"loaded", enKind::kBool}, {"visible", enKind::kBool}};
    if (KeysFit(bag, kKeys, false, fault)) ObjectTreeFits(bag, fault);
  } else if (locations.count(section)) {
    static const stKeyKind kKeys[] = {{"loaded", enKind::kBool},
                                      {"started", enKind::kBool},
                                      {"stored", enKind::kBool},
                                      {"game_state", enKind::kInt}};
    int32_t state = 0;
    if (KeysFit(bag, kKeys, false, fault) && bag.GetInt("game_state", state) &&
        !IsValidStateId(state))
      fault = "game_state " + std::to_string(state) + " is no state";
    if (fault.empty()) ObjectTreeFits(bag, fault);
  }
  // The parts and the states that keep sections of their own judge those by their readers' rules.
  for (iControllerPart* part : ControllerParts())
    if (fault.empty() && !part->CheckSection(section, bag)) fault = "its reader refuses it";
  for (const stStateSection& own : kStateSections) {
    const cGameState* state = fault.empty() && section == own.section ? GetGameState(own.state)
                                                                      : nullptr;
    if (state && !state->CheckSavedState(bag)) fault = "its reader refuses it";
  }
  if (fault.empty()) return true;
  RO50::pfWriteDbg("saved section '%s': %s\n", section.c_str(), fault.c_str());
  return false;
}
