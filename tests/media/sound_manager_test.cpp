/*
 * Drives cSoundManager from definition lookup through play, fade, pause and stop to the deletion
 * of finished sounds. PlaySound with true queues a request that the next Update starts, so many
 * tests call Step(0.f) first: it starts the sound without moving time. Each later Step moves the
 * clock and then the manager, so playing time and fades advance together. A sound is deleted by an
 * update or by its last ReleaseRef, after which tests only compare the pointer, through IsAlive or
 * the owner's lists.
 */
#include "media/sound_manager.h"

#include "media/sound.h"
#include "sound_test_support.h"

namespace {

class SoundManager : public SoundManagerTest {};

TEST_F(SoundManager, DefinitionsFirstOneWinsAcrossFilesWithDefaults) {
  const stSoundDef* shared = m_manager.GetSoundDef("shared");
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->source, "sfx/tone") << "sounds.xml is read first";
  EXPECT_EQ(shared->group, "sound");
  EXPECT_FALSE(shared->loop);
  EXPECT_FLOAT_EQ(shared->volume, 0.8f);
  EXPECT_EQ(m_manager.GetSoundDef("click")->source, "sfx/short") << "within one file too";

  const stSoundDef* plain = m_manager.GetSoundDef("plain");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->group, "");
  EXPECT_FLOAT_EQ(plain->play_fade, 0.f);
  EXPECT_FLOAT_EQ(plain->kill_fade, 0.f);
  EXPECT_FLOAT_EQ(plain->pan, 0.f);
  EXPECT_FLOAT_EQ(plain->pitch, 1.f);
  EXPECT_FLOAT_EQ(plain->volume, 1.f);
  const stSoundDef* loop = m_manager.GetSoundDef("loop");
  EXPECT_TRUE(loop->loop);
  EXPECT_FLOAT_EQ(loop->pan, 0.5f);
  EXPECT_FLOAT_EQ(loop->pitch, 2.f);
  EXPECT_NE(m_manager.GetSoundDef("theme_a"), nullptr);
  EXPECT_EQ(m_manager.GetSoundDef(""), nullptr);
}

TEST_F(SoundManager, DefinitionProblemsAreReportedByFile) {
  // A second manager is needed because SetUp loads the fixture's own and then empties the debug
  // log, so those messages are gone.
  cSoundManager fresh;
  fresh.LoadDefinitions(std::string(KS_FIXTURES) + "/sound/defs/sounds.xml");
  fresh.LoadDefinitions(std::string(KS_FIXTURES) + "/sound/defs/missing.xml");
  // Taking the log empties it, so both searches share one copy, and the later take holds only what
  // PlaySound reported.
  const std::string dbg = RO50::pfTakeDbgCapture();
  EXPECT_NE(dbg.find("sounds.xml: sound on line 11 has no id"), std::string::npos) << dbg;
  EXPECT_NE(dbg.find("missing.xml: cannot read"), std::string::npos) << dbg;
  EXPECT_EQ(fresh.PlaySound("nonesuch", true), nullptr);
  EXPECT_NE(RO50::pfTakeDbgCapture().find("no definition for id nonesuch"), std::string::npos);
}

// A sound whose file is a folder plays silently like a missing one; the folder is named.
TEST_F(SoundManager, ASoundFileThatIsAFolderIsSkipped) {
  AddFile("./assets/sfx/short.ogg", "defs");  // "click" now names a folder of the fixtures
  cSound* s = m_manager.PlaySound("click", false);
  for (int i = 0; i < 3; ++i) Step(0.1f);
  const std::string dbg = RO50::pfTakeDbgCapture();
  EXPECT_NE(dbg.find("sound/defs) is a folder, not a file: treated as missing"), std::string::npos)
      << dbg;
  if (s) s->ReleaseRef(true);
  Step(0.1f);
  EXPECT_NE(m_manager.PlaySound("shared", false), nullptr) << "the other sounds still play";
}

TEST_F(SoundManager, PlayFadeRisesToTheGroupVolume) {
  m_manager.SetGroupVolume(0.5f, "music");
  cSound* s = m_manager.PlaySound("fade_in", true);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->GetInstance(), nullptr) << "starts with the next update";
  Step(0.f);
  ASSERT_NE(s->GetInstance(), nullptr);
  EXPECT_FLOAT_EQ(s->GetChannelVolume(), 0.f);
  // Channel volume is the fade's share times the group volume: one of two seconds gives 0.5 x 0.5
  // = 0.25, the whole fade 0.5.
  Step(1.f);
  EXPECT_FLOAT_EQ(s->GetChannelVolume(), 0.25f);
  Step(1.f);
  EXPECT_FLOAT_EQ(s->GetChannelVolume(), 0.5f);
}

