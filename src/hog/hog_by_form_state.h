#pragma once
// cHogByFormState (state 2, "hog_by_form"): the hidden-object scene in which the player sees
// the shapes of what is left to find instead of a list of names. The location's pickable
// objects are grouped into forms (a `pickable_group`, else the object's own name); a panel drawn
// after the GUI object `ho_list` shows up to `visible_number` of them side by side, each as the
// location `container`'s graphics of the form's name or, without one, as the black silhouette
// of the form's first object, with a counter "x %d" while more than one object remains. A pick
// flies the object into its form's slot; a form with nothing left leaves the row once its flight
// has landed and the forms behind it slide along. Tools are not picked but carried on the
// pointer until their item is used or the player clicks elsewhere (hog_by_form_tools.cpp).
// When no form is left the scene completes once per visit: its "complete_" flag, OnComplete and
// the awards; a replayed scene raises only OnComplete, whose handler leads back to the replay
// screen (hog_scene_parts.h).
//
// Progress lives in the objects' picked flags, which the location saves; the forms are rebuilt
// from the unpicked objects on every entry and deleted on Leave.
//
// Ownership: the forms are owned, and each form owns its two animators; every animator carries
// its own copy of an object's twin (or shares the object's graphics), so deleting a form never
// touches the scene. Every cObject and cGraphics pointer is borrowed from the location's tree
// or the main GUI root; the counter graphics are copies this state attaches to
// `ho_form_counters` and releases again at the next entry.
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
class TiXmlNode;
namespace RO50 {
class TTexture;
}  // namespace RO50

class cHogByFormState : public cGameState {
 public:
  // One form: the scene objects of one group, in tree order.
  struct stPickableObject {
    virtual ~stPickableObject();

    std::vector<cObject*> objects;           // borrowed
    std::unique_ptr<cAnimator> flight;       // the last pick's flight into the slot
    std::unique_ptr<cAnimator> objectEffect; // the last pick's effect at its place
    float appear = 0;                        // 0..1, grows while the form is in a slot
    cGraphics* icon = nullptr;               // the container's graphics of the name; borrowed
    RO50::TVec2 iconPosition{0, 0};          // (0, 0): not placed yet
    std::string name;

    // Every object picked (true for none).
    bool AllPicked() const;
    bool AnyEnabled() const;
    bool Contains(const cObject* object) const;
    int CountUnpicked() const;
  };

  cHogByFormState();
  ~cHogByFormState() override;

  enGameStateId GetStateId() const override { return kStateHogByForm; }
  const char* GetName() const override { return "hog_by_form"; }
  bool ShowsGui() const override { return true; }
  // Settings at every visit (an absent key keeps the last value), the forms and tools from
  // the location as it stands, the counters. Nothing when already active.
  void Enter() override;
  // The forms deleted, the tools put back, the GUI as the play state wants it.
  void Leave() override;
  // The location, its transition, the tools on the pointer, then the controller's layers.
  void Draw() override;
  void Update(float dt) override;
  // 1: the held tool goes back; 0: a click elsewhere uses or returns it (tools file).
  void OnEvent(enEventType event, cObject* object) override;
  // The held tool flies back to its place (tools file).
  void PutHeldBack() override;
  // Writes no key: the tools are put back, so a save never holds a tool on the pointer.
  void SaveState(cPropertyBag& bag) override;
  void Reset() override;
  // False with the scene's saving switch off, and while played from the collector.
  bool IsSavingEnabled() const override;

  // ---- commands (registry entry 2) ----
  static bool PickObject(enEventType event, cObject* sender);
  static bool ShowHint(enEventType event, cObject* sender);

