/*
 * Holds the state of one graphics of an object, be it a picture, frame animation, video, text or
 * particle effect: its lifetime, text, visibility, playback, bounds and copying. Parts a plain
 * picture does without sit in a separate stGraphicsExtra, made by Extra() on first need and read
 * through ExtraOrNone(), so code must expect m_extra to be null. Changes to text only mark the
 * text texture dirty. Restart builds on CloseVideoStreams and Play, and the glint registry uses
 * Restart and IsPlaying to take turns.
 */
#include "scene/graphics.h"

#include <algorithm>

#include "app/application.h"
#include "media/image_reloader.h"
#include "media/particle_effect.h"
#include "media/particles_manager.h"
#include "media/text_graphic.h"
#include "media/video_stream.h"
#include "platform/framework/platform.h"
#include "platform/framework/string_table.h"
#include "platform/framework/text_graphic.h"
#include "platform/framework/texture.h"
#include "scene/appear_mask_effect.h"
#include "scene/glint_registry.h"
#include "scene/object.h"

using RO50::TRect;
using RO50::TVec2;

cGraphics* gOccluder = nullptr;
bool gOcclusionCulling = false;

// ---- animation block ----

void stAnimationFrames::Reset() {
  frameTime = time = duration = blendFactor = 0;
  playing = loop = false;
  reverse = 0;
  currentFrame = 0;
  nextFrame = -1;
  frames.clear();
}

void stAnimationFrames::CopyFrom(const stAnimationFrames& o) { *this = o; }

TRect stAnimationFrames::GetCurrentFrameRect() const {
  // After Reset, currentFrame is 0 while the list is empty, so the index needs checking at both
  // ends.
  if (currentFrame < 0 || currentFrame >= int(frames.size())) return TRect();
  return frames[size_t(currentFrame)].rect;
}

// ---- lifetime ----

stGraphicsExtra::stGraphicsExtra() = default;
stGraphicsExtra::~stGraphicsExtra() = default;

stGraphicsExtra& cGraphics::Extra() {
  if (!m_extra) m_extra = std::make_unique<stGraphicsExtra>();
  return *m_extra;
}

// Reads must not create the record: without one, the caller gets a shared constant object with
// default values.
const stGraphicsExtra& cGraphics::ExtraOrNone() const {
  static const stGraphicsExtra none;
  return m_extra ? *m_extra : none;
}

cGraphics::cGraphics() {
  m_sprite.flags = kSpriteFlagFiltered;
  m_sprite.blend = -1;
}

cGraphics::~cGraphics() {
  // Whatever the type: a plain picture given an effect by a script has a record too.
  UnregisterTexture();
  ReleaseMaskGraphics();
  // The platform and the globals below may still hold this address, so each is told or cleared
  // before the memory goes.
  if (m_refreshListener) RO50::TPlatform::GetInstance()->OrphanTextureRefreshListener(this);
  if (m_glint) gGlintRegistry.Remove(this);
  if (gOccluder == this) gOccluder = nullptr;
}

// Deletes the graphics when the last reference goes; after a return of 0 the pointer must not be
// used.
int cGraphics::Release() {
  const int count = --m_refCount;
  if (count <= 0) {
    delete this;
    return 0;
  }
  return count;
}

void cGraphics::FireOwnerEvent(int type) {
  if (m_owner) m_owner->OnEvent(type, false);
}

void cGraphics::UnregisterTexture() {
  // The flag makes repeated calls harmless: only the first one reaches the reloader.
  if (!m_reloaderRecord) return;
  cImageReloader::Instance().Unregister(&m_texture);
  m_reloaderRecord = false;
}

// ---- text ----

void ReplaceTextConstants(RO50::str& text) {
  text.replace("$USERNAME$", gApplication->profiles.GetCurrentUserName());
}

