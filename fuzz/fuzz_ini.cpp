// INI documents with their #include directive: the input is one file; a second part after
// "\n====\n" is the file "inc.ini" that the first may include (or include itself).
#include "fuzz_support.h"
#include "xml/ini_document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view first, second;
  FuzzSplit(std::string_view(reinterpret_cast<const char*>(data), size), first, second);
  FuzzWriteFile("inc.ini", second);
  cIniFile ini(FuzzWriteFile("main.ini", first));
  for (const stIniSection& s : ini.GetSections()) {
    if (!ini.FindSection(s.name) || !ini.FirstKey()) continue;
    for (; !ini.IsEndOfSection(); ini.NextKey()) ini.GetValue();
  }
  FuzzEndInput();
  return 0;
}
