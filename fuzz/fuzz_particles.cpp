// Particle files: read by the particle library into emitters (with their pictures).
#include "fuzz_support.h"
#include "platform/particles/library.h"
#include "platform/particles/particle_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ptl::Library lib;
  lib.SetSeed(1);
  std::unique_ptr<ptl::File> file = lib.LoadFile(FuzzWriteFile("fx.xml", data, size));
  FuzzEndInput();
  return 0;
}
