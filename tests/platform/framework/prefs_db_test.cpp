#include "platform/framework/prefs_db.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/framework/content_reader.h"
#include "platform/framework/debug.h"
#include "platform/framework/platform.h"
#include "platform/framework/prefs_writer.h"

using RO50::TPrefsDB;
namespace fs = std::filesystem;

namespace {

// A fresh folder per test in the player folder; the database file lives in it.
class PrefsDB : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_dir = RO50::TPlatform::GetInstance()->GetUserFolder() + "prefs_db_test/" + info->name();
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    m_path = m_dir + "/prefsdb.dat";
  }
  std::string ReadFile(const std::string& path) const {
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  }
  void WriteFile(const std::string& path, const std::string& bytes) const {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  std::vector<std::string> FilesInDir() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(m_dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string m_dir;
  std::string m_path;
};

}  // namespace

TEST_F(PrefsDB, ValuesPlayersAndTheCurrentPlayerSurviveAReopen) {
  {
    TPrefsDB db(m_path, true);
    EXPECT_EQ(db.GetLoadResult(), TPrefsDB::enLoad::kMissing);
    db.SetStr("game_version", "1.2", TPrefsDB::kGlobal, false);
    ASSERT_TRUE(db.SetCurrentUser(0));
    db.SetStr("name", "Ann", TPrefsDB::kCurrent, false);
    ASSERT_TRUE(db.SetCurrentUser(1));
    db.SetStr("name", "Bob", TPrefsDB::kCurrent, false);
    db.SetInt("music_volume", -7, 1, false);
    const char blob[] = {1, 0, 2, 0};
    db.SetBinary("save_0", blob, 4, 0, false);
    db.SetBinary("empty", nullptr, 0, 0, false);
    ASSERT_TRUE(db.SavePrefs());
  }
  TPrefsDB db(m_path, true);
  EXPECT_EQ(db.GetLoadResult(), TPrefsDB::enLoad::kLoaded);
  EXPECT_EQ(db.GetNumUsers(), 2);
  EXPECT_EQ(db.GetCurrentUser(), 1);
  EXPECT_EQ(db.GetStr("game_version", "", TPrefsDB::kGlobal), "1.2");
  EXPECT_EQ(db.GetStr("name", "", 0), "Ann");
  EXPECT_EQ(db.GetStr("name", "", TPrefsDB::kCurrent), "Bob");
  EXPECT_EQ(db.GetInt("music_volume", 50, TPrefsDB::kCurrent), -7);
  EXPECT_EQ(db.GetInt("music_volume", 50, 0), 50);
  char got[4] = {};
  EXPECT_EQ(db.GetBinary("save_0", nullptr, 0, 0), 4);
  EXPECT_EQ(db.GetBinary("save_0", got, 4, 0), 0);
  EXPECT_EQ(std::string(got, 4), std::string("\1\0\2\0", 4));
  EXPECT_EQ(db.GetBinary("empty", nullptr, 0, 0), 0);
  // A value read as another type than it was stored counts as missing.
  EXPECT_EQ(db.GetInt("name", 3, 0), 3);
  EXPECT_EQ(db.GetStr("music_volume", "d", 1), "d");
  EXPECT_EQ(db.GetBinary("name", nullptr, 0, 0), -1);
  // Records that do not exist.
  EXPECT_EQ(db.GetInt("music_volume", 9, 2), 9);
  EXPECT_FALSE(db.SetInt("x", 1, 2, false));
  EXPECT_FALSE(db.SetInt("x", 1, -3, false));
}

TEST_F(PrefsDB, NothingIsCreatedUntilWrittenAndPendingChangesAreWrittenAtTheEnd) {
  { TPrefsDB db(m_path, true); }
  EXPECT_FALSE(fs::exists(m_path));
  {
    TPrefsDB db(m_path, true);
    db.SetInt("k", 5, TPrefsDB::kGlobal, false);
    EXPECT_FALSE(fs::exists(m_path));
  }
  TPrefsDB db(m_path, true);
  EXPECT_EQ(db.GetInt("k", 0, TPrefsDB::kGlobal), 5);
  // Not loading starts empty and leaves the file alone.
  const std::string before = ReadFile(m_path);
  { TPrefsDB fresh(m_path, false); EXPECT_EQ(fresh.GetInt("k", 0, TPrefsDB::kGlobal), 0); }
  EXPECT_EQ(ReadFile(m_path), before);
}

struct stUserCase {
  const char* name;
  int current;        // before
  int deleteIndex;
  bool ok;
  int currentAfter;
  std::vector<std::string> namesAfter;
};

