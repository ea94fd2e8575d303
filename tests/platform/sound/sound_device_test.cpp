// The device back-end against a real OpenAL Soft device: its wave-file output, which mixes in
// real time into a file and needs no sound card. The configuration must be in place before the
// first OpenAL call of the process, so this suite is a program of its own.
#include "platform/sound/sound_system.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string kDir = std::string(KS_FIXTURES) + "/sound/";
constexpr int kRate = 22050;  // the fixtures' rate: the output does not resample them

std::string WaveDir() {
  const char* home = std::getenv("XDG_DATA_HOME");
  std::filesystem::path dir = home && *home ? home : std::filesystem::temp_directory_path();
  dir /= "wave_output";
  std::filesystem::create_directories(dir);
  return dir.string();
}

const std::string& WavePath() {
  static const std::string path = [] {
    const std::string dir = WaveDir();
    const std::string wav = dir + "/out.wav";
    const std::string conf = dir + "/alsoft.conf";
    std::ofstream(conf) << "[general]\nchannels = stereo\nsample-type = int16\nfrequency = "
                        << kRate << "\ndither = false\noutput-limiter = false\n[wave]\nfile = "
                        << wav << "\n";
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
    return wav;
  }();
  return path;
}

// The interleaved 16-bit stereo samples of the data chunk, and the chunk's byte offset.
std::vector<int16_t> ReadWave(const std::string& path, size_t* dataStart) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> samples;
  size_t at = 12;  // after "RIFF", size, "WAVE"
  while (at + 8 <= bytes.size()) {
    uint32_t size = 0;
    std::memcpy(&size, &bytes[at + 4], 4);
    if (std::memcmp(&bytes[at], "data", 4) == 0) {
      const size_t begin = at + 8;
      const size_t end = std::min(bytes.size(), size ? begin + size : bytes.size());
      samples.resize((end - begin) / 2);
      std::memcpy(samples.data(), &bytes[begin], samples.size() * 2);
      *dataStart = begin;
      break;
    }
    at += 8 + size + (size & 1);
  }
  return samples;
}

// Bytes the output has written so far. The mixer catches up with real time in bursts when
// the machine is busy, so a burst after a change may render frames that belong before it:
// only what the file held at the moment of a change was surely mixed before the change.
size_t WrittenBytes(const std::string& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  return ec ? 0 : size_t(size);
}

struct stLevels {
  size_t firstLoud = 0, lastLoud = 0;  // frames
  int peak = 0;
  size_t longestQuietInside = 0;  // frames of silence between the first and last loud frame
  size_t frames = 0;
};

stLevels Measure(const std::vector<int16_t>& s) {
  stLevels l;
  l.frames = s.size() / 2;
  bool any = false;
  size_t quiet = 0;
  for (size_t f = 0; f < l.frames; ++f) {
    const int a = std::max(std::abs(int(s[2 * f])), std::abs(int(s[2 * f + 1])));
    if (a > 2) {
      if (!any) l.firstLoud = f;
      if (any) l.longestQuietInside = std::max(l.longestQuietInside, quiet);
      any = true;
      l.lastLoud = f;
      quiet = 0;
      l.peak = std::max(l.peak, a);
    } else {
      ++quiet;
    }
  }
  return l;
}

