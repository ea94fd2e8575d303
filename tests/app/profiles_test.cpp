#include "app/profiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/property_bag.h"
#include "platform/framework/platform.h"
#include "platform/framework/prefs_db.h"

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
      {"small file, size matches", enFile::kSmallMatching, true, 0, ""},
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
      EXPECT_EQ(ReadFile(m_path), "") << c.name << ": the rejected file is replaced by an empty one";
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

TEST_F(Profiles, AVersionMismatchDeletesEveryPlayer) {
  {
    auto p = OpenProfiles();
    p->AddUser("Ann");
    p->AddUser("Bob");
    p->Save();
    EXPECT_TRUE(p->CheckGameVersion());
  }
  SetVersion("");  // the running version falls back to "0.1"
  {
    auto p = OpenProfiles();
    EXPECT_TRUE(p->IsValid());
    EXPECT_EQ(p->GetDB()->GetNumUsers(), 2);
    ASSERT_FALSE(p->CheckGameVersion());
    p->DeleteAllUsers();
    EXPECT_EQ(p->GetDB()->GetNumUsers(), 0);
  }
  auto p = OpenProfiles();
  EXPECT_TRUE(p->IsValid());
  EXPECT_EQ(p->GetDB()->GetNumUsers(), 0);
  EXPECT_EQ(p->GetDB()->GetStr("game_version", "", TPrefsDB::kGlobal), "0.1");
  EXPECT_TRUE(p->CheckGameVersion());

  // An invalid file fails the check even when the versions agree.
  std::ofstream(m_path, std::ios::binary | std::ios::trunc).flush();
  auto invalid = OpenProfiles();
  EXPECT_FALSE(invalid->CheckGameVersion());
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
  const char bytes[] = {1, 0, 0, 0, 'k', 0, 0, 0, 0, 0, 1, 0, 0, 0, 18, 0, 0, 0, 9};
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

  p->DeleteAllUsers();
  p->ResetFile(true);
  EXPECT_EQ(p->GetDB(), nullptr);
  EXPECT_TRUE(fs::exists(m_path));
  EXPECT_EQ(fs::file_size(m_path), 0u);
}
