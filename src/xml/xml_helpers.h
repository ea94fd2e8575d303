#pragma once
// The XML access helpers every content reader goes through: load or parse a document, find a
// node by a slash-separated path, walk the children of a name, and read typed attributes that
// are stored only when present (a missing attribute keeps the caller's default).
//
// String, int and float reads pass through the text-substitution table gTextSubstitutions,
// which the object loader fills with an object's user_data while it reads that object, so
// one template can carry different texts.
#include <tinyxml.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/framework/math.h"
#include "platform/framework/str.h"

namespace RO50 {
using ::TiXmlAttribute;
using ::TiXmlDocument;
using ::TiXmlElement;
using ::TiXmlNode;
using ::TiXmlText;
}  // namespace RO50

// One document. The holder owns the document from a load or parse, failed or not, until
// XmlReleaseDocument.
struct stXmlDocument {
  bool loaded = false;
  RO50::TiXmlDocument* document = nullptr;
};

// Ordered (key, value) pairs applied to attribute texts; entries with an empty key are skipped.
extern std::vector<std::pair<std::string, std::string>> gTextSubstitutions;

// ---- documents ----
// Loads a UTF-8 file; the path goes through the framework's resolver ("assets/" may be left
// out, "user:" is the player folder). Returns doc.loaded.
bool XmlLoadDocument(stXmlDocument& doc, const std::string& path);
// Parses text the caller read itself. Returns doc.loaded.
bool XmlParseDocument(stXmlDocument& doc, const char* text);
// Deletes the document (loaded or not); the holder is empty afterwards.
void XmlReleaseDocument(stXmlDocument& doc);

// ---- paths and walks ----
// The node reached from node through the first child of each name of a path separated by '/'
// or '\'. A null or empty path gives node; null when node is null or a segment is missing; an
// empty segment (a leading separator, two in a row) finds nothing; a trailing separator is
// allowed.
RO50::TiXmlNode* XmlFindPath(const RO50::TiXmlNode* node, const char* path);
inline RO50::TiXmlNode* XmlFindPath(const RO50::TiXmlNode* node, const std::string& path) {
  return XmlFindPath(node, path.c_str());
}
inline RO50::TiXmlNode* XmlFindPath(const stXmlDocument& doc, const char* path) {
  return XmlFindPath(doc.document, path);
}

// Callback of the walks: (document, node, user data); returning false stops the walk.
typedef bool (*XmlNodeCallback)(stXmlDocument* doc, RO50::TiXmlNode* node, void* user);

// Calls back for the node XmlFindPath(node, name) finds and each following sibling of that
// name, while the callback returns true. Returns the node where the walk stopped, null when it
// ran to the end.
RO50::TiXmlNode* XmlForEachChild(stXmlDocument* doc, const RO50::TiXmlNode* node,
                                 const char* name, XmlNodeCallback callback, void* user);
// The same walk without a document (the callback gets null for it).
inline RO50::TiXmlNode* XmlForEachChild(const RO50::TiXmlNode* node, const char* name,
                                        XmlNodeCallback callback, void* user) {
  return XmlForEachChild(nullptr, node, name, callback, user);
}
// The same walk with a function object (a lambda).
RO50::TiXmlNode* XmlForEachChild(const RO50::TiXmlNode* node, const char* name,
                                 const std::function<bool(RO50::TiXmlNode*)>& callback);
// From the node at path below the document, calls back for it and each following sibling of
// any kind while the callback returns true. Returns the last callback result (false when the
// path finds nothing).
bool XmlForEachSiblingWhile(stXmlDocument* doc, const char* path, XmlNodeCallback callback,
                            void* user);
// The number of nodes the XmlForEachChild walk visits.
int XmlCountChildren(stXmlDocument* doc, const RO50::TiXmlNode* node, const char* name);
// Clears out, then appends the node XmlFindPath(node, name) finds and every following sibling
// whose value equals name exactly.
void XmlCollectChildren(stXmlDocument* doc, const RO50::TiXmlNode* node, const char* name,
                        std::vector<RO50::TiXmlNode*>& out);

// ---- attribute getters ----
// Each returns false and leaves out untouched when the node is null, not an element or lacks
// the attribute; otherwise stores and returns true (exceptions noted).
// Every occurrence of each substitution key is replaced.
bool XmlGetString(const RO50::TiXmlNode* node, const char* name, std::string& out);
bool XmlGetString(const RO50::TiXmlNode* node, const char* name, RO50::str& out);
// out holds 512 bytes. False (untouched) when the text is over 510 bytes, before or after
// substitution; the first occurrence of each key is replaced.
bool XmlGetCharArray(const RO50::TiXmlNode* node, const char* name, char (&out)[512]);
// atoi / atof of the text after ApplyTextSubstitutions.
bool XmlGetInt(const RO50::TiXmlNode* node, const char* name, int& out);
bool XmlGetUnsigned(const RO50::TiXmlNode* node, const char* name, unsigned& out);
bool XmlGetFloat(const RO50::TiXmlNode* node, const char* name, float& out);
// "true" or "1" store true, "false" or "0" store false (exact, case-sensitive); any other text
// returns false and leaves out untouched.
bool XmlGetBool(const RO50::TiXmlNode* node, const char* name, bool& out);

// ---- child-element getters ----
// True when the child at path exists. The colour's r, g, b, a attributes (0..255) that are
// present are stored times 1/255; the vector's x and y likewise, unscaled. Absent ones stay.
bool XmlGetColor(const char* path, const RO50::TiXmlNode* node, RO50::TColor& out);
bool XmlGetVec2(const char* path, const RO50::TiXmlNode* node, RO50::TVec2& out);
// The same with the node first.
inline bool XmlGetColor(const RO50::TiXmlNode* node, const char* path, RO50::TColor& out) {
  return XmlGetColor(path, node, out);
}
inline bool XmlGetVec2(const RO50::TiXmlNode* node, const char* path, RO50::TVec2& out) {
  return XmlGetVec2(path, node, out);
}

// ---- text helpers ----
// The XmlGetBool rule on a plain text (null reads as no text).
bool ParseBool(const char* text, bool& out);
// out = text (empty for null); always true.
bool ParseString(const char* text, std::string& out);
// The text (empty for null) with the first occurrence of each key replaced, in table order.
std::string ApplyTextSubstitutions(const char* text);
// Appends the pieces of text between delimiters to out (not cleared first); with skipEmpty the
// empty pieces are left out. An empty delimiter appends the whole text as one piece.
void SplitString(const std::string& text, std::vector<std::string>& out,
                 const std::string& delimiter, bool skipEmpty);
inline void SplitString(const std::string& text, const std::string& delimiter,
                        std::vector<std::string>& out, bool skipEmpty = false) {
  SplitString(text, out, delimiter, skipEmpty);
}
