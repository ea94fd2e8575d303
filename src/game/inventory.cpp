// The inventory's definitions, slot file, panel binding, layout, scrolling and lookups.
#include "game/inventory.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "game/game_controller.h"
#include "media/particle_effect.h"
#include "platform/framework/debug.h"
#include "platform/framework/str.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/object_factory.h"
#include "xml/xml_helpers.h"

namespace {

// A graphics element of the items file, or null when it has no name.
cGraphics* ReadGraphics(stXmlDocument& doc, TiXmlNode* element, const std::string& file) {
  // The name is known only after loading, so the object is made first and released again when it
  // turns out nameless. On success the caller holds the one reference and must store the graphics
  // or release it.
  auto* g = new cGraphics();
  g->LoadFromXml(&doc, element);
  if (g->GetName().empty()) {
    pfWriteDbg("%s: an '%s' element without a name is dropped\n", file.c_str(),
               element->Value());
    g->Release();
    return nullptr;
  }
  return g;
}

}  // namespace

void cInventory::ShowAtOnce(cGraphics* g, bool visible) {
  if (!g) return;
  g->SetVisible(visible, 0);
  g->SetOpacity(visible ? 1.0f : 0.0f);
}

void cInventory::MoveToEnd(cObject* slot, cGraphics* g) {
  // Graphics shown by another object are left alone. No AddRef or Release is needed, because
  // RemoveGraphics leaves the slot's reference standing; TakeFromOwner in inventory_items.cpp
  // drops it in a separate step.
  if (!slot || !g || g->GetOwner() != slot) return;
  slot->RemoveGraphics(g);
  slot->AddGraphics(g);
}

cInventory::~cInventory() {
  for (auto& [name, item] : definitions) {
    // The icons in subItems are not released here: each is the icon of another definition and goes
    // with that one. Releasing them here too would drop the same reference twice.
    for (cGraphics* g : {item.picture, item.icon, item.videoIcon}) {
      if (!g) continue;
      // A slot still alive gives the graphics back before the definition lets go.
      if (cObject* owner = g->GetOwner()) owner->RemoveGraphics(g);
      g->Release();
    }
  }
  definitions.clear();
  // The held list points into the definitions map, so its pointers dangle once the map is cleared
  // and must go with it.
  items.clear();
}

// With a controller the message travels with its flag; without one the object gets a plain
// OnMessage. Handlers may add or remove items while this runs, so a caller walking the slots has
// to check its place again afterwards.
void cInventory::Send(cObject* object, const char* flag) {
  if (!object) return;
  if (m_controller)
    m_controller->SendMessage(object, flag, false);
  else
    object->OnEvent(OnMessage, false);
}

// ---- the items file ----

