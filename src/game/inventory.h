#pragma once
// cInventory: the items the player holds, shown as a row of slot objects inside the GUI panel
// "inventory". It reads the item definitions (items file) and the slot template (slot file),
// makes one slot object per held item under the panel's `inv_slots`, slides the row when it
// scrolls, counts pieces of split and composite items, groups items for the item maker, and
// saves the held items and the maker's state.
//
// Ownership: one inventory lives in the game controller (by value) and reaches it through the
// pointer given at construction (null in a bare record: no messages, flags nor flights). The
// definitions own their picture, icon and video icon (one reference each); a slot that shows
// a picture or a sub-item icon holds one more reference and owns it as its graphics. The slot
// template is owned; the slot objects and the item-maker root belong to the GUI tree that
// holds them. Every other object pointer is borrowed.
//
// Split by concern: inventory.cpp (definitions, slot file, layout, scrolling, lookups),
// inventory_items.cpp (adding, removing, slot messages, save and load), inventory_maker.cpp
// (item groups, the item maker, the modify indicators).
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/framework/math.h"

class cGameController;
class cGraphics;
class cObject;
class cPropertyBag;
class cSavedLayout;

// One item definition of the items file.
struct stInventoryItem {
  std::string name;               // the picture's name, which names the item
  cGraphics* picture = nullptr;   // owned
  cGraphics* icon = nullptr;      // owned; shown in the slot in place of the picture
  // The icons of the items whose parent_item names this one, with their collected flags.
  std::map<cGraphics*, bool> subItems;
  cGraphics* videoIcon = nullptr;  // owned
  int count = 0;                   // pieces held
  int usedCount = 0;               // pieces already taken out of a split item
  int maxCount = 1;
  RO50::TVec2 offset{0, 0};
  bool splitAvailable = true;
  std::string parentItem;
  std::string modifyGroup = "modify";

  // The icon when there is one, else the picture.
  cGraphics* GetDisplayPicture() const { return icon ? icon : picture; }
};

// The pictures of one item group, ordered by address.
using tItemGroup = std::set<cGraphics*>;

class cInventory {
 public:
  explicit cInventory(cGameController* controller = nullptr) : m_controller(controller) {}
  ~cInventory();
  cInventory(const cInventory&) = delete;
  cInventory& operator=(const cInventory&) = delete;

  // ---- set-up (inventory.cpp) ----
  // Items in three passes (item, icon, video_icon), the first definition of a name winning;
  // then the item maker. A file that does not load changes nothing.
  void LoadItemsFile(const std::string& path);
  // The slot template, geometry and scroll speeds; then the slot rectangle.
  void LoadSlotTemplate(const std::string& path);
  // Finds inv_slots, inv_left, inv_right under the panel; null does nothing.
  void BindPanel(cObject* panelObject);

  // ---- layout ----
  // The scroll buttons and every slot's name, sub-items, lock and count text.
  void RefreshSlots();
  // Slides every slot toward its resting place; $appear / $disappear at the container's edge.
  void UpdateScroll(float dt);
  // A new slot for the item at the end of the row; null without container or template.
  cObject* CreateSlot(stInventoryItem& item);
  // Loads the picture (and icon) and scales it into the slot rectangle around its centre.
  void FitItemToSlot(stInventoryItem& item);
  // Scrolls the row as little as needed to show the slot; nothing for a non-slot.
  void ScrollToSlot(cObject* slot);
  // The helper or pager slot showing the picture, else the slot of the held item scrolled
  // into view (the owner of its icon or picture); null when not held.
  cObject* RevealItem(cGraphics* picture);
  bool IsSlotObject(const cObject* object) const;
  // How far the slot still is from its resting place, in x; (0, 0) for a non-slot.
  RO50::TVec2 GetSlotScrollOffset(cObject* object) const;
  // The x of slot index i at rest, without the slot offset.
  float GetRestingX(int index) const;

  // ---- definition lookups (by the item name, or a picture's name) ----
  stInventoryItem* FindDefinition(const std::string& name);
  // True with the offset when the item is defined and its offset is not (0, 0).
  bool GetItemOffset(const cGraphics* picture, RO50::TVec2& offset);
  // The item's icon when it has one, else the picture given (null for null).
  cGraphics* GetDisplayGraphics(cGraphics* picture);
  // The video icon of an item that has an icon; null otherwise.
  cGraphics* GetVideoIcon(cGraphics* picture);
  // The icon, else the picture; null when undefined.
  cGraphics* FindDisplayGraphics(const std::string& name);

