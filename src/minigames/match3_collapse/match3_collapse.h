#pragma once
// The match-three collapse game (state 12, "minigame_match3_collapse"): the player clicks a
// tile and the group of touching tiles of its kind disappears when it is large enough; the
// tiles above fall and new ones drop in from above. Boards are described by `game` elements
// of the settings node, chosen by name. The board works on tiles and kinds only through the
// two interfaces below; the scene-object implementations pool clones of hidden templates.
// Script requests are queued and run at the start of the next frame; input stays locked
// while the board is busy. Nothing of the board is saved but its win: the state is shared by
// every board, so each game records its own win in a flag of its own (wonFlag) and a board
// started again with that flag up is laid out won and takes no move.
#include <cstdint>
#include <limits>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "minigames/base/minigame_state.h"
#include "minigames/match3_collapse/match3_collapse_tables.h"

class cObject;
class cGameController;

namespace Match3Collapse {

struct cMatch3CollapseGameTileSettings {
  std::string object;
  std::string onAppear;
  std::string onDisappeared;
  std::string onDisappearing;
  std::string onCollapse;
  std::string onReachBottom;
  bool collapsable = true;
  float probability = 0;
  int32_t min = 0;
  int32_t max = std::numeric_limits<int32_t>::max();
  bool goalMax = false;
};

struct cMatch3CollapseGameSettings {
  std::string name;
  std::string location;
  int32_t boardWidth = 0;
  int32_t boardHeight = 0;
  int32_t tileOffsetX = 0;
  int32_t tileOffsetY = 0;
  int32_t tileWidth = 0;
  int32_t tileHeight = 0;
  int32_t seed = 0;
  int32_t goal = 0;
  int32_t moves = 0;
  int32_t collapseAdjacentTilesGreatThan = 2;
  std::string onCollapseSucceed;
  std::string onCollapseFailed;
  float moveTime = 0.1f;
  float delayBeforeDelete = 0.8f;
  std::string goalWidget;
  std::string movesWidget;
  std::string onInitialize;
  // Script flag held true while a deletion by kind is pending (the `onCollapse` key of a game).
  std::string onDeleteType;
  // The script flag that records this board won (key `wonFlag`, by default
  // "minigame_match3_collapse_" + name + "_complete"): raised by the goal's last collapse and
  // by a skip alike, saved with the play-through, and read when the board is started again.
  std::string wonFlag;
  cGameDataMap<std::string, cMatch3CollapseGameTileSettings> tiles;
};

using tGames = cGameDataMap<std::string, cMatch3CollapseGameSettings>;

void ReadCollapseTileSettings(const RO50::TiXmlNode* element, cMatch3CollapseGameTileSettings& r);
void ReadCollapseGameSettings(const RO50::TiXmlNode* element, cMatch3CollapseGameSettings& r);
// Reads every `game` child of node into games (emptied first; null node: empty table).
void ReadCollapseGames(const RO50::TiXmlNode* node, tGames& games);

class iMatch3TilePrototype {
 public:
  virtual ~iMatch3TilePrototype() = default;
  virtual float GetProbability() const = 0;
  virtual int32_t GetMin() const = 0;
  virtual int32_t GetMax() const = 0;
  virtual bool IsCollapsable() const = 0;
  virtual bool IsGoalKind() const = 0;
  virtual void Reserved(int, int) {}
};

struct cMatch3TileInstance;

class iMatch3Tile {
 public:
  virtual ~iMatch3Tile() = default;
  virtual iMatch3TilePrototype* GetPrototype() const = 0;
  virtual void SetPrototype(iMatch3TilePrototype* kind) = 0;
  virtual void Appear() = 0;
  virtual void PlaceAt(cMatch3TileInstance* cell, int dx, int dy) = 0;
  virtual void MoveTo(cMatch3TileInstance* cell, int unused) = 0;
  virtual bool IsMoving() const = 0;
  virtual void Update(float) {}
  virtual void OnCollapseFailed() {}
  virtual void OnCollapse() {}
  virtual void OnDisappearing() {}
  virtual void OnDisappeared() {}
  virtual void MarkFalling() {}
};

class comparer_binary {
 public:
  virtual ~comparer_binary() = default;
  virtual bool Compare(const iMatch3Tile* a, const iMatch3Tile* b) const = 0;
};

// Same kind object, and that kind collapses.
class cMatch3TileComparerByProto : public comparer_binary {
 public:
  bool Compare(const iMatch3Tile* a, const iMatch3Tile* b) const override;
};

struct cMatch3TileInstance {
  std::unique_ptr<iMatch3Tile> tile;
  int32_t mark = 0;
  int32_t index = 0;
  int32_t x = 0;
  int32_t y = 0;
  cMatch3TileInstance* up = nullptr;
  cMatch3TileInstance* down = nullptr;
  cMatch3TileInstance* left = nullptr;
  cMatch3TileInstance* right = nullptr;
  bool occupied = false;
};

using tWeights = std::vector<std::pair<float, iMatch3TilePrototype*>>;

// Stack search from start (up, down, left, right); the start cell always counts.
int FloodFill(cMatch3TileInstance* start, int32_t stamp, const comparer_binary& comparer,
              std::vector<cMatch3TileInstance*>* out);
int FindLargestGroup(std::vector<cMatch3TileInstance>& cells, int32_t& counter,
                     const comparer_binary& comparer);

class iMatch3State {
 public:
  virtual ~iMatch3State() = default;
  virtual void AddPrototype(iMatch3TilePrototype* kind) = 0;
  virtual void CreateBoard(int width, int height) = 0;
  virtual void Fill(int seed) = 0;
  virtual bool HasMoves() = 0;
  virtual void DeleteRandomKind() = 0;
  virtual void Clear() = 0;
};

class cMatch3State : public iMatch3State {
 public:
  ~cMatch3State() override;
  void AddPrototype(iMatch3TilePrototype* kind) override;
  void CreateBoard(int width, int height) override;
  void Fill(int seed) override;
  bool HasMoves() override;
  void DeleteRandomKind() override {}
  void Clear() override;
  virtual iMatch3Tile* CreateTile() = 0;
  virtual float BuildWeights(bool initialFill, tWeights& out);
  virtual int32_t GetRemainingGoal() const { return std::numeric_limits<int32_t>::max(); }

