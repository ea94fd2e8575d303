#pragma once
// cTutorial: one explanatory message at a time, pointing at a target object of the scene or
// of the interface, keeping the player's clicks on that target until the message closes.
// Scripts show, hide and extend messages; messages that arrive while one is on screen wait in
// a list and follow one after another. The message sits beside its target with an arrow (or
// at a fixed place with the arrow aimed at the target), and a highlighted message darkens the
// rest of the screen around its target or targets.
//
// Ownership: one global instance (gTutorial) for the whole run. The message object
// ("tutorial_message", taken out of the GUI tree) is owned by the game controller, which
// calls Detach before deleting it; its graphics are borrowed through it. The hole texture is
// the tutorial's own and lives from a highlighted message's first extra target to its close.
//
// Split by concern: tutorial.cpp (targets, lifecycle, input, save and load),
// tutorial_layout.cpp (placement beside the target, free-area search, holes, drawing).
#include <memory>
#include <string>
#include <vector>

#include "media/draw_helpers.h"
#include "platform/framework/math.h"

namespace RO50 { class TTexture; }
class cGraphics;
class cObject;
class cPropertyBag;
class cSavedLayout;

// One message (copied by value).
struct cTutorialMessageInfo {
  std::string text;        // string-table id of the message text
  std::string actionText;  // string-table id of the line saying what to do
  std::string target;      // target name (see cTutorial::FindTargetObject)
  bool highlighted = false;
  bool clickAnywhere = false;
  // Fixed top-left corner in the reference frame; exactly (-1, -1) places it automatically.
  RO50::TVec2 position{-1, -1};
  std::vector<std::string> extraTargets;
  // A condition of the scripts (ShowTutorialMessage's `until`) that the message waits for: the
  // game's state, not a click, moves the tutorial on. While it is set a press on a target
  // reaches the target and leaves the message; the message closes in the first frame the
  // condition holds. Empty: a press on a target closes the message.
  std::string until;

  bool IsAutomatic() const { return position.x == -1 && position.y == -1; }
  // Keys prefix + "_text", "_action_text", "_target", "_highlighted", "_click_anywhere",
  // "_x" and "_y" (only for a fixed position), "_at_count" and "_%02d_at_name" (non-empty
  // names only), "_until" (only for a message that waits for a condition).
  void Save(cPropertyBag& bag, const std::string& prefix) const;
  // Into a fresh record: absent keys keep its values; empty extra names are skipped.
  void Load(const cPropertyBag& bag, const std::string& prefix);
};

class cTutorial {
 public:
  // The darkening mask of several targets: this size, opaque black where nothing shows.
  static constexpr int kHoleTextureWidth = 512;
  static constexpr int kHoleTextureHeight = 256;

  cTutorial() { waiting.reserve(2); }
  cTutorial(const cTutorial&) = delete;
  cTutorial& operator=(const cTutorial&) = delete;

  // ---- set-up and per-frame calls (tutorial.cpp) ----
  // Takes the message object (null: only the highlight opacity is read): starts it, resets its
  // transformation, measures it (a frame by its own size), finds its "highlight" and "arrow"
  // graphics and hides it. The highlight opacity comes from the game controller.
  void Init(cObject* messageObject);
  // Forgets the message object and releases the hole texture (its owner is going).
  void Detach();
  // Everything back to the start values, the message object forgotten (tests, shutdown).
  void Reset();
  // Before the controller's input dispatch: completes a close, takes the next waiting
  // message, follows a moving target and handles the frame's press.
  void Update(float dt);
  // After the GUI root, while active (tutorial_layout.cpp).
  void Draw();
  bool IsActive() const { return active; }

