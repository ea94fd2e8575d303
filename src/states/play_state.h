#pragma once
// cPlayState (state 0, "play"): exploration. It has no screen of its own: the current
// location, its transition and the controller's layers draw and update through the game
// controller. Its six commands are plain functions that the hidden-object scenes, the
// mini-games and the collectors register as well, and its Draw serves the mini-games too.
#include "app/game_state.h"

// The draw of the play state and of the mini-games: the location root (with occlusion culling
// on while it draws), the location transition, then the controller's layers with the selected
// item.
void DrawLocationScene();
// The location root (occlusion culling on while it draws) and the location transition.
void DrawLocationAndTransition();

class cPlayState : public cGameState {
 public:
  // Registers ExitGame, GetItemFromInventory, ScrollInventoryLeft, ScrollInventoryRight,
  // ShowHint and ResetSlider.
  cPlayState();
  enGameStateId GetStateId() const override { return kStatePlay; }
  const char* GetName() const override { return "play"; }
  bool ShowsGui() const override { return true; }
  // Nothing when already active.
  void Enter() override;
  void Leave() override;
  // DrawLocationScene.
  void Draw() override;
  // The controller's GUI step; its scene step (idle detection, the cursor object, the
  // location tree) only while the state is not paused; then its logic step.
  void Update(float dt) override;

  // Points the hint at the search's target when the hint is charged and no hint shows; the
  // search may open the hint teleport window instead, which the player answers. True only
  // when a hint started on a target the search found: false when refused, when the window
  // waits for the player, and when nothing was found (the hint then only reports its failure,
  // or points at an open window's close button free of charge). The scenes that count hints
  // against their awards go by this answer.
  static bool ShowHint(enEventType event, cObject* target);
};

// Asks the platform to end the program.
bool ExitGame(enEventType event, cObject* target);
// The clicked inventory slot: its item group goes to the item maker, else its item (or none)
// is selected. A held object that is no item is dropped first.
bool GetItemFromInventory(enEventType event, cObject* target);
// One position along the slot row when there is more to see that way.
bool ScrollInventoryLeft(enEventType event, cObject* target);
bool ScrollInventoryRight(enEventType event, cObject* target);
// A slider goes back to 0 and shows it; any other object is left alone.
bool ResetSlider(enEventType event, cObject* target);
