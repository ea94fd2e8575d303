// The demo's puzzle rooms played by a player's input on the null back-end: the Reset starts
// every puzzle again as a first visit meets it (its picture and its counters), every puzzle
// room of the demo has its Reset row or shows no Reset, a room with nothing to reset shows none,
// a right click only sends a held tool back, the loupe alone reveals a rune, the coat of arms'
// held things go back the controller's one way, the pairs room tells that it is done, and a
// puzzle room's buttons go as its way back begins.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/game_state_id.h"
#include "app/profiles.h"
#include "app/property_bag.h"
#include "app/state_registry.h"
#include "app/input_manager.h"
#include "demo_player.h"
#include "game/game_controller.h"
#include "game/location_info.h"
#include "game/tutorial.h"
#include "minigames/base/custom_mg_state.h"
#include "minigames/base/minigame_state.h"
#include "minigames/brush/brush_mask_state.h"
#include "minigames/coat_of_arms/minigame_books.h"
#include "minigames/coat_of_arms/minigame_coat_of_arms.h"
#include "platform/framework/text_graphic.h"
#include "platform/framework/texture.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "script/script_action.h"
#include "widgets/cooldown.h"

namespace {

// A pointer position over none of the rooms' puzzles, where the snapshots are taken.
constexpr stPoint kAside{980, 40};

class RoomsTest : public DemoPlayerTest {
 public:
  static void SetUpTestSuite() { BeginSuite("ks_rooms"); }
  static void TearDownTestSuite() { EndSuite(); }
  void SetUp() override { gTutorial.Reset(); }

  std::string Held() const {
    cObject* o = controller->sceneHost.GetCursorObject();
    return o ? o->GetName() : "";
  }
  cObject* Gui(const std::string& name) const {
    return controller->GetMainGuiRoot()->FindChild(name, true);
  }
  stPoint GuiCentre(const std::string& name) const {
    cObject* o = Gui(name);
    const RO50::TRect b = o ? o->GetBounds(true) : RO50::TRect();
    return {(b.left + b.right) / 2, (b.top + b.bottom) / 2};
  }
  // A click on the centre of the room's named object.
  void ClickOn(const std::string& name) {
    cObject* o = Find(name);
    ASSERT_NE(o, nullptr) << name << " in " << Room();
    Click(Centre(*o));
  }
  // The Reset the room shows: the GUI's common one, else a reset button the room draws of its
  // own (an object whose name holds "reset"); null when it shows none.
  cObject* ShownReset() const {
    if (cObject* reset = Gui("minigame_reset"); reset && reset->IsVisible()) return reset;
    cObject* own = nullptr;
    std::function<void(cObject*)> walk = [&](cObject* o) {
      if (!o || !o->IsVisible() || own) return;
      if (o->GetName().find("reset") != std::string::npos) own = o;
      for (size_t i = 0; i < o->GetChildCount(); ++i) walk(o->GetChild(i));
    };
    walk(controller->GetCurrentLocationRoot());
    return own;
  }
  bool ResetShown() const { return ShownReset() != nullptr; }
  // The way a player begins a new game: the in-game menu's Main menu, a new game there (a new
  // player's), and Play. The controller begins none while a room plays.
  void NewGameFromMenu() {
    if (Room() != "main_menu") {
      if (Room() != "gallery") Enter("gallery");
      Key(RO50::TEvent::kEscape);
      ASSERT_TRUE(controller->IsIngameMenuShown()) << "in " << Room();
      Click(kMenuMainMenu);
      Settle();
      ASSERT_EQ(Room(), "main_menu");
    }
    controller->NewGame(false);
    Click(kMainMenuPlay);
    Settle();
    ASSERT_NE(Room(), "main_menu") << "the new game begun";
  }
};

// What a player sees of a room, with the pointer aside: every object's place, turn and
// opacity, its pictures shown, their texts and where a still picture's scroll stands, what the
// pointer and the inventory hold, and a brush's work and bar. The ignored objects (and their
// children) are left out.
void Describe(const cObject& o, const std::vector<std::string>& ignored, std::ostringstream& out) {
  // The loupe follows the pointer.
  if (o.GetName() == "loupe") return;
  if (std::find(ignored.begin(), ignored.end(), o.GetName()) != ignored.end()) return;
  const RO50::TVec2 p = o.GetPosition();
  // A turn of a whole circle is no turn: a wheel turned round once stands as it started.
  const long turn = std::lround(std::fmod(std::fmod(o.GetRotation(), 360.0f) + 360.0f, 360.0f) *
                                10) % 3600;
  out << o.GetName() << " " << std::lround(p.x) << "," << std::lround(p.y) << " turned "
      << turn / 10 << "." << turn % 10 << " opacity " << std::lround(o.GetOpacity() * 100)
      << (o.IsVisible() ? " shown" : " hidden");
  for (size_t i = 0; i < o.GetGraphicsCount(); ++i) {
    const cGraphics* g = o.GetGraphics(i);
    if (!g) continue;
    out << " " << g->GetName() << (g->IsVisible() ? "+" : "-");
    if (!g->GetText().empty()) out << " '" << g->GetText() << "'";
    // A picture that scrolls on its own is left to its scroll; a still one (a chain moved by
    // its buttons) shows where its scroll stopped.
    const RO50::TVec2 uv = g->GetUVOffset(), way = g->GetUVDirection();
    if (way.x == 0 && way.y == 0 && (uv.x != 0 || uv.y != 0))
      out << " @" << std::lround(uv.x * 100) << "," << std::lround(uv.y * 100);
  }
  out << "\n";
  for (cObject* child : o.GetChildren())
    if (child) Describe(*child, ignored, out);
}

// The lines `first` has and `now` lacks ("- ") and those `now` has and `first` lacks ("+ "),
// each as often as it is missing; "" when the two hold the same lines.
std::string Changes(const std::string& first, const std::string& now) {
  auto lines = [](const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    std::sort(out.begin(), out.end());
    return out;
  };
  const std::vector<std::string> a = lines(first), b = lines(now);
  std::vector<std::string> gone, come;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(gone));
  std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(come));
  std::ostringstream d;
  for (const std::string& line : gone) d << "- " << line << "\n";
  for (const std::string& line : come) d << "+ " << line << "\n";
  return d.str();
}

