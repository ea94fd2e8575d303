#pragma once
// The script actions that animate an object or one of its graphics with keyframe controllers
// (StartTransform, StopTransform, ResumeTransform, SetTransform, SyncTransform), and the
// graphics actions that take more than one call (SetColor, SetShadowParams, ShowText,
// RestartGraphics, SetUVDirection). Each runs with its target already resolved; a graphics
// named by the action that the target lacks makes the action do nothing unless said below.
class cObject;
class cScriptAction;

// Without `graphics` the controller drives the target (a running fade ends at once when it
// has opacity keys; graphics of normal blend take the controller's blend); with it, the
// graphics (its blend becomes the controller's). A missing controller changes nothing.
void ActionStartTransform(cObject* target, const cScriptAction& action);
// paused = true (stop) or false (resume) on the target's or the graphics' controller.
void ActionPauseTransform(cObject* target, const cScriptAction& action, bool paused);
// A named graphics that is not found falls back to the target; a position, pivot, scale or
// rotation set with time 0 moves the children in the same frame.
void ActionSetTransform(cObject* target, const cScriptAction& action);
// From a slider (percent) or a spinner (degrees) context only: the controller shows the time
// value x duration x 0.01 and stays paused.
void ActionSyncTransform(cObject* context, cObject* target);
void ActionSetColor(cObject* target, const cScriptAction& action);
void ActionSetShadowParams(cObject* target, const cScriptAction& action);
void ActionShowText(cObject* target, const cScriptAction& action);
// A named non-image graphics restarts alone; otherwise every graphics of the target.
void ActionRestartGraphics(cObject* target, const cScriptAction& action);
// The named graphics, or every graphics of the target when it is not found.
void ActionSetUVDirection(cObject* target, const cScriptAction& action);
