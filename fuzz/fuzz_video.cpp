// Ogg Theora video with an alpha partner, two files in a row: the input is the colour video;
// a second part after "\n====\n" is its alpha partner (else the same bytes). Both are opened,
// played a few frames into textures, closed and opened again, as the lab's monitor does.
#include "fuzz_support.h"
#include "media/video_stream.h"
#include "platform/framework/texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view first, second;
  FuzzSplit(std::string_view(reinterpret_cast<const char*>(data), size), first, second);
  // Streams open "assets/" + name: the scratch folder is reached from there.
  const std::string colourPath = FuzzWriteFile("colour.ogv", first);
  const std::string alphaPath = FuzzWriteFile("alpha.ogv", second.empty() ? first : second);
  auto texture = RO50::TTexture::Create(64, 64);
  cVideoStream colour, alpha;
  for (int visit = 0; visit < 2; ++visit) {
    colour.Open("../../../../../../../../.." + colourPath, true, 2);
    alpha.Open("../../../../../../../../.." + alphaPath, true, 2);
    for (int frame = 0; frame < 4; ++frame) {
      colour.CopyFrameToTexture(texture.get(), true, &alpha);
      colour.CopyFrameToTexture(texture.get(), false, nullptr);
      alpha.CopyMaskToTexture(texture.get());
      colour.Advance(0.25f);
      alpha.Advance(0.25f);
    }
    colour.Close();
    alpha.Close();
  }
  FuzzEndInput();
  return 0;
}
