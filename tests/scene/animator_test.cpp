/*
 * Steps an animator through its flight with fixed time steps and checks its state, position,
 * scale, rotation and drawing. A flight runs the start controller, then the Bezier path, then the
 * end controller, and phases that are not set up are skipped. Tests set the carried element first,
 * then call Reset, then add points, because a Reset leaves the path empty. Positions are path
 * points plus the element's centre, (20, 5) for the shared strip, while the recorded draws have
 * that centre taken off again. The trail tests also need a particles manager published through
 * gApplication.
 */
#include "scene/animator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "media/particle_effect.h"
#include "media/particles_manager.h"
#include "platform/framework/debug.h"
#include "platform/framework/null_renderer.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/transformation_controller.h"
#include "scene_test_support.h"

using RO50::TDrawRecord;
using RO50::TVec2;

namespace {

const std::string kFlight = kSceneFixtures + "animator_flight.xml";

// A picture graphics of 40 x 10 pixels; the caller holds its one reference.
cGraphics* MakeStrip() {
  // Loaded before it is returned, so the picture's size is known and its centre comes out as (20,
  // 5).
  auto* g = new cGraphics();
  g->SetSource(kSceneFixtures + "strip_40x10");
  g->LoadResources();
  return g;
}

// Holds one reference to the strip for the whole test. Animators local to a test body are gone
// before TearDown, so the release there gives up the last reference.
class AnimatorTest : public cSceneTest {
 protected:
  void SetUp() override {
    cSceneTest::SetUp();
    strip = MakeStrip();
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp, while the base fixture's set-up still stands.
    strip->Release();
    cSceneTest::TearDown();
  }
  cGraphics* strip = nullptr;
};

}  // namespace

struct stBezierCase {
  std::vector<TVec2> points;
  TVec2 want;  // at t = 0.5
};

// The number of points picks the curve: one stands still, two make a line, three a quadratic and
// four a cubic. For four points, x is 0.375 * 40 + 0.375 * 80 + 0.125 * 120 = 60.
TEST(AnimatorPath, BezierOfOneToFourPointsAndTheFifthIgnored) {
  const TVec2 a(0, 0), b(40, 80), c(80, 0), d(120, 40), e(1000, 1000);
  const stBezierCase cases[] = {
      {{a}, a},
      {{a, b}, {20, 40}},
      {{a, b, c}, {40, 40}},                     // 0.25 a + 0.5 b + 0.25 c
      {{a, b, c, d}, {60, 35}},                  // 0.125 a + 0.375 b + 0.375 c + 0.125 d
      {{a, b, c, d, e}, {60, 35}},
  };
  for (const auto& k : cases) {
    const TVec2 got = EvalBezierPath(k.points, 0.5f);
    EXPECT_FLOAT_EQ(got.x, k.want.x) << k.points.size() << " points";
    EXPECT_FLOAT_EQ(got.y, k.want.y) << k.points.size() << " points";
  }
  // At t = 0.5 the weights are symmetric, so a path evaluated backwards would give the same
  // points; the value at t = 1 settles the direction.
  EXPECT_EQ(EvalBezierPath({a, b, c, d, e}, 1.0f), d) << "the cubic ends on the fourth point";
}

