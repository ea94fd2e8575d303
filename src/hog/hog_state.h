#pragma once
// cHogState (state 1, "hog"): the classic hidden-object scene. The location's pickable objects
// make the entries of a list shown in a panel of the main GUI; the player clicks them (their
// scripts call PickObject), each pick marks its entry, a complete entry is struck out and,
// while entries wait behind the visible slots, hands its slot to the next one. When every
// object is found the scene completes once: its "complete_" flag, OnComplete and the awards.
//
// Progress lives in the scene objects' picked flags, which the location saves; the state
// rebuilds its entries, queue and texts from them on every entry. Settings, panels and list
// slots are read while the state is not loaded (the first entry, again after Reset).
//
// Ownership: every cObject pointer is borrowed from the location's tree or the main GUI root;
// the entries and the queue are rebuilt on each entry and emptied on Leave, so they never
// outlive the tree they point into. The stroke textures are shared with the texture cache.
#include <memory>
#include <string>
#include <vector>

#include "app/game_state.h"
#include "hog/held_tool.h"
#include "platform/framework/math.h"

class cAnimator;
class cGameController;
class cGraphics;
class cObject;
namespace RO50 {
class TRandom;
class TTexture;
}  // namespace RO50

// One list entry: the objects of one `pickable_group` (or one object without a group), in
// tree order.
struct stHogItem {
  std::string name;
  std::vector<cObject*> objects;

  // Objects whose picked flag is clear.
  int Remaining() const;
  bool IsComplete() const { return Remaining() == 0; }
  bool Contains(const cObject* object) const;
};

// One stroke over a list slot. time < 0: waiting; 0..duration: drawing; above: drawn.
struct stStroke {
  std::shared_ptr<RO50::TTexture> texture;  // none: the stroke draws nothing
  float time = 0;
  cObject* slot = nullptr;
  RO50::TMat3 matrix;  // the slot's world matrix, moved to centre the texture on the text
  int width = 0;       // of the texture
  int height = 0;
  int drawnWidth = 0;  // pixels, 0..width
  float opacity = 1;
};

// A picked object flying to its list slot; the slot's first graphics glows while it flies.
struct stHogFlight {
  std::unique_ptr<cAnimator> animator;
  cGraphics* glow = nullptr;  // borrowed from the slot; null when the slot has none

  stHogFlight();
  stHogFlight(stHogFlight&&) noexcept;
  stHogFlight& operator=(stHogFlight&&) noexcept;
  ~stHogFlight();
};

class cHogState : public cGameState {
 public:
  cHogState();
  ~cHogState() override;

  enGameStateId GetStateId() const override { return kStateHog; }
  const char* GetName() const override { return "hog"; }
  bool ShowsGui() const override { return true; }
  // Settings and panels while not loaded, then the entries, tools, queue and texts.
  void Enter() override;
  // Once the location's tree is loaded: the music pause.
  void PreInit() override;
  void Leave() override;
  void Draw() override;
  void Update(float dt) override;
  // 1: a held tool goes back; 0: a click elsewhere with a held tool uses or returns it.
  void OnEvent(enEventType event, cObject* object) override;
  // A held tool flies back to its place (its item leaves the inventory).
  void PutHeldBack() override;
  // Writes no key: a held tool is put back first, so the save holds the scene without it.
  void SaveState(cPropertyBag& bag) override;
  void Reset() override;
  bool IsSavingEnabled() const override;

  // ---- commands (registry entry 1) ----
  static bool PickObject(enEventType event, cObject* sender);
  static bool ShowOnlyUnique(enEventType event, cObject* sender);
  static bool ShowHint(enEventType event, cObject* sender);

  // ---- the list ----
  // Pre-order over the tree: the pickable objects join their entries; found and total count.
  void BuildItemList(cObject* object);
  // Every tool of the tree, the root first.
  void CollectTools(cObject* tree);
  // Build form: the queue from the entries, without the unique entry and, while it is longer
  // than the slots, without complete entries.
  void FillListQueue();
  // Replace form: a slot whose entry is missing or complete takes the queue's last entry.
  void FillListQueue(cObject* slot);
  void RefreshList(bool withTexts);
  // The event trace's line of the list as it shows, when it changed since the last one.
  void TraceList();
  void RefreshSlot(size_t index, bool withTexts);
  // The listed objects a hint may point at: open, enabled, shown, hint priority not 0, no
  // tool, and clicked through a state command; every queue position, and the unique entry
  // while it alone is shown.
  std::vector<cObject*> CollectHintCandidates();
  // The first entry whose name contains "unique_"; null when none.
  stHogItem* FindUniqueItem();
  // The click on o: a pick when o belongs to an open entry the list offers.
  void PickItem(cObject* o);

