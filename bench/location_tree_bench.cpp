// Building a place's tree from its object file, as a location switch does on a frame of its
// own while the old place fades out (cGameController::LoadLocationTree), for the places of the
// demo's walk. The framework runs on the null back-end as the game starts it, with two threads
// decoding pictures ahead as the game has with a display; the controller is the demo's, loaded
// once. Each place's first build in the run is printed apart (its CPU time on the main
// thread): it pays for what the run reads once (fonts, particle files, animation files). After
// it the pictures decoded ahead are taken as a switch takes them. The timed figure is a build
// again, the tree let go outside the timing. Run from the project's folder.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "demo_game.h"
#include "platform/framework/backend.h"
#include "platform/framework/debug.h"
#include "platform/framework/framework_main.h"
#include "platform/framework/null_renderer.h"
#include "platform/framework/texture.h"
#include "scene/object.h"

using namespace std::chrono_literals;

namespace {

const char* const kPlaces[] = {"main_menu", "hall", "study", "garden", "lab", "gallery"};

struct stDemo {
  std::unique_ptr<cGameController> controller;
  std::vector<std::vector<std::shared_ptr<RO50::TTexture>>> held;
  stDemo() {
    if (!RO50::GfxBackend().IsReal()) RO50::FrameworkInit(false);
    RO50::NullRenderer::SetRecording(false);
    // Two threads decode pictures ahead, as the game has with a display.
    RO50::TTexture::SetDecodeWorkers(2);
    OpenBenchPlayer("ks_location_tree_bench");
    controller = LoadDemoController();
    // Each place's first build of the run, in the walk's order.
    for (const char* id : kPlaces) {
      cLocationInfo& info = controller->locations[id];
      const double t0 = RO50::pfThreadCpuMs();
      controller->LoadLocationTree(info, id);
      std::printf("'%s' first build: %.2f ms CPU\n", id, RO50::pfThreadCpuMs() - t0);
      // The pictures decoded ahead for the build are the place's, as a switch takes them.
      while (!RO50::TTexture::PrefetchStep(4)) std::this_thread::sleep_for(1ms);
      held.push_back(RO50::TTexture::TakePrefetched());
    }
  }
};

stDemo& Demo() {
  static stDemo demo;
  return demo;
}

void BM_LoadLocationTree(benchmark::State& state) {
  stDemo& demo = Demo();
  const char* id = kPlaces[state.range(0)];
  cLocationInfo& info = demo.controller->locations[id];
  state.SetLabel(id);
  for (auto _ : state) {
    state.PauseTiming();
    info.root.reset();
    state.ResumeTiming();
    demo.controller->LoadLocationTree(info, id);
  }
}
BENCHMARK(BM_LoadLocationTree)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

}  // namespace
