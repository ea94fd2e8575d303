#pragma once
// cSurface: a window onto its own content (a porthole, a lens, a crystal ball, an oval
// mirror). Every update it draws its graphics and children, at their local coordinates, into a
// texture of its own; it then shows that texture on a triangle-fan disc filling the ellipse
// inscribed in `width` x `height`. The content is never drawn directly. The texture lives
// while the surface is shown and not faded out; nothing is saved.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/framework/renderer.h"
#include "scene/object.h"

namespace RO50 { class TTexture; }

class cSurface : public cObject {
 public:
  static constexpr int kKind = 16;
  // The largest render texture a surface asks for.
  static constexpr int kMaxTextureWidth = 4096;
  static constexpr int kMaxTextureHeight = 2048;

  cSurface();
  ~cSurface() override;

  // The common keys, then `width`, `height`, `triangles` (each kept when absent; fewer than 1
  // triangle counts as 1).
  void LoadFromXml(stXmlDocument* doc, TiXmlNode* element) override;
  // The disc with the rendered content; never the base drawing.
  void Draw() override;
  // The base update, then the content rendered into the texture (freed while faded out).
  void Update(float dt) override;
  void UnloadResources() override;
  // Builds the target while the surface is shown, frees it otherwise; then the base.
  void OnEvent(int type, bool recursive) override;
  // Recomputed at every call (the content moves without telling the surface).
  RO50::TRect GetBounds(bool withChildren) override;
  void AfterLoad() override;

  // The screen vertices from the local disc through the world matrix, with the world alpha.
  virtual void TransformVertices();
  // The texture and the disc, when there is no texture yet and the size is positive.
  virtual void BuildTarget();
  // Drops the disc, the render-target manager's claim and the texture.
  virtual void ReleaseTarget();

  // Twice the largest power of two not above size, at most limit; 0 for a size below 1.
  static int TextureSide(int size, int limit);

  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  int GetTriangles() const { return m_triangles; }
  const std::shared_ptr<RO50::TTexture>& GetTarget() const { return m_target; }
  const std::vector<RO50::TTransformedLitVert>& GetLocalVertices() const { return m_local; }
  const std::vector<RO50::TTransformedLitVert>& GetScreenVertices() const { return m_screen; }
  const std::vector<uint16_t>& GetIndices() const { return m_indices; }

 private:
  // Draws the content into the texture at local coordinates.
  void RenderContent();

  std::shared_ptr<RO50::TTexture> m_target;
  std::vector<RO50::TTransformedLitVert> m_local;
  std::vector<RO50::TTransformedLitVert> m_screen;
  std::vector<uint16_t> m_indices;
  int m_width = 0;
  int m_height = 0;
  int m_triangles = 60;
};
