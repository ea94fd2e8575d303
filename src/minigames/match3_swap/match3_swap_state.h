#pragma once
// cMinigameMatch3Swap: the swap match-three mini-game (state 23, "minigame_match3swap"). The
// player swaps two neighbouring chips; a run of three or more of one type in a row or column
// is removed, chips above fall into the gaps and new ones drop in at the top. Ice over cells,
// dirt under chips and items to bring down to the bottom row come from the level.
//
// The board lives in the screen's tree: one cell object per grid position under
// "game_field" (the cell owns its border pieces, its dirt layer and its chip), the centre
// pieces as graphics of "game_field", the ice overlays under "frozen_tiles", the chip effects
// under "fx_layer". The state borrows those objects (the watched pointers become null when
// the tree dies) and owns the level record and the pool of removed chips kept for reuse.
// Nothing is saved: the board starts afresh after a new game or a restart of the program.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "minigames/base/minigame_state.h"
#include "minigames/match3_swap/match3_swap_level.h"
#include "platform/framework/random.h"
#include "scene/object.h"

class cGraphics;

// A chip or item object of the board: a scene object with the type tag it was made for (chip
// type, or the number of chip definitions + the item definition).
class cMatch3Chip : public cObject {
 public:
  int32_t tag = -1;
};

class cMinigameMatch3Swap : public cMinigameState {
 public:
  // The piece kinds of the cell artwork, in the order of their element names.
  enum enPiece {
    kCenter, kLeft, kTopLeft, kTop, kTopRight, kRight, kBottomRight, kBottom, kBottomLeft,
    kTopLeftInv, kBottomLeftInv, kPieceKinds
  };
  static const char* const kPieceNames[kPieceKinds];

  struct stRemoval {
    cObject* cell = nullptr;
    bool released = false;
  };
  struct stEffect {
    cObject* effect = nullptr;
    bool finished = false;
  };
  struct stMove {
    int32_t neighbour = -1;
    int32_t source = -1;
  };

  cMinigameMatch3Swap();
  // Deletes the pooled chips.
  ~cMinigameMatch3Swap() override;

  enGameStateId GetStateId() const override { return kStateMinigameMatch3Swap; }
  // Entered again while it runs: only a cleaning pass ends. Otherwise the base's entry.
  void Enter() override;
  void Update(float dt) override;
  void OnEvent(enEventType event, cObject* object) override;
  bool IsSavingEnabled() const override { return false; }
  // At shutdown the application applies a pending switch and, with saving off, saves nothing.
  bool NeedsExitStep() const override { return true; }
  void ExitStep() override {}
  // A new game: the pool, the definitions and the level go; the cells stay in the screen
  // until the next board is bound.
  void Reset() override;
  // Before the first entry: the chips of the first fill are made into the pool, a slice of
  // about budgetMs a call, so that the entry frame takes them rather than loading them. Each
  // chip type gets half as much again as an even share of the level's cells (the fill draws
  // at random; what one type lacks is made on entry, what is left serves the refills). The
  // first call only reads the level; each later one makes at least one chip and at most as
  // many as budgetMs holds at kChipMs each, fewer when the clock says the share is spent.
  bool PrepareEntry(double budgetMs) override;
  // What making one chip takes at most on two cores of the machines the game is measured on
  // (about 0.02 ms there), with room for a busier one, in milliseconds.
  static constexpr double kChipMs = 0.1;
  static int ChipsPerStep(double budgetMs);
  // Before the first entry: the level's form picture, read by the entry's first step (its
  // colours kept), and the pictures of every chip and item, which the chips made ahead load.
  void CollectEntryPictures(std::vector<std::string>& names) const override;