  // ---- held items (inventory_items.cpp) ----
  // Adds n pieces (into the parent for a part); the named item's picture, null when undefined.
  cGraphics* AddItem(const std::string& name, int n, bool flyIn);
  // Takes one piece out; the picture taken, null when no held item has that name.
  cGraphics* RemoveItem(const std::string& name);
  // Empties the inventory (new game, load); the definitions stay.
  void Clear();
  // 0 when no held item has that picture.
  int GetItemCount(const cGraphics* picture);
  cGraphics* FindItemGraphics(const std::string& name);
  // The held item of the picture, or of its parent item; null otherwise.
  stInventoryItem* FindEntry(const cGraphics* picture);
  stInventoryItem* FindEntryByName(const std::string& name);
  cGraphics* GetItemInSlot(const cObject* slot);
  // The first slot with a graphics of the picture's name, else the last slot; null when there
  // are no slots or no picture.
  cObject* FindSlotObject(const cGraphics* picture);
  // $taken_from_slot[_instantly] / $put_to_slot[_instantly] to the item's slot, and the
  // displayed picture rescaled to the slot rectangle.
  void NotifySlot(cGraphics* picture, bool taken, bool instantly);
  // "game_inventory": name = taken x 65536 + count; "sub" + icon = 1 per collected sub-item.
  void SaveState(cPropertyBag& bag);
  // Into a cleared inventory; the held items come back in key order.
  void LoadState(const cPropertyBag& bag);
  // What SaveState writes: a count of each defined item (the pieces held and given away, each
  // up to its max_count), the parts collected, the slot order. An item the definitions no
  // longer have, a count above what its item allows and a name of the order no item has are
  // each left out.
  void DescribeSavedState(cSavedLayout& layout) const;

  // ---- item groups and the item maker (inventory_maker.cpp) ----
  void AddToGroup(const std::string& group, cGraphics* picture);
  const tItemGroup* FindGroup(const std::string& group) const;
  // The first group, in name order, that holds the picture; null when none.
  const tItemGroup* FindGroupOfItem(const cGraphics* picture) const;
  // Sets the held items' flags of the group (when given), then shows the maker.
  void OpenItemMaker(const tItemGroup* group);
  // "$" + name = true for every held picture of the group; never cleared here.
  void SetHeldItemFlags(const tItemGroup& group);
  bool IsAnyGroupItemHeld(const tItemGroup& group, bool wanted);
  void CollectGroupSlots(const tItemGroup& group, std::vector<cObject*>& out);
  void ShowModifyActive(cObject* slot);
  void HideModifyActive(cObject* slot);
  void RefreshModifyIndicators();
  // "inventory_objects": "visible" and the maker root's own state under "item_maker".
  void SaveMakerState(cPropertyBag& bag);
  void LoadMakerState(cPropertyBag& bag);

  // ---- fields, in the record's order ----
  std::map<std::string, tItemGroup> itemGroups;
  cObject* itemMakerRoot = nullptr;
  std::map<std::string, stInventoryItem> definitions;
  std::vector<stInventoryItem*> items;  // held, in slot order
  cObject* slotsContainer = nullptr;
  std::unique_ptr<cObject> slotTemplate;
  int slotStride = 0;
  int touchDistance = 0;
  int visibleSlotCount = 0;
  RO50::TVec2 slotOffset{0, 0};
  std::vector<cObject*> slots;  // slots[i] shows items[i]
  int firstVisibleSlot = 0;
  float scrollD = 10.0f, scrollC = 200.0f, scrollMax = 2000.0f;
  RO50::TRect slotRect;
  RO50::TRect containerArea;
  cObject* scrollLeftButton = nullptr;
  cObject* scrollRightButton = nullptr;
  cObject* helperSlot = nullptr;
  cObject* pagerSlot = nullptr;
  cObject* panel = nullptr;  // the GUI object "inventory"

 private:
  // A message to content through the controller (OnMessage with the flag up).
  void Send(cObject* object, const char* flag);
  // Shows (at full opacity) or hides a slot's graphics at once; null does nothing.
  static void ShowAtOnce(cGraphics* g, bool visible);
  // Moves one of the slot's graphics to the end of its list, so that it draws on top.
  static void MoveToEnd(cObject* slot, cGraphics* g);
  // Whether the plus indicator may show (custom mode can switch it off).
  bool PlusIndicatorAllowed() const;
  // The name of the first group holding the picture; empty when none.
  std::string GroupNameOfItem(const cGraphics* picture) const;
  void BuildItemMaker(const std::string& container);
  void RebuildItemMaker();
  void SetSlotIndicators(cObject* slot, stInventoryItem& item, bool fromCreate);
  int IndexOfSlot(const cObject* slot) const;
  void ScrollToIndex(int index);
  void DropFlights(cGraphics* picture, cObject* slot);

  cGameController* m_controller;
};
