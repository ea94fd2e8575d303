// What the application tells the player about their own data: a missing game data folder, a
// player file or backup set aside or restored, a folder the game cannot save in, a save that
// failed, saved progress that could not be read. Only the missing data, which ends the game,
// takes the error box; the rest waits for the main menu and is told in its message.
// Each text comes from the string table; the English default here stands in when the table
// has none (a start without data has no table at all).
#include <ctime>
#include <filesystem>
#include <string>

#include "app/application.h"
#include "app/game_state.h"
#include "app/shell_services.h"
#include "platform/framework/debug.h"
#include "platform/framework/platform.h"
#include "platform/framework/string_table.h"

namespace {

// The string table's text for id with up to two parameters, or the English default.
std::string PlayerText(const char* id, const char* english, const std::string& p1 = {},
                       const std::string& p2 = {}) {
  RO50::TStringTable* strings = RO50::TPlatform::GetInstance()->GetStringTable();
  if (strings && strings->StringExists(id)) return strings->GetString(id, p1, p2).std();
  return RO50::str::format(english, p1, p2).std();
}

// The last part of a path: what the player finds beside the player file.
std::string FileName(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  return name.empty() ? path : name;
}

// A backup's time as the player reads it: local date and time to the minute.
std::string SavedAt(int64_t seconds) {
  const std::time_t t = std::time_t(seconds);
  std::tm local {};
  char text[32] = "an unknown date";
  if (seconds > 0 && localtime_r(&t, &local))
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

}  // namespace

bool cApplication::CheckGameData() {
  std::error_code ec;
  if (std::filesystem::is_directory("assets", ec)) return true;
  std::filesystem::path where = std::filesystem::absolute("assets", ec);
  if (ec) where = "assets";
  ShowErrorText(PlayerText("game_data_missing",
                           "The game's data was not found: there is no folder %s. Start the "
                           "game from the folder it was installed in.",
                           where.string()));
  return false;
}

void cApplication::ReportProfileNotices(bool starting) {
  using enKind = stProfilesNotice::enKind;
  using enLoad = RO50::TPrefsDB::enLoad;
  for (const stProfilesNotice& n : profiles.TakeNotices()) {
    // What was kept aside is named by its file name: it lies beside the player file, and the
    // player reads the message in a moment. A path the player must act on stays whole.
    const std::string kept = FileName(n.path);
    switch (n.kind) {
      case enKind::kDamaged:
        TellPlayer(PlayerText("player_file_damaged",
                              "Your player file could not be read, so the game starts without "
                              "players. The file was kept as %s.",
                              kept));
        break;
      case enKind::kRestored:
        if (!n.reason.empty())
          TellPlayer(PlayerText("player_file_restored_not_kept",
                                "Your player file could not be used, so the players were "
                                "restored from its backup as they were last saved on %s. The "
                                "file could not be moved aside (%s): you can play, but nothing "
                                "is saved until the folder can be written.",
                                SavedAt(n.time), n.reason));
        else if (n.fileState == enLoad::kMissing)
          TellPlayer(PlayerText("player_file_missing_restored",
                                "Your player file was missing, so the players were restored "
                                "from its backup as they were last saved on %s.",
                                SavedAt(n.time)));
        else if (n.fileState == enLoad::kEmpty)
          TellPlayer(PlayerText("player_file_empty_restored",
                                "Your player file was empty, so the players were restored "
                                "from its backup as they were last saved on %s.",
                                SavedAt(n.time)));
        else if (n.fileState == enLoad::kOtherVersion)
          TellPlayer(PlayerText("player_file_version_restored",
                                "Your player file is from another version of the game, so the "
                                "players were restored as they were last saved on %s. The file "
                                "was kept as %s.",
                                SavedAt(n.time), kept));
        else if (n.fileState == enLoad::kNoVersion)
          TellPlayer(PlayerText("player_file_noversion_restored",
                                "Your player file does not say which version of the game wrote "
                                "it, so the players were restored as they were last saved on "
                                "%s. The file was kept as %s.",
                                SavedAt(n.time), kept));
        else
          TellPlayer(PlayerText("player_file_restored",
                                "Your player file could not be read, so the players were "
                                "restored as they were last saved on %s. The damaged file was "
                                "kept as %s.",
                                SavedAt(n.time), kept));
        break;
      case enKind::kOtherVersion:
        TellPlayer(PlayerText("player_file_other_version",
                              "Your player file is from another version of the game (%s), so "
                              "the game starts without players. The file was kept as %s.",
                              n.version, kept));
        break;
      case enKind::kNoVersion:
        if (n.backupUnusable)
          TellPlayer(PlayerText("player_file_noversion_backup_unusable",
                                "Your player file does not say which version of the game wrote "
                                "it, and its backup could not be used either. Its players were "
                                "loaded; the file was kept as %s.",
                                kept));
        else
          TellPlayer(PlayerText("player_file_noversion",
                                "Your player file does not say which version of the game "
                                "wrote it, and there was no backup to restore. Its players "
                                "were loaded; the file was kept as %s.",
                                kept));
        break;
      case enKind::kEmptyFile:
        if (n.backupUnusable)
          TellPlayer(PlayerText("player_file_empty_backup_unusable",
                                "Your player file was empty and its backup could not be used "
                                "either, so the game starts without players."));
        else
          TellPlayer(PlayerText("player_file_empty",
                                "Your player file was empty and there was no backup to "
                                "restore, so the game starts without players."));
        break;
      case enKind::kBackupKept:
        TellPlayer(PlayerText("player_backup_kept",
                              "The backup of your player file was not used (%s). It was kept "
                              "as %s.",
                              n.reason, kept));
        break;
      case enKind::kProgressDamaged:
        if (n.path.empty())
          TellPlayer(PlayerText("progress_damaged",
                                "Some of your saved progress could not be read (%s), so that "
                                "part starts afresh. Everything else was loaded.",
                                n.reason));
        else
          TellPlayer(PlayerText("progress_damaged_kept",
                                "Some of your saved progress could not be read (%s) and no "
                                "backup held it whole, so that part starts afresh. Everything "
                                "else was loaded; the player file as it was is kept as %s.",
                                n.reason, kept));
        break;
      case enKind::kProgressRestored:
        if (n.path.empty())
          TellPlayer(PlayerText("progress_restored",
                                "Some of your saved progress could not be read in the player "
                                "file (%s), so that part was taken from its backup. Everything "
                                "else was loaded.",
                                n.reason));
        else
          TellPlayer(PlayerText("progress_restored_kept",
                                "Some of your saved progress could not be read in the player "
                                "file (%s), so that part was taken from its backup. Everything "
                                "else was loaded; the player file as it was is kept as %s.",
                                n.reason, kept));
        break;
      case enKind::kProgressLeftOut:
        TellPlayer(PlayerText("progress_left_out",
                              "Some of your saved progress is of things this version of the "
                              "game does not have (%s), so they were left out. Everything else "
                              "was loaded.",
                              n.reason));
        break;
      case enKind::kRejected:
        TellPlayer(PlayerText("player_file_rejected",
                              "Your player file did not pass its check, so the game starts "
                              "without players. The file was kept as %s.",
                              kept));
        break;
      case enKind::kNotKept:
        TellPlayer(PlayerText("player_file_not_kept",
                              "Your player file %s could not be used and could not be moved "
                              "aside (%s). Move it to a safe place and start the game again; "
                              "until then nothing is saved.",
                              n.path, n.reason));
        break;
      case enKind::kCannotBackup:
        if (starting)
          TellPlayer(PlayerText("backup_not_writable",
                                "Your progress is saved, but its backup cannot be written in "
                                "%s (%s). The last backup stays as it was until this is fixed.",
                                n.path, n.reason));
        else
          ShowSaveFailure(PlayerText("backup_failed",
                                     "Your progress was saved, but its backup could not be "
                                     "written in %s (%s). The last backup stays as it was; the "
                                     "game tries again at the next save.",
                                     n.path, n.reason));
        break;
      case enKind::kCannotSave:
        if (starting)
          TellPlayer(PlayerText("save_folder_not_writable",
                                "The game cannot save in %s (%s). You can play, but your "
                                "progress is not kept until this is fixed.",
                                n.path, n.reason));
        else
          ShowSaveFailure(PlayerText("save_failed",
                                     "Your progress could not be saved in %s (%s). The last "
                                     "saved progress is kept; the game tries again at the next "
                                     "save.",
                                     n.path, n.reason));
        break;
    }
  }
  ShowWaitingNotices();
}

void cApplication::TellPlayer(const std::string& text) {
  if (m_noticesToBox) {
    ShowErrorText(text);
    return;
  }
  pfWriteDbg("Player notice: %s\n", text.c_str());
  m_waitingNotices.push_back(text);
}

void cApplication::ShowWaitingNotices() {
  if (m_waitingNotices.empty() || !currentState) return;
  // The main menu shows them in its own message (the first place the player looks, before
  // anything is played or saved), a location in the game's.
  const enGameStateId state = currentState->GetStateId();
  if (state != kStateMainMenu && state != kStatePlay) return;
  std::string text;
  for (const std::string& line : m_waitingNotices) text += (text.empty() ? "" : "\n") + line;
  if (!Services().ShowPlayerMessage(text)) return;
  for (const std::string& line : m_waitingNotices)
    pfWriteDbg("Told in the game's message: %s\n", line.c_str());
  m_waitingNotices.clear();
}

void cApplication::TellNoticesInBox(bool on) {
  m_noticesToBox = on;
  if (!on) return;
  for (const std::string& text : m_waitingNotices) ShowErrorText(text);
  m_waitingNotices.clear();
}

// During play the game's own message widget tells it without stopping the game (at once, or
// as soon as a screen shows it: a switch's own save fails while the room goes); before the
// game has one (or after it is gone, at quit) the error box does.
void cApplication::ShowSaveFailure(const std::string& text) {
  if (!m_noticesToBox && Services().ShowPlayerMessage(text))
    pfWriteDbg("Told in the game's message: %s\n", text.c_str());
  else if (!m_noticesToBox && Services().ShowsPlayerMessagesLater())
    TellPlayer(text);
  else
    ShowErrorText(text);
}
