/*
 * Rebuilds a long saved text by checking the part count first, then joining the numbered parts in
 * order; one missing part rejects the whole text.
 */
#include "minigames/base/saved_parts.h"

#include "app/property_bag.h"
#include "platform/framework/debug.h"

int32_t LoadSavedCount(const cPropertyBag& bag, const char* owner, const std::string& countKey,
                       int32_t maxCount, const char* afresh) {
  int32_t count = 0;
  // An absent key returns quietly, without a debug line.
  if (!bag.GetInt(countKey, count)) return 0;
  // With maxCount 8, a count of 8 passes while 0 and 9 are refused.
  if (count < 1 || count > maxCount) {
    pfWriteDbg("%s: %s %d not in 1..%d, %s\n", owner, countKey.c_str(), int(count),
               int(maxCount), afresh);
    return 0;
  }
  return count;
}

std::string LoadTextParts(const cPropertyBag& bag, const char* owner, const std::string& countKey,
                          const std::string& prefix, int32_t maxParts, const char* afresh) {
  const int32_t parts = LoadSavedCount(bag, owner, countKey, maxParts, afresh);
  // Zero means nothing saved or a refused count, which LoadSavedCount has already logged.
  if (parts == 0) return std::string();
  std::string text;
  for (int32_t i = 0; i < parts; ++i) {
    // Numbering starts at 0: three parts under "p" are p0, p1 and p2.
    const std::string key = prefix + std::to_string(i);
    std::string part;
    if (!bag.GetString(key, part)) {
      pfWriteDbg("%s: %s missing, %s\n", owner, key.c_str(), afresh);
      return std::string();
    }
    text += part;
  }
  return text;
}