TEST_F(PrefsDB, DeleteUserShiftsLaterPlayersAndTheCurrentIndex) {
  const stUserCase cases[] = {
      {"before current", 2, 0, true, 1, {"b", "c"}},
      {"after current", 0, 2, true, 0, {"a", "b"}},
      {"the current one", 1, 1, true, -1, {"a", "c"}},
      {"out of range", 1, 3, false, 1, {"a", "b", "c"}},
      {"negative", 1, -1, false, 1, {"a", "b", "c"}},
  };
  for (const auto& c : cases) {
    TPrefsDB db(m_path, false);
    for (const char* n : {"a", "b", "c"}) {
      ASSERT_TRUE(db.SetCurrentUser(db.GetNumUsers()));
      db.SetStr("name", n, TPrefsDB::kCurrent, false);
    }
    ASSERT_TRUE(db.SetCurrentUser(c.current));
    EXPECT_EQ(db.DeleteUser(c.deleteIndex), c.ok) << c.name;
    EXPECT_EQ(db.GetCurrentUser(), c.currentAfter) << c.name;
    std::vector<std::string> names;
    for (int i = 0; i < db.GetNumUsers(); ++i) names.push_back(db.GetStr("name", "", i));
    EXPECT_EQ(names, c.namesAfter) << c.name;
    ASSERT_TRUE(db.SavePrefs());
    TPrefsDB back(m_path, true);
    EXPECT_EQ(back.GetCurrentUser(), c.currentAfter) << c.name;
    EXPECT_EQ(back.GetNumUsers(), int(c.namesAfter.size())) << c.name;
  }
  TPrefsDB db(m_path, false);
  EXPECT_FALSE(db.SetCurrentUser(1));  // only index == count creates
  EXPECT_FALSE(db.SetCurrentUser(-1));
  EXPECT_EQ(db.GetNumUsers(), 0);
}

TEST_F(PrefsDB, WithoutACurrentPlayerTheGuestRecordIsUsedAndKept) {
  {
    TPrefsDB db(m_path, false);
    db.SetInt("widescreen_mode", 0, TPrefsDB::kCurrent, true);
  }
  TPrefsDB db(m_path, true);
  EXPECT_EQ(db.GetNumUsers(), 0);
  EXPECT_EQ(db.GetInt("widescreen_mode", 1, TPrefsDB::kCurrent), 0);
  // A new player starts with an empty record of its own.
  ASSERT_TRUE(db.SetCurrentUser(0));
  EXPECT_EQ(db.GetInt("widescreen_mode", 1, TPrefsDB::kCurrent), 1);
}

TEST_F(PrefsDB, BinaryValuesUpToFourMiB) {
  TPrefsDB db(m_path, false);
  std::vector<char> big(TPrefsDB::kMaxValueSize + 1, 'x');
  big[0] = 'a';
  big[TPrefsDB::kMaxValueSize - 1] = 'z';
  EXPECT_TRUE(db.SetBinary("big", big.data(), TPrefsDB::kMaxValueSize, TPrefsDB::kGlobal, true));
  EXPECT_FALSE(
      db.SetBinary("bigger", big.data(), TPrefsDB::kMaxValueSize + 1, TPrefsDB::kGlobal, true));
  EXPECT_FALSE(db.SetBinary("bad", nullptr, 3, TPrefsDB::kGlobal, false));
  EXPECT_FALSE(db.SetBinary("bad", big.data(), -1, TPrefsDB::kGlobal, false));

  TPrefsDB back(m_path, true);
  EXPECT_EQ(back.GetBinary("big", nullptr, 0, TPrefsDB::kGlobal), TPrefsDB::kMaxValueSize);
  EXPECT_LT(back.GetBinary("bigger", nullptr, 0, TPrefsDB::kGlobal), 0);
  std::vector<char> got(TPrefsDB::kMaxValueSize + 1, '-');
  EXPECT_EQ(back.GetBinary("big", got.data(), TPrefsDB::kMaxValueSize, TPrefsDB::kGlobal), 0);
  EXPECT_EQ(got[0], 'a');
  EXPECT_EQ(got[TPrefsDB::kMaxValueSize - 1], 'z');
  // Asking for more than is stored fills nothing.
  got.assign(got.size(), '-');
  EXPECT_LT(back.GetBinary("big", got.data(), TPrefsDB::kMaxValueSize + 1, TPrefsDB::kGlobal), 0);
  EXPECT_EQ(got[0], '-');
  EXPECT_EQ(back.GetBinary("big", got.data(), 2, TPrefsDB::kGlobal), 0);
  EXPECT_EQ(std::string(got.data(), 3), "ax-");
}

