#pragma once
// Small graphics helpers of the ropes board: every index is checked against the object's
// graphics list, so a piece or an end point drawn with fewer graphics than the board expects
// only shows less.
#include <cstddef>

#include "scene/graphics.h"
#include "scene/object.h"

namespace ropes {

constexpr int kPieceGraphics = 20;
constexpr int kEndPointGraphics = 10;
// A start's or end's plain look and its hover look.
constexpr int kEndPointPlain = 8;
constexpr int kEndPointHover = 9;

inline cGraphics* GraphicsAt(const cObject* object, int index) {
  if (!object || index < 0 || size_t(index) >= object->GetGraphicsCount()) return nullptr;
  return object->GetGraphics(size_t(index));
}

inline bool IsShown(const cObject* object, int index) {
  const cGraphics* g = GraphicsAt(object, index);
  return g && g->IsVisible();
}

// Shown or hidden at once.
inline void ShowAt(const cObject* object, int index, bool show) {
  if (cGraphics* g = GraphicsAt(object, index)) g->SetVisible(show, 0);
}

// Graphics first..last (inclusive) shown or hidden at once.
inline void ShowRange(const cObject* object, int first, int last, bool show) {
  for (int i = first; i <= last; ++i) ShowAt(object, i, show);
}

// A start or end back to its plain look.
inline void ShowPlainEndPoint(const cObject* object) {
  ShowRange(object, 0, kEndPointGraphics - 1, false);
  ShowAt(object, kEndPointPlain, true);
}

// The texture scrolling of the connector graphics (2..9 of a piece, 0..7 of a start or end):
// u = -speed on even indices and +speed on odd ones, v = 0.
inline void ScrollConnectors(const cObject* object, bool piece, float speed) {
  const int first = piece ? 2 : 0;
  for (int i = first; i < first + 8; ++i)
    if (cGraphics* g = GraphicsAt(object, i)) g->SetUVDirection({i % 2 == 0 ? -speed : speed, 0});
}

}  // namespace ropes
