#pragma once
// TPrefsWriter: the one writer of a preferences file and of its backup "<path>.bak". Its owner
// (TPrefsDB, on the game's thread) hands over a function that makes the bytes of the whole
// file from a snapshot it owns; a worker thread runs it, keeps the last good file as the
// backup, writes the new one (temporary file, fsync, rename, fsync of the folder) and reports
// how it went. The game's thread never waits on the encoding nor on the disk unless it asks to
// (Wait).
//
// One write runs at a time. A file handed over while another waits for the worker replaces
// it: the older one is dropped unmade, never written after a newer one. Results come back in
// the order of the writes, to be taken on the owner's thread (TakeResults).
//
// The writer alone decides what the backup becomes: only bytes it wrote as the file, or the
// bytes the owner found in the file whole and usable at load (read back from the path, and
// only while the path still holds them), and never the bytes the backup holds already.
// Destruction waits for the last write.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace RO50 {

class TPrefsWriter {
 public:
  // How one write went.
  struct stResult {
    uint64_t serial = 0;   // the Submit it wrote
    int error = 0;         // 0 when the file was written, else the system's error number
    int backupError = 0;   // 0 unless the backup was to be written and could not be
    std::string setAside;  // where a damaged file in the way went before the write, or ""
  };
  // Called on the worker before it writes a file (the file itself or the backup), with the
  // file's path: a test blocks in it to make the disk slow, or returns an error number to
  // make that write fail without touching the disk. 0 lets the write go on.
  using tWriteHook = std::function<int(const std::string& path)>;
  // Makes the whole file's bytes; run on the worker, so it may touch nothing the owner
  // changes afterwards (it holds its own snapshot).
  using tEncode = std::function<std::string()>;

  explicit TPrefsWriter(std::string path);
  ~TPrefsWriter();
  TPrefsWriter(const TPrefsWriter&) = delete;
  TPrefsWriter& operator=(const TPrefsWriter&) = delete;

  // What is on disk now, as the owner's load found it; waits for a write under way first.
  // good: the file's bytes when it was read whole and may become the backup ("" otherwise);
  // backup: what the backup holds ("" when unknown); inPlaceTag: not "" when an unusable file
  // that could not be moved aside stands at the path: every write first tries to move it to
  // "<path>.<inPlaceTag>" and writes nothing while it cannot.
  void Reset(std::string good, std::string backup, std::string inPlaceTag);

  // The file read at load (image) lost a part that its owner took from the backup: a copy of
  // it is written aside byte for byte under "<path>.<tag>" (".2", ... when taken), it never
  // becomes the backup, and the next file written is written as the backup too, so that both
  // hold the mended part. Waits for a write under way first. Returns the copy's path, "" when
  // it could not be written (errno says why) or was not, because the disk could not then take
  // the mending save too (ENOSPC): the copy never costs the save.
  std::string KeepAside(const std::string& image, const char* tag);

  // Hands over a whole file, made on the worker by encode; returns its serial (1, 2, ...). A
  // submission still waiting for the worker is dropped.
  uint64_t Submit(tEncode encode);
  // Writes a whole file on the calling thread, after the writes handed over before it; the
  // result is taken with the others. Returns its serial.
  uint64_t WriteNow(std::string image);
  // Until nothing is waiting or being written.
  void Wait();
  // Whether a write is waiting or under way.
  bool Busy() const;
  // The results of the writes finished since the last call, oldest first.
  std::vector<stResult> TakeResults();

  void SetWriteHook(tWriteHook hook);

  // Until no writer of the process has a write waiting or under way, or until bound has passed
  // (a disk that hangs must not keep a process that is ending alive for good): for a process
  // about to end without its destructors (see EndOnDisplayLost). Returns the paths of the
  // writers whose writes were still waiting or under way then (empty when all are written).
  // Not on a writer's own thread.
  static std::vector<std::string> WaitForEveryWriter(std::chrono::milliseconds bound);

 private:
  struct stJob {
    uint64_t serial = 0;
    tEncode encode;     // a background write's file, made by the worker into image
    std::string image;
  };
  // The lock and the signal the worker shares. Kept apart so that a copy of the process made
  // by fork (whose worker did not come along) can leave them as they were copied.
  struct stSync {
    std::mutex mutex;
    std::condition_variable changed;
  };
  void Run();
  // Wait until deadline at the latest; false when a write is still waiting or under way.
  bool WaitUntil(std::chrono::steady_clock::time_point deadline);
  stResult Write(const stJob& job);
  bool WriteFile(const std::string& path, const std::string& bytes);
  // In a process forked from the one that started the worker: forgets the worker and its
  // lock without touching them, so this process starts its own.
  void LeaveForkedWorker();

  const std::string m_path;
  std::unique_ptr<stSync> m_sync = std::make_unique<stSync>();
  std::optional<stJob> m_pending;
  bool m_writing = false;
  bool m_quit = false;
  uint64_t m_serial = 0;
  std::vector<stResult> m_results;
  tWriteHook m_hook;
  std::unique_ptr<std::thread> m_thread;
  int m_threadProcess = 0;  // the process id the worker runs in
  // A file's bytes known by their size and hash: a player file with a whole play-through is
  // megabytes, and copies of the file and of the backup kept for the backup's sake stayed in
  // memory for the whole game. A size of 0 is no file known.
  struct stDigest {
    size_t size = 0;
    size_t hash = 0;
    bool operator==(const stDigest&) const = default;
  };
  static stDigest DigestOf(std::string_view bytes);
  // The worker's own view of the disk, touched only while it writes (or, through Reset,
  // while it is idle): the last good file at the path and what the backup holds. The good
  // file's bytes are read back from the path when it is to become the backup.
  stDigest m_good;
  stDigest m_backup;
  std::string m_inPlaceTag;
  // The next file written is written as the backup as well (after a KeepAside).
  bool m_mirrorNext = false;
  tWriteHook m_jobHook;
};

}  // namespace RO50
