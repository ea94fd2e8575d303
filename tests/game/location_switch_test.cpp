// Locations and their switch: the transition timeline, slides, the history of four, the
// previous location, the first start, and the trees and pointers that must not outlive a
// switch.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "../states/plain_game_state.h"
#include "app/game_state.h"
#include "app/state_registry.h"
#include "game/exit_pictures.h"
#include "game_test_support.h"
#include "media/random_sound_set.h"
#include "media/render_targets.h"
#include "media/sound_manager.h"
#include "media/texture_atlas.h"
#include "media/video_stream.h"
#include "platform/framework/debug.h"
#include "platform/framework/null_renderer.h"
#include "platform/framework/platform.h"
#include "platform/framework/text_graphic.h"
#include "platform/framework/texture.h"
#include "scene/graphics.h"
#include "scene/transformation_controller.h"
#include "script/script_action.h"
#include "widgets/static_text.h"
#include "widgets/widgets.h"

namespace {

class SwitchTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    RegisterStates();
    Make("game_settings.xml");
    ASSERT_TRUE(controller->Init());
    gApplication->config.videoNormal.width = 1024;
    gApplication->config.videoNormal.height = 768;
  }
  void TearDown() override {
    GameTest::TearDown();
    UnregisterStates();
  }
  // Requests the switch and runs frames of dt until it is done; returns the frames the
  // fade-out took (the switch happens in the frame after).
  int Go(const std::string& id, float fade = 0.5f, float appear = 0.5f, int direction = 0,
         float dt = 0.125f) {
    controller->GotoLocation(id, fade, appear, direction);
    int frames = 0;
    while (!controller->UpdateLocationTransition(dt)) {
      if (++frames > 100) return -1;
    }
    controller->UpdateLocationSwitch();
    controller->StartCurrentLocation();
    return frames;
  }
  // Frames after the switch: the new location coming in, nothing pending.
  void FramesAfter(int n, float dt = 0.125f) {
    for (int i = 0; i < n; ++i) controller->UpdateLocationTransition(dt);
  }
  // A button of the GUI with a picture.
  void AddGuiButton() {
    cObject* button = TreeOf("<object name='menu_btn'>"
                             "<graphics source='../tests/fixtures/scene/opaque_8x4.png'/>"
                             "</object>")
                          .release();
    controller->GetMainGuiRoot()->AddChild(button);
    button->LoadResources();
  }
};

// A source that resolves to a folder (".\" is the assets folder itself) is a missing file:
// no tree is loaded, one line names the folder, and the game goes on.
TEST_F(SwitchTest, ASourceThatIsAFolderLoadsNoTree) {
  for (const char* source : {".\\", "..\\tests\\fixtures\\game\\loc\\"}) {
    controller->AddLocationRecord("folder", nullptr, source);
    RO50::pfTakeDbgCapture();
    ASSERT_GE(Go("folder"), 0) << source;
    EXPECT_EQ(controller->GetLocations().at("folder").root, nullptr) << source;
    const std::string dbg = RO50::pfTakeDbgCapture();
    EXPECT_NE(dbg.find("is a folder, not a file: treated as missing"), std::string::npos)
        << source << ": " << dbg;
    ASSERT_GE(Go("hall"), 0) << "the game goes on";
    EXPECT_NE(controller->GetLocations().at("hall").root, nullptr);
  }
}

TEST_F(SwitchTest, TimelineFadesOutSwitchesNextFrameThenFadesIn) {
  ASSERT_EQ(Go("hall"), 0) << "nothing to fade out first";
  EXPECT_EQ(controller->GetCurrentLocationName(), "hall");
  EXPECT_TRUE(controller->GetFlag("entered_hall"));
  controller->GotoLocation("cellar", 0.5f, 0.25f, 0);
  EXPECT_FALSE(controller->IsInputAllowed()) << "locked until the switch";
  EXPECT_FALSE(controller->inputStateScripted);
  EXPECT_TRUE(controller->UpdateLocationTransition(0)) << "dt 0 asks whether one is pending";
  std::vector<float> elapsed;
  bool due = false;
  int frame = 0;
  while (!due && frame < 10) {
    due = controller->UpdateLocationTransition(0.125f);
    elapsed.push_back(controller->transitionElapsed);
    ++frame;
  }
  EXPECT_EQ(elapsed, (std::vector<float>{0.125f, 0.25f, 0.375f, 0.5f, 0.5f}))
      << "the fade-out completes in frame 4, the switch is due in frame 5";
  controller->UpdateLocationSwitch();
  EXPECT_EQ(controller->GetCurrentLocationName(), "cellar");
  EXPECT_TRUE(controller->IsInputAllowed());
  EXPECT_FLOAT_EQ(controller->transitionElapsed, 0.0f);
  EXPECT_FALSE(controller->UpdateLocationTransition(0.125f));
  EXPECT_FALSE(controller->UpdateLocationTransition(0.125f));
  EXPECT_FALSE(controller->UpdateLocationTransition(0.125f));
  EXPECT_FLOAT_EQ(controller->transitionElapsed, 0.25f) << "appearing stops at the appear time";
  EXPECT_FALSE(controller->GetLocationRoot("hall")->IsVisible());
  EXPECT_TRUE(controller->GetLocationRoot("cellar")->IsVisible());
  EXPECT_EQ(gApplication->requestedStateId, kStatePlay);
}

// A click made while the locations change never reaches the new location, however late a
// slow frame hands it over: not in the switch's own frame, nor while the new location comes
// in. Once it is in, clicks count again.
TEST_F(SwitchTest, NoClickCountsUntilTheNewLocationIsIn) {
  ASSERT_GE(Go("hall"), 0);
  controller->GotoLocation("cellar", 0.25f, 0.5f, 0);
  while (!controller->UpdateLocationTransition(0.125f)) {
  }
  controller->UpdateLocationSwitch();
  controller->StartCurrentLocation();
  cObject* sign = TreeOf("<object name='sign'><event type='OnMouseClick'>"
                         "<action type='SetVar' expr='sign_clicks += 1'/></event></object>")
                      .release();
  controller->GetCurrentLocationRoot()->AddChild(sign, true);
  auto click = [&] {
    for (int state : {cInputManager::kPressed, cInputManager::kReleased}) {
      controller->SetObjectUnderCursor(sign);
      SetButton(cInputManager::kLeft, state);
      controller->DispatchInput();
    }
    SetButton(cInputManager::kLeft, cInputManager::kUp);
    return controller->GetIntVar("sign_clicks");
  };
  ASSERT_TRUE(controller->IsInputAllowed());
  EXPECT_EQ(click(), 0) << "the switch's own frame";
  controller->UpdateLocationTransition(0.125f);
  EXPECT_EQ(click(), 0) << "still coming in";
  while (controller->transitionElapsed < 0.5f) controller->UpdateLocationTransition(0.125f);
  EXPECT_EQ(click(), 1) << "in whole";
}

// The new location's tree is built in a frame of its own, after the request's frame and
// before the switch's; then what only the tree knows is made ahead too (a picture packed into
// an atlas, a video's headers and decoder). The pictures decoded ahead stay with the
// location, so that a close-up showing later finds its pictures decoded.
TEST_F(SwitchTest, TheTreeIsBuiltOnAFrameOfItsOwnAndTheCloseUpsPicturesAreKept) {
  cTextureAtlas atlas;
  struct stAtlasInUse {
    explicit stAtlasInUse(cTextureAtlas* a) { gApplication->textureAtlas = a; }
    ~stAtlasInUse() { gApplication->textureAtlas = nullptr; }
  } atlasInUse(&atlas);
  ASSERT_EQ(Go("hall"), 0);
  cLocationInfo& info = controller->locations["closet"];
  info.source = GameFixture("loc/gallery/closet.xml");
  info.folder = GameFixture("loc/gallery/");
  info.gameState = info.configuredGameState = kStatePlay;
  const std::string film = "../tests/fixtures/video/four_fps.ogv";
  controller->GotoLocation("closet", 0, 0.5f, 0);
  EXPECT_FALSE(controller->UpdateLocationTransition(0.125f)) << "the request's frame";
  EXPECT_EQ(info.root, nullptr) << "not built on the request's frame";
  EXPECT_FALSE(controller->UpdateLocationTransition(0.125f)) << "the tree's frame";
  ASSERT_NE(info.root, nullptr);
  EXPECT_EQ(cVideoStream::OpenedAhead(), std::vector<std::string>{film});
  EXPECT_TRUE(controller->UpdateLocationTransition(0.125f));
  controller->UpdateLocationSwitch();
  ASSERT_EQ(controller->GetCurrentLocationName(), "closet");
  EXPECT_TRUE(cVideoStream::OpenedAhead().empty()) << "the video took its stream";
  cObject* screen = info.root->FindChild("screen", true);
  ASSERT_NE(screen, nullptr);
  const cGraphics* video = screen->FindGraphics("film");
  ASSERT_NE(video, nullptr);
  ASSERT_NE(video->GetColorStream(), nullptr);
  EXPECT_TRUE(video->GetColorStream()->IsPlaying());
  auto held = [&](const cGraphics* g) {
    if (!g || !g->GetTexture()) return false;
    return std::find(info.heldPictures.begin(), info.heldPictures.end(), g->GetTexture()) !=
           info.heldPictures.end();
  };
  cObject* lamp = info.root->FindChild("lamp", true);
  ASSERT_NE(lamp, nullptr);
  EXPECT_TRUE(held(lamp->GetGraphics(0)))
      << "the atlas's picture was decoded on the switch's frame";
  cObject* closeup = info.root->FindChild("closeup", true);
  ASSERT_NE(closeup, nullptr);
  closeup->SetVisible(true, 0, false);
  EXPECT_TRUE(held(closeup->GetGraphics(0)))
      << "the close-up's picture was decoded again when it showed";
  RO50::TTexture::ReleasePrefetched();
}

