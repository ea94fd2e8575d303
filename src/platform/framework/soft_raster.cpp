// A small triangle rasteriser for the null back-end.
#include "platform/framework/soft_raster.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/framework/texture.h"

namespace RO50 {
namespace {

// One colour as fractions, where 1 stands for the byte 255. Blend may leave values outside 0..1;
// Pack brings them back.
struct stRGBA {
  float r, g, b, a;
};

stRGBA Unpack(uint32_t v) {
  return {float((v >> 16) & 0xFF) / 255.f, float((v >> 8) & 0xFF) / 255.f,
          float(v & 0xFF) / 255.f, float(v >> 24) / 255.f};
}

// Rounding to the nearest byte makes Pack the inverse of Unpack, so a pixel that is unpacked and
// packed unchanged keeps its bits. The clamp comes first so that an additive 1.4 gives 255 and
// does not spill into the next channel.
uint32_t Pack(const stRGBA& c) {
  auto q = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
  return q(c.a) << 24 | q(c.r) << 16 | q(c.g) << 8 | q(c.b);
}

int Wrap(int i, int n, bool repeat) {
  if (repeat) {
    // The remainder keeps the sign of i in C++: with n = 4, -1 % 4 is -1, and adding n gives
    // column 3. Clamping instead gives column 0. n must be above 0.
    i %= n;
    return i < 0 ? i + n : i;
  }
  return std::clamp(i, 0, n - 1);
}

stRGBA Texel(const TTexture& t, int x, int y, bool wrapU, bool wrapV) {
  x = Wrap(x, t.GetWidth(), wrapU);
  y = Wrap(y, t.GetHeight(), wrapV);
  return Unpack(t.Pixels()[size_t(y) * t.GetWidth() + x]);
}

stRGBA Sample(const TTexture& t, float u, float v, bool filtered, bool wrapU, bool wrapV) {
  const float fx = u * t.GetWidth(), fy = v * t.GetHeight();
  if (!filtered) return Texel(t, int(std::floor(fx)), int(std::floor(fy)), wrapU, wrapV);
  // Texel centres lie at half units, so the half is taken off before splitting into index and
  // fraction. In a texture 4 wide, u = 0.5 gives fx = 2 and sx = 1.5, an even mix of texels 1 and
  // 2; the nearest path above takes texel 2.
  const float sx = fx - 0.5f, sy = fy - 0.5f;
  const int x0 = int(std::floor(sx)), y0 = int(std::floor(sy));
  const float ax = sx - x0, ay = sy - y0;
  const stRGBA c00 = Texel(t, x0, y0, wrapU, wrapV), c10 = Texel(t, x0 + 1, y0, wrapU, wrapV);
  const stRGBA c01 = Texel(t, x0, y0 + 1, wrapU, wrapV);
  const stRGBA c11 = Texel(t, x0 + 1, y0 + 1, wrapU, wrapV);
  auto mix = [&](float a, float b, float c, float d) {
    return (a * (1 - ax) + b * ax) * (1 - ay) + (c * (1 - ax) + d * ax) * ay;
  };
  return {mix(c00.r, c10.r, c01.r, c11.r), mix(c00.g, c10.g, c01.g, c11.g),
          mix(c00.b, c10.b, c01.b, c11.b), mix(c00.a, c10.a, c01.a, c11.a)};
}

// Combines source s with destination d without clamping. Normal and into-transparent treat colour
// alike and differ in alpha: a source alpha of 0.5 over an empty destination leaves 0.25 in the
// first (a * a) and 0.5 in the second.
stRGBA Blend(int mode, const stRGBA& s, const stRGBA& d) {
  const float a = s.a;
  switch (mode) {
    case TEffect::kBlendAdditive:
      return {s.r * a + d.r, s.g * a + d.g, s.b * a + d.b, a * a + d.a};
    case TEffect::kBlendSubtractive:
      return {d.r - s.r * a, d.g - s.g * a, d.b - s.b * a, d.a - a * a};
    case TEffect::kBlendMultiplicative:
      return {s.r * d.r, s.g * d.g, s.b * d.b, a * d.a};
    case TEffect::kBlendCopy:
      return s;
    case TEffect::kBlendMaskAlpha:
      return {d.r, d.g, d.b, d.a * a};
    case TEffect::kBlendMinAlpha:
      return {d.r, d.g, d.b, std::min(d.a, a)};
    case TEffect::kBlendBrighten:
      return {d.r + s.r * d.r, d.g + s.g * d.g, d.b + s.b * d.b, d.a};
    case TEffect::kBlendIntoTransparent:
      return {s.r * a + d.r * (1 - a), s.g * a + d.g * (1 - a), s.b * a + d.b * (1 - a),
              a + d.a * (1 - a)};
    default:
      return {s.r * a + d.r * (1 - a), s.g * a + d.g * (1 - a), s.b * a + d.b * (1 - a),
              a * a + d.a * (1 - a)};
  }
}

struct stVert {
  float x, y;
  stRGBA c;
  float u, v;
};

// Twice the signed area of the triangle a, b, p. With y down, the edge from 0,0 to 1,0 gives +1
// for the point 0,1 and -1 for 0,-1.
float Edge(const stVert& a, const stVert& b, float px, float py) {
  return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}

// A point exactly on an edge belongs to one of the two triangles sharing it.
bool Owns(float w, const stVert& a, const stVert& b) {
  // Triangle gives its corners one winding, so two neighbours lying on either side of a shared
  // edge walk it in opposite directions. For a centre exactly on that edge dy is positive for one
  // and negative for the other, or dx decides if the edge is level. The pixel is thus blended
  // once, neither twice nor left out.
  if (w != 0.f) return w > 0.f;
  const float dy = b.y - a.y, dx = b.x - a.x;
  return dy > 0.f || (dy == 0.f && dx < 0.f);
}

void Triangle(const TDrawRecord& rec, stVert v0, stVert v1, stVert v2, const TRect& box,
              uint32_t* px, int width) {
  float area = Edge(v0, v1, v2.x, v2.y);
  if (area == 0.f) return;
  // Swapping two corners makes the area positive, so the inside test works for either winding and
  // no triangle is culled for facing away.
  if (area < 0.f) {
    std::swap(v1, v2);
    area = -area;
  }
  // The pixel range is the triangle's bounding box cut to box, with the right and bottom ends
  // excluded. Since box lies inside the surface, this also keeps the writes in px within bounds.
  const int x0 = std::max(box.left, int(std::floor(std::min({v0.x, v1.x, v2.x}))));
  const int x1 = std::min(box.right, int(std::ceil(std::max({v0.x, v1.x, v2.x}))));
  const int y0 = std::max(box.top, int(std::floor(std::min({v0.y, v1.y, v2.y}))));
  const int y1 = std::min(box.bottom, int(std::ceil(std::max({v0.y, v1.y, v2.y}))));
  // A texture without pixels counts as none, and the triangle is drawn in its vertex colours.
  const TTexture* tex = rec.texture && rec.texture->Pixels() ? rec.texture.get() : nullptr;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const float cx = x + 0.5f, cy = y + 0.5f;
      // Each weight belongs to the corner opposite its edge and is taken at the pixel's centre.
      // The three add up to area, so after the division they are shares that sum to 1.
      const float w0 = Edge(v1, v2, cx, cy), w1 = Edge(v2, v0, cx, cy), w2 = Edge(v0, v1, cx, cy);
      if (!Owns(w0, v1, v2) || !Owns(w1, v2, v0) || !Owns(w2, v0, v1)) continue;
      const float b0 = w0 / area, b1 = w1 / area, b2 = w2 / area;
      stRGBA c = {v0.c.r * b0 + v1.c.r * b1 + v2.c.r * b2, v0.c.g * b0 + v1.c.g * b1 + v2.c.g * b2,
                  v0.c.b * b0 + v1.c.b * b1 + v2.c.b * b2, v0.c.a * b0 + v1.c.a * b1 + v2.c.a * b2};
      if (tex) {
        const stRGBA t = Sample(*tex, v0.u * b0 + v1.u * b1 + v2.u * b2,
                                v0.v * b0 + v1.v * b1 + v2.v * b2, rec.filtered, rec.mapU == 1,
                                rec.mapV == 1);
        c = {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a};
      }
      uint32_t& dst = px[size_t(y) * width + x];
      dst = Pack(Blend(rec.blend, c, Unpack(dst)));
    }
  }
}

