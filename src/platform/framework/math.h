#pragma once
// The framework's small value types: vectors, row-vector matrices, integer rectangles and
// colours. Matrices multiply points as row vectors; the translation is the last row.
#include <cstdint>

namespace RO50 {

struct TVec2 {
  float x = 0, y = 0;
  TVec2() = default;
  TVec2(float x_, float y_) : x(x_), y(y_) {}
  TVec2 operator+(const TVec2& o) const { return {x + o.x, y + o.y}; }
  TVec2 operator-(const TVec2& o) const { return {x - o.x, y - o.y}; }
  TVec2 operator*(float s) const { return {x * s, y * s}; }
  TVec2 operator/(float s) const { return {x / s, y / s}; }
  TVec2& operator+=(const TVec2& o) { x += o.x; y += o.y; return *this; }
  TVec2& operator-=(const TVec2& o) { x -= o.x; y -= o.y; return *this; }
  TVec2& operator*=(float s) { x *= s; y *= s; return *this; }
  bool operator==(const TVec2& o) const { return x == o.x && y == o.y; }
  bool operator!=(const TVec2& o) const { return !(*this == o); }
  float Length() const;
  float Dot(const TVec2& o) const { return x * o.x + y * o.y; }
};

struct TVec3 {
  float x = 0, y = 0, z = 0;
  TVec3() = default;
  TVec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  TVec3 operator+(const TVec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  TVec3 operator-(const TVec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  TVec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  bool operator==(const TVec3& o) const { return x == o.x && y == o.y && z == o.z; }
};

// 3x3 matrix, m[row][col]. A point (x, y) maps to (x*m00 + y*m10 + m20, x*m01 + y*m11 + m21).
struct TMat3 {
  float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

  static TMat3 Identity() { return TMat3(); }
  static TMat3 GetTranslation(float x, float y);
  static TMat3 GetScale(float sx, float sy);
  // Angle in radians; positive turns clockwise on the y-down screen.
  static TMat3 GetRotation(float radians);

  TMat3 operator*(const TMat3& o) const;  // this first, then o
  bool operator==(const TMat3& o) const;
  float Determinant() const;
  TVec2 Transform(const TVec2& p) const;  // affine part only, no divide
  TVec2 GetTranslation() const { return {m[2][0], m[2][1]}; }
};

// 4x4 matrix stored as 16 floats, row-major, row vectors: [0] and [5] scale x and y,
// [12] and [13] translate.
struct TMat4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  static TMat4 Identity() { return TMat4(); }
  static TMat4 Scale(float sx, float sy, float sz = 1);
  static TMat4 Translation(float x, float y, float z = 0);
  TMat4 operator*(const TMat4& o) const;  // this first, then o
  bool operator==(const TMat4& o) const;
  float& operator[](int i) { return m[i]; }
  float operator[](int i) const { return m[i]; }
  // General inverse; the identity when the matrix is singular.
  TMat4 Inverse() const;
  TVec2 Transform(const TVec2& p) const;  // x, y through the matrix with z = 0, w = 1
  static TMat4 FromMat3(const TMat3& a);
  TMat3 ToMat3() const;
};

struct TRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  TRect() = default;
  TRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  bool Overlaps(const TRect& o) const {
    return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
  }
  TRect Union(const TRect& o) const;
  TRect Intersect(const TRect& o) const;
  bool operator==(const TRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  bool operator!=(const TRect& o) const { return !(*this == o); }
};

// Colour as four floats 0..1.
struct TColor {
  float r = 1, g = 1, b = 1, a = 1;
  TColor() = default;
  TColor(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  bool operator==(const TColor& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
  bool operator!=(const TColor& o) const { return !(*this == o); }
};

// 32-bit ARGB colour, the pixel format of textures (bytes B, G, R, A in memory).
struct TColor32 {
  uint32_t argb = 0xFFFFFFFFu;
  TColor32() = default;
  explicit TColor32(uint32_t v) : argb(v) {}
  TColor32(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
      : argb(uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | b) {}
  explicit TColor32(const TColor& c);
  uint8_t Alpha() const { return uint8_t(argb >> 24); }
  uint8_t Red() const { return uint8_t(argb >> 16); }
  uint8_t Green() const { return uint8_t(argb >> 8); }
  uint8_t Blue() const { return uint8_t(argb); }
  void SetAlpha(uint8_t a) { argb = (argb & 0x00FFFFFFu) | uint32_t(a) << 24; }
  TColor ToColor() const;
  bool operator==(const TColor32& o) const { return argb == o.argb; }
};

}  // namespace RO50
