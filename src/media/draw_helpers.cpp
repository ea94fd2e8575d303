/*
 * Prepares sprite placements, fills plain rectangles and carries points through matrices. A point
 * is a row vector multiplied from the left, so translation sits in the third row and the third
 * column yields the divisor w. The placement, the inverse and the projection all rely on that
 * layout.
 */
#include "media/draw_helpers.h"

#include <cmath>
#include <memory>

stSpriteDrawParams::stSpriteDrawParams(const RO50::TVec2& position, float alpha_, float scale) {
  if (scale != 1.f) matrix = RO50::TMat3::GetScale(scale, scale);
  // Written after the scale, so the position itself is not scaled: at (100, 50) with scale 2, the
  // point (3, 4) lands on (106, 58).
  matrix.m[2][0] = position.x;
  matrix.m[2][1] = position.y;
  matrix.m[2][2] = 1.f;
  alpha = alpha_;
  srcRect = RO50::TRect();
  flags = 0;
  blend = -1;
}

stRectFiller::stRectFiller() : renderer(RO50::TRenderer::GetInstance()) {
  for (auto& v : vertices) v.position.z = 0;
}

void stRectFiller::FillRect(float x, float y, float width, float height) {
  if (!renderer) return;
  renderer->GetDefault2dEffect()->SetTexture(std::shared_ptr<RO50::TTexture>());
  // Strip order: both triangles share the edge between corners 1 and 2. Listing the corners around
  // the outline would not fill the rectangle.
  const RO50::TVec2 corners[4] = {{x, y}, {x + width, y}, {x, y + height}, {x + width, y + height}};
  for (int i = 0; i < 4; ++i) {
    vertices[i].position = {corners[i].x, corners[i].y, 0};
    vertices[i].color = fillColour;
    vertices[i].uv = {0, 0};
  }
  renderer->DrawVertices(RO50::TRenderer::kTriangleStrip, RO50::TVertexSet(vertices, 4));
}

RO50::TMat3 InvertMatrix(const RO50::TMat3& a) {
  const float det = a.Determinant();
  if (det == 0.f) return RO50::TMat3();
  const auto& m = a.m;
  RO50::TMat3 r;
  // The adjugate: the transposed cofactors.
  r.m[0][0] = m[1][1] * m[2][2] - m[1][2] * m[2][1];
  r.m[0][1] = m[0][2] * m[2][1] - m[0][1] * m[2][2];
  r.m[0][2] = m[0][1] * m[1][2] - m[0][2] * m[1][1];
  r.m[1][0] = m[1][2] * m[2][0] - m[1][0] * m[2][2];
  r.m[1][1] = m[0][0] * m[2][2] - m[0][2] * m[2][0];
  r.m[1][2] = m[0][2] * m[1][0] - m[0][0] * m[1][2];
  r.m[2][0] = m[1][0] * m[2][1] - m[1][1] * m[2][0];
  r.m[2][1] = m[0][1] * m[2][0] - m[0][0] * m[2][1];
  r.m[2][2] = m[0][0] * m[1][1] - m[0][1] * m[1][0];
  const float inv = 1.f / det;
  for (auto& row : r.m)
    for (float& v : row) v *= inv;
  return r;
}

RO50::TVec2 ProjectVec2(const RO50::TVec2& p, const RO50::TMat3& a) {
  const auto& m = a.m;
  const float w = p.x * m[0][2] + p.y * m[1][2] + m[2][2];
  if (std::fabs(w) < 0.00001f) return {0, 0};
  // With an identity matrix whose m[2][2] is 2, (3, 4) gives w = 2 and the result (1.5, 2).
  return {(p.x * m[0][0] + p.y * m[1][0] + m[2][0]) / w,
          (p.x * m[0][1] + p.y * m[1][1] + m[2][1]) / w};
}

RO50::TVec2 ProjectPoint(int x, int y, const RO50::TMat3& m) {
  return ProjectVec2({float(x), float(y)}, m);
}
