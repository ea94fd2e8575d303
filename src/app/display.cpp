// The display half of the application object: the window modes chosen at start-up, the view
// matrix that maps the design frame onto the screen (and follows a resized window), the
// letterbox clip, the full-screen toggle and the error box.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "app/application.h"
#include "app/shell_services.h"
#include "platform/framework/debug.h"
#include "platform/framework/platform.h"
#include "platform/framework/renderer.h"
#include "platform/framework/string_table.h"

namespace {
constexpr float kFourByThree = 1.3333334f;
}  // namespace

bool cApplication::FitsDesktop(const stDisplayMode& mode) const {
  // Unsigned, as a window size: a desktop smaller than the window's frame wraps around.
  const uint32_t availWidth = config.desktopWidth - 2u * uint32_t(frameBorder);
  const uint32_t availHeight = config.desktopHeight - uint32_t(taskbarHeight) -
                               2u * uint32_t(frameBorder) - uint32_t(captionHeight);
  return availWidth >= mode.width && availHeight >= mode.height;
}

bool cApplication::IsWideScreen() const {
  if (config.desktopHeight == 0) return false;
  return float(config.desktopWidth) / float(config.desktopHeight) > kFourByThree;
}

void cApplication::ChooseDisplayModes(const std::vector<RO50::TDisplayMode>& modes) {
  stAppConfig& c = config;
  if (!IsWideScreen()) {
    // The wide frame is not used on a desktop that is not wider than 4:3.
    c.designOffset = RO50::TVec2(float(int64_t(c.videoWide.width) - c.videoNormal.width) * 0.5f,
                                 float(int64_t(c.videoWide.height) - c.videoNormal.height) * 0.5f);
    c.videoWide = c.videoNormal;
  }
  c.windowNormal = c.videoNormal;
  c.windowWide = c.videoWide;

  // The window size nearest the reference height among the listed modes of the target aspect
  // that fit the desktop; on equal distance the later mode wins.
  auto findBest = [&](const stDisplayMode& frame, stDisplayMode& out) {
    if (frame.height == 0) return false;
    const float aspect = float(frame.width) / float(frame.height);
    const int64_t ref = frame.height;
    stDisplayMode best{0, 0, 32};
    for (const RO50::TDisplayMode& m : modes) {
      if (m.bpp < 32 || m.width <= 0 || m.height <= 0) continue;
      if (std::fabs(float(m.width) / float(m.height) - aspect) > 0.01f) continue;
      const stDisplayMode mode{uint32_t(m.width), uint32_t(m.height), uint32_t(m.bpp)};
      if (!FitsDesktop(mode)) continue;
      if (std::llabs(int64_t(best.height) - ref) >= std::llabs(int64_t(mode.height) - ref))
        best = mode;
    }
    if (best.width == 0 || best.height == 0) return false;
    out = best;
    return true;
  };

  if (!FitsDesktop(c.videoNormal)) findBest(c.videoNormal, c.windowNormal);
  if (c.widescreenDefault) {
    if (!FitsDesktop(c.videoWide) && !findBest(c.videoWide, c.windowWide) &&
        FitsDesktop(c.windowNormal))
      c.windowWide = c.windowNormal;
    return;
  }
  c.windowWide = c.windowNormal;
  c.videoWide = c.videoNormal;
  if (IsWideScreen())
    c.videoWide.width = uint32_t(float(c.desktopWidth) / float(c.desktopHeight) *
                                 float(c.videoNormal.height));
}