// The room's picture and the given game counters, with the pointer aside once the room's own
// moves have run out and input is back.
std::string Snapshot(RoomsTest& t, const std::vector<std::string>& counters = {},
                     const std::vector<std::string>& ignored = {}) {
  t.MoveTo(kAside);
  for (int i = 0; i < 600 && !t.controller->IsInputAllowed(); ++i) t.Frames(1);
  t.Frames(90);
  std::ostringstream out;
  for (const std::string& counter : counters)
    out << counter << " = " << t.controller->GetIntVar(counter) << "\n";
  out << "held: " << t.Held() << "\n";
  out << "star in the inventory: "
      << (t.controller->inventory.FindItemGraphics("emblem_star") ? "yes" : "no") << "\n";
  if (auto* brush = dynamic_cast<cBrushMaskState*>(gApplication->currentState)) {
    const uint8_t fresh = brush->mode == cBrushMaskState::kErasing ? 255 : 0;
    const size_t untouched = size_t(std::count(brush->mask.begin(), brush->mask.end(), fresh));
    out << "brush: " << brush->mask.size() - untouched << " worked, " << brush->doneCount
        << " done\n";
    if (auto* bar = dynamic_cast<GUI::cCooldown*>(brush->progress))
      out << "bar: " << bar->GetValue() << "\n";
  }
  // One line per object, in name order: the order they are drawn in is not compared.
  std::ostringstream objects;
  Describe(*t.controller->GetCurrentLocationRoot(), ignored, objects);
  std::istringstream lines(objects.str());
  std::vector<std::string> sorted;
  for (std::string line; std::getline(lines, line);) sorted.push_back(line);
  std::sort(sorted.begin(), sorted.end());
  for (const std::string& line : sorted) out << line << "\n";
  return out.str();
}

// A stroke of the held brush across its picture, row y.
void Stroke(RoomsTest& t, int y) {
  for (int i = 0; i < 14; ++i) t.MoveTo({380 + i * 20, y});
}

// A room with the Reset and a player's moves in it; the moves leave something changed (and,
// where the room has one, something held).
struct stResetCase {
  const char* room;
  std::function<void(RoomsTest&)> moves;
  // Game variables the room's scripts count in, which a first visit starts at 0.
  std::vector<std::string> counters = {};
  // The reset button the room draws of its own in place of the GUI's common one.
  const char* ownReset = "minigame_reset";
  // Objects the room never shows (the pieces a drawing is made from).
  std::vector<std::string> ignored = {};
  // The object of the room whose click opens the puzzle (a close-up); null: the puzzle runs
  // as the room is entered.
  const char* opener = nullptr;
};

// The left button held down at p for the given frames, then let go.
void Hold(RoomsTest& t, stPoint p, int frames) {
  t.MoveTo(p);
  t.Input().rawButtons[cInputManager::kLeft] = 1;
  t.Frames(frames);
  t.Input().rawButtons[cInputManager::kLeft] = 0;
  t.Frames(2);
}

