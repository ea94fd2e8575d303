#pragma once
// cGameController: the state of one play-through. The application creates exactly one and
// reaches it through gApplication->gameController.
//
// It owns the script flags and integer variables, the continuations, the two settings
// documents, the main GUI tree (GUI root, in-game menu) with the panels it finds there, the
// hint, the notify messages and the click penalty, the item and diary flights, the location
// map with every loaded location tree, the ability list and the custom-mode settings. The
// pointers into trees (hovered, pressed, cursor object, modal stack, current location root,
// location folder) live in its scene host (sceneHost), which the scene reads; they are
// cleared when the object they point at dies.
//
// Split by concern: game_controller.cpp (data, settings, GUI lookups, flags, messages,
// continuations), game_modes.cpp (modes and difficulty), game_controller_frame.cpp (the
// per-frame steps and drawing), locations.cpp (the location map).
//
// On creation the controller installs its scene host (withdrawn again when it is deleted) and
// the script language, so that object files loaded from then on run their scripts.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/saved_layout.h"
#include "game/ability_list.h"
#include "game/controller_scene_host.h"
#include "game/exit_pictures.h"
#include "game/hint.h"
#include "game/hint_teleport_window.h"
#include "game/inventory.h"
#include "game/location_info.h"
#include "game/multiclick_penalty.h"
#include "game/notify_messages.h"
#include "game/tutorial.h"
#include "platform/framework/math.h"
#include "xml/xml_helpers.h"

class cAnimator;
class cGameState;
struct stIntPoint;
class cGraphics;
class cObject;
class cPropertyBag;
class cScriptAction;
class cTransformationController;

// The tuning a player chooses in the custom mode; also the values a new game starts from
// (gCustomModeDefaults).
struct stCustomModeSettings {
  bool tutorial = true;
  bool mapObjectives = true;
  bool interestAreas = true;
  bool plusIndicator = true;
  bool sparklesHop = true;
  bool contextualCursors = true;
  bool helpMessages = true;
  bool hopPenalty = true;
  bool hint = true;
  bool glitters = true;
  bool skip = true;
  float skipRecharge = 60.0f;
  float hintRecharge = 60.0f;
  float hopPenaltyTime = 0.5f;
  float glintPeriod = 5.0f;
};
extern stCustomModeSettings gCustomModeDefaults;
// Copies every field of gCustomModeDefaults into the record.
void ResetCustomModeSettings(stCustomModeSettings& settings);

// One item flying into its inventory slot: the animator, the slot it lands in and the offset
// that centres it there.
struct stItemFlight {
  std::unique_ptr<cAnimator> animator;
  cObject* target = nullptr;
  RO50::TVec2 endOffset{0, 0};
};

// The hint teleport window's one record (stHintTeleportWindow::Instance).
stHintTeleportWindow& GetHintTeleportInfo();

// The inventory moved an item to another slot while it flies: the flight carrying it (by
// picture, or by a carried object of the item's name) takes the slot as its target, with the
// end offset that centres the carried thing in the slot's area, and its path now ends at the
// slot's resting place: the slot's translation plus scrollOffset (how far the sliding slot
// still has to go, cInventory::GetSlotScrollOffset).
void RetargetFlyingItem(std::vector<stItemFlight>& flights, cGraphics* item, cObject* slot,
                        const RO50::TVec2& scrollOffset = RO50::TVec2{0, 0});

// A new object tree from the file's root/object (null when the file does not load or has
// none). The caller owns it.
cObject* LoadObjectFile(const std::string& path);
cObject* LoadObjectFromDocument(stXmlDocument& doc);
// The attribute's text, else the default (also for a null element).
std::string XmlGetStringOr(const TiXmlNode* element, const char* name, const std::string& def);
// The first `object` child of container whose `name` is name; null when none.
TiXmlNode* FindNamedObjectElement(const TiXmlNode* container, const std::string& name);
// ((left + right) / 2, (top + bottom) / 2), as left + (right - left) * 0.5.
RO50::TVec2 GetRectCentre(const RO50::TRect& rect);
// The current state's id; kStateNone without one.
int GetCurrentStateId();
// Whether the current state is one a player plays in, under the GUI: its own answer
// (cGameState::ShowsGui). No state at all (a controller driven alone) counts as one.
bool CurrentStateShowsGui();
// The state left most recently (the top of the application's state history); null when the
// history is empty.
cGameState* GetPreviousGameState();

// The default of both location transition times (fade out, appear), in seconds.
constexpr float kDefaultLocationTransitionTime = 0.3f;

// The operations of ModifyIntVar, in the order of the SetVar operators.
enum enIntVarOperation : int {
  kVarSet = 0,       // =
  kVarAdd = 1,       // +=
  kVarSubtract = 2,  // -=
  kVarMultiply = 3,  // *=
  kVarDivide = 4,    // /=
  kVarRemainder = 5, // %=
  kVarRandom = 6,    // random
};

// One parked action: run again by itself at the start of the next update, with the object it
// resolved as its context. A record whose object or action has died since is dropped.
struct stContinuation {
  cObject* object = nullptr;        // not owned
  cScriptAction* action = nullptr;  // not owned
  int eventType = 0;
  // Set when the object or the action died; the pointers are not touched again.
  bool dropped = false;
};

class cGameController {
 public:
  using tFlagMap = std::map<std::string, bool>;
  using tIntVarMap = std::map<std::string, int32_t>;