stDisplayPlan cApplication::PlanDisplayMode(bool fullscreen, bool widescreen, int windowWidth,
                                            int windowHeight) const {
  const stAppConfig& c = config;
  stDisplayPlan plan;
  plan.wide = widescreen && IsWideScreen();
  plan.designSize = plan.wide ? c.videoWide : c.videoNormal;
  bool fit = fullscreen;
  if (fullscreen) {
    plan.width = int(c.desktopWidth);
    plan.height = int(c.desktopHeight);
  } else {
    const stDisplayMode& window = plan.wide ? c.windowWide : c.windowNormal;
    plan.width = int(window.width);
    plan.height = int(window.height);
    if (!c.widescreenDefault) plan.designSize = c.videoNormal;
  }
  // A window of another size than its mode's (the player or the desktop resized it) shows
  // the picture as the full screen does: whole, as large as it fits, between bars.
  if (windowWidth > 0 && windowHeight > 0 &&
      (windowWidth != plan.width || windowHeight != plan.height)) {
    plan.width = windowWidth;
    plan.height = windowHeight;
    fit = true;
  }
  plan.bars = fit;
  const float width = float(plan.width);
  const float height = float(plan.height);
  float sx = plan.designSize.width ? width / float(plan.designSize.width) : 1.0f;
  float sy = plan.designSize.height ? height / float(plan.designSize.height) : 1.0f;
  // The wide frame fills the height; its sides are cut when it is wider than the screen.
  if (plan.wide && c.widescreenDefault && sx != sy && float(plan.designSize.width) * sy >= width)
    sx = sy;
  // The screen is the desktop's, whatever shape the frame has: the picture keeps its shape,
  // at the largest size that fits, with black bars beside or above it. The desktop may not
  // be the one the player's settings were made on (a 4:3 frame on a 16:9 screen, the wide
  // frame on a 21:9 one, the 4:3 frame on a 5:4 or a portrait screen).
  if (fit && sx != sy) sx = sy = std::min(sx, sy);
  RO50::TMat4 m = RO50::TMat4::Scale(sx, sy, sy);
  if (fit) m[13] = (height - std::trunc(float(plan.designSize.height) * sy)) * 0.5f;
  // x = 0 stays the left edge of the normal 4:3 area, centred on the screen.
  if (fit || (plan.wide && c.widescreenDefault))
    m[12] = (width - float(c.videoNormal.width) * sx) * 0.5f;
  plan.viewMatrix = m;
  return plan;
}

void cApplication::SetDisplayMode(bool fullscreen, bool widescreen, bool onlyIfChanged) {
  const stDisplayPlan plan = PlanDisplayMode(fullscreen, widescreen);
  designSize = plan.designSize;
  RO50::TPlatform* platform = RO50::TPlatform::GetInstance();
  int curWidth = 0, curHeight = 0;
  platform->GetDisplay(curWidth, curHeight);
  const bool same = curWidth == plan.width && curHeight == plan.height &&
                    platform->IsFullscreen() == fullscreen;
  if (!onlyIfChanged || !same) platform->SetDisplay(plan.width, plan.height, fullscreen);
  config.wideActive = widescreen;
  // Render targets are made at the design size in effect, so they learn it with every mode.
  ApplyView(plan);
  Services().ApplyDesignFrame();
  if (RO50::TRenderer* renderer = RO50::TRenderer::GetInstance()) {
    const std::string limit = std::to_string(4096);
    renderer->SetOption("width", limit);
    renderer->SetOption("height", limit);
  }
  pfWriteDbg("Display mode %dx%d set!\n", plan.width, plan.height);
  // The game's word that the window took its new mode: what the pointer shows over it is
  // only true from then on.
  pfWriteTrace("display: %dx%d, %s", plan.width, plan.height,
               fullscreen ? "full screen" : "window");
}

void cApplication::ApplyView(const stDisplayPlan& plan) {
  viewMatrix = plan.viewMatrix;
  m_viewWidth = plan.width;
  m_viewHeight = plan.height;
  m_viewBars = plan.bars;
  if (RO50::TRenderer* renderer = RO50::TRenderer::GetInstance()) {
    const RO50::TRect whole(0, 0, plan.width, plan.height);
    renderer->SetViewport(whole);
    renderer->SetClippingRectangle(whole);
  }
}

void cApplication::FollowWindowSize() {
  RO50::TPlatform* platform = RO50::TPlatform::GetInstance();
  if (!platform || m_viewWidth <= 0) return;
  int width = 0, height = 0;
  platform->GetDisplay(width, height);
  if (width <= 0 || height <= 0 || (width == m_viewWidth && height == m_viewHeight)) return;
  ApplyView(PlanDisplayMode(platform->IsFullscreen(), config.wideActive, width, height));
  pfWriteDbg("Window resized to %dx%d: the picture is scaled to fit it\n", width, height);
}

