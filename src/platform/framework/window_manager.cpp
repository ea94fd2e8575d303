// The modal-window stack, the keyboard focus and the text edit.
#include "platform/framework/window_manager.h"

#include <algorithm>
#include <cmath>

#include "platform/framework/backend.h"
#include "platform/framework/script.h"
#include "platform/framework/text_graphic.h"

namespace RO50 {
namespace {

constexpr float kBlinkSeconds = 0.5f;

// Length of the UTF-8 character starting at byte i (1 for a stray byte).
size_t CharLength(const std::string& s, size_t i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  // The high bits of the lead byte give the length: 0xC3 >> 5 is 6, so 2 bytes; 0xE2 >> 4 is 0xE,
  // so 3. A stray continuation byte falls through to 1. The result is never 0, so the loops that
  // step by it come to an end.
  size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
  // A sequence cut off by the end of the string counts as single bytes, which also keeps s[i + k]
  // below inside the string.
  if (i + n > s.size()) n = 1;
  for (size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
  return n;
}

size_t CountChars(const std::string& s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); i += CharLength(s, i)) ++n;
  return n;
}

// Steps back over continuation bytes (10xxxxxx) to the byte that starts the character. With the
// bytes C3 A9 and i = 2, j starts at 1 on A9, a continuation byte, and ends at 0.
size_t PrevBoundary(const std::string& s, size_t i) {
  if (i == 0) return 0;
  size_t j = i - 1;
  while (j > 0 && (static_cast<unsigned char>(s[j]) & 0xC0) == 0x80) --j;
  return j;
}

}  // namespace

// ---- TWindow ----

TWindow::TWindow(const std::string& name) : m_name(name) {
  // The manager must outlive every window, which tells it when it dies.
  TWindowManager::GetInstance();
}

TWindow::~TWindow() {
  TWindowManager::GetInstance()->Forget(this);
  for (auto& c : m_children) {
    // The link must be cut before the delete: a child that still had its parent would call
    // OrphanChild from its destructor and erase from m_children while this loop walks it.
    c.window->m_parent = nullptr;
    if (c.owned) delete c.window;
  }
  if (m_parent) m_parent->OrphanChild(this);
}

void TWindow::AdoptChild(TWindow* child, bool own) {
  // Adopting a child that is already here changes nothing, so the own flag of the first call stays
  // in force.
  if (!child || child == this || child->m_parent == this) return;
  if (child->m_parent) child->m_parent->OrphanChild(child);
  child->m_parent = this;
  m_children.push_back({child, own});
}

void TWindow::OrphanChild(TWindow* child) {
  for (size_t i = 0; i < m_children.size(); ++i) {
    if (m_children[i].window == child) {
      child->m_parent = nullptr;
      m_children.erase(m_children.begin() + long(i));
      return;
    }
  }
}

bool TWindow::IsShown() const {
  for (const TWindow* w = this; w; w = w->m_parent)
    if (!w->m_visible) return false;
  return true;
}

bool TWindow::OnEvent(const TEvent&) { return false; }
void TWindow::OnFocus(bool) {}

void TWindow::Update(float seconds) {
  // Hidden children are updated too; only Draw skips them. The loop goes by index, so it stays
  // valid when an Update adopts another child and the vector grows.
  for (size_t i = 0; i < m_children.size(); ++i) m_children[i].window->Update(seconds);
}

void TWindow::Draw() {
  for (size_t i = 0; i < m_children.size(); ++i)
    if (m_children[i].window->IsVisible()) m_children[i].window->Draw();
}

void TModalWindow::ForgetWindow(TWindow* window) {
  // With the pointer cleared, GetDefaultFocus falls back to the modal window itself.
  if (m_defaultFocus == window) m_defaultFocus = nullptr;
}

// ---- TText ----

TText::~TText() = default;

void TText::Create(const std::string& text, int boxWidth, int boxHeight, int flags,
                   const std::string& font, int size, const TColor& color) {
  m_graphic = TTextGraphic::Create(text, boxWidth, boxHeight, flags, font, size, color);
}

