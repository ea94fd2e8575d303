#pragma once
// TRenderer: the one renderer of the program (GetInstance). It keeps the drawing state (world
// matrix, viewport, clipping rectangles, the render target, the default effect with its
// texture, map mode and blend mode) and hands every draw, already in target pixels, to the
// back-end chosen at start-up: OpenGL in the game, the recording null back-end in unit tests.
//
// Coordinates: a vertex or sprite point goes through the world matrix (row vectors,
// translation in elements 12 and 13) into the pixels of the current target, y down.
// Draw types: 4 triangle list, 5 triangle strip, 6 triangle fan.
// Blend modes (TEffect): 0 normal alpha, 2 additive, 3 subtractive (destination minus source),
// 4 multiplicative, 6 drawing into a transparent texture (colour blended as 0, destination
// alpha accumulated), 7 copy (the source replaces the destination, alpha included), 8 alpha
// mask (the destination keeps its colour, its alpha multiplied by the source's), 9 alpha
// minimum (the destination keeps its colour, its alpha the lesser of the two); any other
// number draws as 0.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/framework/math.h"

namespace RO50 {

class TTexture;
struct TSpriteParams;

// What one frame asked of the graphics device, from the end of the previous frame to the end
// of this one: the work a GPU pays for beyond drawing. The back-end that draws on the CPU
// counts none of that, only the time its drawing took.
struct TFrameCounts {
  int drawCalls = 0;            // draw calls (clears not counted)
  int textureBinds = 0;         // textures bound to a unit
  uint64_t bytesUploaded = 0;   // texture pixels sent to the device
  uint64_t pixelsReadBack = 0;  // pixels read back from the device
  // The texture storage the device holds at the frame's end (4 bytes a pixel): pictures, and
  // the textures drawn into (render targets, and any drawn into since they were made).
  uint64_t devicePictureBytes = 0;
  uint64_t deviceTargetBytes = 0;
  // The calling thread's CPU time the CPU back-end spent setting pixels: a GPU's work, which
  // a measure of the program's own time per frame leaves out.
  double drawCpuMs = 0;
};

// A separable filter drawn from one texture into the whole of another
// (TRenderer::DrawFiltered). The source is point-sampled: target pixel (x, y) stands for source
// pixel (x * s, y * s), s = source width / target width (whole, at least 1), and black when
// that lies outside the source. The row pass weighs the samples at x + rowFirst + i by
// rowTaps[i]; the column pass weighs the row pass's results at y + columnFirst + i by
// columnTaps[i]. Taps outside the target are left out (the others are not scaled up for it).
// The first topRows.size() rows of a column may weigh differently: row r < topRows.size()
// weighs topRows[r][y] into output row y (0 past the end of that list) instead of its tap.
// Colour is summed as bytes and truncated to a byte after each pass (a sum within 1/1024 of
// the next whole number counts as it); alpha is opaque. At most kMaxTaps taps per pass and
// per top row.
struct TSeparableFilter {
  static constexpr int kMaxTaps = 32;
  static constexpr int kMaxTopRows = 4;
  std::vector<float> rowTaps;
  int rowFirst = 0;
  std::vector<float> columnTaps;
  int columnFirst = 0;
  std::vector<std::vector<float>> topRows;
};

// One vertex: position, colour (ARGB) and texture coordinates; 24 bytes.
struct TTransformedLitVert {
  TVec3 position;
  TColor32 color;
  TVec2 uv;
};

// A view over an array of vertices that the caller owns, with a count it may change.
class TVertexSet {
 public:
  TVertexSet() = default;
  TVertexSet(TTransformedLitVert* verts, int count) : m_verts(verts), m_count(count) {}
  TTransformedLitVert* GetVerts() const { return m_verts; }
  int GetCount() const { return m_count; }
  void SetCount(int count) { m_count = count; }

 private:
  TTransformedLitVert* m_verts = nullptr;
  int m_count = 0;
};

class TEffect {
 public:
  enum EBlendMode {
    kBlendNormal = 0,
    kBlendAdditive = 2,
    kBlendSubtractive = 3,
    kBlendMultiplicative = 4,
    kBlendIntoTransparent = 6,
    kBlendCopy = 7,
    kBlendMaskAlpha = 8,
    kBlendMinAlpha = 9,
    // The destination's colour scaled up by the source's: d + d x s (the source's alpha not
    // weighed, the destination's alpha kept). Black stays black: it lightens without a veil.
    kBlendBrighten = 10,
  };
  virtual ~TEffect() = default;
  void SetBlendMode(int mode) { m_blend = mode; }
  int GetBlendMode() const { return m_blend; }

