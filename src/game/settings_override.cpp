/*
 * Lays one XML tree over another in place. The environment variable's path goes to
 * ApplySettingsOverride, which loads that file into a temporary document and hands both roots to
 * Overlay. Overlay copies attributes, pairs children by name and position among namesakes, and
 * recurses into each pair, so the settings must be loaded first.
 */
#include "game/settings_override.h"

#include <cstdlib>

#include "platform/framework/debug.h"
#include "xml/xml_helpers.h"

namespace {

// The n-th (from 0) child element of that name, or null.
RO50::TiXmlElement* ChildElementNamed(RO50::TiXmlNode* parent, const char* name, int n) {
  for (RO50::TiXmlElement* e = parent->FirstChildElement(name); e;
       e = e->NextSiblingElement(name))
    if (n-- == 0) return e;
  return nullptr;
}

// The number of earlier siblings of e that share its name.
int IndexAmongNamesakes(const RO50::TiXmlElement* e) {
  // The first of its name gives 0 and the third gives 2, the same count ChildElementNamed takes as
  // n.
  int n = 0;
  for (const RO50::TiXmlNode* p = e->PreviousSibling(e->Value()); p;
       p = p->PreviousSibling(e->Value()))
    ++n;
  return n;
}

// where: the slash path of target, for the debug line of an element that finds nothing.
void Overlay(RO50::TiXmlElement* target, const RO50::TiXmlElement* over, const std::string& file,
             const std::string& where) {
  // The two roots come through here as well, so attributes on the override's root are applied too;
  // their names are not compared.
  for (const RO50::TiXmlAttribute* a = over->FirstAttribute(); a; a = a->Next())
    target->SetAttribute(a->Name(), a->Value());
  for (const RO50::TiXmlElement* child = over->FirstChildElement(); child;
       child = child->NextSiblingElement()) {
    const int n = IndexAmongNamesakes(child);
    // Only repeats carry an index: a second hint ends in "/hint[1]", the first in "/hint".
    const std::string path = where + "/" + child->Value() + (n ? "[" + std::to_string(n) + "]" : "");
    RO50::TiXmlElement* match = ChildElementNamed(target, child->Value(), n);
    if (!match) {
      pfWriteDbg("%s: settings override: no element %s in the game settings, left out\n",
                 file.c_str(), path.c_str());
      // The children of an unmatched element are skipped with it and get no debug lines of their
      // own.
      continue;
    }
    Overlay(match, child, file, path);
  }
}

}  // namespace

bool ApplySettingsOverride(stXmlDocument& settings, const std::string& path) {
  RO50::TiXmlElement* root = settings.loaded && settings.document
                                 ? settings.document->RootElement() : nullptr;
  if (!root) {
    pfWriteDbg("%s: settings override: no game settings to lay it over\n", path.c_str());
    return false;
  }
  stXmlDocument over;
  const RO50::TiXmlElement* overRoot =
      XmlLoadDocument(over, path) ? over.document->RootElement() : nullptr;
  if (!overRoot) {
    pfWriteDbg("%s: settings override: cannot be read, the game settings stay as they are\n",
               path.c_str());
    XmlReleaseDocument(over);
    return false;
  }
  Overlay(root, overRoot, path, root->ValueStr());
  // overRoot points into over, so the release has to wait until Overlay has finished.
  XmlReleaseDocument(over);
  return true;
}

void ApplySettingsOverrideFromEnvironment(stXmlDocument& settings) {
  const char* path = std::getenv(kSettingsOverrideVariable);
  if (!path || !*path) return;
  if (ApplySettingsOverride(settings, path))
    pfWriteDbg("%s: settings override in use (%s)\n", path, kSettingsOverrideVariable);
}
