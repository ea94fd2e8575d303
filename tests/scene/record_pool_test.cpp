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

// Six chunks' worth of records of one size: a chunk with a record left stays, and its freed
// blocks are taken again before the pool grows; once every record is freed, every chunk goes
// back to the system but the one later records are cut from.
TEST(RecordPool, ChunksGoBackOnceAllTheirRecordsAreFreed) {
  constexpr std::size_t kSize = 3000;  // 21 blocks to a chunk
  constexpr std::size_t kChunk = 64 * 1024;
  constexpr int kRecords = 21 * 6;
  const std::size_t before = SceneRecordPoolBytes();
  std::vector<void*> records;
  for (int i = 0; i < kRecords; ++i) records.push_back(AllocateSceneRecord(kSize));
  const std::size_t full = SceneRecordPoolBytes();
  if (full == before) {
    for (void* p : records) FreeSceneRecord(p, kSize);
    GTEST_SKIP() << "this build's records come from ::operator new";
  }
  ASSERT_GE(full - before, kRecords * kSize);
  // One record kept in each chunk, the rest freed: nothing goes back.
  std::vector<void*> kept, freed;
  std::vector<std::uintptr_t> chunks;
  for (void* p : records) {
    const std::uintptr_t chunk = reinterpret_cast<std::uintptr_t>(p) / kChunk;
    if (std::find(chunks.begin(), chunks.end(), chunk) == chunks.end()) {
      chunks.push_back(chunk);
      kept.push_back(p);
    } else {
      freed.push_back(p);
    }
  }
  for (void* p : freed) FreeSceneRecord(p, kSize);
  EXPECT_EQ(SceneRecordPoolBytes(), full) << "a chunk with a record left went back";
  // As many again: the freed blocks, no new chunk.
  for (void*& p : freed) p = AllocateSceneRecord(kSize);
  EXPECT_EQ(SceneRecordPoolBytes(), full) << "the pool grew while it had freed blocks";
  for (void* p : freed) FreeSceneRecord(p, kSize);
  for (void* p : kept) FreeSceneRecord(p, kSize);
  EXPECT_LE(SceneRecordPoolBytes(), before + kChunk) << "chunks with no record left stayed";
  // The pool still serves records of the size.
  void* again = AllocateSceneRecord(kSize);
  std::memset(again, 7, kSize);
  FreeSceneRecord(again, kSize);
}

}  // namespace
