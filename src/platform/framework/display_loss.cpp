#include "platform/framework/display_loss.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <SDL.h>
#include <X11/Xlib.h>

#include "platform/framework/debug.h"
#include "platform/framework/prefs_writer.h"

namespace RO50 {
namespace {

// Xlib calls it with the display locked, on the thread whose call found the connection
// broken; whatever it returns, Xlib then ends the process. It never returns.
int OnDisplayConnectionLost(Display*) { EndOnDisplayLost(); }

}  // namespace

void WatchDisplayLoss() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return;
  // SDL loads the same libX11 as this program links, so the handler is the one its calls meet.
  XSetIOErrorHandler(&OnDisplayConnectionLost);
}

void EndOnDisplayLost(std::chrono::milliseconds saveWait) {
  pfWriteDbg("The display went away: the game ends (exit code %d) once its saves under way are "
             "written (%lld ms at most).\n",
             kExitDisplayLost, static_cast<long long>(saveWait.count()));
  for (const std::string& path : TPrefsWriter::WaitForEveryWriter(saveWait))
    pfWriteDbg("The display went away: the save of '%s' was not written within %lld ms; the "
               "game ends without it.\n",
               path.c_str(), static_cast<long long>(saveWait.count()));
  std::fflush(nullptr);
  ::_exit(kExitDisplayLost);
}

}  // namespace RO50
