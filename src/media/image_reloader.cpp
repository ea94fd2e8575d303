/*
 * Saves texture pixels at registration and copies them back when the platform reports a refresh.
 * Records hold the address of the owner's shared pointer, so a refresh acts on whatever texture
 * that pointer holds by then. Records survive a refresh and serve the next one too.
 */
#include "media/image_reloader.h"

#include <cstring>

#include "platform/framework/texture.h"

using RO50::TTexture;

cImageReloader& cImageReloader::Instance() {
  static cImageReloader instance;
  return instance;
}

void cImageReloader::Register(int32_t kind, std::shared_ptr<TTexture>* texture, bool keepPixels,
                              bool drop) {
  stReloadRecord r;
  r.kind = kind;
  r.texture = texture;
  r.drop = drop;
  TTexture* tex = texture ? texture->get() : nullptr;
  if (!drop && tex) {
    r.width = uint32_t(tex->GetWidth());
    r.height = uint32_t(tex->GetHeight());
  }
  if (kind != 1 && keepPixels && !drop && tex) {
    int pitch = 0;
    if (const uint32_t* src = tex->Lock(TTexture::kLockRead, pitch)) {
      r.pixels = std::make_unique<uint32_t[]>(size_t(r.width) * r.height);
      // The pitch counts pixels, not bytes, and may exceed the width. With width 100 and pitch
      // 128, row 2 is read from offset 256 and stored at 200.
      for (uint32_t y = 0; y < r.height; ++y)
        std::memcpy(&r.pixels[size_t(y) * r.width], src + size_t(y) * pitch,
                    r.width * sizeof(uint32_t));
      tex->Unlock();
    }
  }
  m_records.push_back(std::move(r));
}

void cImageReloader::Unregister(std::shared_ptr<TTexture>* texture) {
  for (size_t i = 0; i < m_records.size();) {
    // After an erase the next record has moved to i, so i advances only when nothing was removed.
    if (m_records[i].texture == texture)
      m_records.erase(m_records.begin() + i);
    else
      ++i;
  }
}

bool cImageReloader::OnTexturesRefreshed() {
  for (auto& r : m_records) {
    if (!r.texture) continue;
    if (r.drop) {
      r.texture->reset();
      continue;
    }
    TTexture* tex = r.texture->get();
    if (!r.pixels || r.kind == 1 || !tex) continue;
    // A texture made again at another size gets no more than fits.
    if (uint32_t(tex->GetWidth()) < r.width || uint32_t(tex->GetHeight()) < r.height) continue;
    int pitch = 0;
    if (uint32_t* dst = tex->Lock(TTexture::kLockWrite, pitch)) {
      // On a larger texture only the top-left width x height pixels are written.
      for (uint32_t y = 0; y < r.height; ++y)
        std::memcpy(dst + size_t(y) * pitch, &r.pixels[size_t(y) * r.width],
                    r.width * sizeof(uint32_t));
      tex->Unlock();
    }
  }
  return true;
}