TEST_F(PrefsDB, TheSizeKeyHoldsTheFileSizeAfterEveryWrite) {
  TPrefsDB db(m_path, true);
  db.SetSizeKey("prefsdb_size");
  auto check = [&](const char* what) {
    const auto size = fs::file_size(m_path);
    EXPECT_EQ(db.GetInt("prefsdb_size", -1, TPrefsDB::kGlobal), int(size)) << what;
    TPrefsDB back(m_path, true);
    EXPECT_EQ(back.GetInt("prefsdb_size", -1, TPrefsDB::kGlobal), int(size)) << what;
  };
  db.SetInt("prefsdb_size", 0, TPrefsDB::kGlobal, true);
  check("explicit zero");
  db.SetCurrentUser(0);
  db.SetStr("name", "a fairly long player name", TPrefsDB::kCurrent, true);
  check("name");
  std::vector<char> blob(70000, 'b');
  db.SetBinary("save_0", blob.data(), int(blob.size()), TPrefsDB::kCurrent, false);
  db.SavePrefs();
  check("save");
  db.DeleteUser(0);
  db.SavePrefs();
  check("deleted");
}

TEST_F(PrefsDB, DamagedFilesAreSetAsideNotDeleted) {
  std::string good;
  {
    TPrefsDB db(m_path, false);
    db.SetStr("game_version", "0.1", TPrefsDB::kGlobal, true);
    good = ReadFile(m_path);
  }
  std::string flipped = good;
  flipped[flipped.size() / 2] ^= 0x20;
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"truncated", good.substr(0, good.size() - 1)},
      {"one byte changed", flipped},
      {"one byte added", good + "x"},
      {"not ours", "[prefs]\nname=x\n"},
      {"header only", good.substr(0, 20)},
  };
  for (const auto& c : cases) {
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    WriteFile(m_path, c.bytes);
    RO50::pfTakeDbgCapture();
    TPrefsDB db(m_path, true);
    EXPECT_EQ(db.GetLoadResult(), TPrefsDB::enLoad::kDamaged) << c.name;
    EXPECT_EQ(db.GetStr("game_version", "none", TPrefsDB::kGlobal), "none") << c.name;
    EXPECT_EQ(db.GetSetAsidePath(), m_path + ".damaged") << c.name;
    EXPECT_EQ(ReadFile(m_path + ".damaged"), c.bytes) << c.name;
    EXPECT_NE(RO50::pfTakeDbgCapture().find("damaged"), std::string::npos) << c.name;
    EXPECT_FALSE(fs::exists(m_path)) << c.name;
  }
  // A second damaged file does not replace the first one kept.
  WriteFile(m_path, "again");
  TPrefsDB db(m_path, true);
  EXPECT_EQ(db.GetSetAsidePath(), m_path + ".damaged.2");
  EXPECT_EQ(ReadFile(m_path + ".damaged"), good.substr(0, 20));

  // An empty file is not damage: nothing to keep.
  WriteFile(m_path, "");
  TPrefsDB empty(m_path, true);
  EXPECT_EQ(empty.GetLoadResult(), TPrefsDB::enLoad::kEmpty);
  EXPECT_TRUE(fs::exists(m_path));
}

// What stands at the file's place but cannot be read as it (a folder, a file over the size
// limit of saved data) is set aside like a damaged file, so the next save can be written and
// nothing of the player's is overwritten.
TEST_F(PrefsDB, AFolderOrAnOversizedFileIsSetAside) {
  for (const char* what : {"folder", "oversized"}) {
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    if (std::string(what) == "folder") {
      fs::create_directories(m_path + "/inside");
    } else {
      WriteFile(m_path, "");
      fs::resize_file(m_path, RO50::MaxFileBytes(RO50::enFileKind::kSave) + 1);
    }
    RO50::pfTakeDbgCapture();
    TPrefsDB db(m_path, true);
    EXPECT_EQ(db.GetLoadResult(), TPrefsDB::enLoad::kDamaged) << what;
    EXPECT_EQ(db.GetSetAsidePath(), m_path + ".damaged") << what;
    EXPECT_TRUE(fs::exists(m_path + ".damaged")) << what;
    const std::string dbg = RO50::pfTakeDbgCapture();
    EXPECT_NE(dbg.find(what == std::string("folder") ? "is a folder" : "more than a saved file"),
              std::string::npos)
        << what << ": " << dbg;
    EXPECT_TRUE(db.SetStr("game_version", "0.2", TPrefsDB::kGlobal, true)) << what;
    EXPECT_TRUE(fs::is_regular_file(m_path)) << what;
  }
}

TEST_F(PrefsDB, AFailedWriteKeepsTheOldFile) {
  TPrefsDB db(m_path, false);
  db.SetInt("n", 1, TPrefsDB::kGlobal, true);
  const std::string before = ReadFile(m_path);
  // The temporary file cannot be created: a folder stands in its place.
  fs::create_directories(m_path + ".tmp");
  RO50::pfTakeDbgCapture();
  EXPECT_FALSE(db.SetInt("n", 2, TPrefsDB::kGlobal, true));
  EXPECT_NE(RO50::pfTakeDbgCapture().find("cannot"), std::string::npos);
  EXPECT_EQ(ReadFile(m_path), before);
  fs::remove_all(m_path + ".tmp");
  EXPECT_TRUE(db.SavePrefs());
  EXPECT_EQ(TPrefsDB(m_path, true).GetInt("n", 0, TPrefsDB::kGlobal), 2);
}

