// The sounds of a scene object: starting, restarting and stopping them by name, delayed
// starts, pauses of the object (and its tree), the pause of everything but voice-over behind
// a modal window, and the sound manager's reports back to the object.
//
// The object holds one reference on each of its sounds and is their owner. A sound leaves the
// lists either through the object (stop by name, stop all: taken out first, then released) or
// through the manager's destruction of it (RemoveSoundInstance); the pointers are never used
// after either.
#include <algorithm>

#include "app/application.h"
#include "media/sound.h"
#include "media/sound_manager.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/scene_services.h"

namespace {

// A sound that has not started yet (no playback) counts as playing until a stop is requested.
bool IsPlaying(const cSound* s) {
  if (s->GetInstance()) return s->IsChannelPlaying();
  return !s->IsStopRequested();
}

void Erase(std::vector<cSound*>& list, const cSound* s) {
  list.erase(std::remove(list.begin(), list.end(), s), list.end());
}

}  // namespace

void cObject::PlaySound(const std::string& name, bool play, bool multiple, float delay,
                        bool restart) {
  if (play && multiple && delay > 0) {
    m_delayedSounds.push_back({delay, name});
    return;
  }
  cSoundManager* manager = gApplication->soundManager;
  if (!play) {
    // Taken out of the lists before the release: the release may destroy the sound at once.
    std::vector<cSound*> stopping;
    for (cSound* s : m_sounds)
      if (s->GetId() == name) stopping.push_back(s);
    for (cSound* s : stopping) Erase(m_sounds, s);
    std::erase_if(m_pausedSounds, [&](const cSound* s) { return s->GetId() == name; });
    std::erase_if(m_delayedSounds, [&](const stDelayedSound& d) { return d.name == name; });
    for (cSound* s : stopping) s->ReleaseRef(false);
    return;
  }
  if (!manager) return;
  const stSoundDef* def = manager->GetSoundDef(name);
  // Looping sounds are made even with the engine off, so that they run once sound is back.
  if (!manager->IsEngineEnabled() && !(def && def->loop)) return;
  bool found = false;
  for (size_t i = 0; i < m_sounds.size(); ++i) {
    cSound* s = m_sounds[i];
    if (s->GetId() != name) continue;
    if (!IsPlaying(s) || restart) {
      s->Play();
      s->SetOwner(this);  // a loop held over a location change has none meanwhile
      return;
    }
    found = true;
  }
  if (found && !multiple) return;
  cSound* s = manager->PlaySound(name, true);
  if (!s) return;
  s->SetOwner(this);
  m_sounds.push_back(s);
}

void cObject::StopAllSounds() {
  std::vector<cSound*> sounds;
  sounds.swap(m_sounds);
  m_pausedSounds.clear();
  m_delayedSounds.clear();
  for (cSound* s : sounds) s->ReleaseRef(false);
  SetCutscenePlayer(nullptr);
}

void cObject::SetCutscenePlayer(std::unique_ptr<iCutscenePlayer> player) {
  if (m_cutsceneRunning && m_cutscene) m_droppedCutscenes.push_back(std::move(m_cutscene));
  m_cutscene = std::move(player);
}

void cObject::PauseSounds(bool pause, bool recursive) {
  for (size_t i = 0; i < m_sounds.size(); ++i) m_sounds[i]->SetPaused(pause, false, false);
  if (m_cutscene) m_cutscene->SetVoiceOverPaused(pause);
  if (recursive)
    for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->PauseSounds(pause, true);
}

void cObject::PauseNonVoiceSounds() {
  // A modal window is what covers the scene: it keeps its sounds unless it shows a video,
  // whose own sounds play on while the sounds of its children pause.
  if (m_modal && !HasPlayingVideo()) return;
  if (!m_modal && m_kind == 0 && !m_sounds.empty() && !SceneHost().GetLocationRoot(m_name)) {
    for (size_t i = 0; i < m_sounds.size(); ++i) {
      cSound* s = m_sounds[i];
      if (!IsPlaying(s) || s->IsPaused() || (s->GetDef() && s->GetDef()->group == "vo"))
        continue;
      s->SetPaused(true, false, false);
      m_pausedSounds.push_back(s);
    }
  }
  for (size_t i = 0; i < m_children.size(); ++i) {
    cObject* c = m_children[i];
    if (!c->m_modal || c->m_visible) c->PauseNonVoiceSounds();
  }
}

void cObject::ResumePausedSounds() {
  std::vector<cSound*> paused;
  paused.swap(m_pausedSounds);
  for (cSound* s : paused) s->SetPaused(false, false, false);
  for (size_t i = 0; i < m_children.size(); ++i) {
    cObject* c = m_children[i];
    if (!c->m_modal || c->m_visible) c->ResumePausedSounds();
  }
}

bool cObject::HasPlayingVideo() {
  for (const cGraphics* g : m_graphics)
    if (g->IsVisible() && !g->IsGlint() && !g->IsGlintHo() && g->GetType() == eGraphicsVideo &&
        g->IsPlaying())
      return true;
  for (size_t i = 0; i < m_children.size(); ++i)
    if (m_children[i]->m_visible && m_children[i]->HasPlayingVideo()) return true;
  return false;
}

void cObject::LocationSounds(bool entering) {
  for (size_t i = 0; i < m_sounds.size(); ++i) {
    cSound* s = m_sounds[i];
    if (!s->GetDef() || !s->GetDef()->loop) continue;
    if (entering) {
      s->Play();
      s->SetOwner(this);
    } else if (s->IsChannelPlaying()) {
      // An owned sound whose channel has ended counts as over and is deleted at the manager's
      // next update; without an owner it stays, and the object starts it again on the return.
      s->StopChannel();
      s->SetOwner(nullptr);
    }
  }
}

void cObject::OnSoundEnd(cSound*) { OnEvent(enEventType::OnSoundEnd, false); }

void cObject::RemoveSoundInstance(cSound* sound) {
  Erase(m_sounds, sound);
  Erase(m_pausedSounds, sound);
}
