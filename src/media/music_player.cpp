/*
 * Keeps music going from two sources, single sounds in slots and playlists, and hands over between
 * them. Update drives it: it advances the current playlist, puts the queued one in its place when
 * it ends, and gives back slots whose sound has stopped. Pausing moves the playing objects into
 * parked members, and resuming moves them back over whatever was started meanwhile. A slot pointer
 * carries one reference, which is either released or moved along with the pointer.
 */
#include "media/music_player.h"

#include "app/property_bag.h"
#include "app/saved_layout.h"
#include "media/sound.h"
#include "media/sound_manager.h"
#include "platform/framework/random.h"
#include "xml/xml_helpers.h"

namespace {
// The key of a slot's sound in the saved section.
std::string SlotKey(unsigned slot) { return "music_track_" + std::to_string(slot); }
}  // namespace

cMusicPlayer::~cMusicPlayer() {
  for (unsigned i = 0; i < kSlots; ++i) {
    ReleaseSlot(i);
    if (m_parkedSlots[i]) m_parkedSlots[i]->ReleaseRef(false);
    m_parkedSlots[i] = nullptr;
  }
}

void cMusicPlayer::ReleaseSlot(unsigned slot) {
  if (m_slots[slot]) m_slots[slot]->ReleaseRef(false);
  m_slots[slot] = nullptr;
}

std::unique_ptr<cMusicPlaylist> cMusicPlayer::LoadPlaylist(const std::string& path, bool loop) {
  auto list = std::make_unique<cMusicPlaylist>(m_manager);
  list->Load(path);
  list->SetLoop(loop);
  return list;
}

void cMusicPlayer::Play(const std::string& id, unsigned slot, bool replaceAll) {
  if (slot >= kSlots) return;
  // This comes before the check for the same id, so playlists end even when the slot's sound
  // simply goes on.
  if (slot == 0) {
    m_current.reset();
    m_queued.reset();
  }
  cSound* now = m_slots[slot];
  if (now && !now->IsStopped() && now->GetId() == id) return;
  if (replaceAll && slot == 0) {
    for (unsigned i = 0; i < kSlots; ++i) ReleaseSlot(i);
  } else {
    ReleaseSlot(slot);
  }
  m_slots[slot] = m_manager.PlaySound(id, true);
}

void cMusicPlayer::StopAll() {
  for (unsigned i = 0; i < kSlots; ++i) ReleaseSlot(i);
  m_stopped = true;
  m_current.reset();
  m_queued.reset();
}

void cMusicPlayer::PlayPlaylist(const std::string& path, bool immediate, bool loop) {
  m_stopped = false;
  if (m_current && m_current->GetName() == path) {
    m_current->SetFinishing(false);
    m_queued.reset();
    return;
  }
  if (!immediate && m_current) {
    // The current playlist ends when its present sound stops, and Update then starts the queued
    // one. A later request replaces the one queued here.
    m_current->SetFinishing(true);
    m_queued = LoadPlaylist(path, loop);
    return;
  }
  StopAll();
  m_current = LoadPlaylist(path, loop);
  m_current->Start();
}

void cMusicPlayer::Update() {
  if (m_current && !m_current->IsPaused() && !m_current->Update()) {
    m_current.reset();
    if (m_queued) {
      m_current = std::move(m_queued);
      m_current->Start();
    }
  }
  bool anyPlaying = false;
  // Stopped sounds are given back here, so a slot left filled counts as playing and holds off the
  // random choice below.
  for (unsigned i = 0; i < kSlots; ++i) {
    if (!m_slots[i]) continue;
    if (m_slots[i]->IsStopped())
      ReleaseSlot(i);
    else
      anyPlaying = true;
  }
  if (!anyPlaying && !m_current && !m_stopped && !m_playlistNames.empty()) {
    RO50::TRandom& random = m_random ? *m_random : m_manager.GetRandomOrDefault();
    // The check for an empty list also keeps this remainder from dividing by zero. With three
    // names, a random 7 picks index 1.
    const std::string& name = m_playlistNames[random.Rand32() % m_playlistNames.size()];
    PlayPlaylist("music/" + name + ".xml", true, false);
  }
}

