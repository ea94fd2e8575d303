#include "scene/brightness.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/application.h"
#include "platform/framework/backend.h"
#include "platform/framework/null_renderer.h"
#include "platform/framework/renderer.h"
#include "platform/framework/texture.h"
#include "scene/object.h"
#include "scene_test_support.h"
#include "../platform/framework/blend_cases.h"

namespace {

class Brightness : public cSceneTest {
 protected:
  void TearDown() override {
    gBrightness.Release();
    gApplication->profiles.SetBrightness(50);
    cSceneTest::TearDown();
  }
  // The width of the one texture drawn (2: white, 8: black), 0 when nothing was drawn.
  static int DrawnWidth(float& alpha) {
    const auto& draws = RO50::NullRenderer::Draws();
    if (draws.empty()) return 0;
    EXPECT_EQ(draws.size(), 1u);
    alpha = draws[0].alpha;
    return draws[0].texture ? draws[0].texture->GetWidth() : -1;
  }
};

// Below 50 the black layer veils the picture by the distance from 50; above it the white layer
// scales every colour up by that distance (drawn whole, its colour the amount).
TEST_F(Brightness, LayerColourAndOpacityFollowTheSetting) {
  gBrightness.LoadOverlay(kSceneFixtures + "brightness_overlay.xml");
  ASSERT_NE(gBrightness.overlay, nullptr);
  struct stCase {
    int setting, width;
    float alpha;
  } cases[] = {{50, 0, 0}, {100, 2, 1}, {0, 8, 0.5f}, {75, 2, 1}, {40, 8, 0.1f}};
  for (const stCase& c : cases) {
    gApplication->profiles.SetBrightness(c.setting);
    gBrightness.Update(0.01f);
    EXPECT_EQ(gBrightness.current, float(c.setting));
    RO50::NullRenderer::ClearDraws();
    gBrightness.Draw(1.0f);
    float alpha = -1;
    EXPECT_EQ(DrawnWidth(alpha), c.width) << "setting " << c.setting;
    if (c.width) {
      EXPECT_NEAR(alpha, c.alpha, 1e-5f) << "setting " << c.setting;
    }
  }
}

// What the player sees over a black pixel and a grey one: brighter lights the grey up and
// leaves black black (a white veil would lift both toward grey, washing the picture out).
TEST_F(Brightness, BrighterLightsColoursUpAndLeavesBlackBlack) {
  gBrightness.LoadOverlay(kSceneFixtures + "brightness_overlay.xml");
  ASSERT_NE(gBrightness.overlay, nullptr);
  RO50::GfxBackend().SetDisplay(2, 2, false);
  RO50::NullRenderer::EnableScreen(true);
  RO50::TRenderer& r = *RO50::TRenderer::GetInstance();
  const RO50::TRect clip = r.GetClippingRectangle();
  struct stCase {
    int setting;
    uint32_t black, grey;  // what the black pixel and the grey one (102) become
  } cases[] = {{50, 0xFF000000u, 0xFF666666u},
               {100, 0xFF000000u, 0xFF999999u},
               {75, 0xFF000000u, 0xFF808080u}};
  for (const stCase& c : cases) {
    gApplication->profiles.SetBrightness(c.setting);
    gBrightness.Update(0.01f);
    r.Reset();
    ASSERT_TRUE(r.BeginDraw());
    r.Begin2d();
    r.FillRect({0, 0, 2, 2}, RO50::TColor(0, 0, 0, 1));
    r.FillRect({1, 0, 2, 2}, RO50::TColor(0.4f, 0.4f, 0.4f, 1));
    gBrightness.Draw(1.0f);
    r.End2d();
    std::vector<uint32_t> screen;
    int w = 0, h = 0;
    ASSERT_TRUE(RO50::NullRenderer::ScreenPixels(screen, w, h));
    r.EndDraw(true);
    ASSERT_EQ(w, 2);
    EXPECT_TRUE(RO50::blend_cases::Near(screen[0], c.black))
        << "setting " << c.setting << std::hex << ": black became 0x" << screen[0];
    EXPECT_TRUE(RO50::blend_cases::Near(screen[1], c.grey))
        << "setting " << c.setting << std::hex << ": grey became 0x" << screen[1];
  }
  // The display and the screen as the other tests meet them.
  RO50::NullRenderer::ResetAll();
  r.Reset();
  r.SetClippingRectangle(clip);
}

TEST_F(Brightness, NothingWithoutTheLayer) {
  gApplication->profiles.SetBrightness(100);
  gBrightness.Update(0.01f);
  RO50::NullRenderer::ClearDraws();
  gBrightness.Draw(1.0f);
  EXPECT_TRUE(RO50::NullRenderer::Draws().empty());
  gBrightness.LoadOverlay(kSceneFixtures + "brightness_black_only.xml");
  gBrightness.Draw(1.0f);
  EXPECT_TRUE(RO50::NullRenderer::Draws().empty()) << "no white graphic";
}

}  // namespace
