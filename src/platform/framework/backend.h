#pragma once
// The seam between the framework's display API and the two back-ends. Internal to the
// framework: game code uses TRenderer, TTexture and TPlatform, never this.
//
// The renderer turns every draw into one TDrawRecord already in target pixels and submits it;
// the null back-end keeps the records for tests, the GL back-end draws them. Display, window,
// cursor and event calls of TPlatform go straight to the back-end.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/framework/event.h"
#include "platform/framework/math.h"
#include "platform/framework/platform.h"
#include "platform/framework/renderer.h"

namespace RO50 {

class TTexture;

// The back-end's part of a texture; each back-end derives its own.
struct TTextureGpu {
  virtual ~TTextureGpu() = default;
};

// One draw as the back-end receives it.
struct TDrawRecord {
  enum EKind { kSprite = 0, kVertices = 1, kFill = 2, kFilter = 3 };
  int kind = kVertices;
  int type = TRenderer::kTriangleList;  // sprites are fans
  std::shared_ptr<TTexture> texture;    // null: plain colour
  TTexture* target = nullptr;           // null: the screen
  TMat4 world;
  TRect clip;
  TRect viewport;
  int blend = 0;  // resolved: never -1
  int mapU = 0, mapV = 0;
  bool filtered = true;
  // Sprites: the parameters as passed.
  TMat3 matrix;
  TColor color;
  float alpha = 1;
  TRect srcRect;
  uint32_t flags = 0;
  bool centred = false;
  // Vertices in target pixels (after the world matrix) and, for indexed draws, the indices.
  std::vector<TTransformedLitVert> verts;
  std::vector<uint16_t> indices;
  // Fills: the rectangle (target pixels, already clipped) and its colour.
  TRect fillRect;
  TColor fillColor;
  // Filters: `texture` filtered into the whole target.
  std::shared_ptr<const TSeparableFilter> filter;
};

class IGfxBackend {
 public:
  virtual ~IGfxBackend() = default;
  virtual bool IsReal() const = 0;

  // ---- drawing ----
  virtual bool BeginFrame() = 0;
  virtual void EndFrame(bool present) = 0;
  virtual void Submit(const TDrawRecord& record) = 0;
  // Brings the CPU copy up to date when the GPU drew into the texture.
  virtual void ReadBack(TTexture& texture) = 0;
  // The CPU copy changed (after Unlock or a fill).
  virtual void PixelsChanged(TTexture& texture) = 0;
  // Makes the texture ready to draw (the GL back-end uploads it), so that its first draw does
  // not; nothing for a back-end that draws from the CPU copy. With a budget, at most that many
  // bytes go up in this call (whole rows, at least one) and the next call goes on; a draw
  // before the end sends the rest. True once the texture is ready.
  virtual bool Prepare(TTexture& texture, uint64_t budget = 0) {
    (void)texture;
    (void)budget;
    return true;
  }
  // The counts of the last frame ended.
  virtual TFrameCounts GetLastFrameCounts() const { return {}; }
  // The bytes of texture pixels sent to the device since the last frame ended.
  virtual uint64_t BytesUploadedThisFrame() const { return 0; }
  // The screen's pixels as drawn so far in this frame (A8R8G8B8, rows top first); false when
  // the back-end has no screen.
  virtual bool ReadScreenPixels(std::vector<uint32_t>& out, int& width, int& height) {
    (void)out;
    width = height = 0;
    return false;
  }

  // ---- window and display ----
  virtual std::vector<TDisplayMode> GetDisplayModes() = 0;
  virtual bool SetDisplay(int width, int height, bool fullScreen) = 0;
  virtual void GetDisplay(int& width, int& height) const = 0;
  virtual bool IsFullscreen() const = 0;
  virtual bool IsForeground() const = 0;
  virtual void GetDesktopSize(int& width, int& height) const = 0;
  virtual TRect GetWorkArea() const = 0;
  virtual void GetWindowFrame(int& border, int& caption) const = 0;
  virtual void SetWindowTitle(const std::string& title) = 0;
  // True when frames wait for the display's refresh (no sleep needed between them).
  virtual bool HasVsync() const = 0;
  // The least time, in ms, the frame loop keeps between two frames by sleeping: a window
  // without vsync is held to the display's refresh rather than spinning a core; 0 when the
  // refresh paces the frames or nothing is shown.
  virtual uint32_t GetFramePeriodMs() const = 0;

  // ---- cursor, screen saver, browser, message box ----
  virtual void ShowCursor(bool show) = 0;
  virtual bool SetCursor(TTexture* texture, int hotspotX, int hotspotY) = 0;
  virtual void SetScreenSaverEnabled(bool enabled) = 0;
  virtual bool OpenBrowser(const std::string& url) = 0;
  // False when no box can be shown (the caller logs the message instead).
  virtual bool ShowMessageBox(const std::string& title, const std::string& text) = 0;
  // Brings the game's window to the front (restored when minimised), as far as the desktop
  // lets a program do that. False when there is no window.
  virtual bool RaiseWindow() = 0;

  // ---- events ----
  virtual bool PollEvent(TEvent& event) = 0;
  virtual void SetTextInput(bool on) = 0;
};

// The back-end in use: the null one until FrameworkInit installs another.
IGfxBackend& GfxBackend();
void SetGfxBackend(std::unique_ptr<IGfxBackend> backend);
std::unique_ptr<IGfxBackend> CreateNullBackend();
// The SDL2 + OpenGL back-end; null when SDL's video cannot start, shows nothing, or makes no
// window with an OpenGL 3.3 core context.
std::unique_ptr<IGfxBackend> CreateGlBackend();

}  // namespace RO50
