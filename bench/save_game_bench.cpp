// Saving and loading the demo game's play-through with every location touched: each save
// writes every location's section and the preferences file; each load restores every tree
// from the file, the player's global sections and the controller's own section. The autosave
// is what a location switch's frame pays when the file goes to the writer's thread.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "demo_game.h"
#include "platform/framework/debug.h"
#include "platform/framework/prefs_db.h"

namespace {

// The demo game loaded into a controller, its locations built and the first one entered, for
// a player in a folder of its own.
struct stDemoGame {
  std::unique_ptr<cGameController> controller;
  stDemoGame() {
    OpenBenchPlayer("ks_save_bench");
    controller = LoadDemoController();
    controller->PreloadLocations(false, true);
    controller->GotoLocation(controller->startLocation, 0, 0, 0);
    while (!controller->UpdateLocationTransition(0.1f)) {
    }
    controller->UpdateLocationSwitch();
    controller->StartCurrentLocation();
  }
  void TouchEveryLocation() {
    for (auto& [id, info] : controller->locations) info.touched = true;
  }
};

stDemoGame& Demo() {
  static stDemoGame demo;
  return demo;
}

void BM_SaveGame(benchmark::State& state) {
  stDemoGame& demo = Demo();
  for (auto _ : state) {
    demo.TouchEveryLocation();
    demo.controller->SaveGame();
  }
}
BENCHMARK(BM_SaveGame)->Unit(benchmark::kMillisecond);

// The game's thread's CPU time of one save with background writes, as a switch makes it: the
// current location only, or every location a script reached into as well. The writer's
// thread (encoding, checksum, disk) is waited for outside the time.
void BM_Autosave(benchmark::State& state) {
  stDemoGame& demo = Demo();
  gApplication->profiles.SetWriteInBackground(true);
  for (auto _ : state) {
    if (state.range(0) != 0) demo.TouchEveryLocation();
    const double c0 = RO50::pfThreadCpuMs();
    demo.controller->SaveGame();
    state.SetIterationTime((RO50::pfThreadCpuMs() - c0) / 1000.0);
    gApplication->profiles.GetDB()->WaitForWrites();
  }
  gApplication->profiles.SetWriteInBackground(false);
}
BENCHMARK(BM_Autosave)
    ->ArgName("every_location")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_LoadGame(benchmark::State& state) {
  stDemoGame& demo = Demo();
  demo.TouchEveryLocation();
  demo.controller->SaveGame();
  for (auto _ : state) {
    demo.controller->PreloadLocations(true, true);
    demo.controller->LoadGlobalSave();
    demo.controller->LoadGame(false);
  }
}
BENCHMARK(BM_LoadGame)->Unit(benchmark::kMillisecond);

}  // namespace
