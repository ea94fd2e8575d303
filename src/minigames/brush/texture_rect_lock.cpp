#include "minigames/brush/texture_rect_lock.h"

#include "platform/framework/texture.h"

cTextureRectLock::cTextureRectLock(RO50::TTexture* texture, const RO50::TRect& rect)
    : m_texture(texture), m_rect(rect) {
  if (!texture || rect.left < 0 || rect.top < 0 || rect.right > texture->GetWidth() ||
      rect.bottom > texture->GetHeight() || rect.right < rect.left || rect.bottom < rect.top)
    return;
  m_pixels = texture->Lock(RO50::TTexture::kLockReadWrite, m_pitch);
}

cTextureRectLock::~cTextureRectLock() {
  if (m_pixels) m_texture->Unlock();
}
