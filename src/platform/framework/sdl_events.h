#pragma once
// Translation of SDL's events, key codes and display modes into the framework's. Internal to
// the GL back-end; kept apart so that tests can feed it SDL events of their own.
#include <SDL.h>

#include "platform/framework/event.h"
#include "platform/framework/platform.h"

namespace RO50 {

// The framework key code of an SDL key; 0 for a key the framework does not know.
int KeyCodeFromSdl(SDL_Keycode key);
// Modifier bits (TEvent::kShiftModifier ...) of SDL's modifier state.
int ModifiersFromSdl(Uint16 mod);
// False when the SDL event has no framework counterpart.
bool TranslateSdlEvent(const SDL_Event& in, TEvent& out);
// A mode with 4 bytes per pixel (RGB888 included, which SDL counts as 24 bits) reports 32.
TDisplayMode DisplayModeFromSdl(const SDL_DisplayMode& mode);

}  // namespace RO50
