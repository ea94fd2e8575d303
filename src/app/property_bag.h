#pragma once
// cPropertyBag: the keyed byte store that every saving object writes its state into. A writer
// fills an empty bag; the bag turns itself into one flat image that the profiles keep in the
// preferences file; a fresh bag parses those bytes back and readers ask key by key, keeping
// their own default when a key is absent. The bag knows nothing of what its values mean.
//
// A bag is a value owned by its creator; it owns every value block and the last image it
// produced. The first value stored under a key stays: later writes are ignored. Reading a bag
// changes nothing in it: any number of threads may read one bag that none writes.
//
// Value encodings (what the readers expect, and all that the typed getters accept):
//   bool   1 byte, 0 or 1
//   int    4 bytes, signed little-endian (written with SetBlob of size 4)
//   float  4 bytes, IEEE-754 single little-endian (SetBlob of size 4)
//   string the bytes up to the first zero plus one zero byte, 512 bytes at most
//
// Image layout, little-endian: uint32 count; per entry in key order the key, a zero byte and
// three int32 (reserved, written 0; size; offset of the value from the image's first byte);
// then the values one after another in the same order.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A copy of one value's bytes. A game save stores thousands of bools, ints and floats, so a
// value of up to kInline bytes is kept in the entry itself; a longer one has a block of its own.
struct stPropertyBagEntry {
  static constexpr int32_t kInline = 8;
  std::unique_ptr<uint8_t[]> block;  // the bytes of a value longer than kInline
  uint8_t inlineBytes[kInline] = {};
  int32_t size = 0;                  // always > 0 for a stored entry
  const uint8_t* Data() const { return size <= kInline ? inlineBytes : block.get(); }
};

class cPropertyBag {
 public:
  // Longest text SetString keeps is kMaxString - 1 bytes (plus its zero).
  static constexpr int kMaxString = 512;

  cPropertyBag() = default;
  cPropertyBag(const cPropertyBag&) = delete;
  cPropertyBag& operator=(const cPropertyBag&) = delete;

  // Stores a copy of size bytes under key unless the key is present already, size is not
  // positive or data is null. A key ends at its first zero byte, as in the image. Keys are
  // taken by value: a key built for the call moves into the bag.
  void SetBlob(int32_t size, std::string key, const void* data);
  void SetBool(std::string key, bool value);
  // Four bytes each, as GetInt and GetFloat read them.
  void SetInt(std::string key, int32_t value);
  void SetFloat(std::string key, float value);
  // A text of 512 bytes or more is not stored at all (the key stays absent).
  void SetString(std::string key, const std::string& text);

  // The name of the saved section the bag was read from, used in the debug lines of the typed
  // getters so that an author can find a damaged value; "" for a bag of no section.
  void SetSection(const std::string& section) { m_section = section; }
  const std::string& GetSection() const { return m_section; }

  // Each getter leaves value untouched and returns false when the key is absent. A value whose
  // stored form does not fit the type asked (a bool not of 1 byte or not 0 or 1, an int or a
  // float not of 4 bytes, a float that is not a number) is damaged: it counts as absent and
  // gives one debug line naming the section and the key. A text without a zero byte reads as
  // all its stored bytes.
  bool GetInt(const std::string& key, int32_t& value) const;
  bool GetFloat(const std::string& key, float& value) const;
  bool GetBool(const std::string& key, bool& value) const;
  bool GetString(const std::string& key, std::string& value) const;

  // The stored bytes of key as they are (owned by the bag, valid until it changes); false when
  // the key is absent. For readers that know no type, such as save inspectors.
  bool GetRaw(const std::string& key, const uint8_t*& data, int32_t& size) const;

  // Why the count saved under key cannot be one the game gave (not a count, or outside
  // 0..most, a negative most read as 0), in words for the log; "" when it is absent or fits.
  std::string CountFault(const std::string& key, int32_t most) const;

  // Whether a typed getter met a damaged value since the bag was filled.
  bool HasDamagedValue() const { return m_damagedValue.load(std::memory_order_relaxed); }

  // The number of keys.
  int GetCount() const;
  // The key of the index-th entry in key order; "" when index >= GetCount(). A walk over
  // 0, 1, 2 ... of a parsed bag stays linear (its keys are indexed as they change); a bag being
  // filled sorts its values for each call.
  std::string GetKey(unsigned index) const;

  // Builds the image and keeps it (releasing an earlier one).
  // When both out-parameters are given they receive the image (owned by the bag) and its
  // length. False only when the image would not fit in 2 GiB.
  bool Serialize(const uint8_t** image = nullptr, int32_t* length = nullptr);
  // Fills an empty bag (no entries, never serialised) from an image. A damaged image stops at
  // the first entry that does not fit, keeping the entries read before it, and gives false.
  bool Parse(const void* image, int32_t length);

 private:
  // A value stored while the bag was being filled: its key and bytes lie in m_pendingKeys and
  // m_pendingBytes.
  struct stPending {
    uint32_t key = 0;
    uint32_t keyLength = 0;
    uint32_t bytes = 0;
    int32_t size = 0;
  };
  // The bytes of one stored value, wherever they lie.
  struct stValue {
    const uint8_t* data = nullptr;
    int32_t size = 0;
  };
  // One value of an image, in key order.
  struct stImageEntry {
    std::string_view key;
    const uint8_t* data = nullptr;
    int32_t size = 0;
  };
  // The image of the values, kept as the bag's.
  bool MakeImage(const std::vector<stImageEntry>& values, const uint8_t** image,
                 int32_t* length);
  // The map's way of storing: the first value under a key stays. indexKey: keep the key
  // index up to date (Parse builds it once at the end instead).
  void Insert(int32_t size, std::string key, const void* data, bool indexKey = true);
  // The values stored so far move into the entries: a write to a bag that holds entries.
  void Settle();
  void RebuildKeyIndex();
  // The pending values in key order, the first stored under each key alone.
  std::vector<uint32_t> PendingOrder() const;
  std::string_view PendingKey(const stPending& p) const {
    return std::string_view(m_pendingKeys.data() + p.key, p.keyLength);
  }
  // The value of key from the entries or, in a bag being filled, from the first value stored
  // under it; false when absent.
  bool Find(const std::string& key, stValue& value) const;
  // Find for a typed getter: false, with a debug line, when the value is not exactly size
  // bytes.
  bool FindSized(const std::string& key, int32_t size, const char* type, stValue& value) const;
  void ReportDamaged(const std::string& key, const char* what) const;

  std::string m_section;

  std::unique_ptr<uint8_t[]> m_image;
  int32_t m_imageLength = 0;
  std::map<std::string, stPropertyBagEntry> m_entries;
  // A bag being filled (no entries) keeps its values in the order stored, in three flat
  // buffers: a save writes thousands of values into bags no one reads before the image is made,
  // and a map node (and often a key block) for each cost the save most of its time in the
  // allocator, more so the larger the heap. Readers look the values up where they lie, and
  // Serialize writes them as they are. Only a bag that holds entries (a parsed one) keeps them
  // in the map.
  std::vector<stPending> m_pending;
  std::string m_pendingKeys;
  std::vector<uint8_t> m_pendingBytes;
  // The entries' keys in order, kept with the entries.
  std::vector<const std::string*> m_keyIndex;
  // Set by a const read: atomic, so that readers on two threads may each set it.
  mutable std::atomic<bool> m_damagedValue = false;
};
