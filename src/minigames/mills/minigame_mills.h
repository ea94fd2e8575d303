#pragma once
// cMinigameMills: two rows of wheels (circles). Each circle carries a bar on its left and one
// on its right, and neighbouring circles of a row share the bar between them. A click turns a
// circle by half a turn: its bars swing round it and change sides, and the neighbours then
// share the swapped bars. The state scrambles both rows with a fixed sequence of instant
// half-turns; the puzzle is solved when every bar is back beside its own circle on its own
// side and every circle has turned by whole turns only.
//
// The turns the player made since the last scramble are kept in order and saved with a
// started, unfinished puzzle; the first entry after a load scrambles the rows as always and
// makes those turns again at once, so that a quit keeps the wheels as leaving the room does.
//
// The circle and bar objects are borrowed from the scene that was the active root at the
// first entry; they are looked up once and kept for the run (a new game looks them up again).
#include <string>
#include <vector>

#include "minigames/base/minigame_state.h"
#include "platform/framework/math.h"

// One wheel: its object, its own bars with their places when the settings were read, and the
// bars that sit beside it now.
struct stMillsCircle {
  cObject* circle = nullptr;
  cObject* homeLeft = nullptr;
  cObject* homeRight = nullptr;
  RO50::TVec2 homeLeftPosition{0, 0};
  RO50::TVec2 homeRightPosition{0, 0};
  cObject* left = nullptr;
  cObject* right = nullptr;
};

class cMinigameMills : public cMinigameState {
 public:
  cMinigameMills();

  enGameStateId GetStateId() const override { return kStateMinigameMills; }
  const char* GetName() const override { return "minigame_mills"; }
  // A new game: both rows forgotten, then the base's reset.
  void Reset() override;
  void DescribeSavedState(cSavedLayout& layout) const override;
  static constexpr int kMaxSavedTurns = 4000;

  // The commands, each on the current game state when it is this class.
  static bool ClickOnCircle(enEventType event, cObject* sender);
  static bool MouseEnter(enEventType event, cObject* sender);
  static bool MouseLeave(enEventType event, cObject* sender);
  static bool ResetMG(enEventType event, cObject* sender);
  static bool EndTransform(enEventType event, cObject* sender);

  // Half a turn of circle index of row, over rotationTime seconds (at once when 0).
  void Rotate(std::vector<stMillsCircle>& row, size_t index);
  // Every circle's own bars beside it, unturned.
  void PutBarsHome();
  // Every bar home, then the fixed scramble of instant half-turns; "$circles_aligned" to the
  // active root.
  void ResetCircles();
  // Every circle aligned: the solved marks and the base's completion. Every bar home with a
  // wheel still turned half round: "$mills_wheels_turned" to the active root, so that the room
  // says why the puzzle is not solved. Nothing on a solved puzzle.
  void CheckAligned();
  // Every wheel and bar home at once, however the puzzle was solved; then the solved look on
  // every circle, OnSuccess on its bars. Sends no OnComplete: the base's completion does.
  void ShowSolved() override;
  // Its own bars on their own sides, and whole turns only.
  static bool IsAligned(const stMillsCircle& circle);
  // A click or a hover on a solved puzzle changes nothing: its picture holds.
  void Click(cObject* circle);
  void Hover(cObject* circle, int event);

  std::vector<stMillsCircle> upper;
  std::vector<stMillsCircle> lower;
  float rotationTime = 1;

 protected:
  // The base's keys; a started, unfinished puzzle adds its turns since the scramble
  // (mills_turns_parts parts of at most 500 letters, mills_turns_0 on: 'A' + the wheel's
  // index for the upper row, 'a' + it for the lower), when there are at most kMaxSavedTurns.
  void SaveBoard(cPropertyBag& bag) override;
  // The base's keys; the turns wait for the next first entry.
  void LoadBoard(cPropertyBag& bag) override;
  // The settings and the circles, every pivot centred on its first graphic, and the
  // scramble (none for a puzzle already complete).
  bool OnFirstEntry() override;

 private:
  void ReadCircles();
  // The saved turns made again at once after the scramble; each wheel then stands as its
  // turns left it.
  void ReplayTurns(const std::string& turns);
  bool m_reportedShortRow = false;
  // The player's turns since the last scramble, as saved.
  std::string m_turns;
  // Turns read from a save, waiting for the first entry.
  std::string m_savedTurns;
};