const stResetCase kResetRooms[] = {
    {"heraldry_room",
     [](RoomsTest& t) {
       t.Click(t.Centre(*t.Find("star_pickup")));  // the star into the inventory
       t.Click(t.Centre(*t.Find("place_tl")));     // the eagle taken
       t.Click(t.Centre(*t.Find("place_tr")));     // laid, the lion taken up
       EXPECT_EQ(t.Held(), "emblem_lion");
     }},
    {"dusty_window",
     [](RoomsTest& t) {
       t.Click({190, 445});
       Stroke(t, 240);
       EXPECT_EQ(t.Held(), "sponge");
     }},
    {"mural_wall",
     [](RoomsTest& t) {
       t.Click({200, 460});
       Stroke(t, 240);
       EXPECT_EQ(t.Held(), "paintbrush");
     }},
    {"bookshelf_room",
     [](RoomsTest& t) {
       t.Click(t.Centre(*t.Find("shelf_3")));
       t.Click(t.Centre(*t.Find("shelf_4")));  // books 3 and 4 home
       t.Click(t.Centre(*t.Find("shelf_0")));  // book 1 picked
     }},
    {"shift_chips_room",
     [](RoomsTest& t) {
       t.Click(t.Centre(*t.Find("sock_n")));
       t.Click(t.Centre(*t.Find("sock_ne")));  // the green chip slides
       t.Frames(60);
       t.Click(t.Centre(*t.Find("sock_c")));   // the blue chip selected
     }},
    {"stones_room",
     [](RoomsTest& t) {
       t.Click(t.Centre(*t.Find("stone_red")));
       t.Click(t.Centre(*t.Find("socket_3")));
       t.Frames(90);
     }},
    {"spring_room",
     [](RoomsTest& t) {
       t.Click(t.Centre(*t.Find("spring_0")));
       t.Click(t.Centre(*t.Find("spring_1")));  // weight b laid, a lifted
       EXPECT_EQ(t.Held(), "weight_a");
     }},
    {"stone_flap_room",
     [](RoomsTest& t) {
       t.Click(t.Centre(*t.Find("stone_a")));
       t.Frames(60);
     }},
    // The hall's lockbox opened; its first button pressed: its lamp lights, the step is 1.
    {.room = "hall",
     .moves =
         [](RoomsTest& t) {
           t.ClickOn("lockbox_btn_1");
           t.Frames(30);
         },
     .counters = {"lockbox_step"},
     // The candle's flame and the porthole's ship move on their own; the first button's
     // hover look follows the way the pointer took to the Reset.
     .ignored = {"flame", "porthole_ship", "lockbox_btn_1"},
     .opener = "lockbox"},
    // Ball 1 onto the plate and Go: ball 2 rolls on, lamp 1 lights, the count is 1; then
    // ball 1 onto the plate again.
    {"beam_room",
     [](RoomsTest& t) {
       t.ClickOn("ball_1");
       t.Frames(30);
       t.ClickOn("clicker_to_go");
       t.Frames(60);
       t.ClickOn("ball_1");
       t.Frames(30);
     },
     {"00_beam_moves_done"}},
    // A tile taken up and laid on another place (the one lying there comes up), then laid on
    // a third: the Reset puts each tile back where the board was dealt.
    {"pipes_room",
     [](RoomsTest& t) {
       for (const char* place : {"place_1", "place_2", "place_3"}) {
         t.ClickOn(place);
         t.Frames(30);
       }
     }},
    // Two cases turned, one up and one down.
    {"clock_works",
     [](RoomsTest& t) {
       t.ClickOn("case_1_up");
       t.Frames(60);
       t.ClickOn("case_2_down");
       t.Frames(60);
     }},
    // Two cells blocked, the prisoner hopping after each.
    {"dots_yard",
     [](RoomsTest& t) {
       t.ClickOn("65");
       t.Frames(60);
       t.ClickOn("55");
       t.Frames(60);
     }},
    // Sinker 5 laid on the first shelf (it goes down under it), sinker 8 taken up.
    {.room = "dumbbells_room",
     .moves =
         [](RoomsTest& t) {
           t.ClickOn("sinker_5");
           t.Frames(10);
           t.ClickOn("shelf_1");
           t.Frames(60);
           t.ClickOn("sinker_8");
           t.Frames(10);
           EXPECT_EQ(t.Held(), "sinker_8");
         }},
    // The first button of the order pressed: its lamp lights, the step is 1.
    {"lockbox_replay",
     [](RoomsTest& t) {
       t.ClickOn("lockbox_btn_1");
       t.Frames(30);
     },
     {"lockbox_replay_step"}},
    // The white rope drawn from its start to the bead below it.
    {.room = "minigame_ropes",
     .moves =
         [](RoomsTest& t) {
           t.ClickOn("s_w");
           t.Frames(10);
           t.ClickOn("c_135");
           t.Frames(30);
         },
     .ignored = {"rope_part_scale", "rope_round_l", "rope_round_r"}},
    // The apex swapped with the triangle below it.
    {"towertop_room",
     [](RoomsTest& t) {
       t.ClickOn("piece_1");
       t.Frames(10);
       t.ClickOn("piece_3");
       t.Frames(60);
     }},
    // The rooms that draw a reset button of their own. Chain buttons I and II held: the
    // chains slide.
    {.room = "minigame_crossed_chains",
     .moves =
         [](RoomsTest& t) {
           for (const char* button : {"button_1", "button_2"}) {
             cObject* b = t.Find(button);
             ASSERT_NE(b, nullptr) << button;
             Hold(t, t.Centre(*b), 30);
           }
         },
     .ownReset = "chains_reset"},
    // The upper first wheel and the lower second turned.
    {.room = "minigame_mills",
     .moves =
         [](RoomsTest& t) {
           t.ClickOn("u0");
           t.Frames(90);
           t.ClickOn("l1");
           t.Frames(90);
         },
     .ownReset = "mills_reset"},
    // A way north and east set and sailed.
    {.room = "ship_room",
     .moves =
         [](RoomsTest& t) {
           for (const char* way : {"N", "E", "travel_button"}) {
             t.ClickOn(way);
             t.Frames(10);
           }
         },
     .ownReset = "ship_reset"},
};

