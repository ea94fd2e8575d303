#pragma once
// cCutsceneState (state 8, "cutscene"): plays one cut-scene over the current location. A
// script's StartCutscene hands it a file; the state builds the player over its template
// document, locks the input to the scene, switches glints off, pauses music and ambience when
// the cut-scene asks, tells the location the cut-scene starts and takes the place of the
// running state. Its first update autosaves (with the scene's sounds), and when the time has
// passed the duration (played out or skipped) it gives everything back, returns to the state
// it came from and saves again with that state as the current one: a load after the end
// never plays the cut-scene again. Neither save is taken for a cut-scene of the main menu.
//
// A cut-scene started while this state is current (from the location's OnCutsceneEnd, or in
// the middle of another one) keeps the first one's state to return to. One started from
// OnCutsceneEnd saves at its start, where the one before ended; one that replaced another
// in the middle saves only at its end.
//
// Ownership: the state owns its player and its template document. Scripts that the player
// runs (a skip button's click, the fast-forward, the driven object's click) may start another
// cut-scene; a player replaced during its own call is kept until that call has returned.
#include <memory>
#include <string>
#include <vector>

#include "app/game_state.h"

class cCutscenePlayer;
struct stXmlDocument;

class cCutsceneState : public cGameState {
 public:
  cCutsceneState();
  ~cCutsceneState() override;

  enGameStateId GetStateId() const override { return kStateCutscene; }
  const char* GetName() const override { return "cutscene"; }
  // Takes the controller, loads the cut-scene object and locks the input to the scene.
  void Enter() override;
  bool IsLocationState() const override { return true; }
  // Drops the player without OnCutsceneEnd or a return (input, glints and sounds come back)
  // and takes this state out of the history.
  void Leave() override;
  // Reads the template document named by root/cutscene@template of the game settings, once.
  void LoadConfig() override;
  void Draw() override;
  void Update(float dt) override;
  void SaveState(cPropertyBag& bag) override;
  void LoadState(cPropertyBag& bag) override;
  // Whether one runs, its file, its time from 0 and the state it returns to.
  void DescribeSavedState(cSavedLayout& layout) const override;
  // Player and template go; the next LoadConfig reads the template again.
  void Reset() override;
  // Only the autosave a cut-scene start asks for saves this state.
  bool IsSavingEnabled() const override { return savePending; }
  bool UpdateWhenPaused() const override { return false; }
  bool NeedsExitStep() const override { return false; }

  // Starts the cut-scene file (already resolved); replaces a running one.
  void StartCutscene(const std::string& path);
  // Ends the running cut-scene and returns to the previous state, unless the location's
  // OnCutsceneEnd started the next one.
  void Finish();
  // The part of the ending that gives the scene back: input, glints, sounds, OnCutsceneEnd.
  void RestoreAfterCutscene();

  cCutscenePlayer* GetPlayer() const { return m_player.get(); }
  stXmlDocument* GetTemplate() const { return m_template.get(); }

  int previousState = kStateNone;
  bool renderGui = false;
  bool chained = false;
  bool savePending = false;

 private:
  // Builds the player of the file over the template and copies its render gui flag.
  void MakePlayer(const std::string& path);
  // Drops the player; while one of its calls runs it is kept until the call has returned.
  void DropPlayer();
  // Counts a call into the player; the last one to return deletes the players dropped meanwhile.
  struct stPlayerCall {
    explicit stPlayerCall(cCutsceneState& s) : state(s) { ++s.m_playerCalls; }
    ~stPlayerCall();
    cCutsceneState& state;
  };
  // Clears the object under the cursor and locks the input with no automatic unlock.
  void LockInput();
  // Input back, glints by the game mode, music and ambience resumed.
  void GiveSceneBack();
  // Saves the game with the state the cut-scene returns to as the current one; nothing when
  // that state does not save.
  void SaveAsReturnedTo(enGameStateId id);

  std::unique_ptr<cCutscenePlayer> m_player;
  std::vector<std::unique_ptr<cCutscenePlayer>> m_droppedPlayers;
  int m_playerCalls = 0;
  // The cut-scene under way (with those chained to it) saves the game at its start and at
  // its end: not one started from the main menu.
  bool m_savesGame = false;
  struct stDocumentDeleter {
    void operator()(stXmlDocument* doc) const;
  };
  std::unique_ptr<stXmlDocument, stDocumentDeleter> m_template;
};
