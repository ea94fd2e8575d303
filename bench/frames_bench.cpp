// Steady frames of three rooms of the demo game through the OpenGL back-end on SDL's
// offscreen driver: what one frame asks of the device (draw calls, texture binds, bytes
// uploaded, pixels read back; a steady frame should upload and read back nothing), the main
// thread's CPU time of the frame and the whole process's (the software rasteriser's threads
// included: where there is no GPU, what the fragments cost). Each room is entered and left to settle for two seconds
// of frames first.
#include <benchmark/benchmark.h>

#include <memory>

#include "demo_game.h"
#include "platform/framework/debug.h"
#include "platform/framework/renderer.h"
#include "platform/framework/texture.h"

namespace {

const char* const kRooms[] = {"hall", "study", "garden"};
constexpr float kFrame = 1.0f / 60;

void BM_SteadyFrame(benchmark::State& state) {
  if (!StartOffscreenGl()) {
    state.SkipWithError("no OpenGL back-end");
    return;
  }
  static std::unique_ptr<cGameController> controller = [] {
    OpenBenchPlayer("ks_frames_bench");
    RO50::TTexture::SetDecodeWorkers(0);
    auto c = LoadDemoController();
    gApplication->active = true;
    gApplication->currentState = nullptr;
    return c;
  }();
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

}  // namespace
