// The inventory's held items: adding, removing, clearing, lookups, slot messages, save, load.
#include "game/inventory.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "app/property_bag.h"
#include "app/saved_layout.h"
#include "game/game_controller.h"
#include "platform/framework/debug.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/transformation_controller.h"

namespace {

// Gives a graphics back from the object that shows it, dropping that object's reference.
void TakeFromOwner(cGraphics* g) {
  if (!g) return;
  cObject* owner = g->GetOwner();
  if (!owner) return;
  owner->RemoveGraphics(g);
  g->Release();
}

}  // namespace

void cInventory::DropFlights(cGraphics* picture, cObject* slot) {
  if (m_controller && picture) m_controller->RemoveFlyingItem(picture, slot);
}

cGraphics* cInventory::AddItem(const std::string& name, int n, bool flyIn) {
  // Names that no definition knows add nothing.
  stInventoryItem* item = FindDefinition(name);
  if (!item) return nullptr;
  if (!item->parentItem.empty()) {
    // A part counts into its parent, whose slot lights the part's icon.
    cGraphics* parentPicture = AddItem(item->parentItem, n, flyIn);
    if (parentPicture)
      for (size_t i = items.size(); i-- > 0;)
        if (items[i]->picture == parentPicture) {
          auto sub = items[i]->subItems.find(item->icon);
          if (item->icon && sub != items[i]->subItems.end()) sub->second = true;
          break;
        }
  } else if (item->count != 0) {
    // Held already: one more of it.
    item->count += n;
  } else {
    // New in the inventory: its picture is fitted to a slot once.
    if (item->picture && !item->picture->IsLoaded()) FitItemToSlot(*item);
    item->count = n;
    items.push_back(item);
    if (int(items.size()) > visibleSlotCount) firstVisibleSlot = int(items.size()) - visibleSlotCount;
    if (cObject* slot = CreateSlot(*item)) {
      slot->LoadResources();
      if (flyIn) NotifySlot(item->picture, true, true);
    }
  }
  RefreshSlots();
  // The maker's part for this group joins the save from now on.
  if (itemMakerRoot && item->picture) {
    const std::string group = GroupNameOfItem(item->picture);
    if (!group.empty())
      if (cObject* part = itemMakerRoot->FindChild(group, true)) part->SetSavingEnabled(true);
  }
  return item->picture;
}

cGraphics* cInventory::RemoveItem(const std::string& name) {
  size_t i = 0;
  while (i < items.size() && !(items[i]->picture && items[i]->picture->GetName() == name)) ++i;
  if (i == items.size()) return nullptr;
  stInventoryItem& item = *items[i];
  // A split item loses one of its count; any other is used up at once.
  if (item.splitAvailable) {
    item.usedCount += 1;
    if (item.count > 1) {
      item.count -= 1;
      RefreshSlots();
      return item.picture;
    }
  } else {
    item.usedCount = item.maxCount;
  }
  // The last one goes: its pictures are released and its slot empties.
  item.count = 0;
  if (item.picture) item.picture->UnloadResources();
  if (item.icon) item.icon->UnloadResources();
  items.erase(items.begin() + std::ptrdiff_t(i));
  if (firstVisibleSlot > 0) --firstVisibleSlot;
  if (i < slots.size()) {
    cObject* slot = slots[i];
    DropFlights(item.picture, slot);
    DropFlights(item.icon, slot);
    for (auto& [icon, collected] : item.subItems) {
      DropFlights(icon, slot);
      if (icon) icon->UnloadResources();
    }
    if (cObject* parent = slot->GetParent()) parent->RemoveChild(slot);
    slots.erase(slots.begin() + std::ptrdiff_t(i));
    delete slot;
  }
  RefreshSlots();
  return item.picture;
}

