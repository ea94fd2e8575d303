// TPlatform's display half: display modes, the window, the cursor, the screen saver, the
// browser and the error box, all through the back-end chosen at start-up.
#include <cstdlib>

#include "platform/framework/backend.h"
#include "platform/framework/debug.h"
#include "platform/framework/platform.h"
#include "platform/framework/renderer.h"
#include "platform/framework/texture.h"

namespace RO50 {
namespace {
std::function<bool(bool)> gCursorHook;
bool gCursorShown = true;
}  // namespace

std::vector<TDisplayMode> TPlatform::GetDisplayModes() { return GfxBackend().GetDisplayModes(); }

bool TPlatform::SetDisplay(int width, int height, bool fullScreen) {
  IGfxBackend& b = GfxBackend();
  b.SetWindowTitle(GetConfig(kWindowTitle));
  if (!b.SetDisplay(width, height, fullScreen)) {
    pfWriteDbg("TPlatform: display %dx%d%s refused\n", width, height,
               fullScreen ? " full screen" : "");
    return false;
  }
  // A new display starts with the whole window as viewport and clip; the game sets its own.
  int w = 0, h = 0;
  b.GetDisplay(w, h);
  TRenderer* r = TRenderer::GetInstance();
  r->SetViewport({0, 0, w, h});
  r->SetClippingRectangle({0, 0, w, h});
  return true;
}

void TPlatform::GetDisplay(int& width, int& height) const {
  GfxBackend().GetDisplay(width, height);
}

bool TPlatform::IsFullscreen() const { return GfxBackend().IsFullscreen(); }
bool TPlatform::IsForeground() const { return GfxBackend().IsForeground(); }

void TPlatform::GetDesktopSize(int& width, int& height) const {
  GfxBackend().GetDesktopSize(width, height);
}

TRect TPlatform::GetWorkArea() const { return GfxBackend().GetWorkArea(); }

void TPlatform::GetWindowFrame(int& border, int& caption) const {
  GfxBackend().GetWindowFrame(border, caption);
}

void TPlatform::ShowCursor(bool show) {
  if (!show && gCursorHook && !gCursorHook(false)) return;
  gCursorShown = show;
  GfxBackend().ShowCursor(show);
}

bool TPlatform::IsCursorShown() const { return gCursorShown; }

bool TPlatform::SetCursor(const std::shared_ptr<TTexture>& texture, int hotspotX,
                          int hotspotY) {
  return GfxBackend().SetCursor(texture.get(), hotspotX, hotspotY);
}

void TPlatform::SetCursorHook(std::function<bool(bool show)> hook) {
  gCursorHook = std::move(hook);
}

void TPlatform::SetScreenSaverEnabled(bool enabled) {
  GfxBackend().SetScreenSaverEnabled(enabled);
}

bool TPlatform::OpenBrowser(const std::string& url) {
  if (url.empty()) return false;
  return GfxBackend().OpenBrowser(url);
}

void TPlatform::MessageBox(const std::string& title, const std::string& text) {
  // KS_NO_MESSAGE_BOX keeps automated runs under a real X server from blocking on the box.
  const char* off = getenv("KS_NO_MESSAGE_BOX");
  const bool allowed = !(off && *off && *off != '0');
  if (!allowed || !GfxBackend().ShowMessageBox(title, text))
    pfWriteDbg("%s: %s\n", title.c_str(), text.c_str());
}

bool TPlatform::RaiseWindow() { return GfxBackend().RaiseWindow(); }

}  // namespace RO50