// A writer killed at any moment leaves the old or the new file whole: the file always parses
// and holds one complete state (a counter and a blob whose size and bytes follow from it).
TEST_F(PrefsDB, AWriterKilledAtAnyMomentLeavesAWholeFile) {
  auto blobOf = [](int n) { return std::string(size_t(n % 13) * 9001 + 1, char('a' + n % 26)); };
  {
    TPrefsDB db(m_path, false);
    db.SetSizeKey("prefsdb_size");
    db.SetInt("n", 0, TPrefsDB::kGlobal, false);
    db.SetBinary("blob", blobOf(0).data(), int(blobOf(0).size()), TPrefsDB::kGlobal, true);
  }
  int lastSeen = 0;
  constexpr int kRounds = 24;
  for (int round = 0; round < kRounds; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      TPrefsDB db(m_path, true);
      db.SetSizeKey("prefsdb_size");
      for (int n = db.GetInt("n", 0, TPrefsDB::kGlobal) + 1;; ++n) {
        const std::string blob = blobOf(n);
        db.SetInt("n", n, TPrefsDB::kGlobal, false);
        db.SetBinary("blob", blob.data(), int(blob.size()), TPrefsDB::kGlobal, false);
        db.SavePrefs();
      }
    }
    usleep(useconds_t(2000 + round * 1700));
    if (round == kRounds - 1) {
      // On a disk busy with other writers one fsync can outlast every short round above, so
      // the last kill waits until a save has been renamed into place (a new inode), up to a
      // minute: the file is then also seen after a finished write, not only after kills.
      const auto inode = [&] {
        struct stat st {};
        return ::stat(m_path.c_str(), &st) == 0 ? st.st_ino : ino_t(0);
      };
      const ino_t before = inode();
      for (int wait = 0; wait < 6000 && inode() == before; ++wait) usleep(10000);
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round;

    TPrefsDB db(m_path, true);
    ASSERT_EQ(db.GetLoadResult(), TPrefsDB::enLoad::kLoaded) << "round " << round;
    const int n = db.GetInt("n", -1, TPrefsDB::kGlobal);
    EXPECT_GE(n, lastSeen) << "round " << round;
    const std::string want = blobOf(n);
    std::string blob(want.size(), '\0');
    EXPECT_EQ(db.GetBinary("blob", nullptr, 0, TPrefsDB::kGlobal), int(want.size())) << n;
    EXPECT_EQ(db.GetBinary("blob", blob.data(), int(blob.size()), TPrefsDB::kGlobal), 0) << n;
    EXPECT_EQ(blob, want) << "round " << round;
    EXPECT_EQ(db.GetInt("prefsdb_size", -1, TPrefsDB::kGlobal), int(fs::file_size(m_path)));
    // The backup is whole too, and holds the same state or an earlier one.
    if (fs::exists(m_path + ".bak")) {
      TPrefsDB backup(m_path + ".bak", true);
      ASSERT_EQ(backup.GetLoadResult(), TPrefsDB::enLoad::kLoaded) << "round " << round;
      const int b = backup.GetInt("n", -1, TPrefsDB::kGlobal);
      EXPECT_GE(b, 0) << "round " << round;
      EXPECT_LE(b, n) << "round " << round;
      EXPECT_EQ(backup.GetInt("prefsdb_size", -1, TPrefsDB::kGlobal),
                int(fs::file_size(m_path + ".bak")))
          << "round " << round;
    }
    lastSeen = n;
  }
  EXPECT_GT(lastSeen, 0) << "the writer never finished a save";
  for (const auto& name : FilesInDir())
    EXPECT_EQ(name.find("damaged"), std::string::npos) << name;
}

