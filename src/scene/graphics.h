#pragma once
// cGraphics: one drawable element of a scene object: a picture, a frame animation, a particle
// system, a video or a text, with an optional texture effect (for pictures rendered into it),
// a show/hide fade, a blend mode, UV scrolling or tiling, a shadow or stroke, an appear-mask
// effect and a particles mask.
//
// Ownership: the owner object holds one reference (the count starts at 1); other holders add
// one while they keep it and call Release when they let go. The graphics owns its video
// streams, text graphics, particle effect and appear-mask effect; the texture is shared with
// the texture cache and with clones. The owner pointer is borrowed and set by the owner.
//
// Split by concern: graphics.cpp (lifetime, text, playback, geometry, cloning),
// graphics_load.cpp (XML and content), graphics_draw.cpp (world matrix, update, drawing,
// pointer test), graphics_effects.cpp (textures and effects), graphics_state.cpp (saving).
#include <memory>
#include <string>
#include <vector>

#include "media/draw_helpers.h"
#include "media/particles_mask.h"
#include "platform/framework/math.h"
#include "platform/framework/str.h"
#include "platform/framework/task.h"
#include "scene/indexed.h"
#include "scene/record_pool.h"
#include "scene/shared_path.h"
#include "scene/transformation.h"

namespace RO50 {
class TTexture;
struct TSeparableFilter;
class TTextGraphic;
}  // namespace RO50
class TiXmlNode;
class cAppearMaskEffect;
class cObject;
class cParticleEffect;
class cPropertyBag;
class cTextGraphic;
class cVideoStream;
struct stXmlDocument;

enum enGraphicsType {
  eGraphicsImage = 0,
  eGraphicsAnimation = 1,
  eGraphicsParticles = 2,
  eGraphicsVideo = 3,
  eGraphicsText = 4
};

enum enGraphicsEffect {
  eEffectNone = 0,
  eEffectGrayscale = 1,
  eEffectBlur = 2,
  eEffectBloom = 3,
  eEffectGrayscaleBlur = 4
};

// One frame of an animation file.
struct stAnimationFrame {
  RO50::TVec2 offset;  // added to the frame's position
  RO50::TRect rect;    // in its texture
  int textureId = 0;   // index into the animation's textures
};

// The animation block of a graphics.
struct stAnimationFrames {
  float frameTime = 0;  // 1 / fps; 0 until a playable file is read
  float time = 0;
  float duration = 0;   // frameTime x frames
  int reverse = 0;
  bool playing = false;
  bool loop = false;
  int currentFrame = 0;
  std::vector<stAnimationFrame> frames;
  std::vector<std::shared_ptr<RO50::TTexture>> textures;  // parallel to textureNames
  std::vector<std::string> textureNames;
  int nextFrame = -1;     // the frame cross-faded in after the current one; -1 none
  float blendFactor = 0;  // how far the time is into the current frame, 0..1

  void Reset();
  void CopyFrom(const stAnimationFrames& other);
  // The current frame's rect; empty without frames.
  RO50::TRect GetCurrentFrameRect() const;
  // Frames can be stepped: at least one frame and a positive frame time.
  bool IsPlayable() const { return !frames.empty() && frameTime > 0; }
};

class cGraphics;

// The parts a plain picture never uses: an animation's frames, a particle system, a video's
// streams, a text and its settings, an appear-mask effect, a particles mask, a shadow, tiling.
// Most of a scene's graphics are plain pictures (a board's piece has twenty), so these are made
// on the first write and a picture has none.
struct stGraphicsExtra {
  stGraphicsExtra();
  ~stGraphicsExtra();
  std::unique_ptr<cVideoStream> colorStream;
  std::unique_ptr<cVideoStream> alphaStream;
  std::unique_ptr<RO50::TTextGraphic> textGraphic;
  std::unique_ptr<cTextGraphic> markupText;
  std::unique_ptr<cParticleEffect> particles;
  std::unique_ptr<cAppearMaskEffect> appearMask;
  std::string alphaMaskPath;
  std::string alphaVideoPath;
  RO50::TVec2 shadowOffset;
  RO50::TColor shadowColor{0, 0, 0, 0};
  bool replaceConstants = false;
  bool toUpper = false;
  bool useBmFont = false;
  int charSpacing = 0;
  int linePadding = 5;
  float appearCharTime = 0.1f;
  float appearTimer = 0;
  int shownChars = 0;
  int totalChars = 0;
  std::string text;
  stParticlesMask particlesMask;
  cGraphics* maskGraphics = nullptr;  // the same as particlesMask.maskGraphics
  cObject* maskTarget = nullptr;
  RO50::TRect textureModeRect;
  stAnimationFrames animation;
};

