/*
 * Turns an object's picture into a drawable grid mesh: one of its graphics gives the texture,
 * colour and blend mode, and the caller supplies the vertices. CheckMeshGrid has to run before
 * BuildGridIndices, which narrows vertex numbers to 16 bits without checking them. DrawMeshImage
 * overwrites the colour of the caller's vertices and leaves their other fields alone.
 */
#include "widgets/mesh_image.h"

#include "media/render_targets.h"
#include "platform/framework/debug.h"
#include "platform/framework/texture.h"
#include "scene/graphics.h"
#include "scene/object.h"

using RO50::TRect;
using RO50::TVec2;

namespace {
constexpr unsigned kDefaultGridSide = 4;
constexpr unsigned kMaxMeshVertices = 65535;
}  // namespace

cGraphics* FindMeshSource(const cObject& object) {
  const tGraphicsList& list = object.GetGraphicsList();
  // Counting down with i - 1 keeps the unsigned index from wrapping, also for an empty list.
  for (size_t i = list.size(); i > 0; --i)
    if (list[i - 1]->GetType() != eGraphicsParticles) return list[i - 1];
  return nullptr;
}

TRect GetImageRect(const cGraphics& graphics) { return graphics.GetSprite().srcRect; }

bool GetImageUVRect(const cGraphics& graphics, TVec2& uvMin, TVec2& uvMax) {
  const std::shared_ptr<RO50::TTexture>& texture = graphics.GetTexture();
  if (!texture) return false;
  const TRect r = GetImageRect(graphics);
  texture->GetUVCorners(r, uvMin, uvMax);
  uvMin += graphics.GetUVOffset();
  uvMax += graphics.GetUVOffset();
  const float h = float(r.Height());
  // An empty rectangle skips the inset, which would divide by zero. The inset is 1 / image height
  // in texture units: a 64-pixel image in a 256-pixel texture loses 4 texel rows at each end.
  if (h != 0) {
    uvMin.y += 1 / h;
    uvMax.y -= 1 / h;
  }
  return true;
}

void CheckMeshGrid(const char* kind, const cObject& object, unsigned& width, unsigned& height) {
  for (unsigned* side : {&width, &height}) {
    if (*side >= 2) continue;
    pfWriteDbg("%s %s: grid side %u is below 2, %u used\n", kind, object.GetName().c_str(),
               *side, kDefaultGridSide);
    *side = kDefaultGridSide;
  }
  // Multiplied in 64 bits, since 65536 x 65536 would wrap to 0 in 32 bits and pass.
  if (uint64_t(width) * height > kMaxMeshVertices) {
    pfWriteDbg("%s %s: a %u x %u grid has more than %u vertices, %u x %u used\n", kind,
               object.GetName().c_str(), width, height, kMaxMeshVertices, kDefaultGridSide,
               kDefaultGridSide);
    width = height = kDefaultGridSide;
  }
}

void BuildGridIndices(unsigned width, unsigned height, std::vector<uint16_t>& out) {
  out.clear();
  // Also keeps the unsigned side - 1 below from wrapping at 0.
  if (width < 2 || height < 2) return;
  out.reserve(size_t(width - 1) * (height - 1) * 6);
  for (unsigned r = 0; r + 1 < height; ++r) {
    for (unsigned c = 0; c + 1 < width; ++c) {
      // In a 3 x 3 grid the cell r = 1, c = 1 has corners 4, 5, 7, 8 and adds 4, 8, 5, 4, 7, 8.
      const uint16_t tl = uint16_t(c + width * r), tr = uint16_t(tl + 1);
      const uint16_t bl = uint16_t(c + width * (r + 1)), br = uint16_t(bl + 1);
      out.insert(out.end(), {tl, br, tr, tl, bl, br});
    }
  }
}

void DrawMeshImage(const cGraphics& source, float alpha,
                   std::vector<RO50::TTransformedLitVert>& vertices,
                   const std::vector<uint16_t>& indices, bool clampTexture) {
  RO50::TColor c = source.GetSprite().color;
  // Replaces the sprite's own alpha, not multiplied with it.
  c.a = alpha;
  const RO50::TColor32 colour(c);
  for (RO50::TTransformedLitVert& v : vertices) v.color = colour;
  RO50::TRenderer* renderer = RO50::TRenderer::GetInstance();
  RO50::TBasicEffect* effect = renderer->GetDefault2dEffect();
  int blend = source.GetBlendMode();
  // Resolved before the test for 0, so a default of 0 is switched for render targets too.
  if (blend < 0) blend = effect->GetBlendMode();
  // Drawn into a transparent texture, normal blending would keep the texture's own alpha.
  if (blend == 0 && gRenderTargets.IsRendering()) blend = RO50::TEffect::kBlendIntoTransparent;
  effect->SetTexture(source.GetTexture());
  effect->SetBlendMode(blend);
  if (clampTexture) effect->SetTextureMapMode(1, 1);
  renderer->DrawIndexedVertices(RO50::TRenderer::kTriangleList,
                                RO50::TVertexSet(vertices.data(), int(vertices.size())),
                                indices.data(), int(indices.size()));
  if (clampTexture) effect->SetTextureMapMode(0, 0);
  // The effect is shared: a mode left here would become the default the next mesh reads.
  effect->SetBlendMode(0);
  effect->SetTexture(nullptr);
}