TEST_F(SoundManager, VolumeFadeRunsToItsTarget) {
  cSound* s = m_manager.PlaySound("loop", true);
  Step(0.f);
  s->SetVolume(0.2f, 2.f);
  // The fade is linear from 1 to 0.2 over 2 s, so each half second takes off 0.2. The fifth step
  // lies past the end and must not go below the target.
  const float want[] = {0.8f, 0.6f, 0.4f, 0.2f, 0.2f};
  for (float w : want) {
    Step(0.5f);
    EXPECT_NEAR(s->GetChannelVolume(), w, 1e-5f);
  }
  EXPECT_FLOAT_EQ(s->GetVolume(), 0.2f);
}

TEST_F(SoundManager, StopFadesOutOrEndsAtOnce) {
  for (bool immediate : {false, true}) {
    SCOPED_TRACE(immediate ? "immediate" : "with kill_fade");
    cSound* s = m_manager.PlaySound("fade_out", true);
    Step(0.f);
    s->ReleaseRef(immediate);
    // s can still be read here because this release does not give up the last reference. Without
    // immediate it starts the 1 s fade; with it the channel stops at once, and the next update
    // deletes the object.
    EXPECT_EQ(s->IsChannelPlaying(), !immediate);
    if (!immediate) {
      Step(0.5f);
      EXPECT_FLOAT_EQ(s->GetChannelVolume(), 0.5f);
      EXPECT_TRUE(IsAlive(s));
    }
    Step(0.5f);
    EXPECT_FALSE(IsAlive(s)) << "deleted when the fade-out is over";
  }
}

TEST_F(SoundManager, StoppingAPausedSoundKeepsItsFadeUnlessImmediate) {
  for (bool immediate : {false, true}) {
    SCOPED_TRACE(immediate ? "immediate" : "not immediate");
    cSound* s = m_manager.PlaySound("fade_out", true);
    Step(0.f);
    s->SetPaused(true, false, false);
    Step(0.25f);
    EXPECT_FLOAT_EQ(s->GetChannelVolume(), 0.75f);
    // A stop during a pause fade keeps the time already run: 0.25 s so far plus 0.25 s more gives
    // a volume of 0.5. A fresh fade would make the volume jump back up.
    s->Stop(immediate);
    EXPECT_EQ(s->IsChannelPlaying(), !immediate);
    if (!immediate) {
      EXPECT_FLOAT_EQ(s->GetPauseFadeElapsed(), 0.25f) << "the running fade goes on";
      Step(0.25f);
      EXPECT_FLOAT_EQ(s->GetChannelVolume(), 0.5f);
    }
    for (int i = 0; i < 10; ++i) Step(0.1f);
    EXPECT_FALSE(IsAlive(s));
  }
}

TEST_F(SoundManager, GroupVolumeOutsideZeroToOneIsIgnored) {
  EXPECT_FLOAT_EQ(m_manager.GetGroupVolume("music"), 1.f);
  cSound* s = m_manager.PlaySound("theme_loop", true);
  Step(0.f);
  m_manager.SetGroupVolume(0.4f, "music");
  EXPECT_FLOAT_EQ(s->GetChannelVolume(), 0.4f) << "applied at once";
  // Values outside the range are dropped, not clamped; clamping would give 1 and then 0 instead of
  // 0.4.
  m_manager.SetGroupVolume(1.5f, "music");
  m_manager.SetGroupVolume(-0.1f, "music");
  EXPECT_FLOAT_EQ(m_manager.GetGroupVolume("music"), 0.4f);
  EXPECT_FLOAT_EQ(s->GetChannelVolume(), 0.4f);
  m_manager.SetGroupVolume(0.5f, "");
  EXPECT_FLOAT_EQ(m_manager.GetGroupVolume(""), 1.f) << "the empty name is no group";
}

TEST_F(SoundManager, StopGroupSparesLoopsAndOtherGroups) {
  cSound* once = m_manager.PlaySound("shared", true);
  cSound* loop = m_manager.PlaySound("loop", true);
  cSound* voice = m_manager.PlaySound("voice", true);
  Step(0.f);
  m_manager.StopGroup("sound");
  EXPECT_TRUE(once->IsStopped());
  // StopGroup ends the sound outright, so it counts as stopped before any update and no stop
  // request is left waiting.
  EXPECT_FALSE(once->IsStopRequested());
  EXPECT_FALSE(loop->IsStopped());
  EXPECT_FALSE(voice->IsStopped());
}

