#pragma once
// cAchievementsState (state 5, "achievements"): the list of awards with their progress, and
// the overlay screen that shows them with their unlocked marks. Anything in the game adds
// progress (AddAwardProgress); an award reaching its target pops up the main GUI's
// `award_message`, and unlocks that arrive while that pop-up is busy wait in a queue until
// the pop-up's own script runs HideAwardMessage. The counts travel in the profile section
// game_awards.
//
// The panel is either loaded from its own file (owned, deleted by the state) or borrowed from
// the main GUI (`gui_child`). The award tooltip is the panel's descendant `tooltip`.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "game/neighbour_services.h"
#include "states/overlay_state.h"

// One award: unlocked when count > 0 and count >= target.
struct stAward : iNeighbourServices::stAward {
  std::string name;
};

class cAchievementsState : public cOverlayState {
 public:
  cAchievementsState();
  ~cAchievementsState() override;

  enGameStateId GetStateId() const override { return kStateAchievements; }
  const char* GetName() const override { return "achievements"; }
  void Enter() override;
  void Leave() override;
  void LoadConfig() override;
  void Update(float dt) override;
  void SaveState(cPropertyBag& bag) override;
  void LoadState(cPropertyBag& bag) override;
  // A count per award up to its target; a count above a target the content lowered is the
  // award won. An award the content no longer has is left out.
  void DescribeSavedState(cSavedLayout& layout) const override;
  void Reset() override;

  // The first award of that name (exact); null when none. Callers may change its count.
  stAward* FindAward(const std::string& name);
  // Adds amount (any sign) to an award below its target; reaching the target clamps the count
  // to it and, with show, pops the award up. Unknown names and reached targets: nothing.
  void AddAwardProgress(const std::string& name, int amount, bool show);
  // Shows the pop-up for the award, or queues it while the pop-up is visible or animating.
  void ShowAwardMessage(const stAward& award);
  // Shows the next queued award, if any.
  void ShowNextAwardMessage();
  // Holds the pop-ups back: while held, an award reached is counted at once but its pop-up
  // waits in the queue. The hold ends at the first GUI step (ReleaseHeldAwardMessages) at
  // which stillHeld answers false; a new hold replaces the one before.
  void HoldAwardMessages(std::function<bool()> stillHeld);
  // Every GUI step: ends a hold whose time has come and shows the first award waiting.
  void ReleaseHeldAwardMessages();
  bool AreAwardMessagesHeld() const { return bool(m_hold); }
  // Play gives way (to the main menu, to a replay): the pop-up on show goes at once and those
  // waiting are dropped, so that none shows over a screen that did not earn it. The awards
  // stay reached.
  void DropAwardMessages();
  // Every award's `unlocked` graphics and child object in panel follow its state.
  void RefreshAwardMarks(cObject* panel);
  // Opens the overlay (the global command ShowAchievements).
  void ShowAchievements();

  // Commands: the tooltip of the award named as the sender (its `name`, `text` and, for
  // several steps, `count` texts, stacked, with its back fitted to them), placed above it
  // within the 1024-wide frame (below it when there is no room above); hiding it; and
  // PreInit of the state underneath.
  static bool ShowAwardTooltip(enEventType event, cObject* sender);
  static bool HideAwardTooltip(enEventType event, cObject* sender);
  bool SendPreInitToPrevState(enEventType event, cObject* sender);

  const std::vector<stAward>& GetAwards() const { return m_awards; }
  size_t GetQueuedMessageCount() const { return m_queue.size(); }
  cObject* GetRoot() const { return m_root; }
  cObject* GetTooltip() const { return m_tooltip; }
  bool OwnsRoot() const { return m_ownsRoot; }

 protected:
  void DrawOwn() override;

 private:
  // Why the saved counts cannot be ones the game gave; "" when they can.
  std::string SavedFault(const cPropertyBag& bag) const;
  void DeleteOwnedRoot();

  cObject* m_root = nullptr;
  cObject* m_tooltip = nullptr;  // not owned
  bool m_ownsRoot = true;
  std::vector<stAward> m_awards;
  // Indices into m_awards, oldest first.
  std::deque<size_t> m_queue;
  // While set, pop-ups wait (HoldAwardMessages).
  std::function<bool()> m_hold;
};

// The registered achievements state; null when the registry holds none of this class.
cAchievementsState* GetAchievementsState();
