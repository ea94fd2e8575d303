#include "platform/framework/prefs_db.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <utility>

#include "platform/framework/content_reader.h"
#include "platform/framework/debug.h"
#include "platform/framework/platform.h"
#include "platform/framework/prefs_writer.h"

// File layout, all integers little-endian:
//   8 bytes  magic "RO50PDB" and a zero
//   uint32   format version (1)
//   int32    current player, -1 for none
//   uint32   number of players n
//   records  the global record, the guest record, then players 0..n-1; each record is a
//            uint32 entry count and its entries in key order: uint8 type (1 int, 2 text,
//            3 bytes), uint32 key length, the key, uint32 value length, the value
//   uint32   CRC-32 of every byte before it

namespace RO50 {
namespace {

constexpr char kMagic[8] = {'R', 'O', '5', '0', 'P', 'D', 'B', 0};
constexpr uint32_t kFormat = 1;

const std::array<uint32_t, 256>& CrcTable() {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  return table;
}

uint32_t Crc32(const char* data, size_t size) {
  const auto& table = CrcTable();
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) c = table[(c ^ uint8_t(data[i])) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void PutU32(std::string& out, uint32_t v) {
  const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
  out.append(b, 4);
}

std::string U32Bytes(uint32_t v) {
  std::string s;
  PutU32(s, v);
  return s;
}

uint32_t GetU32(const char* p) {
  const auto* u = reinterpret_cast<const uint8_t*>(p);
  return uint32_t(u[0]) | uint32_t(u[1]) << 8 | uint32_t(u[2]) << 16 | uint32_t(u[3]) << 24;
}

// Reads the file's bytes forward, refusing to step past its end.
struct stReader {
  const std::string& s;
  size_t pos = 0;
  size_t end;
  bool U32(uint32_t& v) {
    if (end - pos < 4) return false;
    v = GetU32(s.data() + pos);
    pos += 4;
    return true;
  }
  template <class tOut>
  bool Bytes(size_t n, tOut& out) {
    if (end - pos < n) return false;
    out = std::string(s.data() + pos, n);
    pos += n;
    return true;
  }
};

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= size_t(n);
  }
  return true;
}

// The release part of a version ("0.2" of "0.2-rc1"): part by part at the dots, two numbers
// by their values, anything else by its bytes; a missing part counts as "0" ("0.1" equals
// "0.1.0").
int CompareReleases(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    const size_t ie = std::min(a.find('.', i), a.size());
    const size_t je = std::min(b.find('.', j), b.size());
    const std::string_view pa = i < a.size() ? a.substr(i, ie - i) : "0";
    const std::string_view pb = j < b.size() ? b.substr(j, je - j) : "0";
    const auto numeric = [](std::string_view p) {
      return !p.empty() && p.size() < 10 &&
             p.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (numeric(pa) && numeric(pb)) {
      const long va = std::stol(std::string(pa)), vb = std::stol(std::string(pb));
      if (va != vb) return va < vb ? -1 : 1;
    } else if (pa != pb) {
      return pa < pb ? -1 : 1;
    }
    i = ie + 1;
    j = je + 1;
  }
  return 0;
}

// Two pre-release labels ("beta2", "rc.10") in their natural order: runs of digits by their
// values, everything else by its bytes, a label that is the start of the other first.
int ComparePreReleases(std::string_view a, std::string_view b) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const bool da = digit(a[i]), db = digit(b[j]);
    size_t ie = i, je = j;
    while (ie < a.size() && digit(a[ie]) == da) ++ie;
    while (je < b.size() && digit(b[je]) == db) ++je;
    std::string_view ra = a.substr(i, ie - i), rb = b.substr(j, je - j);
    if (da && db) {
      // By value: leading zeros dropped, then the longer run is the larger number.
      while (ra.size() > 1 && ra[0] == '0') ra.remove_prefix(1);
      while (rb.size() > 1 && rb[0] == '0') rb.remove_prefix(1);
      if (ra.size() != rb.size()) return ra.size() < rb.size() ? -1 : 1;
    }
    if (ra != rb) return ra < rb ? -1 : 1;
    i = ie;
    j = je;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

}  // namespace

