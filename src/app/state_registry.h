#pragma once
// The registry of game states: one instance of each of the 35 states, created once at start-up
// by RegisterStates and owned by gGameStates until the application deletes them at shutdown.
// The registry knows no state class: each module that owns states records their factories by
// id (SetStateFactory) from its Register...States function, and the program calls those in
// one place before the states are created. Every lookup by an id that may come from a save or
// from content goes through GetGameState, which answers null outside 0..34.
#include <string>

#include "app/game_state_id.h"

class cGameState;

// Indexed by enGameStateId 0..34; each entry null or the one instance of that state; owning.
extern cGameState* gGameStates[kGameStateCount];

using tGameStateFactory = cGameState* (*)();
// Records the factory of the state with id (replacing an earlier one; an id outside 0..34 is
// ignored). The custom mini-game host makes its own instances through the same factories.
void SetStateFactory(int id, tGameStateFactory factory);
// The factory recorded for id; null when none is, or for an id outside 0..34.
tGameStateFactory GetStateFactory(int id);

// The registry entry of id, null for an empty entry or an id outside 0..34.
cGameState* GetGameState(int id);

// Records every module's state factories and creates the states (defined by the program, the
// one place that knows every module; see CreateRegisteredStates).
void RegisterStates();
// Creates a state through every recorded factory (16 main states, then 19 mini-game states)
// and stores each under its own id. A state whose id is taken already, or that does not
// answer the id its factory was recorded under, is destroyed.
void CreateRegisteredStates();
// Deletes every registered state and clears its entry (shutdown).
void UnregisterStates();

// The registered state whose GetName equals name exactly; null when none does.
cGameState* FindStateByName(const std::string& name);

// The current state, or the custom host's selected instance (null when it has none) while
// the host is current.
cGameState* GetActiveGameState();
