#pragma once
// The hidden-object scenes (by list, by form, by pairs), recorded into the state registry by id
// at start-up.
void RegisterHogStates();
