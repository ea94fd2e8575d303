// The null back-end: no window. Draws are recorded for tests to read, texture pixels live only
// in the CPU copy, events come from a queue the test fills, and the display is whatever the
// test says it is. Also the registry of the back-end in use.
#include <deque>

#include "platform/framework/backend.h"
#include "platform/framework/null_renderer.h"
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
};

stNullState& State() {
  static stNullState s;
  return s;
}

class TNullBackend final : public IGfxBackend {
 public:
  bool IsReal() const override { return false; }

  bool BeginFrame() override {
    State().inFrame = true;
    return true;
  }
  void EndFrame(bool present) override {
    State().inFrame = false;
    if (present) ++State().presented;
  }
  void Submit(const TDrawRecord& record) override { State().draws.push_back(record); }
  void ReadBack(TTexture& texture) override { texture.m_gpuNewer = false; }
  void PixelsChanged(TTexture& texture) override { texture.m_cpuDirty = false; }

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

  void ShowCursor(bool show) override { State().cursorShown = show; }
  bool SetCursor(TTexture* texture, int, int) override {
    return !texture || texture->Pixels() != nullptr;
  }
  void SetScreenSaverEnabled(bool enabled) override { State().screenSaver = enabled; }
  bool OpenBrowser(const std::string& url) override {
    State().url = url;
    return true;
  }
  bool ShowMessageBox(const std::string&, const std::string&) override { return false; }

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
int PresentedFrames() { return State().presented; }
void PushEvent(const TEvent& event) { State().events.push_back(event); }
void SetDisplayModes(const std::vector<TDisplayMode>& modes) { State().modes = modes; }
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

}  // namespace NullRenderer
}  // namespace RO50
