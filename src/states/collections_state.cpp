/*
 * Keeps the count of each collectable item and shows it on an overlay panel, in a tooltip that
 * follows the pointer and in a pop-up of the main GUI. The item list filled by LoadConfig is the
 * shared state: AddCollectionItem raises the counts, GetGroupProgress totals them per group, and
 * they are saved and restored by item name. Enter brings the panel in line with the counts, and
 * Update ends the overlay once the panel has faded out. Messages that find the pop-up busy wait as
 * indices into the list. LoadConfig has to run before counts are added or loaded, since names not
 * in the list are ignored.
 */
#include "states/collections_state.h"

#include <algorithm>
#include <string>


#include "app/application.h"
#include "app/input_manager.h"
#include "app/property_bag.h"
#include "app/saved_layout.h"
#include "app/state_registry.h"
#include "game/game_controller.h"
#include "platform/framework/debug.h"
#include "platform/framework/platform.h"
#include "platform/framework/str.h"
#include "platform/framework/string_table.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "states/global_commands.h"
#include "xml/xml_helpers.h"

namespace {
// The design frame: the following tooltip stays inside it.
constexpr int kCollectionsReferenceWidth = 1024;
constexpr int kReferenceHeight = 768;

float DefaultFade() {
  cGameController* c = Controller();
  return c ? c->defaultFadeTime : 0.0f;
}
// The test for count > 0 keeps an item with a target of 0 from passing as complete at 0 of 0.
bool IsComplete(const stCollectionItem& item) {
  return item.count > 0 && item.count >= item.target;
}
}  // namespace

cCollectionsState* GetCollectionsState() {
  return dynamic_cast<cCollectionsState*>(GetGameState(kStateCollections));
}

cCollectionsState::cCollectionsState() {
  RegisterHandler("ShowCollectionsTooltip", &cCollectionsState::ShowCollectionsTooltip);
  RegisterHandler("HideCollectionsTooltip", &cCollectionsState::HideCollectionsTooltip);
}

cCollectionsState::~cCollectionsState() = default;

void cCollectionsState::LoadConfig() {
  // A second run would append the items again and double the totals of their groups.
  if (loaded) return;
  TiXmlNode* node = SettingsNode();
  if (node) {
    const std::string object = XmlGetStringOr(node, "object", std::string());
    if (!object.empty()) {
      // The tooltip belongs to the panel about to be replaced, so the pointer is dropped before
      // the old tree is destroyed.
      m_tooltip = nullptr;
      m_root.reset(LoadPanel(object, false));
      if (m_root) m_tooltip = m_root->FindChild("tooltip", true);
    }
    XmlForEachChild(node, "collection", [this](TiXmlNode* e) {
      stCollectionItem item;
      XmlGetString(e, "name", item.name);
      XmlGetString(e, "group", item.group);
      // Without a value the item is found once.
      item.target = 1;
      XmlGetInt(e, "value", item.target);
      m_items.push_back(item);
      return true;
    });
  }
  // Set even when there is no settings node, so later calls do not try again.
  loaded = true;
}

void cCollectionsState::ShowCollections() {
  if (gApplication->currentState == this) return;
  Open(true);
  // The page of the group completed last opens; the match is on an item's name, as content
  // has always named it.
  const stCollectionItem* taken = FindItem(m_lastCompletedGroup);
  // Until a group has been completed, or when no item bears the group's name, the pages keep the
  // visibility they had.
  if (!taken || !m_root) return;
  for (const stCollectionItem& item : m_items)
    if (cObject* page = m_root->FindChild(item.group, true))
      page->SetVisible(&item == taken, 0, false);
}

void cCollectionsState::Enter() {
  if (active) return;
  cGameState::Enter();
  // Without a panel the state is still entered; the next unlocked Update then returns to the
  // previous state.
  if (!m_root) return;
  for (const stCollectionItem& item : m_items) {
    const bool complete = IsComplete(item);
    if (cObject* object = m_root->FindChild(item.name, true)) {
      object->SetVisible(complete, 0, false);
      if (complete) object->OnEvent(OnSuccess, false);
    }
    // The page's event goes out at each opening and once per item of the page, so its script has
    // to bear repeats.
    const auto [collected, total] = GetGroupProgress(item.group);
    if (collected >= total)
      if (cObject* page = m_root->FindChild(item.group, true)) page->OnEvent(OnSuccess, false);
  }
  m_root->SetVisible(true, DefaultFade(), false);
  // AddCollectionItem raises this flag when an item is completed; opening the panel lowers it.
  if (controller) controller->SetFlag("$collections_new_item", false);
}

void cCollectionsState::Leave() {
  if (!active) return;
  // Only the resources are released. The tree stays, so m_tooltip remains valid for the next
  // Enter.
  if (m_root) m_root->UnloadResources();
  active = false;
  gApplication->RemoveStateFromHistory(kStateCollections);
}

