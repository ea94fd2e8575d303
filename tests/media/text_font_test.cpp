#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "media/text_font.h"
#include "media/text_graphic.h"
#include "platform/framework/backend.h"
#include "platform/framework/debug.h"
#include "platform/framework/null_renderer.h"
#include "platform/framework/platform.h"
#include "platform/framework/texture.h"

namespace {

using RO50::TRect;
using RO50::TVec2;

std::string FontPath(const char* name) { return std::string(KS_FIXTURES) + "/fonts/" + name; }

std::shared_ptr<cTextFont> LoadFont(const char* name) {
  auto font = std::make_shared<cTextFont>();
  font->Load(RO50::str(FontPath(name)));
  return font;
}

// A glyph's place past the int range (x + width) is clamped, in both text forms, and said.
TEST(BitmapFont, GlyphPlacesPastTheIntRangeAreClamped) {
  const std::string dir = RO50::TPlatform::GetInstance()->GetUserFolder() + "wide_glyphs/";
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "wide_xml.xml")
      << "<font><chars><char id=\"65\" x=\"2147483647\" y=\"1\" width=\"1\" "
         "height=\"-2147483648\"/><char id=\"66\" x=\"3\" y=\"4\" width=\"5\" "
         "height=\"6\"/></chars></font>";
  std::ofstream(dir + "wide_fnt.fnt")
      << "char id=65 x=2147483647 y=1 width=1 height=-2147483648\n"
         "char id=66 x=3 y=4 width=5 height=6\n";
  for (const char* name : {"wide_xml", "wide_fnt"}) {
    RO50::pfTakeDbgCapture();
    auto font = std::make_shared<cTextFont>();
    font->Load(RO50::str(dir + name));
    const stFontGlyph* a = font->FindGlyph('A');
    const stFontGlyph* b = font->FindGlyph('B');
    ASSERT_NE(a, nullptr) << name;
    ASSERT_NE(b, nullptr) << name;
    EXPECT_EQ(a->rect, TRect(1 << 20, 1, (1 << 20) + 1, 1 - (1 << 20))) << name;
    EXPECT_EQ(b->rect, TRect(3, 4, 8, 10)) << name;
    const std::string dbg = RO50::pfTakeDbgCapture();
    EXPECT_NE(dbg.find("font char 65: place 2147483647,1 size 1x-2147483648 is out of range"),
              std::string::npos)
        << name << ": " << dbg;
  }
}

TEST(BitmapFont, FormsAreTriedXmlThenFntThenIni) {
  // An XML document without a font element still wins: nothing of the other forms is read.
  auto xml = LoadFont("priority");
  EXPECT_TRUE(xml->m_glyphs.empty());
  EXPECT_EQ(xml->m_size, 0);
  EXPECT_TRUE(xml->m_pageTextures.empty());

  auto fnt = LoadFont("fnt_first");
  EXPECT_EQ(fnt->m_size, 33);
  EXPECT_FLOAT_EQ(fnt->m_lineHeight, 12.f);
  EXPECT_FLOAT_EQ(fnt->m_base, 9.f);
  ASSERT_EQ(fnt->m_glyphs.size(), 1u);
  const stFontGlyph* a = fnt->FindGlyph('A');
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->rect, TRect(1, 2, 4, 6));
  EXPECT_EQ(a->offset, TVec2(-1, 2));
  EXPECT_FLOAT_EQ(a->xadvance, 5.f);

  // No form at all: an empty font with the INI defaults and one empty page.
  RO50::pfTakeDbgCapture();
  auto none = LoadFont("no_such_font");
  EXPECT_TRUE(none->m_glyphs.empty());
  EXPECT_EQ(none->m_size, 94);
  EXPECT_FLOAT_EQ(none->m_lineHeight, 0.f);
  EXPECT_EQ(none->m_pages, 1);
  ASSERT_EQ(none->m_pageTextures.size(), 1u);
  EXPECT_EQ(none->GetPageTexture(0), nullptr);
  EXPECT_EQ(none->m_name, RO50::str(FontPath("no_such_font")));
}

