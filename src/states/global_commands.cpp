#include "states/global_commands.h"

#include "app/game_state.h"

void RegisterStateCommands() {
#define KS_ADD_GLOBAL_COMMAND(name) AddGlobalCommand(#name, name);
  KS_STATE_GLOBAL_COMMANDS(KS_ADD_GLOBAL_COMMAND)
#undef KS_ADD_GLOBAL_COMMAND
  // The abilities panel's button runs the same command under a second name.
  AddGlobalCommand("ApplyAbility", GetItemFromAbilitiesPanel);
}
