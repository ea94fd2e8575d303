#include "states/menu_extras.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "game/game_controller.h"
#include "platform/framework/debug.h"
#include "platform/framework/desktop_wallpaper.h"
#include "platform/framework/file.h"
#include "platform/framework/platform.h"
#include "platform/framework/string_table.h"
#include "platform/framework/texture.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "states/calendar_wallpaper.h"

namespace MenuExtras {
namespace {

constexpr float kPageFade = 0.2f;
// 4:3 in single precision: a screen of exactly 4:3 is not wide.
constexpr double kNarrowAspect = 1.3333333730697632;

std::string gContent = "extras/";

std::string GameName() {
  return RO50::TPlatform::GetInstance()->GetConfig(RO50::TPlatform::kGameName);
}

std::string Text(const std::string& id) {
  RO50::TStringTable* strings = RO50::TPlatform::GetInstance()->GetStringTable();
  return strings ? strings->GetString(id).std() : id;
}

// The dialog's `text` graphics shows the string-table text with the folder the player sees
// ("<DOCUMENTS>/<game name>/<leaf>").
void ShowSavedText(cObject* root, const char* dialog, const char* id, const char* leaf) {
  cObject* dlg = root ? root->FindChild(dialog, true) : nullptr;
  if (!dlg || dlg->GetGraphicsCount() == 0) return;
  cGraphics* text = dlg->FindGraphics("text");
  if (!text || text->GetType() != eGraphicsText) return;
  const std::string shown = Text("DOCUMENTS") + "/" + GameName() + "/" + leaf;
  RO50::TStringTable* strings = RO50::TPlatform::GetInstance()->GetStringTable();
  const std::string line = strings ? strings->GetString(id, shown).std() : shown;
  text->SetText(line, false, true);
}

bool CopyFile(const std::string& from, const std::string& to) {
  std::error_code error;
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
  if (error) {
    pfWriteDbg("extras: copying %s to %s failed: %s\n", from.c_str(), to.c_str(),
               error.message().c_str());
    return false;
  }
  return true;
}

void PutLE(std::vector<uint8_t>& out, size_t at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + size_t(i)] = uint8_t(value >> (8 * i));
}

}  // namespace

int FirstVisibleGraphics(const cObject& object) {
  const auto& list = object.GetGraphicsList();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i]->IsVisible()) return int(i);
  return -1;
}

void Page(cObject* object, bool next) {
  if (!object) return;
  const int count = int(object->GetGraphicsCount());
  if (count == 0) return;
  const int shown = FirstVisibleGraphics(*object);
  int target;
  if (next)
    target = shown + 1 < count ? shown + 1 : 0;
  else
    target = shown - 1 >= 0 ? shown - 1 : count - 1;
  for (int j = 0; j < count; ++j)
    if (cGraphics* g = object->GetGraphics(size_t(j))) g->SetVisible(j == target, kPageFade);
}

void PageNamed(cObject* root, const char* name, bool next, bool byReference) {
  if (!root) return;
  Page(byReference ? root->ResolveReference(name) : root->FindChild(name, true), next);
}

void SetContentFolder(const std::string& folder) { gContent = folder; }

std::string WallpaperSuffix(int screenWidth, int screenHeight) {
  if (screenHeight <= 0) return "";
  return double(float(screenWidth) / float(screenHeight)) > kNarrowAspect ? "_wide" : "";
}

std::string ExtrasFolder(const std::string& leaf) {
  const std::string folder =
      RO50::TPlatform::GetInstance()->GetDocumentsFolder() + GameName() + "/" + leaf;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error || !std::filesystem::is_directory(folder)) {
    pfWriteDbg("extras: the folder %s cannot be made: %s\n", folder.c_str(),
               error.message().c_str());
    return "";
  }
  return folder;
}