void cInventory::LoadItemsFile(const std::string& path) {
  stXmlDocument doc;
  if (!XmlLoadDocument(doc, path)) {
    XmlReleaseDocument(doc);
    return;
  }
  TiXmlNode* root = XmlFindPath(doc, "root");
  if (!root) {
    XmlReleaseDocument(doc);
    return;
  }
  // Items: the first definition of a name wins.
  XmlForEachChild(root, "item", [&](TiXmlNode* e) {
    // One element supplies both the graphics and the item's own attributes, and the graphics' name
    // becomes the key of the definition.
    cGraphics* picture = ReadGraphics(doc, e, path);
    if (!picture) return true;
    const std::string name = picture->GetName();
    if (definitions.count(name)) {
      pfWriteDbg("%s: item '%s' is defined twice, the first definition stays\n", path.c_str(),
                 name.c_str());
      picture->Release();
      return true;
    }
    // LoadState skips keys that begin with "sub", because SaveState marks collected parts as "sub"
    // plus the icon's name. An item called "submarine" would be saved under its own name and then
    // passed over on loading. It stays defined and usable in play.
    if (name.compare(0, 3, "sub") == 0)
      pfWriteDbg("%s: item '%s': a saved game does not restore items whose names begin with "
                 "\"sub\"\n",
                 path.c_str(), name.c_str());
    // Map entries keep their address as others are added, so the held list can store pointers to
    // them. The reference from ReadGraphics now belongs to the definition.
    stInventoryItem& item = definitions[name];
    item.name = name;
    item.picture = picture;
    XmlGetInt(e, "max_count", item.maxCount);
    XmlGetFloat(e, "offset_x", item.offset.x);
    XmlGetFloat(e, "offset_y", item.offset.y);
    XmlGetBool(e, "split_available", item.splitAvailable);
    XmlGetString(e, "parent_item", item.parentItem);
    XmlGetString(e, "modify_group", item.modifyGroup);
    std::string group;
    if (XmlGetString(e, "group", group) && !group.empty()) AddToGroup(group, picture);
    return true;
  });
  // Adding a part adds to its parent: a parent that names no item is reported, and a parent
  // chain that comes back to the item would never end, so the link that closes it goes.
  for (auto& [name, item] : definitions) {
    if (item.parentItem.empty()) continue;
    if (!definitions.count(item.parentItem)) {
      pfWriteDbg("%s: item '%s': parent_item '%s' names no item\n", path.c_str(), name.c_str(),
                 item.parentItem.c_str());
      continue;
    }
    // Example: with a -> b -> a, the walk from a visits b, meets a again and clears a's link; b
    // then keeps its link to a. Definitions are walked in name order, so the first name in a loop
    // is the one that loses its parent. A walk that reaches an undefined parent simply ends.
    std::set<std::string> seen{name};
    for (std::string p = item.parentItem; !p.empty();) {
      if (p == name) {
        pfWriteDbg("%s: item '%s': parent_item '%s' leads back to the item, dropped\n",
                   path.c_str(), name.c_str(), item.parentItem.c_str());
        item.parentItem.clear();
        break;
      }
      if (!seen.insert(p).second) break;  // a loop further up; that item breaks it
      auto it = definitions.find(p);
      p = it == definitions.end() ? std::string() : it->second.parentItem;
    }
  }
  // Icons, entered into the parent's sub-items.
  XmlForEachChild(root, "icon", [&](TiXmlNode* e) {
    cGraphics* icon = ReadGraphics(doc, e, path);
    if (!icon) return true;
    // An icon belongs to the item that has the same name. This pass comes after all items are read
    // and loops are cut, so a parent may stand later in the file than its part, and a dropped link
    // enters no sub-item.
    auto it = definitions.find(icon->GetName());
    if (it == definitions.end() || it->second.icon) {
      pfWriteDbg("%s: icon '%s' names no item (or a second icon), dropped\n", path.c_str(),
                 icon->GetName().c_str());
      icon->Release();
      return true;
    }
    it->second.icon = icon;
    // For a "wheel" whose parent_item is "cart", the wheel's icon becomes a key in the cart's
    // subItems, not yet collected. AddItem("wheel") later finds the entry by that icon and sets it
    // to true; a part without an icon has no entry to light.
    auto parent = definitions.find(it->second.parentItem);
    if (!it->second.parentItem.empty() && parent != definitions.end())
      parent->second.subItems[icon] = false;
    return true;
  });
  // Video icons.
  XmlForEachChild(root, "video_icon", [&](TiXmlNode* e) {
    cGraphics* video = ReadGraphics(doc, e, path);
    if (!video) return true;
    auto it = definitions.find(video->GetName());
    if (it == definitions.end() || it->second.videoIcon) {
      pfWriteDbg("%s: video_icon '%s' names no item (or a second one), dropped\n", path.c_str(),
                 video->GetName().c_str());
      video->Release();
      return true;
    }
    it->second.videoIcon = video;
    return true;
  });
  // The item maker.
  std::string container;
  if (TiXmlNode* making = XmlFindPath(root, "makingitems"))
    XmlGetString(making, "container", container);
  if (!container.empty()) BuildItemMaker(container);
  XmlReleaseDocument(doc);
}

