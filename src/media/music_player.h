#pragma once
// cMusicPlayer: long-running sounds in four numbered slots, or playlists played one after
// another. The application has two: the music player (updated every frame, saved with the
// game, picks a random playlist when idle) and the ambient player (driven by scripts only).
//
// The player is the holder of its slot sounds and owns its playlists: the current one, the one
// queued behind it, and the one parked while the player is paused.
#include <memory>
#include <string>
#include <vector>

#include "media/music_playlist.h"

class cPropertyBag;
class cSavedLayout;
class cSound;
class cSoundManager;
struct stXmlDocument;
namespace RO50 {
class TRandom;
}

class cMusicPlayer {
 public:
  static constexpr unsigned kSlots = 4;

  explicit cMusicPlayer(cSoundManager& manager) : m_manager(manager) {}
  ~cMusicPlayer();
  cMusicPlayer(const cMusicPlayer&) = delete;
  cMusicPlayer& operator=(const cMusicPlayer&) = delete;

  // Plays the sound id in a slot 0..3 (anything above does nothing). Slot 0 ends the playlists.
  // The id already sounding in that slot goes on undisturbed. replaceAll on slot 0 gives back
  // all four slots, otherwise only this one.
  void Play(const std::string& id, unsigned slot, bool replaceAll);
  // Gives back the slots, ends the current and queued playlists, and stops the random choice
  // until a playlist is asked for again.
  void StopAll();
  // The playlist file at path: at once (immediate, or nothing plays), or after the current
  // playlist's sound (queued). Asking for the current playlist keeps it and cancels a switch.
  void PlayPlaylist(const std::string& path, bool immediate, bool loop);
  // Pausing parks the current playlist (the slots play on), or pauses and parks the slots.
  void SetPaused(bool pause);
  // The current playlist's volume, else the slot's (a slot above 3: all four).
  void SetVolume(unsigned slot, float volume, float time);
  // Once per frame (music player only).
  void Update();
  // The playlist names under "root/playlists" of the game settings document.
  void LoadPlaylists(const stXmlDocument& settings);
  // Resumes the player, then writes the slots and the queued (else current) playlist.
  void Save(cPropertyBag& bag);
  void Load(const cPropertyBag& bag);
  // What Save writes: a sound's id per slot ("music_track_0" ... one key per slot), the
  // playlist's name and its two switches; nothing else.
  static void DescribeSavedState(cSavedLayout& layout);

  // The application's random generator for the idle choice (not owned). Until one is set the
  // sound manager's generator chooses.
  void SetRandom(RO50::TRandom* random) { m_random = random; }

  cSound* GetSlot(unsigned slot) const { return slot < kSlots ? m_slots[slot] : nullptr; }
  cSound* GetParkedSlot(unsigned slot) const {
    return slot < kSlots ? m_parkedSlots[slot] : nullptr;
  }
  cMusicPlaylist* GetCurrentPlaylist() const { return m_current.get(); }
  cMusicPlaylist* GetQueuedPlaylist() const { return m_queued.get(); }
  cMusicPlaylist* GetParkedPlaylist() const { return m_parked.get(); }
  bool IsStopped() const { return m_stopped; }
  bool IsPaused() const { return m_paused; }
  const std::vector<std::string>& GetPlaylistNames() const { return m_playlistNames; }

 private:
  std::unique_ptr<cMusicPlaylist> LoadPlaylist(const std::string& path, bool loop);
  void ReleaseSlot(unsigned slot);

  cSoundManager& m_manager;
  RO50::TRandom* m_random = nullptr;
  cSound* m_slots[kSlots] = {};
  bool m_stopped = false;
  std::vector<std::string> m_playlistNames;
  std::unique_ptr<cMusicPlaylist> m_current;
  std::unique_ptr<cMusicPlaylist> m_queued;
  bool m_paused = false;
  std::unique_ptr<cMusicPlaylist> m_parked;
  cSound* m_parkedSlots[kSlots] = {};
};
