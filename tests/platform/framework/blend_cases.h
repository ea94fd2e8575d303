#pragma once
// What the tests of both back-ends share: the blend-mode cases they must draw alike (a source
// colour at half alpha over a half-transparent destination, and what each mode makes of it),
// and reading a pixel and drawing a plain quad.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/framework/math.h"
#include "platform/framework/renderer.h"
#include "platform/framework/texture.h"

namespace RO50 {
namespace blend_cases {

inline uint32_t Pack(float r, float g, float b, float a) {
  auto q = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
  return q(a) << 24 | q(r) << 16 | q(g) << 8 | q(b);
}

// Destination (100, 150, 200, 128); source (200, 100, 50) at alpha 128.
constexpr float dr = 100 / 255.f, dg = 150 / 255.f, db = 200 / 255.f, da = 128 / 255.f;
constexpr float sr = 200 / 255.f, sg = 100 / 255.f, sb = 50 / 255.f, a = 128 / 255.f;
const TColor kDestination(dr, dg, db, da);
const TColor32 kSource(200, 100, 50, 128);

struct stCase {
  int mode;
  uint32_t want;
};

inline const stCase kCases[] = {
    {0, Pack(sr * a + dr * (1 - a), sg * a + dg * (1 - a), sb * a + db * (1 - a),
             a * a + da * (1 - a))},
    {2, Pack(sr * a + dr, sg * a + dg, sb * a + db, a * a + da)},
    {3, Pack(dr - sr * a, dg - sg * a, db - sb * a, da - a * a)},
    {4, Pack(sr * dr, sg * dg, sb * db, a * da)},
    {6, Pack(sr * a + dr * (1 - a), sg * a + dg * (1 - a), sb * a + db * (1 - a),
             a + da * (1 - a))},
    {7, Pack(sr, sg, sb, a)},
    {8, Pack(dr, dg, db, da * a)},
    {9, Pack(dr, dg, db, std::min(da, a))},
    {10, Pack(dr + sr * dr, dg + sg * dg, db + sb * db, da)},
};

// Within 1 per channel.
inline bool Near(uint32_t got, uint32_t want) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int g = int((got >> shift) & 0xFF), w = int((want >> shift) & 0xFF);
    if (std::abs(g - w) > 1) return false;
  }
  return true;
}

// One pixel of a texture, read through a lock; 0xDEADBEEF when it does not lock.
inline uint32_t Pixel(TTexture& t, int x, int y) {
  int pitch = 0;
  const uint32_t* px = t.Lock(TTexture::kLockRead, pitch);
  const uint32_t v = px ? px[y * pitch + x] : 0xDEADBEEFu;
  t.Unlock();
  return v;
}

// A quad of plain colour over (x0, y0)-(x1, y1), drawn with the renderer's current effect.
inline void Quad(float x0, float y0, float x1, float y1, TColor32 c, float u1 = 1, float v1 = 1) {
  TTransformedLitVert v[4] = {{{x0, y0, 0}, c, {0, 0}},
                              {{x1, y0, 0}, c, {u1, 0}},
                              {{x1, y1, 0}, c, {u1, v1}},
                              {{x0, y1, 0}, c, {0, v1}}};
  TRenderer::GetInstance()->DrawVertices(TRenderer::kTriangleFan, TVertexSet(v, 4));
}

}  // namespace blend_cases
}  // namespace RO50
