/*
 * Cuts an object's pictures to the alpha of one mask picture, once in system memory for pointer
 * tests and once on the device for drawing. AfterLoad captures the alphas, gives each picture a
 * private render target and makes the first cut; Update repeats the cut for pictures that a
 * controller moves. ApplyMask starts from the loaded texture each time, so cuts do not add up, and
 * records the offset it used. ShowsTexel works the same product out from the captured rows. The
 * maps are keyed by the position in m_graphics, so that order must not change between loads.
 */
#include "widgets/alpha_mask.h"

#include <algorithm>
#include <vector>

#include "platform/framework/renderer.h"
#include "platform/framework/texture.h"
#include "scene/graphics.h"
#include "widgets/mesh_image.h"

using RO50::TColor32;
using RO50::TRect;
using RO50::TTexture;
using RO50::TTransformedLitVert;

const std::string cAlphaMask::kMaskName = "alpha_mask";

cAlphaMask::cAlphaMask() { m_kind = kKind; }

void cAlphaMask::LoadFromXml(stXmlDocument* doc, TiXmlNode* element) {
  cObject::LoadFromXml(doc, element);
}

void cAlphaMask::Draw() { cObject::Draw(); }

// Appends one row per line of the image rectangle, indexed from its top left corner: for a
// rectangle from (10, 20) to (13, 22), out[1][2] is the alpha of texel (12, 21). It does not clear
// out first, and leaves it untouched when the texture cannot be read.
void cAlphaMask::CaptureAlpha(cGraphics& graphics, tAlphaRows& out) {
  const std::shared_ptr<TTexture>& texture = graphics.GetTexture();
  if (!texture) return;
  const TRect r = GetImageRect(graphics);
  // The alpha alone (a picture keeps it when its colours went to the display); parts of the
  // rectangle beyond the texture read as transparent.
  if (!texture->HasImage() || texture->IsLocked()) return;
  for (int y = r.top; y < r.bottom; ++y) {
    std::vector<uint8_t> row;
    // A rectangle with right below left would otherwise turn into a huge size_t and make reserve
    // throw.
    row.reserve(size_t(std::max(0, r.right - r.left)));
    for (int x = r.left; x < r.right; ++x) row.push_back(texture->GetAlpha(x, y).value_or(0));
    out.push_back(std::move(row));
  }
}

// The index must be valid. The new target holds no picture until ApplyMask draws into it, so that
// call has to follow. If no target can be created, the picture keeps its shared texture and
// ApplyMask passes it over.
void cAlphaMask::MakeTexturePrivate(size_t index) {
  cGraphics& graphics = *m_graphics[index];
  std::shared_ptr<TTexture> shown = graphics.GetTexture();
  if (!shown) return;
  // Loaded again without a reload (the same private texture still shown): its source stays.
  auto known = m_masked.find(int(index));
  // Taking the cut texture as a new source would cut it twice: alpha 200 under mask alpha 128
  // would become 100, then 50.
  if (known != m_masked.end() && known->second.target == shown) return;
  std::shared_ptr<TTexture> target = TTexture::Create(shown->GetWidth(), shown->GetHeight(),
                                                      true, TTexture::kRenderTarget);
  if (!target) return;
  m_masked[int(index)] = {shown, target, false, 0, 0};
  // SetTexture resets the source rectangle to the whole texture: keep the picture's own.
  const RO50::TRect source = graphics.GetSprite().srcRect;
  graphics.SetTexture(target);
  graphics.GetSprite().srcRect = source;
}

