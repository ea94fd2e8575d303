/*
 * Puts input bytes where readers can open them: FuzzWriteFile builds its path from FuzzFolder, so
 * the first write also makes the folder.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/framework/debug.h"

const std::string& FuzzFolder() {
  // Made once per process, so a target that clears the folder must leave the folder itself in
  // place.
  static const std::string folder = [] {
    const std::string f =
        (std::filesystem::temp_directory_path() / ("ks_fuzz_" + std::to_string(getpid())))
            .string() + "/";
    std::filesystem::create_directories(f);
    return f;
  }();
  return folder;
}

std::string FuzzWriteFile(const std::string& name, std::string_view bytes) {
  const std::string path = FuzzFolder() + name;
  // The temporary stream closes at the end of this statement, so the bytes are flushed before a
  // reader opens the path.
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(),
                                                                std::streamsize(bytes.size()));
  return path;
}

void FuzzSplit(std::string_view input, std::string_view& first, std::string_view& second) {
  const size_t cut = input.find("\n====\n");
  if (cut == std::string_view::npos) {
    first = input;
    second = {};
    return;
  }
  first = input.substr(0, cut);
  // Skips the six-byte separator: "ab\n====\ncd" is cut at 2 and the second part starts at 8. Both
  // parts are views into the caller's bytes.
  second = input.substr(cut + 6);
}

void FuzzEndInput() { RO50::pfTakeDbgCapture(); }
