/*
 * Checks how a set of ambient sounds draws its pauses, picks by weight, plays and falls silent.
 * Entries of weight 0 run independently, each on its own timer, while the weighted ones share a
 * single chain in which one pick follows another. Start fills the candidate list with indices into
 * the entries, the manager's updates, driven by Step, count the timers down and play the sounds,
 * and StopAll empties the list again. Picks are checked against a second generator with the same
 * seed, which foretells the draw.
 */
#include "media/random_sound_set.h"

#include <set>

#include "media/sound.h"
#include "platform/framework/random.h"
#include "sound_test_support.h"

namespace {

const std::string kAmbient = std::string(KS_FIXTURES) + "/sound/ambient/";

struct stScheduleCase {
  float minTime, maxTime;
  std::set<float> want;  // every timer the draws may give, and all of them given
};

// The cases fit a timer of the minimum plus a random whole number below the truncated span. From 2
// to 5 the span is 3, giving 2, 3 or 4; from 1.5 to 3 it is 1.5, cut to 1, so only 1.5 itself can
// come out.
TEST(RandomSoundEntry, ScheduleDrawsWholeSecondsFromMinToBelowMax) {
  const stScheduleCase cases[] = {
      {2, 5, {2, 3, 4}},  // a file's 5/2 after the swap
      {3, 3, {3}},
      {0, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {2, 2.5f, {2}},  // no whole second between them: the minimum, no division by zero
      {1.5f, 3.f, {1.5f}},
  };
  RO50::TRandom random(11);
  for (const auto& c : cases) {
    stRandomSoundEntry e;
    e.minTime = c.minTime;
    e.maxTime = c.maxTime;
    std::set<float> got;
    // The widest case has ten values, and the chance that 300 draws miss a given one is 0.9^300,
    // about 2 in 10^14. The fixed seed makes the outcome repeat in any case.
    for (int i = 0; i < 300; ++i) {
      e.Schedule(random);
      got.insert(e.timer);
    }
    EXPECT_EQ(got, c.want) << c.minTime << ".." << c.maxTime;
  }
}

class RandomSoundSet : public SoundManagerTest {
 protected:
  // The file name doubles as the set's name, so the lookup gives null when loading made no set.
  cRandomSoundSet* Load(const std::string& file) {
    m_manager.LoadRandomSoundSet(kAmbient + file, file);
    return m_manager.FindRandomSoundSet(file);
  }
  int Playing(const cRandomSoundSet& set) const {
    int n = 0;
    // A waiting entry has a null sound, so the pointer is tested before the channel is asked.
    for (const auto& e : set.GetEntries()) n += e.sound && e.sound->IsChannelPlaying();
    return n;
  }
};

TEST_F(RandomSoundSet, FileGivesEntriesAndMissingFilesGiveNoSet) {
  cRandomSoundSet* set = Load("independent.xml");
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->GetEntries().size(), 4u);
  EXPECT_FLOAT_EQ(set->GetEntries()[0].minTime, 2.f);
  EXPECT_FLOAT_EQ(set->GetEntries()[0].maxTime, 5.f);
  EXPECT_EQ(set->GetEntries()[1].id, "");
  EXPECT_EQ(set->GetEntries()[3].weight, 0) << "a negative weight counts as 0";
  EXPECT_NE(RO50::pfTakeDbgCapture().find("independent.xml: sound 'theme_b' has weight -4"),
            std::string::npos);
  EXPECT_TRUE(set->GetCandidates().empty()) << "silent before its first start";
  EXPECT_EQ(Load("missing.xml"), nullptr);
  EXPECT_EQ(Load("no_root.xml"), nullptr);
}

TEST_F(RandomSoundSet, WeightedPicksFollowTheWeights) {
  const struct {
    const char* file;
    // Its length is the total weight, which is why the loop below uses it as the modulus.
    std::vector<int> byResidue;  // the entry picked for r mod total = 0, 1, ...
  } cases[] = {{"mixed.xml", {0, 0, 2, 2, 2}}};
  for (const auto& c : cases) {
    cRandomSoundSet* set = Load(c.file);
    // The twin stays in step only while PickWeighted takes exactly one Rand32 per call; an extra
    // draw there would shift the later expectations.
    RO50::TRandom random(42), twin(42);
    m_manager.SetRandom(&random);
    for (int i = 0; i < 50; ++i) {
      const uint32_t r = twin.Rand32() % uint32_t(c.byResidue.size());
      EXPECT_EQ(set->PickWeighted(), c.byResidue[r]) << c.file << " r=" << r;
    }
    // The generator is local to this loop pass, so the manager must let go of it before it is
    // destroyed.
    m_manager.SetRandom(nullptr);
  }
}

TEST_F(RandomSoundSet, WeightTablesWithoutFiles) {
  const struct {
    std::vector<int> weights;
    std::vector<int> byResidue;
  } cases[] = {{{1, 1}, {0, 1}}, {{0, 4}, {1, 1, 1, 1}}, {{2, 0, 3}, {0, 0, 2, 2, 2}}};
  for (const auto& c : cases) {
    cRandomSoundSet set(m_manager, "table");
    // The zeros are the pause limits; only the weight matters to the pick.
    for (int w : c.weights) set.AddEntry("click", 0, 0, w);
    RO50::TRandom random(5), twin(5);
    m_manager.SetRandom(&random);
    for (int i = 0; i < 40; ++i) {
      const uint32_t r = twin.Rand32() % uint32_t(c.byResidue.size());
      EXPECT_EQ(set.PickWeighted(), c.byResidue[r]) << "weights " << c.weights.size() << " r=" << r;
    }
    m_manager.SetRandom(nullptr);
  }
  cRandomSoundSet none(m_manager, "none");
  none.AddEntry("click", 0, 0, 0);
  // Index 0 is returned although that entry has no weight, so the result alone does not prove that
  // a weighted entry exists.
  EXPECT_EQ(none.PickWeighted(), 0) << "no weights: no division by zero";
}

TEST_F(RandomSoundSet, IndependentEntriesPlayAfterTheirPauseAndAgainAfterANewOne) {
  cRandomSoundSet* set = Load("mixed.xml");
  set->Start();
  const std::vector<int>& cands = set->GetCandidates();
  ASSERT_EQ(cands.size(), 2u) << "the independent entry and one weighted pick";
  // Candidates are indices into the entries, with the independent ones ahead of the weighted pick.
  EXPECT_EQ(cands[0], 1);
  const stRandomSoundEntry& click = set->GetEntries()[1];  // 250 ms, every 3 s
  Step(2.9f);
  EXPECT_EQ(click.sound, nullptr);
  // 2.9 + 0.1 uses up the 3 s pause.
  Step(0.1f);
  ASSERT_NE(click.sound, nullptr);
  // An update of no length lets the new sound reach its channel without using up any of its 250
  // ms.
  Step(0.f);
  EXPECT_TRUE(click.sound->IsChannelPlaying());
  Step(0.25f);  // ended: released and a new pause drawn
  EXPECT_EQ(click.sound, nullptr);
  EXPECT_FLOAT_EQ(click.timer, 3.f);
}

TEST_F(RandomSoundSet, WeightedChainPlaysOneAfterAnotherWithoutPause) {
  cRandomSoundSet* set = Load("mixed.xml");
  set->Start();
  Step(1.f);  // the first pick waits its 1 s
  int plays = 0;
  int silentUpdates = 0;
  const cSound* last = nullptr;
  for (int i = 0; i < 40; ++i) {
    Step(0.25f);
    // Read anew at each step, because the chain replaces this candidate when a sound ends.
    const int weighted = set->GetCandidates()[1];
    ASSERT_TRUE(weighted == 0 || weighted == 2) << weighted;
    const cSound* now = set->GetEntries()[size_t(weighted)].sound;
    silentUpdates = now ? 0 : silentUpdates + 1;
    EXPECT_LE(silentUpdates, 1) << "a later pick plays at the next update, step " << i;
    // Pointers are only compared, never followed, as the last sound may be released by now. The
    // silent update between two picks sets last to null, so the same entry picked twice counts
    // twice.
    if (now && now != last) ++plays;
    last = now;
  }
  // 10 s of sounds of 1 s and 250 ms, each followed by one update for the next pick.
  EXPECT_GE(plays, 8);
}

// Leaving a location silences its set until the location is entered again.
TEST_F(RandomSoundSet, StopAllSilencesTheSetUntilItStartsAgain) {
  cRandomSoundSet* set = Load("mixed.xml");
  set->Start();
  for (int i = 0; i < 20; ++i) Step(0.25f);
  ASSERT_GT(Playing(*set), 0);
  set->StopAll();
  EXPECT_EQ(Playing(*set), 0) << "stopped at once";
  EXPECT_TRUE(set->GetCandidates().empty());
  // 240 steps of 0.25 s are a minute, far beyond the 3 s pause, so a timer still running would be
  // heard.
  for (int i = 0; i < 240; ++i) {
    Step(0.25f);
    ASSERT_EQ(Playing(*set), 0) << "at step " << i;
  }
  EXPECT_TRUE(m_manager.GetActiveSounds().empty());
  set->Start();
  for (int i = 0; i < 20; ++i) Step(0.25f);
  EXPECT_GT(Playing(*set), 0);
}

TEST_F(RandomSoundSet, OnlyIndependentEntriesMakeNoWeightedPick) {
  cRandomSoundSet* set = Load("independent.xml");
  set->Start();
  // No entry here has a weight, so all four are candidates, even those that can never sound.
  EXPECT_EQ(set->GetCandidates(), (std::vector<int>{0, 1, 2, 3}));
  for (int i = 0; i < 30; ++i) Step(0.25f);
  EXPECT_EQ(set->GetEntries()[1].sound, nullptr) << "no id: never sounds";
  EXPECT_EQ(set->GetEntries()[2].sound, nullptr) << "no definition: never sounds";
  EXPECT_EQ(RO50::pfTakeDbgCapture().find("no definition"), std::string::npos)
      << "an unknown id is not reported every frame";
}

}  // namespace