  // ---- level and board ----
  // The classes of the scene element's form picture into out (its width, height and
  // cellClasses); false when there is no form or it cannot be read.
  bool ReadForm(TiXmlNode* scene, stMatch3SwapLevel& out) const;
  // The level the `scene` element describes, for a settings node of chips chip and items
  // item definitions; null (and a debug line) without a scene or a readable form.
  std::unique_ptr<stMatch3SwapLevel> ReadLevel(TiXmlNode* scene, size_t chips,
                                               size_t items) const;
  // Takes the level read ahead, or reads the `scene` element (null: nothing), and binds the
  // board. A form image that cannot be read leaves no level record.
  void LoadLevel(TiXmlNode* scene);
  // Finds the screen's objects in the active root, deletes an earlier board, builds and fills
  // the new one. Without "game_field" or "frozen_tiles" the level record is dropped.
  void BindScene();
  // The cells of the level's live classes in "game_field", framed by artwork chosen from the
  // shape around each cell, with their ice overlays in "frozen_tiles" and their dirt layers.
  void BuildField();
  void FillField();
  // A new graphics of a random piece of the kind (inverted: the `_inv` variant of the two
  // corner kinds when there is one); null when the kind's list is empty.
  cGraphics* MakeCellPiece(int kind, bool inverted);
  // A chip object of definitions[index] with the tag, from the pool when it holds one of
  // that tag; null for an index out of range. The caller attaches it.
  cObject* TakeChipObject(int index, const std::vector<TiXmlNode*>& definitions, int tag);
  // Keeps the dirt layer under (dirt on top off) or over the chip after the cell changed.
  void PlaceDirtLayer(cObject* cell);
  // Puts the chip at rest into the cell, last, and restores the dirt layer's place.
  void PlaceChip(cObject* cell, cObject* chip);
  // Whether a chip of type t at (x, y) would join two or more of its type in a row or column.
  bool WouldMatch(int x, int y, int t);

  // ---- play ----
  void InspectField(bool& still, bool& gaps);
  void SetFieldBlocked(bool blocked);
  bool IsBusy();
  void HideChipMarks();
  void ShowChipMarks(cObject* chip);
  bool SwapChips(int x, int y, int dx, int dy);
  void TrySwapWith(int index);
  bool ResolveMatches();
  bool HitIce(cObject* chip);
  bool HitDirt(cObject* chip);
  void ReleaseDeadChips();
  // Lists the cell's chip as being removed (once) before its OnMessage runs, so that a script
  // that answers with DeleteChip at once is heard.
  void ListForRemoval(cObject* cell);
  void SpawnChipFx(cObject* cell);
  bool IsGoalReached() const;
  // ---- falling, moves, hint ----
  bool FallStep();
  bool TestMove(int x, int y, int direction);
  void CheckMovesOrClear();
  void ShowMoveHint();

  // ---- commands ----
  bool ClickOnChip(enEventType event, cObject* sender);
  bool DeleteChip(enEventType event, cObject* sender);
  bool DeleteFx(enEventType event, cObject* sender);
  bool CleanField(enEventType event, cObject* sender);
  static bool ShowHint(enEventType event, cObject* sender);

  // ---- the board as it stands ----
  bool Inside(int x, int y) const;
  // The cell object at (x, y); null outside the grid or at a hole.
  cObject* CellAt(int x, int y) const;
  // The chip of a cell: its first child with dirt on top, else its last; null when the
  // cell holds no more children than dirt layers.
  cObject* ChipOf(cObject* cell) const;
  // The first or last child of a cell with at least one child (a dirt layer when that is
  // all the cell holds).
  cObject* FrontChild(cObject* cell) const;
  cObject* GetChipAt(int x, int y) const;
  int FindCellOfChip(const cObject* chip) const;
  bool IsPlayableCell(int x, int y) const;
  static int TagOf(const cObject* object);
  // A running keyframe animation.
  static bool IsAnimating(const cObject* object);
  int ChipTypeCount() const { return int(chipDefinitions.size()); }

