/*
 * Turns a playlist file into a row of sounds and steps through them. Load creates the sounds,
 * Start plays the first, and each Update checks whether the sound at the current position has
 * stopped before moving on. The list holds a reference to each sound until Clear.
 */
#include "media/music_playlist.h"

#include "media/sound.h"
#include "media/sound_manager.h"
#include "platform/framework/debug.h"
#include "xml/xml_helpers.h"

cMusicPlaylist::~cMusicPlaylist() { Clear(); }

void cMusicPlaylist::Load(const std::string& path) {
  // Set before reading, so a playlist whose file failed can still be recognised by its path.
  m_name = path;
  m_position = 0;
  stXmlDocument doc;
  if (!XmlLoadDocument(doc, path)) {
    pfWriteDbg("%s: cannot read the playlist\n", path.c_str());
    XmlReleaseDocument(doc);
    return;
  }
  struct stLoad {
    cMusicPlaylist* self;
  } load{this};
  XmlForEachSiblingWhile(
      &doc, "root/sound",
      [](stXmlDocument*, RO50::TiXmlNode* node, void* user) {
        auto* self = static_cast<stLoad*>(user)->self;
        if (self->m_sounds.size() >= size_t(kMaxSounds)) {
          pfWriteDbg("%s: more than %d sounds in the playlist; the rest are left out\n",
                     self->m_name.c_str(), kMaxSounds);
          return false;
        }
        std::string id;
        // Ids that yield no sound take no place in the list, so positions count created sounds,
        // not file elements.
        if (XmlGetString(node, "sound_id", id) && !id.empty())
          if (cSound* s = self->m_manager.PlaySound(id, false)) self->m_sounds.push_back(s);
        return true;
      },
      &load);
  XmlReleaseDocument(doc);
}

void cMusicPlaylist::Start() {
  m_position = 0;
  if (!m_sounds.empty()) m_sounds[0]->Play();
}

bool cMusicPlaylist::Update() {
  if (m_sounds.empty()) return true;
  if (m_position < 0 || m_position >= int(m_sounds.size())) return false;
  if (m_sounds[size_t(m_position)]->IsStopped()) {
    // Checked before the position moves, so finishing also ends a looping playlist. Otherwise,
    // with three sounds, position 2 steps to 3 and then wraps to 0 or ends.
    if (m_finishing) return false;
    ++m_position;
    if (m_position >= int(m_sounds.size())) {
      if (!m_loop) return false;
      m_position = 0;
    }
    m_sounds[size_t(m_position)]->Play();
  }
  return true;
}

void cMusicPlaylist::SetPaused(bool pause) {
  if (pause == m_paused) return;
  for (cSound* s : m_sounds) s->SetPaused(pause, false, false);
  m_paused = pause;
}

void cMusicPlaylist::SetVolume(float volume, float time) {
  for (cSound* s : m_sounds) s->SetVolume(volume, time);
}

void cMusicPlaylist::Clear() {
  std::vector<cSound*> sounds;
  // The member list is already empty while the sounds are released, so nothing reached from
  // ReleaseRef can find their pointers in it.
  sounds.swap(m_sounds);
  for (cSound* s : sounds) s->ReleaseRef(false);
  m_paused = false;
  m_finishing = false;
  m_loop = false;
}
