/*
 * Lays out mark-up text in a box and draws it glyph by glyph. SetText turns the tags into style
 * runs, splits the remaining text into words, blanks and breaks, measures these and packs them
 * into lines; SetLines then keeps the lines together with one string of all their characters.
 * Runs, line starts and character indices are positions in that joined string, so a step that
 * removes characters has to move the runs as well. Styles are not stored per character: measuring
 * and drawing both ask GetStyleAt, which works them out from the runs. The font must be known
 * before the text, because glyph widths decide where lines end.
 */
#include "media/text_graphic.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

#include "media/text_font.h"
#include "platform/framework/debug.h"
#include "platform/framework/texture.h"

namespace {

// Left without ">" because attributes may follow; ParseMarkup looks for the end of the tag
// separately.
const std::u32string kFontOpen = U"<font";
const std::u32string kFontClose = U"</font>";
const std::u32string kBreak = U"<br/>";
// Some content writes the break with a backslash; it is the same five-character break.
const std::u32string kBreakBackslash = U"<br\\>";
// Must equal the length of both spellings, since Tokenize and the run shifting in SetText use this
// one number for either.
constexpr int kBreakLength = 5;

// The decoder moves i past the bytes it read, so the loop has no step of its own. An index into
// the result is a character position, not a byte position.
std::u32string ToU32(const std::string& s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) out += char32_t(RO50::pf_utf8::next(s, i));
  return out;
}

std::string ToUtf8(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) RO50::pf_utf8::append(out, uint32_t(c));
  return out;
}

// The searched text must not be empty, as find would then match at the same place for ever.
void EraseAll(std::u32string& s, const std::u32string& what) {
  for (size_t pos = s.find(what); pos != std::u32string::npos; pos = s.find(what, pos))
    s.erase(pos, what.size());
}

// Rounds the way every measure of the text does: half up, then truncated toward zero.
int Round(float x) { return int(x + 0.5f); }

// Near the end of s fewer than five characters are compared and the result is a mismatch, so i
// needs no length check as long as it is not beyond the end.
bool IsBreakAt(const std::u32string& s, size_t i) {
  return s.compare(i, kBreakLength, kBreak) == 0 || s.compare(i, kBreakLength, kBreakBackslash) == 0;
}

// Glyph size relative to the size the font was made for; a font that does not say its size
// draws at 1.
float CharScale(const stTextStyle& style) {
  // The zero test also keeps the division below valid. A style of size 24 in a font made for 32
  // gives 0.75.
  if (!style.font || style.font->m_size == 0) return 1.f;
  return float(style.size) / float(style.font->m_size);
}

// The value of a font-tag attribute: what stands between the first double quote and the
// closing one (or after "=" when it is not quoted).
std::string AttributeValue(const std::string& word) {
  const size_t quote = word.find('"');
  if (quote == std::string::npos) {
    const size_t eq = word.find('=');
    return eq == std::string::npos ? std::string() : word.substr(eq + 1);
  }
  // size="24" gives 24 here, and size=24 gives the same through the branch above.
  std::string value = word.substr(quote + 1);
  if (!value.empty() && value.back() == '"') value.pop_back();
  return value;
}

bool TagHas(const std::string& s, const char* what) { return s.find(what) != std::string::npos; }

// Size and bold are left out, so an underline runs on across a change of either and is drawn with
// the style that opened its segment.
bool SameLook(const stTextStyle& a, const stTextStyle& b) {
  return a.underline == b.underline && a.color == b.color && a.font == b.font;
}

}  // namespace

// The amount is a percentage of the blank's advance: with a blank of 8 and an amount of -25 the
// result is -2. It is in the font's own pixels, so the caller still has to scale it. A font
// without a blank has no kerning.
float KerningToPixels(float amount, const cTextFont& font) {
  const stFontGlyph* blank = font.FindGlyph(32);
  return blank ? blank->xadvance * amount / 100.f : 0.f;
}

std::unique_ptr<cTextGraphic> cTextGraphic::Create(const RO50::str& text, int boxWidth,
                                                   int boxHeight, unsigned flags,
                                                   const RO50::str& fontName, unsigned size,
                                                   const RO50::TColor& color) {
  return std::make_unique<cTextGraphic>(text, boxWidth, boxHeight, flags, fontName, size, color);
}

