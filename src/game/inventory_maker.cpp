// The inventory's item groups, the item maker and the slots' modify ("plus") indicators.
#include "game/inventory.h"

#include "app/property_bag.h"
#include "game/game_controller.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "xml/xml_helpers.h"

// ---- groups ----

void cInventory::AddToGroup(const std::string& group, cGraphics* picture) {
  // A null picture is dropped before the lookup, since itemGroups[group] would create an empty
  // group just by being asked for.
  if (picture) itemGroups[group].insert(picture);
}

// Returns a pointer into itemGroups, not a copy, so it holds only while that entry exists. An
// unknown name gives null and, unlike operator[], adds no group.
const tItemGroup* cInventory::FindGroup(const std::string& group) const {
  auto it = itemGroups.find(group);
  return it == itemGroups.end() ? nullptr : &it->second;
}

// Scans the groups in the map's order, and the first one containing the picture wins. The
// const_cast only matches the stored pointer type; the picture is not changed.
const tItemGroup* cInventory::FindGroupOfItem(const cGraphics* picture) const {
  for (const auto& [name, group] : itemGroups)
    if (group.count(const_cast<cGraphics*>(picture))) return &group;
  return nullptr;
}

std::string cInventory::GroupNameOfItem(const cGraphics* picture) const {
  for (const auto& [name, group] : itemGroups)
    if (group.count(const_cast<cGraphics*>(picture))) return name;
  return std::string();
}

// ---- the item maker ----

void cInventory::BuildItemMaker(const std::string& container) {
  if (!m_controller || !m_controller->gameSettings.loaded) return;
  TiXmlNode* node = XmlFindPath(m_controller->gameSettings, "root/makingitems");
  cObject* guiRoot = m_controller->GetMainGuiRoot();
  cObject* parent = guiRoot ? guiRoot->FindChild(container, true) : nullptr;
  // Everything is checked before the allocation, so a failed build leaves itemMakerRoot as it was.
  if (!node || !parent) return;
  auto* root = new cObject();
  root->LoadFromXml(&m_controller->gameSettings, node);
  root->LoadResources();
  parent->AddChild(root);
  itemMakerRoot = root;
}

void cInventory::RebuildItemMaker() {
  if (!itemMakerRoot) return;
  cObject* parent = itemMakerRoot->GetParent();
  // The old root is detached before it is deleted, so the parent is not left holding a dangling
  // child.
  if (parent) parent->RemoveChild(itemMakerRoot);
  delete itemMakerRoot;
  auto* root = new cObject();
  // Without a makingitems element in the settings the maker is an empty object.
  if (m_controller && m_controller->gameSettings.loaded)
    if (TiXmlNode* node = XmlFindPath(m_controller->gameSettings, "root/makingitems")) {
      root->LoadFromXml(&m_controller->gameSettings, node);
      root->LoadResources();
    }
  if (parent) parent->AddChild(root);
  itemMakerRoot = root;
}

void cInventory::OpenItemMaker(const tItemGroup* group) {
  // The flags are set before the visibility check, so a maker that is already open still gets them
  // for the new group.
  if (group) SetHeldItemFlags(*group);
  if (!itemMakerRoot || itemMakerRoot->IsVisible()) return;
  itemMakerRoot->SetVisible(true, m_controller ? m_controller->defaultFadeTime : 0.0f, false);
}

// Only raises flags: a held picture named "rope" sets "$rope", while an item no longer held keeps
// whatever flag it had.
void cInventory::SetHeldItemFlags(const tItemGroup& group) {
  if (!m_controller) return;
  for (cGraphics* picture : group)
    if (GetItemCount(picture) != 0) m_controller->SetFlag("$" + picture->GetName(), true);
}

bool cInventory::IsAnyGroupItemHeld(const tItemGroup& group, bool wanted) {
  for (cGraphics* picture : group)
    if (GetItemCount(picture) >= int(wanted)) return wanted;
  return !wanted;
}

