#include "program/register_modules.h"

#include "hog/register_hog_states.h"
#include "minigames/register_minigame_states.h"
#include "scene/bone_animation.h"
#include "states/program_neighbours.h"
#include "states/register_states.h"
#include "states/state_registry.h"
#include "widgets/widgets.h"

void RegisterStates() {
  RegisterMainStates();
  RegisterHogStates();
  RegisterMinigameStates();
  CreateRegisteredStates();
}

void RegisterProgramModules() {
  RegisterStates();
  InstallProgramNeighbourServices();
  RegisterWidgets();
  // StartAnimation makes its bone animations through this factory; without it they do nothing.
  InstallBoneAnimations();
}

void UnregisterProgramModules() {
  WithdrawProgramNeighbourServices();
  UnregisterStates();
  ShutdownWidgets();
}
