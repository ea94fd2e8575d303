#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "media/text_font.h"
#include "media/text_graphic.h"
#include "platform/framework/backend.h"
#include "platform/framework/debug.h"
#include "platform/framework/null_renderer.h"
#include "platform/framework/texture.h"

namespace {

using RO50::TColor;
using RO50::TRect;
using RO50::TVec2;

struct stGlyphSpec {
  uint16_t code;
  TRect rect;
  float advance;
};

// A font held in the manager under name, with the glyphs given and one blank page. The name
// names no file, so the manager's load finds nothing and the test fills the font in.
std::shared_ptr<cTextFont> MemoryFont(const char* name, int size, float lineHeight, float base,
                                      std::initializer_list<stGlyphSpec> glyphs) {
  auto font = cFontManager::Instance().GetFont(name);
  font->m_glyphs.clear();
  font->m_size = size;
  font->m_lineHeight = lineHeight;
  font->m_base = base;
  for (const stGlyphSpec& g : glyphs) {
    stFontGlyph& fg = font->m_glyphs[g.code];
    fg.rect = g.rect;
    fg.xadvance = g.advance;
  }
  font->m_pageTextures = {RO50::TTexture::Create(64, 64)};
  RO50::pfTakeDbgCapture();
  return font;
}

// Size 10, line height 20, base line 16: letters advance 20, the blank 10, "_" is 10 wide.
std::shared_ptr<cTextFont> MonoFont() {
  static std::shared_ptr<cTextFont> font;
  if (font) return font;
  std::vector<stGlyphSpec> glyphs;
  for (char c : std::string("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789<>/\\\"=")) {
    glyphs.push_back({uint16_t(c), TRect(10, 0, 20, 16), 20});
  }
  font = MemoryFont("mem/mono", 10, 20, 16, {});
  for (const stGlyphSpec& g : glyphs) {
    font->m_glyphs[g.code].rect = g.rect;
    font->m_glyphs[g.code].xadvance = g.advance;
  }
  font->m_glyphs[' '].rect = TRect(0, 0, 5, 16);
  font->m_glyphs[' '].xadvance = 10;
  font->m_glyphs['_'].rect = TRect(30, 18, 40, 20);
  font->m_glyphs['_'].xadvance = 20;
  // After "A", "V" moves back by a quarter of the blank's advance.
  font->m_glyphs['V'].kerning['A'] = -25;
  return font;
}

std::unique_ptr<cTextGraphic> MonoText(const char* text, int boxWidth = 1000,
                                       int boxHeight = 100, unsigned flags = 0) {
  MonoFont();
  return cTextGraphic::Create(text, boxWidth, boxHeight, flags, "mem/mono", 10,
                              TColor(1, 1, 1, 1));
}

std::string JoinLines(const cTextGraphic& t) {
  std::string out;
  for (size_t i = 0; i < t.GetLines().size(); ++i) out += (i ? "|" : "") + t.GetLines()[i].std();
  return out;
}

const std::vector<RO50::TDrawRecord>& DrawText(cTextGraphic& t, TVec2 at = TVec2(0, 0),
                                               float scale = 1, float alpha = 1) {
  RO50::NullRenderer::ClearDraws();
  t.Draw(at, scale, alpha);
  return RO50::NullRenderer::Draws();
}

TVec2 Where(const RO50::TDrawRecord& r) { return r.matrix.GetTranslation(); }

// ---- runs ----

struct stRunCase {
  const char* text;
  const char* lines;
  std::vector<std::pair<int, int>> runs;  // start, end, innermost first
};

const stRunCase kRunCases[] = {
    {"A <font color=\"FF0000FF\">red</font> word", "A red word", {{2, 5}}},
    {"<font color=\"00FF00FF\">ab<font size=\"40\">cd</font>ef</font>", "abcdef", {{2, 4}, {0, 6}}},
    {"<font size=\"20\">ab</font><font size=\"30\">cd</font>", "abcd", {{0, 2}, {2, 4}}},
    {"<b>one</b> two", "one two", {}},
    // Stray tags stay in the text.
    {"a</font>b", "a</font>b", {}},
    {"<font size=\"30\" x</font>", "<font size=\"30\" x</font>", {}},
    {"x</font><font size=\"30\">y</font>", "x</font>y", {{8, 9}}},
    {"<font size=\"30\">a", "<font size=\"30\">a", {}},
    // A break leaves the text: runs after it move back by its five characters.
    {"<font size=\"30\">one<br/>two</font>", "one|two", {{0, 6}}},
    {"one<br\\>two", "one|two", {}},
    // A run that ends at a break keeps its characters.
    {"<font size=\"30\">ab</font><br/>cd", "ab|cd", {{0, 2}}},
    {"x<br/><font size=\"30\">ab</font>", "x|ab", {{1, 3}}},
    // Indices count code points, not bytes.
    {"\xC3\xA9<font color=\"FF0000FF\">\xC3\xBC</font>x", "\xC3\xA9\xC3\xBCx", {{1, 2}}},
};

TEST(MarkupText, RunsAndLines) {
  for (const stRunCase& c : kRunCases) {
    auto t = MonoText(c.text);
    EXPECT_EQ(JoinLines(*t), c.lines) << c.text;
    ASSERT_EQ(t->GetRuns().size(), c.runs.size()) << c.text;
    for (size_t i = 0; i < c.runs.size(); ++i) {
      EXPECT_EQ(t->GetRuns()[i].start, c.runs[i].first) << c.text << " run " << i;
      EXPECT_EQ(t->GetRuns()[i].end, c.runs[i].second) << c.text << " run " << i;
    }
  }
}

TEST(MarkupText, RunColourCoversTheCharacterAfterItsEnd) {
  auto t = MonoText("A <font color=\"FF0000FF\">red</font> word");
  const TColor red(1, 0, 0, 1), white(1, 1, 1, 1);
  for (int i = 0; i < 10; ++i) {
    stTextStyle s;
    t->GetStyleAt(i, s);
    // The run ends at 5, and the lookup includes its end: the blank after "red" is red too.
    EXPECT_EQ(s.color, (i >= 2 && i <= 5) ? red : white) << "index " << i;
  }
}

TEST(MarkupText, NestedRunsInnerWinsOuterStillApplies) {
  auto t = MonoText("<font color=\"00FF00FF\">ab<font size=\"40\">cd</font>ef</font>");
  const int wantSize[] = {10, 10, 40, 40, 40, 10};
  for (int i = 0; i < 6; ++i) {
    stTextStyle s;
    t->GetStyleAt(i, s);
    EXPECT_EQ(s.size, wantSize[i]) << "index " << i;
    EXPECT_EQ(s.color, TColor(0, 1, 0, 1)) << "index " << i;
  }
  stTextStyle line;
  t->GetLineStyle(0, line);
  EXPECT_EQ(line.size, 40);
}

TEST(MarkupText, FontTagAttributes) {
  auto other = MemoryFont("mem/markup_other", 10, 20, 16, {{'x', TRect(0, 0, 4, 4), 4}});
  struct stCase {
    const char* text;
    bool bold, underline;
    int size;
    std::shared_ptr<cTextFont> font;
  };
  const stCase cases[] = {
      {"<font bold=\"true\" underline=\"true\" size=\"30\">x</font>", true, true, 30, MonoFont()},
      {"<font face=\"mem/markup_other\">x</font>", false, false, 10, other},
      // A face whose name holds "bold" is read as a bold switch, and sets no font.
      {"<font face=\"fonts/bold_serif\" size=\"30\">x</font>", false, false, 30, MonoFont()},
      {"<font size=\"0\">x</font>", false, false, 10, MonoFont()},
      {"<font size=\"-4\">x</font>", false, false, 10, MonoFont()},
      // bold="false" inside a bold run does not switch bold off.
      {"<font bold=\"true\">a<font bold=\"false\">x</font>c</font>", true, false, 10, MonoFont()},
  };
  for (const stCase& c : cases) {
    auto t = MonoText(c.text);
    const std::string line = t->GetLines().at(0).std();
    const int at = int(line.find('x'));
    stTextStyle s;
    t->GetStyleAt(at, s);
    EXPECT_EQ(s.bold, c.bold) << c.text;
    EXPECT_EQ(s.underline, c.underline) << c.text;
    EXPECT_EQ(s.size, c.size) << c.text;
    EXPECT_EQ(s.font, c.font) << c.text;
  }
}

TEST(MarkupText, BoldTagsDrawLikePlainText) {
  auto plain = MonoText("a word");
  auto tagged = MonoText("a <b>word</b>");
  std::vector<TVec2> want;
  for (const auto& r : DrawText(*plain)) want.push_back(Where(r));
  const auto& got = DrawText(*tagged);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(Where(got[i]), want[i]) << i;
}

// ---- wrapping ----

struct stWrapCase {
  const char* text;
  unsigned flags;
  const char* lines;
};

const stWrapCase kWrapCases[] = {
    // Box 100, words 60 wide: the blank ends the first line, the second word starts the next.
    {"www www", 0, "www |www"},
    {"www www", cTextGraphic::kNoWrap, "www www"},
    // A word wider than the box stands alone; the blank that follows wraps to the next line.
    {"wwwwww www", 0, "wwwwww| www"},
    {"one<br/>two", 0, "one|two"},
    {"<br/>one", 0, "one"},
    {"one<br/>", 0, "one"},
    {"<br/><br/>one<br/><br/>", 0, "one"},
    {"one<br/><br/>two", 0, "one||two"},
    {"one <br/> two", 0, "one | two"},
    // A too-wide word right after a break gives no blank line between.
    {"a<br/>wwwwww", 0, "a|wwwwww"},
    {"", 0, ""},
};

TEST(MarkupText, Wrapping) {
  for (const stWrapCase& c : kWrapCases) {
    auto t = MonoText(c.text, 100, 100, c.flags);
    EXPECT_EQ(JoinLines(*t), c.lines) << c.text;
  }
}

TEST(MarkupText, TokensKeepBreaksAndSingleBlanks) {
  auto t = MonoText("");
  std::vector<stTextToken> tokens;
  t->Tokenize(RO50::str("ab  c<br/>d"), false, tokens);
  std::vector<std::string> got;
  for (const auto& tok : tokens) got.push_back(tok.text.std());
  EXPECT_EQ(got, (std::vector<std::string>{"ab", " ", " ", "c", "<br/>", "d"}));
  EXPECT_TRUE(cTextGraphic::IsLineBreakToken(tokens[4]));
}

// ---- measuring and bounds ----

struct stBoundsCase {
  unsigned flags;
  float scale;
  TRect want;
};

TEST(MarkupText, BoundsOfThreeLines) {
  // Lines 40, 20 and 60 wide, each 20 high, padding 5: 70 high in all.
  const stBoundsCase cases[] = {
      {0, 1, TRect(0, 0, 60, 70)},
      {cTextGraphic::kCenterH, 1, TRect(20, 0, 80, 70)},
      {cTextGraphic::kAlignRight, 1, TRect(40, 0, 100, 70)},
      {cTextGraphic::kCenterV, 1, TRect(0, 15, 60, 85)},
      {cTextGraphic::kAlignBottom, 1, TRect(0, 30, 60, 100)},
      {0, 2, TRect(0, 0, 120, 70)},
  };
  for (const stBoundsCase& c : cases) {
    auto t = MonoText("ww<br/>w<br/>www", 100, 100, c.flags);
    ASSERT_EQ(t->GetLines().size(), 3u);
    TRect r;
    t->GetTextBounds(r, c.scale);
    EXPECT_EQ(r, c.want) << "flags " << c.flags << " scale " << c.scale;
  }
  auto centred = MonoText("ww<br/>w<br/>www", 100, 100, cTextGraphic::kCenterV);
  EXPECT_FLOAT_EQ(centred->GetVerticalOffset(), 15.f);
}

TEST(MarkupText, EmptyTextHasEmptyBounds) {
  auto t = MonoText("");
  TRect r(1, 2, 3, 4);
  t->GetTextBounds(r, 1);
  EXPECT_EQ(r, TRect());
  EXPECT_TRUE(DrawText(*t).empty());
}

TEST(MarkupText, FontWithoutSizeMeasuresAtScaleOne) {
  MemoryFont("mem/sizeless", 0, 20, 16, {{'w', TRect(0, 0, 10, 16), 20}});
  auto t = cTextGraphic::Create("ww", 1000, 100, 0, "mem/sizeless", 24, TColor());
  TRect r;
  t->GetLineRect(0, 1, r);
  EXPECT_EQ(r, TRect(0, 0, 40, 20));
}

TEST(MarkupText, CharacterSpacingAndScaleWiden) {
  auto t = MonoText("ww");
  t->m_charSpacing = 3;
  TRect r;
  t->GetLineRect(0, 1.5f, r);
  EXPECT_EQ(r.Width(), 69);  // (20 + 3) * 2 * 1.5
}

// ---- drawing ----

TEST(MarkupText, LinesStartAtPaddedTops) {
  auto t = MonoText("w<br/>w<br/>w");
  const auto& draws = DrawText(*t, TVec2(100, 200));
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_EQ(Where(draws[0]), TVec2(100, 200));
  EXPECT_EQ(Where(draws[1]), TVec2(100, 225));
  EXPECT_EQ(Where(draws[2]), TVec2(100, 250));
  for (const auto& r : draws) {
    EXPECT_EQ(r.srcRect, TRect(10, 0, 20, 16));
    EXPECT_EQ(r.flags, 12u);
  }
}

TEST(MarkupText, AlignedLinesDrawWhereTheBoundsSay) {
  auto t = MonoText("ww<br/>w", 100, 100, cTextGraphic::kCenterH | cTextGraphic::kCenterV);
  const auto& draws = DrawText(*t);
  ASSERT_EQ(draws.size(), 3u);
  // Block 45 high in a box of 100: it starts 27.5 down.
  EXPECT_EQ(Where(draws[0]), TVec2(30, 27.5f));
  EXPECT_EQ(Where(draws[1]), TVec2(50, 27.5f));
  EXPECT_EQ(Where(draws[2]), TVec2(40, 52.5f));
}

TEST(MarkupText, KerningIsAPercentageOfTheBlank) {
  auto t = MonoText("AVA");
  const auto& draws = DrawText(*t);
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_FLOAT_EQ(Where(draws[0]).x, 0.f);
  EXPECT_FLOAT_EQ(Where(draws[1]).x, 17.5f);  // 20 - 25% of 10
  EXPECT_FLOAT_EQ(Where(draws[2]).x, 37.5f);  // kerning moves what follows too
  // Measuring leaves kerning out.
  TRect r;
  t->GetLineRect(0, 1, r);
  EXPECT_EQ(r.Width(), 60);
}

TEST(MarkupText, NoBlankGlyphMeansNoKerning) {
  auto font = MemoryFont("mem/noblank", 10, 20, 16,
                         {{'A', TRect(0, 0, 8, 8), 20}, {'V', TRect(0, 0, 8, 8), 20}});
  font->m_glyphs['V'].kerning['A'] = -25;
  auto t = cTextGraphic::Create("AV", 1000, 100, 0, "mem/noblank", 10, TColor());
  const auto& draws = DrawText(*t);
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_FLOAT_EQ(Where(draws[1]).x, 20.f);
}

TEST(MarkupText, BoldDrawsTwiceAndPushesOn) {
  // The second draw is one pixel right and up; what follows moves one pixel on.
  auto t = MonoText("<font bold=\"true\">AB</font>");
  const auto& draws = DrawText(*t, TVec2(5, 50));
  const TVec2 want[] = {{5, 50}, {6, 49}, {26, 50}, {27, 49}};
  ASSERT_EQ(draws.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(Where(draws[i]), want[i]) << "draw " << i;
}

TEST(MarkupText, UnderlineStretchesTheUnderscore) {
  // The run covers A, B and, by the lookup's inclusive end, the blank after it.
  auto t = MonoText("<font underline=\"true\">AB</font> C");
  const auto& draws = DrawText(*t, TVec2(10, 20));
  ASSERT_EQ(draws.size(), 5u);
  const auto& line = draws[3];  // after A, B and the blank, before C
  EXPECT_EQ(line.srcRect, TRect(30, 18, 40, 20));
  EXPECT_EQ(Where(line), TVec2(10, 20));
  EXPECT_FLOAT_EQ(line.matrix.m[0][0], 5.f);             // 50 pixels over a 10-wide glyph
  EXPECT_FLOAT_EQ(line.matrix.m[1][1], 10.f / 17.f);     // size over (line height - 3)
  EXPECT_EQ(draws[4].srcRect, TRect(10, 0, 20, 16));     // C, not underlined
}

TEST(MarkupText, UnderlineWithoutAUsableUnderscoreDrawsNothing) {
  MemoryFont("mem/no_underscore", 10, 20, 16, {{'A', TRect(0, 0, 8, 8), 20}});
  MemoryFont("mem/flat_underscore", 10, 20, 16,
             {{'A', TRect(0, 0, 8, 8), 20}, {'_', TRect(5, 5, 5, 7), 20}});
  MemoryFont("mem/low_line_height", 10, 3, 16,
             {{'A', TRect(0, 0, 8, 8), 20}, {'_', TRect(0, 5, 5, 7), 20}});
  for (const char* font : {"mem/no_underscore", "mem/flat_underscore", "mem/low_line_height"}) {
    auto t = cTextGraphic::Create("<font underline=\"true\">AA</font>", 1000, 100, 0, font, 10,
                                  TColor());
    EXPECT_EQ(DrawText(*t).size(), 2u) << font;
  }
}

TEST(MarkupText, EmptyRectGlyphNeitherDrawsNorAdvances) {
  MemoryFont("mem/empty_rect", 10, 20, 16,
             {{'A', TRect(0, 0, 8, 8), 20}, {'e', TRect(4, 4, 4, 9), 20}});
  auto t = cTextGraphic::Create("AeA", 1000, 100, 0, "mem/empty_rect", 10, TColor());
  const auto& draws = DrawText(*t);
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_FLOAT_EQ(Where(draws[1]).x, 20.f);
  TRect r;
  t->GetLineRect(0, 1, r);
  EXPECT_EQ(r.Width(), 60);  // measuring counts its advance
}

TEST(MarkupText, SizesShareTheLineBaseLine) {
  // Base line 16 at size 10; the line's largest size is 20, so its base line is 32 down.
  auto t = MonoText("<font size=\"20\">A</font> B");
  const auto& draws = DrawText(*t);
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_EQ(Where(draws[0]), TVec2(0, 0));    // 32 - 16 * 2
  EXPECT_EQ(Where(draws[2]), TVec2(60, 16));  // 32 - 16 * 1
  EXPECT_FLOAT_EQ(draws[0].matrix.m[0][0], 2.f);
  EXPECT_FLOAT_EQ(draws[2].matrix.m[0][0], 1.f);
}

TEST(MarkupText, ColourAlphaBlendAndMatrix) {
  auto t = MonoText("<font color=\"FF000080\">A</font>");
  t->m_blendMode = 2;
  t->m_matrix = RO50::TMat3::GetTranslation(1000, 0);
  const auto& draws = DrawText(*t, TVec2(0, 0), 1, 0.5f);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].color, TColor(1, 0, 0, 1));
  EXPECT_FLOAT_EQ(draws[0].alpha, 0.5f * 128.f / 255.f);
  EXPECT_EQ(draws[0].blend, 2);
  EXPECT_EQ(Where(draws[0]), TVec2(1000, 0));
}

// A text made while no font has ever been loaded has no font: it measures and draws nothing.
// Runs in a fresh process, where the font cache is still empty.
TEST(MarkupTextDeathTest, TextWithoutAnyFontMeasuresAndDrawsNothing) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        auto t = cTextGraphic::Create("abc<br/>de", 100, 100, 0, "", 10, TColor());
        TRect r(1, 1, 1, 1);
        t->GetLineRect(0, 1, r);
        const bool measuredNothing = r == TRect();
        RO50::NullRenderer::ClearDraws();
        t->Draw(TVec2(0, 0), 1, 1);
        std::exit(t->GetFont() == nullptr && measuredNothing &&
                          RO50::NullRenderer::Draws().empty()
                      ? 0
                      : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
