#pragma once
// cDistortion: a picture that shimmers in place (water, heat haze, a rippling mirror). Its
// source picture (the last graphics that is not a particle system) is drawn as a grid mesh:
// the border stays put while the texture under every inner vertex circles `radius` image
// pixels around its rest place at `distortion_speed` radians a second, each vertex from its
// own random phase. The source is disabled at load so that its own update stops, and it is
// never drawn flat: its visibility is the effect's switch (ShowGraphics / HideGraphics on it
// show or hide the shimmer). Nothing is saved; the phases start anew with every load.
#include <cstdint>
#include <vector>

#include "platform/framework/math.h"
#include "platform/framework/renderer.h"
#include "scene/object.h"

class cDistortion : public cObject {
 public:
  static constexpr int kKind = 15;

  // A grid point: its rest place in the source image's pixels and its phase in radians.
  struct stDistortionPoint {
    float x = 0;
    float y = 0;
    float phase = 0;
  };

  cDistortion();

  // `grid_width`, `grid_height` (a side below 2, or a grid beyond 16-bit indices, falls back
  // to 4 x 4), `radius`, `distortion_speed`; then the common keys; then the source is picked
  // and disabled and the mesh is built.
  void LoadFromXml(stXmlDocument* doc, TiXmlNode* element) override;
  // The base work, then the points over the image rectangle (integer cell sizes) with phases
  // from the application's generator, and the texture rectangle.
  void AfterLoad() override;
  void Update(float dt) override;
  // The mesh while the source is visible, then the base drawing with the source hidden for
  // its duration.
  void Draw() override;

  // Turns the phases and places every vertex: border vertices on the image's own texture
  // rectangle, inner ones around their rest place. An image 0 pixels wide or high does not
  // wobble.
  void Animate(float dt);

  cGraphics* GetSource() const { return m_source; }
  unsigned GetGridWidth() const { return m_gridWidth; }
  unsigned GetGridHeight() const { return m_gridHeight; }
  float GetRadius() const { return m_radius; }
  float GetDistortionSpeed() const { return m_speed; }
  const RO50::TVec2& GetUVMin() const { return m_uvMin; }
  const RO50::TVec2& GetUVMax() const { return m_uvMax; }
  const std::vector<stDistortionPoint>& GetPoints() const { return m_points; }
  const std::vector<RO50::TTransformedLitVert>& GetVertices() const { return m_vertices; }
  const std::vector<uint16_t>& GetIndices() const { return m_indices; }

 private:
  unsigned m_gridWidth = 4;
  unsigned m_gridHeight = 4;
  float m_radius = 0;
  float m_speed = 1.0f;
  RO50::TVec2 m_uvMin;
  RO50::TVec2 m_uvMax;
  std::vector<stDistortionPoint> m_points;
  std::vector<RO50::TTransformedLitVert> m_vertices;
  std::vector<uint16_t> m_indices;
  cGraphics* m_source = nullptr;  // one of the object's own graphics
};