void TText::ShowText(const std::string& text) {
  // Before Create there is no graphic and the text is dropped here. TTextEdit keeps its own
  // m_text, so its first Refresh after Create shows it.
  if (m_graphic) m_graphic->SetText(text);
}

// ---- TTextEdit ----

void TTextEdit::SetText(const std::string& text) {
  m_text = text;
  m_caret = m_text.size();
  Refresh();
}

void TTextEdit::SetEditable(bool editable) {
  m_editable = editable;
  Refresh();
  // SetFocus asks TakesTextInput only at the moment the focus moves, so a change while focused has
  // to be passed to the backend here.
  if (m_focused) GfxBackend().SetTextInput(editable);
}

// Adds typed text at the caret one character at a time, so that the limit and the filters work on
// whole characters, not bytes. With a limit of 3 and the text "ab", typing "cd" adds c and stops
// before d. A text that SetText made longer than the limit is kept, but takes no more typing.
void TTextEdit::Insert(const std::string& typed) {
  if (!m_editable) return;
  size_t count = CountChars(m_text);
  for (size_t i = 0; i < typed.size();) {
    const size_t n = CharLength(typed, i);
    const std::string ch = typed.substr(i, n);
    i += n;
    if (count >= size_t(m_maxLength)) break;
    const unsigned char first = static_cast<unsigned char>(ch[0]);
    if (first < 0x20 || first == 0x7F) continue;      // control characters
    if (!m_utf8 && first >= 0x80) continue;           // ASCII only
    // The search is for all the bytes of the character, so a multi-byte character in m_ignore is
    // matched as a whole.
    if (!m_ignore.empty() && m_ignore.find(ch) != std::string::npos) continue;
    m_text.insert(m_caret, ch);
    m_caret += ch.size();
    ++count;
  }
  m_blink = 0;
  Refresh();
}

bool TTextEdit::OnEvent(const TEvent& e) {
  if (e.mType == TEvent::kTextInput) {
    Insert(e.mText);
    return true;
  }
  if (e.mType != TEvent::kKeyDown && e.mType != TEvent::kKeyUp) return false;
  const int k = e.mKey;
  if (k == TEvent::kEnter || k == TEvent::kEscape) return false;
  const bool edit = k == TEvent::kBackspace || k == TEvent::kDelete || k == TEvent::kLeft ||
                    k == TEvent::kRight || k == TEvent::kVkHome || k == TEvent::kVkEnd;
  // Printable keys are reported as taken although they change nothing here: their character comes
  // separately as kTextInput, and the game must not act on the key as well.
  const bool character = k >= 32 && k < 127;
  if (!edit && !character) return false;
  if (e.mType == TEvent::kKeyUp || !edit) return true;
  if (k == TEvent::kLeft) {
    m_caret = PrevBoundary(m_text, m_caret);
  } else if (k == TEvent::kRight) {
    if (m_caret < m_text.size()) m_caret += CharLength(m_text, m_caret);
  } else if (k == TEvent::kVkHome) {
    m_caret = 0;
  } else if (k == TEvent::kVkEnd) {
    m_caret = m_text.size();
  } else if (!m_editable) {
    // In a read-only edit the caret keys above still work; Backspace and Delete are swallowed.
    return true;
  } else if (k == TEvent::kBackspace && m_caret > 0) {
    const size_t from = PrevBoundary(m_text, m_caret);
    m_text.erase(from, m_caret - from);
    m_caret = from;
  } else if (k == TEvent::kDelete && m_caret < m_text.size()) {
    m_text.erase(m_caret, CharLength(m_text, m_caret));
  }
  // Restarting the blink puts the caret in its visible half, so it can be seen while it moves.
  m_blink = 0;
  Refresh();
  return true;
}

void TTextEdit::OnFocus(bool gained) {
  m_focused = gained;
  m_blink = 0;
  Refresh();
}

void TTextEdit::Update(float seconds) {
  if (!m_focused) return;
  // The cycle lasts 1 second, with the caret visible in the first half. The graphic is rebuilt
  // only when the half changes: from 0.45, a step of 0.1 gives 0.55 and a Refresh, while the next
  // step to 0.65 gives none.
  const bool before = std::fmod(m_blink, 2 * kBlinkSeconds) < kBlinkSeconds;
  m_blink = std::fmod(m_blink + seconds, 2 * kBlinkSeconds);
  if ((m_blink < kBlinkSeconds) != before) Refresh();
}

