#pragma once
// The bottom of the game's sound stack: the one sound system of the process (gFMODSystem) and
// the sound asset, TFMODSound, through which sound files are found, shared and cached like any
// other framework asset. Each playback of an asset is a TFMODSoundInstance holding the channel
// of that one playback; the holder of the instance (a cSound) does everything with the channel
// and stops it; the instance never does.
//
// An asset is keyed by its file name with an optional query: "sfx/door?group=2&inmemory". The
// group and the in-memory mark are only recorded. A file of up to a second is decoded whole
// when the asset is made; a longer one is streamed, so that making it costs no frame more than
// its header (sound_asset.cpp). A key whose file exists under none of the four tried paths
// gives an asset without a sound; its instances have an empty channel, which never plays, so a
// sound of that key behaves as one that ended at once.
#include <memory>
#include <string_view>

#include "platform/framework/asset.h"
#include "platform/framework/str.h"
#include "platform/sound/sound_system.h"

// The process's sound system: null until the first use, never released (sounds still held
// at exit release themselves through it); its device is closed at shutdown.
extern snd::System* gFMODSystem;

// Creates and initialises gFMODSystem (32 voices; silent output when no device opens); does
// nothing once it exists. The
// back-end is snd::GetDefaultBackend(): the program chooses the device at start-up, tests
// keep the null one.
void InitSoundSystem();
// InitSoundSystem when needed, then one update of the system.
void UpdateSoundSystem();
// Closes the output device when the system is open; it goes on silently.
void CloseSoundOutput();

namespace RO50 {

class TFMODSoundInstance;

class TFMODSound : public TAsset {
 public:
  // The asset under key (query included), made and registered on the first request: loaded
  // at once with loadNow, else queued. Null for an empty key.
  static std::shared_ptr<TFMODSound> Get(const str& key, bool loadNow);

  // Searches and opens the file; name is the key without its query.
  TFMODSound(const str& name, int group, bool inMemory);
  ~TFMODSound() override;

  const char* GetTypeName() const override { return "TFMODSound"; }
  bool IsKindOf(std::string_view typeName) const override;
  bool IsOfType(std::string_view typeName) const { return IsKindOf(typeName); }

  // A new playback, started paused at volume 1; null once the asset was released. The new
  // channel is also remembered as the asset's most recent one.
  std::shared_ptr<TFMODSoundInstance> CreateInstance(bool loop);

  int GetGroup() const { return m_group; }
  bool IsInMemory() const { return m_inMemory; }
  const str& GetName() const { return m_name; }
  // Null when no file was found.
  snd::Sound* GetSound() const { return m_sound; }
  const snd::Channel& GetChannel() const { return m_channel; }

 protected:
  bool Load() override;

 private:
  int m_group = 0;
  str m_name;
  bool m_inMemory = false;
  snd::Sound* m_sound = nullptr;  // released with the asset
  snd::Channel m_channel;
};

class TFMODSoundInstance : public std::enable_shared_from_this<TFMODSoundInstance> {
 public:
  TFMODSoundInstance(std::shared_ptr<TFMODSound> asset, snd::Channel channel);
  virtual ~TFMODSoundInstance();

  const std::shared_ptr<TFMODSound>& GetAsset() const { return m_asset; }
  snd::Channel& GetChannel() { return m_channel; }
  const snd::Channel& GetChannel() const { return m_channel; }

 private:
  std::shared_ptr<TFMODSound> m_asset;  // keeps the file alive while the playback exists
  snd::Channel m_channel;
};

}  // namespace RO50
