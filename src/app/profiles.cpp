#include "app/profiles.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <utility>
#include <vector>

#include "app/property_bag.h"
#include "app/saved_layout.h"
#include "platform/framework/debug.h"
#include "platform/framework/platform.h"
#include "platform/framework/prefs_db.h"
#include "platform/framework/str.h"

using RO50::TPrefsDB;

namespace {

constexpr const char* kSizeKey = "prefsdb_size";
constexpr const char* kVersionKey = "game_version";
constexpr const char* kSaveCountKey = "prefsdb_saves";
// A player's record: the identity of its play-through, and what the check of every player at
// load did to its sections, told at that player's next read of each (section names, one a
// line), with where the file as read was kept.
constexpr const char* kPlayThroughKey = "playthrough";
constexpr const char* kMendedRestoredKey = "mended_restored";
constexpr const char* kMendedDamagedKey = "mended_damaged";
constexpr const char* kMendedLeftOutKey = "mended_left_out";
constexpr const char* kMendedCopyKey = "mended_copy";

// The settings when there is no database, and the default of every setting read.
stUserSettings& StaticSettings() {
  static stUserSettings settings;
  return settings;
}

std::string RunningVersion() {
  const std::string v = RO50::TPlatform::GetInstance()->GetConfig(RO50::TPlatform::kGameVersion);
  return v.empty() ? std::string("0.1") : v;
}

// Names compare byte by byte, each byte lower-cased as the framework lower-cases a character:
// ASCII letters fold, bytes of multi-byte characters stay as they are.
char FoldByte(char c) {
  if (static_cast<signed char>(c) < 0) return c;
  return RO50::pf_utf8::to_lower(std::string_view(&c, 1))[0];
}

std::string FolderOf(const std::string& path) {
  return std::filesystem::path(path).parent_path().string();
}

std::string ChunkKey(const std::string& section, int index) {
  return section + "_" + std::to_string(index);
}
// The revision of the content a section was written with (absent: one before revisions were
// recorded).
std::string RevisionKey(const std::string& section) { return section + "_revision"; }

// How a section of one player's record reads: never stored (or stored empty), or its bytes.
enum class enSectionRead { kAbsent, kRead, kDamaged };

// The bytes of a section's chunks; why says what is wrong with a damaged one.
enSectionRead ReadChunks(const TPrefsDB& db, int user, const std::string& section,
                         std::string& image, const char*& why) {
  const int chunks = db.GetInt(section + "_size", 0, user);
  if (chunks == 0) return enSectionRead::kAbsent;
  why = "records a negative chunk count";
  if (chunks < 0) return enSectionRead::kDamaged;
  int64_t total = 0;
  why = "misses a chunk";
  for (int i = 0; i < chunks; ++i) {
    const int n = db.GetBinary(ChunkKey(section, i), nullptr, 0, user);
    if (n < 0) return enSectionRead::kDamaged;
    total += n;
  }
  why = "is too large";
  if (total > INT32_MAX) return enSectionRead::kDamaged;
  image.assign(size_t(total), '\0');
  why = "holds chunks of the wrong sizes";
  for (int i = 0; i < chunks; ++i) {
    const int64_t at = std::min<int64_t>(int64_t(i) * cProfiles::kChunkSize, total);
    const int64_t n = std::min<int64_t>(total - at, cProfiles::kChunkSize);
    if (db.GetBinary(ChunkKey(section, i), image.data() + at, int(n), user) != 0)
      return enSectionRead::kDamaged;
  }
  return enSectionRead::kRead;
}

// The sections a player's record holds: each is stored with its chunk count, "<section>_size".
std::vector<std::string> SectionsOf(const TPrefsDB& db, int user) {
  static const std::string kSuffix = "_size";
  std::vector<std::string> sections;
  for (const std::string& key : db.GetKeys(user))
    if (key.size() > kSuffix.size() &&
        key.compare(key.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0)
      sections.push_back(key.substr(0, key.size() - kSuffix.size()));
  return sections;
}

// A notice that names a kind, a path and the reason alone.
stProfilesNotice Notice(stProfilesNotice::enKind kind, const std::string& path,
                        const std::string& reason = "") {
  stProfilesNotice notice;
  notice.kind = kind;
  notice.path = path;
  notice.reason = reason;
  return notice;
}

}  // namespace

std::string SaveErrorReason(int error, const std::string& folder) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
      return "the folder is read-only";
    case ENOSPC:
    case EDQUOT:
      return "the disk is full";
    case EISDIR:
      return "a folder is in the way";
    case ENOTDIR:
      return "a file is in the way of the folder";
    case ENOENT: {
      // The folder could not be made: the first folder up the path that exists says why.
      std::error_code ec;
      std::filesystem::path up = std::filesystem::path(folder);
      while (up.has_parent_path() && up != up.parent_path() &&
             !std::filesystem::exists(std::filesystem::symlink_status(up, ec)))
        up = up.parent_path();
      if (!up.empty() && std::filesystem::exists(std::filesystem::symlink_status(up, ec))) {
        if (!std::filesystem::is_directory(up, ec)) return "a file is in the way of the folder";
        if (::access(up.c_str(), W_OK) != 0 && errno != ENOENT)
          return SaveErrorReason(errno, up.string());
      }
      return "the folder does not exist";
    }
    default:
      return std::strerror(error);
  }
}

cProfiles::cProfiles() = default;

