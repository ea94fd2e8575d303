// The longest frame of a location switch in the demo game on the null back-end: a fresh
// play-through walks hall, study, garden (a slide), lab and back, each first visit included;
// every frame is one application update and draw. The counter max_frame_ms is the worst frame
// of the walk (the 60 Hz budget is 16.7 ms); the timed figure is the whole walk, frames paced
// to 60 Hz.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include <cstdio>
#include <cstdlib>

#include "app/application.h"
#include "game/game_controller.h"
#include "platform/framework/null_renderer.h"
#include "platform/framework/texture.h"
#include "script/event_script.h"
#include "states/state_registry.h"

namespace {

struct stStep {
  const char* location;
  float fade, appear;
  int direction;
};
// The exits of the demo: fades of 0.4 s, a slide to the garden, a fade of 0 back.
const stStep kWalk[] = {{"study", 0.4f, 0.4f, 0}, {"garden", 0, 0.8f, 1},
                        {"lab", 0.4f, 0.4f, 0},   {"hall", 0, 0.5f, 0},
                        {"study", 0.4f, 0.4f, 0}};
constexpr float kFrame = 1.0f / 60;

struct stPlayer {
  stPlayer() {
    const auto folder = std::filesystem::temp_directory_path() / "ks_switch_bench";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    gApplication->profiles.SetPath((folder / "prefsdb.dat").string());
    gApplication->profiles.Open();
    gApplication->profiles.AddUser("Bench");
    RO50::NullRenderer::SetRecording(false);
    RegisterStates();
  }
};

// One application frame, paced to 60 Hz as the display would (pictures decoded ahead need the
// time between frames); returns the frame's own length in milliseconds.
double Frame() {
  const auto t0 = std::chrono::steady_clock::now();
  gApplication->Update(kFrame);
  gApplication->Draw();
  const auto t1 = std::chrono::steady_clock::now();
  std::this_thread::sleep_until(t0 + std::chrono::microseconds(16667));
  return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

void BM_LocationSwitchLongestFrame(benchmark::State& state) {
  static stPlayer player;
  // The argument: threads that decode pictures ahead (the game has two with a display).
  RO50::TTexture::SetDecodeWorkers(int(state.range(0)));
  // The worst frame of each walk; the median over the walks keeps a stall of the shared
  // machine out of the figure.
  std::vector<double> worst;
  for (auto _ : state) {
    state.PauseTiming();
    auto controller = std::make_unique<cGameController>("game.xml", "game_advanced.xml");
    gApplication->gameController = controller.get();
    InstallEventScript();
    controller->Init();
    gApplication->active = true;
    gApplication->currentState = nullptr;
    state.ResumeTiming();
    double w = 0;
    controller->GotoLocation(controller->startLocation, 0, 0, 0);
    for (int i = 0; i < 30; ++i) w = std::max(w, Frame());
    for (const stStep& s : kWalk) {
      // The exit's click runs in a frame: the request is part of it.
      const auto t0 = std::chrono::steady_clock::now();
      controller->GotoLocation(s.location, s.fade, s.appear, s.direction);
      const double request =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      for (int i = 0; i < 60; ++i) {
        const double f = Frame() + (i == 0 ? request : 0);
        if (getenv("KS_TRACE") && f > 2) fprintf(stderr, "%s frame %d: %.1f ms\n", s.location, i, f);
        w = std::max(w, f);
      }
    }
    worst.push_back(w);
    state.PauseTiming();
    gApplication->currentState = nullptr;
    gApplication->gameController = nullptr;
    controller.reset();
    state.ResumeTiming();
  }
  std::sort(worst.begin(), worst.end());
  state.counters["max_frame_ms"] = worst.empty() ? 0 : worst[worst.size() / 2];
}
BENCHMARK(BM_LocationSwitchLongestFrame)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