  // Loads each settings document whose path is not empty, creates the hint and the click
  // penalty, sets the flags $demo_version, $survey_version and $mac_os_x to false, and
  // installs the scene host (SetSceneHost) and the script language (InstallEventScript).
  explicit cGameController(const std::string& gameConfig = std::string(),
                           const std::string& advancedConfig = std::string());
  ~cGameController();
  cGameController(const cGameController&) = delete;
  cGameController& operator=(const cGameController&) = delete;

  // ---- script flags and integer variables ----
  // All of these work on the active maps: the second pair while secondMapsInUse is set.
  // False for an absent name.
  bool GetFlag(const std::string& name) const;
  // Inserts or overwrites; an empty name changes nothing.
  void SetFlag(const std::string& name, bool value);
  // Whether the flag has an entry at all (true or false).
  bool HasFlag(const std::string& name) const;
  // Takes the entry out, so the save does not write it (code that raised a flag for a look).
  void RemoveFlag(const std::string& name);
  // 0 for an absent name.
  int32_t GetIntVar(const std::string& name) const;
  // As GetIntVar; found tells an absent variable from a 0.
  int32_t FindIntVar(const std::string& name, bool& found) const;
  // Applies an enIntVarOperation with 32-bit wrap-around. Division and remainder need a
  // positive operand and otherwise leave the value; random with operand 0 leaves an existing
  // value and creates an absent one with 0. An absent name is created with the operand (set,
  // add), its negation (subtract), a random draw (random) or 0 (any other operation). An
  // empty name changes nothing.
  void ModifyIntVar(const std::string& name, int32_t operand, int operation);
  // New game: every main-map entry whose name does not begin with '$' becomes false / 0
  // (the entries stay). Always the main maps, whatever the switch says.
  void ResetFlags();
  void ResetIntVars();
  // Once per frame: exactly one of $random_flag_00..03 is true, drawn from the application's
  // random generator.
  void UpdateRandomFlags();
  // The main maps (the save reads these).
  const tFlagMap& GetFlags() const { return m_flags; }
  const tIntVarMap& GetIntVars() const { return m_intVars; }

  // A message to scripts: the flag `message` is true only while `target` (and, when
  // recurent, its subtree) runs OnMessage; it is false afterwards whatever it was before.
  // A null target does nothing.
  void SendMessage(cObject* target, const std::string& message, bool recurent);

  // ---- continuations ----
  void ParkContinuation(cObject* object, int eventType, cScriptAction* action);
  // The first step of every update: runs each record parked before the call, once, in
  // parking order, then empties the list; records parked meanwhile are dropped with it.
  void RunContinuations();
  size_t GetContinuationCount() const { return m_continuations.size(); }
  // A dying action or object: records that point at it are dropped, never run.
  void ForgetAction(const cScriptAction* action);
  void ForgetObject(const cObject* object);

  // ---- settings and GUI (game_controller.cpp) ----
  // Reads root/game_controller of the game settings and builds the GUI side of the game.
  // False, doing nothing, when the game settings document is not loaded.
  bool Init();
  // Init in steps, one a frame of the loading screen, so that no frame holds the whole of it
  // (over 60 ms): the GUI root, the in-game menu, the rest of the settings, the GUI's binding,
  // the states' configurations, the saved sections' layouts. The fraction of the steps done;
  // 1 once all are (at once when built already or without the game settings). Init runs the
  // steps left.
  float InitStep();
  enum enInitStep {
    kInitGuiRoot,
    kInitIngameMenu,
    kInitSettings,
    kInitBinding,
    kInitStates,
    kInitSavedLayouts,
    kInitSteps
  };
  // The steps of Init run so far (kInitSteps: built).
  int InitStepsDone() const { return m_initStep; }
  bool IsGameSettingsLoaded() const { return gameSettings.loaded; }
  // The message widget of that name in the GUI root (kind 4, brought to the front) shows the
  // text for duration seconds; with alsoInLocation the current location's widget of that name
  // too, and that one is returned. text is a string-table id or a plain text, which shows as
  // it stands (so code may show a notice of its own, e.g. ShowMessage(text, 3, "message",
  // false)). Null when there is no such widget.
  cObject* ShowMessage(const std::string& text, float duration, const std::string& widget,
                       bool alsoInLocation);
  void ShowCantUseAbility();
  // Every message widget among the GUI root's children ends at once.
  void FinishGuiMessages();
  // Whether the first message widget (breadth-first) whose name contains the text is still
  // appearing.
  bool IsMessageAppearing(const std::string& namePart);
  // The GUI root, the in-game menu, the abilities panel, the tutorial's message object.
  cObject* FindGuiObject(const std::string& name);
  void ShowNotifyMessage(const std::string& text);
  void ShowTutorialMessage(const std::string& text, const std::string& actionText,
                           const std::string& target, bool highlighted, bool clickAnywhere,
                           const RO50::TVec2& position);
  void RestoreTutorialMessage();
  void ReloadSpecialHoPanel();
  cObject* GetMainGuiRoot() const { return guiRoot.get(); }
  // When a cursor object is held: its companion (null when not found) and scale.
  void SetCursorCompanion(cObject* target, float scale);

