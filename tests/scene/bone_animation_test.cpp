/*
 * Runs cBoneAnimation on small XML figures and checks how the poses of its bones reach the
 * graphics of a cObject. A test hangs graphics on an object under the names of bones, binds an
 * animation to the object, moves time with Update or SetTime and reads the result from the
 * graphics' world matrices. Bones and graphics meet by name at Bind, so binding comes before any
 * check of a graphics' pose. Load failures and broken parent links are checked through the
 * captured debug text. The last test lets the object start and step its animation itself.
 */
#include "scene/bone_animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "platform/framework/debug.h"
#include "platform/framework/null_renderer.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/scene_services.h"
#include "scene_test_support.h"

using RO50::TMat3;
using RO50::TVec2;

namespace {

// Over 2 s the body moves from (0, 0) to (100, 0) and fades to 50 %; the arm hangs 10 pixels
// right of the body's origin and turns from 0 to 90 degrees; the leg names a missing parent.
const std::string kFigure = kSceneFixtures + "bones_figure.xml";
// One bone named like the figure's body, sliding from (0, 0) to (0, 40) over 4 s.
const std::string kSlide = kSceneFixtures + "bones_slide.xml";

// The name serves twice: it is the key by which a bone finds its graphics, and the file name under
// the fixture folder. The object takes over the reference made by new, so the returned pointer is
// good while the object lives.
cGraphics* AddPart(cObject& object, const std::string& name) {
  auto* g = new cGraphics();
  g->SetName(name);
  g->SetSource(kSceneFixtures + name);
  object.AddGraphics(g);
  return g;
}

// For a rotation the first row of the matrix is (cos, sin), so atan2 of its two entries gives the
// signed angle in degrees. A row of (0.7071, 0.7071) gives 45, and a uniform positive scale would
// not change that.
float Angle(const TMat3& m) { return std::atan2(m.m[0][1], m.m[0][0]) * 180 / 3.1415927f; }

class BoneAnimationTest : public cSceneTest {
 protected:
  void TearDown() override {
    // The factory is held outside the fixture, so it would stay installed for the next test unless
    // it is set back here.
    SetBoneAnimationFactory(nullptr);
    cSceneTest::TearDown();
  }
};

}  // namespace

TEST_F(BoneAnimationTest, AParentsMoveCarriesTheChildWhoseRotationStaysLocal) {
  cObject figure;
  cGraphics* body = AddPart(figure, "bone_body");
  cGraphics* arm = AddPart(figure, "bone_arm");
  {
    // The inner block ends the animation before the figure, so that the checks behind the block
    // see what its destruction did to graphics that are still alive.
    cBoneAnimation anim(kFigure);
    EXPECT_EQ(anim.GetSource(), kFigure);
    ASSERT_EQ(anim.GetBoneCount(), 3u);
    EXPECT_FLOAT_EQ(anim.GetDuration(), 2);
    EXPECT_EQ(anim.FindBone("bone_arm")->parent, anim.FindBone("bone_body"))
        << "a parent later in the file is found";
    EXPECT_EQ(anim.FindBone("bone_leg")->parent, nullptr) << "an unknown parent makes a root";

    anim.Bind(&figure);
    // Read before the first Update: Bind alone hands the blend mode of a bone's controller to the
    // graphics.
    EXPECT_EQ(arm->GetBlendMode(), 2) << "the arm's controller blends additively";
    EXPECT_EQ(body->GetBlendMode(), 0);
    // Half of the 2 s: the body stands at 50 of 100, its opacity at 1 - 0.5 * 0.5 = 0.75, and the
    // arm has turned 45 of its 90 degrees.
    anim.Update(1.0f);

    const TMat3& b = body->GetWorldMatrix();
    EXPECT_FLOAT_EQ(b.GetTranslation().x, 50);
    EXPECT_FLOAT_EQ(b.GetTranslation().y, 0);
    EXPECT_NEAR(Angle(b), 0, 1e-4) << "the arm's turn does not reach the body";

    const TMat3& a = arm->GetWorldMatrix();
    EXPECT_FLOAT_EQ(a.GetTranslation().x, 60) << "10 from the body, which moved 50";
    EXPECT_NEAR(a.GetTranslation().y, 0, 1e-4);
    EXPECT_NEAR(Angle(a), 45, 1e-3);

    EXPECT_FLOAT_EQ(anim.FindBone("bone_body")->worldOpacity, 0.75f);
    EXPECT_FLOAT_EQ(anim.FindBone("bone_arm")->worldOpacity, 1) << "not multiplied by the body's";
    // The matrices above need no picture, but a draw record does, so the body is loaded only here.
    // Clearing the list first leaves its one draw as the only record.
    body->LoadResources();
    RO50::NullRenderer::ClearDraws();
    body->Draw(1.0f);
    ASSERT_EQ(RO50::NullRenderer::Draws().size(), 1u);
    EXPECT_FLOAT_EQ(RO50::NullRenderer::Draws()[0].alpha, 0.75f)
        << "the graphics is drawn with its bone's opacity";
  }
  EXPECT_EQ(body->GetWorldMatrix().GetTranslation(), TVec2(0, 0))
      << "a destroyed animation lets go of the graphics";
  EXPECT_EQ(arm->GetWorldMatrix().GetTranslation(), TVec2(0, 0));
}

