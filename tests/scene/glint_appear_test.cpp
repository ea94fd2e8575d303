/*
 * Checks how the glint registry hands out turns to glint animations, and how the appear mask
 * effect flies sprites to or from the opaque pixels of a mask. The registry tests load a small
 * location, file its glints with CollectPending, then step the scene and the registry together and
 * record which glint starts when. The mask tests build an effect from a line of XML, start it and
 * count the updates until it is finished. The registry and the effect's random generator are
 * shared between tests, so the fixtures bring them to a known state before each one.
 */
#include "scene/glint_registry.h"

#include <gtest/gtest.h>

#include "platform/framework/null_renderer.h"
#include "platform/framework/random.h"
#include "platform/framework/texture.h"
#include "scene/appear_mask_effect.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/scene_services.h"
#include "scene_test_support.h"

using RO50::TVec2;

namespace {

// Three glints belong to the location itself and one to a modal child that starts hidden. The
// modal child is a root of its own, so its glint is filed apart and gets no turn while the popup
// is closed.
const char* kGlintLocation = R"(<object name="loc">
  <object name="a"><graphics type="animation" source="ten_frames.xml" glint="true"/></object>
  <object name="b"><graphics type="animation" source="ten_frames.xml" glint="true"/></object>
  <object name="c"><graphics type="animation" source="ten_frames.xml" glint="true"/></object>
  <object name="popup" modal="true" visible="false">
    <graphics type="animation" source="ten_frames.xml" glint="true"/>
  </object>
</object>)";

class Glints : public cSceneTest {
 protected:
  void SetUp() override {
    cSceneTest::SetUp();
    stParsed p(kGlintLocation);
    root.LoadFromXml(&p.doc, p.node);
    root.LoadResources();
    PlainSceneHost().locationRoot = &root;
    // Comes last, because it files the glints that loading has put on the pending list; until then
    // they are in no root's list and get no turn.
    gGlintRegistry.CollectPending();
  }
  cGraphics* Glint(const char* name) { return root.FindChild(name, false)->GetGraphics(0); }
  // Steps the scene and the registry by 0.5 s until `seconds`, recording each start.
  std::vector<std::pair<float, std::string>> Run(float seconds) {
    std::vector<std::pair<float, std::string>> starts;
    const char* names[] = {"a", "b", "c", "popup"};
    // Multiples of 0.5 are exact in a float, so the recorded times can be compared for equality.
    for (float t = 0.5f; t <= seconds; t += 0.5f) {
      root.Update(0.5f);
      // Noted after the scene's step and before the registry's, so only starts made by the
      // registry are recorded, and a glint that ran out in this step counts as idle.
      bool before[4];
      for (int i = 0; i < 4; ++i) before[i] = Glint(names[i])->IsPlaying();
      gGlintRegistry.Update(0.5f);
      for (int i = 0; i < 4; ++i)
        if (!before[i] && Glint(names[i])->IsPlaying()) starts.emplace_back(t, names[i]);
    }
    return starts;
  }
  cObject root;
};

// With steps of 0.5 s a start comes at every eleventh step. The turn goes through a, b and c in
// the order of the file and then back to a.
TEST_F(Glints, TakeTurnsEveryPeriod) {
  for (const char* n : {"a", "b", "c"}) EXPECT_FALSE(Glint(n)->IsPlaying()) << "glints wait after loading";
  const auto starts = Run(22.0f);
  const std::vector<std::pair<float, std::string>> want = {
      {5.5f, "a"}, {11.0f, "b"}, {16.5f, "c"}, {22.0f, "a"}};
  EXPECT_EQ(starts, want);
}

TEST_F(Glints, DisabledOrTransparentOwnersAreSkipped) {
  // Only a can play. After its start at 5.5 s the next scan is due at 11.0 s, looks at b and c and
  // finds neither fit, so a starts one step later, at 11.5 s: 6 s between starts and not 5.5 s.
  root.FindChild("b", false)->SetEnabled(false, false);
  root.FindChild("c", false)->SetOpacity(0);
  // A scan that finds nothing leaves the timer above the period: the next frame scans again
  // from the start.
  const auto starts = Run(17.5f);
  const std::vector<std::pair<float, std::string>> want = {{5.5f, "a"}, {11.5f, "a"}, {17.5f, "a"}};
  EXPECT_EQ(starts, want);
}

