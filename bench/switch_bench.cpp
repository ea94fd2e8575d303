// The longest frame of a location switch in the demo game on the null back-end: a fresh
// play-through walks from the main menu into the hall, opens the lockbox's puzzle there and
// closes it, walks study, garden (a slide), lab and back, each first visit included, and
// opens the chest's close-up in the garden (its pictures and its blurred back); every
// frame is one application update and draw, and each room stands for 2 s before its exit is
// clicked, as a player looks around first. The counter max_frame_cpu_ms is the main
// thread's CPU time in the worst frame of the walk (the 60 Hz budget is 16.7 ms), the median
// over the walks. On the null back-end it leaves out the time that back-end spends setting
// pixels, a GPU's work (the close-up's blurred back alone takes ~90 ms there); through OpenGL
// it holds all the driver did on the thread, llvmpipe's vertex work and shader compiles
// included. The timed figure is the whole walk, frames paced to 60 Hz. Through OpenGL,
// max_frame_upload_kb and max_frame_readback_px are the most one frame of the walk sent to the
// device and read back from it. max_click_to_move_frames is the most frames from an exit's
// click (frame 0) to the first frame that shows its transition move, and exit_pictures_mb the
// most the pictures made ready for the exits held at once (their pixels; the device holds a
// copy of each too). Each exit's figures are printed: the frames to its first move and to its
// switch (the worst of the walks), and the autosave's CPU time on the switch's frame (the
// median).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include <cstdio>
#include <cstdlib>

#include "demo_game.h"
#include "platform/framework/backend.h"
#include "platform/framework/debug.h"
#include "platform/framework/framework_main.h"
#include "platform/framework/null_renderer.h"
#include "platform/framework/platform.h"
#include "platform/framework/renderer.h"
#include "platform/framework/texture.h"
#include "scene/object.h"

