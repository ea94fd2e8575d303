#pragma once
// GUI::cEditbox: a line of text the player types, such as a new player's name. The typing is
// done by the platform's text edit control, which the edit box puts into a modal window of
// its own on the platform's window manager the first time it is shown, so that the keyboard
// reaches it; the edit box draws the control's text graphic under its own transformation and
// can keep the text to ASCII letters and digits. When typing is switched off (OnDisabled) the
// text is final: the object the `edit` element's `shows_in` names (a script object reference,
// resolved from the box) takes it, in its graphics "text" or as a static text, so that it
// stays on show after the box goes. That final text is saved with the box, and shown there
// again when the box is loaded. The button `confirm` names (the one that takes the text) is
// enabled only while some text is typed: an empty text is never taken.
//
// Ownership: the edit box owns its control until its first OnShow; from then on the control
// belongs to the window, and the window to the window manager. The destructor pops this box's
// own window (so a box of the same name keeps its window), or deletes the control of a box
// that was never shown.
#include <string>

#include "scene/object.h"

namespace RO50 {
class TModalWindow;
class TTextEdit;
}  // namespace RO50

namespace GUI {

// The characters `only_alpha_chars` keeps.
extern const std::string gEditboxAllowedChars;

class cEditbox : public cObject {
 public:
  static constexpr int kKind = 6;

  cEditbox();
  ~cEditbox() override;

  // The common object keys, then the `text` and `color` elements (which make the control's
  // text graphic) and the `edit` element (`only_alpha_chars`, `ignore_chars`, `max_length`,
  // `shows_in`, `confirm`).
  void LoadFromXml(stXmlDocument* doc, TiXmlNode* element) override;
  // The object's keys, and "<path>.typed": the final text, while typing is off.
  void SaveState(cPropertyBag* bag, const std::string& path) override;
  // The object's keys; a saved final text comes back and is handed to `shows_in`.
  void LoadState(cPropertyBag* bag, const std::string& path) override;
  // The control's text (with its caret while it has the focus), then graphics and children.
  void Draw() override;
  // The base update, then the `only_alpha_chars` filter while visible and enabled.
  void Update(float dt) override;
  // OnShow makes or shows the window, clears the text and gives the control the keyboard;
  // OnHide hides the window; OnEnabled and OnDisabled switch typing on and off, and OnDisabled
  // hands the text to the `shows_in` object.
  void OnEvent(int type, bool recursive) override;

  // The control's text (UTF-8); valid while the edit box lives.
  const std::string& GetText();
  // Replaces the control's text as given: no string-table look-up, no filter until the next
  // update.
  void SetText(const std::string& text);

  // The control and its window (null until the first show); both live as long as the box.
  RO50::TTextEdit* GetEdit() const { return m_edit; }
  RO50::TModalWindow* GetWindow() const { return m_window; }
  bool IsOnlyAlphaChars() const { return m_onlyAlphaChars; }

 private:
  bool m_onlyAlphaChars = false;
  RO50::TTextEdit* m_edit = nullptr;
  RO50::TModalWindow* m_window = nullptr;
  // Hands the text to the `shows_in` object; one debug line when it names none that shows text.
  void ShowTextElsewhere();
  // The `confirm` button follows the text: enabled while there is some.
  void EnableConfirm();

  std::string m_text;
  std::string m_showsIn;
  std::string m_confirm;
  unsigned m_boxWidth = 1;
  unsigned m_boxHeight = 1;
};

}  // namespace GUI