  // ---- the hint's target search (game/hint_search.cpp, game/map_hints.cpp) ----
  // What the hint should point at now: the top modal window, a link to a hidden-object or
  // running mini-game location, the current location, the hidden-object panel, the item maker,
  // then a location further away, reached through the current location's link (a zoom
  // location, or no teleport window) or offered in the teleport window (null is returned then).
  // Null when nothing is found.
  cObject* FindHintTarget();
  // Starts a paid hint at target with the pointer's start object given by the caller (null:
  // none). A null target while the teleport window shows does nothing.
  void StartHintAt(cObject* target, cObject* explicitObject);
  // The best candidate of the root (or of a window one of its objects opens); a scroller of
  // the root when the candidates are off screen; null when none. Null root: null.
  cObject* FindHintTargetInRoot(cObject* root);
  // The candidate whose hint point shows, preferring the highest search state and, among
  // equals, the last in the list; else the scroller toward one; else null. scrollRoot null:
  // the top modal object, else the current location's root.
  cObject* ChooseHintCandidate(std::vector<cObject*>& candidates, cObject* scrollRoot);
  // The object when its hint point shows in the active root, else the scroller toward it.
  cObject* PointAtOrScroll(cObject* object);
  // Depth first from root through the location links: true when root, or a location reached
  // from it, holds a target. path: the roots from the start to where the target was found
  // (roots of dead ends are taken out again); visited: every root entered, never entered twice.
  bool FindHintPath(cObject* from, cObject* root, std::vector<cObject*>& path,
                    std::vector<cObject*>& visited);
  // The open item maker: the first candidate of the first shown group part, in group order.
  cObject* FindHintInOpenItemMaker();
  // The closed item maker: the helper or pager slot, or the first slot of a group's held
  // items, when the group's maker part has a candidate.
  cObject* FindHintForItemMaker();
  // Each group with an item held tells the first slot of its held items whether the maker
  // part has something to do ("$show_modify_active") or not ("$hide_modify_active").
  void RefreshItemMakerIndicators();
  // The map's markers: the "hint" sign where a hint waits, "$you_here" with OnFail on the
  // current location's marker and OnDrop on the others, OnSuccess with the sign.
  void UpdateMapHints();

  // ---- modes and difficulty (game_modes.cpp) ----
  bool IsAdvancedMode() const { return GetFlag("advanced_mode"); }
  bool IsExpertMode() const { return GetFlag("expert_mode"); }
  bool IsCustomMode() const { return GetFlag("custom_mode"); }
  // The hand and tool cursors that tell what a click would do: on, but where the custom mode
  // switches them off.
  bool AllowsContextualCursors() const { return !IsCustomMode() || customMode.contextualCursors; }
  bool IsTutorialEnabled() const { return GetFlag("tutorial_enabled"); }
  void ApplyDifficultySettings();
  // The skip recharge of a mini-game whose settings node is at path.
  float GetSkipTime(const std::string& path);

  // ---- the frame (game_controller_frame.cpp) ----
  void Update(float dt);
  void UpdateScene(float dt);
  void UpdateGui(float dt);
  // drawSelectedItem: what the pointer holds (the selected item's picture, a held object of
  // the room: GetHeldObjectOnTop) is drawn over the GUI; the state then draws the room
  // without that object.
  void Draw(bool drawSelectedItem);

  // ---- input and the modal stack (input_dispatch.cpp) ----
  // Where the pointer goes when layers meet, decided here for every frame step: the in-game
  // menu while it shows, over everything; the way to it (OpensIngameMenu) over the tutorial
  // and every window; the tutorial's message and targets; the window on top; the
  // rest. The hover filter: offered by everything under the pointer; the last accepted call
  // wins.
  void SetObjectUnderCursor(cObject* object);
  // The window that holds the pointer: the top of the modal stack among the windows shown in
  // the current state (the GUI's only in a state that shows the GUI; one left open when play
  // gave way to the main menu or an overlay waits unseen and holds nothing). Null when none.
  // Every question of which window is on top (the active root, the hint's search, the
  // scenes' hints) is answered here.
  cObject* GetTopWindow() const;
  // True while the in-game menu shows.
  bool IsIngameMenuShown() const;
  // The way to the in-game menu (the GUI's Menu button): an object whose click runs the
  // command that shows it. It stands with the menu above the tutorial and every window.
  static bool OpensIngameMenu(const cObject& object);
  // The GUI's windows still open (the tasks board, the map, the hint's window...) close at
  // once: play has given way to a screen without the GUI, and coming back shows the room.
  void CloseGuiWindows();
  // Escape in a frame step: the in-game menu's Cancel while it shows, else the close button
  // of the window on top, else (in a location a player plays in) the in-game menu opens.
  void HandleEscape();
  // Turns the frame's mouse-button changes into object events and state clicks.
  void DispatchInput();
  // OnUseItem on the target with the selected item or the cursor object, with feedback.
  void UseItemOn(cObject* target);
  // A click outside the top modal window clicks its close button; outside the in-game menu,
  // its Cancel.
  void HandleOutsideModalClick();
  // Enter in a frame step: the default button of the window on top (the one it names, else
  // its OK) answers it; a window without one (an information window) closes by its close
  // button.
  void HandleEnter();
  // The way to the in-game menu under the pointer while a window or the in-game menu is open
  // (the window's backdrop may cover it, or the GUI may not be stepped under a screen of its
  // own); null when the pointer is not on it or nothing is open.
  cObject* WayToMenuOverWindow() const;
  // Closes the window on top as its close button does; false when it has none to click.
  bool CloseTopWindow(const char* why);
  // True for a window the player opens and closes himself (a panel of the GUI, a screen of
  // its own, a dialog): one that has a close or a default button, outside the location's
  // tree and other than the item maker. Opening one puts back what the pointer holds.
  bool IsPlayersWindow(const cObject& window) const;
  // The same object may be pushed more than once.
  void PushModalObject(cObject* object);
  // Removes every occurrence.
  void RemoveModalObject(cObject* object, bool activateNext);
  bool IsHintShowing() const;

