#pragma once
// cMinigameState until the mini-game base is built: what the registry and the custom
// mini-game host need of a mini-game state. It draws and updates as the play state does (the
// location with the controller's layers), keeps a name that GetName answers (the host renames
// the instances it makes), counts its play time as its one piece of timed work, and saves
// that time as its one key.
//
// Registered mini-game states (ids 16..34) are made with their id; a plain instance, made with
// no arguments, answers id 35 and is never registered. The classes whose own GetName is a
// fixed text (beam, mills, wires, stone flap, ship, crossed chains, ropes) keep answering that
// text whatever name they are given.
#include <string>

#include "states/play_state.h"

class cMinigameState : public cPlayState {
 public:
  // A plain instance: id 35, name "minigame".
  cMinigameState();
  // The stand-in of a registered mini-game: its id and its fixed name.
  explicit cMinigameState(enGameStateId id);

  enGameStateId GetStateId() const override { return m_id; }
  const char* GetName() const override;
  // Nothing when the state is active already. Otherwise the base's Enter, and on a first
  // entry (loaded still false) the skip time is read.
  void Enter() override;
  // Paused (lockDepth above 0): the controller's GUI and logic steps only, no play time and
  // no scene step. Otherwise the play time runs and the play state's steps follow.
  void Update(float dt) override;
  // Key play_time (float seconds).
  void SaveState(cPropertyBag& bag) override;
  // A missing key keeps the current value.
  void LoadState(cPropertyBag& bag) override;
  // The base's Reset, and the play time and skip time back to 0.
  void Reset() override;

  // Reads the skip time for the current difficulty: the controller's skip time of the
  // settings node "root/" + GetName(). Without a controller it stays as it is.
  void RefreshSkipTime();

  // Set by the custom host to the instance name; GetName answers it unless the class has a
  // fixed name.
  std::string name = "minigame";
  // Seconds played while current and not paused.
  float playTime = 0;
  // Seconds the skip button needs to charge.
  float skipTime = 0;

 private:
  enGameStateId m_id = kStateNone;
  bool m_fixedName = false;
};

// True for the mini-game ids whose class answers its fixed name from GetName.
bool HasFixedMinigameName(int id);
