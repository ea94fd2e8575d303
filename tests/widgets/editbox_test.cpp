/*
 * Tests for the editbox widget, whose edit control lives in a modal window of the window manager.
 * A box makes that window at its first show, hides and shows the same one later, and takes it down
 * when it is destroyed. Typing is sent as text events to the window manager, which passes them to
 * the focused control, so a box has to be shown before it can receive any. Disabling a box makes
 * its text final: it is then shown on another object and saved with the state.
 */
#include "widgets/editbox.h"

#include <gtest/gtest.h>

#include "app/property_bag.h"
#include "platform/framework/debug.h"
#include "platform/framework/event.h"
#include "platform/framework/null_renderer.h"
#include "platform/framework/text_graphic.h"
#include "platform/framework/window_manager.h"
#include "scene/graphics.h"
#include "script/actions_transform.h"
#include "script/script_action.h"
#include "widgets/static_text.h"
#include "widgets_test_support.h"

using RO50::TWindowManager;

namespace {

// Hidden at first: the first show makes the window.
std::string Box(const std::string& name, const std::string& edit = "") {
  return R"(<object type="editbox" visible="false" name=")" + name + R"(">
      <text font="sans" size="16" width="200" height="24"/>
      <color r="20" g="20" b="40"/>
      )" + edit + R"(
    </object>)";
}

GUI::cEditbox* Eb(const std::unique_ptr<cObject>& o) { return dynamic_cast<GUI::cEditbox*>(o.get()); }

// Typing as the window manager delivers it to the focused control.
bool Type(const std::string& text) {
  // The result tells whether a control took the text, which lets a test see that a hidden box
  // refuses it.
  RO50::TEvent e;
  e.mType = RO50::TEvent::kTextInput;
  e.mText = text;
  return TWindowManager::GetInstance()->HandleEvent(e);
}

// The window manager is shared by the whole program, so the fixture notes how many modal windows
// exist at the start and NewModals counts only those added since. The count must not fall below
// that start, as the unsigned difference would wrap.
class Editboxes : public cWidgetTest {
 protected:
  void SetUp() override {
    cWidgetTest::SetUp();
    modals = TWindowManager::GetInstance()->GetModalCount();
  }
  size_t NewModals() const { return TWindowManager::GetInstance()->GetModalCount() - modals; }
  size_t modals = 0;
};

TEST_F(Editboxes, EveryShowClearsTheTextAndReusesOneWindow) {
  std::unique_ptr<cObject> o = Make(Box("name"));
  GUI::cEditbox* box = Eb(o);
  EXPECT_EQ(box->GetWindow(), nullptr) << "no window before the first show";
  EXPECT_EQ(NewModals(), 0u);

  box->SetVisible(true, 0, false);
  RO50::TModalWindow* window = box->GetWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetName(), "name");
  EXPECT_EQ(NewModals(), 1u);
  EXPECT_EQ(TWindowManager::GetInstance()->GetFocus(), box->GetEdit());
  EXPECT_TRUE(Type("Ann"));
  EXPECT_EQ(box->GetText(), "Ann");

  box->SetVisible(false, 0, false);
  EXPECT_FALSE(window->IsVisible());
  EXPECT_FALSE(Type("x")) << "a hidden box takes no keys";
  // Hiding keeps the text, so it can still be read after the box has closed; it is the next show
  // that clears it.
  EXPECT_EQ(box->GetText(), "Ann");

  box->SetVisible(true, 0, false);
  EXPECT_EQ(box->GetWindow(), window) << "the same window";
  EXPECT_EQ(NewModals(), 1u);
  EXPECT_TRUE(window->IsVisible());
  EXPECT_EQ(box->GetText(), "") << "every show starts empty";
  EXPECT_TRUE(Type("Bo"));
  EXPECT_EQ(box->GetText(), "Bo");

  o.reset();
  EXPECT_EQ(NewModals(), 0u) << "the window goes with the box";
  // The focus pointed at the control inside the window, so it has to be cleared along with it.
  EXPECT_EQ(TWindowManager::GetInstance()->GetFocus(), nullptr);
}

