#include "game/state_lock.h"

#include "app/game_state.h"
#include "game/game_controller.h"
#include "platform/framework/debug.h"
#include "scene/object.h"

void AdjustStateLock(cGameState* state, bool pause) {
  if (!state) return;
  state->lockDepth += pause ? 1 : -1;
  pfWriteTrace("state '%s' %s (pause depth %d)", state->GetName(), pause ? "paused" : "resumed",
               state->lockDepth);
  // The location's sounds hold still while the script pauses the game, as they do behind a
  // modal window: voice-over goes on, and a resume gives back what the pause took.
  cObject* root = state->controller ? state->controller->GetCurrentLocationRoot() : nullptr;
  if (!root) return;
  if (pause)
    root->PauseNonVoiceSounds();
  else
    root->ResumePausedSounds();
}
