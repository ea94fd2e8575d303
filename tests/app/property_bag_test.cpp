#include "app/property_bag.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/framework/debug.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes BagImage(cPropertyBag& bag) {
  const uint8_t* image = nullptr;
  int32_t length = -1;
  EXPECT_TRUE(bag.Serialize(&image, &length));
  return image ? Bytes(image, image + length) : Bytes();
}

void SetInt(cPropertyBag& bag, const std::string& key, int32_t v) { bag.SetBlob(4, key, &v); }

// Appends one entry of an image table: key, zero, reserved, size, offset.
void PutEntry(Bytes& b, const std::string& key, uint32_t size, uint32_t offset) {
  b.insert(b.end(), key.begin(), key.end());
  b.push_back(0);
  for (uint32_t v : {0u, size, offset})
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

Bytes Tally(uint32_t n) { return {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)}; }

}  // namespace

TEST(PropertyBag, EmptyBagIsFourZeroBytesAndParsesBack) {
  cPropertyBag bag;
  EXPECT_EQ(BagImage(bag), Bytes({0, 0, 0, 0}));
  const Bytes image = BagImage(bag);
  cPropertyBag back;
  EXPECT_TRUE(back.Parse(image.data(), int32_t(image.size())));
  EXPECT_EQ(back.GetCount(), 0);
}

TEST(PropertyBag, TwoKeyImageByteForByte) {
  cPropertyBag bag;
  SetInt(bag, "b", 7);
  bag.SetBool("a", true);
  const Bytes want = {
      2,    0, 0, 0,                                          // count
      'a',  0, 0, 0, 0, 0, 1, 0, 0, 0, 32, 0, 0, 0,           // a: reserved 0, size 1, offset 32
      'b',  0, 0, 0, 0, 0, 4, 0, 0, 0, 33, 0, 0, 0,           // b: reserved 0, size 4, offset 33
      0x01, 0x07, 0, 0, 0,                                    // values in key order
  };
  ASSERT_EQ(want.size(), 37u);
  EXPECT_EQ(BagImage(bag), want);
  // The reserved word is 0, so a second save of the same bag is identical.
  EXPECT_EQ(BagImage(bag), want);

  cPropertyBag back;
  ASSERT_TRUE(back.Parse(want.data(), int32_t(want.size())));
  int32_t b = 0;
  bool a = false;
  EXPECT_TRUE(back.GetInt("b", b));
  EXPECT_TRUE(back.GetBool("a", a));
  EXPECT_EQ(b, 7);
  EXPECT_TRUE(a);
}

TEST(PropertyBag, FirstWriteWinsAndEmptyWritesStoreNothing) {
  cPropertyBag bag;
  SetInt(bag, "x", 1);
  SetInt(bag, "x", 2);
  bag.SetBool("x", false);
  bag.SetString("x", "text");
  int32_t x = 0;
  EXPECT_TRUE(bag.GetInt("x", x));
  EXPECT_EQ(x, 1);

  const int32_t v = 5;
  bag.SetBlob(0, "zero", &v);
  bag.SetBlob(-4, "negative", &v);
  bag.SetBlob(4, "null", nullptr);
  EXPECT_EQ(bag.GetCount(), 1);

  // A key ends at its first zero byte, as it does in the image.
  SetInt(bag, std::string("y\0tail", 6), 9);
  int32_t y = 0;
  EXPECT_TRUE(bag.GetInt("y", y));
  EXPECT_EQ(y, 9);
}

// Short values live in the entry and longer ones in a block of their own: each size on either
// side of that line keeps its bytes through the bag, its image and a parse.
TEST(PropertyBag, ValuesOnEitherSideOfTheInlineSizeKeepTheirBytes) {
  const int32_t kSizes[] = {1, 4, 7, 8, 9, 16, 600};
  cPropertyBag bag;
  auto bytesOf = [](int32_t size) {
    Bytes b(static_cast<size_t>(size));
    for (int32_t i = 0; i < size; ++i) b[size_t(i)] = uint8_t(size * 31 + i);
    return b;
  };
  for (const int32_t size : kSizes) {
    const Bytes want = bytesOf(size);
    bag.SetBlob(size, "v" + std::to_string(size), want.data());
  }
  const Bytes image = BagImage(bag);
  cPropertyBag back;
  ASSERT_TRUE(back.Parse(image.data(), int32_t(image.size())));
  for (const cPropertyBag* b : {&bag, &back}) {
    for (const int32_t size : kSizes) {
      const uint8_t* data = nullptr;
      int32_t got = 0;
      ASSERT_TRUE(b->GetRaw("v" + std::to_string(size), data, got)) << size;
      EXPECT_EQ(Bytes(data, data + got), bytesOf(size)) << "size " << size;
    }
  }
}

