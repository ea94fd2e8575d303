/*
 * Reads the guide's XML into a flat list of pages and shows one page at a time in a borrowed GUI
 * tree. Load binds the tree's parts first, then reads the contents page and the chapters, because
 * the contents lines are written straight into the bound entries. ShowPage is where navigation
 * ends: the command functions and ShowChapterOf work out an index and pass it on. Pages refer to
 * their titles by index, so pages of one chapter share a title. The tree's pointers are valid only
 * until the GUI goes, when Clear must be called.
 */
#include "panels/guide.h"

#include <algorithm>

#include "media/text_graphic.h"
#include "panels/panel_commands.h"
#include "platform/framework/debug.h"
#include "platform/framework/str.h"
#include "platform/framework/text_graphic.h"
#include "platform/framework/texture.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "xml/xml_helpers.h"

cGuide gGuide;

namespace {

const char* const kScreensFolder = "gui/guide/screens/";

// A missing element and an element without text both give an empty string, so callers need no null
// checks.
std::string TextOf(const TiXmlElement* element) {
  const char* text = element ? element->GetText() : nullptr;
  return text ? text : "";
}

// Each `li` element of the `ul` element of parent, in order.
template <typename F>
void ForEachListItem(TiXmlElement* parent, F&& f) {
  // Only the first list of the parent is read; a parent without one calls f for nothing.
  TiXmlElement* ul = parent->FirstChildElement("ul");
  for (TiXmlElement* li = ul ? ul->FirstChildElement("li") : nullptr; li;
       li = li->NextSiblingElement("li"))
    f(TextOf(li));
}

void SetGuidePartShown(cObject* object, bool on) {
  if (!object) return;
  object->SetEnabled(on, false);
  object->SetVisible(on, 0, false);
}

// The text may be held in one of two kinds of text graphic, so both are asked. Zero means the
// graphic holds neither.
int TextBoxHeight(const cGraphics* g) {
  if (const RO50::TTextGraphic* t = g->GetTextGraphic()) return t->GetBoxHeight();
  if (const cTextGraphic* t = g->GetMarkupText()) return t->m_boxHeight;
  return 0;
}

}  // namespace

void cGuide::Clear() { *this = cGuide(); }

// The empty fallback is static because a reference is returned. A reference to a real title lasts
// only until the titles change.
const std::string& cGuide::TitleOf(const stGuidePage& page) const {
  static const std::string none;
  return page.title >= 0 && page.title < int(titles.size()) ? titles[size_t(page.title)] : none;
}

void cGuide::Load(cObject* guideRoot, const std::string& path) {
  // Comes before the root check, so loading with a null root also drops the old pages and
  // pointers.
  Clear();
  root = guideRoot;
  if (!root) return;
  pageNumberGraphics = root->FindGraphics("page_number");
  if (cObject* content = root->FindChild("guide_content", true)) {
    titleGraphics = content->FindGraphics("title");
    textGraphics = content->FindGraphics("text");
    if (cObject* images = content->FindChild("guide_images", true))
      for (size_t i = 0; i < size_t(kImageSlots); ++i) imageHolders[i] = images->GetChildAt(i);
  }
  cObject* toc = root->FindChild("guide_toc", true);
  if (toc) contentsEntries = toc->GetChildren();

  stXmlDocument doc;
  if (XmlLoadDocument(doc, path)) {
    TiXmlNode* xml = XmlFindPath(doc, "xml");
    // One counter serves all the `toc` elements: if the first fills three entries, the second goes
    // on at entry 3. They are read before the chapters, so that the contents page lands at index
    // 0, where ShowPage expects it.
    int tocLine = 0;
    if (toc && xml)
      for (TiXmlElement* e = xml->FirstChildElement("toc"); e; e = e->NextSiblingElement("toc"))
        AddTocPage(e, tocLine);
    if (TiXmlNode* guide = XmlFindPath(doc, "xml/guide"))
      for (TiXmlElement* e = guide->FirstChildElement("chapter"); e;
           e = e->NextSiblingElement("chapter"))
        AddChapter(e);
  } else {
    pfWriteDbg("guide: '%s' does not load, the guide stays empty\n", path.c_str());
  }
  // The pages hold copies of the texts as strings, so the document can go before the first page is
  // shown.
  XmlReleaseDocument(doc);
  // With no pages read, ShowPage finds index 0 out of range and changes nothing.
  ShowPage(0);
}

