#pragma once
// cRandomSoundSet: the ambient sounds of one location that play at random moments: independent
// entries (weight 0) that repeat after a random pause, and a chain of weighted entries of which
// one at a time is picked at random. The sound manager keeps the sets and updates them every
// frame; the location switch starts the entered location's set and stops the left one's.
#include <string>
#include <vector>

class cSound;
class cSoundManager;
namespace RO50 {
class TRandom;
}

struct stRandomSoundEntry {
  cSound* sound = nullptr;  // the entry is one of its holders
  std::string id;
  int weight = 0;
  float timer = 0.f;  // seconds left before the entry plays
  float minTime = 0.f;
  float maxTime = 0.f;  // not smaller than minTime

  // A new pause: minTime plus a whole number of seconds below max - min (just minTime when
  // that difference has no whole second).
  void Schedule(RO50::TRandom& random);
  // Asks the manager for the entry's sound, started with its next update. An id without a
  // definition gets nothing (and is asked again on the next try).
  void Play(cSoundManager& manager);
  void ReleaseSound();
};

class cRandomSoundSet {
 public:
  cRandomSoundSet(cSoundManager& manager, std::string name)
      : m_manager(&manager), m_name(std::move(name)) {}
  ~cRandomSoundSet();
  cRandomSoundSet(const cRandomSoundSet&) = delete;
  cRandomSoundSet& operator=(const cRandomSoundSet&) = delete;

  // Appends an entry (max below min is swapped; a negative weight counts as 0).
  void AddEntry(const std::string& id, float minTime, float maxTime, int weight);
  // Restarts the independent entries with new pauses and adds one weighted pick.
  void Start();
  // Silences the set until the next Start: stops every entry's sound at once, gives it back
  // and forgets the candidates.
  void StopAll();
  void Update(float dt);
  // An entry index drawn by weight (0 when no entry has a weight).
  int PickWeighted();

  const std::string& GetName() const { return m_name; }
  const std::vector<stRandomSoundEntry>& GetEntries() const { return m_entries; }
  const std::vector<int>& GetCandidates() const { return m_candidates; }

 private:
  RO50::TRandom& Random();

  cSoundManager* m_manager;
  std::string m_name;
  std::vector<stRandomSoundEntry> m_entries;
  std::vector<int> m_candidates;
};