TEST_F(AnimatorTest, TwoPointsReachHalfWayAfterTwoQuarterUpdates) {
  cAnimator an;
  an.SetDuration(1);
  an.SetGraphics(strip);
  an.Reset();
  an.AddPathPoint({0, 0});
  EXPECT_EQ(an.GetPosition(), TVec2(20, 5)) << "the first point places the element's centre";
  an.AddPathPoint({100, 40});

  an.Update(0.25f);
  EXPECT_EQ(an.GetState(), eAnimatorPath) << "no start controller: the path starts at once";
  // Two quarters of a 1 s flight give t = 0.5, the point (50, 20), to which the centre (20, 5) is
  // added.
  an.Update(0.25f);
  EXPECT_FLOAT_EQ(an.GetPosition().x, 50 + 20);
  EXPECT_FLOAT_EQ(an.GetPosition().y, 20 + 5);
  EXPECT_EQ(an.GetPivot(), TVec2(20, 5));

  // The path time would be 0.5 + 0.75 = 1.25 s; without the clamp the picture would overshoot its
  // last point.
  an.Update(0.75f);
  EXPECT_EQ(an.GetState(), eAnimatorEnd);
  EXPECT_FLOAT_EQ(an.GetPathTime(), 1.0f) << "clamped to the duration";
  EXPECT_EQ(an.GetPosition(), TVec2(120, 45));
  // A path that ends during an update leaves the animator in the end state for that frame, even
  // with nothing to run there; the next update finishes it.
  an.Update(0.1f);
  EXPECT_EQ(an.GetState(), eAnimatorDone) << "no end controller and no trail";

  // The carried picture is drawn with the animator's matrix and opacity.
  RO50::NullRenderer::ClearDraws();
  // The picture is still drawn after the flight is done, at (120, 45) - (20, 5) = (100, 40).
  an.Draw(false);
  ASSERT_EQ(RO50::NullRenderer::Draws().size(), 1u);
  const TDrawRecord& d = RO50::NullRenderer::Draws()[0];
  EXPECT_EQ(d.matrix.GetTranslation(), TVec2(100, 40)) << "position minus the centre";
}

// The limit of four points acts in two places: the Add methods drop a fifth point, while a loaded
// file keeps all five and the evaluation uses only the first four.
TEST_F(AnimatorTest, AFifthPointIsIgnoredAndAFilePathUsesItsFirstFour) {
  cAnimator an;
  for (int i = 0; i < 5; ++i) an.AddPathPoint({float(i), 0});
  for (int i = 0; i < 5; ++i) an.AddScalePoint({float(i), 1});
  EXPECT_EQ(an.GetPositionPath().size(), 4u);
  EXPECT_EQ(an.GetScalePath().size(), 4u);
  EXPECT_EQ(an.GetScale(), TVec2(0, 1)) << "the first scale point applies at once";

  cAnimator file;
  file.LoadFromXml(kSceneFixtures + "animator_five_points.xml");
  ASSERT_EQ(file.GetPositionPath().size(), 5u) << "a file's points are taken as they stand";
  // There is no Reset here, as it would empty the loaded path. Nothing is carried either, so the
  // position is the bare curve value: 0.375 * 10 + 0.375 * 20 + 0.125 * 30 = 15.
  file.Update(0.5f);
  EXPECT_FLOAT_EQ(file.GetPosition().x, 15) << "cubic through 0, 10, 20, 30";
  EXPECT_FLOAT_EQ(file.GetScale().x, 2);
  EXPECT_FLOAT_EQ(file.GetScale().y, 1.5f);
  file.Update(0.5f);
  EXPECT_EQ(file.GetPosition(), TVec2(30, 0)) << "the fifth point is never reached";
}

TEST_F(AnimatorTest, DurationZeroSkipsThePathAndStartsTheEndControllerInTheSameFrame) {
  struct stCase {
    bool endController;
    enAnimatorState want;
  };
  for (const stCase& c : {stCase{true, eAnimatorEnd}, stCase{false, eAnimatorDone}}) {
    // SetDuration is not called, so the duration keeps its default of zero.
    cAnimator an;
    if (c.endController) an.SetEndController(kFlight, "shrink");
    an.SetGraphics(strip);
    an.Reset();
    an.AddPathPoint({0, 0});
    an.AddPathPoint({100, 0});
    an.Update(0.25f);
    EXPECT_EQ(an.GetState(), c.want) << "end controller " << c.endController;
    // Dividing the path time by a zero duration could give NaN, which would then spread into the
    // position.
    EXPECT_FALSE(std::isnan(an.GetPosition().x)) << "no point of the path is evaluated";
    if (c.endController) {
      // The skipped path uses up no time: the end controller gets the full 0.25 s, and its
      // one-second shrink from 1 to 0 stands at 0.75.
      EXPECT_FLOAT_EQ(an.GetEndController()->GetTime(), 0.25f);
      EXPECT_EQ(an.GetPosition(), TVec2(120, 5)) << "held at the path's last point";
      EXPECT_FLOAT_EQ(an.GetScale().x, 0.75f);
    }
  }
}

