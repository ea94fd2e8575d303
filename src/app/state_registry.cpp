/*
 * Keeps three parallel tables indexed by state id: names, factories and live instances. Modules
 * fill the factory table first, then CreateRegisteredStates runs the factories and StoreState
 * decides which results enter gGameStates. The lookups then read that table until UnregisterStates
 * empties it, while the factories stay recorded.
 */
#include "app/state_registry.h"

#include "app/application.h"
#include "app/game_state.h"

cGameState* gGameStates[kGameStateCount] = {};

namespace {
// The position in this table is the state id, so the order must follow enGameStateId. A dropped
// entry would still compile, leaving a null pointer at the end for GetGameStateIdByName to compare
// against.
const char* const kStateNames[kGameStateCount] = {
    "play",
    "hog",
    "hog_by_form",
    "hog_pairs",
    "custom_mg_state",
    "achievements",
    "collections",
    "main_menu",
    "cutscene",
    "splash_screen",
    "mgcollector",
    "hocollector",
    "minigame_match3_collapse",
    "shop",
    "credits",
    "loading",
    "minigame_stones",
    "minigame_coat_of_arms",
    "minigame_painting",
    "minigame_erasing",
    "minigame_beam",
    "minigame_clocks",
    "minigame_dumbbells",
    "minigame_match3swap",
    "minigame_mills",
    "minigame_books",
    "minigame_wires",
    "minigame_stone_flap",
    "minigame_pipes",
    "minigame_ship",
    "minigame_towertop",
    "minigame_shift_chips",
    "minigame_crossed_chains",
    "minigame_ropes",
    "minigame_dots",
};

tGameStateFactory gStateFactories[kGameStateCount] = {};

// The order in which the states are made: the main states first, the mini-game states after.
const enGameStateId kCreationOrder[kGameStateCount] = {
    kStatePlay,           kStateHog,         kStateHogByForm,    kStateHogPairs,
    kStateAchievements,   kStateCollections, kStateMainMenu,     kStateCutscene,
    kStateSplashScreen,   kStateLoading,     kStateMGCollector,  kStateCustomMinigame,
    kStateHOCollector,    kStateMatch3Collapse, kStateShop,      kStateCredits,
    kStateMinigameStones, kStateMinigameCoatOfArms, kStateMinigamePainting,
    kStateMinigameErasing, kStateMinigameBeam, kStateMinigameClocks, kStateMinigameDumbbells,
    kStateMinigameMatch3Swap, kStateMinigameMills, kStateMinigameBooks, kStateMinigameWires,
    kStateMinigameStoneFlap, kStateMinigamePipes, kStateMinigameShip, kStateMinigameTowertop,
    kStateMinigameShiftChips, kStateMinigameCrossedChains, kStateMinigameRopes,
    kStateMinigameDots,
};
}  // namespace

void SetStateFactory(int id, tGameStateFactory factory) {
  if (IsValidStateId(id)) gStateFactories[id] = factory;
}

tGameStateFactory GetStateFactory(int id) {
  return IsValidStateId(id) ? gStateFactories[id] : nullptr;
}

const char* GetGameStateName(int id) { return IsValidStateId(id) ? kStateNames[id] : ""; }

// Searches the fixed name table, so it works before any state is created.
enGameStateId GetGameStateIdByName(const std::string& name) {
  for (int id = 0; id < kGameStateCount; ++id)
    if (name == kStateNames[id]) return enGameStateId(id);
  return kStateNone;
}

cGameState* GetGameState(int id) { return IsValidStateId(id) ? gGameStates[id] : nullptr; }

namespace {
// Stores state under its own id unless the slot is taken (or the id is out of range, or not
// the one the caller expects); a refused state is destroyed.
void StoreState(cGameState* state, int expectedId) {
  if (!state) return;
  const int id = state->GetStateId();
  // The range test must come first because the next test indexes with id. A state made for id 3
  // that answers 5 is destroyed even if slot 5 is free; a negative expectedId would accept either.
  if (!IsValidStateId(id) || gGameStates[id] || (expectedId >= 0 && id != expectedId)) {
    delete state;
    return;
  }
  gGameStates[id] = state;
}
}  // namespace

// Calling this again keeps the registered instances: StoreState deletes each new one whose slot is
// taken.
void CreateRegisteredStates() {
  for (enGameStateId id : kCreationOrder)
    if (gStateFactories[id]) StoreState(gStateFactories[id](), id);
}

void UnregisterStates() {
  // Deletes in id order, not in reverse creation order. Clearing each entry makes a second call
  // harmless.
  for (auto& state : gGameStates) {
    delete state;
    state = nullptr;
  }
}

// Asks the live instances, not kStateNames; if several answer, the lowest id wins.
cGameState* FindStateByName(const std::string& name) {
  for (int id = 0; id < kGameStateCount; ++id) {
    cGameState* state = gGameStates[id];
    if (state && state->AnswersToName(name)) return state;
  }
  return nullptr;
}

cGameState* GetActiveGameState() {
  // gApplication must already be set here; only a missing current state is tolerated.
  cGameState* current = gApplication->currentState;
  return current ? current->ActiveInstance() : nullptr;
}
