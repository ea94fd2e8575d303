#pragma once
// cAbilityList: the collectable things that are abilities rather than inventory items. Adding
// one to the inventory enables the button of that name on the abilities panel instead. The
// list is read once from the abilities file (root/abilities/item name="..."), in file order,
// with an enabled flag per entry. Names compare exactly (case-sensitive, whole string).
#include <string>
#include <vector>

class cObject;
class cGraphics;

struct stAbility {
  std::string name;
  bool enabled = false;
};

class cAbilityList {
 public:
  cAbilityList() { m_entries.reserve(5); }

  // Appends every item of the file; a name without a string-table entry (its tooltip) gets
  // one debug line and is listed all the same. A missing file or node changes nothing.
  void Load(const std::string& file);
  bool Contains(const std::string& name) const;
  // Contains(object's name); the empty name for null.
  bool ContainsObject(const cObject* object) const;
  // The first entry of the name becomes enabled, then the flags go to the panel (panel may
  // be null). An unknown name changes nothing.
  void Enable(const std::string& name, cObject* panel);
  const std::vector<stAbility>& GetEntries() const { return m_entries; }
  std::vector<stAbility>& GetEntries() { return m_entries; }

 private:
  std::vector<stAbility> m_entries;
};

// For every entry, the object of its name under root (recursive): when its enabled flag
// differs, it is set and OnEnabled / OnDisabled fires on that object alone. Null root: nothing.
void ApplyAbilityStates(const cAbilityList& list, cObject* root);
// With ownGraphics the object's first graphics; otherwise the first graphics of the object of
// the same name under the GUI root. Null when there is none.
cGraphics* GetItemGraphic(cObject* object, bool ownGraphics, cObject* guiRoot);
