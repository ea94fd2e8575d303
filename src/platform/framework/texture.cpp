// TTexture: the texture cache, image decoding and saving (SDL2_image), pixel locks and the
// sprite geometry.
#include "platform/framework/texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/framework/backend.h"
#include "platform/framework/content_reader.h"
#include "platform/framework/debug.h"
#include "platform/framework/file.h"
#include "platform/framework/renderer.h"

namespace RO50 {
namespace {

constexpr const char* kDynamicSuffix = "?dynamic";
constexpr int kMaxSide = 16384;

std::map<std::string, std::weak_ptr<TTexture>>& Cache() {
  static std::map<std::string, std::weak_ptr<TTexture>> cache;
  return cache;
}

bool HasExtension(const std::string& name) {
  const size_t slash = name.find_last_of("/\\");
  const size_t dot = name.find_last_of('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

bool EndsWithNoCase(const std::string& s, const char* suffix) {
  const size_t n = strlen(suffix);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i]) return false;
  return true;
}

// The file a texture name stands for, or "" when none exists.
std::string FindImageFile(const std::string& name) {
  std::vector<std::string> candidates;
  if (HasExtension(name)) {
    candidates.push_back(name);
  } else {
    candidates.push_back(name + ".png");
    candidates.push_back(name + ".jpg");
  }
  for (const auto& c : candidates) {
    if (TFile::Exists(c)) return ResolvePath(c);
  }
  return {};
}

}  // namespace

// Decodes image files into textures; a friend of TTexture.
struct TTextureLoader {
  static std::shared_ptr<TTexture> Load(const std::string& name, const std::string& path) {
    std::shared_ptr<TTexture> tex(new TTexture(0, 0, TTexture::kPicture));
    tex->m_name = name;
    // Read through the content reader: a folder or an oversized file fails like a bad picture.
    std::string bytes;
    SDL_Surface* loaded = nullptr;
    if (ReadContentFile(path, enFileKind::kImage, bytes)) {
      SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
      if (rw) loaded = IMG_Load_RW(rw, 1);
    }
    SDL_Surface* argb =
        loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    if (loaded) SDL_FreeSurface(loaded);
    if (!argb || argb->w < 1 || argb->h < 1 || argb->w > kMaxSide || argb->h > kMaxSide) {
      pfWriteDbg("TTexture: cannot decode '%s' (%s)\n", path.c_str(), SDL_GetError());
      if (argb) SDL_FreeSurface(argb);
      tex->SetLoadState(TTexture::kFailed);
      return tex;
    }
    tex->m_width = argb->w;
    tex->m_height = argb->h;
    tex->m_pixels.reset(new uint32_t[size_t(argb->w) * size_t(argb->h)]);
    SDL_LockSurface(argb);
    for (int y = 0; y < argb->h; ++y)
      memcpy(tex->m_pixels.get() + size_t(y) * argb->w,
             static_cast<const uint8_t*>(argb->pixels) + size_t(y) * argb->pitch,
             size_t(argb->w) * 4);
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    tex->SetLoadState(TTexture::kLoaded);
    return tex;
  }
};

TTexture::TTexture(int width, int height, int type)
    : m_width(width), m_height(height), m_type(type) {
  if (width > 0 && height > 0) {
    m_pixels.reset(new uint32_t[size_t(width) * size_t(height)]());
    SetLoadState(kLoaded);
  }
}

TTexture::~TTexture() = default;

std::shared_ptr<TTexture> TTexture::Get(const std::string& name) {
  std::string base = name;
  const bool dynamic = base.size() >= strlen(kDynamicSuffix) &&
                       base.compare(base.size() - strlen(kDynamicSuffix), std::string::npos,
                                    kDynamicSuffix) == 0;
  if (dynamic) base.resize(base.size() - strlen(kDynamicSuffix));
  // The cache is keyed by the file, so "x", "x.png" and "assets/x.png" share one texture.
  const std::string path = FindImageFile(base);
  if (path.empty()) {
    pfWriteDbg("TTexture: image '%s' not found\n", name.c_str());
    return nullptr;
  }
  if (!dynamic) {
    auto it = Cache().find(path);
    if (it != Cache().end()) {
      if (auto tex = it->second.lock()) return tex;
    }
  }
  auto tex = TTextureLoader::Load(name, path);
  if (!dynamic) Cache()[path] = tex;
  return tex;
}

std::shared_ptr<TTexture> TTexture::Create(int width, int height, bool /*alpha*/, int type) {
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
    pfWriteDbg("TTexture: cannot create a texture of %d x %d\n", width, height);
    return nullptr;
  }
  if (type < kPicture || type > kVideo) type = kPicture;
  return std::shared_ptr<TTexture>(new TTexture(width, height, type));
}

