#pragma once
// The states of this folder (play, menus, overlays, cut-scenes, loading, collectors, shop,
// credits), recorded into the state registry by id at start-up.
void RegisterMainStates();
