#include "app/profiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/property_bag.h"
#include "platform/framework/platform.h"
#include "platform/framework/prefs_db.h"
#include "scratch_mount.h"

using RO50::TPrefsDB;
namespace fs = std::filesystem;

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// A fresh folder per test; the running game version is "1.0" unless a test changes it.
class Profiles : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_dir = RO50::TPlatform::GetInstance()->GetUserFolder() + "profiles_test/" + info->name();
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    m_path = m_dir + "/prefsdb.dat";
    SetVersion("1.0");
    m_savedSettings = cProfiles::DefaultSettings();
  }
  void TearDown() override {
    cProfiles none;  // no database: SetSettings restores the program-wide record
    none.SetSettings(m_savedSettings);
    SetVersion("");
  }
  static void SetVersion(const std::string& v) {
    RO50::TPlatform::GetInstance()->SetConfig(RO50::TPlatform::kGameVersion, v);
  }
  std::unique_ptr<cProfiles> OpenProfiles() const {
    auto p = std::make_unique<cProfiles>();
    p->SetPath(m_path);
    p->Open();
    return p;
  }
  // A file written with a chosen "prefsdb_size": its true size plus delta. Ints take four
  // bytes whatever their value, so rewriting the key keeps the size.
  int64_t WriteFileWithStoredSize(int delta, bool withPlayer) const {
    TPrefsDB db(m_path, false);
    if (withPlayer) {
      db.SetCurrentUser(0);
      db.SetStr("name", "Ann", TPrefsDB::kCurrent, false);
    }
    db.SetInt("prefsdb_size", 0, TPrefsDB::kGlobal, true);
    const int64_t size = int64_t(fs::file_size(m_path));
    db.SetInt("prefsdb_size", int(size) + delta, TPrefsDB::kGlobal, true);
    EXPECT_EQ(int64_t(fs::file_size(m_path)), size);
    // The first write, kept as the backup, records no size: only the file is wanted.
    fs::remove(m_path + ".bak");
    return size;
  }
  std::string m_dir;
  std::string m_path;
  stUserSettings m_savedSettings;
};

std::vector<uint8_t> ImageOf(cPropertyBag& bag) {
  const uint8_t* image = nullptr;
  int32_t length = 0;
  bag.Serialize(&image, &length);
  return std::vector<uint8_t>(image, image + length);
}

}  // namespace

TEST_F(Profiles, OpenValidatesTheFileBySize) {
  enum class enFile { kMissing, kEmpty, kSaved, kSmallMatching, kSmallOffByOne, kOffByOne,
                      kDamaged };
  const struct {
    const char* name;
    enFile file;
    bool valid;
    int players;           // after Open
    const char* keptAs;    // a rejected file set aside under this suffix, or ""
  } cases[] = {
      {"missing", enFile::kMissing, true, 0, ""},
      {"empty", enFile::kEmpty, false, 0, ""},
      {"saved by the game", enFile::kSaved, true, 1, ""},
      {"small file without a version, size matches", enFile::kSmallMatching, true, 0,
       ".noversion"},
      {"small file, size off by one", enFile::kSmallOffByOne, false, 0, ".rejected"},
      {"size off by one", enFile::kOffByOne, false, 0, ".rejected"},
      {"damaged", enFile::kDamaged, false, 0, ".damaged"},
  };
  for (const auto& c : cases) {
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    switch (c.file) {
      case enFile::kMissing: break;
      case enFile::kEmpty: std::ofstream(m_path, std::ios::binary).flush(); break;
      case enFile::kSaved: {
        auto p = OpenProfiles();
        p->AddUser("Ann");
        p->Save();
        break;
      }
      case enFile::kSmallMatching:
        // The smallest file our database writes is well below 100 bytes; a matching size
        // is all that counts.
        EXPECT_LT(WriteFileWithStoredSize(0, false), 100) << c.name;
        break;
      case enFile::kSmallOffByOne: WriteFileWithStoredSize(1, false); break;
      case enFile::kOffByOne: WriteFileWithStoredSize(1, true); break;
      case enFile::kDamaged: {
        WriteFileWithStoredSize(0, true);
        std::ofstream(m_path, std::ios::binary | std::ios::app) << "x";
        break;
      }
    }
    const std::string before = fs::exists(m_path) ? ReadFile(m_path) : std::string();

    auto p = OpenProfiles();
    ASSERT_NE(p->GetDB(), nullptr) << c.name;
    EXPECT_EQ(p->IsValid(), c.valid) << c.name;
    EXPECT_EQ(p->GetDB()->GetNumUsers(), c.players) << c.name;
    if (*c.keptAs) {
      EXPECT_EQ(ReadFile(m_path + c.keptAs), before) << c.name;
      // Nothing, or a whole file of no players, in its place: never an empty file, which
      // would read as damage at the next start.
      if (fs::exists(m_path)) {
        TPrefsDB replaced(m_path, true);
        EXPECT_EQ(replaced.GetLoadResult(), TPrefsDB::enLoad::kLoaded) << c.name;
        EXPECT_EQ(replaced.GetNumUsers(), 0) << c.name;
      }
    } else if (c.file != enFile::kMissing) {
      EXPECT_EQ(ReadFile(m_path), before) << c.name;
    }
  }
}

TEST_F(Profiles, AFreshFileTakesWideScreenFromTheScreen) {
  const struct {
    int w, h;
    bool wide;
  } cases[] = {{1024, 768, false}, {800, 600, false}, {1280, 720, true}, {1366, 768, true},
               {1280, 1024, false}, {1920, 0, false}};
  for (const auto& c : cases) {
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    cProfiles p;
    p.SetPath(m_path);
    p.SetScreenSize(c.w, c.h);
    p.Open();
    EXPECT_EQ(p.GetWidescreen(), c.wide) << c.w << "x" << c.h;
  }
  // An accepted file keeps what it holds.
  {
    auto p = OpenProfiles();
    p->AddUser("Ann");
    p->SetWidescreen(true);
    p->Save();
  }
  cProfiles p;
  p.SetPath(m_path);
  p.SetScreenSize(1024, 768);
  p.Open();
  EXPECT_TRUE(p.GetWidescreen());
}

// Every path that writes the file leaves a file the next start accepts with its players:
// adding a player, renaming, clearing a section, saving.
TEST_F(Profiles, EveryWriteLeavesAFileTheNextStartAccepts) {
  const struct {
    const char* name;
    void (*write)(cProfiles&);
  } cases[] = {
      {"AddUser", [](cProfiles& p) { p.AddUser("Cid"); }},
      {"SetUserName", [](cProfiles& p) { p.SetUserName("Bobby"); }},
      {"SavePropertyBag without a bag", [](cProfiles& p) { p.SavePropertyBag("game", nullptr); }},
      {"DeleteAllUsers", [](cProfiles& p) { p.DeleteAllUsers(); }},
      {"Save", [](cProfiles& p) {
         cPropertyBag bag;
         bag.SetString("k", "v");
         p.SavePropertyBag("game", &bag);
         p.Save();
       }},
  };
  for (const auto& c : cases) {
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    int players = 0;
    {
      auto p = OpenProfiles();
      p->AddUser("Ann");
      p->AddUser("Bob");
      c.write(*p);
      players = p->GetDB()->GetNumUsers();
      // The process ends here without a further save (the database is not destroyed in an
      // orderly way after a crash, so read the file as it stands now).
      const std::string file = ReadFile(m_path);
      std::ofstream(m_dir + "/copy.dat", std::ios::binary) << file;
    }
    cProfiles next;
    next.SetPath(m_dir + "/copy.dat");
    next.Open();
    EXPECT_TRUE(next.IsValid()) << c.name;
    EXPECT_EQ(next.GetDB()->GetNumUsers(), players) << c.name;
  }
}

TEST_F(Profiles, SectionsSplitIntoChunksOfAtMost4194288Bytes) {
  const struct {
    int32_t imageSize;
    std::vector<int> chunkSizes;
  } cases[] = {
      {40, {40}},
      {4194288, {4194288}},
      {4194289, {4194288, 1}},
  };
  for (const auto& c : cases) {
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    cPropertyBag bag;
    // One entry under a one-letter key: 4 + (1 + 13) bytes of table, then the value.
    std::vector<uint8_t> value(size_t(c.imageSize - 18));
    for (size_t i = 0; i < value.size(); ++i) value[i] = uint8_t(i * 7 + 3);
    bag.SetBlob(int32_t(value.size()), "v", value.data());
    const std::vector<uint8_t> image = ImageOf(bag);
    ASSERT_EQ(int32_t(image.size()), c.imageSize);
    {
      auto p = OpenProfiles();
      p->AddUser("Ann");
      ASSERT_TRUE(p->SavePropertyBag("game", &bag));
      TPrefsDB* db = p->GetDB();
      EXPECT_EQ(db->GetInt("game_size", -1, TPrefsDB::kCurrent), int(c.chunkSizes.size()));
      for (size_t i = 0; i < c.chunkSizes.size(); ++i)
        EXPECT_EQ(db->GetBinary("game_" + std::to_string(i), nullptr, 0, TPrefsDB::kCurrent),
                  c.chunkSizes[i])
            << c.imageSize << " chunk " << i;
      p->Save();
    }
    auto p = OpenProfiles();
    ASSERT_TRUE(p->IsValid());
    cPropertyBag back;
    ASSERT_TRUE(p->LoadPropertyBag("game", &back)) << c.imageSize;
    EXPECT_EQ(ImageOf(back), image) << c.imageSize;
  }
}

