// What the demo's rooms make ahead and keep, played on the null back-end: a mini-game's board
// is made while the room that leads to it stands, and pictures whose colours went to the
// display answer the pointer from their alpha exactly as they did from their colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/state_registry.h"
#include "demo_player.h"
#include "game/exit_pictures.h"
#include "minigames/match3_swap/match3_swap_state.h"
#include "minigames/ropes/minigame_ropes.h"
#include "platform/framework/debug.h"
#include "platform/framework/texture.h"
#include "scene/graphics.h"
#include "scene/object.h"

namespace {

class DemoReadAheadTest : public DemoPlayerTest {
 public:
  static void SetUpTestSuite() { BeginSuite("ks_demo_read_ahead"); }
  static void TearDownTestSuite() { EndSuite(); }

  // The read-ahead's share of a frame: a frame that has entry work left spends this much of
  // the wall clock on it (and one piece more at most), then leaves the rest to the next.
  static constexpr double kShareMs = 2.0;
  // What making one piece or chip may cost the game's thread, whatever the machine's load: a
  // quarter of the share. Measured at 0.05-0.065 ms (a release build, beside other builds at
  // load 6-20); a piece several times dearer fails. Code built without optimisation or with
  // a sanitizer runs several times slower throughout, and gets five times the budget.
#if defined(__OPTIMIZE__) && !defined(__SANITIZE_ADDRESS__)
  static constexpr double kPieceCpuMs = 0.2;
#else
  static constexpr double kPieceCpuMs = 1.0;
#endif

  // The entry work of the gallery's exits as the read-ahead did it.
  struct stReadAhead {
    int frames = -1;       // frames from the first piece made to the last; -1: not done
    double beyondMs = 0;   // their wall clock beyond the quickest frame with no work left
    double cpuMs = 0;      // the game thread's CPU in them beyond the frames without the work
    size_t made = 0;       // pieces and chips made
    std::string Told() const {
      return std::to_string(made) + " made in " + std::to_string(frames) + " frames, " +
             std::to_string(beyondMs) + " ms beyond frames without the work, " +
             std::to_string(cpuMs) + " ms of the thread's CPU";
    }
  };

  // The gallery entered, once for the suite (by the first test that asks), and stood in until
  // the read-ahead has made nothing more of the ropes' pieces and the swap board's chips for
  // 30 frames (a minute of frames at most): it makes at least one a frame from its first
  // until it has none left to make.
  static const stReadAhead& GalleryReadAhead() {
    static const stReadAhead read = [] {
      auto* ropes = dynamic_cast<cMinigameRopes*>(GetGameState(kStateMinigameRopes));
      auto* swap = dynamic_cast<cMinigameMatch3Swap*>(GetGameState(kStateMinigameMatch3Swap));
      if (!ropes || !swap) return stReadAhead{};
      return StandInTheGallery(*ropes, *swap);
    }();
    return read;
  }
  static stReadAhead StandInTheGallery(cMinigameRopes& ropes, cMinigameMatch3Swap& swap) {
    const auto count = [&] { return ropes.PreparedPieces().size() + swap.chipPool.size(); };
    stReadAhead out;
    controller->GotoLocation("gallery", 0, 0, 0);
    std::vector<double> times, cpu;
    size_t last = count();
    int first = -1, lastGrowth = -1;
    for (int frame = 0; frame < 3600 && (first < 0 || frame - lastGrowth <= 30); ++frame) {
      const auto start = std::chrono::steady_clock::now();
      const double cpuStart = RO50::pfThreadCpuMs();
      Frames(1);
      cpu.push_back(RO50::pfThreadCpuMs() - cpuStart);
      times.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count());
      if (count() != last) {
        last = count();
        if (first < 0) first = frame;
        lastGrowth = frame;
      }
    }
    if (first < 0 || int(times.size()) - lastGrowth <= 30 || Room() != "gallery") return out;
    out.frames = lastGrowth - first + 1;
    out.made = last;
    const double quickest = *std::min_element(times.begin() + lastGrowth + 1, times.end());
    for (int f = first; f < lastGrowth; ++f) out.beyondMs += times[size_t(f)] - quickest;
    // The idle frames' CPU at their median: what a frame costs without the work.
    std::vector<double> idle(cpu.begin() + lastGrowth + 1, cpu.end());
    std::nth_element(idle.begin(), idle.begin() + idle.size() / 2, idle.end());
    const double idleCpu = idle[idle.size() / 2];
    for (int f = first; f <= lastGrowth; ++f) out.cpuMs += cpu[size_t(f)] - idleCpu;
    return out;
  }

  // Every frame but the last that had entry work left spent its share on it: the frames are
  // no more than the work over the share, and one. And the work itself is cheap, by the game
  // thread's CPU, which the wall clock's share cannot tell: a piece ten times dearer would
  // only take ten times the frames.
  static void ExpectWithinItsShare(const stReadAhead& r) {
    ASSERT_GE(r.frames, 0) << "the read-ahead did not finish: " << r.Told();
    ASSERT_GT(r.made, 0u) << "the read-ahead made nothing: " << r.Told();
    EXPECT_LE(r.frames - 1, int(r.beyondMs / (kShareMs * 0.9)))
        << "a frame with work left spent less than its share of " << kShareMs
        << " ms on it: " << r.Told();
    EXPECT_LE(r.cpuMs / double(r.made), kPieceCpuMs)
        << "a piece's making cost more of the thread's CPU than its budget: " << r.Told();
  }
};

