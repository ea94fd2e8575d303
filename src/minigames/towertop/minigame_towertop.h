#pragma once
// cMinigameTowertop: a field of triangles, each holding one triangular piece. The player
// clicks a piece (it grows, its neighbours light up), then the piece of a neighbouring
// triangle: the two pieces change places, each turning 180 degrees about the midpoint of the
// edge the triangles share. Neighbours lie to the left, to the right and across the
// horizontal edge. The puzzle is solved when every triangle holds its own piece. The content
// reports the end of each turn by calling "TransformEnd" (the pieces' OnTransformEnd); while a
// move runs, the scene object "second_blocker" keeps clicks away.
//
// Triangles refer to their neighbours by index into the triangle list. The pieces and the
// blocker are borrowed from the location's tree. A started, unfinished board saves each
// triangle's piece and the piece it was dealt; the first entry after a load lays them so
// instead of dealing anew when the save fits the board, so that a quit keeps what leaving the
// room keeps.
#include <string>
#include <vector>

#include "minigames/base/minigame_state.h"
#include "platform/framework/math.h"

class cObject;

struct stTowertopTriangle {
  bool isCornerUp = false;
  cObject* currentPiece = nullptr;
  // The piece laid here by LayStartTiles.
  cObject* startPiece = nullptr;
  // Indices into the triangle list; -1 = none.
  int left = -1;
  int right = -1;
  int upOrDown = -1;
  // The piece that belongs here, and its position when the board was built.
  cObject* homePiece = nullptr;
  RO50::TVec2 homePosition{0, 0};
};

class cMinigameTowertop : public cMinigameState {
 public:
  // The most triangles a board holds; a larger `triangle_count` is cut to it.
  static constexpr int kMaxTriangles = 1024;

  cMinigameTowertop();

  void Leave() override;
  void Reset() override;
  void DescribeSavedState(cSavedLayout& layout) const override;

  // The commands, each on the current towertop game (Current), when there is one; a solved
  // board takes no click.
  static bool ClickOnTriangle(enEventType event, cObject* obj);
  static bool TransformEnd(enEventType event, cObject* obj);
  static bool ResetMinigame(enEventType event, cObject* obj);

  // Moves the pivot to point and keeps the piece where it is on screen, for the rotations 0
  // and 180 the game uses.
  static void SetPivotKeepPlace(cObject* obj, const RO50::TVec2& point);
  // With keep, SetPivotKeepPlace to (pivot x, pivot y); without, the centre of graphic 0 and
  // the position unchanged.
  void ResetPivot(cObject* obj, bool keep) const;
  // The midpoints of the piece image's edges (graphic 0; (0, 0) sized without one).
  static RO50::TVec2 PivotAtLeftEdge(const cObject* obj);
  static RO50::TVec2 PivotAtRightEdge(const cObject* obj);
  static RO50::TVec2 PivotAtTopEdge(const cObject* obj);
  static RO50::TVec2 PivotAtBottomEdge(const cObject* obj);

  // randomSteps random swaps (Rand32 mod the count, a then c); none for an empty board.
  void ShuffleTiles();
  void LayStartTiles();
  // The marks of every triangle; home pieces snapped home. True when every triangle with a
  // piece holds its own.
  bool CheckSolved();

  const std::vector<stTowertopTriangle>& GetTriangles() const { return m_triangles; }
  int GetFirstMoving() const { return m_firstMoving; }
  int GetSecondMoving() const { return m_secondMoving; }
  bool IsMoving() const { return m_moving; }
  cObject* GetBlocker() const { return m_blocker; }

  int randomSteps = 50;
  int triangleCount = 19;
  int pivotX = 59;
  int pivotY = 50;
  float scale = 105.0f;
  float rotateTime = 1.0f;
  bool randomTiles = true;

 protected:
  // The base's keys; a started, unfinished board adds towertop_triangles and each triangle's
  // piece and dealt piece by name (towertop_<i>.piece, .start; "" for none) and its home
  // (towertop_<i>.x, .y); before the board is built, what was read.
  void SaveBoard(cPropertyBag& bag) override;
  // The base's keys; the pieces wait for the next first entry.
  void LoadBoard(cPropertyBag& bag) override;
  // Builds the board, shuffled or laid from the `start` pieces, with every piece snapped
  // home where it belongs.
  bool OnFirstEntry() override;
  // Looks the blocker up.
  void OnEntry(bool firstEntry) override;
  // Every piece at home unturned, its marks off.
  void ShowSolved() override;

 private:
  void LoadTriangle(TiXmlNode* element);
  // Each piece put on its current triangle, turned as its home triangle's corner says.
  void LayCurrentPieces();
  // The saved pieces set on the triangles; false, with a debug line, when they do not fit.
  bool RestoreSavedPieces();
  void Click(cObject* obj);
  void Select(cObject* obj);
  // The move of the selected triangle with neighbour r; side: 0 left, 1 right, 2 up-or-down.
  void Rotate(int r, int side);
  void EndTurn(int& moving, cObject* obj);
  // A move that a reset interrupts: both pieces stop and take their centre pivots back.
  void StopMove();
  cObject* FindObject(const std::string& name) const;
  // The neighbour numbered from 1 in document order as an index; -1 for none or a bad number.
  int NeighbourIndex(TiXmlNode* element, const char* key, const std::string& name) const;

  std::vector<stTowertopTriangle> m_triangles;
  int m_loadedTriangles = 0;
  int m_firstMoving = -1;
  int m_secondMoving = -1;
  bool m_moving = false;
  cObject* m_blocker = nullptr;
  // Each triangle's piece, dealt piece and home read from a save, waiting for the first entry.
  struct stSavedTriangle {
    std::string piece, start;
    RO50::TVec2 home{0, 0};
  };
  std::vector<stSavedTriangle> m_savedPieces;
};
