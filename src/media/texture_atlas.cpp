/*
 * Looks an image path up among the entries gathered so far and, on a miss, reads the atlas file of
 * the path's folder and searches only what that added. Resolve passes the folder to LoadFile
 * through m_folder, which becomes the prefix of each id and source. It is therefore set before the
 * load and emptied again afterwards.
 */
#include "media/texture_atlas.h"

#include <algorithm>

#include "xml/xml_helpers.h"

namespace {

bool Contains(const std::vector<std::string>& list, const std::string& s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

}  // namespace

cTextureAtlas::cTextureAtlas() {
  m_entries.reserve(64);
  m_loadedFolders.reserve(4);
}

bool cTextureAtlas::Resolve(const std::string& pathIn, std::string& source, RO50::TRect& rect) {
  const std::string path = pathIn;  // source may be the same string
  for (const auto& e : m_entries)
    if (e.id == path) {
      source = e.source;
      rect = e.rect;
      return true;
    }

  const size_t cut = path.find_last_of("/\\");
  // The separator stays on: "ui/a.png" gives "ui/", and a bare file name gives an empty folder.
  m_folder = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
  // A folder is looked at once: a missing atlas file would give the same answer every time.
  if (Contains(m_loadedFolders, m_folder) || Contains(m_missingFolders, m_folder)) {
    m_folder.clear();
    return false;
  }
  // LoadFile only appends, so the entries from this index on are the new folder's.
  const size_t first = m_entries.size();
  bool found = false;
  if (LoadFile(m_folder + "atlas.xml")) {
    m_loadedFolders.push_back(m_folder);
    for (size_t i = first; i < m_entries.size(); ++i)
      if (m_entries[i].id == path) {
        source = m_entries[i].source;
        rect = m_entries[i].rect;
        found = true;
        break;
      }
  } else {
    m_missingFolders.push_back(m_folder);
  }
  m_folder.clear();
  return found;
}

bool cTextureAtlas::LoadFile(const std::string& path) {
  stXmlDocument doc;
  bool ok = false;
  if (XmlLoadDocument(doc, path)) {
    if (const RO50::TiXmlNode* root = XmlFindPath(doc, "root")) {
      ok = true;
      XmlForEachChild(root, "graphics", [this](RO50::TiXmlNode* node) {
        std::string id, source;
        int x = 0, y = 0, w = 0, h = 0;
        XmlGetString(node, "id", id);
        XmlGetString(node, "source", source);
        XmlGetInt(node, "x", x);
        XmlGetInt(node, "y", y);
        XmlGetInt(node, "w", w);
        XmlGetInt(node, "h", h);
        // The rectangle holds corners, not a size: x 10 and w 32 give a right edge of 42.
        m_entries.push_back({m_folder + id, m_folder + source, RO50::TRect(x, y, x + w, y + h)});
        return true;
      });
    }
  }
  XmlReleaseDocument(doc);
  return ok;
}

// The folder lists must go with the entries, or Resolve would refuse those folders without reading
// them again.
void cTextureAtlas::Clear() {
  m_entries.clear();
  m_loadedFolders.clear();
  m_missingFolders.clear();
}