// The rooms' Reset first: each room is met here as a first visit meets it.
TEST_F(RoomsTest, TheResetStartsEveryPuzzleAgainAsAFirstVisitMeetsIt) {
  for (const stResetCase& r : kResetRooms) {
    SCOPED_TRACE(r.room);
    EnterFromGallery(r.room);
    ASSERT_EQ(Room(), r.room);
    if (r.opener) {
      ClickOn(r.opener);
      Settle();
    }
    cObject* reset = ShownReset();
    ASSERT_NE(reset, nullptr) << "the room has something to reset";
    EXPECT_EQ(reset->GetName(), r.ownReset);
    const std::string first = Snapshot(*this, r.counters, r.ignored);
    r.moves(*this);
    ASSERT_NE(Changes(first, Snapshot(*this, r.counters, r.ignored)), "")
        << "the moves changed the room";
    reset = ShownReset();
    ASSERT_NE(reset, nullptr) << "the Reset still shown";
    Click(Centre(*reset));
    EXPECT_EQ(Changes(first, Snapshot(*this, r.counters, r.ignored)), "");
  }
}

// Rooms that show no Reset: puzzles with nothing to start again and a hidden-object scene.
const char* const kNoResetRooms[] = {"dark_cellar", "hog_pairs_gallery", "minigame_match3swap",
                                     "m3_collapse_board"};

TEST_F(RoomsTest, ARoomWithNothingToResetShowsNoReset) {
  for (const char* room : kNoResetRooms) {
    EnterFromGallery(room);
    ASSERT_EQ(Room(), room);
    EXPECT_FALSE(ResetShown()) << room;
  }
}

// A puzzle room's way back begins (its mat, a slide to the gallery): the mini-game's buttons go
// at once, while the room slides away, not once the gallery has slid in under them.
TEST_F(RoomsTest, APuzzleRoomsButtonsGoAsItsWayBackBegins) {
  for (const char* room : {"beam_room", "heraldry_room"}) {
    SCOPED_TRACE(room);
    EnterFromGallery(room);
    ASSERT_EQ(Room(), room);
    for (const char* button : {"help", "minigame_reset", "minigame_skip"})
      ASSERT_TRUE(Gui(button) && Gui(button)->IsVisible()) << button << " shown in the puzzle";
    Click({476, 734});
    ASSERT_TRUE(controller->IsSwitching()) << "the way back has begun";
    for (const char* button : {"help", "minigame_reset", "minigame_skip"})
      EXPECT_FALSE(Gui(button)->IsVisible()) << button << " shown as the room slides away";
    Settle();
    EXPECT_EQ(Room(), "gallery");
  }
}

// Pixels of the brush's mask it has worked (wiped or painted).
size_t Worked(const cBrushMaskState& b) {
  return size_t(std::count_if(b.mask.begin(), b.mask.end(), [&b](uint8_t v) {
    return b.mode == cBrushMaskState::kErasing ? v < 255 : v > 0;
  }));
}

// The right button goes down where the pointer has just jumped (one frame sees both), as a
// quick hand's right click over the picture does: the brush goes back and paints nothing.
TEST_F(RoomsTest, ARightClickOverTheMuralSendsTheBrushBackWithoutADab) {
  EnterFromGallery("mural_wall");
  auto* brush = dynamic_cast<cBrushMaskState*>(gApplication->currentState);
  ASSERT_NE(brush, nullptr);
  Click({200, 460});
  ASSERT_EQ(Held(), "paintbrush");
  const size_t before = Worked(*brush);
  Input().pointer = {600, 300};
  Input().rawButtons[cInputManager::kRight] = 1;
  Frames(2);
  Input().rawButtons[cInputManager::kRight] = 0;
  Frames(2);
  EXPECT_EQ(Held(), "");
  EXPECT_EQ(Worked(*brush), before) << "no dab where the right click went";
  Frames(60);
}

