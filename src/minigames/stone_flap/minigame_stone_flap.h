#pragma once
// cMinigameStoneFlap: chips on a grid, each moving one way only. Clicking a chip slides it one
// cell in its direction, pushing a chip in the way one cell further when the cell beyond is
// free and on the grid. Every chip has a final cell, marked by its hole object
// ("<chip name>_hole"); when every chip lies on its final cell the game completes.
//
// A started, unfinished game saves each chip's cell; the first entry after a load lays the
// chips there instead of on their start cells when the save holds as many chips as the
// settings list, so that a quit keeps what leaving the room keeps. The chip objects are
// borrowed from the location's tree.
#include <utility>
#include <vector>

#include "minigames/base/minigame_state.h"
#include "platform/framework/math.h"

class cObject;

struct stStoneFlapChip {
  cObject* object = nullptr;
  int dx = 0, dy = 0;
  int startX = 0, startY = 0;
  int currentX = 0, currentY = 0;
  int finalX = 0, finalY = 0;
};

// Directions 0..3: right, up, left, down (y grows downward).
extern const int gStoneFlapDirections[4][2];

class cMinigameStoneFlap : public cMinigameState {
 public:
  cMinigameStoneFlap();

  // Also for an instance of the custom host: the settings node is always this one.
  const char* GetName() const override { return "minigame_stone_flap"; }
  void DescribeSavedState(cSavedLayout& layout) const override;
  // A new game: the saved cells forgotten, then the base's reset.
  void Reset() override;

  // Slides the clicked chip (by name); a chip that cannot move ends the command at once, and
  // a solved board takes no click.
  bool ClickOnChip(enEventType event, cObject* chip);
  // Shows every chip on its final cell; the cells the game plays with stay as they are.
  bool SetChipsToFinalPositions(enEventType event, cObject* sender);
  // Chips back to their start cells, then the base's reset.
  static bool ResetMinigame(enEventType event, cObject* sender);

  // The direction of a `direction` value: (0, 0) for anything outside 0..3.
  static void DirectionOf(int direction, int& dx, int& dy);
  RO50::TVec2 CellPosition(int column, int row) const;
  void PlaceChipsAtStart();
  void PlaceHoles();
  // A chip lies there, or the cell is off the grid.
  bool IsCellBlocked(int column, int row) const;
  // The first chip on the cell in front of chip i; i itself when none.
  int FindChipAt(int i) const;
  // Whether chip i may move; pushes the chip in front (in chip i's direction) when it can.
  bool TrySlide(int i);
  // OnSuccess or OnFail on every chip; true when all lie on their final cells.
  bool IsSolved();

  std::vector<stStoneFlapChip> chips;
  int leftPoint = 0;
  int topPoint = 0;
  int fieldWidth = 0;
  int fieldHeight = 0;
  float speed = 0.3f;
  int offset = 64;

 protected:
  // The base's keys; a started, unfinished game adds flap_chips and each chip's cell
  // (flap_chip_<i>.x, .y), the cells read while the board is not built yet.
  void SaveBoard(cPropertyBag& bag) override;
  // The base's keys; the cells wait for the next first entry.
  void LoadBoard(cPropertyBag& bag) override;
  // Reads the chips and lays them and their holes out; without the settings document the
  // next entry tries again.
  bool OnFirstEntry() override;
  // Unless the chips stand on their final cells already, every chip is put there at once
  // (its cell and its picture).
  void ShowSolved() override;

 private:
  void ReadChip(TiXmlNode* element, cObject* root);
  void MoveTo(stStoneFlapChip& chip, int column, int row);
  // The chips laid on the cells read from a save, each checked against the grid.
  void RestoreSavedCells();

  // Each chip's cell read from a save (column, row), waiting for the first entry.
  std::vector<std::pair<int, int>> m_savedCells;
};
