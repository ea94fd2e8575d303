#pragma once
// cPagerObject: a message box in the scene (a pager, a notice board) that collects short
// messages, each with a sender, and shows one at a time in its text graphics "text" and
// "sender" with a page counter in "count" ("2/5"; "0/0" while empty). Scripts feed it and
// turn its pages with the action ShowMessagePager: the texts "next_page" and "prev_page" turn
// the page, any other text is a new message, shown at once, after which the pager runs its
// OnMessage handler with the flag "$new_message" true.
//
// Texts and senders are string ids or literal texts. The messages and the page are saved
// under the pager's own key prefix, so two pagers of one location keep theirs apart.
#include <string>
#include <utility>
#include <vector>

#include "scene/object.h"

class cGraphics;

class cPagerObject : public cObject {
 public:
  static constexpr int kKind = 17;

  cPagerObject();

  // An empty text does nothing; "next_page" and "prev_page" turn the page within the
  // messages; any other text is appended and shown.
  void ReceiveMessage(const std::string& text, const std::string& sender);
  // Shows the current page and the counter.
  void Refresh();

  void LoadFromXml(stXmlDocument* doc, TiXmlNode* element) override;
  // The display only: the pager's graphics keep their own pivots.
  void AfterLoad() override { Refresh(); }
  void SaveState(cPropertyBag* bag, const std::string& path) override;
  // A saved count replaces the messages held (a save loaded into a live location must not
  // add its messages to those already there); the page is kept within them.
  void LoadState(cPropertyBag* bag, const std::string& path) override;

  size_t GetMessageCount() const { return m_messages.size(); }
  int GetCurrentPage() const { return m_currentPage; }
  const std::pair<std::string, std::string>& GetMessage(size_t i) const { return m_messages[i]; }

 private:
  std::vector<std::pair<std::string, std::string>> m_messages;  // (text, sender)
  int m_currentPage = 0;
  cGraphics* m_text = nullptr;
  cGraphics* m_sender = nullptr;
  cGraphics* m_count = nullptr;
};
