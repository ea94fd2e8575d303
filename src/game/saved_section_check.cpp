// The layout of every section a play-through saves, as the profiles judge each player's copy
// by it (cProfiles::SetSectionLayouts): the controller's own sections here, the states', the
// parts' and the aids' from their writers' own descriptions. A value no play can give (a bool
// of 2, a state a room cannot be in, a saved location that names no location, a count below
// zero) is damage, as a section that does not parse is, and the backup's copy is asked for.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/application.h"
#include "app/game_state.h"
#include "app/game_state_id.h"
#include "app/property_bag.h"
#include "app/saved_layout.h"
#include "app/state_registry.h"
#include "game/controller_parts.h"
#include "game/game_controller.h"
#include "game/game_save.h"
#include "game/room_custom_puzzles.h"
#include "game/tutorial.h"
#include "media/music_player.h"
#include "platform/framework/debug.h"
#include "scene/object.h"
#include "scene/object_file_pictures.h"
#include "xml/xml_helpers.h"

namespace {

using enUnknown = cSavedLayout::enUnknown;

bool HasPrefix(const std::string& s, const char* prefix) {
  return s.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// The section of a chapter: the name itself, or the bonus chapter's copy ("_ce"). bonus tells
// which.
bool IsChapterSection(const std::string& section, const char* name, bool& bonus) {
  bonus = section == std::string(name) + "_ce";
  return bonus || section == name;
}

// Flags and variables: any name but the game's own ("$") and, for flags, the items' ("inv_"),
// which are never saved.
std::string NamesNeverSaved(const cPropertyBag& bag, bool flags) {
  for (int i = 0; i < bag.GetCount(); ++i) {
    const std::string key = bag.GetKey(unsigned(i));
    if (key[0] == '$' || (flags && HasPrefix(key, "inv_")))
      return "'" + key + "' is a name the game never saves";
  }
  return {};
}


// A state that runs over another and gives the screen back to it: the awards, the
// collections and the shop (drawn over the state they were opened from), and the cut-scene
// (back to the state it came from). A room is never played in one of them: entered in it,
// nothing would play the room.
bool RunsOverAnother(int32_t id) {
  return id == kStateAchievements || id == kStateCollections || id == kStateShop ||
         id == kStateCutscene;
}

// Whether the record's custom mini-game host (of the chapter) has a mini-game to run: one it
// names as its current. Without one, the host draws nothing.
bool HostRunsOne(const tSavedRecord& record, bool bonus) {
  cPropertyBag host;
  std::string current;
  return record && record(SaveSectionName(GetGameStateName(kStateCustomMinigame), bonus), host) &&
         host.GetString("custom_current", current) && !current.empty();
}

// The fault of a saved state id of the custom host in a record whose host runs none. (That it
// runs a puzzle of the room is the load's to see, ForgetHostWithoutMinigame: a room left in
// its puzzle before another room's puzzle was opened is saved so, and only its state gives
// way.)
std::string HostFault(const cPropertyBag& bag, const char* key, const tSavedRecord& record,
                      bool bonus) {
  int32_t state = kStateNone;
  if (!bag.GetInt(key, state) || state != kStateCustomMinigame || HostRunsOne(record, bonus))
    return {};
  return std::string("'") + key + "' holds the custom mini-games' host, which runs none here";
}

// Each element of that name under node with its `from` and `to`; one that names nothing is
// passed over with a debug line.
void ForEachFromTo(TiXmlNode* node, const char* element,
                   const std::function<void(const std::string&, const std::string&)>& take) {
  XmlForEachChild(node, element, [&](TiXmlNode* e) {
    const std::string from = XmlGetStringOr(e, "from", std::string());
    const std::string to = XmlGetStringOr(e, "to", std::string());
    if (from.empty() || to.empty())
      pfWriteDbg("saved_names: a <%s> of from '%s' to '%s' names nothing, ignored\n", element,
                 from.c_str(), to.c_str());
    else
      take(from, to);
    return true;
  });
}

}  // namespace

std::vector<int32_t> cGameController::RoomStates(const std::string& room,
                                                 int32_t configured) const {
  // A room is saved in the state that played it when the player left (see
  // UpdateLocationSwitch): its own; play, which a mini-game or scene that ended itself hands
  // the room back to; a state that plays a room without being another room's own (a
  // mini-game or scene a script starts in a room of play); or the custom mini-games' host
  // where the room holds a custom puzzle (its scripts create one): in any other room the
  // host would run another room's puzzle. Which puzzle the host runs is the load's to see
  // (ForgetHostWithoutMinigame). Another room's own state would run that room's puzzle here;
  // a screen of its own or an overlay plays no room at all. Play may also resume in the
  // cut-scene, the last of the list: its own section holds what it plays, and it gives the
  // room back to the state it came from.
  std::vector<int32_t> owned;
  const auto own = [&](const std::string& id, int32_t state) {
    if (id != room && state != kStatePlay) owned.push_back(state);
  };
  for (const auto& [id, info] : locations) own(id, info.configuredGameState);
  for (const auto& [id, state] : chapterRooms) own(id, state);
  const bool holdsPuzzle = !CustomPuzzlesOf(room).empty();
  std::vector<int32_t> states{configured};
  for (int32_t id = 0; id < kGameStateCount; ++id)
    if (id != configured && !IsScreenStateId(id) && !RunsOverAnother(id) &&
        (id != kStateCustomMinigame || holdsPuzzle) &&
        std::find(owned.begin(), owned.end(), id) == owned.end())
      states.push_back(id);
  states.push_back(kStateCutscene);
  return states;
}

const std::vector<std::string>& cGameController::CustomPuzzlesOf(const std::string& room) const {
  if (const auto known = customPuzzles.find(room); known != customPuzzles.end())
    return known->second;
  // The room's file in the main chapter and in the bonus chapter's, when each has it: a
  // save of either chapter may name the room.
  std::vector<std::string> puzzles;
  const auto add = [&puzzles](const std::string& source, const std::string& folder) {
    for (std::string& name : RoomCustomPuzzles(source, folder))
      if (std::find(puzzles.begin(), puzzles.end(), name) == puzzles.end())
        puzzles.push_back(std::move(name));
  };
  if (const auto it = locations.find(room); it != locations.end())
    add(it->second.source, it->second.folder);
  if (const auto it = chapterRoomFiles.find(room); it != chapterRoomFiles.end())
    add(it->second, ContentFolderOf(it->second));
  return customPuzzles.emplace(room, std::move(puzzles)).first->second;
}

std::vector<std::string> cGameController::ResumeFault(const cPropertyBag& bag, bool bonus,
                                                      const tSavedRecord& record) const {
  // Where Play resumes is no progress of its own: a place or a state the game cannot resume
  // costs only itself, and the rest of the section (the hint's charge, the skip and the
  // guide's page, ...) loads. Without its state the place plays in its own; without a place,
  // Play goes to the chapter's start.
  std::string location = bonus ? ceStartLocation : startLocation;
  bag.GetString("current_location", location);
  int32_t configured = kStateNone;
  const bool known = chapterRooms.count(location) > 0 || locations.count(location) > 0;
  if (const auto it = chapterRooms.find(location); bonus && it != chapterRooms.end())
    configured = it->second;
  else if (const auto room = locations.find(location); room != locations.end())
    configured = room->second.configuredGameState;
  int32_t state = kStateNone;
  const bool hasState = bag.GetInt("current_state", state) && state != kStateNone;
  // A screen of its own is never what a save resumes: Play goes where the player played. A
  // state saved for a place Play does not go to (one the game does not have is the layout's
  // to leave out) plays nothing.
  std::vector<std::string> leftOut;
  if (IsScreenStateId(configured)) {
    pfWriteDbg("saved section: 'current_location' names '%s', a screen of its own\n",
               location.c_str());
    leftOut.push_back("current_location");
  }
  if (!hasState) return leftOut;
  if (!leftOut.empty() || !known) {
    leftOut.push_back("current_state");
    return leftOut;
  }
  const std::vector<int32_t> states = RoomStates(location, configured);
  const bool fits = std::find(states.begin(), states.end(), state) != states.end();
  const std::string hostFault = fits ? HostFault(bag, "current_state", record, bonus) : "";
  if (!fits || !hostFault.empty()) {
    pfWriteDbg("saved section: 'current_state' holds %d, a state '%s' cannot be in%s\n",
               int(state), location.c_str(), hostFault.empty() ? "" : " (the host runs none)");
    leftOut.push_back("current_state");
  }
  return leftOut;
}

bool cGameController::DescribeSavedSection(const std::string& section,
                                           const tSavedRecord& record,
                                           cSavedLayout& layout) const {
  layout.SetHistory(&savedNames);
  bool bonus = false;
  // The rooms of a chapter by id, with their configured states.
  const auto room = [&](const std::string& id, bool ofBonus, int32_t& configured) {
    if (const auto it = chapterRooms.find(id); ofBonus && it != chapterRooms.end()) {
      configured = it->second;
      return true;
    }
    const auto it = locations.find(id);
    if (it == locations.end() || it->second.bonusChapter != ofBonus) return false;
    configured = it->second.configuredGameState;
    return true;
  };
  if (section == "game_flags" || section == "game_int_vars") {
    const bool flags = section == "game_flags";
    // A variable holds whatever its scripts computed (a count taken down below zero is -1):
    // none picks a state or indexes the content, so no value is one play cannot give.
    if (flags)
      layout.Bool("*").Renamed();
    else
      layout.Int("*", INT32_MIN, INT32_MAX).Renamed();
    layout.Rule([flags](const cPropertyBag& bag) { return NamesNeverSaved(bag, flags); });
    return true;
  }
  if (IsChapterSection(section, "game_controller", bonus)) {
    ControllerSectionKeys(nullptr, &layout);
    layout.CostsOnlyItself("current_location").CostsOnlyItself("current_state");
    layout.LeftOutRule([this, bonus, record](const cPropertyBag& saved) {
      return ResumeFault(saved, bonus, record);
    });
    return true;
  }
  if (IsChapterSection(section, "game_inventory", bonus)) {
    inventory.DescribeSavedState(layout);
    return true;
  }
  if (IsChapterSection(section, "inventory_objects", bonus) || section == "special_ho_panel") {
    // The item maker's tree (and its shown flag), the special panel's tree (and whether its
    // resources are loaded): the kinds' own fields are theirs to check.
    layout.Bool("loaded").Bool("visible").Unknown(enUnknown::kOpen);
    cObject::DescribeSavedFields(layout);
    return true;
  }
  if (section == "game_tutorial") {
    gTutorial.DescribeSavedState(layout);
    return true;
  }
  if (IsChapterSection(section, "map_data", bonus)) {
    // A lock of a room the content no longer has is left out.
    for (const auto& [id, info] : locations)
      if (info.bonusChapter == bonus) layout.Bool(id);
    for (const auto& [id, state] : chapterRooms)
      if (bonus) layout.Bool(id);
    layout.Unknown(enUnknown::kLeftOut);
    return true;
  }
  if (IsChapterSection(section, "music_manager", bonus)) {
    cMusicPlayer::DescribeSavedState(layout);
    return true;
  }
  // The states' own sections: by their fixed names (in the bonus chapter with "_ce"), the
  // awards, collections and shop by theirs. A room named like a state that saves keeps its
  // objects out of the save (the content's check sees to it): the section is the state's.
  const auto stateNamed = [&](bool saving) -> const cGameState* {
    for (int id = 0; id < kGameStateCount; ++id) {
      const cGameState* state = GetGameState(id);
      if (state && state->IsSavingEnabled() == saving &&
          IsChapterSection(section, GetGameStateName(id), bonus))
        return state;
    }
    return nullptr;
  };
  int32_t configured = kStateNone;
  if (const cGameState* state = stateNamed(true)) {
    state->DescribeSavedState(layout);
    // A new game marks every room's section as not stored, this one's too.
    if (room(section, false, configured) || room(section, true, configured))
      layout.Bool("stored");
    return true;
  }
  const bool ofBonus = room(section, true, configured);
  if (ofBonus || room(section, false, configured)) {
    // The states the room is played in: the cut-scene is the controller's to resume, never a
    // room's to be entered in.
    std::vector<int32_t> played = RoomStates(section, configured);
    std::erase(played, int32_t(kStateCutscene));
    layout.Bool("loaded")
        .Bool("started")
        .Bool("stored")
        .IntOf("game_state", std::move(played))
        .Unknown(enUnknown::kOpen)
        .ObjectPaths();
    layout.Rule([ofBonus, record](const cPropertyBag& saved) {
      return HostFault(saved, "game_state", record, ofBonus);
    });
    cObject::DescribeSavedFields(layout);
    return true;
  }
  if (const cGameState* state = stateNamed(false)) {
    state->DescribeSavedState(layout);
    return true;
  }
  for (const stStateSection& own : kStateSections)
    if (const cGameState* state = section == own.section ? GetGameState(own.state) : nullptr) {
      state->DescribeSavedState(layout);
      return true;
    }
  for (iControllerPart* part : ControllerParts())
    if (part->DescribeSection(section, layout)) return true;
  // A section a state keeps beside its own (a custom mini-game's).
  for (int id = 0; id < kGameStateCount; ++id)
    if (const cGameState* state = GetGameState(id))
      if (state->DescribeOwnedSection(section, record, layout)) return true;
  return false;
}

void cGameController::ReadSavedNames() {
  // What the content renamed, dropped or split since a release saved its names: <renamed
  // from to>, <dropped name>, <carried from to>.
  savedNames = stSavedNames();
  TiXmlNode* node = gameSettings.loaded ? XmlFindPath(gameSettings, "root/saved_names") : nullptr;
  int revision = 0;
  if (node && XmlGetInt(node, "revision", revision)) savedNames.revision = std::max(revision, 0);
  ForEachFromTo(node, "renamed", [this](const std::string& from, const std::string& to) {
    savedNames.renamed[from] = to;
  });
  XmlForEachChild(node, "dropped", [this](TiXmlNode* e) {
    const std::string name = XmlGetStringOr(e, "name", std::string());
    if (!name.empty()) savedNames.dropped.insert(name);
    return true;
  });
  // A target the content lowered: a section of an earlier revision than the one that lowered
  // it may count up to the target it had before.
  XmlForEachChild(node, "lowered", [this](TiXmlNode* e) {
    const std::string name = XmlGetStringOr(e, "name", std::string());
    int target = 0, revision = 0;
    if (name.empty() || !XmlGetInt(e, "target", target) || !XmlGetInt(e, "revision", revision) ||
        target < 0 || revision <= 0)
      pfWriteDbg("saved_names: a <lowered> of name '%s' gives no target and revision, ignored\n",
                 name.c_str());
    else
      savedNames.lowered[name].emplace_back(revision, target);
    return true;
  });
  // A count the content split: what it holds beyond its target goes to the things named, in
  // the order given.
  ForEachFromTo(node, "carried", [this](const std::string& from, const std::string& to) {
    savedNames.carried[from].push_back(to);
  });
  // The bonus chapter's rooms, read before the chapter is played: its sections are judged at
  // every start.
  chapterRooms.clear();
  chapterRoomFiles.clear();
  customPuzzles.clear();
  stXmlDocument doc;
  TiXmlNode* root = !locationsCeFile.empty() && XmlLoadDocument(doc, locationsCeFile)
                        ? XmlFindPath(doc, "root")
                        : nullptr;
  XmlForEachChild(root, "location", [this](TiXmlNode* e) {
    const std::string id = XmlGetStringOr(e, "id", std::string());
    const std::string stateName = XmlGetStringOr(e, "game_state", std::string());
    const cGameState* state = stateName.empty() ? nullptr : FindStateByName(stateName);
    if (id.empty()) return true;
    chapterRooms.emplace(id, state ? state->GetStateId() : kStateNone);
    const std::string source = XmlGetStringOr(e, "source", std::string());
    if (!source.empty()) chapterRoomFiles.emplace(id, source);
    return true;
  });
  XmlReleaseDocument(doc);
}