 private:
  int m_blend = kBlendNormal;
};

// The default 2D effect: the texture of the next vertex draws (none draws plain colour) and
// its map mode per axis (1 wrap, 0 clamp).
class TBasicEffect : public TEffect {
 public:
  void SetTexture(const std::shared_ptr<TTexture>& texture) { m_texture = texture; }
  const std::shared_ptr<TTexture>& GetTexture() const { return m_texture; }
  void SetTextureMapMode(int u, int v) {
    m_mapU = u;
    m_mapV = v;
  }
  int GetMapU() const { return m_mapU; }
  int GetMapV() const { return m_mapV; }

 private:
  std::shared_ptr<TTexture> m_texture;
  int m_mapU = 0;
  int m_mapV = 0;
};

class TRenderer {
 public:
  enum EDrawType { kTriangleList = 4, kTriangleStrip = 5, kTriangleFan = 6 };

  static TRenderer* GetInstance();

  // A frame on the screen; false when there is nothing to draw on (no window yet).
  bool BeginDraw();
  // present: show the frame.
  void EndDraw(bool present = true);
  // 2D mode; Begin2d starts with the identity world matrix.
  bool Begin2d();
  void End2d();

  // Sets the pixels of rect (target pixels, no world matrix, inside the clip) to colour, with
  // no blending. With a texture, the texture's own pixels are set instead (the game clears
  // textures this way before drawing into them).
  void FillRect(const TRect& rect, const TColor& color,
                const std::shared_ptr<TTexture>& texture = nullptr);

  void SetWorldMatrix(const TMat4& m) { m_world = m; }
  const TMat4& GetWorldMatrix() const { return m_world; }
  void SetViewport(const TRect& r);
  TRect GetViewport() const { return m_viewport; }
  // Renderer options; "width" and "height" (the largest texture the game asks for) are
  // accepted. False for an unknown key or a value that is not a positive number.
  bool SetOption(const std::string& key, const std::string& value);

  // Clipping in target pixels. Push intersects with the current rectangle and Pop restores
  // it; Set replaces the current rectangle.
  void SetClippingRectangle(const TRect& r) { m_clip = r; }
  TRect GetClippingRectangle() const { return m_clip; }
  void PushClippingRectangle(const TRect& r);
  void PopClippingRectangle();

  // Draws go into the texture until the matching End; nests. The world matrix, viewport and
  // clipping are the target's own meanwhile and come back at the End. False for a null or
  // pixel-less texture.
  bool BeginRenderTarget(const std::shared_ptr<TTexture>& texture);
  void EndRenderTarget();
  TTexture* GetRenderTarget() const;

  TBasicEffect* GetDefault2dEffect() { return &m_effect; }
  TEffect* GetEffect() { return &m_effect; }

  void DrawVertices(int type, const TVertexSet& verts);
  void DrawIndexedVertices(int type, const TVertexSet& verts, const uint16_t* indices,
                           int count);
  // The sprite draw behind TTexture::Draw.
  void DrawSprite(TTexture& texture, const TSpriteParams& params, bool centred);
  // Replaces the target's pixels with the source filtered (on the device where there is one:
  // nothing is read back). Nothing for a missing or pixel-less texture, a source that is the
  // target, or a filter with too many taps.
  void DrawFiltered(const std::shared_ptr<TTexture>& target,
                    const std::shared_ptr<TTexture>& source,
                    const std::shared_ptr<const TSeparableFilter>& filter);

  // The counts of the last frame ended (EndDraw).
  TFrameCounts GetLastFrameCounts() const;

  // Drops the drawing state (tests and a new display).
  void Reset();

 private:
  TRenderer() = default;
  // One vertex draw with the current effect, target and world (indices may be null).
  void SubmitVertices(int type, const TVertexSet& verts, const uint16_t* indices, int count);
  struct stTargetState {
    std::shared_ptr<TTexture> texture;
    TMat4 world;
    TRect viewport;
    TRect clip;
    std::vector<TRect> clipStack;
  };
  TMat4 m_world;
  TRect m_viewport{0, 0, 1024, 768};
  TRect m_clip{0, 0, 1024, 768};
  std::vector<TRect> m_clipStack;
  std::vector<stTargetState> m_targets;
  TBasicEffect m_effect;
  int m_maxTextureWidth = 4096;
  int m_maxTextureHeight = 4096;
  bool m_in2d = false;
};

// Four vertices of a textured rectangle in fan order (top left, top right, bottom right,
// bottom left), from its corners in that order, its UV corners (top left, bottom right), the
// colour and an alpha that multiplies the colour's.
void CreateVertsFromRect(const TVec2 corners[4], const TVec2 uv[2], float alpha,
                         const TColor& color, TTransformedLitVert out[4]);

}  // namespace RO50
