#include "panels/diary.h"

#include <algorithm>
#include <functional>
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/application.h"
#include "app/property_bag.h"
#include "app/saved_layout.h"
#include "game/game_controller.h"
#include "platform/framework/debug.h"
#include "platform/framework/str.h"
#include "scene/event.h"
#include "scene/object.h"
#include "widgets/static_text.h"

namespace {

void ShowDiaryPart(cObject* object) {
  if (object && !object->IsVisible()) object->SetVisible(true, 0, false);
}

void HideDiaryPart(cObject* object) {
  if (object && object->IsVisible()) object->SetVisible(false, 0, false);
}

cObject* FindInDiary(cObject* root, const std::string& name) {
  return root && !name.empty() ? root->FindChild(name, true) : nullptr;
}

std::string Index(const char* prefix, size_t i) { return prefix + std::to_string(i); }

// The leaf that closes a diary ("the rest is blank"): its counter reads the string
// "last_page_id" instead of a number.
constexpr const char* kEndLeaf = "last_page";

// Whether the book holds a page (or narrative) of that name, as UnlockPage finds it.
std::function<bool(const std::string&)> PageOf(cObject* book) {
  return [book](const std::string& name) { return FindInDiary(book, name) != nullptr; };
}

// The plain diary stores no count: its keys are 0, 1, 2 ... each a page's name. Any other
// key, or a name that is not one text, is damage; "" when there is none.
std::string PageListFault(const cPropertyBag& bag) {
  for (int i = 0; i < bag.GetCount(); ++i) {
    const std::string key = Index("", size_t(i));
    const uint8_t* raw = nullptr;
    int32_t size = 0;
    if (!bag.GetRaw(key, raw, size) || raw[size - 1] != 0 ||
        std::memchr(raw, 0, size_t(size - 1)))
      return "entry " + key + " is not one page name";
  }
  return {};
}

// The bestiary holds one key per found creature besides the count, and each names a page of
// the book once; the fault (with read the entries up to it), or "" when there is none. A
// count of billions would also spin through as many lookups.
std::string FoundFault(const cPropertyBag& bag, size_t pages, std::vector<int>& read) {
  int32_t n = 0;
  bag.GetInt("found", n);
  if (n < 0 || (n > 0 && n >= bag.GetCount())) return "a count beyond its entries";
  for (int i = 0; i < n; ++i) {
    int32_t it = -1;
    if (!bag.GetInt(Index("", size_t(i)), it) || it < 0 || it >= int(pages))
      return "an entry that names no page";
    if (std::find(read.begin(), read.end(), it) != read.end()) return "a creature found twice";
    read.push_back(it);
  }
  return {};
}

// Each page and narrative has its own key: counts beyond the section's keys are damage (and
// would spin through billions of lookups).
std::string NarrativeCountsFault(const cPropertyBag& bag) {
  int32_t pageCount = 0, narrativeCount = 0;
  bag.GetInt("unlocked_pages_size", pageCount);
  bag.GetInt("unlocked_narratives_size", narrativeCount);
  if (pageCount >= 0 && narrativeCount >= 0 &&
      int64_t(pageCount) + narrativeCount <= bag.GetCount())
    return {};
  return "counts " + std::to_string(pageCount) + " pages, " + std::to_string(narrativeCount) +
         " narratives beyond its " + std::to_string(bag.GetCount()) + " keys";
}

}  // namespace

// ---- plain diary ----

cDiary::~cDiary() = default;

void cDiary::Init(cObject* book) {
  object = book;
  if (!object) return;
  nextButton = object->FindChild("diary_next", true);
  prevButton = object->FindChild("diary_prev", true);
  pageCounter = dynamic_cast<GUI::cStaticText*>(object->FindChild("page_counter", true));
  HideDiaryPart(nextButton);
  HideDiaryPart(prevButton);
  pages.reserve(object->GetChildCount());
}

bool cDiary::UnlockPage(const std::string& name) {
  if (!FindInDiary(object, name)) return false;
  if (std::find(pages.begin(), pages.end(), name) != pages.end()) return false;
  pages.push_back(name);
  // The book opens on the newest entry the player has reached. The closing leaf is no entry:
  // unlocking it leaves the book on the writing before it, one turn away from the end.
  currentPage = int(pages.size()) - 1;
  if (name == kEndLeaf && currentPage > 0) --currentPage;
  TurnPage(0);
  return true;
}

