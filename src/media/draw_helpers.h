#pragma once
// Small drawing and geometry helpers shared by many subsystems: the parameter block of one
// sprite draw, a solid-rectangle drawer, and 2D matrix operations over RO50::TMat3 (row
// vectors, translation in the third row). They hold no state of their own.
#include <cstdint>

#include "platform/framework/math.h"
#include "platform/framework/renderer.h"
#include "platform/framework/texture.h"

// The parameters of one textured draw, handed to the texture's sprite draw. Built at a
// position with an alpha and a uniform scale; colour white, no source rectangle, flags 0 and
// blend -1 (the renderer effect's current mode).
struct stSpriteDrawParams : RO50::TSpriteParams {
  stSpriteDrawParams() = default;
  stSpriteDrawParams(const RO50::TVec2& position, float alpha, float scale);
};

// Draws untextured rectangles in fillColour under the renderer's current world matrix.
struct stRectFiller {
  stRectFiller();
  void FillRect(float x, float y, float width, float height);

  RO50::TRenderer* renderer = nullptr;
  RO50::TTransformedLitVert vertices[400];  // only the first four are used
  RO50::TColor32 fillColour{0xFFFFFFFFu};
  uint16_t reserved = 50;
  RO50::TVec2 offset;
};

// The inverse of m; the identity when its determinant is exactly 0.
RO50::TMat3 InvertMatrix(const RO50::TMat3& m);
// The point through m with the homogeneous divide; (0, 0) when |w| < 0.00001.
RO50::TVec2 ProjectPoint(int x, int y, const RO50::TMat3& m);
RO50::TVec2 ProjectVec2(const RO50::TVec2& p, const RO50::TMat3& m);
