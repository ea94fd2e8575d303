#pragma once
// The play state's slot (state 0, "play") until the exploration state is built: a location
// shown in it draws and answers the pointer through the game controller's frame steps. It has
// none of the exploration state's own work (idle hints, saving, its commands).
#include "states/game_state.h"

// The draw of the play state and of the mini-games: the location root (with occlusion culling
// on while it draws), the location transition, then the controller's layers with the selected
// item.
void DrawLocationScene();

class cPlayStateStandIn : public cGameState {
 public:
  enGameStateId GetStateId() const override { return kStatePlay; }
  const char* GetName() const override { return "play"; }
  // DrawLocationScene.
  void Draw() override;
  // The controller's GUI step, scene step and logic step, in that order.
  void Update(float dt) override;

  // The shared commands that the hidden-object and mini-game states register as well.
  // ExitGame: the program ends. GetItemFromInventory: the sender slot's item goes on the
  // pointer. ScrollInventoryLeft / Right: the row moves one slot.
  static bool ExitGame(enEventType event, cObject* sender);
  static bool GetItemFromInventory(enEventType event, cObject* sender);
  static bool ScrollInventoryLeft(enEventType event, cObject* sender);
  static bool ScrollInventoryRight(enEventType event, cObject* sender);
  // The common hint command. TODO: the exploration state's ShowHint (hint target search and
  // the hint shown on it) takes this place; until then it does nothing.
  static bool ShowHint(enEventType event, cObject* sender);
};