void cAlphaMask::AfterLoad() {
  cObject::AfterLoad();
  m_maskAlpha.clear();
  m_unmasked.clear();
  m_mask = nullptr;
  // The mask may stand anywhere in the list, so it has to be found before any picture is cut. The
  // alphas are also read before MakeTexturePrivate, after which GetTexture returns the render
  // target instead of the loaded picture.
  for (size_t i = 0; i < m_graphics.size(); ++i) {
    cGraphics* g = m_graphics[i];
    // Only the first graphics of that name is the mask; a later one is treated as a picture.
    if (!m_mask && g->GetName() == kMaskName) {
      m_mask = g;
      CaptureAlpha(*g, m_maskAlpha);
      g->SetVisible(false, 0);
      g->SetOpacity(0);
    } else if (g->GetTexture()) {
      CaptureAlpha(*g, m_unmasked[int(i)]);
    }
  }
  // No mask, or one whose alpha could not be read: the pictures stay whole and ShowsTexel answers
  // true for them.
  if (m_maskAlpha.empty()) {
    m_masked.clear();
    return;
  }
  for (size_t j = 0; j < m_graphics.size(); ++j) {
    if (m_graphics[j] == m_mask) continue;
    if (m_unmasked.count(int(j))) MakeTexturePrivate(j);
    ApplyMask(j);
  }
}

// Redraws the picture's target in three steps: the source copied, its alpha multiplied by the
// mask, and alpha 0 wherever the mask does not reach. A picture that now shows some other texture
// than its target is left alone.
void cAlphaMask::ApplyMask(size_t index) {
  if (index >= m_graphics.size() || !m_mask) return;
  cGraphics* g = m_graphics[index];
  const auto masked = m_masked.find(int(index));
  const std::shared_ptr<TTexture>& maskTexture = m_mask->GetTexture();
  if (masked == m_masked.end() || !maskTexture || g->GetTexture() != masked->second.target)
    return;
  const std::shared_ptr<TTexture>& source = masked->second.source;
  const std::shared_ptr<TTexture>& target = masked->second.target;
  const TRect r = GetImageRect(*g);
  const TRect whole(0, 0, target->GetWidth(), target->GetHeight());
  // Picture texel (x, y) lies over the mask's image texel (x - dx - r.left, y - dy - r.top);
  // mask texels beyond its texture count as transparent.
  const int dx = int(m_mask->GetPosition().x - g->GetPosition().x);
  // The cast drops the fraction towards zero; ShowsTexel must convert in the same way, or clicks
  // and picture would disagree by a texel.
  const int dy = int(m_mask->GetPosition().y - g->GetPosition().y);
  const TRect maskRect = GetImageRect(*m_mask);
  const TRect maskPart =
      maskRect.Intersect(TRect(0, 0, maskTexture->GetWidth(), maskTexture->GetHeight()));
  // Shift from mask texels to target texels. With r.left 10, dx 5 and maskRect.left 2, qx is 13,
  // so the mask's first column, 2, lands on column 15.
  const int qx = r.left + dx - maskRect.left, qy = r.top + dy - maskRect.top;
  const TRect quad(maskPart.left + qx, maskPart.top + qy, maskPart.right + qx,
                   maskPart.bottom + qy);

  RO50::TRenderer* renderer = RO50::TRenderer::GetInstance();
  if (!renderer->BeginRenderTarget(target)) return;
  // The loaded picture, texel for texel.
  RO50::TSpriteParams copy;
  copy.blend = RO50::TEffect::kBlendCopy;
  source->Draw(copy);
  // Only the picture's own rectangle is cut; the rest of the texture stays as copied.
  renderer->PushClippingRectangle(r.Intersect(whole));
  if (!maskPart.IsEmpty()) {
    RO50::TSpriteParams cut;
    cut.matrix = RO50::TMat3::GetTranslation(float(quad.left), float(quad.top));
    cut.srcRect = maskPart;
    cut.flags = RO50::TSpriteParams::kUseSourceRect;
    cut.blend = RO50::TEffect::kBlendMaskAlpha;
    maskTexture->Draw(cut);
  }
  // Around the mask nothing shows: four bands of alpha 0 (clipped to the picture's rectangle).
  const int far = 1 << 20;
  // The bands do not overlap. For a picture of 100 by 100 and a quad from (20, 30) to (60, 70)
  // they cover rows 0 to 30, rows 70 to 100, and beside the quad columns 0 to 20 and 60 to 100.
  const TRect bands[4] = {{-far, -far, far, quad.top},
                          {-far, quad.bottom, far, far},
                          {-far, quad.top, quad.left, quad.bottom},
                          {quad.right, quad.top, far, quad.bottom}};
  std::vector<TTransformedLitVert> verts;
  const TColor32 none(0, 0, 0, 0);
  for (const TRect& band : bands) {
    const TRect b = band.Intersect(r).Intersect(whole);
    if (b.IsEmpty()) continue;
    const float l = float(b.left), t = float(b.top), rr = float(b.right), bb = float(b.bottom);
    const TTransformedLitVert c[4] = {{{l, t, 0}, none, {0, 0}},
                                      {{rr, t, 0}, none, {0, 0}},
                                      {{rr, bb, 0}, none, {0, 0}},
                                      {{l, bb, 0}, none, {0, 0}}};
    verts.insert(verts.end(), {c[0], c[1], c[2], c[0], c[2], c[3]});
  }
  if (!verts.empty()) {
    RO50::TBasicEffect* effect = renderer->GetDefault2dEffect();
    // The default effect is shared with other 2D drawing, so its texture and blend mode are put
    // back afterwards.
    const std::shared_ptr<TTexture> texture = effect->GetTexture();
    const int blend = effect->GetBlendMode();
    effect->SetTexture(nullptr);
    effect->SetBlendMode(RO50::TEffect::kBlendMaskAlpha);
    renderer->DrawVertices(RO50::TRenderer::kTriangleList,
                           RO50::TVertexSet(verts.data(), int(verts.size())));
    effect->SetTexture(texture);
    effect->SetBlendMode(blend);
  }
  // Once the target has been begun, no path may leave before these two calls, or the clipping and
  // the target would stay in force for later drawing.
  renderer->PopClippingRectangle();
  renderer->EndRenderTarget();
  masked->second.applied = true;
  masked->second.dx = dx;
  masked->second.dy = dy;
}