RO50::TRect cApplication::PictureRect(const RO50::TRect& screen) const {
  const stAppConfig& c = config;
  // The wide frame shows where it is in use and the content is made for it; otherwise the
  // normal 4:3 area, whose left edge is x = 0.
  const bool wideFrame = c.wideActive && c.widescreenDefault && IsWideScreen();
  const stDisplayMode& frame = wideFrame ? c.videoWide : c.videoNormal;
  const float sx = viewMatrix[0], sy = viewMatrix[5];
  const float left = viewMatrix[12] - (float(frame.width) - float(c.videoNormal.width)) * 0.5f * sx;
  const float top = viewMatrix[13];
  RO50::TRect r(int(std::lround(left)), int(std::lround(top)),
                int(std::lround(left + float(frame.width) * sx)),
                int(std::lround(top + float(frame.height) * sy)));
  r.left = std::max(r.left, screen.left);
  r.top = std::max(r.top, screen.top);
  r.right = std::min(r.right, screen.right);
  r.bottom = std::min(r.bottom, screen.bottom);
  return r;
}

RO50::TRect cApplication::PictureRect() const {
  RO50::TRect screen(0, 0, 0, 0);
  if (RO50::TRenderer* renderer = RO50::TRenderer::GetInstance())
    screen = renderer->GetViewport();
  if (screen.Width() <= 0 || screen.Height() <= 0) {
    int w = 0, h = 0;
    RO50::TPlatform::GetInstance()->GetDisplay(w, h);
    screen = RO50::TRect(0, 0, w, h);
  }
  return PictureRect(screen);
}

float cApplication::PictureLeft() const {
  const float sx = viewMatrix[0];
  return sx != 0 ? (float(PictureRect().left) - viewMatrix[12]) / sx : 0.0f;
}

float cApplication::PictureWidth() const {
  const float sx = viewMatrix[0];
  return sx != 0 ? float(PictureRect().Width()) / sx : float(config.videoNormal.width);
}

std::optional<RO50::TRect> cApplication::LetterboxClipRect(bool whole, bool bars,
                                                           const RO50::TRect& viewport) const {
  // A window of its mode's size has the frame's own shape; in full screen or a resized window
  // the bars beside or above the picture stay black, whatever is drawn past its edges.
  if (!bars) return std::nullopt;
  if (whole) return viewport;
  return PictureRect(viewport);
}

void cApplication::SetLetterboxClip(bool whole) {
  RO50::TRenderer* renderer = RO50::TRenderer::GetInstance();
  if (!renderer) return;
  const auto rect =
      LetterboxClipRect(whole, RO50::TPlatform::GetInstance()->IsFullscreen() || m_viewBars,
                        renderer->GetViewport());
  if (rect) renderer->SetClippingRectangle(*rect);
}

void cApplication::ToggleFullScreen() {
  if (!FitsDesktop(config.windowNormal) || !FitsDesktop(config.windowWide)) return;
  stUserSettings settings;
  profiles.GetSettings(settings);
  const bool fullscreen = !settings.fullscreen;
  profiles.SetFullscreen(fullscreen);
  SetDisplayMode(fullscreen, config.wideActive, true);
  optionsRefreshPending = true;
  Services().RefreshOptionsDialog();
}

void cApplication::ShowErrorText(const std::string& text) {
  // The box takes messages of up to 511 bytes.
  const std::string message = text.substr(0, 511);
  if (message.empty()) return;
  stUserSettings settings;
  profiles.GetSettings(settings);
  RO50::TPlatform* platform = RO50::TPlatform::GetInstance();
  // Leave full screen so that the box can be seen. Before the display is set (an error at
  // start-up) there is no full screen to leave, whatever the setting says.
  const bool leave = settings.fullscreen && platform->IsFullscreen();
  if (leave) ToggleFullScreen();
  // Without a text for the title (no string table at all) the game's own name stands in.
  std::string title = platform->GetConfig(RO50::TPlatform::kGameName);
  std::replace(title.begin(), title.end(), '_', ' ');
  if (RO50::TStringTable* strings = platform->GetStringTable())
    if (strings->StringExists(config.title)) title = strings->GetString(config.title).std();
  if (title.empty()) title = config.title;
  platform->MessageBox(title + " Error", message);
  if (leave) ToggleFullScreen();
  pfWriteDbg("%s\n", message.c_str());
}
