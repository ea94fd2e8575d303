#pragma once
// cMulticlickPenalty: the penalty for clicking wildly in a hidden-object scene. Fast clicks on
// nothing useful are counted; a run of `max_clicks_number` + 1 of them, each within
// `click_delay` seconds of the one before, starts the penalty: the effect object covers the
// scene (a snapshot of it through the effect's back render target), the cursor disappears, a
// stand-in for it (the effect's first child) stays where the pointer was, and the GUI's
// "message" tells the player why. After `effect_duration` seconds it ends by itself.
//
// The game controller owns the record and its effect object: it loads the settings, updates it
// every frame in play states and draws the effect before its GUI root. The hidden-object
// states switch counting on and off (`enabled`) and call End when they leave; the difficulty
// settings write `clickDelay`. While `active`, the controller treats the pointer as over no
// object.
#include <climits>
#include <memory>

class TiXmlNode;
class cGameController;
class cObject;

class cMulticlickPenalty {
 public:
  explicit cMulticlickPenalty(cGameController* controller) : m_controller(controller) {}
  ~cMulticlickPenalty();
  cMulticlickPenalty(const cMulticlickPenalty&) = delete;
  cMulticlickPenalty& operator=(const cMulticlickPenalty&) = delete;

  // `click_delay`, `max_clicks_number`, `effect_duration` (each kept when absent) and the
  // `effect` object file, loaded and hidden at once. Leaves no penalty running.
  void LoadSettings(const TiXmlNode* element);
  // One frame (dt in seconds): the effect object, the penalty time, then the click count.
  void Update(float dt);
  // Veil, hidden cursor and message; the caller has reset the penalty timer.
  void Start();
  // Shows the cursor and fades the effect out. The penalty time is left alone: called from
  // outside while the penalty runs, Update still counts it out (no clicks count meanwhile) and
  // ends it once more.
  void End();
  // The penalty time has not run out.
  bool IsRunning() const { return penaltyTimer < effectDuration; }

  bool active = false;
  bool enabled = false;
  float clickDelay = 0;       // longest gap, seconds, between two fast clicks
  int maxClicks = INT_MAX;    // fast clicks that start the penalty
  float clickTimer = 0;       // seconds since the last counted click
  int clickCount = 0;         // fast clicks in the current run
  float effectDuration = 0;   // seconds
  float penaltyTimer = 0;     // seconds the penalty has run
  std::unique_ptr<cObject> effectObject;

 private:
  // The pointer is over nothing useful, the first button was released this frame and the
  // state is not locked.
  bool IsCountedClick() const;

  cGameController* m_controller;
};
