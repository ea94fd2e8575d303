// The gallery's doors on the null back-end, the exits' pictures decoded ahead on two workers as
// in the game: what is held ahead stays within its budget, the door under the pointer has its
// room made first, a slide shows no dark behind it past its first frames, and the work of a
// mini-game's entry is made ahead in steps that each keep to their share.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/state_registry.h"
#include "demo_player.h"
#include "game/exit_pictures.h"
#include "minigames/match3_swap/match3_swap_state.h"
#include "minigames/ropes/minigame_ropes.h"
#include "platform/framework/backend.h"
#include "platform/framework/debug.h"
#include "platform/framework/texture.h"
#include "scene/object.h"
#include "xml/xml_helpers.h"

namespace {

constexpr uint64_t kMiB = 1ull << 20;
const char* const kChapters[] = {"chapter2_open", "chapter3_open", "chapter4_open"};

class DoorsTest : public DemoPlayerTest {
 public:
  static void SetUpTestSuite() { BeginSuite("ks_doors"); }
  static void TearDownTestSuite() { EndSuite(); }
  // Every door of the gallery open, the pictures decoded ahead on two workers, and the shipped
  // budget; the gallery reached from the lab, its way back.
  void SetUp() override {
    for (const char* chapter : kChapters) controller->SetFlag(chapter, true);
    RO50::TTexture::SetDecodeWorkers(2);
    controller->exitPictures.SetBudget(cExitPictures::kBudgetBytes);
    Input().pointer = {0, 0};
    ASSERT_NO_FATAL_FAILURE(Go("lab"));
  }
  void TearDown() override {
    Input().pointer = {0, 0};
    Go("lab");
    RO50::TTexture::SetDecodeWorkers(0);
    for (const char* chapter : kChapters) controller->SetFlag(chapter, false);
  }
  // A frame, with the workers given a moment to decode after it (the game's frames leave them
  // the rest of the 60 Hz frame).
  static void Frame() {
    Frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Frames until done() (30 s of the wall clock at most, for a loaded machine's workers);
  // false when it never was.
  template <typename tDone>
  static bool FramesUntil(tDone done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Frame();
    }
    return true;
  }
  // The room entered straight, once it has come in whole and takes input; the frames leave
  // the workers their time (Settle runs frames back to back).
  static void Go(const std::string& room) {
    controller->GotoLocation(room, 0, 0, 0);
    ASSERT_TRUE(FramesUntil(
        [] { return !controller->IsSwitching() && controller->IsInputAllowed(); }))
        << room << " never came in";
    ASSERT_EQ(Room(), room);
  }
  // The door of the room on screen that leads to id; null when none does.
  static cObject* DoorTo(const std::string& id) {
    cObject* root = controller->GetCurrentLocationRoot();
    if (!root) return nullptr;
    for (const cExitPictures::stDoor& door :
         cExitPictures::DoorsOf(*root, controller->previousLocationId))
      if (door.id == id) return door.door;
    return nullptr;
  }
  // The pointer rests on the middle of the door to id, as it would stand once the room is in.
  static void PointAt(const std::string& id) {
    ASSERT_NE(controller->GetCurrentLocationRoot(), nullptr);
    cObject* door = DoorTo(id);
    ASSERT_NE(door, nullptr) << "no door leads to " << id;
    const RO50::TRect b = door->GetBounds(false);
    const RO50::TVec2 at = controller->GetCurrentLocationRoot()->GetPosition();
    Input().pointer = {int((b.left + b.right) / 2 - at.x), int((b.top + b.bottom) / 2 - at.y)};
  }
};

// The share of the picture (1024 x 768, sampled every 16 pixels) that a frame's draws leave
// uncovered: a point counts as covered when the last screen draw over it has a picture, so
// the dark a slide's old picture uncovers (a plain fill) and what nothing is drawn over count
// as uncovered.
double UncoveredShare(const std::vector<RO50::TDrawRecord>& draws) {
  struct stBox {
    float left, top, right, bottom;
    bool picture;
  };
  std::vector<stBox> boxes;
  for (const RO50::TDrawRecord& d : draws) {
    if (d.target || d.verts.empty()) continue;
    stBox b{1e9f, 1e9f, -1e9f, -1e9f, d.texture != nullptr};
    for (const RO50::TTransformedLitVert& v : d.verts) {
      b.left = std::min(b.left, v.position.x);
      b.right = std::max(b.right, v.position.x);
      b.top = std::min(b.top, v.position.y);
      b.bottom = std::max(b.bottom, v.position.y);
    }
    boxes.push_back(b);
  }
  int uncovered = 0, points = 0;
  for (float y = 8; y < 768; y += 16)
    for (float x = 8; x < 1024; x += 16, ++points) {
      bool covered = false;
      for (const stBox& b : boxes)
        if (x >= b.left && x < b.right && y >= b.top && y < b.bottom) covered = b.picture;
      uncovered += covered ? 0 : 1;
    }
  return double(uncovered) / points;
}

// The frames from now until the switch under way (and the room's coming in) is over, each
// recorded and paced to 60 Hz as the game's (the workers decode in the rest of the frame, as
// much as a player's game gives them whatever the build); how many of them left more than
// 1 % of the picture uncovered. inAt, when given, takes the first of those frames (from 0)
// whose location is another than at the start (-1: none was).
int FramesShowingTheDark(cGameController& c, std::vector<double>* shares, int* inAt = nullptr,
                         int framePeriodUs = 16667) {
  const std::string from = c.GetCurrentLocationName();
  if (inAt) *inAt = -1;
  int dark = 0;
  for (int frame = 0; frame < 600 && (c.IsSwitching() || frame < 3); ++frame) {
    const auto start = std::chrono::steady_clock::now();
    const double share = UncoveredShare(RecordedDraws([] { DoorsTest::Frames(1); }));
    std::this_thread::sleep_until(start + std::chrono::microseconds(framePeriodUs));
    if (shares) shares->push_back(share);
    dark += share > 0.01 ? 1 : 0;
    if (inAt && *inAt < 0 && c.GetCurrentLocationName() != from) *inAt = frame;
  }
  return dark;
}

std::string Shares(const std::vector<double>& shares) {
  std::string out;
  for (double s : shares) out += std::to_string(int(s * 100)) + "% ";
  return out;
}

// The budget comes from the settings' read_ahead_mib, and the environment may lower it for a
// smaller machine, never raise it; a value that is not a whole number of mebibytes is told
// once and left out.
TEST(ExitPicturesBudget, TheSettingsGiveItAndTheEnvironmentMayLowerIt) {
  struct stCase {
    const char* settings;  // the game_controller element
    const char* lower;     // the environment variable, null unset
    uint64_t want;
    bool told;
  };
  const stCase kCases[] = {
      {"<game_controller/>", nullptr, cExitPictures::kBudgetBytes, false},
      {"<game_controller read_ahead_mib='48'/>", nullptr, 48 * kMiB, false},
      {"<game_controller read_ahead_mib='0'/>", nullptr, 0, false},
      {"<game_controller read_ahead_mib='48'/>", "12", 12 * kMiB, false},
      {"<game_controller read_ahead_mib='8'/>", "12", 8 * kMiB, false},
      {"<game_controller/>", "", cExitPictures::kBudgetBytes, false},
      {"<game_controller read_ahead_mib='-5'/>", nullptr, cExitPictures::kBudgetBytes, true},
      {"<game_controller read_ahead_mib='lots'/>", nullptr, cExitPictures::kBudgetBytes, true},
      {"<game_controller/>", "16 MiB", cExitPictures::kBudgetBytes, true},
  };
  for (const stCase& c : kCases) {
    SCOPED_TRACE(std::string(c.settings) + ", environment " + (c.lower ? c.lower : "unset"));
    stXmlDocument doc;
    ASSERT_TRUE(XmlParseDocument(doc, c.settings));
    if (c.lower)
      setenv(cExitPictures::kBudgetVariable, c.lower, 1);
    else
      unsetenv(cExitPictures::kBudgetVariable);
    RO50::pfTakeDbgCapture();
    cExitPictures pictures;
    pictures.ReadBudget(doc.document->RootElement());
    EXPECT_EQ(pictures.Budget(), c.want);
    const std::string lines = RO50::pfTakeDbgCapture();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), c.told ? 1 : 0) << lines;
    XmlReleaseDocument(doc);
  }
  unsetenv(cExitPictures::kBudgetVariable);
}