// Whatever stands in the file's place and cannot be read whole is kept aside like a damaged
// file, never read into an exception or a hang, and the database starts empty.
TEST_F(PrefsDB, AnythingUnreadableInTheFilesPlaceIsSetAsideLikeDamage) {
  const struct {
    const char* name;
    void (*make)(const std::string& path);
    bool (*kept)(const std::string& aside);
  } cases[] = {
      {"a folder",
       [](const std::string& path) {
         fs::create_directories(path);
         std::ofstream(path + "/inside.txt") << "kept";
       },
       [](const std::string& aside) { return fs::exists(aside + "/inside.txt"); }},
      {"a pipe", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); },
       [](const std::string& aside) { return fs::is_fifo(aside); }},
  };
  for (const auto& c : cases) {
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    c.make(m_path);
    RO50::pfTakeDbgCapture();
    {
      TPrefsDB db(m_path, true);
      EXPECT_EQ(db.GetLoadResult(), TPrefsDB::enLoad::kDamaged) << c.name;
      EXPECT_EQ(db.GetSetAsidePath(), m_path + ".damaged") << c.name;
      EXPECT_TRUE(c.kept(m_path + ".damaged")) << c.name;
      EXPECT_NE(RO50::pfTakeDbgCapture().find("cannot be read"), std::string::npos) << c.name;
      EXPECT_EQ(db.GetNumUsers(), 0) << c.name;
      EXPECT_TRUE(db.SetInt("n", 3, TPrefsDB::kGlobal, true)) << c.name;
    }
    EXPECT_EQ(TPrefsDB(m_path, true).GetInt("n", 0, TPrefsDB::kGlobal), 3) << c.name;
  }
}

TEST_F(PrefsDB, EveryWriteTellsItsObserverHowItWent) {
  std::vector<int> seen;
  {
    TPrefsDB db(m_path, false);
    db.SetWriteObserver([&](const TPrefsDB::stWriteResult& r) { seen.push_back(r.error); });
    db.SetInt("n", 1, TPrefsDB::kGlobal, false);
    EXPECT_TRUE(seen.empty()) << "a change kept in memory writes nothing";
    EXPECT_TRUE(db.SavePrefs());
    fs::create_directories(m_path + ".tmp");
    EXPECT_FALSE(db.SetInt("n", 2, TPrefsDB::kGlobal, true));
    EXPECT_FALSE(db.SavePrefs());
    fs::remove(m_path + ".tmp");
    db.SetStr("s", "x", TPrefsDB::kGlobal, true);
    db.SetInt("n", 4, TPrefsDB::kGlobal, false);
  }  // the pending change is written as the database goes
  EXPECT_EQ(seen, (std::vector<int>{0, EISDIR, EISDIR, 0, 0}));
  EXPECT_EQ(TPrefsDB(m_path, true).GetInt("n", 0, TPrefsDB::kGlobal), 4);
}

namespace {

// A disk that holds every write of the file until the test lets it go, counting the writes
// and the value of "n" each one carried.
class cHeldDisk {
 public:
  // The hook to give the database: it blocks the writer while the disk is held.
  std::function<int(const std::string&)> Hook(const std::string& file) {
    return [this, file](const std::string& path) {
      std::unique_lock lock(m_mutex);
      if (path != file) return 0;
      ++m_arrived;
      m_changed.notify_all();
      m_changed.wait(lock, [&] { return !m_held; });
      ++m_written;
      return m_error;
    };
  }
  void Hold() {
    std::lock_guard lock(m_mutex);
    m_held = true;
  }
  void Release() {
    {
      std::lock_guard lock(m_mutex);
      m_held = false;
    }
    m_changed.notify_all();
  }
  // Until the writer has reached the disk `count` times.
  void AwaitArrivals(int count) {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_arrived >= count; });
  }
  void FailWith(int error) {
    std::lock_guard lock(m_mutex);
    m_error = error;
  }
  int Written() {
    std::lock_guard lock(m_mutex);
    return m_written;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_held = false;
  int m_arrived = 0;
  int m_written = 0;
  int m_error = 0;
};

}  // namespace

// With background writes a save only hands the file over: the caller goes on while the disk
// holds the write, the saves made meanwhile collapse into the newest, and that one is what
// the file holds in the end.
TEST_F(PrefsDB, ABackgroundSaveDoesNotWaitForTheDiskAndTheNewestWins) {
  cHeldDisk disk;
  std::vector<int> told;
  TPrefsDB db(m_path, false);
  db.SetWriteInBackground(true);
  db.SetWriteHook(disk.Hook(m_path));
  db.SetWriteObserver([&](const TPrefsDB::stWriteResult& r) { told.push_back(r.error); });
  disk.Hold();
  db.SetInt("n", 1, TPrefsDB::kGlobal, false);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(db.SavePrefs());
  disk.AwaitArrivals(1);  // the writer is inside the held write of n=1
  for (int n = 2; n <= 4; ++n) {
    db.SetInt("n", n, TPrefsDB::kGlobal, false);
    EXPECT_TRUE(db.SavePrefs()) << n;
  }
  const auto handedOver = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(db.WritesPending());
  EXPECT_FALSE(fs::exists(m_path)) << "nothing reached the disk while it was held";
  db.PollWrites();
  EXPECT_TRUE(told.empty()) << "no write has finished";
  disk.Release();
  db.WaitForWrites();
  EXPECT_FALSE(db.WritesPending());
  // n=1, then only the newest of n=2..4.
  EXPECT_EQ(disk.Written(), 2);
  EXPECT_EQ(told, (std::vector<int>{0, 0}));
  EXPECT_EQ(TPrefsDB(m_path, true).GetInt("n", 0, TPrefsDB::kGlobal), 4);
  // The backup is the file the newest write replaced: n=1, never n=2 or 3.
  EXPECT_EQ(TPrefsDB(m_path + ".bak", true).GetInt("n", 0, TPrefsDB::kGlobal), 1);
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(handedOver).count(), 1000);
}

