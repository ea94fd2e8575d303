#pragma once
// The replay screens: cMGCollector (state 10, "mgcollector") lists the mini-games and
// cHOCollector (state 11, "hocollector") the hidden-object scenes. Each screen is an ordinary
// location whose button container ("mgcollector_buttons" / "hocollector_buttons") holds one
// button per replay, named like the script flag that unlocks it. A click runs the collector's
// launch command, which puts a preview, loaded from the element "root/<button name>" of the
// collector's screen file, into the container "templates" found from the button; the
// preview's own scripts do the rest (OnRestored, and OnStart for hidden-object scenes).
//
// Ownership: the preview lives in the location tree (a child of "templates"); the collector
// only remembers it, so that the next Enter can take an idle preview away. Both pointers are
// forgotten by Reset, because a new game may discard the tree they point into.
//
// A replay that ends by returning to the collector's state (a hidden-object scene completed,
// a mini-game's EndMinigame) leaves its own location current, hidden or still showing the
// game. The collector remembers the screen a launch came from and, entered while another
// location is current, goes back to that screen, so the player sees the list again.
#include <string>

#include "app/game_state.h"
#include "states/play_state.h"

class cObject;

// The frame step of a state whose screen is the current location (drawn by
// DrawLocationAndTransition: no GUI layers).
void UpdateLocationScreen(const cGameState& state, float dt);

class cCollectorState : public cGameState {
 public:
  // Steps 1 to 5 of the shared Enter: the buttons follow their flags (events on change only),
  // an idle preview goes, and a mini-game played last gets its Reset. Entered while the
  // current location is not one of this state's own, it goes back to the launching screen.
  void Enter() override;
  void Leave() override;
  void Draw() override { DrawLocationAndTransition(); }
  void Update(float dt) override { UpdateLocationScreen(*this, dt); }
  void Reset() override;
  bool IsSavingEnabled() const override { return false; }

  cObject* GetTemplates() const { return m_templates; }
  cObject* GetPreview() const { return m_preview; }
  // The location of the screen the last launch came from; empty before any launch.
  const std::string& GetScreenLocation() const { return m_screenLocation; }

  // The file of the previews, one element "root/<button name>" per button (tests point it
  // at a fixture).
  std::string screenFile;

 protected:
  // The preview of button from "root/<button name>" of screenFile replaces the children of
  // the container "templates"; true when a preview was attached.
  bool LaunchPreview(cObject* button);
  virtual const char* ButtonContainerName() const = 0;

 private:
  // How long the screen takes to appear when a replay's end brings the player back.
  static constexpr float kReturnAppearTime = 0.4f;
  void ReturnToScreen();

  cObject* m_templates = nullptr;
  cObject* m_preview = nullptr;
  std::string m_screenLocation;
};

class cMGCollector : public cCollectorState {
 public:
  cMGCollector();
  enGameStateId GetStateId() const override { return kStateMGCollector; }
  const char* GetName() const override { return "mgcollector"; }
  // The preview gets OnRestored. Only while this collector is the current state.
  bool LaunchMinigame(cObject* button);

 protected:
  const char* ButtonContainerName() const override { return "mgcollector_buttons"; }
};

class cHOCollector : public cCollectorState {
 public:
  cHOCollector();
  enGameStateId GetStateId() const override { return kStateHOCollector; }
  const char* GetName() const override { return "hocollector"; }
  // On every Enter the controller first goes back to its main flag and variable maps, then
  // the shared steps run (so the buttons follow the game's own flags).
  void Enter() override;
  // Switches the controller to its emptied second maps (the replay works on scratch flags),
  // then the preview gets OnRestored and OnStart on its whole tree. Only while this collector
  // is the current state.
  bool LaunchHO(cObject* button);

 protected:
  const char* ButtonContainerName() const override { return "hocollector_buttons"; }
};
