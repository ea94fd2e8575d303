// 1,000 sprites of four pictures drawn through the OpenGL back-end on SDL's offscreen driver
// (the software renderer where there is no GPU), one frame per iteration, presented. The CPU
// time is the main thread's: the renderer, the back-end and the driver's calls. The argument
// is how many sprites in a row share a picture (1: every sprite changes picture; 0: no
// sprites).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/framework/backend.h"
#include "platform/framework/framework_main.h"
#include "platform/framework/platform.h"
#include "platform/framework/renderer.h"
#include "platform/framework/texture.h"

namespace {

constexpr int kSprites = 1000;

struct stScreen {
  bool ok = false;
  std::vector<std::shared_ptr<RO50::TTexture>> pictures;
  stScreen() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ok = RO50::FrameworkInit(true) && RO50::TPlatform::GetInstance()->SetDisplay(1024, 768, false);
    for (int i = 0; i < 4; ++i) {
      auto t = RO50::TTexture::Create(64, 64);
      int pitch = 0;
      uint32_t* px = t->Lock(RO50::TTexture::kLockWrite, pitch);
      for (int p = 0; p < 64 * 64; ++p) px[p] = 0x80000000u | (0x3F3F3Fu * uint32_t(i + 1));
      t->Unlock();
      pictures.push_back(t);
    }
  }
};

void BM_GlSprites(benchmark::State& state) {
  static stScreen screen;
  if (!screen.ok) {
    state.SkipWithError("no OpenGL back-end");
    return;
  }
  const int run = int(state.range(0));
  const int sprites = run > 0 ? kSprites : 0;
  RO50::TRenderer* r = RO50::TRenderer::GetInstance();
  r->Reset();
  for (auto _ : state) {
    r->BeginDraw();
    r->Begin2d();
    r->FillRect({0, 0, 1024, 768}, RO50::TColor(0, 0, 0, 1));
    for (int i = 0; i < sprites; ++i) {
      RO50::TSpriteParams p;
      p.matrix = RO50::TMat3::GetTranslation(float((i * 37) % 960), float((i * 53) % 704));
      p.flags = RO50::TSpriteParams::kFiltered;
      screen.pictures[size_t((i / run) % 4)]->Draw(p);
    }
    r->End2d();
    r->EndDraw(true);
  }
  state.counters["sprites"] = sprites;
}
// 0: the frame alone (the fill and the present), the cost the sprites come on top of.
BENCHMARK(BM_GlSprites)->Arg(0)->Arg(1)->Arg(25)->Unit(benchmark::kMillisecond);

}  // namespace
