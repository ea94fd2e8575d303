#include "scene/brightness.h"

#include <gtest/gtest.h>

#include "app/application.h"
#include "platform/framework/null_renderer.h"
#include "platform/framework/texture.h"
#include "scene/object.h"
#include "scene_test_support.h"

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

TEST_F(Brightness, LayerColourAndOpacityFollowTheSetting) {
  gBrightness.LoadOverlay(kSceneFixtures + "brightness_overlay.xml");
  ASSERT_NE(gBrightness.overlay, nullptr);
  struct stCase {
    int setting, width;
    float alpha;
  } cases[] = {{50, 0, 0}, {100, 2, 0.5f}, {0, 8, 0.5f}, {75, 2, 0.25f}, {40, 8, 0.1f}};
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