void cCollectionsState::Update(float dt) {
  cGameController* c = Controller();
  // A lock freezes the panel, the cursor object and the tooltip, while the controller's own update
  // at the end still runs.
  if (lockDepth <= 0) {
    if (!m_root) {
      // Without a panel nothing could ever close the overlay: it gives way at once.
      ReturnToPrevious();
    } else {
      m_root->Update(dt);
      if (c) c->UpdateCursorObject(dt);
      // Tested after the panel's update, so a fade that finishes in this frame also leaves in this
      // frame.
      if (IsFadedOut(*m_root)) {
        ExitStep();
      } else if (m_tooltip && m_tooltip->IsVisible() && gApplication->inputManager) {
        const auto& pointer = gApplication->inputManager->pointer;
        const RO50::TRect bounds = m_tooltip->GetBounds(true);
        int x = pointer.x;
        int y = pointer.y;
        // Only the right and bottom edges need a limit while the pointer is inside the frame. With
        // the pointer at x 950 and a tooltip 200 wide, 1150 exceeds 1024 and x becomes 824.
        if (x + bounds.Width() > kCollectionsReferenceWidth)
          x = kCollectionsReferenceWidth - bounds.Width();
        if (y + bounds.Height() > kReferenceHeight) y = kReferenceHeight - bounds.Height();
        m_tooltip->SetPosition(RO50::TVec2(float(x), float(y)));
      }
    }
  }
  if (c) c->Update(dt);
}

void cCollectionsState::DrawOwn() {
  if (m_root) m_root->Draw();
}

// The pointer leads into m_items and is good only until the list is refilled or cleared. Of two
// items with the same name, the first is found.
stCollectionItem* cCollectionsState::FindItem(const std::string& name) {
  for (stCollectionItem& item : m_items)
    if (item.name == name) return &item;
  return nullptr;
}

// Items at 1 of 1 and 2 of 3 give (3, 4). A group without items gives (0, 0), which a test for
// collected >= total takes as complete.
std::pair<int, int> cCollectionsState::GetGroupProgress(const std::string& group) const {
  int collected = 0, total = 0;
  for (const stCollectionItem& item : m_items) {
    if (item.group != group) continue;
    collected += item.count;
    total += item.target;
  }
  return {collected, total};
}

void cCollectionsState::AddCollectionItem(const std::string& name, int amount, bool show) {
  stCollectionItem* item = FindItem(name);
  // An item already at its target changes nothing and brings up no pop-up, even with show set.
  if (!item || item->count >= item->target) return;
  item->count += amount;
  if (item->count >= item->target) {
    // Clamped before the group is totalled, or one item's surplus would cover for another: 7 of 3
    // beside 0 of 1 would read as 7 of 4 and complete the page.
    item->count = item->target;
    cGameController* c = Controller();
    if (c) c->SetFlag("$collections_new_item", true);
    const auto [collected, total] = GetGroupProgress(item->group);
    cObject* gui = c ? c->GetMainGuiRoot() : nullptr;
    if (collected < total) {
      if (c) c->SendMessage(gui, "$page_collected", false);
    } else {
      // The panel may not be loaded while the game is played; the group is noted and the message
      // sent all the same.
      if (m_root)
        if (cObject* page = m_root->FindChild(item->group, true)) page->OnEvent(OnSuccess, false);
      m_lastCompletedGroup = item->group;
      if (c) c->SendMessage(gui, "$all_pages_collected", false);
    }
  }
  if (show) ShowCollectionMessage(*item);
}

void cCollectionsState::ShowCollectionMessage(const stCollectionItem& item) {
  cObject* popup = FindInGui("collections_message");
  if (!popup) return;
  // The position comes from the item's address, so callers must pass the element of m_items itself
  // and not a copy.
  const size_t index = size_t(&item - m_items.data());
  if (index >= m_items.size()) return;  // not one of ours
  if (popup->IsVisible() || popup->GetController()) {
    m_queue.push_back(index);
    return;
  }
  popup->SetVisible(true, 0, false);
  if (cGraphics* text = popup->FindGraphics("text")) {
    // Read when the message appears, so one that waited in the queue shows the progress of that
    // moment and not of the moment it was queued.
    const auto [collected, total] = GetGroupProgress(item.group);
    const RO50::str counts = RO50::str::format("%d / %d", collected, total);
    const RO50::str filled =
        RO50::TPlatform::GetInstance()->GetStringTable()->GetString(item.group, counts);
    // A page without a text shows its id, as every missing text does.
    const bool missing = filled.std() == RO50::TStringTable::kMissing;
    text->SetText(missing ? item.group : filled.std(), true, true);
  }
  // The pictures of the other items are switched off too, or the one from the previous message
  // would stay beside the new one.
  for (const stCollectionItem& other : m_items)
    if (cGraphics* picture = popup->FindGraphics(other.name))
      picture->SetVisible(&other == &item, 0);
}

void cCollectionsState::ShowNextCollectionMessage() {
  if (m_queue.empty()) return;
  const size_t index = m_queue.front();
  m_queue.pop_front();
  // If the pop-up is still busy, the index goes to the back of the queue and is not lost.
  if (index < m_items.size()) ShowCollectionMessage(m_items[index]);
}