namespace {

// Byte offset of the first n code points of s (s.size() when it has fewer).
size_t Utf8Offset(const std::string& s, int n) {
  // UTF-8 continuation bytes have the form 10xxxxxx, so each step takes a lead byte and those that
  // follow it. For "aéb" and n = 2 the offset is 3, because é takes two bytes.
  size_t i = 0;
  for (int k = 0; k < n && i < s.size(); ++k) {
    ++i;
    while (i < s.size() && (uint8_t(s[i]) & 0xC0) == 0x80) ++i;
  }
  return i;
}

// The reverse of Utf8Offset: counts the lead bytes among the first `bytes` bytes.
int Utf8Count(const std::string& s, size_t bytes) {
  int n = 0;
  for (size_t i = 0; i < bytes && i < s.size(); ++i)
    if ((uint8_t(s[i]) & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

// Looks the text up, changes its case, fills in constants and cuts it to the characters revealed
// so far, in that order, then hands it to the markup or plain text part. With restart false the
// character counts and the stored source text stay as they were, which lets a gradual reveal be
// continued.
void cGraphics::SetText(const std::string& text, bool lookUp, bool restart) {
  // Only a text has the parts a text is written into.
  if (!m_extra) return;
  stGraphicsExtra& x = *m_extra;
  if (restart) x.appearTimer = 0;
  if (!x.textGraphic && !x.markupText) return;
  std::string result = text;
  if (lookUp) {
    RO50::str found = RO50::TPlatform::GetInstance()->GetStringTable()->GetString(text);
    // A key missing from the table is shown as it is.
    if (found.std() != RO50::TStringTable::kMissing) result = found.std();
  }
  // Only ASCII letters change, so multi-byte characters stay intact. Doing this before the
  // constants are replaced leaves the user name in its own case.
  if (x.toUpper)
    for (char& c : result)
      if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  if (x.replaceConstants) {
    RO50::str s(result);
    ReplaceTextConstants(s);
    result = s.std();
  }
  if (restart) {
    x.totalChars = int(RO50::str(result).length_u());
    // The text as passed in is kept, not the result, so it can be looked up and filled in again.
    x.text = text;
    if (!m_appearByChar) x.shownChars = x.totalChars;
  }
  if (m_appearByChar) {
    // A cut must not fall inside a <...> tag, or part of the tag would show as text. For "ab<i>cd"
    // with 3 characters shown, the cut is 3, the tag spans bytes 2 to 4, so the cut moves to 5 and
    // shownChars becomes 5: the whole tag appears in one step. A tag that closes before the cut
    // changes nothing.
    size_t cut = Utf8Offset(result, x.shownChars);
    const size_t open = cut < result.size() ? result.rfind('<', cut) : result.rfind('<');
    if (open != std::string::npos) {
      const size_t close = result.find('>', open);
      if (close != std::string::npos && close >= cut) {
        cut = close + 1;
        x.shownChars = Utf8Count(result, cut);
      }
    }
    result.resize(std::min(cut, result.size()));
  }
  if (x.markupText) {
    // Setting the same text again leaves the texture alone, so callers may repeat the call
    // cheaply.
    if (x.markupText->GetText().std() != result) {
      x.markupText->SetText(result);
      m_textTextureDirty = true;
    }
  } else if (x.textGraphic->GetText() != result) {
    x.textGraphic->SetText(result);
    m_textTextureDirty = true;
  }
}

void cGraphics::SetTextRect(unsigned width, unsigned height) {
  if (!m_extra || (!m_extra->textGraphic && !m_extra->markupText)) return;
  stGraphicsExtra& x = *m_extra;
  if (x.textGraphic) x.textGraphic->SetTextRect(int(width), int(height));
  // A zero width or height leaves the markup box at its former size, though the source rectangle
  // below still takes the values given.
  if (x.markupText && width && height) {
    x.markupText->m_boxWidth = int(width);
    x.markupText->m_boxHeight = int(height);
  }
  m_sprite.srcRect.right = int(width);
  m_sprite.srcRect.bottom = int(height);
  if (m_texture) {
    UnregisterTexture();
    m_texture.reset();
    m_textTextureDirty = true;
  }
}

// ---- visibility and playback ----

void cGraphics::SetVisible(bool visible, float fadeTime) {
  // Asking for the state already set does not restart a fade in progress.
  if (visible == m_visible) return;
  m_visible = visible;
  gOccluder = nullptr;
  // Starts the fade at the point that matches the present opacity, so reversing one midway does
  // not jump. At opacity 0.25 with a fadeTime of 2, fading in starts at 0.5 and fading out at 1.5.
  m_fadeCurrentTime = (visible ? m_opacity : 1 - m_opacity) * fadeTime;
  m_fadeMaxTime = fadeTime;
  if (fadeTime == 0) m_opacity = visible ? 1.0f : 0.0f;
  cParticleEffect* particles = GetParticleEffect();
  // An immediate show restarts even a running effect, while a fade leaves it running. Glints are
  // left out because the registry decides when they play.
  if (visible && particles && m_enabled && !m_glint && (!particles->IsActive() || fadeTime == 0))
    particles->Restart();
}

void cGraphics::SetEnabled(bool enabled) {
  if (enabled == m_enabled) return;
  m_enabled = enabled;
  cParticleEffect* particles = GetParticleEffect();
  if (enabled && m_visible && particles && !particles->IsActive()) particles->Restart();
}

void cGraphics::Play(bool reverse) {
  m_ended = false;
  // An animation plays even without frames (it ends at once and tells its owner so).
  if (!m_extra && m_type != eGraphicsAnimation) return;
  stGraphicsExtra& x = Extra();
  stAnimationFrames& a = x.animation;
  a.time = 0;
  a.playing = true;
  a.blendFactor = 0;
  a.nextFrame = -1;
  if (reverse) {
    a.reverse = 1;
    // With no frames, size minus one is -1, so the index is held at 0.
    a.currentFrame = std::max(0, int(a.frames.size()) - 1);
  } else {
    a.reverse = 0;
    a.currentFrame = 0;
  }
  for (int i = 0; i < 2; ++i) {
    cVideoStream* s = i == 0 ? x.colorStream.get() : x.alphaStream.get();
    const std::string& path = i == 0 ? m_source.str() : x.alphaVideoPath;
    if (!s) continue;
    // A stream paused by Stop resumes where it was; any other is opened from its path, provided
    // the graphics is loaded. Advancing by one frame duration straight after opening gets the
    // first picture.
    if (s->IsPaused() && s->IsPlaying()) {
      s->SetPaused(false);
    } else if (m_loaded) {
      if (s->Open(path, m_loop, m_loopsCount) && s->Advance(s->GetFrameDuration()))
        m_videoFrameReady = true;
    }
  }
}

// Streams are paused, not closed, so a later Play continues the video, whereas a frame animation
// begins again from its first or last frame.
void cGraphics::Stop() {
  if (!m_extra) return;
  stGraphicsExtra& x = *m_extra;
  x.animation.playing = false;
  if (x.colorStream) x.colorStream->SetPaused(true);
  if (x.alphaStream) x.alphaStream->SetPaused(true);
  if (x.particles) x.particles->Stop();
}

void cGraphics::CloseVideoStreams() {
  if (!m_extra) return;
  for (cVideoStream* s : {m_extra->colorStream.get(), m_extra->alphaStream.get()})
    if (s && s->IsPlaying()) {
      s->FreeDecoder();
      s->Close();
    }
}

void cGraphics::Restart() {
  if (cParticleEffect* particles = GetParticleEffect()) particles->Restart();
  if (m_type == eGraphicsAnimation || m_type == eGraphicsVideo) {
    // Closing first makes Play open the streams afresh; a paused one would otherwise just resume
    // midway.
    CloseVideoStreams();
    Play(false);
  }
  if (cAppearMaskEffect* mask = GetAppearMask()) mask->Start();
}

// Particles decide before the type does. Graphics without playback of their own, such as plain
// pictures, report true, and so does a video that has no stream.
bool cGraphics::IsPlaying() const {
  const stGraphicsExtra& x = ExtraOrNone();
  if (x.particles) return x.particles->IsActive();
  if (m_type == eGraphicsAnimation) return x.animation.playing;
  if (m_type == eGraphicsVideo) {
    const cVideoStream* s = m_maskByAlpha ? x.alphaStream.get() : x.colorStream.get();
    return s ? s->IsPlaying() : true;
  }
  return true;
}

void cGraphics::SetShadow(const RO50::TColor& color, const TVec2& offset) {
  // A zero offset turns the shadow off, and then neither the record nor the stored colour and
  // offset are touched.
  m_shadowOn = offset.x * offset.x + offset.y * offset.y > 0;
  if (m_shadowOn) {
    stGraphicsExtra& x = Extra();
    x.shadowOffset = offset;
    x.shadowColor = color;
  }
}

void cGraphics::SetColor(const RO50::TColor& color) { m_sprite.color = color; }

// ---- geometry ----

TRect cGraphics::GetSourceRect() const {
  return m_textureMode ? ExtraOrNone().textureModeRect : m_sprite.srcRect;
}
int cGraphics::GetWidth() const { return GetSourceRect().Width(); }
int cGraphics::GetHeight() const { return GetSourceRect().Height(); }

// The bounds are computed on demand and reused until m_boundsValid is cleared. Only the size of
// the source rectangle counts: its position within the texture is dropped, as local space starts
// at (0, 0).
const TRect& cGraphics::GetBounds() {
  if (!m_boundsValid) {
    const RO50::TMat3 m = GetWorldMatrix();
    const TRect src = GetSourceRect();
    TransformRectBounds(TRect(0, 0, src.Width(), src.Height()), m, m_bounds);
    m_boundsValid = true;
  }
  return m_bounds;
}

void TransformRectBounds(const TRect& rect, const RO50::TMat3& m, TRect& out) {
  // Starts inside out, so that the first corner sets all four sides.
  out = TRect(2147483647, 2147483647, -2147483647, -2147483647);
  const TVec2 corners[4] = {{float(rect.left), float(rect.top)},
                            {float(rect.right), float(rect.top)},
                            {float(rect.right), float(rect.bottom)},
                            {float(rect.left), float(rect.bottom)}};
  for (const TVec2& c : corners) {
    const TVec2 p = m.Transform(c);
    // Conversion to int drops the fraction toward zero: a corner at (-0.5, 7.9) counts as (0, 7).
    const int x = int(p.x), y = int(p.y);
    out.left = std::min(out.left, x);
    out.top = std::min(out.top, y);
    out.right = std::max(out.right, x);
    out.bottom = std::max(out.bottom, y);
  }
}

bool PointInRect(const TVec2& p, const TRect& r) {
  // The right and bottom edges are outside, so a point on the border of two adjoining rectangles
  // belongs to just one: 0..10 holds 0 and 9.9 but not 10.
  return r.left <= p.x && p.x < r.right && r.top <= p.y && p.y < r.bottom;
}

// ---- cloning ----

void cGraphics::CopyFrom(const cGraphics& o) {
  cTransformation::CopyFrom(o);
  m_type = o.m_type;
  // A copy of a plain picture (and into one) makes no extra parts.
  if (o.m_extra || m_extra) {
    const stGraphicsExtra& from = o.ExtraOrNone();
    stGraphicsExtra& x = Extra();
    // The copy gets its own effect, made anew from the source name, so the two run independently.
    if (from.particles && gApplication->particlesManager)
      x.particles = gApplication->particlesManager->CreateEffect(o.m_source);
    if (from.textGraphic) {
      const RO50::TTextGraphic& t = *from.textGraphic;
      x.textGraphic = RO50::TTextGraphic::Create(t.GetText(), t.GetBoxWidth(), t.GetBoxHeight(),
                                                 t.GetFlags(), t.GetFont(), t.GetSize(),
                                                 t.GetColor());
      m_shadowOn = o.m_shadowOn;
      m_stroke = o.m_stroke;
      x.shadowOffset = from.shadowOffset;
      x.shadowColor = from.shadowColor;
    }
    if (from.colorStream) {
      // Only new, unopened streams are made; the copy's video starts when Play opens them from the
      // copied paths.
      x.colorStream = std::make_unique<cVideoStream>();
      if (from.alphaStream) x.alphaStream = std::make_unique<cVideoStream>();
    }
    x.alphaMaskPath = from.alphaMaskPath;
    x.alphaVideoPath = from.alphaVideoPath;
    x.animation.CopyFrom(from.animation);
  }
  m_loop = o.m_loop;
  m_loopsCount = o.m_loopsCount;
  m_name = o.m_name;
  m_visible = o.m_visible;
  m_enabled = o.m_enabled;
  m_pickMask = o.m_pickMask;
  m_loaded = o.m_loaded;
  m_sprite = o.m_sprite;
  m_texture = o.m_texture;
  m_source = o.m_source;
  // The copy has no place in a list yet, and its bounds must be worked out from its own matrix.
  // The owner is not taken over here either.
  index = -1;
  m_boundsValid = false;
}