// A walk through the gallery, into rooms off it and back, the pointer resting on a door each
// time: never more than the budget is held ahead, at the shipped 32 MiB as at a smaller
// machine's lower one, and the gallery fills what it may.
TEST_F(DoorsTest, NoMoreThanTheBudgetIsHeldAheadOnAWalk) {
  if (!std::getenv(cExitPictures::kBudgetVariable)) {
    cExitPictures shipped;
    shipped.ReadBudget(XmlFindPath(controller->gameSettings, "root/game_controller"));
    EXPECT_EQ(shipped.Budget(), 32 * kMiB) << "the shipped settings' budget";
  }
  for (const uint64_t budget : {32 * kMiB, 12 * kMiB}) {
    SCOPED_TRACE(std::to_string(budget / kMiB) + " MiB");
    controller->exitPictures.SetBudget(budget);
    uint64_t most = 0, inGallery = 0;
    const auto stand = [&](int frames) {
      for (int i = 0; i < frames; ++i) {
        Frame();
        most = std::max(most, controller->exitPictures.HeldBytes());
      }
      return FramesUntil([&] {
        most = std::max(most, controller->exitPictures.HeldBytes());
        return controller->AreExitPicturesReady();
      });
    };
    for (const char* room : {"heraldry_room", "pipes_room", "towertop_room"}) {
      controller->GotoLocation("gallery", 0, 0.6f, 1);
      ASSERT_TRUE(stand(30)) << "the gallery's exits were never ready";
      inGallery = std::max(inGallery, controller->exitPictures.HeldBytes());
      ASSERT_NO_FATAL_FAILURE(PointAt(room));
      ASSERT_TRUE(stand(30)) << "the gallery's exits were never ready, the pointer on " << room;
      ASSERT_TRUE(controller->exitPictures.Holds(room)) << room;
      DoorTo(room)->OnEvent(OnMouseClick, false);
      Input().pointer = {0, 0};
      ASSERT_TRUE(stand(30)) << room << "'s exits were never ready";
      ASSERT_EQ(Room(), room);
    }
    EXPECT_LE(most, budget) << "the most held ahead at once";
    EXPECT_GE(inGallery, budget - 6 * kMiB) << "the gallery holds what its budget allows";
  }
}

