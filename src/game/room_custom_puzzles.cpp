#include "game/room_custom_puzzles.h"

#include <algorithm>

#include "scene/object_file_pictures.h"
#include "script/script_action.h"
#include "xml/xml_helpers.h"

namespace {

// A file deeper than this (or a template that names itself further down) is not followed: no
// room's scripts sit so deep.
constexpr int kMostDepth = 64;

void CollectFile(const std::string& path, const std::string& folder, int depth,
                 std::vector<std::string>& open, std::vector<std::string>& out);

void Collect(const RO50::TiXmlElement* e, const std::string& folder, int depth,
             std::vector<std::string>& open, std::vector<std::string>& out) {
  if (depth > kMostDepth) return;
  for (const RO50::TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
    const std::string tag = c->ValueStr();
    if (tag == "action") {
      const char* type = c->Attribute("type");
      const char* name = c->Attribute("name");
      if (type && FindActionType(type) == kActionCreateMinigame && name && *name &&
          std::find(out.begin(), out.end(), name) == out.end())
        out.emplace_back(name);
    } else if (tag == "object") {
      if (const char* tpl = c->Attribute("template"); tpl && *tpl)
        if (const std::string path = ResolveContentName(folder, tpl);
            std::find(open.begin(), open.end(), path) == open.end())
          CollectFile(path, ContentFolderOf(path), depth + 1, open, out);
    }
    Collect(c, folder, depth + 1, open, out);
  }
}

// A file's scripts, its names resolved in folder (a template's: its own folder); a file already
// open (a template that names itself) is passed over, as the loader passes it over.
void CollectFile(const std::string& path, const std::string& folder, int depth,
                 std::vector<std::string>& open, std::vector<std::string>& out) {
  if (depth > kMostDepth) return;
  stXmlDocument doc;
  if (XmlLoadDocument(doc, path))
    if (RO50::TiXmlNode* root = XmlFindPath(doc, "root"))
      if (const RO50::TiXmlElement* e = root->ToElement()) {
        open.push_back(path);
        Collect(e, folder, depth, open, out);
        open.pop_back();
      }
  XmlReleaseDocument(doc);
}

}  // namespace

std::vector<std::string> RoomCustomPuzzles(const std::string& source, const std::string& folder) {
  std::vector<std::string> names, open;
  CollectFile(source, folder, 0, open, names);
  return names;
}
