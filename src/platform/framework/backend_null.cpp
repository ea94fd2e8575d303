// The null back-end: no window. Draws are recorded for tests to read, texture pixels live only
// in the CPU copy, events come from a queue the test fills, and the display is whatever the
// test says it is. Also the registry of the back-end in use.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

#include "platform/framework/backend.h"
#include "platform/framework/debug.h"
#include "platform/framework/null_renderer.h"
#include "platform/framework/soft_raster.h"
#include "platform/framework/texture.h"

namespace RO50 {
namespace {

struct stNullState {
  std::vector<TDrawRecord> draws;
  std::deque<TEvent> events;
  std::vector<TDisplayMode> modes{{800, 600, 32}, {1024, 768, 32}, {1280, 720, 32},
                                  {1280, 1024, 32}, {1920, 1080, 32}};
  int desktopW = 1920, desktopH = 1080;
  TRect workArea{0, 0, 1920, 1040};
  bool foreground = true;
  int displayW = 0, displayH = 0;
  bool fullScreen = false;
  bool cursorShown = true;
  bool screenSaver = true;
  bool textInput = false;
  bool inFrame = false;
  int presented = 0;
  std::string url;
  std::string title;
  bool screenOn = false;
  bool recording = true;
  std::vector<uint32_t> screen;
  int screenW = 0, screenH = 0;
  TFrameCounts counts;      // the frame being made
  TFrameCounts lastCounts;  // the last frame ended
};

stNullState& State() {
  static stNullState s;
  return s;
}

// Counts the thread's CPU time of its scope as the frame's drawing time.
struct stDrawTimer {
  double start = pfThreadCpuMs();
  ~stDrawTimer() { State().counts.drawCpuMs += pfThreadCpuMs() - start; }
};

// Draws into a render target are held until its pixels are needed: rasterising on the CPU is
// the costly part of this back-end, and most targets (a slide's snapshot, a location faded as
// one picture) are drawn into but never read. A held draw keeps its picture's pixels as they
// were: a source with held draws of its own is settled before it is read, and a texture that
// held draws read is settled before its pixels change.
struct stHeldDraws final : TTextureGpu {
  explicit stHeldDraws(TTexture& owner) : owner(owner) {}
  ~stHeldDraws() override { Drop(); }
  void Drop();
  TTexture& owner;
  std::vector<TDrawRecord> draws;
};

// The targets that hold draws now. Never destroyed: a texture owned by a static object can
// drop its held draws after the statics of this file are gone, at process exit.
std::vector<TTexture*>& HeldTargets() {
  static auto* targets = new std::vector<TTexture*>;
  return *targets;
}

void stHeldDraws::Drop() {
  for (const TDrawRecord& r : draws)
    if (r.texture) --r.texture->m_deferredReaders;
  draws.clear();
  auto& targets = HeldTargets();
  targets.erase(std::remove(targets.begin(), targets.end(), &owner), targets.end());
}

stHeldDraws* Held(TTexture& t) { return static_cast<stHeldDraws*>(t.m_deferred.get()); }

// Rasterises what t holds, in the order it was drawn.
void Settle(TTexture& t) {
  stHeldDraws* held = Held(t);
  if (!held || held->draws.empty()) return;
  const stDrawTimer timer;
  std::vector<TDrawRecord> draws = std::move(held->draws);
  held->draws.clear();
  held->Drop();
  t.RestorePixels(true);
  for (const TDrawRecord& r : draws) {
    // A picture that kept only its alpha brings its colours back to be drawn from, for good
    // (a picture drawn into a target is likely drawn so again).
    if (r.texture) r.texture->RestorePixels(true);
    RasterizeRecord(r, t.Pixels(), t.GetWidth(), t.GetHeight());
    if (r.texture) --r.texture->m_deferredReaders;
  }
}

void SettleAll() {
  while (!HeldTargets().empty()) Settle(*HeldTargets().back());
}

// A fill of the whole target, or a filter (which writes all of it): what it held before is
// covered.
bool CoversTarget(const TDrawRecord& r) {
  if (r.kind == TDrawRecord::kFilter) return true;
  const TRect whole{0, 0, r.target->GetWidth(), r.target->GetHeight()};
  return r.kind == TDrawRecord::kFill && r.fillRect.Intersect(whole) == whole &&
         r.clip.Intersect(r.viewport).Intersect(whole) == whole;
}

void Hold(const TDrawRecord& record) {
  TTexture& t = *record.target;
  // Held draws read t as it is now.
  if (t.m_deferredReaders > 0) SettleAll();
  if (!t.m_deferred) t.m_deferred = std::make_unique<stHeldDraws>(t);
  stHeldDraws* held = Held(t);
  if (CoversTarget(record)) held->Drop();
  if (held->draws.empty()) HeldTargets().push_back(&t);
  held->draws.push_back(record);
  if (record.texture) ++record.texture->m_deferredReaders;
  t.m_gpuNewer = true;
}

class TNullBackend final : public IGfxBackend {
 public:
  bool IsReal() const override { return false; }

