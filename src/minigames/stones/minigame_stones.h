#pragma once
// cMinigameStones: a sliding puzzle on a graph of places. The children of the scene object
// "grid" are the slots (one place each), the children of "items" the pieces; grid child i
// starts with items child i. Each place names up to eight neighbour places (one-way links,
// each with an optional path animation and a highlight object). The player clicks a piece:
// the slots of its empty neighbours open; a click on one slides the piece there. A place may
// need certain pieces; when every place that needs something holds one of them, the game
// completes. The content reports a move's end by calling "ItemOnPlace" (for example from the
// pieces' OnTransformEnd).
//
// Places refer to their neighbours by index into the place list. Every scene object is
// borrowed from the location's tree; the path-effect controllers belong to their place and are
// released when the place list is emptied and when the state is destroyed.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "minigames/base/minigame_state.h"

class cObject;
class cTransformationController;

struct stStonesPlace {
  static constexpr int kEntries = 8;

  cObject* currentItem = nullptr;
  // Filled from the first entry; null = free.
  std::array<cObject*, kEntries> neededItems{};
  cObject* startItem = nullptr;
  cObject* slot = nullptr;
  // Indices into the place list, filled from the first entry; -1 = none.
  std::array<int, kEntries> neighbours{-1, -1, -1, -1, -1, -1, -1, -1};
  // The move animation of the neighbour entry of the same index; owned (one reference).
  std::array<cTransformationController*, kEntries> pathEffects{};
  std::array<cObject*, kEntries> pathHighlights{};
  int zIndex = 0;

  bool Needs(const cObject* item) const;
};

// The path-effect file name of a place: the mask with its one integer conversion ("%d" or
// "%i", with an optional zero flag and width) replaced by index; "%%" gives "%". A mask with
// no conversion is the name as it stands; one with any other conversion, or more than one, is
// used literally and `ok` (when given) becomes false.
std::string FormatPathMask(const std::string& mask, int index, bool* ok = nullptr);

class cMinigameStones : public cMinigameState {
 public:
  cMinigameStones();
  ~cMinigameStones() override;

  // "items_num" and the pieces of the places below it.
  void DescribeSavedState(cSavedLayout& layout) const override;
  // The base's reset; the place list (with its path effects) and the visibility map emptied.
  void Reset() override;

  // Every place needing something holds one of its needed pieces: OnSliderMoves on the active
  // root, then the completion with event 10.
  virtual void CheckWin();
  // The slot opens (graphic 0 shown, graphic 1 hidden) or closes, with the fade.
  virtual void SetSlotState(stStonesPlace& place, bool available, float fade);

  // The static commands: on the custom host's current instance when the host is the current
  // state, else on the registered stones state.
  static bool ClickOnItem(enEventType event, cObject* obj);
  static bool ClickOnSlot(enEventType event, cObject* obj);
  static bool ItemOnPlace(enEventType event, cObject* obj);
  static bool PlaceItemsOnPlaces(enEventType event, cObject* obj);
  static bool ResetMinigame(enEventType event, cObject* obj);
  // The bound commands.
  bool ResetItems(enEventType event, cObject* obj);
  bool SortItems(enEventType event, cObject* obj);

  // Five sweeps; each step moves a piece along a link into an empty place. draw(a, b) returns
  // a number in a..b (both included).
  void Scramble(const std::function<int(int, int)>& draw);
  // The marks of the selected place's moves; "$can_move" or "$no_moves" to its piece.
  void ShowMoves();
  void ClearMarks();

  const std::vector<stStonesPlace>& GetPlaces() const { return m_places; }
  // Index of the selected place; -1 when none.
  int GetSelected() const { return m_selected; }
  const std::map<std::string, bool>& GetVisibilityMap() const { return m_visibility; }
  float GetMoveTime() const { return m_moveTime; }

 protected:
  // The base's keys, "items_num", and each place's piece as "item_%02d.name"/".visible" and
  // the piece it was dealt as "item_%02d.start"; before the board is built, what was read.
  void SaveBoard(cPropertyBag& bag) override;
  // Which pieces were visible goes to the visibility map for the next build; a started,
  // unfinished game's pieces wait for the next build, which lays them where they were saved.
  void LoadBoard(cPropertyBag& bag) override;
  // Builds the board from "grid", "items" and the settings node, scrambled when
  // `randomize_start_positions` is set; a complete game's board is built solved.
  bool OnFirstEntry() override;
  // Clears the selection and the marks and re-sorts the pieces.
  void OnEntry(bool firstEntry) override;
  // No selection and no marks; unless every place needing a piece holds one, every piece
  // slides home.
  void ShowSolved() override;

 private:
  void BuildBoard();
  // The saved pieces laid on the places (where they lie and where they were dealt); false,
  // with a debug line, when the save does not fit the board (its count, an unknown piece, a
  // piece on two places), and the board then starts afresh.
  bool RestoreSavedPlaces(cObject* items);
  // Each place takes its first needed piece (none for a free place), which slides there over
  // time seconds (at once for 0).
  void LayPiecesHome(float time);
  void LoadLink(TiXmlNode* link);
  void LoadPlace(TiXmlNode* place);
  // Releases every path effect, then empties the list.
  void ClearPlaces();
  void ItemCameToRest(enEventType event, cObject* obj);
  void MoveSelectedTo(cObject* slot);
  int FindPlaceOfItem(const cObject* item) const;
  // A path effect of ours running on the piece is taken off it, so that a move in code does
  // not rewrite the place's animation.
  void DetachPathEffect(cObject* piece);
  cObject* FindObject(const std::string& name) const;

  std::string m_pathMask;
  float m_moveTime = 0.5f;
  int m_selected = -1;
  std::vector<stStonesPlace> m_places;
  std::map<std::string, bool> m_visibility;
  // Each place's pieces as read from a save (empty names: none), until the next build.
  struct stSavedPlace {
    std::string name, start;
    bool visible = false;
  };
  std::vector<stSavedPlace> m_savedPlaces;
};
