// Mark-up text: tags, colours, fonts and line breaks laid out with a bitmap font of the
// fixtures, then drawn into the null renderer.
#include "fuzz_support.h"
#include "media/text_font.h"
#include "media/text_graphic.h"
#include "platform/framework/math.h"
#include "platform/framework/null_renderer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const RO50::str font = [] {
    // The null renderer would keep a record of every draw for the whole run.
    RO50::NullRenderer::SetRecording(false);
    const RO50::str name(std::string(KS_FIXTURES) + "/fonts/mini_fnt");
    cFontManager::Instance().GetFont(name);
    return name;
  }();
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (unsigned flags : {0u, 1u | 4u, 2u | 8u | 16u}) {
    auto g = cTextGraphic::Create(RO50::str(text), 120, 60, flags, font, 12,
                                  RO50::TColor(1, 1, 1, 1));
    if (!g) continue;
    RO50::TRect r;
    g->GetTextBounds(r, 1.f);
    g->Draw(RO50::TVec2(0, 0), 1.f, 1.f);
  }
  FuzzEndInput();
  return 0;
}