cProfiles::~cProfiles() {
  // A database still open writes its pending changes as it goes, its records judged first
  // when no start's layouts, write or read has judged them (ReleaseDB); nobody takes notices
  // now, and nothing of this object is asked before that write.
  if (m_db) {
    CheckPlayersIfDue();
    m_db->SetWriteObserver(nullptr);
    m_db->SetBeforeWrite(nullptr);
  }
}

const std::string& cProfiles::GetPath() {
  if (m_path.empty()) m_path = TPrefsDB::DefaultPath();
  return m_path;
}

void cProfiles::SetScreenSize(int width, int height) {
  m_screenWidth = width;
  m_screenHeight = height;
}

void cProfiles::SetDisplayStateSource(std::function<bool()> fullscreen,
                                      std::function<bool()> widescreen) {
  m_fullscreenSource = std::move(fullscreen);
  m_widescreenSource = std::move(widescreen);
}

const stUserSettings& cProfiles::DefaultSettings() { return StaticSettings(); }

void cProfiles::CreateDB() {
  ReleaseDB();
  m_db = std::make_unique<TPrefsDB>(GetPath(), false);
  // Every file the database writes carries its own true size and, from the first Save on,
  // the game version; a file or backup that disagrees is not taken.
  m_db->SetSizeKey(kSizeKey);
  m_db->SetVersionKey(kVersionKey, RunningVersion());
  m_db->SetSaveCountKey(kSaveCountKey);
  m_db->Load();
  m_db->SetWriteInBackground(m_background);
  if (m_writeHook) m_db->SetWriteHook(m_writeHook);
  m_db->SetWriteObserver([this](const TPrefsDB::stWriteResult& r) { OnWrite(r); });
}

void cProfiles::SetWriteInBackground(bool on) {
  m_background = on;
  if (m_db) m_db->SetWriteInBackground(on);
}

void cProfiles::PollWrites() {
  if (m_db) m_db->PollWrites();
}

void cProfiles::WaitForWrites() {
  if (m_db) m_db->WaitForWrites();
}

void cProfiles::OnWrite(const TPrefsDB::stWriteResult& result) {
  if (result.error == 0 && result.backupError == 0) {
    m_cannotSaveNoticed = m_cannotBackupNoticed = false;
    return;
  }
  // A backup that stays stale is told apart from a file that cannot be written: the second
  // is still told after the first.
  bool& noticed = result.error ? m_cannotSaveNoticed : m_cannotBackupNoticed;
  if (noticed) return;
  noticed = true;
  const int error = result.error ? result.error : result.backupError;
  // A folder where the temporary file goes is what the player has to remove.
  const std::string temp = (result.error ? GetPath() : GetPath() + ".bak") + ".tmp";
  stProfilesNotice notice;
  // The file itself written (or writable) and only its backup not: the progress is kept.
  notice.kind = result.error ? stProfilesNotice::enKind::kCannotSave
                             : stProfilesNotice::enKind::kCannotBackup;
  notice.path = error == EISDIR ? temp : FolderOf(GetPath());
  notice.reason = SaveErrorReason(error, FolderOf(GetPath()));
  m_notices.push_back(std::move(notice));
}

void cProfiles::CheckFolderTakesWrites() {
  if (m_cannotSaveNoticed) return;
  const std::string folder = FolderOf(GetPath());
  std::error_code ec;
  struct statvfs space {};
  TPrefsDB::stWriteResult result;
  if (::access(folder.c_str(), W_OK) != 0)
    result.error = errno;
  else if (std::filesystem::is_directory(GetPath() + ".tmp", ec))
    result.error = EISDIR;
  else if (std::filesystem::is_directory(GetPath() + ".bak.tmp", ec))
    result.backupError = EISDIR;
  else if (::statvfs(folder.c_str(), &space) == 0 && space.f_bavail == 0)
    result.error = ENOSPC;
  if (result.error || result.backupError) OnWrite(result);
}

std::vector<stProfilesNotice> cProfiles::TakeNotices() {
  std::vector<stProfilesNotice> out;
  out.swap(m_notices);
  return out;
}

void cProfiles::Close() { ReleaseDB(); }

void cProfiles::ReleaseDB() {
  if (!m_db) return;
  // A start that neither read nor wrote the file still judges it once, so that a damaged file
  // is kept aside as at any other start, and no damaged part reaches the backup with the last
  // write.
  CheckPlayersIfDue();
  m_db->SetBeforeWrite(nullptr);
  // The database's destructor writes what is pending and waits for the last write; a
  // failure becomes a notice.
  m_db.reset();
}

void cProfiles::NoteDamagedProgress(const std::string& part) {
  if (!m_checkingPart.empty() && part == m_checkingPart) {
    m_checkFault = true;  // LoadSection decides what comes of it
    return;
  }
  NoteProgress(stProfilesNotice::enKind::kProgressDamaged, m_damagedParts, part, "");
}

void cProfiles::NoteProgress(stProfilesNotice::enKind kind, std::vector<std::string>& told,
                             const std::string& part, const std::string& keptAs) {
  if (std::find(told.begin(), told.end(), part) != told.end()) return;
  told.push_back(part);
  // The parts found before the notice is taken are told together, in one notice.
  for (stProfilesNotice& n : m_notices) {
    if (n.kind != kind) continue;
    n.reason += ", " + part;
    if (n.path.empty()) n.path = keptAs;
    return;
  }
  stProfilesNotice notice;
  notice.kind = kind;
  notice.reason = part;
  notice.path = keptAs;
  if (m_db) notice.time = m_db->GetRestoredTime();
  m_notices.push_back(std::move(notice));
}

