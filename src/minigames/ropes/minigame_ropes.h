#pragma once
// cMinigameRopes: the ropes mini-game. The puzzle panel holds a board of small rope pieces
// on an irregular grid and pairs of coloured end points; the player draws a rope of a start's
// colour from that start through neighbouring pieces to the end of the same colour. A rope
// drawn over a piece of another colour cuts that rope. Four complete stored ropes win.
//
// The board is built on the first entry after construction or a new game: the pieces are
// made from the `circle` template of the settings node and appended to the panel's "back"
// object, which owns them; the starts, the ends and the three rope objects (tip, joint,
// segment) belong to the panel. The state owns only the pieces it made ahead of the entry,
// until the board takes them.
//
// A started, unfinished board saves its ropes (the stored ones and the one being drawn, each
// as the names of its start or end and its pieces in order); the first entry after a load
// builds the board and draws them again by the rules, a rope being drawn left as drawn, so
// that a quit keeps the ropes as leaving the room does.
//
// Graphics conventions (index into an object's graphics list):
//  - a piece: 0/1 the neutral body and its hover look; connector pairs toward a neighbour
//    2-3 left, 4-5 right, 6-7 up, 8-9 down; body and second graphics of the colours
//    10-11 white, 12-13 violet, 14-15 blue, 16-17 green, 18-19 red;
//  - a start or end: connector pairs 0-1 left, 2-3 right, 4-5 up, 6-7 down; 8 its plain
//    look, 9 its hover look.
// Colour codes: 1 "w", 2 "v", 3 "b", 4 "g", 5 "r"; a start or end carries its colour as the
// last letter of its name.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "minigames/base/minigame_state.h"
#include "platform/framework/math.h"

class cMinigameRopes : public cMinigameState {
 public:
  // The neighbour distances and the layout steps. They are shared by every board of the run
  // on purpose: the layout changes them while it runs, the board construction leaves offset
  // x and y at 30, and a later construction starts from whatever they are.
  struct stLayoutValues {
    float offsetX = 22;
    float offsetY = 26;
    float offsetSmallX = 5;
    float offsetSmallY = 5;
  };
  static stLayoutValues layout;

  // color: no rope begun since the last reset, and no rope being drawn.
  static constexpr int kNothingBegun = 0;
  static constexpr int kNotDrawing = 99;

  cMinigameRopes();
  ~cMinigameRopes() override;

  enGameStateId GetStateId() const override { return kStateMinigameRopes; }
  const char* GetName() const override { return "minigame_ropes"; }
  // The rope follows the pointer while one is being drawn; then the base's frame.
  void Update(float dt) override;
  // A new game: fields, board lists and stored ropes emptied; the script variables, the
  // layout values and the piece objects stay.
  void Reset() override;
  void DescribeSavedState(cSavedLayout& layout) const override;

  // The commands; each acts on the application's current state when it is this mini-game.
  // On a solved board the pointer and the clicks change nothing.
  static bool MouseEnter(enEventType event, cObject* sender);
  static bool MouseClick(enEventType event, cObject* sender);
  static bool ResetMinigame(enEventType event, cObject* sender);
  static bool SetPath(enEventType event, cObject* sender);

  // The colour code of a text: the last of "w", "v", "b", "g", "r" (in that order) that it
  // contains wins; -1 for none.
  static int GetColorCode(const std::string& text);
  // A name that contains "s" or "e" (pieces are "c_" and digits).
  static bool IsStartOrEndName(const std::string& name);
  // "c_<i>" for 0 <= i < neutrals count.
  bool IsPiece(const cObject* object) const;
  // A piece's colour letter, read from its lowest visible graphics 10 to 19; "n" for none.
  static std::string GetPieceLetter(const cObject* piece);
  // A piece shows the body (and second) graphics of the code; a start or end its plain look.
  void SetPieceColor(cObject* object, int code, bool second) const;
  bool ArePiecesAdjacent(const cObject* a, const cObject* b) const;
  // The pointer in the object's frame, minus its pivot.
  static RO50::TVec2 GetPointerOffset(cObject* object);
  void UpdateRopeDrag();
  // Four complete stored ropes; every complete one is told so and scrolls.
  bool IsSolved();
  // IsSolved without telling: four complete stored ropes and none unfinished.
  bool HasFourTiedRopes() const;