// The text graphic shows the text with a caret while the edit has the focus, blinking.
void TTextEdit::Refresh() {
  std::string shown = m_text;
  if (m_focused && m_editable && m_blink < kBlinkSeconds)
    shown.insert(std::min(m_caret, shown.size()), "|");
  ShowText(shown);
}

// ---- TWindowManager ----

TWindowManager* TWindowManager::GetInstance() {
  static TWindowManager manager;
  return &manager;
}

TWindowManager::~TWindowManager() {
  // With no focus set, Forget makes no backend call for the windows that die below.
  m_focus = nullptr;
  // Windows forget themselves through GetInstance while they die; empty the stack first.
  auto stack = std::move(m_stack);
  m_stack.clear();
  stack.clear();
}

TScript* TWindowManager::GetScript() {
  if (!m_script) m_script = std::make_unique<TScript>();
  return m_script.get();
}

void TWindowManager::PushModal(TModalWindow* window) {
  if (!window) return;
  // A second unique_ptr to the same window would delete it twice. A repeated push therefore does
  // nothing, and neither raises the window nor moves the focus.
  for (const auto& w : m_stack)
    if (w.get() == window) return;
  m_stack.emplace_back(window);
  SetFocus(window->GetDefaultFocus());
}

bool TWindowManager::PopModal(const std::string& name) {
  for (size_t i = m_stack.size(); i-- > 0;)
    if (m_stack[i]->GetName() == name) return PopModalAt(i);
  return false;
}

bool TWindowManager::PopModal(TModalWindow* window) {
  for (size_t i = m_stack.size(); i-- > 0;)
    if (m_stack[i].get() == window) return PopModalAt(i);
  return false;
}

// Takes the window off the stack first, so that the new focus is chosen among the remaining ones,
// and deletes it last, so that the old focus inside it is still alive when SetFocus calls its
// OnFocus(false).
bool TWindowManager::PopModalAt(size_t i) {
  std::unique_ptr<TModalWindow> dying = std::move(m_stack[i]);
  m_stack.erase(m_stack.begin() + long(i));
  bool hadFocus = false;
  // The focus usually sits on a descendant, so the whole parent chain is searched for the dying
  // window.
  for (TWindow* f = m_focus; f; f = f->GetParent())
    if (f == dying.get()) hadFocus = true;
  if (hadFocus) SetFocus(m_stack.empty() ? nullptr : m_stack.back()->GetDefaultFocus());
  dying.reset();
  return true;
}

void TWindowManager::SetFocus(TWindow* window) {
  if (window == m_focus) return;
  TWindow* old = m_focus;
  // Set before the two notifications, so that GetFocus called from an OnFocus already gives the
  // new window.
  m_focus = window;
  if (old) old->OnFocus(false);
  if (window) window->OnFocus(true);
  GfxBackend().SetTextInput(window && window->TakesTextInput());
}

bool TWindowManager::HandleEvent(TEvent& event) {
  // Hiding a window or one of its ancestors does not take its focus away; it just gets no events
  // until it is shown again.
  if (!m_focus || !m_focus->IsShown()) return false;
  return m_focus->OnEvent(event);
}

void TWindowManager::Update(float seconds) {
  for (size_t i = 0; i < m_stack.size(); ++i)
    if (m_stack[i]->IsVisible()) m_stack[i]->Update(seconds);
}

void TWindowManager::DrawStack() {
  for (size_t i = 0; i < m_stack.size(); ++i)
    if (m_stack[i]->IsVisible()) m_stack[i]->Draw();
}

void TWindowManager::Forget(TWindow* window) {
  if (m_focus == window) {
    // OnFocus(false) is not sent: Forget is called from ~TWindow, when the derived part of the
    // window is already destroyed.
    m_focus = nullptr;
    GfxBackend().SetTextInput(false);
  }
  // Each modal is told, since a default focus need not be a child of the modal that names it.
  for (auto& w : m_stack)
    if (w) w->ForgetWindow(window);
}

}  // namespace RO50
