// One frame of 1,000 animated elements: every controller drives all five channels through
// four keys each and loops, so no controller ends while the benchmark runs.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "scene/transformation.h"

namespace {

struct stScene {
  std::vector<std::unique_ptr<cTransformation>> elements;
  explicit stScene(bool spline) {
    elements.reserve(1000);
    for (int i = 0; i < 1000; ++i) {
      auto t = std::make_unique<cTransformation>();
      cTransformationController* c = cTransformationController::Create();
      for (int ch = 0; ch < eChannelCount; ++ch)
        for (int k = 0; k < 4; ++k)
          c->AddKey(ch, float(k), float(10 * k + i % 7), float(100 - 10 * k));
      c->SetLoop(true);
      c->SetSpline(spline);
      c->SetTime(float(i % 30) * 0.1f);
      t->AttachController(c, false);
      elements.push_back(std::move(t));
    }
  }
};

void UpdateControllers(benchmark::State& state) {
  stScene scene(state.range(0) != 0);
  for (auto _ : state) {
    for (auto& t : scene.elements) t->GetController()->Update(0.016f);
    benchmark::DoNotOptimize(scene.elements.front()->GetPosition());
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(UpdateControllers)->Arg(0)->Arg(1)->ArgName("spline");

}  // namespace
