#pragma once
// Seedable pseudo-random generator of the framework (xorshift128+; the same seed always
// gives the same sequence). Rand15 is the 15-bit generator that stands where C's rand()
// was used, with its own state.
#include <cstdint>

namespace RO50 {

class TRandom {
 public:
  explicit TRandom(uint32_t seed = 1) { Seed(seed); }
  void Seed(uint32_t seed);
  uint32_t Rand32();
  uint32_t Rand() { return Rand32(); }
  float RandFloat();  // [0, 1)
  // a..b, both included; a > b swaps them.
  int RandRange(int a, int b);

 private:
  uint64_t m_s0 = 0, m_s1 = 0;
};

// 0..32767, like the C library's rand(), from a seedable state of our own.
int Rand15();
void SRand15(uint32_t seed);

}  // namespace RO50