bool SetWallpaper(cObject* root, cGameController* controller, int screenWidth,
                  int screenHeight) {
  // The wallpaper on show in the gallery.
  cObject* wallpapers = root ? root->FindChild("wallpapers", true) : nullptr;
  if (!wallpapers) return false;
  const int shown = FirstVisibleGraphics(*wallpapers);
  if (shown < 0) return false;
  const int n = shown + 1;
  // The file for the screen's shape.
  const std::string copyName =
      std::to_string(n) + WallpaperSuffix(screenWidth, screenHeight) + ".jpg";
  const std::string source = gContent + "wp/" + copyName;
  if (!RO50::TFile::Exists(source)) {
    pfWriteDbg("Failed to set a wallpaper: %s\n", source.c_str());
    return false;
  }
  // The copy goes where the player keeps documents; the desktop points at the copy.
  const std::string folder = ExtrasFolder("Wallpapers");
  if (folder.empty()) {
    pfWriteDbg("Failed to set a wallpaper: %s\n", source.c_str());
    return false;
  }
  const std::string copyPath = folder + "/" + copyName;
  // With the calendar on, the wallpaper is drawn with this month's calendar first.
  const bool calendar = controller && controller->GetFlag("$wp_calendar");
  std::string fileToCopy = RO50::ResolvePath(source);
  if (calendar) {
    const std::string idFlag = "$wp_id_" + std::to_string(n);
    const std::string output = "user:" + copyName;
    controller->SetFlag(idFlag, true);
    {
      cCalendarWallpaper composed(source, output);
      composed.SetLayoutFile(gContent + "calendar/calendar.xml");
      composed.Build();
    }
    controller->SetFlag(idFlag, false);
    fileToCopy = RO50::ResolvePath(output);
  }
  const bool copied = RO50::TFile::Exists(fileToCopy) && CopyFile(fileToCopy, copyPath);
  // The rendered calendar is scratch, whatever became of the copy.
  if (calendar) {
    std::error_code ignored;
    std::filesystem::remove(fileToCopy, ignored);
  }
  if (!copied) {
    pfWriteDbg("Failed to set a wallpaper: %s\n", fileToCopy.c_str());
    return false;
  }
  // The scripts hear of it and the player is told.
  if (controller) controller->SetFlag("$wallpaper_set", true);
  ShowSavedText(root, "wallpaper_set_dlg", "WALLPAPER_SET", "Wallpapers");
  // A desktop that refuses keeps the player's own wallpaper.
  std::error_code error;
  const std::string absolute = std::filesystem::absolute(copyPath, error).string();
  if (!RO50::DesktopWallpaper().Set(error ? copyPath : absolute))
    pfWriteDbg("Failed to set a wallpaper: %s\n", copyPath.c_str());
  return true;
}

bool SaveMusic(cObject* root, cGameController* controller) {
  // The music page lists pairs of children: a track's button and its playing mark.
  cObject* music = root ? root->FindChild("music", true) : nullptr;
  if (!music || music->GetChildCount() < 2) return false;
  // The track whose playing mark shows.
  int track = 0;
  for (size_t i = 1; i < music->GetChildCount(); i += 2) {
    if (music->GetChild(i)->IsVisible()) {
      track = int(i) / 2 + 1;
      break;
    }
  }
  if (track == 0) return false;
  const std::string folder = ExtrasFolder("Music");
  if (folder.empty()) return false;
  const std::string name = "track_" + std::to_string(track) + ".mp3";
  const std::string source = gContent + "music/" + name;
  if (!RO50::TFile::Exists(source)) {
    pfWriteDbg("extras: no soundtrack file %s\n", source.c_str());
    return false;
  }
  if (!CopyFile(RO50::ResolvePath(source), folder + "/" + name)) return false;
  // The scripts hear of it and the player is told.
  if (controller) controller->SetFlag("$music_save", true);
  ShowSavedText(root, "music_save_dlg", "MUSIC_SAVE", "Music");
  return true;
}

bool WriteTextureAsBmp(const std::string& target, const std::string& source) {
  std::shared_ptr<RO50::TTexture> texture = RO50::TTexture::Get(source);
  if (!texture) return false;
  // The texture's pixels, read back as they are.
  int pitch = 0;
  const uint32_t* pixels = texture->Lock(RO50::TTexture::kLockRead, pitch);
  if (!pixels) return false;
  const int width = texture->GetWidth();
  const int height = texture->GetHeight();
  const size_t rowSize = (size_t(width) * 3 + 3) / 4 * 4;
  const size_t imageSize = rowSize * size_t(height);
  // The whole file in memory: headers, then the rows bottom-up.
  std::vector<uint8_t> file(54 + imageSize, 0);
  file[0] = 'B';
  file[1] = 'M';
  PutLE(file, 2, uint32_t(54 + imageSize), 4);
  PutLE(file, 10, 54, 4);
  PutLE(file, 14, 40, 4);
  PutLE(file, 18, uint32_t(width), 4);
  PutLE(file, 22, uint32_t(height), 4);
  PutLE(file, 26, 1, 2);
  PutLE(file, 28, 24, 2);
  PutLE(file, 34, uint32_t(imageSize), 4);
  for (int r = 0; r < height; ++r) {
    uint8_t* out = file.data() + 54 + rowSize * size_t(height - 1 - r);
    const uint32_t* in = pixels + size_t(r) * size_t(pitch);
    for (int x = 0; x < width; ++x) {
      out[3 * x] = uint8_t(in[x]);
      out[3 * x + 1] = uint8_t(in[x] >> 8);
      out[3 * x + 2] = uint8_t(in[x] >> 16);
    }
  }
  // The pixels are copied: the texture is free again before the file is touched.
  texture->Unlock();
  // Every byte is checked, down to the close: a full disk shows only when the buffer goes.
  const std::string path = RO50::ResolvePath(target);
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) {
    pfWriteDbg("extras: %s cannot be made\n", target.c_str());
    return false;
  }
  bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  written = std::fflush(out) == 0 && written;
  written = std::fclose(out) == 0 && written;
  if (!written) {
    // Only a file of our own making is removed (never a device the path may name).
    std::error_code ignored;
    if (std::filesystem::is_regular_file(path, ignored)) std::filesystem::remove(path, ignored);
    pfWriteDbg("extras: writing %s failed, nothing kept\n", target.c_str());
    return false;
  }
  return true;
}

}  // namespace MenuExtras
