#pragma once
// The game's end when its display goes away under it: the X server ends, or the connection to
// it breaks. The X library takes that for fatal and, left alone, ends the process through
// exit(), whose clean-up (the GL back-end's destructor, SDL's shutdown) calls back into the
// window system over the dead connection and never returns. Instead the game ends at once:
// the saves under way are finished first (for a while at most), nothing touches the display
// again, and the exit code says why.
#include <chrono>

namespace RO50 {

// The process's exit code when its display went away.
inline constexpr int kExitDisplayLost = 3;
// How long the saves under way may take before the game ends without them: a save takes
// milliseconds, but a disk that hangs (a network folder gone with the session) must not keep
// a game that has no display any more alive for good.
inline constexpr std::chrono::milliseconds kDisplayLostSaveWait{5000};

// Takes over the X connection's fatal error (an I/O error on the display's connection) when
// SDL's video runs on X11; with another video driver nothing changes. Called once the video
// has started; calling it again changes nothing.
void WatchDisplayLoss();

// Ends the process because the display went away: one debug line says so, every save handed
// to a preferences writer is waited for until it is on disk, for saveWait at most (a debug
// line names each file whose save was not written by then), the standard streams are
// flushed, and the process exits with kExitDisplayLost without running destructors or exit
// handlers (which would reach the display). Safe on any thread but a writer's own.
[[noreturn]] void EndOnDisplayLost(std::chrono::milliseconds saveWait = kDisplayLostSaveWait);

}  // namespace RO50