// The two steps add up to 2.5 s of a 2 s animation. Without looping the time stops at 2 and one
// end is sent; with looping it wraps to 0.5 and no end is sent.
TEST_F(BoneAnimationTest, TheEndFiresOnceUnlessLooping) {
  struct stCase {
    bool loop;
    int events;
    float time;
  };
  for (const stCase& c : {stCase{false, 1, 2.0f}, stCase{true, 0, 0.5f}}) {
    cLoggingObject figure;
    cBoneAnimation anim(kFigure);
    anim.SetLoop(c.loop);
    anim.Bind(&figure);
    anim.Update(1.5f);
    anim.Update(1.0f);
    EXPECT_EQ(figure.Count(OnAnimationEnd), c.events) << "loop " << c.loop;
    EXPECT_FLOAT_EQ(anim.GetTime(), c.time) << "loop " << c.loop;
    // A further step past the end would send a second event if the end were judged by the time
    // alone.
    anim.Update(1.0f);
    if (!c.loop) {
      EXPECT_EQ(figure.Count(OnAnimationEnd), 1) << "an ended animation stays ended";
      EXPECT_FLOAT_EQ(anim.GetTime(), 2);
    }
  }
}

TEST_F(BoneAnimationTest, SpeedScalesTimeAndPauseStopsTheBones) {
  cObject figure;
  cGraphics* body = AddPart(figure, "bone_body");
  cBoneAnimation anim(kFigure);
  anim.Bind(&figure);
  anim.SetSpeed(2);
  // At speed 2 a step of 0.5 s counts as 1 s, half of the body's way to 100. The same step while
  // paused adds nothing.
  anim.Update(0.5f);
  EXPECT_FLOAT_EQ(anim.GetTime(), 1);
  EXPECT_FLOAT_EQ(body->GetWorldMatrix().GetTranslation().x, 50);
  anim.SetPaused(true);
  anim.Update(0.5f);
  EXPECT_FLOAT_EQ(anim.GetTime(), 1);
  EXPECT_FLOAT_EQ(body->GetWorldMatrix().GetTranslation().x, 50);
}

TEST_F(BoneAnimationTest, SeekingShowsThePoseOfTheNewTimeAtOnce) {
  // A saved animation is restored by seeking; one that had ended is never updated again, so
  // the seek itself must put the bones where they belong.
  cObject figure;
  cGraphics* body = AddPart(figure, "bone_body");
  cBoneAnimation anim(kFigure);
  anim.Bind(&figure);
  anim.SetTime(2);
  EXPECT_FLOAT_EQ(body->GetWorldMatrix().GetTranslation().x, 100);
  // The time already stands at the end, so this step must leave the body at 100.
  anim.Update(0.1f);
  EXPECT_FLOAT_EQ(body->GetWorldMatrix().GetTranslation().x, 100);
  // A time before the start is clamped to 0, and the pose follows without an Update here too.
  anim.SetTime(-1);
  EXPECT_FLOAT_EQ(anim.GetTime(), 0);
  EXPECT_FLOAT_EQ(body->GetWorldMatrix().GetTranslation().x, 0);
}

TEST_F(BoneAnimationTest, AnObjectWithoutGraphicsGetsThemFromBoneNamedImages) {
  cObject figure;
  // The object counts as loaded before it has any graphics, so those that Bind makes have to be
  // loaded as well.
  figure.LoadResources();
  // A folder that is not empty shows that Bind restores the old value and does not merely clear
  // it.
  PlainSceneHost().locationFolder = "elsewhere/";
  cBoneAnimation anim(kFigure);
  anim.Bind(&figure);
  EXPECT_EQ(PlainSceneHost().locationFolder, "elsewhere/") << "the folder is given back";

  // Bones arm (a .jpg), body (a .png), leg (no image): made in bone order, each at the front.
  ASSERT_EQ(figure.GetGraphicsCount(), 2u);
  // The reverse of the bone order: the arm is made first, then the body is put in front of it. The
  // widths below tell that each took the picture of its own bone.
  const char* want[] = {"bone_body", "bone_arm"};
  const int width[] = {8, 4};
  for (size_t i = 0; i < 2; ++i) {
    cGraphics* g = figure.GetGraphics(i);
    EXPECT_EQ(g->GetName(), want[i]);
    EXPECT_FALSE(g->IsEnabled()) << want[i] << " never takes the pointer";
    EXPECT_TRUE(g->IsLoaded()) << want[i] << ": the object's content is loaded";
    EXPECT_EQ(g->GetWidth(), width[i]) << want[i];
    EXPECT_EQ(g->GetOwner(), &figure);
  }
  EXPECT_EQ(figure.GetGraphics(1)->GetBlendMode(), 2);
  anim.Update(1.0f);
  EXPECT_FLOAT_EQ(figure.GetGraphics(0)->GetWorldMatrix().GetTranslation().x, 50);
}