TEST_F(Profiles, LoadPropertyBagFailsOnMissingOrDamagedSections) {
  auto p = OpenProfiles();
  p->AddUser("Ann");
  TPrefsDB* db = p->GetDB();
  const char bytes[] = {1, 0, 0, 0, 'k', 0, 0, 0, 0, 0, 1, 0, 0, 0, 18, 0, 0, 0, 1};
  db->SetInt("two_size", 2, TPrefsDB::kCurrent, false);
  db->SetBinary("two_0", bytes, sizeof bytes, TPrefsDB::kCurrent, false);  // no "two_1"
  db->SetInt("short_size", 2, TPrefsDB::kCurrent, false);
  db->SetBinary("short_0", bytes, sizeof bytes, TPrefsDB::kCurrent, false);  // not 4194288
  db->SetBinary("short_1", bytes, sizeof bytes, TPrefsDB::kCurrent, false);
  db->SetInt("huge_size", 2000000000, TPrefsDB::kCurrent, false);
  db->SetInt("one_size", 1, TPrefsDB::kCurrent, false);
  db->SetBinary("one_0", bytes, sizeof bytes, TPrefsDB::kCurrent, false);
  p->SavePropertyBag("cleared", nullptr);

  for (const char* section : {"never", "cleared", "two", "short", "huge"}) {
    cPropertyBag bag;
    EXPECT_FALSE(p->LoadPropertyBag(section, &bag)) << section;
    EXPECT_EQ(bag.GetCount(), 0) << section;
  }
  cPropertyBag one;
  ASSERT_TRUE(p->LoadPropertyBag("one", &one));
  bool k = false;
  EXPECT_TRUE(one.GetBool("k", k));
  EXPECT_TRUE(k);
  EXPECT_TRUE(p->LoadPropertyBag("one", nullptr));
  // A bag that already holds entries is not filled.
  EXPECT_FALSE(p->LoadPropertyBag("one", &one));

  cProfiles none;
  cPropertyBag bag;
  EXPECT_FALSE(none.SavePropertyBag("x", &bag));
  EXPECT_FALSE(none.LoadPropertyBag("x", &bag));
}

TEST_F(Profiles, IsNameFreeIgnoresAsciiCaseButFindUserIsExact) {
  auto p = OpenProfiles();
  EXPECT_FALSE(p->IsNameFree(""));
  EXPECT_EQ(p->FindUser("Ann"), -1);
  p->AddUser("Ann");
  p->AddUser("\xC3\x89mile");  // "Émile"
  const struct {
    const char* name;
    bool free;
    int found;
  } cases[] = {
      {"Ann", false, 0},
      {"ann", false, -1},
      {"ANN", false, -1},
      {"Anna", true, -1},
      {"An", true, -1},
      {"", false, -1},
      {"\xC3\x89mile", false, 1},
      {"\xC3\x89MILE", false, -1},
      {"\xC3\xA9mile", true, -1},  // "émile": only ASCII letters fold
  };
  for (const auto& c : cases) {
    EXPECT_EQ(p->IsNameFree(c.name), c.free) << c.name;
    EXPECT_EQ(p->FindUser(c.name), c.found) << c.name;
  }
}

TEST_F(Profiles, AddUserTakesTheDisplayStateAndBecomesCurrent) {
  auto p = OpenProfiles();
  ASSERT_TRUE(p->AddUser("Ann"));
  stUserSettings s;
  p->GetSettings(s);
  EXPECT_FALSE(s.fullscreen);  // no display state given: both off
  EXPECT_FALSE(s.widescreen);
  EXPECT_EQ(s.music_volume, 50);

  p->SetDisplayStateSource([] { return true; }, [] { return false; });
  ASSERT_TRUE(p->AddUser("Bob"));
  EXPECT_EQ(p->GetDB()->GetCurrentUser(), 1);
  EXPECT_EQ(p->GetCurrentUserName(), "Bob");
  p->GetSettings(s);
  EXPECT_TRUE(s.fullscreen);
  EXPECT_FALSE(s.widescreen);
  EXPECT_TRUE(s.custom_cursors);
  EXPECT_EQ(p->GetUserName(0), "Ann");
  EXPECT_EQ(p->GetUserName(5), "");

  cProfiles none;
  EXPECT_FALSE(none.AddUser("Cid"));
}

TEST_F(Profiles, SettingsReadAndWriteTheCurrentPlayer) {
  auto p = OpenProfiles();
  p->AddUser("Ann");
  p->SetMusicVolume(10);
  p->SetSfxVolume(20);
  p->SetVoVolume(30);
  p->SetBrightness(70);
  p->SetFullscreen(true);
  p->SetWidescreen(true);
  const stUserSettings want{10, 20, 30, 70, true, true, true};
  stUserSettings got;
  p->GetSettings(got);
  EXPECT_EQ(got, want);
  // The program-wide defaults are untouched by writes through a database.
  EXPECT_EQ(cProfiles::DefaultSettings(), stUserSettings());
  // Any non-zero flag reads as on.
  p->GetDB()->SetInt("custom_cursors", 2, TPrefsDB::kCurrent, false);
  p->GetDB()->SetInt("fullscreen_mode", 0, TPrefsDB::kCurrent, false);
  EXPECT_TRUE(p->GetCustomCursors());
  EXPECT_FALSE(p->GetFullscreen());
  EXPECT_EQ(p->GetBrightness(), 70);
  // Another player has its own settings, from the defaults.
  p->AddUser("Bob");
  EXPECT_EQ(p->GetBrightness(), 50);
  p->GetDB()->SetCurrentUser(0);
  EXPECT_EQ(p->GetBrightness(), 70);
}

TEST_F(Profiles, SettingsWithoutADatabaseRoundTrip) {
  cProfiles p;
  const stUserSettings s{1, 2, 3, 4, false, false, true};
  p.SetSettings(s);
  stUserSettings got;
  p.GetSettings(got);
  EXPECT_EQ(got, s);
  p.SetBrightness(77);
  EXPECT_EQ(p.GetBrightness(), 77);
  EXPECT_EQ(cProfiles::DefaultSettings().brightness_volume, 77);
}

TEST_F(Profiles, ResetFileOnlyWithoutPlayersKeepsAFileWithPlayers) {
  auto p = OpenProfiles();
  p->AddUser("Ann");
  p->Save();
  const std::string saved = ReadFile(m_path);
  p->ResetFile(true);
  ASSERT_NE(p->GetDB(), nullptr);
  EXPECT_EQ(ReadFile(m_path), saved);

  // Without players the file is written whole, never emptied: the next start reads it as
  // it is and has nothing to tell.
  p->DeleteAllUsers();
  p->SetMusicVolume(31);
  p->ResetFile(true);
  p->Close();
  EXPECT_GT(fs::file_size(m_path), 0u);
  auto next = OpenProfiles();
  EXPECT_TRUE(next->IsValid());
  EXPECT_TRUE(next->TakeNotices().empty());
  EXPECT_EQ(next->GetDB()->GetNumUsers(), 0);
  stUserSettings s;
  next->GetSettings(s);
  EXPECT_EQ(s.music_volume, 31) << "the settings chosen with no player stay";
}

// ---- what the player is told about the file ----

namespace {

using enKind = stProfilesNotice::enKind;

const char* KindName(enKind kind) {
  switch (kind) {
    case enKind::kDamaged: return "damaged";
    case enKind::kRejected: return "rejected";
    case enKind::kNotKept: return "not kept";
    case enKind::kCannotSave: return "cannot save";
    case enKind::kRestored: return "restored";
    case enKind::kOtherVersion: return "other version";
    case enKind::kBackupKept: return "backup kept";
    case enKind::kProgressDamaged: return "progress damaged";
    case enKind::kEmptyFile: return "empty file";
    case enKind::kNoVersion: return "no version";
    case enKind::kProgressRestored: return "progress restored";
    case enKind::kProgressLeftOut: return "progress left out";
    case enKind::kCannotBackup: return "cannot back up";
  }
  return "?";
}

// "kind path (reason)" of each notice, for messages that show the whole list.
std::vector<std::string> Describe(const std::vector<stProfilesNotice>& notices) {
  std::vector<std::string> out;
  for (const auto& n : notices)
    out.push_back(std::string(KindName(n.kind)) + " " + n.path + " (" + n.reason + ")");
  return out;
}

uint32_t Crc32(const std::string& bytes) {
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return c ^ 0xFFFFFFFFu;
}

// The file with a 32-bit field at offset replaced and its checksum made right again, so only
// the reader's own bounds can catch the value.
std::string WithField(std::string file, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) file[offset + size_t(i)] = char(value >> (8 * i));
  const uint32_t crc = Crc32(file.substr(0, file.size() - 4));
  for (int i = 0; i < 4; ++i) file[file.size() - 4 + size_t(i)] = char(crc >> (8 * i));
  return file;
}

}  // namespace

TEST_F(Profiles, ADamagedOrRejectedFileIsKeptAndToldOnce) {
  std::string good;
  {
    auto p = OpenProfiles();
    p->AddUser("Ann");
    p->Save();
    good = ReadFile(m_path);
  }
  ASSERT_GT(good.size(), 40u);
  std::string noise(300, '\0');
  uint32_t seed = 12345;
  for (char& c : noise) c = char((seed = seed * 1103515245u + 12345u) >> 16);
  // The first key length of the global record sits after the 8-byte magic, format, current
  // player, player count, entry count and the entry's type byte.
  const size_t firstKeyLength = 8 + 4 + 4 + 4 + 4 + 1;
  enum class enMake { kBytes, kFolder, kSizeOffByOne };
  const struct {
    const char* name;
    enMake make;
    std::string bytes;
    enKind kind;
    const char* keptAs;
  } cases[] = {
      {"truncated", enMake::kBytes, good.substr(0, good.size() - 10), enKind::kDamaged,
       ".damaged"},
      {"random bytes", enMake::kBytes, noise, enKind::kDamaged, ".damaged"},
      {"a key length past the end", enMake::kBytes, WithField(good, firstKeyLength, 0x7FFFFFF0u),
       enKind::kDamaged, ".damaged"},
      {"a player count past the end", enMake::kBytes, WithField(good, 16, 0xFFFFFFFFu),
       enKind::kDamaged, ".damaged"},
      {"a folder in its place", enMake::kFolder, "", enKind::kDamaged, ".damaged"},
      {"stored size off by one", enMake::kSizeOffByOne, "", enKind::kRejected, ".rejected"},
  };
  for (const auto& c : cases) {
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    std::string before = c.bytes;
    switch (c.make) {
      case enMake::kBytes: std::ofstream(m_path, std::ios::binary) << c.bytes; break;
      case enMake::kFolder:
        fs::create_directories(m_path);
        std::ofstream(m_path + "/inside.txt") << "kept";
        break;
      case enMake::kSizeOffByOne:
        WriteFileWithStoredSize(1, true);
        before = ReadFile(m_path);
        break;
    }
    auto p = OpenProfiles();
    ASSERT_NE(p->GetDB(), nullptr) << c.name;
    EXPECT_EQ(p->GetDB()->GetNumUsers(), 0) << c.name;
    EXPECT_TRUE(p->HasNotices()) << c.name;
    const auto notices = p->TakeNotices();
    ASSERT_EQ(notices.size(), 1u) << c.name << ": " << ::testing::PrintToString(Describe(notices));
    EXPECT_EQ(notices[0].kind, c.kind) << c.name;
    EXPECT_EQ(notices[0].path, m_path + c.keptAs) << c.name;
    // Nothing is deleted: the copy holds what the file held.
    if (c.make == enMake::kFolder)
      EXPECT_EQ(ReadFile(m_path + c.keptAs + "/inside.txt"), "kept") << c.name;
    else
      EXPECT_EQ(ReadFile(m_path + c.keptAs), before) << c.name;
    // Told once; the game goes on with a fresh file that saves and is accepted next time.
    EXPECT_TRUE(p->TakeNotices().empty()) << c.name;
    if (!p->CheckGameVersion()) p->DeleteAllUsers();
    p->AddUser("Bob");
    p->Save();
    EXPECT_TRUE(p->TakeNotices().empty()) << c.name;
    p.reset();
    auto next = OpenProfiles();
    EXPECT_TRUE(next->IsValid()) << c.name;
    EXPECT_EQ(next->GetDB()->GetNumUsers(), 1) << c.name;
    EXPECT_TRUE(next->TakeNotices().empty()) << c.name;
  }
}

