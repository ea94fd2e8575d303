// The frame loop on the null back-end, and the display calls of TPlatform there.
#include "platform/framework/framework_main.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/framework/asset.h"
#include "platform/framework/backend.h"
#include "platform/framework/debug.h"
#include "platform/framework/event.h"
#include "platform/framework/null_renderer.h"
#include "platform/framework/platform.h"
#include "platform/framework/renderer.h"
#include "platform/framework/texture.h"

namespace RO50 {
namespace {

class FrameLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    FrameworkInit(false);
    NullRenderer::ResetAll();
    pfTakeDbgCapture();
  }
  void TearDown() override { TPlatform::GetInstance()->SetClock(nullptr); }
};

TEST_F(FrameLoop, RunsCallbacksInOrderAndShutsDownOnce) {
  uint32_t now = 1000;
  // The clock advances 5 ms each time it is read twice (once for the wait, once for dt).
  int reads = 0;
  TPlatform::GetInstance()->SetClock([&] { return now + 5 * (reads++ / 2); });
  TEvent key;
  key.mType = TEvent::kKeyDown;
  key.mKey = 'A';
  NullRenderer::PushEvent(key);
  std::vector<std::string> log;
  int frames = 0, shutdowns = 0;
  std::vector<float> steps;
  const int rc = FrameworkExec(
      "-streaming",
      [&](const char* cmd) {
        log.push_back(std::string("init ") + cmd);
        return true;
      },
      [&](TEvent& e) {
        log.push_back("event " + std::to_string(e.mType));
        return true;
      },
      [&] { log.push_back("draw"); },
      [&](float dt) {
        steps.push_back(dt);
        log.push_back("update");
        if (++frames == 3) TPlatform::GetInstance()->Exit();
      },
      [&] {
        ++shutdowns;
        log.push_back("shutdown");
      });
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(shutdowns, 1);
  const std::vector<std::string> want = {"init -streaming", "event 7", "update", "draw",
                                         "update", "draw", "update", "draw", "shutdown"};
  EXPECT_EQ(log, want);
  for (float dt : steps) EXPECT_GT(dt, 0.f);
}

// Events that came while a frame was slow are handed out one change of a button or a key
// per frame, each with the pointer moves before it: a click is pressed and released where the
// pointer was, not where it went afterwards.
TEST_F(FrameLoop, OneButtonOrKeyChangePerFrame) {
  uint32_t now = 1000;
  int reads = 0;
  TPlatform::GetInstance()->SetClock([&] { return now + 5 * (reads++ / 2); });
  auto push = [](TEvent::EType type, float x = 0, float y = 0) {
    TEvent e;
    e.mType = type;
    e.mPoint = {x, y};
    NullRenderer::PushEvent(e);
  };
  // A click on (300, 500), the pointer back to rest, a click on (600, 200), a key's tap.
  push(TEvent::kMouseMove, 300, 500);
  push(TEvent::kMouseDown, 300, 500);
  push(TEvent::kMouseUp, 300, 500);
  push(TEvent::kMouseMove, 60, 60);
  push(TEvent::kMouseMove, 600, 200);
  push(TEvent::kMouseDown, 600, 200);
  push(TEvent::kMouseUp, 600, 200);
  push(TEvent::kKeyDown);
  push(TEvent::kKeyUp);
  std::vector<std::string> frames(1);
  FrameworkExec(
      "", [](const char*) { return true; },
      [&](TEvent& e) {
        frames.back() += std::to_string(e.mType) + "@" + std::to_string(int(e.mPoint.x)) + " ";
        return true;
      },
      [] {},
      [&](float) {
        if (frames.size() == 8) TPlatform::GetInstance()->Exit();
        frames.emplace_back();
      },
      [] {});
  const std::vector<std::string> want = {"4@300 1@300 ", "3@300 ", "4@60 4@600 1@600 ",
                                         "3@600 ", "7@0 ", "8@0 ", "", "", ""};
  EXPECT_EQ(frames, want);
}

// An asset queued for a later load (as sounds are) is loaded by the frame loop before the
// next update; nothing else ever drains the queue.
class cQueuedAsset : public TAsset {
 protected:
  bool Load() override { return true; }
};

TEST_F(FrameLoop, QueuedAssetsLoadBeforeTheNextUpdate) {
  TAssetManager::GetInstance()->Clear();
  auto early = std::make_shared<cQueuedAsset>();
  auto late = std::make_shared<cQueuedAsset>();
  std::vector<int> seen;
  FrameworkExec(
      "",
      [&](const char*) {
        early->QueueToLoad(false);
        return true;
      },
      nullptr, nullptr,
      [&](float) {
        seen.push_back(early->GetLoadState() * 10 + late->GetLoadState());
        if (seen.size() == 1) late->QueueToLoad(false);
        if (seen.size() == 2) TPlatform::GetInstance()->Exit();
      },
      nullptr);
  EXPECT_EQ(seen, std::vector<int>({TAsset::kLoaded * 10 + TAsset::kNotLoaded,
                                    TAsset::kLoaded * 10 + TAsset::kLoaded}));
  EXPECT_EQ(TAssetManager::GetInstance()->GetQueuedCount(), 0u);
}

TEST_F(FrameLoop, QuitEventEndsTheLoopWhenTheGameExits) {
  TEvent quit;
  quit.mType = TEvent::kQuit;
  NullRenderer::PushEvent(quit);
  int updates = 0, shutdowns = 0;
  FrameworkExec(
      "", [](const char*) { return true; },
      [](TEvent& e) {
        if (e.mType == TEvent::kQuit) TPlatform::GetInstance()->Exit();
        return e.mType != TEvent::kQuit;
      },
      [] {}, [&](float) { ++updates; }, [&] { ++shutdowns; });
  EXPECT_EQ(updates, 0);
  EXPECT_EQ(shutdowns, 1);
}