void cProfiles::Open() {
  m_damagedParts.clear();
  m_restoredParts.clear();
  m_leftOutParts.clear();
  m_judgements = 0;
  using enKind = stProfilesNotice::enKind;
  using enLoad = TPrefsDB::enLoad;
  using enBackup = TPrefsDB::enBackup;
  const std::string path = GetPath();
  CreateDB();
  const enLoad load = m_db->GetLoadResult();
  const std::string aside = m_db->GetSetAsidePath();
  // What happened to the backup is told after what happened to the file.
  stProfilesNotice backupNotice;
  switch (m_db->GetBackupState()) {
    case enBackup::kDamaged:
    case enBackup::kOtherFormat:
      backupNotice.reason = "it could not be read";
      break;
    case enBackup::kRejected: backupNotice.reason = "it did not pass its check"; break;
    case enBackup::kOtherVersion:
      backupNotice.reason = "it is from another version of the game";
      break;
    case enBackup::kNewer: backupNotice.reason = "it is newer than the player file"; break;
    default: break;
  }
  if (!backupNotice.reason.empty()) {
    backupNotice.kind = enKind::kBackupKept;
    backupNotice.path = m_db->GetBackupSetAsidePath().empty() ? m_db->GetBackupPath()
                                                               : m_db->GetBackupSetAsidePath();
  }
  bool fresh = false;
  switch (load) {
    case enLoad::kNotRead:
    case enLoad::kLoaded: m_valid = true; break;
    case enLoad::kMissing:
      m_valid = true;
      fresh = true;
      break;
    case enLoad::kEmpty:
      // The game never writes an empty file: this one is what a cut write left.
      m_valid = false;
      fresh = true;
      m_notices.push_back(Notice(enKind::kEmptyFile, path));
      m_notices.back().backupUnusable = !backupNotice.reason.empty();
      break;
    case enLoad::kNoVersion: {
      if (aside.empty()) {
        // Left in the way (the rename failed) and no backup to read instead: as any file
        // that cannot be used.
        m_valid = false;
        m_notices.push_back(Notice(enKind::kNotKept, path,
                                   SaveErrorReason(m_db->GetSetAsideError(), FolderOf(path))));
        m_cannotSaveNoticed = true;
        fresh = true;
        break;
      }
      m_valid = true;
      stProfilesNotice notice;
      notice.kind = enKind::kNoVersion;
      notice.path = aside;
      notice.backupUnusable = !backupNotice.reason.empty();
      m_notices.push_back(std::move(notice));
      // Its players are written back as the file at once, now with the running version.
      m_db->SavePrefs();
      break;
    }
    case enLoad::kRestored: {
      m_valid = true;
      stProfilesNotice notice;
      notice.kind = enKind::kRestored;
      notice.path = aside;  // "" when the file was missing
      notice.time = m_db->GetRestoredTime();
      notice.fileState = m_db->GetFileState();
      notice.version = m_db->GetOtherVersion();
      const bool inTheWay = aside.empty() && notice.fileState != enLoad::kMissing &&
                            notice.fileState != enLoad::kEmpty;
      if (inTheWay) {
        // The unusable file could not be moved aside (a read-only folder): the players play
        // from the backup, and nothing is written until the file can be moved; this notice
        // says so, and no other says more about writing.
        notice.reason = SaveErrorReason(m_db->GetSetAsideError(), FolderOf(path));
        m_cannotSaveNoticed = true;
      }
      m_notices.push_back(std::move(notice));
      // The restored players are written as the file at once, so that the next start finds
      // them.
      m_db->SavePrefs();
      break;
    }
    case enLoad::kDamaged:
    case enLoad::kOtherFormat:
    case enLoad::kRejected:
    case enLoad::kOtherVersion: {
      m_valid = false;
      if (aside.empty()) {
        // The file stays where it is: the database moves it before its first write and
        // writes nothing while it cannot.
        m_notices.push_back(Notice(enKind::kNotKept, path,
                                   SaveErrorReason(m_db->GetSetAsideError(), FolderOf(path))));
        m_cannotSaveNoticed = true;
        break;
      }
      stProfilesNotice notice;
      notice.kind = load == enLoad::kRejected       ? enKind::kRejected
                    : load == enLoad::kOtherVersion ? enKind::kOtherVersion
                                                    : enKind::kDamaged;
      notice.path = aside;
      notice.version = m_db->GetOtherVersion();
      m_notices.push_back(std::move(notice));
      if (load == enLoad::kRejected) {
        // The players start afresh from a file of no players in the rejected one's place.
        m_db->SavePrefs();
      }
      fresh = true;
      break;
    }
  }
  if (!backupNotice.reason.empty()) m_notices.push_back(std::move(backupNotice));
  if (fresh) {
    // A file missing, empty or set aside: the wide-screen setting follows the screen.
    const bool wide =
        m_screenHeight > 0 && float(m_screenWidth) / float(m_screenHeight) > 1.3333334f;
    SetWidescreen(wide);
  }
  // No player's damaged part may reach the backup with the first write, and each record is
  // judged once: by the layouts when they are known, else when they come, or by parsing alone
  // when a write or a read comes first.
  m_checked = enChecked::kDue;
  RestartCheck();
  if (m_db) {
    m_db->SetBeforeWrite([this] { CheckPlayersIfDue(); });
    if (m_layouts && !m_checkInSteps) CheckPlayersIfDue();
  }
  // Start-up may wait for the disk: what it tells the player is then complete.
  m_db->WaitForWrites();
  CheckFolderTakesWrites();
}

