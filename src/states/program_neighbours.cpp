/*
 * Serves requests for custom mini-games and cut-scenes by looking the state up in the registry on
 * each call. A state that is missing or of another class makes the request answer false. The
 * voice-over player needs no registered state: it is built directly from its file.
 */
#include "states/program_neighbours.h"

#include "states/custom_mg_state.h"
#include "states/cutscene_player.h"
#include "states/cutscene_state.h"
#include "states/minigame_state_standin.h"
#include "states/state_registry.h"

namespace {
cCustomMGState* Host() {
  return dynamic_cast<cCustomMGState*>(GetGameState(kStateCustomMinigame));
}
}  // namespace

bool cProgramNeighbourServices::SelectCustomMinigame(const std::string& instance,
                                                     const std::string& templateName,
                                                     bool enter) {
  cCustomMGState* host = Host();
  if (!host) return false;
  host->SelectCustomMinigame(instance, templateName, enter);
  return true;
}

bool cProgramNeighbourServices::ResetCustomMinigame() {
  cCustomMGState* host = Host();
  cMinigameState* selected = host ? host->GetSelected() : nullptr;
  if (!selected) return false;
  selected->Reset();
  return true;
}

void InstallProgramNeighbourServices() {
  // Static because SetNeighbourServices is handed a bare pointer: the object outlives this call,
  // and installing again passes the same one.
  static cProgramNeighbourServices program;
  SetNeighbourServices(&program);
}

void WithdrawProgramNeighbourServices() { SetNeighbourServices(nullptr); }

std::unique_ptr<iCutscenePlayer> cProgramNeighbourServices::MakeVoiceOverPlayer(
    const std::string& file) {
  auto player = std::make_unique<cCutscenePlayer>(file, nullptr);
  // A player without a voice-over is destroyed here and the caller gets null.
  if (!player->HasVoiceOver()) return nullptr;
  return player;
}

bool cProgramNeighbourServices::StartCutscene(const std::string& file) {
  auto* state = dynamic_cast<cCutsceneState*>(GetGameState(kStateCutscene));
  if (!state) return false;
  state->StartCutscene(file);
  return true;
}