// The ropes' pieces are made by the gallery's read-ahead while it stands; the ropes' entry
// puts those very pieces on its board and makes none itself.
TEST_F(DemoReadAheadTest, TheRopesPiecesAreMadeWhileTheGalleryStands) {
  auto* ropes = dynamic_cast<cMinigameRopes*>(GetGameState(kStateMinigameRopes));
  ASSERT_NE(ropes, nullptr);
  ASSERT_FALSE(ropes->loaded);
  ExpectWithinItsShare(GalleryReadAhead());
  std::vector<const cObject*> made;
  for (const std::unique_ptr<cObject>& piece : ropes->PreparedPieces()) made.push_back(piece.get());
  ASSERT_FALSE(made.empty());
  // Asked for a slice of none, an entry with pieces left makes one: this one makes none.
  EXPECT_TRUE(ropes->PrepareEntry(0)) << "every piece is made";
  EXPECT_EQ(ropes->PreparedPieces().size(), made.size()) << "by the read-ahead";
  // Each is finished ahead too: named for its place on the board, kept out of the save, its
  // plain body alone showing; the entry only puts it on the board.
  for (size_t i = 0; i < made.size(); ++i) {
    const cObject& piece = *made[i];
    ASSERT_EQ(piece.GetName(), "c_" + std::to_string(i));
    EXPECT_FALSE(piece.IsSavingEnabled()) << i;
    for (size_t g = 0; g < piece.GetGraphicsCount(); ++g)
      EXPECT_EQ(piece.GetGraphics(g)->IsVisible(), g == 0) << "piece " << i << ", graphics " << g;
  }
  Enter("minigame_ropes");
  ASSERT_EQ(Room(), "minigame_ropes");
  ASSERT_TRUE(ropes->loaded);
  ASSERT_EQ(ropes->pieces.size(), made.size());
  for (size_t i = 0; i < made.size(); ++i) ASSERT_EQ(ropes->pieces[i], made[i]) << i;
  EXPECT_TRUE(ropes->PreparedPieces().empty());
}

// The swap board's chips are made into its pool by the gallery's read-ahead while it stands;
// its entry takes them from there and makes a chip of a type only once every one of that
// type made ahead lies on the board.
TEST_F(DemoReadAheadTest, TheSwapBoardsChipsAreMadeWhileTheGalleryStands) {
  auto* swap = dynamic_cast<cMinigameMatch3Swap*>(GetGameState(kStateMinigameMatch3Swap));
  ASSERT_NE(swap, nullptr);
  ASSERT_FALSE(swap->loaded);
  ExpectWithinItsShare(GalleryReadAhead());
  Enter("gallery");
  ASSERT_EQ(Room(), "gallery");
  const size_t pool = swap->chipPool.size();
  // Asked for a slice of none, an entry with chips left makes one: this one makes none.
  EXPECT_TRUE(swap->PrepareEntry(0)) << "every chip is made";
  EXPECT_EQ(swap->chipPool.size(), pool) << "by the read-ahead";
  std::map<int, std::set<const cObject*>> made;
  for (const cObject* chip : swap->chipPool) made[cMinigameMatch3Swap::TagOf(chip)].insert(chip);
  ASSERT_FALSE(made.empty());
  Enter("minigame_match3swap");
  ASSERT_EQ(Room(), "minigame_match3swap");
  ASSERT_TRUE(swap->loaded);
  ASSERT_NE(swap->level, nullptr);
  std::map<int, int> ahead, onEntry;
  for (int y = 0; y < swap->level->height; ++y)
    for (int x = 0; x < swap->level->width; ++x)
      if (const cObject* chip = swap->GetChipAt(x, y)) {
        const int tag = cMinigameMatch3Swap::TagOf(chip);
        ++(made[tag].count(chip) ? ahead : onEntry)[tag];
      }
  EXPECT_FALSE(ahead.empty());
  for (const auto& [tag, n] : onEntry)
    EXPECT_EQ(ahead[tag], int(made[tag].size()))
        << "type " << tag << ": " << n << " made on entry while the pool held one made ahead";
}

