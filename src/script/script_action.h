#pragma once
// cScriptAction: one `action` element of an object file, parsed once when the file loads. The
// record carries the action code, the target object's name, the deferral flag of the two move
// actions and the arguments of its own code; execution reads only the record, never the XML.
// A record belongs to the cEvent or cScriptBlock whose list holds it.
//
// The action is chosen by the element's `type`, one of 93 fixed names (exact, case-sensitive).
// Any other `type` becomes a CallFunction of the state command of that name; an element with
// no `type` gives a record of code 93, which ends its action list when it runs.
#include <string>

#include "script/action_text.h"

class TiXmlNode;

enum enActionType : int {
  kActionShowObject = 0,
  kActionShowGraphics = 1,
  kActionRunScript = 2,
  kActionSetGameState = 3,
  kActionStartTransform = 4,
  kActionStopTransform = 5,
  kActionResumeTransform = 6,
  kActionSetFlag = 7,
  kActionAddToInventory = 8,
  kActionRemoveFromInventory = 9,
  kActionGotoLocation = 10,
  kActionEnableObject = 11,
  kActionCallFunction = 12,
  kActionStartTimer = 13,
  kActionStopTimer = 14,
  kActionPlayAnim = 15,
  kActionStopAnim = 16,
  kActionShowText = 17,
  kActionStartCutscene = 18,
  kActionSetOpacity = 19,
  kActionSetColor = 20,
  kActionPlaySound = 21,
  kActionStopSounds = 22,
  kActionShowMessage = 23,
  kActionShowTutorialMessage = 24,
  kActionHideTutorialMessage = 25,
  kActionKeepItemOnCursor = 26,
  kActionSendEvent = 27,
  kActionUnlockDiaryPage = 28,
  kActionNextDiaryPage = 29,
  kActionPrevDiaryPage = 30,
  kActionPlayMusic = 31,
  kActionStopMusic = 32,
  kActionPlayAmbient = 33,
  kActionStopAmbient = 34,
  kActionEnableGraphics = 35,
  kActionSetCursor = 36,
  kActionPlayMusicList = 37,
  kActionOpenURL = 38,
  kActionAllowInput = 39,
  kActionShowItemOnCursor = 40,
  kActionUnloadObject = 41,
  kActionSaveGame = 42,
  kActionPauseGame = 43,
  kActionSendMessage = 44,
  kActionSyncTransform = 45,
  kActionSetTransform = 46,
  kActionSetUVDirection = 47,
  kActionSetHintPriority = 48,
  kActionRestartGraphics = 49,
  kActionMoveObjectOnTop = 50,
  kActionIncAwardValue = 51,
  kActionAddTutorialTarget = 52,
  kActionBreak = 53,
  kActionShowMap = 54,
  kActionDropAbility = 55,
  kActionAddGoal = 56,
  kActionRemoveGoal = 57,
  kActionIncCollectionValue = 58,
  kActionPauseSoundGroup = 59,
  kActionSetObjectOnCursor = 60,
  kActionUnlockVideo = 61,
  kActionPopGameState = 62,
  kActionResetGameState = 63,
  kActionCreateMinigame = 64,
  kActionPlayVOFromCutscene = 65,
  kActionPauseSounds = 66,
  kActionSetShadowParams = 67,
  kActionSetVar = 68,
  kActionPausePlaylist = 69,
  kActionSetMusicVolume = 70,
  kActionSetPickable = 71,
  kActionMoveObjectOnBottom = 72,
  kActionIncMoneyValue = 73,
  kActionPauseAmbients = 74,
  kActionShowCursor = 75,
  kActionLockLocationOnMap = 76,
  kActionEnableSoundEngine = 77,
  kActionStartAnimation = 78,
  kActionStopAnimation = 79,
  kActionRestoreCurrentTutorialMessage = 80,
  kActionUnlockDiaryNarrative = 81,
  kActionSetSliderPosition = 82,
  kActionPauseVOFromCutscene = 83,
  kActionShowMessagePager = 84,
  kActionSetAirVector = 85,
  kActionSaveFlags = 86,
  kActionSetRoutePosition = 87,
  kActionSetObjectOnMousePosition = 88,
  kActionReloadLocation = 89,
  kActionSyncCursorObjectWithTarget = 90,
  kActionTurnDiaryPage = 91,
  kActionSetSavingEnabledObject = 92,
  kActionNone = 93,
};

constexpr int kActionTypeCount = 93;

