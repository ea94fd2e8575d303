// Script actions and conditions: every `action` element of the input is parsed into an action
// record, and every attribute text is parsed as a condition.
#include "fuzz_support.h"
#include "script/script_action.h"
#include "script/script_block.h"
#include "xml/xml_helpers.h"

namespace {
void Walk(RO50::TiXmlNode* node, int depth) {
  if (!node || depth > 64) return;
  if (RO50::TiXmlElement* e = node->ToElement()) {
    if (std::string(e->Value()) == "action") {
      cScriptAction record;
      ParseAction(e, record);
    }
    for (const RO50::TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
      cScriptBlock block;
      ParseCondition(a->Value(), block);
      ParseClampedInt(a->Value());
    }
  }
  for (RO50::TiXmlNode* c = node->FirstChild(); c; c = c->NextSibling()) Walk(c, depth + 1);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  stXmlDocument doc;
  XmlParseDocument(doc, text.c_str());
  Walk(doc.document, 0);
  XmlReleaseDocument(doc);
  // The whole input as one condition text too.
  cScriptBlock block;
  ParseCondition(text, block);
  FuzzEndInput();
  return 0;
}