// Every picture of the demo's rooms with a pick mask answers the pointer over a grid across
// it the same from its alpha alone (its colours gone to the display) as from its colours.
TEST_F(DemoReadAheadTest, EveryPickMaskAnswersTheSameFromTheAlphaAlone) {
  std::vector<std::string> rooms = {"hall", "study", "garden", "lab", "gallery"};
  Enter("gallery");
  ASSERT_EQ(Room(), "gallery");
  for (const std::string& id :
       cExitPictures::ExitsOf(*controller->GetCurrentLocationRoot(), "lab"))
    if (id != "lab" && id != "ending") rooms.push_back(id);  // the ending leaves the play
  size_t pickable = 0, alphaOnly = 0, over = 0;
  for (const std::string& room : rooms) {
    Enter(room);
    if (Room() != room) {
      ADD_FAILURE() << "the room " << room << " was not entered";
      continue;
    }
    std::vector<cGraphics*> masked;
    std::function<void(cObject&)> collect = [&](cObject& o) {
      for (size_t i = 0; i < o.GetGraphicsCount(); ++i)
        if (cGraphics* g = o.GetGraphics(i); g && g->HasPickMask() && g->GetTexture())
          masked.push_back(g);
      for (size_t i = 0; i < o.GetChildCount(); ++i) collect(*o.GetChild(i));
    };
    collect(*controller->GetCurrentLocationRoot());
    for (cGraphics* g : masked) {
      const RO50::TRect b = g->GetBounds();
      const auto answers = [&] {
        std::vector<bool> out;
        for (int y = 0; y <= 24; ++y)
          for (int x = 0; x <= 24; ++x)
            out.push_back(g->IsPointOver(RO50::TVec2(float(b.left + (b.right - b.left) * x / 24),
                                                     float(b.top + (b.bottom - b.top) * y / 24))));
        return out;
      };
      const std::shared_ptr<RO50::TTexture> texture = g->GetTexture();
      ++pickable;
      if (!texture->Pixels()) ++alphaOnly;
      const std::vector<bool> fromAlpha = answers();
      texture->RestorePixels(true);
      ASSERT_NE(texture->Pixels(), nullptr);
      const std::vector<bool> fromColours = answers();
      EXPECT_EQ(fromAlpha, fromColours) << room << ": " << g->GetName();
      for (bool a : fromColours) over += a ? 1 : 0;
    }
  }
  EXPECT_GT(pickable, 10u);
  // A pick mask that is never drawn keeps its colours here unless it was decoded ahead.
  EXPECT_GT(alphaOnly, 10u) << "of " << pickable << " had let their colours go";
  EXPECT_GT(over, 0u);
}

// A door clicked before its room's pictures are made: the gallery stands still while they are
// made (a picture setting off alone would bare the dark behind it all that time), and the
// room comes in only once every picture it shows is decoded, sliding in from its start.
TEST_F(DemoReadAheadTest, ASlideToARoomNotMadeAheadWaitsWithTheOldRoomAndComesInWhole) {
  struct stCase {
    const char* door;
    const char* room;
  };
  const stCase kCases[] = {{"door_heraldry", "heraldry_room"},
                           {"door_chains", "minigame_crossed_chains"},
                           {"door_pipes", "pipes_room"}};
  for (const char* chapter : {"chapter2_open", "chapter3_open", "chapter4_open"})
    controller->SetFlag(chapter, true);
  Enter("gallery");
  RO50::TTexture::SetDecodeWorkers(2);
  for (const stCase& c : kCases) {
    SCOPED_TRACE(c.room);
    Enter("gallery");
    ASSERT_EQ(Room(), "gallery");
    ASSERT_FALSE(controller->exitPictures.Holds(c.room)) << "made ahead already";
    cObject* door = Find(c.door);
    ASSERT_NE(door, nullptr);
    door->OnEvent(OnMouseClick, false);
    // The click's frame is frame 0.
    int moved = -1, in = -1;
    std::vector<std::string> missing;
    // Frames run back to back here: the workers are given 30 s of the wall clock.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The slide moves on the frames after the room came in, so those frames are run too.
    for (int frame = 0; (in < 0 || (moved < 0 && frame <= in + 3)) &&
                        std::chrono::steady_clock::now() < deadline;
         ++frame) {
      Frames(1);
      if (moved < 0 && SwitchHasMoved(*controller)) moved = frame;
      if (in >= 0) continue;
      if (Room() != c.room) {
        std::this_thread::yield();  // the workers decode between the frames
        continue;
      }
      in = frame;
      std::function<void(const cObject&)> collect = [&](const cObject& o) {
        if (!o.IsVisible()) return;
        for (size_t i = 0; i < o.GetGraphicsCount(); ++i)
          if (const cGraphics* g = o.GetGraphics(i);
              g && g->IsVisible() && g->GetType() == eGraphicsImage && !g->GetSource().empty() &&
              !g->GetTexture())
            missing.push_back(o.GetName() + ": " + g->GetSource());
        for (size_t i = 0; i < o.GetChildCount(); ++i) collect(*o.GetChild(i));
      };
      collect(*controller->GetCurrentLocationRoot());
    }
    ASSERT_GE(in, 0) << "the room never came in";
    EXPECT_GE(moved, in) << "the gallery's picture set off alone at frame " << moved;
    EXPECT_LE(moved, in + 1) << "the slide set off at frame " << moved;
    EXPECT_EQ(missing, std::vector<std::string>{});
    Settle();
  }
  RO50::TTexture::SetDecodeWorkers(0);
  for (const char* chapter : {"chapter2_open", "chapter3_open", "chapter4_open"})
    controller->SetFlag(chapter, false);
}

}  // namespace