// A rectangle of whole pixels from four fan corners (top left, top right, bottom right,
// bottom left) that lie on the axes; false for any other shape.
bool WholePixelRect(const TTransformedLitVert* v, TRect& out) {
  const float x0 = v[0].position.x, y0 = v[0].position.y;
  const float x1 = v[2].position.x, y1 = v[2].position.y;
  // The comparisons are written as !(x1 > x0) so that mirrored, empty and NaN coordinates are all
  // refused.
  if (v[1].position.x != x1 || v[1].position.y != y0 || v[3].position.x != x0 ||
      v[3].position.y != y1 || !(x1 > x0) || !(y1 > y0))
    return false;
  if (x0 != std::floor(x0) || y0 != std::floor(y0) || x1 != std::floor(x1) ||
      y1 != std::floor(y1))
    return false;
  out = TRect(int(x0), int(y0), int(x1), int(y1));
  return true;
}

// The copy, alpha-mask and alpha-minimum modes draw whole-pixel rectangles of whole texels,
// unscaled (an alpha mask's passes): every pixel centre falls on a texel centre, where nearest
// and bilinear sampling both give the texel. Such a quad is done texel for texel, with the same
// arithmetic as the general path but none of its interpolation. False when the quad is not of
// that kind. With draw false it only says whether it would.
bool DirectQuad(const TDrawRecord& rec, const TTransformedLitVert* v, const TRect& box,
                uint32_t* px, int width, bool draw) {
  if (rec.blend != TEffect::kBlendCopy && rec.blend != TEffect::kBlendMaskAlpha &&
      rec.blend != TEffect::kBlendMinAlpha)
    return false;
  TRect r;
  if (!WholePixelRect(v, r)) return false;
  // Nothing is interpolated on this path, so the four corners must carry the same colour.
  for (int i = 1; i < 4; ++i)
    if (v[i].color.argb != v[0].color.argb) return false;
  const TTexture* tex = rec.texture && rec.texture->Pixels() ? rec.texture.get() : nullptr;
  int u0 = 0, t0 = 0;
  if (tex) {
    // Texel (x - r.left + u0, y - r.top + t0) for pixel (x, y), all inside the texture.
    // UVs made from whole texels may miss them by a rounding step.
    const auto texel = [](float f, int& out) {
      // Up to a thousandth of a texel of error is accepted: 2.9996 counts as texel 3, while 2.99
      // sends the quad to the general path.
      out = int(std::lround(f));
      return std::fabs(f - float(out)) < 1e-3f;
    };
    int u1 = 0, t1 = 0;
    // Equal sizes in texels and pixels rule out scaling and mirroring. The bounds keep each texel
    // inside the texture, so the map modes have no say here.
    if (!texel(v[0].uv.x * tex->GetWidth(), u0) ||
        !texel(v[0].uv.y * tex->GetHeight(), t0) || !texel(v[2].uv.x * tex->GetWidth(), u1) ||
        !texel(v[2].uv.y * tex->GetHeight(), t1) || u1 - u0 != r.Width() ||
        t1 - t0 != r.Height() || u0 < 0 || t0 < 0 || u1 > tex->GetWidth() ||
        t1 > tex->GetHeight())
      return false;
  }
  // Everything above only reads, so a call with draw false leaves the target unchanged.
  if (!draw) return true;
  const stRGBA c = Unpack(v[0].color.argb);
  const TRect area = r.Intersect(box);
  // A quad wholly outside the box counts as done; false would send it through the general path for
  // nothing.
  if (area.IsEmpty()) return true;
  // Under white: a copy is the texels themselves, a mask changes alpha alone.
  const bool white = v[0].color.argb == 0xFFFFFFFFu;
  // White multiplies by 1 and Pack undoes Unpack exactly, so copying the words gives the same bits
  // as the full arithmetic.
  if (white && tex && rec.blend == TEffect::kBlendCopy) {
    for (int y = area.top; y < area.bottom; ++y)
      std::copy_n(tex->Pixels() + size_t(y - r.top + t0) * tex->GetWidth() +
                      (area.left - r.left + u0),
                  area.Width(), px + size_t(y) * width + area.left);
    return true;
  }
  const bool alphaOnly =
      rec.blend == TEffect::kBlendMaskAlpha || rec.blend == TEffect::kBlendMinAlpha;
  // These two modes keep the destination's colour, so only the source's alpha counts. Without a
  // texture that alpha is the vertex colour's, whatever its red, green and blue are.
  if ((white || !tex) && alphaOnly) {
    for (int y = area.top; y < area.bottom; ++y) {
      uint32_t* row = px + size_t(y) * width;
      // The row is shifted by u0 - r.left so that the target's x can index it directly: with
      // r.left = 10 and u0 = 4, x = 12 reads texel 6.
      const uint32_t* texels =
          tex ? tex->Pixels() + size_t(y - r.top + t0) * tex->GetWidth() + (u0 - r.left)
              : nullptr;
      for (int x = area.left; x < area.right; ++x) {
        const float sa = texels ? float(texels[x] >> 24) / 255.f : c.a;
        const float da = float(row[x] >> 24) / 255.f;
        const float a = rec.blend == TEffect::kBlendMinAlpha ? std::min(da, sa) : da * sa;
        // The low 24 bits stay as they are and only the alpha byte is replaced, rounded the way
        // Pack does it.
        row[x] = (row[x] & 0x00FFFFFFu) |
                 uint32_t(std::lround(std::clamp(a, 0.f, 1.f) * 255.f)) << 24;
      }
    }
    return true;
  }
  // What is left are tinted quads and copies without a texture, which take the full multiply and
  // blend for each pixel.
  for (int y = area.top; y < area.bottom; ++y) {
    uint32_t* row = px + size_t(y) * width;
    const uint32_t* texels =
        tex ? tex->Pixels() + size_t(y - r.top + t0) * tex->GetWidth() + (u0 - r.left) : nullptr;
    for (int x = area.left; x < area.right; ++x) {
      stRGBA s = c;
      if (texels) {
        const stRGBA t = Unpack(texels[x]);
        s = {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a};
      }
      row[x] = Pack(Blend(rec.blend, s, Unpack(row[x])));
    }
  }
  return true;
}

