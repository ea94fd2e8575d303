#pragma once
// cMinigameCrossedChains: four chains cross on the screen, two running up and down (chains 0
// and 1, scrolling along v) and two left and right (chains 2 and 3, along u). A chain never
// moves as an object: graphics 0 and 1 of its object show a tiled texture whose u/v offset
// scrolls. Each of the buttons "button_1" to "button_4" runs one vertical and one horizontal
// chain while it is held; the puzzle is solved when every chain's offset lies in a window
// around its target. Chains 0 and 2 and chains 1 and 3 form the two crossing pairs, which
// hear `OnSuccess` or `OnFail` at every test.
//
// The chain objects are borrowed from the location's tree. A chain whose name finds nothing
// keeps its place as a null entry, so the buttons still reach the chains they were laid out
// for; every step passes over missing chains and missing graphics.
//
// A started, unfinished puzzle saves where each chain stands (its graphics 0's offset); the
// first entry after a load puts the chains there instead of at their starts when the save
// holds as many chains as the settings list, so that a quit keeps what leaving the room keeps.
#include <vector>

#include "minigames/base/minigame_state.h"
#include "platform/framework/math.h"

class cMinigameCrossedChains : public cMinigameState {
 public:
  cMinigameCrossedChains();

  enGameStateId GetStateId() const override { return kStateMinigameCrossedChains; }
  const char* GetName() const override { return "minigame_crossed_chains"; }
  // Tests the chains every frame while the started puzzle runs.
  void Update(float dt) override;
  // A new game: the chains forgotten, then the base's reset.
  void Reset() override;
  void DescribeSavedState(cSavedLayout& layout) const override;

  // The commands. The two static ones act on the current game state when it is this class.
  static bool CompleteMinigame(enEventType event, cObject* sender);
  static bool ResetMinigame(enEventType event, cObject* sender);
  bool MouseDown(enEventType event, cObject* button);
  bool MouseUp(enEventType event, cObject* sender);
  bool ClickOnReset(enEventType event, cObject* sender);

  // Every chain's in-place flag from its graphics 0; the pairs hear OnSuccess or OnFail.
  // True when every chain is in place.
  bool CheckChains();
  // The base's completion, which shows the solved picture.
  void CompleteChains(enEventType event, cObject* sender);
  // Every chain found in its window by the player's release or a frame: the completion.
  void CompleteByHand();

  std::vector<cObject*> chains;
  std::vector<RO50::TVec2> targets;
  std::vector<RO50::TVec2> starts;
  std::vector<bool> inPlace;
  RO50::TVec2 tolerance{0.06f, 0.06f};

 protected:
  // The base's keys; a started, unfinished puzzle adds chains_count and each chain's offsets
  // (chain_<i>.u, chain_<i>.v of graphics 0; chain_<i>.u1, chain_<i>.v1 of graphics 1).
  void SaveBoard(cPropertyBag& bag) override;
  // The base's keys; the offsets wait for the next first entry.
  void LoadBoard(cPropertyBag& bag) override;
  // The settings: `skip_time`, `U_V_Offset_tolerance`, the `chain` children, and every chain
  // at its start offset.
  bool OnFirstEntry() override;
  // The four button-driven chains stopped, each red link home between its brackets, every
  // chain's solved look shown.
  void ShowSolved() override;

 private:
  // Graphics 0 and 1 of chain index take the u/v direction (nothing when either is missing).
  void SetDirection(size_t index, const RO50::TVec2& direction);
  void SetOffset(size_t index, const RO50::TVec2& offset);
  void StopChains();
  void FireOnChain(size_t index, int event);

  // The offsets read from a save, waiting for the first entry (empty: none): graphics 0's and
  // graphics 1's of each chain in turn.
  std::vector<RO50::TVec2> m_savedOffsets;
};

// Whether offset lies strictly inside target +/- tolerance on both axes; a negative offset
// component counts one turn on (-0.1 as 0.9).
bool IsOffsetInWindow(RO50::TVec2 offset, const RO50::TVec2& target,
                      const RO50::TVec2& tolerance);
