#include "puzzle_moves.h"

#include <cmath>
#include <map>
#include <utility>

#include "game/game_controller.h"
#include "game/inventory.h"
#include "minigames/base/minigame_state.h"
#include "scene/object.h"

namespace PuzzleMoves {
namespace {
using T = DemoPlayerTest;

cMinigameState* Game() { return cMinigameState::GetCurrentMinigame(); }
}  // namespace

void Rest() {
  for (int i = 0; i < 600 && !T::controller->IsInputAllowed(); ++i) T::Frames(1);
  T::Frames(90);
}

void ClickObject(const std::string& name) {
  cObject* o = T::Find(name);
  ASSERT_NE(o, nullptr) << name << " in " << T::Room();
  T::Click(T::Centre(*o));
}

// The mills: the scramble undone, upper 0, 2, 1, 2, 1, 0 and lower 0, 1, 2, 1, 0, 2, each turn
// awaited.
void SolveMills() {
  const char* const upper[] = {"u0", "u2", "u1", "u2", "u1", "u0"};
  const char* const lower[] = {"l0", "l1", "l2", "l1", "l0", "l2"};
  for (const auto* row : {upper, lower})
    for (int i = 0; i < 6; ++i) {
      ClickObject(row[i]);
      Rest();
    }
}

// The weights: 5, 8 and 4 on shelves 1, 2 and 3, then the crank.
void SolveWeights() {
  for (const auto& [sinker, shelf] : {std::pair{"sinker_5", "shelf_1"}, {"sinker_8", "shelf_2"},
                                      {"sinker_4", "shelf_3"}}) {
    ClickObject(sinker);
    T::Frames(10);
    ClickObject(shelf);
    Rest();
  }
  ClickObject("crank");
}

// The springs: B taken off the left spring and laid on the middle one (A comes up), A laid on
// the left one, then the lever.
void SolveSprings() {
  for (const char* spring : {"spring_0", "spring_1", "spring_0"}) {
    ClickObject(spring);
    T::Frames(20);
  }
  ClickObject("spring_lever");
}

// The beam: ball 1 on the plate and Go, until the three moves are made.
void SolveBeam() {
  auto solved = [] { return Game() && Game()->complete; };
  for (int press = 0; press < 10; ++press) {
    cMinigameState* game = Game();
    if (!game || game->complete) return;
    cObject* ball = T::Find("ball_1");
    cObject* plate = T::Find("plate");
    ASSERT_TRUE(ball && plate);
    if (std::hypot(ball->GetPosition().x - plate->GetPosition().x,
                   ball->GetPosition().y - plate->GetPosition().y) > 64) {
      ClickObject("ball_1");
      T::Frames(30);
    }
    ClickObject("clicker_to_go");
    for (int i = 0; i < 45 && !solved(); ++i) T::Frames(1);
  }
}

// The heraldry: the star from the lectern flies into the inventory; taken out of its slot, it
// is laid top left (the eagle comes up), the eagle top right (the lion up), the lion top left
// (the star up), the star bottom right.
void SolveHeraldry() {
  ClickObject("star_pickup");
  Rest();
  cInventory& inventory = T::controller->inventory;
  cGraphics* star = inventory.FindItemGraphics("emblem_star");
  cObject* slot = star ? inventory.FindSlotObject(star) : nullptr;
  ASSERT_NE(slot, nullptr) << "the star in the inventory";
  ASSERT_TRUE(inventory.panel && inventory.panel->IsVisible()) << "the inventory in view";
  T::Click(T::Centre(*slot));
  T::Frames(20);
  ASSERT_EQ(T::controller->selectedItem, star) << "the star taken out of its slot";
  for (const char* place : {"place_tl", "place_tr", "place_tl", "place_br"}) {
    ClickObject(place);
    T::Frames(30);
  }
}

tSolve SolveOf(const std::string& room) {
  static const std::map<std::string, tSolve> solves = {
      {"minigame_mills", SolveMills},    {"dumbbells_room", SolveWeights},
      {"beam_room", SolveBeam},          {"spring_room", SolveSprings},
      {"heraldry_room", SolveHeraldry},
  };
  auto it = solves.find(room);
  return it == solves.end() ? nullptr : it->second;
}

}  // namespace PuzzleMoves