void cInventory::Clear() {
  // Every held item leaves its slot.
  while (!items.empty()) {
    stInventoryItem& item = *items.front();
    cGraphics* display = item.GetDisplayPicture();
    for (cGraphics* g : {item.picture, item.icon, item.videoIcon}) {
      if (!g) continue;
      g->UnloadResources();
      DropFlights(g, nullptr);
    }
    for (auto& [icon, collected] : item.subItems) {
      collected = false;
      if (!icon) continue;
      icon->UnloadResources();
      DropFlights(icon, nullptr);
      TakeFromOwner(icon);
    }
    items.erase(items.begin());
    TakeFromOwner(display);
  }
  // The slots are made again when the inventory is shown.
  for (cObject* slot : slots) {
    if (cObject* parent = slot->GetParent()) parent->RemoveChild(slot);
    delete slot;
  }
  slots.clear();
  firstVisibleSlot = 0;
  RebuildItemMaker();
  // Nothing held or used any more.
  for (auto& [name, item] : definitions) {
    item.count = 0;
    item.usedCount = 0;
  }
  RefreshSlots();
}

int cInventory::GetItemCount(const cGraphics* picture) {
  if (!picture) return 0;
  for (const stInventoryItem* item : items)
    if (item->picture == picture) return item->count;
  return 0;
}

cGraphics* cInventory::FindItemGraphics(const std::string& name) {
  for (cObject* s : {helperSlot, pagerSlot})
    if (s && s->IsVisible() && s->IsEnabled() && s->GetGraphicsCount() > 0 &&
        s->GetGraphics(0)->GetName() == name)
      return s->GetGraphics(0);
  const stInventoryItem* item = FindEntryByName(name);
  return item ? item->picture : nullptr;
}

stInventoryItem* cInventory::FindEntry(const cGraphics* picture) {
  if (!picture) return nullptr;
  for (stInventoryItem* item : items)
    if (item->picture == picture) return item;
  const stInventoryItem* def = FindDefinition(picture->GetName());
  if (!def || def->parentItem.empty()) return nullptr;
  const stInventoryItem* parent = FindDefinition(def->parentItem);
  if (!parent) return nullptr;
  for (stInventoryItem* item : items)
    if (item == parent) return item;
  return nullptr;
}

stInventoryItem* cInventory::FindEntryByName(const std::string& name) {
  for (stInventoryItem* item : items)
    if (item->picture && item->picture->GetName() == name) return item;
  return nullptr;
}

cGraphics* cInventory::GetItemInSlot(const cObject* slot) {
  const int i = IndexOfSlot(slot);
  return i >= 0 && size_t(i) < items.size() ? items[size_t(i)]->picture : nullptr;
}

cObject* cInventory::FindSlotObject(const cGraphics* picture) {
  if (slots.empty() || !picture) return nullptr;
  for (cObject* slot : slots)
    if (slot->FindGraphics(picture->GetName())) return slot;
  return slots.back();
}

void cInventory::NotifySlot(cGraphics* picture, bool taken, bool instantly) {
  cObject* slot = FindSlotObject(picture);
  stInventoryItem* held = FindEntry(picture);
  if (!slot || !held) return;
  // The slot's scripts hear whether the item went or came, and whether at once.
  const char* flag = taken ? (instantly ? "$taken_from_slot_instantly" : "$taken_from_slot")
                           : (instantly ? "$put_to_slot_instantly" : "$put_to_slot");
  Send(slot, flag);
  // The picture fills the slot rectangle again (a flight or the cursor may have scaled it).
  cGraphics* display = held->GetDisplayPicture();
  if (!display) return;
  const float w = float(display->GetWidth());
  const float h = float(display->GetHeight());
  if ((w > h ? w : h) <= 0) return;
  const float s = w > h ? float(slotRect.Width()) / w : float(slotRect.Height()) / h;
  display->SetScale({s, s});
  if (cTransformationController* c = display->GetController()) {
    c->MultiplyScaleKeys(s);
    c->Update(0);
  }
}

// The held items' names in slot order, space-separated: the bag keeps its keys sorted, so the
// order the player took things in is saved beside them. A text holds kMaxString - 1 bytes at
// most, so a longer order goes on under "slot_order_1", "slot_order_2" ..., each part of whole
// names; a tree that read "slot_order" alone meets the first part's slots in order, the rest
// in key order.
constexpr char kSlotOrderKey[] = "slot_order";
constexpr char kSlotOrderMore[] = "slot_order_";

