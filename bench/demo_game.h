#pragma once
// The demo game as the benchmarks (and the frame-count test) that play it load it (run from
// the project's folder).
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/application.h"
#include "app/profiles.h"
#include "app/game_state.h"
#include "app/state_registry.h"
#include "game/game_controller.h"
#include "platform/framework/framework_main.h"
#include "platform/framework/null_renderer.h"
#include "platform/framework/platform.h"
#include "platform/framework/prefs_db.h"
#include "platform/framework/renderer.h"
#include "program/shell_services.h"
#include "script/event_script.h"

// A folder of this run's own: `name` and the process's id, under the data folder a test is
// given (XDG_DATA_HOME), else under the temporary folder, so two runs at once never share one.
// Whatever an earlier run with the same id left there is removed.
inline std::filesystem::path FreshRunFolder(const std::string& name) {
  const char* home = std::getenv("XDG_DATA_HOME");
  const std::filesystem::path base =
      home && *home ? std::filesystem::path(home) : std::filesystem::temp_directory_path();
  const std::filesystem::path folder = base / (name + "_" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

// A fresh player "Bench" in a folder of this run's own (FreshRunFolder); the program's
// services installed, its modules (states, widget kinds, actions) registered and its texture
// atlas made, as the game does at start-up: without the widget kinds a surface or an alpha
// mask loads as a plain object, and without the atlas a packed picture is not found.
inline void OpenBenchPlayer(const std::string& folderName) {
  if (!gApplication->HasServices()) gApplication->SetServices(&GetProgramServices());
  static const bool registered = gApplication->Services().RegisterModules();
  (void)registered;
  if (!gApplication->textureAtlas) gApplication->Services().CreateTextureAtlas();
  const auto folder = FreshRunFolder(folderName);
  gApplication->profiles.SetPath((folder / "prefsdb.dat").string());
  gApplication->profiles.Open();
  gApplication->profiles.AddUser("Bench");
}

// The demo's controller, made the application's and initialised.
inline std::unique_ptr<cGameController> LoadDemoController() {
  auto controller = std::make_unique<cGameController>("game.xml", "game_advanced.xml");
  gApplication->gameController = controller.get();
  InstallEventScript();
  controller->Init();
  return controller;
}

// The demo's controller for a suite of tests playing it: loaded, the application active with
// no state yet. EndDemoSuite lets it go with the application's states. The null back-end
// records no draws meanwhile: a suite plays the demo for thousands of frames, and a record of
// each draw would grow all the while (most of such a suite's time went into copying them). A
// test that reads the draws records them around its own frames (RecordedDraws).
inline cGameController* BeginDemoSuite() {
  RO50::NullRenderer::SetRecording(false);
  cGameController* controller = LoadDemoController().release();
  gApplication->active = true;
  gApplication->currentState = nullptr;
  return controller;
}
// The states outlive the controller: each is reset while the controller stands and forgets it,
// so that none stays entered with it let go (a mini-game left current would keep it, and its
// hold on its GUI, into the next controller's play, which would not enter it again).
inline void LetGoOfDemoStates() {
  gApplication->currentState = nullptr;
  gApplication->stateHistory.clear();
  for (cGameState* state : gGameStates)
    if (state) {
      state->Reset();
      state->controller = nullptr;
    }
}
inline void EndDemoSuite(cGameController*& controller) {
  LetGoOfDemoStates();
  gApplication->gameController = nullptr;
  delete controller;
  controller = nullptr;
  RO50::NullRenderer::SetRecording(true);
}

// The draws of what `frame` draws, on the null back-end, in order.
template <typename tFrame>
std::vector<RO50::TDrawRecord> RecordedDraws(tFrame frame) {
  RO50::NullRenderer::SetRecording(true);
  RO50::NullRenderer::ClearDraws();
  frame();
  std::vector<RO50::TDrawRecord> draws = RO50::NullRenderer::Draws();
  RO50::NullRenderer::SetRecording(false);
  return draws;
}

// The OpenGL back-end on SDL's offscreen driver (no X server), once per program; false when
// it cannot start. It stays for the rest of the program.
inline bool StartOffscreenGl() {
  static const bool ok = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    return RO50::FrameworkInit(true) &&
           RO50::TPlatform::GetInstance()->SetDisplay(1024, 768, false);
  }();
  if (ok) RO50::TRenderer::GetInstance()->Reset();
  return ok;
}

// Whether what the screen shows of a location switch has moved yet, asked after each frame
// from its request on: the fade-out has begun to darken, or the new location has begun to
// come in (its slide, its fade-in, a fade of 0's cross-fade from the old picture), or a slide's
// old picture has set off ahead of a new location not ready yet. Until then the old location
// stands as it was; the frame that switches still shows it.
inline bool SwitchHasMoved(const cGameController& c) {
  if (c.pendingLocation != c.locations.end()) return c.GetSwitchCover() > 0 || c.slideLead > 0;
  return c.transitionElapsed > 0 || c.appearTime <= 0;
}

// The player file holds n players, each with the whole play-through of controller saved (every
// location's section, touched for it); the first is the current one. The file is written and
// the write waited for.
inline void HoldPlayers(cGameController& controller, int n) {
  cProfiles& profiles = gApplication->profiles;
  RO50::TPrefsDB* db = profiles.GetDB();
  while (db->GetNumUsers() > n) db->DeleteUser(db->GetNumUsers() - 1);
  while (db->GetNumUsers() < n) {
    profiles.AddUser("Player " + std::to_string(db->GetNumUsers()));
    for (auto& [id, info] : controller.locations) info.touched = true;
    controller.SaveGame();
  }
  db->SetCurrentUser(0);
  profiles.Save();
  profiles.WaitForWrites();
}

// The process's resident set now, in bytes.
inline uint64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  uint64_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * uint64_t(sysconf(_SC_PAGESIZE));
}

// One application frame as the frame loop makes it: the update, then the draw.
inline void DemoFrame(float dt) {
  gApplication->Update(dt);
  gApplication->Draw();
}
