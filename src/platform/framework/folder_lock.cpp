#include "platform/framework/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace RO50 {
namespace {

// flock, not fcntl's record locks: those belong to the process and go when any descriptor of
// the file is closed; this one belongs to the open file and is refused to every other open of
// it, in this process as in any other. Returns 0, or the error (EWOULDBLOCK: another holds
// it).
int TryLock(TFolderLock::TLockCall lockCall, int fd, int operation) {
  int rc;
  do {
    rc = lockCall(fd, operation | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  return rc == 0 ? 0 : errno;
}

long ReadHolder(int fd) {
  char text[32] = {};
  const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  return n > 0 ? std::strtol(text, nullptr, 10) : 0;
}

// Whether another process holds the lock file, seen without taking it for good (a shared lock
// tried and let go), and the process id written in it when it does: the number is the
// holder's only then, as a game writes it only into a file it holds. 0 with held false when
// the file is not held or cannot be read.
long LockFileHolder(TFolderLock::TLockCall lockCall, const std::string& path, bool& held) {
  held = false;
  // Not blocking: a pipe of that name must not hold the start.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat st {};
  long holder = 0;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
      TryLock(lockCall, fd, LOCK_SH) == EWOULDBLOCK) {
    held = true;
    holder = ReadHolder(fd);
  }
  ::close(fd);  // lets go of the shared lock, if it was had
  return holder;
}

}  // namespace

TFolderLock TFolderLock::Take(const std::string& folder, TLockCall lockCall) {
  if (!lockCall) lockCall = &::flock;
  TFolderLock lock;
  lock.m_path = folder;
  if (!lock.m_path.empty() && lock.m_path.back() != '/') lock.m_path += '/';
  lock.m_path += kFileName;
  // Another game holds the folder: this process keeps no lock.
  const auto refuse = [&lock](long holder) {
    lock.m_state = enState::kInUse;
    lock.m_holder = holder;
    lock.Release();
  };

  // The folder itself. Every descriptor is closed on exec: a program the game starts (the
  // browser) must not keep the lock after the game ends.
  lock.m_folderFd =
      ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (lock.m_folderFd < 0) {
    lock.m_folderError = errno;
    if (lock.m_folderError == ENOENT || lock.m_folderError == ENOTDIR) {
      lock.m_state = enState::kNoFolder;
      return lock;
    }
  } else if (const int error = TryLock(lockCall, lock.m_folderFd, LOCK_EX); error != 0) {
    if (error == EWOULDBLOCK) {
      bool held = false;
      refuse(LockFileHolder(lockCall, lock.m_path, held));
      return lock;
    }
    lock.m_folderError = error;
    ::close(lock.m_folderFd);
    lock.m_folderFd = -1;
  }

  // The lock file, made when missing; never one a link points to.
  lock.m_fileFd = ::open(lock.m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (lock.m_fileFd < 0) {
    lock.m_fileError = errno;
    // A file this process cannot write may still be held by one that could (a game of
    // another user, where the folder takes no lock).
    bool held = false;
    const long holder = LockFileHolder(lockCall, lock.m_path, held);
    if (held) {
      refuse(holder);
      return lock;
    }
  } else if (const int error = TryLock(lockCall, lock.m_fileFd, LOCK_EX); error != 0) {
    if (error == EWOULDBLOCK) {
      refuse(ReadHolder(lock.m_fileFd));
      return lock;
    }
    lock.m_fileError = error;
    ::close(lock.m_fileFd);
    lock.m_fileFd = -1;
  }

  if (lock.m_folderFd < 0 && lock.m_fileFd < 0) {
    lock.m_state = enState::kUnavailable;
    return lock;
  }
  lock.m_state = enState::kHeld;
  if (lock.m_fileFd >= 0) {
    // Who holds it, for the message of a second start; a game killed before it wrote this
    // leaves an old number, which the lock itself never depends on.
    const std::string pid = std::to_string(long(::getpid())) + "\n";
    // The number is only told; the lock holds without it.
    const bool written =
        ::ftruncate(lock.m_fileFd, 0) == 0 &&
        ::pwrite(lock.m_fileFd, pid.data(), pid.size(), 0) == ssize_t(pid.size());
    (void)written;
  }
  return lock;
}

TFolderLock::TFolderLock(TFolderLock&& other) noexcept
    : m_folderFd(std::exchange(other.m_folderFd, -1)),
      m_fileFd(std::exchange(other.m_fileFd, -1)),
      m_state(std::exchange(other.m_state, enState::kUnavailable)),
      m_holder(other.m_holder),
      m_folderError(other.m_folderError),
      m_fileError(other.m_fileError),
      m_path(std::move(other.m_path)) {}

TFolderLock& TFolderLock::operator=(TFolderLock&& other) noexcept {
  if (this != &other) {
    Release();
    m_folderFd = std::exchange(other.m_folderFd, -1);
    m_fileFd = std::exchange(other.m_fileFd, -1);
    m_state = std::exchange(other.m_state, enState::kUnavailable);
    m_holder = other.m_holder;
    m_folderError = other.m_folderError;
    m_fileError = other.m_fileError;
    m_path = std::move(other.m_path);
  }
  return *this;
}

TFolderLock::~TFolderLock() { Release(); }

void TFolderLock::Release() {
  if (m_folderFd >= 0) ::close(m_folderFd);
  if (m_fileFd >= 0) ::close(m_fileFd);
  m_folderFd = m_fileFd = -1;
}

}  // namespace RO50
