// The per-frame pixel work of the alpha-editing mini-games, through the OpenGL back-end on
// SDL's offscreen driver so that each frame's upload of the edited texture is counted:
// - a wires frame: the spot light moves, so the 512 x 384 overlay is drawn again from its
//   picture and the mask on the device, then shown and the frame presented;
// - an erasing stroke of radius 40 on a 512 x 384 picture, the brush sweeping across it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "app/input_manager.h"
#include "minigames/brush/minigame_erasing.h"
#include "minigames/wires/minigame_wires.h"
#include "platform/framework/framework_main.h"
#include "platform/framework/platform.h"
#include "platform/framework/renderer.h"
#include "platform/framework/texture.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "xml/xml_helpers.h"

namespace {

constexpr int kW = 512, kH = 384;

std::shared_ptr<RO50::TTexture> Picture(int w, int h, bool soft) {
  auto t = RO50::TTexture::Create(w, h);
  int pitch = 0;
  uint32_t* px = t->Lock(RO50::TTexture::kLockWrite, pitch);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int dx = x - w / 2, dy = y - h / 2;
      const uint32_t a = soft ? uint32_t(std::min(255, (dx * dx + dy * dy) / 16)) : 230u;
      px[y * pitch + x] = a << 24 | 0x101820u;
    }
  t->Unlock();
  return t;
}

// An object with one picture graphic showing texture, its resources loaded.
std::unique_ptr<cObject> ObjectShowing(const std::shared_ptr<RO50::TTexture>& texture) {
  stXmlDocument doc;
  XmlParseDocument(doc, "<object name='o'><graphics name='g'/></object>");
  auto object = std::make_unique<cObject>();
  object->LoadFromXml(&doc, doc.document->RootElement());
  XmlReleaseDocument(doc);
  object->GetGraphics(0)->SetTexture(texture);
  object->GetGraphics(0)->LoadResources();
  return object;
}

struct stScreen {
  bool ok = false;
  stScreen() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ok = RO50::FrameworkInit(true) && RO50::TPlatform::GetInstance()->SetDisplay(1024, 768, false);
  }
};

void BM_WiresFrame(benchmark::State& state) {
  static stScreen screen;
  if (!screen.ok) {
    state.SkipWithError("no OpenGL back-end");
    return;
  }
  auto back = Picture(kW, kH, false);
  auto spot = Picture(160, 160, true);
  auto backObject = ObjectShowing(back);
  auto spotObject = ObjectShowing(spot);
  cMinigameWires wires;
  wires.backShadow = backObject.get();
  wires.spotLight = spotObject.get();
  wires.spotOffset = RO50::TVec2(80, 80);
  wires.CaptureBackShadow();
  wires.CaptureSpotLight();
  const std::shared_ptr<RO50::TTexture> shown = backObject->GetGraphics(0)->GetTexture();
  RO50::TRenderer* r = RO50::TRenderer::GetInstance();
  int frame = 0;
  for (auto _ : state) {
    wires.ApplySpotLight(RO50::TVec2(float(frame % kW), float((frame * 3) % kH)));
    ++frame;
    r->BeginDraw();
    r->Begin2d();
    RO50::TSpriteParams p;
    p.matrix = RO50::TMat3::GetScale(2, 2);
    shown->Draw(p);
    r->End2d();
    r->EndDraw(true);
  }
}
BENCHMARK(BM_WiresFrame)->Unit(benchmark::kMillisecond);

void BM_ErasingStroke(benchmark::State& state) {
  auto picture = Picture(kW, kH, false);
  auto image = ObjectShowing(picture);
  cMinigameErasing erasing;
  erasing.image = image.get();
  erasing.brushRadius = 40;
  erasing.CapturePicture(*image->GetGraphics(0));
  erasing.threshold = 0xFFFFFFFFu;  // never completes
  int step = 0;
  for (auto _ : state) {
    // a zigzag across the picture, 7 pixels a frame
    const int x = (step * 7) % kW, row = (step * 7) / kW;
    erasing.Stroke(stIntPoint{row % 2 ? kW - 1 - x : x, (row * 48) % kH});
    ++step;
  }
}
BENCHMARK(BM_ErasingStroke)->Unit(benchmark::kMicrosecond);

}  // namespace
