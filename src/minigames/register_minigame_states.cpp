/*
 * Binds mini-game state ids to functions that create the matching state object. The functions come
 * from one template, so they share a signature and can pass through the same registry call.
 * Registering passes on only the function; a state is constructed when its function is called.
 */
#include "minigames/register_minigame_states.h"

#include "app/state_registry.h"
#include "minigames/base/custom_mg_state.h"
#include "minigames/beam/minigame_beam.h"
#include "minigames/brush/minigame_erasing.h"
#include "minigames/brush/minigame_painting.h"
#include "minigames/clocks/minigame_clocks.h"
#include "minigames/coat_of_arms/minigame_books.h"
#include "minigames/coat_of_arms/minigame_coat_of_arms.h"
#include "minigames/crossed_chains/minigame_crossed_chains.h"
#include "minigames/dots/minigame_dots.h"
#include "minigames/dumbbells/minigame_dumbbells.h"
#include "minigames/match3_collapse/match3_collapse.h"
#include "minigames/match3_swap/match3_swap_state.h"
#include "minigames/mills/minigame_mills.h"
#include "minigames/pipes/minigame_pipes.h"
#include "minigames/ropes/minigame_ropes.h"
#include "minigames/shift_chips/minigame_shift_chips.h"
#include "minigames/ship/minigame_ship.h"
#include "minigames/stone_flap/minigame_stone_flap.h"
#include "minigames/stones/minigame_stones.h"
#include "minigames/towertop/minigame_towertop.h"
#include "minigames/wires/minigame_wires.h"

namespace {
// T must derive from cGameState and have a default constructor, otherwise its instantiation fails
// to compile.
template <class T>
cGameState* Make() {
  // The object leaves as a raw pointer that nothing here keeps or frees, so the caller takes over
  // its lifetime.
  return new T();
}
}  // namespace

// Id and class are paired by hand, and a wrong pair still compiles because the instantiations have
// the same type. The id has to agree with the one the class gives its base: cMinigameRopes, for
// example, constructs itself with kStateMinigameRopes and is registered under that id below.
void RegisterMinigameStates() {
  SetStateFactory(kStateCustomMinigame, Make<cCustomMGState>);
  SetStateFactory(kStateMatch3Collapse, Make<cMinigameMatch3Collapse>);
  SetStateFactory(kStateMinigameStones, Make<cMinigameStones>);
  SetStateFactory(kStateMinigameCoatOfArms, Make<cMinigameCoatOfArms>);
  SetStateFactory(kStateMinigamePainting, Make<cMinigamePainting>);
  SetStateFactory(kStateMinigameErasing, Make<cMinigameErasing>);
  SetStateFactory(kStateMinigameBeam, Make<cMinigameBeam>);
  SetStateFactory(kStateMinigameClocks, Make<cMinigameClocks>);
  SetStateFactory(kStateMinigameDumbbells, Make<cMinigameDumbbells>);
  SetStateFactory(kStateMinigameMatch3Swap, Make<cMinigameMatch3Swap>);
  SetStateFactory(kStateMinigameMills, Make<cMinigameMills>);
  SetStateFactory(kStateMinigameBooks, Make<cMinigameBooks>);
  SetStateFactory(kStateMinigameWires, Make<cMinigameWires>);
  SetStateFactory(kStateMinigameStoneFlap, Make<cMinigameStoneFlap>);
  SetStateFactory(kStateMinigamePipes, Make<cMinigamePipes>);
  SetStateFactory(kStateMinigameShip, Make<cMinigameShip>);
  SetStateFactory(kStateMinigameTowertop, Make<cMinigameTowertop>);
  SetStateFactory(kStateMinigameShiftChips, Make<cMinigameShiftChips>);
  SetStateFactory(kStateMinigameCrossedChains, Make<cMinigameCrossedChains>);
  SetStateFactory(kStateMinigameRopes, Make<cMinigameRopes>);
  SetStateFactory(kStateMinigameDots, Make<cMinigameDots>);
}
