#pragma once
// cCloth: a picture that hangs like fabric (a curtain, a flag, a cobweb) and that the pointer
// can push. Its source picture (the last graphics that is not a particle system) is cut into a
// grid of particles joined by distance links (the four sides and both diagonals of every
// cell); a Verlet integration with gravity moves the free particles, the anchored sides hold,
// and a pointer moving within `snap_distance` of a particle pushes it by its movement times
// `reaction_force`. The picture is drawn as a textured mesh over the particles; the source
// itself stays hidden. Each step in which the pointer pushed raises OnDragged on the cloth.
// The particle state is not saved: a reloaded location starts from the laid-out grid.
#include <cstdint>
#include <vector>

#include "platform/framework/math.h"
#include "platform/framework/renderer.h"
#include "scene/object.h"

class cCloth : public cObject {
 public:
  static constexpr int kKind = 11;
  enum enAnchor { kAnchorTop = 1, kAnchorRight = 2, kAnchorBottom = 4, kAnchorLeft = 8 };

  // Position, previous position and acceleration in the source image's pixels; weight 0 is a
  // fixed particle.
  struct stClothParticle {
    RO50::TVec2 position;
    RO50::TVec2 previous;
    RO50::TVec2 acceleration;
    float weight = 0;
  };
  // Two particles by index and the distance the link keeps them at.
  struct stClothLink {
    uint16_t a = 0;
    uint16_t b = 0;
    float rest = 0;
  };

  cCloth();

  // `grid_width`, `grid_height` (a side below 2, or a grid beyond 16-bit indices, falls back
  // to 4 x 4), `elasticity`, `simulation_steps`, `snap_distance`, `reaction_force`,
  // `anchor_side` (words "top", "right", "bottom", "left"; an empty text keeps the top) and
  // the `gravity` child; then the common keys; then the source is picked and hidden and the
  // particles and mesh are built.
  void LoadFromXml(stXmlDocument* doc, TiXmlNode* element) override;
  // The base work, then Layout.
  void AfterLoad() override;
  // `simulation_steps` steps of the whole dt each (more steps move the cloth faster), except
  // for a long frame while a cut-scene plays; then the base update.
  void Update(float dt) override;
  void Draw() override;
  // The base copy; from another cloth also its settings, and the grid is built anew.
  void CopyFrom(const cObject& source) override;

  // Lays the particles over the image rectangle (integer cell sizes), fixes the anchored
  // sides, takes the links' rest lengths and lets the cloth settle.
  void Layout();
  // One Verlet step with the pointer's push; places the vertices.
  void Step(float dt);
  // One pass over the links that pulls stretched links back; compressed ones are left alone.
  void SatisfyLinks();

  cGraphics* GetSource() const { return m_source; }
  unsigned GetGridWidth() const { return m_gridWidth; }
  unsigned GetGridHeight() const { return m_gridHeight; }
  int GetAnchorSides() const { return m_anchorSides; }
  float GetReactionForce() const { return m_reactionForce; }
  unsigned GetSimulationSteps() const { return m_steps; }
  const RO50::TVec2& GetUVMin() const { return m_uvMin; }
  const RO50::TVec2& GetUVMax() const { return m_uvMax; }
  std::vector<stClothParticle>& GetParticles() { return m_particles; }
  std::vector<stClothLink>& GetLinks() { return m_links; }
  const std::vector<RO50::TTransformedLitVert>& GetVertices() const { return m_vertices; }
  const std::vector<uint16_t>& GetIndices() const { return m_indices; }

 private:
  // Picks the source, hides it at once, and builds particles, vertices, indices and links.
  void Build();

  unsigned m_gridWidth = 4;
  unsigned m_gridHeight = 4;
  RO50::TVec2 m_gravity{0, 1};
  float m_elasticity = 0.5f;
  unsigned m_steps = 10;
  float m_snapDistance = 10.0f;
  float m_reactionForce = 1.0f;
  int m_anchorSides = kAnchorTop;
  std::vector<stClothParticle> m_particles;
  std::vector<stClothLink> m_links;
  std::vector<RO50::TTransformedLitVert> m_vertices;
  std::vector<uint16_t> m_indices;
  RO50::TVec2 m_uvMin;
  RO50::TVec2 m_uvMax;
  cGraphics* m_source = nullptr;  // one of the object's own graphics
};
