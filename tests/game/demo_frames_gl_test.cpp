// The demo's rooms played through the OpenGL back-end on SDL's offscreen driver. Once a room
// has settled, its frames send the device no pixels and read none back: a texture cleared or
// masked on the CPU would go up again every frame, and an effect run on the CPU reads the
// frame back, which stalls a GPU until everything before it is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "app/cursors.h"
#include "app/input_manager.h"
#include "demo_game.h"
#include "game/exit_pictures.h"
#include "platform/framework/backend.h"
#include "platform/framework/renderer.h"
#include "platform/framework/soft_raster.h"
#include "platform/framework/texture.h"
#include "scene/graphics.h"
#include "scene/object.h"

namespace {

constexpr float kFrame = 1.0f / 60;

class DemoFramesGl : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!StartOffscreenGl()) return;
    OpenBenchPlayer("ks_demo_frames_gl");
    // As the game with a display: the exits' pictures decode ahead on two workers.
    RO50::TTexture::SetDecodeWorkers(2);
    controller = BeginDemoSuite();
  }
  static void TearDownTestSuite() {
    EndDemoSuite(controller);
    RO50::TTexture::SetDecodeWorkers(-1);
  }
  void SetUp() override {
    if (!controller || !RO50::GfxBackend().IsReal()) GTEST_SKIP() << "no OpenGL back-end";
  }
  // At least the frames given, then until the exits' pictures are ready; the most a frame
  // uploaded goes to *mostUploaded. False when they are not ready within a minute.
  static bool Stand(int frames, uint64_t* mostUploaded = nullptr) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (int i = 0; i < frames || !controller->AreExitPicturesReady(); ++i) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      DemoFrame(kFrame);
      if (mostUploaded)
        *mostUploaded = std::max(
            *mostUploaded, RO50::TRenderer::GetInstance()->GetLastFrameCounts().bytesUploaded);
    }
    return true;
  }
  static cGameController* controller;
};
cGameController* DemoFramesGl::controller = nullptr;

TEST_F(DemoFramesGl, ASwitchReadAheadDuringItsFadeSendsAtMostAFramesShareAFrame) {
  // Places whose pictures are read ahead only once the switch is asked for (no exit of the
  // room left leads there), each entered once in the suite: their pictures go up in steps of
  // 512 KB while the old place fades, and the frame that first draws the new place sends what
  // it makes itself (the menu's texts, the match board's pieces) on top of whatever the last
  // step sent in that frame.
  struct stSwitch {
    const char* from;
    const char* to;
  };
  const stSwitch kSwitches[] = {{"hall", "main_menu"}, {"gallery", "minigame_match3swap"}};
  for (const stSwitch& s : kSwitches) {
    SCOPED_TRACE(std::string(s.from) + " to " + s.to);
    controller->GotoLocation(s.from, 0, 0, 0);
    ASSERT_TRUE(Stand(30)) << "its exits' pictures were never ready";
    ASSERT_EQ(controller->GetCurrentLocationName(), s.from);
    controller->GotoLocation(s.to, 0.4f, 0.4f, 0);
    uint64_t mostUploaded = 0;
    int frames = 0;
    for (; frames < 600 && (controller->IsSwitching() || frames < 60); ++frames) {
      DemoFrame(kFrame);
      mostUploaded = std::max(mostUploaded,
                              RO50::TRenderer::GetInstance()->GetLastFrameCounts().bytesUploaded);
    }
    ASSERT_EQ(controller->GetCurrentLocationName(), s.to) << "after " << frames << " frames";
    EXPECT_LE(mostUploaded, 512u * 1024u) << "bytes one frame uploaded";
  }
}

TEST_F(DemoFramesGl, SteadyFramesOfEachRoomUploadAndReadBackNothing) {
  // Every location of the demo: the hall shows a porthole (a surface drawn into its own
  // texture every frame), the study a keyhole (a picture masked again for every place of its
  // pan), the dark cellar an overlay lit through a mask, the mini-games and hidden-object
  // scenes their boards and panels.
  for (const auto& [id, info] : controller->locations) {
    const char* room = id.c_str();
    controller->GotoLocation(id, 0, 0, 0);
    // In, and its exits' pictures made ready (decoded on the workers, sent to the device in
    // its idle frames): the frames from then on are its steady ones. No frame of the way in
    // sends more than a frame's share: what the place shows first (its fonts' pages, its
    // texts) goes up with its pictures, not on its first frame.
    uint64_t wayIn = 0;
    ASSERT_TRUE(Stand(90, &wayIn)) << room << ": its exits' pictures were never ready";
    EXPECT_LE(wayIn, 512u * 1024u) << room << ": bytes one frame of the way in uploaded";
    RO50::TFrameCounts most;
    most.drawCalls = 1 << 30;  // here: the fewest
    for (int i = 0; i < 30; ++i) {
      DemoFrame(kFrame);
      const RO50::TFrameCounts c = RO50::TRenderer::GetInstance()->GetLastFrameCounts();
      most.drawCalls = std::min(most.drawCalls, c.drawCalls);
      most.bytesUploaded = std::max(most.bytesUploaded, c.bytesUploaded);
      most.pixelsReadBack = std::max(most.pixelsReadBack, c.pixelsReadBack);
    }
    EXPECT_GT(most.drawCalls, 0) << room << ": a frame drew nothing";
    EXPECT_EQ(most.bytesUploaded, 0u) << room << ": bytes uploaded in a steady frame";
    EXPECT_EQ(most.pixelsReadBack, 0u) << room << ": pixels read back in a steady frame";
  }
}

