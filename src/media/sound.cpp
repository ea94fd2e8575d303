/*
 * Plays one sound on a channel and shapes its loudness with two fades: one for starting, pausing
 * and stopping, and one that moves m_volume to a new level. Play creates the channel's instance,
 * while Stop and SetPaused may only start a fade, which Update has to carry on frame by frame.
 * Holders give the sound back through ReleaseRef, and the last one brings about its destruction.
 */
#include "media/sound.h"

#include <algorithm>

#include "media/sound_asset.h"
#include "media/sound_manager.h"

// The definition and the id are kept as pointers and must outlive the sound. The volume and both
// fade ends start equal, so no volume fade is running.
cSound::cSound(const std::string* id, const stSoundDef* def, cSoundManager* manager)
    : m_volume(def->volume),
      m_fadeFrom(def->volume),
      m_fadeTo(def->volume),
      m_def(def),
      m_id(id),
      m_manager(manager) {
  m_asset = RO50::TFMODSound::Get(def->source, false);
}

cSound::~cSound() = default;

void cSound::Play() {
  if (m_asset) {
    if (m_instance) m_instance->GetChannel().Stop();
    m_instance = m_asset->CreateInstance(m_def->loop);
    if (m_instance) {
      // The level is set before the channel is unpaused, so the sound does not begin too loud.
      // With a play_fade it starts at zero and Update raises it.
      SetVolume(m_volume, 0.f);
      if (m_def->play_fade > 0.f) m_instance->GetChannel().SetVolume(0.f);
      m_instance->GetChannel().SetPaused(false);
    }
  }
  m_pauseFadeTime = m_def->play_fade;
  m_pauseFadeElapsed = 0.f;
  m_stopped = false;
  m_paused = false;
  m_startOnUpdate = false;
  m_cancelled = false;
}

void cSound::Stop(bool immediate) {
  if (m_stopped) return;
  if (m_paused) {
    // A pause fade already running goes on as the stop's fade-out.
    if (immediate) {
      m_pauseFadeTime = 0.f;
      m_pauseFadeElapsed = 0.f;
    }
  } else {
    // A channel that has already ended has nothing to fade, so the fade time becomes zero.
    const bool ended = m_instance && !IsChannelPlaying();
    m_pauseFadeTime = (immediate || ended) ? 0.f : m_def->kill_fade;
    m_pauseFadeElapsed = 0.f;
  }
  m_stopped = true;
  // Update reads m_paused as the direction of the fade, so a stop sets it too in order to fade
  // downwards.
  m_paused = true;
  if (m_instance && m_pauseFadeTime == 0.f) m_instance->GetChannel().Stop();
}

void cSound::SetPaused(bool pause, bool immediate, bool force) {
  // A stopped sound refuses changes unless its fade-out is still running on a playing channel;
  // force skips the test.
  const bool stoppingWithFade = m_instance && m_stopped && m_pauseFadeTime != 0.f &&
                                m_pauseFadeTime > m_pauseFadeElapsed && IsChannelPlaying();
  const bool mayChange = pause != m_paused && (!m_stopped || stoppingWithFade);
  if (!mayChange && !force) return;
  m_pauseFadeTime = pause ? m_def->kill_fade : m_def->play_fade;
  m_pauseFadeElapsed = 0.f;
  if (immediate) m_pauseFadeTime = 0.f;
  m_paused = pause;
  if (!m_instance) return;
  snd::Channel& ch = m_instance->GetChannel();
  // A fade-in needs a running channel, so it is unpaused at once. A pause with a fade leaves the
  // channel running, and Update pauses it when the fade is over.
  if (!pause) ch.SetPaused(false);
  if (m_pauseFadeTime == 0.f) {
    if (pause) {
      ch.SetPaused(true);
      ch.SetVolume(0.f);
    } else {
      ch.SetVolume(GetEffectiveVolume());
    }
  }
}

