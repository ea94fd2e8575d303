#pragma once
// TPrefsDB: the preferences database, one file ("user:prefsdb.dat") holding a global record,
// the records of the players and which player is current. Each record maps keys to typed
// values (int, text or bytes; a get of another type than the one stored reads as missing).
//
// Records are named by an int: kGlobal (-1), kCurrent (-2, the current player) or a player
// index 0..GetNumUsers()-1. With no current player, kCurrent names a guest record that is kept
// in the file too, so settings chosen before the first player exists survive a restart.
//
// Every write replaces the whole file atomically through the one TPrefsWriter of the file: a
// temporary file in the same folder is written and synced, renamed over the old one, and the
// folder is synced, so a crash leaves either the old or the new file. Every write first keeps
// the last good file (one read whole and usable at load, or the last one written) as
// "<path>.bak", written the same atomic way. With background writes on, the caller only
// hands a snapshot of the records over: the file is encoded and checksummed on the writer's
// thread, and the outcome comes back through PollWrites. Values are immutable byte strings
// shared by the records and the snapshots, so a snapshot copies no value and a value set to
// the bytes it already holds is not copied either. A player's record is shared the same way:
// a snapshot holds the records as they are, and a record is copied only when it changes while
// a snapshot still holds it, so a save costs the caller the records it changed, not the
// others.
//
// At load, the file and its backup are each judged: usable, missing, empty, or unusable (it
// cannot be read or does not parse, it is of another file format, its stored size is wrong,
// it is of a later game version: one of an earlier version is read). An unusable one is renamed aside under its own name
// ("<path>.damaged", ".format2", ".rejected", ".v1.0"), never deleted; when that name is
// taken, the copy goes to "<path>.<tag>.2", which holds the newest copy of that kind: the
// oldest and the newest are kept, so repeated damage cannot fill the disk. When that rename
// fails, every write first tries it again and
// writes nothing while it cannot. When the file is missing, empty or unusable and the backup
// is usable, the backup is read in its place (kRestored). A file that holds no game version
// is set aside too (".noversion"), and its own players are read when no backup of the running
// version can take its place. Every write stores the game version, so no file the database
// writes lacks it, and no file it writes is empty. A backup newer than a usable file (by the
// save counts the two hold) is kept aside as ".newer" rather than replaced by the older
// file's copy. Temporary files a killed write left behind are removed once both are judged.
// Changes made without the write-now flag are kept in memory until the next write, SavePrefs
// or the destruction of the database.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace RO50 {

class TPrefsWriter;

class TPrefsDB {
 public:
  static constexpr int kGlobal = -1;
  static constexpr int kCurrent = -2;
  static constexpr int32_t kMaxValueSize = 4 * 1024 * 1024;

  // What the load found at the file's place. kDamaged: it cannot be read or does not parse;
  // kOtherFormat: a file of ours in another format; kRejected: its stored size is not its
  // size; kOtherVersion: written by another game version; kNoVersion: a file without a game
  // version, set aside, whose own players were read (no backup could take its place);
  // kRestored: the file was missing, empty or unusable and the backup was read in its place
  // (GetFileState says what the file was).
  enum class enLoad {
    kNotRead, kMissing, kEmpty, kLoaded, kDamaged, kOtherFormat, kRejected, kOtherVersion,
    kRestored, kNoVersion
  };
  // What the load did with the backup: kUsed (read in the file's place), kKept (left as it
  // is), an unusable one set aside (as enLoad), or kNewer: a usable backup newer than the
  // usable file, set aside so that the older file's copy does not replace it.
  enum class enBackup { kNone, kUsed, kKept, kDamaged, kOtherFormat, kRejected, kOtherVersion,
                        kNewer };
  // How one write went: each field 0 or the system's error number.
  struct stWriteResult {
    int error = 0;        // the file
    int backupError = 0;  // the backup, when it was to be written
  };

  // The file "user:prefsdb.dat"; load reads it now (as Load), else the database starts
  // empty. Nothing is created on disk until the first write.
  explicit TPrefsDB(bool load);
  // The same for a file at a given path (its folder must exist).
  TPrefsDB(std::string path, bool load);
  // Writes pending changes and waits for the last write.
  ~TPrefsDB();
  TPrefsDB(const TPrefsDB&) = delete;
  TPrefsDB& operator=(const TPrefsDB&) = delete;

  static std::string DefaultPath();
  const std::string& GetPath() const { return m_path; }

