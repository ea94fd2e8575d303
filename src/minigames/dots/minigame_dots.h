#pragma once
// cMinigameDots: a prisoner on a field of hexagonal cells. Each click blocks an empty cell and
// lets the prisoner take one step along its shortest way of empty cells to the border; the
// player wins when no way is left, the prisoner when it steps onto a border cell.
//
// The field has R = rows + 2 rows and K = cols + 2 columns (a frame of border cells); the cell
// in column j and row i has index j * R + i. Every other column stands half a cell higher and
// loses its row 1 to the border. The cells are objects copied from a template file at run time
// under "field"; the game talks to them and to the prisoner through messages. Nothing is saved:
// the completion flag, saved with the play-through, is the record that the prisoner was trapped.
#include <string>
#include <vector>

#include "minigames/base/minigame_state.h"

class cObject;

enum enDotsCellState { kDotsOutside = 0, kDotsBlocked = 1, kDotsPrisoner = 2, kDotsEmpty = 3 };

// Direction names in neighbour order: top, top_right, bottom_right, bottom, bottom_left,
// top_left.
extern const char* const gDotsDirections[6];

struct stDotsCell {
  bool marked = false;
  unsigned distance = ~0u;
  cObject* object = nullptr;  // owned by "field"
  int neighbours[6] = {};     // may lie outside the field
  int state = kDotsOutside;
  int initialState = kDotsOutside;
};

// Every space removed, split at separator, each part read with base-10 strtol; a part
// without a number is left out.
void SplitNumbers(const std::string& text, char separator, std::vector<int>& out);

class cMinigameDots : public cMinigameStateEx {
 public:
  cMinigameDots();
  ~cMinigameDots() override;

  bool IsSavingEnabled() const override { return false; }
  void ResetField() override;
  void LoadField(stSettingsNode& settings) override;
  // Unless the prisoner is trapped already, every empty cell beside it is blocked: the trap
  // a hand solve closes.
  void ShowSolved() override;

  // Blocks the clicked cell when it is empty, then the prisoner's turn in any case; a solved
  // field takes no click.
  bool ClickOnCell(enEventType event, cObject* cell);
  // One prisoner step along its escape path, searched again when the old one is blocked.
  bool AutoPrisonerEscape(enEventType event, cObject* sender);
  // Deletes the cell objects and empties the field.
  bool ReleaseDots(enEventType event, cObject* sender);
  // Cells back to their initial states, the prisoner to its start; then the base's reset.
  static bool ResetMinigame(enEventType event, cObject* sender);

  // Cells (and their objects when the template loads and "field" exists) for the current
  // size; no cell at all when the template does not load.
  void BuildField(const std::string& templateFile);
  void ResetCells();
  bool IsPathOpen() const;
  // The stored path becomes a shortest way from the prisoner's cell through empty cells to a
  // border cell, the first in direction order among equally short ones; empty when none.
  void FindEscapePath();
  // The prisoner's cell is on the field and the field has cells.
  bool IsPlayable() const;
  int CellCount() const { return int(cells.size()); }

  std::vector<stDotsCell> cells;
  std::vector<int> path;
  cObject* prisoner = nullptr;
  int prisonerCell = 0;
  int prisonerStart = 1;
  int rows = 3;     // R, with the border
  int columns = 3;  // K, with the border
  bool firstRowShort = true;
  float cellWidth = 80;
  float cellHeight = 70;
  float cellShift = -20;
  float moveTime = 0.4f;
  std::string jumpSource = "locations/ce/bonus_game/effects.xml";

 protected:
  // The field from the settings; a game loaded with the completion flag up (no replay) enters
  // it solved.
  bool OnFirstEntry() override;

 private:
  cObject* FindObject(const std::string& name) const;
  void Send(cObject* object, const char* message);
  void MovePrisoner(int from, int to);
};
