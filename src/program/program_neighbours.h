#pragma once
// The program's own neighbour services: the one implementation of iNeighbourServices that the
// running game installs, answering the calls of the script actions and the game controller
// with the game states and object kinds that exist.
//
// The program installs it after the states are registered and withdraws it at shutdown.
#include "game/neighbour_services.h"

class cProgramNeighbourServices : public iNeighbourServices {
 public:
  // The custom mini-game host (state 4); false when it is not registered.
  bool SelectCustomMinigame(const std::string& instance, const std::string& templateName,
                            bool enter) override;
  // Resets the host's selected instance; false when there is none.
  bool ResetCustomMinigame() override;
  // The selected instance's name; "" when none is selected.
  std::string CurrentCustomMinigame() override;
  // A cut-scene player of the file with no template, handed over only when it has voice-over.
  std::unique_ptr<iCutscenePlayer> MakeVoiceOverPlayer(const std::string& file) override;
  // The achievements, collections and shop states; nothing when they are not registered.
  stAward* FindAward(const std::string& name) override;
  void ShowAwardMessage(const std::string& name) override;
  void AddAwardProgress(const std::string& award, int amount, bool showMessage) override;
  void AddCollectionItem(const std::string& collection, int amount, bool notify) override;
  void AddMoney(int amount, cObject* sender) override;
  // The cut-scene state (8) starts the file; false when it is not registered.
  bool StartCutscene(const std::string& file) override;
  // The credits data the credits state builds its column from.
  void LoadCredits(const std::string& file) override;
};

// Installs the program's services (one static instance) for NeighbourServices().
void InstallProgramNeighbourServices();
// Takes the program's services away again.
void WithdrawProgramNeighbourServices();
