/*
 * Turns a form picture and comma-separated text into vectors of integers. ReadMatch3Form walks the
 * pixels and has Match3FormClass judge each; the two list parsers work apart from it, and no state
 * is kept between calls.
 */
#include "minigames/match3_swap/match3_swap_level.h"

#include <cstdlib>

#include "platform/framework/math.h"
#include "xml/xml_helpers.h"

int Match3FormClass(uint32_t argb) {
  const RO50::TColor32 pixel(argb);
  const int red = pixel.Red();
  const int blue = pixel.Blue();
  // Blue matters just when red is exactly 0: red 1 with blue 255 is cracked ice, not dirt.
  if (red > 240) return kMatch3Plain;
  if (red > 80) return kMatch3Ice;
  if (red > 0) return kMatch3CrackedIce;
  if (blue >= 200) return kMatch3Dirt;
  if (blue >= 100) return kMatch3DoubleDirt;
  return kMatch3Hole;
}

void ReadMatch3Form(const uint32_t* pixels, int width, int height, int pitch,
                    std::vector<int32_t>& classes) {
  // Bad input leaves classes as it was.
  if (!pixels || width <= 0 || height <= 0 || pitch < width) return;
  classes.reserve(classes.size() + size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      classes.push_back(Match3FormClass(pixels[size_t(y) * size_t(pitch) + size_t(x)]));
}

std::vector<int32_t> ParseMatch3IndexList(const std::string& text, size_t limit) {
  std::vector<std::string> pieces;
  SplitString(text, pieces, ",", false);
  std::vector<int32_t> out;
  for (const std::string& piece : pieces) {
    const int value = std::atoi(piece.c_str());
    // Order and duplicates stay: with limit 5, "2,7,-1,2" gives 2, 2.
    if (size_t(unsigned(value)) < limit) out.push_back(value);
  }
  return out;
}

std::vector<int32_t> ParseMatch3GoalCounts(const std::string& text, size_t count) {
  std::vector<std::string> pieces;
  SplitString(text, pieces, ",", false);
  std::vector<int32_t> out;
  for (const std::string& piece : pieces) {
    if (out.size() >= count) break;
    out.push_back(std::atoi(piece.c_str()));
  }
  return out;
}
