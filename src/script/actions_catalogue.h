#pragma once
// The action catalogue: what each action code does when the executor reaches it, apart from
// the flow codes the executor handles itself (Break, no type, CallFunction, SetFlag, SetVar,
// SendMessage, SendEvent, SetGameState and the deferred moves). Every action tolerates
// missing things: an empty required text, a target or graphics that is not found, a target of
// the wrong kind or a module that is not there makes it do nothing, and the list goes on.
#include <vector>

class cObject;
class cScriptAction;

void ExecuteCatalogueAction(cObject* context, cScriptAction& action, int eventType);

// An action whose body belongs to a layer above the scripts (the panels) is recorded here by
// that layer at start-up; the catalogue runs it in place of its own (nothing) for that code.
using tActionRunner = void (*)(cObject* context, cScriptAction& action, int eventType);
// Records runner for the action code type (null removes it; a code outside the table is
// ignored).
void SetActionRunner(int type, tActionRunner runner);
// Whether a runner is recorded for the action code type.
bool HasActionRunner(int type);
// The action codes whose body a layer above must record and has not, in code order; the
// program checks at start-up that none is left.
std::vector<int> MissingActionRunners();
