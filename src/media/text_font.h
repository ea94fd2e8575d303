#pragma once
// Bitmap fonts. A font is one or more page images holding the glyphs plus a description of
// where each glyph lies on its page, how far the pen moves after it and how the gap between
// particular pairs of characters is adjusted. The description is read from the font name N
// followed by ".xml", else ".fnt", else ".ini" (the first form that exists wins).
//
// cFontManager loads each font once and hands out shared references; fonts live until the
// program ends. Readers (the mark-up text) use the fields directly.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/framework/math.h"
#include "platform/framework/str.h"

namespace RO50 {
class TTexture;
}

struct stFontGlyph {
  RO50::TRect rect;            // on the page image: (x, y, x + width, y + height)
  RO50::TVec2 offset;          // xoffset, yoffset
  float xadvance = 0;
  int page = 0;
  int chnl = 0;
  // Amount to add after the preceding character, keyed by that character's code.
  std::map<uint16_t, float> kerning;
};

class cTextFont {
 public:
  virtual ~cTextFont();

  // Reads the font N from N.xml, else N.fnt, else N.ini. The INI form always "succeeds": a
  // font whose three forms are all missing is an empty font with the INI defaults.
  void Load(const RO50::str& name);
  // False when the document does not load; true otherwise, even without a "font" element.
  bool LoadXml(const RO50::str& path);
  // False when the file cannot be opened.
  bool LoadFnt(const RO50::str& path);
  void LoadIni(const RO50::str& path);
  // Reads the text form from memory; file names the source in debug lines, dir is prefixed
  // to page file names.
  void ParseFnt(std::string_view text, const std::string& file, const std::string& dir);

  // Null when the font has no glyph for the code (codes above 0xFFFF never have one).
  const stFontGlyph* FindGlyph(uint32_t code) const;
  // The texture of a page; null when the page is outside the list or could not be had. A
  // page named by the description is taken on the first call: its picture was decoded ahead
  // from the load on (on the decode workers where there are any).
  std::shared_ptr<RO50::TTexture> GetPageTexture(int page) const;
  // The picture files of the pages GetPageTexture has not taken yet: a place that shows the
  // font names them with its own pictures, so that they are decoded and on the display before
  // its first frame instead of made by it.
  void CollectPageFiles(std::vector<std::string>& out) const;

  int m_infoO = 0;          // the text form's info attribute starting with "o"
  int m_size = 0;           // the size the glyphs were made for
  float m_stretchH = 0;
  RO50::TVec2 m_spacing;
  int m_padding[4] = {};    // right, up, left, down
  float m_lineHeight = 0;
  float m_base = 0;         // base line
  RO50::TVec2 m_scale;      // scaleW, scaleH
  int m_pages = 0;
  int m_packed = 0;
  int m_alphaChnl = 0;
  int m_redChnl = 0;
  int m_greenChnl = 0;
  int m_blueChnl = 0;
  // Indexed by page id; a page named by the description stays null here until GetPageTexture
  // takes it (its file waits in m_pageFiles meanwhile).
  mutable std::vector<std::shared_ptr<RO50::TTexture>> m_pageTextures;
  mutable std::vector<std::string> m_pageFiles;
  std::map<uint16_t, stFontGlyph> m_glyphs;
  RO50::str m_name;         // as asked for

 private:
  // The page's picture file, decoded ahead from now on; false when no such file is there.
  bool NamePage(size_t page, const std::string& path);
};

class cFontManager {
 public:
  // The process-wide cache. Tests may build managers of their own.
  static cFontManager& Instance();
  cFontManager();
  virtual ~cFontManager();

  // The cached font of that name, loaded on first use (its pages then go to the display in the
  // steps of decoding ahead: TTexture::UploadAhead). An empty name gives the first font ever
  // loaded, or null while none has been.
  std::shared_ptr<cTextFont> GetFont(const RO50::str& name);

 private:
  std::vector<std::shared_ptr<cTextFont>> m_fonts;
};
