#pragma once
// cMinigameState: the base of every mini-game state, and the plain class that the custom
// mini-game host makes for a template that names no registered mini-game.
//
// A mini-game is played inside a location: its puzzle lies in the location's root or in a
// modal panel over it, its buttons in the main GUI. The base reads the mini-game's settings
// node ("root/" + GetName()), finds the skip button (a cooldown that charges with play time)
// and the indicator frames beside it, counts the play time, switches the mini-game buttons of
// the GUI, raises the completion flags, events and awards, and saves `started` and
// `complete`. Scripts drive it through its commands; a derived class registers its own
// handler under a base command's name to replace it, and calls the base's handlers itself
// where the base's work is still wanted.
//
// The four object pointers are borrowed from trees the state does not own (the location, the
// main GUI root); each is cleared when its object dies.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/game_state.h"

class TiXmlNode;
struct stXmlDocument;

class cMinigameState : public cGameState {
 public:
  // A plain instance: id 35 (none), name "minigame".
  cMinigameState();
  // A mini-game with the base behaviour only: its id and its name.
  explicit cMinigameState(enGameStateId id);
  ~cMinigameState() override;

  enGameStateId GetStateId() const override { return m_id; }
  const char* GetName() const override;
  // Every mini-game, the collapse board too, is played under the GUI and its windows.
  bool ShowsGui() const override { return true; }
  // Nothing while already active. Otherwise the base's settings on a first entry, the skip
  // button and its indicator frames, the GUI of a started puzzle; then OnFirstEntry while
  // the state is not loaded, and OnEntry. Mini-games hook into those two, not into Enter.
  void Enter() override;
  void Leave() override;
  // The location root, the location transition, the controller's layers.
  void Draw() override;
  // Play time, skip charge, indicator frames and skip value; then the controller's steps.
  void Update(float dt) override;
  // Until the state is entered after a LoadState, the section exactly as it was read, every
  // key and byte: the custom host saves every instance it holds, and one the player has not
  // played since the load holds no board of its own yet, only what it read. Otherwise
  // SaveBoard.
  void SaveState(cPropertyBag& bag) final;
  // Keeps the section's keys as read (for SaveState), then LoadBoard.
  void LoadState(cPropertyBag& bag) final;
  // `started` and `complete`; a mini-game that saves more adds its keys after the base's.
  void DescribeSavedState(cSavedLayout& layout) const override;
  // A new game: not started, nothing charged, the settings read again at the next Enter.
  void Reset() override;
  // Off after the mini-game collector; otherwise `saving_enabled`.
  bool IsSavingEnabled() const override;
  // Reads the skip time again (RefreshSkipTime).
  void OnDifficultyChanged() override;
  // started and not complete.
  std::optional<bool> MinigameUnderway() const override;
  // Reads `saving_enabled` from the settings node (kept when there is none), as the first
  // entry does: for an instance that is saved before it is entered.
  void ReadSavingEnabled();

  // The mini-game buttons of the main GUI for a shown or hidden mini-game GUI.
  virtual void ShowMinigameGUI(bool show);
  // Whether this mini-game holds a board of its own for the scene of that name (the collapse
  // game offers one as the alternative to a scene).
  virtual bool HasGame(const std::string& /*name*/) const { return false; }
  // Re-reads the skip time for the current difficulty and whether the skip recharges.
  void RefreshSkipTime();

  // The commands (each returns true). All but ShowHelp act on the current mini-game
  // (GetActiveGameState when it is a cMinigameState) and do nothing without one.
  static bool StartMinigame(enEventType event, cObject* sender);
  static bool EndMinigame(enEventType event, cObject* sender);
  static bool ResetMinigame(enEventType event, cObject* sender);
  static bool CompleteMinigame(enEventType event, cObject* sender);
  static bool ShowHelp(enEventType event, cObject* sender);
  static bool ShowHint(enEventType event, cObject* sender);
  static bool ShowMinigameGUICommand(enEventType event, cObject* sender);
  static bool HideMinigameGUI(enEventType event, cObject* sender);
  // The current mini-game as the commands find it; null when the active state is none.
  static cMinigameState* GetCurrentMinigame();
  // The current instance of the mini-game class T, the same way whether it runs as its own
  // registered state or inside the custom host: the current state, or the host's selected
  // instance while the host is current. Null when that is no T. The static command handlers
  // find their game through it.
  template <class T>
  static T* Current() {
    return dynamic_cast<T*>(GetCurrentMinigame());
  }