  bool BeginFrame() override {
    stNullState& s = State();
    s.inFrame = true;
    if (s.screenOn) {
      s.screenW = s.displayW;
      s.screenH = s.displayH;
      s.screen.assign(size_t(std::max(0, s.screenW)) * size_t(std::max(0, s.screenH)),
                      0xFF000000u);
    }
    return true;
  }
  void EndFrame(bool present) override {
    stNullState& s = State();
    s.inFrame = false;
    if (present) ++s.presented;
    s.lastCounts = s.counts;
    s.counts = {};
  }
  TFrameCounts GetLastFrameCounts() const override { return State().lastCounts; }
  void Submit(const TDrawRecord& record) override {
    stNullState& s = State();
    if (s.recording) s.draws.push_back(record);
    // A draw that is rasterised (now or later) reads its picture as it is now; one onto a
    // screen that is not kept reads nothing.
    const bool onScreen = !record.target && s.screenOn && !s.screen.empty();
    if (record.texture && (record.target || onScreen)) Settle(*record.texture);
    if (record.target) {
      record.target->RestorePixels(true);
      Hold(record);
    } else if (onScreen) {
      const stDrawTimer timer;
      if (record.texture) record.texture->RestorePixels(true);
      RasterizeRecord(record, s.screen.data(), s.screenW, s.screenH);
    } else if (record.texture) {
      // Drawn where nothing keeps it, as a display would take it: the alpha is enough.
      record.texture->KeepAlphaOnly();
    }
  }
  bool ReadScreenPixels(std::vector<uint32_t>& out, int& width, int& height) override {
    return NullRenderer::ScreenPixels(out, width, height);
  }
  void ReadBack(TTexture& texture) override {
    if (texture.m_deferredReaders > 0)
      SettleAll();
    else
      Settle(texture);
    texture.m_gpuNewer = false;
  }
  void PixelsChanged(TTexture& texture) override {
    // The CPU wrote after a read back, or filled the whole texture: nothing held is left.
    if (stHeldDraws* held = Held(texture)) held->Drop();
    texture.m_cpuDirty = false;
  }

  std::vector<TDisplayMode> GetDisplayModes() override { return State().modes; }
  bool SetDisplay(int width, int height, bool fullScreen) override {
    if (width < 1 || height < 1) return false;
    stNullState& s = State();
    s.fullScreen = fullScreen;
    s.displayW = fullScreen ? s.desktopW : width;
    s.displayH = fullScreen ? s.desktopH : height;
    return true;
  }
  void GetDisplay(int& width, int& height) const override {
    width = State().displayW;
    height = State().displayH;
  }
  bool IsFullscreen() const override { return State().fullScreen; }
  bool IsForeground() const override { return State().foreground; }
  void GetDesktopSize(int& width, int& height) const override {
    width = State().desktopW;
    height = State().desktopH;
  }
  TRect GetWorkArea() const override { return State().workArea; }
  void GetWindowFrame(int& border, int& caption) const override {
    border = 0;
    caption = 0;
  }
  void SetWindowTitle(const std::string& title) override { State().title = title; }
  bool HasVsync() const override { return false; }
  uint32_t GetFramePeriodMs() const override { return 0; }

  void ShowCursor(bool show) override { State().cursorShown = show; }
  bool SetCursor(TTexture* texture, int, int) override {
    return !texture || texture->HasImage();
  }
  void SetScreenSaverEnabled(bool enabled) override { State().screenSaver = enabled; }
  bool OpenBrowser(const std::string& url) override {
    State().url = url;
    return true;
  }
  bool ShowMessageBox(const std::string&, const std::string&) override { return false; }
  bool RaiseWindow() override { return false; }

