// TPlatform's core services: configuration keys, the clock, the exit request, folders and
// texture-refresh listeners. The display half lives with the back-ends.
#include "platform/framework/platform.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "platform/framework/debug.h"
#include "platform/framework/string_table.h"
#include "platform/framework/task.h"

namespace RO50 {
namespace {
std::map<std::string, std::string> gConfig;
std::function<uint32_t()> gClock;
const auto gStart = std::chrono::steady_clock::now();
std::unique_ptr<TStringTable> gStringTable;
// Not owned: the program adopts a listener at start-up and orphans it before destroying it.
std::vector<TTask*> gRefreshListeners;

std::string EnvOr(const char* name, const std::string& fallback) {
  const char* v = getenv(name);
  return (v && *v) ? std::string(v) : fallback;
}

// A folder named by an XDG variable. Only an absolute path counts, as the desktop's base
// directory convention has it: a relative one would be read against the game's data folder
// by some calls and against the working folder by others, and a player file read from one
// place and moved aside in the other looks damaged.
std::string XdgFolder(const char* name, const std::string& fallback) {
  const std::string value = EnvOr(name, "");
  if (value.empty()) return fallback;
  if (value[0] == '/') return value;
  // Told once per value: the user folder is asked for at every save and user file.
  static std::mutex mutex;
  static std::map<std::string, std::string> told;
  std::lock_guard<std::mutex> lock(mutex);
  auto [it, first] = told.try_emplace(name, value);
  if (first || it->second != value) {
    it->second = value;
    pfWriteDbg("%s '%s' is not an absolute path; using %s\n", name, value.c_str(),
               fallback.empty() ? "the default" : fallback.c_str());
  }
  return fallback;
}

// The documents folder that the desktop's user-dirs.dirs names (its language may call it
// anything): a line XDG_DOCUMENTS_DIR="$HOME/..." or with an absolute path. "" when the file
// or the line is missing or malformed.
std::string DocumentsFromUserDirs(const std::string& home) {
  const std::string config = XdgFolder("XDG_CONFIG_HOME", home + "/.config");
  std::ifstream in(config + "/user-dirs.dirs");
  const std::string key = "XDG_DOCUMENTS_DIR=";
  std::string line;
  while (std::getline(in, line)) {
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line.compare(i, key.size(), key) != 0) continue;
    i += key.size();
    if (i >= line.size() || line[i] != '"') return std::string();
    const size_t close = line.find('"', i + 1);
    if (close == std::string::npos) return std::string();
    std::string value = line.substr(i + 1, close - i - 1);
    if (value.compare(0, 5, "$HOME") == 0)
      value = home + value.substr(5);
    else if (value.empty() || value[0] != '/')
      return std::string();
    return value;
  }
  return std::string();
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
  const std::string data = XdgFolder("XDG_DATA_HOME", home + "/.local/share");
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
  std::string docs = XdgFolder("XDG_DOCUMENTS_DIR", "");
  if (docs.empty()) docs = DocumentsFromUserDirs(home);
  if (docs.empty()) docs = home + "/Documents";
  while (docs.size() > 1 && docs.back() == '/') docs.pop_back();
  return docs + "/";
}

TStringTable* TPlatform::GetStringTable() {
  if (!gStringTable) {
    gStringTable = std::make_unique<TStringTable>();
    gStringTable->Load("strings.xml");
  }
  return gStringTable.get();
}

void TPlatform::AdoptTextureRefreshListener(TTask* task) {
  if (!task) return;
  for (TTask* t : gRefreshListeners)
    if (t == task) return;
  gRefreshListeners.push_back(task);
}

void TPlatform::OrphanTextureRefreshListener(TTask* task) {
  for (size_t i = 0; i < gRefreshListeners.size();) {
    if (gRefreshListeners[i] == task)
      gRefreshListeners.erase(gRefreshListeners.begin() + long(i));
    else
      ++i;
  }
}

void TPlatform::FireTextureRefresh() {
  // A listener may orphan itself or another one while it runs: walk a copy and skip the
  // listeners that are gone by the time their turn comes.
  const std::vector<TTask*> listeners = gRefreshListeners;
  for (TTask* task : listeners) {
    bool adopted = false;
    for (TTask* t : gRefreshListeners) adopted = adopted || t == task;
    if (adopted && task->Ready()) task->OnTexturesRefreshed();
  }
}

void pfOpenDbgLog() { pfSetDbgLogFile(TPlatform::GetInstance()->GetUserFolder() + "debug.log"); }

}  // namespace RO50