// Every write keeps the file it replaces as "prefsdb.dat.bak". A damaged or rejected file at
// start is kept aside and the backup brings the players back as they were one write earlier,
// told once with the backup's date; only when the backup is missing or damaged too do the
// players start afresh.
TEST_F(Profiles, ADamagedFileIsReplacedByItsBackup) {
  enum class enDamage { kNone, kBytes, kSizeOffByOne };
  enum class enBackup { kGood, kDamaged, kMissing, kLaterVersion, kEarlierVersion };
  const struct {
    const char* name;
    enDamage file;
    enBackup backup;
    int volume;  // Ann's music volume after Open; -1: no player
    bool toldRestored;
    const char* keptAs;
    const char* backupKeptAs;  // the backup set aside and told under this suffix, or ""
  } cases[] = {
      {"good file", enDamage::kNone, enBackup::kGood, 7, false, "", ""},
      {"damaged file, good backup", enDamage::kBytes, enBackup::kGood, 50, true, ".damaged", ""},
      // The write that made the rejected file kept the good file before it as the backup.
      {"rejected file, good backup", enDamage::kSizeOffByOne, enBackup::kGood, 7, true,
       ".rejected", ""},
      {"both damaged", enDamage::kBytes, enBackup::kDamaged, -1, false, ".damaged",
       ".bak.damaged"},
      {"damaged file, no backup", enDamage::kBytes, enBackup::kMissing, -1, false, ".damaged",
       ""},
      // A later version's may hold what this one cannot read: it restores nothing, and is
      // kept aside.
      {"damaged file, backup of a later version", enDamage::kBytes, enBackup::kLaterVersion, -1,
       false, ".damaged", ".bak.v1.1"},
      // An earlier version's is read as this one's: an update loses no player.
      {"damaged file, backup of an earlier version", enDamage::kBytes,
       enBackup::kEarlierVersion, 50, true, ".damaged", ""},
  };
  for (const auto& c : cases) {
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    {
      auto p = OpenProfiles();
      p->AddUser("Ann");
      p->Save();
      p->SetMusicVolume(7);
      p->Save();
    }
    const std::string bak = m_path + ".bak";
    ASSERT_TRUE(fs::exists(bak)) << c.name;
    {
      TPrefsDB backup(bak, true);
      ASSERT_EQ(backup.GetLoadResult(), TPrefsDB::enLoad::kLoaded) << c.name;
      EXPECT_EQ(backup.GetInt("music_volume", -1, 0), 50) << c.name << ": one write behind";
    }
    const std::string good = ReadFile(m_path);
    std::string damaged = good;
    if (c.file == enDamage::kBytes) damaged[damaged.size() / 2] ^= 0x20;
    if (c.file == enDamage::kSizeOffByOne) {
      // A file that parses but whose stored size is off by one: its own check rejects it.
      {
        TPrefsDB db(m_path, true);
        db.SetInt("prefsdb_size", int(good.size()) + 1, TPrefsDB::kGlobal, false);
        db.SetInt("music_volume", 9, 0, false);
      }
      damaged = ReadFile(m_path);
      ASSERT_NE(damaged, good) << c.name;
    } else {
      std::ofstream(m_path, std::ios::binary | std::ios::trunc) << damaged;
    }
    if (c.backup == enBackup::kDamaged) std::ofstream(bak, std::ios::binary | std::ios::app) << "x";
    if (c.backup == enBackup::kMissing) fs::remove(bak);
    if (c.backup == enBackup::kLaterVersion || c.backup == enBackup::kEarlierVersion) {
      // Same length, so the backup's stored size still holds.
      TPrefsDB backup(bak, true);
      backup.SetStr("game_version", c.backup == enBackup::kLaterVersion ? "1.1" : "0.9",
                    TPrefsDB::kGlobal, true);
    }
    const auto bakTime = fs::exists(bak) ? fs::last_write_time(bak) : fs::file_time_type();

    auto p = OpenProfiles();
    ASSERT_NE(p->GetDB(), nullptr) << c.name;
    const auto notices = p->TakeNotices();
    stUserSettings settings;
    p->GetSettings(settings);
    if (c.volume < 0) {
      EXPECT_EQ(p->GetDB()->GetNumUsers(), 0) << c.name;
    } else {
      ASSERT_EQ(p->GetDB()->GetNumUsers(), 1) << c.name;
      EXPECT_EQ(p->GetUserName(0), "Ann") << c.name;
      EXPECT_EQ(settings.music_volume, c.volume) << c.name;
      EXPECT_TRUE(p->IsValid()) << c.name;
      EXPECT_TRUE(p->CheckGameVersion()) << c.name;
    }
    if (c.file == enDamage::kNone) {
      EXPECT_TRUE(notices.empty()) << c.name << ": " << ::testing::PrintToString(Describe(notices));
      continue;
    }
    ASSERT_EQ(notices.size(), *c.backupKeptAs ? 2u : 1u)
        << c.name << ": " << ::testing::PrintToString(Describe(notices));
    if (*c.backupKeptAs) {
      EXPECT_EQ(notices[1].kind, enKind::kBackupKept) << c.name;
      EXPECT_EQ(notices[1].path, m_path + c.backupKeptAs) << c.name;
      EXPECT_TRUE(fs::exists(m_path + c.backupKeptAs)) << c.name;
    }
    EXPECT_EQ(notices[0].kind, c.toldRestored ? enKind::kRestored
                               : c.file == enDamage::kSizeOffByOne ? enKind::kRejected
                                                                    : enKind::kDamaged)
        << c.name;
    EXPECT_EQ(notices[0].path, m_path + c.keptAs) << c.name;
    EXPECT_EQ(ReadFile(m_path + c.keptAs), damaged) << c.name << ": the damaged file is kept";
    if (c.toldRestored) {
      const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
          std::chrono::file_clock::to_sys(bakTime).time_since_epoch());
      EXPECT_EQ(notices[0].time, int64_t(seconds.count())) << c.name;
      // The restored players are the file now: the next start takes them without a word.
      p.reset();
      auto next = OpenProfiles();
      EXPECT_TRUE(next->TakeNotices().empty()) << c.name;
      EXPECT_TRUE(next->IsValid()) << c.name;
      EXPECT_EQ(next->GetUserName(0), "Ann") << c.name;
    }
  }
}

