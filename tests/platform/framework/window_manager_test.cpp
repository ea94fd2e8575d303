// The modal-window stack, the keyboard focus and the text edit on the null back-end.
#include "platform/framework/window_manager.h"

#include <gtest/gtest.h>

#include "platform/framework/null_renderer.h"
#include "platform/framework/script.h"
#include "platform/framework/text_graphic.h"

namespace RO50 {
namespace {

// Drives the shared window manager through its modal stack, keyboard focus and text edit, with a
// null renderer in place of a display. Events are built by hand and passed to HandleEvent, whose
// result tells whether anything took them. The fixture resets the renderer and sets the fonts
// before a test, then empties the modal stack after it, because the manager is a single instance
// and a window left behind would keep the focus in the next test.
TEvent Text(const std::string& s) {
  TEvent e;
  e.mType = TEvent::kTextInput;
  e.mText = s;
  return e;
}

TEvent KeyDown(int key) {
  TEvent e;
  e.mType = TEvent::kKeyDown;
  e.mKey = key;
  return e;
}

class Windows : public ::testing::Test {
 protected:
  void SetUp() override {
    NullRenderer::ResetAll();
    TTextGraphic::SetFontTable(std::string(KS_FIXTURES) + "/ttf_fonts/fonts.xml");
  }
  // Pops by the top window's own name, so each pass names a window that is on the stack and the
  // loop runs down to zero.
  void TearDown() override {
    while (WM().GetModalCount() > 0) WM().PopModal(WM().GetTopModal()->GetName());
  }
  static TWindowManager& WM() { return *TWindowManager::GetInstance(); }
  // A modal window named name holding one text edit with the focus by default, as an edit
  // box sets it up.
  static TTextEdit* PushEdit(const std::string& name) {
    auto* edit = new TTextEdit();
    edit->SetUTF8Mode(true);
    edit->Create("", 200, 30, 0, "sans", 16, TColor(0, 0, 0, 1));
    auto* w = new TModalWindow();
    w->SetName(name);
    w->AdoptChild(edit, true);
    w->SetDefaultFocus(edit);
    // The default focus is set before the push, since the edit is expected to have the focus as
    // soon as its window is on the stack.
    WM().PushModal(w);
    // The caller does not own the edit: popping the window deletes both, so the pointer is good
    // only until then.
    return edit;
  }
  static bool Send(TEvent e) { return WM().HandleEvent(e); }
};

// Two windows are stacked so that the focus has an edit to fall back to when the upper one goes,
// and nothing once both are gone.
TEST_F(Windows, FocusFollowsTheModalStack) {
  TTextEdit* a = PushEdit("names");
  EXPECT_EQ(WM().GetFocus(), a);
  EXPECT_TRUE(NullRenderer::IsTextInputOn());
  TTextEdit* b = PushEdit("search");
  EXPECT_EQ(WM().GetFocus(), b);
  Send(Text("x"));
  EXPECT_EQ(b->GetText(), "x");
  EXPECT_EQ(a->GetText(), "");
  EXPECT_FALSE(WM().PopModal("nothing"));
  EXPECT_TRUE(WM().PopModal("search"));  // deletes the window and its edit
  EXPECT_EQ(WM().GetFocus(), a);
  Send(Text("y"));
  EXPECT_EQ(a->GetText(), "y");
  EXPECT_TRUE(WM().PopModal("names"));
  EXPECT_EQ(WM().GetFocus(), nullptr);
  EXPECT_FALSE(NullRenderer::IsTextInputOn());
  EXPECT_FALSE(Send(Text("z")));
}

TEST_F(Windows, PopModalOfAWindowLeavesItsNamesakes) {
  TTextEdit* lower = PushEdit("name");
  // The two windows share a name, so each is fetched from the top right after its push to tell
  // them apart.
  TModalWindow* lowerWindow = WM().GetTopModal();
  TTextEdit* upper = PushEdit("name");
  TModalWindow* upperWindow = WM().GetTopModal();
  EXPECT_TRUE(WM().PopModal(lowerWindow));
  ASSERT_EQ(WM().GetModalCount(), 1u);
  EXPECT_EQ(WM().GetTopModal(), upperWindow);
  EXPECT_EQ(WM().GetFocus(), upper) << "the focus stays where it was";
  EXPECT_FALSE(WM().PopModal(lowerWindow)) << "gone already";
  EXPECT_FALSE(WM().PopModal(static_cast<TModalWindow*>(nullptr)));
  Send(Text("ok"));
  EXPECT_EQ(upper->GetText(), "ok");
  (void)lower;
}

TEST_F(Windows, TextEditTakesTypingButNotEnterOrEscape) {
  TTextEdit* e = PushEdit("names");
  // A letter's key press is taken but adds no text; characters come only from the text events that
  // follow.
  EXPECT_TRUE(Send(KeyDown('A')));
  EXPECT_TRUE(Send(Text("Ann")));
  EXPECT_TRUE(Send(Text("\xC3\xA9")));  // é
  EXPECT_EQ(e->GetText(), "Ann\xC3\xA9");
  EXPECT_TRUE(Send(KeyDown(TEvent::kBackspace)));  // removes the whole two-byte character
  EXPECT_EQ(e->GetText(), "Ann");
  // Enter, Escape and the function keys come back unhandled, so they stay free for other uses
  // while an edit has the focus.
  EXPECT_FALSE(Send(KeyDown(TEvent::kEnter)));
  EXPECT_FALSE(Send(KeyDown(TEvent::kEscape)));
  EXPECT_FALSE(Send(KeyDown(TEvent::kFnBase)));
  // Caret editing.
  Send(KeyDown(TEvent::kLeft));
  // The caret goes from 3 to 1, so the d lands after the A and leaves the caret at 2, where Delete
  // takes the n that follows.
  Send(KeyDown(TEvent::kLeft));
  Send(Text("d"));
  EXPECT_EQ(e->GetText(), "Adnn");
  Send(KeyDown(TEvent::kDelete));
  EXPECT_EQ(e->GetText(), "Adn");
  Send(KeyDown(TEvent::kVkHome));
  Send(KeyDown(TEvent::kBackspace));  // nothing before the caret
  EXPECT_EQ(e->GetText(), "Adn");
  // A hidden window gets nothing.
  WM().GetTopModal()->SetVisible(false);
  EXPECT_FALSE(Send(Text("q")));
  EXPECT_EQ(e->GetText(), "Adn");
}

TEST_F(Windows, TextEditFilters) {
  TTextEdit* e = PushEdit("names");
  struct stCase {
    const char* what;
    bool utf8;
    const char* ignore;
    // Counted in characters: with 3, four two-byte characters typed leave three, which are six
    // bytes.
    int max;
    bool editable;
    const char* typed;
    const char* want;
  };
  const stCase cases[] = {
      {"max length", true, "", 10, true, "abcdefghijklmno", "abcdefghij"},
      {"max counts characters", true, "", 3, true, "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
       "\xC3\xA9\xC3\xA9\xC3\xA9"},
      {"ignored", true, " -", 20, true, "Jean-Luc Picard", "JeanLucPicard"},
      {"ascii mode", false, "", 20, true, "Zo\xC3\xA9", "Zo"},
      {"read only", true, "", 20, false, "abc", ""},
      {"control chars", true, "", 20, true, "a\tb\x7F", "ab"},
  };
  // One edit serves every case, so each sets all four filters and clears the text; nothing carries
  // over from the case before.
  for (const auto& c : cases) {
    e->SetText("");
    e->SetUTF8Mode(c.utf8);
    e->SetIgnoreChars(c.ignore);
    e->SetMaxLength(c.max);
    e->SetEditable(c.editable);
    // The whole string arrives as one event, so the filters have to drop single characters and
    // keep the rest.
    Send(Text(c.typed));
    EXPECT_EQ(e->GetText(), c.want) << c.what;
  }
  // SetText is not filtered.
  e->SetText("a b");
  EXPECT_EQ(e->GetText(), "a b");
}

TEST_F(Windows, CaretBlinksInTheShownText) {
  TTextEdit* e = PushEdit("names");
  Send(Text("ab"));
  ASSERT_NE(e->GetTextGraphic(), nullptr);
  EXPECT_EQ(e->GetTextGraphic()->GetText(), "ab|");
  // After 0.6 s the caret is out, and 0.5 s later, at 1.1 s, it is back.
  WM().Update(0.6f);
  EXPECT_EQ(e->GetTextGraphic()->GetText(), "ab");
  WM().Update(0.5f);
  EXPECT_EQ(e->GetTextGraphic()->GetText(), "ab|");
  EXPECT_EQ(e->GetText(), "ab");
  // Without the focus there is no caret.
  WM().SetFocus(nullptr);
  // The caret was showing just before and no Update runs in between, so losing the focus must
  // itself refresh the shown text.
  EXPECT_EQ(e->GetTextGraphic()->GetText(), "ab");
}

TEST_F(Windows, ScriptRunsLua) {
  TScript* s = WM().GetScript();
  ASSERT_NE(s, nullptr);
  // Asking twice gives the same script object.
  EXPECT_EQ(s, WM().GetScript());
  EXPECT_TRUE(s->DoLuaString("answer = 6 * 7"));
}

}  // namespace
}  // namespace RO50
