#pragma once
// The states of this folder (play, menus, overlays, cut-scenes, loading, collectors, shop,
// credits, the custom mini-game host), recorded into the state registry by id at start-up.
void RegisterMainStates();
