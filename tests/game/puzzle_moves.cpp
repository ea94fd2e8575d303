#include "puzzle_moves.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <initializer_list>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "game/game_controller.h"
#include "game/inventory.h"
#include "minigames/base/minigame_state.h"
#include "minigames/crossed_chains/minigame_crossed_chains.h"
#include "minigames/match3_swap/match3_swap_state.h"
#include "minigames/pipes/minigame_pipes.h"
#include "minigames/ropes/minigame_ropes.h"
#include "scene/graphics.h"
#include "scene/object.h"

namespace PuzzleMoves {
namespace {
using T = DemoPlayerTest;

cMinigameState* Game() { return cMinigameState::GetCurrentMinigame(); }
bool Solved() { return Game() && Game()->complete; }

// Each point clicked in turn, each move awaited.
void ClickEach(std::initializer_list<stPoint> points) {
  for (const stPoint& p : points) {
    if (Solved()) return;
    T::Click(p);
    Rest();
  }
}

// Frames until the puzzle is solved (20 s at most).
void AwaitSolved() {
  for (int i = 0; i < 1200 && Game() && !Game()->complete; ++i) T::Frames(1);
}

// The held brush over the picture, row by row, until the picture is done.
void Brush(stPoint take) {
  T::Click(take);
  T::Frames(10);
  for (int pass = 0; pass < 6 && !Solved(); ++pass)
    for (int row = 0, y = 158; y < 370 && !Solved(); y += 36, ++row)
      for (int i = 0; i <= 320 / 12; ++i)
        T::MoveTo({row % 2 ? 672 - 12 * i : 352 + 12 * i, y});
}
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
namespace {
// The heraldry's swaps from the start: the star from the lectern into the inventory and out
// of its slot, then onto each place in turn.
void HeraldrySwaps(std::initializer_list<const char*> places) {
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
  for (const char* place : places) {
    ClickObject(place);
    T::Frames(30);
  }
}
}  // namespace

void SolveHeraldry() { HeraldrySwaps({"place_tl", "place_tr", "place_tl", "place_br"}); }

// The stones: the red stone round the bent path and up, green and blue straight up.
void SolveStones() {
  const stPoint socket[] = {{335, 215}, {512, 215}, {689, 215}, {335, 395},
                            {512, 395}, {689, 395}, {512, 575}};
  for (const auto& [from, to] : {std::pair{6, 3}, {3, 0}, {4, 1}, {5, 2}})
    ClickEach({socket[from], socket[to]});
}

// The tower top: triangle 1 with 3, 7 with 6, 8 with 9.
void SolveTowertop() {
  ClickEach({{512, 269}, {512, 339}, {512, 477}, {452, 443}, {572, 443}, {632, 477}});
}

// The stone flaps: the first stone pushes the second to its row's end, the third up, the
// fourth left.
void SolveStoneFlap() {
  auto cell = [](int c, int r) { return stPoint{352 + 80 * c, 240 + 80 * r}; };
  ClickEach({cell(0, 0), cell(1, 0), cell(2, 0), cell(0, 3), cell(0, 2), cell(4, 3),
             cell(3, 3)});
}

// The dots: five cells walled, each hop of the prisoner awaited.
void SolveDots() {
  for (int index : {65, 55, 47, 66, 39}) {
    const int column = index / 9, row = index % 9;
    T::Click({287 + 50 * column + 30, 110 + 52 * row - (column % 2 ? 26 : 0) + 26});
    Rest();
  }
}

// The dealt tiles read off the bench: each tile off a place not its own carried to its own.
void SolvePipes() {
  auto* game = dynamic_cast<cMinigamePipes*>(Game());
  ASSERT_NE(game, nullptr) << "the pipe bench";
  for (int move = 0; move < 20 && Game() == game && !game->complete; ++move) {
    const std::vector<stPipesPlace>& places = game->GetPlaces();
    int target = -1;
    if (game->GetHeld() >= 0) {
      // The carried tile onto its own place.
      for (size_t i = 0; i < places.size(); ++i)
        if (places[i].correct == game->GetHeld()) target = int(i);
    } else {
      // A tile off a place not its own.
      for (size_t i = 0; i < places.size(); ++i)
        if (places[i].current >= 0 && places[i].current != places[i].correct) target = int(i);
    }
    // Every tile on its own place: the bench completes once the last has been laid.
    if (target < 0) break;
    T::Click(T::Centre(*places[size_t(target)].object));
    Rest();
  }
  AwaitSolved();
}

// The board read as it stands, each swap chosen to bring a key down.
void SolveMatch3Swap() {
  auto* game = dynamic_cast<cMinigameMatch3Swap*>(Game());
  ASSERT_NE(game, nullptr) << "the swap board";
  std::set<std::pair<int, int>> refused;
  // A replay's board leaves as it completes, and is reset on its way out: the board current no
  // longer is the end as much as its completion.
  for (int move = 0; move < 200 && Game() == game && !game->complete; ++move) {
    // A board comes in dealt and moving: its first read waits for it to stand still.
    for (int i = 0; i < 600 && Game() == game &&
                    (!game->level || game->IsBusy() || !T::controller->IsInputAllowed());
         ++i)
      T::Frames(1);
    if (Game() != game || game->complete) break;
    ASSERT_NE(game->level, nullptr);
    const int w = game->level->width, h = game->level->height;
    const int types = game->ChipTypeCount();
    // The board as it stands: a chip's type, -1 for a key (it lines up with nothing), -2 for
    // no chip.
    std::vector<int> board(size_t(w * h), -2);
    std::vector<int> keys;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int tag = cMinigameMatch3Swap::TagOf(game->GetChipAt(x, y));
        if (tag < 0) continue;
        board[size_t(y * w + x)] = tag < types ? tag : -1;
        if (tag >= types) keys.push_back(y * w + x);
      }
    auto lined = [&](const std::vector<int>& b, int x, int y) {
      const int t = b[size_t(y * w + x)];
      if (t < 0) return false;
      auto run = [&](int dx, int dy) {
        int n = 0;
        for (int cx = x + dx, cy = y + dy;
             cx >= 0 && cy >= 0 && cx < w && cy < h && b[size_t(cy * w + cx)] == t;
             cx += dx, cy += dy)
          ++n;
        return n;
      };
      return run(1, 0) + run(-1, 0) >= 2 || run(0, 1) + run(0, -1) >= 2;
    };
    // Each swap that lines chips up, scored by how far it brings a key down, then by how low
    // it is.
    int best = -1, bestA = -1, bestB = -1;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (const auto& [dx, dy] : {std::pair{1, 0}, {0, 1}}) {
          const int x2 = x + dx, y2 = y + dy;
          if (x2 >= w || y2 >= h) continue;
          const int a = y * w + x, b = y2 * w + x2;
          if (board[size_t(a)] == -2 || board[size_t(b)] == -2 || refused.count({a, b}))
            continue;
          if (!game->IsPlayableCell(x, y) || !game->IsPlayableCell(x2, y2)) continue;
          std::vector<int> after = board;
          std::swap(after[size_t(a)], after[size_t(b)]);
          if (!lined(after, x, y) && !lined(after, x2, y2)) continue;
          int score = y2;
          for (int key : keys) {
            int kx = key % w, ky = key / w;
            if (key == a) kx = x2, ky = y2;
            if (key == b) kx = x, ky = y;
            int down = ky - key / w;
            for (int cy = ky + 1; cy < h; ++cy)
              if (lined(after, kx, cy)) ++down;
            score += 100 * down;
          }
          if (score > best) best = score, bestA = a, bestB = b;
        }
    if (best < 0) {
      // No line to make: the game deals the board afresh.
      refused.clear();
      T::Frames(60);
      continue;
    }
    cObject* first = game->GetChipAt(bestA % w, bestA / w);
    cObject* second = game->GetChipAt(bestB % w, bestB / w);
    ASSERT_TRUE(first && second);
    T::Click(T::Centre(*first));
    // A chip left selected by a refused swap may have swapped with the first already.
    if (game->IsBusy()) continue;
    T::Click(T::Centre(*second));
    T::Frames(5);
    if (game->swapDx == 0 && game->swapDy == 0 && !game->IsBusy()) refused.insert({bestA, bestB});
    else refused.clear();
  }
  AwaitSolved();
}
// The ring: blue from the centre to its socket, green out of red's way and to its socket, red
// through the centre to its own.
void SolveShiftChips() {
  const std::map<std::string, stPoint> socket = {
      {"c", {512, 370}}, {"n", {512, 190}},  {"ne", {668, 280}}, {"se", {668, 460}},
      {"s", {512, 550}}, {"sw", {356, 460}}, {"nw", {356, 280}}};
  for (const auto& [from, to] : {std::pair{"c", "se"}, {"n", "nw"}, {"nw", "sw"}, {"s", "c"},
                                 {"c", "n"}})
    ClickEach({socket.at(from), socket.at(to)});
}



// The books: 0 with 1, 3 with 4.
void SolveBooks() {
  for (const char* shelf : {"shelf_0", "shelf_1", "shelf_3", "shelf_4"}) {
    ClickObject(shelf);
    T::Frames(20);
  }
}

// The ship: north three times, east five times, north, then sail.
void SolveShip() {
  for (char c : std::string("NNNEEEEEN")) {
    ClickObject(std::string(1, c));
    T::Frames(10);
  }
  ClickObject("travel_button");
  AwaitSolved();
}


// The clock works: each turning case one step up, then the last case sends the ball.
void SolveClocks() {
  for (const char* up : {"case_1_up", "case_2_up", "case_3_up"}) {
    ClickObject(up);
    Rest();
  }
  ClickObject("case_3");
  AwaitSolved();
}

void SolveWires() {
  ClickObject("wire_green");
  AwaitSolved();
}

// The sponge from its shelf over the window.
void SolveErasing() { Brush({190, 445}); }
// The brush from its shelf over the mural.
void SolvePainting() { Brush({200, 460}); }

// The lockbox: I, II, III.
void SolveLockbox() {
  for (const char* button : {"lockbox_btn_1", "lockbox_btn_2", "lockbox_btn_3"}) {
    ClickObject(button);
    T::Frames(20);
  }
}

// The chains: a button held until the chain it is for lies home (its offset at the target),
// I for the left chain, II for the top one, III for the right one.
void SolveChains() {
  auto* game = dynamic_cast<cMinigameCrossedChains*>(Game());
  ASSERT_NE(game, nullptr) << "the chains";
  auto home = [game](size_t chain) {
    cGraphics* g = chain < game->chains.size() && game->chains[chain]
                       ? game->chains[chain]->GetGraphics(0) : nullptr;
    if (!g) return true;
    const RO50::TVec2 off = g->GetUVOffset(), target = game->targets[chain];
    auto near = [](float a, float b) {
      const float d = std::fabs(std::fmod(a - b + 2.0f, 1.0f));
      return std::min(d, 1 - d) < 0.01f;
    };
    return near(off.x, target.x) && near(off.y, target.y);
  };
  for (const auto& [button, chain] :
       {std::pair{"button_1", size_t(0)}, {"button_2", size_t(2)}, {"button_3", size_t(1)}}) {
    cObject* b = T::Find(button);
    ASSERT_NE(b, nullptr) << button;
    T::MoveTo(T::Centre(*b));
    T::Input().rawButtons[cInputManager::kLeft] = 1;
    for (int i = 0; i < 600 && !home(chain); ++i) T::Frames(1);
    T::Input().rawButtons[cInputManager::kLeft] = 0;
    T::Frames(2);
    EXPECT_TRUE(home(chain)) << button << " ran chain " << chain << " home";
  }
  AwaitSolved();
}



void SolveRopes() {
  auto* game = dynamic_cast<cMinigameRopes*>(Game());
  ASSERT_NE(game, nullptr) << "the ropes";
  auto letter = [](const cObject* o) { return o->GetName().substr(o->GetName().size() - 1); };
  std::vector<std::pair<cObject*, cObject*>> pairs;
  for (cObject* start : game->starts)
    for (cObject* end : game->ends)
      if (start && end && letter(start) == letter(end)) pairs.emplace_back(start, end);
  ASSERT_EQ(pairs.size(), 4u) << "four colours to join";
  // The shortest way through free beads from a start to its end.
  auto way = [game](cObject* from, cObject* to, const std::set<cObject*>& taken) {
    std::map<cObject*, cObject*> before{{from, nullptr}};
    std::deque<cObject*> open{from};
    while (!open.empty()) {
      cObject* at = open.front();
      open.pop_front();
      if (at != from && game->ArePiecesAdjacent(at, to)) {
        std::vector<cObject*> beads;
        for (cObject* b = at; b != from; b = before[b]) beads.push_back(b);
        std::reverse(beads.begin(), beads.end());
        return beads;
      }
      for (cObject* next : game->pieces)
        if (!before.count(next) && !taken.count(next) && game->ArePiecesAdjacent(at, next)) {
          before[next] = at;
          open.push_back(next);
        }
    }
    return std::vector<cObject*>();
  };
  // The colours in the first order in which each finds a way clear of the ways before it.
  std::vector<size_t> order{0, 1, 2, 3};
  std::vector<std::vector<cObject*>> ways;
  do {
    ways.assign(4, {});
    std::set<cObject*> taken;
    bool all = true;
    for (size_t i : order) {
      ways[i] = way(pairs[i].first, pairs[i].second, taken);
      if (ways[i].empty()) all = false;
      taken.insert(ways[i].begin(), ways[i].end());
    }
    if (all) break;
  } while (std::next_permutation(order.begin(), order.end()));
  for (size_t i = 0; i < 4; ++i) {
    ASSERT_FALSE(ways[i].empty()) << "a way for " << letter(pairs[i].first);
    T::Click(T::Centre(*pairs[i].first));
    for (cObject* bead : ways[i]) T::MoveTo(T::Centre(*bead));
    T::MoveTo(T::Centre(*pairs[i].second));
    T::Click(T::Centre(*pairs[i].second));
    T::Frames(10);
  }
  AwaitSolved();
}

// The pipe bench: tiles carried to their own places until the one on the pointer belongs on
// the empty place, where the way home lays a carried tile.
void NearlySolvePipes() {
  auto* game = dynamic_cast<cMinigamePipes*>(Game());
  ASSERT_NE(game, nullptr) << "the pipe bench";
  for (int move = 0; move < 20 && !game->complete; ++move) {
    const std::vector<stPipesPlace>& places = game->GetPlaces();
    const int held = game->GetHeld();
    int own = -1, misplaced = -1;
    for (size_t i = 0; i < places.size(); ++i) {
      if (places[i].correct == held) own = int(i);
      if (places[i].current >= 0 && places[i].current != places[i].correct) misplaced = int(i);
    }
    // The tile in hand belongs on the empty place and every other lies on its own: left in hand.
    if (held >= 0 && own >= 0 && places[size_t(own)].current < 0 && misplaced < 0) return;
    // Else the tile in hand onto its own place while another lies there, or swapped with a
    // tile off its place (a tile taken up when none is in hand).
    const int target = held >= 0 && own >= 0 && places[size_t(own)].current >= 0 ? own : misplaced;
    ASSERT_GE(target, 0) << "a move on the bench, move " << move;
    T::Click(T::Centre(*places[size_t(target)].object));
    Rest();
  }
  FAIL() << "the pipe bench: no tile left in hand on the way to its solution";
}

// The heraldry: the star from the lectern onto the shield, then the swaps but the last: the
// lion stays in hand, and the top left place its way home.
void NearlySolveHeraldry() {
  HeraldrySwaps({"place_tl", "place_tr", "place_tl"});
  ASSERT_NE(T::controller->sceneHost.cursorObject, nullptr) << "an emblem in hand";
}

const std::vector<std::string>& PuzzleRooms() {
  static const std::vector<std::string> rooms = {
      "minigame_mills",   "dumbbells_room",   "beam_room",       "minigame_match3swap",
      "minigame_crossed_chains", "pipes_room", "mural_wall",     "dark_cellar",
      "shift_chips_room", "stone_flap_room",  "minigame_ropes",  "dusty_window",
      "heraldry_room",    "spring_room",      "bookshelf_room",  "dots_yard",
      "clock_works",      "stones_room",      "towertop_room",   "ship_room",
      "m3_collapse_board",
  };
  return rooms;
}

tSolve NearlySolvedOf(const std::string& room) {
  if (room == "pipes_room") return NearlySolvePipes;
  if (room == "heraldry_room") return NearlySolveHeraldry;
  return nullptr;
}

tSolve SolveOf(const std::string& room) {
  static const std::map<std::string, tSolve> solves = {
      {"minigame_mills", SolveMills},    {"dumbbells_room", SolveWeights},
      {"beam_room", SolveBeam},          {"spring_room", SolveSprings},
      {"heraldry_room", SolveHeraldry},  {"stones_room", SolveStones},
      {"towertop_room", SolveTowertop},  {"bookshelf_room", SolveBooks},
      {"ship_room", SolveShip},          {"shift_chips_room", SolveShiftChips},
      {"stone_flap_room", SolveStoneFlap},    {"dots_yard", SolveDots},
      {"pipes_room", SolvePipes},        {"minigame_match3swap", SolveMatch3Swap},
      {"clock_works", SolveClocks},      {"dark_cellar", SolveWires},
      {"dusty_window", SolveErasing},    {"mural_wall", SolvePainting},
      {"lockbox_replay", SolveLockbox},  {"minigame_crossed_chains", SolveChains},
      {"minigame_ropes", SolveRopes},
  };
  auto it = solves.find(room);
  return it == solves.end() ? nullptr : it->second;
}

}  // namespace PuzzleMoves
