// Saving and loading the demo game's play-through with every location touched: each save
// writes every location's section and the preferences file; each load restores every tree
// from the file, the player's global sections and the controller's own section. The autosave
// is what a location switch's frame pays when the file goes to the writer's thread. The file
// then holds more players, each with the same play-through: a save's cost, and the start-up
// check's (every section of every player judged once), against the number of players.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "app/profiles.h"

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
    // Bounded: a switch that waits for pictures the null display never takes would hold the
    // bench for ever.
    for (int step = 0; step < 100 && !controller->UpdateLocationTransition(0.1f); ++step) {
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

void HoldPlayers(stDemoGame& demo, int n) { ::HoldPlayers(*demo.controller, n); }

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
  HoldPlayers(demo, int(state.range(1)));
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
    ->ArgNames({"every_location", "players"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 20})
    ->Args({1, 20})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A save with the write waited for (encoding, checksum, the file and its backup on disk), as
// the game's last save at quit makes it.
void BM_SaveWaited(benchmark::State& state) {
  stDemoGame& demo = Demo();
  HoldPlayers(demo, int(state.range(0)));
  for (auto _ : state) {
    demo.controller->SaveGame();
    gApplication->profiles.WaitForWrites();
  }
}
BENCHMARK(BM_SaveWaited)->ArgName("players")->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);

// The start-up check as the game makes it: the file opened (read, judged by parsing alone
// while no layouts are known), then the controller's layouts given, which judge every player's
// sections by what the game can hold. judged_per_section: the copies of a section judged, per
// section stored; 1 when each is judged once.
void BM_StartupCheck(benchmark::State& state) {
  stDemoGame& demo = Demo();
  const int players = int(state.range(0));
  HoldPlayers(demo, players);
  cProfiles& profiles = gApplication->profiles;
  int sections = 0;
  for (const std::string& key : profiles.GetDB()->GetKeys(0))
    if (key.size() > 5 && key.compare(key.size() - 5, 5, "_size") == 0 &&
        profiles.GetDB()->GetInt(key, 0, 0) > 0)
      ++sections;
  const auto layouts = [&demo](const std::string& section, const tSavedRecord& record,
                               cSavedLayout& layout) {
    return demo.controller->DescribeSavedSection(section, record, layout);
  };
  int judged = 0;
  for (auto _ : state) {
    state.PauseTiming();
    profiles.SetSectionLayouts(nullptr);
    profiles.Close();
    state.ResumeTiming();
    profiles.Open();
    profiles.SetSectionLayouts(layouts);
    judged = profiles.JudgementCount();
  }
  state.counters["sections_per_player"] = sections;
  state.counters["judged_per_section"] = double(judged) / double(sections * players);
}
BENCHMARK(BM_StartupCheck)->ArgName("players")->Arg(1)->Arg(5)->Arg(20)->Unit(
    benchmark::kMillisecond);

// The same start as the game makes it now: the check waits for the loading screen, which runs
// it a step a frame. open_ms: the file's opening (read, decoded, the backup too) with the
// layouts given; longest_step_ms: the game thread's CPU time of the longest step, what one
// loading frame pays for it; steps: the frames it takes. The time is the whole: opening and
// every step.
void BM_StartupCheckInSteps(benchmark::State& state) {
  stDemoGame& demo = Demo();
  HoldPlayers(demo, int(state.range(0)));
  cProfiles& profiles = gApplication->profiles;
  const auto layouts = [&demo](const std::string& section, const tSavedRecord& record,
                               cSavedLayout& layout) {
    return demo.controller->DescribeSavedSection(section, record, layout);
  };
  double open = 0, longest = 0;
  int steps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    profiles.SetSectionLayouts(nullptr);
    profiles.Close();
    profiles.SetCheckInSteps(true);
    state.ResumeTiming();
    const double c0 = RO50::pfThreadCpuMs();
    profiles.Open();
    profiles.SetSectionLayouts(layouts);
    open = RO50::pfThreadCpuMs() - c0;
    longest = 0;
    steps = 0;
    for (bool done = false; !done; ++steps) {
      const double s0 = RO50::pfThreadCpuMs();
      done = profiles.CheckPlayersStep();
      longest = std::max(longest, RO50::pfThreadCpuMs() - s0);
    }
    state.PauseTiming();
    profiles.SetCheckInSteps(false);
    state.ResumeTiming();
  }
  state.counters["open_ms"] = open;
  state.counters["longest_step_ms"] = longest;
  state.counters["steps"] = steps;
}
BENCHMARK(BM_StartupCheckInSteps)->ArgName("players")->Arg(1)->Arg(20)->Unit(
    benchmark::kMillisecond);

void BM_LoadGame(benchmark::State& state) {
  stDemoGame& demo = Demo();
  HoldPlayers(demo, 1);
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