// One pass of a separable filter along a line of n values per channel: read(i) gives the
// line's pixel i; tap t of taps weighs the pixel at + first + t, or, for a pixel i below the
// number of top rows given, top[i][at].
template <class tRead>
uint32_t FilterTaps(int at, int n, const std::vector<float>& taps, int first,
                    const std::vector<std::vector<float>>* top, tRead&& read) {
  float sum[3] = {0, 0, 0};
  for (size_t t = 0; t < taps.size(); ++t) {
    const int i = at + first + int(t);
    // Taps beyond either end add nothing and the rest are not scaled up, so the result darkens
    // near an edge when the weights are positive.
    if (i < 0 || i >= n) continue;
    float w = taps[t];
    // In the top rows the weight depends on the output position, not on the distance: (*top)[0][5]
    // weighs row 0 into output row 5. The taps still decide which rows are visited: with first =
    // -2, output row 5 starts at row 3 and never reaches row 0.
    if (top && size_t(i) < top->size()) {
      const std::vector<float>& weights = (*top)[size_t(i)];
      w = size_t(at) < weights.size() ? weights[size_t(at)] : 0.f;
    }
    const uint32_t p = read(i);
    sum[0] += w * float((p >> 16) & 0xFF);
    sum[1] += w * float((p >> 8) & 0xFF);
    sum[2] += w * float(p & 0xFF);
  }
  uint32_t out = 0xFF000000u;
  for (int c = 0; c < 3; ++c) {
    // The small addition stops float error from costing a whole step: 99.9995 becomes 100 while
    // 99.5 still truncates to 99. Negative weights can push a sum below 0, hence the clamp at both
    // ends.
    const int v = std::clamp(int(sum[c] + 1.f / 1024.f), 0, 255);
    out |= uint32_t(v) << (16 - 8 * c);
  }
  return out;
}

}  // namespace

