#pragma once
// The swap game's test kit: the fixture game entered with its panel open, boards of given
// classes bound afresh, chips laid by type, the board read back as text, frames until the
// board has settled, and the events the recorder saw.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game_state_test_kit.h"
#include "minigames/match3_swap/match3_swap_state.h"
#include "scene/graphics.h"


inline const char* const kRoom =
    "<object name='swap_room'>"
    "  <event type='OnComplete'/>"
    "  <object name='swap_panel' modal='true' visible='false'>"
    "    <event type='OnMessage'/>"
    "    <object name='game_field'><transform><position x='100' y='50'/></transform></object>"
    "    <object name='frozen_tiles'><transform><position x='100' y='50'/></transform></object>"
    "    <object name='fx_layer'/>"
    // The marker's arrow, as the demo's, lies over both chips of the move it shows.
    "    <object name='game_hint' visible='false'><event type='OnShow'/>"
    "      <graphics name='arrow' source='../tests/fixtures/widgets/mesh_200x100.png'>"
    "        <transform><position x='-100' y='-50'/></transform></graphics></object>"
    "    <object name='game_field_blocker'><area x='0' y='0' w='10' h='20'/></object>"
    "  </object>"
    "</object>";

class Match3SwapTest : public GameStateTest {
 protected:
  void SetUp() override {
    GameStateTest::SetUp();
    StartGame("minigames/match3_swap/game_settings.xml");
    SetLocation(kRoom);
    OpenPanel("swap_panel");
    SwitchTo(kStateMinigameMatch3Swap);
    game = dynamic_cast<cMinigameMatch3Swap*>(gApplication->currentState);
    ASSERT_NE(game, nullptr);
  }

  // A board of the rows' classes ('0'..'5', a space is a hole), bound and filled afresh;
  // goal type 0 never completes.
  void Board(const std::vector<std::string>& rows, int goalType = 0) {
    auto level = std::make_unique<stMatch3SwapLevel>();
    level->goalType = goalType;
    level->cellSize = 32;
    level->height = int(rows.size());
    level->width = int(rows[0].size());
    for (const std::string& row : rows)
      for (char c : row) level->cellClasses.push_back(c == ' ' ? 0 : c - '0');
    game->level = std::move(level);
    game->BindScene();
  }
  // Replaces every chip: '0'..'4' a chip of that type, 'I' the item, '.' nothing.
  void Lay(const std::vector<std::string>& rows) {
    for (int y = 0; y < int(rows.size()); ++y)
      for (int x = 0; x < int(rows[size_t(y)].size()); ++x) {
        cObject* cell = game->CellAt(x, y);
        if (!cell) continue;
        if (cObject* old = game->ChipOf(cell)) {
          cell->RemoveChild(old);
          delete old;
        }
        const char c = rows[size_t(y)][size_t(x)];
        cObject* chip = nullptr;
        if (c >= '0' && c <= '4')
          chip = game->TakeChipObject(c - '0', game->chipDefinitions, c - '0');
        else if (c == 'I')
          chip = game->TakeChipObject(0, game->itemDefinitions, game->ChipTypeCount());
        if (chip) game->PlaceChip(cell, chip);
      }
  }
  // Nothing left to check on the next still frame (the move search would clear a board
  // that a test laid without a move).
  void Quiet() {
    game->checkMoves = false;
    game->checkMatches = false;
    game->removals.clear();
  }
  // The cells in the removal list, as rows of 'x' and '.'.
  std::vector<std::string> Removed() {
    std::vector<std::string> rows(size_t(game->level->height),
                                  std::string(size_t(game->level->width), '.'));
    for (const auto& r : game->removals)
      for (size_t i = 0; i < game->cells.size(); ++i)
        if (game->cells[i] == r.cell)
          rows[i / size_t(game->level->width)][i % size_t(game->level->width)] = 'x';
    return rows;
  }
  // The board as Lay writes it (a hole is a space).
  std::vector<std::string> Chips() {
    std::vector<std::string> rows;
    for (int y = 0; y < game->level->height; ++y) {
      std::string row;
      for (int x = 0; x < game->level->width; ++x) {
        cObject* cell = game->CellAt(x, y);
        const int tag = cMinigameMatch3Swap::TagOf(game->GetChipAt(x, y));
        row += !cell ? ' ' : tag < 0 ? '.' : tag >= game->ChipTypeCount() ? 'I' : char('0' + tag);
      }
      rows.push_back(row);
    }
    return rows;
  }
  // Runs frames until the board is full and still with nothing left to judge.
  void Settle(int maxFrames = 400) {
    for (int i = 0; i < maxFrames; ++i) {
      Frames(1, 0.05f);
      bool still = false, gaps = true;
      game->InspectField(still, gaps);
      if (still && !gaps && game->removals.empty() && !game->checkMatches &&
          !game->checkMoves && game->swapDx == 0 && game->swapDy == 0)
        return;
    }
  }
  int Events(const std::string& object, int event) {
    int n = 0;
    for (const auto& r : recorder.records) n += r.object == object && r.event == event;
    return n;
  }
  bool MessageSeen(const std::string& flag) {
    for (const auto& r : recorder.records)
      if (std::find(r.flags.begin(), r.flags.end(), flag) != r.flags.end()) return true;
    return false;
  }

  cMinigameMatch3Swap* game = nullptr;
};
