/*
 * Exercises a transformation's five values, position, pivot, scale, rotation and opacity, and the
 * controller that animates them over time. The setters, XML loading and saved state change the
 * values directly, while a controller writes them during Update until it reports its end and its
 * owner releases it. Values set directly leave the cached matrix stale until GetMatrix builds it
 * again. Controllers come from a pool shared by the whole program, so the pool checks compare
 * sizes and expect no fixed number. Saving splits in two: SaveState covers the values and a
 * controller loaded from a file, and SaveControllerState covers channels built in code.
 */
#include "scene/transformation.h"

#include <gtest/gtest.h>

#include <string>

#include "app/property_bag.h"
#include "xml/xml_helpers.h"

using RO50::TVec2;

namespace {

const std::string kControllers = std::string(KS_FIXTURES) + "/scene/controllers.xml";

// Runs the controller until it ends, the way an owner does.
void RunToEnd(cTransformation& t) {
  // The limit of 1000 steps of 0.04 s allows 40 s of animation, so a controller that never ends
  // fails the test's later checks and does not hang it. Releasing makes GetController return null,
  // which is what ends the loop.
  for (int i = 0; i < 1000 && t.GetController(); ++i)
    if (!t.GetController()->Update(0.04f)) t.ReleaseController();
}

// Interpolation and rotation leave small float errors, so these compare within 0.001. Tests that
// expect a value to be hit exactly, such as the last key, use EXPECT_EQ.
void ExpectNear(TVec2 got, TVec2 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
}

float BagFloat(const cPropertyBag& bag, const std::string& key) {
  // A missing key fails the check below and also leaves this start value, which none of the
  // callers expects, so the second comparison fails too.
  float v = -12345;
  EXPECT_TRUE(bag.GetFloat(key, v)) << key;
  return v;
}

TEST(Transformation, MatrixMapsPivotToPosition) {
  cTransformation t;
  t.SetPosition({100, 100});
  t.SetPivot({10, 0});
  // Held by value, so the setters below cannot change it. With pivot (10, 0) and position (100,
  // 100) the translation is 100 - 10 = 90 and 100 - 0 = 100.
  const RO50::TMat3 plain = t.GetMatrix();
  EXPECT_EQ(plain, RO50::TMat3::GetTranslation(90, 100)) << "only translates by position - pivot";

  t.SetScale({2, 2});
  t.SetRotation(90);  // clockwise on the y-down screen
  // Changing a value does not rebuild the matrix, it marks it as stale. The next GetMatrix does
  // the work and makes it valid again.
  EXPECT_FALSE(t.IsMatrixValid());
  const RO50::TMat3& m = t.GetMatrix();
  EXPECT_TRUE(t.IsMatrixValid());
  ExpectNear(m.Transform({10, 0}), {100, 100}, "the pivot lands on the position");
  // (20, 0) lies 10 right of the pivot. Scale 2 makes that (20, 0), the clockwise quarter turn
  // makes it (0, 20), and adding the position gives (100, 120).
  ExpectNear(m.Transform({20, 0}), {100, 120}, "scaled, then turned");
}

TEST(Transformation, SetOpacityClamps) {
  // Values outside 0 to 1 go to the nearer end and values inside pass unchanged.
  const struct { float in, want; } cases[] = {{-0.5f, 0}, {1.5f, 1}, {0.3f, 0.3f}};
  for (const auto& c : cases) {
    cTransformation t;
    t.SetOpacity(c.in);
    EXPECT_FLOAT_EQ(t.GetOpacity(), c.want) << "in " << c.in;
  }
}

TEST(Transformation, MovePivotKeepsTheElementInPlace) {
  cTransformation t;
  t.SetPosition({100, 100});
  t.SetScale({2, 2});
  // Builds the matrix first, so that the stale state checked below must come from MovePivot and
  // not from the setters.
  t.GetMatrix();
  MovePivot(&t, {10, 0});
  // The pivot moves by 10 in the element's own units, which is 20 on screen at scale 2, so the
  // position moves from 100 to 120 to make up for it.
  EXPECT_EQ(t.GetPosition(), TVec2(120, 100));
  EXPECT_EQ(t.GetPivot(), TVec2(10, 0));
  EXPECT_FALSE(t.IsMatrixValid());
  MovePivot(nullptr, {1, 1});  // nothing happens
}

// One XML text and the values expected after loading it over the starting values. Attributes that
// are absent keep what was there: in "every element" the pivot has just x='3', so its y stays 6.
struct stXmlCase {
  const char* name;
  const char* xml;
  TVec2 position, scale, pivot;
  float rotation, opacity;
};
// Starting from position (1, 2), scale (3, 4), pivot (5, 6), rotation 7, opacity 0.5.
const stXmlCase kXml[] = {
    {"scale xy sets both", "<transform><scale xy='2'/></transform>", {1, 2}, {2, 2}, {5, 6}, 7,
     0.5f},
    {"scale x only keeps y", "<transform><scale x='2'/></transform>", {1, 2}, {2, 4}, {5, 6}, 7,
     0.5f},
    {"opacity clamps", "<transform><opacity x='1.5'/></transform>", {1, 2}, {3, 4}, {5, 6}, 7,
     1},
    {"every element",
     "<transform><position x='10' y='20'/><rotation angle='45'/><pivot x='3'/>"
     "<opacity x='0.25'/></transform>",
     {10, 20}, {3, 4}, {3, 6}, 45, 0.25f},
    {"empty element keeps all", "<transform/>", {1, 2}, {3, 4}, {5, 6}, 7, 0.5f},
};

TEST(Transformation, LoadFromXml) {
  for (const auto& c : kXml) {
    cTransformation t;
    t.SetPosition({1, 2});
    t.SetScale({3, 4});
    t.SetPivot({5, 6});
    t.SetRotation(7);
    t.SetOpacity(0.5f);
    // Makes the matrix valid, so the last check shows that loading marks it stale, even for an
    // empty element that changes no value.
    t.GetMatrix();
    stXmlDocument doc;
    // A trailing newline: the parser reports text that ends right after the last element as
    // not parsed.
    ASSERT_TRUE(XmlParseDocument(doc, (std::string(c.xml) + "\n").c_str())) << c.name;
    t.LoadFromXml(XmlFindPath(doc, "transform"));
    EXPECT_EQ(t.GetPosition(), c.position) << c.name;
    EXPECT_EQ(t.GetScale(), c.scale) << c.name;
    EXPECT_EQ(t.GetPivot(), c.pivot) << c.name;
    EXPECT_EQ(t.GetRotation(), c.rotation) << c.name;
    EXPECT_FLOAT_EQ(t.GetOpacity(), c.opacity) << c.name;
    EXPECT_FALSE(t.IsMatrixValid()) << c.name;
    XmlReleaseDocument(doc);
  }
}

TEST(Transformation, SavedOpacityIsKeptUnclampedAndCopyClamps) {
  cPropertyBag bag;
  float over = 1.5f, under = -0.2f;
  // The opacity is stored as the four raw bytes of a float, under the object's prefix and a dot.
  bag.SetBlob(4, "a.opacity", &over);
  bag.SetBlob(4, "b.opacity", &under);
  cTransformation a, b, copy;
  // LoadState takes the saved number as it stands, so 1.5 survives. CopyFrom limits it, which
  // turns -0.2 into 0.
  a.LoadState(&bag, "a");
  EXPECT_FLOAT_EQ(a.GetOpacity(), 1.5f);
  b.LoadState(&bag, "b");
  copy.CopyFrom(b);
  EXPECT_FLOAT_EQ(copy.GetOpacity(), 0);
}

TEST(Transformation, ResetAndDestructionReturnTheController) {
  size_t held = 0;
  {
    cTransformation t;
    t.SetPosition({4, 4});
    t.AnimateChannel(eChannelPosition, 1, false, false, false, {10, 0});
    ASSERT_NE(t.GetController(), nullptr);
    // Measured while one controller is in use. Releasing it must give held + 1, and taking it for
    // the next animation brings the count back to held.
    held = cTransformationController::PoolSize();
    t.Reset();
    EXPECT_EQ(t.GetController(), nullptr);
    EXPECT_EQ(t.GetPosition(), TVec2(0, 0));
    EXPECT_EQ(cTransformationController::PoolSize(), held + 1);
    t.AnimateChannel(eChannelPosition, 1, false, false, false, {10, 0});
    EXPECT_EQ(cTransformationController::PoolSize(), held) << "taken from the pool again";
  }
  EXPECT_EQ(cTransformationController::PoolSize(), held + 1) << "the destructor releases";
}

TEST(AnimateChannel, MovesFromTheCurrentValue) {
  cTransformation t;
  t.SetPosition({100, 50});
  t.AnimateChannel(eChannelPosition, 1, false, false, false, {200, 50});
  ASSERT_NE(t.GetController(), nullptr);
  EXPECT_TRUE(t.GetController()->Update(0.5f));
  // After 0.5 s of 1 s the way from 100 to 200 is half done, so x is 150.
  ExpectNear(t.GetPosition(), {150, 50}, "half way");
  RunToEnd(t);
  EXPECT_EQ(t.GetPosition(), TVec2(200, 50));
}

TEST(AnimateChannel, ZeroDurationSetsAtOnceAndDropsAnEmptyController) {
  cTransformation t;
  // Scale is given to AnimateChannel in percent, so 150 and 50 become 1.5 and 0.5. Opacity is in
  // percent too, while rotation is in degrees and is taken as it is.
  t.AnimateChannel(eChannelScale, 0, false, false, false, {150, 50});
  EXPECT_EQ(t.GetScale(), TVec2(1.5f, 0.5f));
  EXPECT_EQ(t.GetController(), nullptr);

  t.AnimateChannel(eChannelRotation, 1, false, false, false, {90, 0});
  ASSERT_NE(t.GetController(), nullptr);
  // Starting a channel drops its old keys. With zero duration no new ones are added, so the
  // controller is left without keys and goes back to the pool.
  t.AnimateChannel(eChannelRotation, 0, false, false, false, {30, 0});
  EXPECT_EQ(t.GetController(), nullptr) << "its only channel was replaced";
  EXPECT_EQ(t.GetRotation(), 30);

  t.AnimateChannel(eChannelRotation, 1, false, false, false, {90, 0});
  t.AnimateChannel(eChannelOpacity, 0, false, false, false, {50, 0});
  EXPECT_NE(t.GetController(), nullptr) << "the rotation channel still has keys";
  EXPECT_FLOAT_EQ(t.GetOpacity(), 0.5f);
}

TEST(AnimateChannel, OpacityAnimationDecidesWhetherItRunsWhileHidden) {
  // Both cases start at opacity 0. A fade towards visible has to run although the element is
  // hidden, or it could never appear, while a fade to 0 has nothing to show.
  const struct { float to; bool active; } cases[] = {{100, true}, {0, false}};
  for (const auto& c : cases) {
    cTransformation t;
    t.SetOpacity(0);
    t.AnimateChannel(eChannelOpacity, 1, false, false, false, {c.to, 0});
    EXPECT_EQ(t.IsControllerActive(), c.active) << "fade to " << c.to;
  }
}

TEST(AnimateChannel, RewindsTheWholeController) {
  // Content relies on this: starting a second channel restarts the first one.
  cTransformation t;
  t.AnimateChannel(eChannelPosition, 1, false, false, false, {100, 0});
  t.GetController()->Update(0.5f);
  t.AnimateChannel(eChannelRotation, 1, false, false, false, {90, 0});
  EXPECT_EQ(t.GetController()->GetTime(), 0);
  EXPECT_EQ(t.GetController()->GetKeyCount(eChannelPosition), 2) << "other channels keep keys";
  t.GetController()->Update(0.5f);
  // The first half second is lost to the rewind: x is 50 again after the second update, not the
  // 100 it would reach if the time had run on.
  EXPECT_NEAR(t.GetPosition().x, 50, 1e-3f);
}

TEST(AnimateChannel, KeysFromCodeStartAtTheCurrentValue) {
  cTransformation t;
  t.SetPosition({10, 10});
  // The third number of a key is its time in seconds. A key at time 0 with the current value is
  // put before the listed ones, which makes three here.
  t.AnimateChannelKeys(eChannelPosition, {{20, 10, 1}, {20, 30, 2}});
  ASSERT_EQ(t.GetController()->GetKeyCount(eChannelPosition), 3);
  t.GetController()->Update(1.5f);
  // 1.5 s lies midway between the keys at 1 s and 2 s, so y is midway between 10 and 30.
  ExpectNear(t.GetPosition(), {20, 20}, "between the two listed keys");

  cTransformation one;
  one.AnimateChannelKeys(eChannelRotation, {{90, 0, 2}});
  EXPECT_EQ(one.GetController()->GetKeyCount(eChannelRotation), 2);
  EXPECT_EQ(one.GetController()->GetDuration(), 2);
}

TEST(Relative, MoveFromWhereverTheElementIs) {
  cTransformation t;
  t.SetPosition({100, 50});
  // The third argument makes the animation relative: {10, 0} is an offset added to the position,
  // not a target.
  t.AnimateChannel(eChannelPosition, 1, true, false, false, {10, 0});
  RunToEnd(t);
  EXPECT_EQ(t.GetPosition(), TVec2(110, 50));
}

TEST(Relative, AttachShiftsKeysToTheCurrentValue) {
  cTransformation t;
  t.SetPosition({100, 50});
  cTransformationController* c = cTransformationController::Create();
  c->AddKey(eChannelPosition, 0, 0, 0);
  c->AddKey(eChannelPosition, 1, 10, 0);
  // At 0.5 s the keys give x = 5. Attaching with true takes the current 100 to be that moment, so
  // the movement runs from 95 to 105 and the element does not jump.
  c->SetTime(0.5f);
  t.AttachController(c, true);
  ExpectNear(t.GetPosition(), {100, 50}, "no jump on attach");
  EXPECT_TRUE(c->GetAppend());
  RunToEnd(t);
  ExpectNear(t.GetPosition(), {105, 50}, "the other half of the offset");
}

TEST(Relative, SavedHalfWayStillEndsAtTheTarget) {
  cTransformation t;
  t.SetPosition({100, 50});
  t.AnimateChannel(eChannelPosition, 1, true, false, false, {10, 0});
  t.GetController()->Update(0.5f);
  cPropertyBag bag;
  t.SaveState(&bag, "obj");
  t.SaveControllerState(&bag, "obj");
  // A relative channel is saved as what is left of it: an offset of 5 to cover in 0.5 s. Added to
  // the saved position of 105 that ends at 110.
  EXPECT_FLOAT_EQ(BagFloat(bag, "obj.cc_position.x"), 5);
  EXPECT_FLOAT_EQ(BagFloat(bag, "obj.cc_position.time"), 0.5f);
  // Starts as true so that reading false proves the key was written.
  bool has = true;
  EXPECT_TRUE(bag.GetBool("obj.has_controller", has));
  EXPECT_FALSE(has) << "a code-built controller is not saved as a file controller";

  cTransformation loaded;
  loaded.LoadState(&bag, "obj");
  // Comes after LoadState because the saved offsets count from the restored position.
  loaded.LoadControllerState(&bag, "obj");
  ExpectNear(loaded.GetPosition(), {105, 50}, "restored half way");
  RunToEnd(loaded);
  ExpectNear(loaded.GetPosition(), {110, 50}, "after loading");
}

TEST(Relative, ChannelsOfDifferentLengthEachFinish) {
  // One controller, a 1 s move and a 2 s turn; saved after 0.5 s.
  cTransformation t;
  t.SetPosition({100, 50});
  t.AnimateChannel(eChannelPosition, 1, true, false, false, {10, 0});
  t.AnimateChannel(eChannelRotation, 2, true, false, false, {90, 0});
  // At this point the move has 5 left over 0.5 s and the turn has 67.5 degrees left over 1.5 s.
  // Each channel must keep its own remaining time, or one of them would finish short or at the
  // wrong speed.
  t.GetController()->Update(0.5f);
  cPropertyBag bag;
  t.SaveState(&bag, "o");
  t.SaveControllerState(&bag, "o");
  cTransformation loaded;
  loaded.LoadState(&bag, "o");
  loaded.LoadControllerState(&bag, "o");
  RunToEnd(loaded);
  ExpectNear(loaded.GetPosition(), {110, 50}, "the short channel");
  EXPECT_NEAR(loaded.GetRotation(), 90, 1e-3f) << "the long channel";
}

TEST(Relative, CustomControllerKeyNames) {
  cTransformation t;
  t.AnimateChannel(eChannelPivot, 1, false, false, false, {1, 1});
  t.AnimateChannel(eChannelPosition, 1, false, false, false, {1, 1});
  t.AnimateChannel(eChannelScale, 1, false, false, false, {1, 1});
  t.AnimateChannel(eChannelRotation, 1, false, false, false, {1, 1});
  t.AnimateChannel(eChannelOpacity, 1, false, false, false, {1, 1});
  cPropertyBag bag;
  t.SaveControllerState(&bag, "p");
  // Pivot and position have a dot between the prefix and "cc_", the other three do not. Saved
  // games hold these exact keys, so evening out the spelling would lose the channels of existing
  // saves.
  for (const char* key : {"p.cc_pivot.time", "p.cc_position.time", "pcc_scale.time",
                          "pcc_rotation.time", "pcc_opacity.time"}) {
    float v = 0;
    EXPECT_TRUE(bag.GetFloat(key, v)) << key;
  }
  float v = 0;
  EXPECT_FALSE(bag.GetFloat("p.cc_scale.time", v));
  bool b = true;
  EXPECT_TRUE(bag.GetBool("pcc_scale.append", b));
  EXPECT_FALSE(b);
  EXPECT_FLOAT_EQ(BagFloat(bag, "pcc_scale.x"), 1) << "not relative: the target value";
}

TEST(Relative, FinishedChannelsAreNotSaved) {
  cTransformation t;
  t.AnimateChannel(eChannelPosition, 1, false, false, false, {10, 0});
  // The controller has ended but is still attached, as nobody released it. Its channel has nothing
  // left to do, so no key is written.
  t.GetController()->Update(1);
  cPropertyBag bag;
  t.SaveControllerState(&bag, "x");
  EXPECT_EQ(bag.GetCount(), 0);
}

// wantTime is the restored controller's clock. wantX is checked before any update, which is why
// the looping case still shows x = 250 with its time back at 0. The relative case adds the start
// position: 100 + 250 = 350.
struct stFileStateCase {
  const char* name;
  bool relative, loop, paused;
  float wantTime;
  float wantX;  // position right after loading
};
// The "move" animation runs x from 0 to 400 over 4 s; saved at 2.5 s (x = 250).
const stFileStateCase kFileState[] = {
    {"running resumes", false, false, false, 2.5f, 250},
    {"looping restarts from 0", false, true, false, 0, 250},
    {"paused stays paused", false, false, true, 2.5f, 250},
    {"relative resumes with its offset", true, false, false, 2.5f, 350},
};

TEST(FileController, SavedStateRoundTrips) {
  for (const auto& c : kFileState) {
    cTransformation t;
    t.SetPosition({100, 50});
    cTransformationController* ctl = cTransformationController::Load(kControllers, "move");
    ASSERT_NE(ctl, nullptr);
    ctl->SetLoop(c.loop);
    ctl->SetSpeed(1);
    t.AttachController(ctl, c.relative);
    ctl->Update(2.5f);
    // Paused after the update, since a paused controller does not advance and would never reach
    // 2.5 s.
    ctl->SetPaused(c.paused);
    cPropertyBag bag;
    t.SaveState(&bag, "s");
    bool has = false;
    ASSERT_TRUE(bag.GetBool("s.has_controller", has));
    ASSERT_TRUE(has) << c.name;

    cTransformation loaded;
    // A controller loaded from a file comes back with LoadState alone, and LoadControllerState is
    // not needed for it.
    loaded.LoadState(&bag, "s");
    cTransformationController* back = loaded.GetController();
    ASSERT_NE(back, nullptr) << c.name;
    EXPECT_FLOAT_EQ(back->GetTime(), c.wantTime) << c.name;
    EXPECT_EQ(back->GetLoop(), c.loop) << c.name;
    EXPECT_EQ(back->GetPaused(), c.paused) << c.name;
    EXPECT_EQ(back->GetAppend(), c.relative) << c.name;
    EXPECT_NEAR(loaded.GetPosition().x, c.wantX, 1e-3f) << c.name;
    back->Update(1);
    if (c.paused) {
      EXPECT_FLOAT_EQ(back->GetTime(), 2.5f) << c.name;
      EXPECT_NEAR(loaded.GetPosition().x, 250, 1e-3f) << c.name;
    }
    if (!c.loop && !c.paused) {
      RunToEnd(loaded);
      // The last key is x = 400. The relative run counts it from the original 100, which gives
      // 500.
      EXPECT_NEAR(loaded.GetPosition().x, c.relative ? 500 : 400, 1e-3f) << c.name;
    }
  }
}

TEST(FileController, ReverseAttachStartsAtTheEndAndEndsOnTheFirstKey) {
  cTransformation t;
  cTransformationController* ctl = cTransformationController::Load(kControllers, "move");
  ASSERT_NE(ctl, nullptr);
  ctl->SetReverse(true);
  t.AttachController(ctl, false);
  // Played backwards, the animation starts at its full length of 4 s, on the last key.
  EXPECT_EQ(ctl->GetTime(), 4);
  EXPECT_EQ(t.GetPosition(), TVec2(400, 0));
  EXPECT_TRUE(ctl->Update(3));
  EXPECT_FALSE(ctl->Update(2));
  EXPECT_EQ(t.GetPosition(), TVec2(0, 0));
  // 4 - 3 - 2 = -1: the clock may run below zero, while the position stays on the first key.
  EXPECT_EQ(ctl->GetTime(), -1);
}

}  // namespace