bool cProfiles::CheckGameVersion() {
  const std::string stored = m_db ? m_db->GetStr(kVersionKey, "", TPrefsDB::kGlobal) : "";
  if (!m_valid) return false;
  return stored == RunningVersion();
}

void cProfiles::DeleteAllUsers() {
  if (!m_db) return;
  while (m_db->GetNumUsers() > 0) m_db->DeleteUser(0);
  Save();
}

void cProfiles::Save() {
  if (!m_db) return;
  // The database writes the file's true size into "prefsdb_size" as it writes the file, so
  // the file never holds a size that would make the next start reject it.
  m_db->SetInt(kSizeKey, 0, TPrefsDB::kGlobal, false);
  m_db->SetStr(kVersionKey, RunningVersion(), TPrefsDB::kGlobal, false);
  JudgeWrittenSections();
  if (m_checkWrites && m_layouts && m_db->GetCurrentUser() >= 0) {
    // Every section of the record the save leaves is one a layout describes.
    const int user = m_db->GetCurrentUser();
    for (const std::string& section : SectionsOf(*m_db, user)) {
      std::string image;
      const char* ignored = nullptr;
      if (ReadChunks(*m_db, user, section, image, ignored) != enSectionRead::kRead) continue;
      std::string why;
      bool described = false;
      Judge(*m_db, user, section, image, why, nullptr, nullptr, &described);
      if (described) continue;
      RO50::pfWriteDbg("profiles: section '%s' as written is described by no layout\n",
                       section.c_str());
      KeepWriteFault("'" + section + "' is described by no layout");
    }
  }
  m_db->SavePrefs();
}

void cProfiles::ResetFile(bool onlyWithoutPlayers) {
  if (!m_db || (onlyWithoutPlayers && m_db->GetNumUsers() > 0)) return;
  while (m_db->GetNumUsers() > 0) m_db->DeleteUser(0);
  Save();
}

bool cProfiles::AddUser(const std::string& name) {
  if (!m_db) return false;
  stUserSettings settings = StaticSettings();
  settings.fullscreen = m_fullscreenSource ? m_fullscreenSource() : false;
  settings.widescreen = m_widescreenSource ? m_widescreenSource() : false;
  m_db->SetCurrentUser(m_db->GetNumUsers());
  SetUserName(name);
  SetSettings(settings);
  StartPlayThrough();
  m_db->SavePrefs();
  return true;
}

void cProfiles::StartPlayThrough() {
  if (!m_db) return;
  // Two players (or two games) of one name on one machine must not share it: 64 random bits.
  std::random_device random;
  const uint64_t id = (uint64_t(random()) << 32) ^ uint64_t(random()) ^
                      uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(id));
  m_db->SetStr(kPlayThroughKey, text, TPrefsDB::kCurrent, false);
}

void cProfiles::SetUserName(const std::string& name) {
  if (m_db) m_db->SetStr("name", name, TPrefsDB::kCurrent, true);
}

std::string cProfiles::GetUserName(int index) const {
  return m_db ? m_db->GetStr("name", "", index) : std::string();
}

std::string cProfiles::GetCurrentUserName() const { return GetUserName(TPrefsDB::kCurrent); }

int cProfiles::FindUser(const std::string& name) const {
  if (!m_db) return -1;
  for (int i = 0; i < m_db->GetNumUsers(); ++i)
    if (GetUserName(i) == name) return i;
  return -1;
}

bool cProfiles::IsNameFree(const std::string& name) const {
  if (name.empty()) return false;
  if (!m_db) return true;
  for (int i = 0; i < m_db->GetNumUsers(); ++i) {
    const std::string other = GetUserName(i);
    if (other.size() != name.size()) continue;
    bool same = true;
    for (size_t j = 0; j < name.size() && same; ++j)
      same = FoldByte(name[j]) == FoldByte(other[j]);
    if (same) return false;
  }
  return true;
}

void cProfiles::GetSettings(stUserSettings& settings) const {
  const stUserSettings& d = StaticSettings();
  if (!m_db) {
    settings = d;
    return;
  }
  auto get = [&](const char* key, int def) { return m_db->GetInt(key, def, TPrefsDB::kCurrent); };
  settings.fullscreen = get("fullscreen_mode", d.fullscreen) != 0;
  settings.widescreen = get("widescreen_mode", d.widescreen) != 0;
  settings.music_volume = get("music_volume", d.music_volume);
  settings.sfx_volume = get("sfx_volume", d.sfx_volume);
  settings.vo_volume = get("vo_volume", d.vo_volume);
  settings.custom_cursors = get("custom_cursors", d.custom_cursors) != 0;
  settings.brightness_volume = get("brightness_volume", d.brightness_volume);
}

void cProfiles::SetSettings(const stUserSettings& settings) {
  if (!m_db) {
    StaticSettings() = settings;
    return;
  }
  auto set = [&](const char* key, int value) {
    m_db->SetInt(key, value, TPrefsDB::kCurrent, false);
  };
  set("fullscreen_mode", settings.fullscreen ? 1 : 0);
  set("widescreen_mode", settings.widescreen ? 1 : 0);
  set("music_volume", settings.music_volume);
  set("sfx_volume", settings.sfx_volume);
  set("vo_volume", settings.vo_volume);
  set("custom_cursors", settings.custom_cursors ? 1 : 0);
  set("brightness_volume", settings.brightness_volume);
}

namespace {
// One setting read from, or changed in, the current player's whole record.
template <class T>
T ReadSetting(const cProfiles& p, T stUserSettings::*field) {
  stUserSettings s;
  p.GetSettings(s);
  return s.*field;
}
template <class T>
void WriteSetting(cProfiles& p, T stUserSettings::*field, T value) {
  stUserSettings s;
  p.GetSettings(s);
  s.*field = value;
  p.SetSettings(s);
}
}  // namespace

