// TRenderer: drawing state and the translation of every draw into a TDrawRecord in target
// pixels for the back-end.
#include "platform/framework/renderer.h"

#include <algorithm>
#include <cstdlib>

#include "platform/framework/backend.h"
#include "platform/framework/debug.h"
#include "platform/framework/texture.h"

namespace RO50 {
namespace {

bool ValidDrawType(int type) {
  return type == TRenderer::kTriangleList || type == TRenderer::kTriangleStrip ||
         type == TRenderer::kTriangleFan;
}

// A requested mode of 0 or more wins over the effect's, and a negative one defers to it. Numbers
// without a case, such as 1 or 5, become normal, so a record built through here carries a listed
// mode.
int ResolveBlend(int requested, int effectMode) {
  const int mode = requested >= 0 ? requested : effectMode;
  switch (mode) {
    case TEffect::kBlendAdditive:
    case TEffect::kBlendSubtractive:
    case TEffect::kBlendMultiplicative:
    case TEffect::kBlendIntoTransparent:
    case TEffect::kBlendCopy:
    case TEffect::kBlendMaskAlpha:
    case TEffect::kBlendMinAlpha:
    case TEffect::kBlendBrighten:
      return mode;
    default:
      return TEffect::kBlendNormal;
  }
}

}  // namespace

TRenderer* TRenderer::GetInstance() {
  static TRenderer renderer;
  return &renderer;
}

// Open targets are dropped without EndRenderTarget, which loses nothing: the world matrix,
// viewport, clip and clip stack they would restore are all set anew here. The size limits given to
// SetOption survive.
void TRenderer::Reset() {
  m_world = TMat4();
  m_clipStack.clear();
  m_targets.clear();
  m_effect = TBasicEffect();
  m_in2d = false;
  int w = 0, h = 0;
  GfxBackend().GetDisplay(w, h);
  if (w <= 0 || h <= 0) {
    w = 1024;
    h = 768;
  }
  m_viewport = {0, 0, w, h};
  m_clip = m_viewport;
}

bool TRenderer::BeginDraw() { return GfxBackend().BeginFrame(); }

void TRenderer::EndDraw(bool present) {
  // Unwinding through EndRenderTarget, innermost first, brings back the screen's matrix, viewport
  // and clipping. Without it the next frame would start with those of a texture and draw into it.
  if (!m_targets.empty()) {
    pfWriteDbg("TRenderer: %d render target(s) still open at the end of the frame\n",
               int(m_targets.size()));
    while (!m_targets.empty()) EndRenderTarget();
  }
  // Pictures read ahead go up after everything the frame drew, within what it left of its share.
  TTexture::SendPrefetchedAtFrameEnd(GfxBackend().BytesUploadedThisFrame());
  GfxBackend().EndFrame(present);
}

TFrameCounts TRenderer::GetLastFrameCounts() const { return GfxBackend().GetLastFrameCounts(); }

bool TRenderer::Begin2d() {
  m_in2d = true;
  m_world = TMat4();
  return true;
}

void TRenderer::End2d() { m_in2d = false; }

void TRenderer::SetViewport(const TRect& r) { m_viewport = r; }

bool TRenderer::SetOption(const std::string& key, const std::string& value) {
  char* end = nullptr;
  const long v = strtol(value.c_str(), &end, 10);
  // The whole string must be a number from 1 to 65536. "512px" leaves end on the p and is refused;
  // a number too large for long is refused too, since strtol then returns LONG_MAX or LONG_MIN.
  if (value.empty() || *end != '\0' || v <= 0 || v > 1 << 16) return false;
  if (key == "width") {
    m_maxTextureWidth = int(v);
    return true;
  }
  if (key == "height") {
    m_maxTextureHeight = int(v);
    return true;
  }
  return false;
}

void TRenderer::PushClippingRectangle(const TRect& r) {
  // The rectangle is saved before it is narrowed, so a nested push can only shrink the area:
  // 0,0,100,100 pushed with 50,50,200,200 becomes 50,50,100,100. A SetClippingRectangle made after
  // the push is undone by the matching pop.
  m_clipStack.push_back(m_clip);
  m_clip = m_clip.Intersect(r);
}

void TRenderer::PopClippingRectangle() {
  if (m_clipStack.empty()) {
    pfWriteDbg("TRenderer: PopClippingRectangle with no rectangle pushed\n");
    return;
  }
  m_clip = m_clipStack.back();
  m_clipStack.pop_back();
}

bool TRenderer::BeginRenderTarget(const std::shared_ptr<TTexture>& texture) {
  if (!texture || !texture->HasImage()) return false;
  // The outer clip stack moves into the saved state, so a surplus pop inside the target finds an
  // empty stack and cannot take a rectangle that belongs to the outer drawing.
  m_targets.push_back({texture, m_world, m_viewport, m_clip, std::move(m_clipStack)});
  m_clipStack.clear();
  m_world = TMat4();
  m_viewport = {0, 0, texture->GetWidth(), texture->GetHeight()};
  m_clip = m_viewport;
  return true;
}

void TRenderer::EndRenderTarget() {
  if (m_targets.empty()) {
    pfWriteDbg("TRenderer: EndRenderTarget with no render target begun\n");
    return;
  }
  // This reference points into m_targets, so everything must be taken out of it before pop_back
  // destroys the entry. The pop also gives up the entry's share in the texture.
  stTargetState& s = m_targets.back();
  m_world = s.world;
  m_viewport = s.viewport;
  m_clip = s.clip;
  m_clipStack = std::move(s.clipStack);
  m_targets.pop_back();
}

// The pointer is borrowed: the entry in m_targets holds the shared ownership, and EndRenderTarget
// releases it. Null means the screen.
TTexture* TRenderer::GetRenderTarget() const {
  return m_targets.empty() ? nullptr : m_targets.back().texture.get();
}

void TRenderer::FillRect(const TRect& rect, const TColor& color,
                         const std::shared_ptr<TTexture>& texture) {
  if (texture) {
    if (!texture->RestorePixels(true)) return;
    uint32_t* px = texture->Pixels();
    const TRect whole{0, 0, texture->GetWidth(), texture->GetHeight()};
    // Cutting the rectangle to the texture keeps the row fills below inside the pixel array.
    const TRect r = rect.Intersect(whole);
    // A fill of the whole texture replaces what the GPU drew, so nothing is read back.
    if (texture->NeedsReadBack()) {
      // A partial fill needs the read-back first, because the texels outside r keep their old
      // values and the newest of those are on the GPU. A whole fill may skip it only while
      // m_deferredReaders is 0.
      if (r == whole && texture->m_deferredReaders == 0)
        texture->m_gpuNewer = false;
      else
        GfxBackend().ReadBack(*texture);
    }
    const uint32_t v = TColor32(color).argb;
    for (int y = r.top; y < r.bottom; ++y)
      std::fill(px + size_t(y) * texture->GetWidth() + r.left,
                px + size_t(y) * texture->GetWidth() + r.right, v);
    texture->m_cpuDirty = true;
    texture->m_cpuBlank = false;
    GfxBackend().PixelsChanged(*texture);
    return;
  }
  TDrawRecord rec;
  rec.kind = TDrawRecord::kFill;
  rec.target = GetRenderTarget();
  rec.world = m_world;
  rec.clip = m_clip;
  rec.viewport = m_viewport;
  // The rectangle is already in target pixels: the world matrix goes into the record but does not
  // move it. Cutting it here to both clip and viewport lets a fill that shows nothing return
  // before Submit.
  rec.fillRect = rect.Intersect(m_clip).Intersect(m_viewport);
  rec.fillColor = color;
  if (rec.fillRect.IsEmpty()) return;
  GfxBackend().Submit(rec);
}

void TRenderer::DrawVertices(int type, const TVertexSet& verts) {
  if (!ValidDrawType(type) || !verts.GetVerts() || verts.GetCount() < 3) return;
  SubmitVertices(type, verts, nullptr, 0);
}

void TRenderer::DrawIndexedVertices(int type, const TVertexSet& verts, const uint16_t* indices,
                                    int count) {
  if (!ValidDrawType(type) || !verts.GetVerts() || !indices || count < 3) return;
  // All indices are checked before anything is submitted, so one bad index drops the whole draw
  // rather than a single triangle. With 4 vertices, index 3 passes and index 4 does not.
  for (int i = 0; i < count; ++i) {
    if (indices[i] >= verts.GetCount()) {
      pfWriteDbg("TRenderer: index %d of %d names vertex %d of %d, draw skipped\n", i, count,
                 int(indices[i]), verts.GetCount());
      return;
    }
  }
  SubmitVertices(type, verts, indices, count);
}

// Vertices and indices are copied into the record, so the caller may change or free its arrays
// after the call. The callers have already checked the type, pointers and indices.
void TRenderer::SubmitVertices(int type, const TVertexSet& verts, const uint16_t* indices,
                               int count) {
  TDrawRecord rec;
  rec.kind = TDrawRecord::kVertices;
  rec.type = type;
  rec.verts.assign(verts.GetVerts(), verts.GetVerts() + verts.GetCount());
  if (indices) rec.indices.assign(indices, indices + count);
  rec.texture = m_effect.GetTexture();
  // Passing -1 requests nothing, which leaves the choice to the effect's own mode.
  rec.blend = ResolveBlend(-1, m_effect.GetBlendMode());
  rec.mapU = m_effect.GetMapU();
  rec.mapV = m_effect.GetMapV();
  rec.target = GetRenderTarget();
  rec.world = m_world;
  rec.clip = m_clip;
  rec.viewport = m_viewport;
  // Only the copy is moved into target pixels; the caller's vertices stay as they were. The record
  // also carries the matrix, but its vertices must not go through it a second time.
  for (auto& v : rec.verts) {
    const TVec2 p = m_world.Transform({v.position.x, v.position.y});
    v.position.x = p.x;
    v.position.y = p.y;
  }
  GfxBackend().Submit(rec);
}

void TRenderer::DrawSprite(TTexture& texture, const TSpriteParams& params, bool centred) {
  if (!texture.HasImage()) return;
  // The copy lets the centre be replaced without touching the caller's params: a 64 by 32 source
  // rectangle gets the centre 32,16. The corners are computed from this copy.
  TSpriteParams p = params;
  if (centred) {
    const TRect r = texture.GetSourceRect(p);
    p.centre = {r.Width() * 0.5f, r.Height() * 0.5f};
  }
  TVec2 corners[4], uv[2];
  texture.GetSpriteCorners(p, corners, uv);
  TTransformedLitVert v[4];
  CreateVertsFromRect(corners, uv, p.alpha, p.color, v);
  TDrawRecord rec;
  rec.kind = TDrawRecord::kSprite;
  rec.type = kTriangleFan;
  // The texture must already be owned by a shared_ptr, or shared_from_this throws. The record then
  // shares the ownership, so the texture lives at least as long as the record.
  rec.texture = std::static_pointer_cast<TTexture>(texture.shared_from_this());
  rec.blend = ResolveBlend(p.blend, m_effect.GetBlendMode());
  rec.filtered = (p.flags & TSpriteParams::kFiltered) != 0;
  rec.matrix = params.matrix;
  rec.color = params.color;
  rec.alpha = params.alpha;
  rec.srcRect = texture.GetSourceRect(p);
  rec.flags = params.flags;
  rec.centred = centred;
  rec.target = GetRenderTarget();
  rec.world = m_world;
  rec.clip = m_clip;
  rec.viewport = m_viewport;
  rec.verts.assign(v, v + 4);
  for (auto& vert : rec.verts) {
    const TVec2 q = m_world.Transform({vert.position.x, vert.position.y});
    vert.position.x = q.x;
    vert.position.y = q.y;
  }
  GfxBackend().Submit(rec);
}

void TRenderer::DrawFiltered(const std::shared_ptr<TTexture>& target,
                             const std::shared_ptr<TTexture>& source,
                             const std::shared_ptr<const TSeparableFilter>& filter) {
  // Reading and writing one texture in the same draw is refused, so the filter never samples its
  // own output.
  if (!target || !source || !filter || target == source || !target->HasImage() ||
      !source->HasImage())
    return;
  // The limits are tested before a record exists, so an oversized filter leaves the target's
  // pixels as they were.
  bool fits = int(filter->rowTaps.size()) <= TSeparableFilter::kMaxTaps &&
              int(filter->columnTaps.size()) <= TSeparableFilter::kMaxTaps &&
              int(filter->topRows.size()) <= TSeparableFilter::kMaxTopRows;
  for (const std::vector<float>& row : filter->topRows)
    fits = fits && int(row.size()) <= TSeparableFilter::kMaxTaps;
  if (!fits) {
    pfWriteDbg("TRenderer: a filter of more than %d taps is not drawn\n",
               TSeparableFilter::kMaxTaps);
    return;
  }
  TDrawRecord rec;
  rec.kind = TDrawRecord::kFilter;
  rec.texture = source;
  // The draw goes to the given target whatever render target is open. That is why viewport and
  // clip are built from the target's size and the current drawing state is not consulted.
  rec.target = target.get();
  rec.filter = filter;
  rec.viewport = {0, 0, target->GetWidth(), target->GetHeight()};
  rec.clip = rec.viewport;
  rec.blend = TEffect::kBlendCopy;
  GfxBackend().Submit(rec);
}

void CreateVertsFromRect(const TVec2 corners[4], const TVec2 uv[2], float alpha,
                         const TColor& color, TTransformedLitVert out[4]) {
  TColor c = color;
  // The product is clamped, not its factors: a colour alpha of 1.5 at alpha 0.5 gives 0.75, where
  // clamping first would give 0.5.
  c.a = std::clamp(color.a * alpha, 0.f, 1.f);
  c.r = std::clamp(c.r, 0.f, 1.f);
  c.g = std::clamp(c.g, 0.f, 1.f);
  c.b = std::clamp(c.b, 0.f, 1.f);
  const TColor32 c32(c);
  // Only two UV corners come in; the other two are mixed from them so that entry i belongs to
  // corners[i]: top right takes the right u and the top v, bottom left the left u and the bottom
  // v.
  const TVec2 uvs[4] = {uv[0], {uv[1].x, uv[0].y}, uv[1], {uv[0].x, uv[1].y}};
  for (int i = 0; i < 4; ++i) {
    out[i].position = {corners[i].x, corners[i].y, 0};
    out[i].color = c32;
    out[i].uv = uvs[i];
  }
}

}  // namespace RO50
