#pragma once
// The video collector: the extras gallery of the videos the player has unlocked. A panel of
// the GUI holds one thumbnail object per video; the unlocked ones are shown a page at a time,
// laid out on a grid or on the places of template slots ("round thumbs"), with next and
// previous buttons and a counter of unlocked videos against the total.
//
// It is a diary whose pages are thumbnails: the buttons, the list of unlocked names, the reset
// and the save format are the diary's. One instance lives from its first use to exit; it
// borrows the panel, which the controller's GUI tree owns (Release forgets it).
#include <string>

#include "panels/diary.h"

class cVideoCollector : public cDiary {
 public:
  static cVideoCollector& Instance();

  ~cVideoCollector() override;
  // The diary's binding on the panel, the settings of `root/video_collector` and the thumbs
  // object "video_collector_thumbs".
  void Init(cObject* panel) override;
  // True when the video's thumbnail exists and was not unlocked yet; the page holding it
  // (grid) or the first page (round thumbs, first video) is shown.
  bool UnlockPage(const std::string& video) override;

  // Lays out and shows the current page, and recomputes the page count.
  void ShowPage();
  // One page forward (step > 0) or back; round thumbs page without bounds. True when moved.
  bool Step(int step);
  // Walks page by page to target, showing each page on the way; stops at the last page.
  void GoToPage(int target);
  // Forgets the panel and everything bound to it, the unlocked names and the settings (the
  // GUI is gone).
  void Release();
  // Videos per page: grid width x grid height, at least 1.
  int PageSize() const;

  int totalNumber = 0;
  int pageCount = 0;
  cObject* thumbs = nullptr;
  bool roundThumbs = false;
  int gridWidth = 1;
  int gridHeight = 1;
  int cellWidth = 0;
  int cellHeight = 0;
};