bool cProfiles::GetFullscreen() const { return ReadSetting(*this, &stUserSettings::fullscreen); }
bool cProfiles::GetWidescreen() const { return ReadSetting(*this, &stUserSettings::widescreen); }
bool cProfiles::GetCustomCursors() const {
  return ReadSetting(*this, &stUserSettings::custom_cursors);
}
int cProfiles::GetBrightness() const {
  return ReadSetting(*this, &stUserSettings::brightness_volume);
}
void cProfiles::SetFullscreen(bool value) {
  WriteSetting(*this, &stUserSettings::fullscreen, value);
}
void cProfiles::SetWidescreen(bool value) {
  WriteSetting(*this, &stUserSettings::widescreen, value);
}
void cProfiles::SetBrightness(int value) {
  WriteSetting<int32_t>(*this, &stUserSettings::brightness_volume, value);
}
void cProfiles::SetMusicVolume(int value) {
  WriteSetting<int32_t>(*this, &stUserSettings::music_volume, value);
}
void cProfiles::SetSfxVolume(int value) {
  WriteSetting<int32_t>(*this, &stUserSettings::sfx_volume, value);
}
void cProfiles::SetVoVolume(int value) {
  WriteSetting<int32_t>(*this, &stUserSettings::vo_volume, value);
}

bool cProfiles::SavePropertyBag(const std::string& section, cPropertyBag* bag) {
  if (!m_db) return false;
  if (!bag) {
    m_db->SetInt(section + "_size", 0, TPrefsDB::kCurrent, true);
    return true;
  }
  if (m_checkWrites && m_layouts && m_db->GetCurrentUser() >= 0 &&
      std::find(m_writtenUnjudged.begin(), m_writtenUnjudged.end(), section) ==
          m_writtenUnjudged.end())
    m_writtenUnjudged.push_back(section);
  const uint8_t* image = nullptr;
  int32_t length = 0;
  if (!bag->Serialize(&image, &length) || !image || length <= 0) return false;
  const int chunks = length / kChunkSize + (length % kChunkSize ? 1 : 0);
  bool ok = m_db->SetInt(section + "_size", chunks, TPrefsDB::kCurrent, false);
  if (m_contentRevision > 0)
    ok = m_db->SetInt(RevisionKey(section), m_contentRevision, TPrefsDB::kCurrent, false) && ok;
  for (int i = 0; i < chunks; ++i) {
    const int32_t at = i * kChunkSize;
    const int32_t n = std::min(length - at, kChunkSize);
    ok = m_db->SetBinary(ChunkKey(section, i), image + at, n, TPrefsDB::kCurrent, false) && ok;
  }
  return ok;
}

void cProfiles::JudgeWrittenSections() {
  // Every section a writer gives is described, and every key of it is one its layout
  // describes, in its range.
  const std::vector<std::string> written = std::exchange(m_writtenUnjudged, {});
  if (!m_db || !m_layouts || m_db->GetCurrentUser() < 0) return;
  const int user = m_db->GetCurrentUser();
  for (const std::string& section : written) {
    std::string image;
    const char* unread = nullptr;
    if (ReadChunks(*m_db, user, section, image, unread) != enSectionRead::kRead) continue;
    std::string why;
    std::vector<std::string> leftOut;
    bool described = false;
    const enJudged judged = Judge(*m_db, user, section, image, why, nullptr, &leftOut, &described);
    // A section no layout describes is told by Save, which looks at the whole record.
    const std::string fault = !described                     ? ""
                              : judged == enJudged::kDamaged ? why
                              : judged == enJudged::kLeftOut ? "holds what the game cannot take"
                                                             : "";
    if (fault.empty()) continue;
    RO50::pfWriteDbg("profiles: section '%s' as written %s\n", section.c_str(), fault.c_str());
    KeepWriteFault("'" + section + "' " + fault);
  }
}

void cProfiles::KeepWriteFault(std::string fault) {
  // Kept once: a writer at fault is at fault at every save, and a long play saves often.
  if (std::find(m_writeFaults.begin(), m_writeFaults.end(), fault) == m_writeFaults.end())
    m_writeFaults.push_back(std::move(fault));
}

