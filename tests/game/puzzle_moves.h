#pragma once
// The demo's puzzles solved by hand on the null back-end, each by its own moves through the
// player's input (clicks on its pieces, an inventory item taken and laid), for the suites that
// play the demo through one controller (demo_player.h).
#include <functional>
#include <string>
#include <vector>

#include "demo_player.h"

namespace PuzzleMoves {

// How a puzzle is solved by hand: its own moves through its input.
using tSolve = std::function<void()>;

// Frames until the puzzle's own moves have run out and input is back (10 s at most), then a
// moment more.
void Rest();
// A click on the centre of the named object of the room on screen.
void ClickObject(const std::string& name);

void SolveMills();
void SolveWeights();
void SolveBeam();
void SolveSprings();
// The star from the lectern into the inventory, out of its slot onto the shield, three swaps.
void SolveHeraldry();

void SolveStones();
void SolveTowertop();
void SolveBooks();
void SolveShip();
void SolveShiftChips();
void SolveStoneFlap();
void SolveDots();
// The dealt tiles read off the bench, each carried to its own place.
void SolvePipes();
// The board read as it stands, each swap chosen to bring a key down.
void SolveMatch3Swap();
void SolveClocks();
void SolveWires();
void SolveErasing();
void SolvePainting();
void SolveLockbox();
void SolveChains();
// A way for each colour found among the board's beads, each rope drawn bead by bead.
void SolveRopes();

// Every puzzle room of the demo (a room whose state is a mini-game; the collapse board's
// location once, as the attic's), each entered straight from a new game.
const std::vector<std::string>& PuzzleRooms();

// The by-hand solve of the room's puzzle; null for a room with none here.
tSolve SolveOf(const std::string& room);

// The by-hand solve of a puzzle that a piece in hand finishes as it goes home, played up to
// that piece: it is left on the pointer, and its way home (a right click, a window opening,
// a way out, a save) finishes the puzzle. Null for a room where no piece going home does.
tSolve NearlySolvedOf(const std::string& room);

}  // namespace PuzzleMoves
