#pragma once
// The script's pause of a game state. It lives with the controller because a pause also
// holds the sounds of the location the state's controller shows.
class cGameState;

// Script pause: lockDepth + 1 (pause) or - 1, with no lower bound. With the state's controller
// showing a location, a pause also pauses that location's sounds other than voice-over and a
// resume gives them back. Null does nothing.
void AdjustStateLock(cGameState* state, bool pause);
