// FrameworkInit and the frame loop.
#include "platform/framework/framework_main.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>

#include "platform/framework/asset.h"
#include "platform/framework/backend.h"
#include "platform/framework/debug.h"
#include "platform/framework/event.h"
#include "platform/framework/freed_memory.h"
#include "platform/framework/null_renderer.h"
#include "platform/framework/platform.h"
#include "platform/framework/raise_request.h"
#include "platform/framework/renderer.h"

namespace RO50 {
namespace {

// Large blocks go back to the system the moment they are freed: the pictures of a place let
// go leave the resident set with no heap-wide trim, whose pages the next place's frames would
// fault back in. A picture hands its pixels to the memory thread (freed_memory.h), so that
// the unmapping costs no frame. The allocator would otherwise raise this bar to the largest
// block freed so far (a room's background is megabytes) and keep every smaller picture in
// its heap.
//
// Fixing that bar fixes the heap's trim threshold with it, at the allocator's 128 KiB, where
// it would otherwise follow the bar up: every frame that frees a few hundred KiB at the heap's
// top would give it back to the system and grow it again at its next allocations (a board of
// a hundred pieces spent a sixth of its frame there). The top keeps up to kTrimThresholdBytes
// instead; the memory thread gives back what a place left (pfReturnFreedMemory).
void KeepLargeBlocksApart() {
#ifdef __GLIBC__
  if (mallopt(M_MMAP_THRESHOLD, int(kLargeBlockBytes)) != 1)
    pfWriteDbg("FrameworkInit: the allocator refused a large-block threshold of %d bytes\n",
               int(kLargeBlockBytes));
  if (mallopt(M_TRIM_THRESHOLD, int(kTrimThresholdBytes)) != 1)
    pfWriteDbg("FrameworkInit: the allocator refused a trim threshold of %d bytes\n",
               int(kTrimThresholdBytes));
#endif
}

}  // namespace

bool FrameworkInit(bool realDisplay) {
  KeepLargeBlocksApart();
  // The thread that starts the framework makes the frames.
  pfSetFrameThread();
  if (realDisplay) {
    if (auto gl = CreateGlBackend()) {
      SetGfxBackend(std::move(gl));
      TRenderer::GetInstance()->Reset();
      return true;
    }
    pfWriteDbg("FrameworkInit: no display could be opened\n");
  }
  SetGfxBackend(CreateNullBackend());
  // Only tests read the draw records: a caller that asked for a display and got none keeps
  // none, whatever it draws before it ends.
  NullRenderer::SetRecording(!realDisplay);
  TRenderer::GetInstance()->Reset();
  return false;
}

int FrameworkExec(const char* commandLine, TInitCallback init, TEventCallback event,
                  TDrawCallback draw, TUpdateCallback update, TShutdownCallback shutdown) {
  TPlatform* platform = TPlatform::GetInstance();
  platform->ResetExit();
  if (init && !init(commandLine ? commandLine : "")) return 1;
  uint32_t last = platform->GetTime();
  while (!platform->IsExiting()) {
    TEvent e;
    while (!platform->IsExiting() && GfxBackend().PollEvent(e)) {
      if (event)
        event(e);
      else if (e.mType == TEvent::kQuit)
        platform->Exit();
      // A frame takes one change of a button or a key at the most: the events after it wait
      // for the next frame. A slow frame (a loaded machine, a long save) would otherwise see
      // a whole click at once, pressed and released where the pointer went afterwards, and
      // the game would take it on another object, or not at all.
      if (e.mType == TEvent::kMouseDown || e.mType == TEvent::kMouseUp ||
          e.mType == TEvent::kMouseButton || e.mType == TEvent::kKeyDown ||
          e.mType == TEvent::kKeyUp)
        break;
    }
    if (platform->IsExiting()) break;
    // Never two frames in the same millisecond, and without vsync no more frames than the
    // display shows: wait for the clock (bounded, so an injected clock that stands still
    // cannot hang the loop).
    const uint32_t period = std::max<uint32_t>(1, GfxBackend().GetFramePeriodMs());
    for (int i = 0; i < 1000 && platform->GetTime() - last < period; ++i) platform->Sleep(1);
    const uint32_t now = platform->GetTime();
    const float seconds = float(now - last) * 0.001f;
    last = now;
    // A second start of the game asked for this one (raise_request.h): the window comes to
    // the front. A request from before the window was made waits for this first frame.
    if (TakeRaiseRequest()) {
      if (!platform->RaiseWindow())
        pfWriteDbg("frame: a second start asked for the window, but there is none\n");
      else if (pfTraceEnabled())
        pfWriteTrace("window raised by a second start");
      else
        pfWriteDbg("frame: the window raised by a second start\n");
    }
    // Assets queued for a later load are loaded here, before the frame that may use them.
    TAssetManager::GetInstance()->LoadQueued();
    // A frame that asks to exit still completes; shutdown follows it.
    if (update) update(seconds);
    if (draw) draw();
  }
  if (shutdown) shutdown();
  return 0;
}

}  // namespace RO50
