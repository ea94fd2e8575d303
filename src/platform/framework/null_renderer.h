#pragma once
// The null back-end's window for tests: the draws it recorded, the events it will deliver and
// the display it pretends to have. Installed by default, so unit tests need no window.
#include <string>
#include <vector>

#include "platform/framework/backend.h"

namespace RO50 {
namespace NullRenderer {

// Every draw and fill since the last ClearDraws, in order.
const std::vector<TDrawRecord>& Draws();
void ClearDraws();
// Recording is on for tests. A program that runs without a window (no display) switches it
// off: it draws every frame for as long as it runs, and each record holds its texture.
void SetRecording(bool on);
// Frames ended with present = true.
int PresentedFrames();

// Draws into textures are rasterised on the CPU, so render targets hold real pixels. The
// screen is rasterised too once enabled (it costs time, so tests ask for it): a buffer of the
// display size, black and opaque at every BeginDraw.
void EnableScreen(bool on);
// False when the screen is not enabled or no display is set.
bool ScreenPixels(std::vector<uint32_t>& out, int& width, int& height);

// Compares pixels (A8R8G8B8, pitch = width) with a reference PNG, each channel within
// tolerance; why says what differs. With KS_REFRESH_IMAGES=1 in the environment the reference
// is written from the pixels instead (and the result is true).
bool MatchImage(const uint32_t* pixels, int width, int height, const std::string& pngPath,
                int tolerance, std::string& why);

// Events the frame loop will poll, first in first out.
void PushEvent(const TEvent& event);

// The display the back-end reports.
void SetDisplayModes(const std::vector<TDisplayMode>& modes);
// The window takes another size by another hand than the game's (the player drags its edge).
void ResizeWindow(int width, int height);
void SetDesktop(int width, int height, const TRect& workArea);
void SetForeground(bool foreground);

// What the back-end was asked.
std::string LastBrowserUrl();
bool IsTextInputOn();
bool IsScreenSaverEnabled();
bool IsCursorShown();
// Restores every setting above to its start value and drops the records.
void ResetAll();

}  // namespace NullRenderer
}  // namespace RO50