TEST_F(AnimatorTest, AFileFlightRunsItsPhasesInOrder) {
  cAnimator an;
  an.LoadFromXml(kFlight);
  EXPECT_FLOAT_EQ(an.GetDuration(), 1);
  EXPECT_FLOAT_EQ(an.GetSpin(), 90);
  EXPECT_TRUE(an.IsParticlesMaskTarget());
  ASSERT_NE(an.GetStartController(), nullptr);
  ASSERT_NE(an.GetEndController(), nullptr);
  // The keys for position and pivot are dropped when the controllers are taken in; left there,
  // they would compete with the path for the same values.
  for (cTransformationController* c : {an.GetStartController(), an.GetEndController()}) {
    EXPECT_EQ(c->GetKeyCount(eChannelPosition), 0) << c->GetId() << ": the path owns position";
    EXPECT_EQ(c->GetKeyCount(eChannelPivot), 0) << c->GetId();
  }

  an.SetGraphics(strip);
  an.Reset();
  EXPECT_TRUE(an.GetPositionPath().empty()) << "a new flight starts without points";
  an.AddPathPoint({0, 0});
  an.AddPathPoint({100, 0});

  an.Update(0.25f);  // the pop-up: scale 150 %, at the first point
  EXPECT_EQ(an.GetState(), eAnimatorStart);
  EXPECT_FLOAT_EQ(an.GetScale().x, 1.5f);
  EXPECT_EQ(an.GetPosition(), TVec2(20, 5));

  an.Update(0.5f);  // the pop-up ends; the path takes the same frame's time
  EXPECT_EQ(an.GetState(), eAnimatorPath);
  // The path is given the full 0.5 s of this frame: half of its 1 s duration is x = 50, and the
  // centre adds 20.
  EXPECT_FLOAT_EQ(an.GetPosition().x, 50 + 20);
  // The 0.25 s spent in the pop-up add no turn; the spin counts path time only.
  EXPECT_FLOAT_EQ(an.GetRotation(), 45) << "spin 90 degrees a second for half a second";

  an.Update(0.5f);  // the path ends
  EXPECT_EQ(an.GetState(), eAnimatorEnd);
  // The frame that ended the path passed no time on to the shrink, so the shrink stands at 0.5 s
  // now, not at 1 s.
  an.Update(0.5f);  // half the shrink
  EXPECT_EQ(an.GetState(), eAnimatorEnd);
  EXPECT_FLOAT_EQ(an.GetScale().x, 0.5f);
  EXPECT_EQ(an.GetPosition(), TVec2(120, 5)) << "the shrink's position keys are ignored";
  EXPECT_EQ(an.GetPivot(), TVec2(20, 5)) << "and so are its pivot keys";
  an.Update(0.5f);  // the shrink's last frame
  EXPECT_EQ(an.GetScale(), TVec2(0, 0));
  // The shrink has reached its full length, but the state changes one update later, so the final
  // scale still gets a frame of its own.
  EXPECT_EQ(an.GetState(), eAnimatorEnd);
  an.Update(0.1f);
  EXPECT_EQ(an.GetState(), eAnimatorDone);
}

