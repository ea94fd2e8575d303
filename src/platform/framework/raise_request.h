#pragma once
// A second start of the game on a player folder that a running game holds brings that game
// to the front: the player who double-clicks the icon again is looking for it. The second
// asks the holder (the process id the folder lock tells) with a signal; the holder's handler
// only notes the request, and its frame loop raises the window at its next frame.

namespace RO50 {

// Starts taking requests in this process. Called before the process id is written where a
// second start reads it: until then the signal's default would end the game.
void ListenForRaiseRequests();

// Whether a request came since the last call (a frame's check: one atomic load when none).
bool TakeRaiseRequest();

// Whether the process pid runs this program: its executable is this one's, or one of the
// same name (the game rebuilt or updated while it ran). False for a pid that is not there, a
// process of another user (not readable), and any other program that came by a stale or
// reused pid. procRoot: the proc file system ("/proc"; tests stand in a folder of their own).
bool IsThisProgram(long pid, const char* procRoot = "/proc");

// Asks the game process pid to raise its window. Sends nothing when pid is not a game
// (IsThisProgram), or is this process. True when the request was sent.
bool RequestRaise(long pid);

}  // namespace RO50