  // ---- tooltips and the transition (tooltips_transition.cpp) ----
  void UpdateItemTooltip();
  // The location exits and the location tooltip.
  void UpdateLocationTooltip(float dt);
  void DrawLocationTransition();
  // How far the running switch's fade has darkened the screen: 0 before the old location
  // starts going and once the new one is in, 1 at black. Always 0 for a slide (the old
  // location's picture moves away, nothing darkens) and while a zoom runs.
  float GetSwitchCover() const;
  // The root's start offset for a slide direction (1..4); (0, 0) for others.
  RO50::TVec2 GetSlideStartOffset(int direction) const;

  // ---- the cursor object, the selected item and item flights (cursor_item.cpp) ----
  void SelectInventoryItem(cGraphics* item, bool flyBack);
  void DeselectInventoryItem(const std::string& name, bool remember);
  void DropAbility();
  // Taking disables the object, so that clicks go through it; the one dropped (or replaced)
  // gets back the enabled state it had when it was taken, so that it can be taken again.
  void SetCursorObject(cObject* object, float followTime, bool dropOnClick, cObject* bounding,
                       bool fireDrop);
  void UpdateCursorObject(float dt);
  // The one way back for whatever the pointer holds, whichever way the player sends it (a
  // right click, a click on its empty place, on a way out or on a thing a click takes, the
  // mini-game's Reset): the selected item flies back to its slot, the cursor object glides
  // home (its OnDrop heard, takeable again), and the current state puts back what it carries
  // itself (cGameState::PutHeldBack). Nothing happens for what is not held. At once (a switch, a
  // save): the item and the object are home in this frame, with no flight or glide, so that
  // what is saved next holds them where they belong.
  void PutHeldBack(bool atOnce = false);
  // True while PutHeldBack runs: a puzzle that a piece going home finishes is finished by the
  // way the player took (a window opening, a way out, a save), which is under way.
  bool IsPuttingHeldBack() const { return m_puttingHeldBack > 0; }
  // True while something the player opened stands over the current room and holds the pointer:
  // the in-game menu, a player's window on top (IsPlayersWindow), or a part covering the
  // screen (a diary, the video gallery).
  bool IsWindowOverRoom() const;
  // The cursor object when it belongs to the current location's tree and shows: the room
  // draws without it and the controller's layers draw it over the GUI, as a pointer is drawn.
  // Null when there is none.
  cObject* GetHeldObjectOnTop() const;
  // True when the point lies where the cursor object lay when it was taken (its bounds then).
  bool IsOnHeldObjectsPlace(const stIntPoint& point) const;
  RO50::TVec2 GetItemCursorPosition() const;
  // carried: the object that stands for the item on the cursor (its copy flies), or null to
  // fly the picture. Passed in, never read from the selection, so that a flight started
  // while another item is selected leaves that item's cursor object alone.
  void FlyItemToInventory(cGraphics* item, const RO50::TVec2* start, const RO50::TVec2* scale,
                          cObject* carried);
  void UpdateItemFlights(float dt);
  // A press of the left button while an item's flight into the bar holds the input (a notify
  // pop-up's item, whose landing the room hears): every flight lands now, the room hears it
  // and the input comes back, so that the press is taken in this frame, never swallowed.
  // Nothing otherwise.
  void LandFlightsOnPress();
  void RemoveFlyingItem(cGraphics* item, cObject* slot);

  // ---- the diary flights and the input lock (diary_input.cpp) ----
  // The object flies into the diary book; a queued drop (not at once) carries the object
  // itself, without its full-screen pictures.
  void DropObjectToDiary(cObject* object, bool atOnce = true);
  // Scripted input lock: taken away input comes back by itself after disableTime seconds.
  void AllowInput(bool allow, bool scripted, float disableTime,
                  const char* where = __builtin_FILE(), int line = __builtin_LINE(),
                  const char* by = __builtin_FUNCTION());

