// A damaged saved section, loaded by the part of the game that owns it through its own load
// call: each game state's LoadState, and the panels' (goals, tasks, videos, tutorial,
// inventory and item maker, map locks). The first byte of the input picks the loader, the rest
// is the section's property-bag image; the loaded state is saved again, as the next save
// would. The game is the shipped one (assets/game.xml), built once.
#include "app/application.h"
#include "app/game_state.h"
#include "app/property_bag.h"
#include "app/state_registry.h"
#include "fuzz_support.h"
#include "game/game_controller.h"
#include "game/inventory.h"
#include "game/tutorial.h"
#include "panels/goals_list.h"
#include "panels/panel_parts.h"
#include "panels/tasks_board.h"
#include "panels/video_collector.h"
#include "script/event_script.h"

namespace {

enum enPanelLoader {
  kGoals = kGameStateCount,
  kTasks,
  kVideos,
  kTutorial,
  kInventory,
  kItemMaker,
  kMapLocks,
  kLoaderCount
};

cGameController& Game() {
  static cGameController* controller = [] {
    // The panels bind to the controller's GUI as they do in the game.
    RegisterPanelParts();
    auto* c = new cGameController("game.xml");
    gApplication->gameController = c;
    InstallEventScript();
    RegisterStates();
    c->Init();
    return c;
  }();
  return *controller;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 0x7FFFFFFF) return 0;
  cGameController& c = Game();
  const int loader = data[0] % kLoaderCount;
  cPropertyBag bag;
  bag.SetSection("fuzzed_section");
  bag.Parse(data + 1, int32_t(size - 1));
  cPropertyBag again;
  if (loader < kGameStateCount) {
    if (cGameState* state = GetGameState(loader)) {
      state->LoadState(bag);
      state->SaveState(again);
      // The next input finds the state as a new game would.
      state->Reset();
      state->LoadConfig();
    }
  } else {
    switch (loader) {
      case kGoals:
        cGoalsList::Instance().LoadState(bag);
        cGoalsList::Instance().SaveState(again);
        cGoalsList::Reset();
        break;
      case kTasks:
        cTasksBoard::Instance().LoadState(bag);
        cTasksBoard::Instance().SaveState(again);
        cTasksBoard::Reset();
        break;
      case kVideos:
        cVideoCollector::Instance().LoadState(bag);
        cVideoCollector::Instance().SaveState(again);
        break;
      case kTutorial:
        gTutorial.LoadState(&bag);
        gTutorial.SaveState(&again);
        gTutorial.Reset();
        break;
      case kInventory:
        c.inventory.Clear();
        c.inventory.LoadState(bag);
        c.inventory.SaveState(again);
        c.inventory.Clear();
        break;
      case kItemMaker:
        c.inventory.LoadMakerState(bag);
        c.inventory.SaveMakerState(again);
        c.inventory.Clear();
        break;
      case kMapLocks:
        c.LoadMapLocks(bag);
        break;
      default:
        break;
    }
  }
  again.Serialize();
  FuzzEndInput();
  return 0;
}
