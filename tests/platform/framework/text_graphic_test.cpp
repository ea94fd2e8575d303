// TTextGraphic over DejaVu Sans: measuring, wrapping, alignment and the draws it makes.
#include "platform/framework/text_graphic.h"

#include <gtest/gtest.h>

#include "platform/framework/debug.h"
#include "platform/framework/null_renderer.h"
#include "platform/framework/renderer.h"
#include "platform/framework/texture.h"

namespace RO50 {
namespace {

class TextGraphic : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    TTextGraphic::SetFontTable(std::string(KS_FIXTURES) + "/ttf_fonts/fonts.xml");
  }
  void SetUp() override {
    NullRenderer::ResetAll();
    TRenderer::GetInstance()->Reset();
    pfTakeDbgCapture();
  }
  static std::unique_ptr<TTextGraphic> Make(const std::string& text, int w, int h, int flags,
                                            int size = 20) {
    return TTextGraphic::Create(text, w, h, flags, "sans", size, TColor(1, 0, 0, 1));
  }
};

TEST_F(TextGraphic, KnownStringMeasures) {
  auto g = Make("Hello", 400, 100, 0);
  EXPECT_EQ(g->GetLineCount(), 1);
  EXPECT_EQ(g->GetLineHeight(), 24);
  // DejaVu Sans advances: H .752, e .615, l .278, l .278, o .612 em; 2.535 em at 20 px is 51,
  // and its line is 1.164 em high.
  EXPECT_EQ(g->GetTextBounds(1.f), TRect(0, 0, 51, 24));
  EXPECT_EQ(g->GetTextBounds(2.f), TRect(0, 0, 102, 48));
  // A larger size measures larger; the same text and size measure the same.
  EXPECT_GT(Make("Hello", 400, 100, 0, 40)->GetTextBounds(1.f).right, 100);
}

TEST_F(TextGraphic, WrapsAtTheBoxWidth) {
  const int oneTwo = Make("one two", 0, 0, 0)->GetTextBounds(1.f).right;
  auto g = Make("one two three", oneTwo, 200, 0);
  EXPECT_EQ(g->GetLineCount(), 2);
  EXPECT_EQ(g->GetTextBounds(1.f).right, oneTwo);
  // One pixel less and "two" moves down as well.
  g->SetTextRect(oneTwo - 1, 200);
  EXPECT_EQ(g->GetLineCount(), 3);
  // Height: lines times line height plus the gaps between them.
  const int h = g->GetLineHeight(), gap = g->GetLineGap();
  EXPECT_EQ(g->GetTextBounds(1.f).bottom, 3 * h + 2 * gap);
  g->SetLinePadding(5);
  EXPECT_EQ(g->GetTextBounds(1.f).bottom, 3 * h + 2 * (gap + 5));
  // A word wider than the box breaks between characters; "\n" breaks too.
  auto word = Make("abcdefghijklmnop", 40, 200, 0);
  EXPECT_GT(word->GetLineCount(), 2);
  EXPECT_LE(word->GetTextBounds(1.f).right, 40);
  EXPECT_EQ(Make("a\nb\n\nc", 400, 200, 0)->GetLineCount(), 4);
  // The mark-up break ends a line as "\n" does; a lone "<br>" is text.
  EXPECT_EQ(Make("- a<br\\>- b", 400, 200, 0)->GetLineCount(), 2);
  EXPECT_EQ(Make("a<br\\>b\nc<br\\>", 400, 200, 0)->GetLineCount(), 4);
  EXPECT_EQ(Make("a<br>b", 400, 200, 0)->GetLineCount(), 1);
  EXPECT_EQ(Make("", 400, 200, 0)->GetLineCount(), 0);
}

TEST_F(TextGraphic, AlignsLinesInTheUnscaledBox) {
  const TRect plain = Make("Hi", 300, 200, 0)->GetTextBounds(1.f);
  const int w = plain.Width(), h = plain.Height();
  struct stCase {
    int flags;
    float scale;
    TRect want;
  };
  const stCase cases[] = {
      {TTextGraphic::kCenterX, 1.f, {(300 - w) / 2, 0, (300 - w) / 2 + w, h}},
      {TTextGraphic::kRight, 1.f, {300 - w, 0, 300, h}},
      {TTextGraphic::kCenterY, 1.f, {0, (200 - h) / 2, w, (200 - h) / 2 + h}},
      {TTextGraphic::kBottom, 1.f, {0, 200 - h, w, 200}},
      // Scaled glyphs keep the box: right-aligned text still ends at the box's right edge.
      {TTextGraphic::kRight | TTextGraphic::kBottom, 0.5f, {300 - w / 2, 200 - h / 2, 300, 200}},
  };
  for (const auto& c : cases) {
    const TRect r = Make("Hi", 300, 200, c.flags)->GetTextBounds(c.scale);
    EXPECT_NEAR(r.left, c.want.left, 1) << "flags " << c.flags;
    EXPECT_NEAR(r.top, c.want.top, 1) << "flags " << c.flags;
    EXPECT_NEAR(r.right, c.want.right, 1) << "flags " << c.flags;
    EXPECT_NEAR(r.bottom, c.want.bottom, 1) << "flags " << c.flags;
  }
}

