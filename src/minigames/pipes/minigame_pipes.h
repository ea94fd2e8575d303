#pragma once
// cMinigamePipes: items laid on places. Every couple of the settings pairs an item object with
// a place object of the location; at the start the items lie shuffled on the places. The player
// takes an item up by clicking the place it lies on, carries it (it follows the pointer over
// the "track" object, and stays at its edge while the pointer is off it) and clicks another
// place: an empty place receives it, an occupied one swaps it with the item lying there, which
// is carried next. A place may mirror whatever lies on it. When every place holds its own item
// the game completes.
//
// Places refer to items by index into the item list, so any number of couples is safe. Every
// object pointer is borrowed from the location's tree.
//
// A started, unfinished board saves which item lies on each place and how the board was
// dealt; the first entry after a load lays the items so instead of dealing anew when the save
// fits the couples, so that a quit keeps what leaving the room keeps.
#include <cstdint>
#include <functional>
#include <vector>

#include "minigames/base/minigame_state.h"

class cObject;

struct stPipesItem {
  cObject* object = nullptr;
  // Set when the item is taken off a place; only the drag reads it.
  bool takenUp = false;
};

struct stPipesPlace {
  cObject* object = nullptr;
  int current = -1;  // index of the item lying here; -1 when empty
  int correct = -1;  // index of the couple's own item
  bool flipH = false;
  bool flipV = false;
  // The place has reported OnSuccess for its current match.
  bool done = false;
};

class cMinigamePipes : public cMinigameState {
 public:
  // The most draws the start shuffle makes before it gives up.
  static constexpr int kMaxShuffleDraws = 10000;

  cMinigamePipes();

  // The carried item follows the pointer over "track", held at its edge nearest the pointer
  // when the pointer is off it.
  void Update(float dt) override;
  // The carried item is laid on the first empty place (a right click, a save, a switch: every
  // way the controller puts back what the pointer holds).
  void PutHeldBack() override;
  void DescribeSavedState(cSavedLayout& layout) const override;
  void Reset() override;

  // The commands; each acts on the current mini-game when it is a pipes game.
  static bool StartMinigame(enEventType event, cObject* sender);
  static bool ClickOnArea(enEventType event, cObject* place);
  static bool WrongClick(enEventType event, cObject* sender);
  static bool EnterOnArea(enEventType event, cObject* place);
  static bool LeaveArea(enEventType event, cObject* place);
  // The Reset of a board under way: the carried item put down (the base's), then every item
  // back on the place it lay on when the board was built.
  static bool ResetMinigame(enEventType event, cObject* sender);

  // True when no place holds its own item (and for an empty board).
  bool IsShuffled() const;
  // Swaps the items of two places drawn by `draw` (w first, then d, each mod n) until no
  // place holds its own item; a pair that would put w's own item on w is drawn again. Nothing
  // below two places; gives up after kMaxShuffleDraws pairs with a debug line.
  void Shuffle(const std::function<uint32_t()>& draw);
  // Moves the place's item to the place and gives it the place's mirror, over duration s.
  void PutItemOnPlace(const stPipesPlace& place, float duration);
  // Reports new matches, shows the matched look, enables exactly the unmatched places; true
  // when every place holds its own item.
  bool CheckPlaces();

  const std::vector<stPipesPlace>& GetPlaces() const { return m_places; }
  const std::vector<stPipesItem>& GetItems() const { return m_items; }
  // Index of the carried item; -1 when none.
  int GetHeld() const { return m_held; }

 protected:
  // A carried item is laid down first, so that a restored board has no item in the air. A
  // started, unfinished board adds pipes_places and each place's item and dealt item
  // (pipes_place_<i>.item, .dealt: an index among the couples, -1 for none); before the board
  // is built, what was read.
  void SaveBoard(cPropertyBag& bag) override;
  // The base's keys; the board waits for the next first entry.
  void LoadBoard(cPropertyBag& bag) override;
  // Builds the board: the couples, the pivots, the start arrangement; every item is laid on
  // its place at once.
  bool OnFirstEntry() override;
  // Nothing carried, the bench's track hidden, every item on its own place (laid there over
  // 0.3 s unless it lies there already), the places hidden and their match looks shown.
  void ShowSolved() override;

 private:
  void LoadCouple(TiXmlNode* couple, cObject* root);
  // Index of the first place whose object is `object`; -1 when none.
  int FindPlace(const cObject* object) const;
  // Puts the carried item on the place (an empty one) and tests for the win.
  void DropHeldOn(int place);
  void CompleteIfSolved();
  void TakeOrLay(int place);
  // The saved board laid on the places; false, with a debug line, when it does not fit.
  bool RestoreSavedPlaces();

  std::vector<stPipesPlace> m_places;
  std::vector<stPipesItem> m_items;
  // One per couple, only while the board is built: the object named by `current`.
  std::vector<cObject*> m_startObjects;
  int m_held = -1;
  // The item on each place when the board was built: what a Reset lays again.
  std::vector<int> m_builtArrangement;
  // The items on the places and as dealt, read from a save, waiting for the first entry.
  std::vector<int> m_savedItems, m_savedDealt;
  int m_itemsCount = 8;
  bool m_centeredPivot = false;
  bool m_useRandom = true;
};