  // ---- extension points of scenes built on this one ----
  // Pre-order over the tree: pickable, unpicked objects that are no tools join their forms.
  virtual void CollectForms(cObject* object);
  virtual void CollectTools(cObject* object);
  // The row, in the list object's space; called after the list object has drawn.
  virtual void DrawForms();
  virtual void BeforeLoadSettings() {}
  virtual void LoadFormSettings(const TiXmlNode* /*form*/) {}
  // With fly on: start, via, (-100, target.y), then target; with fly off only the target.
  virtual void BuildFlyPath(cAnimator* animator, const RO50::TVec2& start,
                            const RO50::TVec2& via, const RO50::TVec2& target);
  virtual void AttachListDrawHook();
  // False for tools: they are carried, not picked.
  virtual bool CanPickObject(cObject* object);
  // Where the row of slots starts, in the flights' (screen) coordinates.
  virtual RO50::TVec2 GetPanelOrigin() { return {0, 0}; }
  virtual void AfterUpdateForms(float /*dt*/) {}
  // Icons, appear factors, animators; a finished form leaves once no displayed flight is in
  // the air.
  virtual void UpdateForms(float dt);

  // ---- the row ----
  // The end of the forms on show: the first visible number of them and, while finished
  // forms wait in the list for the flights in the air to land, the next ones that take the
  // slots they left (a finished form takes none). The row never stands empty while a form
  // waits behind it.
  size_t ShownFormsEnd() const;
  // Forms on show that have an unpicked and enabled object, or a flight.
  int CountShownForms() const;
  // The x by which the row is shifted to stay centred when it shows fewer forms than slots.
  float RowCentring() const;
  // Forms that still have an unpicked object.
  int CountOpenForms() const;
  // The picked object's flight into the slot of the form at index, and its effect in place.
  void StartFormFlight(size_t index, cObject* o);
  void StartObjectEffect(size_t index, cObject* o);
  // The click on o: a tool is taken, an object of a form is picked.
  void Pick(cObject* o);
  // The hint's candidates: the open, shown, enabled objects of the forms on show.
  std::vector<cObject*> CollectHintCandidates() const;
  void CompleteScene();

  // ---- tools (hog_by_form_tools.cpp) ----
  // A tool is taken when no tool is held and its click gives an item.
  bool TakeTool(cObject* sender);
  void UpdateTools(float dt);
  void DrawTools();
  // The held item leaves the inventory, every tool is back in its place, nothing flies.
  void PutToolsBack();
  bool ToolsBusy() const { return heldTool.IsHeld() || !toolFlights.empty(); }

  // ---- fields ----
  cObject* listObject = nullptr;
  cObject* inventoryObject = nullptr;
  // The running update's dt; 0 while the state is locked (the icons stop sliding).
  float frameTime = 0;
  cObject* countersObject = nullptr;
  RO50::TVec2 counterOffset{0, 0};
  bool savingEnabled = true;
  std::vector<std::unique_ptr<stPickableObject>> forms;
  std::vector<cObject*> tools;
  cObject* container = nullptr;
  std::string effect;
  std::string objectEffect;  // "false": none
  std::string finalEffect;
  bool fly = true;
  float size = 64;
  RO50::TVec2 slotOffset{0, 0};
  std::shared_ptr<RO50::TTexture> frameTexture;
  float appearSpeed = 1;
  int visibleNumber = 0;
  // visible, invisible, picked: read and kept for scenes built on this one.
  RO50::TColor textColors[3];
  float shiftSpeed = 5;
  bool fillWithColor = true;
  stHeldTool heldTool;
  std::vector<stHeldTool> toolFlights;
  uint32_t lastPickTime = 0;
  int pickStreak = 0;
  std::vector<cObject*> hintedScenes;
  // The scenes of a miss-click are the penalty list of cGameState.
  bool pickHappened = true;
  bool awardsEnabled = true;
  // Set when this visit has completed: the lock and the completion run once per entry.
  bool completed = false;

 private:
  cGameController* Controller() const;
  void ReadSettings();
  void ApplyPenaltySwitch();
  void RefreshObjectsCounter();
  // The counter graphics: copies of the template, one per slot, the template last.
  void BuildCounters();
  void CountFastPick();
  // The animator of a pick, carrying a copy of o's twin or o's first graphics about its
  // origin; start gets the centre of o's graphics. Null when o has no graphics.
  std::unique_ptr<cAnimator> MakePickAnimator(const std::string& file, cObject* o,
                                              RO50::TVec2& start);
};

// The registered by-form scene; null when entry 2 is not one.
cHogByFormState* GetHogByFormState();
