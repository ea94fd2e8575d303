#include "platform/framework/desktop_wallpaper.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/framework/debug.h"

extern char** environ;

namespace RO50 {
namespace {

const char* const kSchema = "org.gnome.desktop.background";

bool SwitchedOff() {
  const char* off = getenv("KS_NO_DESKTOP_WALLPAPER");
  return off && *off && std::string(off) != "0";
}

// Runs gsettings with the arguments (no shell: a path is never read as a command); true
// when it ran and exited with 0. Its own output is dropped.
bool RunGsettings(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::string program = "gsettings";
  argv.push_back(program.data());
  std::vector<std::string> copies = args;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, "gsettings", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class cSystemWallpaper : public iDesktopWallpaper {
 public:
  bool Set(const std::string& path) override {
    if (SwitchedOff()) {
      pfWriteDbg("Desktop wallpaper: %s (left as it is: KS_NO_DESKTOP_WALLPAPER)\n",
                 path.c_str());
      return true;
    }
    // The schema must exist: without it the desktop is not one gsettings can change.
    if (!RunGsettings({"list-keys", kSchema})) {
      pfWriteDbg("Desktop wallpaper: this desktop has no %s settings\n", kSchema);
      return false;
    }
    const std::string uri = "file://" + path;
    if (!RunGsettings({"set", kSchema, "picture-uri", uri})) return false;
    // The dark style has its own picture on newer desktops; older ones lack the key.
    RunGsettings({"set", kSchema, "picture-uri-dark", uri});
    pfWriteDbg("Desktop wallpaper: %s\n", path.c_str());
    return true;
  }
};

iDesktopWallpaper* gSetter = nullptr;

}  // namespace

iDesktopWallpaper& DesktopWallpaper() {
  static cSystemWallpaper system;
  return gSetter ? *gSetter : system;
}

void SetDesktopWallpaperSetter(iDesktopWallpaper* setter) { gSetter = setter; }

}  // namespace RO50
