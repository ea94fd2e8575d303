#pragma once
// cMinigameDumbbells: one fixed mechanism of three shelves that sink under weighted sinkers,
// with linked devices and seven cogwheels. The screen's scripts do the playing: they call the
// ten commands below when the player takes a sinker ("sinker_<digit>", weighing its last
// digit) from its rack slot ("<sinker>_sh"), lays it on a shelf ("shelf_1".."shelf_3"), swaps
// it or cranks. The state only remembers which sinker is on the cursor and on each shelf,
// moves the mechanism, and answers with flags, messages, the variable "win" and the timers of
// "game_scene" and "back"; the scripts complete the game.
//
// The object pointers are borrowed from the location's tree; they are looked up by name in
// the active root. A saved game stores their names and the next entry looks them up again.
#include <array>
#include <string>

#include "minigames/base/minigame_state.h"
#include "platform/framework/math.h"

class cObject;

class cMinigameDumbbells : public cMinigameState {
 public:
  static constexpr int kShelves = 3;
  // The order of the stored names: cursor sinker, sinkers on shelves 1..3, shelves 1..3.
  static constexpr int kStoredCount = 7;

  cMinigameDumbbells();

  // The keys SaveState writes, and what a mechanism can hold (StoredNamesFault).
  void DescribeSavedState(cSavedLayout& layout) const override;
  // What a save can hold: sinkers on the cursor and the shelves, each sinker on one shelf at
  // most, and each shelf's own name in its place. The fault in words, or "" when the names
  // are those.
  static const char* StoredNamesFault(const std::array<std::string, kStoredCount>& names);
  // A new game: not solved, nothing stored or held.
  void Reset() override;
  // The sinker on the cursor, sent back by the player (the controller has dropped it), is
  // in its rack again and takeable; the scripts' "on_cursor" goes down.
  void PutHeldBack() override;

  // The commands. A shelf is recognised by its name; a sinker by identity with the records.
  // Commands that need the cursor sinker do nothing without one; every command does nothing
  // on a solved mechanism, whose solution stays on its shelves.
  bool ShiftDown(enEventType event, cObject* shelf);
  bool ShiftUp(enEventType event, cObject* shelf);
  bool OnCursor(enEventType event, cObject* sinker);
  bool DownSinker(enEventType event, cObject* sender);
  bool SinkerOnShelf(enEventType event, cObject* sinker);
  bool PutSinker(enEventType event, cObject* shelf);
  bool CogwheelRotate(enEventType event, cObject* sender);
  bool SinkerMatchesShelf(enEventType event, cObject* sinker);
  bool SwapSinkerOnShelf(enEventType event, cObject* shelf);
  bool SwitchSinkerOnCursor(enEventType event, cObject* sinker);

  // The last character of the name as a digit; 0 when it is none.
  static int WeightOf(const std::string& name);
  // 1..3 for an object named exactly "shelf_1".."shelf_3"; 0 for anything else (or null).
  static int ShelfNumber(const cObject* object);
  // The y a shelf (1..3) sinks to under a sinker of weight w.
  static float ShelfDownY(int shelf, int weight);
  // The sinker's place in its rack; false when its slot or a picture is missing.
  bool HomePosition(cObject* sinker, RO50::TVec2& out) const;
  // The shelf (1..3) whose record holds the sinker; 0 when none does.
  int ShelfHolding(const cObject* sinker) const;

  bool solved = false;
  bool stored = false;
  cObject* cursorSinker = nullptr;
  std::array<cObject*, kShelves> sinkerOnShelf{};
  std::array<cObject*, kShelves> shelf{};
  std::array<std::string, kStoredCount> storedNames;

 protected:
  // The base's keys; while started also "<name>_stored" and the names of the set fields.
  void SaveBoard(cPropertyBag& bag) override;
  // The base's keys; the stored names start empty at every load, so that a save without a
  // key never brings back the object of an earlier load.
  void LoadBoard(cPropertyBag& bag) override;
  // The solution on its shelves (5, 8 and 4 on shelves 1, 2 and 3), each shelf down under its
  // weight with its mechanism, the rest in the rack, nothing held, the shelves' glow on:
  // the picture of the hand solve, for a skip and for every return to the solved room.
  void ShowSolved() override;
  // The stored objects of a loaded game come back, and a cursor sinker that lies on a shelf
  // is laid down there again.
  bool OnFirstEntry() override;

 private:
  cObject* Find(const std::string& name) const;
  // The shelf's mechanism parts to their down or up values.
  void MoveParts(int shelfNumber, bool down);
  // Sets the cursor sinker's place at once and hands it to the controller's cursor.
  void TakeOnCursor(cObject* sinker);
  // The cursor sinker laid in its rack place, takeable, on no shelf; nothing when none is held.
  void LayCursorSinkerHome();
};