  // The work of the commands on this mini-game.
  void Start();
  void Complete(cObject* sender);
  void ResetPuzzle();
  // Every solved puzzle, one rule (Complete runs it; a game that wins without completing,
  // the collapse board, runs it itself): input locked and the solved picture in view for the
  // hold, then the way out (OnSuccess where OnComplete went, the name flag raised). A hold of
  // 0 takes the way out at once; a state left before (its room ended the mini-game itself)
  // takes none. Solved while a window stands over the room (the in-game menu, a player's
  // window, or the piece in hand laid home as one opens, as a way out is taken or as the game
  // saves), the hold waits until the room is in view again, input free meanwhile; the room
  // left before that takes no way out.
  void BeginSolvedHold();
  // The sign a solved room shows (ShowSolvedLook); null when neither the room nor the GUI
  // has it.
  cObject* FindSolvedSign() const;

  // The name GetName answers (the custom host sets the instance name here).
  std::string name = "minigame";
  bool started = false;
  bool complete = false;
  bool awardsEnabled = true;
  bool showGui = true;
  bool savingEnabled = true;
  bool showReset = true;
  bool showSkip = true;
  bool showPanel = true;
  bool pickByBbox = false;
  bool match3Alternative = false;
  bool skipRecharges = true;
  // The room's own solved sign (setting `solved_sign`); empty: the main GUI's.
  std::string solvedSign;
  float skipTime = 0;
  float skipCharge = 0;
  float playTime = 0;
  // Seconds a solved puzzle stays in view with input locked before its way out: the setting
  // `solved_hold` of the settings node, else of root/default_minigame, else 0 (the way out at
  // once).
  float solvedHold = 0;
  // Seconds left of the hold that runs since the completion; negative while none runs.
  float solvedHoldLeft = -1;
  // The event trace has told that the skip is ready since the last Start.
  bool skipReadyTold = false;
  // The event trace has told that the charge pauses (the state is paused) and not yet that it
  // goes on.
  bool chargePauseTold = false;
  // Watched: each is cleared when its object dies.
  cObject* skipButton = nullptr;
  cObject* additionalSkipButton = nullptr;
  cObject* frameObject = nullptr;
  cObject* secondFrameObject = nullptr;

 protected:
  // Keys `started` then `complete`, one byte each; a mini-game that saves more writes the
  // base's first, then its own.
  virtual void SaveBoard(cPropertyBag& bag);
  // A missing key keeps the field.
  virtual void LoadBoard(cPropertyBag& bag);
  // The set-up of the board on the first entry since the state was made, reset or loaded
  // (`loaded` false), after the base's own first-entry work. Answer false when the board
  // cannot be set up yet (no controller or settings): the state then stays unloaded and the
  // next entry tries again. Answering true marks the state loaded. A plain mini-game has no
  // board and answers false: inside the custom host it reads its settings (and looks for its
  // skip button by the configured name) at every entry.
  virtual bool OnFirstEntry() { return false; }
  // Every entry, after OnFirstEntry; firstEntry tells whether OnFirstEntry ran this time.
  virtual void OnEntry(bool /*firstEntry*/) {}
  // Lays the board into the picture a solved puzzle shows, whatever it showed before: the
  // start (a skip), a board half played (a skip later on), the board just solved by hand, a
  // board built afresh (a restored game). Complete runs it for every completion, before the
  // room hears OnComplete, and Enter runs it after OnEntry while the puzzle is complete, so
  // that a skip, a hand solve and a return to a solved room show one picture. Nothing here.
  virtual void ShowSolved() {}
  // The solved picture the room's content declares, laid before ShowSolved wherever that
  // runs: each `solved` child of the settings node puts its `object` (found in the current
  // location, its panels included) at its `x`, `y` at once; each `solved_flag` sets its flag `name` to `value`
  // (default true). For a puzzle whose solution lives in its room rather than in its class.
  void LayDeclaredSolution();
  // Every puzzle room's word that it is solved, one rule for all: the sign shows while the
  // puzzle is complete (faded in at the completion, at once on every later entry) and is
  // hidden while it is not; with it, each `solved` child of the settings node that gives
  // `visible` shows or hides its object (a room's own Hint button, its instruction), and the
  // opposite while the puzzle is unsolved. The sign is the room's object named by the
  // setting `solved_sign`, else the main GUI's "minigame_solved", which the settings'
  // `solved_sign_dx` and `solved_sign_dy` move off the room's own pieces.
  void ShowSolvedLook(bool solved, float fade);

