#pragma once
// cMinigameShip: a ship on a grid of sea cells. The player composes a route letter by letter
// (N, S, E, W: the first letter of the clicked direction button's name) and starts the
// voyage from the start cell; the route sailed stays shown (and sails again) until the next
// letter begins a new route, so the route shown is always the one set or sailed. The state
// turns the route into keyframe animations of the ship, cell by cell, until the route ends,
// the ship leaves the grid or meets a rock ("block"), or it reaches a cell of any other type
// than "empty" (the goal). The outcome is told to the scripts through
// the flags "ship_crashed" and "mg_ship_completed", set before the animation plays; the
// scripts react when it ends and complete the game.
//
// The grid comes from the settings node's `field` elements on the first entry. "PathText" and
// "ship" are borrowed from the location's tree. A started, unfinished game saves the route
// composed and the route last sailed; the first entry after a load puts the ship where that
// voyage ended and shows the route, so that a quit keeps what leaving the room keeps.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "minigames/base/minigame_state.h"
#include "scene/transformation.h"

class cObject;
class TiXmlNode;

struct stShipCell {
  std::string type;  // "empty" sea, "block" a rock, anything else the goal
  bool start = false;
  float pos_x = 0;  // the ship's position on the cell, offsets included
  float pos_y = 0;
};

// What one voyage plays: the keys of the ship's position and of its turning part's rotation
// and scale, and the outcome.
struct stShipVoyage {
  std::vector<stKeyframe> position;
  std::vector<stKeyframe> scale;
  std::vector<stKeyframe> rotation;
  bool crashed = false;
  bool completed = false;
};

class cMinigameShip : public cMinigameState {
 public:
  cMinigameShip();

  const char* GetName() const override { return "minigame_ship"; }
  // Route, solution and grid emptied, then the base's reset.
  void Reset() override;
  void DescribeSavedState(cSavedLayout& layout) const override;

  // The commands; each works on the current game state when it is a ship game.
  static bool ClickOnDirection(enEventType event, cObject* sender);
  static bool ClickOnStartTravel(enEventType event, cObject* sender);
  static bool ResetShip(enEventType event, cObject* sender);
  static bool ShowRightPath(enEventType event, cObject* sender);
  // From a sender whose name holds "skip": sails the solution and leaves the completion to
  // the scripts; otherwise the base's completion.
  static bool CompleteMinigame(enEventType event, cObject* sender);

  // The keys and outcome of the current route from the start cell (no objects touched).
  stShipVoyage PlanVoyage() const;
  // Plays the route: flags, ship animations, OnSuccess on the ship, "ship_transform".
  void Travel();
  // Ship back to its start cell, route cleared, its turning part straightened.
  void PlaceShipAtStart();
  // Appends the letter of the button (refused at max_path_length with OnFail on
  // "travel_button"); the first letter after a voyage begins a new route.
  void AddDirection(cObject* button);
  bool HasGrid() const { return !grid.empty(); }

  uint32_t max_path_length = 0;
  uint32_t grid_width = 0;
  uint32_t grid_height = 0;
  float offset_x = 0;
  float offset_y = 0;
  int32_t startX = 0;
  int32_t startY = 0;
  std::vector<std::vector<stShipCell>> grid;  // grid[x][y]
  std::string path;
  std::string right_path;
  cObject* pathText = nullptr;
  cObject* ship = nullptr;

 protected:
  // The base's keys; a started, unfinished game adds ship_route (the route composed) and
  // ship_sailed (the route of the last voyage, "" when the ship stands at its start), letters
  // N, S, E, W; the two alike when no letter was set since the voyage. Before the grid is read,
  // what was read.
  void SaveBoard(cPropertyBag& bag) override;
  // The base's keys; the routes wait for the next first entry.
  void LoadBoard(cPropertyBag& bag) override;
  // With a settings node: the keys, the objects and the grid; the ship to its start and the
  // input unlocked. Without one the next entry reads the game again.
  bool OnFirstEntry() override;
  // The ship where its solution's voyage ends (right_path from the start cell), turned as it
  // arrives there, nothing moving, the route shown: after a hand solve, a skip's voyage, a
  // return and a restart alike.
  void ShowSolved() override;

 private:
  void ReadField(TiXmlNode* element);
  void ShowPath();
  void UnlockInput();
  // The ship at once where the voyage of the current route ends, turned as it arrives.
  void PutShipAtVoyageEnd();
  // The routes read from a save, each checked against the settings' longest route.
  void RestoreSavedRoute();

  // The route of the last voyage since the ship stood at its start.
  std::string m_sailed;
  // The route shown is the one last sailed: the next letter begins a new route.
  bool m_routeSailed = false;
  // The routes read from a save (composed, sailed), waiting for the first entry.
  std::optional<std::pair<std::string, std::string>> m_savedRoute;
};
