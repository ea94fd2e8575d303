#include "widgets/message.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/application.h"
#include "app/input_manager.h"
#include "platform/framework/null_renderer.h"
#include "platform/framework/platform.h"
#include "platform/framework/text_graphic.h"
#include "scene/scene_services.h"
#include "widgets/static_text.h"
#include "widgets_test_support.h"

using GUI::cMessage;
using RO50::TDrawRecord;
using RO50::TVec2;

namespace {

class Message : public cWidgetTest {
 protected:
  void SetUp() override {
    cWidgetTest::SetUp();
    gApplication->viewMatrix = RO50::TMat4::Identity();
    gApplication->config.wideActive = false;
    ASSERT_TRUE(RO50::TPlatform::GetInstance()->SetDisplay(1024, 768, false));
    cMessage::SetWrapperTold(false);
    SetButtons(cInputManager::kUp);
  }
  void TearDown() override {
    SetButtons(cInputManager::kUp);
    cMessage::SetWrapperTold(false);
    cWidgetTest::TearDown();
  }
  static void SetButtons(int state, int button = -1) {
    for (int i = 0; i < cInputManager::kButtonCount; ++i)
      gApplication->inputManager->buttonStates[i] = button < 0 || button == i ? state : 0;
  }
  static std::unique_ptr<cObject> MakeBanner(const std::string& attributes) {
    return Make("<object type='message' name='message' font='sans' font_size='20' " +
                attributes + "><back_color r='0' g='0' b='255' a='255'/></object>");
  }
  static cMessage& M(const std::unique_ptr<cObject>& o) { return dynamic_cast<cMessage&>(*o); }
  // The banner's band as drawn: the fills among the recorded vertex draws.
  static std::vector<TDrawRecord> Bands(cObject& o) {
    RO50::NullRenderer::ClearDraws();
    o.Draw();
    std::vector<TDrawRecord> out;
    for (const TDrawRecord& d : RO50::NullRenderer::Draws())
      if (d.kind == TDrawRecord::kVertices && !d.texture) out.push_back(d);
    return out;
  }
};

TEST_F(Message, BannerOrPanelByChildrenAfterLoading) {
  auto banner = MakeBanner("");
  EXPECT_FALSE(M(banner).IsPanel());
  ASSERT_NE(M(banner).GetTextGraphic(), nullptr);
  EXPECT_EQ(M(banner).GetTextGraphic()->GetBoxWidth(), 1024) << "the reference frame";
  EXPECT_EQ(M(banner).GetTextGraphic()->GetBoxHeight(), 768);
  EXPECT_EQ(M(banner).GetTextGraphic()->GetFlags(), RO50::TTextGraphic::kCenterX);
  auto panel = Make("<object type='message' name='m'><object name='panel'/><object/></object>");
  EXPECT_TRUE(M(panel).IsPanel());
  EXPECT_EQ(M(panel).GetTextChild(), panel->GetChild(0));
  EXPECT_EQ(M(panel).GetTextGraphic(), nullptr);
}

TEST_F(Message, TextIsAnIdOrShownAsItStands) {
  auto banner = MakeBanner("");
  M(banner).Show("cafe", 2);
  EXPECT_EQ(M(banner).GetTextGraphic()->GetText(), "café");
  M(banner).Show("Saving failed: disk full", 2);
  EXPECT_EQ(M(banner).GetTextGraphic()->GetText(), "Saving failed: disk full");
}

TEST_F(Message, SecondShowReplacesTheTextWithoutANewAppearance) {
  auto banner = MakeBanner("appear_time='0.3' disappear_time='0.5'");
  cMessage& m = M(banner);
  m.Show("first", 3);
  EXPECT_FLOAT_EQ(m.GetTimer(), 0) << "a message never shown appears from the start";
  EXPECT_TRUE(m.IsAppearing());
  banner->Update(1.0f);
  m.Show("second", 3);
  EXPECT_EQ(m.GetTextGraphic()->GetText(), "second");
  EXPECT_FLOAT_EQ(m.GetTimer(), 0.3f) << "straight to fully shown";
  EXPECT_FALSE(m.IsAppearing());
  EXPECT_FLOAT_EQ(m.GetBannerAppearance(), 1);
  // The second message runs its duration from there; once over, a new one appears anew.
  banner->Update(2.6f);
  EXPECT_FALSE(Bands(*banner).empty()) << "still on at 2.9 s";
  banner->Update(0.2f);
  EXPECT_TRUE(Bands(*banner).empty()) << "over at 3.1 s";
  m.Show("third", 3);
  EXPECT_FLOAT_EQ(m.GetTimer(), 0);
}

// Duration 3 with disappear_time 0.5: the message may be cut short between 2 s and its end at
// 3 - 0.5 - 0.2 = 2.3 s, by a press of any button, unless the penalty runs or input is locked.
struct stDismissCase {
  const char* what;
  float pressAt;
  int button;
  bool penalty;
  bool inputAllowed;
  float timer;
};
const stDismissCase kDismiss[] = {
    {"too early", 1.5f, 0, false, true, 1.5f},
    {"after two seconds", 2.2f, 0, false, true, 2.3f},
    {"any button", 2.2f, 1, false, true, 2.3f},
    {"the penalty runs", 2.2f, 0, true, true, 2.2f},
    {"input locked", 2.2f, 0, false, false, 2.2f},
};

TEST_F(Message, PressAfterTwoSecondsEndsTheMessage) {
  for (const stDismissCase& c : kDismiss) {
    auto banner = MakeBanner("appear_time='0.3' disappear_time='0.5'");
    cMessage& m = M(banner);
    m.Show("hello", 3);
    PlainSceneHost().clickPenaltyActive = c.penalty;
    PlainSceneHost().inputAllowed = c.inputAllowed;
    SetButtons(cInputManager::kPressed, c.button);
    banner->Update(c.pressAt);
    SetButtons(cInputManager::kUp);
    EXPECT_NEAR(m.GetTimer(), c.timer, 1e-5) << c.what;
  }
  PlainSceneHost().clickPenaltyActive = false;
  PlainSceneHost().inputAllowed = true;
}

TEST_F(Message, BannerSlidesDownOverThePicture) {
  // appear_time 0: fully down from the first frame, no division by zero.
  auto at_once = MakeBanner("appear_time='0' disappear_time='0.5'");
  M(at_once).Show("hello", 3);
  EXPECT_FLOAT_EQ(M(at_once).GetBannerAppearance(), 1);
  auto bands = Bands(*at_once);
  ASSERT_EQ(bands.size(), 1u);
  ASSERT_EQ(bands[0].verts.size(), 4u);
  EXPECT_FLOAT_EQ(bands[0].verts[0].position.y, 0) << "at the top edge";
  EXPECT_FLOAT_EQ(bands[0].verts[0].position.x, 0);
  EXPECT_FLOAT_EQ(bands[0].verts[3].position.x, 1024);
  EXPECT_EQ(bands[0].verts[0].color.argb, 0xFF0000FFu) << "the back colour";
  const float th = bands[0].verts[3].position.y;
  EXPECT_GT(th, 2) << "the text's height plus 2";

  // Half way into a 1 s appearance the band is half above the screen; half way out too.
  auto sliding = MakeBanner("appear_time='1' disappear_time='1'");
  M(sliding).Show("hello", 4);
  sliding->Update(0.5f);
  EXPECT_FLOAT_EQ(M(sliding).GetBannerAppearance(), 0.5f);
  bands = Bands(*sliding);
  ASSERT_EQ(bands.size(), 1u);
  EXPECT_NEAR(bands[0].verts[0].position.y, -th / 2, 1e-3);
  sliding->Update(3.0f);
  EXPECT_NEAR(M(sliding).GetBannerAppearance(), 0.5f, 1e-5);
  // The text is drawn with the band.
  RO50::NullRenderer::ClearDraws();
  sliding->Draw();
  EXPECT_FALSE(Sprites().empty());

  // A 4:3 picture in the middle of a 1366 pixels wide display, in a window and with the wide
  // frame in use: the band spans the picture alone, never the bars beside it.
  RO50::TPlatform* platform = RO50::TPlatform::GetInstance();
  ASSERT_TRUE(platform->SetDisplay(1366, 768, false));
  gApplication->viewMatrix[12] = 171;
  for (const bool wide : {false, true}) {
    gApplication->config.widescreenDefault = wide;
    gApplication->config.wideActive = wide;
    at_once->Update(0.01f);
    bands = Bands(*at_once);
    ASSERT_EQ(bands.size(), 1u) << "wide " << wide;
    EXPECT_FLOAT_EQ(bands[0].verts[0].position.x, 0) << "wide " << wide;
    EXPECT_FLOAT_EQ(bands[0].verts[3].position.x, 1024) << "wide " << wide;
  }
  gApplication->config.widescreenDefault = false;
  gApplication->config.wideActive = false;
  gApplication->viewMatrix[12] = 0;
  platform->SetDisplay(1024, 768, false);
}

// A banner that fits in the strip above the GUI's buttons at the top edge stands there; a
// taller one (two lines and more) stands lower, clear of those buttons and the room's title,
// and inside the picture however tall it is; it fades in where it stands.
TEST_F(Message, ATallBannerStandsClearOfTheButtonsAtTheTop) {
  struct stCase {
    const char* label;
    const char* attributes;
    const char* text;
    float top;  // where the band stands fully down; negative: at the picture's bottom edge
  };
  const stCase cases[] = {
      {"one line fits above", "fits_above='30' tall_top='110'", "one line", 0},
      {"two lines", "fits_above='30' tall_top='110'", "one\ntwo", 110},
      {"three lines", "fits_above='30' tall_top='110'", "one\ntwo\nthree", 110},
      {"taller than the picture below its place", "fits_above='30' tall_top='700'",
       "one\ntwo\nthree", -1},
      {"no place of its own", "", "one\ntwo\nthree", 0},
  };
  for (const stCase& c : cases) {
    SCOPED_TRACE(c.label);
    auto banner = MakeBanner(std::string("appear_time='1' disappear_time='0' ") + c.attributes);
    M(banner).Show(c.text, 5);
    banner->Update(1.5f);
    auto bands = Bands(*banner);
    ASSERT_EQ(bands.size(), 1u);
    const float top = bands[0].verts[0].position.y;
    const float bottom = bands[0].verts[3].position.y;
    EXPECT_FLOAT_EQ(bottom - top, M(banner).GetBannerHeight());
    if (c.top >= 0) {
      EXPECT_FLOAT_EQ(top, c.top);
    } else {
      EXPECT_FLOAT_EQ(bottom, 768) << "its bottom on the picture's";
    }
    if (c.top != 0) {
      // Half way into its appearance it stands in its place, half opaque.
      auto fresh = MakeBanner(std::string("appear_time='1' disappear_time='0' ") + c.attributes);
      M(fresh).Show(c.text, 5);
      fresh->Update(0.5f);
      bands = Bands(*fresh);
      ASSERT_EQ(bands.size(), 1u);
      EXPECT_FLOAT_EQ(bands[0].verts[0].position.y, top);
      EXPECT_EQ(bands[0].verts[0].color.argb >> 24, 0x80u) << "half the back colour's alpha";
    }
  }
  // The two heights tell one line from more.
  auto banner = MakeBanner("fits_above='30'");
  M(banner).Show("one line", 5);
  const float one = M(banner).GetBannerHeight();
  M(banner).Show("one\ntwo", 5);
  EXPECT_LE(one, 30.0f) << "a line of 20 points fits above the Menu button";
  EXPECT_GT(M(banner).GetBannerHeight(), 30.0f);
}

// Behind a modal dialog (the main menu's name dialog) a banner is drawn but not updated: it
// keeps its time by the clock as it draws, so it comes down and goes again over the dialog.
TEST_F(Message, ABannerBehindAModalDialogKeepsTimeByTheClock) {
  uint32_t ms = 1000;
  RO50::TPlatform* platform = RO50::TPlatform::GetInstance();
  platform->SetClock([&] { return ms; });
  auto banner = MakeBanner("appear_time='1' disappear_time='1'");
  M(banner).Show("hello", 4);
  Bands(*banner);  // the first frame behind the dialog: nothing to catch up yet
  const struct {
    uint32_t stepMs;
    float appearance;  // after a frame drawn that much later
  } frames[] = {{50, .05f}, {50, .1f}, {400, .2f}, {100, .3f}, {100, .4f}};
  for (const auto& f : frames) {
    ms += f.stepMs;
    Bands(*banner);
    EXPECT_NEAR(M(banner).GetBannerAppearance(), f.appearance, 1e-4) << "+" << f.stepMs << " ms";
  }
  // Updated again (the dialog closed): the frame's own time counts, not the clock's as well.
  const float before = M(banner).GetTimer();
  banner->Update(0.1f);
  ms += 100;
  Bands(*banner);
  EXPECT_NEAR(M(banner).GetTimer(), before + 0.1f, 1e-4);
  platform->SetClock(nullptr);
}

TEST_F(Message, PanelShowsItsFirstChildBesideThePointer) {
  auto panel = Make(
      "<object type='message' name='m' in_cursor_position='true' appear_time='0.2' "
      "disappear_time='0.4'><object name='panel' visible='false'>"
      "<graphics source='look_40x20.png'/>"
      "<object name='box'><object name='deep_text' type='text'><text font='sans' width='100' "
      "height='20'/></object></object>"
      "<object name='title_text' type='text'><text font='sans' width='100' height='20'/>"
      "</object></object></object>");
  cMessage& m = M(panel);
  cObject* child = m.GetTextChild();
  ASSERT_NE(child, nullptr);
  struct stCase {
    int x, y;
    TVec2 at;
  } cases[] = {
      {100, 300, {105, 300}},
      // 1000 + 40 would leave the screen: left of the pointer by the message's width + 5.
      {1000, 300, {1000 - 40 - 5, 300}},
  };
  for (const auto& c : cases) {
    SetPointer(c.x, c.y);
    m.Show("cafe", 3);
    EXPECT_EQ(child->GetPosition(), c.at) << c.x;
    EXPECT_TRUE(child->IsVisible());
  }
  EXPECT_FLOAT_EQ(child->GetFadeMaxTime(), 0.2f) << "faded in over appear_time";
  // Breadth-first: the text child's own "title_text" before the deeper "deep_text".
  auto* title = dynamic_cast<GUI::cStaticText*>(child->FindChild("title_text", false));
  auto* deep = dynamic_cast<GUI::cStaticText*>(child->FindChild("deep_text", true));
  ASSERT_NE(title, nullptr);
  ASSERT_NE(deep, nullptr);
  EXPECT_EQ(title->GetTextGraphic()->GetText(), "café");
  EXPECT_EQ(deep->GetTextGraphic()->GetText(), "");
  // The second Show left the timer at appear_time (0.2); at the end (3 - 0.4 - 0.2) the panel
  // fades out over disappear_time.
  panel->Update(2.1f);
  EXPECT_TRUE(child->IsVisible());
  panel->Update(0.2f);
  EXPECT_FALSE(child->IsVisible());
  EXPECT_FLOAT_EQ(child->GetFadeMaxTime(), 0.4f);
}

TEST_F(Message, GuideWrapperToldOnlyWhileOpen) {
  for (int height : {6, 5}) {
    SCOPED_TRACE("wrapper height " + std::to_string(height));
    auto gui = Make("<object name='gui'><object name='book'><object name='guide_wrapper'>"
                    "<area x='0' y='0' w='100' h='" + std::to_string(height) + "'/>"
                    "<event type='OnMessage'><action type='Told'/></event></object></object>"
                    "<object name='message' type='message' disappear_time='0.5'/></object>");
    PlainSceneHost().guiRoot = gui.get();
    auto& m = dynamic_cast<cMessage&>(*gui->FindChild("message", false));
    script.log.clear();
    m.Show("hello", 3);
    const size_t told = height > 5 ? 1 : 0;
    EXPECT_EQ(script.log.size(), told) << "$messageshow";
    EXPECT_EQ(cMessage::IsWrapperTold(), height > 5);
    m.Update(2.0f);
    EXPECT_EQ(script.log.size(), told) << "not before the end";
    m.Update(0.4f);
    EXPECT_EQ(script.log.size(), 2 * told) << "$messagehide at the end";
    EXPECT_FALSE(cMessage::IsWrapperTold());
    m.Update(0.1f);
    EXPECT_EQ(script.log.size(), 2 * told) << "once";
    PlainSceneHost().guiRoot = nullptr;
  }
}

}  // namespace
