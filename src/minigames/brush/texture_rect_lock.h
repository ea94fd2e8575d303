#pragma once
// cTextureRectLock: a lock on the pixels of one rectangle of a texture, for the mini-games
// that rewrite a picture's alpha in place (the brush mask, the wires' spot light). The lock
// is refused when the rectangle does not lie wholly inside the texture, so that an index
// built from the rectangle never leaves the pixel buffer. Unlocks when it goes.
#include <cstdint>

#include "platform/framework/math.h"

namespace RO50 {
class TTexture;
}

class cTextureRectLock {
 public:
  // Locks for reading and writing; texture may be null (then the lock fails).
  cTextureRectLock(RO50::TTexture* texture, const RO50::TRect& rect);
  ~cTextureRectLock();
  cTextureRectLock(const cTextureRectLock&) = delete;
  cTextureRectLock& operator=(const cTextureRectLock&) = delete;

  explicit operator bool() const { return m_pixels != nullptr; }
  // Pixel (x, y) of the rectangle, 0 <= x < width, 0 <= y < height.
  uint8_t Alpha(int x, int y) const { return uint8_t(Pixel(x, y) >> 24); }
  // The colour channels stay.
  void SetAlpha(int x, int y, uint8_t alpha) {
    uint32_t& p = Pixel(x, y);
    p = (p & 0x00FFFFFFu) | uint32_t(alpha) << 24;
  }

 private:
  uint32_t& Pixel(int x, int y) const {
    return m_pixels[(m_rect.top + y) * m_pitch + m_rect.left + x];
  }
  RO50::TTexture* m_texture = nullptr;
  RO50::TRect m_rect;
  uint32_t* m_pixels = nullptr;
  int m_pitch = 0;
};
