// The resident set over a walk through every place of the demo game on the null back-end: a
// fresh play-through comes from the main menu into the hall, stands there, then enters every
// place of the game in turn (each standing 2 s, as a player looks around) and comes back to
// the hall to stand there again. What the hall holds at the walk's start and at its end are
// the same place's; a growth between them is what the places visited left behind.
//
// Each figure is taken once the place has stood 2 s and the memory thread has done what it
// was handed (the game's own trim among it): start_rss_mb and end_rss_mb the process's
// resident set in the hall, rss_growth_mb their difference; pool_start_mb and pool_end_mb the
// scene's record pool (the objects' and pictures' records); heap_start_mb and heap_end_mb the
// C heap in use. Each place's resident set is printed too.
//
// The argument is how the rooms' trees are made: 0 as each place is first entered (as the
// other benchmarks play), 1 all of them before the walk, as the loading screen does.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "app/cursors.h"
#include "app/game_state_id.h"
#include "demo_game.h"
#include "platform/framework/framework_main.h"
#include "platform/framework/freed_memory.h"
#include "platform/framework/null_renderer.h"
#include "platform/framework/texture.h"
#include "scene/record_pool.h"

namespace {

constexpr double kMiB = 1024.0 * 1024.0;
constexpr float kFrame = 1.0f / 60;
const char* const kHall = "hall";
// The last room: its closing cut-scene leaves the play for the credits.
const char* const kEnding = "ending";

struct stMemory {
  double resident = 0, pool = 0, live = 0, heap = 0;
};

// Once what was handed to the memory thread is freed.
stMemory Measure() {
  RO50::pfWaitForFreedMemory();
  const struct mallinfo2 heap = mallinfo2();
  return {double(ResidentBytes()) / kMiB, double(SceneRecordPoolBytes()) / kMiB,
          double(SceneRecordLiveBytes()) / kMiB, double(heap.uordblks) / kMiB};
}

// Frames paced to 60 Hz, as the display would (pictures decoded ahead need the time between).
void Frames(int n) {
  for (int i = 0; i < n; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    DemoFrame(kFrame);
    std::this_thread::sleep_until(t0 + std::chrono::microseconds(16667));
  }
}

// The place entered by a fade, once it has come in whole (10 s at most), then standing 2 s.
bool Visit(cGameController& c, const std::string& id) {
  c.GotoLocation(id, 0.4f, 0.4f, 0);
  for (int i = 0; i < 600 && c.IsSwitching(); ++i) Frames(1);
  Frames(120);
  return c.GetCurrentLocationName() == id;
}

void BM_ResidentOverAWalk(benchmark::State& state) {
  static const bool started = [] {
    RO50::FrameworkInit(false);
    RO50::NullRenderer::SetRecording(false);
    gApplication->profiles.SetWriteInBackground(true);
    OpenBenchPlayer("ks_resident_walk_bench");
    return true;
  }();
  (void)started;
  RO50::TTexture::SetDecodeWorkers(2);
  if (!gApplication->inputManager) gApplication->inputManager = std::make_unique<cDrawnCursorInput>();
  stMemory start, end;
  for (auto _ : state) {
    auto controller = LoadDemoController();
    gApplication->active = true;
    gApplication->currentState = nullptr;
    gApplication->inputManager->pointer = {0, 0};
    const bool preloaded = state.range(0) != 0;
    if (preloaded)
      while (controller->PreloadLocations(true, false) < 1.0f) {
      }
    controller->GotoLocation("main_menu", 0, 0, 0);
    Frames(30);
    if (!Visit(*controller, kHall)) {
      state.SkipWithError("the walk did not reach the hall");
      return;
    }
    start = Measure();
    printf("null back-end, %s: the resident set in each place after 2 s there\n",
           preloaded ? "every tree made first" : "each tree made on the first visit");
    printf("  %-24s %6.1f MiB (the walk's start)\n", kHall, start.resident);
    std::vector<std::string> places;
    for (const auto& [id, info] : controller->locations)
      if (id != kHall && id != kEnding && !IsScreenStateId(info.configuredGameState))
        places.push_back(id);
    for (const std::string& id : places) {
      if (!Visit(*controller, id)) {
        state.SkipWithError(("the walk did not reach " + id).c_str());
        return;
      }
      const stMemory m = Measure();
      printf("  %-24s %6.1f MiB (the record pool %4.1f MiB, %4.1f in records, the C heap in use "
             "%5.1f MiB)\n",
             id.c_str(), m.resident, m.pool, m.live, m.heap);
    }
    if (!Visit(*controller, kHall)) {
      state.SkipWithError("the walk did not come back to the hall");
      return;
    }
    end = Measure();
    printf("  %-24s %6.1f MiB (the walk's end)\n", kHall, end.resident);
    printf("  the record pool %.1f -> %.1f MiB (in records %.1f -> %.1f), the C heap in use "
           "%.1f -> %.1f MiB\n",
           start.pool, end.pool, start.live, end.live, start.heap, end.heap);
    fflush(stdout);
    LetGoOfDemoStates();
    gApplication->gameController = nullptr;
    controller.reset();
  }
  state.counters["start_rss_mb"] = start.resident;
  state.counters["end_rss_mb"] = end.resident;
  state.counters["rss_growth_mb"] = end.resident - start.resident;
  state.counters["pool_start_mb"] = start.pool;
  state.counters["pool_end_mb"] = end.pool;
  state.counters["pool_live_start_mb"] = start.live;
  state.counters["pool_live_end_mb"] = end.live;
  state.counters["heap_start_mb"] = start.heap;
  state.counters["heap_end_mb"] = end.heap;
}
BENCHMARK(BM_ResidentOverAWalk)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
