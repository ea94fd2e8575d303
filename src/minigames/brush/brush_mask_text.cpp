/*
 * Packs a byte mask into printable text by runs of equal values and unpacks it again. Each run is
 * a number holding the value and a flag, followed by a length if it spans several pixels. Decoding
 * succeeds only when the runs fill the expected pixel count exactly.
 */
#include "minigames/brush/brush_mask_text.h"

namespace {

constexpr char kFirst = '0';
constexpr unsigned kMore = 32;
constexpr unsigned kBits = 5;

void PutNumber(std::string& out, uint32_t n) {
  do {
    const uint32_t low = n & (kMore - 1);
    n >>= kBits;
    out += char(kFirst + char(low | (n ? kMore : 0)));
  } while (n);
}

// The next number of text from pos; false at the end, on a character outside the alphabet
// or for a number above 2^31.
bool GetNumber(const std::string& text, size_t& pos, uint32_t& n) {
  n = 0;
  for (unsigned shift = 0; pos < text.size() && shift < 32; shift += kBits) {
    const int c = int(static_cast<unsigned char>(text[pos++])) - kFirst;
    if (c < 0 || c >= 64) return false;
    const uint64_t value = uint64_t(n) | uint64_t(unsigned(c) & (kMore - 1)) << shift;
    if (value > 0x7FFFFFFFu) return false;
    n = uint32_t(value);
    if (!(unsigned(c) & kMore)) return true;
  }
  return false;
}

}  // namespace

std::string EncodeBrushMask(const std::vector<uint8_t>& mask) {
  std::string out;
  for (size_t i = 0; i < mask.size();) {
    size_t j = i + 1;
    while (j < mask.size() && mask[j] == mask[i]) ++j;
    const size_t run = j - i;
    // Ten pixels of 255 give 255 * 2 + 1 = 511 and then 10 - 2 = 8, written as "o?8".
    PutNumber(out, uint32_t(mask[i]) * 2 + (run > 1 ? 1 : 0));
    if (run > 1) PutNumber(out, uint32_t(run - 2));
    i = j;
  }
  return out;
}

std::optional<std::vector<uint8_t>> DecodeBrushMask(const std::string& text, size_t pixels) {
  std::vector<uint8_t> mask;
  mask.reserve(pixels);
  size_t pos = 0;
  while (pos < text.size()) {
    uint32_t head = 0, run = 1;
    if (!GetNumber(text, pos, head) || head / 2 > 255) return std::nullopt;
    if (head & 1) {
      if (!GetNumber(text, pos, run)) return std::nullopt;
      run += 2;
    }
    // Comparing with the room left refuses an oversized run before insert allocates memory for it,
    // and keeps the subtraction from wrapping.
    if (run > pixels - mask.size()) return std::nullopt;
    mask.insert(mask.end(), run, uint8_t(head / 2));
  }
  if (mask.size() != pixels) return std::nullopt;
  return mask;
}