// The system's error numbers in the player's words; a missing folder is traced to the first
// folder up its path that exists.
TEST_F(Profiles, SaveErrorsNameTheirRealCause) {
  std::ofstream(m_dir + "/afile") << "not a folder";
  fs::create_directories(m_dir + "/here");
  const struct {
    int error;
    std::string folder;
    const char* reason;
  } cases[] = {
      {EACCES, m_dir, "the folder is read-only"},
      {EPERM, m_dir, "the folder is read-only"},
      {EROFS, m_dir, "the folder is read-only"},
      {ENOSPC, m_dir, "the disk is full"},
      {EDQUOT, m_dir, "the disk is full"},
      {EISDIR, m_dir, "a folder is in the way"},
      {ENOTDIR, m_dir, "a file is in the way of the folder"},
      {ENOENT, m_dir + "/here/not/yet", "the folder does not exist"},
      {ENOENT, m_dir + "/afile/sub", "a file is in the way of the folder"},
      {EIO, m_dir, std::strerror(EIO)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SaveErrorReason(c.error, c.folder), c.reason) << c.error << " " << c.folder;
}

// A folder named like the temporary file stands in the way of every write: the first failure
// is told, the next ones are not until a write has succeeded in between.
TEST_F(Profiles, AFailedWriteIsToldOnceAgainOnlyAfterASuccess) {
  auto p = OpenProfiles();
  p->AddUser("Ann");
  p->Save();
  ASSERT_TRUE(p->TakeNotices().empty());
  const std::string saved = ReadFile(m_path);
  const std::string temp = m_path + ".tmp";
  fs::create_directories(temp);

  cPropertyBag bag;
  bag.SetString("where", "hall");
  p->SavePropertyBag("game", &bag);
  p->Save();
  auto notices = p->TakeNotices();
  ASSERT_EQ(notices.size(), 1u) << ::testing::PrintToString(Describe(notices));
  EXPECT_EQ(notices[0].kind, enKind::kCannotSave);
  EXPECT_EQ(notices[0].path, temp) << "the folder in the way is what the player must remove";
  EXPECT_EQ(notices[0].reason, "a folder is in the way");
  // More failing writes of every kind: nothing more to tell, and the last good file stays.
  p->Save();
  p->SetUserName("Annie");
  p->SavePropertyBag("game", nullptr);
  p->AddUser("Bob");
  EXPECT_TRUE(p->TakeNotices().empty());
  EXPECT_EQ(ReadFile(m_path), saved);
  EXPECT_TRUE(fs::is_directory(temp)) << "the folder in the way is not removed";

  // The way is clear: the retry at the next save point writes everything, and a new failure
  // is told again.
  fs::remove(temp);
  p->Save();
  EXPECT_TRUE(p->TakeNotices().empty());
  {
    cProfiles reread;
    reread.SetPath(m_path);
    reread.Open();
    EXPECT_EQ(reread.GetDB()->GetNumUsers(), 2);
    EXPECT_EQ(reread.GetUserName(0), "Annie");
  }
  fs::create_directories(temp);
  p->Save();
  EXPECT_EQ(p->TakeNotices().size(), 1u);
  fs::remove(temp);
}

TEST_F(Profiles, CloseWritesWhatIsPendingAndTellsAFailure) {
  auto p = OpenProfiles();
  p->AddUser("Ann");
  p->SetMusicVolume(7);  // pending: settings are written with the next save
  p->Close();
  EXPECT_EQ(p->GetDB(), nullptr);
  EXPECT_TRUE(p->TakeNotices().empty());
  {
    auto again = OpenProfiles();
    stUserSettings s;
    again->GetSettings(s);
    EXPECT_EQ(s.music_volume, 7);
    again->SetMusicVolume(8);
    fs::create_directories(m_path + ".tmp");
    again->Close();
    EXPECT_EQ(again->TakeNotices().size(), 1u);
    fs::remove(m_path + ".tmp");
  }
  stUserSettings s;
  OpenProfiles()->GetSettings(s);
  EXPECT_EQ(s.music_volume, 7) << "the failed write left the last good file";
}

// The player folder on a small file system of its own: read-only, or full.
class ProfilesOnOwnDisk : public Profiles {
 protected:
  void SetUp() override {
    Profiles::SetUp();
    m_disk = m_dir + "/disk";
    fs::create_directories(m_disk);
    m_mount = std::make_unique<cScratchMount>(m_disk, 256);
    if (!m_mount->Mounted()) GTEST_SKIP() << "needs a small file system: " << m_mount->Why();
    m_path = m_disk + "/prefsdb.dat";
  }
  void TearDown() override {
    m_mount.reset();
    Profiles::TearDown();
  }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(m_disk)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string m_disk;
  std::unique_ptr<cScratchMount> m_mount;
};

TEST_F(ProfilesOnOwnDisk, SavesThatFailForLackOfSpaceOrWritingAreToldOnceAndLoseNothing) {
  // A section too big for the 256 KiB disk fills it; a read-only disk refuses every write.
  const std::string big(300 * 1024, 'x');
  const struct {
    const char* name;
    const char* reason;
    std::function<void(cProfiles&, cScratchMount&)> fail, mend;
  } cases[] = {
      {"full disk", "the disk is full",
       [&](cProfiles& p, cScratchMount&) {
         cPropertyBag bag;
         bag.SetString("blob", big.substr(0, 500));
         for (int i = 0; i < 600; ++i) bag.SetString("k" + std::to_string(i), big.substr(0, 500));
         p.SavePropertyBag("game", &bag);
       },
       [](cProfiles& p, cScratchMount&) {
         cPropertyBag small;
         small.SetString("k", "v");
         p.SavePropertyBag("game", &small);
       }},
      {"read-only disk", "the folder is read-only",
       [](cProfiles&, cScratchMount& m) { ASSERT_TRUE(m.SetReadOnly(true)); },
       [](cProfiles&, cScratchMount& m) { ASSERT_TRUE(m.SetReadOnly(false)); }},
  };
  for (const auto& c : cases) {
    for (const auto& name : Files()) fs::remove_all(m_disk + "/" + name);
    auto p = OpenProfiles();
    p->AddUser("Ann");
    p->Save();
    ASSERT_TRUE(p->TakeNotices().empty()) << c.name;
    const std::string saved = ReadFile(m_path);

    c.fail(*p, *m_mount);
    p->SetUserName("Annie");
    p->Save();
    p->Save();
    const auto notices = p->TakeNotices();
    ASSERT_EQ(notices.size(), 1u) << c.name << ": " << ::testing::PrintToString(Describe(notices));
    EXPECT_EQ(notices[0].kind, enKind::kCannotSave) << c.name;
    EXPECT_EQ(notices[0].path, m_disk) << c.name;
    EXPECT_EQ(notices[0].reason, c.reason) << c.name;
    EXPECT_EQ(ReadFile(m_path), saved) << c.name << ": the last good save stays";
    EXPECT_EQ(Files(), (std::vector<std::string>{"prefsdb.dat", "prefsdb.dat.bak"})) << c.name;

    c.mend(*p, *m_mount);
    p->Save();
    EXPECT_TRUE(p->TakeNotices().empty()) << c.name;
    p.reset();
    auto next = OpenProfiles();
    EXPECT_TRUE(next->IsValid()) << c.name;
    EXPECT_EQ(next->GetUserName(0), "Annie") << c.name;
  }
}

TEST_F(ProfilesOnOwnDisk, AFolderThatCannotBeWrittenIsToldAtStartOnce) {
  {
    auto p = OpenProfiles();
    p->AddUser("Ann");
    p->Save();
  }
  const std::string saved = ReadFile(m_path);
  ASSERT_TRUE(m_mount->SetReadOnly(true));
  auto p = OpenProfiles();
  EXPECT_TRUE(p->IsValid());
  EXPECT_EQ(p->GetDB()->GetNumUsers(), 1);
  auto notices = p->TakeNotices();
  ASSERT_EQ(notices.size(), 1u) << ::testing::PrintToString(Describe(notices));
  EXPECT_EQ(notices[0].kind, enKind::kCannotSave);
  EXPECT_EQ(notices[0].path, m_disk);
  EXPECT_EQ(notices[0].reason, "the folder is read-only");
  // The saves that follow fail as announced: nothing more to tell.
  p->AddUser("Bob");
  p->Save();
  EXPECT_TRUE(p->TakeNotices().empty());
  EXPECT_EQ(ReadFile(m_path), saved);
  ASSERT_TRUE(m_mount->SetReadOnly(false));
}

TEST_F(ProfilesOnOwnDisk, ABadFileThatCannotBeMovedAsideIsNeverOverwritten) {
  const struct {
    const char* name;
    std::string bytes;  // "" for a file whose stored size is off by one
    const char* keptAs;  // where it goes once the disk takes writes
  } cases[] = {
      {"damaged", std::string(150, 'z'), ".damaged"},
      {"rejected", "", ".rejected"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(m_mount->SetReadOnly(false)) << c.name;
    for (const auto& name : Files()) fs::remove_all(m_disk + "/" + name);
    if (c.bytes.empty())
      WriteFileWithStoredSize(1, true);
    else
      std::ofstream(m_path, std::ios::binary) << c.bytes;
    const std::string before = ReadFile(m_path);
    ASSERT_TRUE(m_mount->SetReadOnly(true)) << c.name;

    auto p = OpenProfiles();
    auto notices = p->TakeNotices();
    ASSERT_EQ(notices.size(), 1u) << c.name << ": " << ::testing::PrintToString(Describe(notices));
    EXPECT_EQ(notices[0].kind, enKind::kNotKept) << c.name;
    EXPECT_EQ(notices[0].path, m_path) << c.name;
    EXPECT_EQ(notices[0].reason, "the folder is read-only") << c.name;
    ASSERT_NE(p->GetDB(), nullptr) << c.name;
    EXPECT_FALSE(p->CheckGameVersion()) << c.name;
    p->DeleteAllUsers();
    p->AddUser("Bob");
    p->Save();
    EXPECT_TRUE(p->TakeNotices().empty()) << c.name << ": already told that nothing is saved";
    EXPECT_EQ(ReadFile(m_path), before) << c.name;

    // Once the disk takes writes again, the bad file is moved aside before the first write;
    // nothing is written over it.
    ASSERT_TRUE(m_mount->SetReadOnly(false)) << c.name;
    p->Save();
    EXPECT_TRUE(p->TakeNotices().empty()) << c.name;
    EXPECT_EQ(ReadFile(m_path + c.keptAs), before) << c.name;
    EXPECT_EQ(OpenProfiles()->GetDB()->GetNumUsers(), 1) << c.name;
  }
}

// ---- the file and its backup at start: nothing good is lost or written over ----

namespace {

// A player file as the game writes it: one player "Ann" with a music volume, its true size,
// a game version ("" for none) and the count of saves it records. Returns its bytes.
std::string MakePlayerFile(const std::string& path, const std::string& version, int volume,
                           int saves = 1) {
  {
    TPrefsDB db(path, false);
    db.SetSizeKey("prefsdb_size");
    if (!version.empty()) db.SetStr("game_version", version, TPrefsDB::kGlobal, false);
    db.SetInt("prefsdb_saves", saves, TPrefsDB::kGlobal, false);
    db.SetCurrentUser(0);
    db.SetStr("name", "Ann", TPrefsDB::kCurrent, false);
    db.SetInt("music_volume", volume, TPrefsDB::kCurrent, false);
  }
  return ReadFile(path);
}

// A notice as one line, its paths without the test's folder.
std::string Tell(const stProfilesNotice& n, const std::string& dir) {
  std::string path = n.path;
  if (path.rfind(dir + "/", 0) == 0) path = path.substr(dir.size() + 1);
  std::string line = KindName(n.kind);
  if (n.kind == enKind::kRestored && n.fileState == TPrefsDB::enLoad::kMissing)
    line += " (file missing)";
  else if (n.kind == enKind::kRestored && n.fileState == TPrefsDB::enLoad::kEmpty)
    line += " (file empty)";
  else
    line += " " + path;
  if (!n.reason.empty()) line += ": " + n.reason;
  if (!n.version.empty()) line += " [" + n.version + "]";
  if (n.backupUnusable) line += ", the backup unusable too";
  return line;
}

}  // namespace

// Each case lays a player file and a backup, opens them as the game starts, lets the player
// add "Zed" and save twice, and starts again: it says what is loaded, what is kept aside
// (byte for byte what it was), what the player is told, and what the next start holds. The
// file is never left empty, and no temporary file outlives the start.
TEST_F(Profiles, EveryFileAndBackupCaseKeepsWhatIsGoodAndTellsWhatWasKept) {
  struct stCase {
    const char* name;
    std::function<void(const std::string& path)> make;
    bool fullDisk;                     // every write of the file fails with ENOSPC
    int volume;                        // Ann's music volume once open; -1: no player
    std::vector<std::pair<std::string, std::string>> keptAside;  // suffix, made from suffix
    std::vector<std::string> told;
    std::vector<std::string> nextStart;  // the players the next start reads
  };
  const auto stamp = [](const std::string& path, int secondsAgo) {
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(secondsAgo));
  };
  const std::string garbage(300, '\x5a');
  const stCase cases[] = {
      {"missing file, good backup",
       [&](const std::string& p) { MakePlayerFile(p + ".bak", "1.0", 9); }, false, 9, {},
       {"restored (file missing)"}, {"Ann", "Zed"}},
      {"damaged file, damaged backup",
       [&](const std::string& p) {
         std::ofstream(p, std::ios::binary) << garbage;
         std::ofstream(p + ".bak", std::ios::binary) << garbage.substr(10);
       },
       false, -1, {{".damaged", ""}, {".bak.damaged", ".bak"}},
       {"damaged prefsdb.dat.damaged",
        "backup kept prefsdb.dat.bak.damaged: it could not be read"},
       {"Zed"}},
      {"file and backup of a later version",
       [&](const std::string& p) {
         MakePlayerFile(p, "1.1", 7);
         MakePlayerFile(p + ".bak", "1.1", 6);
       },
       false, -1, {{".v1.1", ""}, {".bak.v1.1", ".bak"}},
       {"other version prefsdb.dat.v1.1 [1.1]",
        "backup kept prefsdb.dat.bak.v1.1: it is from another version of the game"},
       {"Zed"}},
      // An update: the file of the version before is read as this one's, untold.
      {"file and backup of an earlier version",
       [&](const std::string& p) {
         MakePlayerFile(p, "0.9", 7);
         MakePlayerFile(p + ".bak", "0.9", 6);
       },
       false, 7, {}, {}, {"Ann", "Zed"}},
      {"file of another version, backup of this one, the aside name taken",
       [&](const std::string& p) {
         MakePlayerFile(p, "2.0", 7);
         MakePlayerFile(p + ".bak", "1.0", 6);
         std::ofstream(p + ".v2.0") << "an earlier copy";
       },
       false, 6, {{".v2.0.2", ""}, {".v2.0", ".v2.0"}},
       {"restored prefsdb.dat.v2.0.2 [2.0]"}, {"Ann", "Zed"}},
      {"backup saved after the file, the file touched later",
       [&](const std::string& p) {
         MakePlayerFile(p, "1.0", 7, 4);
         MakePlayerFile(p + ".bak", "1.0", 8, 5);
         stamp(p, 60);
         stamp(p + ".bak", 120);
       },
       false, 7, {{".bak.newer", ".bak"}},
       {"backup kept prefsdb.dat.bak.newer: it is newer than the player file"},
       {"Ann", "Zed"}},
      {"a folder copied file first: the older backup touched later",
       [&](const std::string& p) {
         MakePlayerFile(p, "1.0", 7, 5);
         MakePlayerFile(p + ".bak", "1.0", 8, 4);
         stamp(p, 120);
         stamp(p + ".bak", 60);
       },
       false, 7, {}, {}, {"Ann", "Zed"}},
      {"file without a version, no backup",
       [&](const std::string& p) { MakePlayerFile(p, "", 7); }, false, 7,
       {{".noversion", ""}}, {"no version prefsdb.dat.noversion"}, {"Ann", "Zed"}},
      {"file without a version, good backup",
       [&](const std::string& p) {
         MakePlayerFile(p + ".bak", "1.0", 6);
         MakePlayerFile(p, "", 7);
       },
       false, 6, {{".noversion", ""}}, {"restored prefsdb.dat.noversion"}, {"Ann", "Zed"}},
      {"file and backup without a version: the file's players",
       [&](const std::string& p) {
         MakePlayerFile(p + ".bak", "", 6);
         MakePlayerFile(p, "", 7);
       },
       false, 7, {{".noversion", ""}}, {"no version prefsdb.dat.noversion"}, {"Ann", "Zed"}},
      {"missing file, backup without a version",
       [&](const std::string& p) { MakePlayerFile(p + ".bak", "", 6); }, false, 6, {},
       {"restored (file missing)"}, {"Ann", "Zed"}},
      {"empty file, good backup",
       [&](const std::string& p) {
         MakePlayerFile(p + ".bak", "1.0", 6);
         std::ofstream(p, std::ios::binary).flush();
       },
       false, 6, {}, {"restored (file empty)"}, {"Ann", "Zed"}},
      {"empty file, no backup",
       [&](const std::string& p) { std::ofstream(p, std::ios::binary).flush(); }, false, -1,
       {}, {"empty file prefsdb.dat"}, {"Zed"}},
      {"temporary files left by a killed write",
       [&](const std::string& p) {
         MakePlayerFile(p + ".bak", "1.0", 6, 1);
         MakePlayerFile(p, "1.0", 7, 2);
         std::ofstream(p + ".tmp", std::ios::binary) << garbage;
         std::ofstream(p + ".bak.tmp", std::ios::binary) << garbage;
       },
       false, 7, {}, {}, {"Ann", "Zed"}},
      {"a folder in the way of the backup's temporary file",
       [&](const std::string& p) {
         MakePlayerFile(p + ".bak", "1.0", 6);
         MakePlayerFile(p, "1.0", 7);
         fs::create_directories(p + ".bak.tmp");
       },
       false, 7, {{".bak", ".bak"}},
       {"cannot back up prefsdb.dat.bak.tmp: a folder is in the way"}, {"Ann", "Zed"}},
      {"empty file, empty backup",
       [&](const std::string& p) {
         std::ofstream(p, std::ios::binary).flush();
         std::ofstream(p + ".bak", std::ios::binary).flush();
       },
       false, -1, {{".bak.damaged", ".bak"}},
       {"empty file prefsdb.dat, the backup unusable too",
        "backup kept prefsdb.dat.bak.damaged: it could not be read"},
       {"Zed"}},
      {"file without a version, damaged backup",
       [&](const std::string& p) {
         MakePlayerFile(p, "", 7);
         std::ofstream(p + ".bak", std::ios::binary) << garbage;
       },
       false, 7, {{".noversion", ""}, {".bak.damaged", ".bak"}},
       {"no version prefsdb.dat.noversion, the backup unusable too",
        "backup kept prefsdb.dat.bak.damaged: it could not be read"},
       {"Ann", "Zed"}},
      {"damaged file, good backup, full disk during the restore",
       [&](const std::string& p) {
         std::ofstream(p, std::ios::binary) << garbage;
         MakePlayerFile(p + ".bak", "1.0", 9);
       },
       true, 9, {{".damaged", ""}, {".bak", ".bak"}},
       {"restored prefsdb.dat.damaged", "cannot save " + m_dir + ": the disk is full"},
       {"Ann"}},
  };
  for (const stCase& c : cases) {
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    c.make(m_path);
    std::map<std::string, std::string> made;
    for (const auto& e : fs::directory_iterator(m_dir))
      if (e.is_regular_file())
        made[e.path().filename().string().substr(std::string("prefsdb.dat").size())] =
            ReadFile(e.path());

    cProfiles p;
    p.SetPath(m_path);
    if (c.fullDisk)
      p.SetWriteHook([&](const std::string& path) { return path == m_path ? ENOSPC : 0; });
    p.Open();
    EXPECT_FALSE(fs::is_regular_file(m_path + ".tmp")) << c.name;
    EXPECT_FALSE(fs::is_regular_file(m_path + ".bak.tmp")) << c.name;
    if (!p.CheckGameVersion()) p.DeleteAllUsers();  // as the game's start does
    std::vector<std::string> told;
    for (const auto& n : p.TakeNotices()) told.push_back(Tell(n, m_dir));
    EXPECT_EQ(told, c.told) << c.name;
    if (c.volume < 0) {
      EXPECT_EQ(p.GetDB()->GetNumUsers(), 0) << c.name;
    } else {
      ASSERT_EQ(p.GetDB()->GetNumUsers(), 1) << c.name;
      stUserSettings s;
      p.GetSettings(s);
      EXPECT_EQ(s.music_volume, c.volume) << c.name;
    }
    p.AddUser("Zed");
    p.Save();
    p.Save();
    EXPECT_TRUE(p.TakeNotices().empty()) << c.name << ": told once";
    p.Close();
    EXPECT_FALSE(fs::exists(m_path) && fs::file_size(m_path) == 0) << c.name << ": left empty";
    for (const auto& [suffix, from] : c.keptAside)
      EXPECT_EQ(ReadFile(m_path + suffix), made[from]) << c.name << ": " << suffix;

    cProfiles next;
    next.SetPath(m_path);
    next.Open();
    std::vector<std::string> players;
    for (int i = 0; i < next.GetDB()->GetNumUsers(); ++i) players.push_back(next.GetUserName(i));
    EXPECT_EQ(players, c.nextStart) << c.name;
    // Ann's players were good: the backup still holds her.
    if (c.volume >= 0) {
      TPrefsDB backup(m_path + ".bak", true);
      EXPECT_EQ(backup.GetStr("name", "", 0), "Ann") << c.name;
    }
    fs::remove_all(m_path + ".bak.tmp");
  }
}

// A file written by another game version is never emptied: it is kept aside whole under its
// version's name, with its backup, and the game starts afresh beside them.
TEST_F(Profiles, AFileOfAnotherVersionIsKeptAsideWithItsPlayers) {
  {
    auto p = OpenProfiles();
    if (!p->CheckGameVersion()) p->DeleteAllUsers();  // as the game's start does
    p->AddUser("Ann");
    p->AddUser("Bob");
    p->Save();
    p->Save();
    EXPECT_TRUE(p->CheckGameVersion());
  }
  const std::string file = ReadFile(m_path);
  const std::string backup = ReadFile(m_path + ".bak");
  SetVersion("");  // the running version falls back to "0.1"
  {
    auto p = OpenProfiles();
    EXPECT_EQ(p->GetDB()->GetNumUsers(), 0);
    const auto notices = p->TakeNotices();
    ASSERT_EQ(notices.size(), 2u) << ::testing::PrintToString(Describe(notices));
    EXPECT_EQ(notices[0].kind, enKind::kOtherVersion);
    EXPECT_EQ(notices[0].path, m_path + ".v1.0");
    EXPECT_EQ(notices[0].version, "1.0");
    EXPECT_EQ(notices[1].kind, enKind::kBackupKept);
    EXPECT_EQ(notices[1].path, m_path + ".bak.v1.0");
    ASSERT_FALSE(p->CheckGameVersion());
    p->DeleteAllUsers();
  }
  EXPECT_EQ(ReadFile(m_path + ".v1.0"), file);
  EXPECT_EQ(ReadFile(m_path + ".bak.v1.0"), backup);
  auto p = OpenProfiles();
  EXPECT_TRUE(p->IsValid());
  EXPECT_TRUE(p->TakeNotices().empty());
  EXPECT_EQ(p->GetDB()->GetNumUsers(), 0);
  EXPECT_EQ(p->GetDB()->GetStr("game_version", "", TPrefsDB::kGlobal), "0.1");
  EXPECT_TRUE(p->CheckGameVersion());

  // An invalid file fails the check even when the versions agree.
  std::ofstream(m_path, std::ios::binary | std::ios::trunc).flush();
  auto invalid = OpenProfiles();
  EXPECT_FALSE(invalid->CheckGameVersion());
}

// ---- a part of the file that cannot be read comes from the backup ----

namespace {

// The int "goal" of the section "game_goals" of the current player in a file on disk, read by
// a database of its own; -1 when the section is missing or does not parse.
int GoalOnDisk(const std::string& path) {
  TPrefsDB db(path, false);
  db.Load();
  const int chunks = db.GetInt("game_goals_size", 0, TPrefsDB::kCurrent);
  const int n = db.GetBinary("game_goals_0", nullptr, 0, TPrefsDB::kCurrent);
  if (chunks != 1 || n <= 0) return -1;
  std::string bytes(size_t(n), '\0');
  db.GetBinary("game_goals_0", bytes.data(), n, TPrefsDB::kCurrent);
  cPropertyBag bag;
  int32_t goal = -1;
  if (!bag.Parse(bytes.data(), n) || !bag.GetInt("goal", goal)) return -1;
  return goal;
}

}  // namespace

// Ann saves goal 3 twice, so that the file and its backup both hold it; then the file's copy
// of the section is damaged (and saved, so the backup keeps the good one), or the damage is
// saved twice (both damaged), or the player is renamed with it (the backup holds another
// player). The next start reads the section as a reader that checks its value (0..10): a copy
// that cannot be read or fails the check is taken from the backup, told once, and the next
// save writes it into the file and the backup alike; the file as it was is kept byte for byte.
TEST_F(Profiles, ASectionTheFileCannotReadComesFromTheBackup) {
  const auto chunk = [](cProfiles& p, const std::string& bytes) {
    p.GetDB()->SetBinary("game_goals_0", bytes.data(), int(bytes.size()), TPrefsDB::kCurrent,
                         false);
  };
  const auto withGoal = [](cProfiles& p, int goal) {
    cPropertyBag bag;
    bag.SetInt("goal", goal);
    p.SavePropertyBag("game_goals", &bag);
  };
  const auto goalOfOneByte = [](cProfiles& p) {
    cPropertyBag bag;
    bag.SetBlob(1, "goal", "\x03");
    p.SavePropertyBag("game_goals", &bag);
  };
  enum class enBackup { kWhole, kDamagedToo, kOtherPlayer };
  const struct {
    const char* name;
    std::function<void(cProfiles&)> damage;
    enBackup backup;
    int loaded;        // the goal the reader keeps (-1: none, the part starts afresh)
    const char* told;  // the one notice
    int onDiskAfter;   // the goal file and backup hold after the next save (-1: none, the
                       // part started afresh and left the file)
    bool saveFirst = false;  // a save (the options, say) before the section is read
  } cases[] = {
      {"garbage bytes", [&](cProfiles& p) { chunk(p, std::string(96, '\xff')); },
       enBackup::kWhole, 3, "progress restored prefsdb.dat.damaged: goals", 3},
      {"a missing chunk",
       [](cProfiles& p) { p.GetDB()->SetInt("game_goals_size", 2, TPrefsDB::kCurrent, false); },
       enBackup::kWhole, 3, "progress restored prefsdb.dat.damaged: goals", 3},
      {"a negative chunk count",
       [](cProfiles& p) { p.GetDB()->SetInt("game_goals_size", -4, TPrefsDB::kCurrent, false); },
       enBackup::kWhole, 3, "progress restored prefsdb.dat.damaged: goals", 3},
      {"a value out of range", [&](cProfiles& p) { withGoal(p, 99); }, enBackup::kWhole, 3,
       "progress restored prefsdb.dat.damaged: goals", 3},
      {"garbage bytes, a save before the read",
       [&](cProfiles& p) { chunk(p, std::string(96, '\xff')); }, enBackup::kWhole, 3,
       "progress restored prefsdb.dat.damaged: goals", 3, true},
      {"a value of the wrong size", goalOfOneByte, enBackup::kWhole, 3,
       "progress restored prefsdb.dat.damaged: goals", 3},
      {"garbage bytes in both", [&](cProfiles& p) { chunk(p, std::string(96, '\xff')); },
       enBackup::kDamagedToo, -1, "progress damaged prefsdb.dat.damaged: goals", -1},
      {"a value out of range in both", [&](cProfiles& p) { withGoal(p, 99); },
       enBackup::kDamagedToo, -1, "progress damaged prefsdb.dat.damaged: goals", -1},
      // The backup lends a part to the same play-through of the same player only: a record of
      // the same identity under another name is not it, nor a new game of the same name;
      // records saved before they knew their play-through go by the name.
      {"garbage bytes, the player renamed since",
       [&](cProfiles& p) {
         chunk(p, std::string(96, '\xff'));
         p.GetDB()->SetStr("name", "Bob", TPrefsDB::kCurrent, false);
       },
       enBackup::kOtherPlayer, -1, "progress damaged prefsdb.dat.damaged: goals", -1},
      {"garbage bytes, the backup another play-through's of the same name",
       [&](cProfiles& p) {
         chunk(p, std::string(96, '\xff'));
         p.StartPlayThrough();
       },
       enBackup::kOtherPlayer, -1, "progress damaged prefsdb.dat.damaged: goals", -1},
      {"garbage bytes, records of no play-through, the same name",
       [&](cProfiles& p) {
         chunk(p, std::string(96, '\xff'));
         p.GetDB()->SetStr("playthrough", "", TPrefsDB::kCurrent, false);
       },
       enBackup::kWhole, 3, "progress restored prefsdb.dat.damaged: goals", 3},
      {"garbage bytes, records of no play-through, another name",
       [&](cProfiles& p) {
         chunk(p, std::string(96, '\xff'));
         p.GetDB()->SetStr("playthrough", "", TPrefsDB::kCurrent, false);
         p.GetDB()->SetStr("name", "Bob", TPrefsDB::kCurrent, false);
       },
       enBackup::kOtherPlayer, -1, "progress damaged prefsdb.dat.damaged: goals", -1},
  };
  for (const auto& c : cases) {
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    {
      auto p = OpenProfiles();
      p->AddUser("Ann");
      withGoal(*p, 3);
      p->Save();
      p->Save();
      c.damage(*p);
      p->Save();
      if (c.backup == enBackup::kDamagedToo) p->Save();
      ASSERT_TRUE(p->TakeNotices().empty()) << c.name;
    }
    ASSERT_EQ(GoalOnDisk(m_path + ".bak") == 3, c.backup != enBackup::kDamagedToo) << c.name;
    const std::string damaged = ReadFile(m_path);

    auto p = OpenProfiles();
    ASSERT_TRUE(p->TakeNotices().empty()) << c.name;
    if (c.saveFirst) {
      // The start checked every section already: the damaged copy never becomes the backup.
      p->Save();
      ASSERT_EQ(GoalOnDisk(m_path + ".bak"), 3) << c.name;
    }
    int loaded = -1;
    const bool read = p->LoadSection("game_goals", "goals", [&](cPropertyBag& bag) {
      loaded = -1;
      int32_t goal = 0;
      if (bag.GetInt("goal", goal) && (goal < 0 || goal > 10)) p->NoteDamagedProgress("goals");
      else if (bag.GetInt("goal", goal)) loaded = goal;
    });
    EXPECT_EQ(read, c.loaded >= 0) << c.name;
    EXPECT_EQ(loaded, c.loaded) << c.name;
    // Read again (the game reads some sections twice): nothing more is told.
    p->LoadSection("game_goals", "goals", [](cPropertyBag&) {});
    std::vector<std::string> told;
    for (const auto& n : p->TakeNotices()) told.push_back(Tell(n, m_dir));
    EXPECT_EQ(told, std::vector<std::string>{c.told}) << c.name;
    EXPECT_EQ(ReadFile(m_path + ".damaged"), damaged) << c.name << ": kept byte for byte";

    p->Save();
    p->Close();
    EXPECT_TRUE(p->TakeNotices().empty()) << c.name;
    EXPECT_EQ(GoalOnDisk(m_path), c.onDiskAfter) << c.name << ": the file";
    EXPECT_EQ(GoalOnDisk(m_path + ".bak"), c.onDiskAfter) << c.name << ": the backup";
    // The next start finds the section whole wherever it was mended.
    auto next = OpenProfiles();
    cPropertyBag bag;
    EXPECT_EQ(next->LoadPropertyBag("game_goals", &bag, "goals"), c.onDiskAfter >= 0) << c.name;
    next->TakeNotices();
  }
}

// Ann saves goal 3, Zed goal 5 (twice, so the backup holds both whole); then the two records'
// play-through identities change places in the file and both sections are garbled. Neither
// record is the backup's record of its identity and its name: neither is lent the other's
// goal, both start afresh, and each is told at its own read.
TEST_F(Profiles, TwoRecordsWithSwappedIdentitiesLendEachOtherNothing) {
  {
    auto p = OpenProfiles();
    for (const auto& [name, goal] : {std::pair<const char*, int>{"Ann", 3}, {"Zed", 5}}) {
      p->AddUser(name);
      cPropertyBag bag;
      bag.SetInt("goal", goal);
      p->SavePropertyBag("game_goals", &bag);
    }
    p->Save();
    p->Save();
    TPrefsDB* db = p->GetDB();
    const std::string ann = db->GetStr("playthrough", "", 0);
    const std::string zed = db->GetStr("playthrough", "", 1);
    ASSERT_NE(ann, zed);
    db->SetStr("playthrough", zed, 0, false);
    db->SetStr("playthrough", ann, 1, false);
    const std::string garbage(96, '\xff');
    for (int user : {0, 1})
      db->SetBinary("game_goals_0", garbage.data(), int(garbage.size()), user, false);
    p->Save();
  }
  for (const int user : {1, 0}) {
    {
      auto p = OpenProfiles();
      p->GetDB()->SetCurrentUser(user);
      p->Save();
    }
    auto p = OpenProfiles();
    cPropertyBag bag;
    int32_t goal = -1;
    EXPECT_FALSE(p->LoadPropertyBag("game_goals", &bag, "goals") && bag.GetInt("goal", goal))
        << p->GetCurrentUserName() << " reads goal " << goal;
    std::vector<std::string> told;
    for (const auto& n : p->TakeNotices()) told.push_back(Tell(n, m_dir));
    EXPECT_EQ(told, std::vector<std::string>{"progress damaged prefsdb.dat.damaged: goals"})
        << p->GetCurrentUserName();
  }
}

// Ann and Zed each save goal 3 (twice, so the backup holds both whole); then Ann's copy in the
// file is garbled and saved once. Zed starts, plays and saves: Ann's damaged copy never
// reaches the backup, and her own next start reads goal 3, told to her alone, once.
TEST_F(Profiles, AnotherPlayersDamagedPartNeverReachesTheBackup) {
  {
    auto p = OpenProfiles();
    for (const char* name : {"Ann", "Zed"}) {
      p->AddUser(name);
      cPropertyBag bag;
      bag.SetInt("goal", 3);
      p->SavePropertyBag("game_goals", &bag);
    }
    p->Save();
    p->Save();
    const std::string garbage(96, '\xff');
    p->GetDB()->SetBinary("game_goals_0", garbage.data(), int(garbage.size()), 0, false);
    p->Save();
  }
  const std::string damaged = ReadFile(m_path);
  const auto goalOf = [](const TPrefsDB& db, int user) {
    const int n = db.GetBinary("game_goals_0", nullptr, 0, user);
    std::string bytes(size_t(std::max(n, 0)), '\0');
    db.GetBinary("game_goals_0", bytes.data(), n, user);
    cPropertyBag bag;
    int32_t goal = -1;
    return bag.Parse(bytes.data(), int32_t(bytes.size())) && bag.GetInt("goal", goal) ? goal : -1;
  };
  {
    auto zed = OpenProfiles();
    ASSERT_EQ(zed->GetCurrentUserName(), "Zed");
    cPropertyBag bag;
    ASSERT_TRUE(zed->LoadPropertyBag("game_goals", &bag, "goals"));
    EXPECT_TRUE(zed->TakeNotices().empty()) << "Ann's part is not told to Zed";
    zed->Save();
    zed->Save();
  }
  EXPECT_EQ(ReadFile(m_path + ".damaged"), damaged) << "the file as read, kept aside";
  for (const char* file : {"", ".bak"}) {
    TPrefsDB db(m_path + file, false);
    db.Load();
    EXPECT_EQ(goalOf(db, 0), 3) << "Ann's goal in prefsdb.dat" << file;
  }
  {
    auto ann = OpenProfiles();
    ann->GetDB()->SetCurrentUser(0);
    ann->Save();
  }
  auto ann = OpenProfiles();
  ASSERT_EQ(ann->GetCurrentUserName(), "Ann");
  cPropertyBag bag;
  int32_t goal = -1;
  ASSERT_TRUE(ann->LoadPropertyBag("game_goals", &bag, "goals"));
  EXPECT_TRUE(bag.GetInt("goal", goal));
  EXPECT_EQ(goal, 3);
  std::vector<std::string> told;
  for (const auto& n : ann->TakeNotices()) told.push_back(Tell(n, m_dir));
  EXPECT_EQ(told, std::vector<std::string>{"progress restored prefsdb.dat.damaged: goals"});
  cPropertyBag again;
  ann->LoadPropertyBag("game_goals", &again, "goals");
  EXPECT_TRUE(ann->TakeNotices().empty()) << "told once";
}

// Each start that finds a damaged part keeps the file as read aside, but only two such
// copies ever stand: the oldest (".damaged") and the newest (".damaged.2").
TEST_F(Profiles, OnlyTheOldestAndTheNewestDamagedCopiesAreKept) {
  std::vector<std::string> damagedFiles;
  for (int start = 0; start < 4; ++start) {
    {
      auto p = OpenProfiles();
      if (start == 0) p->AddUser("Ann");
      cPropertyBag bag;
      bag.SetInt("goal", start);
      p->SavePropertyBag("game_goals", &bag);
      p->Save();
      p->Save();
      const std::string garbage(96 + start, '\xff');
      p->GetDB()->SetBinary("game_goals_0", garbage.data(), int(garbage.size()),
                            TPrefsDB::kCurrent, false);
      p->Save();
    }
    damagedFiles.push_back(ReadFile(m_path));
    auto p = OpenProfiles();
    p->TakeNotices();
  }
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(m_dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"prefsdb.dat", "prefsdb.dat.bak",
                                             "prefsdb.dat.damaged", "prefsdb.dat.damaged.2"}));
  EXPECT_EQ(ReadFile(m_path + ".damaged"), damagedFiles.front()) << "the oldest";
  EXPECT_EQ(ReadFile(m_path + ".damaged.2"), damagedFiles.back()) << "the newest";
}

