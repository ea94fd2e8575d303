#include "widgets/cloth.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/application.h"
#include "app/game_state.h"
#include "app/input_manager.h"
#include "media/draw_helpers.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/scene_services.h"
#include "widgets/mesh_image.h"
#include "xml/xml_helpers.h"

using RO50::TRect;
using RO50::TVec2;

namespace {
// A frame this long while a cut-scene plays is a hitch (the cut-scene loading or skipping):
// stepping the cloth through it would fling it.
constexpr float kCutsceneHitch = 0.1f;
// The longest step the cloth is moved by in one frame (a frame at 50 Hz).
constexpr float kLongestStep = 0.02f;
}  // namespace

cCloth::cCloth() { m_kind = kKind; }

void cCloth::LoadFromXml(stXmlDocument* doc, TiXmlNode* element) {
  XmlGetUnsigned(element, "grid_width", m_gridWidth);
  XmlGetUnsigned(element, "grid_height", m_gridHeight);
  XmlGetFloat(element, "elasticity", m_elasticity);
  XmlGetUnsigned(element, "simulation_steps", m_steps);
  XmlGetFloat(element, "snap_distance", m_snapDistance);
  XmlGetFloat(element, "reaction_force", m_reactionForce);
  std::string anchors;
  if (XmlGetString(element, "anchor_side", anchors) && !anchors.empty()) {
    m_anchorSides = 0;
    if (anchors.find("top") != std::string::npos) m_anchorSides |= kAnchorTop;
    if (anchors.find("right") != std::string::npos) m_anchorSides |= kAnchorRight;
    if (anchors.find("bottom") != std::string::npos) m_anchorSides |= kAnchorBottom;
    if (anchors.find("left") != std::string::npos) m_anchorSides |= kAnchorLeft;
  }
  XmlGetVec2(element, "gravity", m_gravity);
  CheckMeshGrid("Cloth", *this, m_gridWidth, m_gridHeight);
  cObject::LoadFromXml(doc, element);
  Build();
}

void cCloth::Build() {
  m_source = FindMeshSource(*this);
  // The cloth draws the picture itself.
  if (m_source && m_source->IsVisible()) m_source->SetVisible(false, 0);
  const unsigned w = m_gridWidth, h = m_gridHeight;
  m_vertices.assign(size_t(w) * h, RO50::TTransformedLitVert());
  m_particles.assign(size_t(w) * h, stClothParticle());
  BuildGridIndices(w, h, m_indices);
  m_links.clear();
  m_links.reserve(size_t(w - 1) * (h - 1) * 6);
  for (unsigned r = 0; r + 1 < h; ++r) {
    for (unsigned c = 0; c + 1 < w; ++c) {
      const uint16_t tl = uint16_t(c + w * r), tr = uint16_t(tl + 1);
      const uint16_t bl = uint16_t(c + w * (r + 1)), br = uint16_t(bl + 1);
      // An edge shared by two cells is linked twice: it holds twice as firmly.
      const uint16_t pairs[6][2] = {{tl, br}, {br, tr}, {tr, tl}, {tl, bl}, {bl, br}, {bl, tr}};
      for (const auto& p : pairs) m_links.push_back({p[0], p[1], 0});
    }
  }
}

void cCloth::AfterLoad() {
  cObject::AfterLoad();
  Layout();
}

void cCloth::Layout() {
  if (!m_source || m_particles.empty()) return;
  const TRect r = GetImageRect(*m_source);
  GetImageUVRect(*m_source, m_uvMin, m_uvMax);
  const unsigned w = m_gridWidth, h = m_gridHeight;
  const int cw = (r.right - r.left) / int(w - 1);
  const int ch = (r.bottom - r.top) / int(h - 1);
  const TVec2 span = m_uvMax - m_uvMin;
  for (unsigned i = 0; i < h; ++i) {
    for (unsigned j = 0; j < w; ++j) {
      stClothParticle& p = m_particles[j + w * i];
      p.position = TVec2(float(cw * int(j)), float(ch * int(i)));
      p.previous = p.position;
      p.acceleration = TVec2();
      const bool anchored = (i == 0 && (m_anchorSides & kAnchorTop)) ||
                            (j + 1 == w && (m_anchorSides & kAnchorRight)) ||
                            (i + 1 == h && (m_anchorSides & kAnchorBottom)) ||
                            (j == 0 && (m_anchorSides & kAnchorLeft));
      p.weight = anchored ? 0 : m_elasticity;
      const float u = float(j) / float(w - 1), v = float(i) / float(h - 1);
      m_vertices[j + w * i].uv = TVec2(m_uvMin.x + span.x * u, m_uvMin.y + span.y * v);
    }
  }
  for (stClothLink& l : m_links)
    l.rest = (m_particles[l.b].position - m_particles[l.a].position).Length();
  for (unsigned s = 0; s < m_steps; ++s) {
    Step(0);
    SatisfyLinks();
  }
}

