#pragma once
// Registers the panels that live with the game controller (goals list, tasks board, diaries,
// video collector, strategy guide) as its parts (game/controller_parts.h). The program calls
// it at start-up, before any controller is made.
void RegisterPanelParts();
