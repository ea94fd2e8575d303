#pragma once
// A test's settings override: an XML file laid over the game settings document after it is
// read, so that a test can run with quicker timings (a short skip, no fades) without touching
// the shipped content. Off unless the environment variable KS_SETTINGS_OVERRIDE names the file.
//
// The override's root holds elements named like those under the settings root. Each gives its
// attributes (added or replaced) to the element of the same name there: the n-th element of a
// name to the n-th of that name, so repeated elements (a puzzle's couples) are reached in
// order. Its own child elements are laid over that element's children the same way, so a
// nested setting (game_controller/hint) is reached by nesting. An element that finds no
// counterpart in the settings is reported with one debug line and left out.
#include <string>

struct stXmlDocument;

inline constexpr const char* kSettingsOverrideVariable = "KS_SETTINGS_OVERRIDE";

// Lays the override file at path over the loaded settings. Returns false, with a debug line,
// when the settings are not loaded or the file cannot be read or has no root element; the
// settings are then unchanged.
bool ApplySettingsOverride(stXmlDocument& settings, const std::string& path);

// ApplySettingsOverride with the file KS_SETTINGS_OVERRIDE names; nothing when it is unset or
// empty. Says in a debug line which override is in use.
void ApplySettingsOverrideFromEnvironment(stXmlDocument& settings);
