#pragma once
// GUI::cMessage: shows a short text for a given time. A message with no children is a banner:
// its own text on a coloured band that slides down from the top edge over the whole screen
// width and back up. A message with children is a panel: its first child (the text child) is
// faded in with the text and out again, optionally placed beside the pointer. After two
// seconds any mouse press cuts a message short (not while the multiclick penalty runs or input
// is locked). While the GUI root holds an open `guide_wrapper` (an area taller than 5 units),
// every message tells it `$messageshow` and, when it goes, `$messagehide`.
//
// The game controller shows texts by the message object's name; other code that only has a
// plain text to show calls Show with it (a text that is no string-table id shows as it is).
//
// Ownership: a banner owns its text graphic. The text child is a child like any other. The
// message state is not saved.
#include <cstdint>
#include <memory>
#include <string>

#include "media/draw_helpers.h"
#include "platform/framework/math.h"
#include "scene/object.h"

namespace RO50 {
class TTextGraphic;
}

namespace GUI {

class cMessage : public cObject {
 public:
  static constexpr int kKind = 4;
  // A press ends a message early only after this many seconds.
  static constexpr float kMinimumShowTime = 2.0f;

  cMessage();
  ~cMessage() override;

  // The common keys, then `appear_time`, `disappear_time`, `in_cursor_position`; a banner also
  // reads `font`, `font_size`, `font_color` and `back_color` and makes its text graphic.
  void LoadFromXml(stXmlDocument* doc, TiXmlNode* element) override;
  // A banner draws its band and text while its message runs; then the object as any object.
  void Draw() override;
  // The timer, the banner's width, early dismissal and the end of the message.
  void Update(float dt) override;

  // Starts a message of duration seconds. text is a string-table id, or a plain text that is
  // shown as it stands. A message still on screen is replaced without a new appearance and
  // the new one lasts its whole duration.
  void Show(const std::string& text, float duration);
  // Ends the current message now (its timer reaches its duration).
  void Finish();
  // The message was shown so recently that it is still appearing.
  bool IsAppearing() const { return m_timer < m_appearTime; }

  bool IsPanel() const { return m_textChild != nullptr; }
  cObject* GetTextChild() const { return m_textChild; }
  float GetTimer() const { return m_timer; }
  float GetDuration() const { return m_duration; }
  float GetAppearTime() const { return m_appearTime; }
  float GetDisappearTime() const { return m_disappearTime; }
  unsigned GetTextBoxWidth() const { return m_boxWidth; }
  // The banner's text graphic (null for a panel).
  RO50::TTextGraphic* GetTextGraphic() const { return m_textGraphic.get(); }
  // The opacity of the banner's slide (0 above the screen, 1 fully down) at the current time.
  float GetBannerAppearance() const;
  // Where the banner's band of the given height stands fully down: at the top edge while it
  // fits above the GUI's buttons there (`fits_above`, the height free above them); a taller
  // one (a text of two lines and more) comes down to `tall_top`, below those buttons and the
  // room's title, and never out of the picture's bottom.
  float GetBannerTop(float bandHeight) const;
  // The height of the banner's band for its current text.
  float GetBannerHeight() const;

  // Set by a message that told the `guide_wrapper` it shows, cleared when one tells it to
  // hide; one flag for all message widgets.
  static bool IsWrapperTold();
  static void SetWrapperTold(bool told);

 private:
  void RestartTimer();

  cObject* m_textChild = nullptr;
  bool m_inCursorPosition = false;
  float m_timer = 0;
  float m_duration = 0;
  unsigned m_boxWidth = 0;
  unsigned m_boxHeight = 0;
  RO50::TColor m_backColor{0, 0, 0, 0};
  // GetBannerTop: the band height free at the top edge, and where a taller band stands.
  float m_fitsAbove = 0;
  float m_tallTop = 0;
  float m_appearTime = 0;
  float m_disappearTime = 0;
  // Behind a modal dialog a message is drawn but not updated: a banner then keeps its time
  // by the clock as it draws, so that it comes, stays and goes over the dialog too.
  bool m_updatedSinceDraw = false;
  uint32_t m_lastDrawMs = 0;
  std::unique_ptr<RO50::TTextGraphic> m_textGraphic;
  stRectFiller m_filler;
};

}  // namespace GUI
