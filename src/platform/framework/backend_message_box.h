#pragma once
// The error box the game draws itself, where the system's box cannot be shown: SDL's own box
// on X draws with the X server's core fonts, and a server that has none of the sizes it asks
// for (many a desktop today, and Xvfb) refuses it. This one is an ordinary window of its own,
// drawn with the game's TrueType font, so a player always sees the message. SDL video must be
// running; the window is made, shown on top of the others and waited on, and goes again.
#include <string>

namespace RO50 {

// Shows the title (the window's name), the text and an OK button, and waits until the player
// closes the box: a click on OK, Return, Enter, Escape or Space, or the window's close
// button. fontFile: a TrueType face read through the content reader. False, with a debug
// line, when the box cannot be shown (no font, no window).
bool ShowDrawnMessageBox(const std::string& title, const std::string& text,
                         const std::string& fontFile);

}  // namespace RO50
