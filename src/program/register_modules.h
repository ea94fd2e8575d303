#pragma once
// The one place that knows every module: at start-up each module records its game states,
// object kinds and services into the registries of the layers below it; at shutdown they are
// withdrawn in the opposite order. The application calls these through its shell services.
// False, with a debug line for each, when a module left out something the layers below expect
// (then the program does not start).
bool RegisterProgramModules();
void UnregisterProgramModules();
