/*
 * Checks the sound system without a device: loading, the life of voices and their handles, volume
 * and the file opener. Time comes from a clock function that each test supplies, so the end of a
 * voice can be checked to the millisecond. A test creates the system, sets the clock, calls Init,
 * and only then loads and plays sounds. Moving the clock is not enough by itself: Update is called
 * after each step, before the voices are looked at. The last test uses the device back-end with no
 * driver available and expects the same silent, clocked behaviour.
 */
#include "platform/sound/sound_system.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

const std::string kDir = std::string(KS_FIXTURES) + "/sound/";

// A system on the null back-end whose clock the test moves by hand.
struct NullSystem {
  // The start is not zero, so a voice's time has to be counted from its own start: a 250 ms voice
  // begun at 1000 is alive at 1249 and gone at 1250.
  uint32_t now = 1000;
  // Declared after the counter, so it is destroyed first and its clock function never outlives the
  // value it reads.
  std::unique_ptr<snd::System> sys = snd::System::Create(snd::Backend::kNull);
  NullSystem() {
    // The lambda keeps this object's address, so a NullSystem must stay where it was constructed;
    // a moved one would leave the clock reading the old object.
    sys->SetClock([this] { return now; });
    EXPECT_EQ(sys->Init(32), snd::Result::kOk);
  }
  // A failed load is recorded without stopping the test, so the caller can still receive null.
  snd::Sound* Load(const std::string& name, snd::LoadMode mode = snd::LoadMode::kAuto) {
    snd::Sound* s = nullptr;
    EXPECT_EQ(sys->CreateSound(kDir + name, mode, &s), snd::Result::kOk) << name;
    return s;
  }
  snd::Channel Play(snd::Sound* s, bool paused = false) {
    snd::Channel ch;
    EXPECT_EQ(sys->PlaySound(s, paused, &ch), snd::Result::kOk);
    return ch;
  }
  // The clock moves first and one Update follows, however long the step: 10000 ms is a single
  // jump, not many frames.
  void Advance(uint32_t ms) {
    now += ms;
    sys->Update();
  }
};

// The flag starts as true, so a false answer must have been written by IsPlaying, even when the
// handle is stale. The result code is ignored here; tests that care about it call IsPlaying
// themselves.
bool Playing(const snd::Channel& ch) {
  bool playing = true;
  ch.IsPlaying(&playing);
  return playing;
}

TEST(SoundSystem, NullBackendHasNoDriverAndRunsSilently) {
  auto sys = snd::System::Create(snd::Backend::kNull);
  EXPECT_EQ(sys->GetVersion(), snd::kVersion);
  EXPECT_EQ(sys->GetDriverCount(), 0);
  snd::Sound* s = nullptr;
  // Loading is refused until Init has run, and the output pointer stays null.
  EXPECT_EQ(sys->CreateSound(kDir + "tone_1s.ogg", snd::LoadMode::kAuto, &s),
            snd::Result::kNotInitialised);
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(sys->SetOutput(snd::Output::kNoSound), snd::Result::kOk);
  EXPECT_EQ(sys->Init(32), snd::Result::kOk);
  EXPECT_EQ(sys->GetOutput(), snd::Output::kNoSound);
  EXPECT_EQ(sys->SetOutput(snd::Output::kDevice), snd::Result::kInvalidParam) << "after Init";
}

// One file and what loading it must report. The fields after the wanted result are compared only
// when that result is kOk.
struct stFileCase {
  const char* name;
  snd::LoadMode mode;
  snd::Result want;
  uint32_t lengthMs;
  uint64_t frames;
  int channels;
  // Under kAuto the 2 s file is held whole and the 10 s file is streamed; the two explicit modes
  // override that choice in either direction.
  bool streamed;
};

