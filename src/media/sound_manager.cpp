/*
 * Turns sound definitions read from XML into cSound objects and carries each one from its creation
 * to its deletion. Definitions must be loaded before PlaySound can find their ids; a new sound
 * then enters the pending or the active list, and Update moves pending ones to active, runs fades
 * and deletes what is over. Group stops and pauses work on the same two lists, and also move
 * sounds out of pending so that the next Update does not start them unconditionally. The pause
 * snapshot holds plain pointers too, so a sound has to leave all three containers before it is
 * deleted.
 */
#include "media/sound_manager.h"

#include <algorithm>

#include "media/sound_asset.h"
#include "platform/framework/debug.h"
#include "xml/xml_helpers.h"

cSoundManager::cSoundManager() { m_active.reserve(64); }

cSoundManager::~cSoundManager() {
  m_randomSets.clear();  // the entries give their sounds back first
  // Each list is emptied into a local one first, because Release tells the owner, and a handler
  // that calls back into the manager must not change the vector being walked.
  for (std::vector<cSound*>* list : {&m_active, &m_pending}) {
    std::vector<cSound*> sounds;
    sounds.swap(*list);
    for (cSound* s : sounds) {
      s->Release();
      delete s;
    }
  }
}

void cSoundManager::LoadDefinitions(const std::string& path) {
  stXmlDocument doc;
  if (!XmlLoadDocument(doc, path)) {
    pfWriteDbg("%s: cannot read the sound definitions\n", path.c_str());
    XmlReleaseDocument(doc);
    return;
  }
  XmlForEachChild(XmlFindPath(doc, "root"), "sound", [&](RO50::TiXmlNode* node) {
    std::string id;
    if (!XmlGetString(node, "id", id)) {
      pfWriteDbg("%s: sound on line %d has no id, skipped\n", path.c_str(), node->Row());
      return true;
    }
    if (m_defs.count(id)) return true;  // the first definition of an id wins
    stSoundDef def;
    XmlGetString(node, "source", def.source);
    XmlGetString(node, "group", def.group);
    XmlGetBool(node, "loop", def.loop);
    XmlGetFloat(node, "play_fade", def.play_fade);
    XmlGetFloat(node, "kill_fade", def.kill_fade);
    XmlGetFloat(node, "pan", def.pan);
    XmlGetFloat(node, "pitch", def.pitch);
    XmlGetFloat(node, "volume", def.volume);
    m_defs.emplace(id, def);
    return true;
  });
  XmlReleaseDocument(doc);
}

// The pointer stays valid while the manager lives: definitions sit in a std::map, whose entries do
// not move when later files add more, and none is erased or overwritten. Sounds rely on this for
// both their id and their definition.
const stSoundDef* cSoundManager::GetSoundDef(const std::string& id) const {
  auto it = m_defs.find(id);
  return it == m_defs.end() ? nullptr : &it->second;
}

cSound* cSoundManager::PlaySound(const std::string& id, bool startOnUpdate) {
  if (!m_soundAvailable) return nullptr;
  auto it = m_defs.find(id);
  if (it == m_defs.end()) {
    pfWriteDbg("sound: no definition for id %s\n", id.c_str());
    return nullptr;
  }
  auto* sound = new cSound(&it->first, &it->second, this);
  // The sound is in no list yet, so it is destroyed directly, without Forget.
  if (!sound->GetAsset()) {
    sound->Release();
    delete sound;
    return nullptr;
  }
  if (startOnUpdate) {
    sound->SetStartOnUpdate(true);
    m_pending.push_back(sound);
  } else {
    m_active.push_back(sound);
  }
  return sound;
}

// The snapshot is cleared of the sound as well; otherwise the resume in PauseAll would use a
// deleted pointer.
void cSoundManager::Forget(cSound* sound) {
  m_snapshot.erase(std::remove_if(m_snapshot.begin(), m_snapshot.end(),
                                  [sound](const stPausedSound& p) { return p.sound == sound; }),
                   m_snapshot.end());
  m_active.erase(std::remove(m_active.begin(), m_active.end(), sound), m_active.end());
  m_pending.erase(std::remove(m_pending.begin(), m_pending.end(), sound), m_pending.end());
}

