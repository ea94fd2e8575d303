// cGraphics: text rendered into a texture, textures handed over, the picture effects (run on
// the CPU over locked textures), video textures and the device-texture refresh.
#include <algorithm>

#include "media/image_reloader.h"
#include "media/text_graphic.h"
#include "media/video_stream.h"
#include "platform/framework/platform.h"
#include "platform/framework/renderer.h"
#include "platform/framework/text_graphic.h"
#include "platform/framework/texture.h"
#include "scene/graphics.h"

using RO50::TRect;
using RO50::TTexture;

namespace {

int PowerOfTwoAtLeast(int v) {
  int p = 2;
  while (p < v && p < 65536) p <<= 1;
  return p;
}

inline int A(uint32_t p) { return int(p >> 24); }
inline int R(uint32_t p) { return int((p >> 16) & 0xFF); }
inline int G(uint32_t p) { return int((p >> 8) & 0xFF); }
inline int B(uint32_t p) { return int(p & 0xFF); }
inline uint32_t Pack(int a, int r, int g, int b) {
  auto c = [](int v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v); };
  return c(a) << 24 | c(r) << 16 | c(g) << 8 | c(b);
}

const float kBlurWeights[7] = {0.05f, 0.1f, 0.2f, 0.3f, 0.2f, 0.1f, 0.05f};

// The two locked textures of an effect body and the point sampling of the source.
struct stEffectLock {
  TTexture& source;
  TTexture& target;
  const uint32_t* src = nullptr;
  uint32_t* dst = nullptr;
  int srcPitch = 0, dstPitch = 0, step = 1, w = 0, h = 0;
  size_t srcSize = 0;

  stEffectLock(TTexture& s, TTexture& t, int targetMode, int width, int height)
      : source(s), target(t) {
    src = s.Lock(TTexture::kLockRead, srcPitch);
    if (!src) return;
    dst = t.Lock(targetMode, dstPitch);
    if (!dst) {
      s.Unlock();
      src = nullptr;
      return;
    }
    step = t.GetWidth() > 0 ? s.GetWidth() / t.GetWidth() : 1;
    if (step < 1) step = 1;
    srcSize = size_t(srcPitch) * size_t(s.GetHeight());
    w = std::min(width, t.GetWidth());
    h = std::min(height, t.GetHeight());
  }
  ~stEffectLock() {
    if (!dst) return;
    source.Unlock();
    target.Unlock();
  }
  bool Ok() const { return dst != nullptr; }
  // The source pixel that stands for destination (x, y).
  uint32_t Sample(int x, int y) const {
    const size_t i = (size_t(y) * size_t(srcPitch) + size_t(x)) * size_t(step);
    return i < srcSize ? src[i] : 0;
  }
  uint32_t& Out(int x, int y) { return dst[size_t(y) * size_t(dstPitch) + size_t(x)]; }
};

// Integer means of the channels over the in-range samples of a box around (x, y).
void BoxMean(const stEffectLock& l, int x, int y, int from, int to, int m[4]) {
  int sum[4] = {0, 0, 0, 0}, count = 0;
  for (int dy = from; dy <= to; ++dy) {
    const int yy = y + dy;
    if (yy < 0 || yy >= l.h) continue;
    for (int dx = from; dx <= to; ++dx) {
      const int xx = x + dx;
      if (xx < 0 || xx >= l.w) continue;
      const uint32_t p = l.Sample(xx, yy);
      sum[0] += A(p);
      sum[1] += R(p);
      sum[2] += G(p);
      sum[3] += B(p);
      ++count;
    }
  }
  for (int i = 0; i < 4; ++i) m[i] = count ? sum[i] / count : 0;
}

}  // namespace

void cGraphics::RenderTextToTexture() {
  RO50::TRenderer* r = RO50::TRenderer::GetInstance();
  if (!m_texture) {
    const int w = PowerOfTwoAtLeast(GetWidth()), h = PowerOfTwoAtLeast(GetHeight());
    m_texture = TTexture::Create(w, h, true, TTexture::kRenderTarget);
    UnregisterTexture();
    // Rebuilt by rendering, not restored from a copy: a device refresh drops the texture and
    // the next update renders the text into a new one.
    if (m_texture) {
      cImageReloader::Instance().Register(1, &m_texture, false, true);
      m_reloaderRecord = true;
    }
  }
  if (!m_texture) return;
  if (!r->BeginRenderTarget(m_texture)) return;
  if (r->Begin2d()) {
    // Cleared where it is drawn, not in the CPU copy (which would go up whole).
    r->FillRect(TRect(0, 0, m_texture->GetWidth(), m_texture->GetHeight()),
                RO50::TColor(0, 0, 0, 0));
    r->GetEffect()->SetBlendMode(RO50::TEffect::kBlendIntoTransparent);
    if (cTextGraphic* markup = GetMarkupText())
      markup->Draw(RO50::TVec2(0, 0), 1.0f, 1.0f);
    else if (RO50::TTextGraphic* text = GetTextGraphic())
      text->Draw(RO50::TVec2(0, 0), 1.0f, 1.0f);
    r->GetEffect()->SetBlendMode(RO50::TEffect::kBlendNormal);
    r->End2d();
  }
  r->EndRenderTarget();
}