// A background save hands over the records as they are: the file is made from them on the
// writer's thread, later changes wait for the next save, and the size key is right in memory
// from the moment the save is asked for.
TEST_F(PrefsDB, ABackgroundSaveWritesTheRecordsAsTheyWereWhenItWasAsked) {
  cHeldDisk disk;
  const std::string first(300000, 'a'), second(200000, 'b'), third(100000, 'c');
  auto setBlob = [](TPrefsDB& db, const std::string& blob, int user) {
    db.SetBinary("blob", blob.data(), int(blob.size()), user, false);
  };
  TPrefsDB db(m_path, false);
  db.SetSizeKey("prefsdb_size");
  db.SetWriteInBackground(true);
  db.SetWriteHook(disk.Hook(m_path));
  db.SetCurrentUser(0);
  disk.Hold();
  db.SetInt("n", 1, TPrefsDB::kGlobal, false);
  setBlob(db, first, TPrefsDB::kCurrent);
  db.SavePrefs();
  disk.AwaitArrivals(1);
  // Save 2 waits for the held disk while its records change and a player goes.
  db.SetInt("n", 2, TPrefsDB::kGlobal, false);
  setBlob(db, second, TPrefsDB::kCurrent);
  db.SetCurrentUser(1);
  setBlob(db, first, TPrefsDB::kCurrent);
  db.SavePrefs();
  const int sizeOfSecond = db.GetInt("prefsdb_size", -1, TPrefsDB::kGlobal);
  db.SetInt("n", 3, TPrefsDB::kGlobal, false);
  setBlob(db, third, 0);
  db.DeleteUser(1);
  disk.Release();
  db.WaitForWrites();
  EXPECT_EQ(sizeOfSecond, int(fs::file_size(m_path)));
  {
    TPrefsDB back(m_path, true);
    back.SetSizeKey("prefsdb_size");
    EXPECT_EQ(back.GetInt("n", 0, TPrefsDB::kGlobal), 2);
    EXPECT_EQ(back.GetInt("prefsdb_size", -1, TPrefsDB::kGlobal), sizeOfSecond);
    ASSERT_EQ(back.GetNumUsers(), 2);
    EXPECT_EQ(back.GetCurrentUser(), 1);
    EXPECT_EQ(back.GetBinary("blob", nullptr, 0, 0), int(second.size()));
    EXPECT_EQ(back.GetBinary("blob", nullptr, 0, 1), int(first.size()));
  }
  db.SavePrefs();
  db.WaitForWrites();
  TPrefsDB back(m_path, true);
  EXPECT_EQ(back.GetInt("n", 0, TPrefsDB::kGlobal), 3);
  EXPECT_EQ(back.GetNumUsers(), 1);
  std::string blob(third.size(), '\0');
  EXPECT_EQ(back.GetBinary("blob", blob.data(), int(blob.size()), 0), 0);
  EXPECT_EQ(blob, third);
  EXPECT_EQ(back.GetInt("prefsdb_size", -1, TPrefsDB::kGlobal), int(fs::file_size(m_path)));
  EXPECT_EQ(db.GetInt("prefsdb_size", -1, TPrefsDB::kGlobal), int(fs::file_size(m_path)));
  // A record no snapshot shares any more changes where it is, the current player's and
  // another's: the next size counts the change.
  db.SetCurrentUser(1);
  setBlob(db, second, 1);
  db.SavePrefs();
  db.WaitForWrites();
  for (const auto& [user, blob] : {std::pair{0, first}, std::pair{1, third}}) {
    setBlob(db, blob, user);
    db.SavePrefs();
    db.WaitForWrites();
    EXPECT_EQ(db.GetInt("prefsdb_size", -1, TPrefsDB::kGlobal), int(fs::file_size(m_path)))
        << "after player " << user << "'s record changed";
  }
}

