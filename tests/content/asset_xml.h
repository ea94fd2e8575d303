#pragma once
// The content suites' reading of assets/ as text and as parsed XML files.
#include <filesystem>
#include <string>

#include "xml/xml_helpers.h"

namespace asset_xml {

// The whole file as bytes; "" when it cannot be read.
std::string ReadText(const std::filesystem::path& path);

// An attribute's text; "" when the node has none.
std::string Attribute(const RO50::TiXmlNode* node, const char* name);

// One parsed file of assets/, released with the object.
class cXmlFile {
 public:
  explicit cXmlFile(const std::string& path);
  ~cXmlFile();
  cXmlFile(const cXmlFile&) = delete;
  cXmlFile& operator=(const cXmlFile&) = delete;
  bool Loaded() const { return m_doc.loaded; }
  RO50::TiXmlNode* Find(const char* path) const { return XmlFindPath(m_doc, path); }

 private:
  stXmlDocument m_doc;
};

}  // namespace asset_xml
