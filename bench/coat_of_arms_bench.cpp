// The coat of arms' loupe frame: the lens sweeps over an item whose hidden layer is 256 x 256,
// and every frame rewrites the layer's alpha from its captured mask (inside the lens) or to 0
// (outside). One frame must stay far inside a 60 Hz frame (16.7 ms).
#include <benchmark/benchmark.h>

#include <memory>

#include "app/application.h"
#include "minigames/coat_of_arms/minigame_coat_of_arms.h"
#include "platform/framework/texture.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "xml/xml_helpers.h"

namespace {

std::shared_ptr<RO50::TTexture> Picture(int w, int h, bool lens) {
  auto t = RO50::TTexture::Create(w, h);
  int pitch = 0;
  uint32_t* px = t->Lock(RO50::TTexture::kLockWrite, pitch);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int dx = x - w / 2, dy = y - h / 2;
      const bool inside = dx * dx + dy * dy < (w / 2) * (w / 2);
      px[y * pitch + x] = lens ? (inside ? 0x40FFFFFFu : 0u) : uint32_t((x ^ y) & 0xFF) << 24 | 0x405060u;
    }
  t->Unlock();
  return t;
}

std::unique_ptr<cObject> TwoGraphics(const std::shared_ptr<RO50::TTexture>& second) {
  stXmlDocument doc;
  XmlParseDocument(doc, "<object name='o'><graphics name='a'/><graphics name='b'/></object>");
  auto object = std::make_unique<cObject>();
  object->LoadFromXml(&doc, doc.document->RootElement());
  XmlReleaseDocument(doc);
  object->GetGraphics(1)->SetTexture(second);
  return object;
}

void BM_LoupeFrame(benchmark::State& state) {
  auto layer = Picture(256, 256, false);
  auto lens = Picture(100, 100, true);
  auto item = TwoGraphics(layer);
  auto loupe = TwoGraphics(lens);
  item->SetPosition({300, 200});
  cMinigameCoatOfArms game;
  game.loupe = loupe.get();
  game.couples.emplace_back();
  stCouple& couple = game.couples.back();
  couple.current = couple.maskOwner = item.get();
  CaptureAlphaMask(item->GetGraphics(1), couple.mask);
  // The mask is found through the current game.
  cGameState* before = gApplication->currentState;
  gApplication->currentState = &game;
  int frame = 0;
  for (auto _ : state) {
    loupe->SetPosition({float(300 + frame % 256), float(200 + (frame * 7) % 256)});
    game.RevealUnderLens();
    ++frame;
  }
  gApplication->currentState = before;
}
BENCHMARK(BM_LoupeFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
