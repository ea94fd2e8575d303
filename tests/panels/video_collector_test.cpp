// The video gallery on the aids' GUI: a 3 x 2 grid (six thumbnails a page, cells of 100 x 80)
// of twelve thumbnails, 20 videos in all; then the round-thumb layout on four slots.
#include <gtest/gtest.h>

#include "aids_test_support.h"
#include "app/property_bag.h"
#include "game/controller_parts.h"
#include "panels/video_collector.h"
#include "platform/framework/debug.h"
#include "platform/framework/text_graphic.h"
#include "scene/graphics.h"
#include "xml/xml_helpers.h"

namespace {

class VideoCollectorTest : public AidsTest {
 protected:
  cVideoCollector& Gallery() { return cVideoCollector::Instance(); }
  void Unlock(int from, int to) {
    for (int i = from; i <= to; ++i)
      EXPECT_TRUE(Gallery().UnlockPage("v" + std::to_string(i))) << i;
  }
  bool Shown(const std::string& name) { return Gui(name)->IsVisible(); }
  std::string Count() {
    cGraphics* g = Gui("video_collector")->FindGraphics("count");
    return g && g->GetTextGraphic() ? g->GetTextGraphic()->GetText() : "";
  }
  // The thumbs as round slots: four templates at known places, S = 8 (4 x 2).
  void UseRoundThumbs() {
    cVideoCollector& g = Gallery();
    g.roundThumbs = true;
    g.gridWidth = 4;
    g.gridHeight = 2;
    cObject* slots = TreeOf("<object name='slots'>"
                            "<object name='s0'><transform><position x='10' y='20'/><rotation angle='5'/></transform></object>"
                            "<object name='s1'><transform><position x='110' y='20'/><rotation angle='-5'/></transform></object>"
                            "<object name='s2'><transform><position x='210' y='20'/></transform></object>"
                            "<object name='s3'><transform><position x='310' y='20'/></transform></object>"
                            "</object>").release();
    Gui("video_collector")->AddChild(slots);
    g.thumbs = slots;
  }
};

TEST_F(VideoCollectorTest, GridPagesHoldSixVideos) {
  cVideoCollector& g = Gallery();
  EXPECT_EQ(g.totalNumber, 20);
  Unlock(1, 6);
  EXPECT_EQ(g.currentPage, 0) << "the sixth still fits page 0";
  EXPECT_EQ(Gui("v5")->GetPosition(), RO50::TVec2(100, 80)) << "second row, second column";
  Unlock(7, 7);
  EXPECT_EQ(g.currentPage, 1);
  EXPECT_EQ(g.pageCount, 2);
  EXPECT_TRUE(Shown("v7"));
  EXPECT_EQ(Gui("v7")->GetPosition(), RO50::TVec2(0, 0));
  for (int i = 1; i <= 6; ++i) EXPECT_FALSE(Shown("v" + std::to_string(i))) << i;
  EXPECT_FALSE(Gallery().nextButton->IsVisible()) << "page 1 is the last";
  EXPECT_TRUE(Gallery().prevButton->IsVisible());
  EXPECT_EQ(Count(), "7 / 20");
  g.GoToPage(0);
  EXPECT_EQ(Count(), "7 / 20") << "the count is the same on any page";
  EXPECT_TRUE(Gallery().nextButton->IsVisible());
  EXPECT_FALSE(Gallery().prevButton->IsVisible());
  EXPECT_FALSE(g.UnlockPage("v7")) << "the same video twice";
  EXPECT_FALSE(g.UnlockPage("v99")) << "no thumbnail";
}

TEST_F(VideoCollectorTest, TwelveVideosMakeTwoPages) {
  cVideoCollector& g = Gallery();
  Unlock(1, 12);
  EXPECT_EQ(g.pageCount, 2);
  EXPECT_EQ(g.currentPage, 1);
  EXPECT_TRUE(Gallery().prevButton->IsVisible());
  EXPECT_FALSE(Gallery().nextButton->IsVisible());
  EXPECT_EQ(Gui("v12")->GetPosition(), RO50::TVec2(200, 80));
  // The walk stops at the last page; a step past either end does nothing.
  struct {
    int target, want;
  } walks[] = {{0, 0}, {4, 1}, {-3, 0}};
  for (const auto& w : walks) {
    g.GoToPage(w.target);
    EXPECT_EQ(g.currentPage, w.want) << w.target;
  }
  EXPECT_FALSE(g.Step(-1));
  EXPECT_TRUE(g.Step(+1));
  EXPECT_FALSE(g.Step(+1));
}

// The save holds the names in unlock order; the load leaves the page on the last video.
TEST_F(VideoCollectorTest, SaveAndLoadKeepTheOrder) {
  cVideoCollector& g = Gallery();
  for (const char* v : {"v9", "v2", "v3", "v4", "v5", "v6", "v1"}) g.UnlockPage(v);
  cPropertyBag bag;
  g.SaveState(bag);
  std::string first, last;
  bag.GetString("0", first);
  bag.GetString("6", last);
  EXPECT_EQ(first + " " + last, "v9 v1");
  g.Reset();
  EXPECT_TRUE(g.pages.empty());
  EXPECT_FALSE(Shown("v9"));
  g.GoToPage(0);
  g.LoadState(bag);
  EXPECT_EQ(g.pages.size(), 7u);
  EXPECT_EQ(g.currentPage, 1);
  EXPECT_TRUE(Shown("v1"));
}

// A grid of no cells would divide by zero: it holds one video a page.
TEST_F(VideoCollectorTest, AnEmptyGridHoldsOneVideoAPage) {
  cVideoCollector& g = Gallery();
  XmlFindPath(controller->gameSettings, "root/video_collector")
      ->ToElement()
      ->SetAttribute("grid_width", "0");
  RO50::pfTakeDbgCapture();
  g.Init(Gui("video_collector"));
  EXPECT_EQ(g.gridWidth, 0);
  EXPECT_NE(RO50::pfTakeDbgCapture().find("a grid of 0 x 2 holds no thumbnail"), std::string::npos);
  EXPECT_EQ(g.PageSize(), 1);
  Unlock(1, 3);
  EXPECT_EQ(g.currentPage, 2);
  EXPECT_EQ(g.pageCount, 3);
  EXPECT_TRUE(Shown("v3"));
  EXPECT_FALSE(Shown("v2"));
}

// Round thumbs: page 0 holds videos 0 to 7 on the slots i mod 4; paging has no bounds but
// the walk to a page stays within the pages there are; no counter.
TEST_F(VideoCollectorTest, RoundThumbsTakeTheSlotsPlaces) {
  cVideoCollector& g = Gallery();
  UseRoundThumbs();
  Gui("v6")->SetEnabled(false, false);
  Unlock(1, 9);
  EXPECT_EQ(g.currentPage, 0) << "the page stays where it was";
  EXPECT_EQ(g.pageCount, 2);
  // Video 5 (the sixth, "v6") takes slot 1's place and turn, and is enabled again.
  EXPECT_EQ(Gui("v6")->GetPosition(), RO50::TVec2(110, 20));
  EXPECT_FLOAT_EQ(Gui("v6")->GetRotation(), -5);
  EXPECT_TRUE(Gui("v6")->IsEnabled());
  EXPECT_EQ(Gui("v1")->GetPosition(), RO50::TVec2(10, 20));
  EXPECT_TRUE(Shown("v8"));
  EXPECT_FALSE(Shown("v9"));
  EXPECT_TRUE(Gallery().nextButton->IsVisible());
  EXPECT_TRUE(Gallery().prevButton->IsVisible());
  EXPECT_TRUE(Gallery().nextButton->IsEnabled());
  EXPECT_FALSE(Gallery().prevButton->IsEnabled());
  EXPECT_EQ(Count(), "") << "no counter in this layout";
  EXPECT_TRUE(g.Step(+1));
  EXPECT_TRUE(Shown("v9"));
  EXPECT_FALSE(Gallery().nextButton->IsEnabled());
  EXPECT_TRUE(g.Step(+1)) << "round thumbs page on without bounds";
  EXPECT_EQ(g.currentPage, 2);
  g.GoToPage(2147483647);
  EXPECT_EQ(g.currentPage, 1) << "the walk ends on the last page there is";
  g.GoToPage(0);
  EXPECT_EQ(g.currentPage, 0);
}

// The gallery holds the hint, the flights and the pop-ups back only while it shows: closed
// with the book around it, its own flag still up for the next opening, it covers nothing.
TEST_F(VideoCollectorTest, CoversTheScreenOnlyWhileShown) {
  Gui("diary_root")->SetVisible(false, 0, false);  // the diaries cover nothing meanwhile
  cObject* gallery = Gui("video_collector");
  cObject* gui = gallery->GetParent();
  cObject* book = TreeOf("<object name='book'/>").release();
  gui->AddChild(book);
  gui->RemoveChild(gallery);
  book->AddChild(gallery);
  const auto covered = [] {
    for (const iControllerPart* part : ControllerParts())
      if (part->CoversScreen()) return true;
    return false;
  };
  const struct {
    bool book, gallery, covers;
  } cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
  for (const auto& c : cases) {
    book->SetVisible(c.book, 0, false);
    gallery->SetVisible(c.gallery, 0, false);
    EXPECT_EQ(covered(), c.covers) << "book " << c.book << ", gallery " << c.gallery;
  }
}

}  // namespace