void cGuide::AddTocPage(TiXmlElement* toc, int& tocLine) {
  TiXmlElement* h2 = toc->FirstChildElement("h2");
  // A `toc` without a heading adds no page, and its lines are not written to the entries.
  if (!h2) return;
  titles.push_back(TextOf(h2));
  stGuidePage page;
  page.title = int(titles.size()) - 1;
  pages.push_back(page);
  ForEachListItem(toc, [&](const std::string& text) { SetTocEntry(tocLine++, text); });
}

void cGuide::SetTocEntry(int line, const std::string& text) {
  // The tree sets how many entries there are; lines beyond the last one are dropped.
  if (line >= int(contentsEntries.size())) return;
  cObject* entry = contentsEntries[size_t(line)];
  cGraphics* g = entry->GetGraphics(0);
  if (!g) return;
  // The text has to be set before its bounds are asked for, as the area below is built from them.
  g->SetText(text, false, false);
  // The entry answers the pointer over its text only, where the text is drawn in the entry.
  RO50::TRect bounds;
  if (g->GetTextBounds(bounds)) {
    // The bounds are moved by the graphic's position: bounds 0, 0, 120, 20 at position 30, 10 give
    // the area 30, 10, 150, 30.
    const RO50::TVec2 at = g->GetPosition();
    entry->SetArea(RO50::TRect(bounds.left + int(at.x), bounds.top + int(at.y),
                               bounds.right + int(at.x), bounds.bottom + int(at.y)),
                   true);
  }
  entry->RecomputeBounds();
}

void cGuide::AddChapter(TiXmlElement* chapter) {
  TiXmlElement* h2 = chapter->FirstChildElement("h2");
  // A chapter without a heading is left out with its pages and takes no place in
  // chapterFirstPages, so contents entry i leads to the i-th chapter that has a heading.
  if (!h2) return;
  titles.push_back(TextOf(h2));
  // A chapter without pages keeps this 0, so its contents entry opens page 0.
  chapterFirstPages.push_back(0);
  for (TiXmlElement* e = chapter->FirstChildElement("page"); e; e = e->NextSiblingElement("page"))
    AddPage(e);
}

void cGuide::AddPage(TiXmlElement* element) {
  stGuidePage page;
  // The newest title is the chapter's own, since AddChapter pushes it before reading the pages.
  page.title = int(titles.size()) - 1;
  if (!chapterFirstPages.empty() && chapterFirstPages.back() == 0)
    chapterFirstPages.back() = int(pages.size());
  for (TiXmlElement* img = element->FirstChildElement("img"); img;
       img = img->NextSiblingElement("img")) {
    int position = -1;
    // The position indexes a fixed array of five, so an image with no position or one outside 0 to
    // 4 is skipped.
    if (!XmlGetInt(img, "position", position) || position < 0 || position >= kImageSlots)
      continue;
    XmlGetString(img, "src", page.images[position]);
  }
  ForEachListItem(element, [&](const std::string& text) {
    // The break goes in front of each line but the first, so the text neither starts nor ends with
    // one.
    if (!page.text.empty()) page.text += "<br\\>";
    page.text += "- " + text;
  });
  pages.push_back(std::move(page));
}

void cGuide::ShowPage(int index) {
  // A page read from a save may be anything: only pages that exist are shown.
  if (!root || index < 0 || index >= int(pages.size())) return;
  currentPage = index;
  const stGuidePage& page = pages[size_t(index)];
  // Shown counting from one: index 0 of 12 pages reads "1 / 12".
  if (pageNumberGraphics)
    pageNumberGraphics->SetText(RO50::str::format("%d / %d", index + 1, int(pages.size())),
                                false, false);
  if (titleGraphics) titleGraphics->SetText(TitleOf(page), false, false);
  cObject* toc = root->FindChild("guide_toc", true);
  // Without a "guide_toc" object, page 0 is an ordinary page with text and images.
  const bool contents = toc && index == 0;
  SetGuidePartShown(toc, contents);
  cObject* content = root->FindChild("guide_content", true);
  SetGuidePartShown(content ? content->FindChild("guide_images", true) : nullptr, !contents);
  if (textGraphics) {
    textGraphics->SetEnabled(!contents);
    textGraphics->SetVisible(!contents, 0);
  }
  // The contents page leaves the text and screenshots of the last page in place, since they are
  // hidden there.
  if (!contents) ShowImages(page);
  const bool last = index >= int(pages.size()) - 1;
  const struct {
    const char* name;
    bool shown;
  } buttons[] = {{"guide_prev", index != 0}, {"guide_next", !last}, {"guide_first", index != 0}};
  // A guide of one page shows none of the three buttons, as its page is both first and last.
  for (const auto& b : buttons)
    if (cObject* button = root->FindChild(b.name, true)) button->SetVisible(b.shown, 0, false);
}

