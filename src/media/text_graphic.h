#pragma once
// cTextGraphic: a text laid out and drawn in the program's bitmap fonts (cTextFont) inside a
// box. A small mark-up changes the look of runs of characters:
//   <font face="fonts/x" size="24" color="RRGGBBAA" bold="true" underline="true">...</font>
// (runs nest; an inner run wins for what it sets), "<br/>" (also written "<br\>") breaks the
// line, and "<b>"/"</b>" are dropped. A tag that does not pair up stays in the text as it is.
//
// Words wrap at the box width, lines align horizontally and the block vertically (flags).
// Character indices everywhere count code points of the text without its mark-up.
//
// The graphics element that shows the text owns it and writes the public fields (box size,
// spacing, padding, colour, matrix, blend) directly; fonts are shared through cFontManager.
#include <memory>
#include <string>
#include <vector>

#include "platform/framework/math.h"
#include "platform/framework/str.h"

class cTextFont;
struct stFontGlyph;

// One mark-up run, and also the resolved style of one character.
struct stTextStyle {
  int start = 0;  // first character of the run
  int end = 0;    // just after the run's last character; the style lookup includes it
  std::shared_ptr<cTextFont> font;  // null: not set
  int size = 0;                     // 0: not set
  bool underline = false;
  bool bold = false;
  bool hasColor = false;
  RO50::TColor color;
};

// One word, blank or line break of the laid-out text, with its measured extent.
struct stTextToken {
  RO50::TRect rect;
  RO50::str text;
  int first = 0;  // index of its first character in the text without mark-up
};

class cTextGraphic {
 public:
  enum : unsigned {
    kCenterH = 1,
    kAlignRight = 2,
    kCenterV = 4,
    kAlignBottom = 8,
    kNoWrap = 16,
  };

  static std::unique_ptr<cTextGraphic> Create(const RO50::str& text, int boxWidth,
                                              int boxHeight, unsigned flags,
                                              const RO50::str& fontName, unsigned size,
                                              const RO50::TColor& color);
  cTextGraphic(const RO50::str& text, int boxWidth, int boxHeight, unsigned flags,
               const RO50::str& fontName, unsigned size, const RO50::TColor& color);
  virtual ~cTextGraphic();

  // The default font from the font manager (an empty name: the first font loaded); lays the
  // current text out again.
  void SetFont(const RO50::str& name);
  // Parses the mark-up and lays the text out.
  void SetText(const RO50::str& text);
  // Draws every character at position (top left of the box) times scale, then through
  // m_matrix. alpha multiplies every colour's alpha.
  virtual void Draw(const RO50::TVec2& position, float scale, float alpha);

  // The laid-out text's extent inside the box at that scale. An empty text gives an empty
  // rectangle at (0, 0).
  void GetTextBounds(RO50::TRect& rect, float scale) const;
  // Where the block starts below the box top (vertical alignment).
  float GetVerticalOffset() const;

  const RO50::str& GetText() const { return m_text; }
  const std::vector<RO50::str>& GetLines() const { return m_lines; }
  const std::vector<stTextStyle>& GetRuns() const { return m_runs; }
  const std::shared_ptr<cTextFont>& GetFont() const { return m_font; }

  // The code point at an overall index of the laid-out lines (0 past the end).
  uint32_t GetCharAt(int index) const;
  // The resolved style of the character at index.
  void GetStyleAt(int index, stTextStyle& style) const;
  // The style of the largest size among a line's characters (the first one on ties).
  void GetLineStyle(int line, stTextStyle& style) const;
  void GetRangeStyle(int first, int last, stTextStyle& style) const;
  // (0, 0, width, height) of a line or of the characters first..last - 1; kerning is not
  // measured.
  void GetLineRect(int line, float scale, RO50::TRect& rect) const;
  void MeasureRange(int first, int last, float scale, RO50::TRect& rect) const;

  // Splits a text (mark-up removed, line breaks kept) into words, single blanks and line
  // breaks; with measure each token gets its extent. first counts from base.
  void Tokenize(const RO50::str& text, bool measure, std::vector<stTextToken>& tokens,
                int base = 0) const;
  static bool IsLineBreakToken(const stTextToken& token);

  // Written by the owner.
  int m_boxWidth = 0;
  int m_boxHeight = 0;
  int m_linePadding = 5;   // pixels before every line but the first
  int m_size = 0;          // default size, in the font's size units
  RO50::TColor m_color;    // default colour
  unsigned m_flags = 0;
  int m_charSpacing = 0;   // extra pixels after every character, before scaling
  RO50::TMat3 m_matrix;    // applied after position and scale
  int m_blendMode = 0;

 private:
  // Runs out of the mark-up; returns the text without it (line breaks kept).
  RO50::str ParseMarkup(const RO50::str& text);
  void ParseFontTag(const RO50::str& tag, stTextStyle& run) const;
  void ShiftRuns(int position, int count);
  void SetLines(std::vector<RO50::str> lines);
  // The glyph measuring uses: the style's font, else the text's own font.
  const stFontGlyph* MeasureGlyph(const stTextStyle& style, uint32_t ch) const;
  float HorizontalOffset(int lineWidth) const;
  // Pen x moves; y is the line's top.
  void DrawChar(int index, float scale, float alpha, const stTextStyle& lineStyle, float& penX,
                float y, int previous) const;
  void DrawUnderline(const stTextStyle& style, float scale, float alpha, float x0, float x1,
                     float y) const;

  std::vector<stTextStyle> m_runs;  // innermost first
  RO50::str m_text;                 // as last given, mark-up included
  std::vector<RO50::str> m_lines;
  std::u32string m_chars;           // the lines, joined
  std::vector<int> m_lineStarts;    // index in m_chars of each line's first character
  std::shared_ptr<cTextFont> m_font;
};

// A kerning amount in pixels: amounts are percentages of the font's blank advance. 0 when the
// font has no blank.
float KerningToPixels(float amount, const cTextFont& font);
