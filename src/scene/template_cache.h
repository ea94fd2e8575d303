#pragma once
// The parsed template files of the load that is running. Many objects of one object file
// name the same template (every item of a location, every slot of a panel); each file is read
// and parsed once while the load runs instead of once per object.
//
// The documents live only while a cTemplateCacheScope is open. cObject::LoadFromXml opens one,
// so the outermost object load (a location, a screen, a panel) shares its templates and the
// cache empties when that load returns: a later load, such as a location loaded again, reads
// the files afresh. An owner that loads several object files in a row (for example all the
// locations at once) may hold a scope of its own around them to share the templates as well.
//
// The cache owns the documents; callers borrow them for the duration of the scope and must
// not change them, since every object that names the template walks the same tree.
#include <string>

struct stXmlDocument;
class TiXmlNode;

// Nestable: the documents are dropped when the outermost scope closes.
class cTemplateCacheScope {
 public:
  cTemplateCacheScope();
  ~cTemplateCacheScope();
  cTemplateCacheScope(const cTemplateCacheScope&) = delete;
  cTemplateCacheScope& operator=(const cTemplateCacheScope&) = delete;
};

// Both null when the file did not load or has no root/object.
struct stTemplateDocument {
  stXmlDocument* doc = nullptr;
  TiXmlNode* root = nullptr;  // the document's root/object
};

// The template at path (already resolved: the key is the resolved path, as written). The
// file is read on the first request inside the open scope; a file that is missing or has no
// root/object answers with a null root every time without being read again. Must be called
// inside a scope.
stTemplateDocument FindTemplateDocument(const std::string& path);

// How a template file is read: XmlLoadDocument unless a test installs a counting reader.
// Returns the previous reader; null puts XmlLoadDocument back.
using TemplateReader = bool (*)(stXmlDocument& doc, const std::string& path);
TemplateReader SetTemplateReader(TemplateReader reader);