  // The pieces' positions and areas from the reference point, in piece order.
  static void LayOutPieces(const std::vector<cObject*>& pieces, float startX, float startY);

  // Before the board is built: the pictures of the piece template, which the first entry
  // loads for every piece.
  void CollectEntryPictures(std::vector<std::string>& names) const override;
  // Before the board is built: its pieces are made from the template (loaded, with their
  // pictures, named and showing their plain body), a few at a call, and kept until the first
  // entry puts them on the board. A call makes at least one piece and at most as many as
  // budgetMs holds at kPieceMs each, fewer when the clock says the share is spent.
  bool PrepareEntry(double budgetMs) override;
  // What making one piece takes at most on two cores of the machines the game is measured on
  // (about 0.03 ms there), with room for a busier one, in milliseconds.
  static constexpr double kPieceMs = 0.1;
  static int PiecesPerStep(double budgetMs);
  // The pieces made ahead and not on a board yet.
  const std::vector<std::unique_ptr<cObject>>& PreparedPieces() const { return m_prepared; }

  // The rules, on this state.
  void OnMouseEnter(cObject* sender);
  // The pieces the pointer came into on its straight way since the last frame, followed in
  // order: a quick glide draws what a slow one would.
  void FollowGlide();
  void OnMouseClick(enEventType event, cObject* sender);
  void ClearBoard();
  void ShowSolvedPicture();

  // Code of the rope being drawn (0, 1..5, 99); mirrored in "m_r_state_game".
  int color = 0;
  // Code of the start or end the pointer last entered while a rope was begun; mirrored in
  // "m_r_end_state".
  int endColor = -1;
  int neutralsCount = 33;
  // A rope has been begun with a click on a start or end; mirrored in "m_r_started".
  bool ropeStarted = false;
  cObject* root = nullptr;
  // The head of the rope being drawn: the rope leaves it toward the pointer.
  cObject* current = nullptr;
  cObject* tip = nullptr;
  cObject* joint = nullptr;
  cObject* segment = nullptr;
  std::vector<cObject*> starts;
  std::vector<cObject*> ends;
  std::vector<cObject*> pieces;
  // The rope being drawn: the start or end where it began, then the pieces.
  std::vector<cObject*> path;
  // The stored ropes by colour letter. A look-up creates an empty entry, so the map may hold
  // empty ones.
  std::map<std::string, std::vector<cObject*>> paths;

 protected:
  // The base's keys; a started, unfinished board with a rope on it adds ropes_parts and the
  // ropes' text in parts of at most 500 characters (ropes_0 on): the ropes parted by ';', each
  // the names of its objects parted by ','.
  void SaveBoard(cPropertyBag& bag) override;
  // The base's keys; the ropes wait for the next first entry.
  void LoadBoard(cPropertyBag& bag) override;
  // The board, on the first entry after construction or a new game.
  bool OnFirstEntry() override;
  // The rope being drawn ends; unless four tied ropes stand, the board shows the solution's.
  void ShowSolved() override;

 private:
  void SetColor(int value);
  void SetEndColor(int value);
  void SetRopeStarted(bool value);
  void ShowConnector(cObject* from, cObject* toward) const;
  void ShowRopeObjects(bool show) const;
  // The pointer's coming into the object, on the rope being drawn and the stored ones.
  void Follow(cObject* object);
  void CutRope(const std::string& letter, cObject* piece);
  void ResumeRope(cObject* piece);
  void BuildBoard();
  // The board's piece `index` from the template: loaded, named "c_<index>", kept out of the
  // save, its plain body alone showing; not placed or told anything yet. It shares the
  // handlers of `like`, a piece made before from the same template, when given.
  cObject* MakePiece(TiXmlNode* circle, int index, const cObject* like) const;

  // The saved ropes drawn again on the board just built, by the drawing rules.
  void RedrawSavedRopes();

  std::vector<std::unique_ptr<cObject>> m_prepared;
  // The ropes' text read from a save, waiting for the first entry.
  std::string m_savedRopes;
};
