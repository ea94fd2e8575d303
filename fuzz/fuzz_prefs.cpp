// The preferences database file: load it as the game does at start-up and read a few keys of
// every record.
#include <filesystem>

#include "fuzz_support.h"
#include "platform/framework/prefs_db.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = FuzzWriteFile("prefsdb.dat", data, size);
  {
    RO50::TPrefsDB db(path, true);
    char buffer[64];
    for (int user = RO50::TPrefsDB::kCurrent; user < db.GetNumUsers(); ++user) {
      db.GetInt("volume", 0, user);
      db.GetStr("name", "", user);
      db.GetBinary("state", buffer, int(sizeof buffer), user);
    }
  }
  // A damaged file is set aside under another name: clear the folder for the next input.
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(FuzzFolder(), ec))
    std::filesystem::remove(e.path(), ec);
  FuzzEndInput();
  return 0;
}
