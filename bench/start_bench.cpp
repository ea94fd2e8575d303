// The game's start as a player sees it: the loading state from its first frame (the screen's
// entry) through its stages and the loading scene's hold to the main menu, drawn through the
// OpenGL back-end on SDL's offscreen driver, frames paced to 60 Hz, with the player file holding
// 1 or 20 players (the argument), each with the demo's whole play-through saved. The file is
// opened as the game opens it (the check of the players' progress left to the loading screen's
// steps) and the controller is made without its start-up, which the loading screen runs.
// The decode workers are the game's with a display (two). The sound manager is not made (no
// device on the offscreen driver).
//
// Printed for each stage: its frames and its longest frame, the main thread's CPU time (less a
// software back-end's pixel work) and the wall time; the worst of the runs. The counters:
// max_loading_frame_ms and max_loading_frame_cpu_ms, the longest frame from the screen's entry
// up to the main menu's request (the 50 ms a loading frame may take), and menu_late_ms: from
// the main menu's design time (its request, FinishLoading's, plus its appear of 0.3 s) to the
// first frame after which every picture its tree shows is on the display, in the frames' game
// time (0 when it is whole by then); the worst of the runs. The timed figure is the whole start.
// With KS_TRACE=1 in the environment each loading frame's update and draw are printed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/cursors.h"
#include "app/game_state.h"
#include "app/state_registry.h"
#include "demo_game.h"
#include "platform/framework/debug.h"
#include "platform/framework/renderer.h"
#include "platform/framework/texture.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "states/loading_state.h"

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr const char* kMenu = "main_menu";
// The main menu's appear time, FinishLoading's.
constexpr double kMenuAppearMs = 300;
// The most frames a start may take (60 s of game time).
constexpr int kMaxFrames = 3600;

// The stages' names, by cLoadingState's stage (the last: the hold).
const char* StageName(int stage) {
  static const char* const kNames[] = {"0 entry", "1 controller", "2 players, locations",
                                       "3 global save", "4 settings",  "5 complete",
                                       "6 hold"};
  return stage >= 0 && stage <= cLoadingState::kWaitStage ? kNames[stage] : "?";
}

bool OnDisplay(const std::shared_ptr<RO50::TTexture>& t) {
  return t && t->m_gpu && !t->m_cpuDirty;
}

// Every picture of the shown objects and graphics of root is on the display: loaded, and its
// device copy made whole.
bool ShownWhole(const cObject& root) {
  for (size_t i = 0; i < root.GetGraphicsCount(); ++i) {
    cGraphics* g = root.GetGraphics(i);
    if (!g || !g->IsVisible() || g->GetSource().empty()) continue;
    if (!g->IsLoaded()) return false;
    const stAnimationFrames& animation = std::as_const(*g).GetAnimation();
    if (!animation.textures.empty()) {
      for (const auto& t : animation.textures)
        if (!OnDisplay(t)) return false;
    } else if (g->GetTexture() && !OnDisplay(g->GetTexture())) {
      return false;
    }
  }
  for (size_t i = 0; i < root.GetChildCount(); ++i)
    if (const cObject* child = root.GetChild(i); child && child->IsVisible() && !ShownWhole(*child))
      return false;
  return true;
}

struct stStageFigures {
  int frames = 0;
  double cpuMs = 0, wallMs = 0;
};

// The player file with n players, each with the whole play-through: made once per n by a
// controller of its own, which then goes.
void MakePlayerFile(int n) {
  static int current = -1;
  if (current == n) return;
  OpenBenchPlayer("ks_start_bench_" + std::to_string(n));
  auto controller = LoadDemoController();
  controller->PreloadLocations(false, true);
  // The first player's play-through too.
  for (auto& [id, info] : controller->locations) info.touched = true;
  controller->SaveGame();
  HoldPlayers(*controller, n);
  LetGoOfDemoStates();
  gApplication->gameController = nullptr;
  controller.reset();
  current = n;
}

