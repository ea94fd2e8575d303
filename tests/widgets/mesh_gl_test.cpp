// The mesh kinds on the OpenGL back-end (SDL's offscreen driver): a distortion of radius 0
// draws its picture as the flat sprite does, but for the one-texel inset at top and bottom.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/framework/backend.h"
#include "platform/framework/framework_main.h"
#include "platform/framework/platform.h"
#include "platform/framework/renderer.h"
#include "platform/framework/texture.h"
#include "widgets/distortion.h"
#include "widgets/surface.h"
#include "widgets_test_support.h"

namespace {

using RO50::TTexture;

class MeshGl : public cWidgetTest {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(RO50::FrameworkInit(true)) << "OpenGL through SDL's offscreen driver";
    ASSERT_TRUE(RO50::TPlatform::GetInstance()->SetDisplay(320, 240, false));
  }
  void SetUp() override {
    if (!RO50::GfxBackend().IsReal()) GTEST_SKIP() << "no OpenGL back-end";
    cWidgetTest::SetUp();
    RO50::TRenderer::GetInstance()->Reset();
  }
  // The object drawn alone into a 200 x 100 texture cleared to opaque black.
  static std::shared_ptr<TTexture> Render(cObject& object) {
    RO50::TRenderer& r = *RO50::TRenderer::GetInstance();
    std::shared_ptr<TTexture> target = TTexture::Create(200, 100, true, TTexture::kRenderTarget);
    r.FillRect({0, 0, 200, 100}, RO50::TColor(0, 0, 0, 1), target);
    EXPECT_TRUE(r.BeginRenderTarget(target));
    object.Draw();
    r.EndRenderTarget();
    return target;
  }
};

int Channel(uint32_t argb, int shift) { return int((argb >> shift) & 0xFF); }

TEST_F(MeshGl, ADistortionOfRadiusZeroLooksLikeItsFlatPicture) {
  // A grid that divides the picture evenly (50 x 25 pixel cells): the mesh covers it exactly.
  std::unique_ptr<cObject> flat = Make(R"(<object><graphics source="mesh_200x100.png"/></object>)");
  std::unique_ptr<cObject> mesh = Make(R"(<object type="distortion" grid_width="5"
      grid_height="5"><graphics source="mesh_200x100.png"/></object>)");
  mesh->Update(0.1f);
  std::shared_ptr<TTexture> want = Render(*flat);
  std::shared_ptr<TTexture> got = Render(*mesh);
  int pitchWant = 0, pitchGot = 0;
  const uint32_t* w = want->Lock(TTexture::kLockRead, pitchWant);
  std::vector<uint32_t> flatPixels(w, w + pitchWant * 100);
  want->Unlock();
  const uint32_t* g = got->Lock(TTexture::kLockRead, pitchGot);
  ASSERT_NE(g, nullptr);
  int off = 0;
  std::string first;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 200; ++x) {
      // v is pulled in by one image row at each end: each pixel lies between the flat
      // picture's rows one above and one below it.
      const uint32_t p = g[y * pitchGot + x];
      bool inside = true;
      for (int shift : {0, 8, 16, 24}) {
        int lo = 255, hi = 0;
        for (int dy = -1; dy <= 1; ++dy) {
          const int yy = std::clamp(y + dy, 0, 99);
          const int c = Channel(flatPixels[size_t(yy * pitchWant + x)], shift);
          lo = std::min(lo, c);
          hi = std::max(hi, c);
        }
        const int c = Channel(p, shift);
        if (c < lo - 3 || c > hi + 3) inside = false;
      }
      if (!inside && off++ == 0)
        first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
    }
  }
  got->Unlock();
  EXPECT_EQ(off, 0) << off << " pixels off the flat picture, the first at " << first;
}

// The surface's update renders its content through the GPU; the next draw shows that picture
// on the disc, whose list-shaped indices drawn as a fan cover the whole ellipse.
TEST_F(MeshGl, ASurfaceShowsTheContentRenderedInItsUpdateInsideItsEllipse) {
  std::unique_ptr<cObject> flat = Make(R"(<object><graphics source="mesh_200x100.png"/></object>)");
  std::unique_ptr<cObject> surface = Make(R"(<object type="surface" width="200" height="100">
      <object><graphics source="mesh_200x100.png"/></object></object>)");
  surface->AfterLoad();
  surface->Update(0);
  std::shared_ptr<TTexture> want = Render(*flat);
  std::shared_ptr<TTexture> got = Render(*surface);
  int pitchWant = 0, pitchGot = 0;
  const uint32_t* w = want->Lock(TTexture::kLockRead, pitchWant);
  std::vector<uint32_t> flatPixels(w, w + pitchWant * 100);
  want->Unlock();
  const uint32_t* g = got->Lock(TTexture::kLockRead, pitchGot);
  ASSERT_NE(g, nullptr);
  // Inside the ellipse, on every side and between rim points: the picture.
  const int inside[][2] = {{100, 50}, {190, 50}, {100, 92}, {10, 50}, {100, 8}, {160, 80},
                           {40, 20}};
  for (const auto& p : inside) {
    const uint32_t a = g[p[1] * pitchGot + p[0]], b = flatPixels[size_t(p[1] * pitchWant + p[0])];
    for (int shift : {0, 8, 16})
      EXPECT_NEAR(Channel(a, shift), Channel(b, shift), 12) << p[0] << ", " << p[1];
  }
  // The corners lie outside: the black the target was cleared to.
  for (const auto& p : {std::pair{1, 1}, std::pair{198, 1}, std::pair{1, 98}, std::pair{198, 98}})
    EXPECT_EQ(g[p.second * pitchGot + p.first] & 0xFFFFFFu, 0u) << p.first << ", " << p.second;
  got->Unlock();
}

}  // namespace