  // Null when there are no kinds.
  iMatch3TilePrototype* PickPrototype(bool initialFill);
  int CountTilesOfKind(const iMatch3TilePrototype* kind) const;

  std::vector<std::unique_ptr<iMatch3TilePrototype>> kinds;
  std::vector<cMatch3TileInstance> cells;
  int32_t cellCount = 0;
  int32_t width = 0;
  float totalWeight = 0;
  int32_t stampCounter = 0;
};

class cMatch3CollapseState : public cMatch3State {
 public:
  ~cMatch3CollapseState() override;
  void DeleteRandomKind() override;
  iMatch3Tile* CreateTile() override;
  int32_t GetRemainingGoal() const override { return goal - goalProgress; }

  void Setup(cMatch3CollapseGameSettings* game, cObject* root);
  void CollapseAt(cObject* object);
  void DeleteTiles(const std::vector<cObject*>& objects);
  void DeleteKindsByName(const std::vector<std::string>& names);
  void DeleteKinds(const std::vector<iMatch3TilePrototype*>& list);
  void PerformPendingDeletes();
  void UpdateWidgets();
  bool Update(float dt);
  void AddPendingDeletes(const std::vector<cMatch3TileInstance*>& list);
  void CollapseColumns(const std::vector<cMatch3TileInstance*>& list, int32_t stamp);
  void UpdateTiles(float dt);
  // A running game: set up and not cleared since.
  bool IsRunning() const { return settings != nullptr; }
  // The object of a tile in the largest group a click would collapse (more tiles than the
  // game's collapseAdjacentTilesGreatThan, none of them on its way out); null when there is
  // no such group or no running game.
  cObject* FindCollapsibleTile();

  cDictionary<cObject*, cMatch3TileInstance*> objectIndex;
  cDictionary<std::string, iMatch3TilePrototype*> kindIndex;
  int32_t movesLeft = 0;
  int32_t goal = 0;
  int32_t goalProgress = 0;
  cObject* goalWidget = nullptr;
  cObject* movesWidget = nullptr;
  cMatch3CollapseGameSettings* settings = nullptr;
  std::vector<cMatch3TileInstance*> pending;
  float deleteTimer = 0;
  // Flags, messages and the active root; null runs the board without scripts.
  cGameController* controller = nullptr;
};

int CompactColumn(cMatch3TileInstance* a, int32_t stamp);

}  // namespace Match3Collapse