  // ---- script and controller operations ----
  // Shows the message now when nothing is on screen or going away, else queues it.
  void ShowMessage(const cTutorialMessageInfo& message);
  // Hides the message unless the pointer is over the message itself; releases the hole
  // texture and erases the first waiting entry in every case. The close completes in the next
  // Update, which tells the target OnTutorialMessageClose.
  void CloseMessage();
  // The controller's dispatch, on the release of a press held on an object: CloseMessage,
  // except for a message that came on screen while that press was held (the follow-up of
  // the message the press closed), which stays.
  void CloseOnRelease();
  // The condition the last waiting message, else the current one, waits for (its `until`).
  void AwaitState(const std::string& condition);
  // Adds a target to the last waiting message, else to the current one (cutting its hole and
  // moving the message into free space when asked).
  void AddTarget(const std::string& name);
  // Shows the current message again (after a load or in a new location); a hidden target
  // hears OnTutorialMessageClose instead, so that its script goes on.
  void RestoreCurrentMessage();
  // The object is the current target or an extra one. Null matches a name that resolves to
  // nothing.
  bool IsTarget(const cObject* object) const;
  // The current message waits for a condition that holds now (read from its target, else
  // from the active root). False for a message that waits for none.
  bool IsAwaitedStateReached() const;
  // A new game or a load: the waiting list is emptied, and so is the current record unless its
  // message is on screen (a record left from an earlier play-through would be restored into
  // this one, whatever this one has done).
  void Clear() {
    waiting.clear();
    if (!active) current = cTutorialMessageInfo();
  }
  // The section "game_tutorial".
  void SaveState(cPropertyBag* bag);
  // Appends to the waiting list; the saved "location" must be a loaded location.
  void LoadState(cPropertyBag* bag);
  // What SaveState writes: the count, the location, the shown flag and each message's
  // record; every message counted holds its text.
  void DescribeSavedState(cSavedLayout& layout) const;

  // The object a target name stands for: empty means the current target; "inv_" names a held
  // item's slot (brought into view); otherwise a script reference from the active root.
  cObject* FindTargetObject(const std::string& name) const;

  // ---- layout, highlight and drawing (tutorial_layout.cpp) ----
  // Puts the current message on screen (texts, placement, arrow, highlight); sets active.
  void ShowCurrentMessage();
  // Moves an automatically placed message with extra targets into the best free area and
  // re-aims its arrow.
  void RelocateMessage();
  // The message rectangle in the free area nearest the targets; empty when none fits.
  RO50::TRect FindFreeArea() const;
  // Cuts one target's hole (the highlight's alpha scaled into r) into the hole texture.
  void PunchHighlightHole(const RO50::TRect& r);
  void DrawExtraArrows();
  // The object's target rectangle: its (mapped) area, else its bounds.
  static RO50::TRect GetTargetScreenRect(cObject* object);
  // The layout screen: the wide frame while it runs wide with widescreen_default, else the
  // normal one.
  static RO50::TVec2 GetLayoutScreenSize();
  // The picture's left and right edges in design units (x = 0 is the normal area's left
  // edge): a message is placed between them, never in the bars beside the picture nor past
  // the screen.
  static RO50::TVec2 GetPictureEdges();

  // ---- fields ----
  bool active = false;
  cObject* messageObject = nullptr;  // not owned
  cGraphics* highlight = nullptr;    // the message object's "highlight"
  cGraphics* arrow = nullptr;        // the message object's "arrow"
  float highlightOpacity = 1.0f;
  std::shared_ptr<RO50::TTexture> holeTexture;
  stRectFiller rectFiller;
  int arrowWidth = 0, arrowHeight = 0;
  int messageWidth = 0, messageHeight = 0;
  bool updatePosOnTargetAdd = false;
  bool restored = false;
  // A save already told the target of this close (see SaveState).
  bool closeAnnounced = false;
  // The message came on screen while a press was held on an object.
  bool shownDuringPress = false;
  std::vector<cTutorialMessageInfo> waiting;
  cTutorialMessageInfo current;

  // Makes the hole texture, opaque black; it is registered for a device refresh once a hole
  // is cut.
  void CreateHoleTexture();

 private:
  void ReleaseHoleTexture();
  // The automatic or fixed layout of the message and its arrow around (L, T, R, B).
  void LayOut(const RO50::TRect& target);
  // The darkening, the message and the extra arrows, at the message's opacity.
  void DrawLayers();
  // Sets the arrow's rotation toward D (kept when D is zero) and returns D normalised, or
  // (0, 0) for a zero D.
  RO50::TVec2 AimArrow(const RO50::TVec2& d);

  // The message's top-left corner of the last layout.
  RO50::TVec2 m_topLeft{0, 0};
  // The target moved in the last frame: the message follows it once more where it stops
  // (the layout of a frame reads where the target stood before its own update).
  bool m_targetWasMoving = false;
};

extern cTutorial gTutorial;
