#pragma once
// iNeighbourServices: the calls the script actions and the game controller make into object
// kinds, game states and object sounds whose modules are not part of this one (the
// achievements, collections, shop, cut-scene and custom mini-game states; the credits; an
// object's own sound list). Each module installs an implementation when it exists; until then the built-in one does nothing
// and answers "not done", so the actions skip quietly, as they do for a missing target. The
// object sounds are the scene's own and the built-in services call them.
//
// The services are borrowed: SetNeighbourServices(null) goes back to the built-in one.
#include <memory>
#include <string>
#include <vector>

#include "platform/framework/math.h"

class cObject;
class iCutscenePlayer;

class iNeighbourServices {
 public:
  virtual ~iNeighbourServices() = default;

  // ---- object sounds ----
  // The scene's own object sounds; tests record the calls.
  virtual void StopObjectSounds(cObject& object);
  virtual void PauseObjectSounds(cObject& object, bool pause);
  virtual void PauseNonVoiceSounds(cObject& object);
  virtual void ResumePausedSounds(cObject& object);
  // A cut-scene player for an object's voice-over: built from the file by the cut-scene
  // module, and handed over only when the file carries a voice-over; null otherwise (and
  // always until that module is there).
  virtual std::unique_ptr<iCutscenePlayer> MakeVoiceOverPlayer(const std::string& file);
  // Pauses or resumes the object's running voice-over.
  virtual void PauseVoiceOver(cObject& object, bool pause);

  // ---- game states ----
  // An award's progress; null when the achievements state has no such award.
  struct stAward {
    int count = 0;
    int target = 0;
  };
  virtual stAward* FindAward(const std::string& /*name*/) { return nullptr; }
  virtual void ShowAwardMessage(const std::string& /*name*/) {}
  virtual void AddAwardProgress(const std::string& /*award*/, int /*amount*/,
                                bool /*showMessage*/) {}
  virtual void AddCollectionItem(const std::string& /*collection*/, int /*amount*/,
                                 bool /*notify*/) {}
  virtual void AddMoney(int /*amount*/, cObject* /*sender*/) {}
  // The custom mini-game host: selects (creating) the instance; false when there is no host.
  virtual bool SelectCustomMinigame(const std::string& /*instance*/,
                                    const std::string& /*templateName*/, bool /*enter*/) {
    return false;
  }
  // Resets the host's current mini-game instance; false when it has none.
  virtual bool ResetCustomMinigame() { return false; }
  // The cut-scene state: starts the cut-scene file; false when the state is not registered.
  virtual bool StartCutscene(const std::string& /*file*/) { return false; }
  virtual void LoadCredits(const std::string& /*file*/) {}
};

iNeighbourServices& NeighbourServices();
void SetNeighbourServices(iNeighbourServices* services);