TEST_F(Editboxes, ABoxNeverShownDeletesItsControl) {
  std::unique_ptr<cObject> o = Make(Box("name"));
  // The control is alive: the focus may point at it, and forgets it when it dies.
  TWindowManager::GetInstance()->SetFocus(Eb(o)->GetEdit());
  // With no window to take the control down, the box has to delete it itself. The focus serves as
  // the probe: it turns null only if the control really died.
  o.reset();
  EXPECT_EQ(TWindowManager::GetInstance()->GetFocus(), nullptr);
  EXPECT_EQ(NewModals(), 0u) << "never reached the window manager";
}

// Both boxes have the same name, so a window looked up by name could be the wrong one. Destroying
// them in either order shows that each box removes exactly its own window.
TEST_F(Editboxes, SameNamedBoxesKeepTheirOwnWindows) {
  for (bool firstGoesFirst : {true, false}) {
    std::unique_ptr<cObject> a = Make(Box("name"));
    std::unique_ptr<cObject> b = Make(Box("name"));
    a->SetVisible(true, 0, false);
    b->SetVisible(true, 0, false);
    ASSERT_EQ(NewModals(), 2u);
    std::unique_ptr<cObject>& dying = firstGoesFirst ? a : b;
    std::unique_ptr<cObject>& staying = firstGoesFirst ? b : a;
    dying.reset();
    ASSERT_EQ(NewModals(), 1u) << firstGoesFirst;
    EXPECT_EQ(TWindowManager::GetInstance()->GetTopModal(), Eb(staying)->GetWindow())
        << firstGoesFirst;
    // The survivor still types.
    staying->SetVisible(false, 0, false);
    // The hide and show hand the focus back to the survivor and empty its text, so "ok" is all it
    // holds after typing.
    staying->SetVisible(true, 0, false);
    EXPECT_TRUE(Type("ok")) << firstGoesFirst;
    EXPECT_EQ(Eb(staying)->GetText(), "ok") << firstGoesFirst;
    staying.reset();
    EXPECT_EQ(NewModals(), 0u) << firstGoesFirst;
  }
}

// The filter works in Update, not while typing: the control first holds the text as typed, and the
// next frame removes what is not allowed. Letters beyond ASCII go as a whole, so "añ b" becomes
// "ab" and "é" becomes empty.
TEST_F(Editboxes, OnlyAlphaCharsKeepsAsciiLettersAndDigits) {
  struct stCase {
    const char* typed;
    const char* kept;
  } cases[] = {{"a-b", "ab"}, {"añ b", "ab"}, {"Ann-2", "Ann2"}, {"Zz09", "Zz09"}, {"é", ""}};
  std::unique_ptr<cObject> o = Make(Box("name", R"(<edit only_alpha_chars="true"/>)"));
  GUI::cEditbox* box = Eb(o);
  o->SetVisible(true, 0, false);
  for (const stCase& c : cases) {
    box->SetText("");
    Type(c.typed);
    EXPECT_EQ(box->GetText(), c.typed) << "the control takes it as typed";
    o->Update(0.016f);
    EXPECT_EQ(box->GetText(), c.kept) << c.typed;
  }
  // While hidden the filter waits.
  box->SetText("a-b");
  // The text is set while the box is still shown, but no Update runs before the hide, so the "-"
  // is still there for the hidden frame to leave alone.
  o->SetVisible(false, 0, false);
  o->Update(0.016f);
  EXPECT_EQ(box->GetText(), "a-b");
}