// The end controller's scale is a factor on the scale the path ended with, taken for each axis:
// halfway through the shrink, (2, 4) becomes (1, 2).
TEST_F(AnimatorTest, TheEndControllersScaleMultipliesTheLastPathScale) {
  cAnimator an;
  an.SetEndController(kFlight, "shrink");
  an.SetDuration(0.5f);
  an.Reset();
  an.AddScalePoint({1, 1});
  an.AddScalePoint({2, 4});
  an.Update(0.5f);
  ASSERT_EQ(an.GetState(), eAnimatorEnd);
  EXPECT_EQ(an.GetScale(), TVec2(2, 4));
  an.Update(0.5f);
  EXPECT_FLOAT_EQ(an.GetScale().x, 1);
  EXPECT_FLOAT_EQ(an.GetScale().y, 2);
  // The shrink is at 0.75 s, a factor of 0.25, applied to the kept (2, 4). Multiplying the
  // previous frame's (1, 2) instead would give (0.25, 0.5).
  an.Update(0.25f);
  EXPECT_FLOAT_EQ(an.GetScale().x, 0.5f);
  EXPECT_FLOAT_EQ(an.GetScale().y, 1);
}

TEST_F(AnimatorTest, MissingFileAndControllersLeaveThePhasesOut) {
  cAnimator an;
  an.LoadFromXml(kSceneFixtures + "no_such_animator.xml");
  an.SetStartController(kFlight, "no_such_id");
  an.SetEndController(kSceneFixtures + "no_such_file.xml", "shrink");
  EXPECT_EQ(an.GetStartController(), nullptr);
  EXPECT_EQ(an.GetEndController(), nullptr);
  // A file that cannot be loaded is named in the debug output, and the animator stays usable.
  EXPECT_NE(RO50::pfTakeDbgCapture().find("no_such_animator.xml"), std::string::npos);
  an.Reset();
  // With no start controller, a zero duration, no end controller and no trail, a single small step
  // runs through to the done state.
  an.Update(0.01f);
  EXPECT_EQ(an.GetState(), eAnimatorDone) << "every phase is skipped in the same frame";
}

TEST_F(AnimatorTest, CarryingAGraphicsHoldsAReference) {
  EXPECT_EQ(strip->GetRefCount(), 1);
  {
    cAnimator an;
    an.SetGraphics(strip);
    an.SetGraphics(strip);
    EXPECT_EQ(strip->GetRefCount(), 2) << "the same graphics twice is one reference";
    cGraphics* other = MakeStrip();
    an.SetGraphics(other);
    // The count goes from 1 to 2 when the animator takes the picture and back to 1 here. The last
    // reference then goes with the animator, so the pointer must not be used after this block.
    other->Release();
    EXPECT_EQ(strip->GetRefCount(), 1) << "a replaced graphics is given back";
    EXPECT_EQ(other->GetRefCount(), 1) << "the animator's reference keeps it";
  }
}

TEST_F(AnimatorTest, CarryingAnObjectTakesItFromItsParentAndShowsIt) {
  cObject parent;
  // Allocated on the heap because its owner deletes it: first the parent, and the animator once
  // SetObject has taken it over.
  auto* item = new cLoggingObject();
  item->SetName("item");
  parent.AddChild(item);
  item->AddGraphics(MakeStrip());
  item->SetVisible(false, 0, false);
  item->SetModal(true);
  // Cleared so that the counts below cover only the events SetObject causes, not those of hiding
  // the item above.
  item->events.clear();

  {
    cAnimator an;
    an.SetObject(item, false);
    EXPECT_EQ(parent.GetChildCount(), 0u) << "the animator owns it now";
    EXPECT_EQ(item->GetParent(), nullptr);
    EXPECT_FALSE(item->IsEnabled());
    EXPECT_TRUE(item->IsVisible());
    EXPECT_FLOAT_EQ(item->GetOpacity(), 1);
    EXPECT_TRUE(item->IsLoaded());
    EXPECT_FALSE(item->IsModal());
    EXPECT_EQ(item->Count(OnDisabled), 1);
    EXPECT_EQ(item->Count(OnShow), 1);
    EXPECT_EQ(an.GetOffset(), TVec2(20, 5)) << "the centre of its first graphics";

    an.Reset();
    an.AddPathPoint({300, 200});
    RO50::NullRenderer::ClearDraws();
    an.Draw(false);
    // The object's position is checked after Draw: the point (300, 200) plus the offset (20, 5).
    // Its own pivot takes the offset off again, so the picture lands on (300, 200).
    EXPECT_EQ(item->GetPosition(), TVec2(320, 205)) << "it takes the animator's place";
    ASSERT_FALSE(RO50::NullRenderer::Draws().empty());
    EXPECT_EQ(RO50::NullRenderer::Draws().back().matrix.GetTranslation(), TVec2(300, 200));
  }
  // The item was deleted with the animator; the parent is left alone.
  EXPECT_EQ(parent.GetChildCount(), 0u);
}

