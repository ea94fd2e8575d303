#pragma once
// The brush mask as text a saved section can hold: one byte per pixel, row by row, written as
// runs of equal bytes. A run is a number (the byte times two, plus one when the run is longer
// than one pixel) and, for a longer run, its length less two; each number goes out five bits
// to a character, lowest first, the sixth bit telling that more follow, the character being
// '0' plus those six bits. A wiped or painted picture is mostly long runs of 0 and 255 with
// soft edges between them, so a third of a 320 x 220 picture takes some ten thousand
// characters.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The text of mask.
std::string EncodeBrushMask(const std::vector<uint8_t>& mask);
// The mask of text when it holds exactly pixels bytes; nullopt for any other text (a
// character outside the alphabet, a number cut short or too large, too few or too many bytes).
std::optional<std::vector<uint8_t>> DecodeBrushMask(const std::string& text, size_t pixels);
