#pragma once
// The action executor: the one entry through which scripts change the game. It runs a list of
// parsed actions for one object and one event, resolving each action's target by name at the
// moment it runs (a target that is not found skips the action), and stops the list on Break,
// on a record without type, and on a state command that nothing handles. Running a handler's
// conditional blocks (RunScriptBlock) goes through it too.
//
// Actions that must wait for the next update are parked with the game controller: a state
// command asked for while a state switch is pending, and the deferred moves to the top or the
// bottom of the siblings.
#include <vector>

class cObject;
class cScriptAction;
class cScriptBlock;

// Runs the list with context as the handler's object. False when the list was stopped; true
// when it ran to its end or handed its rest over to a continuation. The list itself must stay
// alive while it runs (the event dispatch holds its handler).
bool ExecuteActions(cObject* context, const std::vector<cScriptAction*>& actions,
                    int eventType);

// True while an action list runs (a handler is on the stack): objects must not be deleted
// then, since the running handler may belong to one of them.
bool IsScriptRunning();

// Runs one conditional block of a handler of object: the first branch whose condition holds
// (a failing elif that has else actions runs those and ends the search; with no branch, the
// block's else actions), its actions first, then its nested blocks in order. False when an
// action list was stopped; no later nested block runs then.
bool RunScriptBlock(cObject* object, int eventType, cScriptBlock* block);
