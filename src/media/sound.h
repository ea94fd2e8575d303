#pragma once
// cSound: one playback of one sound definition, with its own base volume and volume fade, its
// pause state and pause fade (fade-in after a start or resume, fade-out before a pause or
// stop), played on a channel of a TFMODSoundInstance.
//
// Every cSound belongs to the cSoundManager that made it: the manager keeps it in its lists,
// runs its fades each frame and deletes it when it is over. A holder (a scene object, a player,
// a playlist, an ambient set) keeps a plain pointer and gives it back with ReleaseRef, never
// deletes it. A holder that wants to hear of the sound's end registers as its owner.
#include <memory>
#include <string>

class cSound;
class cSoundManager;
namespace RO50 {
class TFMODSound;
class TFMODSoundInstance;
}  // namespace RO50

// One entry of the sound definition files. Sounds point into the manager's table.
struct stSoundDef {
  std::string source;  // the asset key handed to TFMODSound::Get
  std::string group;   // the volume group
  bool loop = false;   // also spares the sound from group stops
  float play_fade = 0.f;
  float kill_fade = 0.f;
  float pan = 0.f;    // read and kept, no effect
  float pitch = 1.f;  // read and kept, no effect
  float volume = 1.f;
};

// The holder a sound reports to (a scene object).
class iSoundOwner {
 public:
  virtual ~iSoundOwner() = default;
  // The sound ended by itself; called once, just before the manager destroys it.
  virtual void OnSoundEnd(cSound* sound) = 0;
  // The sound is being destroyed: drop every pointer to it.
  virtual void RemoveSoundInstance(cSound* sound) = 0;
};

class cSound {
 public:
  // id points to the definition table's key; manager gives the group volumes and is where the
  // sound goes to be deleted (null only for a sound without manager, whose group volume is 1).
  cSound(const std::string* id, const stSoundDef* def, cSoundManager* manager);
  ~cSound();
  cSound(const cSound&) = delete;
  cSound& operator=(const cSound&) = delete;

  // Starts or restarts from the beginning, fading in over play_fade.
  void Play();
  // Requests the end, fading out over kill_fade unless immediate.
  void Stop(bool immediate);
  // Pauses (fading out over kill_fade) or resumes (fading in over play_fade); no fade with
  // immediate. A sound that may not change (finished, or already in that state) is left alone
  // unless force.
  void SetPaused(bool pause, bool immediate, bool force);
  // Sets the base volume at once (time <= 0, which also ends a running fade) or fades to it.
  void SetVolume(float volume, float time);
  // Base volume times the volume of the definition's group.
  float GetEffectiveVolume() const;
  // Without a playback: whether a stop was requested (or a group stop cancelled it before it
  // started); with one: whether its channel has ended.
  bool IsStopped() const;
  // One frame of fades; the manager's business.
  void Update(float dt);
  // A holder gives the sound back: it stops (fading unless immediate) and the manager deletes
  // it once the fade is over; the last reference destroys it at once. The pointer must not be
  // used afterwards.
  void ReleaseRef(bool immediate);
  // The destruction: stops the channel, tells the owner, drops the playback and the asset.
  void Release();

  const std::string& GetId() const { return *m_id; }
  const stSoundDef* GetDef() const { return m_def; }
  bool IsStopRequested() const { return m_stopped; }
  bool IsPaused() const { return m_paused; }
  float GetVolume() const { return m_volume; }
  float GetPauseFadeTime() const { return m_pauseFadeTime; }
  float GetPauseFadeElapsed() const { return m_pauseFadeElapsed; }
  void SetPauseFadeElapsed(float elapsed) { m_pauseFadeElapsed = elapsed; }
  iSoundOwner* GetOwner() const { return m_owner; }
  void SetOwner(iSoundOwner* owner) { m_owner = owner; }
  const std::shared_ptr<RO50::TFMODSound>& GetAsset() const { return m_asset; }
  RO50::TFMODSoundInstance* GetInstance() const { return m_instance.get(); }
  // The channel's volume (0 without a playing channel).
  float GetChannelVolume() const;
  // Whether the channel of the current playback has not ended (false without one).
  bool IsChannelPlaying() const;
  // Stops the current playback's channel at once, with no stop request.
  void StopChannel();

  // The manager's marks: a sound requested to start with the next update keeps that request
  // while it waits (also outside the pending list, when a pause moved it); a group stop
  // cancels a start that has not happened.
  bool IsStartOnUpdate() const { return m_startOnUpdate; }
  void SetStartOnUpdate(bool start) { m_startOnUpdate = start; }
  void CancelStart();
  // Set by the manager while it tells the owner of the end, when it destroys the sound itself.
  void SetEnding(bool ending) { m_ending = ending; }

 private:
  bool m_stopped = false;
  bool m_paused = false;
  float m_volume = 1.f;
  float m_fadeFrom = 1.f;
  float m_fadeTo = 1.f;
  float m_volumeFadeElapsed = 0.f;
  float m_volumeFadeTime = 0.f;
  float m_pauseFadeElapsed = 0.f;
  float m_pauseFadeTime = 0.f;
  const stSoundDef* m_def;
  const std::string* m_id;
  std::shared_ptr<RO50::TFMODSound> m_asset;
  std::shared_ptr<RO50::TFMODSoundInstance> m_instance;
  int m_references = 2;  // the manager's list and the holder that asked for the sound
  iSoundOwner* m_owner = nullptr;
  cSoundManager* m_manager;
  bool m_startOnUpdate = false;
  bool m_cancelled = false;
  bool m_ending = false;
};