void cSound::SetVolume(float volume, float time) {
  if (!m_instance) return;
  if (time > 0.f) {
    // Starts from the level reached so far, so a new fade begun in the middle of another does not
    // jump.
    m_fadeFrom = m_volume;
    m_fadeTo = volume;
    m_volumeFadeTime = time;
    m_volumeFadeElapsed = 0.f;
  } else {
    m_fadeTo = volume;
    m_volume = volume;
    m_instance->GetChannel().SetVolume(GetEffectiveVolume());
  }
}

float cSound::GetEffectiveVolume() const {
  // m_volume stays free of the group's share: a volume of 0.8 in a group at 0.5 gives the channel
  // 0.4.
  return m_manager ? m_volume * m_manager->GetGroupVolume(m_def->group) : m_volume;
}

bool cSound::IsStopped() const {
  if (!m_instance) return m_stopped || m_cancelled;
  // With an instance the channel alone decides, so a sound that is still fading out after Stop
  // does not count as stopped.
  return !IsChannelPlaying();
}

bool cSound::IsChannelPlaying() const {
  if (!m_instance) return false;
  bool playing = false;
  m_instance->GetChannel().IsPlaying(&playing);
  return playing;
}

float cSound::GetChannelVolume() const {
  float v = 0.f;
  if (m_instance) m_instance->GetChannel().GetVolume(&v);
  return v;
}

void cSound::StopChannel() {
  if (m_instance) m_instance->GetChannel().Stop();
}

void cSound::CancelStart() {
  // Makes IsStopped true for a sound that has no instance yet, so its holder can let go of it. One
  // that has an instance plays on.
  if (!m_instance) m_cancelled = true;
  m_startOnUpdate = false;
}

void cSound::Update(float dt) {
  if (!m_instance) return;
  snd::Channel& ch = m_instance->GetChannel();
  if (m_pauseFadeTime > m_pauseFadeElapsed) {
    m_pauseFadeElapsed += dt;
    // Frames that add up to the fade exactly end it as well: a pause that stopped at a
    // silent, running channel would let the sound run on to its end unheard.
    if (m_pauseFadeElapsed >= m_pauseFadeTime) {
      m_pauseFadeElapsed = m_pauseFadeTime;
      if (m_paused) {
        ch.SetPaused(true);
        ch.SetVolume(0.f);
      } else {
        ch.SetVolume(GetEffectiveVolume());
      }
    } else {
      // Half a second into a fade of 2 seconds part is 0.25: a pausing sound is at 75% of its
      // volume, a resuming one at 25%.
      const float part = m_pauseFadeElapsed / m_pauseFadeTime;
      ch.SetVolume(GetEffectiveVolume() * (m_paused ? 1.f - part : part));
    }
  }
  if (m_fadeTo != m_volume && m_volumeFadeTime > 0.f) {
    // From 1 to 0.2 over 4 seconds, the volume after one second is 1 + 0.25 * -0.8 = 0.8.
    m_volumeFadeElapsed = std::clamp(m_volumeFadeElapsed + dt, 0.f, m_volumeFadeTime);
    // The last step lands on the target exactly, so the fade ends.
    m_volume = m_volumeFadeElapsed >= m_volumeFadeTime
                   ? m_fadeTo
                   : m_fadeFrom + (m_volumeFadeElapsed / m_volumeFadeTime) * (m_fadeTo - m_fadeFrom);
    ch.SetVolume(GetEffectiveVolume());
  }
}

void cSound::ReleaseRef(bool immediate) {
  --m_references;
  // Cleared first, so that Release does not call back an owner that is letting the sound go.
  m_owner = nullptr;
  if (m_references <= 0 && !m_ending) {
    // The manager's list still points here: it takes the sound out before deleting it.
    if (m_manager) {
      m_manager->DestroySound(this);
    } else {
      Release();
      delete this;
    }
    return;
  }
  // Reached when holders remain or m_ending is set: the sound stops for the remaining holders too,
  // but the object stays alive.
  Stop(immediate);
}

void cSound::Release() {
  if (m_instance) m_instance->GetChannel().Stop();
  if (iSoundOwner* owner = m_owner) {
    // Cleared before the call, so a nested release cannot notify the owner twice.
    m_owner = nullptr;
    owner->RemoveSoundInstance(this);
  }
  m_instance.reset();
  m_asset.reset();
}
