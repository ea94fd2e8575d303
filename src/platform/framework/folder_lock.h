#pragma once
// One game at a time on a player folder. Two games on one folder would each save their own
// play over the other's, the last to quit winning in the file and its backup alike, and
// neither would know. The game holds an advisory lock on the player folder for as long as it
// runs; a second start finds it held and ends before it reads anything there. The system lets
// go of the lock when the process ends, however it ends (a crash, a kill), so no lock
// outlives its game.
//
// The lock is two locks, and a game holds each of them it can have: one on the folder itself
// (which any readable folder of a local file system takes, whatever lies in it) and one on
// the lock file in it, which also holds on a network file system that locks no folder, and
// which carries the holder's process id for the second start's message. A lock file the game
// cannot write (left by a start under another user, made immutable, a folder of that name)
// costs only that id: the folder's own lock still refuses a second start. A taker refused by
// either lock is refused.
#include <string>

namespace RO50 {

// The process's exit code when the player folder is held by another game, or when no lock on
// it can be had at all.
inline constexpr int kExitFolderInUse = 5;

class TFolderLock {
 public:
  enum class enState {
    kHeld,          // this process holds the folder
    kInUse,         // another process holds it
    kNoFolder,      // the folder is not there (it could not be made): nothing can be saved
                    // in it either, so there is nothing to guard
    kUnavailable,   // the folder is there, but neither it nor its lock file takes a lock (a
                    // file system without locks): nothing would refuse a second game
  };

  // The lock file in a folder.
  static constexpr const char* kFileName = "game.lock";

  // The system's flock (fd, operation): 0, or -1 with errno. A test stands another in to
  // play a file system that refuses some locks.
  using TLockCall = int (*)(int fd, int operation);

  // Takes the folder's locks without waiting (the lock file is made when missing); they are
  // held while the object lives.
  static TFolderLock Take(const std::string& folder, TLockCall lockCall = nullptr);

  TFolderLock() = default;
  TFolderLock(TFolderLock&& other) noexcept;
  TFolderLock& operator=(TFolderLock&& other) noexcept;
  TFolderLock(const TFolderLock&) = delete;
  TFolderLock& operator=(const TFolderLock&) = delete;
  ~TFolderLock();

  enState State() const { return m_state; }
  // kInUse: the process id the holder wrote into the lock file, 0 when it cannot be told (the
  // holder could not write the file, or the number in it is not the holder's).
  long Holder() const { return m_holder; }
  // Why the folder itself holds no lock of this process (the system's error number), 0 when
  // it does. kNoFolder: why the folder cannot be opened.
  int FolderError() const { return m_folderError; }
  // Why the lock file holds no lock of this process (a folder of that name: EISDIR; a file
  // this user may not write: EACCES; an immutable one: EPERM; ...), 0 when it does.
  int FileError() const { return m_fileError; }
  // The lock file's path.
  const std::string& Path() const { return m_path; }

 private:
  // Closes both descriptors (the locks go with them).
  void Release();

  int m_folderFd = -1;
  int m_fileFd = -1;
  enState m_state = enState::kUnavailable;
  long m_holder = 0;
  int m_folderError = 0;
  int m_fileError = 0;
  std::string m_path;
};

}  // namespace RO50
