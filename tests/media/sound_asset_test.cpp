/*
 * Checks how a sound asset is looked up, loaded and played. The part of a key before "?" is the
 * path, the query sets the group and the in-memory mark, and the whole key picks the cached asset.
 * Tests register files with the fixture's fake file system, call Get, and read the outcome from
 * the asset, the recorded opens or the debug log. Playback tests go on to an instance and its
 * channel, whose time moves only when the test advances the clock.
 */
#include "media/sound_asset.h"

#include "sound_test_support.h"

namespace {

using RO50::TFMODSound;

class SoundAssetTest : public SoundTest {};

struct stKeyCase {
  const char* key;
  const char* name;
  int group;
  bool inMemory;
};

TEST_F(SoundAssetTest, KeyQueryGivesNameGroupAndInMemoryMark) {
  // Parameters may come in either order, and a group that does not start with a digit, empty or
  // "x5", falls back to 0 and leaves the name intact.
  const stKeyCase cases[] = {
      {"a/b", "a/b", 0, false},
      {"a/b?group=3", "a/b", 3, false},
      {"a/b?inmemory", "a/b", 0, true},
      {"a/b?group=2&inmemory", "a/b", 2, true},
      {"a/b?inmemory&group=7", "a/b", 7, true},
      {"a/b?group=", "a/b", 0, false},
      {"a/b?group=x5", "a/b", 0, false},
      {"a/b?", "a/b", 0, false},
  };
  // One file serves all rows: the query must be cut off before the path is built, or "a/b?group=3"
  // would find nothing.
  AddFile("./assets/a/b.ogg", "tone_250ms.ogg");
  for (const auto& c : cases) {
    auto s = TFMODSound::Get(c.key, false);
    ASSERT_NE(s, nullptr) << c.key;
    EXPECT_EQ(s->GetName().std(), c.name) << c.key;
    EXPECT_EQ(s->GetGroup(), c.group) << c.key;
    EXPECT_EQ(s->IsInMemory(), c.inMemory) << c.key;
    EXPECT_NE(s->GetSound(), nullptr) << c.key;
    EXPECT_EQ(s->GetLoadState(), RO50::TAsset::kLoaded) << c.key;
  }
  EXPECT_EQ(TFMODSound::Get("", true), nullptr);
}

TEST_F(SoundAssetTest, SameKeyIsOneAssetAndAnotherQueryIsAnother) {
  AddFile("./assets/a/b.ogg", "tone_250ms.ogg");
  auto plain = TFMODSound::Get("a/b", true);
  // The flag is not part of the cache key: true and false give one asset for "a/b".
  auto again = TFMODSound::Get("a/b", false);
  auto grouped = TFMODSound::Get("a/b?group=3", true);
  EXPECT_EQ(plain, again);
  EXPECT_NE(plain, grouped);
  EXPECT_EQ(grouped->GetGroup(), 3);
  EXPECT_NE(plain->GetSound(), grouped->GetSound()) << "two assets of one file";
}

TEST_F(SoundAssetTest, FourPathsAreTriedInOrderAndAMissingFileIsReportedOnce) {
  auto missing = TFMODSound::Get("sfx\\door", false);
  ASSERT_NE(missing, nullptr);
  // Get has opened the paths by the time it returns, as nothing has asked for the sound yet. The
  // name with forward slashes comes first, then the name as given, each bare and then with .ogg.
  EXPECT_EQ(m_opened, (std::vector<std::string>{"./assets/sfx/door", "./assets/sfx/door.ogg",
                                                "./assets/sfx\\door", "./assets/sfx\\door.ogg"}));
  EXPECT_EQ(RO50::pfTakeDbgCapture(), "Can't find sound sfx\\door\n");
  EXPECT_EQ(missing->GetSound(), nullptr);
  EXPECT_EQ(missing->GetLoadState(), RO50::TAsset::kLoaded);

  m_opened.clear();
  EXPECT_EQ(TFMODSound::Get("sfx\\door", false), missing);
  EXPECT_TRUE(m_opened.empty()) << "a known key opens nothing";
  EXPECT_EQ(RO50::pfTakeDbgCapture(), "");
}

TEST_F(SoundAssetTest, BackslashNameIsFoundInItsFolderForwardSlashFirst) {
  const struct {
    const char* file;
    std::vector<std::string> tried;
  } cases[] = {
      {"./assets/sfx/door", {"./assets/sfx/door"}},
      {"./assets/sfx/door.ogg", {"./assets/sfx/door", "./assets/sfx/door.ogg"}},
      {"./assets/sfx\\door.ogg",
       {"./assets/sfx/door", "./assets/sfx/door.ogg", "./assets/sfx\\door",
        "./assets/sfx\\door.ogg"}},
  };
  for (const auto& c : cases) {
    // All rows share one key, so a cached asset would answer the next Get and m_opened would stay
    // empty.
    RO50::TAssetManager::GetInstance()->Clear();
    m_files.clear();
    m_opened.clear();
    AddFile(c.file, "tone_250ms.ogg");
    auto s = TFMODSound::Get("sfx\\door", true);
    EXPECT_NE(s->GetSound(), nullptr) << c.file;
    EXPECT_EQ(m_opened, c.tried) << c.file;
  }
}

TEST_F(SoundAssetTest, ASoundOfMoreThanASecondIsStreamed) {
  // Decoding a sound whole costs its frame about two milliseconds per second of sound.
  const struct {
    const char* file;
    bool streamed;
  } cases[] = {{"tone_250ms.ogg", false},
               {"tone_1s.ogg", false},
               {"stereo_2s.ogg", true},
               {"long_10s.ogg", true}};
  for (const auto& c : cases) {
    RO50::TAssetManager::GetInstance()->Clear();
    m_files.clear();
    AddFile("./assets/sfx/s.ogg", c.file);
    auto s = TFMODSound::Get("sfx/s", true);
    ASSERT_NE(s->GetSound(), nullptr) << c.file;
    EXPECT_EQ(s->GetSound()->IsStreamed(), c.streamed) << c.file;
    // A streamed sound still plays for its whole length.
    auto once = s->CreateInstance(false);
    ASSERT_NE(once, nullptr) << c.file;
    once->GetChannel().SetPaused(false);
    // One millisecond short of the end, then one past it: a 2000 ms sound still plays at 1999 and
    // is over at 2001.
    AdvanceMs(s->GetSound()->GetLengthMs() - 1);
    EXPECT_TRUE(ChannelPlaying(once->GetChannel())) << c.file;
    AdvanceMs(2);
    EXPECT_FALSE(ChannelPlaying(once->GetChannel())) << c.file;
  }
}

TEST_F(SoundAssetTest, InstanceStartsPausedWithTheLoopModeAndKeepsTheAssetAlive) {
  AddFile("./assets/sfx/tone.ogg", "tone_1s.ogg");
  std::shared_ptr<RO50::TFMODSoundInstance> once, looped;
  {
    // s leaves scope and Clear drops the manager's hold, so afterwards only the two instances keep
    // the asset alive.
    auto s = TFMODSound::Get("sfx/tone", false);
    once = s->CreateInstance(false);
    looped = s->CreateInstance(true);
    ASSERT_NE(once, nullptr);
    EXPECT_EQ(s->GetChannel(), looped->GetChannel()) << "the asset remembers the newest channel";
    RO50::TAssetManager::GetInstance()->Clear();
  }
  EXPECT_NE(once->GetAsset()->GetSound(), nullptr) << "the instance holds its asset";
  bool paused = false;
  once->GetChannel().GetPaused(&paused);
  EXPECT_TRUE(paused);
  AdvanceMs(5000);
  EXPECT_TRUE(ChannelPlaying(once->GetChannel())) << "a paused channel counts as playing";
  once->GetChannel().SetPaused(false);
  looped->GetChannel().SetPaused(false);
  // The five paused seconds used up none of the sound: it still needs its full 1000 ms, which end
  // the single play while the loop goes on.
  AdvanceMs(1000);
  EXPECT_FALSE(ChannelPlaying(once->GetChannel()));
  EXPECT_TRUE(ChannelPlaying(looped->GetChannel()));
}

// A sound whose file was never found plays nothing and is over at once; nothing breaks.
TEST_F(SoundAssetTest, AssetWithoutFileGivesInstancesThatNeverPlay) {
  auto s = TFMODSound::Get("nowhere", false);
  auto inst = s->CreateInstance(true);
  ASSERT_NE(inst, nullptr);
  EXPECT_TRUE(inst->GetChannel().IsEmpty());
  EXPECT_FALSE(ChannelPlaying(inst->GetChannel()));
  EXPECT_EQ(inst->GetChannel().SetPaused(false), snd::Result::kInvalidHandle);
}

TEST_F(SoundAssetTest, ReleasedAssetHandsOutNoInstance) {
  AddFile("./assets/sfx/tone.ogg", "tone_1s.ogg");
  auto s = TFMODSound::Get("sfx/tone", true);
  // Unlike an asset with a missing file, a released one gives null, so callers of CreateInstance
  // must check the result.
  s->Release();
  EXPECT_EQ(s->CreateInstance(false), nullptr);
}

TEST_F(SoundAssetTest, WithoutDeviceTheSystemRunsSilently) {
  snd::System* system = gFMODSystem;
  // SetUp has already made the system, so this repeated call must keep the existing one.
  InitSoundSystem();
  EXPECT_EQ(gFMODSystem, system) << "one system for the process";
  UpdateSoundSystem();
  EXPECT_EQ(gFMODSystem->GetDriverCount(), 0);
  EXPECT_EQ(gFMODSystem->GetOutput(), snd::Output::kNoSound);
  EXPECT_TRUE(TFMODSound::Get("sfx/none", true)->IsKindOf("TFMODSound"));
  EXPECT_TRUE(TFMODSound::Get("sfx/none", true)->IsOfType("TAsset"));
}

}  // namespace
