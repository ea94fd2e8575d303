#pragma once
// cProfiles: the players, their settings and their saved games in the preferences database
// ("user:prefsdb.dat"). The application owns the one instance: start-up opens and validates
// the file and checks the stored game version, the menus add, pick and delete players, the
// options change settings, and the game controller stores each section of a saved game as a
// cPropertyBag image split into chunks.
//
// The file is trusted only when its byte size equals the global "prefsdb_size" it holds and
// its "game_version" is the running one, an earlier one (read and migrated) or absent. The
// database keeps the size key equal to the size of every file it writes, so no write path can leave a file that the next start
// would reject; a file or backup that is not trusted is renamed aside, never overwritten,
// and a usable backup takes the place of a file that is missing or not trusted.
//
// With background writes (the game's way), a save hands the file to the database's writer
// and returns; PollWrites, once a frame, brings the outcome back as notices, and Close and
// WaitForWrites wait for the last write.
//
// Nothing the player must know is lost in silence: a file or backup set aside, a backup read
// in the file's place, a file that cannot be written, saved progress that could not be read
// and saved progress of things the game does not have become notices, which the application
// takes and shows. A write failure is noticed once, and again only after a write has
// succeeded in between; damaged or left-out progress once a start.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/saved_layout.h"
#include "platform/framework/prefs_db.h"

class cPropertyBag;

// One player's seven settings. Volumes and brightness are 0..100 (brightness 50 is neutral).
struct stUserSettings {
  int32_t music_volume = 50;
  int32_t sfx_volume = 50;
  int32_t vo_volume = 50;
  int32_t brightness_volume = 50;
  bool fullscreen = true;
  bool custom_cursors = true;
  bool widescreen = true;
  bool operator==(const stUserSettings&) const = default;
};

// Something about the preferences file that the player must be told.
struct stProfilesNotice {
  enum class enKind {
    kDamaged,       // the file could not be read, did not parse or is of another format;
                    // path: the copy kept
    kRejected,      // the file failed its size check; path: the copy kept
    kOtherVersion,  // the file is of another game version; path: the copy kept
    kNotKept,       // an unusable file could not be moved aside; path: the file
    kCannotSave,    // the file or its backup cannot be written; path: the folder, or the
                    // folder in the way of a temporary file
    kRestored,      // the file was missing or unusable and its backup was read in its place;
                    // path: the copy kept ("" when missing), time: when the backup was written
    kBackupKept,    // the backup could not be used, or was newer than the file, and was set
                    // aside; path: where it is now, reason: why
    kProgressDamaged,  // saved progress could not be read and starts afresh; reason: the
                       // parts, in the player's words ("awards, goals"); path: the copy of
                       // the player file as it was read, when one was kept ("" otherwise)
    kProgressRestored,  // saved progress could not be read in the file and was taken from
                        // its backup; reason: the parts; path: the copy of the player file
                        // as it was read ("" when none could be kept); time: when the backup
                        // was written
    kProgressLeftOut,   // saved progress holds what this version of the game cannot take (a
                        // video or a journal page it does not have, a count above its
                        // target): that was left out or held to the target, the rest loaded;
                        // reason: the parts
    kEmptyFile,     // the file was empty and no backup could take its place; path: the file
    kNoVersion,     // the file holds no game version and no backup could take its place: its
                    // own players were read; path: the copy kept
    kCannotBackup,  // the file was written (or can be) but its backup cannot be; path: the
                    // folder, or the folder in the way of the backup's temporary file
  };
  enKind kind = enKind::kCannotSave;
  std::string path;
  // The system's reason (kNotKept, kCannotSave, kCannotBackup; kRestored: why the unusable
  // file could not be moved aside, "" when it was), in the player's words (SaveErrorReason).
  std::string reason;
  // kRestored: the backup's modification time, in seconds since 1970.
  int64_t time = 0;
  // kRestored: what the file was (kMissing, kDamaged, kOtherVersion ...).
  RO50::TPrefsDB::enLoad fileState = RO50::TPrefsDB::enLoad::kDamaged;
  // kOtherVersion, or kRestored in place of one: the version the file holds.
  std::string version;
  // kEmptyFile, kNoVersion: a backup was there but could not be used (a kBackupKept notice
  // tells where it went).
  bool backupUnusable = false;
};