// The door under the pointer has its room made first: as the gallery comes in with the pointer
// already on a door, that room is the first held; and once the budget is full of likelier
// rooms, the pointer coming onto a door whose room is not held has it made, the least likely
// let go for it. Its mini-game's entry is made ahead before any other's.
TEST_F(DoorsTest, TheHoveredDoorsRoomIsMadeFirst) {
  const std::string kHovered = "minigame_ropes";
  auto* ropes = dynamic_cast<cMinigameRopes*>(GetGameState(kStateMinigameRopes));
  auto* swap = dynamic_cast<cMinigameMatch3Swap*>(GetGameState(kStateMinigameMatch3Swap));
  ASSERT_TRUE(ropes && swap);
  ASSERT_FALSE(ropes->loaded || swap->loaded) << "entered already: nothing is made ahead";
  ASSERT_NO_FATAL_FAILURE(Go("gallery"));
  ASSERT_NO_FATAL_FAILURE(PointAt(kHovered));
  ASSERT_NO_FATAL_FAILURE(Go("lab"));
  // What the gallery's read-ahead made of the two boards goes.
  ropes->Reset();
  swap->Reset();
  // Back to the gallery, the pointer where the ropes' door will stand.
  controller->GotoLocation("gallery", 0, 0.6f, 1);
  std::string first;
  ASSERT_TRUE(FramesUntil([&] {
    // The gallery's exits, once it is in.
    const cObject* gallery = controller->GetCurrentLocationRoot();
    if (Room() != "gallery" || controller->exitPictures.doorsRoot != gallery) return false;
    for (const std::string& id : controller->exitPictures.Likeliest())
      if (controller->exitPictures.Holds(id) && first.empty()) first = id;
    return !first.empty();
  }));
  EXPECT_EQ(first, kHovered) << "the first room held";
  // Once the rooms of both boards are settled, its board is made before the swap board's,
  // which the gallery's order puts ahead of it.
  ASSERT_TRUE(FramesUntil([] { return controller->AreExitPicturesReady(); }));
  ASSERT_TRUE(controller->exitPictures.Settled("minigame_match3swap"));
  ropes->Reset();
  swap->Reset();
  Frame();
  EXPECT_FALSE(ropes->PreparedPieces().empty()) << "the hovered door's board is made first";
  EXPECT_TRUE(swap->chipPool.empty()) << "the swap board waits for the hovered door's";
  // The pointer leaves; the budget fills with the likeliest rooms and the last door's is left
  // out.
  Input().pointer = {0, 0};
  ASSERT_TRUE(FramesUntil([] { return controller->AreExitPicturesReady(); }));
  const std::vector<std::string> order = controller->exitPictures.Likeliest();
  ASSERT_GE(order.size(), 20u);
  // The least likely door shown (the ending's waits for the last chapter's end).
  std::string last;
  for (const std::string& id : order)
    if (cObject* door = DoorTo(id); door && door->IsVisible() && door->IsEnabled()) last = id;
  ASSERT_FALSE(controller->exitPictures.Holds(last)) << "all of the gallery's rooms fit";
  ASSERT_NO_FATAL_FAILURE(PointAt(last));
  ASSERT_TRUE(FramesUntil([&] { return controller->exitPictures.Holds(last); }))
      << last << " was never made with the pointer on its door (" << Input().pointer.x << ", "
      << Input().pointer.y << "), the exit made first " << controller->exitPictures.Likeliest()[0];
  EXPECT_LE(controller->exitPictures.HeldBytes(), controller->exitPictures.Budget());
}