class cMatch3CollapseTilePrototype : public Match3Collapse::iMatch3TilePrototype {
 public:
  cMatch3CollapseTilePrototype(const Match3Collapse::cMatch3CollapseGameTileSettings* tile,
                               const Match3Collapse::cMatch3CollapseGameSettings* game,
                               cObject* root);
  ~cMatch3CollapseTilePrototype() override;
  float GetProbability() const override { return tileSettings->probability; }
  int32_t GetMin() const override { return tileSettings->min; }
  int32_t GetMax() const override { return tileSettings->max; }
  bool IsCollapsable() const override { return tileSettings->collapsable; }
  bool IsGoalKind() const override { return tileSettings->goalMax; }
  // Oldest pooled clone, else a new clone of the template; null without a template.
  cObject* AcquireObject();
  void ReleaseObject(cObject* object);

  const Match3Collapse::cMatch3CollapseGameTileSettings* tileSettings;
  const Match3Collapse::cMatch3CollapseGameSettings* gameSettings;
  cObject* templateObject = nullptr;
  std::list<cObject*> pool;
};

class cMatch3CollapseTile : public Match3Collapse::iMatch3Tile {
 public:
  explicit cMatch3CollapseTile(Match3Collapse::cMatch3CollapseState* board) : board(board) {}
  // Returns the object to its kind's pool.
  ~cMatch3CollapseTile() override;
  Match3Collapse::iMatch3TilePrototype* GetPrototype() const override { return kind; }
  void SetPrototype(Match3Collapse::iMatch3TilePrototype* kind) override;
  void Appear() override;
  void PlaceAt(Match3Collapse::cMatch3TileInstance* cell, int dx, int dy) override;
  void MoveTo(Match3Collapse::cMatch3TileInstance* cell, int unused) override;
  bool IsMoving() const override;
  void Update(float dt) override;
  void OnCollapse() override;
  void OnDisappearing() override;
  void OnDisappeared() override;
  void MarkFalling() override { falling = true; }

  cMatch3CollapseTilePrototype* kind = nullptr;
  cObject* object = nullptr;
  Match3Collapse::cMatch3CollapseState* board;
  bool falling = false;

 private:
  void Raise(const std::string& message);
};

class cMinigameMatch3Collapse : public cMinigameStateEx {
 public:
  class iAction {
   public:
    virtual ~iAction() = default;
    virtual void Execute(Match3Collapse::cMatch3CollapseState& board) = 0;
  };

  cMinigameMatch3Collapse();
  ~cMinigameMatch3Collapse() override;

  enGameStateId GetStateId() const override { return kStateMatch3Collapse; }
  void PreInit() override {}
  bool IsLocationState() const override { return false; }
  void Leave() override;
  void LoadConfig() override;
  void Update(float dt) override;
  bool IsSavingEnabled() const override { return false; }
  bool UpdateWhenPaused() const override { return false; }
  bool NeedsExitStep() const override { return true; }
  void ExitStep() override;
  bool HasGame(const std::string& name) const override;

  void StartMatch3(const std::string& gameName);
  bool OnCollapseSameTiles(enEventType event, cObject* sender);
  bool OnDeleteTile(enEventType event, cObject* sender);
  bool OnDeleteType(enEventType event, cObject* sender);
  bool OnPerformPendingDeletes(enEventType event, cObject* sender);
  // One move spent; the last one tells the sender OnFail (the room tells the player and starts
  // the board again) and the board takes no click until then.
  bool DecrementMoves(enEventType event, cObject* sender);
  bool IncrementAchievements(enEventType event, cObject* sender);
  // The hint on the board points at a group that would collapse; without one (or before a
  // game runs) the common hint searches the room.
  bool ShowHintOnBoard(enEventType event, cObject* sender);

  Match3Collapse::tGames games;
  Match3Collapse::cMatch3CollapseState board;
  std::vector<std::unique_ptr<iAction>> actions;
  float idleTimer = -1;
  // The last move was spent without the goal (DecrementMoves reached 0): the board refuses
  // clicks until it is started again.
  bool outOfMoves = false;

 protected:
  // A location that has a collapse game of its own goes to that game's location, and the GUI
  // offers the way back.
  void OnEntry(bool firstEntry) override;
  // A won board: the goal's counter full, its record (the game's wonFlag) raised, and the
  // tiles leaving the board, as after the goal's last collapse. A skip and the goal reached by
  // hand both come here, so each board records its own win.
  void ShowSolved() override;

 private:
  // The board of a won game: no tile left in view, nothing pending; it takes no move. Laid
  // again every frame while won, so that a collapse running when the goal was reached (its
  // group, the falls it started) cannot bring a tile back.
  void LayWonBoard();
  bool StartMatch3Command(enEventType event, cObject* sender);
  void Queue(iAction* action) { actions.emplace_back(action); }
  // Set while queued actions or the board's own update run: a script reached from there
  // must not clear the board under them.
  bool m_boardWorking = false;
};