int CompareGameVersions(const std::string& a, const std::string& b) {
  // A label after the first '-' marks a version made before its release: "0.2-beta" and
  // "0.2-rc1" come before "0.2", so the release reads the players its testers made.
  const size_t da = a.find('-'), db = b.find('-');
  const std::string_view ra = std::string_view(a).substr(0, da);
  const std::string_view rb = std::string_view(b).substr(0, db);
  if (const int c = CompareReleases(ra, rb)) return c;
  const bool pa = da != std::string::npos, pb = db != std::string::npos;
  if (pa != pb) return pa ? -1 : 1;
  if (!pa) return 0;
  return ComparePreReleases(std::string_view(a).substr(da + 1),
                            std::string_view(b).substr(db + 1));
}

namespace {

// A stored game version as part of a file name: letters, digits, '.', '-' and '_' only.
std::string VersionTag(const std::string& version) {
  std::string tag = "v";
  for (const char c : version.substr(0, 32))
    tag += (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_')
               ? c
               : '_';
  return tag;
}

int64_t ModifiedSeconds(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? int64_t(info.st_mtime) : 0;
}

TPrefsDB::enBackup BackupStateOf(TPrefsDB::enLoad state) {
  switch (state) {
    case TPrefsDB::enLoad::kOtherFormat: return TPrefsDB::enBackup::kOtherFormat;
    case TPrefsDB::enLoad::kRejected: return TPrefsDB::enBackup::kRejected;
    case TPrefsDB::enLoad::kOtherVersion: return TPrefsDB::enBackup::kOtherVersion;
    default: return TPrefsDB::enBackup::kDamaged;
  }
}

}  // namespace

const std::string& TPrefsDB::TValueBytes::Empty() {
  static const std::string empty;
  return empty;
}

TPrefsDB::TPrefsDB(bool load) : TPrefsDB(DefaultPath(), load) {}

TPrefsDB::TPrefsDB(std::string path, bool load)
    : m_path(std::move(path)), m_writer(std::make_unique<TPrefsWriter>(m_path)) {
  if (load) Load();
}

TPrefsDB::~TPrefsDB() {
  if (m_dirty) SavePrefs();
  WaitForWrites();
}

std::string TPrefsDB::DefaultPath() {
  return TPlatform::GetInstance()->GetUserFolder() + "prefsdb.dat";
}

TPrefsDB::Record* TPrefsDB::Own(SharedRecord& record) {
  // Only this thread adds owners; a snapshot let go meanwhile at worst costs a copy. The
  // fence orders this thread's changes after the writer's last read of a snapshot let go.
  if (record.use_count() > 1)
    record = std::make_shared<Record>(*record);
  else
    std::atomic_thread_fence(std::memory_order_acquire);
  m_knownSizes.erase(record.get());
  return record.get();
}

TPrefsDB::Record* TPrefsDB::Resolve(int user) {
  if (user == kGlobal) return &m_global;
  if (user == kCurrent) return m_current >= 0 ? Own(m_users[size_t(m_current)]) : &m_guest;
  if (user >= 0 && user < int(m_users.size())) return Own(m_users[size_t(user)]);
  return nullptr;
}

const TPrefsDB::Record* TPrefsDB::Resolve(int user) const {
  if (user == kGlobal) return &m_global;
  if (user == kCurrent) return m_current >= 0 ? m_users[size_t(m_current)].get() : &m_guest;
  if (user >= 0 && user < int(m_users.size())) return m_users[size_t(user)].get();
  return nullptr;
}

bool TPrefsDB::SetCurrentUser(int index) {
  if (index < 0 || index > int(m_users.size())) return false;
  if (index == int(m_users.size())) m_users.push_back(std::make_shared<Record>());
  if (m_current != index) m_dirty = true;
  m_current = index;
  return true;
}

bool TPrefsDB::DeleteUser(int index) {
  if (index < 0 || index >= int(m_users.size())) return false;
  m_users.erase(m_users.begin() + index);
  if (m_current == index)
    m_current = -1;
  else if (m_current > index)
    --m_current;
  m_dirty = true;
  return true;
}

const TPrefsDB::stValue* TPrefsDB::Find(const std::string& key, enType type, int user) const {
  const Record* record = Resolve(user);
  if (!record) return nullptr;
  auto it = record->find(key);
  if (it == record->end() || it->second.type != type) return nullptr;
  return &it->second;
}

bool TPrefsDB::Store(const std::string& key, enType type, std::string bytes, int user,
                     bool writeNow) {
  Record* record = Resolve(user);
  if (!record) return false;
  stValue& v = (*record)[key];
  v.type = type;
  v.bytes = std::move(bytes);
  m_dirty = true;
  return writeNow ? SavePrefs() : true;
}

std::vector<std::string> TPrefsDB::GetKeys(int user) const {
  std::vector<std::string> keys;
  if (const Record* record = Resolve(user))
    for (const auto& entry : *record) keys.push_back(entry.first);
  return keys;
}

int TPrefsDB::GetInt(const std::string& key, int def, int user) const {
  const stValue* v = Find(key, enType::kInt, user);
  return v ? int(GetU32(v->bytes.data())) : def;
}

bool TPrefsDB::SetInt(const std::string& key, int value, int user, bool writeNow) {
  return Store(key, enType::kInt, U32Bytes(uint32_t(value)), user, writeNow);
}

std::string TPrefsDB::GetStr(const std::string& key, const std::string& def, int user) const {
  const stValue* v = Find(key, enType::kStr, user);
  return v ? v->bytes : def;
}

bool TPrefsDB::SetStr(const std::string& key, const std::string& value, int user,
                      bool writeNow) {
  if (value.size() > size_t(kMaxValueSize)) return false;
  return Store(key, enType::kStr, value, user, writeNow);
}

int TPrefsDB::GetBinary(const std::string& key, void* buffer, int size, int user) const {
  const stValue* v = Find(key, enType::kBinary, user);
  if (!v) return -1;
  if (!buffer) return size == 0 ? int(v->bytes.size()) : -2;
  if (size < 0 || v->bytes.size() < size_t(size)) return -2;
  std::memcpy(buffer, v->bytes.data(), size_t(size));
  return 0;
}

bool TPrefsDB::Holds(const std::string& key, enType type, const void* data, size_t size,
                     int user) const {
  const stValue* v = Find(key, type, user);
  return v && v->bytes.size() == size && (size == 0 || std::memcmp(v->bytes.data(), data, size) == 0);
}

bool TPrefsDB::SetBinary(const std::string& key, const void* data, int size, int user,
                         bool writeNow) {
  if (size < 0 || size > kMaxValueSize || (!data && size > 0)) return false;
  // A save stores every section again; one whose bytes did not change is neither copied nor
  // replaced.
  if (Holds(key, enType::kBinary, data, size_t(size), user)) {
    m_dirty = true;
    return writeNow ? SavePrefs() : true;
  }
  std::string bytes = size > 0 ? std::string(static_cast<const char*>(data), size_t(size))
                               : std::string();
  return Store(key, enType::kBinary, std::move(bytes), user, writeNow);
}

std::string TPrefsDB::Encode() {
  if (!m_sizeKey.empty()) {
    stValue& v = m_global[m_sizeKey];
    v.type = enType::kInt;
    v.bytes = U32Bytes(0);
  }
  std::string out;
  out.reserve(EncodedSize());
  out.append(kMagic, sizeof kMagic);
  PutU32(out, kFormat);
  PutU32(out, uint32_t(m_current));
  PutU32(out, uint32_t(m_users.size()));
  size_t sizeValueAt = std::string::npos;
  auto put = [&](const Record& record) {
    PutU32(out, uint32_t(record.size()));
    for (const auto& [key, v] : record) {
      out.push_back(char(v.type));
      PutU32(out, uint32_t(key.size()));
      out += key;
      PutU32(out, uint32_t(v.bytes.size()));
      if (&record == &m_global && key == m_sizeKey) sizeValueAt = out.size();
      out += v.bytes;
    }
  };
  put(m_global);
  put(m_guest);
  for (const SharedRecord& r : m_users) put(*r);
  if (sizeValueAt != std::string::npos) {
    // The size of the finished file: everything so far plus the checksum.
    const std::string size = U32Bytes(uint32_t(out.size() + 4));
    out.replace(sizeValueAt, 4, size);
    m_global[m_sizeKey].bytes = size;
  }
  PutU32(out, Crc32(out.data(), out.size()));
  return out;
}

size_t TPrefsDB::EncodedSize(const Record& record) {
  size_t size = 4;
  for (const auto& [key, v] : record) size += 1 + 4 + key.size() + 4 + v.bytes.size();
  return size;
}

size_t TPrefsDB::EncodedSize() const {
  size_t size = sizeof kMagic + 3 * 4 + EncodedSize(m_global) + EncodedSize(m_guest);
  std::unordered_map<const Record*, stKnownSize> known;
  known.reserve(m_users.size());
  for (const SharedRecord& r : m_users) {
    const auto it = m_knownSizes.find(r.get());
    const bool same = it != m_knownSizes.end() && !it->second.record.owner_before(r) &&
                      !r.owner_before(it->second.record);
    const size_t bytes = same ? it->second.bytes : EncodedSize(*r);
    known[r.get()] = stKnownSize{r, bytes};
    size += bytes;
  }
  m_knownSizes = std::move(known);
  return size + 4;  // the checksum
}

bool TPrefsDB::Decode(const std::string& file, uint32_t* formatFound) {
  if (file.size() < sizeof kMagic + 16 || std::memcmp(file.data(), kMagic, sizeof kMagic) != 0)
    return false;
  const size_t body = file.size() - 4;
  if (Crc32(file.data(), body) != GetU32(file.data() + body)) return false;
  stReader in{file, sizeof kMagic, body};
  uint32_t format = 0, current = 0, users = 0;
  if (!in.U32(format)) return false;
  if (formatFound) *formatFound = format;
  if (format != kFormat || !in.U32(current) || !in.U32(users)) return false;
  auto get = [&](Record& record) {
    uint32_t count = 0;
    if (!in.U32(count)) return false;
    for (uint32_t i = 0; i < count; ++i) {
      std::string type, key;
      stValue v;
      uint32_t keyLength = 0, valueLength = 0;
      if (!in.Bytes(1, type) || !in.U32(keyLength) || !in.Bytes(keyLength, key) ||
          !in.U32(valueLength) || valueLength > uint32_t(kMaxValueSize) ||
          !in.Bytes(valueLength, v.bytes))
        return false;
      v.type = enType(uint8_t(type[0]));
      if (v.type != enType::kInt && v.type != enType::kStr && v.type != enType::kBinary)
        return false;
      if (v.type == enType::kInt && valueLength != 4) return false;
      record.emplace(std::move(key), std::move(v));
    }
    return true;
  };
  Record global, guest;
  std::vector<SharedRecord> records;
  if (!get(global) || !get(guest)) return false;
  for (uint32_t i = 0; i < users; ++i) {
    // Every record takes at least its count, so a count the file cannot hold fails here.
    if (!get(*records.emplace_back(std::make_shared<Record>()))) return false;
  }
  if (in.pos != body) return false;
  const int cur = int(current);
  if (cur < -1 || cur >= int(records.size())) return false;
  m_global = std::move(global);
  m_guest = std::move(guest);
  m_users = std::move(records);
  m_current = cur;
  return true;
}

TPrefsDB::stRead TPrefsDB::Read(const std::string& path) {
  stRead r;
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  if (status.type() == std::filesystem::file_type::not_found) return r;
  // Anything in the file's place that cannot be read whole (a folder, a read error) is kept
  // aside like a file that does not parse: writing over it would lose it.
  r.state = enLoad::kDamaged;
  r.tag = "damaged";
  if (status.type() != std::filesystem::file_type::regular) {
    r.why = status.type() == std::filesystem::file_type::directory ? "cannot be read (it is a folder)"
                                                                   : "cannot be read (not a plain file)";
    return r;
  }
  if (!ReadContentFile(path, enFileKind::kSave, r.bytes)) {
    r.why = "cannot be read (too large, or a read error)";
    return r;
  }
  if (r.bytes.empty()) {
    r.state = enLoad::kEmpty;
    return r;
  }
  uint32_t format = 0;
  if (!Decode(r.bytes, &format)) {
    if (format != 0 && format != kFormat) {
      r.state = enLoad::kOtherFormat;
      r.tag = "format" + std::to_string(format);
      r.why = "is of file format " + std::to_string(format);
    } else {
      r.why = "is damaged (" + std::to_string(r.bytes.size()) + " bytes)";
    }
    return r;
  }
  auto unusable = [&](enLoad state, std::string tag, std::string why) {
    m_global.clear();
    m_guest.clear();
    m_users.clear();
    m_current = -1;
    r.state = state;
    r.tag = std::move(tag);
    r.why = std::move(why);
    return r;
  };
  if (!m_sizeKey.empty()) {
    const int stored = GetInt(m_sizeKey, 0, kGlobal);
    if (int64_t(stored) != int64_t(r.bytes.size()))
      return unusable(enLoad::kRejected, "rejected",
                      "holds " + std::to_string(r.bytes.size()) + " bytes but records " +
                          std::to_string(stored));
  }
  r.runningVersion = true;
  r.saves = SaveCount();
  r.state = enLoad::kLoaded;
  if (!m_versionKey.empty()) {
    const std::string version = GetStr(m_versionKey, "", kGlobal);
    // A file of an earlier version is read (what changed since is the reader's to migrate);
    // only one a later version wrote may hold what this one cannot read.
    if (!version.empty() && CompareGameVersions(version, m_version) > 0) {
      r.version = version;
      return unusable(enLoad::kOtherVersion, VersionTag(version),
                      "is of game version " + version + ", not " + m_version);
    }
    if (version.empty()) {
      // Its players are read (they may be all there is), but the file is set aside like one
      // of another version before anything is written.
      r.state = enLoad::kNoVersion;
      r.tag = "noversion";
      r.why = "holds no game version";
      r.runningVersion = false;
    }
  }
  return r;
}

int TPrefsDB::SaveCount() const {
  return m_saveCountKey.empty() ? 0 : GetInt(m_saveCountKey, 0, kGlobal);
}

void TPrefsDB::RemoveStaleTemporaryFiles() const {
  for (const std::string& temp : {m_path + ".tmp", GetBackupPath() + ".tmp"}) {
    // A folder in the way is left: the first save tells the player about it.
    std::error_code ec;
    if (std::filesystem::symlink_status(temp, ec).type() != std::filesystem::file_type::regular)
      continue;
    if (::unlink(temp.c_str()) == 0)
      pfWriteDbg("PrefsDB: removed %s, left by a write that never finished\n", temp.c_str());
  }
}

void TPrefsDB::Load() {
  stRead file = Read(m_path);
  m_load = m_fileState = file.state;
  std::string good;
  std::string inPlaceTag;
  const bool noVersion = file.state == enLoad::kNoVersion;
  const bool unusable = file.state != enLoad::kMissing && file.state != enLoad::kEmpty &&
                        file.state != enLoad::kLoaded && !noVersion;
  if (file.state == enLoad::kLoaded) {
    good = std::move(file.bytes);
    m_loadedImage = good;
  }
  if (unusable || noVersion) {
    m_otherVersion = file.version;
    m_setAside = SetAside(m_path, file.tag.c_str());
    m_setAsideError = m_setAside.empty() ? (errno ? errno : EIO) : 0;
    if (m_setAside.empty()) inPlaceTag = file.tag;
    const char* then = noVersion && !m_setAside.empty() ? "" : ", starting empty";
    pfWriteDbg("PrefsDB: %s %s; %s%s\n", m_path.c_str(), file.why.c_str(),
               m_setAside.empty() ? "not set aside (rename failed)"
                                  : ("kept as " + m_setAside).c_str(),
               then);
    if (noVersion && m_setAside.empty()) {
      // Left in the way, it is treated as any file that cannot be used.
      m_global.clear();
      m_guest.clear();
      m_users.clear();
      m_current = -1;
    }
  }
  if (file.state == enLoad::kEmpty)
    pfWriteDbg("PrefsDB: %s is empty (a write cut short)\n", m_path.c_str());

  // The backup: used in the file's place when the file is missing, empty or was moved aside,
  // kept when usable, set aside when not.
  const std::string bakPath = GetBackupPath();
  auto backupDb = std::make_unique<TPrefsDB>(m_path, false);
  TPrefsDB& backup = *backupDb;
  backup.m_sizeKey = m_sizeKey;
  backup.m_versionKey = m_versionKey;
  backup.m_version = m_version;
  backup.m_saveCountKey = m_saveCountKey;
  stRead bak = backup.Read(bakPath);
  if (bak.state == enLoad::kEmpty) {
    bak.state = enLoad::kDamaged;  // we never write an empty backup
    bak.tag = "damaged";
    bak.why = "is empty";
  }
  std::string backupImage;
  auto setBackupAside = [&](enBackup state, const char* tag, const std::string& why) {
    m_backupSetAside = SetAside(bakPath, tag);
    m_backupState = state;
    pfWriteDbg("PrefsDB: the backup %s %s; %s\n", bakPath.c_str(), why.c_str(),
               m_backupSetAside.empty() ? "it could not be set aside"
                                        : ("kept as " + m_backupSetAside).c_str());
  };
  // An unusable file that could not be moved aside (a read-only folder) still gives way to
  // a backup of the running version: the players play, and nothing is written until it can
  // be moved.
  const bool backupOfThisVersion = bak.runningVersion && bak.state == enLoad::kLoaded;
  const bool fileGone = file.state == enLoad::kMissing || file.state == enLoad::kEmpty ||
                        ((unusable || noVersion) && (!m_setAside.empty() || backupOfThisVersion));
  const bool fileHasPlayers = noVersion && !m_setAside.empty();
  const bool backupUsable = bak.state == enLoad::kLoaded || bak.state == enLoad::kNoVersion;
  if (bak.state == enLoad::kMissing) {
    m_backupState = enBackup::kNone;
    if (unusable || file.state == enLoad::kEmpty)
      pfWriteDbg("PrefsDB: no backup %s to restore\n", bakPath.c_str());
  } else if (!backupUsable) {
    setBackupAside(BackupStateOf(bak.state), bak.tag.c_str(), bak.why);
  } else if (fileGone && (bak.runningVersion || !fileHasPlayers)) {
    // Only once the unusable file is out of the way: the restored state is written in its
    // place at the next write. A backup without a version is still the players' last state
    // when the file has none to give.
    m_global = std::move(backup.m_global);
    m_guest = std::move(backup.m_guest);
    m_users = std::move(backup.m_users);
    m_current = backup.m_current;
    m_restoredTime = ModifiedSeconds(bakPath);
    m_load = enLoad::kRestored;
    m_backupState = enBackup::kUsed;
    backupImage = std::move(bak.bytes);
    m_dirty = true;
    pfWriteDbg("PrefsDB: restored the players from the backup %s\n", bakPath.c_str());
  } else if (file.state == enLoad::kLoaded && bak.bytes != good && bak.saves > file.saves) {
    // Saved after the file: kept rather than replaced by the file's copy at the next write.
    setBackupAside(enBackup::kNewer, "newer", "is newer than the file");
  } else {
    m_backupState = enBackup::kKept;
    backupImage = std::move(bak.bytes);
    if (file.state == enLoad::kLoaded) {
      // Kept in memory: a part of the file that cannot be read is taken from it.
      m_restoredTime = ModifiedSeconds(bakPath);
      m_loadedBackup = std::move(backupDb);
    }
  }
  if (fileHasPlayers && m_load == enLoad::kNoVersion) {
    // No backup could take its place: its own players stay, written at the next write.
    m_dirty = true;
    pfWriteDbg("PrefsDB: read the players of %s, kept as %s\n", m_path.c_str(),
               m_setAside.c_str());
  }
  // From here on every file written holds the running version.
  if (!m_versionKey.empty() && GetStr(m_versionKey, "", kGlobal) != m_version)
    m_global[m_versionKey] = stValue{enType::kStr, TValueBytes(m_version)};
  RemoveStaleTemporaryFiles();
  m_writer->Reset(std::move(good), std::move(backupImage), std::move(inPlaceTag));
}

bool TPrefsDB::SavePrefs() {
  if (m_beforeWrite) m_beforeWrite();
  if (!m_saveCountKey.empty())
    m_global[m_saveCountKey] =
        stValue{enType::kInt, TValueBytes(U32Bytes(uint32_t(SaveCount() + 1)))};
  m_dirty = false;
  if (m_background) {
    // The global and guest records are copied (their values are shared, not copied), the
    // players' records are shared until they change, and the file is encoded on the writer's
    // thread; the size key is known without encoding, so memory holds the size the file will
    // have from now on.
    if (!m_sizeKey.empty()) {
      stValue& size = m_global[m_sizeKey];
      size.type = enType::kInt;
      size.bytes = U32Bytes(0);  // four bytes, whatever the size turns out to be
      size.bytes = U32Bytes(uint32_t(EncodedSize()));
    }
    auto snapshot = std::make_shared<TPrefsDB>(m_path, false);
    snapshot->m_sizeKey = m_sizeKey;
    snapshot->m_global = m_global;
    snapshot->m_guest = m_guest;
    snapshot->m_users = m_users;
    snapshot->m_current = m_current;
    m_lastSubmitted = m_writer->Submit([snapshot] { return snapshot->Encode(); });
    return true;
  }
  m_lastSubmitted = m_writer->WriteNow(Encode());
  return Deliver();
}

bool TPrefsDB::Deliver() {
  bool ok = true;
  for (const TPrefsWriter::stResult& r : m_writer->TakeResults()) {
    if (!r.setAside.empty()) {
      m_setAside = r.setAside;
      m_setAsideError = 0;
    }
    // The changes of a failed last write are still to be written.
    if (r.error && r.serial == m_lastSubmitted) m_dirty = true;
    ok = r.error == 0;
    if (m_writeObserver) m_writeObserver(stWriteResult{r.error, r.backupError});
  }
  return ok;
}

void TPrefsDB::PollWrites() { Deliver(); }

void TPrefsDB::WaitForWrites() {
  m_writer->Wait();
  Deliver();
}

bool TPrefsDB::WritesPending() const { return m_writer->Busy(); }

void TPrefsDB::SetWriteHook(std::function<int(const std::string& path)> hook) {
  m_writer->SetWriteHook(std::move(hook));
}

bool TPrefsDB::WriteFileAtomically(const std::string& path, const void* data, size_t size) {
  const std::string temp = path + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    const int failure = errno;
    pfWriteDbg("PrefsDB: cannot create %s: %s\n", temp.c_str(), std::strerror(failure));
    errno = failure;
    return false;
  }
  bool ok = WriteAll(fd, static_cast<const char*>(data), size) && ::fsync(fd) == 0;
  int err = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
    const int failure = ok ? errno : err;
    pfWriteDbg("PrefsDB: cannot write %s: %s\n", path.c_str(), std::strerror(failure));
    ::unlink(temp.c_str());
    errno = failure;
    return false;
  }
  // The rename is durable only once the folder's entry is on disk.
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  const std::string folder = parent.empty() ? std::string(".") : parent.string();
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

