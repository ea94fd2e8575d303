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
// Frames ended with present = true.
int PresentedFrames();

// Events the frame loop will poll, first in first out.
void PushEvent(const TEvent& event);

// The display the back-end reports.
void SetDisplayModes(const std::vector<TDisplayMode>& modes);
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
