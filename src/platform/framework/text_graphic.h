#pragma once
// TTextGraphic: a block of text in a TrueType font, laid out in a box and drawn as sprites.
//
// Words wrap at the box width (a word wider than the box breaks between characters; "\n" or "<br\>"
// starts a new line). Lines are aligned inside the unscaled box by the flags, while the glyphs
// are drawn at the scale given to Draw: a caller that scales the text keeps its box where it
// is. Fonts are named in a font table ("fonts/fonts.xml": <font name=".." file="x.ttf"/>; a
// relative file is taken from the table's folder); an empty or unknown name uses the table's
// first font. The glyphs are rendered once per change of text, font or box into a texture of
// their own, white, and tinted by the colour when drawn.
#include <memory>
#include <string>
#include <vector>

#include "platform/framework/math.h"

namespace RO50 {

class TTexture;

class TTextGraphic {
 public:
  enum EFlags { kCenterX = 1, kRight = 2, kCenterY = 4, kBottom = 8 };

  static std::unique_ptr<TTextGraphic> Create(const std::string& text, int boxWidth,
                                              int boxHeight, int flags,
                                              const std::string& font, int size,
                                              const TColor& color);
  // The font table to read ("fonts/fonts.xml" until changed; tests point it at a fixture).
  // Forgets the fonts opened so far.
  static void SetFontTable(const std::string& path);
  // The file of the named font in the font table (its first font for an empty or unknown
  // name); empty when the table names none. For text drawn outside the renderer.
  static std::string FontFile(const std::string& name);

  ~TTextGraphic();

  void SetText(const std::string& text);
  const std::string& GetText() const { return m_text; }
  void SetTextRect(int width, int height);
  int GetBoxWidth() const { return m_boxW; }
  int GetBoxHeight() const { return m_boxH; }
  // Extra pixels between lines (unscaled), added to the font's own gap.
  void SetLinePadding(int padding);
  // Degrees clockwise about pivot, a point of the box (unscaled, from its top left).
  void SetRotation(float degrees, const TVec2& pivot);
  int GetFlags() const { return m_flags; }
  const std::string& GetFont() const { return m_font; }
  int GetSize() const { return m_size; }
  void SetColor(const TColor& color) { m_color = color; }
  void SetColor(float r, float g, float b, float a) { m_color = TColor(r, g, b, a); }
  const TColor& GetColor() const { return m_color; }

  int GetLineCount();
  int GetLineHeight();
  int GetLineGap();
  // The laid-out text inside the box at a scale: lines aligned in the unscaled box, their
  // size scaled. Rounded to whole pixels.
  TRect GetTextBounds(float scale);

  // Draws the text with the box's top left at position, under the renderer's world matrix.
  void Draw(const TVec2& position, float scale, float opacity);
  // Makes the text's picture now (when its text, font or box changed) and hands it to the
  // steps of decoding ahead (TTexture::UploadAhead): a text of a place about to show goes to
  // the display with the place's pictures instead of on the place's first frame.
  void MakeAhead();

 private:
  struct stLine {
    std::string text;
    int width = 0;
  };
  TTextGraphic() = default;
  void Layout();
  void Render();
  float AlignX(float lineWidth) const;
  float AlignY(float blockHeight) const;

  std::string m_text;
  int m_boxW = 0, m_boxH = 0;
  int m_flags = 0;
  std::string m_font;
  int m_size = 10;
  TColor m_color;
  int m_padding = 0;
  float m_rotation = 0;
  TVec2 m_pivot;

  bool m_layoutDirty = true;
  bool m_textureDirty = true;
  std::vector<stLine> m_lines;
  int m_lineHeight = 0;
  int m_fontGap = 0;
  std::shared_ptr<TTexture> m_texture;
};

}  // namespace RO50