  // ---- locations (locations.cpp) ----
  void LoadLocationsFile(const std::string& file, bool bonusChapter);
  // A new record of the location map from a `location` element, its source already read.
  cLocationInfo& AddLocationRecord(const std::string& id, TiXmlNode* element,
                                   const std::string& source);
  cLocationInfo* FindLocation(const std::string& id);
  cObject* GetLocationRoot(const std::string& id);
  int GetLocationStateId(const std::string& id);
  int GetLocationGameState(const std::string& id);
  const std::map<std::string, cLocationInfo>& GetLocations() const { return locations; }
  // Requests a switch (the location switch comes with the input dispatch).
  void GotoLocation(const std::string& id, float fadeTime, float appearTime, int direction);
  void ReloadLocation(const std::string& id);
  // Zooms the current root toward the object; input waits for the switch.
  void ZoomToObject(cObject* object);
  // The transition timer; true when the switch is due (dt 0 asks whether one is pending).
  bool UpdateLocationTransition(float dt);
  // No switch is under way and the pictures of every exit of the current location are
  // ready: from then on its frames upload nothing of them.
  bool AreExitPicturesReady() const {
    return !IsSwitching() && !exitsToFind && exitPictures.Ready();
  }
  // Performs the pending switch. Its autosave is the one SaveAheadOfSwitch made, unless the
  // switch is not the one that save was made for; then it saves here, as a switch made by
  // hand (a mini-game's exit step) does.
  void UpdateLocationSwitch();
  // The autosave of the pending switch, made once the location left can no longer change: its
  // fade-out has ended (a slide's in its request's frame), its root is not moving, and the
  // frame's state switch is done. It holds what the switch's own frame would have saved (the
  // new location as current, the old one as left), so that the frame that shows the new
  // location builds no save. Once a request; the application calls it at the end of every
  // update.
  void SaveAheadOfSwitch();
  // A frame of reading the current location's exits' pictures ahead (game/location_switch.cpp).
  void ReadExitsAhead();
  // A frame of making ahead the pictures of id, the first location the game will show, while
  // none shows yet (the loading screen's hold): decoded and sent to the display within a
  // frame's share, as an exit's, so that its switch takes them over and it comes in whole at
  // once. Nothing once a location shows or a switch is under way, or for an unknown id.
  void ReadFirstLocationAhead(const std::string& id);
  // A switch is pending to a screen around the play (the main menu, the credits, the replay
  // screens), none of which shows the GUI.
  bool IsLeavingPlay() const;
  // A location switch is under way: the old location going or the new one still coming in
  // (its fade or slide not yet over). No click counts meanwhile.
  bool IsSwitching() const;
  void LoadLocationTree(cLocationInfo& info, const std::string& id);
  // The location's tree leaves its record (the next visit builds it again) and is deleted at
  // a safe point: not while a script runs, not while it is the current root or the slide
  // snapshot. Deleting it clears every pointer the controller holds into it.
  void DiscardLocationTree(const std::string& id);
  // The safe point: the start of every update.
  void DeleteDiscardedTrees();
  // A tree that leaves the history (or the hidden-object scene left) gives its resources and
  // its held pictures back on a later frame, never on the switch's own, which shows the new
  // location: the frames of the new location coming in (and standing) let one tree go each,
  // in the order they were let go (UnloadNextTree). A location entered again before its turn
  // keeps its tree as it is.
  void LetTreeGo(cLocationInfo* info);
  // The oldest tree let go and still out of play gives its resources back; false when none
  // waited. A tree entered again, discarded or taken aside by a replay since is passed over.
  bool UnloadNextTree();
  size_t GetTreesToUnloadCount() const { return m_treesToUnload.size(); }
  size_t GetDiscardedTreeCount() const { return m_discardedTrees.size(); }
  // Fires OnStart on the current root once per play-through of the location.
  void StartCurrentLocation();
  // A location left in a mini-game reached from a state not stored with the location.
  void StoreLocationMinigame();
  void LockLocationOnMap(const std::string& id, bool lock);
  void SetLocationLockedOnMap(const std::string& id, bool unlock);
  void ResetMap();
  void SaveMapLocks(cPropertyBag& bag);
  void LoadMapLocks(const cPropertyBag& bag);
  // The layout of a saved section as this game writes it (cProfiles::SetSectionLayouts): the
  // controller's own sections, the locations', the states' and the parts'; false for a
  // section the game neither writes nor reads. record reads the player's other sections.
  bool DescribeSavedSection(const std::string& section, const tSavedRecord& record,
                            cSavedLayout& layout) const;
  // The states Play may resume a room in: its configured one, play, the states that play a
  // room and are no other room's own (no screen outside play, no overlay), and last the
  // cut-scene (the controller's own to resume; a room's saved game_state never holds it).
  std::vector<int32_t> RoomStates(const std::string& room, int32_t configured) const;
  // The custom puzzles the room holds (RoomCustomPuzzles of its file, and of the bonus
  // chapter's file of that id): the instances the custom mini-games' host may run while the
  // room is played in it. Read once per room and kept; empty for an unknown room.
  const std::vector<std::string>& CustomPuzzlesOf(const std::string& room) const;
  // Whether the saved location and state (current_location, current_state of the controller's
  // section) are a place and a state the game can resume: a room of the chapter's content
  // that is no screen of its own, in a state that room can be played in or the cut-scene (the
  // custom mini-games' host only when record's host runs one). The keys Play cannot resume,
  // each costing only itself (a place no room of play: the place and its state; a state the
  // place cannot be in: the state alone), none when both fit.
  std::vector<std::string> ResumeFault(const cPropertyBag& bag, bool bonus,
                                       const tSavedRecord& record) const;
  // The controller's own section of the chapter, key by key: written into bag and described
  // in layout, whichever is given, so that the save and the layout that judges every copy of
  // it come from this one list (save_game.cpp).
  void ControllerSectionKeys(cPropertyBag* bag, cSavedLayout* layout) const;
  // Reads root/saved_names (the content's renamed and dropped names) and the bonus chapter's
  // rooms, for the layouts.
  void ReadSavedNames();
  // Adds the record of that id from "locations.xml" (not the configured file).
  void AddLocationFromDefaultFile(const std::string& id);

