/*
 * Reads object XML for picture names without creating any objects. Collect walks the elements
 * below a start element, passing down the folder and the nearest user_data; GraphicPicture turns a
 * graphics element into a name, and CollectTemplate opens a named template and hands its root back
 * to Collect with that file's folder. The functions that take a file load a document, gather
 * strings and release it, while the one that takes an element leaves its document to the caller. A
 * picture named twice appears twice in the result.
 */
#include "scene/object_file_pictures.h"

#include "xml/xml_helpers.h"

// The folder is joined as it stands, so it must end in a separator, as ContentFolderOf returns it.
// With folder "rooms/hall/", "Door.PNG" becomes "rooms/hall/door.png" but "Common/Door.PNG"
// becomes "common/door.png"; only A to Z are lowered.
std::string ResolveContentName(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  std::string lower = name;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  if (lower.find('/') == std::string::npos && lower.find('\\') == std::string::npos)
    return folder + lower;
  return lower;
}

std::string ContentFolderOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

namespace {

void Collect(const RO50::TiXmlElement* e, const std::string& folder, const std::string& at,
             int depth, std::vector<std::string>& out);

// The picture of one graphics element as the loader names it; "" when it shows no picture of
// a file (another kind, no source, "@" with no user_data above it).
std::string GraphicPicture(const RO50::TiXmlElement& g, const std::string& folder,
                           const std::string& at) {
  const char* type = g.Attribute("type");
  const std::string t = type ? type : "";
  // A graphic with no type attribute passes this test and counts as a picture.
  if (t == "animation" || t == "particle_system" || t == "video" || t == "text") return "";
  const char* source = g.Attribute("source");
  if (!source || !*source) return "";
  std::string name = source;
  if (name.find('@') != std::string::npos) {
    if (at.empty()) return "";
    for (size_t i = name.find('@'); i != std::string::npos; i = name.find('@', i + at.size()))
      name.replace(i, 1, at);
  }
  return ResolveContentName(folder, name);
}

// The pictures of the template an object names, in the template's own folder as the loader
// reads them (a template shared by two rooms lies in one of their folders).
void CollectTemplate(const std::string& name, const std::string& folder, const std::string& at,
                     int depth, std::vector<std::string>& out) {
  const std::string path = ResolveContentName(folder, name);
  stXmlDocument doc;
  // Names are copied out as strings while doc is still loaded, since e points into it; the release
  // below also runs when the load or the root lookup fails.
  if (XmlLoadDocument(doc, path))
    if (RO50::TiXmlNode* root = XmlFindPath(doc, "root/object"))
      if (const RO50::TiXmlElement* e = root->ToElement())
        Collect(e, ContentFolderOf(path), at, depth + 1, out);
  XmlReleaseDocument(doc);
}

void Collect(const RO50::TiXmlElement* e, const std::string& folder, const std::string& at,
             int depth, std::vector<std::string>& out) {
  if (depth > 64) return;  // a guess need not follow a file that deep (nor a template loop)
  for (const RO50::TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
    const std::string tag = c->ValueStr();
    if (tag == "object") {
      const char* data = c->Attribute("user_data");
      // An empty user_data counts as absent, so the value from further up still applies.
      const std::string here = data && *data ? std::string(data) : at;
      if (const char* tpl = c->Attribute("template"); tpl && *tpl)
        CollectTemplate(tpl, folder, here, depth, out);
      Collect(c, folder, here, depth + 1, out);
    } else if (tag == "graphics") {
      std::string name = GraphicPicture(*c, folder, at);
      if (!name.empty()) out.push_back(std::move(name));
    }
  }
}

// The object named `name` below e, depth first in document order as cObject::FindChild finds
// it, and the user_data nearest to it (at: e's own).
const RO50::TiXmlElement* FindObject(const RO50::TiXmlElement* e, const std::string& name,
                                     std::string& at, int depth) {
  if (depth > 64) return nullptr;
  for (const RO50::TiXmlElement* c = e->FirstChildElement("object"); c;
       c = c->NextSiblingElement("object")) {
    const char* data = c->Attribute("user_data");
    // Each candidate gets its own copy, so a branch without a match leaves the caller's value
    // unchanged; on a hit the value is handed up through each level of the recursion.
    std::string here = data && *data ? std::string(data) : at;
    const char* own = c->Attribute("name");
    if (own && name == own) {
      at = std::move(here);
      return c;
    }
    if (const RO50::TiXmlElement* hit = FindObject(c, name, here, depth + 1)) {
      at = std::move(here);
      return hit;
    }
  }
  return nullptr;
}

}  // namespace

std::vector<std::string> ObjectElementPictures(const TiXmlElement& object,
                                         const std::string& folder) {
  std::vector<std::string> names;
  const char* data = object.Attribute("user_data");
  Collect(&object, folder, data ? data : "", 0, names);
  return names;
}

std::vector<std::string> ObjectFilePictures(const std::string& source, const std::string& folder) {
  std::vector<std::string> names;
  stXmlDocument doc;
  if (XmlLoadDocument(doc, source))
    if (RO50::TiXmlNode* root = XmlFindPath(doc, "root/object"))
      if (const RO50::TiXmlElement* e = root->ToElement()) {
        const char* data = e->Attribute("user_data");
        Collect(e, folder, data ? data : "", 0, names);
      }
  XmlReleaseDocument(doc);
  return names;
}

std::string ObjectFileFirstPicture(const std::string& source, const std::string& folder,
                                   const std::string& object) {
  std::string name;
  stXmlDocument doc;
  if (XmlLoadDocument(doc, source))
    if (RO50::TiXmlNode* root = XmlFindPath(doc, "root/object"))
      if (const RO50::TiXmlElement* e = root->ToElement()) {
        const char* data = e->Attribute("user_data");
        std::string at = data ? data : "";
        // On a hit, at changes from the root's user_data to the one nearest the found object,
        // which is what an '@' in its graphics stands for.
        if (const RO50::TiXmlElement* found = FindObject(e, object, at, 0))
          if (const RO50::TiXmlElement* g = found->FirstChildElement("graphics"))
            name = GraphicPicture(*g, folder, at);
      }
  XmlReleaseDocument(doc);
  return name;
}