void cDiary::TurnPage(int step) { ShowPage(currentPage + step); }

void cDiary::ShowPage(int index) {
  if (index < 0 || index >= int(pages.size())) return;
  currentPage = index;
  for (size_t i = 0; i < pages.size(); ++i)
    if (cObject* page = FindInDiary(object, pages[i]))
      page->SetVisible(int(i) == currentPage, 0, false);
  if (nextButton) nextButton->SetVisible(currentPage + 1 < int(pages.size()), 0, false);
  if (prevButton) prevButton->SetVisible(currentPage - 1 >= 0, 0, false);
  RefreshCounter();
}

void cDiary::RefreshCounter() {
  if (!pageCounter || pages.empty()) return;
  if (currentPage == int(pages.size()) - 1 && pages.back() == kEndLeaf) {
    pageCounter->SetText("last_page_id", true);
    return;
  }
  pageCounter->SetText(RO50::str::format("%d / %d", currentPage + 1, int(pages.size())), false);
}

void cDiary::HidePagesAndButtons() {
  for (size_t i = 0; i < pages.size(); ++i) HideDiaryPart(FindInDiary(object, pages[i]));
  HideDiaryPart(nextButton);
  HideDiaryPart(prevButton);
}

void cDiary::Message(cObject* target, const char* flag) {
  if (!target) return;
  if (cGameController* c = gApplication->gameController)
    c->SendMessage(target, flag, false);
  else
    target->OnEvent(OnMessage, false);
}

void cDiary::Reset() {
  HidePagesAndButtons();
  Message(object, "$clear");
  pages.clear();
  currentPage = -1;
  // A book with no page counts none: the last game's count would stand under an empty page.
  if (pageCounter) pageCounter->SetText("", false);
}

void cDiary::SaveState(cPropertyBag& bag) {
  for (size_t i = 0; i < pages.size(); ++i) bag.SetString(Index("", i), pages[i]);
}

void cDiary::DescribeSavedState(cSavedLayout& layout) const {
  layout.Name("#", PageOf(object), cSavedLayout::enUnknown::kLeftOut).Rule(PageListFault);
}

void cDiary::LoadState(const cPropertyBag& bag) {
  Reset();
  // A damaged list starts the diary afresh.
  if (const std::string fault = PageListFault(bag); !fault.empty()) {
    RO50::pfWriteDbg("%s: section '%s': %s; the diary starts afresh\n", GetName().c_str(),
                     bag.GetSection().c_str(), fault.c_str());
    if (gApplication) gApplication->profiles.NoteDamagedProgress("journal");
    return;
  }
  for (int i = 0; i < bag.GetCount(); ++i) {
    std::string name;
    bag.GetString(Index("", size_t(i)), name);
    if (!name.empty()) UnlockPage(name);
  }
}

std::string cDiary::GetNotifierName() { return "diary_notifier"; }

std::string cDiary::GetName() const { return object ? object->GetName() : std::string("#none"); }

// ---- bestiary ----

cBestiary::~cBestiary() = default;

void cBestiary::Init(cObject* book) {
  cDiary::Init(book);
  Reset();
}

void cBestiary::Reset() {
  found.clear();
  pages.clear();
  cObject* book = object ? object->GetChild(0) : nullptr;
  // A bestiary without a book has no pages; its current page stays -1.
  currentPage = -1;
  if (!book) return;
  cGameController* c = gApplication->gameController;
  if (c) c->SetFlag("$lock", true);
  for (size_t i = 0; i < book->GetChildCount(); ++i) {
    cObject* page = book->GetChild(i);
    page->OnEvent(OnMessage, false);
    // The handler may have removed pages; the walk re-checks the size.
    if (i < book->GetChildCount() && book->GetChild(i) == page) pages.push_back(page->GetName());
  }
  if (c) c->SetFlag("$lock", false);
  currentPage = 0;
  TurnPage(0);
}

bool cBestiary::UnlockPage(const std::string& name) {
  const int idx = int(std::find(pages.begin(), pages.end(), name) - pages.begin());
  if (std::find(found.begin(), found.end(), idx) != found.end()) return false;
  cObject* page = FindInDiary(object, name);
  if (!page) return false;
  Message(page, "$unlock");
  found.push_back(idx);
  currentPage = idx;
  TurnPage(0);
  return true;
}