// Appends to out without clearing it; items not held or without a slot object are skipped.
void cInventory::CollectGroupSlots(const tItemGroup& group, std::vector<cObject*>& out) {
  for (cGraphics* picture : group)
    if (GetItemCount(picture) != 0)
      if (cObject* slot = FindSlotObject(picture)) out.push_back(slot);
}

// ---- modify indicators ----

bool cInventory::PlusIndicatorAllowed() const {
  // Only custom mode with its plusIndicator switch off forbids the indicators; without a
  // controller they are allowed.
  return !m_controller || !m_controller->IsCustomMode() || m_controller->customMode.plusIndicator;
}

void cInventory::ShowModifyActive(cObject* slot) {
  if (PlusIndicatorAllowed()) Send(slot, "$show_modify_active");
}

// Unlike showing, hiding is not gated by PlusIndicatorAllowed, so an active mark can be taken down
// even when the switch is off.
void cInventory::HideModifyActive(cObject* slot) { Send(slot, "$hide_modify_active"); }

void cInventory::SetSlotIndicators(cObject* slot, stInventoryItem& item, bool fromCreate) {
  // The group name is also the graphics' name: "plus" would look up "plus", "plus_active" and
  // "plus_active_add".
  const std::string& m = item.modifyGroup;
  cGraphics* count = slot->FindGraphics("count");
  cGraphics* lock = slot->FindGraphics("lock");
  cGraphics* modify = slot->FindGraphics(m);
  cGraphics* active = slot->FindGraphics(m + "_active");
  cGraphics* activeAdd = slot->FindGraphics(m + "_active_add");
  // The indicators draw above the picture.
  MoveToEnd(slot, count);
  MoveToEnd(slot, modify);
  MoveToEnd(slot, lock);
  const bool grouped = FindGroupOfItem(item.picture) != nullptr;
  const bool allowed = PlusIndicatorAllowed();
  if (modify) {
    if (grouped) {
      // Moved a second time, so a grouped item's modify mark ends up after the lock.
      MoveToEnd(slot, modify);
      ShowAtOnce(modify, allowed);
    } else {
      ShowAtOnce(modify, false);
    }
  }
  if (!active) return;
  if (fromCreate) {
    MoveToEnd(slot, activeAdd);
    MoveToEnd(slot, active);
    HideModifyActive(slot);
    return;
  }
  if (grouped) {
    // The reverse of the order used on creation: here activeAdd ends last, there active does.
    MoveToEnd(slot, active);
    MoveToEnd(slot, activeAdd);
    ShowAtOnce(active, allowed);
    HideModifyActive(slot);
  } else {
    ShowAtOnce(active, false);
    ShowAtOnce(activeAdd, false);
  }
}

void cInventory::RefreshModifyIndicators() {
  // Slots and items pair by index up to the shorter list: with 5 slots and 3 items, only 0 to 2
  // are refreshed.
  for (size_t i = 0; i < slots.size() && i < items.size(); ++i)
    SetSlotIndicators(slots[i], *items[i], false);
}

// ---- the maker's save record ----

void cInventory::SaveMakerState(cPropertyBag& bag) {
  if (!itemMakerRoot) return;
  const bool visible = itemMakerRoot->IsVisible();
  // Recorded before the maker is closed below, as its own saved state will then say hidden.
  bag.SetBool("visible", visible);
  // Saved closed, so that a load opens it through its own show; then open again as it was.
  if (visible) itemMakerRoot->SetVisible(false, 0, false);
  itemMakerRoot->SaveState(&bag, "item_maker");
  itemMakerRoot->SetVisible(visible, 0, false);
}

void cInventory::LoadMakerState(cPropertyBag& bag) {
  if (!itemMakerRoot) return;
  // Stays false when the bag has no such key, so the maker then loads closed.
  bool visible = false;
  bag.GetBool("visible", visible);
  itemMakerRoot->LoadState(&bag, "item_maker");
  itemMakerRoot->SetVisible(visible, 0, false);
}
