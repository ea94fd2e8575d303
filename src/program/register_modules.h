#pragma once
// The one place that knows every module: at start-up each module records its game states,
// object kinds and services into the registries of the layers below it; at shutdown they are
// withdrawn in the opposite order. The application calls these through its shell services.
void RegisterProgramModules();
void UnregisterProgramModules();
