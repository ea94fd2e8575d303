#include "scene/record_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Records of mixed sizes (within a size class, across classes, past the largest pooled one),
// a third of them freed each round and their blocks taken again: no two live records share a
// byte, each keeps what was written into it, and each is aligned for any type.
TEST(RecordPool, LiveRecordsNeverOverlapAndKeepTheirBytes) {
  struct stRecord {
    unsigned char* p;
    std::size_t size;
    unsigned char fill;
  };
  const std::size_t sizes[] = {1, 15, 16, 17, 640, 888, 1424, 4096, 4097, 20000};
  std::vector<stRecord> live;
  unsigned char fill = 1;
  for (int round = 0; round < 4; ++round) {
    for (int k = 0; k < 300; ++k) {
      const std::size_t size = sizes[size_t(k) % std::size(sizes)];
      auto* p = static_cast<unsigned char*>(AllocateSceneRecord(size));
      std::memset(p, fill, size);
      live.push_back({p, size, fill});
      fill = fill == 255 ? 1 : fill + 1;
    }
    std::vector<stRecord> kept;
    for (size_t i = 0; i < live.size(); ++i) {
      if (i % 3 == size_t(round) % 3)
        FreeSceneRecord(live[i].p, live[i].size);
      else
        kept.push_back(live[i]);
    }
    live.swap(kept);
  }
  std::sort(live.begin(), live.end(),
            [](const stRecord& a, const stRecord& b) { return a.p < b.p; });
  for (size_t i = 0; i < live.size(); ++i) {
    const stRecord& r = live[i];
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(r.p) % alignof(std::max_align_t), 0u);
    EXPECT_EQ(std::count(r.p, r.p + r.size, r.fill), std::ptrdiff_t(r.size))
        << "a record of " << r.size << " bytes was overwritten";
    if (i + 1 < live.size()) { EXPECT_LE(r.p + r.size, live[i + 1].p) << "records overlap"; }
  }
  for (const stRecord& r : live) FreeSceneRecord(r.p, r.size);
}

}  // namespace