// A location with pictures: one good (twice, once named through user_data), one that does
// not decode.
class PictureSwitchTest : public SwitchTest {
 protected:
  void SetUp() override {
    SwitchTest::SetUp();
    cLocationInfo& info = controller->locations["gallery"];
    info.source = GameFixture("loc/gallery/gallery.xml");
    info.folder = GameFixture("loc/gallery/");
    info.gameState = info.configuredGameState = kStatePlay;
  }
  void TearDown() override {
    RO50::TTexture::ReleasePrefetched();
    RO50::TTexture::SetDecodeWorkers(-1);
    SwitchTest::TearDown();
  }
  // One line per change of what the switch shows: the transition timer, the current and
  // pending location, whether the gallery shows, its entry and exit counts, and the sounds
  // paused and resumed, from the request until the location has appeared.
  std::vector<std::string> Record(const std::string& id, float fade, float appear, int direction) {
    std::vector<std::string> log;
    size_t sounds = neighbours.log.size();
    auto note = [&](const char* when) {
      cObject* gallery = controller->GetLocationRoot("gallery");
      std::string line = std::to_string(controller->transitionElapsed) + " " +
                         controller->GetCurrentLocationName() +
                         (controller->UpdateLocationTransition(0) ? " pending" : "") +
                         (gallery && gallery->IsVisible() ? " shown" : "") + " in " +
                         std::to_string(controller->GetIntVar("gallery_entered")) + " out " +
                         std::to_string(controller->GetIntVar("gallery_left"));
      for (; sounds < neighbours.log.size(); ++sounds) line += " | " + neighbours.log[sounds];
      if (log.empty() || log.back().substr(log.back().find(' ') + 1) != line) log.push_back(when + (" " + line));
    };
    controller->GotoLocation(id, fade, appear, direction);
    note("request");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      if (controller->UpdateLocationTransition(0.125f)) {
        controller->UpdateLocationSwitch();
        controller->StartCurrentLocation();
        note("switch");
      } else {
        note("frame");
      }
      if (!controller->UpdateLocationTransition(0) && controller->transitionElapsed >= appear)
        break;
    }
    return log;
  }
};

// What the player sees and every event of a switch keep their order whether the pictures
// decode at once or on workers (which may add frames at the end of the fade-out, the same
// picture held).
TEST_F(PictureSwitchTest, EventsAndFadeStepsKeepTheirOrder) {
  int round = 0;
  for (int workers : {0, 2}) {
    SCOPED_TRACE("decode workers " + std::to_string(workers));
    RO50::TTexture::SetDecodeWorkers(workers);
    // The gallery's counts go on from the round before (its tree is built again).
    auto counts = [&](int in, int out) {
      return " in " + std::to_string(round + in) + " out " + std::to_string(round + out);
    };
    const std::vector<std::string> enter = {
        "request 0.000000 hall pending" + counts(0, 0) + " | PauseNonVoice hall",
        "frame 0.125000 hall pending" + counts(0, 0),
        "frame 0.250000 hall pending" + counts(0, 0),
        "frame 0.375000 hall pending" + counts(0, 0),
        "frame 0.500000 hall pending" + counts(0, 0),
        "switch 0.000000 gallery shown" + counts(1, 0) + " | Resume gallery",
        "frame 0.125000 gallery shown" + counts(1, 0),
        "frame 0.250000 gallery shown" + counts(1, 0)};
    const std::vector<std::string> leave = {
        "request 0.000000 gallery pending shown" + counts(1, 1) + " | PauseNonVoice gallery",
        "frame 0.001000 gallery pending shown" + counts(1, 1),
        "switch 0.000000 hall" + counts(1, 1) + " | Resume hall",
        "frame 0.125000 hall" + counts(1, 1),
        "frame 0.250000 hall" + counts(1, 1),
        "frame 0.375000 hall" + counts(1, 1),
        "frame 0.500000 hall" + counts(1, 1)};
    Go("hall");
    EXPECT_EQ(Record("gallery", 0.5f, 0.25f, 0), enter);
    EXPECT_EQ(Record("hall", 0.3f, 0.5f, 1), leave) << "a slide";
    controller->DiscardLocationTree("gallery");
    ++round;
  }
}

// The picture that does not decode is missing alone; its debug line comes when the switch
// asks for it, once, as it did when pictures decoded in the switch.
TEST_F(PictureSwitchTest, APictureThatFailsLeavesTheOthersShown) {
  for (int workers : {0, 2}) {
    SCOPED_TRACE("decode workers " + std::to_string(workers));
    RO50::TTexture::SetDecodeWorkers(workers);
    Go("hall");
    RO50::pfTakeDbgCapture();
    controller->GotoLocation("gallery", 0.5f, 0.5f, 0);
    EXPECT_EQ(RO50::pfTakeDbgCapture().find("cannot decode"), std::string::npos)
        << "not at the request";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!controller->UpdateLocationTransition(0.125f) &&
           std::chrono::steady_clock::now() < deadline) {
    }
    controller->UpdateLocationSwitch();
    const std::string lines = RO50::pfTakeDbgCapture();
    EXPECT_NE(lines.find("cannot decode '"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("cannot decode '", lines.find("cannot decode '") + 1), std::string::npos)
        << "one line: " << lines;
    cObject* root = controller->GetCurrentLocationRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->IsVisible());
    ASSERT_NE(root->FindGraphics("painting"), nullptr);
    EXPECT_NE(root->FindGraphics("painting")->GetTexture(), nullptr);
    ASSERT_NE(root->FindGraphics("torn"), nullptr);
    EXPECT_EQ(root->FindGraphics("torn")->GetTexture(), nullptr);
    cObject* frame = root->FindChild("frame", false);
    ASSERT_TRUE(frame && frame->FindGraphics("copy"));
    EXPECT_EQ(frame->FindGraphics("copy")->GetTexture(), root->FindGraphics("painting")->GetTexture())
        << "named through user_data: the same picture";
    Go("hall");
    controller->DiscardLocationTree("gallery");
    RO50::TTexture::PurgeCache();
  }
}

// The porch leads to the gallery (and elsewhere): its exits' pictures are made ready in its
// idle frames. Its gallery holds only the good picture, which the read-ahead can measure.
class ExitPicturesTest : public PictureSwitchTest {
 protected:
  void SetUp() override {
    PictureSwitchTest::SetUp();
    controller->locations["gallery"].source = GameFixture("loc/gallery/measured.xml");
    cLocationInfo& info = controller->locations["porch"];
    info.source = GameFixture("loc/porch.xml");
    info.folder = GameFixture("loc/");
    info.gameState = info.configuredGameState = kStatePlay;
  }
  // How long a wait on the decode workers may take: generous, for a loaded machine of two
  // cores or a tool that runs one thread at a time.
  static constexpr std::chrono::seconds kPatience{30};
  // Frames here run back to back: the workers get the core between them.
  static void LetTheWorkersRun() { std::this_thread::yield(); }
  // Go with the wall clock's patience (a switch waits for the decode workers); false when the
  // location is not in within kPatience.
  bool Reach(const std::string& id) {
    if (controller->GetCurrentLocationName() == id) return true;
    controller->GotoLocation(id, 0.5f, 0.5f, 0);
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!controller->UpdateLocationTransition(0.125f)) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      LetTheWorkersRun();
    }
    controller->UpdateLocationSwitch();
    controller->StartCurrentLocation();
    return controller->GetCurrentLocationName() == id;
  }
  // Idle frames until the exits' pictures are ready; false when they are not within kPatience.
  bool StandUntilReady() {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!controller->AreExitPicturesReady()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      controller->UpdateLocationTransition(0.125f);
      LetTheWorkersRun();
    }
    return true;
  }
};

