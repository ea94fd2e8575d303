#pragma once
// TPrefsDB: the preferences database, one file ("user:prefsdb.dat") holding a global record,
// the records of the players and which player is current. Each record maps keys to typed
// values (int, text or bytes; a get of another type than the one stored reads as missing).
//
// Records are named by an int: kGlobal (-1), kCurrent (-2, the current player) or a player
// index 0..GetNumUsers()-1. With no current player, kCurrent names a guest record that is kept
// in the file too, so settings chosen before the first player exists survive a restart.
//
// Every write replaces the whole file atomically: a temporary file in the same folder is
// written and synced, renamed over the old one, and the folder is synced, so a crash leaves
// either the old or the new file. A file that does not parse or cannot be read (a folder in
// its place, a read error) is renamed aside, never deleted; when that rename fails, every
// write first tries it again and fails while it cannot, so the file is never overwritten.
//
// Every write first keeps the last good file (the one read whole at load, or the last one
// written) as "<path>.bak", written the same atomic way; a damaged file at load is set aside
// and the backup is read in its place (GetLoadResult kRestored).
// Changes made without the write-now flag are kept in memory until the next write, SavePrefs
// or the destruction of the database.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace RO50 {

class TPrefsDB {
 public:
  static constexpr int kGlobal = -1;
  static constexpr int kCurrent = -2;
  static constexpr int32_t kMaxValueSize = 4 * 1024 * 1024;

  // What the constructor found on disk.
  // kRestored: the file was damaged (and set aside) and the backup was read in its place.
  enum class enLoad { kNotRead, kMissing, kEmpty, kLoaded, kDamaged, kRestored };

  // The file "user:prefsdb.dat"; load reads it now, else the database starts empty. Nothing
  // is created on disk until the first write.
  explicit TPrefsDB(bool load);
  // The same for a file at a given path (its folder must exist).
  TPrefsDB(std::string path, bool load);
  // Writes pending changes.
  ~TPrefsDB();
  TPrefsDB(const TPrefsDB&) = delete;
  TPrefsDB& operator=(const TPrefsDB&) = delete;

  static std::string DefaultPath();
  const std::string& GetPath() const { return m_path; }
  enLoad GetLoadResult() const { return m_load; }
  // Where a damaged file was moved to ("" when none was).
  const std::string& GetSetAsidePath() const { return m_setAside; }
  // Why a damaged file could not be moved aside (errno; 0 when it was, or nothing was damaged).
  int GetSetAsideError() const { return m_setAsideError; }
  // The backup of the file: "<path>.bak".
  std::string GetBackupPath() const { return m_path + ".bak"; }
  // Replaces everything in memory with the backup when it reads whole; the next write then
  // writes it back as the file. False (nothing changes) when the backup is missing or
  // damaged. Load does this itself for a damaged file; the profiles call it for a file they
  // reject. restoredTime receives the backup's modification time (seconds since 1970).
  bool RestoreBackup();
  int64_t GetRestoredTime() const { return m_restoredTime; }

  // Called after every attempt to write the file (SavePrefs, a write-now change, the write
  // at destruction) with 0 when it succeeded, else the system's error number. Null removes it.
  void SetWriteObserver(std::function<void(int error)> observer) {
    m_writeObserver = std::move(observer);
  }

  // Names a global int key that every write sets to the byte size of the file it writes.
  // Ints are stored in four bytes whatever their value, so the size is known beforehand.
  void SetSizeKey(const std::string& key) { m_sizeKey = key; }

  int GetNumUsers() const { return int(m_users.size()); }
  // The current player's index, -1 when there is none.
  int GetCurrentUser() const { return m_current; }
  // index == GetNumUsers() appends a new, empty player. False (nothing changes) otherwise
  // when the index is out of range.
  bool SetCurrentUser(int index);
  // Later players move down one place. Deleting the current player leaves none current.
  bool DeleteUser(int index);

  int GetInt(const std::string& key, int def, int user) const;
  bool SetInt(const std::string& key, int value, int user, bool writeNow);
  std::string GetStr(const std::string& key, const std::string& def, int user) const;
  bool SetStr(const std::string& key, const std::string& value, int user, bool writeNow);
  // With a null buffer and size 0: the stored length, or -1 when the key is missing. With a
  // buffer: fills size bytes and returns 0; -1 when the key is missing, -2 when the stored
  // value is shorter than size (the buffer is then untouched).
  int GetBinary(const std::string& key, void* buffer, int size, int user) const;
  // Values of up to kMaxValueSize bytes; data may be null only when size is 0.
  bool SetBinary(const std::string& key, const void* data, int size, int user, bool writeNow);

  // Writes the file now. False (with a debug line) when it could not be written; the old
  // file then stays as it was.
  bool SavePrefs();

  // Replaces path with the given bytes: temporary file, fsync, rename, fsync of the folder.
  // On false, errno says why.
  static bool WriteFileAtomically(const std::string& path, const void* data, size_t size);
  // Renames a file to "<path>.<tag>" (or "<path>.<tag>.2", ... when taken); returns the new
  // name, "" (errno says why) when the rename failed.
  static std::string SetAside(const std::string& path, const char* tag);

 private:
  enum class enType : uint8_t { kInt = 1, kStr = 2, kBinary = 3 };
  struct stValue {
    enType type = enType::kBinary;
    std::string bytes;
  };
  using Record = std::map<std::string, stValue>;

  Record* Resolve(int user);
  const Record* Resolve(int user) const;
  const stValue* Find(const std::string& key, enType type, int user) const;
  bool Store(const std::string& key, enType type, std::string bytes, int user, bool writeNow);
  void Load();
  bool Decode(const std::string& file);
  std::string Encode();

  std::string m_path;
  enLoad m_load = enLoad::kNotRead;
  std::string m_setAside;
  int m_setAsideError = 0;
  // A damaged file is still at m_path: the next write must move it aside first.
  bool m_damagedInPlace = false;
  std::function<void(int error)> m_writeObserver;
  std::string m_sizeKey;
  // The bytes of the last file known good at m_path (read whole, or written), which the next
  // write keeps as the backup, and what the backup holds from our last write of it.
  std::string m_goodImage;
  std::string m_backupImage;
  int64_t m_restoredTime = 0;
  Record m_global;
  Record m_guest;
  std::vector<Record> m_users;
  int m_current = -1;
  bool m_dirty = false;
};

}  // namespace RO50
