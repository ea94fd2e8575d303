#pragma once
// The framework's small window system: a stack of modal windows that holds the keyboard focus,
// and the text edit control that takes typed text while it has the focus.
//
// Ownership: TWindowManager owns every modal window pushed on it (PopModal deletes it); a
// window owns the children it adopted with own = true. A window that dies is forgotten by the
// manager (it loses the focus), so no pointer to it survives.
//
// Keys: the focused text edit takes typed text (kTextInput events), Backspace, Delete, the
// arrows, Home and End; HandleEvent reports those as taken. Enter, Escape and every other key
// are not taken, so they still reach the game.
#include <memory>
#include <string>
#include <vector>

#include "platform/framework/event.h"
#include "platform/framework/math.h"

namespace RO50 {

class TScript;
class TTextGraphic;

class TWindow {
 public:
  explicit TWindow(const std::string& name = std::string());
  virtual ~TWindow();
  TWindow(const TWindow&) = delete;
  TWindow& operator=(const TWindow&) = delete;

  const std::string& GetName() const { return m_name; }
  void SetName(const std::string& name) { m_name = name; }
  // Makes child one of this window's children; with own, it is deleted with this window.
  void AdoptChild(TWindow* child, bool own = true);
  // Takes child out (not deleted; the caller owns it from then on).
  void OrphanChild(TWindow* child);
  TWindow* GetParent() const { return m_parent; }
  size_t GetChildCount() const { return m_children.size(); }
  TWindow* GetChild(size_t i) const { return i < m_children.size() ? m_children[i].window : nullptr; }
  void SetVisible(bool visible) { m_visible = visible; }
  bool IsVisible() const { return m_visible; }
  // Visible, and so is every ancestor.
  bool IsShown() const;

  // The focused window's share of an event; true when it took it.
  virtual bool OnEvent(const TEvent& event);
  virtual void OnFocus(bool gained);
  virtual bool TakesTextInput() const { return false; }
  virtual void Update(float seconds);
  virtual void Draw();

 private:
  struct stChild {
    TWindow* window;
    bool owned;
  };
  std::string m_name;
  TWindow* m_parent = nullptr;
  std::vector<stChild> m_children;
  bool m_visible = true;
};

class TModalWindow : public TWindow {
 public:
  using TWindow::TWindow;
  // The window that gets the focus when this one is pushed (this one when none).
  void SetDefaultFocus(TWindow* window) { m_defaultFocus = window; }
  TWindow* GetDefaultFocus() { return m_defaultFocus ? m_defaultFocus : this; }
  void ForgetWindow(TWindow* window);

 private:
  TWindow* m_defaultFocus = nullptr;
};

// A window that shows a text through its own text graphic, which the owner may draw.
class TText : public TWindow {
 public:
  using TWindow::TWindow;
  ~TText() override;
  // Makes the text graphic: text, box, alignment flags (TTextGraphic's), font, size, colour.
  void Create(const std::string& text, int boxWidth, int boxHeight, int flags,
              const std::string& font, int size, const TColor& color);
  TTextGraphic* GetTextGraphic() const { return m_graphic.get(); }

 protected:
  void ShowText(const std::string& text);

 private:
  std::unique_ptr<TTextGraphic> m_graphic;
};

class TTextEdit : public TText {
 public:
  using TText::TText;

  // In UTF-8 mode any character can be typed; otherwise only ASCII.
  void SetUTF8Mode(bool on) { m_utf8 = on; }
  // The text, UTF-8, without the caret.
  const std::string& GetText() const { return m_text; }
  // Replaces the text (as given, no filter); the caret goes to its end.
  void SetText(const std::string& text);
  // Characters that typing may not add.
  void SetIgnoreChars(const std::string& chars) { m_ignore = chars; }
  void SetEditable(bool editable);
  bool IsEditable() const { return m_editable; }
  // The most characters typing may make the text hold.
  void SetMaxLength(int characters) { m_maxLength = characters < 0 ? 0 : characters; }
  int GetMaxLength() const { return m_maxLength; }
  size_t GetCaret() const { return m_caret; }

  bool OnEvent(const TEvent& event) override;
  void OnFocus(bool gained) override;
  bool TakesTextInput() const override { return m_editable; }
  // Blinks the caret.
  void Update(float seconds) override;

 private:
  void Insert(const std::string& text);
  void Refresh();

  std::string m_text;
  std::string m_ignore;
  size_t m_caret = 0;  // byte offset, on a character boundary
  int m_maxLength = 256;
  bool m_utf8 = false;
  bool m_editable = true;
  bool m_focused = false;
  float m_blink = 0;
};

class TWindowManager {
 public:
  static TWindowManager* GetInstance();
  ~TWindowManager();

  // The Lua runner of the program, made on first use.
  TScript* GetScript();

  // Takes the window (the manager owns it from now on), puts it on top and gives the focus to
  // its default focus.
  void PushModal(TModalWindow* window);
  // Deletes the topmost window of that name; the focus goes to the new top's default focus
  // when it was inside the deleted window. False when no window has the name.
  bool PopModal(const std::string& name);
  // Deletes that very window when it is on the stack, with the same focus rule; false (and
  // nothing deleted) when it is not.
  bool PopModal(TModalWindow* window);
  size_t GetModalCount() const { return m_stack.size(); }
  TModalWindow* GetTopModal() const { return m_stack.empty() ? nullptr : m_stack.back().get(); }

  void SetFocus(TWindow* window);
  TWindow* GetFocus() const { return m_focus; }

  // Gives the event to the focused window when it is shown; true when that window took it.
  bool HandleEvent(TEvent& event);
  void Update(float seconds);
  // Draws the shown modal windows, bottom first.
  void DrawStack();

  // Called by a dying window.
  void Forget(TWindow* window);

 private:
  TWindowManager() = default;
  bool PopModalAt(size_t i);
  std::vector<std::unique_ptr<TModalWindow>> m_stack;
  TWindow* m_focus = nullptr;
  std::unique_ptr<TScript> m_script;
};

}  // namespace RO50