TEST(PropertyBag, StringBoundaryAt512Bytes) {
  cPropertyBag bag;
  const std::string fits(511, 'x');
  bag.SetString("fits", fits);
  bag.SetString("long", std::string(512, 'y'));
  std::string got = "default";
  EXPECT_TRUE(bag.GetString("fits", got));
  EXPECT_EQ(got, fits);
  got = "default";
  EXPECT_FALSE(bag.GetString("long", got));
  EXPECT_EQ(got, "default");
  // 511 text bytes and the zero: 4 + (4 + 13) + 512.
  EXPECT_EQ(BagImage(bag).size(), 4u + 17u + 512u);

  cPropertyBag cut;
  cut.SetString("s", std::string("ab\0cd", 5));
  EXPECT_EQ(BagImage(cut).size(), 4u + 14u + 3u);
  EXPECT_TRUE(cut.GetString("s", got));
  EXPECT_EQ(got, "ab");
}

TEST(PropertyBag, GettersKeepTheCallersValueWhenAbsent) {
  cPropertyBag bag;
  int32_t i = 11;
  float f = 2.5f;
  bool b = true;
  std::string s = "keep";
  EXPECT_FALSE(bag.GetInt("none", i));
  EXPECT_FALSE(bag.GetFloat("none", f));
  EXPECT_FALSE(bag.GetBool("none", b));
  EXPECT_FALSE(bag.GetString("none", s));
  EXPECT_EQ(i, 11);
  EXPECT_EQ(f, 2.5f);
  EXPECT_TRUE(b);
  EXPECT_EQ(s, "keep");

  const float half = -0.5f;
  bag.SetBlob(4, "f", &half);
  EXPECT_TRUE(bag.GetFloat("f", f));
  EXPECT_EQ(f, -0.5f);
}

// Images that only damage produces: values shorter than an int, texts without a zero.
TEST(PropertyBag, GettersNeverReadPastTheStoredBytes) {
  Bytes image = Tally(2);
  const uint32_t table = 4 + 14 + 14;
  PutEntry(image, "i", 1, table);
  PutEntry(image, "s", 3, table + 1);
  image.insert(image.end(), {0x05, 'a', 'b', 'c'});
  cPropertyBag bag;
  ASSERT_TRUE(bag.Parse(image.data(), int32_t(image.size())));

  int32_t i = -1;
  float f = 1.f;
  bool b = false;
  std::string s;
  EXPECT_FALSE(bag.GetInt("i", i));
  EXPECT_FALSE(bag.GetFloat("i", f));
  EXPECT_EQ(i, -1);
  // One byte, but not 0 or 1: damaged, so absent.
  EXPECT_FALSE(bag.GetBool("i", b));
  EXPECT_FALSE(b);
  EXPECT_TRUE(bag.GetString("s", s));
  EXPECT_EQ(s, "abc");
}

// A value whose size does not fit the type asked is absent: the reader keeps its default and
// one debug line names the section and the key. A 4-byte value where a bool belongs must not
// read as true, nor a 1-byte or 8-byte value as an int.
struct stTypedCase {
  const char* name;
  Bytes value;
  char type;      // 'b' bool, 'i' int, 'f' float
  bool accepted;  // read as the type
};
const stTypedCase kTyped[] = {
    {"bool of 1 byte 0", {0}, 'b', true},
    {"bool of 1 byte 1", {1}, 'b', true},
    {"bool of 1 byte 2", {2}, 'b', false},
    {"bool of 4 bytes", {1, 0, 0, 0}, 'b', false},
    {"bool of 2 bytes", {0, 0}, 'b', false},
    {"int of 4 bytes", {0xff, 0xff, 0xff, 0x7f}, 'i', true},
    {"int of 1 byte", {1}, 'i', false},
    {"int of 3 bytes", {1, 2, 3}, 'i', false},
    {"int of 5 bytes", {1, 0, 0, 0, 0}, 'i', false},
    {"int of 8 bytes", {1, 0, 0, 0, 0, 0, 0, 0}, 'i', false},
    {"float of 4 bytes", {0, 0, 0xc0, 0x3f}, 'f', true},
    {"float of 8 bytes", {0, 0, 0, 0, 0, 0, 0xf8, 0x3f}, 'f', false},
    {"float of 2 bytes", {0, 0}, 'f', false},
    {"float not a number", {0, 0, 0xc0, 0x7f}, 'f', false},
};

