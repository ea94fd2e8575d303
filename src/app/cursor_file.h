#pragma once
// Readers of the two cursor file formats the hardware cursors come in: ".cur" (the icon
// format with a hotspot per image) and ".ani" (a RIFF "ACON" file whose frames are ".cur"
// images). The result is plain 32-bit pixels for the platform's colour cursor.
//
// A ".cur" holds one or more images, each a device-independent bitmap (1, 4, 8, 24 or 32 bits
// per pixel, followed by a 1-bit transparency mask) or an embedded PNG; the first bitmap
// image is used. An ".ani" holds several such files as frames and the order and time in which
// they show; the platform's cursor shows one image at a time, so the program steps them.
#include <cstdint>
#include <string>
#include <vector>

struct stDecodedCursor {
  int width = 0;
  int height = 0;
  int hotspotX = 0;
  int hotspotY = 0;
  // ARGB pixels, rows top first, width * height of them.
  std::vector<uint32_t> pixels;
};

// A whole cursor file: its frames and, for an animated one, the steps it plays.
struct stDecodedCursorFile {
  std::vector<stDecodedCursor> frames;
  // Frame index of each step, in play order; empty for a still cursor.
  std::vector<int> steps;
  // How long each step shows, in seconds.
  std::vector<float> stepSeconds;
};

// Decodes a ".cur" or ".ani" file held in bytes (the format is told by its content). False
// with a reason in error when the data is not a cursor this reader understands.
bool DecodeCursorFile(const std::string& bytes, stDecodedCursorFile& out, std::string& error);
// The first frame only.
bool DecodeCursorFile(const std::string& bytes, stDecodedCursor& out, std::string& error);