// A pivot other than zero is used as it stands. A zero pivot counts as not set, and the offset is
// then the centre of the first graphics or, with useBounds, of all of them together.
TEST_F(AnimatorTest, AnObjectsPivotOrBoundsGiveTheOffset) {
  struct stCase {
    TVec2 pivot;
    bool useBounds;
    TVec2 want;
  };
  const stCase cases[] = {
      {{3, 4}, false, {3, 4}},
      {{0, 0}, false, {20, 5}},   // first graphics 40 x 10
      {{0, 0}, true, {30, 15}},   // bounds of both graphics: 60 x 30
  };
  for (const stCase& c : cases) {
    auto* item = new cObject();
    item->AddGraphics(MakeStrip());
    cGraphics* second = MakeStrip();
    // Moved by (20, 20), the second strip covers 20 to 60 across and 20 to 30 down. Joined with
    // the first that makes 60 x 30, with its centre at (30, 15).
    second->SetPosition({20, 20});
    item->AddGraphics(second);
    item->SetPivot(c.pivot);
    item->LoadResources();
    cAnimator an;
    an.SetObject(item, c.useBounds);
    EXPECT_EQ(an.GetOffset(), c.want) << "pivot " << c.pivot.x << " bounds " << c.useBounds;
    EXPECT_EQ(an.GetPivot(), c.want);
  }
}

namespace {

// Publishes a particles manager through gApplication for the length of one test.
class AnimatorTrail : public AnimatorTest {
 protected:
  void SetUp() override {
    AnimatorTest::SetUp();
    manager.Init();
    gApplication->particlesManager = &manager;
  }
  void TearDown() override {
    // The manager is a member of the fixture and dies with it, so the global pointer is cleared
    // first and cannot dangle into the next test.
    gApplication->particlesManager = nullptr;
    AnimatorTest::TearDown();
  }
  cParticlesManager manager;
};

}  // namespace

TEST_F(AnimatorTrail, TheTrailHoldsTheAnimatorUntilItsParticlesAreGone) {
  cAnimator an;
  an.LoadFromXml(kSceneFixtures + "animator_trail.xml");
  ASSERT_NE(an.GetParticleEffect(), nullptr);
  an.SetGraphics(strip);
  an.Reset();
  an.AddPathPoint({0, 0});
  an.AddPathPoint({100, 0});

  an.Update(0.25f);
  an.Update(0.25f);
  ASSERT_EQ(an.GetState(), eAnimatorEnd);
  ASSERT_GT(an.GetParticleEffect()->GetParticleCount(), 0);

  // The particles live one second: the animator waits in the end state until the frame after
  // the last one died, and no new ones are born meanwhile.
  int frames = 0;
  int lastCount = an.GetParticleEffect()->GetParticleCount();
  // The cap of 40 frames is 4 s, well past the particles' one second, so an animator that never
  // finishes fails the test instead of hanging it.
  while (an.GetState() == eAnimatorEnd && frames < 40) {
    an.Update(0.1f);
    ++frames;
    const int count = an.GetParticleEffect()->GetParticleCount();
    EXPECT_LE(count, lastCount) << "frame " << frames << ": no emission while ending";
    if (an.GetState() == eAnimatorDone) {
      // At this point lastCount still holds the count from the frame before, so zero means the
      // particles were gone before the update that finished the animator.
      EXPECT_EQ(lastCount, 0) << "done only once they died";
    }
    lastCount = count;
  }
  EXPECT_EQ(an.GetState(), eAnimatorDone);
  // A life of one second takes about ten frames of 0.1 s; the bound is loose and only rules out an
  // animator that does not wait.
  EXPECT_GE(frames, 5) << "the trail held the animator for its particles' life";
}