  // Names a global int key that every write sets to the byte size of the file it writes
  // (ints are stored in four bytes whatever their value, so the size is known beforehand);
  // set before Load, a file whose key disagrees with its size is rejected.
  void SetSizeKey(const std::string& key) { m_sizeKey = key; }
  // Names a global text key holding the game version that wrote the file; set before Load,
  // a file holding a later version (CompareGameVersions) is of
  // another version, one of an earlier version is read as this one's, and a file without the
  // key is set aside (see the top). From Load on, every file written holds the running version.
  void SetVersionKey(const std::string& key, const std::string& version) {
    m_versionKey = key;
    m_version = version;
  }
  // Names a global int key that counts the saves: every write stores one more than the file
  // it replaces. Set before Load, it tells which of the file and the backup was saved later,
  // whatever the file system's times say (a copied folder changes those).
  void SetSaveCountKey(const std::string& key) { m_saveCountKey = key; }
  // Reads the file, and the backup, as described above. Once, before any write.
  void Load();

  enLoad GetLoadResult() const { return m_load; }
  // What the file was when the backup was read in its place; else GetLoadResult().
  enLoad GetFileState() const { return m_fileState; }
  // Where an unusable file was moved to ("" when none was).
  const std::string& GetSetAsidePath() const { return m_setAside; }
  // Why an unusable file could not be moved aside (errno; 0 when it was, or nothing was bad).
  int GetSetAsideError() const { return m_setAsideError; }
  // The game version held by a file of another version.
  const std::string& GetOtherVersion() const { return m_otherVersion; }
  // The backup of the file: "<path>.bak".
  std::string GetBackupPath() const { return m_path + ".bak"; }
  enBackup GetBackupState() const { return m_backupState; }
  // Where the backup was moved to when it was set aside ("" otherwise).
  const std::string& GetBackupSetAsidePath() const { return m_backupSetAside; }
  // kRestored: the backup's modification time, in seconds since 1970; with a loaded backup
  // (kKept), that backup's.
  int64_t GetRestoredTime() const { return m_restoredTime; }

  // Called after every write of the file (SavePrefs, a write-now change, the write at
  // destruction) on the database's thread: at once, or with background writes from
  // PollWrites or WaitForWrites. Null removes it.
  void SetWriteObserver(std::function<void(const stWriteResult&)> observer) {
    m_writeObserver = std::move(observer);
  }
  // With background writes, SavePrefs and write-now changes return true once the bytes are
  // handed to the writer, and the outcome reaches the observer later. Off by default: every
  // write waits for its outcome.
  void SetWriteInBackground(bool on) { m_background = on; }
  // Tells the observer about the writes finished since the last call; never waits.
  void PollWrites();
  // Waits until the last write handed over is on disk (or failed), then polls.
  void WaitForWrites();
  // Whether a write is waiting for the writer or under way.
  bool WritesPending() const;
  // Runs on the writer's thread before each file it writes (see TPrefsWriter::tWriteHook).
  void SetWriteHook(std::function<int(const std::string& path)> hook);
  // Runs on the database's thread before each write of the file (SavePrefs, a write-now
  // change, the write at destruction), before the records are taken: what it changes is
  // written. Null removes it.
  void SetBeforeWrite(std::function<void()> hook) { m_beforeWrite = std::move(hook); }
  // Whether changes are waiting for the next write.
  bool HasUnsavedChanges() const { return m_dirty; }

  int GetNumUsers() const { return int(m_users.size()); }
  // The keys a record holds, in order; none for a record that does not exist.
  std::vector<std::string> GetKeys(int user) const;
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

  // Writes the file. False (with a debug line) when it could not be written; the old file
  // then stays as it was. With background writes: hands a snapshot over and returns true; the
  // size key is set in memory at once.
  bool SavePrefs();

  // Replaces path with the given bytes: temporary file, fsync, rename, fsync of the folder.
  // On false, errno says why.
  static bool WriteFileAtomically(const std::string& path, const void* data, size_t size);
  // Renames a file to AsideName(path, tag); returns the new name, "" (errno says why) when the
  // rename failed.
  static std::string SetAside(const std::string& path, const char* tag);
  // Where a copy of path kept aside under tag goes: "<path>.<tag>" while that is free (the
  // oldest copy, never replaced), else "<path>.<tag>.2" (the newest, replaced by the next).
  static std::string AsideName(const std::string& path, const char* tag);

  // The backup as the load found it, read whole and usable beside a usable file (kKept): a
  // database of its records alone, which never writes. Null when there is none. A part of the
  // file that cannot be read is taken from here (see KeepLoadedFileAside).
  const TPrefsDB* GetLoadedBackup() const { return m_loadedBackup.get(); }
  // The file as the load read it lost a part that was taken from the backup: its bytes are
  // kept aside as "<path>.damaged" (once a start), it never becomes the backup, and the next
  // write writes the backup too. Returns where the copy went ("" when it could not be written,
  // or when the disk could not then take the mending save as well; nothing is done when the
  // file was not read whole).
  std::string KeepLoadedFileAside();

