#include "scene/object_file_pictures.h"

#include "xml/xml_helpers.h"

namespace {

std::string ResolveIn(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  std::string lower = name;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  if (lower.find('/') == std::string::npos && lower.find('\\') == std::string::npos)
    return folder + lower;
  return lower;
}

void Collect(const RO50::TiXmlElement* e, const std::string& folder, const std::string& at,
             int depth, std::vector<std::string>& out);

// The pictures of the template an object names, in the template's own folder as the loader
// reads them (a template shared by two rooms lies in one of their folders).
void CollectTemplate(const std::string& name, const std::string& folder, const std::string& at,
                     int depth, std::vector<std::string>& out) {
  const std::string path = ResolveIn(folder, name);
  const size_t slash = path.find_last_of("/\\");
  stXmlDocument doc;
  if (XmlLoadDocument(doc, path))
    if (RO50::TiXmlNode* root = XmlFindPath(doc, "root/object"))
      if (const RO50::TiXmlElement* e = root->ToElement())
        Collect(e, slash == std::string::npos ? "" : path.substr(0, slash + 1), at, depth + 1,
                out);
  XmlReleaseDocument(doc);
}

void Collect(const RO50::TiXmlElement* e, const std::string& folder, const std::string& at,
             int depth, std::vector<std::string>& out) {
  if (depth > 64) return;  // a guess need not follow a file that deep (nor a template loop)
  for (const RO50::TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
    const std::string tag = c->ValueStr();
    if (tag == "object") {
      const char* data = c->Attribute("user_data");
      const std::string here = data && *data ? std::string(data) : at;
      if (const char* tpl = c->Attribute("template"); tpl && *tpl)
        CollectTemplate(tpl, folder, here, depth, out);
      Collect(c, folder, here, depth + 1, out);
    } else if (tag == "graphics") {
      const char* type = c->Attribute("type");
      const std::string t = type ? type : "";
      if (t == "animation" || t == "particle_system" || t == "video" || t == "text") continue;
      const char* source = c->Attribute("source");
      if (!source || !*source) continue;
      std::string name = source;
      if (name.find('@') != std::string::npos) {
        if (at.empty()) continue;
        for (size_t i = name.find('@'); i != std::string::npos; i = name.find('@', i + at.size()))
          name.replace(i, 1, at);
      }
      out.push_back(ResolveIn(folder, name));
    }
  }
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