  // ---- saving and loading a play-through (save_game.cpp, load_game.cpp) ----
  void SaveGame();
  void SaveFlags();
  void SaveStates();
  void SaveLocation(cLocationInfo& info);
  bool LoadGlobalSave();
  void LoadGame(bool bonus);
  void LoadStates();
  // After LoadStates: a room saved in the custom mini-games' host, and a state to resume of
  // it, give way to the room's own when the host runs no mini-game or runs one that is none
  // of the room's custom puzzles (CustomPuzzlesOf).
  void ForgetHostWithoutMinigame();
  void LoadFlags();
  // Refused unless the main menu (or no state) is current.
  void NewGame(bool keepSave);
  // The fraction of locations handled; 1 once the walk is through.
  float PreloadLocations(bool restore, bool all);
  // Builds the location's tree when it has none; with restore, a location the save holds as
  // stored gets its objects, its state and its start back.
  void LoadLocationFromSave(const std::string& id, cLocationInfo& info, bool restore);

  // ---- what the script needs of the locations and the input lock ----
  // A content file name: lower-cased and put into the folder of the location being loaded
  // when it has no folder of its own.
  void ResolveLocationPath(std::string& path);
  // Records a location that the current location's scripts can go to.
  void RegisterLocationLink(const std::string& location);
  // The window that holds the pointer (GetTopWindow), else the current location's root, else
  // null.
  cObject* GetActiveRoot() const;
  cObject* GetCurrentLocationRoot() const;
  // The id of the current location; empty when there is none.
  std::string GetCurrentLocationName() const;
  bool IsInputAllowed() const;
  // A change is traced (the event trace) with the place in the code that made it: the
  // caller's file, line and function, filled in by the compiler.
  // While an owner holds input (HoldInput), an unlock is refused.
  void SetInputAllowed(bool allowed, const char* where = __builtin_FILE(),
                       int line = __builtin_LINE(), const char* by = __builtin_FUNCTION()) {
    if (allowed && m_inputHolder) {
      RefuseUnlock(where, line, by);
      return;
    }
    if (allowed != sceneHost.inputAllowed) TraceInputLock(allowed, where, line, by);
    sceneHost.inputAllowed = allowed;
  }
  // Locks input for one owner (a solved puzzle holding its picture in view): until that
  // owner lets go, no unlock from anywhere else (a room's own update or script, the
  // automatic unlock, a location switch) gives input back. disableTime is the automatic
  // unlock that a saved game keeps (the hold itself is not saved). name is for the trace.
  void HoldInput(const void* owner, const std::string& name, float disableTime);
  // The owner's hold ends and input stays locked, for the owner to give back or a way out
  // to take over; a call from another owner does nothing.
  void ReleaseInputHold(const void* owner);
  static void TraceInputLock(bool allowed, const char* where, int line, const char* by);
  // The event trace's line of a press or a release at the pointer: `how` and the object.
  void TraceClick(bool press, cObject* over, const char* how) const;
  // Whether the inventory holds the complete item.
  bool IsInventoryItemComplete(const std::string& item) const;
  // Makes id the current location (its record's root when it has one).
  void SetCurrentLocationName(const std::string& id);

  // What the scene asks of the controller. Its fields hold the pointers into trees (location
  // root, folder, modal stack, hovered, pressed and cursor objects, input permission).
  cControllerSceneHost sceneHost{*this};

  // Switches flags and variables over to the second pair of maps: a hidden-object scene
  // replayed from its collector works on them, so the game's own stay untouched.
  bool secondMapsInUse = false;
  // Empties the second pair of maps (whatever the switch says).
  void ClearSecondMaps() {
    m_secondFlags.clear();
    m_secondIntVars.clear();
  }
  // The replays: from entering a replay screen until the replays end (the main menu, a game
  // loaded, a new game), the player plays finished parts again apart from the play-through.
  // This is the one answer to "is this a replay", for the code and for content (the flag
  // "$replay" reads it). Nothing of a replay reaches the play-through: SaveGame keeps only
  // the player's awards, SaveFlags writes nothing, and every room a replay enters or reloads
  // is the replay's own, built from its definition (the play-through's record of it is kept
  // aside meanwhile and comes back whole when the replays end).
  bool IsReplay() const { return m_replay.active; }
  // The replays begin: the replay screen of state screenState (a collector) at location
  // screen is where a replay returns when it ends (an empty screen keeps the one noted). The
  // play-through's flags and variables are kept aside until EndReplays. Again while running:
  // only the screen is noted.
  void BeginReplays(int screenState, const std::string& screen);
  // A room the replays enter or reload: on its first touch in these replays the
  // play-through's record of it (its tree, its state, where it stood) is kept aside and the
  // room starts from its definition, as a new play-through meets it. True when it was taken
  // now. The screens around the play (menus, replay screens) are nobody's and are not taken.
  bool TakeRoomForReplay(const std::string& id);
  // The replays enter the location of that record: a room of the play gets the replay's own
  // flags, variables and inventory (a replay reads nothing of the play-through's, and what it
  // gives to the inventory is usable in it and goes with it), a screen around the play gets
  // the play-through's back. Nothing while no replay runs.
  void EnterForReplay(const std::string& id, const cLocationInfo& next);
  // A replay's scene or puzzle is over: back to the replay screen it was launched from,
  // whatever rooms or boards it passed through on the way.
  void ReturnFromReplay();
  // The replays are over: their rooms are let go, each room's play-through record comes back
  // as it was, the states of those rooms start over (a load reads the play-through's back),
  // and the flags and variables are the play-through's again. Nothing when none runs.
  void EndReplays();
  // Raised while a game save or the load of a state's section runs.
  bool saveInProgress = false;
  // Init has built the controller: a screen state run again (the loading screen resumed from
  // a save) must not read the settings a second time, which would free the GUI the parts
  // still point into.
  bool initDone = false;
  // The game's thread's CPU time of the last switch's autosave, in ms (the file itself is
  // made and written on the writer's thread); benchmarks read it, the event trace prints it.
  // 0 from a request until its autosave.
  double lastAutosaveCpuMs = 0;
  // How many times SaveGame has run: a test or a benchmark tells by it which frame saved.
  int saveCount = 0;