// The environment variables of a test's own, put back as they were when it ends.
class ScopedEnv {
 public:
  void Set(const char* name, const char* value) {
    const char* old = getenv(name);
    m_saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
      if (it->second)
        setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        unsetenv(it->first.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// Asked for a display where none opens, the start says so and answers false (the game then
// ends), whether SDL refuses to start its video or would fall back by itself to a driver that
// shows nothing (no DISPLAY, no Wayland: its offscreen driver); that driver counts only when
// SDL_VIDEODRIVER names it. A display that opens but makes no window with an OpenGL context
// (an X server without GLX; here the offscreen driver without its EGL library) is no display
// either: the start finds it out at once, not when the game's window is made after the player
// file is read. The null back-end stands in meanwhile and keeps no record of its draws, which
// would grow with every frame and hold every texture drawn.
TEST_F(FrameLoop, WithoutADisplayTheStartIsRefusedAndNoDrawIsKept) {
  const struct {
    const char* what;
    const char* driver;  // SDL_VIDEODRIVER (null: unset)
    const char* egl;     // SDL_VIDEO_EGL_DRIVER (null: unset)
    const char* told;
  } kCases[] = {
      {"a driver SDL does not know", "no_such_driver", nullptr, "SDL video does not start"},
      {"no display: SDL's own fallback", nullptr, nullptr, "shows nothing"},
      {"a display without OpenGL", "offscreen", "/no/such/libEGL.so.1",
       "the display makes no window for OpenGL"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    bool real = true;
    {
      ScopedEnv env;
      env.Set("SDL_VIDEODRIVER", c.driver);
      env.Set("SDL_VIDEO_EGL_DRIVER", c.egl);
      env.Set("DISPLAY", nullptr);
      env.Set("WAYLAND_DISPLAY", nullptr);
      pfTakeDbgCapture();
      real = FrameworkInit(true);
    }
    ASSERT_FALSE(real);
    const std::string told = pfTakeDbgCapture();
    EXPECT_NE(told.find("no display could be opened"), std::string::npos) << told;
    EXPECT_NE(told.find(c.told), std::string::npos) << told;
    EXPECT_FALSE(GfxBackend().IsReal());
  }

  auto texture = TTexture::Create(8, 8);
  ASSERT_TRUE(texture);
  auto target = TTexture::Create(8, 8);
  TRenderer* r = TRenderer::GetInstance();
  for (int frame = 0; frame < 3; ++frame) {
    r->BeginDraw();
    texture->Draw(TSpriteParams());
    r->EndDraw(true);
  }
  EXPECT_TRUE(NullRenderer::Draws().empty());
  EXPECT_EQ(texture.use_count(), 1);
  // Render targets still receive their pixels.
  int pitch = 0;
  uint32_t* px = texture->Lock(TTexture::kLockWrite, pitch);
  std::fill(px, px + 64, 0xFF00FF00u);
  texture->Unlock();
  ASSERT_TRUE(r->BeginRenderTarget(target));
  texture->Draw(TSpriteParams());
  r->EndRenderTarget();
  px = target->Lock(TTexture::kLockRead, pitch);
  EXPECT_EQ(px[3 * pitch + 3], 0xFF00FF00u);
  target->Unlock();

  // Tests that ask for the null back-end get their records.
  FrameworkInit(false);
  texture->Draw(TSpriteParams());
  EXPECT_EQ(NullRenderer::Draws().size(), 1u);
}

TEST_F(FrameLoop, FailedInitRunsNoFrame) {
  int updates = 0, shutdowns = 0;
  EXPECT_EQ(FrameworkExec(
                nullptr, [](const char*) { return false; }, nullptr, nullptr,
                [&](float) { ++updates; }, [&] { ++shutdowns; }),
            1);
  EXPECT_EQ(updates, 0);
  EXPECT_EQ(shutdowns, 0);
}

TEST_F(FrameLoop, ErrorBoxIsLoggedWithoutADisplay) {
  TPlatform::GetInstance()->MessageBox("Keepsake Error", "no sound card");
  EXPECT_NE(pfTakeDbgCapture().find("Keepsake Error: no sound card"), std::string::npos);
}

TEST_F(FrameLoop, CursorHookCanRefuseHiding) {
  TPlatform* p = TPlatform::GetInstance();
  bool allow = false;
  p->SetCursorHook([&](bool) { return allow; });
  p->ShowCursor(true);
  p->ShowCursor(false);
  EXPECT_TRUE(NullRenderer::IsCursorShown());
  allow = true;
  p->ShowCursor(false);
  EXPECT_FALSE(NullRenderer::IsCursorShown());
  p->SetCursorHook(nullptr);
  p->ShowCursor(true);
}

TEST_F(FrameLoop, FullScreenTakesTheDesktopSize) {
  TPlatform* p = TPlatform::GetInstance();
  NullRenderer::SetDesktop(1600, 900, {0, 0, 1600, 860});
  ASSERT_TRUE(p->SetDisplay(1024, 768, true));
  int w = 0, h = 0;
  p->GetDisplay(w, h);
  EXPECT_EQ(w, 1600);
  EXPECT_EQ(h, 900);
  EXPECT_TRUE(p->IsFullscreen());
  ASSERT_TRUE(p->SetDisplay(1024, 768, false));
  p->GetDisplay(w, h);
  EXPECT_EQ(w, 1024);
  EXPECT_FALSE(p->IsFullscreen());
  EXPECT_EQ(p->GetWorkArea(), TRect(0, 0, 1600, 860));
}

}  // namespace
}  // namespace RO50
