#include "xml/xml_helpers.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/framework/content_reader.h"
#include "platform/framework/debug.h"

std::vector<std::pair<std::string, std::string>> gTextSubstitutions;

namespace {

const RO50::TiXmlElement* AsElement(const RO50::TiXmlNode* node) {
  return node ? node->ToElement() : nullptr;
}

// The attribute's raw text, or null when there is none to read.
const char* RawAttribute(const RO50::TiXmlNode* node, const char* name) {
  const RO50::TiXmlElement* e = AsElement(node);
  if (!e || !name) return nullptr;
  return e->Attribute(name);
}

// The longest text substitution may make. Content attributes are a few hundred bytes at most;
// a table whose values hold later keys can double the text with every key, and each key's pass
// costs the text's length, so the growth stops early: a read costs at most the number of keys
// times this.
constexpr size_t kMaxSubstitutedText = 4 * 1024;

void ReportTooLong(const std::string& key) {
  pfWriteDbg("text substitution: replacing '%s' makes the text longer than %zu bytes; "
             "substitution stopped before it\n", key.c_str(), kMaxSubstitutedText);
}

// Replaces every occurrence of each key. The search goes on behind an inserted value, so a
// value that contains its own key cannot make the replacement run forever; each key builds a
// new text in one pass, and a key that would pass the length limit ends the substitution.
std::string SubstituteAll(const char* text) {
  std::string s = text;
  std::string out;
  for (const auto& [key, value] : gTextSubstitutions) {
    if (key.empty()) continue;
    size_t pos = s.find(key);
    if (pos == std::string::npos) continue;
    out.clear();
    size_t from = 0;
    for (; pos != std::string::npos; pos = s.find(key, from)) {
      out.append(s, from, pos - from);
      out += value;
      from = pos + key.size();
      if (out.size() > kMaxSubstitutedText) break;
    }
    if (out.size() + (s.size() - from) > kMaxSubstitutedText) {
      ReportTooLong(key);
      return s;
    }
    out.append(s, from, std::string::npos);
    s.swap(out);
  }
  return s;
}

bool ParseBoolText(const std::string& s, bool& out) {
  if (s == "true" || s == "1") {
    out = true;
    return true;
  }
  if (s == "false" || s == "0") {
    out = false;
    return true;
  }
  return false;
}

}  // namespace

bool XmlLoadDocument(stXmlDocument& doc, const std::string& path) {
  XmlReleaseDocument(doc);
  doc.document = new RO50::TiXmlDocument();
  // A folder, a device or an oversized file is refused like a missing one (with a debug line),
  // and the bytes reach TinyXML in a buffer it cannot read past.
  doc.loaded = RO50::LoadXmlFile(*doc.document, path);
  return doc.loaded;
}

bool XmlParseDocument(stXmlDocument& doc, const char* text) {
  XmlReleaseDocument(doc);
  doc.document = new RO50::TiXmlDocument();
  doc.loaded = text && RO50::ParseXmlText(*doc.document, text);
  return doc.loaded;
}

void XmlReleaseDocument(stXmlDocument& doc) {
  delete doc.document;
  doc.document = nullptr;
  doc.loaded = false;
}

RO50::TiXmlNode* XmlFindPath(const RO50::TiXmlNode* node, const char* path) {
  RO50::TiXmlNode* cur = const_cast<RO50::TiXmlNode*>(node);
  if (!path) return cur;
  // No copy of the path into a fixed buffer: each segment is taken in turn, however long.
  std::string segment;
  const char* p = path;
  while (cur && *p) {
    const char* end = p;
    while (*end && *end != '/' && *end != '\\') ++end;
    if (end == p) return nullptr;  // empty segment
    segment.assign(p, size_t(end - p));
    cur = cur->FirstChild(segment.c_str());
    p = *end ? end + 1 : end;
  }
  return cur;
}

RO50::TiXmlNode* XmlForEachChild(stXmlDocument* doc, const RO50::TiXmlNode* node,
                                 const char* name, XmlNodeCallback callback, void* user) {
  RO50::TiXmlNode* child = XmlFindPath(node, name);
  const RO50::TiXmlNode* end = doc ? doc->document : nullptr;
  for (; child && child != end; child = child->NextSibling(name)) {
    if (callback && !callback(doc, child, user)) return child;
  }
  return nullptr;
}

RO50::TiXmlNode* XmlForEachChild(const RO50::TiXmlNode* node, const char* name,
                                 const std::function<bool(RO50::TiXmlNode*)>& callback) {
  for (RO50::TiXmlNode* child = XmlFindPath(node, name); child;
       child = child->NextSibling(name)) {
    if (callback && !callback(child)) return child;
  }
  return nullptr;
}

bool XmlForEachSiblingWhile(stXmlDocument* doc, const char* path, XmlNodeCallback callback,
                            void* user) {
  if (!doc || !doc->document || !callback) return false;
  bool result = false;
  for (RO50::TiXmlNode* n = XmlFindPath(doc->document, path); n && n != doc->document;
       n = n->NextSibling()) {
    result = callback(doc, n, user);
    if (!result) break;
  }
  return result;
}

int XmlCountChildren(stXmlDocument* doc, const RO50::TiXmlNode* node, const char* name) {
  int count = 0;
  const RO50::TiXmlNode* end = doc ? doc->document : nullptr;
  for (RO50::TiXmlNode* child = XmlFindPath(node, name); child && child != end;
       child = child->NextSibling(name))
    ++count;
  return count;
}