// The alpha of the held emblem's rune outside the loupe's lens: none shows there.
TEST_F(RoomsTest, AHeldEmblemsRuneShowsOnlyUnderTheLoupe) {
  EnterFromGallery("heraldry_room");
  auto* game = dynamic_cast<cMinigameCoatOfArms*>(gApplication->currentState);
  ASSERT_NE(game, nullptr);
  ASSERT_NE(game->loupe, nullptr);
  // The eagle laid on the lion's place: the lion comes up, on no place while it is held.
  Click(Centre(*Find("place_tl")));
  Click(Centre(*Find("place_tr")));
  ASSERT_EQ(Held(), "emblem_lion");
  // The pointer (and the loupe) moves on over the shield, where the loupe follows it; the
  // emblem glides after it.
  for (int i = 0; i < 10; ++i) MoveTo({600 + i * 8, 500});
  Frames(30);
  cObject* lion = Find("emblem_lion");
  cGraphics* rune = lion->GetGraphics(1);
  cGraphics* lens = game->loupe->GetGraphics(1);
  ASSERT_NE(rune, nullptr);
  ASSERT_NE(lens, nullptr);
  lens->InvalidateCachedMatrices();
  rune->InvalidateCachedMatrices();
  const RO50::TRect lensBounds = lens->GetBounds();
  const RO50::TRect runeBounds = rune->GetBounds();
  const RO50::TRect source = rune->GetSourceRect();
  int pitch = 0;
  const uint32_t* pixels = rune->GetTexture()->Lock(RO50::TTexture::kLockRead, pitch);
  ASSERT_NE(pixels, nullptr);
  int shownOutside = 0;
  for (int y = source.top; y < source.bottom; ++y)
    for (int x = source.left; x < source.right; ++x) {
      const int sx = runeBounds.left + (x - source.left), sy = runeBounds.top + (y - source.top);
      if (lensBounds.Contains(sx, sy)) continue;
      if ((pixels[size_t(y) * size_t(pitch) + size_t(x)] >> 24) != 0) ++shownOutside;
    }
  rune->GetTexture()->Unlock();
  EXPECT_EQ(shownOutside, 0) << "rune pixels shown outside the lens " << lensBounds.left << ","
                             << lensBounds.top << " (rune at " << runeBounds.left << ","
                             << runeBounds.top << ")";
  Click({600, 60}, cInputManager::kRight);
  Frames(60);
}

// Whatever the coat of arms or the books hold goes back by the controller's one way: a right
// click or a click on no place puts the emblem back on the place it came from and drops the
// book's pick, and leaving with the star chosen keeps it in the inventory, on no place.
TEST_F(RoomsTest, TheCoatOfArmsHeldThingsGoBackTheOneWay) {
  EnterFromGallery("heraldry_room");
  auto* coat = dynamic_cast<cMinigameCoatOfArms*>(gApplication->currentState);
  ASSERT_NE(coat, nullptr);
  Click(GuiCentre("minigame_reset"));
  // The eagle laid on the lion's place lifts the lion, which lies on no place while held: a
  // right click lays it on the free place, not over the eagle.
  Click(Centre(*Find("place_tl")));
  Click(Centre(*Find("place_tr")));
  ASSERT_EQ(Held(), "emblem_lion");
  Click({600, 60}, cInputManager::kRight);
  Frames(60);
  EXPECT_EQ(Held(), "");
  cObject* lion = Find("emblem_lion");
  EXPECT_EQ(coat->couples[0].current, lion) << "the lion lies on the free place";
  EXPECT_EQ(Centre(*lion).x, Centre(*Find("place_tl")).x);
  EXPECT_EQ(Centre(*lion).y, Centre(*Find("place_tl")).y);
  // The star chosen from the inventory, then the way out: it stays there, laid nowhere.
  Click(Centre(*Find("star_pickup")));
  controller->SelectInventoryItem(controller->inventory.FindItemGraphics("emblem_star"), false);
  ASSERT_NE(controller->selectedItem, nullptr);
  Click({476, 734});
  Settle();
  EXPECT_EQ(controller->selectedItem, nullptr);
  EXPECT_NE(controller->inventory.FindItemGraphics("emblem_star"), nullptr);
  for (const stCouple& c : coat->couples)
    EXPECT_NE(c.current ? c.current->GetName() : "", "emblem_star");

  EnterFromGallery("bookshelf_room");
  auto* books = dynamic_cast<cMinigameBooks*>(gApplication->currentState);
  ASSERT_NE(books, nullptr);
  Click(Centre(*Find("shelf_2")));
  ASSERT_NE(books->heldBook, nullptr);
  Click({600, 60}, cInputManager::kRight);
  EXPECT_EQ(books->heldBook, nullptr) << "a right click drops the pick";
}

