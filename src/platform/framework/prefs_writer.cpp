#include "platform/framework/prefs_writer.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <utility>

#include "platform/framework/content_reader.h"
#include "platform/framework/debug.h"
#include "platform/framework/prefs_db.h"

namespace RO50 {
namespace {
// Room left beside a mending save's files before a keepsake copy is written: the folder's own
// entries and the log grow too.
constexpr uint64_t kAsideMargin = 64 * 1024;

// Every writer alive, for a process that ends without destructors. Made on first use and
// never destroyed: a writer may outlive the other statics at exit.
struct stLiveWriters {
  std::mutex mutex;
  std::vector<TPrefsWriter*> writers;
};
stLiveWriters& LiveWriters() {
  static stLiveWriters* live = new stLiveWriters;
  return *live;
}
// What copies of the process made by fork left of their parents' workers (a thread and its
// lock each): never joined nor destroyed, and still pointed to, so that a leak checker sees
// them kept on purpose. Its lock is taken only in such a copy, never in the parent.
struct stLeftBehind {
  std::mutex mutex;
  std::vector<const void*> objects;
};
stLeftBehind& LeftBehind() {
  static stLeftBehind* left = new stLeftBehind;
  return *left;
}
}  // namespace

TPrefsWriter::TPrefsWriter(std::string path) : m_path(std::move(path)) {
  stLiveWriters& live = LiveWriters();
  std::lock_guard lock(live.mutex);
  live.writers.push_back(this);
}

TPrefsWriter::~TPrefsWriter() {
  {
    stLiveWriters& live = LiveWriters();
    std::lock_guard lock(live.mutex);
    std::erase(live.writers, this);
  }
  LeaveForkedWorker();
  {
    std::unique_lock lock(m_sync->mutex);
    m_sync->changed.wait(lock, [&] { return !m_pending && !m_writing; });
    m_quit = true;
  }
  m_sync->changed.notify_all();
  if (m_thread) m_thread->join();
}

void TPrefsWriter::LeaveForkedWorker() {
  if (!m_thread || m_threadProcess == int(::getpid())) return;
  // The worker stayed in the parent; its lock may be held there for good. Both are left as
  // copied (a small leak in a child that ends soon) rather than joined or destroyed.
  {
    stLeftBehind& left = LeftBehind();
    std::lock_guard lock(left.mutex);
    left.objects.push_back(m_thread.release());
    left.objects.push_back(m_sync.release());
  }
  m_sync = std::make_unique<stSync>();
  m_pending.reset();
  m_writing = false;
  m_results.clear();
}

void TPrefsWriter::Reset(std::string good, std::string backup, std::string inPlaceTag) {
  LeaveForkedWorker();
  std::unique_lock lock(m_sync->mutex);
  m_sync->changed.wait(lock, [&] { return !m_pending && !m_writing; });
  m_good = DigestOf(good);
  m_backup = DigestOf(backup);
  m_inPlaceTag = std::move(inPlaceTag);
  m_mirrorNext = false;
}

std::string TPrefsWriter::KeepAside(const std::string& image, const char* tag) {
  LeaveForkedWorker();
  std::unique_lock lock(m_sync->mutex);
  m_sync->changed.wait(lock, [&] { return !m_pending && !m_writing; });
  // Whatever stands at the path may still hold the lost part's damaged bytes: it never
  // becomes the backup, and the next file is mirrored into the backup instead.
  m_good = {};
  m_mirrorNext = true;
  // The copy is only a keepsake: it is not written when the disk could not then take the
  // mending save too (the file's temporary copy and the backup's, each about as large as the
  // larger of the file as read and the backup that mends it).
  const std::filesystem::path parent = std::filesystem::path(m_path).parent_path();
  const uint64_t mended = std::max<uint64_t>(image.size(), m_backup.size);
  struct statvfs space {};
  if (::statvfs(parent.empty() ? "." : parent.c_str(), &space) == 0 &&
      uint64_t(space.f_bavail) * uint64_t(space.f_frsize) <
          uint64_t(image.size()) + 2 * mended + kAsideMargin) {
    errno = ENOSPC;
    return std::string();
  }
  const std::string aside = TPrefsDB::AsideName(m_path, tag);
  return TPrefsDB::WriteFileAtomically(aside, image.data(), image.size()) ? aside
                                                                          : std::string();
}

uint64_t TPrefsWriter::Submit(tEncode encode) {
  LeaveForkedWorker();
  uint64_t serial = 0;
  std::optional<stJob> dropped;  // its snapshot is freed outside the lock
  {
    std::lock_guard lock(m_sync->mutex);
    serial = ++m_serial;
    dropped = std::exchange(m_pending, stJob{serial, std::move(encode), {}});
    if (!m_thread) {
      m_threadProcess = int(::getpid());
      m_thread = std::make_unique<std::thread>([this] { Run(); });
    }
  }
  m_sync->changed.notify_all();
  return serial;
}

uint64_t TPrefsWriter::WriteNow(std::string image) {
  LeaveForkedWorker();
  stJob job;
  {
    std::unique_lock lock(m_sync->mutex);
    m_sync->changed.wait(lock, [&] { return !m_pending && !m_writing; });
    job.serial = ++m_serial;
    job.image = std::move(image);
    m_writing = true;
    m_jobHook = m_hook;
  }
  stResult result = Write(job);
  {
    std::lock_guard lock(m_sync->mutex);
    m_results.push_back(std::move(result));
    m_writing = false;
  }
  m_sync->changed.notify_all();
  return job.serial;
}

void TPrefsWriter::Wait() {
  LeaveForkedWorker();
  std::unique_lock lock(m_sync->mutex);
  m_sync->changed.wait(lock, [&] { return !m_pending && !m_writing; });
}

bool TPrefsWriter::WaitUntil(std::chrono::steady_clock::time_point deadline) {
  LeaveForkedWorker();
  std::unique_lock lock(m_sync->mutex);
  return m_sync->changed.wait_until(lock, deadline, [&] { return !m_pending && !m_writing; });
}

std::vector<std::string> TPrefsWriter::WaitForEveryWriter(std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  std::vector<std::string> unwritten;
  stLiveWriters& live = LiveWriters();
  std::lock_guard lock(live.mutex);
  for (TPrefsWriter* writer : live.writers)
    if (!writer->WaitUntil(deadline)) unwritten.push_back(writer->m_path);
  return unwritten;
}

bool TPrefsWriter::Busy() const {
  if (m_thread && m_threadProcess != int(::getpid())) return false;
  std::lock_guard lock(m_sync->mutex);
  return m_pending || m_writing;
}

std::vector<TPrefsWriter::stResult> TPrefsWriter::TakeResults() {
  LeaveForkedWorker();
  std::vector<stResult> out;
  std::lock_guard lock(m_sync->mutex);
  out.swap(m_results);
  return out;
}

void TPrefsWriter::SetWriteHook(tWriteHook hook) {
  LeaveForkedWorker();
  std::lock_guard lock(m_sync->mutex);
  m_hook = std::move(hook);
}

void TPrefsWriter::Run() {
  std::unique_lock lock(m_sync->mutex);
  for (;;) {
    m_sync->changed.wait(lock, [&] { return m_quit || m_pending; });
    if (!m_pending) return;
    stJob job = std::move(*m_pending);
    m_pending.reset();
    m_writing = true;
    m_jobHook = m_hook;
    lock.unlock();
    if (job.encode) {
      job.image = job.encode();
      job.encode = nullptr;  // the snapshot goes before the disk is waited for
    }
    stResult result = Write(job);
    job = stJob{};
    lock.lock();
    m_results.push_back(std::move(result));
    m_writing = false;
    m_sync->changed.notify_all();
  }
}

bool TPrefsWriter::WriteFile(const std::string& path, const std::string& bytes) {
  if (m_jobHook) {
    if (const int error = m_jobHook(path)) {
      errno = error;
      return false;
    }
  }
  return TPrefsDB::WriteFileAtomically(path, bytes.data(), bytes.size());
}

TPrefsWriter::stDigest TPrefsWriter::DigestOf(std::string_view bytes) {
  if (bytes.empty()) return {};
  return {bytes.size(), std::hash<std::string_view>{}(bytes)};
}

TPrefsWriter::stResult TPrefsWriter::Write(const stJob& job) {
  stResult result;
  result.serial = job.serial;
  if (!m_inPlaceTag.empty()) {
    // An unusable file that could not be moved aside at load: move it now, and write nothing
    // while it stays in the way.
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(m_path, ec))) {
      m_inPlaceTag.clear();
    } else {
      result.setAside = TPrefsDB::SetAside(m_path, m_inPlaceTag.c_str());
      if (result.setAside.empty()) {
        result.error = errno ? errno : EIO;
        return result;
      }
      m_inPlaceTag.clear();
    }
  }
  // The file about to be replaced becomes the backup, unless the backup holds it already.
  // A backup that cannot be written leaves the older one; the save itself goes on. So does a
  // file at the path that is no longer the one this writer knew (another program wrote it):
  // only a file known whole becomes the backup.
  const stDigest image = DigestOf(job.image);
  if (!m_mirrorNext && m_good.size != 0 && m_good != image && m_good != m_backup) {
    std::string previous;
    if (!ReadContentFile(m_path, enFileKind::kSave, previous)) {
      result.backupError = errno ? errno : EIO;
    } else if (DigestOf(previous) != m_good) {
      pfWriteDbg("PrefsDB: %s changed since it was last written; the backup keeps what it held\n",
                 m_path.c_str());
    } else if (WriteFile(m_path + ".bak", previous)) {
      m_backup = m_good;
    } else {
      result.backupError = errno ? errno : EIO;
    }
  }
  if (!WriteFile(m_path, job.image)) {
    result.error = errno ? errno : EIO;
    return result;
  }
  m_good = image;
  // After a part was mended from the backup, the file written now (which holds it) becomes
  // the backup too: written after the file, so the backup is never ahead of it.
  if (m_mirrorNext && m_backup != image) {
    if (WriteFile(m_path + ".bak", job.image)) {
      m_backup = image;
      m_mirrorNext = false;
    } else {
      result.backupError = errno ? errno : EIO;
    }
  } else {
    m_mirrorNext = false;
  }
  return result;
}

}  // namespace RO50