TEST_F(DemoFramesGl, AfterAStayEachExitOfTheWalkMovesWithinTwoFrames) {
  // The exits clicked as a player clicks them, each after its room has stood for 2 s: fades
  // into the study and the lab, slides into the garden and back. The click is in frame 0.
  struct stExit {
    const char* room;
    const char* exit;
  };
  const stExit kWalk[] = {{"hall", "study"},
                          {"study", "garden"},
                          {"garden", "lab"},
                          {"lab", "garden"},
                          {"garden", "study"}};
  controller->GotoLocation("hall", 0, 0, 0);
  controller->SetFlag("door_open", true);  // the study's door, opened by its key in play
  for (const stExit& e : kWalk) {
    SCOPED_TRACE(std::string(e.room) + " to " + e.exit);
    uint64_t mostUploaded = 0;
    ASSERT_TRUE(Stand(120, &mostUploaded)) << "its exits' pictures were never ready";
    ASSERT_EQ(controller->GetCurrentLocationName(), e.room);
    cObject* exit = controller->GetCurrentLocationRoot()->FindChild(e.exit, true);
    ASSERT_NE(exit, nullptr);
    exit->OnEvent(OnMouseClick, false);
    ASSERT_TRUE(controller->IsSwitching()) << "the click began no switch";
    int moved = -1;
    for (int frame = 0; frame < 60; ++frame) {
      DemoFrame(kFrame);
      mostUploaded = std::max(mostUploaded,
                              RO50::TRenderer::GetInstance()->GetLastFrameCounts().bytesUploaded);
      if (moved < 0 && SwitchHasMoved(*controller)) moved = frame;
    }
    EXPECT_GE(moved, 0) << "it never moved";
    EXPECT_LE(moved, 2) << "the frame it first moved";
    EXPECT_LE(mostUploaded, 1024u * 1024u) << "bytes one frame uploaded";
  }
}

TEST_F(DemoFramesGl, AfterAStayInTheGalleryEveryDoorsRoomComesInAtOnceWithinTheBudget) {
  // The pointer is a player's.
  if (!gApplication->inputManager)
    gApplication->inputManager = std::make_unique<cDrawnCursorInput>();
  for (const char* chapter : {"chapter2_open", "chapter3_open", "chapter4_open"})
    controller->SetFlag(chapter, true);
  controller->GotoLocation("lab", 0, 0, 0);
  ASSERT_TRUE(Stand(30));
  controller->GotoLocation("gallery", 0, 0.6f, 1);
  ASSERT_TRUE(Stand(120)) << "the gallery's exits' pictures were never ready";
  ASSERT_EQ(controller->GetCurrentLocationName(), "gallery");
  // The budget holds the likeliest rooms, not all 22 (the ending leaves the play; the lab is
  // the way back).
  const uint64_t budget = controller->exitPictures.Budget();
  EXPECT_LE(controller->exitPictures.HeldBytes(), budget);
  cObject* gallery = controller->GetCurrentLocationRoot();
  size_t rooms = 0, held = 0;
  for (const cExitPictures::stDoor& door : cExitPictures::DoorsOf(*gallery, "lab")) {
    if (door.id == "lab" || door.id == "ending") continue;
    ++rooms;
    held += controller->exitPictures.Holds(door.id) ? 1 : 0;
  }
  EXPECT_GE(rooms, 20u);
  EXPECT_GE(held, 5u) << "rooms held within " << budget / (1 << 20) << " MiB";
  // The rooms that came in last when they were not held, and the last door in the gallery's
  // order: the pointer rests on the door for half a second of the stay, as a player's comes to
  // it, and the room comes in within 100 ms of the click (frame 0), its slide's dark a frame
  // or two, whatever was held before.
  const char* const kRooms[] = {"minigame_crossed_chains", "heraldry_room", "bookshelf_room",
                                "ship_room", "towertop_room"};
  for (const char* room : kRooms) {
    SCOPED_TRACE(room);
    ASSERT_TRUE(Stand(90));
    ASSERT_EQ(controller->GetCurrentLocationName(), "gallery");
    cObject* door = nullptr;
    for (const cExitPictures::stDoor& d :
         cExitPictures::DoorsOf(*controller->GetCurrentLocationRoot(), "lab"))
      if (d.id == room) door = d.door;
    ASSERT_NE(door, nullptr) << "no door leads there";
    const RO50::TRect b = door->GetBounds(false);
    gApplication->inputManager->pointer = {(b.left + b.right) / 2, (b.top + b.bottom) / 2};
    ASSERT_TRUE(Stand(30));
    EXPECT_LE(controller->exitPictures.HeldBytes(), budget);
    door->OnEvent(OnMouseClick, false);
    gApplication->inputManager->pointer = {0, 0};
    int in = -1;
    for (int frame = 0; frame < 60 && in < 0; ++frame) {
      DemoFrame(kFrame);
      if (controller->GetCurrentLocationName() == room) in = frame;
    }
    EXPECT_GE(in, 0) << "never came in";
    EXPECT_LE(in, 5) << "the frame it came in";
    for (int i = 0; i < 600 && controller->IsSwitching(); ++i) DemoFrame(kFrame);
    controller->GotoLocation("gallery", 0, 0.6f, 1);
  }
}

