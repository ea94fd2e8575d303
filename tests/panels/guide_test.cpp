// The strategy guide on the aids' GUI: pages from the file, the contents page, the buttons,
// the screenshots and the text box they narrow, the commands, and pages read from a save.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "aids_test_support.h"
#include "panels/guide.h"
#include "platform/framework/text_graphic.h"
#include "scene/graphics.h"
#include "states/global_commands.h"

namespace {

class GuideTest : public AidsTest {
 protected:
  std::string PageNumber() { return TextOf(gGuide.pageNumberGraphics); }
  static std::string TextOf(cGraphics* g) {
    return g && g->GetTextGraphic() ? g->GetTextGraphic()->GetText() : std::string("(none)");
  }
  bool Shown(const char* name) { return Gui(name)->IsVisible(); }
};

TEST_F(GuideTest, ReadsTheContentsAndChaptersIntoPages) {
  ASSERT_EQ(gGuide.pages.size(), 6u) << "contents, 3 and 2 pages; the chapter without h2 is skipped";
  EXPECT_EQ(gGuide.chapterFirstPages, (std::vector<int>{1, 4}));
  EXPECT_EQ(PageNumber(), "1 / 6");
  EXPECT_EQ(gGuide.TitleOf(gGuide.pages[0]), "Contents");
  EXPECT_EQ(gGuide.TitleOf(gGuide.pages[3]), "The hall");
  EXPECT_EQ(gGuide.TitleOf(gGuide.pages[4]), "The garden");
  EXPECT_EQ(gGuide.pages[1].text, "- Take the key<br\\>- Open the door");
  EXPECT_EQ(gGuide.pages[2].text, "- Read the note");
  // Only the positions 0 to 4 take a screenshot.
  const std::string want[5] = {"hall", "", "hall_door", "", ""};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(gGuide.pages[1].images[i], want[i]) << "slot " << i;
  EXPECT_EQ(gGuide.pages[4].images[4], "garden");
  // The contents lines fill the entries; the third entry has no line.
  EXPECT_EQ(TextOf(Gui("entry_0")->GetGraphics(0)), "The hall");
  EXPECT_EQ(TextOf(Gui("entry_1")->GetGraphics(0)), "The garden");
  EXPECT_EQ(TextOf(Gui("entry_2")->GetGraphics(0)), "");
}

// Page 0 shows the contents and hides the text and screenshots; the buttons follow the page.
TEST_F(GuideTest, ButtonsAndPartsFollowThePage) {
  struct stCase {
    int page;
    bool contents, prev, next, first;
    const char* number;
  } cases[] = {
      {0, true, false, true, false, "1 / 6"},
      {1, false, true, true, true, "2 / 6"},
      {5, false, true, false, true, "6 / 6"},
      {0, true, false, true, false, "1 / 6"},
  };
  for (const stCase& c : cases) {
    gGuide.ShowPage(c.page);
    EXPECT_EQ(Shown("guide_toc"), c.contents) << "page " << c.page;
    EXPECT_EQ(Gui("guide_toc")->IsEnabled(), c.contents) << "page " << c.page;
    EXPECT_EQ(Shown("guide_images"), !c.contents) << "page " << c.page;
    EXPECT_EQ(gGuide.textGraphics->IsVisible(), !c.contents) << "page " << c.page;
    EXPECT_EQ(Shown("guide_prev"), c.prev) << "page " << c.page;
    EXPECT_EQ(Shown("guide_next"), c.next) << "page " << c.page;
    EXPECT_EQ(Shown("guide_first"), c.first) << "page " << c.page;
    EXPECT_EQ(PageNumber(), c.number) << "page " << c.page;
  }
  EXPECT_EQ(recorder.Count("guide_toc", OnDisabled), 1u);
  EXPECT_EQ(recorder.Count("guide_toc", OnEnabled), 1u);
}

// The leftmost screenshot (x 750, pivot 50, scale 1) narrows the text at x 100 to end 5
// units before it: 595 wide, its height kept.
TEST_F(GuideTest, ScreenshotsNarrowTheText) {
  gGuide.ShowPage(1);
  EXPECT_EQ(TextOf(gGuide.textGraphics), "- Take the key<br\\>- Open the door");
  const RO50::TTextGraphic* text = gGuide.textGraphics->GetTextGraphic();
  EXPECT_EQ(text->GetBoxWidth(), 595);
  EXPECT_EQ(text->GetBoxHeight(), 300);
  // A screenshot that loads is shown at once and keeps its file name; an empty slot drops
  // its picture; one that does not load leaves the holder as it was.
  cGraphics* first = Gui("shot_0")->GetGraphics(0);
  ASSERT_NE(first->GetTexture(), nullptr) << "the demo's gui/guide/screens/hall.png";
  EXPECT_EQ(first->GetSource(), "gui/guide/screens/hall");
  EXPECT_EQ(Gui("shot_1")->GetGraphics(0)->GetTexture(), nullptr);
  EXPECT_EQ(Gui("shot_2")->GetGraphics(0)->GetSource(), "");
  // A page whose only screenshot lies right of the box's end narrows it to that one.
  gGuide.ShowPage(4);
  EXPECT_EQ(text->GetBoxWidth(), 795);
  EXPECT_EQ(first->GetTexture(), nullptr) << "no screenshot in slot 0 here";
  EXPECT_EQ(first->GetSource(), "");
}

TEST_F(GuideTest, CommandsPageThroughTheGuide) {
  struct stCase {
    bool (*command)(enEventType, cObject*);
    const char* sender;
    int want;
  } cases[] = {
      {GuidePrevPage, nullptr, 0},          {GuideFirstPage, nullptr, 0},
      {GuideNextPage, nullptr, 1},          {GuideNextPage, nullptr, 2},
      {GuideFirstPage, nullptr, 0},         {GuideToggleChapter, "entry_1", 4},
      {GuideToggleChapter, "guide_next", 4}, {GuideToggleChapter, "entry_0", 1},
      {GuideToggleChapter, "entry_2", 0},   {GuidePrevPage, nullptr, 0},
  };
  int step = 0;
  for (const stCase& c : cases) {
    cObject* sender = c.sender ? Gui(c.sender) : nullptr;
    EXPECT_TRUE(c.command(enEventType(0), sender)) << "step " << step;
    EXPECT_EQ(gGuide.currentPage, c.want) << "step " << step;
    ++step;
  }
  gGuide.ShowPage(5);
  GuideNextPage(enEventType(0), nullptr);
  EXPECT_EQ(gGuide.currentPage, 5) << "the last page";
  // The second contents entry shows the garden's first page.
  GuideToggleChapter(enEventType(0), Gui("entry_1"));
  EXPECT_EQ(PageNumber(), "5 / 6");
}

// A page from a save that is no page (negative, past the end) changes nothing.
TEST_F(GuideTest, PagesOutsideTheGuideChangeNothing) {
  gGuide.ShowPage(2);
  for (int page : {-1, 6, -2147483647 - 1}) {
    gGuide.ShowPage(page);
    EXPECT_EQ(gGuide.currentPage, 2) << page;
    EXPECT_EQ(PageNumber(), "3 / 6") << page;
  }
}

// The preview is made modal and goes on top of the modal stack; hiding it clears the mark.
TEST_F(GuideTest, PreviewTopsTheModalStack) {
  cObject* shot = Gui("shot_0");
  EXPECT_TRUE(GuideShowPreview(enEventType(0), shot));
  EXPECT_TRUE(shot->IsModal());
  EXPECT_TRUE(shot->IsVisible());
  EXPECT_EQ(controller->GetActiveRoot(), shot);
  EXPECT_TRUE(GuideHidePreview(enEventType(0), shot));
  EXPECT_FALSE(shot->IsModal());
  EXPECT_TRUE(shot->IsVisible());
  EXPECT_NE(controller->GetActiveRoot(), shot);
}

// Titles are kept by index: a guide of 70 chapters keeps each page's own title.
TEST_F(GuideTest, ManyChaptersKeepTheirTitles) {
  const std::string path =
      (std::filesystem::temp_directory_path() / "ks_guide_70_chapters.xml").string();
  {
    std::ofstream out(path);
    out << "<xml><guide>";
    for (int i = 0; i < 70; ++i)
      out << "<chapter><h2>Chapter " << i << "</h2><page><ul><li>x</li></ul></page></chapter>";
    out << "</guide></xml>";
  }
  gGuide.Load(Gui("guide"), path);
  std::remove(path.c_str());
  ASSERT_EQ(gGuide.pages.size(), 70u);
  for (int i = 0; i < 70; ++i)
    EXPECT_EQ(gGuide.TitleOf(gGuide.pages[size_t(i)]), "Chapter " + std::to_string(i)) << i;
  gGuide.ShowPage(69);
  EXPECT_EQ(TextOf(gGuide.titleGraphics), "Chapter 69");
}

// Without a file the guide is empty and shows nothing.
TEST_F(GuideTest, AFileThatDoesNotLoadLeavesTheGuideEmpty) {
  gGuide.Load(Gui("guide"), "../tests/fixtures/panels/aids/no_such_guide.xml");
  EXPECT_TRUE(gGuide.pages.empty());
  gGuide.ShowPage(0);
  EXPECT_EQ(gGuide.currentPage, 0);
  EXPECT_NE(RO50::pfTakeDbgCapture().find("no_such_guide.xml"), std::string::npos);
}

}  // namespace
