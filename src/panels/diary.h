#pragma once
// Diaries: book objects of the GUI whose pages the story unlocks one by one and the player
// leafs through with next and previous buttons under a page counter.
//
// - cDiary: the plain diary. Its pages exist only once unlocked, in unlock order.
// - cBestiary: every page of the book is known from the start; finding one marks it.
// - cDiaryMultipleNarratives: a plain diary that also unlocks narrative objects, which simply
//   become visible.
// The video collector is a diary too (panels/video_collector.h).
//
// A diary borrows its GUI object and the buttons and counter found under it; they belong to
// the GUI tree, which outlives the diaries (the registry is destroyed with the controller).
// Pages and narratives are named by their objects, which are descendants of the GUI object.
#include <string>
#include <vector>

class cObject;
class cPropertyBag;
class cSavedLayout;
namespace GUI { class cStaticText; }

class cDiary {
 public:
  virtual ~cDiary();
  // Binds the book (nothing more when null): the buttons "diary_next" and "diary_prev" are
  // found and hidden, the counter "page_counter" is bound when it is a static text.
  virtual void Init(cObject* object);
  // False when the book has no such descendant or the page is already unlocked; otherwise
  // the page is appended and shown, unless it is the closing leaf "last_page": then the
  // newest page before it shows (the book never opens on its end while it has writing).
  virtual bool UnlockPage(const std::string& name);
  // Keys "0", "1", ...: the unlocked pages' names in unlock order.
  virtual void SaveState(cPropertyBag& bag);
  // Resets, then unlocks the saved pages again in order.
  virtual void LoadState(const cPropertyBag& bag);
  // What SaveState writes: a page of the book per index 0..n-1. A page the book does not
  // have (the content dropped it) is left out, and told.
  virtual void DescribeSavedState(cSavedLayout& layout) const;
  // Hides the pages and buttons, lets the book clear itself ("$clear"), forgets the pages.
  virtual void Reset();
  virtual std::string GetNotifierName();

  // Moves the current page by step and shows it; nothing when that leaves the page list.
  void TurnPage(int step);
  // Shows the page at index (nothing when index is outside the page list).
  void ShowPage(int index);
  // The GUI object's name, "#none" without one.
  std::string GetName() const;

  cObject* object = nullptr;
  int currentPage = -1;
  cObject* nextButton = nullptr;
  cObject* prevButton = nullptr;
  GUI::cStaticText* pageCounter = nullptr;
  std::vector<std::string> pages;

 protected:
  void RefreshCounter();
  // Hides at once each listed page object and the buttons that are visible.
  void HidePagesAndButtons();
  // Raises the flag around OnMessage on the object (not recursive).
  static void Message(cObject* target, const char* flag);
};

class cBestiary : public cDiary {
 public:
  ~cBestiary() override;
  // The base binding, then Reset (every page of the book listed and locked).
  void Init(cObject* object) override;
  // Marks the page found ("$unlock") and jumps to it; false when it is found already or the
  // book has no such page.
  bool UnlockPage(const std::string& name) override;
  // "found" = number of found pages, "0" ... = their page indices in finding order.
  void SaveState(cPropertyBag& bag) override;
  void LoadState(const cPropertyBag& bag) override;
  // "found" up to the pages, each entry a page's index once.
  void DescribeSavedState(cSavedLayout& layout) const override;
  // Lists every child of the book's first child as a page, each told "$lock"; page 0 shown.
  void Reset() override;
  std::string GetNotifierName() override;

  std::vector<int> found;
};

class cDiaryMultipleNarratives : public cDiary {
 public:
  ~cDiaryMultipleNarratives() override;
  // "unlocked_pages_size", "unlocked_narratives_size", "p0" ..., "n0" ...
  void SaveState(cPropertyBag& bag) override;
  void LoadState(const cPropertyBag& bag) override;
  // The two counts and the pages and narratives they count, each the book's.
  void DescribeSavedState(cSavedLayout& layout) const override;
  // The plain diary's reset, and the narratives hidden and forgotten as well.
  void Reset() override;
  // Shows the narrative object at once; false when the book has no such descendant or the
  // narrative is unlocked already.
  virtual bool UnlockNarrative(const std::string& name);

  std::vector<std::string> narratives;
};
