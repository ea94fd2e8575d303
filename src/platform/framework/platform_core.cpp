// TPlatform's core services: configuration keys, the clock, the exit request, folders and
// texture-refresh listeners. The display half lives with the back-ends.
#include "platform/framework/platform.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

namespace RO50 {
namespace {
std::map<std::string, std::string> gConfig;
std::function<uint32_t()> gClock;
const auto gStart = std::chrono::steady_clock::now();

std::string EnvOr(const char* name, const std::string& fallback) {
  const char* v = getenv(name);
  return (v && *v) ? std::string(v) : fallback;
}
}  // namespace

TPlatform* TPlatform::GetInstance() {
  static TPlatform instance;
  return &instance;
}

void TPlatform::SetConfig(const std::string& key, const std::string& value) {
  gConfig[key] = value;
}

std::string TPlatform::GetConfig(const std::string& key) const {
  auto it = gConfig.find(key);
  return it == gConfig.end() ? std::string() : it->second;
}

uint32_t TPlatform::GetTime() const {
  if (gClock) return gClock();
  return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - gStart)
                      .count());
}

void TPlatform::SetClock(std::function<uint32_t()> clock) { gClock = std::move(clock); }

void TPlatform::Sleep(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void TPlatform::Exit() { m_exiting = true; }

std::string TPlatform::GetUserFolder() const {
  const std::string home = EnvOr("HOME", "/tmp");
  const std::string data = EnvOr("XDG_DATA_HOME", home + "/.local/share");
  std::string publisher = GetConfig(kPublisherName);
  std::string game = GetConfig(kGameName);
  if (publisher.empty()) publisher = "Tindervale";
  if (game.empty()) game = "Silent_Keepsake";
  const std::string dir = data + "/" + publisher + "/" + game + "/";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return dir;
}

std::string TPlatform::GetDocumentsFolder() const {
  const std::string home = EnvOr("HOME", "/tmp");
  std::string docs = EnvOr("XDG_DOCUMENTS_DIR", "");
  if (docs.empty()) {
    // user-dirs.dirs names it as "$HOME/Documents" or an absolute path.
    docs = home + "/Documents";
  }
  return docs + "/";
}

}  // namespace RO50
