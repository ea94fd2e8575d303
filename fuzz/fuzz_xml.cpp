// The XML helpers: parse a document, then read every attribute through every getter with a
// substitution table made of the document's own attributes (a table whose values hold later
// keys can grow a text; it must stop at the limit).
#include "fuzz_support.h"
#include "xml/xml_helpers.h"

namespace {
void Walk(RO50::TiXmlNode* node, int depth) {
  if (!node || depth > 64) return;
  if (RO50::TiXmlElement* e = node->ToElement()) {
    for (const RO50::TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
      std::string s;
      char buffer[512];
      int i = 0;
      unsigned u = 0;
      float f = 0;
      bool b = false;
      XmlGetString(e, a->Name(), s);
      XmlGetCharArray(e, a->Name(), buffer);
      XmlGetInt(e, a->Name(), i);
      XmlGetUnsigned(e, a->Name(), u);
      XmlGetFloat(e, a->Name(), f);
      XmlGetBool(e, a->Name(), b);
      XmlFindPath(node, a->Value());
      std::vector<std::string> parts;
      SplitString(a->Value(), parts, ",", true);
    }
    RO50::TColor c;
    RO50::TVec2 v;
    XmlGetColor(node, "color", c);
    XmlGetVec2(node, "pos", v);
  }
  for (RO50::TiXmlNode* c = node->FirstChild(); c; c = c->NextSibling()) Walk(c, depth + 1);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  stXmlDocument doc;
  XmlParseDocument(doc, text.c_str());
  gTextSubstitutions.clear();
  if (RO50::TiXmlElement* root = doc.document ? doc.document->RootElement() : nullptr)
    for (const RO50::TiXmlAttribute* a = root->FirstAttribute(); a && gTextSubstitutions.size() < 64;
         a = a->Next())
      gTextSubstitutions.emplace_back(a->Name(), a->Value());
  Walk(doc.document, 0);
  gTextSubstitutions.clear();
  XmlReleaseDocument(doc);
  // The same bytes as a file.
  XmlLoadDocument(doc, FuzzWriteFile("doc.xml", data, size));
  XmlReleaseDocument(doc);
  FuzzEndInput();
  return 0;
}
