#pragma once
// cMinigameBooks (state 25): a shelf of books to be put in order. Every place holds one book;
// a click picks a book (its "add" highlight shows), a click on another place swaps the two
// (with `only_neighbours`, only books on neighbouring places: couples next to each other in
// the settings). A book on its right place is tinted and shows its "right_add" mark, any
// other its "wrong_add" mark. With `springs` the books wobble while their timers run, as the
// scripts' flags "<book>_can_update" and "<book>_set_amp" allow.
//
// Couples, settings, saving and the arrangement check are the coat of arms'.
#include "minigames/coat_of_arms/minigame_coat_of_arms.h"

class cMinigameBooks : public cMinigameCoatOfArms {
 public:
  static constexpr float kRightTint = 0.6f;

  cMinigameBooks();

  // The springs' wobble, then the base's update (the books have no loupe).
  void Update(float dt) override;
  void Reset() override;
  // The pick is dropped: a right click, the Reset and the way out put it back.
  void PutHeldBack() override;
  // The pick dropped, the books of a first visit on their places and marked.
  void LayStartArrangement() override;

  // Picks a book, or swaps the held one onto the clicked place (sender: the place); a solved
  // shelf takes no click.
  bool ClickOnArea_books(enEventType event, cObject* place);

  // Tint and marks of every book; true when the shelf is in order.
  bool RefreshMarks();
  // Swaps the held book (or the selected item's object) with the target's book; false when
  // nothing is held. A target without a book takes the held book, whose place empties.
  bool PutBook(stCouple& target);
  // The books lie on couples next to each other (the last couple holding each counts).
  bool AreNeighbours(const cObject* a, const cObject* b) const;
  // Drops the pick and hides its highlight.
  void DropPick();
  // The wobble of one frame for a book whose timer has t seconds left: its vertical scale.
  static float WobbleScale(float t, float stiffness, float amplitude);

  cObject* heldBook = nullptr;
  float rightTint = kRightTint;
  bool onlyNeighbours = false;

 protected:
  void LoadBoard(cPropertyBag& bag) override;
  // After the coat's first entry: on every entry `only_neighbours`, the books at their places
  // and the marks.
  void OnEntry(bool firstEntry) override;
  // The pick dropped, every book at its place at once, tinted and marked right.
  void ShowSolved() override;

 private:
  void UpdateWobble(cMinigameCoatOfArms& game);
};
