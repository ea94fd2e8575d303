#pragma once
// The strategy guide: an in-game book of walkthrough pages. Page 0 is the table of contents
// (when the guide tree has a "guide_toc" object and the file a `toc`), then the chapters'
// pages, each a list of bulleted lines and up to five screenshots. The content comes from one
// XML file; the look is the GUI's "guide" tree, whose named parts the guide fills, and whose
// buttons call the guide's commands by name.
//
// One guide, gGuide, lives for the whole program. It borrows the "guide" tree and its parts
// from the controller's GUI, which owns them (Clear forgets them when the GUI goes).
#include <string>
#include <vector>

class TiXmlElement;
class cGraphics;
class cObject;

struct stGuidePage {
  int title = 0;  // index into the guide's titles
  std::string text;
  std::string images[5];  // screenshot file names by slot, empty for none
};

class cGuide {
 public:
  static constexpr int kImageSlots = 5;

  // Binds the tree's parts, reads the file and shows page 0. Nothing without a root; a file
  // that does not load leaves the guide empty.
  void Load(cObject* root, const std::string& path);
  // Shows the page at index; nothing for an index outside the pages or without a root.
  void ShowPage(int index);
  // Shows the first page of the chapter whose contents entry is sender (page 0 when the
  // chapter does not exist); a sender that is no contents entry changes nothing.
  void ShowChapterOf(cObject* sender);
  // Forgets the pages and the borrowed tree.
  void Clear();
  const std::string& TitleOf(const stGuidePage& page) const;

  cObject* root = nullptr;
  int currentPage = 0;
  std::vector<stGuidePage> pages;
  std::vector<std::string> titles;
  std::vector<int> chapterFirstPages;
  cGraphics* pageNumberGraphics = nullptr;
  cGraphics* titleGraphics = nullptr;
  cGraphics* textGraphics = nullptr;
  cObject* imageHolders[kImageSlots] = {};
  std::vector<cObject*> contentsEntries;

 private:
  void AddTocPage(TiXmlElement* toc, int& tocLine);
  void AddChapter(TiXmlElement* chapter);
  void AddPage(TiXmlElement* page);
  void SetTocEntry(int line, const std::string& text);
  void ShowImages(const stGuidePage& page);
};

extern cGuide gGuide;