void cCloth::Update(float dt) {
  const cGameState* state = gApplication->currentState;
  const bool hitch = state && state->GetStateId() == kStateCutscene && dt >= kCutsceneHitch;
  if (m_source && !m_vertices.empty() && !hitch) {
    // Stretched links are pulled back only part of the way each step, so a long frame (a busy
    // machine, a window being dragged) would make the cloth stretch without end; such a frame
    // moves it as far as a frame of kLongestStep does.
    const float step = std::min(dt, kLongestStep);
    for (unsigned s = 0; s < m_steps; ++s) {
      Step(step);
      SatisfyLinks();
    }
  }
  cObject::Update(dt);
}

void cCloth::Step(float dt) {
  if (!m_source || m_vertices.empty()) return;
  const RO50::TMat3& m = m_source->GetWorldMatrix();
  // The push: the pointer's movement this frame, felt by the particles near the pointer. A
  // still pointer, or the settling at load (dt 0, nothing moves), pushes nothing.
  TVec2 pointer, movement;
  bool interacting = false;
  if (const cInputManager* input = gApplication->inputManager.get()) {
    pointer = ProjectPoint(input->pointer.x, input->pointer.y, InvertMatrix(m));
    movement = TVec2(float(input->pointer.x - input->previousPointer.x),
                     float(input->pointer.y - input->previousPointer.y));
    interacting = m_reactionForce > 0 && dt > 0 && movement != TVec2(0, 0) &&
                  SceneHost().IsInputAllowed();
  }
  const float snap2 = m_snapDistance * m_snapDistance;
  bool pushed = false;
  for (stClothParticle& p : m_particles) {
    if (!(p.weight > 0)) continue;
    if (interacting) {
      const TVec2 d = p.position - pointer;
      if (d.x * d.x + d.y * d.y < snap2) {
        p.acceleration += movement * m_reactionForce;
        pushed = true;
      }
    }
    const TVec2 old = p.position;
    p.position = p.position + (p.position - p.previous) + p.acceleration * (dt * dt);
    p.previous = old;
    p.acceleration = m_gravity;
  }
  for (size_t k = 0; k < m_particles.size(); ++k) {
    const TVec2 at = ProjectVec2(m_particles[k].position, m);
    m_vertices[k].position = RO50::TVec3(at.x, at.y, 0);
  }
  if (pushed) OnEvent(OnDragged, false);
}

void cCloth::SatisfyLinks() {
  for (const stClothLink& l : m_links) {
    stClothParticle& a = m_particles[l.a];
    stClothParticle& b = m_particles[l.b];
    const TVec2 delta = b.position - a.position;
    const float d = delta.Length();
    const float weights = a.weight + b.weight;
    // Two particles on one spot have no direction to be pulled along; two fixed ones cannot move.
    if (d == 0 || weights == 0) continue;
    const float e = (d - l.rest) / (d * weights);
    if (!(e > 0)) continue;
    const TVec2 n = delta / d;
    a.position += n * (e * a.weight);
    b.position -= n * (e * b.weight);
  }
}

void cCloth::Draw() {
  if (m_opacity > 0 && m_source && !m_vertices.empty() && m_loaded && m_source->GetTexture()) {
    DrawMeshImage(*m_source, m_opacity * (m_parent ? m_parent->GetWorldAlpha() : 1.0f),
                  m_vertices, m_indices, false);
  }
  cObject::Draw();
}

void cCloth::CopyFrom(const cObject& source) {
  cObject::CopyFrom(source);
  const cCloth* other = source.GetKind() == kKind ? dynamic_cast<const cCloth*>(&source) : nullptr;
  if (!other) return;
  m_gridWidth = other->m_gridWidth;
  m_gridHeight = other->m_gridHeight;
  m_elasticity = other->m_elasticity;
  m_steps = other->m_steps;
  m_snapDistance = other->m_snapDistance;
  m_reactionForce = other->m_reactionForce;
  m_gravity = other->m_gravity;
  m_anchorSides = other->m_anchorSides;
  Build();
  Layout();
}
