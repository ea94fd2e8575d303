// cParticleEffect: life, stop and restart, transform and colour, and the two particle
// callbacks over a small mask.
#include "media/particle_effect.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "media/particles_manager.h"
#include "media/particles_mask.h"
#include "platform/framework/null_renderer.h"
#include "platform/framework/random.h"
#include "platform/framework/renderer.h"
#include "platform/framework/texture.h"

namespace {

const std::string kEffectFixtures = "../tests/fixtures/particles/";

class ParticleEffectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RO50::NullRenderer::ClearDraws();
    RO50::TRenderer::GetInstance()->Reset();
    manager.Init();
  }
  std::unique_ptr<cParticleEffect> Make(const char* file) {
    auto e = manager.CreateEffect(kEffectFixtures + file);
    EXPECT_NE(e, nullptr) << file;
    return e;
  }
  // Centre of the first quad drawn by Render.
  std::pair<float, float> FirstCentre(cParticleEffect& e) {
    RO50::NullRenderer::ClearDraws();
    e.Render();
    const auto& d = RO50::NullRenderer::Draws();
    if (d.empty() || d[0].verts.size() < 4) return {NAN, NAN};
    return {(d[0].verts[0].position.x + d[0].verts[2].position.x) / 2,
            (d[0].verts[0].position.y + d[0].verts[2].position.y) / 2};
  }
  cParticlesManager manager;
};

TEST_F(ParticleEffectTest, BurnsOutAfterMoreThanASecondWithoutParticles) {
  auto e = Make("silent.xml");
  for (int i = 1; i <= 4; ++i) {
    e->Update(0.25f, 0, 0, true);
    EXPECT_TRUE(e->IsActive()) << "after update " << i << " (idle time exactly 1.0 at 4)";
  }
  e->Update(0.25f, 0, 0, true);
  EXPECT_FALSE(e->IsActive());
  const float time = e->GetTime();
  e->Update(0.25f, 0, 0, true);
  EXPECT_EQ(e->GetTime(), time) << "an inactive effect does not update";
}

TEST_F(ParticleEffectTest, StopAgesParticlesInOneSecondSteps) {
  auto e = Make("long_life.xml");
  ASSERT_EQ(e->GetEmitterCount(), 2);
  e->Update(0.25f, 0, 0, true);
  EXPECT_EQ(e->GetParticleCount(), 3);
  e->Stop();  // 2.5 s particles aged 0: three steps of a second
  EXPECT_FLOAT_EQ(e->GetTime(), 3.25f);
  EXPECT_FALSE(e->IsActive());
  EXPECT_EQ(e->GetParticleCount(), 0);

  // Restart of the inactive effect: active from the beginning, the burst again.
  e->Restart();
  EXPECT_TRUE(e->IsActive());
  EXPECT_EQ(e->GetTime(), 0.f);
  e->Update(0.25f, 0, 0, true);
  EXPECT_EQ(e->GetParticleCount(), 3);
  // Restart of the active one stops it first and starts again.
  e->Restart();
  EXPECT_TRUE(e->IsActive());
  EXPECT_EQ(e->GetTime(), 0.f);
}

TEST_F(ParticleEffectTest, StopIsBoundedForParticlesThatNeverDie) {
  auto e = Make("immortal.xml");
  e->Update(0.25f, 0, 0, true);
  ASSERT_EQ(e->GetParticleCount(), 3);
  e->Stop();
  EXPECT_FALSE(e->IsActive());
  EXPECT_EQ(e->GetParticleCount(), 0);
  EXPECT_FLOAT_EQ(e->GetTime(), 0.25f + cParticleEffect::kMaxStopSteps);
  EXPECT_EQ(e->GetEmitter(0)->GetParticleCount(), 0) << "what lived on is gone";
}

TEST_F(ParticleEffectTest, TransformAndColourReachTheEmitters) {
  auto e = Make("burst.xml");
  e->SetTransform(RO50::TMat3::GetTranslation(100, 50));
  e->Update(0.f, 0, 0, true);
  auto c = FirstCentre(*e);
  EXPECT_FLOAT_EQ(c.first, 100.f);
  EXPECT_FLOAT_EQ(c.second, 50.f);

  // A quarter turn and a shift: the emitter lands where the matrix puts its point.
  const RO50::TMat3 m =
      RO50::TMat3::GetRotation(std::numbers::pi_v<float> / 2) * RO50::TMat3::GetTranslation(7, 9);
  auto f = Make("burst.xml");
  f->SetTransform(m);
  f->Update(0.f, 10, 0, true);
  const RO50::TVec2 want = m.Transform({10, 0});
  c = FirstCentre(*f);
  EXPECT_NEAR(c.first, want.x, 1e-4f);
  EXPECT_NEAR(c.second, want.y, 1e-4f);

  f->SetColor(RO50::TColor(1, 1, 1, 0.5f));
  RO50::NullRenderer::ClearDraws();
  f->Render();
  ASSERT_FALSE(RO50::NullRenderer::Draws().empty());
  EXPECT_EQ(RO50::NullRenderer::Draws()[0].verts[0].color.argb >> 24, 128u);
}

TEST_F(ParticleEffectTest, DrawsIntoARenderTarget) {
  auto target = RO50::TTexture::Create(64, 64, true, RO50::TTexture::kRenderTarget);
  RO50::TRenderer* r = RO50::TRenderer::GetInstance();
  r->FillRect({0, 0, 64, 64}, RO50::TColor(0, 0, 0, 1), target);
  auto e = Make("two_quads.xml");  // white 8 x 8 squares, additive
  e->Update(0.25f, 10, 20, true);
  ASSERT_TRUE(r->BeginRenderTarget(target));
  e->Render();
  r->EndRenderTarget();
  int pitch = 0;
  const uint32_t* p = target->Lock(RO50::TTexture::kLockRead, pitch);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[20 * pitch + 10] & 0xFFFFFFu, 0xFFFFFFu) << "lit where the particles are";
  EXPECT_EQ(p[40 * pitch + 40] & 0xFFFFFFu, 0u) << "dark elsewhere";
  target->Unlock();
}