// Why the file or its folder cannot be written, in the player's words, from the system's error
// number: a read-only folder, a full disk, a folder or a file in the way, a missing folder.
// folder is the folder the file goes in: a missing one is traced up to the first folder that
// exists, whose own state (read-only, a file in the way) is the real cause.
std::string SaveErrorReason(int error, const std::string& folder);

class cProfiles {
 public:
  // Chunks of a stored section are at most this long (4 MiB less 16 bytes).
  static constexpr int32_t kChunkSize = 0x3FFFF0;

  cProfiles();
  ~cProfiles();
  cProfiles(const cProfiles&) = delete;
  cProfiles& operator=(const cProfiles&) = delete;

  // ---- what start-up provides before Open ----
  // The preferences file; "user:prefsdb.dat" unless set (tests use their own path).
  void SetPath(const std::string& path) { m_path = path; }
  const std::string& GetPath();
  // The screen size measured at start-up; a fresh file's wide-screen setting follows its
  // aspect. Default 1024x768.
  void SetScreenSize(int width, int height);
  // Where AddUser reads the display state it gives a new player: whether the window is full
  // screen and whether the wide-screen mode is in use. Unset, both read false.
  void SetDisplayStateSource(std::function<bool()> fullscreen, std::function<bool()> widescreen);

  // Creates the database and validates the file; a file that fails is set aside and replaced
  // by an empty one, and IsValid() then reports false. A rejected file that cannot be set
  // aside is left alone and the game runs without a database. Ends by checking, without
  // writing, that the file's folder takes writes. Every player's record is judged once
  // (CheckPlayers): at once when the sections' layouts are known, else when they are given
  // (SetSectionLayouts), or before the first write or read of a section that comes sooner,
  // by parsing alone.
  void Open();
  // Destroys the database, writing its pending changes first and waiting for the last write;
  // the application calls it at shutdown so that no write is left for the destruction of
  // static objects.
  void Close();
  // Whether saves only hand the file to the writer (see the top). Off unless set.
  void SetWriteInBackground(bool on);
  // Brings the outcome of the writes finished since the last call back as notices.
  void PollWrites();
  // Waits until the last save is on disk (or failed), then polls.
  void WaitForWrites();
  // Runs on the writer's thread before each file it writes, from the next Open on (tests
  // make the disk slow or full with it: see TPrefsWriter::tWriteHook).
  void SetWriteHook(std::function<int(const std::string& path)> hook) {
    m_writeHook = std::move(hook);
  }
  // Whether the stored "game_version" equals the running one; false when the file was invalid.
  // A file read whole always holds the running version by now (one without a version has
  // been set aside and its players given the running one), so no player is lost to it.
  bool CheckGameVersion();
  void DeleteAllUsers();
  // Writes the file with the global keys "prefsdb_size" and "game_version".
  void Save();
  // Writes the file as a file of no players: with onlyWithoutPlayers only when there is no
  // player, else after every player is deleted (the settings chosen with no player stay).
  // The file is never left empty: an empty file is what a cut write leaves, and tells of
  // damage.
  void ResetFile(bool onlyWithoutPlayers);

  // Appends a player with the default settings and the current display state, makes it the
  // current one, starts its play-through (StartPlayThrough) and writes the file. False only
  // when there is no database.
  bool AddUser(const std::string& name);
  // Gives the current player's record a new play-through identity: a backup lends a part only
  // to the record of the same play-through and the same player's name. A new player and a
  // new game start one.
  void StartPlayThrough();
  void SetUserName(const std::string& name);
  std::string GetUserName(int index) const;
  std::string GetCurrentUserName() const;
  // The first player whose name is byte for byte equal; -1 when none.
  int FindUser(const std::string& name) const;
  // False for "" and for a name equal to a player's name up to the case of ASCII letters.
  bool IsNameFree(const std::string& name) const;