TEST(PropertyBag, TypedGettersTakeOnlyValuesOfTheirSize) {
  for (const stTypedCase& c : kTyped) {
    Bytes image = Tally(1);
    PutEntry(image, "the_key", uint32_t(c.value.size()), 4 + 7 + 13);
    image.insert(image.end(), c.value.begin(), c.value.end());
    cPropertyBag bag;
    bag.SetSection("shop_state");
    ASSERT_TRUE(bag.Parse(image.data(), int32_t(image.size()))) << c.name;
    RO50::pfTakeDbgCapture();
    bool got = false;
    // A value read is the stored one; a value refused leaves the reader's default.
    if (c.type == 'b') {
      bool v = true;
      got = bag.GetBool("the_key", v);
      EXPECT_EQ(v, got ? c.value[0] == 1 : true) << c.name;
    } else if (c.type == 'i') {
      int32_t v = 7;
      got = bag.GetInt("the_key", v);
      EXPECT_EQ(v, got ? 2147483647 : 7) << c.name;
    } else {
      float v = 0.25f;
      got = bag.GetFloat("the_key", v);
      EXPECT_EQ(v, got ? 1.5f : 0.25f) << c.name;
    }
    EXPECT_EQ(got, c.accepted) << c.name;
    const std::string dbg = RO50::pfTakeDbgCapture();
    if (c.accepted) {
      EXPECT_EQ(dbg, "") << c.name;
    } else {
      EXPECT_NE(dbg.find("'shop_state'"), std::string::npos) << c.name << ": " << dbg;
      EXPECT_NE(dbg.find("'the_key'"), std::string::npos) << c.name << ": " << dbg;
      EXPECT_EQ(std::count(dbg.begin(), dbg.end(), '\n'), 1) << c.name << ": " << dbg;
    }
    // Strings take the bytes as stored, whatever their size.
    std::string text;
    EXPECT_TRUE(bag.GetString("the_key", text)) << c.name;
  }
}

struct stParseCase {
  const char* name;
  Bytes image;
  bool result;
  std::vector<std::string> keys;  // what the bag holds afterwards
};

TEST(PropertyBag, ParseTable) {
  // Two entries: "a" (1 byte at 32) and "b" (4 bytes at 33); lengths below cut it short.
  Bytes two = Tally(2);
  PutEntry(two, "a", 1, 32);
  PutEntry(two, "b", 4, 33);
  two.insert(two.end(), {1, 7, 0, 0, 0});

  Bytes valuePastEnd(two.begin(), two.end() - 1);  // b's last byte missing
  // The same table with both values at the front, so that cutting the table keeps a's value.
  Bytes front = Tally(2);
  PutEntry(front, "a", 1, 0);
  PutEntry(front, "b", 4, 0);
  Bytes tailPastEnd(front.begin(), front.begin() + 4 + 14 + 5);  // b's three ints cut
  Bytes keyWithoutZero(front.begin(), front.begin() + 4 + 14 + 1);
  Bytes missingEntry = Tally(3);
  PutEntry(missingEntry, "a", 1, 0);

  Bytes duplicate = Tally(2);
  PutEntry(duplicate, "k", 1, 32);
  PutEntry(duplicate, "k", 1, 33);
  duplicate.insert(duplicate.end(), {'1', '2'});

  // Values may lie anywhere, even inside the table; a size of 0 is read and skipped.
  Bytes anywhere = Tally(2);
  PutEntry(anywhere, "t", 2, 0);
  PutEntry(anywhere, "z", 0, 0);

  Bytes hugeOffset = Tally(1);
  PutEntry(hugeOffset, "a", 2, 0xFFFFFFFFu);
  Bytes hugeSize = Tally(1);
  PutEntry(hugeSize, "a", 0xFFFFFFFFu, 4);

  const stParseCase cases[] = {
      {"one byte", {1}, true, {}},
      {"two bytes", {1, 0}, true, {}},
      {"three bytes", {2, 0, 0}, true, {}},
      {"count zero", {0, 0, 0, 0, 9, 9}, true, {}},
      {"whole", two, true, {"a", "b"}},
      {"second value past the end", valuePastEnd, false, {"a"}},
      {"second entry's ints past the end", tailPastEnd, false, {"a"}},
      {"second key without zero", keyWithoutZero, false, {"a"}},
      {"count larger than the table", missingEntry, false, {"a"}},
      {"duplicate key", duplicate, true, {"k"}},
      {"value anywhere, size zero skipped", anywhere, true, {"t"}},
      {"offset overflows", hugeOffset, false, {}},
      {"size overflows", hugeSize, false, {}},
  };
  for (const auto& c : cases) {
    cPropertyBag bag;
    EXPECT_EQ(bag.Parse(c.image.data(), int32_t(c.image.size())), c.result) << c.name;
    std::vector<std::string> keys;
    for (int i = 0; i < bag.GetCount(); ++i) keys.push_back(bag.GetKey(unsigned(i)));
    EXPECT_EQ(keys, c.keys) << c.name;
  }

  cPropertyBag dup;
  ASSERT_TRUE(dup.Parse(duplicate.data(), int32_t(duplicate.size())));
  std::string k;
  dup.GetString("k", k);
  EXPECT_EQ(k, "1");

  cPropertyBag empty;
  EXPECT_FALSE(empty.Parse(two.data(), 0));
  EXPECT_EQ(empty.GetCount(), 0);
}

