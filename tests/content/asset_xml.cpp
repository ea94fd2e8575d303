/*
 * Reads whole files through a binary stream and passes their text to the XML helpers for parsing.
 */
#include "asset_xml.h"

#include <fstream>
#include <iterator>

namespace asset_xml {

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

std::string Attribute(const RO50::TiXmlNode* node, const char* name) {
  std::string value;
  XmlGetString(node, name, value);
  return value;
}

// The path is taken below assets/ in the working directory: "gui/gui.xml" opens
// "assets/gui/gui.xml".
cXmlFile::cXmlFile(const std::string& path) {
  XmlParseDocument(m_doc, ReadText("assets/" + path).c_str());
}

cXmlFile::~cXmlFile() { XmlReleaseDocument(m_doc); }

}  // namespace asset_xml
