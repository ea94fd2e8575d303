#pragma once
// TPlatform: the framework's one service object. Configuration keys, the clock, the exit
// request, the display and window, the system cursor, the string table and the texture-refresh
// listeners. One instance for the whole program (GetInstance); the back-end behind the
// display calls is chosen once by FrameworkInit (the null back-end unless the real one is
// asked for), so unit tests run with no window.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/framework/math.h"

namespace RO50 {

class TStringTable;
class TTask;
class TTexture;

struct TDisplayMode {
  int width = 0;
  int height = 0;
  int bpp = 32;  // an RGB888 mode reports 32
  bool operator==(const TDisplayMode& o) const {
    return width == o.width && height == o.height && bpp == o.bpp;
  }
};

class TPlatform {
 public:
  static TPlatform* GetInstance();

  // ---- core services (no window needed) ----

  // Configuration keys. Unset keys read as "".
  static constexpr const char* kWindowTitle = "windowtitle";
  static constexpr const char* kPublisherName = "publishername";
  static constexpr const char* kGameName = "gamename";
  static constexpr const char* kEncryptionKey = "encryptionkey";
  static constexpr const char* kInstallKey = "installkey";
  static constexpr const char* kAlwaysAllowWindowed = "alwaysallowwindowed";
  static constexpr const char* kVsyncWindowed = "vsyncwindowed";
  static constexpr const char* kGameVersion = "gameversion";
  void SetConfig(const std::string& key, const std::string& value);
  std::string GetConfig(const std::string& key) const;

  // Milliseconds since start; differences are taken unsigned, so a wrap is harmless.
  uint32_t GetTime() const;
  // Tests replace the clock; an empty function restores the real one.
  void SetClock(std::function<uint32_t()> clock);
  void Sleep(uint32_t ms);
  // Asks the frame loop to end: shutdown runs once after the current frame.
  void Exit();
  bool IsExiting() const { return m_exiting; }
  void ResetExit() { m_exiting = false; }

  TStringTable* GetStringTable();

  // The player folder ("user:"), created on first use.
  std::string GetUserFolder() const;
  // The XDG documents folder.
  std::string GetDocumentsFolder() const;

  // Texture-refresh listeners: run when the device lost and rebuilt its textures.
  void AdoptTextureRefreshListener(TTask* task);
  void OrphanTextureRefreshListener(TTask* task);
  void FireTextureRefresh();

  // ---- display, window and cursor (back-end) ----

  std::vector<TDisplayMode> GetDisplayModes();
  // Full screen always uses the desktop size; false when the back-end refused.
  bool SetDisplay(int width, int height, bool fullScreen);
  void GetDisplay(int& width, int& height) const;
  bool IsFullscreen() const;
  bool IsForeground() const;
  // Desktop size, the work area (desktop minus panels) and the window frame sizes.
  void GetDesktopSize(int& width, int& height) const;
  TRect GetWorkArea() const;
  void GetWindowFrame(int& border, int& caption) const;
  void ShowCursor(bool show);
  bool IsCursorShown() const;
  // A colour cursor from the texture's pixels; null restores the system arrow.
  bool SetCursor(const std::shared_ptr<TTexture>& texture, int hotspotX, int hotspotY);
  // Asked before the system cursor is hidden; returning false refuses the request.
  void SetCursorHook(std::function<bool(bool show)> hook);
  void SetScreenSaverEnabled(bool enabled);
  bool OpenBrowser(const std::string& url);
  // The error box; logged instead of shown (never blocking) when there is no display.
  void MessageBox(const std::string& title, const std::string& text);
  // Brings the game's window to the front (see IGfxBackend::RaiseWindow); false without one.
  bool RaiseWindow();

 private:
  TPlatform() = default;
  bool m_exiting = false;
};

// Hands the memory freed since (the pixels of pictures let go, a place's scratch) back to the
// system, on a thread of its own so that no frame waits for it; a call while one runs does
// nothing. The allocator keeps what is freed for its next blocks otherwise, and the resident
// set would stay at the most any place ever held.
void pfReturnFreedMemory();

}  // namespace RO50
