// Steady frames of three rooms of the demo game through the OpenGL back-end on SDL's
// offscreen driver: what one frame asks of the device (draw calls, texture binds, bytes
// uploaded, pixels read back; a steady frame should upload and read back nothing), the main
// thread's CPU time of the frame and the whole process's (the software rasteriser's threads
// included: where there is no GPU, what the fragments cost). Each room is entered and left to settle for two seconds
// of frames first.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "alloc_probe.h"
#include "demo_game.h"
#include "platform/framework/debug.h"
#include "platform/framework/renderer.h"
#include "platform/framework/texture.h"

namespace {

const char* const kRooms[] = {"hall", "study", "garden"};
constexpr float kFrame = 1.0f / 60;

// The demo's controller for every benchmark here, made once.
cGameController* Controller() {
  static std::unique_ptr<cGameController> controller = [] {
    OpenBenchPlayer("ks_frames_bench");
    RO50::TTexture::SetDecodeWorkers(0);
    auto c = LoadDemoController();
    gApplication->active = true;
    gApplication->currentState = nullptr;
    return c;
  }();
  return controller.get();
}

void BM_SteadyFrame(benchmark::State& state) {
  if (!StartOffscreenGl()) {
    state.SkipWithError("no OpenGL back-end");
    return;
  }
  cGameController* controller = Controller();
  const char* room = kRooms[state.range(0)];
  controller->GotoLocation(room, 0, 0, 0);
  for (int i = 0; i < 120; ++i) DemoFrame(kFrame);
  RO50::TFrameCounts sum, most;
  double cpu = 0;
  const double p0 = RO50::pfProcessCpuMs();
  for (auto _ : state) {
    const double c0 = RO50::pfThreadCpuMs();
    DemoFrame(kFrame);
    cpu += RO50::pfThreadCpuMs() - c0;
    const RO50::TFrameCounts c = RO50::TRenderer::GetInstance()->GetLastFrameCounts();
    sum.drawCalls += c.drawCalls;
    sum.textureBinds += c.textureBinds;
    sum.bytesUploaded += c.bytesUploaded;
    sum.pixelsReadBack += c.pixelsReadBack;
    most.bytesUploaded = std::max(most.bytesUploaded, c.bytesUploaded);
    most.pixelsReadBack = std::max(most.pixelsReadBack, c.pixelsReadBack);
  }
  const double n = double(state.iterations());
  state.SetLabel(room);
  state.counters["draw_calls"] = sum.drawCalls / n;
  state.counters["texture_binds"] = sum.textureBinds / n;
  state.counters["upload_kb"] = double(sum.bytesUploaded) / 1024 / n;
  state.counters["max_upload_kb"] = double(most.bytesUploaded) / 1024;
  state.counters["readback_px"] = double(sum.pixelsReadBack) / n;
  state.counters["max_readback_px"] = double(most.pixelsReadBack);
  state.counters["cpu_ms"] = cpu / n;
  state.counters["process_cpu_ms"] = (RO50::pfProcessCpuMs() - p0) / n;
}
BENCHMARK(BM_SteadyFrame)->DenseRange(0, 2)->Iterations(120)->Unit(benchmark::kMillisecond);

// The swap board's room, walked to from the gallery and back four times with the game's
// decoding ahead (two workers), as a player goes in and out: every frame from each request
// to go in on, through eight seconds on the board, each frame's CPU time on the game's
// thread, and the allocator's calls on that thread (alloc_probe.h): the slowest, and how many
// took 0.2 ms or more. The heap's trim after each place is made runs on the memory thread
// meanwhile; a call of the game's that waits for it shows as a slow one. Each slow call is
// printed with its size and what the thread went through around it; alloc_slowest_own_ms is
// the slowest that did not merely lose its core (a shared machine's doing, not the heap's).
void BM_SwapBoardWalk(benchmark::State& state) {
  if (!StartOffscreenGl()) {
    state.SkipWithError("no OpenGL back-end");
    return;
  }
  cGameController* controller = Controller();
  RO50::TTexture::SetDecodeWorkers(2);
  constexpr int kRounds = 4;
  constexpr int kBoardFrames = 8 * 60;
  std::vector<double> frames;
  stAllocCalls calls;
  double drawCalls = 0;
  for (auto _ : state) {
    frames.clear();
    drawCalls = 0;
    controller->GotoLocation("gallery", 0, 0, 0);
    for (int i = 0; i < 180; ++i) DemoFrame(kFrame);
    AllocProbeStart();
    for (int round = 0; round < kRounds; ++round) {
      controller->GotoLocation("minigame_match3swap", 0.4f, 0.4f, 0);
      for (int i = 0; i < kBoardFrames; ++i) {
        const double c0 = RO50::pfThreadCpuMs();
        DemoFrame(kFrame);
        frames.push_back(RO50::pfThreadCpuMs() - c0);
        if (frames.back() >= 4.0)
          printf("  round %d, frame %d from the request: %.1f ms CPU\n", round, i, frames.back());
        drawCalls += RO50::TRenderer::GetInstance()->GetLastFrameCounts().drawCalls;
      }
      controller->GotoLocation("gallery", 0.4f, 0.4f, 0);
      for (int i = 0; i < 120; ++i) DemoFrame(kFrame);
    }
    calls = AllocProbeStop();
  }
  RO50::TTexture::SetDecodeWorkers(0);
  std::vector<double> sorted = frames;
  std::sort(sorted.begin(), sorted.end());
  const auto at = [&](double q) { return sorted[size_t(q * double(sorted.size() - 1))]; };
  state.SetLabel(controller->GetCurrentLocationName() == "gallery" ? "match3swap" : "lost");
  state.counters["frames"] = double(frames.size());
  state.counters["draw_calls"] = drawCalls / double(frames.size());
  state.counters["cpu_ms_median"] = at(0.5);
  state.counters["cpu_ms_p95"] = at(0.95);
  state.counters["cpu_ms_max"] = sorted.back();
  state.counters["alloc_calls"] = double(calls.calls);
  state.counters["alloc_slow"] = double(calls.slow);
  state.counters["alloc_slowest_ms"] = calls.slowestMs;
  state.counters["alloc_slowest_own_ms"] = calls.slowestOwnMs;
  state.counters["alloc_slow_lost_core"] = double(calls.slowLostCore);
  state.counters["alloc_slow_waited"] = double(calls.slowWaited);
  if (calls.slowestKept > 0) {
    state.counters["alloc_slowest_kb"] = double(calls.slowest[0].bytes) / 1024;
    state.counters["alloc_slowest_preempted"] = calls.slowest[0].Preempted() ? 1 : 0;
  }
  printf("The swap board's walk: %llu allocator calls, %llu of 0.2 ms or more (%llu of them lost "
         "their core, %llu waited), the slowest:\n",
         (unsigned long long)calls.calls, (unsigned long long)calls.slow,
         (unsigned long long)calls.slowLostCore, (unsigned long long)calls.slowWaited);
  for (int i = 0; i < calls.slowestKept; ++i) {
    const stSlowAllocCall& c = calls.slowest[i];
    printf("  %-7s %9zu bytes %6.2f ms; its window of %6.2f ms: %6.2f ms CPU, %u waits, "
           "%u preemptions, %u page faults%s\n",
           AllocCallName(c.call), c.bytes, c.ms, c.windowMs, c.cpuMs, c.waits, c.preemptions,
           c.pageFaults, c.Preempted() ? " (lost its core)" : "");
    if (i == 0) PrintAllocCallers(c);
  }
  if (calls.slowestOwnMs > 0) {
    const stSlowAllocCall& c = calls.slowestOwn;
    printf("The slowest that kept its core: %s of %zu bytes, %.2f ms; its window of %.2f ms: "
           "%.2f ms CPU, %u waits, %u preemptions, %u page faults\n",
           AllocCallName(c.call), c.bytes, c.ms, c.windowMs, c.cpuMs, c.waits, c.preemptions,
           c.pageFaults);
    PrintAllocCallers(c);
  }
  fflush(stdout);
}
BENCHMARK(BM_SwapBoardWalk)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