void cSoundManager::DestroySound(cSound* sound) {
  Forget(sound);
  sound->Release();
  delete sound;
}

void cSoundManager::Update(float dt) {
  if (!m_soundAvailable) return;
  // Each sound leaves the list before Play and joins the active one after it, so it also goes
  // through the loop below in this same frame.
  while (!m_pending.empty()) {
    cSound* s = m_pending.front();
    m_pending.erase(m_pending.begin());
    s->Play();
    m_active.push_back(s);
  }
  for (size_t i = 0; i < m_active.size();) {
    cSound* s = m_active[i];
    // A sound that a pause took out of the pending list starts once it may sound.
    if (s->IsStartOnUpdate() && !s->IsPaused() && !s->IsStopRequested()) s->Play();
    // Taken before the fade step and the owner's handler, so the decisions below rest on the state
    // the sound had when its turn came.
    const bool finished = s->IsStopped();
    if (!finished) s->Update(dt);
    // A requested stop is complete once there is nothing left to fade: no playback, no fade time,
    // a fade that has run out, or a channel that ended early. With a fade time of 0.5 and 0.5
    // elapsed, 0.5 > 0.5 is false, so the sound goes in this frame.
    const bool stopDone =
        s->IsStopRequested() &&
        (!s->GetInstance() || s->GetPauseFadeTime() == 0.f ||
         !(s->GetPauseFadeTime() > s->GetPauseFadeElapsed()) || !s->IsChannelPlaying());
    // A sound that ended by itself but has no owner stays in the list: its holder was not told and
    // may still use the pointer until it calls ReleaseRef.
    if (!stopDone && !(finished && s->GetOwner())) {
      ++i;
      continue;
    }
    // Only an end nobody requested is reported; after a requested stop the owner hears of the
    // destruction through Release alone.
    if (iSoundOwner* owner = s->GetOwner(); owner && finished && !s->IsStopRequested()) {
      // The owner's handler may play, stop or release sounds, this one included.
      s->SetEnding(true);
      owner->OnSoundEnd(s);
    }
    Forget(s);
    s->Release();
    delete s;
    // Sounds before this one may have gone during the handler: go on from where it stood.
    i = std::min(i, m_active.size());
  }
  // Runs after the lists, so a sound that a set adds here gets its first step in the next Update.
  for (size_t i = 0; i < m_randomSets.size(); ++i) m_randomSets[i]->Update(dt);
}

void cSoundManager::LoadRandomSoundSet(const std::string& path, const std::string& name) {
  stXmlDocument doc;
  RO50::TiXmlNode* root = XmlLoadDocument(doc, path) ? XmlFindPath(doc, "root") : nullptr;
  if (!root) {
    XmlReleaseDocument(doc);
    return;
  }
  auto set = std::make_unique<cRandomSoundSet>(*this, name);
  XmlForEachChild(root, "sound", [&](RO50::TiXmlNode* node) {
    std::string id;
    float minTime = 0.f;
    float maxTime = 0.f;
    int weight = 0;
    XmlGetString(node, "id", id);
    XmlGetFloat(node, "min_time", minTime);
    XmlGetFloat(node, "max_time", maxTime);
    XmlGetInt(node, "weight", weight);
    if (weight < 0)
      pfWriteDbg("%s: sound '%s' has weight %d, using 0\n", path.c_str(), id.c_str(), weight);
    set->AddEntry(id, minTime, maxTime, weight);
    return true;
  });
  m_randomSets.push_back(std::move(set));
  XmlReleaseDocument(doc);
}

cRandomSoundSet* cSoundManager::FindRandomSoundSet(const std::string& name) {
  for (auto& set : m_randomSets)
    if (set->GetName() == name) return set.get();
  return nullptr;
}

