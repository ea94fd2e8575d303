// The hint's target search runs synchronously on the player's click: FindHintTarget over the
// demo game with every location loaded, from each location of the play-through in turn, and
// the map's refresh, which searches every started location.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "demo_game.h"

namespace {

struct stDemoGame {
  std::unique_ptr<cGameController> controller;
  stDemoGame() {
    OpenBenchPlayer("ks_hint_search_bench");
    controller = LoadDemoController();
    controller->PreloadLocations(false, true);
    for (auto& [id, info] : controller->locations) info.started = true;
  }
  // A switch to the location where the player is already is none: nothing to wait for.
  void Enter(const std::string& id) {
    if (controller->GetCurrentLocationName() == id) return;
    controller->GotoLocation(id, 0, 0, 0);
    for (int step = 0; step < 100 && !controller->UpdateLocationTransition(0.1f); ++step) {
    }
    controller->UpdateLocationSwitch();
  }
};

stDemoGame& Demo() {
  static stDemoGame demo;
  return demo;
}

const char* const kPlaces[] = {"hall", "study", "garden", "lab", "gallery"};

void BM_FindHintTarget(benchmark::State& state) {
  stDemoGame& demo = Demo();
  demo.Enter(kPlaces[state.range(0)]);
  for (auto _ : state) benchmark::DoNotOptimize(demo.controller->FindHintTarget());
  state.SetLabel(kPlaces[state.range(0)]);
}
BENCHMARK(BM_FindHintTarget)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

void BM_UpdateMapHints(benchmark::State& state) {
  stDemoGame& demo = Demo();
  demo.Enter("hall");
  for (auto _ : state) demo.controller->UpdateMapHints();
}
BENCHMARK(BM_UpdateMapHints)->Unit(benchmark::kMicrosecond);

}  // namespace

