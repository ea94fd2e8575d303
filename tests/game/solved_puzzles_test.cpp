// Every mini-game room of the demo, solved by hand and skipped, played as a player plays it
// (clicks on the null back-end): a solved puzzle is one picture. It shows its solution and its
// sign, and it keeps showing them through the hold after solving, the pointer passing over every
// piece, a click on every piece, leaving and entering again, and a restart of the game (saved,
// the controller and every state made anew, loaded).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/state_registry.h"
#include "demo_player.h"
#include "puzzle_moves.h"
#include "game/exit_pictures.h"
#include "game/game_controller.h"
#include "game/inventory.h"
#include "minigames/base/minigame_state.h"
#include "minigames/coat_of_arms/minigame_coat_of_arms.h"
#include "minigames/match3_collapse/match3_collapse.h"
#include "platform/framework/event.h"
#include "scene/event.h"
#include "media/text_graphic.h"
#include "platform/framework/text_graphic.h"
#include "platform/framework/texture.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "widgets/cooldown.h"

namespace {

// Where the pointer rests between hovers: the wall left of every puzzle.
constexpr stPoint kAside{4, 300};

// What a piece shows: where it stands, how it is turned, and which of its pictures are on.
std::string Look(const cObject& o) {
  // A hidden piece shows nothing: where it would stand does not matter.
  if (!o.IsVisible()) return "hidden";
  char text[160];
  const float turn = std::fmod(std::fmod(o.GetRotation(), 360.0f) + 360.0f, 360.0f);
  std::snprintf(text, sizeof text, "at (%.1f, %.1f) turned %.1f opacity %.2f %s", o.GetPosition().x,
                o.GetPosition().y, std::fabs(turn - 360) < 0.05f ? 0.0 : double(turn),
                double(o.GetOpacity()), o.IsVisible() ? "shown" : "hidden");
  std::string look = text;
  look += " pictures ";
  for (size_t i = 0; i < o.GetGraphicsCount(); ++i)
    look += o.GetGraphics(i)->IsVisible() ? '1' : '0';
  return look;
}

// The pieces of a room: its named objects (or, for a room that names none, every object under
// the puzzle's root), each with its look.
using tPicture = std::map<std::string, std::string>;

void Collect(const cObject* o, const std::string& path, const std::vector<std::string>& ignored,
             tPicture& out) {
  if (!o || std::find(ignored.begin(), ignored.end(), o->GetName()) != ignored.end()) return;
  const std::string here = path + "/" + o->GetName();
  out[here] = Look(*o);
  for (size_t i = 0; i < o->GetChildCount(); ++i) Collect(o->GetChild(i), here, ignored, out);
}

// The difference of two pictures, a line a piece.
std::string Differences(const tPicture& want, const tPicture& got) {
  std::ostringstream d;
  for (const auto& [name, look] : want) {
    auto it = got.find(name);
    if (it == got.end())
      d << name << ": gone (was " << look << ")\n";
    else if (it->second != look)
      d << name << ": " << it->second << ", was " << look << "\n";
  }
  for (const auto& [name, look] : got)
    if (!want.count(name)) d << name << ": new, " << look << "\n";
  return d.str();
}

class SolvedPuzzlesTest : public DemoPlayerTest {
 public:
  static void SetUpTestSuite() { BeginSuite("ks_solved_puzzles"); }
  static void TearDownTestSuite() { EndSuite(); }

  static cMinigameState* Game() { return cMinigameState::GetCurrentMinigame(); }
  static cObject* Puzzle() { return controller->GetActiveRoot(); }

  static void Leave() {
    controller->GotoLocation("gallery", 0, 0, 0);
    Settle();
  }
  static void Rest() { PuzzleMoves::Rest(); }
  static void ClickObject(const std::string& name) { PuzzleMoves::ClickObject(name); }