void TTexture::PurgeCache() {
  for (auto it = Cache().begin(); it != Cache().end();) {
    if (it->second.expired())
      it = Cache().erase(it);
    else
      ++it;
  }
}

uint32_t* TTexture::Lock(int mode, int& pitch) {
  pitch = 0;
  if (!m_pixels || m_lockMode >= 0) return nullptr;
  if (mode < kLockReadWrite || mode > kLockWrite) mode = kLockReadWrite;
  // Even a write lock keeps what it does not overwrite, so GPU drawing is read back first.
  if (m_gpuNewer) GfxBackend().ReadBack(*this);
  m_lockMode = mode;
  pitch = m_width;
  return m_pixels.get();
}

void TTexture::Unlock() {
  if (m_lockMode < 0) return;
  const bool wrote = m_lockMode != kLockRead;
  m_lockMode = -1;
  if (wrote) {
    m_cpuDirty = true;
    GfxBackend().PixelsChanged(*this);
  }
}

bool TTexture::Save(const std::string& path, float quality) {
  if (!m_pixels) return false;
  if (m_gpuNewer) GfxBackend().ReadBack(*this);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(m_pixels.get(), m_width, m_height, 32,
                                                      m_width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return false;
  const std::string file = ResolvePath(path);
  int rc;
  if (EndsWithNoCase(file, ".jpg") || EndsWithNoCase(file, ".jpeg")) {
    const int q = std::clamp(int(quality * 100.f + 0.5f), 1, 100);
    rc = IMG_SaveJPG(s, file.c_str(), q);
  } else {
    rc = IMG_SavePNG(s, file.c_str());
  }
  SDL_FreeSurface(s);
  if (rc != 0) pfWriteDbg("TTexture: cannot save '%s' (%s)\n", file.c_str(), SDL_GetError());
  return rc == 0;
}

void TTexture::Draw(const TSpriteParams& params) {
  TRenderer::GetInstance()->DrawSprite(*this, params, false);
}

void TTexture::DrawCentered(const TSpriteParams& params) {
  TRenderer::GetInstance()->DrawSprite(*this, params, true);
}

TRect TTexture::GetSourceRect(const TSpriteParams& params) const {
  if (params.flags & TSpriteParams::kUseSourceRect) return params.srcRect;
  return {0, 0, m_width, m_height};
}

void TTexture::GetSpriteCorners(const TSpriteParams& params, TVec2 corners[4],
                                TVec2 uv[2]) const {
  const TRect r = GetSourceRect(params);
  const float w = float(r.Width()), h = float(r.Height());
  const TVec2 local[4] = {{-params.centre.x, -params.centre.y},
                          {w - params.centre.x, -params.centre.y},
                          {w - params.centre.x, h - params.centre.y},
                          {-params.centre.x, h - params.centre.y}};
  for (int i = 0; i < 4; ++i) corners[i] = params.matrix.Transform(local[i]);
  GetUVCorners(r, uv[0], uv[1]);
}

void TTexture::GetUVCorners(const TRect& rect, TVec2& uv0, TVec2& uv1) const {
  const float w = m_width > 0 ? float(m_width) : 1.f;
  const float h = m_height > 0 ? float(m_height) : 1.f;
  uv0 = {rect.left / w, rect.top / h};
  uv1 = {rect.right / w, rect.bottom / h};
}

}  // namespace RO50
