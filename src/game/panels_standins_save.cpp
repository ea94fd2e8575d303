// What the panel stand-ins keep across a save: the tutorial's queue. It writes counted,
// indexed keys into the bag its caller made for it.
#include <string>

#include "app/property_bag.h"
#include "game/panels_standins.h"
#include "scene/graphics.h"
#include "scene/object.h"

namespace {

std::string Key(const char* base, int index, const char* field = "") {
  return std::string(base) + "_" + std::to_string(index) + field;
}

// A count read from a save; a negative one reads as 0.
int ReadCount(const cPropertyBag& bag, const std::string& key) {
  int32_t count = 0;
  bag.GetInt(key, count);
  return count < 0 ? 0 : count;
}

}  // namespace

// ---- tutorial ----

void cTutorial::SaveState(cPropertyBag& bag) {
  bag.SetInt("count", int32_t(queue.size()));
  for (size_t i = 0; i < queue.size(); ++i) {
    const int n = int(i);
    const cTutorialMessageInfo& m = queue[i];
    bag.SetString(Key("msg", n, ".text"), m.text);
    bag.SetString(Key("msg", n, ".action"), m.actionText);
    bag.SetString(Key("msg", n, ".target"), m.target);
    bag.SetBool(Key("msg", n, ".highlighted"), m.highlighted);
    bag.SetBool(Key("msg", n, ".click_anywhere"), m.clickAnywhere);
    bag.SetFloat(Key("msg", n, ".x"), m.position.x);
    bag.SetFloat(Key("msg", n, ".y"), m.position.y);
  }
}

void cTutorial::LoadState(const cPropertyBag& bag) {
  queue.clear();
  const int count = ReadCount(bag, "count");
  for (int i = 0; i < count; ++i) {
    cTutorialMessageInfo m;
    if (!bag.GetString(Key("msg", i, ".text"), m.text)) continue;
    bag.GetString(Key("msg", i, ".action"), m.actionText);
    bag.GetString(Key("msg", i, ".target"), m.target);
    bag.GetBool(Key("msg", i, ".highlighted"), m.highlighted);
    bag.GetBool(Key("msg", i, ".click_anywhere"), m.clickAnywhere);
    bag.GetFloat(Key("msg", i, ".x"), m.position.x);
    bag.GetFloat(Key("msg", i, ".y"), m.position.y);
    queue.push_back(m);
  }
}