// A sound requested but not yet started when its group is stopped never starts, counts as
// finished, and its owner hears of the end.
TEST_F(SoundManager, StopGroupCancelsARequestedSoundAndItsOwnerHearsTheEnd) {
  // The owner lives in the test body and the manager in the fixture, so the manager outlives it.
  // The sound must be over or released when the body ends, or it would keep a pointer to a dead
  // owner.
  stRecordingOwner owner;
  cSound* s = m_manager.PlaySound("shared", true);
  s->SetOwner(&owner);
  m_manager.StopGroup("sound");
  EXPECT_TRUE(s->IsStopped());
  Step(0.f);
  EXPECT_EQ(owner.ended, (std::vector<cSound*>{s}));
  EXPECT_FALSE(IsAlive(s));
}

// The same for a requested sound that a group pause had moved out of the pending list: the
// group stop cancels it, and the resume does not start it.
TEST_F(SoundManager, StopGroupCancelsARequestedSoundThatAPauseCaught) {
  stRecordingOwner owner;
  cSound* s = m_manager.PlaySound("shared", true);
  s->SetOwner(&owner);
  m_manager.PauseGroup(true, "sound", false);
  m_manager.StopGroup("sound");
  // The order matters: the stop arrives while the pause has set the request aside, so the resume
  // must find it cancelled and not queue it again.
  m_manager.PauseGroup(false, "sound", false);
  Step(0.f);
  EXPECT_EQ(owner.ended, (std::vector<cSound*>{s}));
  EXPECT_FALSE(IsAlive(s)) << "over without ever starting";
}

TEST_F(SoundManager, PauseAllTwiceTakesOneSnapshotAndResumeRestoresEachState) {
  cSound* playing = m_manager.PlaySound("loop", true);
  cSound* paused = m_manager.PlaySound("voice", true);
  Step(0.f);
  paused->SetPaused(true, true, false);
  m_manager.PauseAll(true, true, true);
  ASSERT_EQ(m_manager.GetPauseSnapshot().size(), 2u);
  // A new snapshot now would record the playing sound as paused, and the resume would then leave
  // it silent.
  m_manager.PauseAll(true, true, true);
  EXPECT_EQ(m_manager.GetPauseSnapshot().size(), 2u) << "the second pause does nothing";
  EXPECT_TRUE(playing->IsPaused());
  Step(5.f);
  m_manager.PauseAll(false, true, false);
  EXPECT_TRUE(m_manager.GetPauseSnapshot().empty());
  EXPECT_FALSE(playing->IsPaused());
  EXPECT_FLOAT_EQ(playing->GetChannelVolume(), 1.f);
  EXPECT_TRUE(paused->IsPaused()) << "paused before the pause, paused after";
}

TEST_F(SoundManager, OwnedOneShotGivesExactlyOneEnd) {
  stRecordingOwner owner;
  cSound* s = m_manager.PlaySound("click", true);
  s->SetOwner(&owner);
  Step(0.f);
  Step(0.2f);
  EXPECT_TRUE(owner.ended.empty());
  // 200 ms and 50 ms add up to the 250 ms tone, so reaching the length exactly already counts as
  // the end.
  Step(0.05f);
  EXPECT_EQ(owner.ended, (std::vector<cSound*>{s}));
  EXPECT_EQ(owner.removed, (std::vector<cSound*>{s}));
  EXPECT_FALSE(IsAlive(s));
  for (int i = 0; i < 5; ++i) Step(0.1f);
  EXPECT_EQ(owner.ended.size(), 1u);
}

// A sound whose file is missing plays nothing: it is over at the update that starts it.
TEST_F(SoundManager, SoundWithoutFileEndsAtTheUpdateThatStartsIt) {
  stRecordingOwner owner;
  cSound* lost = m_manager.PlaySound("lost", true);
  ASSERT_NE(lost, nullptr);
  lost->SetOwner(&owner);
  cSound* held = m_manager.PlaySound("lost", false);
  // Played with false, the sound waits for its holder's Play, which finds no file and leaves it
  // stopped at once. The update then removes only the owned sound; this one stays listed.
  held->Play();
  EXPECT_TRUE(held->IsStopped());
  Step(0.f);
  EXPECT_EQ(owner.ended, (std::vector<cSound*>{lost}));
  EXPECT_TRUE(IsAlive(held)) << "without owner its holder decides";
}

