#pragma once
// The game's end when its display goes away under it: the X server ends, or the connection to
// it breaks. The X library takes that for fatal and, left alone, ends the process through
// exit(), whose clean-up (the GL back-end's destructor, SDL's shutdown) calls back into the
// window system over the dead connection and never returns. Instead the game ends at once:
// the saves under way are finished first, nothing touches the display again, and the exit
// code says why.

namespace RO50 {

// The process's exit code when its display went away.
inline constexpr int kExitDisplayLost = 3;

// Takes over the X connection's fatal error (an I/O error on the display's connection) when
// SDL's video runs on X11; with another video driver nothing changes. Called once the video
// has started; calling it again changes nothing.
void WatchDisplayLoss();

// Ends the process because the display went away: one debug line says so, every save handed
// to a preferences writer is waited for until it is on disk, the standard streams are
// flushed, and the process exits with kExitDisplayLost without running destructors or exit
// handlers (which would reach the display). Safe on any thread but a writer's own.
[[noreturn]] void EndOnDisplayLost();

}  // namespace RO50