void cGuide::ShowImages(const stGuidePage& page) {
  if (textGraphics) textGraphics->SetText(page.text, false, false);
  // The starting value means that no screenshot limits the text yet; the width is changed only if
  // a slot brings it below 1024.
  float leftEdge = 1024;
  for (int i = 0; i < kImageSlots; ++i) {
    cObject* holder = imageHolders[i];
    if (!holder) continue;
    cGraphics* g = holder->GetGraphics(0);
    const std::string& name = page.images[i];
    // The old texture is taken off, or the screenshot of the page shown before would stay. An
    // empty slot does not limit the text's width.
    if (name.empty()) {
      if (g) {
        g->SetTexture(nullptr);
        g->SetSource(std::string());
      }
      continue;
    }
    const std::string file = kScreensFolder + name;
    if (std::shared_ptr<RO50::TTexture> texture = RO50::TTexture::Get(file)) {
      texture->LoadNow();
      if (g) {
        g->SetTexture(texture);
        g->SetSource(file);
      }
    }
    // Takes the holder's left side from its pivot and scale: position 700, pivot 100 and scale 0.5
    // give 700 - 50 - 5 = 645. Text starting at 200 then gets a width of 445.
    leftEdge = std::min(leftEdge, holder->GetPosition().x -
                                      holder->GetPivot().x * holder->GetScale().x - 5);
  }
  // The text ends 5 units left of the leftmost screenshot.
  if (textGraphics && leftEdge < 1024 && leftEdge > textGraphics->GetPosition().x)
    textGraphics->SetTextRect(unsigned(leftEdge - textGraphics->GetPosition().x),
                              unsigned(TextBoxHeight(textGraphics)));
}

void cGuide::ShowChapterOf(cObject* sender) {
  const auto it = std::find(contentsEntries.begin(), contentsEntries.end(), sender);
  if (!sender || it == contentsEntries.end()) return;
  const size_t i = size_t(it - contentsEntries.begin());
  // An entry beyond the last chapter falls back to page 0.
  ShowPage(i < chapterFirstPages.size() ? chapterFirstPages[i] : 0);
}

// ---- the guide tree's commands ----

bool GuideNextPage(enEventType, cObject*) {
  // The size is cast before the subtraction, so an empty guide compares 0 with -1 and stays put
  // instead of wrapping to a huge number.
  if (gGuide.currentPage < int(gGuide.pages.size()) - 1) gGuide.ShowPage(gGuide.currentPage + 1);
  return true;
}

bool GuidePrevPage(enEventType, cObject*) {
  if (gGuide.currentPage != 0) gGuide.ShowPage(gGuide.currentPage - 1);
  return true;
}

bool GuideFirstPage(enEventType, cObject*) {
  if (gGuide.currentPage != 0) gGuide.ShowPage(0);
  return true;
}

// Goes to the chapter of the entry that sent the event; a second call for the same entry shows the
// same page again.
bool GuideToggleChapter(enEventType, cObject* sender) {
  gGuide.ShowChapterOf(sender);
  return true;
}

// Hidden and shown again at once as a modal object, the enlarged screenshot goes on top of
// the modal stack.
bool GuideShowPreview(enEventType, cObject* sender) {
  if (sender) {
    sender->SetModal(true);
    sender->SetVisible(false, 0, false);
    sender->SetVisible(true, 0, false);
  }
  return true;
}

bool GuideHidePreview(enEventType, cObject* sender) {
  if (sender) {
    // Hidden while still modal and shown once the flag is off, so the object stays on screen as an
    // ordinary one.
    sender->SetVisible(false, 0, false);
    sender->SetModal(false);
    sender->SetVisible(true, 0, false);
  }
  return true;
}
