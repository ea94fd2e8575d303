// A second start asks the running game to come to the front with a signal to the process id
// the folder lock tells. That number may be stale (the game ended, the id went to another
// program): only a process of this program gets the signal, as any other would be ended by
// it; the game's own handler only notes the request, which waits for the frame loop.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/framework/raise_request.h"

namespace fs = std::filesystem;

namespace {

// A proc file system of its own: self/exe and <pid>/exe links to where a row says.
class cFakeProc {
 public:
  cFakeProc() {
    m_root = fs::temp_directory_path() / ("raise_request_" + std::to_string(::getpid()));
    fs::remove_all(m_root);
    fs::create_directories(m_root / "bin");
    for (const char* name : {"game", "other", "endgame"}) std::ofstream(m_root / "bin" / name) << name;
    Link("self", (m_root / "bin/game").string());
  }
  ~cFakeProc() { fs::remove_all(m_root); }
  void Link(const std::string& pid, const std::string& target) {
    fs::create_directories(m_root / pid);
    fs::create_symlink(target, m_root / pid / "exe");
  }
  std::string Bin(const char* name) const { return (m_root / "bin" / name).string(); }
  std::string Root() const { return m_root.string(); }

 private:
  fs::path m_root;
};

TEST(RaiseRequest, OnlyAProcessOfThisProgramCounts) {
  cFakeProc proc;
  struct stRow {
    const char* what;
    long pid;
    std::string exe;  // empty: no such process
    bool expected;
  };
  const stRow rows[] = {
      {"the same executable", 100, proc.Bin("game"), true},
      {"another program", 101, proc.Bin("other"), false},
      {"a program whose name only ends like ours", 102, proc.Bin("endgame"), false},
      {"the game replaced since it started", 103, "/gone/game (deleted)", true},
      {"another program replaced since", 104, "/gone/other (deleted)", false},
      {"a process that is not there", 105, "", false},
      {"no process id at all", 0, "", false},
      {"a negative id", -7, "", false},
  };
  for (const stRow& row : rows)
    if (!row.exe.empty()) proc.Link(std::to_string(row.pid), row.exe);
  for (const stRow& row : rows)
    EXPECT_EQ(RO50::IsThisProgram(row.pid, proc.Root().c_str()), row.expected) << row.what;
}

// A child that runs another program: it has exec'd once the close-on-exec pipe closes.
pid_t StartOtherProgram() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  char c;
  while (::read(fds[0], &c, 1) > 0) {
  }
  ::close(fds[0]);
  return pid;
}

TEST(RaiseRequest, AStaleIdOfAnotherProgramGetsNoSignal) {
  const pid_t other = StartOtherProgram();
  ASSERT_GT(other, 0);
  EXPECT_FALSE(RO50::IsThisProgram(other));
  EXPECT_FALSE(RO50::RequestRaise(other));
  // The signal's default would have ended it: what ends it now is the signal that follows.
  // A signal sent before is never overtaken (the system marks a process that a signal will
  // end as it is sent).
  ASSERT_EQ(::kill(other, SIGTERM), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(other, &status, 0), other);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM) << "the other program was ended by signal "
                                       << WTERMSIG(status);
  // Nor does this process ask itself.
  EXPECT_TRUE(RO50::IsThisProgram(::getpid()));
  EXPECT_FALSE(RO50::RequestRaise(::getpid()));
}

TEST(RaiseRequest, AGameThatListensTakesTheRequestOnce) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t game = ::fork();
  ASSERT_GE(game, 0);
  if (game == 0) {
    RO50::ListenForRaiseRequests();
    const char c = 1;
    if (::write(ready[1], &c, 1) != 1) ::_exit(3);
    // The frame loop's check, a frame at a time: once, then no more.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!RO50::TakeRaiseRequest()) {
      if (std::chrono::steady_clock::now() > until) ::_exit(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::_exit(RO50::TakeRaiseRequest() ? 2 : 0);
  }
  ::close(ready[1]);
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ::close(ready[0]);
  EXPECT_TRUE(RO50::RequestRaise(game));
  int status = 0;
  ASSERT_EQ(::waitpid(game, &status, 0), game);
  ASSERT_TRUE(WIFEXITED(status)) << "the game was ended by signal "
                                 << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no request seen within 20 s; 2: seen twice";
}

}  // namespace
