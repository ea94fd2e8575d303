#pragma once
// cMinigameShiftChips: chips slid between places. Places are scene objects joined by
// adjacency lists; some hold a chip. Clicking a place with a chip selects it (its marker and
// the markers of its empty neighbours show); clicking an empty neighbour slides the chip
// there. Every place names the chips that satisfy it; after a slide that leaves every place
// that counts satisfied, the game completes.
//
// Places, chips and neighbours are told apart by their objects' names, never by identity.
// Entries whose names find no object are kept out of the lists (a place keeps its slot so
// that a saved arrangement stays aligned) and every operation passes them by. The object
// pointers are borrowed from the location's tree.
#include <string>
#include <vector>

#include "minigames/base/minigame_state.h"

class cObject;

struct stShiftChipsPlace {
  cObject* object = nullptr;
  std::vector<cObject*> needed;
  cObject* chip = nullptr;  // null when the place is empty
  cObject* start = nullptr;  // the chip the settings lay here at the start; null for none
  std::vector<cObject*> adjacent;
  bool main = false;
};

class cMinigameShiftChips : public cMinigameState {
 public:
  cMinigameShiftChips();

  // The keys SaveState writes; the arrangement moves the chips the settings list about and
  // never adds, loses or doubles one (the rule the first entry applies again).
  void DescribeSavedState(cSavedLayout& layout) const override;
  void Reset() override;
  // A started, unsolved board: no selection, every chip back on its start place at once;
  // then the base's reset.
  static bool ResetMinigame(enEventType event, cObject* sender);
  void LayStartChips();

  // Select a place, move the selection, or slide the selected chip to the clicked place;
  // nothing on a solved board.
  bool ClickOnPlace(enEventType event, cObject* place);

  // Satisfied: holds a chip it needs, or is empty and needs nothing.
  static bool IsSatisfied(const stShiftChipsPlace& place);
  // Reports the satisfied places (and the moved chip where it is needed); true when the
  // places that count are all satisfied (with only_mains: exactly mains_count mains).
  bool IsSolved(const cObject* moved);
  // The same test, told to no one.
  bool ArrangementSolved() const;
  // Shows or hides the chip's marker and those of the empty neighbours (0.3 s fade).
  void SetPlaceHighlight(const stShiftChipsPlace& place, bool on);

  const std::vector<stShiftChipsPlace>& GetPlaces() const { return m_places; }
  cObject* GetSelected() const { return m_selected; }

  float time = 0.5f;
  bool onlyMains = false;
  unsigned mainsCount = 0;

 protected:
  // The base's keys, then "<name>_stored", the selection, the place count and one chip name
  // per place ("null_ptr" for an empty place).
  void SaveBoard(cPropertyBag& bag) override;
  // Replaces any arrangement loaded before; applied at the next settings read.
  void LoadBoard(cPropertyBag& bag) override;
  // Reads the places; a loaded save's arrangement and selection replace the listed ones.
  bool OnFirstEntry() override;
  // No place highlighted; an unsolved arrangement gives way to the listed solution.
  void ShowSolved() override;

 private:
  void ReadCouple(TiXmlNode* couple, cObject* root);
  // The first place whose object bears the name; null when none.
  stShiftChipsPlace* FindPlace(const std::string& name);
  void Slide(stShiftChipsPlace& from, stShiftChipsPlace& to, cObject* target);
  // The places hold exactly the chips the settings list, each once.
  bool HoldsTheListedChips() const;

  bool m_stored = false;
  std::vector<stShiftChipsPlace> m_places;
  std::vector<std::string> m_storedChips;
  // The chips the settings lay out at the start, found in the location.
  std::vector<cObject*> m_listedChips;
  std::string m_storedSelection;
  cObject* m_selected = nullptr;
};
