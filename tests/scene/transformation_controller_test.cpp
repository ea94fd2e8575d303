/*
 * Exercises keyframe controllers: playing and editing keys, loading them from XML, and recycling
 * them through a pool. A controller comes from Create or Load, receives keys, flags and a target,
 * is moved by SetTime or Update and goes back with Release; the results are read from the target
 * or from its getters. The pool and the file cache are shared by the whole process, so tests that
 * count their entries compare with a number read beforehand, and the shutdown test runs in a
 * process of its own.
 */
#include "scene/transformation_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/property_bag.h"
#include "platform/framework/debug.h"
#include "platform/framework/platform.h"
#include "scene/transformation.h"

namespace {

const std::string kControllersFile = std::string(KS_FIXTURES) + "/scene/controllers.xml";

// Keys are added last to first, so keys of equal time keep the order written here (AddKey puts
// a new key in front of keys of the same time).
void AddKeys(cTransformationController* c, int channel, const std::vector<stControllerKey>& keys) {
  for (auto it = keys.rbegin(); it != keys.rend(); ++it) c->AddKey(channel, it->time, it->x, it->y);
}

// What the controller applied to the target, in the channel's own terms.
float Applied(const cTransformation& t, int channel) {
  // Only x is read from the two-component channels, so the wanted values in the table are x
  // values. Scale and opacity keys are percentages while the target holds fractions: a scale key
  // of 150 arrives as 1.5.
  switch (channel) {
    case eChannelPivot: return t.GetPivot().x;
    case eChannelPosition: return t.GetPosition().x;
    case eChannelScale: return t.GetScale().x;
    case eChannelRotation: return t.GetRotation();
    default: return t.GetOpacity();
  }
}

// One playback: the keys and flags to set up, the steps to run, and what the target and the
// controller must show after the last step.
struct stPlayCase {
  const char* name;
  int channel;
  std::vector<stControllerKey> keys;  // {time, x, y}
  bool loop, reverse, spline;
  std::vector<float> steps;  // Update(dt) calls after rewinding
  float wantValue;           // applied to the target after the last step
  bool wantRunning;          // result of the last step
  // A controller that has ended is parked outside its range: at duration + 1 when playing forward
  // (3 for a duration of 2), at -1 when playing in reverse.
  float wantTime;
};

// Looping brings the time back into the duration however large the step: in reverse from 2, a step
// of 5 gives -3, which wraps to 1 and so to x = 50. A spline spaces its points by 1/n of the
// duration, not by key time, so with three points over 2 seconds the last is reached at 2/3 of the
// way, 4/3 seconds, and time 1 already gives 15.625 instead of 10.
const stPlayCase kPlay[] = {
    {"linear half way", eChannelPosition, {{0, 0, 0}, {2, 100, 0}}, false, false, false,
     {0.5f}, 25, true, 0.5f},
    {"linear past the end", eChannelPosition, {{0, 0, 0}, {2, 100, 0}}, false, false, false,
     {0.5f, 2}, 100, false, 3},
    {"loop wraps 2.5 to 0.5", eChannelPosition, {{0, 0, 0}, {2, 100, 0}}, true, false, false,
     {0.5f, 2}, 25, true, 0.5f},
    {"reverse starts at the end", eChannelPosition, {{0, 0, 0}, {2, 100, 0}}, false, true,
     false, {0}, 100, true, 2},
    {"reverse ends on the first key", eChannelPosition, {{0, 0, 0}, {2, 100, 0}}, false, true,
     false, {1, 1.5f}, 0, false, -1},
    {"reverse loop wraps", eChannelPosition, {{0, 0, 0}, {2, 100, 0}}, true, true, false,
     {2.5f}, 75, true, 1.5f},
    {"reverse loop step longer than the animation", eChannelPosition,
     {{0, 0, 0}, {2, 100, 0}}, true, true, false, {5}, 50, true, 1},
    {"spline through three points at time 1", eChannelPosition,
     {{0, 0, 0}, {1, 10, 0}, {2, 20, 0}}, false, false, true, {1}, 15.625f, true, 1},
    {"spline reaches the last point at 2/3", eChannelPosition,
     {{0, 0, 0}, {1, 10, 0}, {2, 20, 0}}, false, false, true, {4.f / 3.f}, 20, true, 4.f / 3.f},
    {"scale key 150 is 1.5", eChannelScale, {{0, 100, 100}, {1, 150, 150}}, false, false, false,
     {1}, 1.5f, true, 1},
    {"opacity key 150 clamps to 1", eChannelOpacity, {{0, 100, 0}, {1, 150, 0}}, false, false,
     false, {1}, 1, true, 1},
    {"rotation in degrees", eChannelRotation, {{0, 0, 0}, {1, 90, 0}}, false, false, false,
     {0.5f}, 45, true, 0.5f},
    // Keys all at time 0 (duration 0): nothing to divide by.
    {"keys at time 0 end", eChannelPosition, {{0, 5, 0}, {0, 7, 0}}, false, false, false,
     {0.1f}, 7, false, 1},
    {"keys at time 0 looping hold time 0", eChannelPosition, {{0, 5, 0}, {0, 7, 0}}, true,
     false, false, {0.1f, 0.1f}, 7, true, 0},
    // Two keys at one time: the one further along in the direction of play.
    {"equal key times forward", eChannelPosition, {{0, 0, 0}, {0, 10, 0}, {2, 30, 0}}, false,
     false, false, {0}, 10, true, 0},
    {"equal key times backward", eChannelPosition, {{1, 5, 0}, {1, 7, 0}}, false, true, false,
     {0}, 5, true, 1},
};

TEST(Controller, PlaysKeys) {
  for (const auto& c : kPlay) {
    cTransformation target;
    cTransformationController* ctl = cTransformationController::Create();
    AddKeys(ctl, c.channel, c.keys);
    ctl->SetLoop(c.loop);
    ctl->SetSpline(c.spline);
    ctl->SetReverse(c.reverse);
    ctl->SetTarget(&target);
    // Must come after the keys and SetReverse, because the rewind depends on both: in reverse,
    // time 0 is mirrored to the duration, so play starts at 2 for keys that end at 2.
    ctl->SetTime(0);
    bool running = true;
    // Only the result of the last step is kept; a case with several steps does not check the ones
    // between.
    for (float dt : c.steps) running = ctl->Update(dt);
    EXPECT_NEAR(Applied(target, c.channel), c.wantValue, 1e-4f) << c.name;
    // Guards the cases of zero duration, where dividing by the duration would give NaN.
    EXPECT_FALSE(std::isnan(Applied(target, c.channel))) << c.name;
    EXPECT_EQ(running, c.wantRunning) << c.name;
    EXPECT_NEAR(ctl->GetTime(), c.wantTime, 1e-5f) << c.name;
    ctl->Release();
  }
}

TEST(Controller, EndedControllerStaysEnded) {
  cTransformation target;
  cTransformationController* ctl = cTransformationController::Create();
  ctl->AddKey(eChannelPosition, 0, 0, 0);
  ctl->AddKey(eChannelPosition, 1, 10, 0);
  ctl->SetTarget(&target);
  EXPECT_FALSE(ctl->Update(2));
  // Moves the target away from the final key, so that if the second Update still applied anything,
  // it would show as a changed position.
  target.SetPosition({-1, -1});
  EXPECT_FALSE(ctl->Update(0.1f));
  EXPECT_EQ(target.GetPosition(), RO50::TVec2(-1, -1)) << "an ended controller applies nothing";
  ctl->Release();
}

// Without keys there is no end to reach: Update keeps returning true even though the time passed
// exceeds the duration of 0, and it must cope with having no target.
TEST(Controller, EmptyControllerNeverEnds) {
  cTransformationController* ctl = cTransformationController::Create();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(ctl->Update(1));
  ctl->Release();
}

TEST(Controller, PausedControllerDoesNotMove) {
  cTransformation target;
  cTransformationController* ctl = cTransformationController::Create();
  ctl->AddKey(eChannelPosition, 0, 0, 0);
  ctl->AddKey(eChannelPosition, 2, 100, 0);
  ctl->SetTarget(&target);
  ctl->SetPaused(true);
  // A paused controller still reports that it is running, so a caller that drops controllers on
  // false keeps it.
  EXPECT_TRUE(ctl->Update(1));
  EXPECT_EQ(ctl->GetTime(), 0);
  ctl->Release();
}

// A duration, the time asked for, the direction, and the time SetTime must settle on.
struct stSeekCase {
  float duration, t;
  bool reverse;
  float want;
};
// Worked through: 5 in a duration of 2 leaves 1, and 0.5 in reverse becomes 2 - 0.5 = 1.5.
const stSeekCase kSeek[] = {
    {2, 5, false, 1},      // wraps into the duration
    {2, -1, false, 0},     // negative gives 0
    {2, 0.5f, true, 1.5f}, // reverse counts from the end
    {0, 3, false, 0},      // nothing to wrap into
};

TEST(Controller, SetTimeWrapsAndMirrors) {
  for (const auto& c : kSeek) {
    cTransformationController* ctl = cTransformationController::Create();
    ctl->AddKey(eChannelRotation, 0, 0, 0);
    // The later key sets the duration; with 0 both keys share time 0, which leaves SetTime nothing
    // to wrap by.
    ctl->AddKey(eChannelRotation, c.duration, 1, 0);
    ctl->SetReverse(c.reverse);
    ctl->SetTime(c.t);
    EXPECT_FLOAT_EQ(ctl->GetTime(), c.want) << "duration " << c.duration << " t " << c.t;
    ctl->Release();
  }
}

// Keys go in at times 2, 0 and 1. The key list comes out sorted as 0, 10, 20, while the first
// spline point is still 20, the first one added. The segment length is 1/3 for three points, one
// over the number of points and not of the gaps between them.
TEST(Controller, AddKeyKeepsTimeOrderAndSplinePointsInInsertionOrder) {
  cTransformationController* ctl = cTransformationController::Create();
  ctl->AddKey(eChannelPosition, 2, 20, 0);
  ctl->AddKey(eChannelPosition, 0, 0, 0);
  ctl->AddKey(eChannelPosition, 1, 10, 0);
  const auto& ch = ctl->GetChannel(eChannelPosition);
  ASSERT_EQ(ch.keys.size(), 3u);
  EXPECT_EQ(ch.keys[0].x, 0);
  EXPECT_EQ(ch.keys[1].x, 10);
  EXPECT_EQ(ch.keys[2].x, 20);
  EXPECT_EQ(ch.splinePoints[0].x, 20);
  EXPECT_FLOAT_EQ(ch.segmentLength, 1.f / 3.f);
  EXPECT_EQ(ctl->GetDuration(), 2);
  ctl->ClearChannel(eChannelPosition);
  EXPECT_TRUE(ctl->IsEmpty());
  EXPECT_EQ(ctl->GetDuration(), 2) << "clearing a channel does not shorten the controller";
  ctl->Release();
}

// With a segment length of 1/3 the points 0, 10 and 20 lie at 0, 1/3 and 2/3. Beyond 2/3 the curve
// runs on past the last point, so at 0.8 it is above 20. An empty point list gives the origin.
TEST(Controller, SplinePassesItsPointsAtMultiplesOfOneOverN) {
  const std::vector<RO50::TVec2> p = {{0, 0}, {10, 0}, {20, 0}};
  EXPECT_NEAR(EvaluateSpline(p, 1.f / 3.f, 0).x, 0, 1e-4f);
  EXPECT_NEAR(EvaluateSpline(p, 1.f / 3.f, 1.f / 3.f).x, 10, 1e-4f);
  EXPECT_NEAR(EvaluateSpline(p, 1.f / 3.f, 2.f / 3.f).x, 20, 1e-4f);
  EXPECT_GT(EvaluateSpline(p, 1.f / 3.f, 0.8f).x, 20) << "overshoots before the last key";
  EXPECT_EQ(EvaluateSpline({}, 0, 0.5f), RO50::TVec2(0, 0));
}

TEST(Controller, GameCodeKeyOperations) {
  cTransformationController* ctl = cTransformationController::Create();
  ctl->SetPositionStartKey(5, 6);  // empty channel: a key at 0
  ASSERT_EQ(ctl->GetKeyCount(eChannelPosition), 1);
  ctl->AddKey(eChannelPosition, 2, 50, 60);
  // Replaces the values of the last key and leaves its time at 2, as the checks below show;
  // likewise the next call overwrites the existing key at 0 instead of adding one.
  ctl->SetPositionEndKey(70, 80);
  ctl->SetPositionStartKey(1, 2);
  float x = 0, y = 0, t = 0;
  ctl->GetKey(eChannelPosition, 0, x, y, t);
  EXPECT_EQ(RO50::TVec2(x, y), RO50::TVec2(1, 2));
  ctl->GetKey(eChannelPosition, 1, x, y, t);
  EXPECT_EQ(RO50::TVec2(x, y), RO50::TVec2(70, 80));
  EXPECT_EQ(t, 2);
  // Last key minus first: 70 - 1 and 80 - 2.
  EXPECT_EQ(ctl->GetRemainingPositionDelta(), RO50::TVec2(69, 78));
  ctl->AddKey(eChannelScale, 0, 100, 50);
  ctl->MultiplyScaleKeys(2);
  ctl->GetKey(eChannelScale, 0, x, y, t);
  EXPECT_EQ(RO50::TVec2(x, y), RO50::TVec2(200, 100));
  ctl->Release();
}

// Gives a controller non-default keys, loop and speed, releases it twice, then takes controllers
// until the same pointer returns and checks that nothing of the old state is left.
TEST(ControllerPool, ReleasedControllerIsReusedClearedAndPooledOnce) {
  cTransformationController* ctl = cTransformationController::Create();
  ctl->AddKey(eChannelOpacity, 1, 50, 0);
  ctl->SetLoop(true);
  ctl->SetSpeed(3);
  const size_t before = cTransformationController::PoolSize();
  ctl->Release();
  ctl->Release();
  EXPECT_EQ(cTransformationController::PoolSize(), before + 1) << "a double release pools once";
  // Drain the pool up to our controller: it comes back in its default state.
  std::vector<cTransformationController*> taken;
  cTransformationController* again = nullptr;
  // The pool now holds before + 1 controllers, so this many calls empty it. Ours was released last
  // and is expected from the last call, which means the pool hands out the longest waiting one
  // first.
  for (size_t i = 0; i <= before; ++i) {
    again = cTransformationController::Create();
    taken.push_back(again);
  }
  EXPECT_EQ(again, ctl);
  EXPECT_TRUE(again->IsEmpty());
  EXPECT_FALSE(again->GetLoop());
  EXPECT_EQ(again->GetSpeed(), 1);
  EXPECT_EQ(again->GetDuration(), 0);
  // They are returned only now: releasing inside the loop would put controllers back into the pool
  // being drained.
  for (auto* c : taken) c->Release();
}

TEST(ControllerFile, LoadsChannelsBlendingAndDuration) {
  cTransformationController* ctl = cTransformationController::Load(kControllersFile, "fade_move");
  ASSERT_NE(ctl, nullptr);
  EXPECT_EQ(ctl->GetSource(), kControllersFile);
  EXPECT_EQ(ctl->GetId(), "fade_move");
  EXPECT_EQ(ctl->GetBlendingMode(), 2);
  EXPECT_EQ(ctl->GetKeyCount(eChannelPosition), 2);
  EXPECT_EQ(ctl->GetKeyCount(eChannelOpacity), 2);
  EXPECT_EQ(ctl->GetKeyCount(eChannelScale), 0);
  EXPECT_EQ(ctl->GetDuration(), 3) << "the longest channel";
  // Starting at -1 tells a y that was read as 0 from one that GetKey never wrote.
  float x = -1, y = -1, t = -1;
  ctl->GetKey(eChannelPosition, 1, x, y, t);
  EXPECT_EQ(x, 40);
  EXPECT_EQ(y, 0) << "a missing attribute reads as 0";
  ctl->Release();

  cTransformationController* mult = cTransformationController::Load(kControllersFile, "multiply");
  ASSERT_NE(mult, nullptr);
  EXPECT_EQ(mult->GetBlendingMode(), 4);
  mult->Release();
}

TEST(ControllerFile, UnknownIdTakesNothingFromThePool) {
  // With the pool not empty, a Load that took a controller before finding the id missing, and did
  // not return it, would lower the count by one.
  cTransformationController::Create()->Release();  // at least one pooled
  const size_t before = cTransformationController::PoolSize();
  EXPECT_EQ(cTransformationController::Load(kControllersFile, "no_such_id"), nullptr);
  EXPECT_EQ(cTransformationController::PoolSize(), before);
}

TEST(ControllerFile, EachFileIsReadOnceAndAFailedOneIsNotRetried) {
  const std::string dir = RO50::TPlatform::GetInstance()->GetUserFolder() + "controller_cache/";
  // A late.xml left by an earlier run would let the first load of it succeed and make copy_file
  // below fail, so the folder starts empty.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string file = dir + "anim.xml";
  std::ofstream(file) << "<root><objects><object id=\"a\"><Transform><Rotation>"
                         "<key time=\"0\" x=\"0\"/><key time=\"1\" x=\"90\"/>"
                         "</Rotation></Transform></object></objects></root>";
  const size_t cached = cTransformationController::CachedFileCount();
  cTransformationController::PreloadFile(file);
  EXPECT_EQ(cTransformationController::CachedFileCount(), cached + 1);
  // With the file gone, the Load that follows can only succeed from the cached copy.
  std::filesystem::remove(file);
  cTransformationController* ctl = cTransformationController::Load(file, "a");
  ASSERT_NE(ctl, nullptr) << "served from the cache after the file went away";
  EXPECT_EQ(ctl->GetKeyCount(eChannelRotation), 2);
  ctl->Release();

  const std::string late = dir + "late.xml";
  EXPECT_EQ(cTransformationController::Load(late, "a"), nullptr);
  // The file is now present and does hold fade_move, so the second nullptr comes from the
  // remembered failure, not from the content.
  std::filesystem::copy_file(kControllersFile, late);
  EXPECT_EQ(cTransformationController::Load(late, "fade_move"), nullptr)
      << "a file that failed once stays failed";
  // The failed file takes a cache entry as well: one for anim.xml and one for late.xml.
  EXPECT_EQ(cTransformationController::CachedFileCount(), cached + 2);
}

// A saved record whose controller file is empty or a folder names the assets folder itself:
// the transformation is restored without a controller, and the start goes on.
TEST(ControllerFile, ASavedControllerNamingAFolderRestoresWithoutIt) {
  // The three spellings are an empty path, the current folder, and a folder name with a trailing
  // backslash.
  for (const char* source : {"", ".", "particles\\"}) {
    cPropertyBag bag;
    bag.SetBool("t.has_controller", true);
    bag.SetString("t.controller_source", source);
    bag.SetString("t.controller_id", "fade_move");
    bag.SetFloat("t.controller_time", 0.5f);
    // Empties the capture, so the message searched for below must come from this LoadState.
    RO50::pfTakeDbgCapture();
    cTransformation t;
    t.LoadState(&bag, "t");
    EXPECT_EQ(t.GetController(), nullptr) << source;
    const std::string dbg = RO50::pfTakeDbgCapture();
    EXPECT_NE(dbg.find("is a folder, not a file: treated as missing"), std::string::npos)
        << source << ": " << dbg;
  }
}

// The child reports through its exit code, 0 when every check held. One controller is kept across
// ShutdownPool and released afterwards; the pool must still count 0, so a late Release may not
// fill it again.
TEST(ControllerPool, ShutdownEmptiesPoolAndCacheAndDeletesLaterReleases) {
  // The pool closes for good, so this runs in a child process.
  EXPECT_EXIT(
      {
        cTransformationController::Create()->Release();
        cTransformationController::PreloadFile(kControllersFile);
        cTransformationController* held = cTransformationController::Create();
        cTransformationController::ShutdownPool();
        bool ok = cTransformationController::PoolSize() == 0 &&
                  cTransformationController::CachedFileCount() == 0;
        held->Release();
        ok = ok && cTransformationController::PoolSize() == 0;
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
