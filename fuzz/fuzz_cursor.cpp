// Cursor files (.cur and .ani): decoded from bytes, and loaded from a file into textures.
#include "app/cursor_file.h"
#include "app/cursors.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  stDecodedCursorFile decoded;
  std::string error;
  DecodeCursorFile(bytes, decoded, error);
  LoadCursorImageFile(FuzzWriteFile(size >= 4 && bytes.compare(0, 4, "RIFF") == 0 ? "c.ani" : "c.cur", bytes));
  FuzzEndInput();
  return 0;
}
