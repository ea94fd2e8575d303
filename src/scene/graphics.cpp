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
  if (currentFrame < 0 || currentFrame >= int(frames.size())) return TRect();
  return frames[size_t(currentFrame)].rect;
}

// ---- lifetime ----

cGraphics::cGraphics() {
  m_sprite.flags = kSpriteFlagFiltered;
  m_sprite.blend = -1;
}

cGraphics::~cGraphics() {
  // Whatever the type: a plain picture given an effect by a script has a record too.
  UnregisterTexture();
  ReleaseMaskGraphics();
  if (m_refreshListener) RO50::TPlatform::GetInstance()->OrphanTextureRefreshListener(this);
  if (m_glint) gGlintRegistry.Remove(this);
  if (gOccluder == this) gOccluder = nullptr;
}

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
  size_t i = 0;
  for (int k = 0; k < n && i < s.size(); ++k) {
    ++i;
    while (i < s.size() && (uint8_t(s[i]) & 0xC0) == 0x80) ++i;
  }
  return i;
}

int Utf8Count(const std::string& s, size_t bytes) {
  int n = 0;
  for (size_t i = 0; i < bytes && i < s.size(); ++i)
    if ((uint8_t(s[i]) & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

void cGraphics::SetText(const std::string& text, bool lookUp, bool restart) {
  if (restart) m_appearTimer = 0;
  if (!m_textGraphic && !m_markupText) return;
  std::string result = text;
  if (lookUp) {
    RO50::str found = RO50::TPlatform::GetInstance()->GetStringTable()->GetString(text);
    if (found.std() != RO50::TStringTable::kMissing) result = found.std();
  }
  if (m_toUpper)
    for (char& c : result)
      if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  if (m_replaceConstants) {
    RO50::str s(result);
    ReplaceTextConstants(s);
    result = s.std();
  }
  if (restart) {
    m_totalChars = int(RO50::str(result).length_u());
    m_text = text;
    if (!m_appearByChar) m_shownChars = m_totalChars;
  }
  if (m_appearByChar) {
    size_t cut = Utf8Offset(result, m_shownChars);
    const size_t open = cut < result.size() ? result.rfind('<', cut) : result.rfind('<');
    if (open != std::string::npos) {
      const size_t close = result.find('>', open);
      if (close != std::string::npos && close >= cut) {
        cut = close + 1;
        m_shownChars = Utf8Count(result, cut);
      }
    }
    result.resize(std::min(cut, result.size()));
  }
  if (m_markupText) {
    if (m_markupText->GetText().std() != result) {
      m_markupText->SetText(result);
      m_textTextureDirty = true;
    }
  } else if (m_textGraphic->GetText() != result) {
    m_textGraphic->SetText(result);
    m_textTextureDirty = true;
  }
}

void cGraphics::SetTextRect(unsigned width, unsigned height) {
  if (!m_textGraphic && !m_markupText) return;
  if (m_textGraphic) m_textGraphic->SetTextRect(int(width), int(height));
  if (m_markupText && width && height) {
    m_markupText->m_boxWidth = int(width);
    m_markupText->m_boxHeight = int(height);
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
  if (visible == m_visible) return;
  m_visible = visible;
  gOccluder = nullptr;
  m_fadeCurrentTime = (visible ? m_opacity : 1 - m_opacity) * fadeTime;
  m_fadeMaxTime = fadeTime;
  if (fadeTime == 0) m_opacity = visible ? 1.0f : 0.0f;
  if (visible && m_particles && m_enabled && !m_glint &&
      (!m_particles->IsActive() || fadeTime == 0))
    m_particles->Restart();
}

void cGraphics::SetEnabled(bool enabled) {
  if (enabled == m_enabled) return;
  m_enabled = enabled;
  if (enabled && m_visible && m_particles && !m_particles->IsActive()) m_particles->Restart();
}

void cGraphics::Play(bool reverse) {
  stAnimationFrames& a = m_animation;
  a.time = 0;
  a.playing = true;
  a.blendFactor = 0;
  a.nextFrame = -1;
  m_ended = false;
  if (reverse) {
    a.reverse = 1;
    a.currentFrame = std::max(0, int(a.frames.size()) - 1);
  } else {
    a.reverse = 0;
    a.currentFrame = 0;
  }
  for (int i = 0; i < 2; ++i) {
    cVideoStream* s = i == 0 ? m_colorStream.get() : m_alphaStream.get();
    const std::string& path = i == 0 ? m_source : m_alphaVideoPath;
    if (!s) continue;
    if (s->IsPaused() && s->IsPlaying()) {
      s->SetPaused(false);
    } else if (m_loaded) {
      if (s->Open(path, m_loop, m_loopsCount) && s->Advance(s->GetFrameDuration()))
        m_videoFrameReady = true;
    }
  }
}

void cGraphics::Stop() {
  m_animation.playing = false;
  if (m_colorStream) m_colorStream->SetPaused(true);
  if (m_alphaStream) m_alphaStream->SetPaused(true);
  if (m_particles) m_particles->Stop();
}

void cGraphics::CloseVideoStreams() {
  for (cVideoStream* s : {m_colorStream.get(), m_alphaStream.get()})
    if (s && s->IsPlaying()) {
      s->FreeDecoder();
      s->Close();
    }
}

void cGraphics::Restart() {
  if (m_particles) m_particles->Restart();
  if (m_type == eGraphicsAnimation || m_type == eGraphicsVideo) {
    CloseVideoStreams();
    Play(false);
  }
  if (m_appearMask) m_appearMask->Start();
}

bool cGraphics::IsPlaying() const {
  if (m_particles) return m_particles->IsActive();
  if (m_type == eGraphicsAnimation) return m_animation.playing;
  if (m_type == eGraphicsVideo) {
    const cVideoStream* s = m_maskByAlpha ? m_alphaStream.get() : m_colorStream.get();
    return s ? s->IsPlaying() : true;
  }
  return true;
}

void cGraphics::SetShadow(const RO50::TColor& color, const TVec2& offset) {
  m_shadowOn = offset.x * offset.x + offset.y * offset.y > 0;
  if (m_shadowOn) {
    m_shadowOffset = offset;
    m_shadowColor = color;
  }
}

void cGraphics::SetColor(const RO50::TColor& color) { m_sprite.color = color; }

// ---- geometry ----

TRect cGraphics::GetSourceRect() const { return m_textureMode ? m_textureModeRect : m_sprite.srcRect; }
int cGraphics::GetWidth() const { return GetSourceRect().Width(); }
int cGraphics::GetHeight() const { return GetSourceRect().Height(); }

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
  out = TRect(2147483647, 2147483647, -2147483647, -2147483647);
  const TVec2 corners[4] = {{float(rect.left), float(rect.top)},
                            {float(rect.right), float(rect.top)},
                            {float(rect.right), float(rect.bottom)},
                            {float(rect.left), float(rect.bottom)}};
  for (const TVec2& c : corners) {
    const TVec2 p = m.Transform(c);
    const int x = int(p.x), y = int(p.y);
    out.left = std::min(out.left, x);
    out.top = std::min(out.top, y);
    out.right = std::max(out.right, x);
    out.bottom = std::max(out.bottom, y);
  }
}

bool PointInRect(const TVec2& p, const TRect& r) {
  return r.left <= p.x && p.x < r.right && r.top <= p.y && p.y < r.bottom;
}

// ---- cloning ----

void cGraphics::CopyFrom(const cGraphics& o) {
  cTransformation::CopyFrom(o);
  m_type = o.m_type;
  if (o.m_particles && gApplication->particlesManager)
    m_particles = gApplication->particlesManager->CreateEffect(o.m_source);
  if (o.m_textGraphic) {
    const RO50::TTextGraphic& t = *o.m_textGraphic;
    m_textGraphic = RO50::TTextGraphic::Create(t.GetText(), t.GetBoxWidth(), t.GetBoxHeight(),
                                               t.GetFlags(), t.GetFont(), t.GetSize(),
                                               t.GetColor());
    m_shadowOn = o.m_shadowOn;
    m_stroke = o.m_stroke;
    m_shadowOffset = o.m_shadowOffset;
    m_shadowColor = o.m_shadowColor;
  }
  if (o.m_colorStream) {
    m_colorStream = std::make_unique<cVideoStream>();
    if (o.m_alphaStream) m_alphaStream = std::make_unique<cVideoStream>();
  }
  m_alphaMaskPath = o.m_alphaMaskPath;
  m_alphaVideoPath = o.m_alphaVideoPath;
  m_loop = o.m_loop;
  m_loopsCount = o.m_loopsCount;
  m_name = o.m_name;
  m_animation.CopyFrom(o.m_animation);
  m_visible = o.m_visible;
  m_enabled = o.m_enabled;
  m_pickMask = o.m_pickMask;
  m_loaded = o.m_loaded;
  m_sprite = o.m_sprite;
  m_texture = o.m_texture;
  m_source = o.m_source;
  index = -1;
  m_boundsValid = false;
}
