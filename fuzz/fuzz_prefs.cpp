// The preferences database file: load it as the game does at start-up and read a few keys of
// every record. The file ends in a checksum of the rest, which a mutation nearly always
// breaks; each input is read as it is and again with its checksum made right, so the records
// behind it are fuzzed too.
#include <filesystem>

#include "fuzz_support.h"
#include "platform/framework/prefs_db.h"

namespace {

// The file's checksum: CRC-32 (reflected, polynomial 0xEDB88320), as the database writes it.
uint32_t Crc32(const std::string& data, size_t size) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    c ^= uint8_t(data[i]);
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return c ^ 0xFFFFFFFFu;
}

void LoadOnce(const std::string& bytes) {
  const std::string path = FuzzWriteFile("prefsdb.dat", bytes);
  {
    RO50::TPrefsDB db(path, true);
    char buffer[64];
    for (int user = RO50::TPrefsDB::kCurrent; user < db.GetNumUsers(); ++user) {
      db.GetInt("volume", 0, user);
      db.GetStr("name", "", user);
      db.GetBinary("state", buffer, int(sizeof buffer), user);
    }
  }
  // A damaged file is set aside under another name: clear the folder for the next read.
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(FuzzFolder(), ec))
    std::filesystem::remove(e.path(), ec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  LoadOnce(bytes);
  if (bytes.size() >= 8) {
    const uint32_t crc = Crc32(bytes, bytes.size() - 4);
    for (int i = 0; i < 4; ++i) bytes[bytes.size() - 4 + size_t(i)] = char(crc >> (8 * i));
    LoadOnce(bytes);
  }
  FuzzEndInput();
  return 0;
}
