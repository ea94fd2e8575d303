// Display modes: the window modes chosen for a desktop, the view matrix, the letterbox clip,
// the full-screen toggle and the error box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/framework/debug.h"
#include "platform/framework/null_renderer.h"
#include "platform/framework/platform.h"
#include "platform/framework/renderer.h"
#include "shell_test_support.h"

namespace {
using RO50::TDisplayMode;

// A desktop of the given size; the work area leaves a taskbar of the given height.
void MeasureDesktop(cApplication& app, uint32_t width, uint32_t height, int taskbar = 0,
                    int border = 0, int caption = 0) {
  app.config.desktopWidth = width;
  app.config.desktopHeight = height;
  app.taskbarHeight = taskbar;
  app.frameBorder = border;
  app.captionHeight = caption;
}

void SetFrames(cApplication& app, stDisplayMode normal, stDisplayMode wide, bool wideDefault) {
  app.config.videoNormal = normal;
  app.config.videoWide = wide;
  app.config.widescreenDefault = wideDefault;
}

TEST(DisplayModes, FitsDesktopLeavesRoomForFrameCaptionAndTaskbar) {
  cApplication app;
  // 1280x800 with a 40-pixel taskbar, 3-pixel borders and a 20-pixel caption: 1274 by 734.
  MeasureDesktop(app, 1280, 800, 40, 3, 20);
  struct stCase {
    stDisplayMode mode;
    bool fits;
  };
  const stCase cases[] = {{{1024, 768, 32}, false}, {{1024, 734, 32}, true},
                          {{1274, 734, 32}, true},  {{1275, 734, 32}, false},
                          {{1274, 735, 32}, false}, {{800, 600, 32}, true}};
  for (const auto& c : cases)
    EXPECT_EQ(app.FitsDesktop(c.mode), c.fits) << c.mode.width << "x" << c.mode.height;
}

TEST(DisplayModes, NarrowDesktopDropsTheWideFrame) {
  cApplication app;
  MeasureDesktop(app, 1280, 1024);
  SetFrames(app, {1024, 768, 32}, {1366, 768, 32}, true);
  EXPECT_FALSE(app.IsWideScreen());
  app.ChooseDisplayModes({});
  EXPECT_EQ(app.config.videoWide, (stDisplayMode{1024, 768, 32}));
  EXPECT_EQ(app.config.designOffset, RO50::TVec2(171, 0));
  EXPECT_EQ(app.config.windowNormal, (stDisplayMode{1024, 768, 32}));
  EXPECT_EQ(app.config.windowWide, (stDisplayMode{1024, 768, 32}));
  // The wide-screen setting changes nothing on such a desktop.
  const stDisplayPlan wide = app.PlanDisplayMode(true, true);
  const stDisplayPlan normal = app.PlanDisplayMode(true, false);
  EXPECT_FALSE(wide.wide);
  EXPECT_EQ(wide.viewMatrix, normal.viewMatrix);
}

// Full screen on every desktop: the picture keeps its shape (one scale for x and y), as large
// as fits, centred between black bars, and the letterbox clip keeps the bars black. The
// player's settings may come from another screen: a player made on a 5:4 screen has the wide
// setting off, and started on a 16:9 one sees the 4:3 picture between bars, not stretched.
TEST(DisplayModes, FullScreenKeepsThePicturesShapeOnEveryDesktop) {
  struct stCase {
    const char* what;
    uint32_t width, height;
    bool widescreen;          // the player's setting
    float scale;              // x and y alike
    float tx, ty;             // where x = 0, y = 0 of the normal area lands
    RO50::TRect picture;      // the clip: the picture; the rest is bars
  };
  const stCase cases[] = {
      {"16:9, made on 5:4", 1920, 1080, false, 1.40625f, 240, 0, {240, 0, 1680, 1080}},
      {"16:9, wide frame", 1920, 1080, true, 1.40625f, 240, 0, {0, 0, 1920, 1080}},
      {"5:4", 1280, 1024, false, 1.25f, 0, 32, {0, 32, 1280, 992}},
      {"5:4, wide setting dropped", 1280, 1024, true, 1.25f, 0, 32, {0, 32, 1280, 992}},
      {"4:3", 1024, 768, false, 1.0f, 0, 0, {0, 0, 1024, 768}},
      {"1366x768", 1366, 768, false, 1.0f, 171, 0, {171, 0, 1195, 768}},
      {"1366x768, wide frame", 1366, 768, true, 1.0f, 171, 0, {0, 0, 1366, 768}},
      {"21:9, wide frame narrower than the screen", 2560, 1080, true, 1.40625f, 560, 0,
       {320, 0, 2240, 1080}},
      {"21:9, made on 5:4", 2560, 1080, false, 1.40625f, 560, 0, {560, 0, 2000, 1080}},
      {"16:10, wide frame cut at its sides", 1280, 800, true, 800.0f / 768.0f, 106.67f, 0,
       {0, 0, 1280, 800}},
      {"16:10, 4:3", 1280, 800, false, 800.0f / 768.0f, 106.67f, 0, {107, 0, 1173, 800}},
      {"portrait", 768, 1024, false, 0.75f, 0, 224, {0, 224, 768, 800}},
  };
  for (const stCase& c : cases) {
    SCOPED_TRACE(c.what);
    cApplication app;
    MeasureDesktop(app, c.width, c.height);
    SetFrames(app, {1024, 768, 32}, {1366, 768, 32}, true);
    app.ChooseDisplayModes({});
    const stDisplayPlan plan = app.PlanDisplayMode(true, c.widescreen);
    EXPECT_EQ(plan.width, int(c.width));
    EXPECT_EQ(plan.height, int(c.height));
    EXPECT_FLOAT_EQ(plan.viewMatrix[0], c.scale);
    EXPECT_FLOAT_EQ(plan.viewMatrix[5], c.scale) << "stretched";
    EXPECT_NEAR(plan.viewMatrix[12], c.tx, 0.01f);
    EXPECT_NEAR(plan.viewMatrix[13], c.ty, 0.01f);
    app.viewMatrix = plan.viewMatrix;
    app.config.wideActive = c.widescreen;
    const RO50::TRect screen(0, 0, int(c.width), int(c.height));
    EXPECT_EQ(app.LetterboxClipRect(false, true, screen), c.picture);
    EXPECT_EQ(app.LetterboxClipRect(true, true, screen), screen) << "the cursor goes anywhere";
  }
}

// In a window the window has the frame's shape: nothing to letterbox.
TEST(DisplayModes, WindowsHaveTheFramesShape) {
  struct stCase {
    uint32_t width, height;
    bool widescreen;
    int windowWidth, windowHeight;
    float tx;
  };
  const stCase cases[] = {{1920, 1080, false, 1024, 768, 0}, {1920, 1080, true, 1366, 768, 171},
                          {1280, 1024, true, 1024, 768, 0}};
  for (const stCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    cApplication app;
    MeasureDesktop(app, c.width, c.height);
    SetFrames(app, {1024, 768, 32}, {1366, 768, 32}, true);
    app.ChooseDisplayModes({});
    const stDisplayPlan plan = app.PlanDisplayMode(false, c.widescreen);
    EXPECT_EQ(plan.width, c.windowWidth);
    EXPECT_EQ(plan.height, c.windowHeight);
    EXPECT_FLOAT_EQ(plan.viewMatrix[0], 1.0f);
    EXPECT_FLOAT_EQ(plan.viewMatrix[5], 1.0f);
    EXPECT_FLOAT_EQ(plan.viewMatrix[12], c.tx);
    EXPECT_FALSE(app.LetterboxClipRect(false, false, RO50::TRect(0, 0, plan.width, plan.height))
                     .has_value());
  }
}

TEST(DisplayModes, WideDesktopWithoutWideDefaultGetsTheDesktopAspect) {
  cApplication app;
  MeasureDesktop(app, 1920, 1080);
  SetFrames(app, {1024, 768, 32}, {1024, 768, 32}, false);
  app.ChooseDisplayModes({});
  EXPECT_EQ(app.config.videoWide, (stDisplayMode{1365, 768, 32}));
  EXPECT_EQ(app.config.windowWide, (stDisplayMode{1024, 768, 32}));
  EXPECT_EQ(app.config.windowNormal, (stDisplayMode{1024, 768, 32}));
}

TEST(DisplayModes, FullScreenWideFrameFillsTheHeightAndCentresTheNormalArea) {
  cApplication app;
  MeasureDesktop(app, 1280, 800);
  SetFrames(app, {1024, 768, 32}, {1366, 768, 32}, true);
  app.ChooseDisplayModes({{1280, 720, 32}, {1024, 576, 32}});
  const stDisplayPlan plan = app.PlanDisplayMode(true, true);
  EXPECT_EQ(plan.width, 1280);
  EXPECT_EQ(plan.height, 800);
  EXPECT_EQ(plan.designSize, (stDisplayMode{1366, 768, 32}));
  const float s = 800.0f / 768.0f;  // 1.0417: the wide frame is cut at its sides
  EXPECT_FLOAT_EQ(plan.viewMatrix[0], s);
  EXPECT_FLOAT_EQ(plan.viewMatrix[5], s);
  EXPECT_NEAR(plan.viewMatrix[12], 106.67f, 0.01f);
  EXPECT_FLOAT_EQ(plan.viewMatrix[13], 0.0f);
  // The wide frame does not fit as a window: the nearest listed 16:9 mode does.
  EXPECT_EQ(app.config.windowWide, (stDisplayMode{1280, 720, 32}));
  const stDisplayPlan window = app.PlanDisplayMode(false, true);
  EXPECT_EQ(window.width, 1280);
  EXPECT_EQ(window.height, 720);
}

TEST(DisplayModes, ModeSearchTakesTheNearestHeightAndTheLaterOfEquals) {
  struct stCase {
    std::vector<TDisplayMode> modes;
    stDisplayMode want;
  };
  const stCase cases[] = {
      // 800x600 and 804x600 (aspect within 0.01) are equally near 768: the later one wins.
      {{{800, 600, 32}, {804, 600, 32}, {640, 480, 32}}, {804, 600, 32}},
      {{{804, 600, 32}, {800, 600, 32}, {640, 480, 32}}, {800, 600, 32}},
      // Nearer, but 16 bits per pixel; then nearer and 32 bits.
      {{{800, 600, 32}, {960, 720, 16}}, {800, 600, 32}},
      {{{800, 600, 32}, {960, 720, 32}}, {960, 720, 32}},
      // The wrong aspect, or too big for the desktop: nothing found, the design size stays.
      {{{1280, 720, 32}, {1024, 768, 32}}, {1024, 768, 32}},
      {{}, {1024, 768, 32}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    cApplication app;
    // 1024x768 with a 48-pixel taskbar: the 1024x768 window does not fit.
    MeasureDesktop(app, 1024, 768, 48);
    SetFrames(app, {1024, 768, 32}, {1024, 768, 32}, true);
    app.ChooseDisplayModes(cases[i].modes);
    EXPECT_EQ(app.config.windowNormal, cases[i].want) << "case " << i;
  }
}

// A game whose frame is 4:3 only (no wide default): the wide frame takes the desktop's shape,
// and the 4:3 area is what shows between the bars, wide setting or not.
TEST(DisplayModes, WithoutAWideDefaultTheNormalAreaShowsBetweenBars) {
  cApplication app;
  MeasureDesktop(app, 1920, 1080);
  SetFrames(app, {1024, 768, 32}, {1024, 768, 32}, false);
  app.ChooseDisplayModes({});
  const RO50::TRect viewport(0, 0, 1920, 1080);
  for (bool wide : {true, false}) {
    SCOPED_TRACE(wide ? "wide" : "not wide");
    app.viewMatrix = app.PlanDisplayMode(true, wide).viewMatrix;
    app.config.wideActive = wide;
    EXPECT_FLOAT_EQ(app.viewMatrix[0], app.viewMatrix[5]);
    EXPECT_EQ(app.LetterboxClipRect(false, true, viewport), RO50::TRect(240, 0, 1680, 1080));
    EXPECT_EQ(app.LetterboxClipRect(true, true, viewport), viewport) << "whole screen asked";
    EXPECT_FALSE(app.LetterboxClipRect(false, false, viewport).has_value()) << "in a window";
  }
}

class DisplayTest : public ShellTest {
 protected:
  // A desktop on the null back-end and in the application, and the window modes for it.
  void Desktop(int width, int height, int taskbar) {
    RO50::NullRenderer::SetDesktop(width, height, RO50::TRect(0, 0, width, height - taskbar));
    MeasureDesktop(*gApplication, uint32_t(width), uint32_t(height), taskbar);
    gApplication->ChooseDisplayModes({});
  }
  bool StoredFullscreen() {
    stUserSettings s;
    gApplication->profiles.GetSettings(s);
    return s.fullscreen;
  }
  void StoreFullscreen(bool on) {
    stUserSettings s;
    gApplication->profiles.GetSettings(s);
    s.fullscreen = on;
    gApplication->profiles.SetSettings(s);
  }
};

TEST_F(DisplayTest, SetDisplayModeAppliesSizeViewportAndMatrix) {
  Desktop(1280, 800, 0);
  gApplication->config.videoWide = {1366, 768, 32};
  gApplication->ChooseDisplayModes({});
  gApplication->SetDisplayMode(true, true, false);
  int w = 0, h = 0;
  RO50::TPlatform::GetInstance()->GetDisplay(w, h);
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 800);
  EXPECT_TRUE(RO50::TPlatform::GetInstance()->IsFullscreen());
  EXPECT_EQ(RO50::TRenderer::GetInstance()->GetViewport(), RO50::TRect(0, 0, 1280, 800));
  EXPECT_NEAR(gApplication->viewMatrix[12], 106.67f, 0.01f);
  EXPECT_EQ(gApplication->designSize, (stDisplayMode{1366, 768, 32}));
  EXPECT_TRUE(gApplication->config.wideActive);
  EXPECT_NE(RO50::pfTakeDbgCapture().find("Display mode 1280x800 set!"), std::string::npos);
}

// A window resized by the player keeps the picture whole: scaled to the largest size that
// fits, centred, the rest black bars kept clear by the clip; back at its mode's size it has
// no bars. The window is left at the size the player gave it.
TEST_F(DisplayTest, AResizedWindowShowsThePictureWholeBetweenBars) {
  Desktop(1920, 1080, 0);
  gApplication->SetDisplayMode(false, false, false);
  ASSERT_EQ(RO50::TRenderer::GetInstance()->GetViewport(), RO50::TRect(0, 0, 1024, 768));
  const struct {
    int width, height;
    float scale, left, top;
    RO50::TRect picture;
    bool bars;
  } cases[] = {
      {800, 600, 0.78125f, 0, 0, {0, 0, 800, 600}, true},
      {1000, 600, 0.78125f, 100, 0, {100, 0, 900, 600}, true},
      {1024, 900, 1, 0, 66, {0, 66, 1024, 834}, true},
      {512, 768, 0.5f, 0, 192, {0, 192, 512, 576}, true},
      {1024, 768, 1, 0, 0, {0, 0, 1024, 768}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    RO50::NullRenderer::ResizeWindow(c.width, c.height);
    gApplication->Draw();
    const RO50::TMat4& view = gApplication->viewMatrix;
    EXPECT_FLOAT_EQ(view[0], c.scale);
    EXPECT_FLOAT_EQ(view[5], c.scale);
    EXPECT_FLOAT_EQ(view[12], c.left);
    EXPECT_FLOAT_EQ(view[13], c.top);
    const RO50::TRect screen(0, 0, c.width, c.height);
    EXPECT_EQ(RO50::TRenderer::GetInstance()->GetViewport(), screen);
    EXPECT_EQ(gApplication->PictureRect(), c.picture);
    gApplication->SetLetterboxClip(false);
    EXPECT_EQ(RO50::TRenderer::GetInstance()->GetClippingRectangle(),
              c.bars ? c.picture : screen);
    int w = 0, h = 0;
    RO50::TPlatform::GetInstance()->GetDisplay(w, h);
    EXPECT_EQ(w, c.width) << "the window keeps the player's size";
  }
}

TEST_F(DisplayTest, PlayerWhoseWindowDoesNotFitIsPutInFullScreen) {
  Desktop(1024, 768, 40);
  StoreFullscreen(false);
  gApplication->ApplySettings();
  EXPECT_TRUE(StoredFullscreen()) << "forced on and stored";
  EXPECT_TRUE(RO50::TPlatform::GetInstance()->IsFullscreen());
}

TEST_F(DisplayTest, ToggleIsRefusedWhenAWindowWouldNotFit) {
  Desktop(1024, 768, 40);
  gApplication->SetDisplayMode(true, false, false);
  gApplication->ToggleFullScreen();
  EXPECT_TRUE(StoredFullscreen());
  EXPECT_TRUE(RO50::TPlatform::GetInstance()->IsFullscreen());
  EXPECT_FALSE(gApplication->optionsRefreshPending);
}

TEST_F(DisplayTest, ErrorBoxLeavesFullScreenAndComesBack) {
  Desktop(1920, 1080, 0);
  StoreFullscreen(true);
  gApplication->SetDisplayMode(true, false, false);
  RO50::pfTakeDbgCapture();
  gApplication->ShowError("Disk %d of %s is full", 3, "two");
  const std::string out = RO50::pfTakeDbgCapture();
  const size_t window = out.find("Display mode 1024x768 set!");
  const size_t box = out.find(" Error: Disk 3 of two is full");
  const size_t back = out.find("Display mode 1920x1080 set!");
  ASSERT_NE(window, std::string::npos) << out;
  ASSERT_NE(box, std::string::npos) << out;
  ASSERT_NE(back, std::string::npos) << out;
  EXPECT_LT(window, box);
  EXPECT_LT(box, back);
  EXPECT_TRUE(StoredFullscreen()) << "the stored setting ends unchanged";
  EXPECT_TRUE(RO50::TPlatform::GetInstance()->IsFullscreen());
  EXPECT_TRUE(gApplication->optionsRefreshPending);
}

TEST_F(DisplayTest, ErrorBoxTextLimits) {
  Desktop(1920, 1080, 0);
  StoreFullscreen(false);
  gApplication->ShowError("");
  EXPECT_EQ(RO50::pfTakeDbgCapture(), "") << "an empty message shows nothing";
  gApplication->ShowError(std::string(600, 'x'));
  const std::string out = RO50::pfTakeDbgCapture();
  EXPECT_NE(out.find(std::string(511, 'x')), std::string::npos);
  EXPECT_EQ(out.find(std::string(512, 'x')), std::string::npos);
  // A string-table text with a placeholder and no argument is shown, never run through printf.
  gApplication->ShowError("50%s off %n");
  EXPECT_NE(RO50::pfTakeDbgCapture().find("50"), std::string::npos);
}
}  // namespace
