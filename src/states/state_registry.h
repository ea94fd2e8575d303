#pragma once
// The registry of game states: one instance of each of the 35 states, created once at start-up
// by RegisterStates and owned by gGameStates until the application deletes them at shutdown.
// Every lookup by an id that may come from a save or from content goes through GetGameState,
// which answers null outside 0..34.
#include <string>

#include "states/game_state_id.h"

class cGameState;

// Indexed by enGameStateId 0..34; each entry null or the one instance of that state; owning.
extern cGameState* gGameStates[kGameStateCount];

using tGameStateFactory = cGameState* (*)();
// Creators of the mini-game states, position i making the state with id 16 + i. Shared with the
// custom mini-game host, which makes its own instances by id - 16.
constexpr int kMinigameFactoryCount = 19;
extern const tGameStateFactory gMinigameFactories[kMinigameFactoryCount];

// The registry entry of id, null for an empty entry or an id outside 0..34.
cGameState* GetGameState(int id);

// Creates every state (16 main states, then 19 mini-game states) and stores each under its own
// id. A state whose id is taken already, or a mini-game state whose id is not its position +
// 16, is destroyed.
void RegisterStates();
// Deletes every registered state and clears its entry (shutdown).
void UnregisterStates();

// The registered state whose GetName equals name exactly; null when none does.
cGameState* FindStateByName(const std::string& name);

// The current state, or the custom host's selected instance (null when it has none) while
// the host is current.
cGameState* GetActiveGameState();

// Script pause: lockDepth + 1 (pause) or - 1, with no lower bound. With the state's controller
// showing a location, a pause also pauses that location's sounds other than voice-over and a
// resume gives them back. Null does nothing.
void AdjustStateLock(cGameState* state, bool pause);
