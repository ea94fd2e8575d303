#include "program/register_modules.h"

#include "app/game_state.h"
#include "app/state_registry.h"
#include "game/controller_parts.h"
#include "hog/register_hog_states.h"
#include "minigames/register_minigame_states.h"
#include "panels/panel_actions.h"
#include "panels/panel_commands.h"
#include "panels/panel_parts.h"
#include "platform/framework/debug.h"
#include "program/program_neighbours.h"
#include "scene/bone_animation.h"
#include "script/actions_catalogue.h"
#include "script/script_action.h"
#include "states/global_commands.h"
#include "states/register_states.h"
#include "widgets/widgets.h"

void RegisterStates() {
  // Every state starts with the global commands, so they are added before any state is made.
  RegisterPanelCommands();
  RegisterStateCommands();
  RegisterMainStates();
  RegisterHogStates();
  RegisterMinigameStates();
  CreateRegisteredStates();
}

bool RegisterProgramModules() {
  bool complete = true;
  RegisterPanelActions();
  // An action without its body would do nothing in every script that uses it.
  for (int type : MissingActionRunners()) {
    RO50::pfWriteDbg("script action %s has no body recorded\n", GetActionName(type));
    complete = false;
  }
  // The controller saves, loads and steps its parts; one missing would drop its sections from
  // every save.
  RegisterPanelParts();
  for (const std::string& name : MissingControllerParts()) {
    RO50::pfWriteDbg("the game controller's part '%s' was never registered\n", name.c_str());
    complete = false;
  }
  RegisterStates();
  // A command missing from the table would leave its buttons dead in every state.
  for (const std::string& name : MissingGlobalCommands()) {
    RO50::pfWriteDbg("global command %s was never added\n", name.c_str());
    complete = false;
  }
  InstallProgramNeighbourServices();
  RegisterWidgets();
  // StartAnimation makes its bone animations through this factory; without it they do nothing.
  InstallBoneAnimations();
  return complete;
}

void UnregisterProgramModules() {
  WithdrawProgramNeighbourServices();
  WithdrawControllerParts();
  UnregisterStates();
  ShutdownWidgets();
}
