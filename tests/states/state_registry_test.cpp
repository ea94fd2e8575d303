// The registry: every id gets its state, lookups by name and by id, the script pause counter.
#include "app/state_registry.h"

#include <gtest/gtest.h>

#include <string>

#include "../media/sound_test_support.h"
#include "app/application.h"
#include "app/game_state.h"
#include "game/game_controller.h"
#include "game/state_lock.h"
#include "media/sound.h"
#include "scene/object.h"

namespace {
// A second RegisterStates keeps the states that are already there, so TearDown has to unregister.
// Otherwise a test would inherit what an earlier one changed, such as the lockDepth of -1 left by
// AdjustStateLockCountsPauses.
class StateRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterStates(); }
  void TearDown() override { UnregisterStates(); }
};

TEST_F(StateRegistryTest, EveryIdIsFilledWithItsOwnState) {
  for (int id = 0; id < kGameStateCount; ++id) {
    cGameState* state = gGameStates[id];
    // ASSERT rather than EXPECT, as the next lines call through the pointer.
    ASSERT_NE(state, nullptr) << "id " << id;
    EXPECT_EQ(int(state->GetStateId()), id);
    EXPECT_STREQ(state->GetName(), GetGameStateName(id)) << "id " << id;
  }
  // The loop only shows that the states and the name table agree with each other. These fixed
  // pairs also catch a reordering that moves both together.
  EXPECT_STREQ(gGameStates[0]->GetName(), "play");
  EXPECT_STREQ(gGameStates[9]->GetName(), "splash_screen");
  EXPECT_STREQ(gGameStates[23]->GetName(), "minigame_match3swap");
  EXPECT_STREQ(gGameStates[34]->GetName(), "minigame_dots");
}

TEST_F(StateRegistryTest, RegisteringAgainKeepsTheFirstStates) {
  // Compares pointers, because a replacement state would carry the same id and name and go
  // unnoticed.
  cGameState* first = gGameStates[5];
  RegisterStates();
  EXPECT_EQ(gGameStates[5], first);
}

TEST_F(StateRegistryTest, LookupByIdIsRangeChecked) {
  // 34 is the last valid id and 35 the first one past it. The smallest int is written as a
  // subtraction because the literal 2147483648 doesn't fit an int.
  const int ids[] = {-1, 35, 36, 1000, -2147483647 - 1};
  for (int id : ids) EXPECT_EQ(GetGameState(id), nullptr) << "id " << id;
  EXPECT_EQ(GetGameState(34), gGameStates[34]);
  EXPECT_STREQ(GetGameStateName(35), "");
}

TEST_F(StateRegistryTest, FindStateByNameIsExactAndCaseSensitive) {
  struct stCase {
    const char* name;
    int id;  // 35: not found
  };
  // The near misses differ from a real name by one thing each: "Play" by case, "play " by a
  // trailing space, "splash" by being only the start of "splash_screen".
  const stCase cases[] = {
      {"play", 0},          {"Play", 35},    {"play ", 35},
      {"", 35},             {"hog_pairs", 3}, {"minigame_ropes", 33},
      {"custom_mg_state", 4}, {"splash", 35},
  };
  for (const auto& c : cases) {
    cGameState* state = FindStateByName(c.name);
    if (c.id == kStateNone) {
      EXPECT_EQ(state, nullptr) << "'" << c.name << "'";
    } else {
      ASSERT_NE(state, nullptr) << "'" << c.name << "'";
      EXPECT_EQ(int(state->GetStateId()), c.id);
    }
  }
}

TEST_F(StateRegistryTest, AdjustStateLockCountsPauses) {
  cGameState* state = gGameStates[kStatePlay];
  // The depth runs 1, 2, 1 and after the last two resumes 0, -1.
  AdjustStateLock(state, true);
  AdjustStateLock(state, true);
  AdjustStateLock(state, false);
  EXPECT_EQ(state->lockDepth, 1) << "two pauses and one resume leave the state paused";
  AdjustStateLock(state, false);
  AdjustStateLock(state, false);
  EXPECT_EQ(state->lockDepth, -1) << "no lower bound";
  AdjustStateLock(nullptr, true);  // nothing to do, no crash
}

// A script pause holds the location's sounds still but lets voice-over run on; the resume
// gives back what the pause took. Definitions: "ambience" a loop in group "sfx", "narration"
// in group "vo" (tests/fixtures/scene/object_sounds.xml).
class StateLockSounds : public SoundManagerTest {
 protected:
  // Registers the states itself, since this fixture derives from the sound suite and not from
  // StateRegistryTest.
  void SetUp() override {
    SoundManagerTest::SetUp();
    m_manager.LoadDefinitions(std::string(KS_FIXTURES) + "/scene/object_sounds.xml");
    gApplication->soundManager = &m_manager;
    RegisterStates();
  }
  // Undoes SetUp in reverse. The root is cleared first because location is declared after
  // controller and so is destroyed before it; controller would otherwise be left holding a pointer
  // to a dead object.
  void TearDown() override {
    controller.sceneHost.locationRoot = nullptr;
    UnregisterStates();
    gApplication->soundManager = nullptr;
    SoundManagerTest::TearDown();
  }
  // Takes the last entry of the location's list as the sound just started, after a step of zero
  // time.
  cSound* Start(const std::string& name) {
    location.PlaySound(name, true, true, 0, false);
    Step(0.f);
    return location.GetSounds().back();
  }
  cGameController controller;
  cObject location;
};

TEST_F(StateLockSounds, PauseHoldsTheLocationsSoundsButNotTheVoice) {
  cSound* ambience = Start("ambience");
  cSound* narration = Start("narration");
  cGameState* state = gGameStates[kStatePlay];

  // Without a controller (or without a location) only the depth moves.
  AdjustStateLock(state, true);
  EXPECT_FALSE(ambience->IsPaused());
  AdjustStateLock(state, false);

  state->controller = &controller;
  AdjustStateLock(state, true);
  EXPECT_FALSE(ambience->IsPaused()) << "no current location yet";
  // Each stage pairs its pause with a resume, so the depth is back at 0 and the next stage can
  // expect exactly 1.
  AdjustStateLock(state, false);

  controller.sceneHost.locationRoot = &location;
  AdjustStateLock(state, true);
  EXPECT_EQ(state->lockDepth, 1);
  EXPECT_TRUE(ambience->IsPaused());
  EXPECT_FALSE(narration->IsPaused()) << "voice-over goes on";
  AdjustStateLock(state, false);
  EXPECT_EQ(state->lockDepth, 0);
  EXPECT_FALSE(ambience->IsPaused());
  // The resume also empties the list of paused sounds, so nothing of this pause is left for a
  // later one.
  EXPECT_TRUE(location.GetPausedSounds().empty());
}

// The round trip would fail if two ids shared a name, as the lookup can give back only one of
// them.
TEST(StateNames, NameTableWorksBothWays) {
  for (int id = 0; id < kGameStateCount; ++id)
    EXPECT_EQ(int(GetGameStateIdByName(GetGameStateName(id))), id);
  EXPECT_EQ(GetGameStateIdByName("Shop"), kStateNone);
}
}  // namespace