TEST_F(ExitPicturesTest, TheExitsAreReadFromEveryHandlerAndBranch) {
  Go("hall");
  Go("porch");
  cObject* root = controller->GetCurrentLocationRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(cExitPictures::ExitsOf(*root, "hall"),
            (std::vector<std::string>{"gallery", "tower", "hall", "nowhere"}));
}

// A click on an exit whose pictures are ready builds the gallery's tree on the frame after the
// click's and switches on the next one: the build and the entry never share a frame. A
// cancelled request gives the pictures back. Clicked before they are ready, or with nothing
// decoded ahead, the switch waits as it always did.
TEST_F(ExitPicturesTest, AClickOnAReadyExitSwitchesOnTheFrameAfterItsTrees) {
  struct stCase {
    int workers;
    bool stand;  // idle frames until the exits are ready
    int frames;  // frames from the click's to the switch's; -1: more than one
  };
  const stCase kCases[] = {{2, true, 2}, {0, true, 2}, {2, false, -1}};
  const uint64_t kPainting = 8 * 4 * 4;  // the gallery's one picture
  for (const stCase& c : kCases) {
    SCOPED_TRACE("workers " + std::to_string(c.workers) + (c.stand ? ", stood" : ", at once"));
    RO50::TTexture::SetDecodeWorkers(c.workers);
    ASSERT_TRUE(Reach("hall"));
    ASSERT_TRUE(Reach("porch"));
    if (c.stand) {
      ASSERT_TRUE(StandUntilReady());
    }
    const uint64_t held = controller->exitPictures.HeldBytes();
    EXPECT_EQ(held, c.stand && c.workers > 0 ? kPainting : 0u);
    controller->GotoLocation("gallery", 0, 0.5f, 1);
    controller->GotoLocation("porch", 0, 0.5f, 0);
    EXPECT_FALSE(controller->UpdateLocationTransition(0)) << "cancelled";
    EXPECT_EQ(controller->exitPictures.HeldBytes(), held) << "given back by the cancel";
    const uint64_t decodedBefore = RO50::TTexture::DecodedCount();
    controller->GotoLocation("gallery", 0, 0.5f, 1);
    int frames = 0;
    // Whether the gallery's picture was still undecoded after the frame that built its tree
    // (read after that frame's own look at it, so it was undecoded then too).
    bool undecodedAtBuild = false;
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!controller->UpdateLocationTransition(0.125f) &&
           std::chrono::steady_clock::now() < deadline) {
      ++frames;
      if (frames == 2) undecodedAtBuild = RO50::TTexture::DecodedCount() == decodedBefore;
      LetTheWorkersRun();
    }
    if (c.frames >= 0)
      EXPECT_EQ(frames, c.frames);
    else
      EXPECT_GT(frames, 1);
    // Where the pictures were ready the slide answered the click while the tree was built: the
    // porch's picture set off in that frame, one frame of the slide (0.125 s) ahead of the
    // entry in the next. Clicked at once, whether the workers finish before the tree is built
    // depends on the machine: either the picture was at hand then and the slide set off the
    // same, or it stood, not a frame of it run, while the picture was made (running ahead, it
    // would bare the dark behind it), whatever number of frames that took.
    const float lead = controller->slideLead;
    if (c.stand) {
      EXPECT_FLOAT_EQ(lead, 0.125f) << "the slide set off in the frame that built the tree";
    } else if (undecodedAtBuild) {
      EXPECT_FLOAT_EQ(lead, 0.0f) << "the porch stood while the picture was made, " << frames
                                  << " frames";
    } else {
      EXPECT_TRUE(lead == 0.0f || (frames == 2 && lead == 0.125f))
          << "the slide ran " << lead << " s over " << frames << " frames";
    }
    controller->UpdateLocationSwitch();
    // The gallery comes in right behind the porch's picture, where that got to.
    EXPECT_FLOAT_EQ(controller->transitionElapsed, lead) << "the slide's entry";
    controller->StartCurrentLocation();
    ASSERT_EQ(controller->GetCurrentLocationName(), "gallery");
    const cLocationInfo& gallery = controller->locations["gallery"];
    ASSERT_NE(gallery.root, nullptr);
    const cGraphics* painting = gallery.root->FindGraphics("painting");
    ASSERT_TRUE(painting && painting->GetTexture());
    EXPECT_NE(std::find(gallery.heldPictures.begin(), gallery.heldPictures.end(),
                        painting->GetTexture()),
              gallery.heldPictures.end());
    ASSERT_TRUE(Reach("hall"));
    controller->DiscardLocationTree("gallery");
    controller->DiscardLocationTree("porch");
    RO50::TTexture::PurgeCache();
  }
}

// An exit is measured from its pictures' headers before anything of it is decoded: one over
// the budget is left to its switch without a picture decoded, on the first visit as on the
// next; one that fits is made ready.
TEST_F(ExitPicturesTest, AnExitOverTheBudgetIsNeverDecoded) {
  const uint64_t kPainting = 8 * 4 * 4;  // the gallery's one picture
  struct stCase {
    uint64_t budget;
    uint64_t held, decoded;  // each visit
  };
  const stCase kCases[] = {{kPainting - 1, 0, 0}, {kPainting, kPainting, 1}};
  RO50::TTexture::SetDecodeWorkers(2);
  for (const stCase& c : kCases) {
    controller->exitPictures.SetBudget(c.budget);
    for (int visit = 1; visit <= 2; ++visit) {
      SCOPED_TRACE("budget " + std::to_string(c.budget) + ", visit " + std::to_string(visit));
      ASSERT_TRUE(Reach("hall"));
      controller->exitPictures.Clear();
      RO50::TTexture::PurgeCache();
      ASSERT_TRUE(Reach("porch"));
      const uint64_t before = RO50::TTexture::DecodedCount();
      ASSERT_TRUE(StandUntilReady());
      EXPECT_EQ(controller->exitPictures.HeldBytes(), c.held);
      EXPECT_EQ(RO50::TTexture::DecodedCount() - before, c.decoded);
    }
  }
  controller->exitPictures.SetBudget(cExitPictures::kBudgetBytes);
}

// An exit with a picture whose size its file's first bytes do not give (the torn one) may
// take any room: it counts as over the budget, so nothing of it is decoded ahead, and its
// switch decodes its pictures itself.
TEST_F(ExitPicturesTest, AnExitOfUnknownSizeIsLeftToItsSwitch) {
  controller->locations["gallery"].source = GameFixture("loc/gallery/gallery.xml");
  RO50::TTexture::SetDecodeWorkers(2);
  ASSERT_TRUE(Reach("hall"));
  RO50::TTexture::PurgeCache();
  ASSERT_TRUE(Reach("porch"));
  const uint64_t before = RO50::TTexture::DecodedCount();
  ASSERT_TRUE(StandUntilReady());
  EXPECT_EQ(controller->exitPictures.HeldBytes(), 0u);
  EXPECT_EQ(RO50::TTexture::DecodedCount() - before, 0u);
  ASSERT_TRUE(Reach("gallery"));
  const cGraphics* painting = controller->locations["gallery"].root->FindGraphics("painting");
  ASSERT_TRUE(painting);
  EXPECT_NE(painting->GetTexture(), nullptr);
  RO50::pfTakeDbgCapture();
}

// Only the current location's exits are held: the tower leads nowhere, so the gallery's
// picture, made ready as the porch's exit and shown by no one, goes.
TEST_F(ExitPicturesTest, PicturesOfPlacesTheNewLocationDoesNotLeadToGo) {
  RO50::TTexture::SetDecodeWorkers(2);
  ASSERT_TRUE(Reach("hall"));
  ASSERT_TRUE(Reach("porch"));
  ASSERT_TRUE(StandUntilReady());
  std::weak_ptr<RO50::TTexture> painting = RO50::TTexture::Get(GameFixture("loc/gallery/painting.png"));
  ASSERT_FALSE(painting.expired()) << "made ready as the porch's exit";
  // A tree an earlier test left may show the same picture: only the porch's hold must go.
  const long owners = painting.use_count();
  ASSERT_TRUE(Reach("tower"));
  ASSERT_TRUE(StandUntilReady());
  EXPECT_EQ(painting.use_count(), owners - 1);
  EXPECT_EQ(controller->exitPictures.HeldBytes(), 0u);
}

