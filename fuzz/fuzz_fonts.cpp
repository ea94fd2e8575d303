// Bitmap fonts in their three forms (.xml, .fnt, .ini): the input's first byte picks the form
// by its remainder, or the form is recognised from the text ('<' XML, "info" .fnt, else .ini).
#include <filesystem>

#include "fuzz_support.h"
#include "media/text_font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const char* ext = ".ini";
  if (!in.empty() && in[0] == '<') ext = ".xml";
  else if (in.substr(0, 4) == "info") ext = ".fnt";
  std::error_code ec;
  for (const char* e : {".xml", ".fnt", ".ini"}) std::filesystem::remove(FuzzFolder() + "font" + e, ec);
  FuzzWriteFile(std::string("font") + ext, in);
  cTextFont font;
  font.Load(RO50::str(FuzzFolder() + "font"));
  for (int c = 0; c < 256; ++c) font.FindGlyph(uint16_t(c));
  FuzzEndInput();
  return 0;
}
