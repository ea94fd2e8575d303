// The framework's value types and random generator: the conventions the rest of the program
// relies on (row vectors, clockwise rotation on the y-down screen, inclusive ranges).
#include "platform/framework/math.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/framework/random.h"

namespace RO50 {
namespace {

TEST(Math, RowVectorsTranslateLastAndRotateClockwise) {
  // Scale, then rotate a quarter turn, then move: (1, 0) -> (2, 0) -> (0, 2) -> (10, 22).
  const TMat3 m = TMat3::GetScale(2, 2) * TMat3::GetRotation(3.1415927f / 2) *
                  TMat3::GetTranslation(10, 20);
  const TVec2 p = m.Transform({1, 0});
  EXPECT_NEAR(p.x, 10, 1e-5);
  EXPECT_NEAR(p.y, 22, 1e-5);
  EXPECT_FLOAT_EQ(m.Determinant(), 4);

  // The 4x4 form carries the same mapping through elements 0, 1, 4, 5, 12 and 13.
  const TMat4 m4 = TMat4::FromMat3(m);
  const TVec2 q = m4.Transform({1, 0});
  EXPECT_NEAR(q.x, 10, 1e-5);
  EXPECT_NEAR(q.y, 22, 1e-5);
  EXPECT_EQ(m4.ToMat3(), m);
}

TEST(Math, Mat4InverseUndoesAViewMatrixAndSingularGivesIdentity) {
  // A letterbox view: scale 1.25 x 1.0417, centred by 106.7 pixels.
  const TMat4 view = TMat4::Scale(1.25f, 1.0417f, 1.0417f) * TMat4::Translation(106.7f, 0);
  const TMat4 inv = view.Inverse();
  const TVec2 design = inv.Transform(view.Transform({512, 384}));
  EXPECT_NEAR(design.x, 512, 1e-3);
  EXPECT_NEAR(design.y, 384, 1e-3);
  EXPECT_NEAR(inv[0], 0.8f, 1e-6);
  EXPECT_NEAR(inv[12], -106.7f / 1.25f, 1e-4);
  EXPECT_EQ(TMat4::Scale(0, 1).Inverse(), TMat4());
}

TEST(Math, RectsAndColours) {
  const TRect a(0, 0, 10, 10), b(20, 5, 30, 15);
  EXPECT_TRUE(a.Intersect(b).IsEmpty());
  EXPECT_EQ(a.Intersect(TRect(5, -5, 15, 5)), TRect(5, 0, 10, 5));
  EXPECT_EQ(a.Union(b), TRect(0, 0, 30, 15));
  EXPECT_TRUE(a.Contains(0, 0));
  EXPECT_FALSE(a.Contains(10, 5));  // right and bottom edges are outside

  // Out-of-range components clamp; bytes round to nearest; memory order B, G, R, A.
  const TColor32 c(TColor(1.5f, 0.5f, -1.f, 128 / 255.f));
  EXPECT_EQ(c.argb, 0x80FF8000u);
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&c.argb);
  EXPECT_EQ(bytes[0], 0x00);  // blue
  EXPECT_EQ(bytes[2], 0xFF);  // red
  TColor32 d = c;
  d.SetAlpha(7);
  EXPECT_EQ(d.argb, 0x07FF8000u);
}

TEST(Random, SeededRangesAreInclusiveAndFloatsStayBelowOne) {
  TRandom a(42), b(42), other(43);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    const uint32_t x = a.Rand32();
    EXPECT_EQ(x, b.Rand32()) << "draw " << i;
    differs = differs || x != other.Rand32();
  }
  EXPECT_TRUE(differs);

  struct stCase {
    int lo, hi;
  };
  const stCase cases[] = {{3, 5}, {-2, 2}, {7, 7}, {5, 3}};
  for (const auto& c : cases) {
    const int lo = std::min(c.lo, c.hi), hi = std::max(c.lo, c.hi);
    bool sawLo = false, sawHi = false;
    for (int i = 0; i < 2000; ++i) {
      const int v = a.RandRange(c.lo, c.hi);
      ASSERT_GE(v, lo) << c.lo << ".." << c.hi;
      ASSERT_LE(v, hi) << c.lo << ".." << c.hi;
      sawLo = sawLo || v == lo;
      sawHi = sawHi || v == hi;
    }
    EXPECT_TRUE(sawLo && sawHi) << c.lo << ".." << c.hi;
  }
  // The widest range neither overflows nor divides by zero.
  for (int i = 0; i < 100; ++i) a.RandRange(INT_MIN, INT_MAX);

  for (int i = 0; i < 100000; ++i) {
    const float f = a.RandFloat();
    ASSERT_GE(f, 0.f);
    ASSERT_LT(f, 1.f);
  }

  SRand15(9);
  const int first = Rand15();
  for (int i = 0; i < 1000; ++i) {
    const int v = Rand15();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 32767);
  }
  SRand15(9);
  EXPECT_EQ(Rand15(), first);
}

}  // namespace
}  // namespace RO50
