/*
 * Collects values under text keys, answers typed reads of them, and converts the collection to and
 * from one contiguous byte image. Values first gather in flat pending buffers and live in the map
 * after an image is parsed, or once the buffers' 32-bit offsets would run out; the two forms are
 * never filled at once. Lookups, counting and serialising therefore test the pending list first
 * and fall back to the map. Typed getters go through one lookup that hands out pointers into the
 * bag's own storage, so such a pointer lasts only until the next store.
 */
#include "app/property_bag.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/framework/debug.h"

namespace {

// Keys travel as zero-terminated texts in the image, so a key ends at its first zero byte.
std::string KeyText(const std::string& key) {
  const size_t zero = key.find('\0');
  return zero == std::string::npos ? key : key.substr(0, zero);
}

// Writing byte by byte fixes the order as little-endian on any host and needs no alignment, which
// matters because keys of any length shift the fields after them.
void PutU32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

uint32_t GetU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The key "ab" thus takes 2 + 13 = 15 bytes of the entry table.
constexpr int kEntryTail = 13;  // the key's zero byte and three int32

}  // namespace

void cPropertyBag::SetBlob(int32_t size, std::string key, const void* data) {
  if (size <= 0 || !data) return;
  if (const size_t zero = key.find('\0'); zero != std::string::npos) key.resize(zero);
  // Pending records hold 32-bit offsets, so a store that would push either buffer past that range
  // moves everything into the map. Once the map holds an entry, every later store goes there too.
  if (!m_entries.empty() ||
      m_pendingKeys.size() + key.size() > std::numeric_limits<uint32_t>::max() ||
      m_pendingBytes.size() + size_t(size) > std::numeric_limits<uint32_t>::max()) {
    Settle();
    Insert(size, std::move(key), data);
    return;
  }
  // The offsets are the buffer sizes before the appends below, so this record must be made first.
  // They are offsets rather than pointers because the buffers reallocate as they grow.
  m_pending.push_back({uint32_t(m_pendingKeys.size()), uint32_t(key.size()),
                       uint32_t(m_pendingBytes.size()), size});
  m_pendingKeys += key;
  const auto* bytes = static_cast<const uint8_t*>(data);
  m_pendingBytes.insert(m_pendingBytes.end(), bytes, bytes + size);
}

// Sorts indices and leaves the records where they are. The sort must be stable: for keys stored as
// b, a, b it gives 1, 0, 2, and dropping repeats then leaves 1, 0, where 0 is the earlier b.
std::vector<uint32_t> cPropertyBag::PendingOrder() const {
  std::vector<uint32_t> order(m_pending.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [this](uint32_t a, uint32_t b) {
    return PendingKey(m_pending[a]) < PendingKey(m_pending[b]);
  });
  // Of equal keys the first stored stays, as in the map.
  order.erase(std::unique(order.begin(), order.end(),
                          [this](uint32_t a, uint32_t b) {
                            return PendingKey(m_pending[a]) == PendingKey(m_pending[b]);
                          }),
              order.end());
  return order;
}

// Pending values exist only while the map is empty, so the sorted, unique keys can each be
// appended at the map's end.
void cPropertyBag::Settle() {
  if (m_pending.empty()) return;
  for (uint32_t i : PendingOrder()) {
    const stPending& p = m_pending[i];
    stPropertyBagEntry& entry =
        m_entries.emplace_hint(m_entries.end(), PendingKey(p), stPropertyBagEntry{})->second;
    entry.size = p.size;
    uint8_t* bytes = entry.inlineBytes;
    if (p.size > stPropertyBagEntry::kInline) {
      entry.block = std::make_unique_for_overwrite<uint8_t[]>(size_t(p.size));
      bytes = entry.block.get();
    }
    std::memcpy(bytes, m_pendingBytes.data() + p.bytes, size_t(p.size));
  }
  // Swapping with a temporary releases the memory, whereas clear() would keep the capacity. The
  // views and pointers used in the loop above die here.
  std::vector<stPending>().swap(m_pending);
  std::string().swap(m_pendingKeys);
  std::vector<uint8_t>().swap(m_pendingBytes);
  RebuildKeyIndex();
}