cTextGraphic::cTextGraphic(const RO50::str& text, int boxWidth, int boxHeight, unsigned flags,
                           const RO50::str& fontName, unsigned size, const RO50::TColor& color)
    : m_boxWidth(boxWidth),
      m_boxHeight(boxHeight),
      m_size(int(size)),
      m_color(color),
      m_flags(flags) {
  // The font comes first because SetText measures with it. This call lays out the still empty
  // m_text; the next one does the real layout.
  SetFont(fontName);
  SetText(text);
}

cTextGraphic::~cTextGraphic() = default;

// The text is laid out again from its mark-up, since other glyph widths can move the line breaks.
void cTextGraphic::SetFont(const RO50::str& name) {
  m_font = cFontManager::Instance().GetFont(name);
  SetText(m_text);
}

// ---- mark-up ----

void cTextGraphic::ShiftRuns(int position, int count) {
  // Start and end are tested separately, so a run around the removed piece just gets shorter: with
  // position 7 and count 5, a run 0..9 becomes 0..4.
  for (stTextStyle& run : m_runs) {
    if (run.start >= position) run.start -= count;
    if (run.end >= position) run.end -= count;
  }
}

// Returns the text without its tags and leaves m_runs in positions of that returned text. Line
// breaks are still in it; SetText takes them out later and shifts the runs again.
RO50::str cTextGraphic::ParseMarkup(const RO50::str& text) {
  m_runs.clear();
  std::u32string s = ToU32(text.std());
  if (s.empty()) return RO50::str();
  EraseAll(s, U"<b>");
  EraseAll(s, U"</b>");

  // Each closing tag pairs with the nearest opening tag before it, so nested runs come out
  // innermost first. A closing tag with no complete opening tag before it is left as text,
  // and the search goes on behind it.
  size_t from = 0;
  for (;;) {
    const size_t pos = s.find(kFontClose, from);
    if (pos == std::u32string::npos) break;
    const size_t open = s.rfind(kFontOpen, pos);
    const size_t close = open == std::u32string::npos ? open : s.find(U'>', open);
    // In "<font</font>" the first ">" belongs to the closing tag, so it lies behind pos and the
    // opening tag counts as incomplete.
    if (open == std::u32string::npos || close == std::u32string::npos || close > pos) {
      from = pos + 1;
      continue;
    }
    const int tagLength = int(close - open + 1);
    // Runs found earlier may lie inside this one and must follow the removal of its opening tag.
    // In "<font size=20>a<font size=30>b</font>c</font>" the inner run is first recorded as 15..16
    // and becomes 1..2 when the outer tag of 14 characters goes. The new run is added after the
    // shifts because its own bounds already allow for the tag.
    ShiftRuns(int(close), tagLength);
    ShiftRuns(int(pos), int(kFontClose.size()));
    stTextStyle run;
    run.start = int(open);
    run.end = int(pos) - tagLength;
    ParseFontTag(RO50::str(ToUtf8(std::u32string_view(s).substr(open, size_t(tagLength)))), run);
    m_runs.push_back(run);
    // The closing tag goes first; erasing the opening tag before it would make pos stale.
    s.erase(pos, kFontClose.size());
    s.erase(open, size_t(tagLength));
    // The text behind open has moved left, so a search position beyond open could skip a closing
    // tag.
    from = std::min(from, open);
  }
  return RO50::str(ToUtf8(s));
}

void cTextGraphic::ParseFontTag(const RO50::str& tag, stTextStyle& run) const {
  std::string inner = tag.std();
  if (inner.compare(0, 5, "<font") == 0) inner.erase(0, 5);
  if (!inner.empty() && inner.back() == '>') inner.pop_back();
  std::vector<stTextToken> words;
  // Splitting at blanks yields one word per attribute, so an attribute has to be written without
  // blanks inside it. Nothing is measured, as these words are not in m_chars.
  Tokenize(RO50::str(inner), false, words);
  for (const stTextToken& token : words) {
    const std::string& w = token.text.std();
    if (TagHas(w, "bold")) {
      if (TagHas(w, "false")) run.bold = false;
      else if (TagHas(w, "true")) run.bold = true;
    } else if (TagHas(w, "underline")) {
      if (TagHas(w, "false")) run.underline = false;
      else if (TagHas(w, "true")) run.underline = true;
    } else if (TagHas(w, "face")) {
      // An empty name must not reach GetFont, which would answer with the first font ever loaded
      // instead of leaving the enclosing font in force.
      const std::string face = AttributeValue(w);
      if (face.empty())
        pfWriteDbg("text '%s': font face without a name in '%s', ignored\n", m_text.c_str(),
                   w.c_str());
      else
        run.font = cFontManager::Instance().GetFont(RO50::str(face));
    } else if (TagHas(w, "size")) {
      const int size = std::atoi(AttributeValue(w).c_str());
      // atoi gives 0 for text that is no number. Size 0 marks a run without a size of its own, so
      // such a value changes nothing.
      if (size > 0) run.size = size;
    } else if (TagHas(w, "color")) {
      // Hexadecimal in the order red, green, blue, alpha: FF8000FF is red 1, green about 0.5, blue
      // 0, alpha 1. All eight digits are needed, because FF8000 reads as 00FF8000 and so has alpha
      // 0.
      const unsigned long v = std::strtoul(AttributeValue(w).c_str(), nullptr, 16);
      run.color = RO50::TColor(float((v >> 24) & 255) / 255.f, float((v >> 16) & 255) / 255.f,
                               float((v >> 8) & 255) / 255.f, float(v & 255) / 255.f);
      // A flag is needed because every colour value, black and fully transparent included, is a
      // valid choice.
      run.hasColor = true;
    }
  }
}

