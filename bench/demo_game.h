#pragma once
// The demo game as the benchmarks that play it load it (run from the project's folder).
#include <filesystem>
#include <memory>
#include <string>

#include "app/application.h"
#include "app/state_registry.h"
#include "game/game_controller.h"
#include "script/event_script.h"

// A fresh player "Bench" in a folder of its own under the temporary folder; the states made.
inline void OpenBenchPlayer(const std::string& folderName) {
  const auto folder = std::filesystem::temp_directory_path() / folderName;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  gApplication->profiles.SetPath((folder / "prefsdb.dat").string());
  gApplication->profiles.Open();
  gApplication->profiles.AddUser("Bench");
  RegisterStates();
}

// The demo's controller, made the application's and initialised.
inline std::unique_ptr<cGameController> LoadDemoController() {
  auto controller = std::make_unique<cGameController>("game.xml", "game_advanced.xml");
  gApplication->gameController = controller.get();
  InstallEventScript();
  controller->Init();
  return controller;
}