// The crown taken, the room says so as the walkthrough has it, long enough to be read.
TEST_F(RoomsTest, ThePairsRoomTellsThatItIsDone) {
  EnterFromGallery("hog_pairs_gallery");
  ASSERT_EQ(Room(), "hog_pairs_gallery");
  const stPoint kPairs[][2] = {{{146, 250}, {896, 400}}, {{450, 258}, {720, 592}},
                               {{290, 582}, {790, 268}}};
  for (const auto& pair : kPairs) {
    Click(pair[0]);
    Click(pair[1]);
    Frames(60);
  }
  Click({512, 410});
  // The message comes once the crown has landed, and is read in the room before it leaves
  // (a switch ends every message on screen).
  int framesShown = 0;
  for (int i = 0; i < 900 && Room() == "hog_pairs_gallery"; ++i) {
    Frames(1);
    if (Room() == "hog_pairs_gallery" && Banner() == "All pairs found, the crown taken.")
      ++framesShown;
  }
  EXPECT_GE(framesShown, 120) << "2 s in view at least";
  Settle();
  EXPECT_EQ(Room(), "gallery");
  EXPECT_TRUE(controller->GetFlag("complete_hog_pairs_gallery"));
}

// The room's shown object whose click makes a mini-game (CreateMinigame among its click's
// actions); null when it has none.
cObject* PuzzleOpener(cObject* o) {
  if (!o || !o->IsVisible()) return nullptr;
  if (const auto click = o->GetEvent(OnMouseClick); click && GetEventScript())
    for (const cScriptAction* action : click->actions)
      if (GetEventScript()->GetActionCode(action) == kActionCreateMinigame) return o;
  for (size_t i = 0; i < o->GetChildCount(); ++i)
    if (cObject* found = PuzzleOpener(o->GetChild(i))) return found;
  return nullptr;
}

// Every room of the demo where a puzzle runs, as it is entered or opened by a click, is in the
// Reset table when it shows the Reset, and in the list above when it does not: a new puzzle
// room needs its row.
TEST_F(RoomsTest, EveryPuzzleRoomOfTheDemoHasItsResetRowOrShowsNone) {
  std::set<std::string> withRow, withoutReset(std::begin(kNoResetRooms), std::end(kNoResetRooms));
  for (const stResetCase& r : kResetRooms) withRow.insert(r.room);
  std::vector<std::string> rooms;
  for (const auto& [id, info] : controller->GetLocations())
    if (!info.bonusChapter && !IsScreenStateId(info.configuredGameState)) rooms.push_back(id);
  int puzzleRooms = 0;
  for (const std::string& room : rooms) {
    EnterFromGallery(room);
    if (Room() != room) continue;
    if (!cMinigameState::GetCurrentMinigame()) {
      cObject* opener = PuzzleOpener(controller->GetCurrentLocationRoot());
      if (!opener) continue;
      Click(Centre(*opener));
      Settle();
      if (Room() != room || !cMinigameState::GetCurrentMinigame()) continue;
    }
    ++puzzleRooms;
    if (ResetShown())
      EXPECT_TRUE(withRow.count(room)) << room << " shows the Reset and has no row in the table";
    else
      EXPECT_TRUE(withoutReset.count(room)) << room << " shows no Reset and is not listed so";
  }
  EXPECT_GE(puzzleRooms, int(withRow.size())) << "the walk met the puzzle rooms";
}

}  // namespace

namespace {

// The alpha of the brush's picture as its texture holds it: what the player sees of a wipe or
// a painting, summed over its pixels with their places ("" when there is no brush room).
std::string BrushPicture() {
  auto* brush = dynamic_cast<cBrushMaskState*>(gApplication->currentState);
  cGraphics* g = brush && brush->image ? brush->image->GetGraphics(0) : nullptr;
  if (!g || !g->GetTexture()) return "";
  const RO50::TRect r = g->GetSourceRect();
  int pitch = 0;
  const uint32_t* px = g->GetTexture()->Lock(RO50::TTexture::kLockRead, pitch);
  if (!px) return "not readable";
  uint64_t sum = 0, weighted = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const uint64_t a = px[y * pitch + x] >> 24;
      sum += a;
      weighted += a * uint64_t(1 + x + y * r.Width());
    }
  g->GetTexture()->Unlock();
  return "alpha " + std::to_string(sum) + " / " + std::to_string(weighted);
}