TEST(PropertyBag, ParseNeedsAFreshBag) {
  const Bytes image = {0, 0, 0, 0};
  cPropertyBag serialised;
  BagImage(serialised);
  EXPECT_FALSE(serialised.Parse(image.data(), 4));

  cPropertyBag filled;
  filled.SetBool("a", true);
  Bytes other = Tally(1);
  PutEntry(other, "b", 1, 4);
  EXPECT_FALSE(filled.Parse(other.data(), int32_t(other.size())));
  EXPECT_EQ(filled.GetCount(), 1);
  EXPECT_EQ(filled.GetKey(0), "a");
}

TEST(PropertyBag, GetKeyWalksInByteOrder) {
  cPropertyBag bag;
  for (const char* k : {"b", "ab", "a", "\xC3\xA9", "Z", "z"}) bag.SetBool(k, true);
  const std::vector<std::string> want = {"Z", "a", "ab", "b", "z", "\xC3\xA9"};
  ASSERT_EQ(bag.GetCount(), 6);
  for (unsigned i = 0; i < want.size(); ++i) EXPECT_EQ(bag.GetKey(i), want[i]) << i;
  EXPECT_EQ(bag.GetKey(6), "");
  EXPECT_EQ(bag.GetKey(1000), "");
  // A key added after a walk takes its place in the order.
  bag.SetBool("aa", true);
  EXPECT_EQ(bag.GetKey(2), "aa");
  EXPECT_EQ(bag.GetKey(6), "\xC3\xA9");
}

TEST(PropertyBag, SerializeAgainAfterNewKeysMovesTheOffsets) {
  cPropertyBag bag;
  SetInt(bag, "m", 1);
  const Bytes first = BagImage(bag);
  SetInt(bag, "a", 2);
  const Bytes second = BagImage(bag);
  EXPECT_EQ(first.size(), 4u + 14u + 4u);
  EXPECT_EQ(second.size(), 4u + 28u + 8u);
  cPropertyBag back;
  ASSERT_TRUE(back.Parse(second.data(), int32_t(second.size())));
  int32_t a = 0, m = 0;
  EXPECT_TRUE(back.GetInt("a", a));
  EXPECT_TRUE(back.GetInt("m", m));
  EXPECT_EQ(a, 2);
  EXPECT_EQ(m, 1);
  // Only both out-parameters hand the image out.
  const uint8_t* image = nullptr;
  EXPECT_TRUE(bag.Serialize(&image, nullptr));
  EXPECT_EQ(image, nullptr);
}

