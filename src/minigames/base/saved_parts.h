#pragma once
// A puzzle's progress kept as one text too long for a saved string: numbered parts under
// `prefix`0, `prefix`1, ... and their count under a count key.
#include <cstdint>
#include <string>

class cPropertyBag;

// The count a puzzle saved under countKey; 0 when it saved none. A count out of 1..maxCount gives
// 0 too, with one debug line from `owner` naming the key and its value and ending in `afresh`.
int32_t LoadSavedCount(const cPropertyBag& bag, const char* owner, const std::string& countKey,
                       int32_t maxCount, const char* afresh);

// The text a puzzle saved in parts; "" when it saved none. A count out of 1..maxParts or a
// missing part gives "" too, with one debug line from `owner` naming the key and its value and
// ending in `afresh` (what the player sees instead: "the board starts afresh").
std::string LoadTextParts(const cPropertyBag& bag, const char* owner, const std::string& countKey,
                          const std::string& prefix, int32_t maxParts, const char* afresh);
