#pragma once
// cMusicPlaylist: a file of sound ids played one after another by a music player. The playlist
// creates all its sounds when it loads (unstarted) and is their holder until it is cleared.
#include <string>
#include <vector>

class cSound;
class cSoundManager;

class cMusicPlaylist {
 public:
  explicit cMusicPlaylist(cSoundManager& manager) : m_manager(manager) {}
  ~cMusicPlaylist();
  cMusicPlaylist(const cMusicPlaylist&) = delete;
  cMusicPlaylist& operator=(const cMusicPlaylist&) = delete;

  // Reads "root/sound" and the elements after it: one sound per known `sound_id`. A file that
  // cannot be read leaves the playlist empty (it then never ends by itself). Every sound is
  // made at once, so a playlist keeps its first kMaxSounds and says it left the rest out.
  void Load(const std::string& path);
  static constexpr int kMaxSounds = 1024;
  // Plays the first sound.
  void Start();
  // False once the playlist is over: its current sound finished and there is no next one
  // (or it was finishing). Starts the next sound when the current one finished.
  bool Update();
  void SetPaused(bool pause);
  void SetVolume(float volume, float time);
  // Gives every sound back (each fades out with its kill_fade) and clears the flags.
  void Clear();

  const std::string& GetName() const { return m_name; }
  const std::vector<cSound*>& GetSounds() const { return m_sounds; }
  int GetPosition() const { return m_position; }
  bool IsPaused() const { return m_paused; }
  bool IsFinishing() const { return m_finishing; }
  void SetFinishing(bool finishing) { m_finishing = finishing; }
  bool GetLoop() const { return m_loop; }
  void SetLoop(bool loop) { m_loop = loop; }

 private:
  cSoundManager& m_manager;
  std::vector<cSound*> m_sounds;
  int m_position = 0;
  std::string m_name;
  bool m_paused = false;
  bool m_finishing = false;
  bool m_loop = false;
};
