#pragma once
// cSoundManager: the one owner of every cSound. It reads the sound definitions, makes the
// sounds, starts the ones requested for the next frame, runs their fades, deletes them when they
// are over, and applies group volumes, group stops and pauses and the pause of everything while
// the window is in the background.
//
// Sounds live in two lists: pending (start at the next Update) and active. Holders keep plain
// pointers and give them back with cSound::ReleaseRef.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "media/random_sound_set.h"
#include "media/sound.h"
#include "platform/framework/random.h"

// One record of the pause-all snapshot.
struct stPausedSound {
  float pauseFadeElapsed = 0.f;
  cSound* sound = nullptr;
  bool wasPaused = false;
};

class cSoundManager {
 public:
  cSoundManager();
  ~cSoundManager();
  cSoundManager(const cSoundManager&) = delete;
  cSoundManager& operator=(const cSoundManager&) = delete;

  // Adds the definitions of one file ("root/sound" elements); an id defined before keeps its
  // first definition.
  void LoadDefinitions(const std::string& path);
  const stSoundDef* GetSoundDef(const std::string& id) const;

  // A new sound of the definition id, or null (no sound device, unknown id, or a source that
  // gives no asset). With startOnUpdate it starts with the next Update; otherwise the holder
  // calls cSound::Play.
  cSound* PlaySound(const std::string& id, bool startOnUpdate);
  // One frame: starts what waits, runs fades, deletes what is over, reports ends to owners.
  void Update(float dt);

  // Stops at once every unfinished, non-looping sound of the group (no fade, no stop request:
  // the sounds count as finished).
  void StopGroup(const std::string& group);
  // Pauses or resumes the sounds of a group (every active sound for an empty name).
  void PauseGroup(bool pause, const std::string& group, bool immediate);
  // Pauses everything, remembering each sound's state, or gives every sound its state back.
  void PauseAll(bool pause, bool immediate, bool includeAll);
  // Stores a volume 0..1 for a named group (anything else is ignored) and applies the group
  // volumes again to the sounds of that group (all sounds for an empty name).
  void SetGroupVolume(float volume, const std::string& group);
  // 1 for a group never set.
  float GetGroupVolume(const std::string& group) const;

  // Whether the machine has a sound device (the application's sound-card test). Without one
  // the manager makes no sounds and does nothing each frame.
  void SetSoundAvailable(bool available) { m_soundAvailable = available; }
  bool IsSoundAvailable() const { return m_soundAvailable; }
  // Scene objects start a non-looping sound only while this is set (the EnableSoundEngine
  // action); the manager itself does not look at it.
  void SetEngineEnabled(bool enabled) { m_engineEnabled = enabled; }
  bool IsEngineEnabled() const { return m_engineEnabled; }
  // Raised around the cut-scene's save: scene objects then save their sounds.
  void SetSaveSounds(bool save) { m_saveSounds = save; }
  bool GetSaveSounds() const { return m_saveSounds; }
  bool IsPausedAll() const { return m_pausedAll; }

  // The application's random generator, used by the ambient sets (not owned). Until one is
  // set the manager uses a generator of its own.
  void SetRandom(RO50::TRandom* random) { m_random = random; }
  RO50::TRandom& GetRandomOrDefault() { return m_random ? *m_random : m_ownRandom; }

  // Reads the ambient set file of a location; a missing or rootless file adds no set.
  void LoadRandomSoundSet(const std::string& path, const std::string& name);
  // The first set of that name, or null.
  cRandomSoundSet* FindRandomSoundSet(const std::string& name);

  const std::vector<cSound*>& GetActiveSounds() const { return m_active; }
  const std::vector<cSound*>& GetPendingSounds() const { return m_pending; }
  const std::vector<stPausedSound>& GetPauseSnapshot() const { return m_snapshot; }

  // Takes a sound out of every list and deletes it (its last reference went away).
  void DestroySound(cSound* sound);

 private:
  void Forget(cSound* sound);

  std::vector<std::unique_ptr<cRandomSoundSet>> m_randomSets;
  bool m_engineEnabled = true;
  bool m_pausedAll = false;
  bool m_saveSounds = false;
  bool m_soundAvailable = true;
  RO50::TRandom* m_random = nullptr;
  RO50::TRandom m_ownRandom;
  std::map<std::string, stSoundDef> m_defs;
  std::vector<cSound*> m_active;
  std::vector<cSound*> m_pending;
  std::vector<stPausedSound> m_snapshot;
  std::map<std::string, float> m_groupVolumes;
};
