#include "states/program_neighbours.h"

#include "states/cutscene_player.h"

void InstallProgramNeighbourServices() {
  static cProgramNeighbourServices program;
  SetNeighbourServices(&program);
}

void WithdrawProgramNeighbourServices() { SetNeighbourServices(nullptr); }

std::unique_ptr<iCutscenePlayer> cProgramNeighbourServices::MakeVoiceOverPlayer(
    const std::string& file) {
  auto player = std::make_unique<cCutscenePlayer>(file, nullptr);
  if (!player->HasVoiceOver()) return nullptr;
  return player;
}
