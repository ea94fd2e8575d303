// The mini-game base's commands. Scripts call them on the current state; the handlers find the
// current mini-game themselves, so a command reaches a mini-game that runs inside the custom
// host just as a registered one.
#include "app/application.h"
#include "app/state_registry.h"
#include "game/game_controller.h"
#include "minigames/base/minigame_state.h"
#include "scene/event.h"
#include "scene/object.h"
#include "states/play_state.h"

cMinigameState* cMinigameState::GetCurrentMinigame() {
  // The cast gives null when the active state is no mini-game, so each caller tests the result.
  return dynamic_cast<cMinigameState*>(GetActiveGameState());
}

bool cMinigameState::StartMinigame(enEventType, cObject*) {
  if (cMinigameState* m = GetCurrentMinigame()) m->Start();
  return true;
}

bool cMinigameState::CompleteMinigame(enEventType, cObject* sender) {
  // The sender matters: Complete treats one whose name contains "skip", such as "minigame_skip",
  // as a skip and withholds the awards for solving without skipping.
  if (cMinigameState* m = GetCurrentMinigame()) m->Complete(sender);
  return true;
}

bool cMinigameState::ResetMinigame(enEventType, cObject*) {
  // ResetPuzzle only sends OnReset to the room, and only during play; Reset would also drop the
  // skip charge and the started flag.
  if (cMinigameState* m = GetCurrentMinigame()) m->ResetPuzzle();
  return true;
}

bool cMinigameState::EndMinigame(enEventType, cObject*) {
  if (!GetCurrentMinigame()) return true;
  gApplication->PopState();
  if (cGameState* current = gApplication->currentState) current->Enter();
  return true;
}

bool cMinigameState::ShowHelp(enEventType, cObject*) {
  cGameState* state = gApplication->currentState;
  cGameController* c = gApplication->gameController;
  if (!state || !c) return true;
  // For the custom host GetName gives the selected instance's name. The flag is up only while the
  // handlers run.
  const std::string flag = std::string("$") + state->GetName();
  c->SetFlag(flag, true);
  if (cObject* location = c->GetCurrentLocationRoot()) location->OnEvent(OnHelpRequest, false);
  c->SetFlag(flag, false);
  return true;
}

bool cMinigameState::ShowHint(enEventType event, cObject* sender) {
  cMinigameState* m = GetCurrentMinigame();
  // Once started, hints stop until completion clears the flag.
  if (m && !m->started) cPlayState::ShowHint(event, sender);
  return true;
}

bool cMinigameState::ShowMinigameGUICommand(enEventType, cObject*) {
  if (cMinigameState* m = GetCurrentMinigame()) m->ShowMinigameGUI(true);
  return true;
}

bool cMinigameState::HideMinigameGUI(enEventType, cObject*) {
  // Only the buttons change; the skip goes on charging.
  if (cMinigameState* m = GetCurrentMinigame()) m->ShowMinigameGUI(false);
  return true;
}