namespace {

// Copies a section's keys from one record to another, byte for byte.
void CopySection(const TPrefsDB& from, int fromUser, TPrefsDB& to, int toUser,
                 const std::string& section) {
  const int chunks = from.GetInt(section + "_size", 0, fromUser);
  to.SetInt(section + "_size", chunks, toUser, false);
  to.SetInt(RevisionKey(section), from.GetInt(RevisionKey(section), 0, fromUser), toUser, false);
  for (int i = 0; i < chunks; ++i) {
    const std::string key = ChunkKey(section, i);
    std::string bytes(size_t(std::max(from.GetBinary(key, nullptr, 0, fromUser), 0)), '\0');
    from.GetBinary(key, bytes.data(), int(bytes.size()), fromUser);
    to.SetBinary(key, bytes.data(), int(bytes.size()), toUser, false);
  }
}

// Stores a section's bytes in a player's record, in chunks; its revision stays as it was.
void WriteChunks(TPrefsDB& db, int user, const std::string& section, const std::string& image) {
  const int32_t length = int32_t(image.size());
  const int chunks = length / cProfiles::kChunkSize + (length % cProfiles::kChunkSize ? 1 : 0);
  db.SetInt(section + "_size", chunks, user, false);
  for (int i = 0; i < chunks; ++i) {
    const int32_t at = i * cProfiles::kChunkSize;
    const int32_t n = std::min(length - at, cProfiles::kChunkSize);
    db.SetBinary(ChunkKey(section, i), image.data() + at, n, user, false);
  }
}

// The keys a verdict left out, for the log: "'a', 'b'".
std::string Quoted(const std::vector<std::string>& keys) {
  std::string names;
  for (const std::string& key : keys) names += (names.empty() ? "'" : ", '") + key + "'";
  return names;
}

// A list of section names, one a line.
std::vector<std::string> SplitList(const std::string& list) {
  std::vector<std::string> items;
  size_t at = 0;
  while (at < list.size()) {
    const size_t end = std::min(list.find('\n', at), list.size());
    if (end > at) items.push_back(list.substr(at, end - at));
    at = end + 1;
  }
  return items;
}
std::string JoinList(const std::vector<std::string>& items) {
  std::string list;
  for (const std::string& item : items) list += (list.empty() ? "" : "\n") + item;
  return list;
}
void AddToList(TPrefsDB& db, const char* key, int user, const std::string& name) {
  std::vector<std::string> items = SplitList(db.GetStr(key, "", user));
  if (std::find(items.begin(), items.end(), name) != items.end()) return;
  items.push_back(name);
  db.SetStr(key, JoinList(items), user, false);
}

}  // namespace

cProfiles::enJudged cProfiles::Judge(const TPrefsDB& db, int user, const std::string& section,
                                     const std::string& bytes, std::string& why,
                                     cPropertyBag* migrated, std::vector<std::string>* leftOut,
                                     bool* described, std::string* mended) const {
  ++m_judgements;
  if (described) *described = false;
  cPropertyBag bag;
  bag.SetSection(section);
  if (!bag.Parse(bytes.data(), int32_t(bytes.size()))) {
    why = "does not parse";
    return enJudged::kDamaged;
  }
  cSavedLayout layout;
  const tSavedRecord record = [&db, user](const std::string& other, cPropertyBag& into) {
    std::string image;
    const char* ignored = nullptr;
    into.SetSection(other);
    return ReadChunks(db, user, other, image, ignored) == enSectionRead::kRead &&
           into.Parse(image.data(), int32_t(image.size()));
  };
  if (!m_layouts || !m_layouts(section, record, layout)) {
    if (migrated) migrated->Parse(bytes.data(), int32_t(bytes.size()));
    return enJudged::kWhole;
  }
  if (described) *described = true;
  layout.SetSavedRevision(db.GetInt(RevisionKey(section), 0, user));
  const stSavedVerdict verdict = layout.Judge(bag);
  if (!verdict.fault.empty() || bag.HasDamagedValue()) {
    why = "holds a value no play gives";
    if (!verdict.fault.empty())
      RO50::pfWriteDbg("saved section '%s': %s\n", section.c_str(), verdict.fault.c_str());
    return enJudged::kDamaged;
  }
  if (verdict.leftOut.empty()) {
    if (migrated) layout.Migrate(bag, *migrated);
    return enJudged::kWhole;
  }
  // Values this game cannot take, each costing only itself: the rest is read, mended.
  why = "holds " + Quoted(verdict.leftOut) + ", which the game cannot take";
  if (leftOut) *leftOut = verdict.leftOut;
  cPropertyBag fixed;
  layout.Mend(bag, verdict.leftOut, fixed);
  if (mended) {
    const uint8_t* out = nullptr;
    int32_t length = 0;
    fixed.Serialize(&out, &length);
    mended->assign(reinterpret_cast<const char*>(out), size_t(std::max(length, 0)));
  }
  if (migrated) layout.Migrate(fixed, *migrated);
  return enJudged::kLeftOut;
}

int cProfiles::BackupPlayerOf(int user) const {
  const TPrefsDB* backup = m_db ? m_db->GetLoadedBackup() : nullptr;
  if (!backup) return -1;
  const std::string id = m_db->GetStr(kPlayThroughKey, "", user);
  const std::string name = m_db->GetStr("name", "", user);
  for (int i = 0; i < backup->GetNumUsers(); ++i) {
    const std::string backupId = backup->GetStr(kPlayThroughKey, "", i);
    // The same player's name, and where both know their play-through, the same one: two
    // records whose identities were swapped lend each other nothing. A record saved before
    // records knew their play-through goes by the name alone.
    if (name.empty() || backup->GetStr("name", "", i) != name) continue;
    if (id.empty() || backupId.empty() || backupId == id) return i;
  }
  return -1;
}

bool cProfiles::CheckDue() const {
  return m_db && (m_checked == enChecked::kDue ||
                  (m_layouts && m_checked == enChecked::kParsed));
}

void cProfiles::RestartCheck() {
  m_checkByLayouts = bool(m_layouts);
  m_checkUser = 0;
  m_checkListed = false;
  m_checkSections.clear();
  m_checkSection = 0;
}

void cProfiles::CheckPlayersIfDue() {
  if (CheckDue()) CheckSome(INT_MAX, INT64_MAX);
}

bool cProfiles::CheckPlayersStep() {
  return !CheckDue() || CheckSome(kCheckStepSections, kCheckStepBytes);
}

void cProfiles::CheckPlayers() {
  if (!m_db || m_checking) return;
  RestartCheck();
  CheckSome(INT_MAX, INT64_MAX);
}