void cMusicPlayer::SetPaused(bool pause) {
  // Repeating the same state must do nothing: a second pause would otherwise park the now empty
  // slots over the sounds already parked.
  if (pause == m_paused) return;
  if (pause) {
    if (m_current) {
      m_parked = std::move(m_current);
      m_parked->SetPaused(true);
    } else {
      for (unsigned i = 0; i < kSlots; ++i) {
        if (m_slots[i]) m_slots[i]->SetPaused(true, false, false);
        if (m_parkedSlots[i] && m_parkedSlots[i] != m_slots[i])
          m_parkedSlots[i]->ReleaseRef(false);
        // The reference moves with the pointer, so nothing is released for the sound being parked.
        m_parkedSlots[i] = m_slots[i];
        m_slots[i] = nullptr;
      }
    }
  } else if (m_parked) {
    // A playlist started during the pause is destroyed by this move, and the slots are emptied so
    // that the parked playlist plays alone.
    m_current = std::move(m_parked);
    m_current->SetPaused(false);
    for (unsigned i = 0; i < kSlots; ++i) ReleaseSlot(i);
  } else {
    for (unsigned i = 0; i < kSlots; ++i) {
      // A sound started in the slot during the pause gives way to the parked one, or to an empty
      // slot if none was parked.
      if (m_slots[i] != m_parkedSlots[i]) {
        ReleaseSlot(i);
        m_slots[i] = m_parkedSlots[i];
      }
      m_parkedSlots[i] = nullptr;  // moved back: the slot holds it now
      if (m_slots[i] && m_slots[i]->IsPaused()) m_slots[i]->SetPaused(false, false, false);
    }
  }
  m_paused = pause;
}

void cMusicPlayer::SetVolume(unsigned slot, float volume, float time) {
  // While a playlist is current it takes the volume alone; the slot number is ignored and the
  // slots keep theirs.
  if (m_current) {
    m_current->SetVolume(volume, time);
    return;
  }
  for (unsigned i = 0; i < kSlots; ++i)
    if ((slot >= kSlots || slot == i) && m_slots[i]) m_slots[i]->SetVolume(volume, time);
}

void cMusicPlayer::LoadPlaylists(const stXmlDocument& settings) {
  m_playlistNames.clear();
  XmlForEachChild(XmlFindPath(settings, "root/playlists"), "playlist", [this](RO50::TiXmlNode* n) {
    std::string name;
    XmlGetString(n, "name", name);
    m_playlistNames.push_back(name);
    return true;
  });
}

void cMusicPlayer::DescribeSavedState(cSavedLayout& layout) {
  for (unsigned i = 0; i < kSlots; ++i) layout.Text(SlotKey(i));
  layout.Text("playlist").Bool("playlist_loop").Bool("playlist_paused");
}

void cMusicPlayer::Save(cPropertyBag& bag) {
  // Parked sounds and playlists are not looked at below, so without resuming first they would be
  // missing from the save.
  SetPaused(false);
  for (unsigned i = 0; i < kSlots; ++i)
    if (m_slots[i]) bag.SetString(SlotKey(i), m_slots[i]->GetId());
  // The queued playlist is saved first because the current one is already on its way out.
  const cMusicPlaylist* list = m_queued ? m_queued.get() : m_current.get();
  if (!list) return;
  bag.SetString("playlist", list->GetName());
  bag.SetBool("playlist_loop", list->GetLoop());
  bag.SetBool("playlist_paused", list->IsPaused());
}

void cMusicPlayer::Load(const cPropertyBag& bag) {
  // Slot 0 must come first: with replaceAll it empties all four slots, which would wipe out slots
  // restored before it.
  for (unsigned i = 0; i < kSlots; ++i) {
    std::string id;
    if (bag.GetString(SlotKey(i), id) && !id.empty())
      Play(id, i, true);
  }
  std::string name;
  if (!bag.GetString("playlist", name) || name.empty()) return;
  bool loop = false;
  bool paused = false;
  bag.GetBool("playlist_loop", loop);
  bag.GetBool("playlist_paused", paused);
  PlayPlaylist(name, true, loop);
  // Pausing has to follow the start, since it parks the playlist that is current at that moment.
  if (paused) SetPaused(true);
}