TEST_F(Glints, OnlyTheModalScreensGlintsPlayWhileItIsOpen) {
  cObject* popup = root.FindChild("popup", false);
  EXPECT_EQ(gGlintRegistry.GetRoots().count(popup), 1u) << "filed under its modal root";
  // Showing the modal popup makes it the active root. The registry then serves only the list filed
  // under it, so a, which would be due at 5.5 s, stays still.
  popup->SetVisible(true, 0, false);
  ASSERT_EQ(PlainSceneHost().GetActiveRoot(), popup);
  const auto starts = Run(5.5f);
  const std::vector<std::pair<float, std::string>> want = {{5.5f, "popup"}};
  EXPECT_EQ(starts, want);
}

TEST_F(Glints, SwitchingOffHidesTheLocationsGlints) {
  cObject other;
  // Filed in the same registry but under an object outside the location, so switching off must
  // leave it visible.
  cGraphics* foreign = new cGraphics();
  other.AddGraphics(foreign);
  gGlintRegistry.AddPending(foreign);
  gGlintRegistry.CollectPending();
  gGlintRegistry.SetEnabled(false);
  EXPECT_FALSE(Glint("a")->IsVisible());
  EXPECT_EQ(Glint("a")->GetOpacity(), 0.0f);
  EXPECT_TRUE(foreign->IsVisible());
}

TEST_F(Glints, DyingGraphicsLeaveTheRegistry) {
  cObject* a = root.FindChild("a", false);
  cGraphics* g = a->GetGraphics(0);
  a->RemoveGraphics(g);
  // RemoveGraphics leaves the reference to the caller, so this Release is the last one and deletes
  // the graphics. Below, g is only compared as an address and no longer followed.
  g->Release();
  for (const auto& [key, list] : gGlintRegistry.GetRoots())
    for (cGraphics* entry : list) EXPECT_NE(entry, g);
}

// Removal leaves the others in registration order, from a filed list and from the pending
// one alike, and a list that closed its gaps still finds each glint for the next removal.
TEST_F(Glints, RemovalKeepsTheOrderOfTheRest) {
  // Drops the glints filed by SetUp, so that the lists hold only the eight made here.
  gGlintRegistry.Clear();
  cObject scene;
  std::vector<cGraphics*> g;
  for (int i = 0; i < 8; ++i) {
    g.push_back(new cGraphics());
    scene.AddGraphics(g.back());
    gGlintRegistry.AddPending(g.back());
    if (i == 5) gGlintRegistry.CollectPending();  // 0..5 filed, 6 and 7 pending
  }
  // Returns a copy read anew at each call, so every comparison sees the list as it stands then.
  auto filed = [&] { return gGlintRegistry.GetRoots().at(&scene); };
  gGlintRegistry.Remove(g[1]);
  gGlintRegistry.Remove(g[3]);
  gGlintRegistry.Remove(g[6]);
  EXPECT_EQ(filed(), (std::vector<cGraphics*>{g[0], g[2], g[4], g[5]}));
  EXPECT_EQ(gGlintRegistry.GetPending(), (std::vector<cGraphics*>{g[7]}));
  gGlintRegistry.Remove(g[4]);  // moved from index 4 to 2 when the gaps closed
  gGlintRegistry.CollectPending();
  // g[7] was still pending while the others were filed, so it goes behind them.
  EXPECT_EQ(filed(), (std::vector<cGraphics*>{g[0], g[2], g[5], g[7]}));
  gGlintRegistry.Remove(g[7]);
  gGlintRegistry.Remove(g[0]);
  EXPECT_EQ(filed(), (std::vector<cGraphics*>{g[2], g[5]}));
  EXPECT_TRUE(gGlintRegistry.GetPending().empty());
  for (cGraphics* each : {g[1], g[3], g[4], g[6], g[7], g[0]}) scene.RemoveGraphics(each);
  for (cGraphics* each : {g[1], g[3], g[4], g[6], g[7], g[0]}) each->Release();
  gGlintRegistry.Clear();  // g[2] and g[5] die with the scene without leaving (no glint flag)
}