 private:
  enum class enType : uint8_t { kInt = 1, kStr = 2, kBinary = 3 };
  // A value's bytes: immutable and shared, so that copying a record for the writer copies
  // pointers. Setting a value replaces the pointer, never the bytes a snapshot may be reading.
  class TValueBytes {
   public:
    TValueBytes() = default;
    explicit TValueBytes(std::string bytes)
        : m_bytes(std::make_shared<const std::string>(std::move(bytes))) {}
    TValueBytes& operator=(std::string bytes) {
      m_bytes = std::make_shared<const std::string>(std::move(bytes));
      return *this;
    }
    operator const std::string&() const { return m_bytes ? *m_bytes : Empty(); }
    const char* data() const { return static_cast<const std::string&>(*this).data(); }
    size_t size() const { return m_bytes ? m_bytes->size() : 0; }

   private:
    static const std::string& Empty();
    std::shared_ptr<const std::string> m_bytes;
  };
  struct stValue {
    enType type = enType::kBinary;
    TValueBytes bytes;
  };
  using Record = std::map<std::string, stValue>;
  // A player's record, shared with the snapshots handed to the writer until it changes.
  using SharedRecord = std::shared_ptr<Record>;
  // One file read and judged at load.
  struct stRead {
    enLoad state = enLoad::kMissing;  // kMissing, kEmpty, kLoaded or why it is unusable
    std::string bytes;
    std::string why;      // for the debug line
    std::string tag;      // the name it is set aside under
    std::string version;  // kOtherVersion: the version it holds
    bool runningVersion = false;  // usable, and it holds the running version
    int saves = 0;                // usable: the save count it holds
  };

  Record* Resolve(int user);
  // The record a change goes into: a copy of its own when a snapshot still shares it. Its
  // known encoded size is forgotten.
  Record* Own(SharedRecord& record);
  const Record* Resolve(int user) const;
  const stValue* Find(const std::string& key, enType type, int user) const;
  bool Store(const std::string& key, enType type, std::string bytes, int user, bool writeNow);
  // Whether the record holds exactly these bytes under the key, with that type.
  bool Holds(const std::string& key, enType type, const void* data, size_t size, int user) const;
  // Reads the file at path into this database when it is usable (kLoaded, kNoVersion).
  stRead Read(const std::string& path);
  // The save count a record holds (0 when it holds none).
  int SaveCount() const;
  // Removes "<path>.tmp" and "<path>.bak.tmp" when they are plain files.
  void RemoveStaleTemporaryFiles() const;
  bool Decode(const std::string& file, uint32_t* format = nullptr);
  std::string Encode();
  // The byte size Encode gives for the records as they are, without encoding them.
  size_t EncodedSize() const;
  static size_t EncodedSize(const Record& record);
  // Tells the observer the finished writes; false when the last one failed.
  bool Deliver();

  std::string m_path;
  enLoad m_load = enLoad::kNotRead;
  enLoad m_fileState = enLoad::kNotRead;
  std::string m_setAside;
  int m_setAsideError = 0;
  std::string m_otherVersion;
  enBackup m_backupState = enBackup::kNone;
  std::string m_backupSetAside;
  std::function<void(const stWriteResult&)> m_writeObserver;
  std::function<void()> m_beforeWrite;
  std::string m_sizeKey;
  std::string m_versionKey;
  std::string m_version;
  std::string m_saveCountKey;
  int64_t m_restoredTime = 0;
  bool m_background = false;
  // The serial of the last file handed to the writer; its failure leaves the changes pending.
  uint64_t m_lastSubmitted = 0;
  std::unique_ptr<TPrefsWriter> m_writer;
  Record m_global;
  Record m_guest;
  std::vector<SharedRecord> m_users;
  // Each player's record's encoded size since it last changed: a save's size then costs the
  // records changed since the last save, not every player's. The record's owner tells a
  // record from a later one at the same address.
  struct stKnownSize {
    std::weak_ptr<const Record> record;
    size_t bytes = 0;
  };
  mutable std::unordered_map<const Record*, stKnownSize> m_knownSizes;
  int m_current = -1;
  bool m_dirty = false;
  // See GetLoadedBackup and KeepLoadedFileAside.
  std::unique_ptr<TPrefsDB> m_loadedBackup;
  std::string m_loadedImage;
  std::string m_loadedImageAside;
};

// Orders two game versions: negative when a came before b, 0 when they are one, positive
// after. The release part (before the first '-') goes by its dot-separated parts, numbers by
// their values ("0.10" after "0.9"; "0.1" is "0.1.0"); a version with a pre-release label
// ("0.2-beta", "0.2-rc1") comes before its release, and two labels of one release go in their
// natural order ("beta" < "beta2" < "beta10" < "rc1").
int CompareGameVersions(const std::string& a, const std::string& b);

}  // namespace RO50