// Appends to tokens without clearing them. Each character lands in exactly one token, so joining
// the tokens gives the text back; "a b" yields "a" at 0, " " at 1 and "b" at 2, each plus base.
// With measure set, the positions must be valid in m_chars, which is where MeasureRange looks the
// characters up.
void cTextGraphic::Tokenize(const RO50::str& text, bool measure, std::vector<stTextToken>& tokens,
                            int base) const {
  const std::u32string s = ToU32(text.std());
  std::u32string word;
  int wordStart = 0;
  auto flush = [&] {
    if (word.empty()) return;
    stTextToken t;
    t.text = RO50::str(ToUtf8(word));
    t.first = base + wordStart;
    tokens.push_back(std::move(t));
    word.clear();
  };
  for (size_t i = 0; i < s.size();) {
    if (IsBreakAt(s, i)) {
      // A break stands alone, whether blanks surround it or not.
      flush();
      stTextToken t;
      t.text = RO50::str(ToUtf8(std::u32string_view(s).substr(i, kBreakLength)));
      t.first = base + int(i);
      tokens.push_back(std::move(t));
      i += kBreakLength;
    } else if (s[i] == U' ') {
      flush();
      stTextToken t;
      t.text = RO50::str(" ");
      t.first = base + int(i);
      tokens.push_back(std::move(t));
      ++i;
    } else {
      if (word.empty()) wordStart = int(i);
      word += s[i++];
    }
  }
  flush();
  if (measure) {
    for (stTextToken& t : tokens)
      MeasureRange(t.first, t.first + int(t.text.length_u()), 1.f, t.rect);
  }
}

bool cTextGraphic::IsLineBreakToken(const stTextToken& token) {
  return token.text == RO50::str("<br/>") || token.text == RO50::str("<br\\>");
}

// ---- layout ----

void cTextGraphic::SetLines(std::vector<RO50::str> lines) {
  m_lines = std::move(lines);
  m_chars.clear();
  m_lineStarts.clear();
  // The lines are joined without separators: "ab" and "cde" start at 0 and 2, and index 3 is "d".
  for (const RO50::str& line : m_lines) {
    m_lineStarts.push_back(int(m_chars.size()));
    m_chars += ToU32(line.std());
  }
}

void cTextGraphic::SetText(const RO50::str& text) {
  m_text = text;
  const RO50::str stripped = ParseMarkup(text);
  SetLines({});
  if (stripped.empty()) return;

  // Measuring looks characters up through the lines, so the whole text is one line meanwhile.
  SetLines({stripped});
  std::vector<stTextToken> tokens;
  // All tokens are measured here, while the runs still match the text with its breaks. The loop
  // below shifts the runs, so measuring there would pair characters with the wrong styles.
  Tokenize(stripped, true, tokens);

  std::vector<RO50::str> lines;
  int chars = 0;  // characters in the finished lines
  std::string current;
  int currentChars = 0;
  int width = 0;
  for (const stTextToken& token : tokens) {
    const bool lineBreak = IsLineBreakToken(token);
    // A token that fills the box exactly still fits. In a box of 100, tokens of 60 and 8 share a
    // line, and a following one of 40 would reach 108 and starts the next line.
    const bool overflow = !(m_flags & kNoWrap) && m_boxWidth < width + token.rect.Width();
    // A word too wide for the box starts a line of its own; an empty line is never pushed for
    // it (that would put a blank line after a break).
    if (lineBreak || (overflow && currentChars > 0)) {
      lines.push_back(RO50::str(current));
      chars += currentChars;
      current.clear();
      currentChars = 0;
      width = 0;
    }
    // In "ab<br/>cd" chars is 2 at this point, so a run starting at 7 moves to 2, where "c" will
    // stand. chars already leaves out earlier breaks, which keeps it in step with runs shifted for
    // them.
    if (lineBreak) {
      // The break's characters leave the text: what lay behind it moves back. A run that
      // ends right at the break keeps its end (shifting from the break's first character
      // would move that end before the run's own characters).
      ShiftRuns(chars + kBreakLength, kBreakLength);
    } else {
      // A blank at a wrap is kept too, at the end of one line or the start of the next. Dropping
      // it would put the runs behind it out of place.
      current += token.text.std();
      currentChars += int(token.text.length_u());
      width += token.rect.Width();
    }
  }
  if (currentChars > 0) lines.push_back(RO50::str(current));
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  // The dropped lines hold no characters, so the runs need no shift for them.
  size_t leading = 0;
  while (leading < lines.size() && lines[leading].empty()) ++leading;
  lines.erase(lines.begin(), lines.begin() + long(leading));
  SetLines(std::move(lines));
}

