// locations.xml: the list of locations and their cheat keys, read into a game controller.
#include "app/application.h"
#include "fuzz_support.h"
#include "game/game_controller.h"
#include "script/event_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = FuzzWriteFile("locations.xml", data, size);
  cGameController controller;
  gApplication->gameController = &controller;
  InstallEventScript();
  controller.LoadLocationsFile(path, false);
  controller.LoadLocationsFile(path, true);
  gApplication->gameController = nullptr;
  FuzzEndInput();
  return 0;
}