// Places of one picture each (hub 256 bytes, a 1 KiB, b 2 KiB, c 1 KiB), read ahead by a
// cExitPictures of its own: what its budget holds, in what order, and what it keeps.
class ExitBudgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RO50::TTexture::SetDecodeWorkers(2);
    for (const char* id : {"hub", "a", "b", "c"}) {
      cLocationInfo& info = locations[id];
      info.source = GameFixture(std::string("ahead/") + id + ".xml");
      info.folder = GameFixture("ahead/");
    }
  }
  void TearDown() override {
    ahead.Clear();
    RO50::TTexture::ReleasePrefetched();
    RO50::TTexture::SetDecodeWorkers(-1);
    RO50::TTexture::PurgeCache();
  }
  // Frames until every exit is held or left out; false when not within 30 s.
  bool Stand() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!ahead.Ready()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      ahead.Step(locations, 4.0);
      std::this_thread::yield();
    }
    return true;
  }
  // The picture of a place, held by whoever holds it.
  static std::weak_ptr<RO50::TTexture> Picture(const std::string& id) {
    return RO50::TTexture::Get(GameFixture("ahead/" + id + ".png"));
  }
  std::map<std::string, cLocationInfo> locations;
  cExitPictures ahead;
};

// The budget is filled in the order given, the exit under the pointer first; what does not
// fit is left to its switch, and the pictures that fit stay whole.
TEST_F(ExitBudgetTest, TheBudgetHoldsTheLikeliestExits) {
  struct stCase {
    const char* first;  // the exit under the pointer
    uint64_t budget;
    uint64_t held;
    std::vector<std::string> kept;  // the places whose pictures are held
  };
  const stCase kCases[] = {
      {"", 1 << 20, 4096, {"a", "b", "c"}},
      {"", 3072, 3072, {"a", "b"}},
      {"c", 3072, 2048, {"c", "a"}},  // b came third and did not fit
      {"b", 3072, 3072, {"b", "a"}},
      {"", 1024, 1024, {"a"}},
      {"", 0, 0, {}},
  };
  for (const stCase& c : kCases) {
    SCOPED_TRACE(std::string("first '") + c.first + "', budget " + std::to_string(c.budget));
    ahead.SetBudget(c.budget);
    ahead.Enter("hub", {"a", "b", "c"});
    ahead.PutFirst(c.first);
    ASSERT_TRUE(Stand());
    EXPECT_EQ(ahead.HeldBytes(), c.held);
    for (const char* id : {"a", "b", "c"}) {
      const bool kept = std::find(c.kept.begin(), c.kept.end(), id) != c.kept.end();
      EXPECT_EQ(ahead.BeginSwitch(id), kept) << id;
      ahead.CancelSwitch();
    }
    ahead.Clear();
    RO50::TTexture::PurgeCache();
  }
}

// The pointer's frames over the doors (a at x 0-99, b 100-199, c 200-299): one at rest on a
// door puts its exit first, the least likely held let go for it; one that only crosses doors,
// a frame or a few on each, neither lets a held exit go nor drops the one being made, and what
// the budget holds once it has passed is what it held before. A slow drift onto a door counts
// as rest once it has been there kDwellFrames frames.
TEST_F(ExitBudgetTest, APointerCrossingDoorsKeepsWhatIsHeldAndBeingMade) {
  struct stFrame {
    const char* door;
    int x;
  };
  // The doors the pointer crosses at 40 pixels a frame, from the corner to c and back.
  std::vector<stFrame> sweep;
  for (int x = 0; x <= 280; x += 40) sweep.push_back({x < 100 ? "a" : x < 200 ? "b" : "c", x});
  for (int x = 260; x >= 0; x -= 40) sweep.push_back({x < 100 ? "a" : x < 200 ? "b" : "c", x});
  sweep.push_back({"", -60});
  std::vector<stFrame> drift;
  for (int i = 0; i < cExitPictures::kDwellFrames; ++i) drift.push_back({"c", 200 + 10 * i});
  struct stCase {
    const char* what;
    bool standFirst;  // the budget is full (a and b held) before the pointer moves
    std::vector<stFrame> frames;
    std::vector<std::string> held;  // once the pointer has stopped and the exits stand
  };
  const stCase kCases[] = {
      {"a sweep once a and b are held", true, sweep, {"a", "b"}},
      {"a sweep while a is being made", false, sweep, {"a", "b"}},
      {"the pointer comes to rest on c", true, {{"", -60}, {"c", 250}, {"c", 251}}, {"a", "c"}},
      {"the pointer drifts onto c", true, drift, {"a", "c"}},
  };
  for (const stCase& c : kCases) {
    SCOPED_TRACE(c.what);
    ahead.SetBudget(3072);
    ahead.Enter("hub", {"a", "b", "c"});
    ahead.Point("", -60, 0);
    if (c.standFirst) {
      ASSERT_TRUE(Stand());
      ASSERT_TRUE(ahead.Holds("a") && ahead.Holds("b") && !ahead.Holds("c"));
    } else {
      // A loaded machine's workers may make a's one small picture within the step that asks
      // for it: a is let go and asked for again until the step leaves it being made.
      for (int tries = 0; tries < 50 && ahead.Making() != "a"; ++tries) {
        ahead.Clear();
        RO50::TTexture::PurgeCache();
        ahead.Enter("hub", {"a", "b", "c"});
        ahead.Point("", -60, 0);
        ahead.Step(locations, 4.0);
      }
      ASSERT_EQ(ahead.Making(), "a") << "a was made within the step that asked for it, each try";
    }
    const bool crosses = c.frames.size() == sweep.size();
    for (size_t i = 0; i < c.frames.size(); ++i) {
      std::vector<std::string> before;
      for (const char* id : {"a", "b", "c"})
        if (ahead.Holds(id) || ahead.Making() == id) before.push_back(id);
      ahead.Point(c.frames[i].door, c.frames[i].x, 0);
      ahead.Step(locations, 4.0);
      // The rest of the frame is the workers' (a door's room is measured and made meanwhile).
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
      if (!crosses) continue;
      for (const std::string& id : before)
        EXPECT_TRUE(ahead.Holds(id) || ahead.Making() == id)
            << id << " went as the pointer crossed '" << c.frames[i].door << "' at "
            << c.frames[i].x << " (frame " << i << ")";
    }
    ASSERT_TRUE(Stand());
    for (const char* id : {"a", "b", "c"}) {
      const bool held = std::find(c.held.begin(), c.held.end(), id) != c.held.end();
      EXPECT_EQ(ahead.Holds(id), held) << id;
    }
    ahead.Clear();
    RO50::TTexture::PurgeCache();
  }
}

// A dead end's way back keeps the exits held there: going back sends nothing again. Moving on
// to a place that does not lead back lets them go, and a smaller budget lets the least
// likely go at once.
TEST_F(ExitBudgetTest, ADeadEndKeepsItsWayBacksExitsUntilThePlayerMovesOn) {
  ahead.Enter("hub", {"a", "b"});
  ASSERT_TRUE(Stand());
  ASSERT_EQ(ahead.HeldBytes(), 3072u);
  std::weak_ptr<RO50::TTexture> a = Picture("a"), b = Picture("b");
  ahead.Enter("c", {"hub"});  // the dead end
  ASSERT_TRUE(Stand());
  EXPECT_EQ(ahead.HeldBytes(), 3072u + 256u) << "the way back, and its exits kept";
  ahead.Enter("hub", {"a", "b"});
  EXPECT_TRUE(ahead.Ready()) << "back at the hub, its exits are held still";
  EXPECT_EQ(ahead.HeldBytes(), 3072u);
  ahead.SetBudget(2048);
  EXPECT_EQ(ahead.HeldBytes(), 1024u) << "b, the less likely, went";
  EXPECT_TRUE(b.expired());
  ahead.Enter("a", {"c"});
  ASSERT_TRUE(Stand());
  EXPECT_EQ(ahead.HeldBytes(), 1024u) << "only c, a's exit";
  EXPECT_TRUE(a.expired()) << "a is not an exit of a, nor of c";
}