  // The controller the state works with: its own, else the application's.
  cGameController* GetController() const;
  // "root/" + GetName().
  std::string GetSettingsPath() const;
  // The state's node in the game's settings; null without a controller, a settings document
  // or the node.
  TiXmlNode* FindSettingsNode() const;

 private:
  // The skip fills while it recharges under the current difficulty.
  bool ReadSkipRecharges() const;
  // The four borrowed object pointers above.
  std::array<cObject**, 4> WatchedSlots() {
    return {&skipButton, &additionalSkipButton, &frameObject, &secondFrameObject};
  }
  void FindSkipButton(const std::string& skipName);
  // The hold and its way out wait for the window over the room (m_holdWaits), told once.
  void WaitForWindow();
  void EndSolvedHold();
  // Fires the way out: OnSuccess on the completion's target with the name flag raised.
  void TakeWayOut();
  // Sends event to the completion's target with the name flag (and the skip's) raised.
  void SendRoomEvent(int event);

  enGameStateId m_id = kStateNone;
  bool m_fixedName = false;
  // The section's keys and bytes as the last LoadState read them, while the state has not
  // been entered since (nullopt otherwise).
  std::optional<std::vector<std::pair<std::string, std::vector<uint8_t>>>> m_asRead;
  // The puzzle is solved and its hold and way out wait for the window over the room to close
  // (BeginSolvedHold).
  bool m_holdWaits = false;
  // The last completion came through the skip: its way out hears "$minigame_skipped" too.
  bool m_solvedBySkip = false;
  // The platform clock (ms) at the last Start, for the trace.
  uint32_t m_startClockMs = 0;
  // Game time (seconds) of every frame the state has run, for the trace: the solved hold's
  // start and end are told by it, apart from the hold's own count.
  double m_gameTime = 0;
};

// A mini-game that builds its board from its settings node: the node goes to ResetField,
// LoadField and InitField, which do nothing here.
class cMinigameStateEx : public cMinigameState {
 public:
  // The settings node (null when the document has none) and its document.
  struct stSettingsNode {
    TiXmlNode* node = nullptr;
    stXmlDocument* document = nullptr;
  };
  using cMinigameState::cMinigameState;

  // InitField on a first entry (the location's objects are loaded by now).
  void PreInit() override;
  // The base's Reset, then ResetField.
  void Reset() override;

  virtual void ResetField() {}
  virtual void LoadField(stSettingsNode& /*settings*/) {}
  virtual void InitField(stSettingsNode& /*settings*/) {}

 protected:
  // LoadField with the settings node.
  bool OnFirstEntry() override;
  stSettingsNode GetSettingsNode() const;
};

// True for the mini-game ids whose class answers its fixed name from GetName.
bool HasFixedMinigameName(int id);

// Whether the registered collapse game holds a game of that name (a scene then offers it as
// its alternative).
bool CollapseGameHasGame(const std::string& name);