  // The current player's settings; without a database, the settings kept in memory.
  void GetSettings(stUserSettings& settings) const;
  void SetSettings(const stUserSettings& settings);
  bool GetFullscreen() const;
  void SetFullscreen(bool value);
  bool GetWidescreen() const;
  void SetWidescreen(bool value);
  bool GetCustomCursors() const;
  int GetBrightness() const;
  void SetBrightness(int value);
  void SetMusicVolume(int value);
  void SetSfxVolume(int value);
  void SetVoVolume(int value);
  // The defaults of every setting read, and the store of the settings when there is no
  // database (one record for the whole program).
  static const stUserSettings& DefaultSettings();
  // The copy the options dialog takes when it fills itself and writes back on cancel.
  stUserSettings& SettingsCopy() { return m_settingsCopy; }

  // Stores a bag as the current player's section; no bag stores a chunk count of 0 and
  // writes the file. Otherwise the file is written by the caller's Save.
  bool SavePropertyBag(const std::string& section, cPropertyBag* bag);
  // Reads a section of the current player into an empty bag; false when it was never stored,
  // or neither the file nor the backup holds it whole. No bag gives true. A section stored in
  // the file that cannot be read, or that its layout (SetSectionLayouts) judges wrong, is
  // taken from the backup the start read, when that holds it whole for the same record (the
  // same play-through identity and player's name; by name alone for records saved without
  // an identity): its bytes replace the file's in memory, the file as it was read is kept
  // aside (TPrefsDB::KeepLoadedFileAside) and the part is noted as restored. When neither is
  // whole but a copy (the file's first) holds only values that cost themselves (a name the
  // content never had, a count above what its target allows), that copy is read mended
  // (cSavedLayout::Mend), the record keeps it so, and the part is noted as left out; else it
  // is noted as damaged progress and starts afresh. The bag receives the copy migrated to this
  // game's content (cSavedLayout::Migrate). A part mended before (CheckPlayers) is told here, at the first read of its section by its
  // player. part: the section in the player's words for the notice (null: the section's
  // name).
  bool LoadPropertyBag(const std::string& section, cPropertyBag* bag,
                       const char* part = nullptr);
  // The same for a reader that checks the values too. The copy to use is chosen first, the
  // file's or else the backup's, each parsed into a scratch bag and judged by its layout;
  // apply then runs once, on the copy chosen, migrated. A reader may still report what it
  // finds wrong through NoteDamagedProgress(part) while it runs; such a reader must then
  // apply nothing of the bag, and the backup's copy is tried the same way. False when the
  // section was never stored or neither copy could be used.
  bool LoadSection(const std::string& section, const char* part,
                   const std::function<void(cPropertyBag&)>& apply);

