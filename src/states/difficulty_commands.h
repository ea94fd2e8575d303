#pragma once
// What the custom-mode dialog's commands compute, shared with their tests: the times a slider
// stores and the texts its label shows.
#include <string>

class cGameController;
struct stCustomModeSettings;

// value truncated toward zero; NaN gives 0 and values no int holds give its nearest bound.
int TruncateToInt(float value);
// A recharge slider at percent stores one second more, at most 100 (1 to 100 seconds).
float RechargeTimeForPercent(int percent);
// The string-table text of id with "VALUE" replaced by the value truncated to a whole number.
std::string NumberLabelText(const std::string& id, float value);
// "penalty_label_small" below 33 percent, "_medium" up to 65, "_large" from 66.
std::string PenaltyLabelId(int percent);
// What the custom-mode dialog shows: the custom settings in the custom mode; otherwise the
// current mode's own (its times from its settings, glints and the tutorial in the normal mode
// only, no hint in expert mode, the wild-click penalty in every mode).
stCustomModeSettings CurrentModeAsCustom(cGameController& c);
// The normal mode, as its button in the difficulty dialog chooses it: neither advanced, expert
// nor custom, the tutorial on, the mode's settings applied. A new player starts in it.
void ChooseNormalMode();
