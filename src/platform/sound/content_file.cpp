// The default file opener of the sound library: the framework's files.
#include "platform/sound/sound_system.h"

#include "platform/framework/file.h"

namespace snd {
namespace {

// Adapts a framework file to the FileReader interface that Decoder reads through. Calls are
// forwarded unchanged, so origin goes straight to TFile::Seek.
class ContentFileReader final : public FileReader {
 public:
  bool Open(const std::string& path) { return m_file.Open(path, RO50::TFile::kRead); }
  size_t Read(void* buffer, size_t bytes) override { return m_file.Read(buffer, bytes); }
  bool Seek(int64_t offset, int origin) override { return m_file.Seek(offset, origin); }
  int64_t Tell() const override { return m_file.Tell(); }

 private:
  RO50::TFile m_file;
};

}  // namespace

std::unique_ptr<FileReader> OpenContentFile(const std::string& path) {
  auto reader = std::make_unique<ContentFileReader>();
  // The null returned here is what Decoder::Open reports as kFileNotFound.
  if (!reader->Open(path)) return nullptr;
  return reader;
}

}  // namespace snd