// A sound requested just before the window loses focus, or before its group pauses, starts
// once the pause ends, and its owner hears of its end.
TEST_F(SoundManager, RequestedSoundStartsAfterAPauseThatCaughtIt) {
  enum { kPauseAll, kPauseGroup };
  for (int how : {kPauseAll, kPauseGroup}) {
    SCOPED_TRACE(how == kPauseAll ? "PauseAll" : "PauseGroup");
    stRecordingOwner owner;
    cSound* s = m_manager.PlaySound("click", true);
    s->SetOwner(&owner);
    if (how == kPauseAll)
      m_manager.PauseAll(true, true, true);
    else
      m_manager.PauseGroup(true, "sound", false);
    EXPECT_TRUE(m_manager.GetPendingSounds().empty());
    // The wait is longer than the 250 ms tone, so a sound started too early would be over by now
    // and the checks after the resume would fail.
    Step(1.f);
    EXPECT_EQ(s->GetInstance(), nullptr) << "nothing starts while paused";
    if (how == kPauseAll)
      m_manager.PauseAll(false, true, false);
    else
      m_manager.PauseGroup(false, "sound", false);
    Step(0.f);
    ASSERT_NE(s->GetInstance(), nullptr);
    EXPECT_TRUE(s->IsChannelPlaying());
    Step(0.25f);
    EXPECT_EQ(owner.ended, (std::vector<cSound*>{s}));
  }
}

TEST_F(SoundManager, PauseGroupFadesOutAndResumeFadesIn) {
  cSound* s = m_manager.PlaySound("fade_in", true);  // play_fade 2, kill_fade 1
  Step(0.f);
  Step(2.f);
  m_manager.PauseGroup(true, "music", false);
  Step(0.5f);
  EXPECT_FLOAT_EQ(s->GetChannelVolume(), 0.5f);
  // 1.1 s in total passes the 1 s kill_fade, which silences and pauses the channel. The resume
  // fades in over the 2 s play_fade, so one second of it gives 0.5.
  Step(0.6f);
  bool paused = false;
  s->GetInstance()->GetChannel().GetPaused(&paused);
  EXPECT_TRUE(paused);
  EXPECT_FLOAT_EQ(s->GetChannelVolume(), 0.f);
  m_manager.PauseGroup(false, "music", false);
  Step(1.f);
  EXPECT_FLOAT_EQ(s->GetChannelVolume(), 0.5f);
}

// Frames whose times add up to the fade exactly end it too: the channel pauses, so the sound
// keeps its place instead of running on silently to its end.
TEST_F(SoundManager, PauseFadeEndingExactlyOnAFramePausesTheChannel) {
  stRecordingOwner owner;
  cSound* s = m_manager.PlaySound("fade_out", true);  // 10 s, kill_fade 1
  s->SetOwner(&owner);
  Step(0.f);
  Step(1.f);
  s->SetPaused(true, false, false);
  // Halves add up without rounding, so the elapsed time equals kill_fade and the check for the
  // fade's end has to accept equality.
  Step(0.5f);
  Step(0.5f);
  bool paused = false;
  s->GetInstance()->GetChannel().GetPaused(&paused);
  EXPECT_TRUE(paused);
  EXPECT_FLOAT_EQ(s->GetChannelVolume(), 0.f);
  // Twenty seconds exceed the 10 s sound, so a channel that was merely silent would have ended and
  // told its owner.
  for (int i = 0; i < 20; ++i) Step(1.f);
  EXPECT_TRUE(owner.ended.empty()) << "a paused sound does not end";
  uint32_t pos = 0;
  s->GetInstance()->GetChannel().GetPosition(&pos);
  EXPECT_EQ(pos, 2000u) << "one second played, then the second of the fade-out";
  s->ReleaseRef(true);  // the owner goes before the manager
}

TEST_F(SoundManager, NoSoundDeviceMeansNoSounds) {
  m_manager.SetSoundAvailable(false);
  EXPECT_EQ(m_manager.PlaySound("click", true), nullptr);
  m_manager.SetSoundAvailable(true);
  cSound* s = m_manager.PlaySound("click", true);
  // The request is already queued when the device goes, so Update itself has to hold back the
  // start, not just PlaySound.
  m_manager.SetSoundAvailable(false);
  Step(0.f);
  EXPECT_EQ(s->GetInstance(), nullptr) << "no update without a device";
  m_manager.SetSoundAvailable(true);
}

TEST_F(SoundManager, LastReferenceDestroysAtOnceAndAReleasedOneShotIsDeletedWhenOver) {
  stRecordingOwner owner;
  cSound* s = m_manager.PlaySound("shared", true);
  Step(0.f);
  s->SetOwner(&owner);
  s->ReleaseRef(false);  // the holder's reference: it stops, the owner is forgotten
  EXPECT_TRUE(IsAlive(s));
  Step(0.f);
  EXPECT_FALSE(IsAlive(s));
  EXPECT_TRUE(owner.ended.empty()) << "a released sound does not report its end";

  // This sound has two references to give up, and the first release leaves it usable. The second
  // deletes it and must take it out of the manager's lists, or the Step that follows would work on
  // a deleted object.
  cSound* t = m_manager.PlaySound("loop", false);
  t->ReleaseRef(false);
  t->ReleaseRef(false);  // nothing else holds it: gone at once, out of the lists
  EXPECT_FALSE(IsAlive(t));
  Step(0.1f);
}

}  // namespace