// The pictures a place let go are handed back to the system as soon as the next place is
// entered, not only once its exits are made.
TEST_F(SwitchTest, SlideMovesTheRootInAndTheSnapshotOut) {
  Go("hall");
  // The cellar's tree stands already: no frame of the slide builds it (on such a frame the old
  // picture sets off alone, AClickOnAReadyExitSwitchesOnTheFrameAfterItsTrees).
  controller->LoadLocationTree(controller->locations["cellar"], "cellar");
  controller->GotoLocation("cellar", 0.3f, 0.5f, 1);
  EXPECT_FLOAT_EQ(controller->fadeOutTime, 0.001f);
  EXPECT_EQ(controller->oldRootSnapshot, controller->GetLocationRoot("hall"));
  while (!controller->UpdateLocationTransition(0.125f)) {
  }
  controller->UpdateLocationSwitch();
  cObject* root = controller->GetCurrentLocationRoot();
  EXPECT_FLOAT_EQ(root->GetPosition().x, 1024.0f) << "starts at W";
  // The old picture's offset: where its centre is drawn, less the centre of the screen.
  auto snapshotOffset = [] {
    const auto& draws = RO50::NullRenderer::Draws();
    if (draws.empty() || draws.back().kind != RO50::TDrawRecord::kSprite || !draws.back().texture)
      return -99999.0f;
    const stAppConfig& config = gApplication->config;
    const float m = (float(config.videoWide.width) - float(config.videoNormal.width)) / 2;
    return draws.back().matrix.m[2][0] - float(draws.back().texture->GetWidth()) / 2 + m;
  };
  // Each frame: the root at W x (1 - t / appear), the old picture W to the left of where the
  // root was.
  controller->UpdateLocationTransition(0.25f);
  RO50::NullRenderer::ClearDraws();
  controller->DrawLocationTransition();
  EXPECT_FLOAT_EQ(root->GetPosition().x, 512.0f);
  EXPECT_FLOAT_EQ(snapshotOffset(), 0.0f);
  // The frame that ends the slide: the root was drawn at W / 2 still, the old picture's last
  // step lies beside it; the root stands in its place for the frames after.
  controller->UpdateLocationTransition(0.25f);
  RO50::NullRenderer::ClearDraws();
  controller->DrawLocationTransition();
  EXPECT_FLOAT_EQ(root->GetPosition().x, 0.0f);
  EXPECT_FLOAT_EQ(snapshotOffset(), -512.0f) << "no dark beside the root's last step";
  EXPECT_EQ(controller->oldRootSnapshot, nullptr) << "released at the end";
  EXPECT_EQ(controller->scrollDirection, 0);
  controller->UpdateLocationTransition(0.25f);
  RO50::NullRenderer::ClearDraws();
  controller->DrawLocationTransition();
  EXPECT_TRUE(RO50::NullRenderer::Draws().empty()) << "the slide is over";
  // Back to the hall in smaller steps: the old picture moves from 0 toward -W, one frame
  // behind the root.
  controller->GotoLocation("hall", 0.3f, 0.5f, 1);
  while (!controller->UpdateLocationTransition(0.125f)) {
  }
  controller->UpdateLocationSwitch();
  root = controller->GetCurrentLocationRoot();
  const float rootX[] = {768, 512, 256};
  const float pictureX[] = {0, -256, -512};
  for (int frame = 0; frame < 3; ++frame) {
    controller->UpdateLocationTransition(0.125f);
    RO50::NullRenderer::ClearDraws();
    controller->DrawLocationTransition();
    EXPECT_FLOAT_EQ(root->GetPosition().x, rootX[frame]) << "frame " << frame;
    EXPECT_FLOAT_EQ(snapshotOffset(), pictureX[frame]) << "frame " << frame;
  }
}

TEST_F(SwitchTest, FadeDrawsBlackWithTheTimersAlpha) {
  Go("hall");
  controller->GotoLocation("cellar", 0.5f, 0.5f, 0);
  auto lastAlpha = [] {
    const auto& draws = RO50::NullRenderer::Draws();
    if (draws.empty() || draws.back().verts.empty()) return -1;
    return int(draws.back().verts[0].color.argb >> 24);
  };
  controller->UpdateLocationTransition(0.25f);
  RO50::NullRenderer::ClearDraws();
  controller->DrawLocationTransition();
  EXPECT_EQ(lastAlpha(), 127) << "half way out";
  while (!controller->UpdateLocationTransition(0.25f)) {
  }
  controller->UpdateLocationSwitch();
  controller->UpdateLocationTransition(0.125f);
  RO50::NullRenderer::ClearDraws();
  controller->DrawLocationTransition();
  EXPECT_EQ(lastAlpha(), 191) << "a quarter into the appearing";
  // While the root runs a controller nothing is drawn.
  controller->GetCurrentLocationRoot()->AnimateChannel(1, 5.0f, false, false, false, {1, 1});
  RO50::NullRenderer::ClearDraws();
  controller->DrawLocationTransition();
  EXPECT_TRUE(RO50::NullRenderer::Draws().empty());
}

// A switch with no fade time and no direction cross-fades: the old location's picture lies
// over the new one and fades out over the appear time, then is let go.
TEST_F(SwitchTest, ZeroFadeCrossFadesFromThePicture) {
  Go("hall");
  controller->GotoLocation("cellar", 0.0f, 0.5f, 0);
  ASSERT_EQ(controller->oldRootSnapshot, controller->GetLocationRoot("hall"));
  while (!controller->UpdateLocationTransition(0.125f)) {
  }
  controller->UpdateLocationSwitch();
  for (float want : {0.75f, 0.5f, 0.25f}) {
    controller->UpdateLocationTransition(0.125f);
    RO50::NullRenderer::ClearDraws();
    controller->DrawLocationTransition();
    const auto& draws = RO50::NullRenderer::Draws();
    ASSERT_EQ(draws.size(), 1u) << want;
    EXPECT_EQ(draws[0].kind, RO50::TDrawRecord::kSprite) << "the picture, no black";
    EXPECT_FLOAT_EQ(draws[0].alpha, want);
  }
  controller->UpdateLocationTransition(0.125f);
  RO50::NullRenderer::ClearDraws();
  controller->DrawLocationTransition();
  EXPECT_TRUE(RO50::NullRenderer::Draws().empty());
  EXPECT_EQ(controller->oldRootSnapshot, nullptr);
}

// Pictures of the old location are lent out once and given back: a request repeated while
// the switch is pending keeps its picture, and a slide asked for while the last one is still
// appearing gives the last one's picture back.
TEST_F(SwitchTest, SlidePicturesAreGivenBack) {
  Go("hall");
  controller->GotoLocation("cellar", 0.3f, 0.5f, 1);
  controller->GotoLocation("cellar", 0.3f, 0.5f, 1);  // a double click on the exit
  while (!controller->UpdateLocationTransition(0.125f)) {
  }
  controller->UpdateLocationSwitch();
  controller->UpdateLocationTransition(0.125f);
  controller->DrawLocationTransition();
  controller->GotoLocation("attic", 0.3f, 0.5f, 2);  // while the cellar still slides in
  EXPECT_EQ(controller->oldRootSnapshot, controller->GetLocationRoot("cellar"));
  while (!controller->UpdateLocationTransition(0.125f)) {
  }
  controller->UpdateLocationSwitch();
  for (int i = 0; i < 6; ++i) {
    controller->UpdateLocationTransition(0.125f);
    controller->DrawLocationTransition();
  }
  EXPECT_EQ(controller->oldRootSnapshot, nullptr);
  EXPECT_EQ(gRenderTargets.GetFreeCount(), gRenderTargets.GetTextureCount())
      << "no texture is still lent out";
}

TEST_F(SwitchTest, SlideOffsets) {
  const struct {
    int direction;
    float x, y;
  } cases[] = {{1, 1024, 0}, {2, -1024, 0}, {3, 0, 768}, {4, 0, -768}, {0, 0, 0}, {9, 0, 0}};
  for (const auto& c : cases) {
    const RO50::TVec2 o = controller->GetSlideStartOffset(c.direction);
    EXPECT_FLOAT_EQ(o.x, c.x) << c.direction;
    EXPECT_FLOAT_EQ(o.y, c.y) << c.direction;
  }
}

TEST_F(SwitchTest, HistoryOfFourAndHiddenObjectScenes) {
  for (const char* id : {"hall", "cellar", "attic", "garden"}) Go(id);
  EXPECT_TRUE(controller->GetLocationRoot("hall")->IsLoaded());
  ASSERT_EQ(controller->visitedHistory.size(), 4u);
  // A hidden-object scene leaves the history alone, and is unloaded when left.
  Go("desk_hos");
  EXPECT_EQ(controller->visitedHistory.size(), 4u);
  EXPECT_EQ(controller->visitedHistory.front(), controller->FindLocation("hall"));
  Go("garden");
  FramesAfter(1);
  EXPECT_FALSE(controller->GetLocationRoot("desk_hos")->IsLoaded());
  // The fifth exploration location unloads the first.
  Go("tower");
  FramesAfter(1);
  EXPECT_EQ(controller->visitedHistory.size(), 4u);
  EXPECT_EQ(controller->visitedHistory.front(), controller->FindLocation("cellar"));
  EXPECT_FALSE(controller->GetLocationRoot("hall")->IsLoaded());
  EXPECT_TRUE(controller->GetLocationRoot("cellar")->IsLoaded());
}

