/*
 * Draws one of the object's graphics as a textured grid whose inner texture coordinates circle
 * while the vertices keep their places. LoadFromXml sizes the points, vertices and indices, and
 * AfterLoad then gives the points their places and phases. Each Update turns the phases through
 * Animate, which rewrites the vertices that Draw hands to the mesh renderer. All of this does
 * nothing without a source picture.
 */
#include "widgets/distortion.h"

#include <cmath>

#include "app/application.h"
#include "media/draw_helpers.h"
#include "scene/graphics.h"
#include "widgets/mesh_image.h"
#include "xml/xml_helpers.h"

using RO50::TRect;
using RO50::TVec2;

namespace {
constexpr float kTwoPi = 6.28318530718f;
}  // namespace

cDistortion::cDistortion() { m_kind = kKind; }

void cDistortion::LoadFromXml(stXmlDocument* doc, TiXmlNode* element) {
  XmlGetUnsigned(element, "grid_width", m_gridWidth);
  XmlGetUnsigned(element, "grid_height", m_gridHeight);
  XmlGetFloat(element, "radius", m_radius);
  XmlGetFloat(element, "distortion_speed", m_speed);
  // Runs before the arrays are sized; with both sides at least 2, the divisions by side minus 1
  // further down cannot hit zero.
  CheckMeshGrid("Distortion", *this, m_gridWidth, m_gridHeight);
  cObject::LoadFromXml(doc, element);
  m_source = FindMeshSource(*this);
  if (m_source && m_source->IsEnabled()) m_source->SetEnabled(false);
  const size_t count = size_t(m_gridWidth) * m_gridHeight;
  m_vertices.assign(count, RO50::TTransformedLitVert());
  m_points.assign(count, stDistortionPoint());
  BuildGridIndices(m_gridWidth, m_gridHeight, m_indices);
}

void cDistortion::AfterLoad() {
  cObject::AfterLoad();
  if (!m_source) return;
  const TRect r = GetImageRect(*m_source);
  // Whole pixels per cell: a 100 pixel wide image with 4 columns gets cells of 33, so its last
  // column lies at 99.
  const int cw = (r.right - r.left) / int(m_gridWidth - 1);
  const int ch = (r.bottom - r.top) / int(m_gridHeight - 1);
  for (unsigned i = 0; i < m_gridHeight; ++i) {
    for (unsigned j = 0; j < m_gridWidth; ++j) {
      stDistortionPoint& p = m_points[j + m_gridWidth * i];
      p.x = float(cw * int(j));
      p.y = float(ch * int(i));
      p.phase = gApplication->random.RandFloat() * kTwoPi;
    }
  }
  GetImageUVRect(*m_source, m_uvMin, m_uvMax);
}

void cDistortion::Update(float dt) {
  Animate(dt);
  cObject::Update(dt);
}

void cDistortion::Animate(float dt) {
  if (!m_source || m_vertices.empty()) return;
  const RO50::TMat3& m = m_source->GetWorldMatrix();
  const TRect r = GetImageRect(*m_source);
  const float w = float(r.right - r.left), h = float(r.bottom - r.top);
  // An empty image has nothing to wobble over (and would divide by zero).
  const float rx = w != 0 && h != 0 ? m_radius / w : 0;
  const float ry = w != 0 && h != 0 ? m_radius / h : 0;
  // A source with a UV direction keeps the rectangle taken in AfterLoad; for others it is read
  // again on each call.
  if (m_source->GetUVDirection() == TVec2(0, 0)) GetImageUVRect(*m_source, m_uvMin, m_uvMax);
  const TVec2 span = m_uvMax - m_uvMin;
  const float lastColumn = float(m_gridWidth - 1), lastRow = float(m_gridHeight - 1);
  for (unsigned i = 0; i < m_gridHeight; ++i) {
    for (unsigned j = 0; j < m_gridWidth; ++j) {
      const size_t k = j + m_gridWidth * i;
      stDistortionPoint& p = m_points[k];
      p.phase += m_speed * dt;
      // The UV rectangle already starts at the image rectangle, so t runs 0..1 over it.
      TVec2 t(float(j) / lastColumn, float(i) / lastRow);
      const bool border = i == 0 || i + 1 == m_gridHeight || j == 0 || j + 1 == m_gridWidth;
      if (!border) t += TVec2(std::cos(p.phase) * rx, std::sin(p.phase) * ry);
      RO50::TTransformedLitVert& v = m_vertices[k];
      v.uv = TVec2(m_uvMin.x + span.x * t.x, m_uvMin.y + span.y * t.y);
      const TVec2 at = ProjectVec2(TVec2(p.x, p.y), m);
      v.position = RO50::TVec3(at.x, at.y, 0);
    }
  }
}

void cDistortion::Draw() {
  if (!m_source) {
    cObject::Draw();
    return;
  }
  const bool visible = m_source->IsVisible();
  if (m_opacity > 0 && !m_vertices.empty() && visible && m_loaded && m_source->GetTexture()) {
    // The source is disabled and does not update itself, so a video's picture is refreshed here
    // before the mesh uses it.
    if (m_source->GetType() == eGraphicsVideo) m_source->RefreshVideoFrame();
    DrawMeshImage(*m_source, GetWorldAlpha(), m_vertices, m_indices, true);
  }
  if (visible) m_source->SetVisible(false, 0);
  cObject::Draw();
  // Puts back the visibility read above, so that the next Draw still finds the effect switched on.
  m_source->SetVisible(visible, 0);
}