void cGraphics::SetTexture(const std::shared_ptr<TTexture>& texture) {
  m_texture = texture;
  if (texture) m_sprite.srcRect = TRect(0, 0, texture->GetWidth(), texture->GetHeight());
}

void cGraphics::SetTextureRect(const TRect& rect) {
  m_sprite.srcRect = rect;
  m_sprite.flags |= kSpriteFlagSourceRect;
}

void cGraphics::ApplyEffect(int divisor, const std::shared_ptr<TTexture>& source) {
  if (!source || m_type != eGraphicsImage || divisor < 1) return;
  const int w = source->GetWidth() / divisor, h = source->GetHeight() / divisor;
  if (!(m_texture && m_texture->GetWidth() == w && m_texture->GetHeight() == h)) {
    if (m_effect != eEffectNone) UnregisterTexture();
    m_texture = TTexture::Create(w, h, true, TTexture::kPicture);
    if (m_texture) m_texture->LoadNow();
    m_sprite.srcRect = TRect(0, 0, w, h);
  }
  if (!m_texture || m_texture->GetLoadState() == RO50::TAsset::kFailed) return;
  switch (m_effect) {
    case eEffectGrayscale: EffectGrayscale(*source); break;
    case eEffectBlur: EffectBlur(source); break;
    case eEffectBloom: EffectBloom(*source); break;
    case eEffectGrayscaleBlur: EffectGrayscaleBlur(*source); break;
    default: EffectCopy(*source); break;
  }
  // Its pixels exist only in memory: keep a copy for a device loss. The blur's exist only on
  // the device, where a copy would have to be read back: it keeps none, and the next showing
  // of its object draws it again.
  UnregisterTexture();
  cImageReloader::Instance().Register(0, &m_texture, m_effect != eEffectBlur, false);
  m_reloaderRecord = true;
}

void cGraphics::EffectCopy(TTexture& source) {
  if (!m_texture) return;
  stEffectLock l(source, *m_texture, TTexture::kLockWrite, GetWidth(), GetHeight());
  if (!l.Ok()) return;
  for (int y = 0; y < l.h; ++y)
    for (int x = 0; x < l.w; ++x) l.Out(x, y) = l.Sample(x, y);
}

void cGraphics::EffectGrayscale(TTexture& source) {
  if (!m_texture) return;
  stEffectLock l(source, *m_texture, TTexture::kLockWrite, GetWidth(), GetHeight());
  if (!l.Ok()) return;
  for (int y = 0; y < l.h; ++y)
    for (int x = 0; x < l.w; ++x) {
      const uint32_t p = l.Sample(x, y);
      const int g = (R(p) + G(p) + B(p)) / 3;
      l.Out(x, y) = Pack(A(p), g, g, g);
    }
}

namespace {
// The blur as a separable filter the renderer draws on the device. The column pass runs as if
// in place, top to bottom: each row weighs the three rows above it already filtered. Unrolled,
// that recursion is one longer kernel over the unfiltered rows: the seven taps' rows below,
// and rows above weighing less and less (a tenth, then about a half less per row) down to
// 1/10000. The first three rows of a column have no filtered rows above them, so their
// weights in the rows below are the recursion's own, run from the top.
std::shared_ptr<const RO50::TSeparableFilter> MakeBlurFilter() {
  auto f = std::make_shared<RO50::TSeparableFilter>();
  f->rowTaps.assign(kBlurWeights, kBlurWeights + 7);
  f->rowFirst = -3;
  constexpr int kRows = RO50::TSeparableFilter::kMaxTaps + 3;
  // The recursion over one column with a single 1 at row `one`: how much of that row every
  // output row holds.
  const auto response = [](int one) {
    std::vector<float> out(kRows, 0.f);
    for (int y = 0; y < kRows; ++y) {
      float sum = 0;
      for (int d = -3; d <= 3; ++d) {
        const int i = y + d;
        if (i < 0 || i >= kRows) continue;
        sum += kBlurWeights[d + 3] * (d < 0 ? out[size_t(i)] : (i == one ? 1.f : 0.f));
      }
      out[size_t(y)] = sum;
    }
    return out;
  };
  constexpr float kLeast = 1e-4f;
  // Far enough from the top, row y holds response[one - (offset)] of the row at y + offset.
  const std::vector<float> inner = response(3);
  int last = 0;  // the last output row that still holds enough
  while (last + 1 < kRows && inner[size_t(last) + 1] >= kLeast) ++last;
  last = std::min(last, RO50::TSeparableFilter::kMaxTaps - 1);
  // Offsets run from 3 - last (rows above) to +3 (rows below).
  f->columnFirst = 3 - last;
  for (int offset = 3 - last; offset <= 3; ++offset)
    f->columnTaps.push_back(inner[size_t(3 - offset)]);
  for (int row = 0; row < 3; ++row) {
    std::vector<float> weights = response(row);
    size_t n = 0;
    while (n < weights.size() && n < size_t(RO50::TSeparableFilter::kMaxTaps) &&
           (weights[n] >= kLeast || int(n) <= row))
      ++n;
    weights.resize(n);
    f->topRows.push_back(std::move(weights));
  }
  return f;
}
}  // namespace