namespace {
// The key of the part-th part of the slot order (0: the first).
std::string SlotOrderKey(int part) {
  return part == 0 ? kSlotOrderKey : kSlotOrderMore + std::to_string(part);
}
// Whether a key is one of the slot order's parts after the first.
bool IsSlotOrderPart(const std::string& key) {
  const size_t n = sizeof kSlotOrderMore - 1;
  return key.size() > n && key.compare(0, n, kSlotOrderMore) == 0 &&
         key.find_first_not_of("0123456789", n) == std::string::npos;
}
}  // namespace

void cInventory::SaveState(cPropertyBag& bag) {
  constexpr size_t kMost = size_t(cPropertyBag::kMaxString) - 1;
  std::string order;
  int part = 0;
  for (const stInventoryItem* item : items) {
    if (item->name.size() > kMost) {
      // No text holds it: its slot follows in key order.
      pfWriteDbg("inventory: item '%.40s...' has a name of %zu bytes, longer than the saved "
                 "slot order holds; it loads in key order\n",
                 item->name.c_str(), item->name.size());
      continue;
    }
    if (!order.empty() && order.size() + 1 + item->name.size() > kMost) {
      bag.SetString(SlotOrderKey(part++), order);
      order.clear();
    }
    order += (order.empty() ? "" : " ") + item->name;
  }
  if (!order.empty()) bag.SetString(SlotOrderKey(part), order);
  for (const stInventoryItem* item : items) {
    for (const auto& [icon, collected] : item->subItems)
      if (icon && collected) bag.SetBool("sub" + icon->GetName(), true);
    const int32_t value =
        item->usedCount != 0 ? item->usedCount * 65536 + item->count : item->count;
    bag.SetInt(item->name, value);
  }
}

void cInventory::DescribeSavedState(cSavedLayout& layout) const {
  // The reader takes every key beginning with "sub" for a part's mark.
  layout.Bool("sub*").Renamed();
  // The order is one list of names however long (an earlier tree kept it in one text of any
  // length); a name no item has costs only itself.
  const auto defined = [this](const std::string& name) { return definitions.count(name) > 0; };
  layout.Text(kSlotOrderKey).NameWords(defined);
  layout.Text(std::string(kSlotOrderMore) + "#").NameWords(defined);
  // No play holds more pieces of an item, nor gives more away, than its max_count: a count
  // above is a wrong value, never progress, and costs only itself (a max_count the content
  // lowered allows, in an earlier revision's section, what the count was then).
  for (const auto& [name, item] : definitions)
    layout.Held(name, std::max(item.maxCount, 0)).Clamped();
  layout.Unknown(cSavedLayout::enUnknown::kLeftOut);
}

void cInventory::LoadState(const cPropertyBag& bag) {
  // The slots in the order they were saved in; what the order does not name (a file of a tree
  // that saved no order) follows in key order.
  std::vector<std::string> keys;
  std::string order;
  for (int part = 0; bag.GetString(SlotOrderKey(part), order); ++part) {
    std::istringstream names(order);
    const uint8_t* data = nullptr;
    int32_t size = 0;
    for (std::string name; names >> name;)
      if (bag.GetRaw(name, data, size) && std::find(keys.begin(), keys.end(), name) == keys.end())
        keys.push_back(name);
  }
  for (int k = 0; k < bag.GetCount(); ++k) {
    const std::string key = bag.GetKey(unsigned(k));
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
  }
  for (const std::string& key : keys) {
    // The sub-item keys are read with their parent; the order is no item.
    if (key.compare(0, 3, "sub") == 0 || key == kSlotOrderKey || IsSlotOrderPart(key))
      continue;
    // The low 16 bits count the held items, the high ones the used ones.
    int32_t v = 1;
    if (!bag.GetInt(key, v)) v = 1;
    const int n = int(uint32_t(v) & 0xFFFF);
    // The parts collected of an item made of parts.
    if (stInventoryItem* item = FindDefinition(key)) {
      if (v >= 65536) item->usedCount = int(uint32_t(v) >> 16);
      for (auto& [icon, collected] : item->subItems) {
        if (!icon) continue;
        bool on = collected;
        if (bag.GetBool("sub" + icon->GetName(), on)) collected = on;
      }
    }
    for (int i = 0; i < n; ++i) AddItem(key, 1, false);
  }
  // The slots scroll to show the last item.
  UpdateScroll(FLT_MAX);
}
