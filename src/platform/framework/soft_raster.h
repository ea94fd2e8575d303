#pragma once
// The null back-end's rasteriser: draws a TDrawRecord into 32-bit A8R8G8B8 pixels on the CPU
// with the same rules as the GL back-end (pixel centres, blend modes, wrap and clamp, nearest
// or bilinear sampling), so that unit tests see real pixels in render targets.
#include <cstdint>

#include "platform/framework/backend.h"

namespace RO50 {

// pixels: width x height, pitch = width.
void RasterizeRecord(const TDrawRecord& record, uint32_t* pixels, int width, int height);
// The filter of source into pixels (width x height), as TSeparableFilter describes it.
void ApplySeparableFilter(const TSeparableFilter& filter, const TTexture& source,
                          uint32_t* pixels, int width, int height);

}  // namespace RO50
