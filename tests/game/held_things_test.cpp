// What the pointer holds in the demo's rooms, played by clicks on the null back-end: every
// room that hands a thing to the pointer, sent back every way a player sends it (a right
// click, a click on its empty place, the mini-game's Reset, the way out and back in, the
// in-game menu's way to the main menu and Play), gives it back takeable by one click and working; a click on the way out
// while holding leaves; a held thing of the room is drawn over the GUI.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/cursors.h"
#include "app/input_manager.h"
#include "demo_player.h"
#include "game/tutorial.h"
#include "hog/hog_by_form_state.h"
#include "hog/hog_state.h"
#include "minigames/base/minigame_state.h"
#include "minigames/brush/brush_mask_state.h"
#include "minigames/coat_of_arms/minigame_coat_of_arms.h"
#include "minigames/dumbbells/minigame_dumbbells.h"
#include "minigames/pipes/minigame_pipes.h"
#include "platform/framework/event.h"
#include "platform/framework/null_renderer.h"
#include "platform/framework/text_graphic.h"
#include "platform/framework/texture.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "widgets/message.h"

namespace {

// The cursor object, else the tool a hidden-object scene holds; null for neither.
cObject* CursorOrHogTool() {
  if (cObject* o = DemoPlayerTest::controller->sceneHost.GetCursorObject()) return o;
  if (auto* hog = dynamic_cast<cHogState*>(gApplication->currentState))
    if (hog->heldTool.IsHeld()) return hog->heldTool.object;
  return nullptr;
}

// The demo played by a player's input: one controller for the suite (each test plays rooms
// no other test plays).
class HeldThingsTest : public DemoPlayerTest {
 public:
  static void SetUpTestSuite() { BeginSuite("ks_held_things"); }
  static void TearDownTestSuite() { EndSuite(); }
  void SetUp() override { gTutorial.Reset(); }