  // Describes a section as this game writes it; false for a section this game neither writes
  // nor reads (it is judged by parsing alone and read by nobody). record reads the other
  // sections of the same player's record.
  using tSectionLayouts = std::function<bool(const std::string& section,
                                             const tSavedRecord& record, cSavedLayout& layout)>;
  // Sets the layouts (null: parsing alone). Records this start has not yet judged by layouts
  // are judged now (CheckPlayers), so each is judged once at a start that waits for them; with
  // the check in steps (SetCheckInSteps), they are judged by CheckPlayersStep instead.
  void SetSectionLayouts(tSectionLayouts layouts);
  // Whether the check that Open or SetSectionLayouts makes due waits for CheckPlayersStep
  // rather than running whole at once (off unless set). The game's loading screen runs it a
  // step a frame, so that no frame holds the whole check of a file of many players. Whatever
  // comes first, a write of the file, a read of a section, Close, or CheckPlayersIfDue,
  // still finishes the check before it goes on.
  void SetCheckInSteps(bool on) { m_checkInSteps = on; }
  // Most copies of sections one step judges (JudgementCount), and the bytes of copies after
  // which it stops. A section whose copy in the file fails is judged with the backup's in the
  // same step.
  static constexpr int kCheckStepSections = 64;
  static constexpr int64_t kCheckStepBytes = 512 * 1024;
  // Judges the next sections of the check that is due, within the bounds above (at least one
  // section). True when no check is due any more (now, or before the call).
  bool CheckPlayersStep();
  // Finishes the check when one is due: every path that uses a player's progress (a section
  // read, a write of the file, a player deleted) calls it first.
  void CheckPlayersIfDue();
  // The one switch of the writers' check: while on, every section written is judged against
  // its layout, and so is the record a Save leaves: a section no layout describes, a key its
  // writer gives that the layout does not describe, or a value out of its range, is a fault of
  // ours, given one debug line and kept for TakeWriteFaults. On from the start in a build with
  // assertions; a test turns it on around the writes it judges. A release game leaves it off:
  // judging costs many times the save itself, on every save.
  void CheckWrites(bool on) { m_checkWrites = on; }
  // The faults found in written sections since the last call ("'section' why"), oldest first,
  // each once.
  std::vector<std::string> TakeWriteFaults() {
    JudgeWrittenSections();
    return std::exchange(m_writeFaults, {});
  }
  // The revision of the content (its history of saved names says it; 0: none given). Each
  // section written records it; the layouts judge a section by the revision it records (a
  // count above a target the content lowered since, up to the target it had, is read as the
  // target).
  void SetContentRevision(int revision) { m_contentRevision = revision; }
  // Checks every section of every player's record as the file was read, so that no damaged
  // part reaches the backup while the backup holds it whole: a part that fails is taken from
  // the backup's record of the same play-through and player, or else mended as LoadPropertyBag
  // says (the record keeps the mended copy), or else starts afresh; the file
  // as read is kept aside. What befell a player's part is kept in that player's record and
  // told at the first read of the section by that player (see LoadPropertyBag), once. Open
  // sees that it runs once (see there).
  void CheckPlayers();

  RO50::TPrefsDB* GetDB() const { return m_db.get(); }
  // How many copies of sections were judged (parsed, and fitted to their layouts when set)
  // since the last Open: what a start costs grows with it.
  int JudgementCount() const { return m_judgements; }
  bool IsValid() const { return m_valid; }

  // A part of the saved progress (in the player's words: "awards") could not be read and
  // starts afresh: one kProgressDamaged notice names every part noted before it is taken, and
  // each part is told once a start. Called by a reader inside LoadSection for its own part,
  // it only marks the section as wrong.
  void NoteDamagedProgress(const std::string& part);

  // Notices not yet taken, oldest first; taking them empties the list.
  bool HasNotices() const { return !m_notices.empty(); }
  std::vector<stProfilesNotice> TakeNotices();