// The occluder of the frame: a fully opaque back render target that hides everything drawn
// before it while gOcclusionCulling is on. Not owned; cleared whenever any visibility or
// opacity changes.
extern cGraphics* gOccluder;
extern bool gOcclusionCulling;

class cGraphics : public cTransformation,
                  public RO50::TTask,
                  public cIndexed,
                  public iParticlesMaskGraphics {
 public:
  enum { kSpriteFlagSourceRect = RO50::TSpriteParams::kUseSourceRect,
         kSpriteFlagFiltered = RO50::TSpriteParams::kFiltered };

  cGraphics();
  ~cGraphics() override;
  // From the scene's record pool (and its own kinds too: the size is the dynamic type's).
  static void* operator new(std::size_t size) { return AllocateSceneRecord(size); }
  static void operator delete(void* p, std::size_t size) { FreeSceneRecord(p, size); }

  // One reference less; at 0 the graphics deletes itself and 0 is returned.
  int Release();
  void AddRef() { ++m_refCount; }
  int GetRefCount() const { return m_refCount; }

  // ---- loading (graphics_load.cpp) ----
  void LoadFromXml(stXmlDocument* doc, TiXmlNode* element);
  void LoadAnimationFile(const std::string& path);
  void LoadTextSettings(TiXmlNode* element);
  void LoadShadow(TiXmlNode* element);
  // Loads the content unless loaded or unloaded; the final state is known on return.
  void LoadResources();
  void UnloadResources();
  // Adds the picture files LoadResources would open now (an image's, an animation's frames,
  // the pages of a text's bitmap fonts not drawn yet), and a video's streams to videos when
  // given.
  void CollectPictureNames(std::vector<std::string>& out,
                           std::vector<std::string>* videos = nullptr) const;

  // ---- text ----
  void SetText(const std::string& text, bool lookUp, bool restart);
  void SetTextRect(unsigned width, unsigned height);

  // ---- running (graphics_draw.cpp) ----
  const RO50::TMat3& GetMatrix() override { return GetWorldMatrix(); }
  const RO50::TMat3& GetWorldMatrix();
  void Update(float dt, bool checkPointer);
  void Draw(float alpha);
  void DrawShadow(float alpha);
  void DrawAnimationFrame(float alpha);
  void DrawTexturedQuad(const RO50::TRect& textureModeRect, const stSpriteDrawParams& params,
                        const RO50::TVec2& uvOffset,
                        const std::shared_ptr<RO50::TTexture>& texture);
  void DrawAt(const RO50::TVec2& position);
  void DrawWithMatrix(const RO50::TMat3& matrix, RO50::TColor32 color, float alpha,
                      const RO50::TRect* rect);
  // False when a non-looping animation has reached its end.
  bool AdvanceAnimation(float dt);
  bool IsPointOver(const RO50::TVec2& point);
  void CheckOccluder();

  void SetVisible(bool visible, float fadeTime);
  void SetEnabled(bool enabled);
  void Play(bool reverse);
  void Stop();
  void Restart();
  bool IsPlaying() const;
  void SetShadow(const RO50::TColor& color, const RO50::TVec2& offset);
  void SetColor(const RO50::TColor& color);

  // ---- textures and effects (graphics_effects.cpp) ----
  void RenderTextToTexture();
  // An empty pointer drops the texture; otherwise the source rect becomes the whole texture.
  void SetTexture(const std::shared_ptr<RO50::TTexture>& texture);
  void SetTextureRect(const RO50::TRect& rect);
  // The rendered picture scaled down by divisor and passed through the effect.
  void ApplyEffect(int divisor, const std::shared_ptr<RO50::TTexture>& source);
  void EffectCopy(RO50::TTexture& source);
  void EffectGrayscale(RO50::TTexture& source);
  void EffectBlur(const std::shared_ptr<RO50::TTexture>& source);
  // The blur effect's filter, which the renderer draws (on the GPU in the game).
  static const std::shared_ptr<const RO50::TSeparableFilter>& BlurFilter();
  void EffectBloom(RO50::TTexture& source);
  void EffectGrayscaleBlur(RO50::TTexture& source);
  void CreateVideoTexture();
  void RefreshVideoFrame();
  bool OnTexturesRefreshed() override;
  bool GetTextBounds(RO50::TRect& rect);

  // ---- cloning and geometry ----
  void CopyFrom(const cGraphics& other);
  RO50::TRect GetSourceRect() const;
  int GetWidth() const;
  int GetHeight() const;
  const RO50::TRect& GetBounds();

  // ---- saved state (graphics_state.cpp) ----
  void SaveState(cPropertyBag* bag, const std::string& prefix) override;
  void LoadState(cPropertyBag* bag, const std::string& prefix) override;

  // ---- iParticlesMaskGraphics ----
  bool IsMaskLoaded() const override { return m_loaded; }
  RO50::TTexture* GetMaskTexture() const override { return m_texture.get(); }
  RO50::TRect GetMaskRect() const override { return m_sprite.srcRect; }
  RO50::TMat3 GetMaskWorldMatrix() const override { return m_sprite.matrix; }

  // ---- fields ----
  int GetType() const { return m_type; }
  void SetType(int type) { m_type = type; }
  const std::string& GetName() const { return m_name; }
  void SetName(const std::string& name) { m_name = name; }
  bool IsVisible() const { return m_visible; }
  bool IsEnabled() const { return m_enabled; }
  bool IsGlint() const { return m_glint; }
  bool IsGlintHo() const { return m_glintHo; }
  bool IsLoaded() const { return m_loaded; }
  bool IsUnloaded() const { return m_unloaded; }
  bool HasPickMask() const { return m_pickMask; }
  int GetEffect() const { return m_effect; }
  const std::string& GetSource() const { return m_source.str(); }
  void SetSource(const std::string& source) { m_source = source; }
  cObject* GetOwner() const { return m_owner; }
  void SetOwner(cObject* owner) { m_owner = owner; }
  // The cached sprite matrix and the bounds are rebuilt at the next use.
  void InvalidateCachedMatrices() { m_matrixValid = false; m_boundsValid = false; }
  const std::shared_ptr<RO50::TTexture>& GetTexture() const { return m_texture; }
  stSpriteDrawParams& GetSprite() { return m_sprite; }
  const stSpriteDrawParams& GetSprite() const { return m_sprite; }
  int GetBlendMode() const { return m_sprite.blend; }
  void SetBlendMode(int blend) { m_sprite.blend = blend; }
  // The non-const one makes the extra parts.
  stAnimationFrames& GetAnimation() { return Extra().animation; }
  const stAnimationFrames& GetAnimation() const { return ExtraOrNone().animation; }
  cParticleEffect* GetParticleEffect() const {
    return m_extra ? m_extra->particles.get() : nullptr;
  }
  cAppearMaskEffect* GetAppearMask() const {
    return m_extra ? m_extra->appearMask.get() : nullptr;
  }
  RO50::TTextGraphic* GetTextGraphic() const {
    return m_extra ? m_extra->textGraphic.get() : nullptr;
  }
  cTextGraphic* GetMarkupText() const { return m_extra ? m_extra->markupText.get() : nullptr; }
  cVideoStream* GetColorStream() const { return m_extra ? m_extra->colorStream.get() : nullptr; }
  const std::string& GetText() const { return ExtraOrNone().text; }
  // Whether the extra parts were made (a plain picture's never are).
  bool HasExtra() const { return m_extra != nullptr; }
  const RO50::TVec2& GetUVOffset() const { return m_uvOffset; }
  void SetUVOffset(const RO50::TVec2& v) { m_uvOffset = v; }
  const RO50::TVec2& GetUVDirection() const { return m_uvDirection; }
  void SetUVDirection(const RO50::TVec2& v) { m_uvDirection = v; }
  bool IsTextureMode() const { return m_textureMode; }
  float GetFadeMaxTime() const { return m_fadeMaxTime; }
  float GetFadeCurrentTime() const { return m_fadeCurrentTime; }
  bool IsShadowOn() const { return m_shadowOn; }
  bool IsStroke() const { return m_stroke; }
  float GetStartTime() const { return m_startTime; }
  bool GetPlay() const { return m_play; }
  bool GetEnded() const { return m_ended; }
  bool IsTextTextureDirty() const { return m_textTextureDirty; }
  int GetShownCharacters() const { return ExtraOrNone().shownChars; }
  int GetTotalCharacters() const { return ExtraOrNone().totalChars; }
  const stParticlesMask& GetParticlesMask() const { return ExtraOrNone().particlesMask; }
  void SetExternalMatrix(const RO50::TMat3* m) { m_externalMatrix = m; }
  void SetExternalOpacity(const float* o) { m_externalOpacity = o; }
  float GetAnimationSpeed() const { return m_animationSpeed; }

 private:
  // The texture's sprite draw, or the textured quad when scrolling or tiling.
  void DrawTextured(const stSpriteDrawParams& params,
                    const std::shared_ptr<RO50::TTexture>& texture, bool quad);
  void SetAnimationFrame(int frame);
  // The frame's work of the extra parts (effects, animation, particles, video, text).
  void UpdateExtra(float dt);
  void FireOwnerEvent(int type);
  void ResolveParticlesMask();
  void PreRunParticles();
  void LoadVideo();
  void CloseVideoStreams();
  void UnregisterTexture();
  // Lets go of the particles' mask picture, which this graphics holds a reference to.
  void ReleaseMaskGraphics();
  void ReadVideoAttributes(TiXmlNode* element);
  // The extra parts, made on the first call.
  stGraphicsExtra& Extra();
  // The extra parts when made; otherwise parts as a new graphics has them.
  const stGraphicsExtra& ExtraOrNone() const;

  // The fields every frame's update and draw read come first and together: a chapter holds
  // tens of thousands of graphics, and a walk over them costs the cache lines it touches.
  int m_type = eGraphicsImage;
  bool m_visible = true;
  bool m_enabled = true;
  bool m_loaded = false;
  bool m_boundsValid = false;
  bool m_pickMask = false;
  bool m_shadowOn = false;
  bool m_maskByAlpha = false;
  bool m_videoFrameReady = false;
  bool m_appearByChar = false;
  bool m_textureMode = false;
  bool m_textTextureDirty = false;
  bool m_glint = false;
  float m_fadeMaxTime = 0;
  float m_fadeCurrentTime = 0;
  cObject* m_owner = nullptr;
  const RO50::TMat3* m_externalMatrix = nullptr;
  const float* m_externalOpacity = nullptr;
  std::shared_ptr<RO50::TTexture> m_texture;
  std::unique_ptr<stGraphicsExtra> m_extra;
  RO50::TVec2 m_uvOffset;
  RO50::TVec2 m_uvDirection;
  stSpriteDrawParams m_sprite;
  // The rest is read on loading, saving, lookups and by the less common kinds.
  std::string m_name;
  int m_refCount = 1;
  bool m_glintHo = false;
  bool m_unloaded = false;
  int m_effect = eEffectNone;
  tSharedPath m_source;
  float m_startTime = 0;
  bool m_play = true;
  bool m_ended = false;
  bool m_loop = false;
  bool m_stroke = false;
  int m_loopsCount = -1;
  bool m_alphaMaskInUse = false;
  bool m_refreshListener = false;
  // The texture has a record with the image reloader, which must go before the texture does.
  bool m_reloaderRecord = false;
  bool m_inheritTransform = true;
  float m_animationSpeed = 1.0f;
  RO50::TRect m_bounds;
};

// The rect's four corners through m, widened into an integer rect (coordinates truncated).
void TransformRectBounds(const RO50::TRect& rect, const RO50::TMat3& m, RO50::TRect& out);
// left <= x < right and top <= y < bottom.
bool PointInRect(const RO50::TVec2& point, const RO50::TRect& rect);
// Every "$USERNAME$" becomes the current player's name.
void ReplaceTextConstants(RO50::str& text);