  // The name of what the pointer holds: the cursor object, else a scene's tool; "" for none.
  std::string Held() const {
    if (cObject* o = CursorOrHogTool()) return o->GetName();
    if (auto* forms = dynamic_cast<cHogByFormState*>(gApplication->currentState))
      if (forms->heldTool.IsHeld()) return forms->heldTool.object->GetName();
    return "";
  }
  // The centre of an object of the GUI.
  stPoint GuiCentre(const std::string& name) const {
    cObject* o = controller->GetMainGuiRoot()->FindChild(name, true);
    const RO50::TRect b = o ? o->GetBounds(true) : RO50::TRect();
    return {(b.left + b.right) / 2, (b.top + b.bottom) / 2};
  }
};

// Pixels of the brush's mask it has worked (wiped or painted).
size_t Worked(const cBrushMaskState& b) {
  return size_t(std::count_if(b.mask.begin(), b.mask.end(), [&b](uint8_t v) {
    return b.mode == cBrushMaskState::kErasing ? v < 255 : v > 0;
  }));
}

// A stroke of the held brush across the picture works pixels it had not.
bool StrokeWorks(HeldThingsTest& t) {
  auto* brush = dynamic_cast<cBrushMaskState*>(gApplication->currentState);
  if (!brush) return false;
  const size_t before = Worked(*brush);
  static int row = 200;
  row = row >= 340 ? 200 : row + 35;
  for (int i = 0; i < 14; ++i) t.MoveTo({380 + i * 20, row});
  return Worked(*brush) > before;
}

// The held sinker laid on the first shelf lies there; the Reset takes it back to the rack.
bool SinkerLays(HeldThingsTest& t) {
  auto* game = dynamic_cast<cMinigameDumbbells*>(gApplication->currentState);
  if (!game) return false;
  t.Click({529, 130});
  const bool laid = game->sinkerOnShelf[0] && game->sinkerOnShelf[0]->GetName() == "sinker_5";
  t.Click(t.GuiCentre("minigame_reset"));
  return laid && !game->sinkerOnShelf[0] && t.Held().empty();
}

enum enWay { kRightClick, kOwnPlace, kReset, kWayOutAndBack, kMenu, kWays };
const char* const kWayNames[kWays] = {"a right click", "a click on its place", "the Reset",
                                      "the way out and back", "the in-game menu and Play"};

// A room that hands a thing to the pointer: where the thing is taken, where its way out is,
// and what the taken thing does (true when it worked; null: checked once, after every way).
struct stRoom {
  const char* room;
  const char* thing;
  stPoint take;
  stPoint wayOut;
  bool reset;  // a mini-game with the Reset
  std::function<bool(HeldThingsTest&)> works;
  std::function<bool(HeldThingsTest&)> worksAtLast;
};

void PlayEveryWay(HeldThingsTest& t, const stRoom& r) {
  t.EnterFromGallery(r.room);
  ASSERT_EQ(t.Room(), r.room);
  for (int way = 0; way < kWays; ++way) {
    if (way == kReset && !r.reset) continue;
    SCOPED_TRACE(std::string(r.room) + ", sent back by " + kWayNames[way]);
    t.Click(r.take);
    ASSERT_EQ(t.Held(), r.thing) << "taken by one click";
    switch (way) {
      case kRightClick:
        t.Click({600, 60}, cInputManager::kRight);
        break;
      case kOwnPlace:
        t.Click(r.take);
        break;
      case kReset:
        t.Click(t.GuiCentre("minigame_reset"));
        break;
      case kWayOutAndBack:
        t.Click(r.wayOut);
        t.Settle();
        EXPECT_NE(t.Room(), r.room) << "the way out leaves with the thing held";
        t.EnterFromGallery(r.room);
        break;
      case kMenu:
        // The in-game menu's way to the main menu, then Play: back in the room.
        t.Key(RO50::TEvent::kEscape);
        EXPECT_TRUE(t.controller->IsIngameMenuShown());
        t.Click(kMenuMainMenu);
        t.Settle();
        EXPECT_EQ(GetCurrentStateId(), kStateMainMenu);
        t.Click(kMainMenuPlay);
        t.Settle();
        EXPECT_EQ(t.Room(), r.room) << "Play resumes in the room";
        break;
    }
    // Home again once its glide back is over, as a player sees it land.
    t.Frames(60);
    EXPECT_EQ(t.Held(), "") << "back in its place";
    cObject* thing = t.Find(r.thing);
    ASSERT_NE(thing, nullptr);
    EXPECT_TRUE(thing->IsEnabled()) << "takes clicks again";
    t.Click(r.take);
    EXPECT_EQ(t.Held(), r.thing) << "taken again by one click";
    if (r.works) {
      EXPECT_TRUE(r.works(t)) << "and it works";
    }
    // Put down for the next way (the sinker's check has laid it already).
    if (!t.Held().empty()) t.Click({600, 60}, cInputManager::kRight);
    t.Frames(60);
  }
  if (r.worksAtLast) {
    t.Click(r.take);
    EXPECT_TRUE(r.worksAtLast(t)) << r.room << ": the thing taken last works";
  }
}

// Used on what it opens, the thing sets the room's flag.
std::function<bool(HeldThingsTest&)> Opens(stPoint target, const char* flag) {
  return [target, flag](HeldThingsTest& t) {
    t.Click(target);
    t.Frames(30);
    return t.controller->GetFlag(flag);
  };
}

TEST_F(HeldThingsTest, TheMuralsBrushGoesBackEveryWayAndIsTakenAgain) {
  PlayEveryWay(*this, {"mural_wall", "paintbrush", {200, 460}, {476, 734}, true, StrokeWorks, {}});
}

TEST_F(HeldThingsTest, TheWindowsSpongeGoesBackEveryWayAndIsTakenAgain) {
  PlayEveryWay(*this, {"dusty_window", "sponge", {190, 445}, {476, 734}, true, StrokeWorks, {}});
}

TEST_F(HeldThingsTest, ASinkerGoesBackEveryWayAndIsTakenAgain) {
  PlayEveryWay(*this, {"dumbbells_room", "sinker_5", {501, 540}, {476, 734}, true, SinkerLays, {}});
}

TEST_F(HeldThingsTest, TheAtticsHookGoesBackEveryWayAndIsTakenAgain) {
  PlayEveryWay(*this, {"hog_attic", "hook", {320, 330}, {511, 734}, false, {},
                       Opens({650, 400}, "drawer_open")});
}

TEST_F(HeldThingsTest, TheHallsKeyGoesBackEveryWayAndIsTakenAgain) {
  PlayEveryWay(*this, {"hall", "inv_key", {210, 610}, {75, 280}, false, {},
                       Opens({690, 365}, "door_open")});
}

// Taken by a click as every other thing is (it can also be dragged), used by a click on the
// statue.
TEST_F(HeldThingsTest, TheGardensAmuletGoesBackEveryWayAndIsTakenAgain) {
  PlayEveryWay(*this, {"garden", "amulet", {216, 660}, {45, 400}, false, {},
                       Opens({775, 305}, "amulet_placed")});
}

TEST_F(HeldThingsTest, TheShapesCrowbarGoesBackEveryWayAndIsTakenAgain) {
  PlayEveryWay(*this, {"hog_shapes", "crowbar", {300, 312}, {508, 734}, false, {},
                       Opens({600, 480}, "shapes_chest_open")});
}

// Textures of the shown graphics of a tree.
void ShownTextures(cObject& o, std::set<const RO50::TTexture*>& out) {
  if (!o.IsVisible()) return;
  for (size_t i = 0; i < o.GetGraphicsCount(); ++i)
    if (cGraphics* g = o.GetGraphics(i); g && g->IsVisible() && g->GetTexture())
      out.insert(g->GetTexture().get());
  for (size_t i = 0; i < o.GetChildCount(); ++i)
    if (cObject* child = o.GetChild(i)) ShownTextures(*child, out);
}

// The held brush is drawn after everything of the GUI (the mat under it included), and once.
TEST_F(HeldThingsTest, AHeldThingIsDrawnOverTheGui) {
  EnterFromGallery("mural_wall");
  ASSERT_EQ(Room(), "mural_wall");
  Click({200, 460});
  ASSERT_EQ(Held(), "paintbrush");
  MoveTo({476, 730});  // over the mat of the way out
  cObject* brush = Find("paintbrush");
  ASSERT_NE(brush, nullptr);
  const RO50::TTexture* brushTexture = brush->GetGraphics(0)->GetTexture().get();
  std::set<const RO50::TTexture*> gui;
  ShownTextures(*controller->GetMainGuiRoot(), gui);
  gui.erase(brushTexture);
  ASSERT_FALSE(gui.empty());
  const auto draws = RecordedDraws([] { gApplication->Draw(); });
  int brushDraws = 0, lastBrush = -1, lastGui = -1;
  for (size_t i = 0; i < draws.size(); ++i) {
    const RO50::TTexture* t = draws[i].texture.get();
    if (t == brushTexture) {
      ++brushDraws;
      lastBrush = int(i);
    } else if (gui.count(t)) {
      lastGui = int(i);
    }
  }
  EXPECT_EQ(brushDraws, 1) << "drawn once, not also in the room";
  EXPECT_GT(lastBrush, lastGui) << "over the GUI";
  Click({600, 60}, cInputManager::kRight);
}


// Where a held piece of a puzzle is drawn, read off the draws of a recorded frame: whatever
// the player does with it (a right click, the way out and back in, a swap, the pointer taken
// off the board), the piece on the pointer is drawn at the pointer (or, for a piece kept on
// its board, at the board's edge nearest the pointer), and a piece let go on a place or at
// home, inside the screen. A suite of its own: the swaps leave the boards changed.
class HeldPieceDrawnTest : public DemoPlayerTest {
 public:
  static void SetUpTestSuite() { BeginSuite("ks_held_pieces"); }
  static void TearDownTestSuite() { EndSuite(); }
  void SetUp() override { gTutorial.Reset(); }
};

// The box of the screen a frame draws an object's first shown picture in; right <= left when
// the frame does not draw it.
struct stDrawnBox {
  float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
  bool Drawn() const { return right > left; }
  float X() const { return (left + right) / 2; }
  float Y() const { return (top + bottom) / 2; }
  bool Holds(float x, float y, float margin) const {
    return x >= left - margin && x <= right + margin && y >= top - margin && y <= bottom + margin;
  }
};

const RO50::TTexture* LookOf(cObject& piece) {
  for (size_t i = 0; i < piece.GetGraphicsCount(); ++i)
    if (cGraphics* g = piece.GetGraphics(i); g && g->IsVisible() && g->GetTexture())
      return g->GetTexture().get();
  return nullptr;
}

stDrawnBox Box(const std::vector<RO50::TDrawRecord>& draws, const RO50::TTexture* look) {
  stDrawnBox box;
  for (const RO50::TDrawRecord& d : draws) {
    if (d.target || !look || d.texture.get() != look) continue;
    for (const RO50::TTransformedLitVert& v : d.verts) {
      box.left = std::min(box.left, v.position.x);
      box.right = std::max(box.right, v.position.x);
      box.top = std::min(box.top, v.position.y);
      box.bottom = std::max(box.bottom, v.position.y);
    }
  }
  return box;
}

// A piece a puzzle puts on the pointer: where it is taken, what it is swapped with (none: the
// puzzle swaps nothing), the board it is kept on (none: it follows the pointer anywhere), the
// places it may be let go on, and the way out.
struct stHeldPiece {
  const char* room;
  const char* take;
  const char* swapWith;
  const char* board;
  std::vector<std::string> places;
  stPoint wayOut;
};
const stHeldPiece kHeldPieces[] = {
    {"pipes_room", "place_1", "place_2", "track",
     {"place_1", "place_2", "place_3", "place_4"}, {476, 734}},
    {"heraldry_room", "place_tl", "place_tr", nullptr,
     {"place_tl", "place_tr", "place_bl", "place_br"}, {476, 734}},
    {"spring_room", "spring_0", "spring_1", nullptr, {"spring_0", "spring_1", "spring_2"},
     {476, 734}},
    {"dumbbells_room", "sinker_5", nullptr, nullptr, {}, {476, 734}},
    {"mural_wall", "paintbrush", nullptr, nullptr, {}, {476, 734}},
    {"dusty_window", "sponge", nullptr, nullptr, {}, {476, 734}},
};

enum enPieceWay { kPieceRightClick, kPieceOffBoard, kPieceWayOut, kPieceSwap, kPieceWays };
const char* const kPieceWayNames[kPieceWays] = {"a right click", "the pointer off the board",
                                                "the way out and back", "a swap"};

// The piece on the pointer now: the pipe bench's carried tile, else the cursor object.
cObject* HeldPiece() {
  if (auto* pipes = dynamic_cast<cMinigamePipes*>(cMinigameState::GetCurrentMinigame()))
    return pipes->GetHeld() >= 0 ? pipes->GetItems()[size_t(pipes->GetHeld())].object : nullptr;
  return DemoPlayerTest::controller->sceneHost.GetCursorObject();
}

// The piece lying on the named place (the pipe bench's, the shield's, a spring), else the
// named object itself (a sinker, a brush).
cObject* PieceAt(const std::string& name) {
  cMinigameState* game = cMinigameState::GetCurrentMinigame();
  if (auto* pipes = dynamic_cast<cMinigamePipes*>(game))
    for (const stPipesPlace& p : pipes->GetPlaces())
      if (p.object && p.object->GetName() == name)
        return p.current >= 0 ? pipes->GetItems()[size_t(p.current)].object : nullptr;
  if (auto* shield = dynamic_cast<cMinigameCoatOfArms*>(game))
    for (const stCouple& c : shield->couples)
      if (c.place && c.place->GetName() == name) return c.current;
  return DemoPlayerTest::Find(name);
}

// The held piece drawn at the pointer, or at the board's point nearest it; the piece let go
// (its picture `homeLook`, drawn at `home` before it was taken) drawn on one of the places or
// at home; both inside the screen.
void ExpectDrawn(const stHeldPiece& r, cObject* held, cObject* letGo, const stDrawnBox& home,
                 const RO50::TTexture* homeLook) {
  const auto draws = RecordedDraws([] { gApplication->Draw(); });
  const stIntPoint p = DemoPlayerTest::Input().pointer;
  if (held) {
    const stDrawnBox b = Box(draws, LookOf(*held));
    ASSERT_TRUE(b.Drawn()) << "the held " << held->GetName() << " is drawn";
    float x = float(p.x), y = float(p.y);
    if (r.board) {
      cObject* board = DemoPlayerTest::Find(r.board);
      ASSERT_NE(board, nullptr) << r.board;
      const RO50::TRect a = board->GetAreaRect(true);
      x = std::clamp(x, float(a.left), float(a.right));
      y = std::clamp(y, float(a.top), float(a.bottom));
    }
    EXPECT_TRUE(b.Holds(x, y, 2)) << "the held " << held->GetName() << " drawn at ("
                                  << b.left << ".." << b.right << " x " << b.top << ".."
                                  << b.bottom << "), the pointer at (" << p.x << ", " << p.y
                                  << "), wanted under (" << x << ", " << y << ")";
    EXPECT_TRUE(b.X() >= 0 && b.X() < 1024 && b.Y() >= 0 && b.Y() < 768) << "inside the screen";
  }
  if (letGo) {
    const stDrawnBox b = Box(draws, homeLook);
    ASSERT_TRUE(b.Drawn()) << "the " << letGo->GetName() << " let go is drawn";
    bool placed = std::fabs(b.X() - home.X()) < 4 && std::fabs(b.Y() - home.Y()) < 4;
    for (const std::string& name : r.places)
      if (cObject* place = DemoPlayerTest::Find(name)) {
        const RO50::TRect a = place->GetBounds(true);
        placed = placed || (b.X() >= a.left && b.X() < a.right && b.Y() >= a.top &&
                            b.Y() < a.bottom);
      }
    EXPECT_TRUE(placed) << "the " << letGo->GetName() << " let go is drawn at (" << b.X()
                        << ", " << b.Y() << "), on no place and not home (" << home.X() << ", "
                        << home.Y() << ")";
    EXPECT_TRUE(b.X() >= 0 && b.X() < 1024 && b.Y() >= 0 && b.Y() < 768) << "inside the screen";
  }
}

TEST_F(HeldPieceDrawnTest, AHeldPieceIsDrawnAtThePointerAndALaidOneOnItsPlace) {
  // Below every board, above the mats: the pointer off the board.
  constexpr stPoint kOffBoard{512, 650};
  int played = 0;
  for (const stHeldPiece& r : kHeldPieces) {
    for (int way = 0; way < kPieceWays; ++way) {
      if (way == kPieceSwap && !r.swapWith) continue;
      SCOPED_TRACE(std::string(r.room) + ", " + kPieceWayNames[way]);
      if (Room() != r.room) EnterFromGallery(r.room);
      ASSERT_EQ(Room(), r.room);
      Frames(60);
      cObject* taken = PieceAt(r.take);
      ASSERT_NE(taken, nullptr) << "a piece lies at " << r.take;
      const RO50::TTexture* look = LookOf(*taken);
      const stDrawnBox home = Box(RecordedDraws([] { gApplication->Draw(); }), look);
      ASSERT_TRUE(home.Drawn()) << "drawn where it lies";
      cObject* at = Find(r.take);
      ASSERT_NE(at, nullptr);
      Click(Centre(*at));
      Frames(10);
      ASSERT_EQ(HeldPiece(), taken) << "taken by one click";
      cObject* held = nullptr;
      cObject* letGo = taken;
      switch (way) {
        case kPieceRightClick:
          Click({600, 60}, cInputManager::kRight);
          Frames(60);
          break;
        case kPieceOffBoard:
          MoveTo(kOffBoard);
          Frames(120);
          held = taken;
          letGo = nullptr;
          break;
        case kPieceWayOut:
          Click(r.wayOut);
          Settle();
          EXPECT_NE(Room(), r.room) << "the way out leaves";
          EnterFromGallery(r.room);
          Frames(60);
          break;
        case kPieceSwap: {
          cObject* with = Find(r.swapWith);
          ASSERT_NE(with, nullptr) << r.swapWith;
          cObject* other = PieceAt(r.swapWith);
          ASSERT_NE(other, nullptr) << "a piece to swap with at " << r.swapWith;
          Click(Centre(*with));
          Frames(30);
          ASSERT_EQ(HeldPiece(), other) << "the piece swapped off is held";
          MoveTo(kOffBoard);
          Frames(120);
          held = other;
          break;
        }
      }
      EXPECT_EQ(HeldPiece(), held) << "what the pointer holds";
      ExpectDrawn(r, held, letGo, home, look);
      ++played;
      // Put down for the next way.
      if (HeldPiece()) Click({600, 60}, cInputManager::kRight);
      Frames(60);
    }
  }
  EXPECT_EQ(played, 21) << "every row of the table played";
}

// A click on a thing a click takes, while something else rides on the pointer: the held thing
// goes back and the thing is taken, as with an empty pointer, whatever is held and wherever.
// A suite of its own: each row takes a thing for good.
class HeldClickTest : public DemoPlayerTest {
 public:
  // Play, as a player comes in (the inventory bar shows from then on); the study's door open.
  static void SetUpTestSuite() {
    BeginSuite("ks_held_clicks");
    Enter("main_menu");
    Click(kMainMenuPlay);
    Settle();
    gTutorial.Reset();
    controller->SetFlag("door_open", true);
  }
  static void TearDownTestSuite() { EndSuite(); }
  void SetUp() override { gTutorial.Reset(); }