// Because no stop request is made, the next Update sees these sounds as finished by themselves and
// calls OnSoundEnd for those with an owner.
void cSoundManager::StopGroup(const std::string& group) {
  for (cSound* s : m_active) {
    if (s->IsStopped() || s->GetDef()->loop || s->GetDef()->group != group) continue;
    s->StopChannel();
    // A requested sound that a pause moved here has not started: it never will.
    if (s->IsStartOnUpdate()) s->CancelStart();
  }
  for (size_t i = 0; i < m_pending.size();) {
    cSound* s = m_pending[i];
    if (s->IsStopped() || s->GetDef()->loop || s->GetDef()->group != group) {
      ++i;
      continue;
    }
    // The sound must leave pending, since Update plays everything there without checking its
    // state. The index stays, as the next sound slides into this place.
    m_pending.erase(m_pending.begin() + long(i));
    m_active.push_back(s);
    s->StopChannel();
    // It never starts, and counts as finished like the group's playing sounds.
    s->CancelStart();
  }
}

void cSoundManager::PauseGroup(bool pause, const std::string& group, bool immediate) {
  for (size_t i = 0; i < m_active.size(); ++i) {
    cSound* s = m_active[i];
    if ((group.empty() || s->GetDef()->group == group) && s->IsPaused() != pause)
      s->SetPaused(pause, immediate, false);
  }
  for (size_t i = 0; i < m_pending.size();) {
    cSound* s = m_pending[i];
    if (s->IsStopped() || s->GetDef()->loop || s->GetDef()->group != group) {
      ++i;
      continue;
    }
    m_pending.erase(m_pending.begin() + long(i));
    m_active.push_back(s);
    s->SetPaused(pause, immediate, false);  // keeps its start request for when it may sound
  }
}

void cSoundManager::PauseAll(bool pause, bool immediate, bool includeAll) {
  // A repeated pause must not rebuild the snapshot, which would record the paused states in place
  // of the original ones.
  if (pause == m_pausedAll) return;
  m_pausedAll = pause;
  if (pause) {
    m_snapshot.clear();
    for (size_t i = 0; i < m_active.size(); ++i) {
      cSound* s = m_active[i];
      if ((!s->IsStopped() && !s->IsPaused()) || includeAll) {
        // Recorded before SetPaused changes the state. With includeAll, a sound that was already
        // paused is stored with wasPaused true, so the resume leaves it paused.
        m_snapshot.push_back({s->GetPauseFadeElapsed(), s, s->IsPaused()});
        s->SetPaused(true, immediate, includeAll);
      }
    }
    for (size_t i = 0; i < m_pending.size();) {
      cSound* s = m_pending[i];
      if (s->IsStopped() || s->IsPaused()) {
        ++i;
        continue;
      }
      m_pending.erase(m_pending.begin() + long(i));
      m_active.push_back(s);
      s->SetPaused(true, immediate, includeAll);  // keeps its start request for the resume
      m_snapshot.push_back({0.f, s, false});
    }
    return;
  }
  std::vector<stPausedSound> snapshot;
  snapshot.swap(m_snapshot);
  for (const stPausedSound& p : snapshot) {
    p.sound->SetPaused(p.wasPaused, immediate, false);
    // Written after SetPaused so that the remembered fade position is the one that stands. When it
    // is 0 there is no progress to carry on and the channel gets its effective volume directly:
    // base 0.5 in a group at 0.8 gives 0.4.
    p.sound->SetPauseFadeElapsed(p.pauseFadeElapsed);
    if (p.pauseFadeElapsed == 0.f && p.sound->GetInstance())
      p.sound->GetInstance()->GetChannel().SetVolume(p.sound->GetEffectiveVolume());
  }
}

void cSoundManager::SetGroupVolume(float volume, const std::string& group) {
  // A volume such as 1.5 is not stored, but the loop below still runs. Setting each sound's own
  // base volume again makes it pick up the group volume, and the time of 0 ends any volume fade in
  // progress.
  if (!group.empty() && volume >= 0.f && volume <= 1.f) m_groupVolumes[group] = volume;
  for (std::vector<cSound*>* list : {&m_active, &m_pending})
    for (cSound* s : *list)
      if (group.empty() || s->GetDef()->group == group) s->SetVolume(s->GetVolume(), 0.f);
}

// Sounds without a group get 1 here, because SetGroupVolume does not store a volume under the
// empty name.
float cSoundManager::GetGroupVolume(const std::string& group) const {
  auto it = m_groupVolumes.find(group);
  return it == m_groupVolumes.end() ? 1.f : it->second;
}