// The index holds pointers to the map's own keys. They stay valid as entries are added because
// std::map never moves its nodes.
void cPropertyBag::RebuildKeyIndex() {
  m_keyIndex.clear();
  m_keyIndex.reserve(m_entries.size());
  for (const auto& [key, entry] : m_entries) m_keyIndex.push_back(&key);
}

void cPropertyBag::Insert(int32_t size, std::string key, const void* data, bool indexKey) {
  const auto at = m_entries.lower_bound(key);
  // A duplicate leaves before any node or block is allocated, and the first value stays.
  if (at != m_entries.end() && at->first == key) return;
  const auto made = m_entries.emplace_hint(at, std::move(key), stPropertyBagEntry{});
  if (indexKey) {
    // The comparison looks through the pointers at the texts, since the order of the addresses
    // says nothing about key order.
    const auto place = std::lower_bound(
        m_keyIndex.begin(), m_keyIndex.end(), &made->first,
        [](const std::string* a, const std::string* b) { return *a < *b; });
    m_keyIndex.insert(place, &made->first);
  }
  stPropertyBagEntry& entry = made->second;
  entry.size = size;
  uint8_t* bytes = entry.inlineBytes;
  // This test must agree with the one in stPropertyBagEntry::Data(), which picks the inline bytes
  // or the block by size alone.
  if (size > stPropertyBagEntry::kInline) {
    entry.block = std::make_unique_for_overwrite<uint8_t[]>(size_t(size));
    bytes = entry.block.get();
  }
  std::memcpy(bytes, data, size_t(size));
}

void cPropertyBag::SetBool(std::string key, bool value) {
  const uint8_t byte = value ? 1 : 0;
  SetBlob(1, std::move(key), &byte);
}

void cPropertyBag::SetInt(std::string key, int32_t value) {
  SetBlob(int32_t(sizeof value), std::move(key), &value);
}

void cPropertyBag::SetFloat(std::string key, float value) {
  SetBlob(int32_t(sizeof value), std::move(key), &value);
}

void cPropertyBag::SetString(std::string key, const std::string& text) {
  // The whole text is measured, including anything after a zero byte: 600 bytes with a zero at
  // position 3 are refused, though only 4 would have been stored.
  if (text.size() >= size_t(kMaxString)) return;
  // Stored up to the text's first zero byte, with that zero and nothing after it.
  const size_t length = std::strlen(text.c_str());
  SetBlob(int32_t(length + 1), std::move(key), text.c_str());
}

// In a bag being filled this is a linear scan in stored order, so the first match is the value
// that stays. No store may come between this call and the use of value.data.
bool cPropertyBag::Find(const std::string& key, stValue& value) const {
  // Without a zero byte find() gives npos, the largest size_t, so the minimum is the key's full
  // length.
  const std::string_view text(key.data(), std::min(key.find('\0'), key.size()));
  if (!m_pending.empty()) {
    // The first value stored under the key stays, as in the entries.
    for (const stPending& p : m_pending)
      if (PendingKey(p) == text) {
        value = {m_pendingBytes.data() + p.bytes, p.size};
        return true;
      }
    return false;
  }
  // The map is searched by std::string, so a cut copy of the key is made only when it contains a
  // zero byte.
  const auto it = text.size() == key.size() ? m_entries.find(key) : m_entries.find(KeyText(key));
  if (it == m_entries.end()) return false;
  value = {it->second.Data(), it->second.size};
  return true;
}

void cPropertyBag::ReportDamaged(const std::string& key, const char* what) const {
  // Relaxed order is enough because the flag publishes no other data.
  m_damagedValue.store(true, std::memory_order_relaxed);
  pfWriteDbg("PropertyBag: section '%s': key '%s' %s; using the reader's default\n",
             m_section.c_str(), KeyText(key).c_str(), what);
}

