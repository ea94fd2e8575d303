/*
 * Expands the header's command lists into registrations, each handler under its own function name.
 */
#include "panels/panel_commands.h"

#include "app/game_state.h"

void RegisterPanelCommands() {
#define KS_ADD_GLOBAL_COMMAND(name) AddGlobalCommand(#name, name);
  KS_PANEL_GLOBAL_COMMANDS(KS_ADD_GLOBAL_COMMAND)
#undef KS_ADD_GLOBAL_COMMAND
  AddGlobalCommand("OpenOptionsDialog", OpenOptionsDialog);
}