// The pointer sweeping across every door of the gallery and back, 24 pixels a frame (a frame
// or a few on each door), once the gallery's exits stand with the pointer in a corner: the
// rooms held before are held after, and none the sweep crossed was made meanwhile. The
// pointer coming to rest on a door after it still has that door's room made.
TEST_F(DoorsTest, APointerSweepingAcrossTheDoorsKeepsTheRoomsHeld) {
  ASSERT_NO_FATAL_FAILURE(Go("gallery"));
  ASSERT_TRUE(FramesUntil([] { return controller->AreExitPicturesReady(); }));
  cExitPictures& ahead = controller->exitPictures;
  std::vector<std::string> held, left;
  for (const std::string& id : ahead.Likeliest()) (ahead.Holds(id) ? held : left).push_back(id);
  ASSERT_FALSE(left.empty()) << "all of the gallery's rooms fit";
  cObject* gallery = controller->GetCurrentLocationRoot();
  std::vector<RO50::TVec2> path;
  for (const cExitPictures::stDoor& door :
       cExitPictures::DoorsOf(*gallery, controller->previousLocationId)) {
    const RO50::TRect b = door.door->GetBounds(false);
    const RO50::TVec2 root = gallery->GetPosition();
    path.push_back({float(b.left + b.right) / 2 - root.x, float(b.top + b.bottom) / 2 - root.y});
  }
  ASSERT_GE(path.size(), 20u);
  for (size_t i = path.size(); i-- > 0;) path.push_back(path[i]);
  path.push_back({0, 0});
  RO50::TVec2 at{0, 0};
  int frames = 0;
  for (const RO50::TVec2& to : path) {
    const float dx = to.x - at.x, dy = to.y - at.y;
    const int steps = int(std::ceil(std::hypot(dx, dy) / 24));
    for (int i = 1; i <= steps; ++i, ++frames) {
      const float t = float(i) / float(steps);
      Input().pointer = {int(std::lround(at.x + dx * t)), int(std::lround(at.y + dy * t))};
      Frame();
      for (const std::string& id : held)
        ASSERT_TRUE(ahead.Holds(id)) << id << " went with the pointer at (" << Input().pointer.x
                                     << ", " << Input().pointer.y << "), frame " << frames;
    }
    at = to;
  }
  ASSERT_TRUE(FramesUntil([] { return controller->AreExitPicturesReady(); }));
  for (const std::string& id : held) EXPECT_TRUE(ahead.Holds(id)) << id;
  for (const std::string& id : left) EXPECT_FALSE(ahead.Holds(id)) << id << " made meanwhile";
  // The least likely door shown (the ending's waits for the last chapter's end).
  std::string last;
  for (const std::string& id : left)
    if (cObject* door = DoorTo(id); door && door->IsVisible() && door->IsEnabled()) last = id;
  ASSERT_FALSE(last.empty()) << "every door shown has its room held";
  ASSERT_NO_FATAL_FAILURE(PointAt(last));
  EXPECT_TRUE(FramesUntil([&] { return ahead.Holds(last); }))
      << last << " was never made with the pointer at rest on its door";
}