// ---- the slot file ----

void cInventory::LoadSlotTemplate(const std::string& path) {
  stXmlDocument doc;
  if (!XmlLoadDocument(doc, path)) {
    XmlReleaseDocument(doc);
    return;
  }
  if (TiXmlNode* e = XmlFindPath(doc, "root/slot_template/object")) {
    std::string type = "simple";
    XmlGetString(e, "type", type);
    slotTemplate.reset(CreateObjectByType(type));
    slotTemplate->LoadFromXml(&doc, e);
    // The resources are loaded before the slot rectangle is worked out, since that may have to
    // come from the size of the first picture.
    slotTemplate->LoadResources();
  }
  bool strideGiven = false;
  if (TiXmlNode* g = XmlFindPath(doc, "root/geometry")) {
    strideGiven = XmlGetInt(g, "slot_stride", slotStride);
    XmlGetFloat(g, "slot_offset_x", slotOffset.x);
    XmlGetFloat(g, "slot_offset_y", slotOffset.y);
    XmlGetInt(g, "touch_distance", touchDistance);
  }
  if (TiXmlNode* s = XmlFindPath(doc, "root/scroll_speed")) {
    XmlGetFloat(s, "d", scrollD);
    XmlGetFloat(s, "c", scrollC);
    XmlGetFloat(s, "max", scrollMax);
  }
  // The slot rectangle: the template's area when it has one, else its first picture's size.
  if (slotTemplate) {
    cObject& t = *slotTemplate;
    // An area without width or height counts as no area, and the first picture's size is used
    // instead.
    const RO50::TRect mapped = t.GetAreaRect(t.IsAreaRelative());
    if (mapped.Width() > 0 && mapped.Height() > 0)
      slotRect = t.GetArea();
    else if (cGraphics* first = t.GetGraphics(0))
      slotRect = RO50::TRect(0, 0, first->GetWidth(), first->GetHeight());
    else
      slotRect = RO50::TRect();
  }
  // The stride divides the container's width: without a positive one, slots stand side by
  // side at the slot rectangle's width.
  if (slotStride <= 0) {
    // With no stride given and a slot rectangle 96 wide, the stride becomes 96. An empty rectangle
    // gives 1, which keeps the division in BindPanel defined.
    const int fallback = std::max(1, slotRect.Width());
    pfWriteDbg("%s: geometry slot_stride %s%d is not positive, using %d\n", path.c_str(),
               strideGiven ? "" : "missing, ", slotStride, fallback);
    slotStride = fallback;
  }
  XmlReleaseDocument(doc);
}

void cInventory::BindPanel(cObject* panelObject) {
  if (!panelObject) return;
  panel = panelObject;
  slotsContainer = panelObject->FindChild("inv_slots", true);
  scrollLeftButton = panelObject->FindChild("inv_left", true);
  scrollRightButton = panelObject->FindChild("inv_right", true);
  if (slotsContainer) containerArea = slotsContainer->GetArea();
  // slotStride is still 0 if the panel is bound before the slot file is read, so the fallback is
  // repeated here. It serves this count alone and is not stored, so the slot file should be loaded
  // first for the layout to agree with it.
  const int stride = slotStride > 0 ? slotStride : std::max(1, slotRect.Width());
  // Whole slots only: a container 500 wide with a stride of 120 shows 4, and the remaining 20 are
  // not counted.
  visibleSlotCount = containerArea.Width() / stride;
  RefreshSlots();
}

// ---- layout ----

float cInventory::GetRestingX(int index) const {
  // Example: with the left edge at 100, a stride of 80 and firstVisibleSlot 2, index 2 rests at
  // 100, index 4 at 260 and index 0 at -60, outside the container.
  return float(containerArea.left + (index - firstVisibleSlot) * slotStride);
}