// An absent key fails silently; only a value present with the wrong size is reported and sets the
// damaged flag.
bool cPropertyBag::FindSized(const std::string& key, int32_t size, const char* type,
                             stValue& value) const {
  if (!Find(key, value)) return false;
  if (value.size == size) return true;
  char what[96];
  std::snprintf(what, sizeof what, "holds %d bytes where %s of %d belongs", int(value.size),
                type, int(size));
  ReportDamaged(key, what);
  return false;
}

bool cPropertyBag::GetInt(const std::string& key, int32_t& value) const {
  stValue e;
  if (!FindSized(key, 4, "an int", e)) return false;
  value = int32_t(GetU32(e.data));
  return true;
}

bool cPropertyBag::GetFloat(const std::string& key, float& value) const {
  stValue e;
  if (!FindSized(key, 4, "a float", e)) return false;
  const uint32_t bits = GetU32(e.data);
  float read;
  std::memcpy(&read, &bits, 4);
  // The test runs on a local copy so that the caller's default survives a rejected value.
  // Infinities pass.
  if (std::isnan(read)) {
    ReportDamaged(key, "holds a float that is not a number");
    return false;
  }
  value = read;
  return true;
}

bool cPropertyBag::GetBool(const std::string& key, bool& value) const {
  stValue e;
  if (!FindSized(key, 1, "a bool", e)) return false;
  if (e.data[0] > 1) {
    ReportDamaged(key, "holds a bool byte other than 0 or 1");
    return false;
  }
  value = e.data[0] != 0;
  return true;
}

bool cPropertyBag::GetString(const std::string& key, std::string& value) const {
  stValue e;
  if (!Find(key, e)) return false;
  const char* text = reinterpret_cast<const char*>(e.data);
  // The search is bounded by the stored size because a value written by SetBlob or parsed from an
  // image may lack a zero byte.
  const void* zero = std::memchr(text, 0, size_t(e.size));
  value.assign(text, zero ? static_cast<const char*>(zero) - text : e.size);
  return true;
}

bool cPropertyBag::GetRaw(const std::string& key, const uint8_t*& data, int32_t& size) const {
  stValue e;
  if (!Find(key, e)) return false;
  data = e.data;
  size = e.size;
  return true;
}

std::string cPropertyBag::CountFault(const std::string& key, int32_t most) const {
  stValue e;
  // Looking the key up first separates an absent count, which is no fault, from one GetInt
  // rejects. With most 10, a stored 12 gives "outside 0..10".
  if (!Find(key, e)) return std::string();
  int32_t count = 0;
  if (!GetInt(key, count)) return key + " holds no count";
  most = std::max(most, 0);
  if (count < 0 || count > most)
    return key + " has count " + std::to_string(count) + ", outside 0.." + std::to_string(most);
  return std::string();
}

int cPropertyBag::GetCount() const {
  // The pending list may hold repeated keys, so its raw size would overcount: b, a, b is 2 keys.
  return int(m_pending.empty() ? m_entries.size() : PendingOrder().size());
}

std::string cPropertyBag::GetKey(unsigned index) const {
  if (!m_pending.empty()) {
    const std::vector<uint32_t> order = PendingOrder();
    return index < order.size() ? std::string(PendingKey(m_pending[order[index]])) : std::string();
  }
  return index < m_keyIndex.size() ? *m_keyIndex[index] : std::string();
}

bool cPropertyBag::Serialize(const uint8_t** image, int32_t* length) {
  std::vector<stImageEntry> values;
  if (!m_pending.empty()) {
    // Straight from the values as stored: no entry is made for a bag no one reads.
    const std::vector<uint32_t> order = PendingOrder();
    values.reserve(order.size());
    for (uint32_t i : order) {
      const stPending& p = m_pending[i];
      // The entry only refers to the pending buffers, so nothing may be stored until MakeImage has
      // copied the bytes. Both branches yield unique keys in the same order, so the image does not
      // depend on which form holds the values.
      values.push_back({PendingKey(p), m_pendingBytes.data() + p.bytes, p.size});
    }
  } else {
    values.reserve(m_entries.size());
    for (const auto& [key, entry] : m_entries) values.push_back({key, entry.Data(), entry.size});
  }
  return MakeImage(values, image, length);
}

