// The demo's puzzle rooms played by a player's input on the null back-end: the Reset starts
// every puzzle again as a first visit meets it, a room with nothing to reset shows no Reset,
// a right click only sends a held tool back, the loupe alone reveals a rune, the coat of arms'
// held things go back the controller's one way, and the pairs room tells that it is done.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/input_manager.h"
#include "demo_player.h"
#include "game/tutorial.h"
#include "minigames/brush/brush_mask_state.h"
#include "minigames/coat_of_arms/minigame_books.h"
#include "minigames/coat_of_arms/minigame_coat_of_arms.h"
#include "platform/framework/text_graphic.h"
#include "platform/framework/texture.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "widgets/cooldown.h"
#include "widgets/message.h"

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
  bool ResetShown() const {
    cObject* reset = Gui("minigame_reset");
    return reset && reset->IsVisible();
  }
  // The text the banner shows now; "" when none runs.
  std::string Banner() const {
    auto* message = dynamic_cast<GUI::cMessage*>(Gui("message"));
    if (!message || message->GetTimer() >= message->GetDuration()) return "";
    if (message->GetTextGraphic()) return message->GetTextGraphic()->GetText();
    return "";
  }
};

// What a player sees of a room, with the pointer aside: every object's place and shown
// pictures, what the pointer and the inventory hold, and a brush's work and bar.
void Describe(const cObject& o, std::ostringstream& out) {
  // The loupe follows the pointer.
  if (o.GetName() == "loupe") return;
  const RO50::TVec2 p = o.GetPosition();
  out << o.GetName() << " " << std::lround(p.x) << "," << std::lround(p.y)
      << (o.IsVisible() ? " shown" : " hidden");
  for (size_t i = 0; i < o.GetGraphicsCount(); ++i)
    if (const cGraphics* g = o.GetGraphics(i))
      out << " " << g->GetName() << (g->IsVisible() ? "+" : "-");
  out << "\n";
  for (cObject* child : o.GetChildren())
    if (child) Describe(*child, out);
}

std::string Snapshot(RoomsTest& t) {
  t.MoveTo(kAside);
  t.Frames(90);
  std::ostringstream out;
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
  Describe(*t.controller->GetCurrentLocationRoot(), objects);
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
};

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
};

// The rooms' Reset first: each room is met here as a first visit meets it.
TEST_F(RoomsTest, TheResetStartsEveryPuzzleAgainAsAFirstVisitMeetsIt) {
  for (const stResetCase& r : kResetRooms) {
    SCOPED_TRACE(r.room);
    EnterFromGallery(r.room);
    ASSERT_EQ(Room(), r.room);
    EXPECT_TRUE(ResetShown()) << "the room has something to reset";
    const std::string first = Snapshot(*this);
    r.moves(*this);
    ASSERT_NE(Snapshot(*this), first) << "the moves changed the room";
    Click(GuiCentre("minigame_reset"));
    EXPECT_EQ(Snapshot(*this), first);
  }
}

TEST_F(RoomsTest, ARoomWithNothingToResetShowsNoReset) {
  for (const char* room : {"dark_cellar", "hog_pairs_gallery"}) {
    EnterFromGallery(room);
    ASSERT_EQ(Room(), room);
    EXPECT_FALSE(ResetShown()) << room;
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
  // The pointer (and the loupe) moves on; the emblem glides after it.
  for (int i = 0; i < 10; ++i) MoveTo({700 + i * 8, 560});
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

}  // namespace