TEST_F(Editboxes, EditKeysReachTheControl) {
  std::unique_ptr<cObject> o =
      Make(Box("name", R"(<edit ignore_chars="xyz" max_length="5"/>)"));
  o->SetVisible(true, 0, false);
  // A refused character does not end the input: x and y are skipped, and the letters around them
  // still arrive.
  Type("axbyc");
  EXPECT_EQ(Eb(o)->GetText(), "abc") << "ignored characters are refused";
  // Three characters are already there, so d and e fit and the remaining three are dropped; the
  // typed text is cut, not refused whole.
  Type("defgh");
  EXPECT_EQ(Eb(o)->GetText(), "abcde") << "at most 5 characters";
}

TEST_F(Editboxes, ShowTextSetsTheTextWithoutLookUp) {
  std::unique_ptr<cObject> o = Make(Box("name"));
  cScriptAction action;
  action.text = "greeting";
  // The box has never been shown here, so the action has to work on the control before any window
  // exists.
  ActionShowText(o.get(), action);
  EXPECT_EQ(Eb(o)->GetText(), "greeting") << "not the string table's text";
}

TEST_F(Editboxes, ADisabledBoxDrawsItsTextButRefusesTyping) {
  std::unique_ptr<cObject> o = Make(Box("name"));
  GUI::cEditbox* box = Eb(o);
  o->SetVisible(true, 0, false);
  box->SetText("Ann");
  o->SetEnabled(false, false);
  EXPECT_FALSE(box->GetEdit()->IsEditable());
  Type("x");
  EXPECT_EQ(box->GetText(), "Ann");
  RO50::TTextGraphic* graphic = box->GetEdit()->GetTextGraphic();
  ASSERT_NE(graphic, nullptr);
  EXPECT_EQ(graphic->GetText(), "Ann") << "no caret while it takes no typing";
  // Forgets earlier draws, so that what is found afterwards can come only from this one Draw.
  RO50::NullRenderer::ClearDraws();
  o->Draw();
  EXPECT_FALSE(RO50::NullRenderer::Draws().empty()) << "the text is drawn";

  // Enabling gives the focus back without a new show, so the text is not cleared and the "e" is
  // added to "Ann".
  o->SetEnabled(true, false);
  EXPECT_TRUE(box->GetEdit()->IsEditable());
  EXPECT_EQ(TWindowManager::GetInstance()->GetFocus(), box->GetEdit());
  Type("e");
  EXPECT_EQ(box->GetText(), "Anne");
}

}  // namespace

namespace {

// The finished text stays on show where `shows_in` says: a text graphics, a static text, or
// nowhere (told once).
TEST_F(Editboxes, SwitchedOffTheTextShowsWhereItIsTold) {
  std::unique_ptr<cObject> tree = Make(R"(<object name="room">
      <object name="plate"><graphics name="text" type="text" text="" font="sans" size="16"
                                     width="200" height="24"/></object>
      <object name="label" type="text"><text text="" font="sans" size="16" width="200"
                                             height="24"/></object>
      )" + Box("graphics_box", R"(<edit shows_in="plate"/>)") +
                                         Box("text_box", R"(<edit shows_in="label"/>)") +
                                         Box("lost_box", R"(<edit shows_in="nowhere"/>)") + R"(
    </object>)");
  tree->LoadResources();  // the texts are made with the room's pictures, as the game loads it
  auto* plate = tree->FindChild("plate", false)->FindGraphics("text");
  auto* label = dynamic_cast<GUI::cStaticText*>(tree->FindChild("label", false));
  ASSERT_NE(plate, nullptr);
  ASSERT_NE(label, nullptr);
  struct stCase {
    const char* box;
    const char* typed;
    const char* told;  // the start of the debug line, "" for none
  } cases[] = {{"graphics_box", "Ann2", ""}, {"text_box", "Bo", ""},
               {"lost_box", "Cy", "Editbox 'lost_box': shows_in 'nowhere'"}};
  for (const stCase& c : cases) {
    auto* box = dynamic_cast<GUI::cEditbox*>(tree->FindChild(c.box, false));
    ASSERT_NE(box, nullptr) << c.box;
    box->SetVisible(true, 0, false);
    ASSERT_TRUE(Type(c.typed)) << c.box;
    // Taking the capture empties it, so the next call returns only the lines written while the box
    // was being disabled.
    RO50::pfTakeDbgCapture();
    box->SetEnabled(false, false);
    const std::string told = RO50::pfTakeDbgCapture();
    // An empty expected start matches every string at position 0, so this check alone would pass
    // for any output. The next one therefore demands that nothing was told when nothing is
    // expected.
    EXPECT_EQ(told.rfind(c.told, 0), 0u) << c.box << " told: " << told;
    if (*c.told == 0) {
      EXPECT_TRUE(told.empty()) << c.box << " told: " << told;
    }
    box->SetVisible(false, 0, false);
  }
  // Read after all the boxes have finished, so this also shows that the later boxes left the
  // earlier texts alone.
  EXPECT_EQ(plate->GetText(), "Ann2");
  ASSERT_NE(label->GetTextGraphic(), nullptr);
  EXPECT_EQ(label->GetTextGraphic()->GetText(), "Bo");
}

