#include "platform/framework/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace RO50 {

TFolderLock TFolderLock::Take(const std::string& folder) {
  TFolderLock lock;
  lock.m_path = folder;
  if (!lock.m_path.empty() && lock.m_path.back() != '/') lock.m_path += '/';
  lock.m_path += kFileName;
  // Closed on exec: a program the game starts (the browser) must not keep the lock after
  // the game ends.
  lock.m_fd = ::open(lock.m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (lock.m_fd < 0) {
    lock.m_error = errno;
    return lock;
  }
  // flock, not fcntl's record locks: those belong to the process and go when any descriptor
  // of the file is closed; this one belongs to the open file and is refused to every other
  // open of it, in this process as in any other.
  int rc;
  do {
    rc = ::flock(lock.m_fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const int error = errno;
    if (error == EWOULDBLOCK) {
      lock.m_state = enState::kInUse;
      char text[32] = {};
      const ssize_t n = ::pread(lock.m_fd, text, sizeof text - 1, 0);
      if (n > 0) lock.m_holder = std::strtol(text, nullptr, 10);
    } else {
      lock.m_error = error;
    }
    ::close(lock.m_fd);
    lock.m_fd = -1;
    return lock;
  }
  lock.m_state = enState::kHeld;
  // Who holds it, for the message of a second start; a game killed before it wrote this
  // leaves an old number, which the lock itself never depends on.
  const std::string pid = std::to_string(long(::getpid())) + "\n";
  // The number is only told; the lock holds without it.
  const bool written = ::ftruncate(lock.m_fd, 0) == 0 &&
                       ::pwrite(lock.m_fd, pid.data(), pid.size(), 0) == ssize_t(pid.size());
  (void)written;
  return lock;
}

TFolderLock::TFolderLock(TFolderLock&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)),
      m_state(std::exchange(other.m_state, enState::kUnavailable)),
      m_holder(other.m_holder),
      m_error(other.m_error),
      m_path(std::move(other.m_path)) {}

TFolderLock& TFolderLock::operator=(TFolderLock&& other) noexcept {
  if (this != &other) {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = std::exchange(other.m_fd, -1);
    m_state = std::exchange(other.m_state, enState::kUnavailable);
    m_holder = other.m_holder;
    m_error = other.m_error;
    m_path = std::move(other.m_path);
  }
  return *this;
}

TFolderLock::~TFolderLock() {
  if (m_fd >= 0) ::close(m_fd);
}

}  // namespace RO50
