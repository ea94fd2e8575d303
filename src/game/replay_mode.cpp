// The replays, played apart from the play-through. A replay plays a finished puzzle or scene
// once more in the play-through's own rooms and states; so that nothing passes between the two,
// the play-through's record of each room the replays touch is kept aside on its first touch
// (the room then starts from its definition, as a new play-through meets it), a replay's rooms
// run on flags, variables and an inventory of their own, as a new play-through's start, and
// everything kept aside comes back when the replays end.
#include <algorithm>

#include "app/application.h"
#include "app/game_state.h"
#include "app/game_state_id.h"
#include "app/property_bag.h"
#include "app/state_registry.h"
#include "game/game_controller.h"
#include "game/inventory.h"
#include "media/texture_atlas.h"
#include "platform/framework/debug.h"

void cGameController::BeginReplays(int screenState, const std::string& screen) {
  if (!screen.empty()) {
    m_replay.screenState = screenState;
    m_replay.screen = screen;
  }
  if (m_replay.active) return;
  m_replay.active = true;
  m_replay.keptFlags = m_flags;
  m_replay.keptIntVars = m_intVars;
  pfWriteTrace("replays: begun on '%s'", screen.c_str());
}

bool cGameController::TakeRoomForReplay(const std::string& id) {
  if (!m_replay.active || m_replay.keptRooms.count(id)) return false;
  cLocationInfo* info = FindLocation(id);
  if (!info || IsScreenStateId(info->configuredGameState)) return false;
  // The definition's fields stay; what the play-through made of the room goes aside whole.
  cLocationInfo fresh;
  fresh.folder = info->folder;
  fresh.source = info->source;
  fresh.hotkey = info->hotkey;
  fresh.bonusChapter = info->bonusChapter;
  fresh.zoom = info->zoom;
  fresh.lockedOnMap = info->lockedOnMap;
  fresh.configuredGameState = info->configuredGameState;
  fresh.gameState = info->configuredGameState;
  m_replay.keptRooms.emplace(id, std::move(*info));
  *info = std::move(fresh);
  pfWriteTrace("replays: '%s' starts from its definition", id.c_str());
  return true;
}

namespace {
// The game's own "$" names of a map: they are of the moment, and pass both ways.
template <typename tMap>
tMap MomentNames(const tMap& map) {
  tMap moment;
  for (const auto& [name, value] : map)
    if (!name.empty() && name[0] == '$') moment[name] = value;
  return moment;
}
}  // namespace

void cGameController::EnterForReplay(const std::string& id, const cLocationInfo& next) {
  const bool own = !IsScreenStateId(next.configuredGameState);
  if (!m_replay.active || own == m_replay.ownMaps) return;
  m_replay.ownMaps = own;
  // What the pointer holds belongs to the inventory that goes.
  if (selectedItem) SelectInventoryItem(nullptr, false);
  if (own) {
    // The replay's start: no flag, variable or held item of the play-through's (a room's
    // "is it solved" reads false), the inventory shown for what the puzzle gives.
    m_flags = MomentNames(m_flags);
    m_intVars = MomentNames(m_intVars);
    m_replay.keptInventory = std::make_unique<cPropertyBag>();
    inventory.SaveState(*m_replay.keptInventory);
    inventory.Clear();
    m_replay.inventoryShown = inventory.panel && inventory.panel->IsVisible();
    if (inventory.panel && !m_replay.inventoryShown) inventory.panel->SetVisible(true, 0, false);
    pfWriteTrace("replays: '%s' runs on flags and an inventory of its own", id.c_str());
    return;
  }
  // A screen around the play reads the play-through's again; what the replay held goes.
  tFlagMap flags = m_replay.keptFlags;
  for (const auto& [name, value] : MomentNames(m_flags)) flags[name] = value;
  m_flags = std::move(flags);
  tIntVarMap vars = m_replay.keptIntVars;
  for (const auto& [name, value] : MomentNames(m_intVars)) vars[name] = value;
  m_intVars = std::move(vars);
  inventory.Clear();
  if (m_replay.keptInventory) inventory.LoadState(*m_replay.keptInventory);
  m_replay.keptInventory.reset();
  if (inventory.panel && !m_replay.inventoryShown) inventory.panel->SetVisible(false, 0, false);
  pfWriteTrace("replays: the play-through's flags and inventory are back");
}

void cGameController::ReturnFromReplay() {
  // The screen's state takes over and leads to the screen; the state left is not one to go
  // back to.
  gApplication->requestedStateId = enGameStateId(m_replay.screenState);
  if (gApplication->currentState)
    gApplication->noHistoryStateId = gApplication->currentState->GetStateId();
}

void cGameController::EndReplays() {
  if (!m_replay.active) return;
  // A replay's room left for no screen (a load, a quit): its own maps and inventory go first.
  if (m_replay.ownMaps) {
    if (selectedItem) SelectInventoryItem(nullptr, false);
    inventory.Clear();
    if (m_replay.keptInventory) inventory.LoadState(*m_replay.keptInventory);
    m_replay.keptInventory.reset();
    m_replay.ownMaps = false;
  }
  m_replay.active = false;
  for (auto& [id, kept] : m_replay.keptRooms) {
    cLocationInfo* info = FindLocation(id);
    if (!info) continue;
    // The replays end in the main menu (its entry, its Play, its new game): a room of theirs
    // shown then was entered into the menu's state by content, not by the menu's location.
    if (info == currentLocation)
      pfWriteDbg("replays: '%s' ends while shown; its play-through record comes back\n",
                 id.c_str());
    // The replay's tree goes once nothing runs in it; the room's state starts over, so that
    // the play-through's load reads its section into a state the replay did not play.
    DiscardLocationTree(id);
    if (cGameState* state = GetGameState(info->configuredGameState)) {
      state->Reset();
      state->LoadConfig();
    }
    *info = std::move(kept);
    // Its pictures wait for its next entry, as those of every room out of the history do.
    const bool inHistory =
        std::find(visitedHistory.begin(), visitedHistory.end(), info) != visitedHistory.end();
    if (!inHistory && info->root && info != currentLocation) {
      info->root->UnloadResources();
      info->heldPictures.clear();
    }
  }
  const bool rebuilt = !m_replay.keptRooms.empty();
  m_replay.keptRooms.clear();
  // The game's own "$" names are of the moment and stay; the play-through's come back.
  for (const auto& [name, value] : MomentNames(m_flags)) m_replay.keptFlags[name] = value;
  m_flags = std::move(m_replay.keptFlags);
  m_intVars = std::move(m_replay.keptIntVars);
  m_replay.keptFlags.clear();
  m_replay.keptIntVars.clear();
  secondMapsInUse = false;
  ClearSecondMaps();
  if (rebuilt && gApplication->textureAtlas) gApplication->textureAtlas->Clear();
  pfWriteTrace("replays: ended, the play-through as it was");
}
