#pragma once
// One game at a time on a player folder. Two games on one folder would each save their own
// play over the other's, the last to quit winning in the file and its backup alike, and
// neither would know. The game holds an advisory lock on a file in its player folder for as
// long as it runs; a second start finds it held and ends before it reads anything there.
// The system lets go of the lock when the process ends, however it ends (a crash, a kill),
// so no lock outlives its game.
#include <string>

namespace RO50 {

// The process's exit code when another game holds the player folder.
inline constexpr int kExitFolderInUse = 5;

class TFolderLock {
 public:
  enum class enState {
    kHeld,          // this process holds the folder
    kInUse,         // another process holds it
    kUnavailable,   // no lock could be had (the folder cannot be made or written, or its file
                    // system has no locks): nothing tells of a second start then
  };

  // The lock file in a folder.
  static constexpr const char* kFileName = "game.lock";

  // Takes the folder's lock without waiting (the lock file is made when missing); the lock is
  // held while the object lives.
  static TFolderLock Take(const std::string& folder);

  TFolderLock() = default;
  TFolderLock(TFolderLock&& other) noexcept;
  TFolderLock& operator=(TFolderLock&& other) noexcept;
  TFolderLock(const TFolderLock&) = delete;
  TFolderLock& operator=(const TFolderLock&) = delete;
  ~TFolderLock();

  enState State() const { return m_state; }
  // kInUse: the process id the holder wrote into the lock file (0 when it cannot be read);
  // kUnavailable: the system's error number.
  long Holder() const { return m_holder; }
  int Error() const { return m_error; }
  const std::string& Path() const { return m_path; }

 private:
  int m_fd = -1;
  enState m_state = enState::kUnavailable;
  long m_holder = 0;
  int m_error = 0;
  std::string m_path;
};

}  // namespace RO50
