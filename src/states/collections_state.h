#pragma once
// cCollectionsState (state 6, "collections"): the items the player gathers over the whole
// game, grouped into pages, and the overlay screen that shows them. IncCollectionValue adds
// progress (AddCollectionItem); the main GUI's `collections_message` pops up the item with
// its page's progress, and items that arrive while it is busy wait in a queue until its own
// script runs HideCollectionsMessage. The counts travel in the profile section
// game_collections.
//
// The panel is loaded from its own file and owned; its descendant `tooltip` follows the
// pointer while it is shown. A shutdown while the overlay is current first returns to the
// state underneath (NeedsExitStep), which then saves.
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "states/overlay_state.h"

// One item: complete when count > 0 and count >= target.
struct stCollectionItem {
  std::string name;   // also its object on the panel and its picture in the pop-up
  std::string group;  // the page: its object on the panel and its string-table id
  int count = 0;
  int target = 0;
};

class cCollectionsState : public cOverlayState {
 public:
  cCollectionsState();
  ~cCollectionsState() override;

  enGameStateId GetStateId() const override { return kStateCollections; }
  const char* GetName() const override { return "collections"; }
  void Enter() override;
  void Leave() override;
  void LoadConfig() override;
  void Update(float dt) override;
  void SaveState(cPropertyBag& bag) override;
  void LoadState(cPropertyBag& bag) override;
  // A count per item up to its target; a count above a target the content lowered is the
  // item found. An item the content no longer has is left out.
  void DescribeSavedState(cSavedLayout& layout) const override;
  void Reset() override;

  // Adds amount to an item below its target. Reaching the target clamps the count and tells
  // the GUI root ($page_collected, or OnSuccess on the page object and $all_pages_collected
  // when the page is now complete). With show the pop-up shows the item, completed or not.
  void AddCollectionItem(const std::string& name, int amount, bool show);
  // Shows the pop-up for the item, or queues it while the pop-up is visible or animating.
  void ShowCollectionMessage(const stCollectionItem& item);
  void ShowNextCollectionMessage();
  // (collected, total) over the items of exactly that group.
  std::pair<int, int> GetGroupProgress(const std::string& group) const;
  // Opens the overlay (the global command ShowCollections).
  void ShowCollections();

  // Commands: the tooltip of the page or item named as the sender; hiding it.
  static bool ShowCollectionsTooltip(enEventType event, cObject* sender);
  static bool HideCollectionsTooltip(enEventType event, cObject* sender);

  const std::vector<stCollectionItem>& GetItems() const { return m_items; }
  size_t GetQueuedMessageCount() const { return m_queue.size(); }
  cObject* GetRoot() const { return m_root.get(); }
  cObject* GetTooltip() const { return m_tooltip; }
  const std::string& GetLastCompletedGroup() const { return m_lastCompletedGroup; }

 protected:
  void DrawOwn() override;

 private:
  // Why the saved counts cannot be ones the game gave; "" when they can.
  std::string SavedFault(const cPropertyBag& bag) const;
  stCollectionItem* FindItem(const std::string& name);

  std::unique_ptr<cObject> m_root;
  cObject* m_tooltip = nullptr;  // not owned
  std::string m_lastCompletedGroup;
  std::vector<stCollectionItem> m_items;
  // Indices into m_items, oldest first.
  std::deque<size_t> m_queue;
};

// The registered collections state; null when the registry holds none of this class.
cCollectionsState* GetCollectionsState();