bool cProfiles::CheckSome(int sections, int64_t bytes) {
  if (!m_db) return true;
  // A layout reading its record, or a write the check makes, finds the check running: it goes
  // on where it is.
  if (m_checking) return false;
  m_checking = true;
  const int judgedBefore = m_judgements;
  int64_t spent = 0;
  for (; m_checkUser < m_db->GetNumUsers(); ++m_checkUser, m_checkListed = false) {
    if (!m_checkListed) {
      m_checkSections = SectionsOf(*m_db, m_checkUser);
      m_checkSection = 0;
      m_checkListed = true;
    }
    while (m_checkSection < m_checkSections.size()) {
      // A section may take two copies (the file's and the backup's): it starts only where
      // both fit.
      const int judged = m_judgements - judgedBefore;
      if (judged > 0 && (judged > sections - 2 || spent >= bytes)) {
        m_checking = false;
        return false;
      }
      spent += CheckSection(m_checkUser, m_checkSections[m_checkSection++]);
    }
  }
  m_checked = m_checkByLayouts && m_layouts ? enChecked::kByLayouts : enChecked::kParsed;
  m_checking = false;
  RestartCheck();
  return true;
}

int64_t cProfiles::CheckSection(int user, const std::string& section) {
  const TPrefsDB* backup = m_db->GetLoadedBackup();
  std::string image, mended;
  const char* readWhy = nullptr;
  const enSectionRead read = ReadChunks(*m_db, user, section, image, readWhy);
  std::string why = readWhy ? readWhy : "";
  if (read == enSectionRead::kAbsent) return 0;
  const enJudged inFile = read == enSectionRead::kRead
                              ? Judge(*m_db, user, section, image, why, nullptr, nullptr,
                                      nullptr, &mended)
                              : enJudged::kDamaged;
  if (inFile == enJudged::kWhole) return int64_t(image.size()) + 1;
  const int backupPlayer = BackupPlayerOf(user);
  std::string backupImage, backupWhy, backupMended;
  const char* ignored = nullptr;
  const enJudged inBackup =
      backupPlayer >= 0 && ReadChunks(*backup, backupPlayer, section, backupImage,
                                      ignored) == enSectionRead::kRead
          ? Judge(*backup, backupPlayer, section, backupImage, backupWhy, nullptr, nullptr,
                  nullptr, &backupMended)
          : enJudged::kDamaged;
  // The backup's copy whole; else a copy whose wrong values cost only themselves, the
  // file's first; else the part starts afresh: its damaged bytes leave the record (the
  // copy kept below still holds them).
  const char* done = "taken from the backup";
  if (inBackup == enJudged::kWhole) {
    CopySection(*backup, backupPlayer, *m_db, user, section);
    AddToList(*m_db, kMendedRestoredKey, user, section);
  } else if (inFile == enJudged::kLeftOut || inBackup == enJudged::kLeftOut) {
    if (inFile != enJudged::kLeftOut) {
      CopySection(*backup, backupPlayer, *m_db, user, section);
      AddToList(*m_db, kMendedRestoredKey, user, section);
    }
    WriteChunks(*m_db, user, section, inFile == enJudged::kLeftOut ? mended : backupMended);
    AddToList(*m_db, kMendedLeftOutKey, user, section);
    done = "what it cannot take left out";
  } else {
    m_db->SetInt(section + "_size", 0, user, false);
    AddToList(*m_db, kMendedDamagedKey, user, section);
    done = "it starts afresh";
  }
  const std::string keptAs = m_db->KeepLoadedFileAside();
  if (!keptAs.empty()) m_db->SetStr(kMendedCopyKey, keptAs, user, false);
  RO50::pfWriteDbg("profiles: section '%s' of player '%s' %s; %s\n", section.c_str(),
                   m_db->GetStr("name", "", user).c_str(), why.c_str(), done);
  return int64_t(image.size() + backupImage.size()) + 1;
}

void cProfiles::SetSectionLayouts(tSectionLayouts layouts) {
  m_layouts = std::move(layouts);
  // What a check in progress judged under other layouts (or by parsing alone) is judged again
  // under these, from the first player; so is a file judged by parsing alone.
  if (!m_checking) RestartCheck();
  if (m_layouts && !m_checkInSteps) CheckPlayersIfDue();
}

void cProfiles::TellMended(const std::string& section, const std::string& told) {
  if (m_db->GetCurrentUser() < 0) return;
  for (const char* key : {kMendedRestoredKey, kMendedDamagedKey, kMendedLeftOutKey}) {
    std::vector<std::string> items = SplitList(m_db->GetStr(key, "", TPrefsDB::kCurrent));
    const auto it = std::find(items.begin(), items.end(), section);
    if (it == items.end()) continue;
    items.erase(it);
    m_db->SetStr(key, JoinList(items), TPrefsDB::kCurrent, false);
    const std::string keptAs = m_db->GetStr(kMendedCopyKey, "", TPrefsDB::kCurrent);
    if (key == kMendedLeftOutKey)
      NoteProgress(stProfilesNotice::enKind::kProgressLeftOut, m_leftOutParts, told, "");
    else if (key == kMendedRestoredKey)
      NoteProgress(stProfilesNotice::enKind::kProgressRestored, m_restoredParts, told, keptAs);
    else
      NoteProgress(stProfilesNotice::enKind::kProgressDamaged, m_damagedParts, told, keptAs);
  }
}

