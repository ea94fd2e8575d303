#pragma once
// What a library shares with its files and emitter instances: the device and its largest
// quad count per draw, and the generator that seeds new instances. Shared, so that files and
// instances stay safe when the library goes first: shutting the library down clears the
// device, after which nothing draws.
#include "platform/framework/random.h"

namespace ptl {

class IDevice;

struct Context {
  IDevice* device = nullptr;
  int maxQuads = 0;
  RO50::TRandom seeds;
};

}  // namespace ptl