std::string TPrefsDB::AsideName(const std::string& path, const char* tag) {
  std::error_code ec;
  const std::string oldest = path + '.' + tag;
  if (!std::filesystem::exists(std::filesystem::symlink_status(oldest, ec))) return oldest;
  return oldest + ".2";
}

std::string TPrefsDB::SetAside(const std::string& path, const char* tag) {
  const std::string aside = AsideName(path, tag);
  if (::rename(path.c_str(), aside.c_str()) == 0) return aside;
  const int failure = errno;
  pfWriteDbg("PrefsDB: cannot rename %s to %s: %s\n", path.c_str(), aside.c_str(),
             std::strerror(failure));
  errno = failure;
  return std::string();
}

std::string TPrefsDB::KeepLoadedFileAside() {
  if (m_loadedImage.empty() || !m_loadedImageAside.empty()) return m_loadedImageAside;
  m_loadedImageAside = m_writer->KeepAside(m_loadedImage, "damaged");
  if (m_loadedImageAside.empty()) {
    pfWriteDbg("PrefsDB: could not keep a copy of %s as it was read: %s\n", m_path.c_str(),
               std::strerror(errno ? errno : EIO));
    return m_loadedImageAside;
  }
  pfWriteDbg("PrefsDB: %s lost a part taken from the backup; as it was read it is kept as %s\n",
             m_path.c_str(), m_loadedImageAside.c_str());
  m_loadedImage.clear();
  return m_loadedImageAside;
}

}  // namespace RO50