  bool PollEvent(TEvent& event) override {
    if (State().events.empty()) return false;
    event = State().events.front();
    State().events.pop_front();
    return true;
  }
  void SetTextInput(bool on) override { State().textInput = on; }
};

std::unique_ptr<IGfxBackend>& Current() {
  static std::unique_ptr<IGfxBackend> backend;
  return backend;
}

}  // namespace

IGfxBackend& GfxBackend() {
  if (!Current()) Current() = CreateNullBackend();
  return *Current();
}

void SetGfxBackend(std::unique_ptr<IGfxBackend> backend) { Current() = std::move(backend); }

std::unique_ptr<IGfxBackend> CreateNullBackend() { return std::make_unique<TNullBackend>(); }

namespace NullRenderer {

const std::vector<TDrawRecord>& Draws() { return State().draws; }
void ClearDraws() { State().draws.clear(); }
void SetRecording(bool on) {
  State().recording = on;
  if (!on) State().draws.clear();
}
int PresentedFrames() { return State().presented; }
void PushEvent(const TEvent& event) { State().events.push_back(event); }
void SetDisplayModes(const std::vector<TDisplayMode>& modes) { State().modes = modes; }
void ResizeWindow(int width, int height) {
  State().displayW = width;
  State().displayH = height;
}
void SetDesktop(int width, int height, const TRect& workArea) {
  State().desktopW = width;
  State().desktopH = height;
  State().workArea = workArea;
}
void SetForeground(bool foreground) { State().foreground = foreground; }
std::string LastBrowserUrl() { return State().url; }
bool IsTextInputOn() { return State().textInput; }
bool IsScreenSaverEnabled() { return State().screenSaver; }
bool IsCursorShown() { return State().cursorShown; }
void ResetAll() { State() = stNullState(); }

void EnableScreen(bool on) {
  State().screenOn = on;
  if (!on) State().screen.clear();
}

bool ScreenPixels(std::vector<uint32_t>& out, int& width, int& height) {
  const stNullState& s = State();
  width = s.screenW;
  height = s.screenH;
  if (!s.screenOn || s.screen.empty()) return false;
  out = s.screen;
  return true;
}

bool MatchImage(const uint32_t* pixels, int width, int height, const std::string& pngPath,
                int tolerance, std::string& why) {
  why.clear();
  const char* refresh = getenv("KS_REFRESH_IMAGES");
  if (refresh && *refresh && *refresh != '0') {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), width,
                                                        height, 32, width * 4,
                                                        SDL_PIXELFORMAT_ARGB8888);
    const bool ok = s && IMG_SavePNG(s, pngPath.c_str()) == 0;
    if (s) SDL_FreeSurface(s);
    if (!ok) why = "cannot write " + pngPath;
    return ok;
  }
  SDL_Surface* loaded = IMG_Load(pngPath.c_str());
  SDL_Surface* ref = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
  if (loaded) SDL_FreeSurface(loaded);
  if (!ref) {
    why = "no reference image " + pngPath + " (run with KS_REFRESH_IMAGES=1 to make it)";
    return false;
  }
  bool same = ref->w == width && ref->h == height;
  if (!same) {
    why = "size " + std::to_string(width) + "x" + std::to_string(height) + ", reference " +
          std::to_string(ref->w) + "x" + std::to_string(ref->h);
  }
  for (int y = 0; same && y < height; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(
        static_cast<const uint8_t*>(ref->pixels) + size_t(y) * ref->pitch);
    for (int x = 0; same && x < width; ++x) {
      const uint32_t a = pixels[size_t(y) * width + x], b = row[x];
      for (int sh = 0; sh < 32; sh += 8) {
        const int d = int((a >> sh) & 0xFF) - int((b >> sh) & 0xFF);
        if (d > tolerance || -d > tolerance) {
          char buf[96];
          snprintf(buf, sizeof buf, "pixel (%d, %d): 0x%08X, reference 0x%08X", x, y, a, b);
          why = buf;
          same = false;
          break;
        }
      }
    }
  }
  SDL_FreeSurface(ref);
  return same;
}

}  // namespace NullRenderer
}  // namespace RO50