bool cProfiles::ReadSection(const std::string& section, const char* part,
                            const std::function<void(cPropertyBag&)>* apply,
                            std::string& image, cPropertyBag* migrated) {
  const std::string told = part ? part : section;
  CheckPlayersIfDue();
  TellMended(section, told);
  // Judges a copy of a record and runs apply once on it, migrated (mended first when asked
  // for and it holds values that cost only themselves); false when it is not whole (or not
  // mendable) or the reader found it wrong (it then applied nothing of it). mended receives
  // the mended copy's bytes.
  std::vector<std::string> leftOut;
  auto use = [&](const TPrefsDB& db, int user, const std::string& bytes, std::string& why,
                 std::string* mended) {
    cPropertyBag bag;
    bag.SetSection(section);
    leftOut.clear();
    std::string fixed;
    const enJudged judged = Judge(db, user, section, bytes, why, &bag, &leftOut, nullptr, &fixed);
    if (judged == enJudged::kDamaged || (judged == enJudged::kLeftOut && !mended)) return false;
    if (mended) *mended = judged == enJudged::kLeftOut ? fixed : bytes;
    if (!apply) {
      if (migrated) {
        const uint8_t* out = nullptr;
        int32_t length = 0;
        bag.Serialize(&out, &length);
        migrated->SetSection(section);
        migrated->Parse(out, length);
      }
      return true;
    }
    // A reader may read sections of its own inside apply: theirs are checked apart.
    const std::string outerPart = std::exchange(m_checkingPart, told);
    const bool outerFault = std::exchange(m_checkFault, false);
    (*apply)(bag);
    const bool fault = m_checkFault || bag.HasDamagedValue();
    m_checkingPart = outerPart;
    m_checkFault = outerFault;
    if (fault) why = "fails its reader's checks";
    return !fault;
  };
  const char* readWhy = nullptr;
  const enSectionRead inFile = ReadChunks(*m_db, TPrefsDB::kCurrent, section, image, readWhy);
  if (inFile == enSectionRead::kAbsent) return false;
  std::string why = readWhy ? readWhy : "";
  if (inFile == enSectionRead::kRead && use(*m_db, m_db->GetCurrentUser(), image, why, nullptr))
    return true;
  const std::string player = GetCurrentUserName();
  const std::string fileWhy = why;
  // The backup the start read may hold it whole, for the same play-through.
  const TPrefsDB* backup = m_db->GetLoadedBackup();
  const int backupPlayer = BackupPlayerOf(TPrefsDB::kCurrent);
  std::string backupImage;
  const char* ignored = nullptr;
  const bool inBackup =
      backupPlayer >= 0 &&
      ReadChunks(*backup, backupPlayer, section, backupImage, ignored) == enSectionRead::kRead;
  if (inBackup && use(*backup, backupPlayer, backupImage, why, nullptr)) {
    CopySection(*backup, backupPlayer, *m_db, TPrefsDB::kCurrent, section);
    image = std::move(backupImage);
    const std::string keptAs = m_db->KeepLoadedFileAside();
    RO50::pfWriteDbg("profiles: section '%s' of player '%s' %s; taken from the backup\n",
                     section.c_str(), player.c_str(), fileWhy.c_str());
    NoteProgress(stProfilesNotice::enKind::kProgressRestored, m_restoredParts, told, keptAs);
    return true;
  }
  // Neither holds it whole: a copy whose wrong values cost only themselves is read without
  // them (the file's first), and the record keeps it so, so that the backup never takes them.
  std::string mended;
  const bool fromFile = inFile == enSectionRead::kRead &&
                        use(*m_db, m_db->GetCurrentUser(), image, why, &mended);
  if (fromFile || (inBackup && use(*backup, backupPlayer, backupImage, why, &mended))) {
    if (!fromFile) {
      CopySection(*backup, backupPlayer, *m_db, TPrefsDB::kCurrent, section);
      NoteProgress(stProfilesNotice::enKind::kProgressRestored, m_restoredParts, told,
                   m_db->KeepLoadedFileAside());
    }
    WriteChunks(*m_db, m_db->GetCurrentUser(), section, mended);
    image = std::move(mended);
    RO50::pfWriteDbg("profiles: section '%s' of player '%s' names %s, which the game cannot "
                     "take; left out\n", section.c_str(), player.c_str(), Quoted(leftOut).c_str());
    NoteProgress(stProfilesNotice::enKind::kProgressLeftOut, m_leftOutParts, told, "");
    return true;
  }
  RO50::pfWriteDbg("profiles: section '%s' of player '%s' %s%s; it starts afresh\n",
                   section.c_str(), player.c_str(), fileWhy.c_str(),
                   backupPlayer < 0 ? "" : ", nor does the backup hold it whole");
  // The part starts afresh: the damaged bytes leave the player's record (the next save writes
  // the part as it is then, or nothing), and the file as it was read is kept aside, where they
  // may still be mended by hand.
  m_db->SetInt(section + "_size", 0, TPrefsDB::kCurrent, false);
  NoteProgress(stProfilesNotice::enKind::kProgressDamaged, m_damagedParts, told,
               m_db->KeepLoadedFileAside());
  return false;
}

bool cProfiles::LoadPropertyBag(const std::string& section, cPropertyBag* bag,
                                 const char* part) {
  if (!m_db) return false;
  if (!bag) return true;
  // A bag that already holds entries is the caller's mistake, not damage on disk.
  if (bag->GetCount() > 0) return false;
  std::string image;
  return ReadSection(section, part, nullptr, image, bag);
}

bool cProfiles::LoadSection(const std::string& section, const char* part,
                            const std::function<void(cPropertyBag&)>& apply) {
  if (!m_db) return false;
  std::string image;
  return ReadSection(section, part, &apply, image);
}