// Runs the system's frames for ms of real time, as the game's loop would.
void RunFor(snd::System& sys, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    sys.Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

struct stDeviceCase {
  const char* file;
  snd::LoadMode mode;
  int playMs;    // real time the looping voice runs before it is stopped
  float volume;
};

TEST(SoundDevice, PlayedFileReachesTheOutputAtItsVolumeAndStopLeavesSilence) {
  const stDeviceCase cases[] = {
      {"stereo_2s.ogg", snd::LoadMode::kWhole, 600, 0.5f},
      // Streamed and looped past its end: the refills must leave no gap.
      {"tone_1s.ogg", snd::LoadMode::kStream, 1500, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string wav = WavePath();
    std::filesystem::remove(wav);
    // What the file held just before and after the unpause and the stop.
    size_t beforeUnpause = 0, afterUnpause = 0, beforeStop = 0, afterStop = 0;
    {
      auto sys = snd::System::Create(snd::Backend::kOpenAL);
      ASSERT_GE(sys->GetDriverCount(), 1) << "the wave output always opens";
      ASSERT_EQ(sys->Init(32), snd::Result::kOk);
      ASSERT_EQ(sys->GetOutput(), snd::Output::kDevice);
      snd::Sound* s = nullptr;
      ASSERT_EQ(sys->CreateSound(kDir + c.file, c.mode, &s), snd::Result::kOk);
      EXPECT_EQ(s->IsStreamed(), c.mode == snd::LoadMode::kStream);
      s->SetMode(snd::LoopMode::kNormal);
      snd::Channel ch;
      ASSERT_EQ(sys->PlaySound(s, true, &ch), snd::Result::kOk);
      RunFor(*sys, 200);  // started paused: nothing may sound yet
      ch.SetVolume(c.volume);
      beforeUnpause = WrittenBytes(wav);
      ch.SetPaused(false);
      afterUnpause = WrittenBytes(wav);
      RunFor(*sys, c.playMs);
      bool playing = false;
      EXPECT_EQ(ch.IsPlaying(&playing), snd::Result::kOk);
      EXPECT_TRUE(playing);
      beforeStop = WrittenBytes(wav);
      EXPECT_EQ(ch.Stop(), snd::Result::kOk);
      afterStop = WrittenBytes(wav);
      RunFor(*sys, 400);
    }  // closing the device finishes the file
    size_t dataStart = 0;
    const stLevels l = Measure(ReadWave(wav, &dataStart));
    ASSERT_GT(l.peak, 0) << "nothing reached " << wav;
    auto frameAt = [dataStart](size_t bytes) {
      return bytes > dataStart ? (bytes - dataStart) / 4 : size_t(0);
    };
    // The tone's peak is half of full scale, times the channel's volume.
    const double want = 0.5 * c.volume * 32767.0;
    EXPECT_NEAR(l.peak, want, want * 0.08);
    EXPECT_GE(l.firstLoud, frameAt(beforeUnpause)) << "sounded while still paused";
    // Frames still in the writer's buffer, or mixed while a change was on its way, may land
    // a little behind a mark.
    const size_t slack = size_t(kRate) * 150 / 1000;
    if (frameAt(beforeStop) > frameAt(afterUnpause) + slack) {
      EXPECT_LE(l.firstLoud, frameAt(afterUnpause) + slack) << "late start";
      // A tone passes through zero: a few quiet frames at the very end are allowed.
      EXPECT_GE(l.lastLoud + 20, frameAt(beforeStop)) << "ended before the stop";
    }
    EXPECT_LE(l.lastLoud, frameAt(afterStop) + slack) << "sounded on after the stop";
    EXPECT_LT(l.longestQuietInside, 20u) << "a gap inside the sound";
  }
}

// The device is closed before the process ends, while the system lives on: the output file is
// finished then (its header records the data's size), and the sounds still held play silently.
TEST(SoundDevice, ClosingTheOutputFinishesTheDeviceAndLeavesASilentSystem) {
  const std::string wav = WavePath();
  std::filesystem::remove(wav);
  auto sys = snd::System::Create(snd::Backend::kOpenAL);
  uint32_t now = 0;
  sys->SetClock([&now] { return now; });
  ASSERT_GE(sys->GetDriverCount(), 1);
  ASSERT_EQ(sys->Init(32), snd::Result::kOk);
  ASSERT_EQ(sys->GetOutput(), snd::Output::kDevice);
  snd::Sound* whole = nullptr;
  snd::Sound* streamed = nullptr;
  ASSERT_EQ(sys->CreateSound(kDir + "stereo_2s.ogg", snd::LoadMode::kWhole, &whole),
            snd::Result::kOk);
  ASSERT_EQ(sys->CreateSound(kDir + "tone_1s.ogg", snd::LoadMode::kStream, &streamed),
            snd::Result::kOk);
  streamed->SetMode(snd::LoopMode::kNormal);
  snd::Channel first, second;
  ASSERT_EQ(sys->PlaySound(whole, false, &first), snd::Result::kOk);
  ASSERT_EQ(sys->PlaySound(streamed, false, &second), snd::Result::kOk);
  RunFor(*sys, 200);

  sys->CloseOutput();
  EXPECT_EQ(sys->GetOutput(), snd::Output::kNoSound);
  EXPECT_EQ(sys->GetPlayingCount(), 0) << "every voice stopped with the device";
  size_t dataStart = 0;
  const std::vector<int16_t> samples = ReadWave(wav, &dataStart);
  ASSERT_GT(dataStart, 0u) << "no data chunk in " << wav;
  std::ifstream in(wav, std::ios::binary);
  in.seekg(std::streamoff(dataStart - 4));
  uint32_t recorded = 0;
  in.read(reinterpret_cast<char*>(&recorded), 4);
  EXPECT_GT(WrittenBytes(wav), dataStart) << "nothing was mixed";
  EXPECT_EQ(size_t(recorded), WrittenBytes(wav) - dataStart)
      << "the file was not finished: the device is still open";

  // Silent from now on, still on its clock; a second close changes nothing.
  sys->CloseOutput();
  snd::Channel again;
  ASSERT_EQ(sys->PlaySound(whole, false, &again), snd::Result::kOk);
  EXPECT_EQ(sys->GetPlayingCount(), 1);
  now += 1999;
  sys->Update();
  EXPECT_EQ(sys->GetPlayingCount(), 1);
  now += 1;
  sys->Update();
  EXPECT_EQ(sys->GetPlayingCount(), 0) << "the 2 s sound ends on the system's clock";
  EXPECT_EQ(whole->Release(), snd::Result::kOk);
  EXPECT_EQ(streamed->Release(), snd::Result::kOk);
  EXPECT_EQ(WrittenBytes(wav), size_t(recorded) + dataStart) << "nothing written after the close";
}

}  // namespace
