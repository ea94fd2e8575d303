/*
 * Draws a widget's own content into a texture, then shows that texture on an elliptical disc of
 * triangles. Update decides from the effective opacity whether the texture should exist, then
 * builds or frees it and has RenderContent refill it. Draw only places the disc on the screen, so
 * it shows the content as of the last completed render. BuildTarget makes the texture, the local
 * vertices and the indices together, and ReleaseTarget drops them together.
 */
#include "widgets/surface.h"

#include <algorithm>
#include <cmath>

#include "media/draw_helpers.h"
#include "media/render_targets.h"
#include "platform/framework/texture.h"
#include "xml/xml_helpers.h"

using RO50::TColor32;
using RO50::TTransformedLitVert;
using RO50::TVec2;
using RO50::TVec3;

namespace {
constexpr float kSurfaceTwoPi = 6.28318530718f;
}  // namespace

cSurface::cSurface() { m_kind = kKind; }

// During destruction this call runs cSurface's own ReleaseTarget, even if a derived class
// overrides it.
cSurface::~cSurface() { ReleaseTarget(); }

void cSurface::LoadFromXml(stXmlDocument* doc, TiXmlNode* element) {
  cObject::LoadFromXml(doc, element);
  XmlGetInt(element, "width", m_width);
  XmlGetInt(element, "height", m_height);
  XmlGetInt(element, "triangles", m_triangles);
  // No triangle would leave the disc's last index past its rim.
  if (m_triangles < 1) m_triangles = 1;
  // More rim vertices than 16-bit indices can name.
  if (m_triangles > 65534) m_triangles = 65534;
}

int cSurface::TextureSide(int size, int limit) {
  // A size of 0 or below has no power of two under it (halving a negative one never ends).
  if (size < 1) return 0;
  // Starting at half the limit leaves room for the final doubling. With a limit of 4096, a size of
  // 300 brings side down from 2048 to 256 and gives 512; an exact 256 gives 512 too.
  int side = limit / 2;
  while (side > 1 && size < side) side /= 2;
  return std::min(side * 2, limit);
}

void cSurface::BuildTarget() {
  // An existing texture is kept as it is, so new dimensions or a new triangle count count only
  // after ReleaseTarget.
  if (m_target) return;
  const int tw = TextureSide(m_width, kMaxTextureWidth);
  const int th = TextureSide(m_height, kMaxTextureHeight);
  if (tw < 1 || th < 1) return;
  m_target = RO50::TTexture::Create(tw, th, true, RO50::TTexture::kRenderTarget);
  if (!m_target) return;
  const float hw = float(m_width) / 2, hh = float(m_height) / 2;
  const int n = m_triangles;
  const TColor32 white(255, 255, 255, 255);
  m_indices.assign(size_t(3) * n, 0);
  m_local.assign(size_t(n) + 1, TTransformedLitVert());
  m_local[0] = TTransformedLitVert{TVec3(hw, hh, 0), white, TVec2(hw / float(tw), hh / float(th))};
  for (int i = 1; i <= n; ++i) {
    // The rim starts at the right and goes round once. A 100 by 50 surface with 4 triangles gets
    // (100,25), (50,50), (0,25) and (50,0) around the centre (50,25).
    const float a = float(i - 1) * kSurfaceTwoPi / float(n);
    const float x = hw + hw * std::cos(a), y = hh + hh * std::sin(a);
    const TVec2 uv(std::clamp(x / float(tw), 0.0f, 1.0f), std::clamp(y / float(th), 0.0f, 1.0f));
    m_local[i] = TTransformedLitVert{TVec3(x, y, 0), white, uv};
  }
  // The last triangle returns to rim vertex 1 and closes the disc: three triangles give 0 1 2, 0 2
  // 3, 0 3 1.
  for (int i = 1; i <= n; ++i) {
    m_indices[size_t(i - 1) * 3] = 0;
    m_indices[size_t(i - 1) * 3 + 1] = uint16_t(i);
    m_indices[size_t(i - 1) * 3 + 2] = uint16_t(i == n ? 1 : i + 1);
  }
}