void cInventory::RefreshSlots() {
  // Scroll buttons.
  const int held = int(items.size());
  // With 7 items, 5 visible and the first at 2, the left button is enabled and the right one is
  // not, as 2 + 5 reaches the end of the row.
  const bool scrolls = held > visibleSlotCount;
  const bool left = scrolls && firstVisibleSlot > 0;
  const bool right = scrolls && firstVisibleSlot + visibleSlotCount < held;
  if (scrollLeftButton) scrollLeftButton->SetEnabled(left, false);
  if (scrollRightButton) scrollRightButton->SetEnabled(right, false);
  // Every slot of a held item.
  for (size_t i = 0; i < slots.size() && i < items.size(); ++i) {
    cObject* slot = slots[i];
    stInventoryItem& item = *items[i];
    // A template named "slot_%d" names each slot after the index it first had; the name is
    // content, so it goes through the typed formatter, never printf.
    std::string name = RO50::str::format(slot->GetName(), int(i)).std();
    if (name.size() > 511) name.resize(511);
    slot->SetName(name);
    for (auto& [icon, collected] : item.subItems) {
      if (!icon) continue;
      cGraphics* g = slot->FindGraphics(icon->GetName());
      if (!g) continue;
      ShowAtOnce(g, collected);
      if (!g->IsLoaded()) g->LoadResources();
    }
    cGraphics* display = item.GetDisplayPicture();
    if (cGraphics* lock = slot->FindGraphics("lock")) {
      lock->SetEnabled(false);
      ShowAtOnce(lock, item.picture && !item.picture->IsEnabled());
      if (display && !display->IsEnabled()) MoveToEnd(slot, lock);
    }
    if (cGraphics* count = slot->FindGraphics("count")) {
      std::string text;
      // With max_count 5, one piece used and two held, the text is "2/4". Once fewer than two
      // pieces remain obtainable, the plain count is used, and a single piece shows no text.
      if (item.maxCount >= 2 && item.maxCount - item.usedCount >= 2)
        text = RO50::str::format("%d/%d", item.count, item.maxCount - item.usedCount).std();
      else if (item.count >= 2)
        text = RO50::str::format("%d", item.count).std();
      if (text.empty()) {
        ShowAtOnce(count, false);
      } else {
        count->SetText(text, true, false);
        ShowAtOnce(count, true);
        // This method runs after many kinds of change, so an effect already playing is left to run
        // instead of starting over each time.
        if (cParticleEffect* p = count->GetParticleEffect(); p && !p->IsActive()) p->Restart();
        MoveToEnd(slot, count);
      }
    }
    if (m_controller && item.picture)
      RetargetFlyingItem(m_controller->itemFlights, item.picture, slot, GetSlotScrollOffset(slot));
  }
}

void cInventory::UpdateScroll(float dt) {
  const float cl = float(containerArea.left);
  const float cr = float(containerArea.right);
  const float stride = float(slotStride);
  const float touch = float(touchDistance);
  // A slot is inside when its whole stride fits the container, and near when it sticks out by no
  // more than the touch distance. For a container from 0 to 400, stride 80 and touch 20, inside
  // means x from 0 to 320 and near means -20 to 340.
  auto inside = [&](int xi) { return float(xi) >= cl && float(xi) + stride <= cr; };
  auto near = [&](int xi) { return float(xi) + touch >= cl && float(xi) + stride - touch <= cr; };
  for (size_t i = 0; i < slots.size(); ++i) {
    cObject* slot = slots[i];
    RO50::TVec2 pos = slot->GetPosition();
    float x = pos.x - slotOffset.x;
    const int xi = int(x);
    const float target = GetRestingX(int(i));
    const bool wasInside = inside(xi), wasNear = near(xi);
    const float distance = target - x;
    const float sign = distance < 0 ? -1.0f : 1.0f;
    // Only the upper bound applies: a slot moving left is not held back.
    const float speed = std::min(scrollC * sign + scrollD * distance, scrollMax);
    const float step = speed * dt;
    // A step that would overshoot lands on the target. The test is negated so that a step that is
    // not a number lands there too. LoadState relies on this by passing FLT_MAX as dt to put the
    // whole row in place at once.
    if (!(std::fabs(step) <= std::fabs(distance)))
      x = target;
    else
      x += step;
    pos.x = x + slotOffset.x;
    slot->SetPosition(pos);
    const int xiAfter = int(x);
    const bool isInside = inside(xiAfter), isNear = near(xiAfter);
    if (!wasNear && isNear) {
      slot->SetEnabled(true, false);
      Send(slot, "$appear");
    }
    // The message handlers may have changed the row.
    if (i >= slots.size() || slots[i] != slot) continue;
    // A slot sliding out is disabled as soon as it is no longer wholly inside, though one sliding
    // in is enabled already when near. The second condition catches slots enabled while out of
    // reach, as CreateSlot enables a new slot wherever it lies.
    if ((wasInside && !isInside) || (slot->IsEnabled() && !isNear)) {
      slot->SetEnabled(false, false);
      Send(slot, "$disappear");
    }
  }
}