void XmlCollectChildren(stXmlDocument* doc, const RO50::TiXmlNode* node, const char* name,
                        std::vector<RO50::TiXmlNode*>& out) {
  out.clear();
  const RO50::TiXmlNode* end = doc ? doc->document : nullptr;
  const char* want = name ? name : "";
  for (RO50::TiXmlNode* n = XmlFindPath(node, name); n && n != end; n = n->NextSibling()) {
    if (strcmp(n->Value(), want) == 0) out.push_back(n);
  }
}

namespace {
// Whether a substitution key occurs in the text (most texts hold none).
bool HasSubstitutionKey(const char* text) {
  for (const auto& entry : gTextSubstitutions)
    if (!entry.first.empty() && strstr(text, entry.first.c_str())) return true;
  return false;
}
}  // namespace

bool XmlGetString(const RO50::TiXmlNode* node, const char* name, std::string& out) {
  const char* text = RawAttribute(node, name);
  if (!text) return false;
  // Copied straight into the caller's string when nothing is substituted: loading a large
  // location reads thousands of names and paths.
  if (HasSubstitutionKey(text))
    out = SubstituteAll(text);
  else
    out.assign(text);
  return true;
}

bool XmlGetString(const RO50::TiXmlNode* node, const char* name, RO50::str& out) {
  std::string s;
  if (!XmlGetString(node, name, s)) return false;
  out = RO50::str(std::move(s));
  return true;
}

bool XmlGetCharArray(const RO50::TiXmlNode* node, const char* name, char (&out)[512]) {
  const char* text = RawAttribute(node, name);
  if (!text || strlen(text) > 510) return false;
  // Substitution may lengthen the text past the limit: such a text is refused, not cut.
  const std::string s = ApplyTextSubstitutions(text);
  if (s.size() > 510) return false;
  memcpy(out, s.c_str(), s.size() + 1);
  return true;
}

namespace {
// atoi's reading (leading blanks, a sign, digits, 0 for none) without its undefined
// behaviour: digits beyond the int range give the nearest int.
int ClampedInt(const std::string& text) {
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return int(value);
}
}  // namespace

bool XmlGetInt(const RO50::TiXmlNode* node, const char* name, int& out) {
  const char* text = RawAttribute(node, name);
  if (!text) return false;
  out = ClampedInt(ApplyTextSubstitutions(text));
  return true;
}

bool XmlGetUnsigned(const RO50::TiXmlNode* node, const char* name, unsigned& out) {
  const char* text = RawAttribute(node, name);
  if (!text) return false;
  out = unsigned(ClampedInt(ApplyTextSubstitutions(text)));
  return true;
}

bool XmlGetFloat(const RO50::TiXmlNode* node, const char* name, float& out) {
  const char* text = RawAttribute(node, name);
  if (!text) return false;
  out = float(atof(ApplyTextSubstitutions(text).c_str()));
  return true;
}

bool XmlGetBool(const RO50::TiXmlNode* node, const char* name, bool& out) {
  const char* text = RawAttribute(node, name);
  if (!text) return false;
  return ParseBoolText(SubstituteAll(text), out);
}

bool XmlGetColor(const char* path, const RO50::TiXmlNode* node, RO50::TColor& out) {
  const RO50::TiXmlNode* child = XmlFindPath(node, path);
  if (!child) return false;
  const float kByte = 0.003921569f;  // 1/255
  float v;
  if (XmlGetFloat(child, "r", v)) out.r = v * kByte;
  if (XmlGetFloat(child, "g", v)) out.g = v * kByte;
  if (XmlGetFloat(child, "b", v)) out.b = v * kByte;
  if (XmlGetFloat(child, "a", v)) out.a = v * kByte;
  return true;
}

bool XmlGetVec2(const char* path, const RO50::TiXmlNode* node, RO50::TVec2& out) {
  const RO50::TiXmlNode* child = XmlFindPath(node, path);
  if (!child) return false;
  XmlGetFloat(child, "x", out.x);
  XmlGetFloat(child, "y", out.y);
  return true;
}

bool ParseBool(const char* text, bool& out) { return ParseBoolText(text ? text : "", out); }

bool ParseString(const char* text, std::string& out) {
  out = text ? text : "";
  return true;
}

std::string ApplyTextSubstitutions(const char* text) {
  std::string s = text ? text : "";
  for (const auto& [key, value] : gTextSubstitutions) {
    if (key.empty()) continue;
    const size_t pos = s.find(key);
    if (pos == std::string::npos) continue;
    if (s.size() - key.size() + value.size() > kMaxSubstitutedText) {
      ReportTooLong(key);
      return s;
    }
    s.replace(pos, key.size(), value);
  }
  return s;
}

void SplitString(const std::string& text, std::vector<std::string>& out,
                 const std::string& delimiter, bool skipEmpty) {
  size_t start = 0;
  if (!delimiter.empty()) {
    size_t pos;
    while ((pos = text.find(delimiter, start)) != std::string::npos) {
      if (!(skipEmpty && pos == start)) out.push_back(text.substr(start, pos - start));
      start = pos + delimiter.size();
    }
  }
  if (!(skipEmpty && start == text.size())) out.push_back(text.substr(start));
}
