#pragma once
// A command body that does nothing and answers true: registered for commands that content
// calls and that must exist, but that have nothing to do in a given state.
enum enEventType : int;
class cObject;

bool ReturnTrue(enEventType event, cObject* sender);
