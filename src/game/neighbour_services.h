#pragma once
// iNeighbourServices: the calls the script actions and the game controller make upwards, into
// the game states and object kinds of the layers above them (the achievements, collections,
// shop, cut-scene and custom mini-game states; the credits) and into an object's own sound
// list. The program installs its implementation (cProgramNeighbourServices) at start-up, and
// the game controller is not made without it. Before one is installed, every call upwards
// writes a debug line naming itself and answers "not done"; the object sounds are the
// scene's own and answer in any case.
//
// The services are borrowed: SetNeighbourServices(null) takes them away again.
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
  // module, and handed over only when the file carries a voice-over; null otherwise.
  virtual std::unique_ptr<iCutscenePlayer> MakeVoiceOverPlayer(const std::string& file) = 0;
  // Pauses or resumes the object's running voice-over.
  virtual void PauseVoiceOver(cObject& object, bool pause);

  // ---- game states ----
  // An award's progress; null when the achievements state has no such award.
  struct stAward {
    int count = 0;
    int target = 0;
  };
  virtual stAward* FindAward(const std::string& name) = 0;
  virtual void ShowAwardMessage(const std::string& name) = 0;
  virtual void AddAwardProgress(const std::string& award, int amount, bool showMessage) = 0;
  virtual void AddCollectionItem(const std::string& collection, int amount, bool notify) = 0;
  virtual void AddMoney(int amount, cObject* sender) = 0;
  // The custom mini-game host: selects (creating) the instance; false when there is no host.
  virtual bool SelectCustomMinigame(const std::string& instance,
                                    const std::string& templateName, bool enter) = 0;
  // Resets the host's current mini-game instance; false when it has none.
  virtual bool ResetCustomMinigame() = 0;
  // The name of the host's current instance (as its section saves it): the puzzle the host
  // plays when entered; "" when it has none or there is no host.
  virtual std::string CurrentCustomMinigame() = 0;
  // The cut-scene state: starts the cut-scene file; false when the state is not registered.
  virtual bool StartCutscene(const std::string& file) = 0;
  virtual void LoadCredits(const std::string& file) = 0;
};

iNeighbourServices& NeighbourServices();
void SetNeighbourServices(iNeighbourServices* services);
// Whether an implementation is installed (the game controller is made only with one).
bool HasNeighbourServices();
