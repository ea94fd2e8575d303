/*
 * Loads id-to-text pairs from XML into a hash map and serves them with "%s" placeholders filled
 * in. Load must run before lookups can find anything, and each call starts the table afresh. The
 * GetString overloads only pack their parameters for Fill, which does the lookup and substitution.
 */
#include "platform/framework/string_table.h"

#include <tinyxml.h>

#include "platform/framework/debug.h"
#include "platform/framework/content_reader.h"

namespace RO50 {

bool TStringTable::Load(const std::string& path) {
  // Cleared before reading, so a failed load leaves no texts from the previous file.
  m_strings.clear();
  TiXmlDocument doc;
  // Failure without a document error means the file couldn't be read; a parse error falls through
  // to the next check, which can report its line.
  if (!LoadXmlFile(doc, path) && !doc.Error()) {
    pfWriteDbg("TStringTable: can't open %s\n", path.c_str());
    return false;
  }
  if (doc.Error()) {
    pfWriteDbg("TStringTable: %s: %s at line %d\n", path.c_str(), doc.ErrorDesc(),
               doc.ErrorRow());
    return false;
  }
  const TiXmlElement* root = doc.RootElement();
  // A document without a root element counts as a successful load of an empty table.
  if (!root) return true;
  for (const TiXmlElement* e = root->FirstChildElement("string"); e;
       e = e->NextSiblingElement("string")) {
    const char* id = e->Attribute("id");
    if (!id) {
      pfWriteDbg("TStringTable: %s: string at line %d has no id\n", path.c_str(), e->Row());
      continue;
    }
    // GetText returns null for an element with no text; such an id is stored with an empty string
    // and still exists.
    const char* text = e->GetText();
    // The first definition of an id stays: later ones are content mistakes.
    if (!m_strings.emplace(id, text ? text : "").second)
      pfWriteDbg("TStringTable: %s: id '%s' defined twice, keeping the first\n", path.c_str(),
                 id);
  }
  return true;
}

// The pointers refer to the caller's strings and are used only during the call.
str TStringTable::Fill(const str& id, std::initializer_list<const str*> params) const {
  auto it = m_strings.find(id.std());
  if (it == m_strings.end()) return str(kMissing);
  const std::string& text = it->second;
  // Without parameters the text is returned as stored, placeholders included.
  if (params.size() == 0) return str(text);
  std::string out;
  out.reserve(text.size());
  auto next = params.begin();
  for (size_t i = 0; i < text.size();) {
    // Only the stored text is scanned, so a "%s" inside a parameter is not filled again. With the
    // single parameter "3", "%s of %s" becomes "3 of %s".
    if (next != params.end() && text[i] == '%' && i + 1 < text.size() && text[i + 1] == 's') {
      out += (*next)->std();
      ++next;
      i += 2;
    } else {
      out += text[i++];
    }
  }
  return str(std::move(out));
}

str TStringTable::GetString(const str& id) const { return Fill(id, {}); }
str TStringTable::GetString(const str& id, const str& p1) const { return Fill(id, {&p1}); }
str TStringTable::GetString(const str& id, const str& p1, const str& p2) const {
  return Fill(id, {&p1, &p2});
}
str TStringTable::GetString(const str& id, const str& p1, const str& p2, const str& p3) const {
  return Fill(id, {&p1, &p2, &p3});
}
str TStringTable::GetString(const str& id, const str& p1, const str& p2, const str& p3,
                            const str& p4) const {
  return Fill(id, {&p1, &p2, &p3, &p4});
}
str TStringTable::GetString(const str& id, const str& p1, const str& p2, const str& p3,
                            const str& p4, const str& p5) const {
  return Fill(id, {&p1, &p2, &p3, &p4, &p5});
}

// Tells a missing id apart from one whose text happens to equal kMissing.
bool TStringTable::StringExists(const str& id) const { return m_strings.count(id.std()) != 0; }

}  // namespace RO50
