#pragma once
// The level of the swap match-three game: the goal, the cell size, the board's shape and its
// special cells, read from the `scene` element of the game's settings node. The shape comes
// from a small form image in which every pixel stands for one cell; its red and blue channels
// give the cell's class.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The classes of a grid position, from the form image and changed in play by ice and dirt.
enum enMatch3CellClass : int {
  kMatch3Hole = 0,        // no cell
  kMatch3Plain = 1,       // plain cell
  kMatch3CrackedIce = 2,  // one more match melts the ice
  kMatch3Ice = 3,         // two matches melt the ice
  kMatch3Dirt = 4,        // one match sweeps the dirt
  kMatch3DoubleDirt = 5,  // two matches sweep the dirt
};

// Playable cells take part in falling and can be the target of a swap; frozen ones hold
// their chip in place.
inline bool IsMatch3Playable(int cellClass) {
  return cellClass == kMatch3Plain || cellClass == kMatch3Dirt || cellClass == kMatch3DoubleDirt;
}

struct stMatch3SwapLevel {
  // 1 remove the goal counts, 2 clear all ice and dirt, 3 bring every item down; any other
  // value never completes. A level read from a `scene` without `type` has 0.
  int32_t goalType = 1;
  float cellSize = 64;
  int32_t width = 8;
  int32_t height = 8;
  // Chip types new chips are drawn from; empty means every chip definition.
  std::vector<int32_t> availableChips;
  // Item-definition indices; one item is placed per entry when the board is filled.
  std::vector<int32_t> availableItems;
  // width x height classes, row by row from the top.
  std::vector<int32_t> cellClasses;
  // Per chip type, how many must be removed (goal type 1).
  std::vector<int32_t> goalCounts;
  // The hint shows once the hint request passes it.
  float helpTime = 7;
};

// The class of one form pixel (A8R8G8B8): red above 240 plain, above 80 ice, above 0 cracked
// ice; else blue 200 and up dirt, 100 and up double dirt; else a hole.
int Match3FormClass(uint32_t argb);
// Appends the classes of a locked picture, rows from the top; pitch is counted in pixels.
void ReadMatch3Form(const uint32_t* pixels, int width, int height, int pitch,
                    std::vector<int32_t>& classes);
// A comma-separated list of integers (atoi each), keeping the entries that, read as unsigned,
// are below limit: so a negative entry is dropped.
std::vector<int32_t> ParseMatch3IndexList(const std::string& text, size_t limit);
// A comma-separated list of integers (atoi each), at most `count` of them.
std::vector<int32_t> ParseMatch3GoalCounts(const std::string& text, size_t count);