TEST_F(AnimatorTrail, ParticlesDrawUnderTheElementUnlessOnTop) {
  cAnimator an;
  an.LoadFromXml(kSceneFixtures + "animator_trail.xml");
  ASSERT_NE(an.GetParticleEffect(), nullptr);
  an.SetGraphics(strip);
  an.Reset();
  an.AddPathPoint({0, 0});
  an.Update(0.1f);
  for (bool onTop : {false, true}) {
    RO50::NullRenderer::ClearDraws();
    an.Draw(onTop);
    const auto& draws = RO50::NullRenderer::Draws();
    // At least one particle and the sprite must be there, or looking at the first draw would say
    // nothing about their order.
    ASSERT_GE(draws.size(), 2u);
    // Draws are recorded in call order, so the first one lies underneath: the sprite when
    // particles go on top, a particle otherwise.
    const bool firstIsSprite = draws.front().kind == TDrawRecord::kSprite;
    EXPECT_EQ(firstIsSprite, onTop) << "on top " << onTop;
  }
}

TEST_F(AnimatorTrail, AMaskTargetEmitsFromTheCarriedPicturesOpaquePixels) {
  // LoadResources is not called on this picture, so the IsLoaded check further down proves that
  // the animator loaded it.
  auto* picture = new cGraphics();
  picture->SetSource(kSceneFixtures + "one_opaque_pixel_8x8");  // the pixel (5, 3)
  cAnimator an;
  an.SetParticlesMaskTarget(true);
  an.SetParticles("../tests/fixtures/particles/burst.xml");
  ASSERT_NE(an.GetParticleEffect(), nullptr);
  an.SetGraphics(picture);
  // The animator now holds the only reference. The pointer stays valid until SetGraphics(nullptr)
  // below and must not be followed after that.
  picture->Release();
  EXPECT_TRUE(picture->IsLoaded()) << "carrying loads it";
  EXPECT_EQ(an.GetParticlesMask().maskGraphics, picture);
  an.Reset();
  an.AddPathPoint({100, 50});
  an.Update(0.1f);

  RO50::NullRenderer::ClearDraws();
  // The effect is rendered directly, without the animator's Draw, so the first record is a
  // particle and not the carried picture.
  an.GetParticleEffect()->Render();
  const auto& d = RO50::NullRenderer::Draws();
  ASSERT_FALSE(d.empty());
  ASSERT_GE(d[0].verts.size(), 4u);
  // The mean of two opposite corners is the particle's centre, whatever its size or turn. With a
  // single opaque pixel at (5, 3) and the picture at (100, 50), that centre can only be (105, 53).
  EXPECT_FLOAT_EQ((d[0].verts[0].position.x + d[0].verts[2].position.x) / 2, 105)
      << "the opaque pixel where the flight has taken the picture";
  EXPECT_FLOAT_EQ((d[0].verts[0].position.y + d[0].verts[2].position.y) / 2, 53);

  an.SetGraphics(nullptr);
  EXPECT_EQ(an.GetParticlesMask().maskGraphics, nullptr) << "no pointer to a dropped picture";
}
