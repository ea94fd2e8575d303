#pragma once
// The hint steps the content declares. An object's `hint_step` element says that the object is
// a step of the game: the hint offers it while the condition `when` holds (empty: always), and
// ranks it first while the goal named by `goal` is open (game/hint_analysis.cpp reads it). The
// hint reads this word instead of guessing progress from an action that changes nothing.
//
// Few objects declare one, so the steps live beside the objects, keyed by the object: its load
// records the step and its destruction forgets it. The pointers are never followed.
#include <string>

class cObject;

struct stHintStep {
  std::string when;  // a condition of the scripts
  std::string goal;  // a goal's name, as AddGoal gives it
};

// The object's declared step; null when it declares none.
const stHintStep* FindHintStep(const cObject* object);
// Records (or replaces) the object's step.
void SetHintStep(const cObject* object, stHintStep step);
// The object goes: its step with it.
void ForgetHintStep(const cObject* object);
