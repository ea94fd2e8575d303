#pragma once
// cHogPairsState (state 3, "hog_pairs"): the hidden-object scene of pairs. The location's
// pickable objects are grouped into pairs by their `pickable_group`; the player chooses objects
// one after the other, each chosen one shows its icon in a slot of the GUI's `ho_list_pairs`
// (the graphics of its `silhouets`). With as many chosen as there are slots the choice is
// judged: the whole of one pair is a match (the objects vanish with an effect, the slot icons
// slide together), anything else a miss. Input stays locked for a short pause, after which the
// same choice is judged again quietly and the objects hear OnSuccess or OnFail. A pair whose
// name contains "unique" is the final object: once every ordinary pair is found `ho_list_final`
// takes the list's place, its `final_slot` shows that object's icon, and a click flies the
// object into the slot and completes the scene.
//
// Progress lives in the objects' picked flags, which the location saves; Enter rebuilds the
// pairs from them. Ownership: every cObject and cGraphics pointer is borrowed from the
// location's tree or the main GUI root; the pairs and the choice are emptied on Leave. The
// flight animators are owned.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/game_state.h"

class cAnimator;
class cGameController;
class cGraphics;
class cObject;

// The objects of one `pickable_group`, in tree order.
struct stHogPair {
  std::string name;
  std::vector<cObject*> objects;

  bool AllObjectsFlagged() const;
  int CountUnflagged() const;
  // Position of the object in objects; -1 when it is not one of them.
  int IndexOf(const cObject* object) const;
};

// One object of the running choice: its pair (position in the pairs) and its position there.
struct stChosenObject {
  int32_t pair = 0;
  int32_t object = 0;
};

class cHogPairsState : public cGameState {
 public:
  cHogPairsState();
  ~cHogPairsState() override;

  enGameStateId GetStateId() const override { return kStateHogPairs; }
  const char* GetName() const override { return "hog_pairs"; }
  bool ShowsGui() const override { return true; }
  // Panels and settings while not loaded, then the pairs rebuilt from the location.
  void Enter() override;
  // Once the location's tree is loaded: the music pause.
  void PreInit() override;
  void Leave() override;
  void Draw() override;
  void Update(float dt) override;
  // Writes no key: a running choice ends as a quiet miss, so the save never holds one.
  void SaveState(cPropertyBag& bag) override;
  void Reset() override;
  bool IsSavingEnabled() const override;

  // ---- commands (registry entry 3) ----
  static bool PickObject(enEventType event, cObject* sender);
  static bool ShowHint(enEventType event, cObject* sender);
  bool ShowHintUnique(enEventType event, cObject* sender);
  bool DontShowHintUnique(enEventType event, cObject* sender);

  // ---- pairs and the choice ----
  // Pre-order: every pickable object with a group joins the pair of that name.
  void CollectPairs(cObject* object);
  // The sender chosen (an ordinary pair's object) or taken (the unique object), then judged.
  void Pick(cObject* sender);
  // -2: incomplete (or never judgeable); -1: a miss; otherwise the matched pair's index.
  int CheckChosen() const;
  // quiet: the second judgement after the pause, which tells the objects and ends the choice.
  void ResolveChosen(int result, bool quiet);
  // Every ordinary pair found and the unique object still to take.
  bool IsUniqueOpen() const;
  // The first pair whose name contains "unique"; null when none.
  stHogPair* FindUniquePair();
  const stHogPair* FindUniquePair() const;
  // The info text or the slot icons, whichever the choice and the phase ask for.
  void RefreshPairsPanel();
  void ShowFinalSlot();
  // The objects a hint may point at now (see the hint command).
  std::vector<cObject*> CollectHintCandidates() const;

  // ---- flights ----
  void FlyToFinalSlot(cObject* o);
  void StartPairEffect(cObject* o);
  bool AllFlightsDone() const;

  // ---- fields ----
  bool allFound = false;
  // Completed on an earlier visit: nothing completes again.
  bool sceneDone = false;
  cObject* pairsList = nullptr;
  cObject* finalList = nullptr;
  cObject* inventoryObject = nullptr;
  cObject* container = nullptr;
  cObject* silhouettes = nullptr;
  cObject* info = nullptr;
  std::vector<stHogPair> pairs;
  std::vector<stChosenObject> chosen;
  bool hintUnique = false;
  int32_t pairsFound = 0;
  int32_t pairsTotal = 0;
  bool finalSlotPending = true;
  std::string effect;
  std::string pairEffect;
  std::vector<std::unique_ptr<cAnimator>> flights;
  float pauseTimer = 0;
  std::vector<cObject*> hintedScenes;
  // The scenes of a miss-click are the penalty list of cGameState.

  // Process-wide: `stop_playing_music` of the scene's settings node.
  static bool stopPlayingMusic;

 private:
  cGameController* Controller() const;
  void UpdateFlights(float dt);
  void Complete();
  // Content checks at Enter: a pair that can never fill the slots exactly.
  void ReportUnjudgeablePairs() const;
};

// The registered pairs scene; null when entry 3 is not one.
cHogPairsState* GetHogPairsState();
