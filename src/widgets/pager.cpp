/*
 * Keeps a list of messages and a zero-based page index into it; ReceiveMessage changes them and
 * then calls Refresh to redraw. The graphics are looked up once, in LoadFromXml, and Refresh
 * tolerates each being null. LoadState changes list and page without redrawing, so the display
 * follows at the next Refresh, such as the one in AfterLoad.
 */
#include "widgets/pager.h"

#include <algorithm>

#include "app/property_bag.h"
#include "platform/framework/str.h"
#include "scene/graphics.h"
#include "scene/scene_services.h"

namespace {

// The object's own key prefix, as the base keys use it.
std::string Prefix(const std::string& path, const std::string& name) {
  return path.empty() ? name : path + "::" + name;
}

}  // namespace

cPagerObject::cPagerObject() { m_kind = kKind; }

void cPagerObject::LoadFromXml(stXmlDocument* doc, TiXmlNode* element) {
  cObject::LoadFromXml(doc, element);
  m_text = FindGraphics("text");
  m_sender = FindGraphics("sender");
  m_count = FindGraphics("count");
}

void cPagerObject::ReceiveMessage(const std::string& text, const std::string& sender) {
  if (text.empty()) return;
  // Signed on purpose: with no messages this is -1, so "next_page" leaves page 0 alone, where an
  // unsigned size minus one would wrap.
  const int last = int(m_messages.size()) - 1;
  if (text == "next_page") {
    if (m_currentPage < last) ++m_currentPage;
    Refresh();
    return;
  }
  if (text == "prev_page") {
    if (m_currentPage > 0) --m_currentPage;
    Refresh();
    return;
  }
  m_messages.emplace_back(text, sender);
  m_currentPage = int(m_messages.size()) - 1;
  Refresh();
  // Sent last, when the new message is already the current page.
  SceneHost().SendMessage(this, "$new_message");
}

void cPagerObject::Refresh() {
  // With no messages the text and sender graphics keep their old content; only the counter is
  // rewritten.
  if (m_text && m_currentPage >= 0 && size_t(m_currentPage) < m_messages.size()) {
    const auto& m = m_messages[size_t(m_currentPage)];
    m_text->SetText(m.first, true, true);
    if (m_sender) m_sender->SetText(m.second.empty() ? "unknown" : m.second, true, true);
  }
  if (m_count) {
    const std::string shown =
        m_messages.empty()
            ? std::string("0/0")
            : RO50::str::format("%d/%ld", m_currentPage + 1, long(m_messages.size())).std();
    m_count->SetText(shown, true, true);
  }
}

void cPagerObject::SaveState(cPropertyBag* bag, const std::string& path) {
  if (!bag) return;
  // Path "a" and name "b" give keys such as "a::b.pager_msg_count".
  const std::string p = Prefix(path, m_name) + ".pager_";
  bag->SetInt(p + "msg_count", int32_t(m_messages.size()));
  bag->SetInt(p + "current_page", m_currentPage);
  for (size_t i = 0; i < m_messages.size(); ++i) {
    bag->SetString(p + "msg_text_" + std::to_string(i), m_messages[i].first);
    bag->SetString(p + "msg_sender_" + std::to_string(i), m_messages[i].second);
  }
  cObject::SaveState(bag, path);
}

void cPagerObject::LoadState(cPropertyBag* bag, const std::string& path) {
  if (!bag) return;
  const std::string p = Prefix(path, m_name) + ".pager_";
  int32_t n = 0;
  if (bag->GetInt(p + "msg_count", n)) {
    m_messages.clear();
    // A damaged count must not make a billion empty messages: the bag holds at most one
    // entry per saved text.
    n = std::min(n, int32_t(bag->GetCount()));
    // A negative count runs no turns and leaves the list empty.
    for (int32_t i = 0; i < n; ++i) {
      std::string text, sender;
      bag->GetString(p + "msg_text_" + std::to_string(i), text);
      bag->GetString(p + "msg_sender_" + std::to_string(i), sender);
      m_messages.emplace_back(std::move(text), std::move(sender));
    }
  }
  bag->GetInt(p + "current_page", m_currentPage);
  // The empty case stands apart because std::clamp needs low <= high, and size 0 would give 0 and
  // -1. A saved page 7 with 3 messages becomes 2.
  m_currentPage = m_messages.empty() ? 0 : std::clamp(m_currentPage, 0, int(m_messages.size()) - 1);
  cObject::LoadState(bag, path);
}