TEST(SoundSystem, CreateSoundReadsTheFilesRealLength) {
  const stFileCase cases[] = {
      {"tone_1s.ogg", snd::LoadMode::kAuto, snd::Result::kOk, 1000, 22050, 1, false},
      // 5512 frames at 22050 Hz is 249.98 ms: rounded up, so the last frame is due in time.
      {"tone_250ms.ogg", snd::LoadMode::kAuto, snd::Result::kOk, 250, 5512, 1, false},
      {"stereo_2s.ogg", snd::LoadMode::kAuto, snd::Result::kOk, 2000, 44100, 2, false},
      {"long_10s.ogg", snd::LoadMode::kAuto, snd::Result::kOk, 10000, 220500, 1, true},
      {"long_10s.ogg", snd::LoadMode::kWhole, snd::Result::kOk, 10000, 220500, 1, false},
      {"tone_1s.ogg", snd::LoadMode::kStream, snd::Result::kOk, 1000, 22050, 1, true},
      {"missing.ogg", snd::LoadMode::kAuto, snd::Result::kFileNotFound, 0, 0, 0, false},
      {"not_ogg.ogg", snd::LoadMode::kAuto, snd::Result::kBadFile, 0, 0, 0, false},
  };
  NullSystem n;
  for (const auto& c : cases) {
    // A non-null start value shows that a failed call itself writes null. The made-up address is
    // only compared, never followed.
    snd::Sound* s = reinterpret_cast<snd::Sound*>(1);
    EXPECT_EQ(n.sys->CreateSound(kDir + c.name, c.mode, &s), c.want) << c.name;
    if (c.want != snd::Result::kOk) {
      EXPECT_EQ(s, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(s, nullptr) << c.name;
    EXPECT_EQ(s->GetLengthMs(), c.lengthMs) << c.name;
    EXPECT_EQ(s->GetLengthFrames(), c.frames) << c.name;
    EXPECT_EQ(s->GetChannels(), c.channels) << c.name;
    EXPECT_EQ(s->IsStreamed(), c.streamed) << c.name;
    EXPECT_EQ(s->Release(), snd::Result::kOk);
  }
}

TEST(SoundSystem, VoiceEndsWhenTheFilesLengthHasRunUnpaused) {
  NullSystem n;
  snd::Sound* s = n.Load("tone_1s.ogg");
  snd::Channel ch = n.Play(s, /*paused=*/true);
  n.Advance(5000);
  EXPECT_TRUE(Playing(ch)) << "a paused voice counts as playing and its time stands still";
  ASSERT_EQ(ch.SetPaused(false), snd::Result::kOk);
  n.Advance(400);
  uint32_t pos = 0;
  EXPECT_EQ(ch.GetPosition(&pos), snd::Result::kOk);
  EXPECT_EQ(pos, 400u);
  ch.SetPaused(true);
  // The pause holds the position at 400 ms; if these 10000 ms counted, the voice would be long
  // over.
  n.Advance(10000);
  ch.SetPaused(false);
  n.Advance(599);
  EXPECT_TRUE(Playing(ch)) << "399 + 599 ms of a 1000 ms file";
  EXPECT_EQ(n.sys->GetPlayingCount(), 1);
  // The end is inclusive: the voice is gone once the played time equals the length, 400 + 599 + 1
  // = 1000 ms.
  n.Advance(1);
  bool playing = true;
  EXPECT_EQ(ch.IsPlaying(&playing), snd::Result::kInvalidHandle);
  EXPECT_FALSE(playing);
  EXPECT_EQ(ch.SetVolume(0.5f), snd::Result::kInvalidHandle);
  EXPECT_EQ(n.sys->GetPlayingCount(), 0);
}

TEST(SoundSystem, TheSameFileAlwaysEndsAtTheSameTime) {
  // Each run builds a new system and loads the file again, so nothing carries over between the
  // two.
  for (int run = 0; run < 2; ++run) {
    NullSystem n;
    snd::Sound* s = n.Load("tone_250ms.ogg");
    snd::Channel ch = n.Play(s);
    n.Advance(249);
    EXPECT_TRUE(Playing(ch)) << "run " << run;
    n.Advance(1);
    EXPECT_FALSE(Playing(ch)) << "run " << run;
  }
}

TEST(SoundSystem, LoopingVoiceWrapsAndNeverEnds) {
  NullSystem n;
  snd::Sound* s = n.Load("tone_1s.ogg");
  s->SetMode(snd::LoopMode::kNormal);
  snd::Channel looped = n.Play(s);
  s->SetMode(snd::LoopMode::kOff);
  snd::Channel once = n.Play(s);
  // One step covers two full rounds and a half, so the wrap has to take off every whole length:
  // 2500 - 2 * 1000 = 500.
  n.Advance(2500);
  EXPECT_TRUE(Playing(looped));
  EXPECT_FALSE(Playing(once)) << "the mode counts from the start of each voice";
  uint32_t pos = 0;
  looped.GetPosition(&pos);
  EXPECT_EQ(pos, 500u);
}

TEST(SoundSystem, StoppedOrReleasedVoiceIsGoneAndItsHandleStaysStale) {
  NullSystem n;
  snd::Sound* a = n.Load("tone_1s.ogg");
  snd::Sound* b = n.Load("stereo_2s.ogg");
  snd::Channel first = n.Play(a);
  EXPECT_EQ(first.Stop(), snd::Result::kOk);
  EXPECT_FALSE(Playing(first));
  // The freed voice is used again; the old handle must not reach the new voice.
  snd::Channel second = n.Play(b);
  EXPECT_EQ(first.SetPaused(true), snd::Result::kInvalidHandle);
  bool paused = true;
  EXPECT_EQ(second.GetPaused(&paused), snd::Result::kOk);
  EXPECT_FALSE(paused);

  // Started paused, so its time cannot run out and only the release can end it.
  snd::Channel third = n.Play(a, true);
  EXPECT_EQ(a->Release(), snd::Result::kOk);
  EXPECT_FALSE(Playing(third)) << "releasing a sound ends its voices";
  EXPECT_TRUE(Playing(second));
  EXPECT_EQ(n.sys->PlaySound(a, false, &third), snd::Result::kInvalidParam)
      << "a released sound";
  // The refused play also overwrites the handle passed in, which held a stale voice until then.
  EXPECT_TRUE(third.IsEmpty());
  EXPECT_EQ(snd::Channel().SetVolume(1.f), snd::Result::kInvalidHandle);
}

TEST(SoundSystem, AtMost32VoicesAndTheOldestGivesWay) {
  auto sys = snd::System::Create(snd::Backend::kNull);
  uint32_t now = 0;
  sys->SetClock([&now] { return now; });
  // Asking for 64 voices still gives 32, as the count below shows.
  sys->Init(64);
  snd::Sound* s = nullptr;
  ASSERT_EQ(sys->CreateSound(kDir + "tone_1s.ogg", snd::LoadMode::kAuto, &s), snd::Result::kOk);
  std::vector<snd::Channel> chans(33);
  // The clock stands at 0 for all 33 starts, so the oldest voice must be known from the order of
  // the calls, not from start times. Being paused, none of them ends by itself.
  for (auto& ch : chans) ASSERT_EQ(sys->PlaySound(s, true, &ch), snd::Result::kOk);
  EXPECT_EQ(sys->GetPlayingCount(), 32);
  EXPECT_FALSE(Playing(chans[0])) << "the first voice was taken for the 33rd sound";
  for (size_t i = 1; i < chans.size(); ++i) EXPECT_TRUE(Playing(chans[i])) << i;
}

TEST(SoundSystem, VolumeIsClampedToZeroToOne) {
  NullSystem n;
  snd::Channel ch = n.Play(n.Load("tone_1s.ogg"), true);
  const std::pair<float, float> cases[] = {{0.25f, 0.25f}, {1.5f, 1.f}, {-1.f, 0.f}};
  for (const auto& [set, want] : cases) {
    ch.SetVolume(set);
    // A value outside the range, so a volume that was never written cannot pass.
    float got = -1.f;
    EXPECT_EQ(ch.GetVolume(&got), snd::Result::kOk);
    EXPECT_FLOAT_EQ(got, want) << "set " << set;
  }
}

TEST(SoundSystem, FilesComeThroughTheOpener) {
  NullSystem n;
  std::vector<std::string> asked;
  // The opener receives the name just as CreateSound was given it, with no directory added;
  // returning null becomes kFileNotFound.
  n.sys->SetFileOpener([&asked](const std::string& path) {
    asked.push_back(path);
    return path == "door" ? snd::OpenContentFile(kDir + "tone_250ms.ogg") : nullptr;
  });
  snd::Sound* s = nullptr;
  EXPECT_EQ(n.sys->CreateSound("window", snd::LoadMode::kAuto, &s), snd::Result::kFileNotFound);
  EXPECT_EQ(n.sys->CreateSound("door", snd::LoadMode::kAuto, &s), snd::Result::kOk);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->GetLengthMs(), 250u);
  // Each load asks the opener once, including the one that fails.
  EXPECT_EQ(asked, (std::vector<std::string>{"window", "door"}));
}

// The device back-end with no device, or asked for silence, plays silently on its clock: sounds
// still load, and voices still end when their length has run.
TEST(SoundSystem, DeviceBackendWithoutDeviceRunsSilentlyOnItsClock) {
  // No OpenAL driver of that name exists, so no device opens. The setting is read at the
  // process's first OpenAL call, which is this test's.
  setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
  // The case without a device runs first and makes the OpenAL call that reads the setting; the
  // driver count is asked before Init only there.
  for (bool askSilence : {false, true}) {
    SCOPED_TRACE(askSilence ? "silence asked for" : "no device");
    auto sys = snd::System::Create(snd::Backend::kOpenAL);
    uint32_t now = 0;
    sys->SetClock([&now] { return now; });
    if (askSilence)
      sys->SetOutput(snd::Output::kNoSound);
    else
      EXPECT_EQ(sys->GetDriverCount(), 0);
    ASSERT_EQ(sys->Init(32), snd::Result::kOk);
    EXPECT_EQ(sys->GetOutput(), snd::Output::kNoSound);
    EXPECT_EQ(sys->GetDriverCount(), 0);
    snd::Sound* s = nullptr;
    ASSERT_EQ(sys->CreateSound(kDir + "long_10s.ogg", snd::LoadMode::kAuto, &s),
              snd::Result::kOk);
    snd::Channel ch;
    sys->PlaySound(s, false, &ch);
    // The sound is one that kAuto streams, so this also shows a streamed voice ending by the clock
    // alone: alive at 9999 ms, gone at 10000.
    now += 9999;
    sys->Update();
    EXPECT_TRUE(Playing(ch));
    now += 1;
    sys->Update();
    EXPECT_FALSE(Playing(ch));
  }
}

}  // namespace