// The writer makes a background file on its own thread, once the one before it is written;
// a file replaced by a newer one while it waited is never made at all.
TEST_F(PrefsDB, TheWriterMakesTheNewestWaitingFileOnItsOwnThread) {
  cHeldDisk disk;
  std::mutex mutex;
  std::vector<std::pair<int, std::thread::id>> made;
  auto encode = [&](int n) {
    return [&, n] {
      std::lock_guard lock(mutex);
      made.emplace_back(n, std::this_thread::get_id());
      return "file " + std::to_string(n);
    };
  };
  RO50::TPrefsWriter writer(m_path);
  writer.SetWriteHook(disk.Hook(m_path));
  disk.Hold();
  EXPECT_EQ(writer.Submit(encode(1)), 1u);
  disk.AwaitArrivals(1);
  writer.Submit(encode(2));
  writer.Submit(encode(3));
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(made.size(), 1u) << "the waiting files are not made while the disk is held";
  }
  disk.Release();
  writer.Wait();
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0].first, 1);
  EXPECT_EQ(made[1].first, 3);
  for (const auto& [n, thread] : made) EXPECT_NE(thread, std::this_thread::get_id()) << n;
  std::vector<uint64_t> serials;
  for (const auto& r : writer.TakeResults()) {
    serials.push_back(r.serial);
    EXPECT_EQ(r.error, 0) << r.serial;
  }
  EXPECT_EQ(serials, (std::vector<uint64_t>{1, 3}));
  EXPECT_EQ(ReadFile(m_path), "file 3");
  EXPECT_EQ(ReadFile(m_path + ".bak"), "file 1");
}

// The file a write replaces becomes the backup, read back from the disk (the writer keeps no
// copy of it): the file found at load, then each file written; a file another program put at
// the path since never does, and a read of it that fails is told as the backup's error.
TEST_F(PrefsDB, TheReplacedFileBecomesTheBackupOnlyWhileItIsTheOneTheWriterKnew) {
  WriteFile(m_path, "file at load");
  RO50::TPrefsWriter writer(m_path);
  writer.Reset("file at load", "", "");
  struct stCase {
    const char* what;
    const char* atPath;  // put at the path before the write, or nullptr
    const char* written;
    const char* backup;  // the backup after the write
    int backupError;
  } cases[] = {
      {"the file found at load", nullptr, "file 1", "file at load", 0},
      {"a file this writer wrote", nullptr, "file 2", "file 1", 0},
      {"the same file again", nullptr, "file 2", "file 1", 0},
      {"a file another program wrote, as long as this writer's", "file X", "file 3", "file 1", 0},
      {"the next file of this writer", nullptr, "file 4", "file 3", 0},
  };
  for (const stCase& c : cases) {
    if (c.atPath) WriteFile(m_path, c.atPath);
    writer.WriteNow(c.written);
    const auto results = writer.TakeResults();
    ASSERT_EQ(results.size(), 1u) << c.what;
    EXPECT_EQ(results[0].error, 0) << c.what;
    EXPECT_EQ(results[0].backupError, c.backupError) << c.what;
    EXPECT_EQ(ReadFile(m_path), c.written) << c.what;
    EXPECT_EQ(ReadFile(m_path + ".bak"), c.backup) << c.what;
  }
  // The file cannot be read back (a folder stands in its place after a crash of another
  // program): the save goes on, the backup keeps what it held and says why.
  fs::remove(m_path);
  fs::create_directory(m_path);
  writer.WriteNow("file 5");
  const auto results = writer.TakeResults();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_NE(results[0].backupError, 0);
  EXPECT_EQ(ReadFile(m_path + ".bak"), "file 3");
}

// The end of the database (the game's quit) waits for the write under way and writes the
// one still waiting; a failed background write comes back on the caller's thread at the next
// poll, and its changes are written again at the end.
TEST_F(PrefsDB, TheEndWaitsForTheLastWriteAndAFailureComesBackAtThePoll) {
  cHeldDisk disk;
  std::thread release;
  {
    TPrefsDB db(m_path, false);
    db.SetWriteInBackground(true);
    db.SetWriteHook(disk.Hook(m_path));
    disk.Hold();
    db.SetInt("n", 1, TPrefsDB::kGlobal, false);
    db.SavePrefs();
    disk.AwaitArrivals(1);
    db.SetInt("n", 2, TPrefsDB::kGlobal, false);
    db.SavePrefs();
    // The disk lets go from another thread while the end is under way.
    release = std::thread([&] { disk.Release(); });
  }
  release.join();
  EXPECT_EQ(disk.Written(), 2);
  EXPECT_EQ(TPrefsDB(m_path, true).GetInt("n", 0, TPrefsDB::kGlobal), 2);

  std::vector<int> told;
  {
    TPrefsDB db(m_path, true);
    db.SetWriteInBackground(true);
    db.SetWriteHook(disk.Hook(m_path));
    db.SetWriteObserver([&](const TPrefsDB::stWriteResult& r) { told.push_back(r.error); });
    disk.FailWith(ENOSPC);
    db.SetInt("n", 3, TPrefsDB::kGlobal, true);
    while (db.WritesPending()) std::this_thread::yield();
    EXPECT_TRUE(told.empty()) << "told only on the caller's thread, at the poll";
    db.PollWrites();
    EXPECT_EQ(told, std::vector<int>{ENOSPC});
    EXPECT_EQ(TPrefsDB(m_path, true).GetInt("n", 0, TPrefsDB::kGlobal), 2);
    disk.FailWith(0);
  }  // the failed change is still pending: the end writes it
  EXPECT_EQ(told, (std::vector<int>{ENOSPC, 0}));
  EXPECT_EQ(TPrefsDB(m_path, true).GetInt("n", 0, TPrefsDB::kGlobal), 3);
}