  // The cursor object, else a scene's tool, else the selected item; "" for none.
  std::string Held() const {
    if (cObject* o = CursorOrHogTool()) return o->GetName();
    if (controller->selectedItem) return controller->selectedItem->GetName();
    return "";
  }
};

// The second slot of the inventory bar (the garden's coin, once taken): a click puts its item
// on the pointer.
constexpr stPoint kSecondSlot{106, 724};

struct stHeldClick {
  const char* room;
  const char* held;  // what rides on the pointer
  stPoint take;      // where a click puts it there
  const char* thing; // what is clicked while it does
  stPoint at;
};
const stHeldClick kHeldClicks[] = {
    {"garden", "amulet", {216, 660}, "page", {273, 635}},
    {"garden", "amulet", {216, 660}, "purse", {394, 633}},
    {"garden", "amulet", {216, 660}, "coin", {700, 668}},
    {"study", "inv_coin", kSecondSlot, "page", {224, 590}},
    {"study", "inv_coin", kSecondSlot, "purse", {444, 632}},
    {"hog_attic", "hook", {320, 330}, "attic_coin_1", {318, 578}},
    {"hog_attic", "hook", {320, 330}, "attic_teapot", {485, 412}},
};

TEST_F(HeldClickTest, AClickOnAThingToTakeTakesItAndSendsTheHeldThingBack) {
  // The amulet's half in the bar's first slot (the coin comes second).
  Enter("study");
  Click({282, 622});
  Frames(90);
  for (const stHeldClick& c : kHeldClicks) {
    SCOPED_TRACE(std::string(c.room) + ": " + c.thing + " clicked holding " + c.held);
    if (Room() != c.room) EnterFromGallery(c.room);
    ASSERT_EQ(Room(), c.room);
    cObject* thing = Find(c.thing);
    ASSERT_NE(thing, nullptr);
    ASSERT_TRUE(thing->IsVisible() && !thing->IsPicked()) << "still to take";
    Click(c.take);
    ASSERT_EQ(Held(), c.held) << "held";
    Click(c.at);
    EXPECT_TRUE(!thing->IsVisible() || thing->IsPicked()) << "taken";
    EXPECT_EQ(Held(), "") << "the held thing went back";
    // The coin's pop-up closes by a click anywhere.
    if (cObject* top = controller->GetTopWindow()) {
      EXPECT_EQ(top->GetName(), "add_to_inventory");
      Click({60, 60});
    }
    Frames(90);
    // Home, it is taken by one click again.
    Click(c.take);
    EXPECT_EQ(Held(), c.held) << "taken again";
    Click({600, 60}, cInputManager::kRight);
    Frames(60);
  }
}


// A thing that takes things, clicked with one it has no use for: the player is told, and the
// held item goes back to its slot.
TEST_F(HeldClickTest, AThingThatTakesOthersSaysTheHeldOneIsOfNoUse) {
  if (Room() != "garden") Enter("garden");
  ASSERT_EQ(Room(), "garden");
  Frames(120);  // a first visit's note goes
  cGraphics* coin = controller->inventory.FindItemGraphics("inv_coin");
  if (!coin) coin = controller->inventory.AddItem("inv_coin", 1, false);
  ASSERT_NE(coin, nullptr);
  controller->SelectInventoryItem(coin, false);
  ASSERT_EQ(Held(), "inv_coin");
  Click({775, 305});  // the statue, which takes the amulet
  auto* message =
      dynamic_cast<GUI::cMessage*>(controller->GetMainGuiRoot()->FindChild("message", true));
  ASSERT_NE(message, nullptr);
  ASSERT_NE(message->GetTextGraphic(), nullptr);
  EXPECT_EQ(message->GetTextGraphic()->GetText(), "You cannot use that now.");
  EXPECT_FALSE(controller->GetFlag("amulet_placed"));
  Frames(60);
  EXPECT_EQ(Held(), "") << "the coin went back";
}

// The bar takes no thing of the room: a click on it (an empty slot, its dim arrow) while the
// garden's amulet rides on the pointer sends the amulet home, where one click takes it again.
TEST_F(HeldClickTest, AClickOnTheBarSendsAThingOfTheRoomHome) {
  if (Room() != "garden") Enter("garden");
  ASSERT_EQ(Room(), "garden");
  Frames(120);
  ASSERT_LE(controller->inventory.items.size(), 3u) << "the fourth slot is empty";
  cObject* amulet = Find("amulet");
  ASSERT_NE(amulet, nullptr);
  const RO50::TVec2 home = amulet->GetPosition();
  const struct {
    const char* what;
    stPoint at;
  } kBar[] = {{"an empty slot", {210, 724}}, {"the bar's dim arrow", {16, 728}}};
  for (const auto& c : kBar) {
    SCOPED_TRACE(c.what);
    Click({216, 660});
    ASSERT_EQ(Held(), "amulet") << "taken";
    Click(c.at);
    Frames(60);
    EXPECT_EQ(Held(), "") << "the amulet went home";
    EXPECT_NEAR(amulet->GetPosition().x, home.x, 0.5f);
    EXPECT_NEAR(amulet->GetPosition().y, home.y, 0.5f);
    EXPECT_TRUE(amulet->IsEnabled()) << "takes a click again";
  }
}

}  // namespace