cObject* cInventory::CreateSlot(stInventoryItem& item) {
  if (!slotsContainer || !slotTemplate) return nullptr;
  // A copy of the slot template.
  cObject* slot = CreateObjectByKind(slotTemplate->GetKind());
  slot->CopyFrom(*slotTemplate);
  // Laid at the next resting place of the row.
  const int n = int(slots.size());
  slot->SetPosition({GetRestingX(n) + slotOffset.x, float(containerArea.top) + slotOffset.y});
  slotsContainer->AddChild(slot);
  slots.push_back(slot);
  cGraphics* count = slot->FindGraphics("count");
  cGraphics* lock = slot->FindGraphics("lock");
  // Without a picture the slot stays empty and disabled.
  cGraphics* display = item.GetDisplayPicture();
  if (!display) {
    // The empty slot still stays in the row, because slots[i] has to stand for items[i].
    slot->SetEnabled(false, false);
    ShowAtOnce(count, false);
    ShowAtOnce(lock, false);
    return slot;
  }
  // The slot shares the item's picture.
  slot->AddGraphics(display);
  slot->SetEnabled(true, false);
  // This reference is the slot's own, beside the definition's. TakeFromOwner releases it when the
  // inventory is cleared.
  display->AddRef();
  // The icons of the parts, lit for the parts collected.
  for (auto& [icon, collected] : item.subItems) {
    if (!icon) continue;
    slot->AddGraphics(icon);
    if (cGraphics* g = slot->FindGraphics(icon->GetName())) {
      ShowAtOnce(g, collected);
      g->SetEnabled(false);
      if (!g->IsLoaded()) g->LoadResources();
    }
    icon->AddRef();
  }
  // 8 - 10.
  SetSlotIndicators(slot, item, true);
  return slot;
}

void cInventory::FitItemToSlot(stInventoryItem& item) {
  const float w = float(slotRect.Width());
  const float h = float(slotRect.Height());
  const RO50::TVec2 centre{float(slotRect.left) + w * 0.5f, float(slotRect.top) + h * 0.5f};
  auto fit = [&](cGraphics* g) {
    g->LoadResources();
    const float gw = float(g->GetWidth());
    const float gh = float(g->GetHeight());
    const RO50::TVec2 pivot = g->GetPivot();
    // A pivot of (0, 0) is taken as not set and moved to the picture's middle, so that position
    // and scale work around the slot's centre; any other pivot from the file is kept.
    if (pivot.x == 0 && pivot.y == 0) g->SetPivot({gw * 0.5f, gh * 0.5f});
    g->SetPosition(centre);
    // A picture with no size yet (its file is missing) keeps its scale.
    const float side = gw > gh ? gw : gh;
    if (side <= 0) return;
    // The longer side sets one scale for both axes: a 200x50 picture in a 100x100 slot gets 0.5
    // and shows at 100x25. NotifySlot repeats this formula to restore the scale, so the two must
    // change together.
    const float s = gw > gh ? w / gw : h / gh;
    g->SetScale({s, s});
  };
  if (item.picture) fit(item.picture);
  if (item.icon && !item.icon->IsLoaded()) fit(item.icon);
}