// The switch's frame shows the new location and unloads nothing: the trees it lets go (the
// oldest of the history, the hidden-object scene left, the whole history on the way to the
// main menu) give their resources back on the frames after it, one tree a frame, oldest first.
TEST_F(SwitchTest, TreesLetGoAreUnloadedOnTheFramesAfterTheSwitch) {
  struct stCase {
    const char* what;
    std::vector<const char*> walk;  // entered in turn; the last one is the switch looked at
    std::vector<const char*> letGo;
  };
  const stCase kCases[] = {
      {"the fifth exploration location", {"hall", "cellar", "attic", "garden", "tower"}, {"hall"}},
      {"a hidden-object scene left", {"hall", "desk_hos", "cellar"}, {"desk_hos"}},
      {"into the main menu", {"hall", "cellar", "attic", "tower"}, {"hall", "cellar", "attic"}},
  };
  for (const stCase& c : kCases) {
    SCOPED_TRACE(c.what);
    Make("game_settings.xml");
    ASSERT_TRUE(controller->Init());
    if (std::string(c.what) == "into the main menu")
      controller->FindLocation("tower")->gameState = kStateMainMenu;
    for (size_t i = 0; i + 1 < c.walk.size(); ++i) Go(c.walk[i]);
    for (const char* id : c.letGo) ASSERT_TRUE(controller->GetLocationRoot(id)->IsLoaded()) << id;
    Go(c.walk.back());
    for (const char* id : c.letGo)
      EXPECT_TRUE(controller->GetLocationRoot(id)->IsLoaded()) << id << ": on the switch's frame";
    EXPECT_EQ(controller->GetTreesToUnloadCount(), c.letGo.size());
    for (size_t frame = 1; frame <= c.letGo.size(); ++frame) {
      FramesAfter(1);
      for (size_t i = 0; i < c.letGo.size(); ++i)
        EXPECT_EQ(controller->GetLocationRoot(c.letGo[i])->IsLoaded(), i >= frame)
            << c.letGo[i] << " after frame " << frame;
    }
    EXPECT_EQ(controller->GetTreesToUnloadCount(), 0u);
    EXPECT_TRUE(controller->GetCurrentLocationRoot()->IsLoaded());
  }
}

// A location let go is the same room when the player comes back, whether its tree went
// already or the player returns before its turn: the return keeps the tree, loaded, for good.
TEST_F(SwitchTest, AReturnToALocationLetGoFindsTheSameRoom) {
  for (const bool unloadedFirst : {true, false}) {
    SCOPED_TRACE(unloadedFirst ? "returned after its unload" : "returned before its turn");
    Make("game_settings.xml");
    ASSERT_TRUE(controller->Init());
    for (const char* id : {"hall", "cellar", "attic", "garden"}) Go(id);
    cObject* hall = controller->GetLocationRoot("hall");
    cObject* trapdoor = hall->FindChild("trapdoor", true);
    ASSERT_NE(trapdoor, nullptr);
    trapdoor->SetVisible(false, 0, false);
    Go("tower");
    if (unloadedFirst) {
      FramesAfter(1);
      ASSERT_FALSE(hall->IsLoaded());
    }
    Go("hall");
    FramesAfter(8);
    EXPECT_EQ(controller->GetLocationRoot("hall"), hall) << "not built again";
    EXPECT_TRUE(hall->IsLoaded());
    EXPECT_FALSE(trapdoor->IsVisible());
    EXPECT_EQ(controller->GetTreesToUnloadCount(), 0u);
    // It is the newest of the history again: four more locations let it go once more.
    for (const char* id : {"cellar", "attic", "garden", "tower"}) Go(id);
    EXPECT_TRUE(hall->IsLoaded()) << "on the switch's frame";
    FramesAfter(1);
    EXPECT_FALSE(hall->IsLoaded());
  }
}

// The ambient set of the location entered starts and the one left stops, also when the left
// location's tree was taken from its record by a reload (it stays on screen until the player
// has gone, and is hidden then like any other).
TEST_F(SwitchTest, AmbientSetsFollowTheSwitchAlsoFromAReloadedLocation) {
  cSoundManager sounds;
  gApplication->soundManager = &sounds;
  const std::string weighted = KS_FIXTURES "/sound/ambient/mixed.xml";
  sounds.LoadRandomSoundSet(weighted, "hall");
  sounds.LoadRandomSoundSet(weighted, "cellar");
  cRandomSoundSet* hall = sounds.FindRandomSoundSet("hall");
  cRandomSoundSet* cellar = sounds.FindRandomSoundSet("cellar");
  ASSERT_TRUE(hall && cellar);
  Go("hall");
  EXPECT_FALSE(hall->GetCandidates().empty()) << "started: its weighted chain waits";
  Go("cellar");
  EXPECT_TRUE(hall->GetCandidates().empty()) << "stopped";
  EXPECT_FALSE(cellar->GetCandidates().empty());
  // The cellar is reloaded while the player is in it, then left.
  cObject* shown = controller->GetCurrentLocationRoot();
  controller->DiscardLocationTree("cellar");
  Go("hall");
  EXPECT_TRUE(cellar->GetCandidates().empty()) << "the reloaded location's ambience stops";
  EXPECT_EQ(controller->GetDiscardedTreeCount(), 1u);
  EXPECT_FALSE(shown->IsVisible()) << "hidden when left";
  controller->Update(0.02f);
  EXPECT_EQ(controller->GetDiscardedTreeCount(), 0u);
  gApplication->soundManager = nullptr;
}

// A state that is not kept with the location it runs over (an overlay).
class cUnkeptState : public cPlainGameState {
 public:
  using cPlainGameState::cPlainGameState;
  bool IsLocationState() const override { return false; }
};

// Leaving a mini-game for an overlay: the location remembers the mini-game as its state, so
// that coming back returns to it; nothing else is remembered.
TEST_F(SwitchTest, LocationLeftInAMiniGameRemembersIt) {
  Go("hall");
  cLocationInfo* hall = controller->FindLocation("hall");
  cUnkeptState overlay(kStateAchievements);
  cPlainGameState minigame(enGameStateId(20));
  cPlainGameState menu(kStateMainMenu);
  struct stCase {
    cGameState* current;
    cGameState* previous;  // the top of the history; null: an empty history
    int want;
  } cases[] = {
      {&overlay, &minigame, 20},
      {&overlay, &menu, kStatePlay},
      {&overlay, nullptr, kStatePlay},
      {&minigame, &minigame, kStatePlay},  // a state kept with the location
  };
  for (const stCase& c : cases) {
    hall->gameState = kStatePlay;
    gApplication->currentState = c.current;
    gApplication->stateHistory.clear();
    if (c.previous) gApplication->stateHistory = {&menu, c.previous};
    EXPECT_EQ(GetPreviousGameState(), c.previous);
    controller->StoreLocationMinigame();
    EXPECT_EQ(hall->gameState, c.want) << c.current->GetStateId() << " after "
                                       << (c.previous ? c.previous->GetStateId() : -1);
  }
  gApplication->stateHistory.clear();
  gApplication->currentState = nullptr;
}

// GotoLocation with auto_zoom zooms the location onto the clicked object first: the root
// turns about the object's centre, input waits, and the switch comes only once the zoom is
// over.
TEST_F(SwitchTest, AutoZoomHoldsTheSwitchUntilTheZoomEnds) {
  controller->autoZoomController = cTransformationController::Load(GameFixture("anims.xml"), "turn");
  ASSERT_NE(controller->autoZoomController, nullptr);
  Go("hall");
  cObject* root = controller->GetCurrentLocationRoot();
  root->AddChild(TreeOf("<object name='lever'><area x='100' y='200' w='200' h='100'/>"
                        "<event type='OnMouseClick'><action type='GotoLocation' "
                        "location='cellar' auto_zoom='true'/></event></object>")
                     .release());
  root->FindChild("lever", true)->OnEvent(OnMouseClick, false);
  ASSERT_NE(root->GetController(), nullptr) << "the zoom runs on the root";
  EXPECT_NE(root->GetController(), controller->autoZoomController) << "a copy; ours stays";
  EXPECT_FLOAT_EQ(root->GetPivot().x, 200.0f);
  EXPECT_FLOAT_EQ(root->GetPivot().y, 250.0f);
  EXPECT_FLOAT_EQ(root->GetPosition().x, 200.0f);
  EXPECT_FALSE(controller->IsInputAllowed());
  for (int i = 0; i < 3; ++i) {
    root->Update(1.0f);
    EXPECT_FALSE(controller->UpdateLocationTransition(1.0f)) << "zooming, second " << i;
  }
  root->Update(1.5f);  // the four seconds are over
  EXPECT_EQ(root->GetController(), nullptr);
  EXPECT_FALSE(controller->UpdateLocationTransition(0.02f)) << "the 0.001 s fade runs";
  EXPECT_TRUE(controller->UpdateLocationTransition(0.02f));
  controller->UpdateLocationSwitch();
  EXPECT_EQ(controller->GetCurrentLocationName(), "cellar");
  EXPECT_TRUE(controller->IsInputAllowed());
}