// Takes texture texels, not screen positions. The mask itself, graphics of other objects and
// pictures without a finished cut answer true.
bool cAlphaMask::ShowsTexel(const cGraphics& graphics, int x, int y) const {
  if (!m_mask || &graphics == m_mask) return true;
  for (size_t i = 0; i < m_graphics.size(); ++i) {
    if (m_graphics[i] != &graphics) continue;
    const auto masked = m_masked.find(int(i));
    const auto own = m_unmasked.find(int(i));
    if (masked == m_masked.end() || !masked->second.applied || own == m_unmasked.end() ||
        graphics.GetTexture() != masked->second.target)
      return true;
    // A controlled picture is masked again for its current place before it is drawn this
    // frame; any other keeps the cut it was given.
    int dx = masked->second.dx, dy = masked->second.dy;
    if (graphics.GetController()) {
      dx = int(m_mask->GetPosition().x - graphics.GetPosition().x);
      dy = int(m_mask->GetPosition().y - graphics.GetPosition().y);
    }
    const TRect r = GetImageRect(graphics);
    // Outside the captured rows the alpha is 0, as in the drawn cut.
    auto at = [](const tAlphaRows& rows, int row, int column) -> int {
      if (row < 0 || size_t(row) >= rows.size() || column < 0 ||
          size_t(column) >= rows[size_t(row)].size())
        return 0;
      return rows[size_t(row)][size_t(column)];
    };
    const int picture = at(own->second, y - r.top, x - r.left);
    const int mask = at(m_maskAlpha, y - dy - r.top, x - dx - r.left);
    // The masked alpha is their product over 255: nothing shows below one step.
    return picture * mask >= 255;
  }
  return true;
}

// The base update comes first, so the cut uses this frame's positions. Pictures at opacity 0 are
// skipped to save the drawing.
void cAlphaMask::Update(float dt) {
  cObject::Update(dt);
  if (!m_mask) return;
  for (size_t i = 0; i < m_graphics.size(); ++i) {
    cGraphics* g = m_graphics[i];
    if (g == m_mask || !g->GetController() || !(g->GetOpacity() > 0)) continue;
    ApplyMask(i);
  }
}
