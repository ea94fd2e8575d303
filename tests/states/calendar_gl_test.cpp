// The calendar wallpaper on the OpenGL back-end (SDL's offscreen driver): the picture behind a
// small calendar comes back from the saved JPEG unchanged, within JPEG's tolerance, wherever
// no part of the calendar lies, and the calendar's year is drawn where it lies.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/framework/backend.h"
#include "platform/framework/file.h"
#include "platform/framework/framework_main.h"
#include "platform/framework/platform.h"
#include "platform/framework/renderer.h"
#include "platform/framework/texture.h"
#include "states/calendar_wallpaper.h"
#include "states_test_support.h"

namespace {

using RO50::TTexture;

// A tenth of the calendar's design size: the fixture's year (600 x 240 at the top left) covers
// 60 x 24 pixels.
constexpr int kW = 192, kH = 108;

int Channel(uint32_t argb, int shift) { return int((argb >> shift) & 0xFF); }

// Left half red, right half blue.
uint32_t Picture(int x) { return x < kW / 2 ? 0xFFC83020u : 0xFF2030C8u; }

class CalendarGl : public cStatesTest {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(RO50::FrameworkInit(true)) << "OpenGL through SDL's offscreen driver";
    ASSERT_TRUE(RO50::TPlatform::GetInstance()->SetDisplay(320, 240, false));
  }
  void SetUp() override {
    if (!RO50::GfxBackend().IsReal()) GTEST_SKIP() << "no OpenGL back-end";
    cStatesTest::SetUp();
    RO50::TRenderer::GetInstance()->Reset();
    m_dir = RO50::TPlatform::GetInstance()->GetUserFolder() + "calendar_gl/";
    std::filesystem::remove_all(m_dir);
    std::filesystem::create_directories(m_dir);
  }
  void TearDown() override {
    cCalendarWallpaper::SetClock(nullptr);
    std::filesystem::remove_all(m_dir);
    cStatesTest::TearDown();
  }
  std::string m_dir;
};

TEST_F(CalendarGl, ThePictureSurvivesWhereNoCalendarPartLies) {
  auto source = TTexture::Create(kW, kH);
  int pitch = 0;
  uint32_t* p = source->Lock(TTexture::kLockWrite, pitch);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) p[y * pitch + x] = Picture(x);
  source->Unlock();
  ASSERT_TRUE(source->Save(m_dir + "picture.png"));

  cCalendarWallpaper::SetClock([] { return std::time_t(1797000000); });  // December 2026
  cCalendarWallpaper calendar(m_dir + "picture.png", m_dir + "out.jpg");
  calendar.SetLayoutFile("../tests/fixtures/states/extras/calendar/calendar.xml");
  calendar.Build();
  TTexture::PurgeCache();
  auto saved = TTexture::Get(m_dir + "out.jpg");
  ASSERT_NE(saved, nullptr);
  ASSERT_EQ(saved->GetWidth(), kW);
  ASSERT_EQ(saved->GetHeight(), kH);
  const uint32_t* q = saved->Lock(TTexture::kLockRead, pitch);
  ASSERT_NE(q, nullptr);
  // Away from the year and from the halves' seam, every pixel keeps its colour.
  int checked = 0;
  for (int y = 30; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      if (x > kW / 2 - 4 && x < kW / 2 + 4) continue;
      for (int shift : {0, 8, 16})
        ASSERT_NEAR(Channel(q[y * pitch + x], shift), Channel(Picture(x), shift), 16)
            << "pixel " << x << "," << y;
      ++checked;
    }
  }
  EXPECT_GT(checked, 10000);
  // The year's white digits lie in the top left corner.
  int bright = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 60; ++x)
      if (Channel(q[y * pitch + x], 8) > 150) ++bright;
  EXPECT_GT(bright, 5) << "the year is drawn over the picture";
  saved->Unlock();
}

}  // namespace