  // ---- strokes ----
  // drawnAtOnce: whole from its first frame; otherwise it waits delay seconds, then draws.
  void AddStroke(cObject* slot, bool drawnAtOnce, float delay);
  void UpdateStrokes(float dt);
  // The first stroke over the slot; false when none.
  bool RemoveStroke(const cObject* slot);
  // The post-draw callback of the list panel: the strokes, while a cHogState is current.
  static void DrawListOverlay(cObject* panel);
  // The random generator of the strokes' textures (never seeded by the game).
  static RO50::TRandom& StrokeRandom();

  // ---- tools ----
  // Puts a tool on the pointer; false when it cannot be held (no item from its click, or
  // neither a pointer object nor graphics): it is then picked as any other.
  virtual bool TakeTool(cObject* object);
  // The held tool toward the pointer (0.125 s, then on it), the returning ones toward their
  // places.
  void UpdateHeldTool(float dt);
  // The centre of a returning tool that carries the object; false when none does.
  bool GetHOObjectCentre(const cObject* object, RO50::TVec2& centre) const;
  // The pick effect's flight of o to its slot; false when none starts (an object without
  // graphics). Otherwise its whole length, controllers included, goes to flightTime.
  virtual bool StartFlight(cObject* o, cObject* slot, float& flightTime);
  // Landed flights are deleted, their glows fade out and the list is refreshed with texts.
  void UpdateFlights(float dt);
  void DrawFlights();
  void DeleteFlights();

  // ---- fields ----
  bool allFound = false;
  cObject* listPanel = nullptr;
  cObject* inventoryPanel = nullptr;
  std::vector<cObject*> listSlots;
  std::vector<stHogItem> items;
  std::vector<cObject*> tools;
  // Indices into items; position i shows in slot i, later positions wait.
  std::vector<size_t> queue;
  int found = 0;
  int total = 0;
  bool showOnlyUnique = false;
  bool savingEnabled = true;
  bool awardsEnabled = true;
  // picked tool, visible, invisible, picked: the four looks of an entry.
  enum enLook { kLookPickedTool = 0, kLookVisible, kLookInvisible, kLookPicked, kLookCount };
  RO50::TColor textColors[kLookCount];
  RO50::TVec2 shadowOffsets[kLookCount];
  RO50::TColor shadowColors[kLookCount];
  bool useUniqueTextPlace = false;
  std::string panelName = "ho_list";
  std::vector<std::shared_ptr<RO50::TTexture>> strokeTextures;
  float strokeDuration = 0;
  std::vector<stStroke> strokes;
  std::string pickEffectFile;
  std::vector<stHogFlight> flights;
  stHeldTool heldTool;
  std::vector<stHeldTool> returningTools;
  uint32_t lastPickTime = 0;
  int fastPickStreak = 0;
  std::vector<cObject*> hintedScenes;
  // The list as the event trace last told it.
  std::string tracedList;
  // The scenes of a miss-click are the penalty list of cGameState.

  // Process-wide: `stop_playing_music`, and whether "$only_unique" has been sent this run.
  static bool stopPlayingMusic;
  static bool onlyUniqueSent;

 private:
  cGameController* Controller() const;
  void ReadSettings();
  void FindPanels();
  // The miss-click penalty counts while the scene is open (and custom mode allows it).
  void ApplyPenaltySwitch();
  void OfferMatchThree();
  void ApplyLook(cObject* slot, enLook look);
  // The entry a slot shows; null for none.
  stHogItem* ItemForSlot(size_t index);
  void Pick(stHogItem& item, cObject* o, cObject* slot);
  void CountFastPick(bool withAwards);
  void Complete();
  // The held tool back to its place, its item off the pointer.
  void PutHeldToolBack();
  void StartReturn();
};

// The box of a list slot's text in the slot's own space (its text bounds, else its text box);
// all 0 for a slot that is not a text.
void GetSlotTextBox(cObject* slot, float& left, float& top, float& width, float& height);

// The registered classic scene; null when entry 1 is not one.
cHogState* GetHogState();
