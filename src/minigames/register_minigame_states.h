#pragma once
// Every mini-game state, recorded into the state registry by id at start-up. A new mini-game
// adds its line here.
void RegisterMinigameStates();