// A 4 x 4 mask texture whose opaque pixels the test chooses.
struct stMask : iParticlesMaskGraphics {
  std::shared_ptr<RO50::TTexture> texture = RO50::TTexture::Create(4, 4);
  RO50::TRect rect{0, 0, 4, 4};
  RO50::TMat3 world = RO50::TMat3::GetTranslation(100, 50);
  bool loaded = true;
  void SetOpaque(std::initializer_list<std::pair<int, int>> points) {
    int pitch = 0;
    uint32_t* p = texture->Lock(RO50::TTexture::kLockWrite, pitch);
    for (int i = 0; i < 4 * pitch; ++i) p[i] = 0x00FFFFFFu;
    for (auto [x, y] : points) p[y * pitch + x] = 0xFF000000u;
    texture->Unlock();
  }
  bool IsMaskLoaded() const override { return loaded; }
  RO50::TTexture* GetMaskTexture() const override { return texture.get(); }
  RO50::TRect GetMaskRect() const override { return rect; }
  RO50::TMat3 GetMaskWorldMatrix() const override { return world; }
};

struct stTarget : iParticlesMaskTarget {
  RO50::TRect bounds;
  RO50::TRect GetMaskTargetBounds() const override { return bounds; }
};

TEST(ParticlesMask, PlaceOnOpaquePixels) {
  stMask mask;
  stParticlesMask context;
  context.maskGraphics = &mask;
  GetParticlesRandom().Seed(3);

  mask.SetOpaque({{2, 1}});
  ptl::Particle p;
  PlaceParticleOnOpaquePixel(p, &context);
  EXPECT_EQ(p.x, 102.f);
  EXPECT_EQ(p.y, 51.f);

  // Two opaque pixels: every particle lands on one of them, and the same seed repeats.
  mask.SetOpaque({{0, 0}, {3, 3}});
  auto run = [&](uint32_t seed) {
    GetParticlesRandom().Seed(seed);
    std::vector<std::pair<float, float>> out;
    for (int i = 0; i < 20; ++i) {
      ptl::Particle q;
      PlaceParticleOnOpaquePixel(q, &context);
      out.push_back({q.x, q.y});
    }
    return out;
  };
  const auto first = run(11);
  std::set<std::pair<float, float>> seen(first.begin(), first.end());
  EXPECT_EQ(seen, (std::set<std::pair<float, float>>{{100, 50}, {103, 53}}));
  EXPECT_EQ(run(11), first);

  // With a target the particle heads for a point of the target's bounds.
  stTarget target;
  target.bounds = {200, 50, 204, 54};
  context.target = &target;
  mask.SetOpaque({{0, 0}});
  PlaceParticleOnOpaquePixel(p, &context);
  EXPECT_NEAR(std::hypot(p.dirX, p.dirY), 1.f, 1e-5f);
  EXPECT_GT(p.dirX, 0.9f);
  // A target of no size: the particle heads for its corner point, no division by zero.
  target.bounds = {100, 60, 100, 60};
  PlaceParticleOnOpaquePixel(p, &context);
  EXPECT_NEAR(p.dirX, 0.f, 1e-6f);
  EXPECT_NEAR(p.dirY, 1.f, 1e-6f);
}

TEST(ParticlesMask, MasksWithNothingToFindReturn) {
  stMask mask;
  stParticlesMask context;
  context.maskGraphics = &mask;
  GetParticlesRandom().Seed(3);
  ptl::Particle p;

  mask.SetOpaque({});  // fully transparent: the rectangle's centre
  PlaceParticleOnOpaquePixel(p, &context);
  EXPECT_EQ(p.x, 102.f);
  EXPECT_EQ(p.y, 52.f);

  mask.SetOpaque({{1, 1}});
  mask.rect = {0, 0, 0, 4};  // no width
  PlaceParticleOnOpaquePixel(p, &context);
  EXPECT_EQ(p.x, 100.f);
  EXPECT_EQ(p.y, 52.f);

  mask.rect = {2, 2, 40, 40};  // past the texture: only its pixels are read
  mask.SetOpaque({{3, 3}});
  PlaceParticleOnOpaquePixel(p, &context);
  EXPECT_EQ(p.x, 101.f);
  EXPECT_EQ(p.y, 51.f);

  // Not loaded, or no mask at all: the particle stays as the library made it.
  mask.loaded = false;
  p = ptl::Particle{1, 2, 0, 1};
  PlaceParticleOnOpaquePixel(p, &context);
  AimParticleAtOpaquePixel(p, &context);
  EXPECT_EQ(p.x, 1.f);
  EXPECT_EQ(p.dirY, 1.f);
  PlaceParticleOnOpaquePixel(p, nullptr);
}

TEST(ParticlesMask, AimAtOpaquePixel) {
  stMask mask;
  mask.SetOpaque({{2, 1}});
  stParticlesMask context;
  context.maskGraphics = &mask;
  context.moveInto = true;
  ptl::Particle p{0, 0, 1, 0};
  AimParticleAtOpaquePixel(p, &context);
  EXPECT_EQ(p.x, 0.f) << "aiming does not move the particle";
  const float len = std::hypot(102.f, 51.f);
  EXPECT_NEAR(p.dirX, 102.f / len, 1e-6f);
  EXPECT_NEAR(p.dirY, 51.f / len, 1e-6f);
}

}  // namespace