// Static, as registered command handlers are here, so it fetches the state from the registry. The
// count shown is the whole page's, even when the sender is named after a single item.
bool cCollectionsState::ShowCollectionsTooltip(enEventType, cObject* sender) {
  cCollectionsState* self = GetCollectionsState();
  if (!self || !self->m_tooltip || !sender) return true;
  const stCollectionItem* match = nullptr;
  for (const stCollectionItem& item : self->m_items) {
    if (item.group == sender->GetName() || item.name == sender->GetName()) {
      match = &item;
      break;
    }
  }
  if (!match) return true;
  cObject* tooltip = self->m_tooltip;
  tooltip->SetVisible(true, DefaultFade(), false);
  if (cGraphics* text = tooltip->FindGraphics("text"))
    text->SetText(sender->GetName() + "_tooltip", true, true);
  if (cGraphics* count = tooltip->FindGraphics("count")) {
    const auto [collected, total] = self->GetGroupProgress(match->group);
    // A page with a single piece to find shows no count. The other branch has to hide it, because
    // the same tooltip may have shown a count for another page before.
    if (total > 1) {
      count->SetVisible(true, 0);
      const RO50::TStringTable* strings = RO50::TPlatform::GetInstance()->GetStringTable();
      const RO50::str own = strings->GetString("COLLECTION_TOOLTIP");
      const bool hasOwn = own.std() != RO50::TStringTable::kMissing;
      // The table's text serves as the format string, so it needs two integer places, the
      // collected number first.
      count->SetText(RO50::str::format(hasOwn ? own.std() : std::string("%d / %d"), collected,
                                       total)
                         .std(),
                     false, true);
    } else {
      count->SetVisible(false, 0);
    }
  }
  return true;
}

bool cCollectionsState::HideCollectionsTooltip(enEventType, cObject*) {
  cCollectionsState* self = GetCollectionsState();
  if (self && self->m_tooltip) self->m_tooltip->SetVisible(false, DefaultFade(), false);
  return true;
}

void cCollectionsState::SaveState(cPropertyBag& bag) {
  // The item's name is the key, so an item renamed in the content no longer finds its old count.
  for (const stCollectionItem& item : m_items) bag.SetInt(item.name, item.count);
}

std::string cCollectionsState::SavedFault(const cPropertyBag& bag) const {
  // A piece's count only grows from 0: one below, or a value that is no count, is damage. One
  // above the pieces the item needs was counted to a target the content has lowered since
  // (the garden's coins once counted three): the item is found.
  for (const stCollectionItem& item : m_items) {
    std::string fault = bag.CountFault(item.name, INT32_MAX);
    if (!fault.empty()) return fault;
  }
  return std::string();
}

void cCollectionsState::DescribeSavedState(cSavedLayout& layout) const {
  for (const stCollectionItem& item : m_items)
    layout.Int(item.name, 0, std::max(item.target, 0)).Clamped();
  layout.Unknown(cSavedLayout::enUnknown::kLeftOut);
}

void cCollectionsState::LoadState(cPropertyBag& bag) {
  // The whole section starts afresh rather than show pages never collected.
  const std::string fault = SavedFault(bag);
  if (!fault.empty()) {
    pfWriteDbg("collection items: section '%s': %s; every piece starts afresh\n",
               bag.GetSection().c_str(), fault.c_str());
    for (stCollectionItem& item : m_items) item.count = 0;
    if (gApplication) gApplication->profiles.NoteDamagedProgress("collections");
  } else {
    for (stCollectionItem& item : m_items) {
      int32_t count = 0;
      // A saved 3 with a target now at 1 becomes 1, and a negative target gives 0. An item without
      // a saved value keeps the count it has.
      if (bag.GetInt(item.name, count)) item.count = std::min(count, std::max(item.target, 0));
    }
  }
  // The counts are in place by now; only the panel's objects are left to bring in line.
  if (!m_root) return;
  // Unlike Enter, a count of 0 of a target of 0 counts as found here.
  for (const stCollectionItem& item : m_items)
    if (cObject* object = m_root->FindChild(item.name, true))
      object->SetVisible(item.count >= item.target, 0, false);
}

void cCollectionsState::Reset() {
  cGameState::Reset();
  previousState = kStateNone;
  // The queue holds positions in m_items, so it must be emptied with the list; after a refill an
  // old index could mean another item.
  m_queue.clear();
  if (cObject* popup = FindInGui("collections_message"))
    if (popup->IsVisible()) popup->SetVisible(false, 0, false);
  m_items.clear();
  // Forgotten together with the panel that owns it, so Update and the tooltip commands do not
  // touch a deleted object.
  m_tooltip = nullptr;
  m_root.reset();
}

bool ShowCollections(enEventType, cObject*) {
  if (cCollectionsState* state = GetCollectionsState()) state->ShowCollections();
  return true;
}

// Hides nothing itself: it only brings up the next waiting message. The script should run it once
// the pop-up is hidden and idle, since otherwise that message is queued again.
bool HideCollectionsMessage(enEventType, cObject*) {
  if (cCollectionsState* state = GetCollectionsState()) state->ShowNextCollectionMessage();
  return true;
}