// Map markers are locked and unlocked by script and unlocked by entering their location;
// each change is told to the marker's whole subtree.
TEST_F(SwitchTest, MapLocksByScriptAndByEntering) {
  controller->GetMainGuiRoot()->AddChild(
      TreeOf("<object name='map_box'><object name='map'><object name='cellar'>"
             "<object name='pin'><event type='OnMessage'>"
             "<if condition='$lock_location'><action type='SetVar' expr='locks += 1'/></if>"
             "<if condition='$unlock_location'><action type='SetVar' expr='unlocks += 1'/></if>"
             "</event></object></object></object></object>")
          .release());
  cLocationInfo* cellar = controller->FindLocation("cellar");
  auto script = TreeOf("<object name='s'><event type='OnMouseDown'>"
                       "<action type='LockLocationOnMap' location='cellar'/></event>"
                       "<event type='OnMouseUp'><action type='LockLocationOnMap' "
                       "location='cellar' lock='false'/></event>"
                       "<event type='OnMouseClick'><action type='LockLocationOnMap' "
                       "location='attic'/></event></object>");
  script->OnEvent(OnMouseDown, false);
  EXPECT_TRUE(cellar->lockedOnMap);
  EXPECT_EQ(controller->GetIntVar("locks"), 1);
  script->OnEvent(OnMouseUp, false);
  EXPECT_FALSE(cellar->lockedOnMap);
  EXPECT_EQ(controller->GetIntVar("unlocks"), 1);
  script->OnEvent(OnMouseClick, false);
  EXPECT_FALSE(controller->FindLocation("attic")->lockedOnMap) << "no marker: nothing";
  script->OnEvent(OnMouseDown, false);
  Go("cellar");
  EXPECT_FALSE(cellar->lockedOnMap) << "entered: unlocked";
  EXPECT_EQ(controller->GetIntVar("unlocks"), 2);
}

// The main menu is a location too: entering it empties the history (unloading its trees),
// hides the inventory panel and leaves the last location id, which a "continue" goes back to.
TEST_F(SwitchTest, EnteringTheMainMenuEmptiesTheHistory) {
  controller->FindLocation("tower")->gameState = kStateMainMenu;
  Go("hall");
  Go("cellar");
  cObject* panel = controller->inventory.panel;
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(controller->lastLocationId, "cellar");
  Go("tower");
  FramesAfter(2);
  EXPECT_TRUE(controller->visitedHistory.empty());
  EXPECT_FALSE(controller->GetLocationRoot("hall")->IsLoaded());
  EXPECT_FALSE(controller->GetLocationRoot("cellar")->IsLoaded());
  EXPECT_EQ(controller->lastLocationId, "cellar");
  EXPECT_FALSE(panel->IsVisible());
  EXPECT_EQ(gApplication->requestedStateId, kStateMainMenu);
}

// On its way out of the play the room fades without the GUI: the screens around the play show
// none, and buttons drawn over the fade would stand alone on black until the screen shows.
// Between two rooms of the play the GUI stays.
TEST_F(SwitchTest, TheGuiGoesWithTheFadeOutOfThePlayOnly) {
  struct stCase {
    int targetState;
    bool guiDrawn;
  };
  const stCase kCases[] = {{kStateCredits, false},   {kStateMainMenu, false},
                           {kStateMGCollector, false}, {kStateHOCollector, false},
                           {kStatePlay, true}};
  AddGuiButton();
  auto guiDraws = [this] {
    RO50::NullRenderer::ClearDraws();
    controller->Draw(false);
    return RO50::NullRenderer::Draws().size();
  };
  for (const stCase& c : kCases) {
    Go("hall");
    while (controller->IsSwitching()) controller->UpdateLocationTransition(0.25f);
    ASSERT_GT(guiDraws(), 0u) << "the GUI shows in the room; target state " << c.targetState;
    controller->FindLocation("tower")->gameState = c.targetState;
    controller->GotoLocation("tower", 0.5f, 0.5f, 0);
    controller->UpdateLocationTransition(0.25f);
    EXPECT_EQ(guiDraws() > 0, c.guiDrawn) << "half way out; target state " << c.targetState;
    while (!controller->UpdateLocationTransition(0.25f)) {
    }
    EXPECT_EQ(guiDraws() > 0, c.guiDrawn) << "faded out; target state " << c.targetState;
    controller->UpdateLocationSwitch();
    EXPECT_GT(guiDraws(), 0u) << "no switch pending: the controller draws what its state asks "
                              << "for; target state " << c.targetState;
  }
}

// Into the play from a screen that shows no GUI, the GUI comes in with the room's fade instead
// of standing on its black; between two rooms of the play it stays as it is.
TEST_F(SwitchTest, IntoThePlayTheGuiFadesInWithTheRoom) {
  AddGuiButton();
  // The highest alpha the GUI is drawn with; -1 when nothing of it is drawn.
  auto guiAlpha = [this] {
    RO50::NullRenderer::ClearDraws();
    controller->Draw(false);
    float alpha = -1;
    for (const RO50::TDrawRecord& d : RO50::NullRenderer::Draws()) alpha = std::max(alpha, d.alpha);
    return alpha;
  };
  struct stCase {
    int fromState;
    float alpha[3];  // at the switch, half way in, once in
  };
  const stCase kCases[] = {{kStateMainMenu, {-1, 0.5f, 1}},
                           {kStateCredits, {-1, 0.5f, 1}},
                           {kStatePlay, {1, 1, 1}}};
  for (const stCase& c : kCases) {
    SCOPED_TRACE(c.fromState);
    controller->FindLocation("tower")->gameState = c.fromState;
    ASSERT_GE(Go("tower"), 0);
    while (controller->IsSwitching()) controller->UpdateLocationTransition(0.25f);
    controller->GotoLocation("hall", 0.5f, 0.5f, 0);
    while (!controller->UpdateLocationTransition(0.25f)) {
    }
    controller->UpdateLocationSwitch();
    for (float want : c.alpha) {
      EXPECT_NEAR(guiAlpha(), want, 1e-4) << "at " << controller->transitionElapsed;
      controller->UpdateLocationTransition(0.25f);
    }
  }
}

TEST_F(SwitchTest, PreviousLocationAndTheCurrentOne) {
  controller->GotoLocation("$prev_location", 0.5f, 0.5f, 0);
  EXPECT_FALSE(controller->UpdateLocationTransition(0)) << "no previous location yet";
  Go("hall");
  Go("cellar");
  EXPECT_EQ(controller->previousLocationId, "hall");
  Go("$prev_location");
  EXPECT_EQ(controller->GetCurrentLocationName(), "hall");
  // To the current location: nothing pending.
  controller->GotoLocation("hall", 0.5f, 0.5f, 0);
  EXPECT_FALSE(controller->UpdateLocationTransition(0));
  EXPECT_TRUE(controller->IsInputAllowed());
}

TEST_F(SwitchTest, OnStartOnlyOnTheFirstEntry) {
  Go("hall");
  Go("cellar");
  Go("hall");
  EXPECT_EQ(controller->GetIntVar("hall_starts"), 1);
  EXPECT_TRUE(controller->FindLocation("hall")->started);
}

TEST_F(SwitchTest, CancellingAPendingSwitchGivesInputBack) {
  Go("hall");
  controller->GotoLocation("cellar", 0.5f, 0.5f, 0);
  ASSERT_FALSE(controller->IsInputAllowed());
  neighbours.log.clear();
  // An unknown id cancels the pending switch; input and the old root's sounds come back.
  controller->GotoLocation("nowhere", 0.5f, 0.5f, 0);
  EXPECT_FALSE(controller->UpdateLocationTransition(0));
  EXPECT_TRUE(controller->IsInputAllowed());
  EXPECT_TRUE(controller->inputStateScripted);
  EXPECT_FLOAT_EQ(controller->autoUnlockTime, 0.0f);
  EXPECT_EQ(neighbours.log, (std::vector<std::string>{"Resume hall"}));
  // The same for a request of the current location.
  controller->GotoLocation("cellar", 0.5f, 0.5f, 0);
  controller->GotoLocation("hall", 0.5f, 0.5f, 0);
  EXPECT_TRUE(controller->IsInputAllowed());
}

