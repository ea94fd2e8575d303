// The global commands whose panels and screens are not built yet. Each stays registered under
// its name, so scripts that call it are not broken, and reports that it has nothing to do.
// A command's body moves to its own subsystem when that lands.
#include "states/global_commands.h"

#include "platform/framework/debug.h"

namespace {
bool Pending(const char* name) {
  pfWriteDbg("state command %s: its panel is not available\n", name);
  return false;
}
}  // namespace

// TODO: the options dialog and the difficulty dialog bring these
// bodies with them; until then a call only leaves a debug line.
#define KS_PENDING_COMMAND(name) \
  bool name(enEventType, cObject*) { return Pending(#name); }
KS_PENDING_GLOBAL_COMMANDS(KS_PENDING_COMMAND)
#undef KS_PENDING_COMMAND