int cInventory::IndexOfSlot(const cObject* slot) const {
  if (!slot) return -1;
  for (size_t i = 0; i < slots.size(); ++i)
    if (slots[i] == slot) return int(i);
  return -1;
}

void cInventory::ScrollToIndex(int a) {
  if (a < 0 || a >= int(items.size())) return;
  int first = firstVisibleSlot;
  if (a < first) first = a;
  // Example: with 5 visible from index 0, asking for index 7 gives 7 - 5 + 1 = 3, so 3 to 7 show.
  // Only the first index changes here; UpdateScroll then slides the slots.
  if (a >= first + visibleSlotCount) first = a - visibleSlotCount + 1;
  if (first == firstVisibleSlot) return;
  firstVisibleSlot = first;
  RefreshSlots();
}

void cInventory::ScrollToSlot(cObject* slot) { ScrollToIndex(IndexOfSlot(slot)); }

cObject* cInventory::RevealItem(cGraphics* picture) {
  for (cObject* s : {helperSlot, pagerSlot})
    if (s && s->IsVisible() && s->IsEnabled() && s->GetGraphicsCount() > 0 &&
        s->GetGraphics(0) == picture)
      return s;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i]->picture != picture) continue;
    ScrollToIndex(int(i));
    // The slot is found through the owner of the graphics it displays, so the result is null while
    // no object holds them.
    cGraphics* shown = items[i]->icon ? items[i]->icon : items[i]->picture;
    return shown ? shown->GetOwner() : nullptr;
  }
  return nullptr;
}

bool cInventory::IsSlotObject(const cObject* object) const { return IndexOfSlot(object) >= 0; }

RO50::TVec2 cInventory::GetSlotScrollOffset(cObject* object) const {
  const int i = IndexOfSlot(object);
  if (i < 0) return {0, 0};
  const float rest = slotOffset.x + float((i - firstVisibleSlot) * slotStride + containerArea.left);
  // Positive when the slot still has to move right. The fraction is cut off, so a slot less than
  // one unit away counts as at rest.
  return {float(int(rest - object->GetPosition().x)), 0};
}

// ---- definition lookups ----

stInventoryItem* cInventory::FindDefinition(const std::string& name) {
  // The pointer leads into the map itself, so changes made through it reach the held item too, and
  // it stays valid as long as the definition does.
  auto it = definitions.find(name);
  return it == definitions.end() ? nullptr : &it->second;
}

bool cInventory::GetItemOffset(const cGraphics* picture, RO50::TVec2& offset) {
  const stInventoryItem* item = picture ? FindDefinition(picture->GetName()) : nullptr;
  if (!item || (item->offset.x == 0 && item->offset.y == 0)) return false;
  offset = item->offset;
  return true;
}

cGraphics* cInventory::GetDisplayGraphics(cGraphics* picture) {
  if (!picture) return nullptr;
  // The lookup goes by name, not by address, so an item's icon, which bears the same name, leads
  // to the same definition as its picture.
  const stInventoryItem* item = FindDefinition(picture->GetName());
  return item && item->icon ? item->icon : picture;
}

cGraphics* cInventory::GetVideoIcon(cGraphics* picture) {
  const stInventoryItem* item = picture ? FindDefinition(picture->GetName()) : nullptr;
  return item && item->icon ? item->videoIcon : nullptr;
}

cGraphics* cInventory::FindDisplayGraphics(const std::string& name) {
  const stInventoryItem* item = FindDefinition(name);
  return item ? item->GetDisplayPicture() : nullptr;
}
