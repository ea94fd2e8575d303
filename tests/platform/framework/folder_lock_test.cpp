// One game at a time on a player folder: the folder's lock is refused to every other taker
// while it is held, tells who holds it where it can, and goes with its holder, however that
// ends. A lock file the game cannot write never leaves the folder unguarded; only a folder
// that takes no lock at all is, and the game is told so.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <grp.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/framework/folder_lock.h"
#include "platform/framework/platform.h"

namespace fs = std::filesystem;
using RO50::TFolderLock;
using enState = RO50::TFolderLock::enState;

namespace {

const char* StateName(enState state) {
  switch (state) {
    case enState::kHeld: return "held";
    case enState::kInUse: return "in use";
    case enState::kNoFolder: return "no folder";
    case enState::kUnavailable: return "unavailable";
  }
  return "?";
}

// What a taker saw.
struct stTaken {
  enState state = enState::kUnavailable;
  long holder = 0;
  int folderError = 0;
  int fileError = 0;
};

std::ostream& operator<<(std::ostream& out, const stTaken& t) {
  return out << StateName(t.state) << ", holder " << t.holder << ", folder error "
             << t.folderError << ", file error " << t.fileError;
}

// A game's start in a process of its own: it takes the folder's lock, as a user of its own
// when uid is not -1, and holds what it took until the object goes (its process killed, as a
// game may end).
class cTaker {
 public:
  cTaker(const std::string& folder, uid_t uid = uid_t(-1),
         TFolderLock::TLockCall lockCall = nullptr) {
    int report[2];
    if (pipe(report) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
      close(report[0]);
      if (uid != uid_t(-1) && (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0))
        _exit(2);
      static TFolderLock held;
      held = TFolderLock::Take(folder, lockCall);
      const stTaken taken{held.State(), held.Holder(), held.FolderError(), held.FileError()};
      if (write(report[1], &taken, sizeof taken) != ssize_t(sizeof taken)) _exit(2);
      for (;;) pause();
    }
    close(report[1]);
    if (m_pid > 0 && read(report[0], &m_taken, sizeof m_taken) == ssize_t(sizeof m_taken))
      m_reported = true;
    close(report[0]);
  }
  ~cTaker() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGKILL);
    int status = 0;
    waitpid(m_pid, &status, 0);
  }
  cTaker(const cTaker&) = delete;
  cTaker& operator=(const cTaker&) = delete;

  bool Reported() const { return m_reported; }
  const stTaken& Taken() const { return m_taken; }
  long Pid() const { return long(m_pid); }

 private:
  pid_t m_pid = -1;
  bool m_reported = false;
  stTaken m_taken;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The immutable flag of a file: 0, or the error that refused it (a file system without the
// flag, a user without the right to set it).
int SetImmutable(const std::string& path, bool on) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return errno;
  int flags = 0;
  int error = 0;
  if (ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
    error = errno;
  } else {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    if (ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0) error = errno;
  }
  close(fd);
  return error;
}

// Not root's, nor any user's the tests run as.
constexpr uid_t kPlayerUid = 65534;

class FolderLock : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = RO50::TPlatform::GetInstance()->GetUserFolder() + "folder_lock_test/" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override {
    if (!m_immutable.empty()) SetImmutable(m_immutable, false);
  }
  std::string m_dir;
  std::string m_immutable;  // a file made immutable, let go at the end
};

TEST_F(FolderLock, ASecondTakerIsRefusedUntilTheFirstLetsGo) {
  {
    TFolderLock first = TFolderLock::Take(m_dir);
    ASSERT_EQ(first.State(), enState::kHeld);
    EXPECT_EQ(first.Path(), m_dir + "/game.lock");
    EXPECT_EQ(first.FolderError(), 0);
    EXPECT_EQ(first.FileError(), 0);
    // Another open of the file, in this process as in another, is refused.
    TFolderLock second = TFolderLock::Take(m_dir + "/");
    EXPECT_EQ(second.State(), enState::kInUse);
    EXPECT_EQ(second.Holder(), long(getpid()));
    // Moved, it is still held.
    TFolderLock moved = std::move(first);
    EXPECT_EQ(TFolderLock::Take(m_dir).State(), enState::kInUse);
  }
  EXPECT_EQ(TFolderLock::Take(m_dir).State(), enState::kHeld);
}