// The program quit on the player's save and started again: every state and the controller made
// anew, the save read back as the loading screen reads it, and Play.
void QuitAndPlayAgain() {
  RoomsTest::controller->SaveGame();
  // The old states let go first: a brush gives the shared picture its own alpha back, as a new
  // program reads the picture's file afresh.
  LetGoOfDemoStates();
  UnregisterStates();
  gApplication->gameController = nullptr;
  delete RoomsTest::controller;
  CreateRegisteredStates();
  RoomsTest::controller = LoadDemoController().release();
  RoomsTest::controller->PreloadLocations(true, true);
  RoomsTest::controller->LoadGlobalSave();
  RoomsTest::controller->LoadGame(false);
  RoomsTest::Settle();
}

// How a room stands after a quit and a restart: as the player left it, or (a board the game
// never saves) as a first visit meets it.
enum class enAfterQuit { kAsLeft, kAfresh };

struct stQuitCase {
  const char* room;
  enAfterQuit after;
  // The player's moves in the room; none: the room's moves of the Reset's table.
  std::function<void(RoomsTest&)> moves = nullptr;
};

// Every puzzle room a player can leave unsolved with progress made.
const stQuitCase kQuitRooms[] = {
    {"dusty_window", enAfterQuit::kAsLeft},
    {"mural_wall", enAfterQuit::kAsLeft},
    {"minigame_mills", enAfterQuit::kAsLeft},
    {"minigame_crossed_chains", enAfterQuit::kAsLeft},
    {"minigame_ropes", enAfterQuit::kAsLeft},
    {"heraldry_room", enAfterQuit::kAsLeft},
    {"bookshelf_room", enAfterQuit::kAsLeft},
    {"shift_chips_room", enAfterQuit::kAsLeft},
    {"stones_room", enAfterQuit::kAsLeft},
    {"spring_room", enAfterQuit::kAsLeft},
    {"stone_flap_room", enAfterQuit::kAsLeft},
    {"hall", enAfterQuit::kAsLeft},
    {"beam_room", enAfterQuit::kAsLeft},
    {"pipes_room", enAfterQuit::kAsLeft},
    {"clock_works", enAfterQuit::kAsLeft},
    {"dumbbells_room", enAfterQuit::kAsLeft},
    {"towertop_room", enAfterQuit::kAsLeft},
    {"ship_room", enAfterQuit::kAsLeft},
    // The prisoner's yard is dealt anew on every first entry: nothing of it is saved.
    {"dots_yard", enAfterQuit::kAfresh},
};

// The row of the Reset's table for the room; null when it has none.
const stResetCase* ResetRow(const std::string& room) {
  for (const stResetCase& r : kResetRooms)
    if (room == r.room) return &r;
  return nullptr;
}

// The room entered from the gallery and its puzzle opened where a click opens it (a room left
// with its puzzle open opens it again of its own).
void EnterPuzzle(RoomsTest& t, const stResetCase& row) {
  if (t.Room() != row.room) t.EnterFromGallery(row.room);
  ASSERT_EQ(t.Room(), row.room);
  if (row.opener && !cMinigameState::GetCurrentMinigame()) {
    t.ClickOn(row.opener);
    t.Settle();
  }
}

}  // namespace

// What a puzzle room keeps when the player leaves it and comes back, it keeps after a quit and
// a restart, each room moved by the player's own moves; a board the game never saves starts
// afresh instead, as a first visit meets it.
TEST_F(RoomsTest, WhatARoomKeepsWhenLeftItKeepsAfterAQuit) {
  for (const stQuitCase& q : kQuitRooms) {
    SCOPED_TRACE(q.room);
    const stResetCase* row = ResetRow(q.room);
    ASSERT_NE(row, nullptr) << "no moves for the room";
    NewGameFromMenu();
    EnterPuzzle(*this, *row);
    // The board as dealt, whatever the suite's earlier visits left (the Reset's own test shows
    // that it lays what a first visit meets).
    cObject* dealt = ShownReset();
    ASSERT_NE(dealt, nullptr) << "the Reset shown";
    Click(Centre(*dealt));
    const std::string first = Snapshot(*this, row->counters, row->ignored) + BrushPicture();
    (q.moves ? q.moves : row->moves)(*this);
    Enter("gallery");
    EnterPuzzle(*this, *row);
    const std::string left = Snapshot(*this, row->counters, row->ignored) + BrushPicture();
    ASSERT_NE(Changes(first, left), "") << "the moves changed the room";
    QuitAndPlayAgain();
    EnterPuzzle(*this, *row);
    const std::string now = Snapshot(*this, row->counters, row->ignored) + BrushPicture();
    EXPECT_EQ(Changes(q.after == enAfterQuit::kAsLeft ? left : first, now), "")
        << (q.after == enAfterQuit::kAsLeft ? "as left" : "afresh");
    if (q.after == enAfterQuit::kAfresh) continue;
    // The board the room was dealt is kept too: the Reset still lays the first visit's.
    cObject* reset = ShownReset();
    ASSERT_NE(reset, nullptr) << "the Reset shown after the quit";
    Click(Centre(*reset));
    EXPECT_EQ(Changes(first, Snapshot(*this, row->counters, row->ignored) + BrushPicture()), "")
        << "the Reset after the quit";
  }
}

