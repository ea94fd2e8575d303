#pragma once
// GUI::cStaticText: one block of text drawn by the platform's text graphic, laid out in a box
// with horizontal and vertical alignment and an optional drop shadow. The text is normally a
// string-table id, resolved when the text is set; scripts, states and other widgets change it
// with SetText. Code that looks for a text among other objects tests the kind code 2.
//
// Ownership: the object owns its text graphic, made on its first load. A copy made by
// cObject::CopyFrom has none: it draws no text and SetText does nothing on it. The text is not
// saved with the object.
#include <memory>
#include <string>

#include "platform/framework/math.h"
#include "scene/object.h"

namespace RO50 {
class TTextGraphic;
}

namespace GUI {

class cStaticText : public cObject {
 public:
  static constexpr int kKind = 2;

  cStaticText();
  ~cStaticText() override;

  // The common object keys; on the first load also the `text`, `shadow` and `color` child
  // elements, which make the text graphic. Later loads keep the first load's text settings.
  void LoadFromXml(stXmlDocument* doc, TiXmlNode* element) override;
  // The graphics, then the text (its shadow first), then the children, then the post-draw
  // callback. An aligned text stays aligned on its box as the object is scaled or rotated.
  void Draw() override;

  // With lookUp the text is a string-table id (upper-cased when `to_upper` is set); with
  // `replace_constants` every "$USERNAME$" becomes the current player's name. A text that
  // comes out as the table's missing mark "#####" shows the given text itself.
  void SetText(const std::string& text, bool lookUp);
  // An offset of length 0 turns the shadow off and keeps the stored offset and colour;
  // otherwise the shadow is on with this offset (object units, scaled with the text) and
  // colour.
  void SetShadow(const RO50::TVec2& offset, const RO50::TColor& color);

  // Null until the first load (and always on a copy).
  RO50::TTextGraphic* GetTextGraphic() const { return m_textGraphic.get(); }
  bool IsShadowOn() const { return m_shadow; }
  const RO50::TVec2& GetShadowOffset() const { return m_shadowOffset; }
  const RO50::TColor& GetShadowColor() const { return m_shadowColor; }

 private:
  struct stTextPlacement {
    RO50::TVec2 position;  // the box's top left in target pixels, before the rotation
    float scale = 0;
  };
  // Where the text graphic draws under the renderer's current world matrix (the view matrix
  // while a state draws); also sets its rotation. The renderer's world matrix is then the
  // identity while the text draws.
  stTextPlacement PlaceText();

  std::unique_ptr<RO50::TTextGraphic> m_textGraphic;
  bool m_toUpper = false;
  bool m_replaceConstants = false;
  unsigned m_boxWidth = 1;
  unsigned m_boxHeight = 1;
  bool m_shadow = false;
  RO50::TVec2 m_shadowOffset;
  RO50::TColor m_shadowColor{0, 0, 0, 0};
};

}  // namespace GUI