// A game killed while it holds the folder leaves no lock behind: the next start takes it.
TEST_F(FolderLock, AKilledHolderLeavesNoLock) {
  stTaken refused;
  long killed = 0;
  {
    cTaker holder(m_dir);
    ASSERT_TRUE(holder.Reported());
    EXPECT_EQ(holder.Taken().state, enState::kHeld) << holder.Taken();
    refused = cTaker(m_dir).Taken();
    killed = holder.Pid();
  }
  EXPECT_EQ(refused.state, enState::kInUse) << refused;
  EXPECT_EQ(refused.holder, killed);
  const TFolderLock after = TFolderLock::Take(m_dir);
  EXPECT_EQ(after.State(), enState::kHeld);
  std::ifstream file(m_dir + "/game.lock");
  long written = 0;
  file >> written;
  EXPECT_EQ(written, long(getpid())) << "the new holder writes its own number";
}

// A lock file the game cannot open for writing: the folder's own lock holds it, a second
// start is refused (without a process number, as the file cannot carry the holder's, and
// never with the old number in it), and the file is left as it was. Each case is one a player
// can meet.
TEST_F(FolderLock, AnUnusableLockFileStillRefusesASecondStart) {
  const std::string stale = "4242\n";  // the number of a game long ended
  struct stCase {
    const char* what;
    std::function<std::string(const std::string& folder, const std::string& file)> make;
    int fileError;         // why the lock file cannot be used
    uid_t uid;             // the player's user (-1: the tests')
  };
  const stCase kCases[] = {
      {"a folder named game.lock",
       [](const std::string&, const std::string& file) {
         fs::create_directory(file);
         return std::string();
       },
       EISDIR, uid_t(-1)},
      {"a link named game.lock (to a file of the player's)",
       [&](const std::string& folder, const std::string& file) {
         std::ofstream(folder + "/elsewhere") << stale;
         fs::create_symlink(folder + "/elsewhere", file);
         return std::string();
       },
       ELOOP, uid_t(-1)},
      {"an immutable game.lock",
       [&](const std::string&, const std::string& file) {
         std::ofstream(file) << stale;
         const int error = SetImmutable(file, true);
         if (error != 0) return std::string("the immutable flag cannot be set here: ") +
                                std::strerror(error);
         m_immutable = file;
         return std::string();
       },
       EPERM, uid_t(-1)},
      {"game.lock left by a start under another user (sudo) in the player's own folder",
       [&](const std::string& folder, const std::string& file) {
         std::ofstream(file) << stale;
         if (geteuid() != 0) {
           // A user who is not root meets the same as a file it may not write.
           fs::permissions(file, fs::perms::owner_read | fs::perms::group_read |
                                     fs::perms::others_read);
           return std::string();
         }
         if (chown(folder.c_str(), kPlayerUid, kPlayerUid) != 0)
           return std::string("the folder cannot be given to the player's user");
         return std::string();
       },
       EACCES, geteuid() == 0 ? kPlayerUid : uid_t(-1)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::string folder = m_dir + "/" + std::to_string(&c - kCases);
    const std::string file = folder + "/game.lock";
    fs::create_directories(folder);
    const std::string skipped = c.make(folder, file);
    // A row whose lock file cannot be made as a player meets it tests nothing: it fails.
    if (!skipped.empty()) {
      ADD_FAILURE() << c.what << " cannot be set up here: " << skipped;
      continue;
    }
    const std::string before = fs::is_directory(file) ? "" : ReadAll(file);
    {
      cTaker first(folder, c.uid);
      ASSERT_TRUE(first.Reported());
      EXPECT_EQ(first.Taken().state, enState::kHeld) << first.Taken();
      EXPECT_EQ(first.Taken().folderError, 0) << first.Taken();
      EXPECT_EQ(first.Taken().fileError, c.fileError) << first.Taken();
      const cTaker second(folder, c.uid);
      ASSERT_TRUE(second.Reported());
      EXPECT_EQ(second.Taken().state, enState::kInUse) << second.Taken();
      EXPECT_EQ(second.Taken().holder, 0) << "no number the holder did not write";
    }
    const cTaker next(folder, c.uid);
    EXPECT_EQ(next.Taken().state, enState::kHeld) << "the first gone: " << next.Taken();
    if (!fs::is_directory(file)) {
      EXPECT_EQ(ReadAll(file), before) << "the file as it was";
    }
    if (!m_immutable.empty()) {
      SetImmutable(m_immutable, false);
      m_immutable.clear();
    }
  }
}

// A game of an earlier release locks only the lock file: a start of this one beside it is
// refused and names it.
TEST_F(FolderLock, AHolderOfTheFileAloneIsSeen) {
  const std::string file = m_dir + "/game.lock";
  const int fd = open(file.c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  ASSERT_EQ(write(fd, "777\n", 4), 4);
  const cTaker second(m_dir);
  EXPECT_EQ(second.Taken().state, enState::kInUse) << second.Taken();
  EXPECT_EQ(second.Taken().holder, 777);
  close(fd);
}

// File systems that refuse some locks (played by a stand-in for the system's flock): a
// network one that locks no folder still takes the file's lock; one without locks gives none,
// and says why for both.
int NoFolderLocks(int fd, int operation) {
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    errno = EBADF;
    return -1;
  }
  return flock(fd, operation);
}
int NoLocks(int, int) {
  errno = ENOLCK;
  return -1;
}

TEST_F(FolderLock, AFileSystemThatRefusesLocks) {
  const struct {
    const char* what;
    TFolderLock::TLockCall lockCall;
    bool lockFileUsable;
    enState first, second;
    int folderError, fileError;
  } kCases[] = {
      {"no folder locks", &NoFolderLocks, true, enState::kHeld, enState::kInUse, EBADF, 0},
      {"no folder locks, a folder named game.lock", &NoFolderLocks, false,
       enState::kUnavailable, enState::kUnavailable, EBADF, EISDIR},
      {"no locks at all", &NoLocks, true, enState::kUnavailable, enState::kUnavailable, ENOLCK,
       ENOLCK},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::string folder = m_dir + "/" + std::to_string(&c - kCases);
    fs::create_directories(folder);
    if (!c.lockFileUsable) fs::create_directory(folder + "/game.lock");
    const cTaker first(folder, uid_t(-1), c.lockCall);
    ASSERT_TRUE(first.Reported());
    EXPECT_EQ(first.Taken().state, c.first) << first.Taken();
    EXPECT_EQ(first.Taken().folderError, c.folderError) << first.Taken();
    EXPECT_EQ(first.Taken().fileError, c.fileError) << first.Taken();
    const cTaker second(folder, uid_t(-1), c.lockCall);
    EXPECT_EQ(second.Taken().state, c.second) << second.Taken();
    if (c.second == enState::kInUse) {
      EXPECT_EQ(second.Taken().holder, first.Pid());
    }
  }
}

// A player folder that is not there (it could not be made) holds nothing to guard.
TEST_F(FolderLock, AMissingFolderIsNoFolder) {
  const TFolderLock missing = TFolderLock::Take(m_dir + "/not_made");
  EXPECT_EQ(missing.State(), enState::kNoFolder);
  EXPECT_EQ(missing.FolderError(), ENOENT);
  std::ofstream(m_dir + "/a_file") << "not a folder";
  const TFolderLock blocked = TFolderLock::Take(m_dir + "/a_file/data");
  EXPECT_EQ(blocked.State(), enState::kNoFolder);
  EXPECT_EQ(blocked.FolderError(), ENOTDIR);
}

}  // namespace