 private:
  void CreateDB();
  // Lets the database go: its pending changes are written (after the start's check, when it
  // is still due) and it waits for the last write.
  void ReleaseDB();
  // Every write of the file ends here.
  void OnWrite(const RO50::TPrefsDB::stWriteResult& result);
  void CheckFolderTakesWrites();
  // Reads a section as LoadPropertyBag and LoadSection describe; image receives the bytes
  // used (the file's or the backup's), apply (when given) has run on them.
  bool ReadSection(const std::string& section, const char* part,
                   const std::function<void(cPropertyBag&)>* apply, std::string& image,
                   cPropertyBag* migrated = nullptr);
  // How a copy of a section judges: whole; holding values that cost only themselves (the copy
  // mended without them is read); or damaged (it cannot be read).
  enum class enJudged { kWhole, kLeftOut, kDamaged };
  // Whether a section's bytes of a player of db parse and fit the section's layout; why: the
  // fault, for the log. migrated (when given) receives the copy as this game reads it (for
  // kLeftOut, the mended copy's), leftOut the keys whose values cost only themselves, mended
  // the mended copy's bytes (kLeftOut); described whether a layout describes the section (one
  // none describes is judged by parsing alone).
  enJudged Judge(const RO50::TPrefsDB& db, int user, const std::string& section,
                 const std::string& bytes, std::string& why, cPropertyBag* migrated = nullptr,
                 std::vector<std::string>* leftOut = nullptr, bool* described = nullptr,
                 std::string* mended = nullptr) const;
  // Judges each section written since the last call as it is stored (see CheckWrites). A
  // section is judged once the save that writes it is whole (at Save): a rule of one section
  // may read another that the same save writes after it (the controller's state against the
  // custom puzzles' host).
  void JudgeWrittenSections();
  void KeepWriteFault(std::string fault);
  // The player of the loaded backup that holds the same play-through of the same player as
  // the file's player user; -1 when none.
  int BackupPlayerOf(int user) const;
  // Tells what CheckPlayers did to this section of the current player, once.
  void TellMended(const std::string& section, const std::string& told);
  // Adds a part to a progress notice of that kind (kProgressDamaged, kProgressRestored),
  // once a start.
  void NoteProgress(stProfilesNotice::enKind kind, std::vector<std::string>& told,
                    const std::string& part, const std::string& keptAs);

  std::unique_ptr<RO50::TPrefsDB> m_db;
  bool m_valid = true;
  std::string m_path;
  int m_screenWidth = 1024;
  int m_screenHeight = 768;
  std::function<bool()> m_fullscreenSource;
  std::function<bool()> m_widescreenSource;
  stUserSettings m_settingsCopy;
  std::vector<stProfilesNotice> m_notices;
  // A write failure was noticed and no write has succeeded since.
  bool m_cannotSaveNoticed = false;
  // The same of a backup that cannot be written while the file can.
  bool m_cannotBackupNoticed = false;
  bool m_background = false;
  std::function<int(const std::string& path)> m_writeHook;
  // The parts of the progress noted this start as damaged, and as taken from the backup.
  std::vector<std::string> m_damagedParts;
  std::vector<std::string> m_restoredParts;
  tSectionLayouts m_layouts;
  // How far the records read at Open have been judged.
  enum class enChecked { kDue, kParsed, kByLayouts };
  enChecked m_checked = enChecked::kByLayouts;
  // Whether a check is due: the records not judged yet, or judged by parsing alone while
  // layouts are known now.
  bool CheckDue() const;
  // Starts the check that is due from the first player.
  void RestartCheck();
  // Judges sections of the check in progress until the bounds are spent (at least one section);
  // true when it has judged the last one.
  bool CheckSome(int sections, int64_t bytes);
  // Judges one section of a player of the file as CheckPlayers says; the bytes of the copies
  // judged (plus one), 0 when the player holds no such section.
  int64_t CheckSection(int user, const std::string& section);
  // The check in progress: whether it began with layouts, the player it is at, that player's
  // sections (listed when it reaches the player) and the next of them to judge.
  bool m_checkInSteps = false;
  bool m_checking = false;
  bool m_checkByLayouts = false;
  int m_checkUser = 0;
  bool m_checkListed = false;
  std::vector<std::string> m_checkSections;
  size_t m_checkSection = 0;
#ifdef NDEBUG
  bool m_checkWrites = false;
#else
  bool m_checkWrites = true;
#endif
  std::vector<std::string> m_writeFaults;
  // The sections written with the check on and not judged yet, in order, each once.
  std::vector<std::string> m_writtenUnjudged;
  int m_contentRevision = 0;
  // The parts noted this start as holding things the game does not have.
  std::vector<std::string> m_leftOutParts;
  // Inside LoadSection: the part its reader checks, and whether it found the section wrong.
  std::string m_checkingPart;
  bool m_checkFault = false;
  mutable int m_judgements = 0;
};