  // Save, a new controller and every state as a new process makes them, and the saved game
  // continued from the main menu; then into the room again.
  static void Restart(const std::string& room) {
    controller->GotoLocation("gallery", 0, 0, 0);
    Settle();
    Key(RO50::TEvent::kEscape);
    ASSERT_TRUE(controller->IsIngameMenuShown()) << "in " << Room();
    Click(kMenuMainMenu);
    Settle();
    ASSERT_EQ(Room(), "main_menu");
    StartAgain();
    Click(kMainMenuPlay);
    Settle();
    ASSERT_NE(Room(), "main_menu") << "the saved game continued";
    Enter(room);
  }

  // The room's pieces as they are drawn now: the named ones, else every object of the room
  // but the ignored.
  static tPicture Picture(const std::vector<std::string>& pieces,
                          const std::vector<std::string>& ignored = {}) {
    tPicture picture;
    if (pieces.empty()) {
      Collect(controller->GetCurrentLocationRoot(), "", ignored, picture);
      return picture;
    }
    for (const std::string& name : pieces)
      if (cObject* o = Find(name)) picture[name] = Look(*o);
    return picture;
  }

  // Every object of the puzzle the pointer can act on, but the ways out of the room (its
  // doors, and the named ones).
  static std::vector<cObject*> Touchable(const std::vector<std::string>& exits) {
    std::vector<cObject*> out;
    std::set<const cObject*> doors;
    if (cObject* root = controller->GetCurrentLocationRoot())
      for (const cExitPictures::stDoor& door : cExitPictures::DoorsOf(*root, ""))
        doors.insert(door.door);
    std::function<void(cObject*)> walk = [&](cObject* o) {
      if (!o || !o->IsVisible()) return;
      const bool acts = o->GetEvent(OnMouseClick) || o->GetEvent(OnMouseDown) ||
                        o->GetEvent(OnMouseEnter) || o->GetEvent(OnUseItem);
      const bool exit = std::find(exits.begin(), exits.end(), o->GetName()) != exits.end();
      if (acts && o->IsEnabled() && !doors.count(o) && !exit) out.push_back(o);
      for (size_t i = 0; i < o->GetChildCount(); ++i) walk(o->GetChild(i));
    };
    walk(Puzzle());
    return out;
  }
};

using PuzzleMoves::tSolve;

// What a room's solution shows; "" when the drawn picture is it, else what is not.
using tSolutionCheck = std::function<std::string()>;

std::string Expect(bool ok, const std::string& what) { return ok ? "" : what + "\n"; }
bool Near(float a, float b) { return std::fabs(a - b) < 0.05f; }
bool At(const cObject* o, float x, float y) {
  return o && Near(o->GetPosition().x, x) && Near(o->GetPosition().y, y);
}
bool Shows(cObject* o, const char* graphics) {
  cGraphics* g = o ? o->FindGraphics(graphics) : nullptr;
  return g && g->IsVisible();
}

// The mills: every bar home, every wheel turned whole, every hub and bar lit, the gate open.
std::string MillsSolution() {
  std::string fault;
  const struct {
    const char* bar;
    float x, y;
  } bars[] = {{"ub0", 152, 238}, {"ub1", 332, 238}, {"ub2", 512, 238}, {"ub3", 692, 238},
              {"lb0", 152, 468}, {"lb1", 332, 468}, {"lb2", 512, 468}, {"lb3", 692, 468}};
  for (const auto& b : bars) {
    cObject* bar = SolvedPuzzlesTest::Find(b.bar);
    fault += Expect(At(bar, b.x, b.y), std::string(b.bar) + " at home");
    fault += Expect(bar && Near(std::fmod(bar->GetRotation(), 360.0f), 0), std::string(b.bar) + " unturned");
    fault += Expect(Shows(bar, "lit"), std::string(b.bar) + " lit");
  }
  for (const char* name : {"u0", "u1", "u2", "l0", "l1", "l2"}) {
    cObject* wheel = SolvedPuzzlesTest::Find(name);
    fault += Expect(wheel && Near(std::fmod(wheel->GetRotation(), 360.0f), 0),
                    std::string(name) + " turned whole");
    fault += Expect(Shows(wheel, "hub"), std::string(name) + "'s hub lit");
  }
  fault += Expect(Shows(SolvedPuzzlesTest::Find("mills_gate"), "open"), "the gate open");
  return fault;
}

// The weights: 5, 8 and 4 on shelves 1, 2 and 3, each shelf down by its weight, every other
// sinker in its rack place, the shelves aglow.
std::string WeightsSolution() {
  std::string fault;
  const std::map<std::string, std::pair<int, float>> onShelf = {
      {"sinker_5", {1, 170}}, {"sinker_8", {2, 122 + 8 * 28.0f / 9}},
      {"sinker_4", {3, 122 + 4 * 50.0f / 9}}};
  const float shelfX[] = {529, 694, 872};
  for (int n = 1; n <= 9; ++n) {
    const std::string name = "sinker_" + std::to_string(n);
    cObject* sinker = SolvedPuzzlesTest::Find(name);
    cObject* slot = SolvedPuzzlesTest::Find(name + "_sh");
    if (!sinker || !slot || !sinker->GetGraphics(0) || !slot->GetGraphics(0)) {
      fault += name + " and its rack place in the room\n";
      continue;
    }
    const int h = sinker->GetGraphics(0)->GetHeight();
    auto it = onShelf.find(name);
    if (it != onShelf.end()) {
      const int k = it->second.first;
      fault += Expect(At(sinker, shelfX[k - 1], it->second.second - float(h / 2)),
                      name + " on shelf " + std::to_string(k));
      fault += Expect(At(SolvedPuzzlesTest::Find("shelf_" + std::to_string(k)), shelfX[k - 1],
                         it->second.second),
                      "shelf " + std::to_string(k) + " down under " + name);
      cObject* glow = SolvedPuzzlesTest::Find("shelf_" + std::to_string(k) + "_particle");
      fault += Expect(glow && glow->IsVisible(), "shelf " + std::to_string(k) + " aglow");
    } else {
      const float x = slot->GetPosition().x + float(slot->GetGraphics(0)->GetWidth() / 2);
      const float y = slot->GetPosition().y - float(h) / 3;
      fault += Expect(At(sinker, x, y), name + " in its rack place");
    }
  }
  return fault;
}

// The springs: each weight on its own spring, pressed down 30 onto it with its chain, and no
// further: a pull of the solved room's lever moves nothing.
std::string SpringsSolution() {
  std::string fault;
  const struct {
    const char* weight;
    const char* chain;
    float x;
  } springs[] = {{"weight_a", "chain_0", 262}, {"weight_b", "chain_1", 457},
                 {"weight_c", "chain_2", 652}};
  for (const auto& s : springs) {
    fault += Expect(At(SolvedPuzzlesTest::Find(s.weight), s.x, 410),
                    std::string(s.weight) + " pressed down on its spring");
    fault += Expect(At(SolvedPuzzlesTest::Find(s.chain), s.x + 45, 170),
                    std::string(s.chain) + " down with its weight");
  }
  return fault;
}

// The beam: every ball at its rest, the three lamps lit.
std::string BeamSolution() {
  std::string fault;
  const float restX[] = {260, 510, 760};
  for (int n = 1; n <= 3; ++n) {
    const std::string k = std::to_string(n);
    fault += Expect(At(SolvedPuzzlesTest::Find("ball_" + k), restX[n - 1], 600), "ball " + k + " at its rest");
    cObject* lamp = SolvedPuzzlesTest::Find("beam_lamp_" + k);
    fault += Expect(lamp && lamp->IsVisible(), "lamp " + k + " lit");
  }
  return fault;
}

// Three of a kind: the key brought down and gone, no hint showing, the board closed to clicks.
std::string SwapSolution() {
  std::string fault;
  std::function<void(cObject*)> keys = [&](cObject* o) {
    if (!o) return;
    if (o->GetName() == "item_key" && o->IsVisible() && o->GetOpacity() > 0.01f)
      fault += "the key still on the board\n";
    for (size_t i = 0; i < o->GetChildCount(); ++i) keys(o->GetChild(i));
  };
  keys(SolvedPuzzlesTest::Find("game_field"));
  cObject* hint = SolvedPuzzlesTest::Find("game_hint");
  fault += Expect(hint && !hint->IsVisible(), "no hint marker");
  cObject* note = SolvedPuzzlesTest::Find("swap_hint_note");
  fault += Expect(note && !note->IsVisible(), "no hint note");
  cObject* blocker = SolvedPuzzlesTest::Find("game_field_blocker");
  fault += Expect(blocker && blocker->IsEnabled(), "the board closed to clicks");
  return fault;
}

// The ship: in the harbour, the top right cell (500, 0) of the sea laid from (230, 170),
// heading north as its last leg left it.
std::string ShipSolution() {
  cObject* ship = SolvedPuzzlesTest::Find("ship");
  cObject* hull = SolvedPuzzlesTest::Find("ship_h");
  return Expect(At(ship, 730, 170), "the ship in the harbour") +
         Expect(hull && Near(std::fmod(hull->GetRotation() + 360.0f, 360.0f), 270), "heading north");
}

// The heraldry: every emblem shown on its own place of the shield, the star gone from the
// lectern, the loupe off the shield where a first visit finds it (every rune shows whole).
std::string HeraldrySolution() {
  std::string fault;
  const struct {
    const char* emblem;
    float x, y;
  } home[] = {{"emblem_lion", 352, 180}, {"emblem_eagle", 532, 180}, {"emblem_tower", 352, 360},
              {"emblem_star", 532, 360}};
  for (const auto& h : home) {
    cObject* emblem = SolvedPuzzlesTest::Find(h.emblem);
    fault += Expect(At(emblem, h.x, h.y) && emblem->IsVisible(),
                    std::string(h.emblem) + " shown on its place");
  }
  // Each rune whole: as many of its layer's pixels shown as its picture has, the star's too
  // (its picture is loaded only once it is brought, after the board was set up).
  auto* game = dynamic_cast<cMinigameCoatOfArms*>(SolvedPuzzlesTest::Game());
  for (const auto& h : home) {
    cObject* emblem = SolvedPuzzlesTest::Find(h.emblem);
    cGraphics* rune = emblem && emblem->GetGraphicsCount() > 1 ? emblem->GetGraphics(1) : nullptr;
    const std::vector<uint8_t>* mask = game ? FindCoupleMask(emblem) : nullptr;
    if (!rune || !rune->IsVisible() || !rune->GetTexture() || !mask) {
      fault += std::string(h.emblem) + "'s rune shown, with its picture's mask\n";
      continue;
    }
    const size_t inPicture = size_t(std::count_if(mask->begin(), mask->end(),
                                                  [](uint8_t a) { return a != 0; }));
    size_t shown = 0;
    int pitch = 0;
    const RO50::TRect source = rune->GetSourceRect();
    if (const uint32_t* pixels = rune->GetTexture()->Lock(RO50::TTexture::kLockRead, pitch)) {
      for (int y = source.top; y < source.bottom; ++y)
        for (int x = source.left; x < source.right; ++x)
          if ((pixels[size_t(y) * size_t(pitch) + size_t(x)] >> 24) != 0) ++shown;
      rune->GetTexture()->Unlock();
    }
    fault += Expect(inPicture > 0 && shown == inPicture,
                    std::string(h.emblem) + "'s rune whole: " + std::to_string(shown) + " of " +
                        std::to_string(inPicture) + " pixels shown");
  }
  cObject* pickup = SolvedPuzzlesTest::Find("star_pickup");
  fault += Expect(pickup && !pickup->IsVisible(), "the star gone from the lectern");
  fault += Expect(At(SolvedPuzzlesTest::Find("loupe"), -200, -200), "the loupe off the shield");
  return fault;
}

// The bookshelf: book i on shelf i (95 apart from 267), each shown tinted right: its right
// mark on, its wrong mark and its pick highlight off.
std::string BooksSolution() {
  std::string fault;
  for (int i = 0; i <= 5; ++i) {
    const std::string book = "book_" + std::to_string(i);
    cObject* o = SolvedPuzzlesTest::Find(book);
    fault += Expect(At(o, 267 + 95.0f * float(i), 500) && o->IsVisible(), book + " on its shelf");
    fault += Expect(Shows(o, "right_add") && !Shows(o, "wrong_add") && !Shows(o, "add"),
                    book + " marked right, not picked");
    cGraphics* look = o ? o->GetGraphics(0) : nullptr;
    fault += Expect(look && Near(look->GetSprite().color.r, 0.6f), book + " tinted right");
  }
  return fault;
}

// The dusty window: the grime wiped off whole, the progress bar full in its own look, the
// clean sign up, the sponge and the instruction gone.
std::string WindowSolution() {
  std::string fault;
  auto* bar = dynamic_cast<GUI::cCooldown*>(SolvedPuzzlesTest::Find("erase_progress"));
  fault += Expect(bar && bar->GetValue() >= 1 && bar->GetState() == GUI::cCooldown::kNormal,
                  "the progress bar full, neither hovered nor pressed");
  for (const char* gone : {"grime", "sponge", "instruction"}) {
    cObject* o = SolvedPuzzlesTest::Find(gone);
    fault += Expect(o && !o->IsVisible(), std::string(gone) + " gone");
  }
  cObject* sign = SolvedPuzzlesTest::Find("clean_sign");
  fault += Expect(sign && sign->IsVisible(), "the clean sign up");
  return fault;
}

std::vector<std::string> Names(const char* prefix, int from, int to, const char* suffix = "") {
  std::vector<std::string> names;
  for (int i = from; i <= to; ++i) names.push_back(prefix + std::to_string(i) + suffix);
  return names;
}
std::vector<std::string> Join(std::vector<std::vector<std::string>> lists) {
  std::vector<std::string> all;
  for (auto& l : lists) all.insert(all.end(), l.begin(), l.end());
  return all;
}

struct stPuzzleRow {
  const char* room;
  // The pieces whose look is the puzzle's state; empty: every object under the puzzle's root.
  std::vector<std::string> pieces;
  // The puzzle's own moves; null: its own completion, as its scripts call it.
  tSolve byHand;
  // The solution as drawn; null: the picture is held to itself only.
  tSolutionCheck solution;
  // The ways out of the room a click on every piece leaves alone.
  std::vector<std::string> exits;
  // Objects of a room held whole that are no piece of the puzzle (a lamp that follows the
  // pointer).
  std::vector<std::string> ignored = {};
  // The way into the puzzle; null: the room entered straight.
  std::function<void()> enter = nullptr;
  // The skip; null: the GUI's skip button, charged and clicked.
  tSolve skip = nullptr;
};

// The collapse board's tile that a click on would collapse the largest group (of stars only,
// with starsOnly); null when there is none.
cObject* CollapseTarget(bool starsOnly) {
  auto* game = dynamic_cast<cMinigameMatch3Collapse*>(SolvedPuzzlesTest::Game());
  if (!game || !game->board.settings) return nullptr;
  Match3Collapse::cMatch3CollapseState& board = game->board;
  size_t largest = size_t(std::max(0, board.settings->collapseAdjacentTilesGreatThan));
  cObject* found = nullptr;
  for (Match3Collapse::cMatch3TileInstance& cell : board.cells) {
    auto* tile = dynamic_cast<cMatch3CollapseTile*>(cell.tile.get());
    if (!cell.occupied || !tile || !tile->object || !tile->kind) continue;
    if (starsOnly && tile->kind->tileSettings->object != "m3_star") continue;
    std::vector<Match3Collapse::cMatch3TileInstance*> group;
    Match3Collapse::FloodFill(&cell, ++board.stampCounter,
                              Match3Collapse::cMatch3TileComparerByProto(), &group);
    if (group.size() > largest) {
      largest = group.size();
      found = tile->object;
    }
  }
  return found;
}

// The collapse board played by clicks to its goal: a star group whenever there is one, else
// the largest group, each collapse awaited.
void SolveCollapse() {
  using T = SolvedPuzzlesTest;
  for (int click = 0; click < 60 && T::Game() && !T::Game()->complete; ++click) {
    T::Rest();
    if (!T::Game() || T::Game()->complete) return;
    cObject* tile = CollapseTarget(true);
    if (!tile) tile = CollapseTarget(false);
    ASSERT_NE(tile, nullptr) << "a group to collapse, click " << click;
    T::Click(T::Centre(*tile));
  }
}

// The collapse board shows no skip button (nothing there starts its charge): the GUI's skip
// button's click as the button sends it.
void SkipCollapse() {
  cObject* skip = SolvedPuzzlesTest::controller->GetMainGuiRoot()->FindChild("minigame_skip", true);
  ASSERT_NE(skip, nullptr);
  skip->OnEvent(OnMouseClick, false);
}

// The clock room's collapse board, through the room's Tiles plaque.
void EnterClockBoard() {
  SolvedPuzzlesTest::Enter("clock_room");
  SolvedPuzzlesTest::ClickObject("clock_tiles");
  SolvedPuzzlesTest::Settle();
}

// A won collapse board: its stars counted full, no tile in view.
std::string CollapseSolution() {
  auto* game = dynamic_cast<cMinigameMatch3Collapse*>(SolvedPuzzlesTest::Game());
  if (!game) return "the collapse board's game current\n";
  char full[32];
  std::snprintf(full, sizeof full, "%02d/%02d", game->board.goal, game->board.goal);
  cObject* stars = SolvedPuzzlesTest::Find("m3_stars");
  // The counter's text as drawn (the board writes it without restarting the text's appear).
  const cGraphics* text = stars ? stars->GetGraphics(0) : nullptr;
  const std::string shown = !text                  ? ""
                            : text->GetMarkupText() ? text->GetMarkupText()->GetText().std()
                            : text->GetTextGraphic() ? text->GetTextGraphic()->GetText()
                                                     : "";
  std::string fault = Expect(shown == full && game->board.goal > 0,
                             std::string("the stars counted ") + full + ", shown '" + shown + "'");
  cObject* tiles = SolvedPuzzlesTest::Find("m3_tiles");
  for (size_t i = 0; tiles && i < tiles->GetChildCount(); ++i)
    fault += Expect(!tiles->GetChild(i)->IsVisible(), tiles->GetChild(i)->GetName() + " gone");
  return fault;
}

const std::vector<stPuzzleRow>& Rows() {
  static const std::vector<stPuzzleRow> rows = {
      {"minigame_mills",
       Join({{"u0", "u1", "u2", "l0", "l1", "l2", "mills_gate"}, Names("ub", 0, 3), Names("lb", 0, 3)}),
       PuzzleMoves::SolveMills, MillsSolution, {"mills_back", "mills_gate"}},
      {"dumbbells_room",
       Join({Names("sinker_", 1, 9), Names("shelf_", 1, 3), Names("shelf_", 1, 3, "_particle"),
             {"device_1", "device_4_", "device_5", "device_2"}}),
       PuzzleMoves::SolveWeights, WeightsSolution, {"dumbbells_back"}},
      {"beam_room", Join({Names("ball_", 1, 3), Names("beam_lamp_", 1, 3)}), PuzzleMoves::SolveBeam,
       BeamSolution, {"beam_back"}},
      {"minigame_match3swap", {"game_hint", "swap_hint_note", "game_field_blocker"}, nullptr,
       SwapSolution, {"swap_exit"}},
      // The other rooms: every object of the room is held to the picture solved, the puzzle
      // completing itself as its script calls it.
      {"minigame_crossed_chains", {}, nullptr, nullptr,
       {"chains_back", "chains_gate", "chains_panel_back"}},
      {"pipes_room", {}, nullptr, nullptr, {"pipes_back"}},
      {"mural_wall", {}, nullptr, nullptr, {}},
      {"dark_cellar", {}, nullptr, nullptr, {}, {"snivel"}},
      {"shift_chips_room", {}, nullptr, nullptr, {"chips_back"}},
      {"stone_flap_room", {}, nullptr, nullptr, {"flap_back"}},
      {"minigame_ropes", {}, nullptr, nullptr, {"ropes_back"}},
      {"dusty_window", {}, nullptr, WindowSolution, {}},
      {"heraldry_room", {}, PuzzleMoves::SolveHeraldry, HeraldrySolution, {"heraldry_back"}},
      {"spring_room", {}, PuzzleMoves::SolveSprings, SpringsSolution, {"spring_back"}},
      {"bookshelf_room", {}, nullptr, BooksSolution, {"books_back"}},
      {"dots_yard", {}, nullptr, nullptr, {"dots_back"}},
      {"clock_works", {}, nullptr, nullptr, {"clock_back"}},
      {"stones_room", {}, nullptr, nullptr, {"stones_back"}},
      {"towertop_room", {}, nullptr, nullptr, {"towertop_back"}},
      {"ship_room", {}, nullptr, ShipSolution, {"ship_back"}},
      // The collapse board of the attic, and the same board location as the clock room's own
      // board: each holds its own win.
      {"m3_collapse_board", {}, SolveCollapse, CollapseSolution, {"m3_back"}, {}, nullptr,
       SkipCollapse},
      {"m3_collapse_board", {}, SolveCollapse, CollapseSolution, {"m3_back"}, {},
       EnterClockBoard, SkipCollapse},
  };
  return rows;
}

void EnterRow(const stPuzzleRow& row) {
  if (row.enter)
    row.enter();
  else
    SolvedPuzzlesTest::Enter(row.room);
}

std::string SolutionFault(const stPuzzleRow& row) { return row.solution ? row.solution() : ""; }

// The room's word that its puzzle is solved (the GUI's "Solved!" or the room's own sign), in
// view whenever the player stands in the solved room.
std::string SignFault(const cMinigameState& game) {
  const cObject* sign = game.FindSolvedSign();
  return Expect(sign && sign->IsVisible(), "the sign that says solved in view");
}

// The pointer over every piece and away, then a click on every piece: the solved picture
// holds through both.
void HoverAndClickEveryPiece(const stPuzzleRow& row, const tPicture& solved, const char* when) {
  using T = SolvedPuzzlesTest;
  for (cObject* piece : T::Touchable(row.exits)) {
    T::MoveTo(T::Centre(*piece));
    T::Frames(20);
    T::MoveTo(kAside);
    T::Frames(20);
  }
  EXPECT_EQ(Differences(solved, T::Picture(row.pieces, row.ignored)), "")
      << "the pointer over every piece, " << when;
  for (cObject* piece : T::Touchable(row.exits)) {
    T::Click(T::Centre(*piece));
    T::Frames(40);
    if (T::Room() != row.room) {
      ADD_FAILURE() << "a click on " << piece->GetName() << " left for " << T::Room() << ", "
                    << when;
      EnterRow(row);
    }
  }
  T::Rest();
  EXPECT_EQ(Differences(solved, T::Picture(row.pieces, row.ignored)), "") << "a click on every piece, " << when;
  EXPECT_EQ(SolutionFault(row), "") << "the solution drawn after a click on every piece, " << when;
}

enum enWay { kByHand, kSkipped, kWays };
const char* const kWayNames[kWays] = {"solved by hand", "skipped"};

// One row played one way: a new game, the room entered, its puzzle solved, and its picture
// held to the solved one through all that follows.
void PlayRow(const stPuzzleRow& row, int way) {
  using T = SolvedPuzzlesTest;
  T::NewGame();
  EnterRow(row);
  ASSERT_EQ(T::Room(), row.room);
  cMinigameState* game = T::Game();
  ASSERT_NE(game, nullptr);
  ASSERT_FALSE(game->complete) << "a new game's puzzle";
  if (way == kByHand && row.byHand) {
    row.byHand();
  } else if (way == kByHand) {
    game->Complete(nullptr);
  } else if (row.skip) {
    row.skip();
  } else {
    cObject* skip = T::controller->GetMainGuiRoot()->FindChild("minigame_skip", true);
    ASSERT_NE(skip, nullptr);
    game->skipCharge = game->skipTime;
    T::Frames(2);
    T::Click(T::Centre(*skip));
  }
  for (int i = 0; i < 600 && !game->complete; ++i) T::Frames(1);
  ASSERT_TRUE(game->complete) << "solved";
  // The hold: the solved picture in view until the way out.
  T::Frames(50);
  tPicture solved = T::Picture(row.pieces, row.ignored);
  EXPECT_EQ(SolutionFault(row), "") << "the solution drawn";
  EXPECT_EQ(SignFault(*game), "") << "as it is solved";
  for (int i = 0; i < 600 && game->solvedHoldLeft > 0.05f && T::Room() == row.room; ++i)
    T::Frames(1);
  if (T::Room() == row.room) {
    EXPECT_EQ(Differences(solved, T::Picture(row.pieces, row.ignored)), "") << "through the hold";
  }
  T::Rest();
  if (T::Room() == row.room) {
    EXPECT_EQ(SignFault(*game), "") << "the room staying after the hold";
  }
  // A room held whole may finish its solved picture on its way out (a panel closes, a gate
  // opens): that picture is the one held from then on.
  if (row.pieces.empty() && T::Room() == row.room) solved = T::Picture(row.pieces, row.ignored);

  // Leave and enter again; the pointer over every piece; a click on every piece.
  T::Leave();
  EnterRow(row);
  ASSERT_EQ(T::Room(), row.room);
  EXPECT_EQ(Differences(solved, T::Picture(row.pieces, row.ignored)), "") << "entered again";
  EXPECT_EQ(SolutionFault(row), "") << "the solution drawn, entered again";
  EXPECT_EQ(SignFault(*game), "") << "entered again";
  HoverAndClickEveryPiece(row, solved, "entered again");

  // A restart of the game.
  T::Restart(row.room);
  if (row.enter) row.enter();
  ASSERT_EQ(T::Room(), row.room);
  ASSERT_TRUE(T::Game() && T::Game()->complete) << "solved in the saved game";
  EXPECT_EQ(Differences(solved, T::Picture(row.pieces, row.ignored)), "") << "after a restart";
  EXPECT_EQ(SolutionFault(row), "") << "the solution drawn after a restart";
  EXPECT_EQ(SignFault(*T::Game()), "") << "after a restart";
  HoverAndClickEveryPiece(row, solved, "after a restart");
}

TEST_F(SolvedPuzzlesTest, ASolvedPuzzleIsOnePictureHoweverSolvedAndWhateverFollows) {
  const char* only = std::getenv("KS_SOLVED_ROOM");
  int played = 0;
  for (const stPuzzleRow& row : Rows()) {
    // KS_SOLVED_ROOM=<room> plays that row alone, for a look at one room.
    if (only && row.room != std::string(only)) continue;
    ++played;
    for (int way = 0; way < kWays; ++way) {
      SCOPED_TRACE(std::string(row.room) + (row.enter ? " (its own way in)" : "") + ", " +
                   kWayNames[way]);
      PlayRow(row, way);
    }
  }
  EXPECT_GT(played, 0) << "KS_SOLVED_ROOM names no room of the table: " << (only ? only : "");
}

}  // namespace