void BM_Start(benchmark::State& state) {
  if (!StartOffscreenGl()) {
    state.SkipWithError("no OpenGL back-end");
    return;
  }
  const int players = int(state.range(0));
  MakePlayerFile(players);
  // The loading screen's settings come with the program's (the services read them).
  if (!gApplication->config.loaded) gApplication->LoadConfigFile();
  if (!gApplication->inputManager) gApplication->inputManager = std::make_unique<cDrawnCursorInput>();
  if (!gApplication->particlesManager) gApplication->Services().CreateParticlesManager();
  cProfiles& profiles = gApplication->profiles;
  std::map<int, stStageFigures> worst;
  double worstCpu = 0, worstWall = 0, worstLate = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The file opened as the game opens it at start.
    profiles.SetSectionLayouts(nullptr);
    profiles.Close();
    profiles.SetCheckInSteps(true);
    profiles.Open();
    auto controller = std::make_unique<cGameController>("game.xml", "game_advanced.xml");
    gApplication->gameController = controller.get();
    InstallEventScript();
    gApplication->active = true;
    gApplication->currentState = nullptr;
    gApplication->requestedStateId = kStateLoading;
    auto* loading = static_cast<cLoadingState*>(GetGameState(kStateLoading));
    const int judgedBefore = profiles.JudgementCount();
    state.ResumeTiming();
    std::map<int, stStageFigures> stages;
    int requestFrame = -1, wholeFrame = -1;
    for (int frame = 0; frame < kMaxFrames && wholeFrame < 0; ++frame) {
      const bool loadingFrame = requestFrame < 0;
      const int stage = loading->active ? loading->GetStage() : 0;
      const auto t0 = std::chrono::steady_clock::now();
      const double c0 = RO50::pfThreadCpuMs();
      const int judged0 = profiles.JudgementCount();
      gApplication->Update(kFrame);
      const auto t1 = std::chrono::steady_clock::now();
      const double c1 = RO50::pfThreadCpuMs();
      gApplication->Draw();
      const auto t2 = std::chrono::steady_clock::now();
      const double c2 = RO50::pfThreadCpuMs();
      const RO50::TFrameCounts counts = RO50::TRenderer::GetInstance()->GetLastFrameCounts();
      const double cpu = c2 - c0 - counts.drawCpuMs;
      const double wall = std::chrono::duration<double, std::milli>(t2 - t0).count();
      // KS_TRACE: each loading frame's update and draw, and the sections the check judged.
      if (loadingFrame && getenv("KS_TRACE"))
        fprintf(stderr,
                "frame %3d stage %d: update %5.1f ms wall %5.1f CPU, draw %5.1f ms wall %5.1f CPU, "
                "%d copies of sections judged\n",
                frame, stage, std::chrono::duration<double, std::milli>(t1 - t0).count(), c1 - c0,
                std::chrono::duration<double, std::milli>(t2 - t1).count(), c2 - c1,
                profiles.JudgementCount() - judged0);
      if (loadingFrame) {
        stStageFigures& s = stages[stage];
        ++s.frames;
        s.cpuMs = std::max(s.cpuMs, cpu);
        s.wallMs = std::max(s.wallMs, wall);
        if (controller->pendingLocation != controller->locations.end() ||
            controller->GetCurrentLocationName() == kMenu)
          requestFrame = frame;
      }
      if (requestFrame >= 0 && controller->GetCurrentLocationName() == kMenu)
        if (const cObject* root = controller->GetCurrentLocationRoot(); root && ShownWhole(*root))
          wholeFrame = frame;
      std::this_thread::sleep_until(t0 + std::chrono::microseconds(16667));
    }
    state.PauseTiming();
    if (wholeFrame < 0) {
      state.SkipWithError("the main menu did not show whole within 60 s");
      return;
    }
    for (const auto& [stage, s] : stages) {
      stStageFigures& w = worst[stage];
      w.frames = std::max(w.frames, s.frames);
      w.cpuMs = std::max(w.cpuMs, s.cpuMs);
      w.wallMs = std::max(w.wallMs, s.wallMs);
      worstCpu = std::max(worstCpu, s.cpuMs);
      worstWall = std::max(worstWall, s.wallMs);
    }
    // The request's frame is frame 0 of the menu's time.
    const double late = (wholeFrame - requestFrame) * 1000.0 / 60 - kMenuAppearMs;
    worstLate = std::max(worstLate, std::max(0.0, late));
    if (profiles.HasNotices()) {
      state.SkipWithError("the start told the player of a damaged progress");
      return;
    }
    printf("players %d: %d copies of sections judged; the main menu requested at frame %d, whole "
           "at frame %d (%+.0f ms from its design time)\n",
           players, profiles.JudgementCount() - judgedBefore, requestFrame, wholeFrame, late);
    LetGoOfDemoStates();
    gApplication->gameController = nullptr;
    controller.reset();
    state.ResumeTiming();
  }
  printf("players %d, the worst of the runs:\n", players);
  for (const auto& [stage, s] : worst)
    printf("  stage %-22s %4d frames, longest %5.1f ms CPU, %5.1f ms wall\n", StageName(stage),
           s.frames, s.cpuMs, s.wallMs);
  fflush(stdout);
  state.counters["max_loading_frame_ms"] = worstWall;
  state.counters["max_loading_frame_cpu_ms"] = worstCpu;
  state.counters["menu_late_ms"] = worstLate;
}
BENCHMARK(BM_Start)->ArgName("players")->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