  // ---- inventory and items ----
  cInventory inventory{this};
  cGraphics* selectedItem = nullptr;
  cObject* selectedItemCursorObject = nullptr;
  cGraphics* itemToReselect = nullptr;
  cAbilityList abilities;
  std::string toolCursorName;
  std::string handCursorName;

  // ---- input lock ----
  bool keepItemOnCursor = false;
  // Set by a click outside a window that closed it, for the dispatch of the same frame.
  bool outsideClickClosedWindow = false;
  bool showItemOnCursor = true;
  float autoUnlockTime = 0;
  float autoUnlockElapsed = 0;
  bool inputStateScripted = true;
  bool autoResumeInput = false;

  // ---- timings from the settings ----
  float tutorialHighlightOpacity = 1.0f;
  float defaultFadeTime = 0.0f;
  float dropObjectTime = 0.0f;
  float defaultLocationFadeTime = kDefaultLocationTransitionTime;
  float defaultLocationAppearTime = kDefaultLocationTransitionTime;
  float playerIdleTime = 2147483648.0f;

  // ---- bonus chapter ----
  bool bonusChapterActive = false;
  std::string droppedEffectFile;

  // ---- animations and pointer ----
  std::vector<stItemFlight> itemFlights;
  std::vector<std::unique_ptr<cAnimator>> spareAnimators;
  cObject* lastHovered = nullptr;

  // ---- idle detection ----
  float idleTimer = 0;
  bool idleAnnounced = false;

  // ---- GUI tree ----
  std::unique_ptr<cObject> guiRoot;
  cObject* inventoryPanel = nullptr;
  std::unique_ptr<cObject> ingameMenu;
  cObject* abilitiesPanel = nullptr;
  cObject* tooltip = nullptr;
  cObject* locationTooltip = nullptr;
  cObject* cutsceneObject = nullptr;
  cObject* inventoryObjects = nullptr;
  cObject* specialHoPanel = nullptr;
  std::unique_ptr<cNotifyMessages> notifyMessages;
  bool notifyPopupPending = false;
  std::unique_ptr<cHint> hint;
  std::vector<std::unique_ptr<cAnimator>> diaryFlights;
  std::string diaryPickFile;
  std::vector<cObject*> pendingDiaryDrops;
  std::string diaryDropObjectName = "book";
  std::unique_ptr<cMulticlickPenalty> clickPenalty;
  // The tutorial's message object, taken out of the GUI root by Init.
  std::unique_ptr<cObject> tutorialMessageObject;
  std::string tasksBoardName = "tasks_board";

  // ---- cursor object ----
  cObject* cursorCompanion = nullptr;
  float companionScale = 1.0f;
  RO50::TVec2 cursorObjectHome;
  float cursorFollowTime = 0;
  cObject* cursorBoundingObject = nullptr;
  bool dropCursorObjectOnClick = false;
  // The cursor object's enabled state before it was taken, and its bounds where it lay.
  bool cursorObjectWasEnabled = false;
  RO50::TRect cursorObjectPlace;
  // The object last dropped, while it glides home: the trace tells when it has landed.
  cObject* landingObject = nullptr;

  // ---- settings documents ----
  stXmlDocument gameSettings;
  stXmlDocument advancedSettings;
  stCustomModeSettings customMode;
  // What the custom-mode dialog shows and its switches and sliders change while it is on show,
  // kept apart from customMode until its OK (ChangeDifficulty in the custom mode) takes it: a
  // dialog cancelled leaves the stored settings as they were. The dialog is named, not held:
  // empty when none opened the draft.
  stCustomModeSettings customModeDraft;
  std::string customModeDraftDialog;

