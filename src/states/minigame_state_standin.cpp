/*
 * Runs a mini-game as a play state that also clocks its own time. The id given at construction
 * decides whether GetName answers the registry's text or the renamable member, and that name
 * selects the settings node the skip time comes from. The play time is saved; the skip time is
 * not.
 */
#include "states/minigame_state_standin.h"

#include "app/application.h"
#include "app/property_bag.h"
#include "game/game_controller.h"
#include "states/state_services.h"

bool HasFixedMinigameName(int id) {
  switch (id) {
    case kStateMinigameBeam:
    case kStateMinigameMills:
    case kStateMinigameWires:
    case kStateMinigameStoneFlap:
    case kStateMinigameShip:
    case kStateMinigameCrossedChains:
    case kStateMinigameRopes:
      return true;
    default:
      return false;
  }
}

cMinigameState::cMinigameState() = default;

cMinigameState::cMinigameState(enGameStateId id)
    : name(GetGameStateName(id)), m_id(id), m_fixedName(HasFixedMinigameName(id)) {}

const char* cMinigameState::GetName() const {
  return m_fixedName ? GetGameStateName(m_id) : name.c_str();
}

void cMinigameState::Enter() {
  if (active) return;
  cGameState::Enter();
  if (!loaded) RefreshSkipTime();
}

void cMinigameState::Update(float dt) {
  // The early return keeps the two steps from running twice, since cPlayState::Update makes them
  // itself.
  if (lockDepth > 0) {
    iStateServices& services = StateServices();
    services.UpdateGui(dt);
    services.UpdateController(dt);
    return;
  }
  playTime += dt;
  cPlayState::Update(dt);
}

void cMinigameState::SaveState(cPropertyBag& bag) { bag.SetFloat("play_time", playTime); }

void cMinigameState::LoadState(cPropertyBag& bag) { bag.GetFloat("play_time", playTime); }

void cMinigameState::Reset() {
  cGameState::Reset();
  playTime = 0;
  skipTime = 0;
}

void cMinigameState::RefreshSkipTime() {
  // The state's own controller comes first; gApplication is dereferenced only when that one is
  // null.
  cGameController* c = controller ? controller : gApplication->gameController;
  if (c) skipTime = c->GetSkipTime(std::string("root/") + GetName());
}
