/*
 * Checks the 2D drawing helpers: matrix inversion, projection of points, sprite parameters and the
 * rectangle filler. Points are row vectors, so a translation sits in m[2][0] and m[2][1], and the
 * third column yields w. The maths tests compare results directly. The filler test draws through
 * the shared renderer and reads back what NullRenderer recorded, so it clears that record before
 * it draws.
 */
#include "media/draw_helpers.h"

#include <gtest/gtest.h>

#include "platform/framework/null_renderer.h"

using RO50::TMat3;
using RO50::TVec2;

namespace {

void ExpectMatNear(const TMat3& a, const TMat3& b) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-5f) << r << "," << c;
}

TEST(DrawHelpers, InvertMatrixOfSingularIsIdentity) {
  // A y scale of 0 makes the determinant 0, so there is no true inverse to compare with.
  TMat3 singular = TMat3::GetScale(2, 0);
  ExpectMatNear(InvertMatrix(singular), TMat3());
}

TEST(DrawHelpers, InvertMatrixOfScaleAndTranslate) {
  // Scale by 2, then translate by (10, 20): the inverse scales by 0.5 and moves by (-5, -10).
  TMat3 m = TMat3::GetScale(2, 2);
  m.m[2][0] = 10;
  m.m[2][1] = 20;
  TMat3 want = TMat3::GetScale(0.5f, 0.5f);
  want.m[2][0] = -5;
  want.m[2][1] = -10;
  ExpectMatNear(InvertMatrix(m), want);
  // And it undoes the matrix on a point.
  const TVec2 p = ProjectVec2(ProjectVec2({3, 4}, m), InvertMatrix(m));
  // (3, 4) goes to (16, 28), and the inverse takes that to (8 - 5, 14 - 10).
  EXPECT_NEAR(p.x, 3, 1e-5f);
  EXPECT_NEAR(p.y, 4, 1e-5f);
}

TEST(DrawHelpers, ProjectPoint) {
  EXPECT_EQ(ProjectPoint(7, -3, TMat3()), TVec2(7, -3));
  // Third column chosen so that w = 0.000005 for the point (1, 0): below the threshold.
  TMat3 m;
  m.m[0][2] = 0.000005f - 1.f;
  m.m[2][2] = 1.f;
  EXPECT_EQ(ProjectPoint(1, 0, m), TVec2(0, 0));
  // w = 2 divides.
  TMat3 h;
  h.m[2][2] = 2.f;
  h.m[2][0] = 4.f;
  // (2 + 4) / 2 = 3 and 6 / 2 = 3: the translation is added before the divide.
  EXPECT_EQ(ProjectVec2({2, 6}, h), TVec2(3, 3));
}

TEST(DrawHelpers, SpriteParamsPlaceAndScale) {
  stSpriteDrawParams p({100, 50}, 0.25f, 2.f);
  EXPECT_EQ(p.matrix.Transform({1, 1}), TVec2(102, 52));
  EXPECT_FLOAT_EQ(p.alpha, 0.25f);
  EXPECT_EQ(p.blend, -1);
  EXPECT_EQ(p.flags, 0u);
  stSpriteDrawParams unscaled({0, 0}, 1.f, 1.f);
  EXPECT_EQ(unscaled.matrix, TMat3());
}

TEST(DrawHelpers, RectFillerDrawsAnUntexturedStrip) {
  RO50::NullRenderer::ClearDraws();
  auto tex = RO50::TTexture::Create(4, 4);
  // A texture is set first so that the null texture checked below proves the filler removed it.
  RO50::TRenderer::GetInstance()->GetDefault2dEffect()->SetTexture(tex);
  RO50::TRenderer::GetInstance()->SetWorldMatrix(RO50::TMat4::Scale(2, 2));
  stRectFiller filler;
  filler.fillColour = RO50::TColor32(0x80FF0000u);
  filler.FillRect(10, 20, 30, 40);
  // The renderer is shared, so the matrix goes back before an ASSERT can leave the test early.
  RO50::TRenderer::GetInstance()->SetWorldMatrix(RO50::TMat4());
  const auto& draws = RO50::NullRenderer::Draws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].type, RO50::TRenderer::kTriangleStrip);
  EXPECT_EQ(draws[0].texture, nullptr);
  ASSERT_EQ(draws[0].verts.size(), 4u);
  // Under the world matrix: (10, 20) and (40, 60) scaled by 2.
  EXPECT_FLOAT_EQ(draws[0].verts[0].position.x, 20);
  EXPECT_FLOAT_EQ(draws[0].verts[0].position.y, 40);
  // 30 and 40 are a width and a height: 10 + 30 = 40 and 20 + 40 = 60, then doubled.
  EXPECT_FLOAT_EQ(draws[0].verts[3].position.x, 80);
  EXPECT_FLOAT_EQ(draws[0].verts[3].position.y, 120);
  EXPECT_EQ(draws[0].verts[2].color.argb, 0x80FF0000u);
}

}  // namespace
