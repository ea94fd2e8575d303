#pragma once
// What the sound tests share: the process's sound system on the null back-end, with a clock
// the test moves and a fake file system that knows only the files a test adds (each one a
// fixture tone) and records every path the library asks for.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "media/sound_asset.h"
#include "media/sound_manager.h"
#include "platform/framework/asset.h"
#include "platform/framework/debug.h"

class SoundTest : public ::testing::Test {
 protected:
  static inline const std::string kTones = std::string(KS_FIXTURES) + "/sound/";

  void SetUp() override {
    if (!gFMODSystem) InitSoundSystem();
    RO50::TAssetManager::GetInstance()->Clear();
    gFMODSystem->SetClock([this] { return m_now; });
    gFMODSystem->SetFileOpener([this](const std::string& path) {
      m_opened.push_back(path);
      auto it = m_files.find(path);
      return it == m_files.end() ? nullptr : snd::OpenContentFile(kTones + it->second);
    });
    RO50::pfTakeDbgCapture();
  }
  void TearDown() override {
    RO50::TAssetManager::GetInstance()->Clear();
    gFMODSystem->SetFileOpener(nullptr);
    gFMODSystem->SetClock(nullptr);
  }

  // path as the library asks for it ("./assets/..."), tone a file of tests/fixtures/sound.
  void AddFile(const std::string& path, const std::string& tone) { m_files[path] = tone; }
  // Moves the clock on and runs the system's frame.
  void AdvanceMs(uint32_t ms) {
    m_now += ms;
    gFMODSystem->Update();
  }

  uint32_t m_now = 100000;
  std::map<std::string, std::string> m_files;
  std::vector<std::string> m_opened;
};

inline bool ChannelPlaying(const snd::Channel& ch) {
  bool playing = false;
  ch.IsPlaying(&playing);
  return playing;
}

// A manager with the definitions of tests/fixtures/sound/defs and their files: "short" is a
// 250 ms tone, "tone" and "music/a" 1 s, "long" 10 s, "music/b" 250 ms, "music/c" 2 s.
class SoundManagerTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    AddFile("./assets/sfx/short.ogg", "tone_250ms.ogg");
    AddFile("./assets/sfx/tone.ogg", "tone_1s.ogg");
    AddFile("./assets/sfx/long.ogg", "long_10s.ogg");
    AddFile("./assets/music/theme.ogg", "tone_1s.ogg");
    AddFile("./assets/music/a.ogg", "tone_1s.ogg");
    AddFile("./assets/music/b.ogg", "tone_250ms.ogg");
    AddFile("./assets/music/c.ogg", "stereo_2s.ogg");
    m_manager.LoadDefinitions(std::string(KS_FIXTURES) + "/sound/defs/sounds.xml");
    m_manager.LoadDefinitions(std::string(KS_FIXTURES) + "/sound/defs/music.xml");
    RO50::pfTakeDbgCapture();
  }
  // One frame of the given length: the clock, the sound system, then the manager.
  void Step(float seconds) {
    AdvanceMs(uint32_t(seconds * 1000.f + 0.5f));
    m_manager.Update(seconds);
  }
  bool IsAlive(const cSound* s) const {
    for (const auto* list : {&m_manager.GetActiveSounds(), &m_manager.GetPendingSounds()})
      for (const cSound* a : *list)
        if (a == s) return true;
    return false;
  }

  cSoundManager m_manager;
};

// A holder that counts the ends it hears of.
struct stRecordingOwner : iSoundOwner {
  std::vector<cSound*> ended;
  std::vector<cSound*> removed;
  void OnSoundEnd(cSound* s) override { ended.push_back(s); }
  void RemoveSoundInstance(cSound* s) override { removed.push_back(s); }
};