// A slide clicked the moment the gallery has come in, the pointer resting on the door since
// the gallery arrived (as a player who came in to go there): the room behind the gallery's
// sliding picture is drawn from the slide's first frames on, right behind it, so no more than
// two frames leave any of the picture dark, and a room held ahead is in within 100 ms of the
// click; the gallery's own arrival shows no more. A room a small machine's budget left out
// takes its time to be made, and the gallery stands still meanwhile: no dark either.
TEST_F(DoorsTest, ASlidesFirstFramesAreCovered) {
  struct stCase {
    const char* room;
    bool wayBack;     // the lab, the gallery's way back, stands in the history
    uint64_t budget;  // what may be held ahead
    bool held;        // the room is held ahead at the click
  };
  const stCase kCases[] = {{"pipes_room", false, cExitPictures::kBudgetBytes, true},
                           {"shift_chips_room", false, cExitPictures::kBudgetBytes, true},
                           {"heraldry_room", false, cExitPictures::kBudgetBytes, true},
                           {"lab", true, cExitPictures::kBudgetBytes, true},
                           {"minigame_mills", false, 0, false},
                           {"bookshelf_room", false, 0, false},
                           {"towertop_room", false, 1 * kMiB, false}};
  for (const stCase& c : kCases) {
    SCOPED_TRACE(std::string(c.room) + ", a budget of " + std::to_string(c.budget) + " bytes");
    controller->exitPictures.SetBudget(c.budget);
    ASSERT_NO_FATAL_FAILURE(Go("gallery"));
    ASSERT_NO_FATAL_FAILURE(PointAt(c.room));
    ASSERT_NO_FATAL_FAILURE(Go("lab"));
    controller->GotoLocation("gallery", 0, 0.6f, 1);
    std::vector<double> arrival;
    EXPECT_LE(FramesShowingTheDark(*controller, &arrival), 2) << Shares(arrival);
    ASSERT_EQ(Room(), "gallery");
    ASSERT_TRUE(controller->IsInputAllowed());
    cObject* door = DoorTo(c.room);
    ASSERT_NE(door, nullptr);
    ASSERT_EQ(controller->exitPictures.Holds(c.room), c.held) << "held ahead at the click";
    door->OnEvent(OnMouseClick, false);
    ASSERT_TRUE(controller->IsSwitching()) << "the click began no switch";
    ASSERT_NE(controller->scrollDirection, 0) << "the door's switch is no slide";
    // A room made at the click is timed by frames far quicker than its making (a fast
    // display's, a slow machine's decoding): the dark a slide runs ahead over shows in many.
    std::vector<double> slide;
    int in = -1;
    EXPECT_LE(FramesShowingTheDark(*controller, &slide, &in, c.held ? 16667 : 1000), 2)
        << Shares(slide);
    EXPECT_EQ(Room(), c.room);
    if (c.held) {
      EXPECT_LE(in, 6) << "the frame the room came in";
    }
    Settle();
  }
  controller->exitPictures.SetBudget(cExitPictures::kBudgetBytes);
}

// A mini-game's entry made ahead in steps, each no more work than its share holds at the cost
// the state counts for a piece (not the clock's word, which a loaded machine stretches): the
// rope board's pieces and the swap board's chips, the swap board's level read on a step of its
// own, every step making something, and the whole board made in the end.
TEST_F(DoorsTest, EachStepOfAnEntrysPreparationKeepsToItsShare) {
  constexpr double kShare = 2.0;
  auto* ropes = dynamic_cast<cMinigameRopes*>(GetGameState(kStateMinigameRopes));
  auto* swap = dynamic_cast<cMinigameMatch3Swap*>(GetGameState(kStateMinigameMatch3Swap));
  ASSERT_TRUE(ropes && swap);
  ASSERT_FALSE(ropes->loaded || swap->loaded) << "entered already: nothing is made ahead";
  ropes->Reset();
  swap->Reset();
  struct stCase {
    const char* board;
    cGameState* state;
    std::function<size_t()> made;
    int most;   // the most a step may make
    bool plan;  // its first step reads what to make and makes nothing
    size_t all;
  };
  const stCase kCases[] = {
      {"ropes", ropes, [&] { return ropes->PreparedPieces().size(); },
       cMinigameRopes::PiecesPerStep(kShare), false, 292},
      {"swap", swap, [&] { return swap->chipPool.size(); },
       cMinigameMatch3Swap::ChipsPerStep(kShare), true, 0}};
  for (const stCase& c : kCases) {
    SCOPED_TRACE(c.board);
    EXPECT_LE(c.most, 20) << "a step's most at 0.1 ms a piece";
    int steps = 0;
    for (bool done = false; !done && steps < 1000; ++steps) {
      const size_t before = c.made();
      done = c.state->PrepareEntry(kShare);
      const size_t made = c.made() - before;
      EXPECT_LE(made, size_t(c.most)) << "step " << steps;
      if (steps == 0 && c.plan) {
        EXPECT_EQ(made, 0u) << "the level is read on a step of its own";
      } else {
        EXPECT_GE(made, 1u) << "step " << steps;
      }
    }
    if (c.all) {
      EXPECT_EQ(c.made(), c.all);
    } else {
      EXPECT_GT(c.made(), 20u) << "the first fill's chips";
    }
    EXPECT_GT(steps, 2);
  }
  ropes->Reset();
  swap->Reset();
}

}  // namespace