namespace {

struct stStep {
  const char* location;
  float fade, appear;
  int direction;
  // Objects clicked in turn once the location is in (their scripts run as a click's would).
  std::vector<const char*> clicks;
};
// From the main menu into the hall, where the lockbox's puzzle opens and closes again; then
// the exits of the demo: fades of 0.4 s, a slide to the garden, a fade of 0 back.
const stStep kWalk[] = {{"hall", 0.4f, 0.4f, 0, {"lockbox", "lockbox_close"}},
                        {"study", 0.4f, 0.4f, 0, {}},
                        {"garden", 0, 0.8f, 1, {}},
                        {"lab", 0.4f, 0.4f, 0, {}},
                        {"hall", 0, 0.5f, 0, {}},
                        {"study", 0.4f, 0.4f, 0, {}}};
const char* const kMenu = "main_menu";
// Shown (and hidden again) once its location is in.
const char* const kCloseUp = "closeup_chest";
constexpr float kFrame = 1.0f / 60;
// The frames played after an exit's click.
constexpr int kExitFrames = 60;

struct stPlayer {
  stPlayer() {
    RO50::NullRenderer::SetRecording(false);
    // As in the game, the autosave hands its file to the writer's thread.
    gApplication->profiles.SetWriteInBackground(true);
    OpenBenchPlayer("ks_switch_bench");
  }
};

// The most one frame of the walk uploaded and read back.
RO50::TFrameCounts gWorstCounts;

// One application frame, paced to 60 Hz as the display would (pictures decoded ahead need the
// time between frames); returns the main thread's CPU time of the frame in milliseconds.
double Frame() {
  const auto t0 = std::chrono::steady_clock::now();
  const double c0 = RO50::pfThreadCpuMs();
  DemoFrame(kFrame);
  const RO50::TFrameCounts c = RO50::TRenderer::GetInstance()->GetLastFrameCounts();
  const double cpu = RO50::pfThreadCpuMs() - c0 - c.drawCpuMs;
  gWorstCounts.bytesUploaded = std::max(gWorstCounts.bytesUploaded, c.bytesUploaded);
  gWorstCounts.pixelsReadBack = std::max(gWorstCounts.pixelsReadBack, c.pixelsReadBack);
  std::this_thread::sleep_until(t0 + std::chrono::microseconds(16667));
  return cpu;
}

// The worst frame of what a click does (its own time counted in the first frame) and the
// frames that follow it, each shown to after(frame) once played; KS_TRACE names those over
// 2 ms.
template <class tClick, class tAfter = void (*)(int)>
double Play(tClick&& click, int frames, const std::string& what,
            tAfter&& after = [](int) {}) {
  const double c0 = RO50::pfThreadCpuMs();
  click();
  const double clicked = RO50::pfThreadCpuMs() - c0;
  double w = 0;
  for (int i = 0; i < frames; ++i) {
    const double f = Frame() + (i == 0 ? clicked : 0);
    after(i);
    if (getenv("KS_TRACE") && f > 2)
      fprintf(stderr, "%s, frame %d: %.1f ms\n", what.c_str(), i, f);
    w = std::max(w, f);
  }
  return w;
}

// What one exit of the walk measured, over the walks.
struct stExitFigures {
  std::string from;
  int moved = -1, in = -1;  // the worst of the walks
  std::vector<double> autosaveMs;
};

void PrintExitFigures(const char* name, const std::vector<stExitFigures>& exits) {
  printf("%s: frames from the click (frame 0), after 2 s in the room\n", name);
  for (size_t i = 0; i < exits.size(); ++i) {
    std::vector<double> ms = exits[i].autosaveMs;
    std::sort(ms.begin(), ms.end());
    const stStep& s = kWalk[i];
    printf("  %-6s -> %-6s %-11s first move at frame %2d, in at frame %2d, autosave %.2f ms CPU\n",
           exits[i].from.c_str(), s.location,
           s.direction ? "(slide)" : s.fade > 0 ? "(fade)" : "(fade of 0)", exits[i].moved,
           exits[i].in, ms.empty() ? 0.0 : ms[ms.size() / 2]);
  }
  fflush(stdout);
}

void BM_LocationSwitchLongestFrame(benchmark::State& state) {
  static stPlayer player;
  // The argument: threads that decode pictures ahead (the game has two with a display).
  RO50::TTexture::SetDecodeWorkers(int(state.range(0)));
  // The worst frame of each walk; the median over the walks keeps a stall of the shared
  // machine out of the figure.
  std::vector<double> worst;
  gWorstCounts = {};
  std::vector<stExitFigures> exits(std::size(kWalk));
  uint64_t mostHeld = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto controller = LoadDemoController();
    gApplication->active = true;
    gApplication->currentState = nullptr;
    state.ResumeTiming();
    double w = 0;
    controller->GotoLocation(kMenu, 0, 0, 0);
    for (int i = 0; i < 30; ++i) w = std::max(w, Frame());
    for (size_t step = 0; step < std::size(kWalk); ++step) {
      const stStep& s = kWalk[step];
      // The room stands for 2 s before its exit is clicked.
      for (int i = 0; i < 120; ++i) {
        w = std::max(w, Frame());
        mostHeld = std::max(mostHeld, controller->exitPictures.HeldBytes());
      }
      stExitFigures& figures = exits[step];
      figures.from = controller->GetCurrentLocationName();
      const std::string from = figures.from;
      int moved = -1, in = -1;
      // The exit's click runs in a frame: the request is part of it.
      const auto exit = [&] {
        controller->GotoLocation(s.location, s.fade, s.appear, s.direction);
      };
      const auto watch = [&](int frame) {
        if (moved < 0 && SwitchHasMoved(*controller)) moved = frame;
        if (in < 0 && controller->GetCurrentLocationName() != from) in = frame;
      };
      w = std::max(w, Play(exit, kExitFrames, s.location, watch));
      // Not within the frames played: counted as all of them.
      figures.moved = std::max(figures.moved, moved < 0 ? kExitFrames : moved);
      figures.in = std::max(figures.in, in < 0 ? kExitFrames : in);
      figures.autosaveMs.push_back(controller->lastAutosaveCpuMs);
      cObject* root = controller->GetCurrentLocationRoot();
      for (const char* name : s.clicks) {
        cObject* object = root ? root->FindChild(name, true) : nullptr;
        if (!object) {
          state.SkipWithError("an object the walk clicks is missing");
          return;
        }
        w = std::max(w, Play([&] { object->OnEvent(OnMouseClick, false); }, 40,
                             std::string(name) + " clicked"));
      }
      cObject* closeup = root ? root->ResolveReference(kCloseUp) : nullptr;
      if (!closeup) continue;
      for (bool show : {true, false})
        w = std::max(w, Play([&] { closeup->SetVisible(show, 0, false); }, 30,
                             std::string(kCloseUp) + (show ? " shown" : " hidden")));
    }
    worst.push_back(w);
    state.PauseTiming();
    gApplication->currentState = nullptr;
    gApplication->gameController = nullptr;
    controller.reset();
    state.ResumeTiming();
  }
  std::sort(worst.begin(), worst.end());
  int mostFrames = 0;
  for (const stExitFigures& e : exits) mostFrames = std::max(mostFrames, e.moved);
  state.counters["max_frame_cpu_ms"] = worst.empty() ? 0 : worst[worst.size() / 2];
  state.counters["max_frame_upload_kb"] = double(gWorstCounts.bytesUploaded) / 1024;
  state.counters["max_frame_readback_px"] = double(gWorstCounts.pixelsReadBack);
  state.counters["max_click_to_move_frames"] = mostFrames;
  state.counters["exit_pictures_mb"] = double(mostHeld) / (1024 * 1024);
  const std::string name = std::string(RO50::GfxBackend().IsReal() ? "OpenGL" : "null back-end") +
                           ", decode workers " + std::to_string(state.range(0));
  PrintExitFigures(name.c_str(), exits);
}
BENCHMARK(BM_LocationSwitchLongestFrame)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same walk drawn through the OpenGL back-end on SDL's offscreen driver, as the game runs
// (registered last: the back-end stays for the rest of the program).
void BM_LocationSwitchLongestFrameGl(benchmark::State& state) {
  if (!StartOffscreenGl()) {
    state.SkipWithError("no OpenGL back-end");
    return;
  }
  BM_LocationSwitchLongestFrame(state);
}
BENCHMARK(BM_LocationSwitchLongestFrameGl)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