void ApplySeparableFilter(const TSeparableFilter& f, const TTexture& source, uint32_t* pixels,
                          int width, int height) {
  if (!source.Pixels() || !pixels || width <= 0 || height <= 0) return;
  // The step comes from the widths and serves both axes: a source 1024 wide into a target 256 wide
  // reads every fourth pixel and every fourth row. A source narrower than the target would give 0
  // and is raised to 1.
  const int step = std::max(1, source.GetWidth() / width);
  const auto sample = [&](int x, int y) -> uint32_t {
    const int sx = x * step, sy = y * step;
    if (sx >= source.GetWidth() || sy >= source.GetHeight()) return 0xFF000000u;
    return source.Pixels()[size_t(sy) * size_t(source.GetWidth()) + size_t(sx)];
  };
  // The row pass needs a buffer of its own because the column pass reads rows above and below the
  // one it writes. The source has been read completely before the first write to pixels.
  std::vector<uint32_t> rows(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      rows[size_t(y) * width + x] = FilterTaps(x, width, f.rowTaps, f.rowFirst, nullptr,
                                               [&](int i) { return sample(i, y); });
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pixels[size_t(y) * width + x] =
          FilterTaps(y, height, f.columnTaps, f.columnFirst, &f.topRows,
                     [&](int i) { return rows[size_t(i) * width + x]; });
}

// Draws one record into an ARGB buffer of width by height pixels. Vertex positions are taken as
// target pixels already, so the record's world matrix is not applied.
void RasterizeRecord(const TDrawRecord& rec, uint32_t* pixels, int width, int height) {
  if (!pixels || width <= 0 || height <= 0) return;
  // A filter covers the whole buffer, so it is handled before the clip and viewport are looked at.
  if (rec.kind == TDrawRecord::kFilter) {
    if (rec.filter && rec.texture) ApplySeparableFilter(*rec.filter, *rec.texture, pixels, width, height);
    return;
  }
  // Intersecting with the buffer itself is what bounds the fills, quads and triangles below, even
  // if clip or viewport reach outside it.
  const TRect box = rec.clip.Intersect(rec.viewport).Intersect({0, 0, width, height});
  if (box.IsEmpty()) return;
  // Quads of whole pixels in the copy and alpha-mask modes: a fan of four, or a list of
  // triangles in pairs (0 1 2) (0 2 3).
  if (rec.kind != TDrawRecord::kFill && rec.indices.empty()) {
    const TTransformedLitVert* v = rec.verts.data();
    bool direct = false;
    if (rec.type == TRenderer::kTriangleFan && rec.verts.size() == 4) {
      direct = DirectQuad(rec, v, box, pixels, width, true);
    } else if (rec.type == TRenderer::kTriangleList && !rec.verts.empty() &&
               rec.verts.size() % 6 == 0) {
      direct = true;
      // All quads are tested before one is drawn. If the third failed after two had been drawn,
      // the general path would blend those two again: a mask of 0.5 would leave a quarter of the
      // alpha instead of half.
      for (size_t q = 0; direct && q < rec.verts.size(); q += 6) {
        const TTransformedLitVert* t = v + q;
        const auto same = [](const TTransformedLitVert& a, const TTransformedLitVert& b) {
          return a.position.x == b.position.x && a.position.y == b.position.y &&
                 a.uv.x == b.uv.x && a.uv.y == b.uv.y && a.color.argb == b.color.argb;
        };
        // The pair repeats corners 0 and 2 as vertices 3 and 4, so the fourth corner of the fan is
        // vertex 5. A pair that repeats them differently goes to the general path.
        const TTransformedLitVert fan[4] = {t[0], t[1], t[2], t[5]};
        direct = same(t[3], t[0]) && same(t[4], t[2]) &&
                 DirectQuad(rec, fan, box, pixels, width, false);
      }
      for (size_t q = 0; direct && q < rec.verts.size(); q += 6) {
        const TTransformedLitVert fan[4] = {v[q], v[q + 1], v[q + 2], v[q + 5]};
        DirectQuad(rec, fan, box, pixels, width, true);
      }
    }
    if (direct) return;
  }
  if (rec.kind == TDrawRecord::kFill) {
    const TRect r = rec.fillRect.Intersect(box);
    const uint32_t v = TColor32(rec.fillColor).argb;
    for (int y = r.top; y < r.bottom; ++y)
      std::fill(pixels + size_t(y) * width + r.left, pixels + size_t(y) * width + r.right, v);
    return;
  }
  std::vector<stVert> v(rec.verts.size());
  for (size_t i = 0; i < v.size(); ++i) {
    const auto& s = rec.verts[i];
    v[i] = {s.position.x, s.position.y, Unpack(s.color.argb), s.uv.x, s.uv.y};
  }
  std::vector<uint16_t> order = rec.indices;
  // A record without indices uses its vertices in stored order, which lets the loops below serve
  // both kinds.
  if (order.empty()) {
    order.resize(v.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = uint16_t(i);
  }
  const size_t n = order.size();
  // An index past the vertices drops only the triangle that names it.
  auto tri = [&](size_t a, size_t b, size_t c) {
    if (order[a] < v.size() && order[b] < v.size() && order[c] < v.size())
      Triangle(rec, v[order[a]], v[order[b]], v[order[c]], box, pixels, width);
  };
  // Consecutive strip triangles alternate in winding; Triangle evens that out, so no corners are
  // swapped here. Five entries make three triangles as a strip or a fan but one as a list, where
  // the two left over are ignored.
  if (rec.type == TRenderer::kTriangleStrip) {
    for (size_t i = 2; i < n; ++i) tri(i - 2, i - 1, i);
  } else if (rec.type == TRenderer::kTriangleFan) {
    for (size_t i = 2; i < n; ++i) tri(0, i - 1, i);
  } else {
    for (size_t i = 2; i < n; i += 3) tri(i - 2, i - 1, i);
  }
}

}  // namespace RO50