// A bag filled by a writer makes its image straight from the values as stored, whether it was
// read in between or not. Both images are the same, byte for byte, whatever the
// order of the writes, the repeated keys (the first stays), the keys cut at a zero byte, the
// values longer than an entry holds, and the writes after a read or an image.
TEST(PropertyBag, AnImageIsTheSameWhetherTheBagWasReadWhileFilled) {
  struct stWrite {
    std::string key;
    std::string value;
  };
  const std::vector<std::vector<stWrite>> cases = {
      {},
      {{"b", "1"}, {"a", "22"}, {"c", "333"}},
      {{"x", "first"}, {"x", "second"}, {std::string("x\0tail", 6), "third"}},
      {{"key_long_enough_to_leave_the_string", "a value longer than eight bytes"},
       {"key", std::string(600, 'v')},
       {"k", std::string("\0\1\2", 3)},
       {"ke", "12345678"},
       {"kez", "123456789"}},
      {{"z", "1"}, {"y", "2"}, {"z", "3"}, {"", "empty key"}, {"y", "4"}, {"a", "5"}},
  };
  for (size_t c = 0; c < cases.size(); ++c) {
    for (size_t readAfter = 0; readAfter <= cases[c].size(); ++readAfter) {
      cPropertyBag straight, read;
      for (size_t w = 0; w < cases[c].size(); ++w) {
        const stWrite& write = cases[c][w];
        if (w == readAfter) {
          (void)read.GetCount();
          (void)BagImage(straight);  // an image in between changes nothing either
        }
        for (cPropertyBag* bag : {&straight, &read})
          bag->SetBlob(int32_t(write.value.size()), write.key, write.value.data());
      }
      const Bytes settled = BagImage(read);
      EXPECT_EQ(BagImage(straight), settled) << "case " << c << ", read after " << readAfter;
      // The values read back are the first written under each key.
      cPropertyBag back;
      ASSERT_TRUE(back.Parse(settled.data(), int32_t(settled.size())));
      for (cPropertyBag* bag : {&straight, &back}) {
        for (const stWrite& write : cases[c]) {
          const std::string key = write.key.substr(0, write.key.find('\0'));
          const auto first = std::find_if(cases[c].begin(), cases[c].end(), [&](const stWrite& w) {
            return w.key.substr(0, w.key.find('\0')) == key;
          });
          const uint8_t* data = nullptr;
          int32_t size = 0;
          ASSERT_TRUE(bag->GetRaw(key, data, size)) << "case " << c << ", key " << key;
          EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size_t(size)), first->value)
              << "case " << c << ", key " << key;
        }
      }
    }
  }
}

// Reading changes nothing in a bag, so threads may read one bag at once while none writes it:
// a bag being filled (its values still as stored) and a parsed one alike. Each reader sees
// every value and the key order; the image is the same after the reads as before.
TEST(PropertyBag, TwoThreadsReadOneBagAtOnce) {
  constexpr int kValues = 2000;
  for (const bool parsed : {false, true}) {
    for (int round = 0; round < 20; ++round) {
      cPropertyBag filled;
      for (int i = kValues; i-- > 0;) filled.SetInt("key" + std::to_string(i), i);
      cPropertyBag fromImage;
      const Bytes before = BagImage(filled);
      if (parsed) {
        ASSERT_TRUE(fromImage.Parse(before.data(), int32_t(before.size())));
      }
      const cPropertyBag& bag = parsed ? fromImage : filled;
      std::atomic<int> ready = 0;
      struct stSeen {
        int count = 0;
        std::string first, last;
        int wrong = 0;
      };
      const auto read = [&bag, &ready](stSeen& seen) {
        ++ready;
        while (ready.load() < 2) {
        }
        seen.first = bag.GetKey(0);
        seen.count = bag.GetCount();
        seen.last = bag.GetKey(unsigned(seen.count - 1));
        for (int i = 0; i < kValues; i += 7) {
          int32_t value = -1;
          if (!bag.GetInt("key" + std::to_string(i), value) || value != i) ++seen.wrong;
        }
      };
      stSeen a, b;
      std::thread other(read, std::ref(b));
      read(a);
      other.join();
      for (const stSeen* seen : {&a, &b}) {
        EXPECT_EQ(seen->count, kValues) << "parsed " << parsed << ", round " << round;
        EXPECT_EQ(seen->first, "key0") << "parsed " << parsed << ", round " << round;
        EXPECT_EQ(seen->last, "key999") << "parsed " << parsed << ", round " << round;
        EXPECT_EQ(seen->wrong, 0) << "parsed " << parsed << ", round " << round;
      }
      EXPECT_EQ(BagImage(parsed ? fromImage : filled), before) << "parsed " << parsed;
      if (HasFailure()) return;
    }
  }
}
