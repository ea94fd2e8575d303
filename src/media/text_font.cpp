#include "media/text_font.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/framework/content_reader.h"
#include "platform/framework/debug.h"
#include "platform/framework/file.h"
#include "platform/framework/texture.h"
#include "xml/ini_document.h"
#include "xml/xml_helpers.h"

namespace {

// The folder of a font name, with its trailing "/" ("" when there is none): page images are
// named relative to it.
std::string FontDirectory(const std::string& name) {
  const size_t slash = name.find_last_of('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

int ToInt(const std::string& s) { return int(std::strtol(s.c_str(), nullptr, 10)); }
float ToFloat(const std::string& s) { return std::strtof(s.c_str(), nullptr); }

// The character at i of an attribute name, 0 past its end: the text form tells attribute
// names apart by a few letters, and a short name must not be read beyond.
char At(const std::string& s, size_t i) { return i < s.size() ? s[i] : '\0'; }

// The parts of a comma-separated list, as many as there are (at most max).
std::vector<std::string> SplitList(const std::string& text, size_t max) {
  std::vector<std::string> parts;
  SplitString(text, parts, ",", false);
  if (parts.size() > max) parts.resize(max);
  return parts;
}

// Reads "up,right,down,left" into the font's order right, up, left, down. Missing parts keep
// their value.
void ReadPadding(const std::string& text, int padding[4], const std::string& file) {
  const std::vector<std::string> parts = SplitList(text, 4);
  static const int kSlot[4] = {1, 0, 3, 2};
  for (size_t i = 0; i < parts.size(); ++i) padding[kSlot[i]] = ToInt(parts[i]);
  if (parts.size() < 4)
    pfWriteDbg("%s: font padding '%s' has fewer than four parts\n", file.c_str(), text.c_str());
}

void ReadSpacing(const std::string& text, RO50::TVec2& spacing, const std::string& file) {
  const std::vector<std::string> parts = SplitList(text, 2);
  if (parts.size() > 0) spacing.x = ToFloat(parts[0]);
  if (parts.size() > 1) spacing.y = ToFloat(parts[1]);
  if (parts.size() < 2)
    pfWriteDbg("%s: font spacing '%s' has fewer than two parts\n", file.c_str(), text.c_str());
}

// A glyph's place on its page. Content may give any int, so each value is kept within
// 2^20 pixels either way (far past any page): the edges and the width then never overflow.
RO50::TRect GlyphRect(int x, int y, int width, int height, const std::string& file, long id) {
  constexpr int kLimit = 1 << 20;
  const int cx = std::clamp(x, -kLimit, kLimit), cy = std::clamp(y, -kLimit, kLimit);
  const int cw = std::clamp(width, -kLimit, kLimit), ch = std::clamp(height, -kLimit, kLimit);
  if (cx != x || cy != y || cw != width || ch != height)
    pfWriteDbg("%s: font char %ld: place %d,%d size %dx%d is out of range, clamped to %d\n",
               file.c_str(), id, x, y, width, height, kLimit);
  return RO50::TRect(cx, cy, cx + cw, cy + ch);
}

// A character code read from content as a glyph key; false (with a debug line) for a code
// the 16-bit glyph table cannot hold, rather than folding it onto another character.
bool ToCode(long value, uint16_t& code, const std::string& file, const char* what) {
  if (value < 0 || value > 0xFFFF) {
    pfWriteDbg("%s: font %s %ld is not a 16-bit character code, skipped\n", file.c_str(), what,
               value);
    return false;
  }
  code = uint16_t(value);
  return true;
}

// One "name=value" attribute of a text-form line. A value in double quotes may hold blanks;
// the quotes are not part of it.
struct stFntAttribute {
  std::string name;
  std::string value;
  bool hasValue = false;
};

// Splits a text-form line into its first word and its attributes.
void SplitFntLine(std::string_view line, std::string& tag, std::vector<stFntAttribute>& attrs) {
  size_t i = 0;
  const size_t n = line.size();
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (i < n && blank(line[i])) ++i;
  while (i < n && !blank(line[i])) tag += line[i++];
  while (i < n) {
    while (i < n && blank(line[i])) ++i;
    if (i >= n) break;
    stFntAttribute a;
    while (i < n && !blank(line[i]) && line[i] != '=') a.name += line[i++];
    if (i < n && line[i] == '=') {
      a.hasValue = true;
      ++i;
      if (i < n && line[i] == '"') {
        ++i;
        while (i < n && line[i] != '"') a.value += line[i++];
        if (i < n) ++i;  // the closing quote
      }
      while (i < n && !blank(line[i])) a.value += line[i++];
    }
    attrs.push_back(std::move(a));
  }
}

}  // namespace

cTextFont::~cTextFont() = default;

const stFontGlyph* cTextFont::FindGlyph(uint32_t code) const {
  if (code > 0xFFFF) return nullptr;
  const auto it = m_glyphs.find(uint16_t(code));
  return it == m_glyphs.end() ? nullptr : &it->second;
}

std::shared_ptr<RO50::TTexture> cTextFont::GetPageTexture(int page) const {
  if (page < 0 || page >= int(m_pageTextures.size())) return nullptr;
  std::shared_ptr<RO50::TTexture>& texture = m_pageTextures[size_t(page)];
  if (!texture && size_t(page) < m_pageFiles.size() && !m_pageFiles[size_t(page)].empty()) {
    // Asked once: a page that cannot be had says so once and stays null.
    texture = RO50::TTexture::Get(m_pageFiles[size_t(page)]);
    m_pageFiles[size_t(page)].clear();
  }
  return texture;
}

void cTextFont::CollectPageFiles(std::vector<std::string>& out) const {
  for (const std::string& file : m_pageFiles)
    if (!file.empty()) out.push_back(file);
}

bool cTextFont::NamePage(size_t page, const std::string& path) {
  if (page >= m_pageTextures.size()) m_pageTextures.resize(page + 1);
  if (page >= m_pageFiles.size()) m_pageFiles.resize(page + 1);
  m_pageTextures[page] = nullptr;
  m_pageFiles[page] = path;
  if (!RO50::TTexture::HasFile(path)) {
    // Said now, as the load finds it (TTexture's own line).
    m_pageFiles[page].clear();
    m_pageTextures[page] = RO50::TTexture::Get(path);
    return m_pageTextures[page] != nullptr;
  }
  // A font is loaded with the tree that first shows it, on the frame that builds the tree:
  // its pages are decoded meanwhile instead of on that frame, and go to the display in the
  // steps that make the tree's pictures ready, before the first text.
  RO50::TTexture::Prefetch({path});
  return true;
}

void cTextFont::Load(const RO50::str& name) {
  m_name = name;
  if (LoadXml(name + ".xml")) return;
  if (LoadFnt(name + ".fnt")) return;
  LoadIni(name + ".ini");
}

bool cTextFont::LoadXml(const RO50::str& path) {
  stXmlDocument doc;
  if (!XmlLoadDocument(doc, path.std())) {
    XmlReleaseDocument(doc);
    return false;
  }
  const std::string& file = path.std();
  const std::string dir = FontDirectory(m_name.std());
  RO50::TiXmlNode* font = XmlFindPath(doc, "font");
  if (!font) {
    XmlReleaseDocument(doc);
    return true;
  }

  RO50::TiXmlNode* info = XmlFindPath(font, "info");
  XmlGetInt(info, "size", m_size);
  XmlGetFloat(info, "stretchH", m_stretchH);
  std::string text;
  if (XmlGetString(info, "padding", text)) ReadPadding(text, m_padding, file);
  if (XmlGetString(info, "spacing", text)) ReadSpacing(text, m_spacing, file);

  RO50::TiXmlNode* common = XmlFindPath(font, "common");
  XmlGetFloat(common, "lineHeight", m_lineHeight);
  XmlGetFloat(common, "base", m_base);
  XmlGetFloat(common, "scaleW", m_scale.x);
  XmlGetFloat(common, "scaleH", m_scale.y);
  XmlGetInt(common, "pages", m_pages);
  XmlGetInt(common, "packed", m_packed);
  XmlGetInt(common, "alphaChnl", m_alphaChnl);
  XmlGetInt(common, "redChnl", m_redChnl);
  XmlGetInt(common, "greenChnl", m_greenChnl);
  XmlGetInt(common, "blueChnl", m_blueChnl);

  if (m_pages < 0 || m_pages > 4096) {
    pfWriteDbg("%s: font pages %d out of range, using 0\n", file.c_str(), m_pages);
    m_pages = 0;
  }
  m_pageTextures.assign(size_t(m_pages), nullptr);
  m_pageFiles.assign(size_t(m_pages), std::string());
  XmlForEachChild(XmlFindPath(font, "pages"), "page", [&](RO50::TiXmlNode* page) {
    int id = 0;
    XmlGetInt(page, "id", id);
    std::string name;
    if (!XmlGetString(page, "file", name) || name.empty()) return true;
    if (id < 0 || id >= int(m_pageTextures.size())) {
      pfWriteDbg("%s: font page id %d not in 0..%d, page '%s' skipped\n", file.c_str(), id,
                 int(m_pageTextures.size()) - 1, name.c_str());
      return true;
    }
    // A page image that is not there ends the walk; the glyphs still load.
    return NamePage(size_t(id), dir + name);
  });

  m_glyphs.clear();
  XmlForEachChild(XmlFindPath(font, "chars"), "char", [&](RO50::TiXmlNode* ch) {
    int id = 0;
    XmlGetInt(ch, "id", id);
    uint16_t code = 0;
    if (!ToCode(id, code, file, "char id")) return true;
    stFontGlyph& g = m_glyphs[code];
    int x = g.rect.left, y = g.rect.top;
    int width = g.rect.Width(), height = g.rect.Height();
    XmlGetInt(ch, "x", x);
    XmlGetInt(ch, "y", y);
    XmlGetInt(ch, "width", width);
    XmlGetInt(ch, "height", height);
    XmlGetFloat(ch, "xoffset", g.offset.x);
    XmlGetFloat(ch, "yoffset", g.offset.y);
    XmlGetFloat(ch, "xadvance", g.xadvance);
    XmlGetInt(ch, "page", g.page);
    XmlGetInt(ch, "chnl", g.chnl);
    g.rect = GlyphRect(x, y, width, height, file, id);
    return true;
  });

  XmlForEachChild(XmlFindPath(font, "kernings"), "kerning", [&](RO50::TiXmlNode* k) {
    int first = 0, second = 0;
    float amount = 0;
    XmlGetInt(k, "first", first);
    XmlGetInt(k, "second", second);
    XmlGetFloat(k, "amount", amount);
    uint16_t a = 0, b = 0;
    if (!ToCode(first, a, file, "kerning first") || !ToCode(second, b, file, "kerning second"))
      return true;
    m_glyphs[b].kerning[a] = amount;
    return true;
  });
  XmlReleaseDocument(doc);
  return true;
}

bool cTextFont::LoadFnt(const RO50::str& path) {
  std::string text;
  if (!RO50::ReadContentFile(path.std(), RO50::enFileKind::kText, text)) return false;
  ParseFnt(text, path.std(), FontDirectory(m_name.std()));
  return true;
}

void cTextFont::ParseFnt(std::string_view text, const std::string& file, const std::string& dir) {
  m_glyphs.clear();
  size_t lineStart = 0;
  while (lineStart < text.size()) {
    size_t lineEnd = text.find('\n', lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = text.size();
    std::string_view line = text.substr(lineStart, lineEnd - lineStart);
    lineStart = lineEnd + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    std::string tag;
    std::vector<stFntAttribute> attrs;
    SplitFntLine(line, tag, attrs);
    for (const stFntAttribute& a : attrs) {
      if (!a.hasValue)
        pfWriteDbg("%s: font line '%s': attribute '%s' has no value, skipped\n", file.c_str(),
                   tag.c_str(), a.name.c_str());
    }

    if (tag == "info") {
      for (const stFntAttribute& a : attrs) {
        if (!a.hasValue) continue;
        const std::string& n = a.name;
        if (At(n, 0) == 'o') m_infoO = ToInt(a.value);
        else if (At(n, 0) == 'p') ReadPadding(a.value, m_padding, file);
        else if (At(n, 0) == 's' && At(n, 1) == 'i') m_size = ToInt(a.value);
        else if (At(n, 0) == 's' && At(n, 1) == 't') m_stretchH = ToFloat(a.value);
        else if (At(n, 0) == 's' && At(n, 1) == 'p') ReadSpacing(a.value, m_spacing, file);
      }
    } else if (tag == "common") {
      for (const stFntAttribute& a : attrs) {
        if (!a.hasValue) continue;
        const std::string& n = a.name;
        switch (At(n, 0)) {
          case 'a': m_alphaChnl = ToInt(a.value); break;
          case 'b':
            if (At(n, 1) == 'l') m_blueChnl = ToInt(a.value);
            else m_base = ToFloat(a.value);
            break;
          case 'g': m_greenChnl = ToInt(a.value); break;
          case 'l': m_lineHeight = ToFloat(a.value); break;
          case 'p':
            if (At(n, 2) == 'g') m_pages = ToInt(a.value);
            else m_packed = ToInt(a.value);
            break;
          case 'r': m_redChnl = ToInt(a.value); break;
          case 's':
            if (At(n, 5) == 'W') m_scale.x = ToFloat(a.value);
            else m_scale.y = ToFloat(a.value);
            break;
          default: break;
        }
      }
    } else if (tag == "char") {
      // The attributes of one line make one glyph, whatever their order.
      stFontGlyph g;
      long id = -1;
      bool hasId = false;
      int x = 0, y = 0, width = 0, height = 0;
      for (const stFntAttribute& a : attrs) {
        if (!a.hasValue) continue;
        const std::string& n = a.name;
        switch (At(n, 0)) {
          case 'i': id = std::strtol(a.value.c_str(), nullptr, 10); hasId = true; break;
          case 'x':
            if (At(n, 1) == '\0') x = ToInt(a.value);
            else if (At(n, 1) == 'o') g.offset.x = ToFloat(a.value);
            else g.xadvance = ToFloat(a.value);
            break;
          case 'y':
            if (At(n, 1) == 'o') g.offset.y = ToFloat(a.value);
            else y = ToInt(a.value);
            break;
          case 'w': width = ToInt(a.value); break;
          case 'h': height = ToInt(a.value); break;
          case 'p': g.page = ToInt(a.value); break;
          case 'c': g.chnl = ToInt(a.value); break;
          default: break;
        }
      }
      g.rect = GlyphRect(x, y, width, height, file, id);
      uint16_t code = 0;
      if (!hasId) {
        pfWriteDbg("%s: font char line without id, skipped\n", file.c_str());
      } else if (ToCode(id, code, file, "char id")) {
        m_glyphs.emplace(code, std::move(g));  // a repeated id keeps the first glyph
      }
    } else if (tag == "page") {
      for (const stFntAttribute& a : attrs) {
        if (a.hasValue && At(a.name, 0) == 'f') NamePage(m_pageTextures.size(), dir + a.value);
      }
    } else if (tag == "kerning") {
      long first = 0, second = 0;
      float amount = 0;
      for (const stFntAttribute& a : attrs) {
        if (!a.hasValue) continue;
        switch (At(a.name, 0)) {
          case 'f': first = std::strtol(a.value.c_str(), nullptr, 10); break;
          case 's': second = std::strtol(a.value.c_str(), nullptr, 10); break;
          case 'a': amount = ToFloat(a.value); break;
          default: break;
        }
      }
      uint16_t a = 0, b = 0;
      if (ToCode(first, a, file, "kerning first") && ToCode(second, b, file, "kerning second"))
        m_glyphs[b].kerning[a] = amount;
    }
    // "chars", "kernings" and unknown lines carry nothing we use.
  }
}

void cTextFont::LoadIni(const RO50::str& path) {
  cIniFile ini(path.std());
  ini.FindSection("General");  // looked up for its presence only; no key of it is used
  m_pageTextures.clear();
  m_pageFiles.clear();
  NamePage(0, m_name.std());

  int tallest = 0;
  if (ini.FindSection("Charlist") && ini.FirstKey()) {
    for (; !ini.IsEndOfSection(); ini.NextKey()) {
      const std::string key = ini.GetKey();
      const std::string value = ini.GetValue();
      unsigned long code = 0;
      if (std::sscanf(key.c_str(), "%lX", &code) != 1) {
        pfWriteDbg("%s: Charlist key '%s' is not a hexadecimal code, skipped\n", path.c_str(),
                   key.c_str());
        continue;
      }
      if (code >= 0x10000) continue;
      short x = 0, y = 0, width = 0, height = 0;
      float unused1 = 0, unused2 = 0;
      std::sscanf(value.c_str(), "%hi %hi %hi %hi %f %f", &x, &y, &width, &height, &unused1,
                  &unused2);
      stFontGlyph& g = m_glyphs[uint16_t(code)];
      g.rect = RO50::TRect(x, y, x + width, y + height);
      g.xadvance = width;
      if (height > tallest) tallest = height;
    }
  }
  m_lineHeight = float(tallest);
  m_pages = 1;
  m_scale = RO50::TVec2(1, 1);
  m_size = 94;

  if (ini.FindSection("KerningPairs") && ini.FirstKey()) {
    for (; !ini.IsEndOfSection(); ini.NextKey()) {
      const std::string value = ini.GetValue();
      unsigned first = 0, second = 0;
      float amount = 0;
      if (std::sscanf(value.c_str(), "%X %X %f", &first, &second, &amount) < 2) continue;
      if (first > 0xFFFF || second > 0xFFFF) continue;
      auto it = m_glyphs.find(uint16_t(second));
      if (it != m_glyphs.end()) it->second.kerning[uint16_t(first)] = amount;
    }
  }
}

cFontManager& cFontManager::Instance() {
  static cFontManager instance;
  return instance;
}

cFontManager::cFontManager() = default;
cFontManager::~cFontManager() = default;

std::shared_ptr<cTextFont> cFontManager::GetFont(const RO50::str& name) {
  if (name.empty()) return m_fonts.empty() ? nullptr : m_fonts.front();
  for (const auto& font : m_fonts) {
    if (font->m_name == name) return font;
  }
  auto font = std::make_shared<cTextFont>();
  font->Load(name);
  m_fonts.push_back(font);
  return font;
}