TEST_F(TextGraphic, DrawsOneTintedSpritePerLine) {
  auto g = Make("one two three", 0, 0, TTextGraphic::kRight);
  g->SetTextRect(Make("one two", 0, 0, 0)->GetTextBounds(1.f).right, 100);
  ASSERT_EQ(g->GetLineCount(), 2);
  g->Draw({10, 20}, 1.f, 0.5f);
  const auto& d = NullRenderer::Draws();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0].texture, d[1].texture);
  EXPECT_EQ(d[0].srcRect.top, 0);
  EXPECT_EQ(d[1].srcRect.top, g->GetLineHeight());
  EXPECT_EQ(d[0].verts[0].color.Red(), 255);
  EXPECT_EQ(d[0].verts[0].color.Alpha(), 128);
  // Right-aligned: the second (shorter) line ends where the first does.
  EXPECT_FLOAT_EQ(d[0].verts[1].position.x, d[1].verts[1].position.x);
  EXPECT_FLOAT_EQ(d[0].verts[0].position.y, 20);
  // The glyph texture holds white glyphs on transparent ground.
  int pitch = 0;
  const uint32_t* px = d[0].texture->Lock(TTexture::kLockRead, pitch);
  ASSERT_NE(px, nullptr);
  bool any = false;
  for (int i = 0; i < pitch * d[0].texture->GetHeight(); ++i) {
    if (px[i] >> 24 == 0xFF) {
      any = true;
      EXPECT_EQ(px[i] & 0xFFFFFF, 0xFFFFFFu);
      break;
    }
  }
  EXPECT_TRUE(any);
  d[0].texture->Unlock();
}

TEST_F(TextGraphic, UnknownFontFallsBackToTheFirst) {
  auto g = TTextGraphic::Create("Hello", 400, 100, 0, "fancy", 20, TColor());
  EXPECT_EQ(g->GetTextBounds(1.f), TRect(0, 0, 51, 24));
  EXPECT_NE(pfTakeDbgCapture().find("font 'fancy'"), std::string::npos);
  // A table entry whose file is missing measures nothing and says so.
  auto m = TTextGraphic::Create("Hello", 400, 100, 0, "missing", 20, TColor());
  EXPECT_EQ(m->GetLineCount(), 0);
  EXPECT_NE(pfTakeDbgCapture().find("no_such_font.ttf"), std::string::npos);
  // A face that names a folder is refused like a missing one, and the folder is named.
  auto f = TTextGraphic::Create("Hello", 400, 100, 0, "folder", 20, TColor());
  EXPECT_EQ(f->GetLineCount(), 0);
  const std::string dbg = pfTakeDbgCapture();
  EXPECT_NE(dbg.find("ttf_fonts/../fonts) is a folder, not a file"), std::string::npos) << dbg;
}

TEST_F(TextGraphic, RotatesAboutItsPivot) {
  auto g = Make("Hello", 400, 100, 0);
  g->SetRotation(90.f, {0, 0});
  g->Draw({100, 100}, 1.f, 1.f);
  g->SetRotation(90.f, {10, 0});
  g->Draw({100, 100}, 2.f, 1.f);
  const auto& d = NullRenderer::Draws();
  ASSERT_EQ(d.size(), 2u);
  // Clockwise on the y-down screen: the line's top edge turns from +x to +y.
  EXPECT_NEAR(d[0].verts[0].position.x, 100, 1e-3);
  EXPECT_NEAR(d[0].verts[0].position.y, 100, 1e-3);
  EXPECT_NEAR(d[0].verts[1].position.x, 100, 1e-3);
  EXPECT_NEAR(d[0].verts[1].position.y, 151, 1e-3);
  // The pivot is a point of the box, scaled with the glyphs: (100 + 10 * 2, 100).
  EXPECT_NEAR(d[1].verts[0].position.x, 120, 1e-3);
  EXPECT_NEAR(d[1].verts[0].position.y, 80, 1e-3);
}

}  // namespace
}  // namespace RO50