TEST_F(SwitchTest, DiscardedTreeStaysWhileShownAndPointersDieWithIt) {
  Go("hall");
  cObject* door = controller->GetLocationRoot("hall")->FindChild("cellar", true);
  controller->sceneHost.hovered = door;
  controller->lastHovered = door;
  controller->sceneHost.pressed = door;
  controller->pendingDiaryDrops.push_back(door);
  controller->DiscardLocationTree("hall");
  EXPECT_EQ(controller->GetLocationRoot("hall"), nullptr) << "the record lets it go";
  EXPECT_NE(controller->GetCurrentLocationRoot(), nullptr) << "still on screen";
  controller->Update(0.02f);
  EXPECT_EQ(controller->GetDiscardedTreeCount(), 1u);
  Go("cellar", 0.5f, 0.5f, 1);  // a slide keeps its picture until it has slid away
  controller->Update(0.02f);
  EXPECT_EQ(controller->GetDiscardedTreeCount(), 1u);
  // Pointers into the old tree taken while it slides away die with it too, and an action
  // parked on one of its objects is dropped, never run.
  cObject* trapdoor = controller->oldRootSnapshot->FindChild("trapdoor", true);
  ASSERT_NE(trapdoor, nullptr);
  controller->cursorCompanion = trapdoor;
  controller->cursorBoundingObject = trapdoor;
  controller->selectedItemCursorObject = trapdoor;
  stXmlDocument doc;
  XmlParseDocument(doc, "<action type='SetFlag' flag='parked_ran'/>");
  cScriptAction parked;
  ParseAction(doc.document->RootElement(), parked);
  XmlReleaseDocument(doc);
  controller->ParkContinuation(trapdoor, OnMouseClick, &parked);
  controller->UpdateLocationTransition(0.5f);
  controller->DrawLocationTransition();
  controller->Update(0.02f);
  EXPECT_EQ(controller->GetDiscardedTreeCount(), 0u);
  EXPECT_EQ(controller->lastHovered, nullptr);
  EXPECT_TRUE(controller->pendingDiaryDrops.empty());
  EXPECT_EQ(controller->cursorCompanion, nullptr);
  EXPECT_EQ(controller->cursorBoundingObject, nullptr);
  EXPECT_EQ(controller->selectedItemCursorObject, nullptr);
  EXPECT_FALSE(controller->GetFlag("parked_ran"));
  EXPECT_EQ(controller->GetContinuationCount(), 0u);
  // The next visit builds the tree again.
  Go("hall");
  EXPECT_NE(controller->GetLocationRoot("hall"), nullptr);
}

bool DiscardHall(enEventType, cObject*) {
  gApplication->gameController->DiscardLocationTree("hall");
  return true;
}

TEST_F(SwitchTest, TreeDiscardedByItsOwnScriptGoesAtTheNextUpdate) {
  cPlainGameState state(kStatePlay);
  state.RegisterHandler("discard_hall", DiscardHall);
  gApplication->currentState = &state;
  Go("hall");
  Go("cellar");
  cObject* trapdoor = controller->GetLocationRoot("hall")->FindChild("trapdoor", true);
  trapdoor->OnEvent(OnMouseClick, false);
  EXPECT_TRUE(controller->GetFlag("after_discard")) << "the handler ran to its end";
  EXPECT_EQ(controller->GetDiscardedTreeCount(), 1u) << "not deleted under its own script";
  controller->Update(0.02f);
  EXPECT_EQ(controller->GetDiscardedTreeCount(), 0u);
  gApplication->currentState = nullptr;
}

TEST_F(SwitchTest, SwitchTrimsTheRealRenderTargetPool) {
  Go("hall");
  for (int i = 0; i < 3; ++i) gRenderTargets.GrowPool();
  Go("cellar");
  EXPECT_LE(gRenderTargets.GetFreeCount(), 1u) << "one spare texture stays";
}

TEST_F(SwitchTest, LocationTooltipFollowsTheExitCursor) {
  ASSERT_TRUE(RO50::TPlatform::GetInstance()->GetStringTable()->Load(
      KS_FIXTURES "/game/strings.xml"));
  auto tooltip = TreeOf("<object name='location_tooltip'><object name='box'>"
                        "<area x='0' y='0' w='100' h='40'/></object></object>");
  controller->locationTooltip = tooltip.get();
  Go("hall");
  cObject* exit = controller->GetLocationRoot("hall")->FindChild("cellar", true);
  cObject* box = tooltip->FindChild("box", true);
  struct stCase {
    const char* cursor;
    int px, py;
    float x, y;
  } cases[] = {
      {"go_back", 500, 300, 500 - 50 - 24, 300 - 40 - 48},
      {"go_front", 500, 300, 500 - 50 - 24, 300},
      {"go_left", 500, 300, 500, 300 - 20 - 24},
      {"go_right", 500, 300, 500 - 100 - 48, 300 - 20 - 24},
      {"go_left", 1010, 300, 1024 - 50, 300 - 20 - 24},  // clamped at the right edge
  };
  for (const stCase& c : cases) {
    exit->SetCursorName(c.cursor);
    SetPointer(c.px, c.py);
    controller->sceneHost.hovered = exit;
    controller->UpdateLocationTooltip(0);
    EXPECT_TRUE(tooltip->IsVisible()) << c.cursor;
    EXPECT_FLOAT_EQ(box->GetPosition().x, c.x) << c.cursor << " " << c.px;
    EXPECT_FLOAT_EQ(box->GetPosition().y, c.y) << c.cursor << " " << c.px;
  }
  // Full screen on a 16:9 desktop: kept on the picture, the 4:3 one between bars or the wide
  // frame (x -171..1195), whose right part it could not reach.
  for (const bool wide : {false, true}) {
    cWideDesktop desktop(wide);
    const float right = wide ? 1195.0f : 1024.0f;
    SetPointer(wide ? 1180 : 1010, 300);
    controller->UpdateLocationTooltip(0);
    EXPECT_NEAR(box->GetPosition().x, right - 50, 1.0f) << (wide ? "wide frame" : "4:3");
    SetPointer(wide ? -160 : 10, 300);
    controller->UpdateLocationTooltip(0);
    EXPECT_NEAR(box->GetPosition().x, right - (wide ? 1366 : 1024) + 50, 1.0f)
        << (wide ? "wide frame" : "4:3") << ", left";
  }
  // A text box wider than the screen: the clamp's low edge is above its high edge and the
  // low edge wins, wherever the pointer is.
  box->SetArea(RO50::TRect{0, 0, 1200, 40}, false);
  box->RecomputeBounds();
  for (int px : {0, 500, 1020}) {
    SetPointer(px, 300);
    controller->UpdateLocationTooltip(0);
    EXPECT_FLOAT_EQ(box->GetPosition().x, 600.0f) << px;
  }
  // Another cursor hides it; so does a location whose name is missing ("#####").
  exit->SetCursorName("hand");
  controller->UpdateLocationTooltip(0);
  EXPECT_FALSE(tooltip->IsVisible());
  exit->SetCursorName("go_left");
  exit->SetName("attic");
  controller->sceneHost.hovered = exit;
  controller->UpdateLocationTooltip(0);
  EXPECT_FALSE(tooltip->IsVisible());
  controller->locationTooltip = nullptr;
  RO50::TPlatform::GetInstance()->GetStringTable()->Load("strings.xml");
}

// An exit named after one place whose click leads to another under a condition (a replay's
// way back): the tooltip names where the click leads now, never the place of its name.
TEST_F(SwitchTest, LocationTooltipNamesWhereTheClickLeadsNow) {
  RegisterWidgets();  // the tooltip's text
  ASSERT_TRUE(RO50::TPlatform::GetInstance()->GetStringTable()->Load(
      KS_FIXTURES "/game/strings.xml"));
  auto tooltip = TreeOf("<object name='location_tooltip'><object name='box'>"
                        "<area x='0' y='0' w='100' h='40'/>"
                        "<object name='label' type='text'><text text=''/></object>"
                        "</object></object>");
  controller->locationTooltip = tooltip.get();
  Go("hall");
  auto exit = TreeOf("<object name='hall' cursor='go_back'><area x='0' y='0' w='50' h='50'/>"
                     "<event type='OnMouseClick'><if condition='$replay'>"
                     "<action type='GotoLocation' location='cellar'/>"
                     "<else><action type='GotoLocation' location='hall'/></else>"
                     "</if></event></object>");
  auto* label = dynamic_cast<GUI::cStaticText*>(tooltip->FindChild("label", true));
  ASSERT_NE(label, nullptr);
  ASSERT_NE(label->GetTextGraphic(), nullptr);
  const struct {
    bool replay;
    const char* text;
  } cases[] = {{false, "Go to The hall"}, {true, "Go to The cellar"}};
  for (const auto& c : cases) {
    if (c.replay)
      controller->BeginReplays(kStateMGCollector, "replays");
    else
      controller->EndReplays();
    SetPointer(500, 300);
    controller->sceneHost.hovered = exit.get();
    controller->UpdateLocationTooltip(0);
    EXPECT_TRUE(tooltip->IsVisible()) << "replay " << c.replay;
    EXPECT_EQ(label->GetTextGraphic()->GetText(), c.text) << "replay " << c.replay;
  }
  controller->EndReplays();
  // Leading to a place without a name of its own: no tooltip rather than a wrong one.
  controller->locations["replays"];
  auto unnamed = TreeOf("<object name='hall' cursor='go_back'><area x='0' y='0' w='50' h='50'/>"
                        "<event type='OnMouseClick'>"
                        "<action type='GotoLocation' location='replays'/></event></object>");
  controller->sceneHost.hovered = unnamed.get();
  controller->UpdateLocationTooltip(0);
  EXPECT_FALSE(tooltip->IsVisible());
  controller->sceneHost.hovered = nullptr;
  controller->locationTooltip = nullptr;
  RO50::TPlatform::GetInstance()->GetStringTable()->Load("strings.xml");
}

}  // namespace