// The turn goes on after the same index once an earlier glint has died: with a started at
// 5.5 s and b gone, c (now second) is next.
TEST_F(Glints, TurnsGoOnAfterADeath) {
  // Leaves the turn just behind a, at the place where b stood; once b is gone, c has moved up into
  // that place.
  std::vector<std::pair<float, std::string>> starts = Run(5.5f);
  cObject* b = root.FindChild("b", false);
  cGraphics* g = b->GetGraphics(0);
  b->RemoveGraphics(g);
  g->Release();
  const char* names[] = {"a", "c"};
  // The steps are written out because Run asks b for its first graphics, which no longer exists.
  // The order is the same: scene, note, registry.
  for (float t = 6.0f; t <= 11.0f; t += 0.5f) {
    root.Update(0.5f);
    bool before[2];
    for (int i = 0; i < 2; ++i) before[i] = Glint(names[i])->IsPlaying();
    gGlintRegistry.Update(0.5f);
    for (int i = 0; i < 2; ++i)
      if (!before[i] && Glint(names[i])->IsPlaying()) starts.emplace_back(t, names[i]);
  }
  const std::vector<std::pair<float, std::string>> want = {{5.5f, "a"}, {11.0f, "c"}};
  EXPECT_EQ(starts, want);
}

class AppearMask : public cSceneTest {
 protected:
  void SetUp() override {
    cSceneTest::SetUp();
    // The generator is shared by all effects; a fixed seed makes the sprites the same in every
    // run.
    cAppearMaskEffect::Random().Seed(7);
  }
  // The parsed document ends with this call, while the effect goes on without it. The attributes
  // are added behind the glint picture, so each test names only its mask and numbers.
  static cAppearMaskEffect Make(const std::string& attributes) {
    stParsed p("<appear_mask glint=\"sparkle_2x2.png\" " + attributes + "/>");
    cAppearMaskEffect e;
    e.LoadFromXml(p.node);
    e.Start();
    return e;
  }
  // Updates of 0.25 s until finished; the number it took (100 when never).
  static int UpdatesToFinish(cAppearMaskEffect& e) {
    // Counting from 1 makes the result the number of updates made. The limit keeps an effect that
    // never finishes from hanging the test.
    for (int i = 1; i <= 100; ++i) {
      e.Update(0.25f);
      if (e.finished) return i;
    }
    return 100;
  }
};

TEST_F(AppearMask, SpritesFlyToTheOpaquePixelsAndFinishAfterTheDuration) {
  cAppearMaskEffect e = Make(R"(mask="one_opaque_pixel_8x8.png" duration="3" glints_number="20")");
  ASSERT_EQ(e.sprites.size(), 20u);
  for (const stGlintSprite& s : e.sprites) {
    // The mask has a single opaque pixel, at (5, 3), so every sprite must end there.
    EXPECT_EQ(s.endX, 5.0f);
    EXPECT_EQ(s.endY, 3.0f);
    EXPECT_GT(s.life, 0.0f);
  }
  // Twelve updates of 0.25 s reach 3.0 s exactly; the thirteenth goes past it and finishes.
  EXPECT_EQ(UpdatesToFinish(e), 13) << "3.0 s exactly is not past the end";
  EXPECT_TRUE(e.sprites.empty());
}

TEST_F(AppearMask, AHugeGlintCountFromContentIsCapped) {
  cAppearMaskEffect e = Make(R"(mask="one_opaque_pixel_8x8.png" glints_number="2000000000")");
  // Without the limit, a number in a content file could ask for two thousand million sprites.
  EXPECT_EQ(e.sprites.size(), size_t(cAppearMaskEffect::kMaxGlints));
}

TEST_F(AppearMask, DisappearingSpritesLeaveFromTheMask) {
  cAppearMaskEffect e = Make(R"(mask="one_opaque_pixel_8x8.png" appear="false" glints_number="5")");
  for (const stGlintSprite& s : e.sprites) {
    // With appear set to false the opaque pixel is where a sprite starts, not where it ends.
    EXPECT_EQ(s.startX, 5.0f);
    EXPECT_EQ(s.startY, 3.0f);
  }
}

