/*
 * Shows the thumbnails of unlocked videos one page at a time, using the name list, buttons and
 * current page inherited from cDiary. A video's index in that list decides its page, so the order
 * of unlocking is the order of display. UnlockPage and Step change the list or the current page
 * and then call ShowPage, which works out visibility, places and buttons afresh. The roundThumbs
 * setting switches layout, button handling and page limits together.
 */
#include "panels/video_collector.h"

#include <algorithm>
#include <climits>

#include "app/application.h"
#include "game/game_controller.h"
#include "platform/framework/debug.h"
#include "platform/framework/str.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "xml/xml_helpers.h"

cVideoCollector& cVideoCollector::Instance() {
  static cVideoCollector collector;
  return collector;
}

cVideoCollector::~cVideoCollector() = default;

void cVideoCollector::Init(cObject* panel) {
  cDiary::Init(panel);
  cGameController* c = gApplication->gameController;
  if (c && c->gameSettings.loaded) {
    TiXmlNode* settings = XmlFindPath(c->gameSettings, "root/video_collector");
    XmlGetInt(settings, "total_number", totalNumber);
    XmlGetInt(settings, "grid_width", gridWidth);
    XmlGetInt(settings, "grid_height", gridHeight);
    XmlGetInt(settings, "cell_width", cellWidth);
    XmlGetInt(settings, "cell_height", cellHeight);
    XmlGetBool(settings, "round_thumbs", roundThumbs);
  }
  if ((long long)gridWidth * gridHeight <= 0)
    pfWriteDbg("video_collector: a grid of %d x %d holds no thumbnail, one per page is used\n",
               gridWidth, gridHeight);
  thumbs = panel ? panel->FindChild("video_collector_thumbs", true) : nullptr;
  if (thumbs) pages.reserve(thumbs->GetChildCount());
}

void cVideoCollector::Release() {
  object = thumbs = nextButton = prevButton = nullptr;
  pageCounter = nullptr;
  pages.clear();
  // Page -1 stands for no page: ShowPage would get the index range from -size up to 0, which holds
  // no thumbnail.
  currentPage = -1;
  pageCount = 0;
  // The next panel reads its own settings from the defaults.
  totalNumber = cellWidth = cellHeight = 0;
  gridWidth = gridHeight = 1;
  roundThumbs = false;
}

int cVideoCollector::PageSize() const {
  // Multiplied in 64 bits, since two large int settings could overflow. The result is kept between
  // 1 and INT_MAX because callers divide by it.
  const long long size = (long long)gridWidth * gridHeight;
  return size <= 0 ? 1 : int(std::min<long long>(size, INT_MAX));
}

bool cVideoCollector::UnlockPage(const std::string& video) {
  // A name without a thumbnail object in the panel is refused, as is any name before Init has
  // bound one.
  if (!object || video.empty() || !object->FindChild(video, true)) return false;
  if (std::find(pages.begin(), pages.end(), video) != pages.end()) return false;
  pages.push_back(video);
  const int n = int(pages.size());
  const int size = PageSize();
  // The grid jumps to the page of the new video, the last one: with 6 per page, the 7th gives (7 -
  // 1) / 6 = page 1. Round thumbs leave the player on the current page, except that the first
  // video opens page 0.
  if (!roundThumbs)
    currentPage = n > size ? (n - 1) / size : 0;
  else if (n == 1)
    currentPage = 0;
  ShowPage();
  return true;
}

void cVideoCollector::ShowPage() {
  if (!object) return;
  const int size = PageSize();
  const int n = int(pages.size());
  // Rounds up, with at least one page: 13 videos at 6 per page give 18 / 6 = 3. Step tests against
  // this stored count.
  pageCount = std::max(1, (n + size - 1) / size);
  // The range is half open: page 1 at 6 per page covers indexes 6 to 11.
  const long long lo = (long long)currentPage * size, hi = lo + size;
  int col = 0, row = 0;
  for (int i = 0; i < n; ++i) {
    cObject* thumb = object->FindChild(pages[size_t(i)], true);
    if (!thumb) continue;
    thumb->SetVisible(lo <= i && i < hi, 0, false);
    // Hidden thumbnails leave before col and row advance, so the grid fills from its first cell on
    // every page.
    if (!thumbs || !thumb->IsVisible()) continue;
    if (roundThumbs) {
      const size_t k = thumbs->GetChildCount();
      if (k == 0) continue;
      // The slot comes from the index in the whole list, wrapped round: with 6 slots, video 7
      // takes slot 1. This matches its place on the page when the page size is a multiple of the
      // slot count.
      const cObject* slot = thumbs->GetChildAt(size_t(i) % k);
      thumb->SetPosition(slot->GetPosition());
      thumb->SetRotation(slot->GetRotation());
      if (!thumb->IsEnabled()) thumb->SetEnabled(true, false);
      continue;
    }
    // Fills row by row: with 3 columns and cells of 100 x 80, the fifth thumbnail on the page is
    // at column 1, row 1, so at (100, 80).
    thumb->SetPosition({float(col * cellWidth), float(row * cellHeight)});
    if (++col >= gridWidth) {
      col = 0;
      if (++row >= gridHeight) row = 0;
    }
  }
  // Round thumbs keep both buttons visible and disable the one that leads nowhere, and they return
  // before the counter is written. The grid hides such a button instead.
  if (roundThumbs) {
    for (cObject* button : {nextButton, prevButton})
      if (button && !button->IsVisible()) button->SetVisible(true, 0, false);
    if (nextButton) nextButton->SetEnabled(currentPage + 1 < pageCount, false);
    if (prevButton) prevButton->SetEnabled(currentPage >= 1, false);
    return;
  }
  if (nextButton) nextButton->SetVisible(currentPage + 1 < pageCount, 0, false);
  if (prevButton) prevButton->SetVisible(currentPage - 1 >= 0, 0, false);
  if (cGraphics* count = object->FindGraphics("count"))
    count->SetText(RO50::str::format("%d / %d", n, totalNumber), false, false);
}

bool cVideoCollector::Step(int step) {
  const bool inRange = step > 0 ? currentPage + 1 < pageCount : currentPage - 1 >= 0;
  // Just the sign of step matters. Round thumbs may move past either end, where ShowPage finds no
  // thumbnail in range.
  if (!roundThumbs && !inRange) return false;
  currentPage += step > 0 ? 1 : -1;
  ShowPage();
  return true;
}

void cVideoCollector::GoToPage(int target) {
  // Round thumbs page without bounds: the walk stays within the pages that exist, so that
  // a far target from content cannot keep the game walking.
  if (roundThumbs) target = std::clamp(target, 0, std::max(0, pageCount - 1));
  // In the grid a target beyond the last page ends when Step refuses to move. A target equal to
  // the current page draws nothing.
  while (currentPage < target)
    if (!Step(+1)) return;
  while (currentPage > target)
    if (!Step(-1)) return;
}
