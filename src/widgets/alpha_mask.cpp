#include "widgets/alpha_mask.h"

#include <algorithm>
#include <cstring>

#include "platform/framework/texture.h"
#include "scene/graphics.h"
#include "widgets/mesh_image.h"

using RO50::TColor32;
using RO50::TRect;
using RO50::TTexture;

const std::string cAlphaMask::kMaskName = "alpha_mask";

cAlphaMask::cAlphaMask() { m_kind = kKind; }

void cAlphaMask::LoadFromXml(stXmlDocument* doc, TiXmlNode* element) {
  cObject::LoadFromXml(doc, element);
}

void cAlphaMask::Draw() { cObject::Draw(); }

void cAlphaMask::CaptureAlpha(cGraphics& graphics, tAlphaRows& out) {
  const std::shared_ptr<TTexture>& texture = graphics.GetTexture();
  if (!texture) return;
  const TRect r = GetImageRect(graphics);
  int pitch = 0;
  const uint32_t* pixels = texture->Lock(TTexture::kLockRead, pitch);
  if (!pixels) return;
  // Parts of the rectangle beyond the texture read as transparent.
  const int tw = texture->GetWidth(), th = texture->GetHeight();
  for (int y = r.top; y < r.bottom; ++y) {
    std::vector<uint8_t> row;
    row.reserve(size_t(std::max(0, r.right - r.left)));
    for (int x = r.left; x < r.right; ++x) {
      const bool inside = x >= 0 && y >= 0 && x < tw && y < th;
      row.push_back(inside ? TColor32(pixels[x + size_t(y) * pitch]).Alpha() : 0);
    }
    out.push_back(std::move(row));
  }
  texture->Unlock();
}

void cAlphaMask::MakeTexturePrivate(cGraphics& graphics) {
  const std::shared_ptr<TTexture> shared = graphics.GetTexture();
  if (!shared) return;
  std::shared_ptr<TTexture> copy = TTexture::Create(shared->GetWidth(), shared->GetHeight(), true,
                                                    TTexture::kPicture);
  if (!copy) return;
  int fromPitch = 0, toPitch = 0;
  const uint32_t* from = shared->Lock(TTexture::kLockRead, fromPitch);
  if (!from) return;
  uint32_t* to = copy->Lock(TTexture::kLockWrite, toPitch);
  if (!to) {
    shared->Unlock();
    return;
  }
  for (int y = 0; y < shared->GetHeight(); ++y)
    std::memcpy(to + size_t(y) * toPitch, from + size_t(y) * fromPitch,
                size_t(shared->GetWidth()) * sizeof(uint32_t));
  copy->Unlock();
  shared->Unlock();
  // SetTexture resets the source rectangle to the whole texture: keep the picture's own.
  const RO50::TRect source = graphics.GetSprite().srcRect;
  graphics.SetTexture(copy);
  graphics.GetSprite().srcRect = source;
}

void cAlphaMask::AfterLoad() {
  cObject::AfterLoad();
  m_maskAlpha.clear();
  m_unmasked.clear();
  m_mask = nullptr;
  for (size_t i = 0; i < m_graphics.size(); ++i) {
    cGraphics* g = m_graphics[i];
    if (!m_mask && g->GetName() == kMaskName) {
      m_mask = g;
      CaptureAlpha(*g, m_maskAlpha);
      g->SetVisible(false, 0);
      g->SetOpacity(0);
    } else if (g->GetTexture()) {
      CaptureAlpha(*g, m_unmasked[int(i)]);
    }
  }
  if (m_maskAlpha.empty()) return;
  for (size_t j = 0; j < m_graphics.size(); ++j) {
    if (m_graphics[j] == m_mask) continue;
    if (m_unmasked.count(int(j))) MakeTexturePrivate(*m_graphics[j]);
    ApplyMask(j);
  }
}

void cAlphaMask::ApplyMask(size_t index) {
  if (index >= m_graphics.size() || !m_mask) return;
  cGraphics* g = m_graphics[index];
  const std::shared_ptr<TTexture>& texture = g->GetTexture();
  if (!texture) return;
  const auto stored = m_unmasked.find(int(index));
  if (stored == m_unmasked.end()) return;
  const tAlphaRows& own = stored->second;
  const TRect r = GetImageRect(*g);
  const int dx = int(m_mask->GetPosition().x - g->GetPosition().x);
  const int dy = int(m_mask->GetPosition().y - g->GetPosition().y);
  const int maskRows = int(m_maskAlpha.size());
  const int maskColumns = maskRows ? int(m_maskAlpha[0].size()) : 0;
  int pitch = 0;
  uint32_t* pixels = texture->Lock(TTexture::kLockWrite, pitch);
  if (!pixels) return;
  const int tw = texture->GetWidth(), th = texture->GetHeight();
  for (int y = std::max(r.top, 0); y < std::min(r.bottom, th); ++y) {
    const size_t ownRow = size_t(y - r.top);
    if (ownRow >= own.size()) break;
    const int maskRow = y - dy - r.top;
    for (int x = std::max(r.left, 0); x < std::min(r.right, tw); ++x) {
      const int maskColumn = x - dx - r.left;
      float m = 0;
      // Rows shorter than the first (an odd capture) read as outside.
      if (maskRow >= 0 && maskRow < maskRows && maskColumn >= 0 && maskColumn < maskColumns &&
          size_t(maskColumn) < m_maskAlpha[size_t(maskRow)].size())
        m = float(m_maskAlpha[size_t(maskRow)][size_t(maskColumn)]) / 255.0f;
      const size_t ownColumn = size_t(x - r.left);
      const float base = ownColumn < own[ownRow].size() ? float(own[ownRow][ownColumn]) / 255.0f : 0;
      const float a = std::clamp(base * m, 0.0f, 1.0f);
      TColor32 pixel(pixels[x + size_t(y) * pitch]);
      pixel.SetAlpha(uint8_t(a * 255.0f));
      pixels[x + size_t(y) * pitch] = pixel.argb;
    }
  }
  texture->Unlock();
}

void cAlphaMask::Update(float dt) {
  cObject::Update(dt);
  if (!m_mask) return;
  for (size_t i = 0; i < m_graphics.size(); ++i) {
    cGraphics* g = m_graphics[i];
    if (g == m_mask || !g->GetController() || !(g->GetOpacity() > 0)) continue;
    ApplyMask(i);
  }
}