void cSurface::ReleaseTarget() {
  if (!m_local.empty() || !m_indices.empty()) {
    m_local.clear();
    m_screen.clear();
    m_indices.clear();
  }
  if (m_target) {
    gRenderTargets.ReleaseClaimed(this);
    m_target.reset();
  }
}

void cSurface::Update(float dt) {
  cObject::Update(dt);
  // The parent's alpha counts as well, so fading out a parent also frees this texture; a later
  // update above the threshold builds it again.
  const float a = m_parent ? m_opacity * m_parent->GetWorldAlpha() : m_opacity;
  if (a < 0.001f) {
    ReleaseTarget();
    return;
  }
  if (!m_target) BuildTarget();
  if (!m_target) return;
  RenderContent();
}

void cSurface::RenderContent() {
  RO50::TRenderer* r = RO50::TRenderer::GetInstance();
  // The earlier state is restored at the end, so a surface rendered inside another target does not
  // clear the flag for the outer one.
  const bool wasRendering = gRenderTargets.IsRendering();
  gRenderTargets.SetRendering(true);
  const bool target = r->BeginRenderTarget(m_target);
  const bool in2d = target && r->Begin2d();
  if (in2d) {
    // Cleared where it is drawn: a fill of the CPU copy would send the whole texture to the
    // device again every frame.
    r->FillRect(RO50::TRect(0, 0, m_target->GetWidth(), m_target->GetHeight()),
                RO50::TColor(0, 0, 0, 0));
    // The content is drawn at its local coordinates: the surface's own place, scale and
    // rotation belong to the disc.
    GetWorldMatrix();
    const RO50::TMat3 saved = m_worldMatrix;
    InvalidateTransform();
    m_worldMatrix = RO50::TMat3();
    // Marked valid by hand so that the identity set above counts as the current matrix while the
    // content is drawn.
    m_matrixValid = true;
    // The base version is named explicitly, since a virtual call would lead back to drawing the
    // disc.
    cObject::Draw();
    m_worldMatrix = saved;
    InvalidateTransform();
    GetWorldMatrix();
  }
  if (in2d) r->End2d();
  if (target) r->EndRenderTarget();
  gRenderTargets.SetRendering(wasRendering);
}

void cSurface::TransformVertices() {
  m_screen.resize(m_local.size());
  const RO50::TMat3& m = GetWorldMatrix();
  // Clamped before the conversion, because an alpha above 1 would not fit the byte; 0.5 becomes
  // 127.
  const float alpha = std::clamp(GetWorldAlpha(), 0.0f, 1.0f);
  const TColor32 colour(255, 255, 255, uint8_t(alpha * 255));
  for (size_t i = 0; i < m_local.size(); ++i) {
    const TVec2 p = ProjectVec2(TVec2(m_local[i].position.x, m_local[i].position.y), m);
    m_screen[i] = TTransformedLitVert{TVec3(p.x, p.y, 0), colour, m_local[i].uv};
  }
}

void cSurface::Draw() {
  if (!(m_opacity > 0) || !m_loaded || !m_target || m_indices.empty()) return;
  RO50::TRenderer* r = RO50::TRenderer::GetInstance();
  RO50::TBasicEffect* effect = r->GetDefault2dEffect();
  effect->SetTexture(m_target);
  effect->SetBlendMode(0);
  TransformVertices();
  r->DrawIndexedVertices(RO50::TRenderer::kTriangleFan,
                         RO50::TVertexSet(m_screen.data(), int(m_screen.size())),
                         m_indices.data(), int(m_indices.size()));
  effect->SetTexture(nullptr);
}

void cSurface::UnloadResources() {
  cObject::UnloadResources();
  ReleaseTarget();
}

void cSurface::OnEvent(int type, bool recursive) {
  // Any event type triggers this check, and the target is settled before the base handles the
  // event.
  if (m_visible && (!m_parent || m_parent->IsShownInHierarchy()))
    BuildTarget();
  else
    ReleaseTarget();
  cObject::OnEvent(type, recursive);
}

RO50::TRect cSurface::GetBounds(bool withChildren) {
  m_boundsValid = false;
  ComputeBounds(withChildren);
  m_boundsValid = true;
  return m_bounds;
}

void cSurface::AfterLoad() {
  cObject::AfterLoad();
  BuildTarget();
}