TEST(BitmapFont, ThreeFormsOfOneFontReadAlike) {
  for (const char* name : {"mini_xml", "mini_fnt", "mini_ini"}) {
    auto font = LoadFont(name);
    EXPECT_EQ(font->m_size, 94) << name;
    EXPECT_FLOAT_EQ(font->m_lineHeight, 16.f) << name;
    EXPECT_EQ(font->m_pages, 1) << name;
    ASSERT_EQ(font->m_pageTextures.size(), 1u) << name;
    ASSERT_NE(font->GetPageTexture(0), nullptr) << name;
    EXPECT_EQ(font->GetPageTexture(0)->GetWidth(), 64) << name;
    EXPECT_EQ(font->m_glyphs.size(), 5u) << name;
    const stFontGlyph* v = font->FindGlyph('V');
    ASSERT_NE(v, nullptr) << name;
    EXPECT_EQ(v->rect, TRect(28, 0, 38, 16)) << name;
    EXPECT_FLOAT_EQ(v->xadvance, 10.f) << name;
    ASSERT_EQ(v->kerning.count('A'), 1u) << name;
    EXPECT_FLOAT_EQ(v->kerning.at('A'), -25.f) << name;
  }
}

TEST(BitmapFont, ThreeFormsDrawTheSameGlyphPositions) {
  std::vector<std::vector<std::pair<TVec2, TRect>>> drawn;
  for (const char* name : {"mini_xml", "mini_fnt", "mini_ini"}) {
    auto text = cTextGraphic::Create("<font underline=\"true\">AV</font> B", 200, 50, 0,
                                     RO50::str(FontPath(name)), 94, RO50::TColor());
    RO50::NullRenderer::ClearDraws();
    text->Draw(TVec2(0, 0), 1, 1);
    std::vector<std::pair<TVec2, TRect>> d;
    for (const auto& r : RO50::NullRenderer::Draws())
      d.push_back({r.matrix.GetTranslation(), r.srcRect});
    drawn.push_back(d);
  }
  // A, V kerned back by a quarter of the 8-pixel blank, the blank, the underline, B.
  ASSERT_EQ(drawn[0].size(), 5u);
  EXPECT_EQ(drawn[0][1].first, TVec2(8, 0));
  EXPECT_EQ(drawn[0][3].second, TRect(38, 12, 48, 14));
  EXPECT_EQ(drawn[0][4].first, TVec2(26, 0));
  EXPECT_EQ(drawn[1], drawn[0]);
  EXPECT_EQ(drawn[2], drawn[0]);
}

TEST(BitmapFont, RepeatedCharIdsFntKeepsFirstXmlOverwritesFields) {
  // dup_ids.xml exists too, so the text form is read directly.
  auto fnt = std::make_shared<cTextFont>();
  ASSERT_TRUE(fnt->LoadFnt(RO50::str(FontPath("dup_ids.fnt"))));
  const stFontGlyph* a = fnt->FindGlyph('A');
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->rect, TRect(1, 2, 6, 8));
  EXPECT_FLOAT_EQ(a->xadvance, 6.f);
  EXPECT_EQ(a->offset, TVec2(1, 1));

  auto xml = LoadFont("dup_ids");
  a = xml->FindGlyph('A');
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->rect, TRect(1, 2, 8, 8));  // width from the second, the rest from the first
  EXPECT_FLOAT_EQ(a->xadvance, 9.f);
  EXPECT_EQ(a->offset, TVec2(1, 1));
  // A kerning pair whose second character has no char makes an empty glyph for it.
  const stFontGlyph* e = xml->FindGlyph(200);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->rect, TRect());
  EXPECT_FLOAT_EQ(e->kerning.at(65), 12.5f);
}

TEST(BitmapFont, IniKeysAreHexAndWideCodesAreSkipped) {
  auto font = LoadFont("hex_keys");
  ASSERT_EQ(font->m_glyphs.size(), 2u);  // 41 and 7a; 10041 is skipped, 43 never made
  const stFontGlyph* a = font->FindGlyph(0x41);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->rect, TRect(1, 2, 4, 6));  // not overwritten by 10041
  EXPECT_FLOAT_EQ(a->xadvance, 3.f);
  const stFontGlyph* z = font->FindGlyph(0x7A);
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(z->rect, TRect(10, 0, 16, 9));
  EXPECT_FLOAT_EQ(font->m_lineHeight, 9.f);  // the tallest glyph
  EXPECT_EQ(font->FindGlyph(0x43), nullptr);  // the pair 41 -> 43 was dropped
  EXPECT_FLOAT_EQ(a->kerning.at(0x7A), 20.f);
  EXPECT_EQ(font->m_scale, TVec2(1, 1));
}