// ---- styles ----

uint32_t cTextGraphic::GetCharAt(int index) const {
  if (index < 0 || index >= int(m_chars.size())) return 0;
  return uint32_t(m_chars[size_t(index)]);
}

// Each attribute is chosen separately. With a coloured run 0..10 around a run 3..6 that only sets
// a size, index 4 gets the colour of the outer and the size of the inner run. What no run supplies
// comes from the text's own font, size and colour.
void cTextGraphic::GetStyleAt(int index, stTextStyle& style) const {
  const stTextStyle* font = nullptr;
  const stTextStyle* size = nullptr;
  const stTextStyle* bold = nullptr;
  const stTextStyle* underline = nullptr;
  const stTextStyle* color = nullptr;
  // A run takes an attribute when none has it yet or when it lies inside the run that has it.
  auto pick = [](const stTextStyle*& chosen, const stTextStyle& run) {
    if (!chosen || (run.start >= chosen->start && run.end <= chosen->end)) chosen = &run;
  };
  for (const stTextStyle& run : m_runs) {
    if (index < run.start || index > run.end) continue;
    if (run.font) pick(font, run);
    if (run.size != 0) pick(size, run);
    if (run.bold) pick(bold, run);
    if (run.underline) pick(underline, run);
    if (run.hasColor) pick(color, run);
  }
  style = stTextStyle();
  style.start = index;
  style.end = index;
  style.font = font ? font->font : m_font;
  style.size = size ? size->size : m_size;
  style.bold = bold != nullptr;
  style.underline = underline != nullptr;
  style.hasColor = color != nullptr;
  style.color = color ? color->color : m_color;
}

// Gives the style with the largest size in the range; among equal sizes the first one stays. An
// empty range gives the style at first, so the caller always gets a filled style.
void cTextGraphic::GetRangeStyle(int first, int last, stTextStyle& style) const {
  GetStyleAt(first, style);
  for (int i = first + 1; i < last; ++i) {
    stTextStyle s;
    GetStyleAt(i, s);
    if (s.size > style.size) style = s;
  }
}

void cTextGraphic::GetLineStyle(int line, stTextStyle& style) const {
  if (line < 0 || line >= int(m_lines.size())) {
    GetStyleAt(0, style);
    return;
  }
  const int first = m_lineStarts[size_t(line)];
  GetRangeStyle(first, first + int(m_lines[size_t(line)].length_u()), style);
}

// ---- measuring ----

const stFontGlyph* cTextGraphic::MeasureGlyph(const stTextStyle& style, uint32_t ch) const {
  const stFontGlyph* glyph = style.font ? style.font->FindGlyph(ch) : nullptr;
  // A character the run's font lacks is measured with the text's own font; with no glyph there
  // either, MeasureRange gives it no width.
  if (!glyph && m_font) glyph = m_font->FindGlyph(ch);
  return glyph;
}

void cTextGraphic::MeasureRange(int first, int last, float scale, RO50::TRect& rect) const {
  float width = 0;
  for (int i = first; i < last; ++i) {
    stTextStyle s;
    GetStyleAt(i, s);
    const stFontGlyph* glyph = MeasureGlyph(s, GetCharAt(i));
    if (!glyph) continue;
    // The sum stays a float and is rounded once at the end. Two glyphs with advance 20, spacing 2
    // and factor 0.75 make 33, while rounding each 16.5 first would make 34.
    width += (glyph->xadvance + float(m_charSpacing)) * CharScale(s) * scale;
  }
  stTextStyle range;
  GetRangeStyle(first, last, range);
  const float height = range.font ? range.font->m_lineHeight * CharScale(range) : 0.f;
  rect = RO50::TRect(0, 0, Round(width), Round(height));
}