// With the folder read-only, a file that cannot be used (and cannot be moved aside) still gives
// way to a good backup: the player plays with the backup's players and is told, in the one
// notice, that nothing is saved until the folder can be written. Once it can, the file is
// moved aside before the first write.
TEST_F(ProfilesOnOwnDisk, AGoodBackupIsReadWhenTheFolderIsReadOnly) {
  const struct {
    const char* name;
    std::function<void(const std::string&)> make;  // the file
    const char* keptAs;
  } cases[] = {
      {"damaged file",
       [](const std::string& p) { std::ofstream(p, std::ios::binary) << std::string(150, 'z'); },
       ".damaged"},
      {"file without a version", [](const std::string& p) { MakePlayerFile(p, "", 7); },
       ".noversion"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(m_mount->SetReadOnly(false)) << c.name;
    for (const auto& name : Files()) fs::remove_all(m_disk + "/" + name);
    MakePlayerFile(m_path + ".bak", "1.0", 9);
    c.make(m_path);
    const std::string before = ReadFile(m_path);
    ASSERT_TRUE(m_mount->SetReadOnly(true)) << c.name;

    auto p = OpenProfiles();
    std::vector<std::string> told;
    for (const auto& n : p->TakeNotices()) told.push_back(Tell(n, m_disk));
    EXPECT_EQ(told, std::vector<std::string>{"restored : the folder is read-only"}) << c.name;
    ASSERT_TRUE(p->CheckGameVersion()) << c.name;
    ASSERT_EQ(p->GetDB()->GetNumUsers(), 1) << c.name;
    stUserSettings s;
    p->GetSettings(s);
    EXPECT_EQ(s.music_volume, 9) << c.name << ": the backup's player";
    p->SetMusicVolume(4);
    p->Save();
    EXPECT_TRUE(p->TakeNotices().empty()) << c.name << ": already told that nothing is saved";
    EXPECT_EQ(ReadFile(m_path), before) << c.name;

    ASSERT_TRUE(m_mount->SetReadOnly(false)) << c.name;
    p->Save();
    p->Close();
    EXPECT_TRUE(p->TakeNotices().empty()) << c.name;
    EXPECT_EQ(ReadFile(m_path + c.keptAs), before) << c.name;
    auto next = OpenProfiles();
    EXPECT_TRUE(next->TakeNotices().empty()) << c.name;
    next->GetSettings(s);
    EXPECT_EQ(s.music_volume, 4) << c.name;
  }
}

// A backup that cannot be written is told as such (the progress is saved), and a file that
// then cannot be written is still told: the one does not silence the other.
TEST_F(Profiles, AStaleBackupDoesNotSilenceAFileThatCannotBeSaved) {
  MakePlayerFile(m_path, "1.0", 7);
  fs::create_directories(m_path + ".bak.tmp");
  bool diskFull = false;
  cProfiles p;
  p.SetPath(m_path);
  p.SetWriteHook(
      [&](const std::string& path) { return diskFull && path == m_path ? ENOSPC : 0; });
  p.Open();
  std::vector<std::string> told;
  for (const auto& n : p.TakeNotices()) told.push_back(Tell(n, m_dir));
  EXPECT_EQ(told,
            std::vector<std::string>{"cannot back up prefsdb.dat.bak.tmp: a folder is in the way"});
  p.Save();
  EXPECT_TRUE(p.TakeNotices().empty()) << "the stale backup is told once";
  diskFull = true;
  p.Save();
  told.clear();
  for (const auto& n : p.TakeNotices()) told.push_back(Tell(n, m_dir));
  EXPECT_EQ(told, std::vector<std::string>{"cannot save " + m_dir + ": the disk is full"});
  diskFull = false;
  p.Close();
  fs::remove_all(m_path + ".bak.tmp");
}

// A nearly full disk: the copy of the damaged file would leave no room for the mending save,
// so it is not written; the part still comes from the backup and the save that mends it
// goes through, file and backup alike.
TEST_F(ProfilesOnOwnDisk, AFullDiskSkipsTheDamagedCopyNotTheMendingSave) {
  const std::string big(40 * 1024, 'g');
  {
    auto p = OpenProfiles();
    p->AddUser("Ann");
    // A large part that stays whole, so that a copy of the file is as large as the file.
    cPropertyBag large, goals;
    for (int i = 0; i < 80; ++i) large.SetString("k" + std::to_string(i), big.substr(0, 500));
    p->SavePropertyBag("game_journal", &large);
    goals.SetInt("goal", 3);
    p->SavePropertyBag("game_goals", &goals);
    p->Save();
    p->Save();
    const std::string garbage(96, '\xff');
    p->GetDB()->SetBinary("game_goals_0", garbage.data(), int(garbage.size()),
                          TPrefsDB::kCurrent, false);
    p->Save();
  }
  // Fill the disk up to room for the mending save (one temporary file at a time, the file's
  // and then the backup's) and a little more, but not for a copy of the file besides.
  const uint64_t file = fs::file_size(m_path);
  const uint64_t whole = fs::file_size(m_path + ".bak");
  const fs::space_info space = fs::space(m_disk);
  const uint64_t leave = whole + 24 * 1024;
  ASSERT_GT(space.available, leave);
  std::ofstream(m_disk + "/filler", std::ios::binary)
      << std::string(size_t(space.available - leave), 'f');
  ASSERT_LT(fs::space(m_disk).available, file + 2 * whole + 64 * 1024);

  auto p = OpenProfiles();
  cPropertyBag bag;
  ASSERT_TRUE(p->LoadPropertyBag("game_goals", &bag, "goals"));
  int32_t goal = 0;
  EXPECT_TRUE(bag.GetInt("goal", goal));
  EXPECT_EQ(goal, 3);
  const auto notices = p->TakeNotices();
  ASSERT_EQ(notices.size(), 1u) << ::testing::PrintToString(Describe(notices));
  EXPECT_EQ(notices[0].kind, enKind::kProgressRestored);
  EXPECT_EQ(notices[0].path, "") << "no copy kept";
  p->Save();
  p->Close();
  EXPECT_TRUE(p->TakeNotices().empty()) << "the mending save went through";
  EXPECT_FALSE(fs::exists(m_path + ".damaged"));
  for (const char* name : {"", ".bak"}) {
    TPrefsDB db(m_path + name, false);
    db.Load();
    std::string bytes(size_t(std::max(db.GetBinary("game_goals_0", nullptr, 0, TPrefsDB::kCurrent), 0)), '\0');
    db.GetBinary("game_goals_0", bytes.data(), int(bytes.size()), TPrefsDB::kCurrent);
    cPropertyBag mended;
    goal = 0;
    EXPECT_TRUE(mended.Parse(bytes.data(), int32_t(bytes.size())) && mended.GetInt("goal", goal))
        << "prefsdb.dat" << name << " holds the part whole";
    EXPECT_EQ(goal, 3) << "prefsdb.dat" << name;
  }
}

// ---- the start's check in steps ----

namespace {

// The layout of the sections the fixtures below write: a goal of 0..10 and open keys beside.
bool PartLayout(const std::string& section, const tSavedRecord&, cSavedLayout& layout) {
  if (section.rfind("part_", 0) != 0) return false;
  layout.Int("goal", 0, 10).Unknown(cSavedLayout::enUnknown::kOpen);
  return true;
}

// A player file of `players` players, each with `sections` parts ("part_0" ...) of goal 3 and
// `pad` bytes beside, saved twice so that the backup holds them whole; then, in the file alone,
// the first player's part_1 is garbled and the last player's part_2 holds goal 99 (both come
// from the backup), and the second player's part_3 holds goal 99 in both (it starts afresh).
void WriteManyPlayers(const std::string& path, int players, int sections, int pad) {
  cProfiles p;
  p.SetPath(path);
  p.Open();
  const auto save = [&](int user, int section, int goal) {
    p.GetDB()->SetCurrentUser(user);
    cPropertyBag bag;
    bag.SetInt("goal", goal);
    if (pad > 0) {
      const std::string bytes(size_t(pad), 'p');
      bag.SetBlob(pad, "pad", bytes.data());
    }
    p.SavePropertyBag("part_" + std::to_string(section), &bag);
  };
  for (int user = 0; user < players; ++user) {
    p.AddUser("Player " + std::to_string(user));
    for (int section = 0; section < sections; ++section) save(user, section, 3);
  }
  save(1, 3, 99);
  p.Save();
  p.Save();
  const std::string garbage(96, '\xff');
  p.GetDB()->SetBinary("part_1_0", garbage.data(), int(garbage.size()), 0, false);
  save(players - 1, 2, 99);
  p.Save();
  p.Close();
}

// Every player's parts as the profiles hold them, the notes of what the check did to them,
// and the name of the copy kept aside.
std::vector<std::string> RecordsOf(const cProfiles& p) {
  std::vector<std::string> out;
  const TPrefsDB& db = *p.GetDB();
  for (int user = 0; user < db.GetNumUsers(); ++user) {
    for (const std::string& key : db.GetKeys(user)) {
      std::string line = std::to_string(user) + " " + key + " ";
      if (key.rfind("part_", 0) == 0 && key.size() > 5 &&
          key.compare(key.size() - 5, 5, "_size") == 0) {
        line += std::to_string(db.GetInt(key, -1, user));
      } else if (key.rfind("part_", 0) == 0 && key.find("revision") == std::string::npos) {
        std::string bytes(size_t(std::max(db.GetBinary(key, nullptr, 0, user), 0)), '\0');
        db.GetBinary(key, bytes.data(), int(bytes.size()), user);
        line += bytes;
      } else if (key.rfind("mended_", 0) == 0) {
        line += fs::path(db.GetStr(key, "", user)).filename().string();
      } else {
        continue;
      }
      out.push_back(line);
    }
  }
  return out;
}

}  // namespace

// The check of a file of many players, run a step at a time as the loading screen runs it:
// no step judges more copies than its bounds allow (in count, and in bytes for large parts),
// the check takes many steps, and what it leaves (the parts, taken from the backup or started
// afresh, the notes told at each player's read, the copy kept aside) is what the whole check at
// once leaves.
TEST_F(Profiles, TheStartsCheckInStepsIsBoundedEachStepAndEndsAsTheWholeCheck) {
  struct stCase {
    const char* name;
    int players, sections, pad;
  };
  const stCase cases[] = {{"many small parts", 6, 30, 0}, {"large parts", 3, 12, 120 * 1024}};
  for (const stCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int64_t partBytes = c.pad + 64;
    const int bound = int(std::min<int64_t>(cProfiles::kCheckStepSections,
                                            cProfiles::kCheckStepBytes / partBytes + 2));
    std::vector<std::string> records[2], told[2];
    int judged[2] = {0, 0};
    for (const bool steps : {false, true}) {
      const std::string dir = m_dir + (steps ? "/steps" : "/once");
      fs::remove_all(dir);
      fs::create_directories(dir);
      WriteManyPlayers(dir + "/prefsdb.dat", c.players, c.sections, c.pad);
      cProfiles p;
      p.SetPath(dir + "/prefsdb.dat");
      p.SetCheckInSteps(steps);
      p.Open();
      p.SetSectionLayouts(PartLayout);
      if (steps) {
        EXPECT_EQ(p.JudgementCount(), 0) << "judged before the first step";
        int stepsTaken = 0;
        for (bool done = false; !done;) {
          const int before = p.JudgementCount();
          done = p.CheckPlayersStep();
          ++stepsTaken;
          ASSERT_LT(stepsTaken, 10000) << "the check never ends";
          EXPECT_LE(p.JudgementCount() - before, bound) << "step " << stepsTaken;
          if (!done) {
            EXPECT_GT(p.JudgementCount(), before) << "step " << stepsTaken;
          }
        }
        EXPECT_GE(stepsTaken, c.players * c.sections / bound) << "the check was not spread";
        const int done = p.JudgementCount();
        EXPECT_TRUE(p.CheckPlayersStep()) << "done stays done";
        EXPECT_EQ(p.JudgementCount(), done);
      }
      judged[steps] = p.JudgementCount();
      records[steps] = RecordsOf(p);
      for (int user = 0; user < c.players; ++user) {
        p.GetDB()->SetCurrentUser(user);
        for (int section = 0; section < c.sections; ++section) {
          cPropertyBag bag;
          p.LoadPropertyBag("part_" + std::to_string(section), &bag);
        }
        for (const auto& n : p.TakeNotices()) told[steps].push_back(Tell(n, dir));
      }
      p.Close();
    }
    EXPECT_EQ(judged[1], judged[0]) << "each part judged once, the damaged with the backup's";
    EXPECT_EQ(judged[0], c.players * c.sections + 3);
    EXPECT_EQ(records[1], records[0]);
    EXPECT_EQ(told[1], told[0]);
    EXPECT_EQ(told[0], (std::vector<std::string>{"progress restored prefsdb.dat.damaged: part_1",
                                                 "progress damaged prefsdb.dat.damaged: part_3",
                                                 "progress restored prefsdb.dat.damaged: part_2"}));
  }
}

// A check in steps that a write, a read or the close meets half done is finished first: the
// last player's part that the steps had not reached yet comes from the backup, and the
// backup written never takes its damaged copy.
TEST_F(Profiles, AWriteAReadOrTheCloseFinishesACheckInStepsFirst) {
  for (const char* first : {"save", "read", "close"}) {
    SCOPED_TRACE(first);
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    WriteManyPlayers(m_path, 4, 30, 0);
    {
      cProfiles p;
      p.SetPath(m_path);
      p.SetCheckInSteps(true);
      p.Open();
      p.SetSectionLayouts(PartLayout);
      ASSERT_FALSE(p.CheckPlayersStep());
      ASSERT_LT(p.JudgementCount(), 4 * 30);
      const std::string what = first;
      if (what == "save") {
        p.Save();
        p.WaitForWrites();
      } else if (what == "read") {
        cPropertyBag bag;
        p.GetDB()->SetCurrentUser(0);
        p.LoadPropertyBag("part_0", &bag);
      }
      if (what != "close") {
        EXPECT_GE(p.JudgementCount(), 4 * 30 + 3) << "the check was not finished first";
        const int judged = p.JudgementCount();
        EXPECT_TRUE(p.CheckPlayersStep());
        EXPECT_EQ(p.JudgementCount(), judged) << "judged again";
        p.Save();
      }
      p.Close();
    }
    TPrefsDB backup(m_path + ".bak", false);
    backup.Load();
    std::string bytes(size_t(std::max(backup.GetBinary("part_2_0", nullptr, 0, 3), 0)), '\0');
    backup.GetBinary("part_2_0", bytes.data(), int(bytes.size()), 3);
    cPropertyBag bag;
    int32_t goal = -1;
    EXPECT_TRUE(bag.Parse(bytes.data(), int32_t(bytes.size())) && bag.GetInt("goal", goal));
    EXPECT_EQ(goal, 3) << "the last player's part in the backup";
  }
}