  std::array<std::vector<TiXmlNode*>, kPieceKinds> pieceLists;
  std::vector<cObject*> cells;
  std::vector<cObject*> frostObjects;
  std::vector<int32_t> liveClasses;
  cObject* gameField = nullptr;
  cObject* fieldBlocker = nullptr;
  cObject* fxLayer = nullptr;
  cObject* frozenTiles = nullptr;
  cObject* gameHint = nullptr;
  stMove hintPair;
  std::vector<stRemoval> removals;
  std::vector<stEffect> effects;
  int32_t pressX = 0, pressY = 0;
  int32_t selectedColumn = 0, selectedRow = 0;
  cObject* selection = nullptr;
  int32_t swapDx = 0, swapDy = 0;
  bool checkMatches = false;
  bool checkMoves = false;
  bool refillRequest = false;
  bool cleaning = false;
  float hintRequest = 0;
  std::vector<int32_t> counters;
  std::unique_ptr<stMatch3SwapLevel> level;
  std::vector<TiXmlNode*> chipDefinitions;
  std::vector<TiXmlNode*> itemDefinitions;
  std::map<std::string, TiXmlNode*> chipEffects;
  // Owned: chips off the board, in the order they were returned.
  std::vector<cObject*> chipPool;
  std::vector<stMove> hintCandidates;
  bool randomHint = false;
  float fallTime = 0.3f;
  float swapTime = 0.3f;
  // Read and kept; the chips' own scripts time their removal.
  float dieTime = 0.3f;
  bool dirtOnTop = false;
  // Non-zero: the deal, the refills and the hint's pick come from this seed, so that a board
  // can be played again move for move; 0 (the default): from the game's own generator.
  int seed = 0;
  RO50::TRandom seededRandom;
  // The next number of the board's draw.
  uint32_t Draw32();

 protected:
  // Nothing of this state is saved, not even started and complete: a game loaded with the
  // completion flag up enters the board solved.
  void SaveBoard(cPropertyBag&) override {}
  void LoadBoard(cPropertyBag&) override {}
  // Settings and level (the board is built then).
  bool OnFirstEntry() override;
  // A board kept from before goes into a screen tree made anew; the counters and the
  // cleaning are cleared.
  void OnEntry(bool firstEntry) override;
  // Goal 3: every item still on the board leaves it as one brought down does; goal 2: every
  // ice and dirt layer goes. The marks of a selection or a hint go too.
  void ShowSolved() override;

 private:
  // ---- building the board ----
  // A live cell at (x, y) in the level's classes; false outside the grid and at a hole.
  bool HoldsCell(int x, int y) const;
  // The cell's centre piece, into "game_field" itself (owned by this state).
  void AddCentrePiece(int x, int y);
  // A new cell object at (x, y) with its frame, added to "game_field".
  cObject* MakeFramedCell(int x, int y);
  // The frame's sides and outer corners where the cell has no neighbour.
  void FrameCellSides(cObject& cell, int x, int y);
  // The mirrored corner pieces where the frame turns inwards.
  void AddInnerCorners(cObject& cell, int x, int y);
  // The ice overlay of (x, y) from the `frozen_cell` element, added to "frozen_tiles";
  // cracked ice shows its melted picture.
  cObject* MakeFrost(int x, int y, bool cracked, TiXmlNode* frozen);
  // The cell's dirt layer from the `dirty_cell` element and its prototype: one dirt or two.
  void AddDirtLayer(cObject& cell, bool twice, TiXmlNode* dirty, const cObject& prototype);

  stXmlDocument* SettingsDocument() const;
  void SendToActiveRoot(const char* message);
  // Forgets the cells, overlays, removals and effects of a board whose tree has died.
  void ForgetDeadBoard();
  // The centre pieces this state added to "game_field" (owned by it), and that object.
  std::vector<cGraphics*> m_centrePieces;
  cObject* m_piecesOwner = nullptr;
  // The piece kinds whose empty list has been reported (one line per list and board).
  uint32_t m_emptyPiecesReported = 0;
  // The chips PrepareEntry has still to make into the pool (definition, tag), once planned.
  std::vector<std::pair<TiXmlNode*, int32_t>> m_toPrepare;
  bool m_preparePlanned = false;
  // The level PrepareEntry read, taken by the entry's LoadLevel instead of reading it again.
  std::unique_ptr<stMatch3SwapLevel> m_preparedLevel;
  // A chip read from its definition shares the handlers the first chip of its tag read: one
  // set a kind, however many chips a board makes (a holder object of them by tag).
  void ShareChipHandlers(cObject& chip, int32_t tag);
  std::map<int32_t, std::unique_ptr<cObject>> m_chipHandlers;
};
