#pragma once
// Shared helpers of the fuzz targets. Every target defines LLVMFuzzerTestOneInput, which
// libFuzzer calls in the fuzz build (make fuzz) and replay_main.cpp calls once per stored
// input in the normal build, so an input that broke a parser once stays a test.
//
// Most readers take a path, so a target writes its input into a scratch folder of its own
// process and hands the reader that file, exactly as content reaches the game.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The scratch folder of this process, ending in '/'; made on first use.
const std::string& FuzzFolder();
// Writes bytes to FuzzFolder() + name and returns that path.
std::string FuzzWriteFile(const std::string& name, std::string_view bytes);
inline std::string FuzzWriteFile(const std::string& name, const uint8_t* data, size_t size) {
  return FuzzWriteFile(name, std::string_view(reinterpret_cast<const char*>(data), size));
}
// Cuts an input into two parts at the first "\n====\n" (the second part is empty when there
// is none): targets that read two files in a row take one each.
void FuzzSplit(std::string_view input, std::string_view& first, std::string_view& second);
// Drops the debug lines captured while the input ran (the capture would grow for ever).
void FuzzEndInput();

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
