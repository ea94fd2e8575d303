#pragma once
// The program's entry into the framework: FrameworkInit chooses the back-end, FrameworkExec
// runs the frame loop on the calling thread with the game's five callbacks.
#include <functional>

namespace RO50 {

struct TEvent;

using TInitCallback = std::function<bool(const char* commandLine)>;
using TEventCallback = std::function<bool(TEvent& event)>;
using TDrawCallback = std::function<void()>;
using TUpdateCallback = std::function<void(float seconds)>;
using TShutdownCallback = std::function<void()>;

// The process's exit code when it found no display to open its window on.
inline constexpr int kExitNoDisplay = 4;

// realDisplay: the SDL2 + OpenGL back-end (the game); otherwise the null back-end, which
// tests, benches and tools ask for by name. True when the real one is in use. When it cannot
// start (no display, or one where no window with an OpenGL 3.3 core context can be made: one
// is made hidden and dropped, as the game's own window comes only after the player file is
// read), a debug line says so and the result is false: the game cannot be played without its
// window and ends (kExitNoDisplay) before it touches the player's folder; the null back-end
// stands in meanwhile, keeping no record of what is drawn.
bool FrameworkInit(bool realDisplay);

// Calls init once; when it returns true, runs frames until TPlatform::Exit: every pending
// event to the event callback (a quit event ends the loop by itself only when there is no
// event callback), the window raised when a second start asked for it (raise_request.h),
// the assets queued to load (TAsset::QueueToLoad), then update with the
// seconds since the last frame, then draw. Two frames
// never follow with no time between them (the loop waits at least 1 ms when it has to). After
// the loop, shutdown runs once. Returns 0, or 1 when init failed (shutdown is not called then).
int FrameworkExec(const char* commandLine, TInitCallback init, TEventCallback event,
                  TDrawCallback draw, TUpdateCallback update, TShutdownCallback shutdown);

}  // namespace RO50
