// The demo's rooms played through the OpenGL back-end on SDL's offscreen driver. Once a room
// has settled, its frames send the device no pixels and read none back: a texture cleared or
// masked on the CPU would go up again every frame, and an effect run on the CPU reads the
// frame back, which stalls a GPU until everything before it is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "demo_game.h"
#include "platform/framework/backend.h"
#include "platform/framework/renderer.h"
#include "platform/framework/texture.h"

namespace {

constexpr float kFrame = 1.0f / 60;

class DemoFramesGl : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!StartOffscreenGl()) return;
    OpenBenchPlayer("ks_demo_frames_gl");
    RO50::TTexture::SetDecodeWorkers(0);
    controller = LoadDemoController().release();
    gApplication->active = true;
    gApplication->currentState = nullptr;
  }
  static void TearDownTestSuite() {
    gApplication->currentState = nullptr;
    gApplication->gameController = nullptr;
    delete controller;
    controller = nullptr;
  }
  void SetUp() override {
    if (!controller || !RO50::GfxBackend().IsReal()) GTEST_SKIP() << "no OpenGL back-end";
  }
  static cGameController* controller;
};
cGameController* DemoFramesGl::controller = nullptr;

TEST_F(DemoFramesGl, SteadyFramesOfEachRoomUploadAndReadBackNothing) {
  // The hall shows a porthole (a surface drawn into its own texture every frame), the study a
  // keyhole (a picture masked again for every place of its pan), the garden plain sprites.
  for (const char* room : {"hall", "study", "garden"}) {
    controller->GotoLocation(room, 0, 0, 0);
    for (int i = 0; i < 90; ++i) DemoFrame(kFrame);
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

}  // namespace