TEST_F(DemoFramesGl, TheMainMenuHoldsThePlaceItsPlayGoesTo) {
  // Play goes where the player last played: the hall here.
  controller->GotoLocation("hall", 0, 0, 0);
  ASSERT_TRUE(Stand(30));
  ASSERT_EQ(controller->GetCurrentLocationName(), "hall");
  controller->GotoLocation("main_menu", 0, 0, 0);
  ASSERT_TRUE(Stand(30)) << "the menu's exits' pictures were never ready";
  ASSERT_EQ(controller->GetCurrentLocationName(), "main_menu");
  EXPECT_TRUE(controller->exitPictures.Holds("hall"));
}

TEST_F(DemoFramesGl, OpeningACloseUpReadsNothingBack) {
  // The chest's close-up shows over a blurred picture of the garden, made when it opens.
  controller->GotoLocation("garden", 0, 0, 0);
  for (int i = 0; i < 90; ++i) DemoFrame(kFrame);
  cObject* root = controller->GetCurrentLocationRoot();
  ASSERT_NE(root, nullptr);
  cObject* closeup = root->ResolveReference("closeup_chest");
  ASSERT_NE(closeup, nullptr);
  closeup->SetVisible(true, 0, false);
  uint64_t readBack = 0;
  for (int i = 0; i < 10; ++i) {
    DemoFrame(kFrame);
    readBack = std::max(readBack, RO50::TRenderer::GetInstance()->GetLastFrameCounts().pixelsReadBack);
  }
  EXPECT_EQ(readBack, 0u) << "pixels read back while the close-up opened";
  cObject* back = closeup->FindChild("closeup_back", false);
  ASSERT_NE(back, nullptr);
  cGraphics* blurred = back->FindGraphics("back_render_target");
  ASSERT_NE(blurred, nullptr);
  ASSERT_NE(blurred->GetTexture(), nullptr) << "no blurred picture was made";
  // The picture holds the garden (here a test may read it back).
  int pitch = 0;
  const uint32_t* px = blurred->GetTexture()->Lock(RO50::TTexture::kLockRead, pitch);
  ASSERT_NE(px, nullptr);
  uint64_t sum = 0;
  for (int x = 0; x < blurred->GetTexture()->GetWidth(); ++x)
    sum += px[size_t(blurred->GetTexture()->GetHeight() / 2) * pitch + x] & 0xFF;
  blurred->GetTexture()->Unlock();
  EXPECT_GT(sum, 0u) << "the blurred picture is black";
  closeup->SetVisible(false, 0, false);
}

TEST_F(DemoFramesGl, TheDeviceFiltersAsTheCpuDoes) {
  // A picture with sharp rows and columns everywhere, at twice the filtered size.
  constexpr int kW = 48, kH = 40;
  std::shared_ptr<RO50::TTexture> source = RO50::TTexture::Create(kW * 2, kH * 2);
  int pitch = 0;
  uint32_t* p = source->Lock(RO50::TTexture::kLockWrite, pitch);
  for (int y = 0; y < kH * 2; ++y)
    for (int x = 0; x < kW * 2; ++x)
      p[y * pitch + x] = 0xFF000000u | (uint32_t(x * 2654435761u ^ y * 40503u) * 2246822519u >> 8);
  source->Unlock();
  std::shared_ptr<RO50::TTexture> target = RO50::TTexture::Create(kW, kH);
  RO50::TRenderer::GetInstance()->DrawFiltered(target, source, cGraphics::BlurFilter());
  std::vector<uint32_t> cpu(kW * kH);
  RO50::ApplySeparableFilter(*cGraphics::BlurFilter(), *source, cpu.data(), kW, kH);
  const uint32_t* gpu = target->Lock(RO50::TTexture::kLockRead, pitch);
  ASSERT_NE(gpu, nullptr);
  int worst = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      for (int s = 0; s < 32; s += 8)
        worst = std::max(worst, std::abs(int((gpu[y * pitch + x] >> s) & 0xFF) -
                                         int((cpu[size_t(y) * kW + x] >> s) & 0xFF)));
  target->Unlock();
  // The sums are the same in both; only the order of float roundings may differ.
  EXPECT_LE(worst, 1);
}

}  // namespace
