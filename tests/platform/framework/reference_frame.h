#pragma once
// One small frame both back-ends draw alike (a checkerboard sprite, the same turned, filtered
// and faded, and a triangle with interpolated colours), compared with
// tests/fixtures/gfx/null_frame.png.
#include "platform/framework/renderer.h"
#include "platform/framework/texture.h"

namespace RO50 {

constexpr int kReferenceW = 96, kReferenceH = 64;

// Draws the frame on the current target; call between Begin2d and End2d.
inline void DrawReferenceFrame() {
  TRenderer& r = *TRenderer::GetInstance();
  auto tex = TTexture::Create(4, 4);
  int pitch = 0;
  uint32_t* px = tex->Lock(TTexture::kLockWrite, pitch);
  for (int i = 0; i < 16; ++i) px[i] = (i + i / 4) % 2 ? 0xFFFFFFFFu : 0xFF3060C0u;
  tex->Unlock();
  r.FillRect({0, 0, kReferenceW, kReferenceH}, TColor(0.1f, 0.1f, 0.1f, 1));
  TSpriteParams p;
  p.matrix = TMat3::GetScale(6, 6) * TMat3::GetTranslation(8, 8);
  tex->Draw(p);  // a 24 x 24 checkerboard, nearest sampling
  p.matrix = TMat3::GetScale(6, 6) * TMat3::GetRotation(0.5f) * TMat3::GetTranslation(60, 8);
  p.flags = TSpriteParams::kFiltered;
  p.alpha = 0.75f;
  tex->Draw(p);  // turned, filtered and faded
  TTransformedLitVert tri[3] = {{{10, 60, 0}, TColor32(0xFFFF0000u), {}},
                                {{50, 40, 0}, TColor32(0xFF00FF00u), {}},
                                {{90, 62, 0}, TColor32(0x800000FFu), {}}};
  r.GetDefault2dEffect()->SetTexture(nullptr);
  r.DrawVertices(TRenderer::kTriangleList, TVertexSet(tri, 3));
}

}  // namespace RO50