const std::shared_ptr<const RO50::TSeparableFilter>& cGraphics::BlurFilter() {
  static const std::shared_ptr<const RO50::TSeparableFilter> filter = MakeBlurFilter();
  return filter;
}

void cGraphics::EffectBlur(const std::shared_ptr<TTexture>& source) {
  if (m_texture) RO50::TRenderer::GetInstance()->DrawFiltered(m_texture, source, BlurFilter());
}

void cGraphics::EffectBloom(TTexture& source) {
  if (!m_texture) return;
  stEffectLock l(source, *m_texture, TTexture::kLockWrite, GetWidth(), GetHeight());
  if (!l.Ok()) return;
  for (int y = 0; y < l.h; ++y)
    for (int x = 0; x < l.w; ++x) {
      int m[4];
      BoxMean(l, x, y, -5, 4, m);
      const uint32_t p = l.Sample(x, y);
      l.Out(x, y) = Pack(A(p) + m[0], R(p) + m[1], G(p) + m[2], B(p) + m[3]);
    }
}

void cGraphics::EffectGrayscaleBlur(TTexture& source) {
  if (!m_texture) return;
  stEffectLock l(source, *m_texture, TTexture::kLockWrite, GetWidth(), GetHeight());
  if (!l.Ok()) return;
  for (int y = 0; y < l.h; ++y)
    for (int x = 0; x < l.w; ++x) {
      int m[4];
      BoxMean(l, x, y, -3, 2, m);
      const int grey = (m[1] + m[2] + m[3]) / 3;
      l.Out(x, y) = Pack(m[0], grey, grey, grey);
    }
}

void cGraphics::CreateVideoTexture() {
  const stGraphicsExtra& x = ExtraOrNone();
  if (!x.alphaMaskPath.empty()) {
    m_texture = TTexture::Get(x.alphaMaskPath);
    if (m_texture && !(x.colorStream && m_texture->GetWidth() == x.colorStream->GetWidth() &&
                       m_texture->GetHeight() == x.colorStream->GetHeight()))
      m_texture.reset();
  } else if (m_maskByAlpha) {
    m_texture = TTexture::Get(m_source);
    if (m_texture && !(x.alphaStream && m_texture->GetWidth() == x.alphaStream->GetWidth() &&
                       m_texture->GetHeight() == x.alphaStream->GetHeight()))
      m_texture.reset();
  } else if (x.colorStream) {
    m_texture = TTexture::Create(x.colorStream->GetWidth(), x.colorStream->GetHeight(), true,
                                 TTexture::kVideo);
  }
  if (m_texture && !m_refreshListener) {
    RO50::TPlatform::GetInstance()->AdoptTextureRefreshListener(this);
    m_refreshListener = true;
  }
}

void cGraphics::RefreshVideoFrame() {
  if (m_type != eGraphicsVideo || !m_videoFrameReady || !m_texture || !m_extra) return;
  m_videoFrameReady = false;
  const stGraphicsExtra& x = *m_extra;
  if (m_maskByAlpha) {
    if (x.alphaStream) x.alphaStream->CopyMaskToTexture(m_texture.get());
  } else if (x.colorStream) {
    x.colorStream->CopyFrameToTexture(m_texture.get(), !m_alphaMaskInUse, x.alphaStream.get());
  }
}

bool cGraphics::OnTexturesRefreshed() {
  if (m_type == eGraphicsVideo) m_videoFrameReady = true;
  if (m_type == eGraphicsText) m_textTextureDirty = true;
  return true;
}

bool cGraphics::GetTextBounds(TRect& rect) {
  if (cTextGraphic* markup = GetMarkupText()) {
    markup->GetTextBounds(rect, 1.0f);
    return true;
  }
  if (RO50::TTextGraphic* text = GetTextGraphic()) {
    rect = text->GetTextBounds(1.0f);
    return true;
  }
  return false;
}