void cTextGraphic::GetLineRect(int line, float scale, RO50::TRect& rect) const {
  if (line < 0 || line >= int(m_lines.size())) {
    rect = RO50::TRect();
    return;
  }
  const int first = m_lineStarts[size_t(line)];
  MeasureRange(first, first + int(m_lines[size_t(line)].length_u()), scale, rect);
}

float cTextGraphic::HorizontalOffset(int lineWidth) const {
  // Centring wins when both flags are set. A line wider than the box gives a negative offset and
  // sticks out on the left, by half the excess when centred.
  if (m_flags & kCenterH) return float(m_boxWidth - lineWidth) * 0.5f;
  if (m_flags & kAlignRight) return float(m_boxWidth - lineWidth);
  return 0.f;
}

void cTextGraphic::GetTextBounds(RO50::TRect& rect, float scale) const {
  if (m_lines.empty()) {
    rect = RO50::TRect();
    return;
  }
  int left = INT_MAX;
  int right = 0;
  float total = 0;
  for (int i = 0; i < int(m_lines.size()); ++i) {
    RO50::TRect line;
    GetLineRect(i, scale, line);
    const int dx = Round(HorizontalOffset(line.Width()));
    left = std::min(left, dx);
    right = std::max(right, dx + line.Width());
    total += float(line.Height() + m_linePadding);
  }
  // Padding belongs between lines, so the one added after the last line is taken off. Two lines of
  // 20 with padding 4 are 44 high and, centred in a box of 100, reach from 28 to 72.
  total -= float(m_linePadding);
  float v = 0;
  if (m_flags & kCenterV) v = (float(m_boxHeight) - total) * 0.5f;
  else if (m_flags & kAlignBottom) v = float(m_boxHeight) - total;
  rect = RO50::TRect(left, Round(v), right, Round(v + total));
}

// Not rounded, unlike the horizontal offset in Draw: a text 45 high centred in a box of 100 starts
// at 27.5.
float cTextGraphic::GetVerticalOffset() const {
  RO50::TRect bounds;
  GetTextBounds(bounds, 1.f);
  if (m_flags & kCenterV) return float(m_boxHeight - bounds.Height()) * 0.5f;
  if (m_flags & kAlignBottom) return float(m_boxHeight - bounds.Height());
  return 0.f;
}

// ---- drawing ----

void cTextGraphic::Draw(const RO50::TVec2& position, float scale, float alpha) {
  const float v = GetVerticalOffset();
  float lineTop = 0;
  // Runs through m_chars across all lines. This works because the joined string holds no break
  // characters, so each line starts where the previous one ended.
  int index = 0;
  for (int i = 0; i < int(m_lines.size()); ++i) {
    stTextStyle lineStyle;
    GetLineStyle(i, lineStyle);
    RO50::TRect lineRect;
    GetLineRect(i, scale, lineRect);
    float penX = position.x + float(Round(HorizontalOffset(lineRect.Width())));
    const float y = position.y + lineTop + v + float(m_linePadding * i);
    const int count = int(m_lines[size_t(i)].length_u());

    // Underlines run over characters of one look; a segment is drawn when the look changes.
    stTextStyle segment;
    GetStyleAt(index, segment);
    float segmentStart = penX;
    for (int c = 0; c < count; ++c) {
      // DrawChar moves penX on. The first character of a line gets -1 as its predecessor, so no
      // kerning reaches across lines.
      DrawChar(index + c, scale, alpha, lineStyle, penX, y,
               c > 0 ? int(GetCharAt(index + c - 1)) : -1);
      if (c + 1 == count) break;
      stTextStyle next;
      GetStyleAt(index + c + 1, next);
      if (!SameLook(segment, next)) {
        // penX is already past character c, so it is both the end of the old segment and the start
        // of the new one.
        if (segment.underline) DrawUnderline(segment, scale, alpha, segmentStart, penX, y);
        segment = next;
        segmentStart = penX;
      }
    }
    // The loop draws a segment when a different look follows, which leaves the last one of the
    // line to be drawn here.
    if (count > 0 && segment.underline)
      DrawUnderline(segment, scale, alpha, segmentStart, penX, y);
    lineTop += float(lineRect.Height());
    index += count;
  }
}

