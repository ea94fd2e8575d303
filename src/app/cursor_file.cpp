/*
 * Turns the bytes of a still or animated cursor file into ARGB pixels, hotspots and, for an
 * animation, a list of timed steps. The signature picks the path: an animated file goes through
 * its chunks and hands each "icon" chunk to the still decoder, which takes the first image whose
 * bitmap can be read. Positions count from the start of the whole byte string, so the nested
 * decoders get a start and a size and check against both. A failure returns false with a text in
 * error, and the output may then be partly filled.
 */
#include "app/cursor_file.h"

#include <algorithm>
#include <cstring>

namespace {
// Reads little-endian: the bytes 34 12 (hex) give 0x1234. Nothing is checked here, so the caller
// must have tested the range. The uint8_t casts keep bytes above 127 from being sign-extended.
uint16_t U16(const std::string& b, size_t at) {
  return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}
uint32_t U32(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
         uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}
// Subtracts instead of adding at and n, as the sum could wrap. For 25 bytes, at 10 and n 20, it
// compares 20 with 15 and refuses.
bool Has(const std::string& b, size_t at, size_t n) { return at <= b.size() && n <= b.size() - at; }

// One device-independent bitmap of an icon image: header, palette, colour rows bottom first,
// then the 1-bit AND mask (1 = transparent), rows padded to 4 bytes.
bool DecodeDib(const std::string& b, size_t at, size_t size, stDecodedCursor& out,
               std::string& error) {
  if (!Has(b, at, size) || size < 40) {
    error = "image data outside the file";
    return false;
  }
  const uint32_t headerSize = U32(b, at);
  const int32_t width = int32_t(U32(b, at + 4));
  const int32_t doubledHeight = int32_t(U32(b, at + 8));
  const uint16_t bpp = U16(b, at + 14);
  const uint32_t compression = U32(b, at + 16);
  uint32_t colours = U32(b, at + 32);
  if (headerSize < 40 || headerSize > size) {
    error = "bad bitmap header";
    return false;
  }
  // The height counts the colour rows and the mask rows.
  const int32_t height = doubledHeight / 2;
  // A 32 by 32 cursor stores the height 64. Negative heights are refused, and the 1024 limit
  // bounds the pixel buffer and the size products below.
  if (width <= 0 || height <= 0 || width > 1024 || height > 1024) {
    error = "bad image size";
    return false;
  }
  if (compression != 0 || (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)) {
    error = "unsupported bitmap format";
    return false;
  }
  // A count of 0 stands for the full palette, 16 colours at 4 bits. Deeper images get no palette
  // here, so their rows start right after the header.
  if (bpp <= 8 && colours == 0) colours = 1u << bpp;
  if (bpp > 8) colours = 0;
  // The limit also keeps colours * 4, a 32-bit product, from wrapping.
  if (colours > 256) {
    error = "bad palette size";
    return false;
  }
  const size_t palette = at + headerSize;
  const size_t colourRows = palette + colours * 4;
  // Rounds a row up to whole 32-bit words: 5 pixels at 24 bits are 120 bits, which take 16 bytes.
  const size_t colourPitch = ((size_t(width) * bpp + 31) / 32) * 4;
  const size_t maskPitch = ((size_t(width) + 31) / 32) * 4;
  const size_t maskRows = colourRows + colourPitch * size_t(height);
  // A missing or cut-off mask does not fail the image, it is just not applied; missing colour rows
  // do fail it.
  const bool hasMask = Has(b, maskRows, maskPitch * size_t(height)) &&
                       maskRows + maskPitch * size_t(height) <= at + size;
  // The palette lies before the colour rows, so this test covers the palette reads below too.
  if (!Has(b, colourRows, colourPitch * size_t(height)) ||
      colourRows + colourPitch * size_t(height) > at + size) {
    error = "pixel rows outside the image";
    return false;
  }
  out.width = width;
  out.height = height;
  out.pixels.assign(size_t(width) * size_t(height), 0);
  bool anyAlpha = false;
  for (int32_t y = 0; y < height; ++y) {
    const size_t row = colourRows + colourPitch * size_t(height - 1 - y);
    for (int32_t x = 0; x < width; ++x) {
      uint32_t argb = 0;
      if (bpp == 32) {
        argb = U32(b, row + size_t(x) * 4);
        if (argb >> 24) anyAlpha = true;
      } else if (bpp == 24) {
        const size_t p = row + size_t(x) * 3;
        argb = uint32_t(uint8_t(b[p])) | uint32_t(uint8_t(b[p + 1])) << 8 |
               uint32_t(uint8_t(b[p + 2])) << 16 | 0xFF000000u;
      } else {
        const size_t bit = size_t(x) * bpp;
        const uint8_t byte = uint8_t(b[row + bit / 8]);
        // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 shifts by 4 and takes the
        // high half of the byte, x = 1 shifts by 0 and takes the low half.
        const unsigned index = (byte >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
        // The palette can be shorter than the depth allows: with 10 colours at 4 bits, index 12
        // would read pixel data as a colour.
        if (index >= colours) {
          error = "palette index out of range";
          return false;
        }
        argb = (U32(b, palette + index * 4) & 0x00FFFFFFu) | 0xFF000000u;
      }
      out.pixels[size_t(y) * size_t(width) + size_t(x)] = argb;
    }
  }
  // Without an alpha channel of its own the mask tells which pixels are transparent.
  if (!(bpp == 32 && anyAlpha) && hasMask) {
    for (int32_t y = 0; y < height; ++y) {
      const size_t row = maskRows + maskPitch * size_t(height - 1 - y);
      for (int32_t x = 0; x < width; ++x) {
        const bool transparent = (uint8_t(b[row + size_t(x) / 8]) >> (7 - x % 8)) & 1;
        uint32_t& p = out.pixels[size_t(y) * size_t(width) + size_t(x)];
        // A transparent pixel loses its colour as well as its alpha.
        p = transparent ? 0 : (p | 0xFF000000u);
      }
    }
  } else if (bpp == 32 && !anyAlpha) {
    // With zero alpha everywhere and no mask the image would be invisible, so it is made opaque.
    for (auto& p : out.pixels) p |= 0xFF000000u;
  }
  return true;
}

// Reads the image directory of a cursor (type 2) or icon (type 1) that fills size bytes from at.
// Images that cannot be decoded are passed over; the last one's error is reported only when none
// works.
bool DecodeIcon(const std::string& b, size_t at, size_t size, stDecodedCursor& out,
                std::string& error) {
  if (!Has(b, at, size) || size < 6 || U16(b, at) != 0 || (U16(b, at + 2) != 2 && U16(b, at + 2) != 1)) {
    error = "not a cursor file";
    return false;
  }
  const bool isCursor = U16(b, at + 2) == 2;
  const uint16_t count = U16(b, at + 4);
  if (count == 0 || !Has(b, at + 6, size_t(count) * 16) || 6 + size_t(count) * 16 > size) {
    error = "bad image directory";
    return false;
  }
  std::string lastError = "no bitmap image";
  for (uint16_t i = 0; i < count; ++i) {
    const size_t entry = at + 6 + size_t(i) * 16;
    const uint32_t bytes = U32(b, entry + 8);
    const uint32_t offset = U32(b, entry + 12);
    // The offset counts from at, not from the start of the string, because an animated file embeds
    // whole cursor files. Testing bytes against size - offset avoids a sum that could wrap.
    if (offset > size || bytes > size - offset) {
      lastError = "image outside the file";
      continue;
    }
    if (bytes >= 8 && b.compare(at + offset, 8, "\x89PNG\r\n\x1a\n", 8) == 0) {
      lastError = "PNG images in cursor files are not supported";
      continue;
    }
    if (!DecodeDib(b, at + offset, bytes, out, lastError)) continue;
    // In an icon these two directory fields hold colour planes and bit depth, so they are not read
    // as a hotspot.
    out.hotspotX = isCursor ? U16(b, entry + 4) : 0;
    out.hotspotY = isCursor ? U16(b, entry + 6) : 0;
    // Keeps the hotspot inside the image: 40 in a 32-pixel-wide cursor becomes 31.
    if (out.hotspotX >= out.width) out.hotspotX = out.width - 1;
    if (out.hotspotY >= out.height) out.hotspotY = out.height - 1;
    return true;
  }
  error = lastError;
  return false;
}

// An ACON file: the "anih" header (frame and step counts, default rate in 1/60 s, flags),
// the optional "rate" (1/60 s per step) and "seq " (frame per step) chunks, and the "fram" list
// of "icon" chunks, each a whole cursor file.
bool DecodeAni(const std::string& b, stDecodedCursorFile& out, std::string& error) {
  constexpr uint32_t kMaxFrames = 1024;
  // The stored size leaves out the first 8 bytes, so 100 means the data ends at 108; a shorter
  // file ends the walk sooner. The caller has made sure of 12 bytes.
  const size_t end = std::min<size_t>(b.size(), size_t(U32(b, 4)) + 8);
  uint32_t stepCount = 0, defaultRate = 0, flags = 0;
  bool haveHeader = false;
  std::vector<uint32_t> rates, sequence;
  auto readList = [&](size_t at, uint32_t size, std::vector<uint32_t>& list) {
    // Takes whole 4-byte values only: a chunk of 10 bytes gives two.
    for (uint32_t i = 0; i + 4 <= size && i / 4 < kMaxFrames; i += 4) list.push_back(U32(b, at + i));
  };
  size_t at = 12;
  while (Has(b, at, 8) && at + 8 <= end) {
    const std::string id = b.substr(at, 4);
    const uint32_t size = U32(b, at + 4);
    const size_t body = at + 8;
    // A chunk running past the end stops the walk, and what was read before it still counts.
    if (size > end - body) break;
    if (id == "anih" && size >= 36) {
      haveHeader = true;
      stepCount = U32(b, body + 8);
      defaultRate = U32(b, body + 28);
      flags = U32(b, body + 32);
    } else if (id == "rate") {
      readList(body, size, rates);
    } else if (id == "seq ") {
      readList(body, size, sequence);
    } else if (id == "LIST" && size >= 4 && b.compare(body, 4, "fram") == 0) {
      size_t sub = body + 4;
      while (Has(b, sub, 8) && sub + 8 <= body + size && out.frames.size() < kMaxFrames) {
        const uint32_t subSize = U32(b, sub + 4);
        if (subSize > body + size - (sub + 8)) break;
        if (b.compare(sub, 4, "icon") == 0) {
          stDecodedCursor frame;
          // One bad frame fails the whole file: leaving it out would shift the frame numbers that
          // the sequence refers to.
          if (!DecodeIcon(b, sub + 8, subSize, frame, error)) return false;
          out.frames.push_back(std::move(frame));
        }
        // Chunks start at even distances, so an odd size has a padding byte: size 5 moves on by 8
        // + 5 + 1 = 14.
        sub += 8 + subSize + (subSize & 1);
      }
    }
    at = body + size + (size & 1);
  }
  if (!haveHeader || !(flags & 1)) {
    error = "no header, or frames that are not cursor images";
    return false;
  }
  if (out.frames.empty()) {
    error = "no frame in the animated cursor";
    return false;
  }
  // Without a sequence the frames play in order; a step naming no frame is left out.
  if (stepCount == 0 || stepCount > kMaxFrames) stepCount = uint32_t(out.frames.size());
  for (uint32_t i = 0; i < stepCount; ++i) {
    // Where a sequence exists but is shorter than the step count, ~0u names no frame and the step
    // is dropped by the next line.
    const uint32_t frame = i < sequence.size() ? sequence[i] : (sequence.empty() ? i : ~0u);
    if (frame >= out.frames.size()) continue;
    // Rates belong to steps, not frames, so a frame shown twice can have two durations. A rate of
    // 6 lasts 0.1 s, and 0 counts as 1.
    const uint32_t jiffies = i < rates.size() ? rates[i] : defaultRate;
    out.steps.push_back(int(frame));
    out.stepSeconds.push_back(float(jiffies == 0 ? 1 : jiffies) / 60.0f);
  }
  // When no step named a valid frame, the first frame is shown alone, so a decoded animation has
  // at least one step.
  if (out.steps.empty()) {
    out.steps.push_back(0);
    out.stepSeconds.push_back(float(defaultRate == 0 ? 1 : defaultRate) / 60.0f);
  }
  return true;
}
}  // namespace

// A still cursor gives one frame and leaves the step lists empty.
bool DecodeCursorFile(const std::string& bytes, stDecodedCursorFile& out, std::string& error) {
  out = stDecodedCursorFile();
  if (bytes.size() >= 12 && bytes.compare(0, 4, "RIFF") == 0 && bytes.compare(8, 4, "ACON") == 0)
    return DecodeAni(bytes, out, error);
  stDecodedCursor still;
  if (!DecodeIcon(bytes, 0, bytes.size(), still, error)) return false;
  out.frames.push_back(std::move(still));
  return true;
}

bool DecodeCursorFile(const std::string& bytes, stDecodedCursor& out, std::string& error) {
  stDecodedCursorFile file;
  out = stDecodedCursor();
  if (!DecodeCursorFile(bytes, file, error)) return false;
  // An animation gives the frame of its first step, which need not be frame 0: the sequence 2, 0
  // gives frame 2. Successful decoding leaves at least one frame and only steps within range, so
  // the index below is valid.
  const size_t first = file.steps.empty() ? 0 : size_t(file.steps.front());
  out = std::move(file.frames[first]);
  return true;
}
