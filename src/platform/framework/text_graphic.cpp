// TTextGraphic over SDL2_ttf.
#include "platform/framework/text_graphic.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "platform/framework/content_reader.h"
#include "platform/framework/debug.h"
#include "platform/framework/file.h"
#include "platform/framework/texture.h"

namespace RO50 {
namespace {

// Turns a block of text into a picture and draws it line by line. The setters only mark the layout
// stale; Layout then breaks the text into measured lines and marks the picture stale, Render
// paints those lines in white into one texture, and Draw places each as a tinted sprite. Methods
// that need lines or pixels run these steps first, so callers need no set order. Fonts come from
// one table shared by all texts, read on first use and kept without a lock.
struct stFontTable {
  std::string path = "fonts/fonts.xml";
  bool loaded = false;
  std::vector<std::pair<std::string, std::string>> files;  // name, resolved .ttf path
  // Keyed by resolved file and clamped size, so two names for one file share a font. A null entry
  // records a failed open.
  std::map<std::pair<std::string, int>, TTF_Font*> open;
  // The bytes of each face read so far; SDL_ttf reads them for as long as a font is open.
  std::map<std::string, std::string> faces;
  ~stFontTable() {
    // Fonts close in the body, while the face bytes they read still exist, and before SDL_ttf
    // shuts down.
    for (auto& [key, font] : open)
      if (font) TTF_CloseFont(font);
    if (TTF_WasInit()) TTF_Quit();
  }
};

stFontTable& Fonts() {
  static stFontTable t;
  return t;
}

void CloseFonts() {
  for (auto& [key, font] : Fonts().open)
    if (font) TTF_CloseFont(font);
  // The fonts are closed before their face bytes go, since an open font still reads them.
  Fonts().open.clear();
  Fonts().faces.clear();
}

void LoadFontTable() {
  stFontTable& t = Fonts();
  if (t.loaded) return;
  // Set before the attempt, so a table that does not load is tried and reported once, until
  // SetFontTable clears the flag.
  t.loaded = true;
  t.files.clear();
  const std::string file = ResolvePath(t.path);
  TiXmlDocument doc;
  if (!LoadXmlFile(doc, t.path)) {
    pfWriteDbg("TTextGraphic: font table '%s' does not load\n", t.path.c_str());
    return;
  }
  const size_t slash = file.find_last_of('/');
  // Keeps the trailing slash: "data/fonts/fonts.xml" gives "data/fonts/", and "a.ttf" becomes
  // "data/fonts/a.ttf".
  const std::string folder = slash == std::string::npos ? "" : file.substr(0, slash + 1);
  const TiXmlElement* root = doc.RootElement();
  for (const TiXmlElement* e = root ? root->FirstChildElement("font") : nullptr; e;
       e = e->NextSiblingElement("font")) {
    const char* name = e->Attribute("name");
    const char* ttf = e->Attribute("file");
    if (!name || !ttf || !*ttf) {
      pfWriteDbg("TTextGraphic: %s: a font without name or file is skipped\n", t.path.c_str());
      continue;
    }
    const std::string f = ttf[0] == '/' ? std::string(ttf) : folder + ttf;
    t.files.emplace_back(name, f);
  }
}

// The table owns the returned font: callers must not close it, nor keep it past SetFontTable,
// which closes it. Null when SDL_ttf, the table or the face fails.
TTF_Font* OpenFont(const std::string& name, int size) {
  if (!TTF_WasInit() && TTF_Init() != 0) {
    pfWriteDbg("TTextGraphic: SDL_ttf does not start (%s)\n", TTF_GetError());
    return nullptr;
  }
  LoadFontTable();
  stFontTable& t = Fonts();
  if (t.files.empty()) return nullptr;
  std::string file = t.files.front().second;
  bool found = name.empty();
  for (const auto& [n, f] : t.files) {
    if (n == name) {
      file = f;
      found = true;
      break;
    }
  }
  if (!found)
    pfWriteDbg("TTextGraphic: font '%s' is not in %s, using '%s'\n", name.c_str(),
               t.path.c_str(), t.files.front().first.c_str());
  // Clamped before the key is made, so sizes 600 and 512 share one entry.
  size = std::clamp(size, 1, 512);
  auto key = std::make_pair(file, size);
  auto it = t.open.find(key);
  if (it != t.open.end()) return it->second;
  // The face is read through the content reader, so a folder or a huge file named as a face
  // is refused like a missing one.
  auto face = t.faces.find(file);
  if (face == t.faces.end()) {
    std::string bytes;
    if (!ReadContentFile(file, enFileKind::kFont, bytes)) bytes.clear();
    // A failed read is stored as an empty string, so the file is not read again. Map entries stay
    // put as others are added, which keeps the address given to SDL valid.
    face = t.faces.emplace(file, std::move(bytes)).first;
  }
  TTF_Font* font = nullptr;
  if (!face->second.empty()) {
    // The stream points at the stored bytes without copying them; the 1 passed on makes SDL_ttf
    // close the stream itself.
    SDL_RWops* rw = SDL_RWFromConstMem(face->second.data(), int(face->second.size()));
    font = rw ? TTF_OpenFontRW(rw, 1, size) : nullptr;
  }
  if (!font) pfWriteDbg("TTextGraphic: cannot open font '%s' (%s)\n", file.c_str(), TTF_GetError());
  t.open[key] = font;
  return font;
}

// Width in unscaled pixels. A failed measurement counts as 0, which fits a box of any positive
// width and so ends the wrapping loops.
int TextWidth(TTF_Font* font, const std::string& s) {
  if (s.empty()) return 0;
  int w = 0, h = 0;
  if (TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0;
  return w;
}

// Steps over one character by skipping continuation bytes: from the start of a two-byte character
// at 0 it returns 2. It advances at least one byte even on malformed text, so callers cannot
// stall.
size_t Utf8Next(const std::string& s, size_t i) {
  ++i;
  while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  return i;
}

}  // namespace

// Opens no font and measures nothing; both dirty flags start true, so the first use does the work.
std::unique_ptr<TTextGraphic> TTextGraphic::Create(const std::string& text, int boxWidth,
                                                   int boxHeight, int flags,
                                                   const std::string& font, int size,
                                                   const TColor& color) {
  std::unique_ptr<TTextGraphic> g(new TTextGraphic());
  g->m_text = text;
  g->m_boxW = boxWidth;
  g->m_boxH = boxHeight;
  g->m_flags = flags;
  g->m_font = font;
  g->m_size = size;
  g->m_color = color;
  return g;
}

std::string TTextGraphic::FontFile(const std::string& name) {
  LoadFontTable();
  const stFontTable& t = Fonts();
  for (const auto& [n, f] : t.files)
    if (n == name) return f;
  return t.files.empty() ? std::string() : t.files.front().second;
}

// Texts already laid out keep their lines and picture until their text or box changes.
void TTextGraphic::SetFontTable(const std::string& path) {
  CloseFonts();
  Fonts().path = path;
  Fonts().loaded = false;
}

TTextGraphic::~TTextGraphic() = default;

void TTextGraphic::SetText(const std::string& text) {
  if (text == m_text) return;
  m_text = text;
  m_layoutDirty = true;
}

void TTextGraphic::SetTextRect(int width, int height) {
  if (width == m_boxW && height == m_boxH) return;
  m_boxW = width;
  m_boxH = height;
  m_layoutDirty = true;
}

// Padding is applied only when lines are placed, not in the texture, so neither dirty flag is
// needed.
void TTextGraphic::SetLinePadding(int padding) { m_padding = padding; }

void TTextGraphic::SetRotation(float degrees, const TVec2& pivot) {
  m_rotation = degrees;
  m_pivot = pivot;
}

int TTextGraphic::GetLineCount() {
  Layout();
  return int(m_lines.size());
}

int TTextGraphic::GetLineHeight() {
  Layout();
  return m_lineHeight;
}

int TTextGraphic::GetLineGap() {
  Layout();
  return m_fontGap + m_padding;
}

void TTextGraphic::Layout() {
  if (!m_layoutDirty) return;
  m_layoutDirty = false;
  m_textureDirty = true;
  m_lines.clear();
  TTF_Font* font = OpenFont(m_font, m_size);
  if (!font) {
    m_lineHeight = m_fontGap = 0;
    return;
  }
  m_lineHeight = TTF_FontHeight(font);
  m_fontGap = std::max(0, TTF_FontLineSkip(font) - m_lineHeight);
  // The font's metrics are set by now, so an empty text has no lines but still reports its line
  // height.
  if (m_text.empty()) return;
  const bool wrap = m_boxW > 0;
  size_t start = 0;
  // A line ends at "\n" or at the mark-up break "<br\>", which texts joined for the
  // mark-up engine carry, so either engine breaks them at the same places.
  static const std::string kBreak = "<br\\>";
  // The bound includes the end itself, so "a\n" gives two lines, "a" and an empty one.
  while (start <= m_text.size()) {
    size_t end = m_text.find('\n', start);
    if (end == std::string::npos) end = m_text.size();
    size_t skip = 1;
    const size_t br = m_text.find(kBreak, start);
    // The earlier break wins: in "a<br\>b\nc" the first line ends at 1, and skipping 5 characters
    // starts the next at 6.
    if (br != std::string::npos && br < end) {
      end = br;
      skip = kBreak.size();
    }
    std::string para = m_text.substr(start, end - start);
    if (!para.empty() && para.back() == '\r') para.pop_back();
    // Greedy wrap: words separated by spaces; a space at a break is dropped.
    std::string line;
    size_t i = 0;
    bool any = false;
    while (i < para.size()) {
      size_t j = para.find(' ', i);
      if (j == std::string::npos) j = para.size();
      const std::string word = para.substr(i, j - i);
      // Leading spaces vanish because an empty line takes the word alone, while "a  b" keeps both
      // inner spaces.
      const std::string candidate = line.empty() ? word : line + " " + word;
      if (!wrap || TextWidth(font, candidate) <= m_boxW) {
        line = candidate;
      } else {
        if (!line.empty()) {
          m_lines.push_back({line, TextWidth(font, line)});
          any = true;
        }
        line = word;
        // A word wider than the box breaks between characters.
        while (TextWidth(font, line) > m_boxW) {
          size_t cut = 0, k = 0;
          while (k < line.size()) {
            const size_t n = Utf8Next(line, k);
            // The first character is accepted even if too wide, so each cut makes progress. With
            // 10-pixel characters and a box of 25, "abcdef" is cut into "ab" and "cd", and "ef"
            // stays open for the next word.
            if (cut > 0 && TextWidth(font, line.substr(0, n)) > m_boxW) break;
            cut = n;
            k = n;
          }
          // A single character wider than the box stays whole; cutting it would leave an empty
          // remainder.
          if (cut >= line.size()) break;
          m_lines.push_back({line.substr(0, cut), TextWidth(font, line.substr(0, cut))});
          any = true;
          line = line.substr(cut);
        }
      }
      i = j + 1;
    }
    // An empty paragraph still adds one blank line, which preserves empty rows in the text.
    if (!line.empty() || !any) m_lines.push_back({line, TextWidth(font, line)});
    if (end >= m_text.size()) break;
    start = end + skip;
  }
}

void TTextGraphic::Render() {
  Layout();
  if (!m_textureDirty) return;
  // Cleared before the work, so a failure leaves no retry each frame; the next layout sets it
  // again.
  m_textureDirty = false;
  m_texture.reset();
  if (m_lines.empty() || m_lineHeight <= 0) return;
  TTF_Font* font = OpenFont(m_font, m_size);
  if (!font) return;
  // Starts at 1 because TTexture::Create refuses a width of 0, which a text of blank lines would
  // give.
  int maxW = 1;
  for (const auto& l : m_lines) maxW = std::max(maxW, l.width);
  // Rows are packed without gaps: three lines of height 20 make a texture 60 high. A side above
  // 16384 is refused, and nothing is drawn.
  m_texture = TTexture::Create(maxW, m_lineHeight * int(m_lines.size()));
  if (!m_texture) return;
  int pitch = 0;
  // This pitch counts pixels, while an SDL surface's pitch counts bytes. The new texture starts
  // zeroed, so space beside short lines stays transparent.
  uint32_t* px = m_texture->Lock(TTexture::kLockWrite, pitch);
  if (!px) return;
  for (size_t i = 0; i < m_lines.size(); ++i) {
    if (m_lines[i].text.empty()) continue;
    // White lets the sprite colour tint the glyphs, so SetColor needs no new picture.
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, m_lines[i].text.c_str(), {255, 255, 255, 255});
    SDL_Surface* argb = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    if (s) SDL_FreeSurface(s);
    if (!argb) continue;
    SDL_LockSurface(argb);
    // The painted surface may differ from the measured size; without these limits a copy could run
    // into the next row or past the texture.
    const int w = std::min(argb->w, m_texture->GetWidth());
    const int h = std::min(argb->h, m_lineHeight);
    for (int y = 0; y < h; ++y)
      memcpy(px + (size_t(i) * m_lineHeight + y) * pitch,
             static_cast<const uint8_t*>(argb->pixels) + size_t(y) * argb->pitch,
             size_t(w) * 4);
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
  }
  m_texture->Unlock();
}

// Takes a scaled width against the unscaled box; centring wins if both flags are set. For a box of
// 200 and a line of 80 it gives 60 centred, 120 right. A box width of 0 centres the line on the
// position itself.
float TTextGraphic::AlignX(float lineWidth) const {
  if (m_flags & kCenterX) return (m_boxW - lineWidth) * 0.5f;
  if (m_flags & kRight) return m_boxW - lineWidth;
  return 0;
}

float TTextGraphic::AlignY(float blockHeight) const {
  if (m_flags & kCenterY) return (m_boxH - blockHeight) * 0.5f;
  if (m_flags & kBottom) return m_boxH - blockHeight;
  return 0;
}

TRect TTextGraphic::GetTextBounds(float scale) {
  Layout();
  const int n = int(m_lines.size());
  // Gaps lie only between lines: three lines of 20 with a font gap of 4 and padding of 2 give 60 +
  // 12 = 72 at scale 1. Rotation is not counted.
  const float blockH =
      n > 0 ? float(n * m_lineHeight + (n - 1) * (m_fontGap + m_padding)) * scale : 0.f;
  int maxW = 0;
  for (const auto& l : m_lines) maxW = std::max(maxW, l.width);
  const float w = maxW * scale;
  const float x = AlignX(w), y = AlignY(blockH);
  return {int(std::lround(x)), int(std::lround(y)), int(std::lround(x + w)),
          int(std::lround(y + blockH))};
}

void TTextGraphic::MakeAhead() {
  Render();
  if (m_texture) TTexture::UploadAhead(m_texture);
}

void TTextGraphic::Draw(const TVec2& position, float scale, float opacity) {
  Render();
  if (!m_texture || opacity <= 0.f || scale <= 0.f) return;
  const int n = int(m_lines.size());
  const float step = float(m_lineHeight + m_fontGap + m_padding) * scale;
  const float blockH = n * m_lineHeight * scale + (n - 1) * (m_fontGap + m_padding) * scale;
  const float y0 = position.y + AlignY(blockH);
  TMat3 rotation;
  if (m_rotation != 0.f) {
    // The pivot scales with the glyphs although the box does not. The product moves it to the
    // origin, turns, then moves it back.
    const TVec2 p = position + m_pivot * scale;
    rotation = TMat3::GetTranslation(-p.x, -p.y) *
               TMat3::GetRotation(m_rotation * 3.1415927f / 180.f) *
               TMat3::GetTranslation(p.x, p.y);
  }
  for (int i = 0; i < n; ++i) {
    // A blank line needs no sprite, but its index still counts, so later lines keep their place.
    if (m_lines[i].width <= 0) continue;
    TSpriteParams p;
    float x = position.x + AlignX(m_lines[i].width * scale);
    float y = y0 + i * step;
    if (m_rotation == 0.f) {
      // Whole pixels keep unrotated glyphs sharp.
      x = std::floor(x + 0.5f);
      y = std::floor(y + 0.5f);
    }
    // Applied left to right: scale about the row's top left, move into place, then turn about the
    // pivot.
    p.matrix = TMat3::GetScale(scale, scale) * TMat3::GetTranslation(x, y) * rotation;
    p.color = m_color;
    p.alpha = opacity;
    p.srcRect = {0, i * m_lineHeight, m_lines[i].width, (i + 1) * m_lineHeight};
    p.flags = TSpriteParams::kUseSourceRect | TSpriteParams::kFiltered;
    m_texture->Draw(p);
  }
}

}  // namespace RO50
