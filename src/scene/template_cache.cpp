/*
 * Keeps parsed template documents in one map, keyed by path, while at least one scope is open.
 * Scopes only count their depth; the close that brings it back to zero clears the map, and each
 * entry's destructor releases its document. Pointers handed out by FindTemplateDocument therefore
 * die with the outermost scope.
 */
#include "scene/template_cache.h"

#include <cassert>
#include <memory>
#include <unordered_map>

#include "xml/xml_helpers.h"

namespace {

struct stEntry {
  stXmlDocument doc;
  TiXmlNode* root = nullptr;
  ~stEntry() { XmlReleaseDocument(doc); }
};

struct stCache {
  int depth = 0;
  // The entries sit behind pointers so a document stays where it is while loads nested in
  // its own walk add other files.
  std::unordered_map<std::string, std::unique_ptr<stEntry>> entries;
  TemplateReader reader = nullptr;
};

stCache& Cache() {
  static stCache cache;
  return cache;
}

}  // namespace

cTemplateCacheScope::cTemplateCacheScope() { ++Cache().depth; }

cTemplateCacheScope::~cTemplateCacheScope() {
  stCache& c = Cache();
  assert(c.depth > 0);
  if (--c.depth == 0) c.entries.clear();
}

stTemplateDocument FindTemplateDocument(const std::string& path) {
  stCache& c = Cache();
  assert(c.depth > 0 && "template documents are only kept inside a cTemplateCacheScope");
  // A reference to a map element survives rehashing, so slot stays usable even if the read adds
  // other entries.
  std::unique_ptr<stEntry>& slot = c.entries[path];
  if (!slot) {
    slot = std::make_unique<stEntry>();
    const bool loaded = c.reader ? c.reader(slot->doc, path) : XmlLoadDocument(slot->doc, path);
    if (loaded) slot->root = XmlFindPath(slot->doc, "root/object");
  }
  if (!slot->root) return {};
  return {&slot->doc, slot->root};
}

TemplateReader SetTemplateReader(TemplateReader reader) {
  TemplateReader previous = Cache().reader;
  Cache().reader = reader;
  return previous;
}
