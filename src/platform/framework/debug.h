#pragma once
// The debug output: every line goes to stderr and to "debug.log" in the player folder.
// Formats are our own literals; content text goes in as a "%s" argument, never as a format.
// Safe to call at any time, also while static objects are destroyed at process exit.
#include <string>

namespace RO50 {
void pfWriteDbg(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Lines written since the last call (tests read the debug output through this).
// Returns them as written, one after another, and clears the capture.
std::string pfTakeDbgCapture();
// Where the log file goes; empty (the default until the player folder is known) writes none.
void pfSetDbgLogFile(const std::string& path);
// Starts the log file "debug.log" in the player folder (the application calls it once the
// platform knows its publisher and game names; unit tests leave it off).
void pfOpenDbgLog();
}  // namespace RO50

using RO50::pfWriteDbg;
