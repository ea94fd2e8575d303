/*
 * Creates the game's states from two factory tables, keeps them in gGameStates under their ids,
 * and answers lookups by id or by name. RegisterStates fills the slots through StoreState, which
 * owns the decision to keep or destroy a new state; UnregisterStates deletes them, so pointers
 * handed out by the lookups are borrowed. The custom minigame host needs special care, because one
 * slot there stands for several minigames. AdjustStateLock is separate from the table and works on
 * whatever state it is given.
 */
#include "states/state_registry.h"

#include "app/application.h"
#include "game/game_controller.h"
#include "hog/hog_pairs_state.h"
#include "hog/hog_by_form_state.h"
#include "hog/hog_state.h"
#include "scene/object.h"
#include "states/achievements_state.h"
#include "states/collector_state.h"
#include "states/collections_state.h"
#include "states/credits_state.h"
#include "states/custom_mg_state.h"
#include "states/cutscene_state.h"
#include "states/game_state.h"
#include "states/loading_state.h"
#include "minigames/coat_of_arms/minigame_books.h"
#include "minigames/coat_of_arms/minigame_coat_of_arms.h"
#include "minigames/clocks/minigame_clocks.h"
#include "minigames/beam/minigame_beam.h"
#include "minigames/dumbbells/minigame_dumbbells.h"
#include "minigames/ship/minigame_ship.h"
#include "minigames/crossed_chains/minigame_crossed_chains.h"
#include "minigames/dots/minigame_dots.h"
#include "minigames/mills/minigame_mills.h"
#include "minigames/match3_collapse/match3_collapse.h"
#include "minigames/match3_swap/match3_swap_state.h"
#include "minigames/pipes/minigame_pipes.h"
#include "minigames/shift_chips/minigame_shift_chips.h"
#include "minigames/stone_flap/minigame_stone_flap.h"
#include "minigames/stones/minigame_stones.h"
#include "minigames/towertop/minigame_towertop.h"
#include "minigames/ropes/minigame_ropes.h"
#include "minigames/brush/minigame_erasing.h"
#include "minigames/brush/minigame_painting.h"
#include "minigames/wires/minigame_wires.h"
#include "states/main_menu_state.h"
#include "states/play_state.h"
#include "states/shop_state.h"
#include "states/splash_screen.h"

cGameState* gGameStates[kGameStateCount] = {};

namespace {
// Indexed by state id, so the order must follow the ids: "splash_screen" at index 9 and "shop" at
// 13. Leaving a name out would shift those after it and leave a null at the end, which
// GetGameStateIdByName would then compare against.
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

// Gives a plain function per state class, so that the tables can hold pointers to it. The caller
// owns the new object.
template <class T>
cGameState* Make() {
  return new T();
}

// The main states, in their creation order.
const tGameStateFactory kMainFactories[] = {
    Make<cPlayState>,
    Make<cHogState>,
    Make<cHogByFormState>,
    Make<cHogPairsState>,
    Make<cAchievementsState>,
    Make<cCollectionsState>,
    Make<cMainMenuState>,
    Make<cCutsceneState>,
    Make<cSplashScreenState>,
    Make<cLoadingState>,
    Make<cMGCollector>,
    Make<cCustomMGState>,
    Make<cHOCollector>,
    Make<cMinigameMatch3Collapse>,
    Make<cShopState>,
    Make<cCreditsState>,
};
// Catches a main state added or dropped without thought for the rest: these 16 and the 19
// minigames make up the 35 names above.
static_assert(sizeof(kMainFactories) / sizeof(kMainFactories[0]) == 16);
}  // namespace

// The position matters here, unlike in kMainFactories: the entry at i must report the id
// kStateMinigameStones + i, so cMinigameBeam at 4 has to be kStateMinigameStones + 4, or
// StoreState destroys it.
const tGameStateFactory gMinigameFactories[kMinigameFactoryCount] = {
    Make<cMinigameStones>,
    Make<cMinigameCoatOfArms>,
    Make<cMinigamePainting>,
    Make<cMinigameErasing>,
    Make<cMinigameBeam>,
    Make<cMinigameClocks>,
    Make<cMinigameDumbbells>,
    Make<cMinigameMatch3Swap>,
    Make<cMinigameMills>,
    Make<cMinigameBooks>,
    Make<cMinigameWires>,
    Make<cMinigameStoneFlap>,
    Make<cMinigamePipes>,
    Make<cMinigameShip>,
    Make<cMinigameTowertop>,
    Make<cMinigameShiftChips>,
    Make<cMinigameCrossedChains>,
    Make<cMinigameRopes>,
    Make<cMinigameDots>,
};

const char* GetGameStateName(int id) { return IsValidStateId(id) ? kStateNames[id] : ""; }

// Searches the fixed names, so it works before any state is registered; FindStateByName asks the
// live states instead.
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
  // The range test comes first, so an invalid id is not used as an index. An expectedId of -1
  // accepts whatever id the state reports.
  if (!IsValidStateId(id) || gGameStates[id] || (expectedId >= 0 && id != expectedId)) {
    delete state;
    return;
  }
  gGameStates[id] = state;
}
}  // namespace

// Calling this again without UnregisterStates keeps the first set, since the taken slots refuse
// the new states.
void RegisterStates() {
  for (auto factory : kMainFactories) StoreState(factory(), -1);
  for (int i = 0; i < kMinigameFactoryCount; ++i) {
    if (gMinigameFactories[i]) StoreState(gMinigameFactories[i](), kStateMinigameStones + i);
  }
}

void UnregisterStates() {
  // States go in id order and a slot is cleared right after its delete, so a destructor that looks
  // up a lower id gets null, not a dangling pointer.
  for (auto& state : gGameStates) {
    delete state;
    state = nullptr;
  }
}

// The search can change the host's selection: a name not matched at a lower id is passed to
// SelectCustomMinigame on the way, even if a state further on bears it.
cGameState* FindStateByName(const std::string& name) {
  for (int id = 0; id < kGameStateCount; ++id) {
    cGameState* state = gGameStates[id];
    if (!state) continue;
    // The host selects its instance of that name (without entering it), so that its GetName
    // answers that name.
    if (id == kStateCustomMinigame)
      if (auto* host = dynamic_cast<cCustomMGState*>(state))
        host->SelectCustomMinigame(name, std::string(), false);
    const char* stateName = state->GetName();
    if (stateName && name == stateName) return state;
  }
  return nullptr;
}

// While the host is current, the answer is the minigame selected in it, not the host itself.
cGameState* GetActiveGameState() {
  cGameState* current = gApplication->currentState;
  if (current && current->GetStateId() == kStateCustomMinigame)
    if (auto* host = dynamic_cast<cCustomMGState*>(current)) return host->GetSelected();
  return current;
}

void AdjustStateLock(cGameState* state, bool pause) {
  if (!state) return;
  // A depth, not a flag: from 0, two pauses and one resume leave 1. Calls therefore have to come
  // in pairs.
  state->lockDepth += pause ? 1 : -1;
  // The location's sounds hold still while the script pauses the game, as they do behind a
  // modal window: voice-over goes on, and a resume gives back what the pause took.
  cObject* root = state->controller ? state->controller->GetCurrentLocationRoot() : nullptr;
  // Without a controller or a current location only the depth changes.
  if (!root) return;
  if (pause)
    root->PauseNonVoiceSounds();
  else
    root->ResumePausedSounds();
}
