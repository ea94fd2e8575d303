/*
 * Builds, combines and inverts the row-vector matrices, joins and clips integer rectangles, and
 * converts colours between floats and packed bytes. A default-made matrix is the identity, so the
 * builders write just the entries that differ from it. Products read left to right in the order
 * the transforms apply, and Transform then takes a point through the result. No state is kept
 * between calls: results are returned as new values and the operands stay unchanged.
 */
#include "platform/framework/math.h"

#include <algorithm>
#include <cmath>

namespace RO50 {

float TVec2::Length() const { return std::sqrt(x * x + y * y); }

TMat3 TMat3::GetTranslation(float x, float y) {
  TMat3 r;
  r.m[2][0] = x;
  r.m[2][1] = y;
  return r;
}

TMat3 TMat3::GetScale(float sx, float sy) {
  TMat3 r;
  r.m[0][0] = sx;
  r.m[1][1] = sy;
  return r;
}

// The sign of s sits as row vectors need it: a quarter turn takes (1, 0) to (0, 1), which is down
// on the screen.
TMat3 TMat3::GetRotation(float a) {
  TMat3 r;
  const float c = std::cos(a), s = std::sin(a);
  r.m[0][0] = c;
  r.m[0][1] = s;
  r.m[1][0] = -s;
  r.m[1][1] = c;
  return r;
}

// Order matters: GetTranslation(10, 0) * GetScale(2, 2) has 20 in its last row and takes (1, 0) to
// (22, 0), while the swapped product gives (12, 0).
TMat3 TMat3::operator*(const TMat3& o) const {
  TMat3 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j];
  return r;
}

// Exact, with no tolerance: a rounding difference makes two matrices unequal, and one holding a
// NaN is unequal even to itself.
bool TMat3::operator==(const TMat3& o) const {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (m[i][j] != o.m[i][j]) return false;
  return true;
}

float TMat3::Determinant() const {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
         m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

TVec2 TMat3::Transform(const TVec2& p) const {
  return {p.x * m[0][0] + p.y * m[1][0] + m[2][0], p.x * m[0][1] + p.y * m[1][1] + m[2][1]};
}

TMat4 TMat4::Scale(float sx, float sy, float sz) {
  TMat4 r;
  r.m[0] = sx;
  r.m[5] = sy;
  r.m[10] = sz;
  return r;
}

TMat4 TMat4::Translation(float x, float y, float z) {
  TMat4 r;
  r.m[12] = x;
  r.m[13] = y;
  r.m[14] = z;
  return r;
}

TMat4 TMat4::operator*(const TMat4& o) const {
  TMat4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += m[i * 4 + k] * o.m[k * 4 + j];
      r.m[i * 4 + j] = s;
    }
  return r;
}

bool TMat4::operator==(const TMat4& o) const { return std::equal(m, m + 16, o.m); }

TMat4 TMat4::Inverse() const {
  // Cofactor expansion (the classic 4x4 inverse).
  const float* a = m;
  // Holds the cofactors already transposed, not yet divided by the determinant.
  float inv[16];
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] +
           a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] -
           a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] +
           a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] -
            a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] -
           a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] +
           a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] -
           a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] +
            a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] +
           a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] -
           a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] +
            a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] -
            a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] -
           a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] +
           a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] -
            a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] +
            a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  // Expands along the first row, reusing the cofactors of a[0] to a[3], which the transposition
  // put in the first column: inv[0], [4], [8] and [12]. Scale(2, 4) gives inv[0] = 4 and det = 8,
  // so the result's [0] is 0.5.
  const float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  TMat4 r;
  // r is still the identity here. Just an exact zero counts as singular; a tiny determinant is
  // divided by.
  if (det == 0) return r;
  for (int i = 0; i < 16; ++i) r.m[i] = inv[i] / det;
  return r;
}

TVec2 TMat4::Transform(const TVec2& p) const {
  return {p.x * m[0] + p.y * m[4] + m[12], p.x * m[1] + p.y * m[5] + m[13]};
}

// The third row and column of the 3x3 go to the fourth of the 4x4, so the translation lands in
// [12] and [13]; z keeps its identity row and column.
TMat4 TMat4::FromMat3(const TMat3& a) {
  TMat4 r;
  r.m[0] = a.m[0][0];
  r.m[1] = a.m[0][1];
  r.m[3] = a.m[0][2];
  r.m[4] = a.m[1][0];
  r.m[5] = a.m[1][1];
  r.m[7] = a.m[1][2];
  r.m[12] = a.m[2][0];
  r.m[13] = a.m[2][1];
  r.m[15] = a.m[2][2];
  return r;
}

// Drops the z row and column, so it undoes FromMat3 exactly, but a z scale or translation is lost.
TMat3 TMat4::ToMat3() const {
  TMat3 r;
  r.m[0][0] = m[0];
  r.m[0][1] = m[1];
  r.m[0][2] = m[3];
  r.m[1][0] = m[4];
  r.m[1][1] = m[5];
  r.m[1][2] = m[7];
  r.m[2][0] = m[12];
  r.m[2][1] = m[13];
  r.m[2][2] = m[15];
  return r;
}

// Empty rectangles are not skipped: a default one joined with {10, 10, 20, 20} gives {0, 0, 20,
// 20}.
TRect TRect::Union(const TRect& o) const {
  return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
          std::max(bottom, o.bottom)};
}

TRect TRect::Intersect(const TRect& o) const {
  TRect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
          std::min(bottom, o.bottom)};
  // Rectangles that do not meet cross their edges: {0, 0, 10, 10} with {20, 0, 30, 10} gives left
  // 20, right 10. Pulling right back to 20 keeps the width at zero, never negative.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

namespace {
uint8_t ToByte(float v) {
  // Clamped before the cast, which would wrap: 1.2 would become 306 and then 50. In range, 0.5
  // gives 127.5 and rounds to 128.
  v = std::clamp(v, 0.f, 1.f);
  return uint8_t(std::lround(v * 255.f));
}
}  // namespace

TColor32::TColor32(const TColor& c) : TColor32(ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)) {}

// Dividing by 255 maps 255 to exactly 1, and ToByte's rounding brings each byte back unchanged.
TColor TColor32::ToColor() const {
  return {Red() / 255.f, Green() / 255.f, Blue() / 255.f, Alpha() / 255.f};
}

}  // namespace RO50
