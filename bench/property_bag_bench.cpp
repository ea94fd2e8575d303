// The save image of a bag of 10,000 int keys and one 1 MiB blob: building it, parsing it and
// walking the parsed bag by index, beside a plain memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/property_bag.h"

namespace {

constexpr int kKeys = 10000;
constexpr int kBlob = 1 << 20;

// The names are formatted once, on the first call, and the same vector is returned afterwards, so
// later fills don't pay for snprintf. Zero padding makes every name 32 characters long: i = 42
// gives "location.object_00042.position_x".
const std::vector<std::string>& Keys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> k;
    char name[64];
    for (int i = 0; i < kKeys; ++i) {
      std::snprintf(name, sizeof name, "location.object_%05d.position_x", i);
      k.emplace_back(name);
    }
    return k;
  }();
  return keys;
}

// Each int goes in as a 4-byte blob read from the loop counter's own address, so i has to stay an
// int32_t. The values alone come to 40,000 + 1,048,576 = 1,088,576 bytes, before any names.
void Fill(cPropertyBag& bag) {
  static const std::vector<uint8_t> blob(kBlob, 0x5A);
  const auto& keys = Keys();
  for (int32_t i = 0; i < kKeys; ++i) bag.SetBlob(4, keys[size_t(i)], &i);
  bag.SetBlob(kBlob, "blob", blob.data());
}

// The bytes are copied into a vector the caller owns before the local bag is destroyed.
std::vector<uint8_t> Image() {
  cPropertyBag bag;
  Fill(bag);
  const uint8_t* image = nullptr;
  int32_t length = 0;
  bag.Serialize(&image, &length);
  return std::vector<uint8_t>(image, image + length);
}

// The bag is made, filled and destroyed inside the loop, so the time covers all of that as well as
// Serialize.
void BM_BuildAndSerialize(benchmark::State& state) {
  int64_t bytes = 0;
  for (auto _ : state) {
    cPropertyBag bag;
    Fill(bag);
    const uint8_t* image = nullptr;
    int32_t length = 0;
    bag.Serialize(&image, &length);
    benchmark::DoNotOptimize(image);
    bytes += length;
  }
  state.SetBytesProcessed(bytes);
}

// A new bag for each pass keeps one parse's entries out of the next; its destruction is timed too.
void BM_Parse(benchmark::State& state) {
  const std::vector<uint8_t> image = Image();
  for (auto _ : state) {
    cPropertyBag bag;
    benchmark::DoNotOptimize(bag.Parse(image.data(), int32_t(image.size())));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.size()));
}

// The way the flag and variable sections are read back: every key by index, then its value.
void BM_WalkByIndex(benchmark::State& state) {
  const std::vector<uint8_t> image = Image();
  cPropertyBag bag;
  bag.Parse(image.data(), int32_t(image.size()));
  for (auto _ : state) {
    int64_t sum = 0;
    for (int i = 0; i < bag.GetCount(); ++i) {
      // Reset for each key, so an entry that GetInt leaves unwritten adds 0, not the previous
      // key's value.
      int32_t v = 0;
      bag.GetInt(bag.GetKey(unsigned(i)), v);
      sum += v;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * bag.GetCount());
}

void BM_MemcpySameBytes(benchmark::State& state) {
  const std::vector<uint8_t> image = Image();
  std::vector<uint8_t> copy(image.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), image.data(), image.size());
    benchmark::DoNotOptimize(copy.data());
    // Makes the compiler treat the copied bytes as read, so it can't drop the memcpy.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.size()));
}

}  // namespace

BENCHMARK(BM_BuildAndSerialize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkByIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpySameBytes)->Unit(benchmark::kMillisecond);