  // ---- locations ----
  std::string lastLocationId;
  std::string locationsCeFile;
  // The content's renamed and dropped names, which saves of earlier releases may hold.
  stSavedNames savedNames;
  // The bonus chapter's rooms and their configured states, known before it is played.
  std::map<std::string, int32_t> chapterRooms;
  // Their files (the room id to its source), for the custom puzzles they hold.
  std::map<std::string, std::string> chapterRoomFiles;
  // CustomPuzzlesOf by room id, filled as rooms are asked about; emptied when the chapter's
  // rooms are read again, a room's entry when its record is added.
  mutable std::map<std::string, std::vector<std::string>> customPuzzles;
  int32_t stateToResume = kStateNone;
  bool inputAllowedAfterSwitch = true;
  std::string startLocation;
  std::string ceStartLocation;
  cLocationInfo* currentLocation = nullptr;
  float appearTime = 0;
  float fadeOutTime = 0;
  float transitionElapsed = 0;
  cObject* oldRootSnapshot = nullptr;
  std::string previousLocationId;
  cTransformationController* autoZoomController = nullptr;
  int32_t scrollDirection = 0;
  // The switch comes from a screen without the GUI (the main menu, the credits...) into the
  // play: the GUI comes in with the new location's fade instead of standing on its black.
  bool guiEntersWithSwitch = false;
  std::map<std::string, cLocationInfo> locations;
  std::map<std::string, cLocationInfo>::iterator pendingLocation;
  // The pending switch was asked for in this frame: its location's tree is built in a later
  // one, not on top of the request's work (the click, a slide's snapshot); once tried, it is
  // not tried again (a missing file gives no tree).
  bool switchRequestedThisFrame = false;
  bool switchTreeTried = false;
  // The new location's texts were made ahead for the switch under way.
  bool switchTextsMade = false;
  // The switch SaveAheadOfSwitch saved for: its target, the location left and the state
  // that location was left in (no target: none saved for the pending request).
  struct stSavedAhead {
    const cLocationInfo* target = nullptr;
    const cLocationInfo* left = nullptr;
    int32_t leftState = kStateNone;
  } savedAhead;
  // A slide whose new location is not ready when asked for: the old location's picture sets
  // off alone, as far as this many seconds of its slide took it, the new one following it in
  // once its pictures are (0: the two slide together).
  float slideLead = 0;
  // The pictures of the current location's exits, made ready in its idle frames; the exits
  // are read from its tree in the first idle frame after the entry (exitsToFind), not on the
  // switch's.
  cExitPictures exitPictures;
  bool exitsToFind = false;
  std::vector<cLocationInfo*> visitedHistory;
  bool resetHistoryOnNextSwitch = false;

  // Raised by a mini-game around the idle update of the scene (its `pick_objects_by_bbox`
  // setting, or a puzzle not started yet); lowered right after.
  bool pickObjectsByBbox = false;

  // The hand cursor was applied outside a modal window; cleared once an object is hovered.
  bool handCursorApplied = false;
  // The player's wide-screen and full-screen settings at the in-game menu's last look.
  bool menuSettingsRemembered = false;
  // The state the in-game menu paused while it showed (a registry state, never owned); its
  // pause ends with the menu, whichever state is current by then.
  cGameState* menuPausedState = nullptr;
  bool rememberedWide = false;
  bool rememberedFull = false;

 private:
  tFlagMap& ActiveFlags() { return secondMapsInUse ? m_secondFlags : m_flags; }
  const tFlagMap& ActiveFlags() const { return secondMapsInUse ? m_secondFlags : m_flags; }
  tIntVarMap& ActiveIntVars() { return secondMapsInUse ? m_secondIntVars : m_intVars; }
  const tIntVarMap& ActiveIntVars() const {
    return secondMapsInUse ? m_secondIntVars : m_intVars;
  }
  void ClearContinuations();
  // The fade's darkening of the running switch's phase (below 0 or above 1 at its ends).
  float SwitchFadeFraction() const;
  // The player's idle time starts again; an idle announced to the location on screen ends.
  void EndIdle();
  // The state the location on screen is left in goes to its record (old: that location).
  void RecordStateLeft(cLocationInfo& old);
  // Whether leaving old saves the game: the state it was left in saves.
  bool SavesOnLeaving(const cLocationInfo& old) const;
  // The autosave of the pending switch out of the location on screen, as it stands.
  void SaveForSwitch();

  tFlagMap m_flags;
  tIntVarMap m_intVars;
  tFlagMap m_secondFlags;
  tIntVarMap m_secondIntVars;
  void LoadGuiRoot(const std::string& file);
  void LoadIngameMenu(const std::string& file);
  void BindGuiObjects();
  // Root/game_controller before the in-game menu (the GUI root among it), and after it.
  void ReadFirstSettings(TiXmlNode* node);
  void ReadSettingsAfterMenu(TiXmlNode* node);
  int m_initStep = 0;

  // Tells the trace, once per hold, that an unlock was refused.
  void RefuseUnlock(const char* where, int line, const char* by);

  std::vector<stContinuation> m_continuations;
  std::vector<std::unique_ptr<cObject>> m_discardedTrees;
  // The trees let go (LetTreeGo): the record and the tree it held then.
  struct stTreeToUnload {
    cLocationInfo* info;
    const cObject* root;
  };
  std::vector<stTreeToUnload> m_treesToUnload;
  std::string m_currentLocationName;
  // The replays' own bookkeeping: the play-through's records and maps kept aside.
  struct stReplayMode {
    bool active = false;
    int screenState = kStateNone;
    std::string screen;
    std::map<std::string, cLocationInfo> keptRooms;
    tFlagMap keptFlags;
    tIntVarMap keptIntVars;
    // The maps and the inventory in use are the replay's own (a replay's room is shown).
    bool ownMaps = false;
    std::unique_ptr<cPropertyBag> keptInventory;  // the play-through's held items
    bool inventoryShown = false;
  } m_replay;
  // The owner of the input hold (null: none), its name, and whether a refusal was told.
  const void* m_inputHolder = nullptr;
  std::string m_inputHolderName;
  bool m_holdRefusalTold = false;
  // PutHeldBack's depth (IsPuttingHeldBack).
  int m_puttingHeldBack = 0;
  // A part covered the screen at the last GUI step (the piece in hand goes home as one opens).
  bool m_partCoversScreen = false;
};
