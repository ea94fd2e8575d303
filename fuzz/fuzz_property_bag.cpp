// The saved-state image of a property bag: parse, read every key each way, write it again.
#include "app/property_bag.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0x7FFFFFFF) return 0;
  cPropertyBag bag;
  bag.Parse(data, int32_t(size));
  for (int i = 0; i < bag.GetCount(); ++i) {
    const std::string key = bag.GetKey(unsigned(i));
    int32_t n = 0;
    float f = 0;
    bool b = false;
    std::string s;
    const uint8_t* raw = nullptr;
    bag.GetInt(key, n);
    bag.GetFloat(key, f);
    bag.GetBool(key, b);
    bag.GetString(key, s);
    bag.GetRaw(key, raw, n);
  }
  const uint8_t* image = nullptr;
  int32_t length = 0;
  if (bag.Serialize(&image, &length)) {
    cPropertyBag again;
    again.Parse(image, length);
  }
  FuzzEndInput();
  return 0;
}
