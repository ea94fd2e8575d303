#pragma once
// Every mini-game state and the host that runs mini-games by instance name, recorded into the state registry by id at start-up. A new mini-game
// adds its line here.
void RegisterMinigameStates();
