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

// The event trace: one debug line for each click, location switch, save and change of the
// input lock, so that the log of a test run says what the game did and in which order. Off
// for players; on when the environment variable KS_EVENT_TRACE is set to anything but "" or
// "0" (read once). Each line starts with "trace" and the milliseconds since the first trace.
bool pfTraceEnabled();
// Turns the trace on or off whatever the environment says (unit tests).
void pfSetTraceEnabled(bool on);
void pfWriteTrace(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The CPU time the calling thread, or the whole process, has used so far, in milliseconds:
// what a frame costs the program, whatever else the machine runs.
double pfThreadCpuMs();
double pfProcessCpuMs();
}  // namespace RO50

using RO50::pfTraceEnabled;
using RO50::pfWriteDbg;
using RO50::pfWriteTrace;
