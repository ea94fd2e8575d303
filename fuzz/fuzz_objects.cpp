// Object files through the object factory, with templates: the input is the file "obj.xml";
// a second part after "\n====\n" is "tpl.xml", which the first (or itself) may name as its
// template. Objects are read with the game's script installed, as a location is.
#include "app/application.h"
#include "fuzz_support.h"
#include "game/game_controller.h"
#include "scene/object.h"
#include "scene/scene_services.h"
#include "script/event_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static cGameController* controller = [] {
    auto* c = new cGameController();
    gApplication->gameController = c;
    InstallEventScript();
    return c;
  }();
  (void)controller;
  std::string_view first, second;
  FuzzSplit(std::string_view(reinterpret_cast<const char*>(data), size), first, second);
  FuzzWriteFile("tpl.xml", second.empty() ? first : second);
  const std::string path = FuzzWriteFile("obj.xml", first);
  PlainSceneHost().locationFolder = FuzzFolder();
  delete LoadObjectFile(path);
  PlainSceneHost().locationFolder.clear();
  FuzzEndInput();
  return 0;
}
