#pragma once
// cMinigameBeam: three balls, a plate and a "go" button ("clicker_to_go"). The scripts move
// the balls and count the moves in an integer variable; a press on the clicker is answered
// with OnSuccess and OnFail on the balls and the clicker, by the move counter, by which balls
// lie near the plate and by two remembered "started" marks of balls 2 and 3. The scripts do
// the animations, the counting and the completion.
//
// The five objects are borrowed from the location's tree.
#include <string>

#include "minigames/base/minigame_state.h"

class cObject;

class cMinigameBeam : public cMinigameState {
 public:
  cMinigameBeam();

  const char* GetName() const override { return "minigame_beam"; }
  void DescribeSavedState(cSavedLayout& layout) const override;

  // A press: nothing unless the sender is the clicker of an unsolved beam; then the phases
  // for 2, 1 and 0 moves, each reading the counter afresh, until the beam is solved.
  bool MouseDown(enEventType event, cObject* sender);
  // The Reset of an unsolved beam: the count and the started marks of a first visit, every
  // ball rolled back to its rest; then the base's (the room hears OnReset).
  static bool ResetMinigame(enEventType event, cObject* sender);
  // Within beam_center_radius of the plate (the edge counts); false without ball or plate.
  bool IsNearPlate(const cObject* ball) const;

  bool restored = false;
  cObject* ball1 = nullptr;
  cObject* ball2 = nullptr;
  cObject* ball3 = nullptr;
  cObject* plate = nullptr;
  cObject* clicker = nullptr;
  int beam_center_radius = 0;
  std::string flag_name = "00_beam_moves_done";
  bool ball2Started = false;
  bool ball3Started = false;

 protected:
  // The base's keys, then "mg_13_beam_saved", "mg_13_beam_ball_2_started",
  // "mg_13_beam_ball_3_started".
  void SaveBoard(cPropertyBag& bag) override;
  // An absent key leaves its member.
  void LoadBoard(cPropertyBag& bag) override;
  // The settings and objects; a fresh game sets the counter to 0 and clears the started
  // marks, a restored one keeps them.
  bool OnFirstEntry() override;

 private:
  int Moves() const;
  void PhaseTwo();
  void PhaseOne();
  void PhaseZero();
};
