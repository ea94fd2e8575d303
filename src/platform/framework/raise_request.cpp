#include "platform/framework/raise_request.h"

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <string>

namespace RO50 {
namespace {

// Set by the signal's handler, taken by the frame loop: the handler does nothing else.
std::atomic<bool> gRaiseRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

constexpr int kRaiseSignal = SIGUSR1;

void OnRaiseSignal(int) { gRaiseRequested.store(true, std::memory_order_relaxed); }

// The file name a link points to, without the " (deleted)" the system adds once the file
// was replaced or removed; empty when the link cannot be read.
std::string LinkedName(const std::string& link) {
  char target[4096];
  const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
  if (n <= 0) return {};
  std::string path(target, size_t(n));
  static constexpr const char kDeleted[] = " (deleted)";
  if (path.size() > sizeof kDeleted - 1 &&
      path.compare(path.size() - (sizeof kDeleted - 1), std::string::npos, kDeleted) == 0)
    path.resize(path.size() - (sizeof kDeleted - 1));
  return path.substr(path.rfind('/') + 1);
}

}  // namespace

void ListenForRaiseRequests() {
  struct sigaction action {};
  action.sa_handler = &OnRaiseSignal;
  sigemptyset(&action.sa_mask);
  // A call the signal interrupts goes on: the game never sees it.
  action.sa_flags = SA_RESTART;
  ::sigaction(kRaiseSignal, &action, nullptr);
}

bool TakeRaiseRequest() {
  return gRaiseRequested.load(std::memory_order_relaxed) &&
         gRaiseRequested.exchange(false, std::memory_order_relaxed);
}

bool IsThisProgram(long pid, const char* procRoot) {
  if (pid <= 0) return false;
  const std::string root = procRoot;
  const std::string theirs = root + "/" + std::to_string(pid) + "/exe";
  const std::string ours = root + "/self/exe";
  struct stat a {}, b {};
  if (::stat(theirs.c_str(), &a) == 0 && ::stat(ours.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
      a.st_ino == b.st_ino)
    return true;
  // Another file of the same name: the game as it was before a rebuild or an update.
  const std::string name = LinkedName(theirs);
  return !name.empty() && name == LinkedName(ours);
}

bool RequestRaise(long pid) {
  if (pid <= 0 || pid == long(::getpid())) return false;
#ifdef SYS_pidfd_open
  // The process is pinned before it is checked: a pid that is reused after the check gets no
  // signal, as the signal goes to the process checked or to none.
  const int fd = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
  if (fd >= 0) {
    const bool sent = IsThisProgram(pid) &&
                      ::syscall(SYS_pidfd_send_signal, fd, kRaiseSignal, nullptr, 0) == 0;
    ::close(fd);
    return sent;
  }
  if (errno != ENOSYS) return false;
#endif
  return IsThisProgram(pid) && ::kill(pid_t(pid), kRaiseSignal) == 0;
}

}  // namespace RO50