TEST(BitmapFont, FntLinesAreReadByTheirDecidingLetters) {
  cTextFont font;
  font.ParseFnt(
      "info face=\"Some Font\" size=32 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 "
      "smooth=1 aa=1 padding=1,2,3,4 spacing=5,6 outline=2\r\n"
      "common lineHeight=40 base=31 scaleW=256 scaleH=128 pages=2 packed=1 alphaChnl=3 "
      "redChnl=4 greenChnl=5 blueChnl=6\r\n"
      "page id=0 file=\"mini.png\"\r\n"
      "page id=1 file=\"no_such_page.png\"\r\n"
      "chars count=1\r\n"
      "char id=97 x=1 y=2 width=3 height=4 xoffset=5 yoffset=6 xadvance=7 page=1 chnl=15\r\n"
      "kernings count=1\r\n"
      "kerning first=98 second=97 amount=-1.5",
      "test.fnt", FontPath(""));
  EXPECT_EQ(font.m_infoO, 2);
  EXPECT_EQ(font.m_size, 32);
  EXPECT_FLOAT_EQ(font.m_stretchH, 100.f);
  EXPECT_EQ(font.m_padding[0], 2);  // right
  EXPECT_EQ(font.m_padding[1], 1);  // up
  EXPECT_EQ(font.m_padding[2], 4);  // left
  EXPECT_EQ(font.m_padding[3], 3);  // down
  EXPECT_EQ(font.m_spacing, TVec2(5, 6));
  EXPECT_FLOAT_EQ(font.m_lineHeight, 40.f);
  EXPECT_FLOAT_EQ(font.m_base, 31.f);
  EXPECT_EQ(font.m_scale, TVec2(256, 128));
  EXPECT_EQ(font.m_pages, 2);
  EXPECT_EQ(font.m_packed, 1);
  EXPECT_EQ(font.m_alphaChnl, 3);
  EXPECT_EQ(font.m_redChnl, 4);
  EXPECT_EQ(font.m_greenChnl, 5);
  EXPECT_EQ(font.m_blueChnl, 6);
  ASSERT_EQ(font.m_pageTextures.size(), 2u);
  EXPECT_NE(font.GetPageTexture(0), nullptr);
  EXPECT_EQ(font.GetPageTexture(1), nullptr);
  const stFontGlyph* a = font.FindGlyph('a');
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->rect, TRect(1, 2, 4, 6));
  EXPECT_EQ(a->offset, TVec2(5, 6));
  EXPECT_FLOAT_EQ(a->xadvance, 7.f);
  EXPECT_EQ(a->page, 1);
  EXPECT_EQ(a->chnl, 15);
  EXPECT_FLOAT_EQ(a->kerning.at('b'), -1.5f);
  RO50::pfTakeDbgCapture();
}

TEST(BitmapFont, BrokenFntIsReadWithoutStrayingOutOfItsData) {
  RO50::pfTakeDbgCapture();
  auto font = std::make_shared<cTextFont>();
  ASSERT_TRUE(font->LoadFnt(RO50::str(FontPath("broken.fnt"))));
  const std::string dbg = RO50::pfTakeDbgCapture();
  // padding=1,2: up and right only.
  EXPECT_EQ(font->m_padding[0], 2);
  EXPECT_EQ(font->m_padding[1], 1);
  EXPECT_EQ(font->m_padding[2], 0);
  EXPECT_EQ(font->m_padding[3], 0);
  EXPECT_EQ(font->m_spacing, TVec2(7, 0));
  EXPECT_FLOAT_EQ(font->m_lineHeight, 0.f);  // "lineHeight" without "="
  // A line far over 511 characters still gives its whole glyph.
  const stFontGlyph* a = font->FindGlyph('A');
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->rect, TRect(3, 4, 8, 10));
  EXPECT_FLOAT_EQ(a->xadvance, 7.f);
  // A char line whose id comes last is one glyph; one without an id makes none.
  const stFontGlyph* b = font->FindGlyph('B');
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->rect, TRect(1, 1, 10, 10));
  EXPECT_EQ(font->m_glyphs.size(), 2u);
  EXPECT_NE(dbg.find("broken.fnt"), std::string::npos) << dbg;
  EXPECT_NE(dbg.find("without id"), std::string::npos) << dbg;
  EXPECT_NE(dbg.find("70000"), std::string::npos) << dbg;
}