void cTextGraphic::DrawChar(int index, float scale, float alpha, const stTextStyle& lineStyle,
                            float& penX, float y, int previous) const {
  stTextStyle style;
  GetStyleAt(index, style);
  if (!style.font) return;
  const stFontGlyph* glyph = style.font->FindGlyph(GetCharAt(index));
  if (!glyph || glyph->rect.Width() == 0 || glyph->rect.Height() == 0) return;

  const float f = scale * CharScale(style);
  const float g = CharScale(lineStyle);
  // The line's style is that of its largest characters. At scale 1 with a base of 26, a line
  // factor of 1 and a character factor of 0.5, the small glyph starts 13 lower (26 - 13), so both
  // stand on the same base line.
  const float lineBase = lineStyle.font ? lineStyle.font->m_base : 0.f;
  // Characters of different sizes share the line's base line.
  const float top = y + lineBase * g + glyph->offset.y * f - style.font->m_base * f;

  float kerning = 0;
  if (previous >= 0 && previous <= 0xFFFF) {
    // The pair is stored with the second character, so the lookup goes by the code of the one
    // before. The range test above keeps the cast from turning a larger code into another
    // character.
    const auto it = glyph->kerning.find(uint16_t(previous));
    if (it != glyph->kerning.end()) kerning = KerningToPixels(it->second, *style.font);
  }
  penX += (kerning + glyph->offset.x) * f;

  const std::shared_ptr<RO50::TTexture> page = style.font->GetPageTexture(glyph->page);
  RO50::TSpriteParams params;
  // The colour's own alpha goes into params.alpha, multiplied by that of the call, so it is set to
  // 1 here.
  params.color = RO50::TColor(style.color.r, style.color.g, style.color.b, 1.f);
  params.alpha = alpha * style.color.a;
  params.srcRect = glyph->rect;
  params.flags = RO50::TSpriteParams::kUseSourceRect | RO50::TSpriteParams::kFiltered;
  params.blend = m_blendMode;
  auto drawAt = [&](float x, float yy) {
    // Without a page nothing is drawn but the pen still moves, so the rest of the line keeps its
    // place.
    if (!page) return;
    // x and yy are already scaled, so the factor f applies to the glyph alone; m_matrix then
    // transforms the placed glyph along with the whole text.
    params.matrix = RO50::TMat3::GetScale(f, f) * RO50::TMat3::GetTranslation(x, yy) * m_matrix;
    page->Draw(params);
  };
  drawAt(penX, top);
  // Bold is the same glyph drawn a second time, one font pixel further right. The pen keeps that
  // step, so the next character makes room for it.
  if (style.bold) {
    penX += f;
    drawAt(penX, top - scale * f);
  }
  // Takes the glyph's offset back out, which served the drawing only, and adds the advance;
  // kerning stays in. From 100 with offset 2, advance 20, spacing 1 and factor 0.5, a plain glyph
  // is drawn at 101 and the pen ends at 110.5.
  penX = penX - glyph->offset.x * f + f * (float(m_charSpacing) + glyph->xadvance);
}

// Stretches the font's "_" glyph over the whole segment instead of repeating it: a segment of 60
// with a glyph 12 wide is drawn at five times its width.
void cTextGraphic::DrawUnderline(const stTextStyle& style, float scale, float alpha, float x0,
                                 float x1, float y) const {
  if (!style.font) return;
  const stFontGlyph* glyph = style.font->FindGlyph('_');
  const float height = style.font->m_lineHeight - 3.f;
  // The glyph's width and this height are divisors below, so neither may be zero.
  if (!glyph || glyph->rect.Width() == 0 || height == 0.f) return;
  const std::shared_ptr<RO50::TTexture> page = style.font->GetPageTexture(glyph->page);
  if (!page) return;
  RO50::TSpriteParams params;
  params.matrix = RO50::TMat3::GetScale((x1 - x0) / float(glyph->rect.Width()),
                                        scale * float(style.size) / height) *
                  RO50::TMat3::GetTranslation(x0, y) * m_matrix;
  params.color = RO50::TColor(style.color.r, style.color.g, style.color.b, 1.f);
  params.alpha = alpha * style.color.a;
  params.srcRect = glyph->rect;
  params.flags = RO50::TSpriteParams::kUseSourceRect | RO50::TSpriteParams::kFiltered;
  params.blend = m_blendMode;
  page->Draw(params);
}