// The plate's way: the button that takes the text is enabled only while some is typed; the
// final text is saved with the box and, loaded into a fresh tree (a restart), shows on the
// plate again. A text still being typed is not saved.
TEST_F(Editboxes, TheFinalTextIsSavedAndAnEmptyOneIsNeverTaken) {
  const std::string room = R"(<object name="room">
      <object name="plate"><graphics name="text" type="text" text="" font="sans" size="16"
                                     width="200" height="24"/></object>
      <object name="ok" type="button"/>
      )" + Box("box", R"(<edit shows_in="plate" confirm="ok"/>)") + R"(
    </object>)";
  // The three cases separate what is typed from what is final: "Bo" is enough to enable the
  // button, but as the box is never disabled, it is neither saved nor shown after the load.
  const struct {
    const char* what;
    const char* typed;
    bool final;
    bool okEnabled;
    const char* shownAfterLoad;
  } cases[] = {
      {"a name engraved", "Ann2", true, true, "Ann2"},
      {"nothing typed", "", false, false, ""},
      {"typed, not yet taken", "Bo", false, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<cObject> tree = Make(room);
    tree->LoadResources();
    auto* box = dynamic_cast<GUI::cEditbox*>(tree->FindChild("box", false));
    cObject* ok = tree->FindChild("ok", false);
    ASSERT_NE(box, nullptr);
    box->SetVisible(true, 0, false);
    EXPECT_FALSE(ok->IsEnabled()) << "nothing typed at the show";
    if (*c.typed) {
      ASSERT_TRUE(Type(c.typed));
    }
    // The button follows the text in Update, so a frame has to pass after the typing before its
    // state can be checked.
    box->Update(0.02f);
    EXPECT_EQ(ok->IsEnabled(), c.okEnabled);
    if (c.final) box->SetEnabled(false, false);
    cPropertyBag bag;
    tree->SaveState(&bag, "");
    std::string saved;
    // GetString reports whether the key exists, so this checks that a text not yet final leaves no
    // entry at all, not even an empty one. The key is the path of the box in the tree followed by
    // ".typed".
    EXPECT_EQ(bag.GetString("room::box.typed", saved), c.final);
    // A restart: a fresh tree takes the saved state.
    std::unique_ptr<cObject> again = Make(room);
    // The resources come before the state, because the plate's text must exist before the loaded
    // text can be put on it. The fresh plate starts empty, so "Ann2" can come only from the bag.
    again->LoadResources();
    again->LoadState(&bag, "");
    EXPECT_EQ(again->FindChild("plate", false)->FindGraphics("text")->GetText(),
              c.shownAfterLoad);
    box->SetVisible(false, 0, false);
  }
}

}  // namespace