TEST_F(BoneAnimationTest, ACycleOfParentsIsBrokenAtLoad) {
  cBoneAnimation anim(kSceneFixtures + "bones_cycle.xml");
  // Taken right after the constructor, so it holds what loading reported about the parents.
  const std::string dbg = RO50::pfTakeDbgCapture();
  ASSERT_EQ(anim.GetBoneCount(), 4u);
  EXPECT_EQ(anim.FindBone("a")->parent, nullptr) << "the first bone of the cycle is cut loose";
  EXPECT_EQ(anim.FindBone("b")->parent, anim.FindBone("a"));
  EXPECT_EQ(anim.FindBone("c")->parent, nullptr) << "its own parent";
  EXPECT_EQ(anim.FindBone("d")->parent, anim.FindBone("b"));
  EXPECT_NE(dbg.find("'a'"), std::string::npos) << dbg;
  EXPECT_NE(dbg.find("'c'"), std::string::npos) << dbg;
  // The word bone is part of the search, so only a report about b itself would fail this; b keeps
  // its parent.
  EXPECT_EQ(dbg.find("bone 'b'"), std::string::npos) << dbg;

  // Asked for before any Bind or Update. d hangs on b and b on a, so the offsets add up along that
  // chain, which has a root only because the cycle was cut at a.
  EXPECT_FLOAT_EQ(anim.GetBoneWorldMatrix(*anim.FindBone("d")).GetTranslation().x, 1011);
  cObject figure;
  anim.Bind(&figure);
  anim.Update(0.5f);  // ends: every bone's matrix is computed
  EXPECT_FLOAT_EQ(anim.FindBone("c")->worldMatrix.GetTranslation().x, 100);
  anim.Bind(nullptr);  // the figure goes first; an object's own animation goes with it
}

TEST_F(BoneAnimationTest, AFileThatDoesNotLoadGivesAnAnimationThatNeverRuns) {
  cLoggingObject figure;
  cGraphics* body = AddPart(figure, "bone_body");
  cBoneAnimation anim(kSceneFixtures + "no_such_bones.xml");
  EXPECT_NE(RO50::pfTakeDbgCapture().find("no_such_bones.xml"), std::string::npos);
  EXPECT_EQ(anim.GetSource(), "");
  EXPECT_EQ(anim.GetBoneCount(), 0u);
  anim.Bind(&figure);
  // Without bones a step of 1 s must neither move the body nor count as reaching an end.
  anim.Update(1.0f);
  EXPECT_EQ(figure.Count(OnAnimationEnd), 0);
  EXPECT_EQ(body->GetWorldMatrix().GetTranslation(), TVec2(0, 0));

  // A bound animation that loads another file binds the new bones to the same graphics.
  ASSERT_TRUE(anim.Load(kFigure));
  EXPECT_EQ(anim.GetBoneCount(), 3u);
  // The new file starts at time 0. Had the second spent without bones been counted, the body would
  // stand at 100 and not at 50.
  anim.Update(1.0f);
  EXPECT_FLOAT_EQ(body->GetWorldMatrix().GetTranslation().x, 50);
  EXPECT_FALSE(anim.Load(kSceneFixtures + "no_such_bones.xml"));
  EXPECT_EQ(anim.GetSource(), kFigure) << "a failed load leaves the animation as it was";
  EXPECT_EQ(anim.GetBoneCount(), 3u);
}

TEST_F(BoneAnimationTest, ObjectsStartAndReplaceTheirAnimation) {
  InstallBoneAnimations();
  cObject figure;
  cGraphics* body = AddPart(figure, "bone_body");
  figure.StartBoneAnimation(kFigure, false, false, 1.0f);
  ASSERT_NE(figure.GetBoneAnimation(), nullptr);
  // The object steps its animation from its own Update; the test does not touch the animation
  // directly.
  figure.Update(1.0f);
  EXPECT_FLOAT_EQ(body->GetWorldMatrix().GetTranslation().x, 50);

  // Replacing it: the old one lets go of the graphics before the new one takes them.
  figure.StartBoneAnimation(kSlide, false, false, 1.0f);
  EXPECT_EQ(figure.GetBoneAnimation()->GetSource(), kSlide);
  // 2 of the 4 s give y = 20 of 40. The x of 0 shows that nothing of the old move to the right is
  // left.
  figure.Update(2.0f);
  EXPECT_FLOAT_EQ(body->GetWorldMatrix().GetTranslation().x, 0);
  EXPECT_FLOAT_EQ(body->GetWorldMatrix().GetTranslation().y, 20)
      << "the graphics follows the new animation";

  // The same file again with restart: back to its start at once.
  figure.StartBoneAnimation(kSlide, true, true, 2.0f);
  EXPECT_FLOAT_EQ(figure.GetBoneAnimation()->GetTime(), 0);
  EXPECT_FLOAT_EQ(body->GetWorldMatrix().GetTranslation().y, 0);
  // One second at speed 2 is 2 of the 4 s, so y is 20 again.
  figure.Update(1.0f);
  EXPECT_FLOAT_EQ(body->GetWorldMatrix().GetTranslation().y, 20) << "speed 2";
}