TEST(BitmapFont, BrokenXmlIsReadWithoutStrayingOutOfItsData) {
  RO50::pfTakeDbgCapture();
  auto font = LoadFont("broken");
  const std::string dbg = RO50::pfTakeDbgCapture();
  EXPECT_EQ(font->m_size, 20);
  EXPECT_EQ(font->m_padding[0], 2);
  EXPECT_EQ(font->m_padding[1], 1);
  EXPECT_EQ(font->m_spacing, TVec2(3, 0));
  ASSERT_EQ(font->m_pageTextures.size(), 1u);
  EXPECT_EQ(font->GetPageTexture(0), nullptr);  // pages 3 and -1 are outside the list
  EXPECT_EQ(font->m_glyphs.size(), 1u);          // 70000 is no 16-bit code
  EXPECT_NE(font->FindGlyph('A'), nullptr);
  EXPECT_NE(dbg.find("page id 3"), std::string::npos) << dbg;
  EXPECT_NE(dbg.find("page id -1"), std::string::npos) << dbg;
  EXPECT_NE(dbg.find("padding '1,2'"), std::string::npos) << dbg;
}

TEST(FontManager, CachesByNameAndAnEmptyNameGivesTheFirst) {
  cFontManager manager;
  EXPECT_EQ(manager.GetFont(""), nullptr);  // nothing loaded yet
  auto first = manager.GetFont(RO50::str(FontPath("mini_fnt")));
  auto second = manager.GetFont(RO50::str(FontPath("mini_xml")));
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(manager.GetFont(RO50::str(FontPath("mini_fnt"))), first);
  EXPECT_EQ(manager.GetFont(""), first);
  // A font none of whose forms exists is cached too.
  RO50::pfTakeDbgCapture();
  auto missing = manager.GetFont("fonts/none_such");
  EXPECT_EQ(manager.GetFont("fonts/none_such"), missing);
  RO50::pfTakeDbgCapture();
}

// A font is loaded with the tree that first shows it, on the frame that builds the tree: its
// page pictures are decoded ahead (by the decode workers) and held with the place's pictures
// instead of being decoded on that frame; the text's first draw then takes the very picture.
TEST(FontManager, PagesAreDecodedAheadInEachForm) {
  RO50::TTexture::SetDecodeWorkers(1);
  for (const char* name : {"mini_xml", "mini_fnt", "mini_ini"}) {
    RO50::TTexture::ReleasePrefetched();
    RO50::TTexture::PurgeCache();
    cFontManager manager;
    std::shared_ptr<cTextFont> font = manager.GetFont(RO50::str(FontPath(name)));
    ASSERT_NE(font, nullptr) << name;
    ASSERT_EQ(font->m_pageTextures.size(), 1u) << name;
    EXPECT_EQ(font->m_pageTextures[0], nullptr) << name << ": decoded on the loading thread";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool ready = false;
    while (!(ready = RO50::TTexture::PrefetchStep(4)) &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(ready) << name << ": its page was not decoded within 30 s";
    const std::vector<std::shared_ptr<RO50::TTexture>> held = RO50::TTexture::TakePrefetched();
    ASSERT_EQ(held.size(), 1u) << name;
    EXPECT_EQ(held[0]->GetWidth(), 64) << name;
    EXPECT_EQ(font->GetPageTexture(0), held[0]) << name;
  }
  RO50::TTexture::SetDecodeWorkers(-1);
}

}  // namespace
