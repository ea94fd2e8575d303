/*
 * Expands a 32-bit seed into two 64-bit words of state and derives the integer, float and range
 * results from Rand32. Rand15 steps a separate global word, so seeding one generator leaves the
 * other alone.
 */
#include "platform/framework/random.h"

namespace RO50 {
namespace {
uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
uint32_t gRand15State = 1;
}  // namespace

void TRandom::Seed(uint32_t seed) {
  uint64_t x = seed;
  m_s0 = SplitMix(x);
  m_s1 = SplitMix(x);
}

uint32_t TRandom::Rand32() {
  uint64_t s1 = m_s0;
  const uint64_t s0 = m_s1;
  m_s0 = s0;
  s1 ^= s1 << 23;
  m_s1 = s1 ^ s0 ^ (s1 >> 17) ^ (s0 >> 26);
  return uint32_t((m_s1 + s0) >> 32);
}

// The 24 bits kept fit a float exactly, so the largest result is 16777215/16777216 and never
// rounds up to 1.
float TRandom::RandFloat() { return float(Rand32() >> 8) * (1.0f / 16777216.0f); }

int TRandom::RandRange(int a, int b) {
  if (a > b) {
    int t = a;
    a = b;
    b = t;
  }
  // The range INT_MIN..INT_MAX has 2^32 values; a 32-bit span would wrap to 0 and the modulo would
  // divide by zero.
  const uint64_t span = uint64_t(int64_t(b) - int64_t(a)) + 1;
  return int(int64_t(a) + int64_t(Rand32() % span));
}

int Rand15() {
  gRand15State = gRand15State * 1103515245u + 12345u;
  return int((gRand15State >> 16) & 0x7FFF);
}

void SRand15(uint32_t seed) { gRand15State = seed; }

}  // namespace RO50