// Two passes: the first finds where the values begin, the second fills table and values together.
// An int under "a" and a bool under "b" give a table of 4 + 14 + 14 = 32 bytes, values at 32 and
// 36, and a total of 37.
bool cPropertyBag::MakeImage(const std::vector<stImageEntry>& values, const uint8_t** image,
                             int32_t* length) {
  // First pass: the size of the entry table and of the values.
  int64_t table = 4;
  int64_t bytes = 0;
  for (const stImageEntry& v : values) {
    table += int64_t(v.key.size()) + kEntryTail;
    bytes += v.size;
  }
  const int64_t total = table + bytes;
  // The sums are 64-bit so that they cannot wrap before this test. On failure the earlier image
  // and the out-parameters stay as they were.
  if (total > std::numeric_limits<int32_t>::max()) {
    pfWriteDbg("PropertyBag: %zu entries make an image of %lld bytes, over 2 GiB; not saved\n",
               values.size(), (long long)total);
    return false;
  }

  // Every byte is written below, so the buffer is not zeroed first.
  auto buffer = std::make_unique_for_overwrite<uint8_t[]>(size_t(total));
  PutU32(buffer.get(), uint32_t(values.size()));
  int64_t keyCursor = 4;
  int64_t dataCursor = table;
  for (const stImageEntry& v : values) {
    uint8_t* p = buffer.get() + keyCursor;
    std::memcpy(p, v.key.data(), v.key.size());
    p[v.key.size()] = 0;
    p += v.key.size() + 1;
    // The reserved word is 0 so that two saves of the same bag are byte-identical.
    PutU32(p, 0);
    PutU32(p + 4, uint32_t(v.size));
    PutU32(p + 8, uint32_t(dataCursor));
    std::memcpy(buffer.get() + dataCursor, v.data, size_t(v.size));
    dataCursor += v.size;
    keyCursor += int64_t(v.key.size()) + kEntryTail;
  }

  // The earlier image is freed here, which ends the life of any pointer an earlier Serialize
  // handed out.
  m_image = std::move(buffer);
  m_imageLength = int32_t(total);
  if (image && length) {
    *image = m_image.get();
    *length = m_imageLength;
  }
  return true;
}

bool cPropertyBag::Parse(const void* image, int32_t length) {
  if (length <= 0 || !image) return false;
  if (!m_entries.empty() || !m_pending.empty() || m_image || m_imageLength != 0) return false;
  const uint8_t* bytes = static_cast<const uint8_t*>(image);
  const uint64_t end = uint64_t(length);
  const uint32_t count = length >= 4 ? GetU32(bytes) : 0;

  // The key index is made once, after the last entry, rather than with each.
  const bool whole = [&] {
    // Positions are 64-bit, so adding 32-bit fields read from the image cannot wrap past the
    // bounds checks.
    uint64_t p = 4;
    for (uint32_t i = 0; i < count; ++i) {
      if (p >= end) return false;
      const void* zero = std::memchr(bytes + p, 0, size_t(end - p));
      if (!zero) return false;
      const uint64_t keyLength = uint64_t(static_cast<const uint8_t*>(zero) - (bytes + p));
      // The key's zero byte and all three words must lie inside the image before the size and
      // offset are read from them.
      if (p + keyLength + kEntryTail > end) return false;
      const uint8_t* tail = bytes + p + keyLength + 1;
      const uint64_t size = GetU32(tail + 4);
      const uint64_t offset = GetU32(tail + 8);
      // Passing this also keeps size within length, so the cast to int32_t below loses nothing.
      if (offset + size > end) return false;
      // An entry of size 0 is skipped without failing the parse, which keeps every stored size
      // above 0.
      if (size > 0)
        Insert(int32_t(size), std::string(reinterpret_cast<const char*>(bytes + p), keyLength),
               bytes + offset, false);
      p += keyLength + kEntryTail;
    }
    return true;
  }();
  // This runs after a damaged image as well, because the entries read before the damage stay and
  // GetKey reaches them through the index.
  RebuildKeyIndex();
  return whole;
}
