/*
 * Plays ambient sounds by countdown. Start fills m_candidates with indices into m_entries, and
 * Update works on those entries alone: it counts the pause down, asks the manager for the sound
 * and waits for it to end. An independent entry then gets a new pause, while a weighted one gives
 * its place to a new pick.
 */
#include "media/random_sound_set.h"

#include <utility>

#include "media/sound.h"
#include "media/sound_manager.h"
#include "platform/framework/random.h"

void stRandomSoundEntry::Schedule(RO50::TRandom& random) {
  // Truncated to whole seconds; a difference under one second leaves nothing to draw from.
  const uint32_t n = maxTime - minTime > 0.f ? uint32_t(maxTime - minTime) : 0u;
  // With minTime 5 and maxTime 8.5, n is 3 and the pause is 5, 6 or 7 seconds.
  timer = n > 0 ? minTime + float(random.Rand32() % n) : minTime;
}

void stRandomSoundEntry::Play(cSoundManager& manager) {
  if (id.empty() || !manager.GetSoundDef(id)) return;
  sound = manager.PlaySound(id, true);
}

void stRandomSoundEntry::ReleaseSound() {
  if (!sound) return;
  // This may delete the sound, so the pointer is dropped right after.
  sound->ReleaseRef(false);
  sound = nullptr;
}

cRandomSoundSet::~cRandomSoundSet() {
  for (auto& e : m_entries) e.ReleaseSound();
}

RO50::TRandom& cRandomSoundSet::Random() { return m_manager->GetRandomOrDefault(); }

void cRandomSoundSet::AddEntry(const std::string& id, float minTime, float maxTime, int weight) {
  stRandomSoundEntry e;
  e.id = id;
  e.minTime = minTime;
  e.maxTime = maxTime;
  if (e.maxTime < e.minTime) std::swap(e.minTime, e.maxTime);
  e.weight = weight < 0 ? 0 : weight;
  m_entries.push_back(std::move(e));
}

int cRandomSoundSet::PickWeighted() {
  uint32_t total = 0;
  for (const auto& e : m_entries) total += uint32_t(e.weight);
  if (total == 0) return 0;
  // Weights 2, 0 and 3 give a total of 5: r of 0 or 1 picks the first entry, 2 to 4 the third. A
  // zero weight has an empty range and is never hit.
  const uint32_t r = Random().Rand32() % total;
  uint32_t start = 0;
  for (size_t i = 0; i < m_entries.size(); ++i) {
    const uint32_t end = start + uint32_t(m_entries[i].weight);
    if (r >= start && r < end) return int(i);
    start = end;
  }
  return 0;
}

void cRandomSoundSet::Start() {
  m_candidates.clear();
  m_candidates.reserve(16);
  bool weighted = false;
  for (size_t i = 0; i < m_entries.size(); ++i) {
    stRandomSoundEntry& e = m_entries[i];
    if (e.weight > 0) {
      weighted = true;
      continue;
    }
    e.ReleaseSound();
    e.Schedule(Random());
    m_candidates.push_back(int(i));
  }
  if (weighted) {
    const int pick = PickWeighted();
    m_candidates.push_back(pick);
    m_entries[size_t(pick)].Schedule(Random());
  }
}

void cRandomSoundSet::StopAll() {
  for (auto& e : m_entries) {
    // The channel is stopped first, because ReleaseRef(false) alone could let a sound with other
    // holders fade out.
    if (e.sound) e.sound->StopChannel();
    e.ReleaseSound();
  }
  m_candidates.clear();
}

void cRandomSoundSet::Update(float dt) {
  for (size_t i = 0; i < m_candidates.size();) {
    const int index = m_candidates[i];
    if (index < 0 || index >= int(m_entries.size())) {
      // i stays put, since the next candidate has moved into this place.
      m_candidates.erase(m_candidates.begin() + long(i));
      continue;
    }
    stRandomSoundEntry& e = m_entries[size_t(index)];
    e.timer -= dt;
    if (e.timer <= 0.f && !e.sound) {
      e.timer = 0.f;
      e.Play(*m_manager);
    }
    if (e.sound && e.sound->IsStopped()) {
      e.ReleaseSound();
      // The pick is not scheduled and keeps its timer as it stands, so an entry that has already
      // played starts on the next Update.
      if (e.weight > 0)
        m_candidates[i] = PickWeighted();
      else
        e.Schedule(Random());
    }
    ++i;
  }
}