TEST_F(AppearMask, NothingToShowFinishesAtTheFirstUpdate) {
  // Four ways to have no sprites: a count of zero, a mask without opaque pixels, a mask that is
  // missing and a duration of zero. Each must still finish, or whoever waits for the effect would
  // wait for ever.
  const char* cases[] = {
      R"(mask="one_opaque_pixel_8x8.png" glints_number="0")",
      R"(mask="all_clear_4x4.png" glints_number="10")",
      R"(mask="missing.png" glints_number="10")",
      R"(mask="one_opaque_pixel_8x8.png" duration="0" glints_number="10")",
  };
  for (const char* c : cases) {
    cAppearMaskEffect e = Make(c);
    EXPECT_TRUE(e.sprites.empty()) << c;
    EXPECT_EQ(UpdatesToFinish(e), 1) << c;
  }
}

TEST_F(AppearMask, ShortDurationsKeepEveryLifePositive) {
  cAppearMaskEffect e = Make(R"(mask="one_opaque_pixel_8x8.png" duration="0.5" glints_number="50")");
  ASSERT_EQ(e.sprites.size(), 50u);
  for (const stGlintSprite& s : e.sprites) {
    EXPECT_GT(s.life, 0.0f);
    // The time starts below zero for a sprite that has to wait. A life of 0.3 s goes with a time
    // of -0.2, so waiting and flying together take 0.5 s.
    EXPECT_NEAR(s.life - s.time, 0.5f, 1e-5f) << "every sprite still ends at the duration";
  }
  // 0.25 and 0.5 are not past the end, 0.75 is.
  EXPECT_EQ(UpdatesToFinish(e), 3);
}

TEST_F(AppearMask, SpriteWaitsFadesInFliesAndFadesOut) {
  stGlintSprite s;
  s.time = -0.5f;
  s.life = 2.5f;
  s.endX = 100;
  std::shared_ptr<RO50::TTexture> glint = RO50::TTexture::Create(2, 2);
  RO50::NullRenderer::ClearDraws();
  // Brings the time from -0.5 to -0.1, still inside the delay.
  s.Update(0.4f);
  s.Draw(glint, RO50::TMat3());
  EXPECT_TRUE(RO50::NullRenderer::Draws().empty()) << "invisible during its delay";
  // The time becomes 0.1875, and 0.1875 / 2.5 = 0.075. Half opacity there puts the end of the
  // fade-in at 0.15 of the life.
  s.Update(0.1f + 0.1875f);  // v = 0.075: half way through the fade-in
  EXPECT_NEAR(s.Alpha(), 0.5f, 1e-4f);
  // 1.75 / 2.5 = 0.7: the flight is over and the sprite stands at its end, still fully opaque.
  s.Update(1.75f - 0.1875f);  // 70 % of the life
  EXPECT_NEAR(s.currentX, 100.0f, 1e-3f);
  EXPECT_NEAR(s.Alpha(), 1.0f, 1e-4f);
  // 2.125 / 2.5 = 0.85, the middle between 0.7, where the fade-out begins, and 1.
  s.Update(0.375f);  // v = 0.85: half way through the fade-out
  EXPECT_NEAR(s.Alpha(), 0.5f, 1e-4f);
  s.Draw(glint, RO50::TMat3());
  ASSERT_EQ(RO50::NullRenderer::Draws().size(), 1u);
  EXPECT_EQ(RO50::NullRenderer::Draws()[0].blend, 2);
}

TEST_F(AppearMask, GraphicsReportsTheEndOnce) {
  cLoggingObject owner;
  stParsed p(R"(<graphics><appear_mask mask="one_opaque_pixel_8x8.png" glint="sparkle_2x2.png"
      duration="1" glints_number="4"/></graphics>)");
  cGraphics* g = new cGraphics();
  owner.AddGraphics(g);
  g->LoadFromXml(&p.doc, p.node);
  ASSERT_NE(g->GetAppearMask(), nullptr);
  // 2.5 s in all for an effect of 1 s: the updates after its end must not report it again, and the
  // graphics has let go of the effect by then.
  for (int i = 0; i < 10; ++i) g->Update(0.25f, false);
  EXPECT_EQ(owner.Count(OnEffectEnd), 1);
  EXPECT_EQ(g->GetAppearMask(), nullptr);
}

}  // namespace
