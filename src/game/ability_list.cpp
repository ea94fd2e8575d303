/*
 * Holds the ability names with their enabled flags and carries those flags over to the panel's
 * objects. Load fills the list with every flag off, Enable switches one on, and ApplyAbilityStates
 * then brings the whole panel into line.
 */
#include "game/ability_list.h"

#include "platform/framework/debug.h"
#include "platform/framework/platform.h"
#include "platform/framework/string_table.h"
#include "scene/event.h"
#include "scene/object.h"
#include "xml/xml_helpers.h"

// Entries are appended without clearing or checking for duplicates, so a second call lists the
// names again.
void cAbilityList::Load(const std::string& file) {
  stXmlDocument doc;
  if (XmlLoadDocument(doc, file)) {
    RO50::TStringTable* strings = RO50::TPlatform::GetInstance()->GetStringTable();
    TiXmlNode* abilities = XmlFindPath(doc, "root/abilities");
    XmlForEachChild(abilities, "item", [&](TiXmlNode* item) {
      std::string name;
      if (!XmlGetString(item, "name", name)) return true;
      if (!strings || !strings->StringExists(RO50::str(name)))
        pfWriteDbg("Abilities: strings.xml doesn't contain tooltip text for item %s\n",
                   name.c_str());
      m_entries.push_back({name, false});
      return true;
    });
  }
  // Runs after a failed load as well.
  XmlReleaseDocument(doc);
}

bool cAbilityList::Contains(const std::string& name) const {
  for (const stAbility& entry : m_entries)
    if (entry.name == name) return true;
  return false;
}

bool cAbilityList::ContainsObject(const cObject* object) const {
  // A null object therefore matches only an entry whose name is empty.
  return Contains(object ? object->GetName() : std::string());
}

void cAbilityList::Enable(const std::string& name, cObject* panel) {
  for (stAbility& entry : m_entries) {
    if (entry.name != name) continue;
    entry.enabled = true;
    ApplyAbilityStates(*this, panel);
    return;
  }
}

void ApplyAbilityStates(const cAbilityList& list, cObject* root) {
  if (!root) return;
  for (const stAbility& entry : list.GetEntries()) {
    cObject* object = root->FindChild(entry.name, true);
    // Objects already in the right state are skipped, so repeated calls don't set them again.
    if (!object || object->IsEnabled() == entry.enabled) continue;
    // Only this object: its children keep their own flags.
    object->SetEnabled(entry.enabled, false);
  }
}

// With ownGraphics set, guiRoot is not used and may be null.
cGraphics* GetItemGraphic(cObject* object, bool ownGraphics, cObject* guiRoot) {
  if (!object) return nullptr;
  if (ownGraphics) return object->GetGraphics(0);
  if (!guiRoot) return nullptr;
  cObject* same = guiRoot->FindChild(object->GetName(), true);
  return same ? same->GetGraphics(0) : nullptr;
}
