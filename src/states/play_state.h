#pragma once
// The play state's slot (state 0, "play") until the exploration state is built: a location
// shown in it draws and answers the pointer through the game controller's frame steps. It has
// none of the exploration state's own work (idle hints, saving, its commands).
#include "states/game_state.h"

class cPlayStateStandIn : public cGameState {
 public:
  enGameStateId GetStateId() const override { return kStatePlay; }
  const char* GetName() const override { return "play"; }
  // The location root (with occlusion culling on while it draws), the location transition,
  // then the controller's layers with the selected item.
  void Draw() override;
  // The controller's GUI step, scene step and logic step, in that order.
  void Update(float dt) override;
};
