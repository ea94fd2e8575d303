#pragma once
// The desktop wallpaper of the computer: the one call the game makes into the player's
// desktop. The system's own setter runs `gsettings` where the desktop has the background
// schema, else it reports failure with a debug line; tests install a recording setter, and the
// environment switch KS_NO_DESKTOP_WALLPAPER (any value but "0") keeps the call a debug line,
// so that no automated run touches a desktop.
//
// The setter is borrowed: SetDesktopWallpaperSetter(null) goes back to the system's.
#include <string>

namespace RO50 {

class iDesktopWallpaper {
 public:
  virtual ~iDesktopWallpaper() = default;
  // Shows the picture file (an absolute path) as the desktop wallpaper; false when the
  // desktop could not be changed (nothing is undone or restored then).
  virtual bool Set(const std::string& path) = 0;
};

iDesktopWallpaper& DesktopWallpaper();
void SetDesktopWallpaperSetter(iDesktopWallpaper* setter);

}  // namespace RO50
