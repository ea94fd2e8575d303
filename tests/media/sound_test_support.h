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