// A copy of the process made by fork (a test's death test, a crash reporter) has no worker:
// it starts its own, writes, and ends without waiting on the parent's.
TEST_F(PrefsDB, AForkedCopyOfTheProcessWritesWithoutTheParentsWorker) {
  TPrefsDB db(m_path, false);
  db.SetWriteInBackground(true);
  db.SetInt("n", 1, TPrefsDB::kGlobal, true);
  db.WaitForWrites();
  EXPECT_EXIT(
      {
        db.SetInt("n", 2, TPrefsDB::kGlobal, true);
        db.WaitForWrites();
        std::exit(TPrefsDB(m_path, true).GetInt("n", 0, TPrefsDB::kGlobal) == 2 ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(TPrefsDB(m_path, true).GetInt("n", 0, TPrefsDB::kGlobal), 2);
}

// Game versions in order: the release part by its numbers, a pre-release before its release,
// pre-release labels in their natural order. Each pair is checked both ways round.
TEST(GameVersions, CompareInReleaseOrder) {
  const struct {
    const char* a;
    const char* b;
    int order;  // the sign of CompareGameVersions(a, b)
  } kCases[] = {
      {"0.1", "0.1", 0},          {"0.1", "0.1.0", 0},        {"0.1", "0.2", -1},
      {"0.9", "0.10", -1},        {"1.0", "0.99", 1},         {"0.2.1", "0.2", 1},
      {"0.2-rc1", "0.2", -1},     {"0.2-beta", "0.2", -1},    {"0.2-beta", "0.2-rc1", -1},
      {"0.2-rc1", "0.2-rc2", -1}, {"0.2-rc2", "0.2-rc10", -1}, {"0.2-rc", "0.2-rc1", -1},
      {"0.2-beta.2", "0.2-beta.10", -1}, {"0.2-rc1", "0.2-rc1", 0}, {"0.2-rc01", "0.2-rc1", 0},
      {"0.2-rc1", "0.1", 1},      {"0.2-rc1", "0.1.9", 1},    {"0.2.1-beta", "0.2", 1},
      {"0.2-beta", "0.2.0", -1},  {"0.2-alpha", "0.2-beta", -1},
  };
  const auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (const auto& c : kCases) {
    EXPECT_EQ(sign(RO50::CompareGameVersions(c.a, c.b)), c.order) << c.a << " vs " << c.b;
    EXPECT_EQ(sign(RO50::CompareGameVersions(c.b, c.a)), -c.order) << c.b << " vs " << c.a;
  }
}

// A release reads the player file its pre-releases wrote; a pre-release sets aside the file
// its release (or a later pre-release) wrote.
TEST_F(PrefsDB, APreReleasesFileIsReadByItsRelease) {
  const struct {
    const char* stored;
    const char* running;
    TPrefsDB::enLoad load;
  } kCases[] = {
      {"0.2-beta", "0.2", TPrefsDB::enLoad::kLoaded},
      {"0.2-rc1", "0.2", TPrefsDB::enLoad::kLoaded},
      {"0.2-beta", "0.2-rc1", TPrefsDB::enLoad::kLoaded},
      {"0.2", "0.2-rc1", TPrefsDB::enLoad::kOtherVersion},
      {"0.2-rc2", "0.2-rc1", TPrefsDB::enLoad::kOtherVersion},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.stored) + " read by " + c.running);
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    {
      TPrefsDB db(m_path, false);
      db.SetStr("game_version", c.stored, TPrefsDB::kGlobal, false);
      db.SetStr("player", "Ann", TPrefsDB::kGlobal, true);
    }
    TPrefsDB db(m_path, false);
    db.SetVersionKey("game_version", c.running);
    db.Load();
    EXPECT_EQ(db.GetLoadResult(), c.load);
    if (c.load == TPrefsDB::enLoad::kLoaded) {
      EXPECT_EQ(db.GetStr("player", "", TPrefsDB::kGlobal), "Ann");
      EXPECT_EQ(db.GetSetAsidePath(), "");
    } else {
      EXPECT_NE(db.GetSetAsidePath(), "");
    }
  }
}
