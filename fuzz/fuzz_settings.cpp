// The game layer's settings: the input is a game.xml, read by a new game controller (its own
// keys, then every game state's configuration, mini-games included, in id order).
#include "app/application.h"
#include "app/state_registry.h"
#include "fuzz_support.h"
#include "game/game_controller.h"
#include "script/event_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = FuzzWriteFile("game.xml", data, size);
  {
    cGameController controller(path);
    gApplication->gameController = &controller;
    InstallEventScript();
    RegisterStates();
    controller.Init();
    UnregisterStates();
    gApplication->gameController = nullptr;
  }
  FuzzEndInput();
  return 0;
}
