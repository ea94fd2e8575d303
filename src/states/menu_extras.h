#pragma once
// The main menu's extras: paging through concept art and wallpapers, copying the shown
// wallpaper (with this month's calendar on it when `$wp_calendar` is set) into the player's
// documents folder and making it the desktop wallpaper, and copying the chosen soundtrack track
// there. These are the only files the game writes outside its player folder:
// "<documents>/<game name>/Wallpapers" and ".../Music".
//
// Every function works on the menu screen's tree (the root passed in, borrowed) and reads the
// flags through the controller (may be null: then no flag is read or raised).
#include <string>

class cGameController;
class cObject;

namespace MenuExtras {

// The index of the first visible graphics of the object, -1 when none is.
int FirstVisibleGraphics(const cObject& object);
// Shows the next (or previous) picture of the object's graphics, wrapping; with nothing
// shown, next shows the first and previous the last. The others fade out (0.2 s).
void Page(cObject* object, bool next);
// The named holder in the menu (NextWallpaper finds it by reference from the root).
void PageNamed(cObject* root, const char* name, bool next, bool byReference);

// The folder of the extras' files ("wp/", "music/", "calendar/calendar.xml"), a content path
// ending in '/'; "extras/" unless tests point it at their fixtures.
void SetContentFolder(const std::string& folder);

// "_wide" when the screen is wider than 4:3 (4:3 itself is not), else "".
std::string WallpaperSuffix(int screenWidth, int screenHeight);

// The folder "<documents>/<game name>/<leaf>", made when missing; empty when it cannot be.
std::string ExtrasFolder(const std::string& leaf);

// Copies the shown wallpaper and sets it as the desktop's; true when the copy was made. Only a
// successful copy raises `$wallpaper_set`, fills the dialog's text and touches the desktop.
bool SetWallpaper(cObject* root, cGameController* controller, int screenWidth, int screenHeight);
// Copies the track of the first visible odd child of `music`; true when copied.
bool SaveMusic(cObject* root, cGameController* controller);

// Writes the texture as an uncompressed 24-bit bitmap (bottom row first, rows padded to 4
// bytes). False, with no file left behind, when the texture is missing or cannot be locked,
// or the file cannot be made or fully written; the texture is never left locked.
bool WriteTextureAsBmp(const std::string& target, const std::string& source);

}  // namespace MenuExtras
