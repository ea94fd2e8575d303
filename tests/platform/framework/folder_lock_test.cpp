// One game at a time on a player folder: the folder's lock is refused to every other taker
// while it is held, tells who holds it, and goes with its holder, however that ends.
#include "platform/framework/folder_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/framework/platform.h"

namespace fs = std::filesystem;
using RO50::TFolderLock;
using enState = RO50::TFolderLock::enState;

namespace {

class FolderLock : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = RO50::TPlatform::GetInstance()->GetUserFolder() + "folder_lock_test/" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  std::string m_dir;
};

TEST_F(FolderLock, ASecondTakerIsRefusedUntilTheFirstLetsGo) {
  {
    TFolderLock first = TFolderLock::Take(m_dir);
    ASSERT_EQ(first.State(), enState::kHeld);
    EXPECT_EQ(first.Path(), m_dir + "/game.lock");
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
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    static TFolderLock held;
    held = TFolderLock::Take(m_dir);
    const char state = held.State() == enState::kHeld ? 'y' : 'n';
    if (write(ready[1], &state, 1) != 1) _exit(2);
    for (;;) pause();
  }
  close(ready[1]);
  char state = 0;
  ASSERT_EQ(read(ready[0], &state, 1), 1);
  close(ready[0]);
  EXPECT_EQ(state, 'y');
  const TFolderLock refused = TFolderLock::Take(m_dir);
  EXPECT_EQ(refused.State(), enState::kInUse);
  EXPECT_EQ(refused.Holder(), long(child));
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  const TFolderLock after = TFolderLock::Take(m_dir);
  EXPECT_EQ(after.State(), enState::kHeld);
  std::ifstream file(m_dir + "/game.lock");
  long written = 0;
  file >> written;
  EXPECT_EQ(written, long(getpid())) << "the new holder writes its own number";
}

// A folder that cannot hold the lock file gives no lock, and says why; nothing is refused.
TEST_F(FolderLock, AFolderThatCannotHoldTheFileIsUnavailable) {
  const TFolderLock missing = TFolderLock::Take(m_dir + "/not_made");
  EXPECT_EQ(missing.State(), enState::kUnavailable);
  EXPECT_EQ(missing.Error(), ENOENT);
  fs::create_directories(m_dir + "/game.lock");
  const TFolderLock folder = TFolderLock::Take(m_dir);
  EXPECT_EQ(folder.State(), enState::kUnavailable);
  EXPECT_NE(folder.Error(), 0);
}

}  // namespace
