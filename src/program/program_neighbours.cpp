/*
 * Passes requests from scripts and the game controller on to the game states. Calls that need a
 * state look it up afresh, so no state pointer is kept here, and a missing state gives false,
 * null, an empty name or no action. One static instance is published on install and replaced by
 * null on withdrawal; RegisterProgramModules installs it after the states are made, and
 * UnregisterProgramModules withdraws it before they are unregistered.
 */
#include "program/program_neighbours.h"

#include "app/state_registry.h"
#include "minigames/base/custom_mg_state.h"
#include "minigames/base/minigame_state.h"
#include "states/achievements_state.h"
#include "states/collections_state.h"
#include "states/credits_state.h"
#include "states/cutscene_player.h"
#include "states/cutscene_state.h"
#include "states/shop_state.h"

namespace {
// Null both when the state is missing and when it is of another type, so callers need a single
// check.
cCustomMGState* Host() {
  return dynamic_cast<cCustomMGState*>(GetGameState(kStateCustomMinigame));
}
}  // namespace

bool cProgramNeighbourServices::SelectCustomMinigame(const std::string& instance,
                                                     const std::string& templateName,
                                                     bool enter) {
  cCustomMGState* host = Host();
  if (!host) return false;
  // The true below says only that the host was there to ask, not that it found the instance.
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

std::string cProgramNeighbourServices::CurrentCustomMinigame() {
  cCustomMGState* host = Host();
  const cMinigameState* selected = host ? host->GetSelected() : nullptr;
  return selected ? selected->name : std::string();
}

void InstallProgramNeighbourServices() {
  static cProgramNeighbourServices program;
  SetNeighbourServices(&program);
}

void WithdrawProgramNeighbourServices() { SetNeighbourServices(nullptr); }

std::unique_ptr<iCutscenePlayer> cProgramNeighbourServices::MakeVoiceOverPlayer(
    const std::string& file) {
  auto player = std::make_unique<cCutscenePlayer>(file, nullptr);
  // Only a built player can be asked this; without voice-over it is destroyed on return and the
  // caller gets null.
  if (!player->HasVoiceOver()) return nullptr;
  return player;
}

bool cProgramNeighbourServices::StartCutscene(const std::string& file) {
  auto* state = dynamic_cast<cCutsceneState*>(GetGameState(kStateCutscene));
  if (!state) return false;
  state->StartCutscene(file);
  return true;
}

iNeighbourServices::stAward* cProgramNeighbourServices::FindAward(const std::string& name) {
  cAchievementsState* achievements = GetAchievementsState();
  return achievements ? achievements->FindAward(name) : nullptr;
}

void cProgramNeighbourServices::ShowAwardMessage(const std::string& name) {
  cAchievementsState* achievements = GetAchievementsState();
  if (!achievements) return;
  // The :: is needed because plain stAward would name the interface's nested type here.
  if (const ::stAward* award = achievements->FindAward(name))
    achievements->ShowAwardMessage(*award);
}

void cProgramNeighbourServices::AddAwardProgress(const std::string& award, int amount,
                                                 bool showMessage) {
  if (cAchievementsState* achievements = GetAchievementsState())
    achievements->AddAwardProgress(award, amount, showMessage);
}

void cProgramNeighbourServices::AddCollectionItem(const std::string& collection, int amount,
                                                  bool notify) {
  if (cCollectionsState* collections = GetCollectionsState())
    collections->AddCollectionItem(collection, amount, notify);
}

void cProgramNeighbourServices::AddMoney(int amount, cObject* sender) {
  if (cShopState* shop = GetShopState()) shop->AddMoney(amount, sender);
}

// Without the :: this would call itself without end instead of the free function.
void cProgramNeighbourServices::LoadCredits(const std::string& file) { ::LoadCredits(file); }