void cBestiary::SaveState(cPropertyBag& bag) {
  bag.SetInt("found", int32_t(found.size()));
  for (size_t i = 0; i < found.size(); ++i) bag.SetInt(Index("", i), found[i]);
}

void cBestiary::DescribeSavedState(cSavedLayout& layout) const {
  const int32_t count = int32_t(pages.size());
  layout.Int("found", 0, count).Int("#", 0, count - 1).Below("found");
  layout.Rule([count](const cPropertyBag& bag) {
    std::vector<int> read;
    return FoundFault(bag, size_t(count), read);
  });
}

void cBestiary::LoadState(const cPropertyBag& bag) {
  Reset();
  // Anything but creatures of the book, each found once, is damage, and the bestiary starts
  // with nothing found.
  std::vector<int> read;
  if (const std::string damage = FoundFault(bag, pages.size(), read); !damage.empty()) {
    RO50::pfWriteDbg("%s: section '%s' holds %s; the bestiary starts with nothing found\n",
                     GetName().c_str(), bag.GetSection().c_str(), damage.c_str());
    if (gApplication) gApplication->profiles.NoteDamagedProgress("journal");
    return;
  }
  for (const int it : read) UnlockPage(pages[size_t(it)]);
}

std::string cBestiary::GetNotifierName() { return "bestiary_notifier"; }

// ---- diary with narratives ----

cDiaryMultipleNarratives::~cDiaryMultipleNarratives() = default;

bool cDiaryMultipleNarratives::UnlockNarrative(const std::string& name) {
  cObject* narrative = FindInDiary(object, name);
  if (!narrative) return false;
  if (std::find(narratives.begin(), narratives.end(), name) != narratives.end()) return false;
  narratives.push_back(name);
  ShowDiaryPart(narrative);
  return true;
}

void cDiaryMultipleNarratives::Reset() {
  for (size_t i = 0; i < narratives.size(); ++i) HideDiaryPart(FindInDiary(object, narratives[i]));
  HidePagesAndButtons();
  Message(object, "$clear");
  pages.clear();
  narratives.clear();
  currentPage = -1;
}

void cDiaryMultipleNarratives::SaveState(cPropertyBag& bag) {
  bag.SetInt("unlocked_pages_size", int32_t(pages.size()));
  bag.SetInt("unlocked_narratives_size", int32_t(narratives.size()));
  for (size_t i = 0; i < pages.size(); ++i) bag.SetString(Index("p", i), pages[i]);
  for (size_t i = 0; i < narratives.size(); ++i) bag.SetString(Index("n", i), narratives[i]);
}

void cDiaryMultipleNarratives::DescribeSavedState(cSavedLayout& layout) const {
  layout.Int("unlocked_pages_size", 0, INT32_MAX)
      .Int("unlocked_narratives_size", 0, INT32_MAX)
      .Name("p#", PageOf(object), cSavedLayout::enUnknown::kLeftOut)
      .Below("unlocked_pages_size")
      .Name("n#", PageOf(object), cSavedLayout::enUnknown::kLeftOut)
      .Below("unlocked_narratives_size")
      .Rule(NarrativeCountsFault);
}

void cDiaryMultipleNarratives::LoadState(const cPropertyBag& bag) {
  Reset();
  int32_t pageCount = 0, narrativeCount = 0;
  bag.GetInt("unlocked_pages_size", pageCount);
  bag.GetInt("unlocked_narratives_size", narrativeCount);
  // Counts beyond the keys start the diary afresh.
  if (const std::string fault = NarrativeCountsFault(bag); !fault.empty()) {
    RO50::pfWriteDbg("%s: section '%s': %s; the diary starts afresh\n", GetName().c_str(),
                     bag.GetSection().c_str(), fault.c_str());
    if (gApplication) gApplication->profiles.NoteDamagedProgress("journal");
    return;
  }
  for (int i = 0; i < pageCount; ++i) {
    std::string name;
    if (bag.GetString(Index("p", size_t(i)), name) && !name.empty()) cDiary::UnlockPage(name);
  }
  for (int i = 0; i < narrativeCount; ++i) {
    std::string name;
    if (bag.GetString(Index("n", size_t(i)), name) && !name.empty()) UnlockNarrative(name);
  }
}