// The name of an action code; "" for a number outside 0..92.
const char* GetActionName(int type);
// The code of an action name (exact, case-sensitive); kActionNone for any other text.
int FindActionType(const std::string& name);

// The property indices of SetTransform (`prop_type`); 5 means none.
enum enTransformProperty : int {
  kPropPivot = 0,
  kPropPosition = 1,
  kPropScale = 2,
  kPropRotation = 3,
  kPropOpacity = 4,
  kPropNone = 5,
};

// The slide directions of GotoLocation (`scroll`); 0 fades.
enum enScrollDirection : int {
  kScrollNone = 0,
  kScrollLeft = 1,
  kScrollRight = 2,
  kScrollUp = 3,
  kScrollDown = 4,
};

// One parsed action. Argument fields are named after their attributes; only the fields of the
// record's own code are meaningful, the others keep the zero values below. Texts hold at most
// 511 characters. `value` is the boolean `value`; the codes whose `value` is a number use
// value_float (SetOpacity, SetRoutePosition) or value_int (IncAwardValue,
// IncCollectionValue, IncMoneyValue).
struct stScriptActionArgs {
  int type = kActionNone;
  // The target object's name or reference; ResetGameState keeps its state name here,
  // CreateMinigame its instance name and SetVar its variable name.
  tActionText object;
  // Used by MoveObjectOnTop and MoveObjectOnBottom only; their execution rewrites it.
  bool deffered = true;

  // ---- text arguments ----
  tActionText graphics, source, id, cursor, name, event, message, flag, function, arguments,
      state, script, template_name /* `template` */, location, filename, url, sound_id, group,
      music_id, ambient_id, playlist, item, notify_message, bounding, text, msg_object,
      action_text, target, diary, page, narrative, video, goal, award, collection, sender,
      until;

  // ---- flags ----
  bool value = false, recurent = false, loop = false, spline = false, reverse = false,
       append = false, restart = false, play = false, multiple = false, pause = false,
       immediate = false, lock = false, auto_zoom = false, auto_take = false,
       show_name = false, drop_effect = false, keep_instance = false, show = false,
       reset_on_click = false, allow = false, auto_resume = false, highlighted = false,
       click_anywhere = false, drop_sender = false, reset = false, notify = false,
       show_message = false, saving_enabled = false, search_in_location = false;

  // ---- numbers ----
  float value_float = 0, fade_time = 0, appear_time = 0, r = 0, g = 0, b = 0, a = 0, x = 0,
        y = 0, z = 0, u = 0, v = 0, speed = 0, time = 0, period = 0, duration = 0,
        random = 0, position = 0, delay = 0, volume = 0, snap_time = 0, scale = 0,
        disable_time = 0;
  int value_int = 0, hint_priority = 0, track = 0, count = 0, needed_page = 0;
  // SetTransform: an enTransformProperty.
  int prop_type = 0;
  // GotoLocation: an enScrollDirection.
  int scroll = 0;

  // ---- SetVar, parsed from `expr` ----
  // False when `expr` was missing or malformed: the action then does nothing.
  bool has_operation = false;
  // The ModifyIntVar operation code: 0 =, 1 +=, 2 -=, 3 *=, 4 /=, 5 %=, 6 random.
  int operation = 0;
  // The operand: the variable operand_variable when it is not empty, else operand.
  int operand = 0;
  tActionText operand_variable;
};

class cScriptAction : public stScriptActionArgs {
 public:
  cScriptAction() = default;
  // A record with a copy of another's arguments, parked nowhere (a handler's own copy of a
  // shared one).
  explicit cScriptAction(const stScriptActionArgs& args) : stScriptActionArgs(args) {}
  // A record that is still parked as a continuation withdraws itself from the game
  // controller's list, so a parked action never outlives its handler.
  ~cScriptAction();
  cScriptAction(const cScriptAction&) = delete;
  cScriptAction& operator=(const cScriptAction&) = delete;

  // How many continuation records point at this action (kept by the game controller).
  int parkCount = 0;
};

// Fills record (a new record, code 93) from one `action` element.
void ParseAction(const TiXmlNode* element, cScriptAction& record);

// True when every character is '+', '-' or a decimal digit; the empty text gives true.
bool IsSignedDigits(const std::string& text);
// strtol semantics (leading spaces, a sign, digits up to the first other character; 0 without
// digits), with the result clamped to the int32 range instead of overflowing.
int ParseClampedInt(const std::string& text);