namespace {

// Every key of the bag with its bytes, one line each, in key order.
std::string Keys(const cPropertyBag& bag) {
  std::vector<std::string> lines;
  for (int i = 0; i < bag.GetCount(); ++i) {
    const std::string key = bag.GetKey(unsigned(i));
    const uint8_t* data = nullptr;
    int32_t size = 0;
    std::ostringstream line;
    line << key << " =";
    if (bag.GetRaw(key, data, size))
      for (int32_t b = 0; b < size; ++b) line << " " << int(data[b]);
    lines.push_back(line.str());
  }
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

}  // namespace

// Every kind of puzzle, held by the custom host as a named instance, read from the player's
// save and not entered since: the next save writes its section as it was read (the host
// saves every instance it holds), never an empty board over the player's. Each section is
// the one a room of that kind saves after the player's own moves; the instance carries the
// room's name, as some kinds write their name into their keys, and the host's list in the
// save names it with its kind, as the host's own save leaves it.
TEST_F(RoomsTest, AHostedPuzzleNotEnteredSinceItWasReadSavesWhatItRead) {
  auto* host = dynamic_cast<cCustomMGState*>(GetGameState(kStateCustomMinigame));
  ASSERT_NE(host, nullptr);
  for (const stQuitCase& q : kQuitRooms) {
    if (q.after != enAfterQuit::kAsLeft) continue;
    SCOPED_TRACE(q.room);
    const stResetCase* row = ResetRow(q.room);
    ASSERT_NE(row, nullptr) << "no moves for the room";
    NewGameFromMenu();
    EnterPuzzle(*this, *row);
    (q.moves ? q.moves : row->moves)(*this);
    cMinigameState* game = cMinigameState::GetCurrentMinigame();
    ASSERT_NE(game, nullptr);
    cPropertyBag played;
    game->SaveState(played);
    // The room left for the gallery first: a room played inside the host is one of the
    // instances the load replaces.
    const std::string name = game->GetName();
    const int32_t kind = int32_t(game->GetStateId());
    Enter("gallery");
    ASSERT_EQ(Room(), "gallery");
    cPropertyBag list;
    list.SetInt("custom_mg_cnt", 1);
    list.SetString("name_0", name);
    list.SetInt("type_0", kind);
    gApplication->profiles.SavePropertyBag("custom_mg_state", &list);
    gApplication->profiles.SavePropertyBag(name, &played);
    cPropertyBag listRead;
    ASSERT_TRUE(gApplication->profiles.LoadPropertyBag("custom_mg_state", &listRead, "mini-games"));
    host->LoadState(listRead);
    ASSERT_EQ(host->GetInstances().count(name), 1u) << name;
    cPropertyBag again;
    host->SaveState(again);
    cPropertyBag saved;
    ASSERT_TRUE(gApplication->profiles.LoadPropertyBag(name, &saved, "mini-games")) << name;
    EXPECT_EQ(Keys(saved), Keys(played)) << name;
    EXPECT_NE(Keys(played).find("started = 1"), std::string::npos) << "the moves started it";
  }
  NewGameFromMenu();
}

// A new game begun from the main menu (as a new player's is) meets every puzzle room as a
// first visit does, whatever the game before it left there: the board entered is the one the
// Reset lays, not the last game's moves.
TEST_F(RoomsTest, ANewGameFromTheMainMenuMeetsEveryBoardAfresh) {
  for (const stQuitCase& q : kQuitRooms) {
    if (q.after != enAfterQuit::kAsLeft) continue;
    SCOPED_TRACE(q.room);
    const stResetCase* row = ResetRow(q.room);
    ASSERT_NE(row, nullptr) << "no moves for the room";
    EnterPuzzle(*this, *row);
    (q.moves ? q.moves : row->moves)(*this);
    const std::string left = Snapshot(*this, row->counters, row->ignored) + BrushPicture();
    NewGameFromMenu();
    EnterPuzzle(*this, *row);
    const std::string entered = Snapshot(*this, row->counters, row->ignored) + BrushPicture();
    cObject* reset = ShownReset();
    ASSERT_NE(reset, nullptr) << "the Reset shown";
    Click(Centre(*reset));
    const std::string dealt = Snapshot(*this, row->counters, row->ignored) + BrushPicture();
    ASSERT_NE(Changes(dealt, left), "") << "the moves changed the room";
    EXPECT_EQ(Changes(dealt, entered), "") << "entered in the new game";
  }
}
