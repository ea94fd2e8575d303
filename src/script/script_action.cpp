/*
 * Turns one action element into a flat record. ParseAction reads the type and the fields common to
 * all actions, maps the type to a code through a table, and lets ReadArguments fill the fields
 * that code uses, with a default for each absent attribute. Some cases do more than read: they
 * resolve and preload a controller file, register a location link, or measure a message. Those
 * steps and several defaults go through the global application object and its game controller,
 * which may be null. An unknown type is kept as a command name instead of being rejected.
 */
#include "script/script_action.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "app/application.h"
#include "game/game_controller.h"
#include "platform/framework/debug.h"
#include "platform/framework/platform.h"
#include "platform/framework/string_table.h"
#include "scene/transformation_controller.h"
#include "xml/xml_helpers.h"

namespace {

// The position of a name is its code, so the order must match enActionType: "ShowObject" is 0 and
// "SetFlag" is 7. The array size is fixed by kActionTypeCount; a list that is too short would
// still compile and leave null pointers at the end, which FindActionType cannot turn into keys.
const char* const kActionNames[kActionTypeCount] = {
    "ShowObject", "ShowGraphics", "RunScript", "SetGameState", "StartTransform", "StopTransform", "ResumeTransform", "SetFlag", "AddToInventory", "RemoveFromInventory", "GotoLocation", "EnableObject", "CallFunction", "StartTimer", "StopTimer", "PlayAnim", "StopAnim", "ShowText", "StartCutscene", "SetOpacity", "SetColor", "PlaySound", "StopSounds", "ShowMessage", "ShowTutorialMessage", "HideTutorialMessage", "KeepItemOnCursor", "SendEvent", "UnlockDiaryPage", "NextDiaryPage", "PrevDiaryPage", "PlayMusic", "StopMusic", "PlayAmbient", "StopAmbient", "EnableGraphics", "SetCursor", "PlayMusicList", "OpenURL", "AllowInput", "ShowItemOnCursor", "UnloadObject", "SaveGame", "PauseGame", "SendMessage", "SyncTransform", "SetTransform", "SetUVDirection", "SetHintPriority", "RestartGraphics", "MoveObjectOnTop", "IncAwardValue", "AddTutorialTarget", "Break", "ShowMap", "DropAbility", "AddGoal", "RemoveGoal", "IncCollectionValue", "PauseSoundGroup", "SetObjectOnCursor", "UnlockVideo", "PopGameState", "ResetGameState", "CreateMinigame", "PlayVOFromCutscene", "PauseSounds", "SetShadowParams", "SetVar", "PausePlaylist", "SetMusicVolume", "SetPickable", "MoveObjectOnBottom", "IncMoneyValue", "PauseAmbients", "ShowCursor", "LockLocationOnMap", "EnableSoundEngine", "StartAnimation", "StopAnimation", "RestoreCurrentTutorialMessage", "UnlockDiaryNarrative", "SetSliderPosition", "PauseVOFromCutscene", "ShowMessagePager", "SetAirVector", "SaveFlags", "SetRoutePosition", "SetObjectOnMousePosition", "ReloadLocation", "SyncCursorObjectWithTarget", "TurnDiaryPage", "SetSavingEnabledObject", };

// Indexed by enTransformProperty, so "scale" must stay at 2.
const char* const kPropertyNames[] = {"pivot", "position", "scale", "rotation", "opacity"};
// The index is stored as the operation code of SetVar, so a new operator can only be added at the
// end, and the count passed to LookUp must grow with it.
const char* const kOperatorNames[] = {"=", "+=", "-=", "*=", "/=", "%=", "random"};

// Longest text an argument may hold.
constexpr size_t kMaxText = 511;

// The name of the file an element came from, for debug lines.
const char* FileOf(const TiXmlNode* node) {
  // A null node, a node outside a document, and a document with a null or empty value all give the
  // placeholder, so the result can go straight into a %s.
  const TiXmlDocument* doc = node ? node->GetDocument() : nullptr;
  return doc && doc->Value() && *doc->Value() ? doc->Value() : "(no file)";
}

// The buffer holds kMaxText characters plus the terminator. The output is written on both paths,
// so no earlier text survives a missing attribute.
void ReadText(const TiXmlNode* e, const char* name, tActionText& out) {
  char buffer[512];
  if (XmlGetCharArray(e, name, buffer))
    out = buffer;
  else
    out.clear();
}

// Assigns the default after a failed read, whatever the field held before. ReadInt and ReadBool
// follow the same pattern.
void ReadFloat(const TiXmlNode* e, const char* name, float& out, float def) {
  if (!XmlGetFloat(e, name, out)) out = def;
}

void ReadInt(const TiXmlNode* e, const char* name, int& out, int def) {
  if (!XmlGetInt(e, name, out)) out = def;
}

void ReadBool(const TiXmlNode* e, const char* name, bool& out, bool def) {
  if (!XmlGetBool(e, name, out)) out = def;
}

// The controller settings a few defaults come from, taken when the action is parsed. Without
// a controller the settings' own defaults stand.
float DefaultFadeTime() {
  const cGameController* c = gApplication->gameController;
  return c ? c->defaultFadeTime : 0.0f;
}
float DefaultLocationFadeTime() {
  const cGameController* c = gApplication->gameController;
  // Falls back to a named constant, unlike DefaultFadeTime, which falls back to 0.
  return c ? c->defaultLocationFadeTime : kDefaultLocationTransitionTime;
}
float DefaultLocationAppearTime() {
  const cGameController* c = gApplication->gameController;
  return c ? c->defaultLocationAppearTime : kDefaultLocationTransitionTime;
}

// Exact, case-sensitive search that returns the first match. The caller chooses what a miss means:
// kPropNone for a property, 0 (plain assignment) for an operator, -1 for a scroll direction.
int LookUp(const char* const* table, int count, const std::string& text, int notFound) {
  for (int i = 0; i < count; ++i)
    if (text == table[i]) return i;
  return notFound;
}

// Serves both the explicit CallFunction action and the fallback in ParseAction, which replaces the
// function name afterwards.
void ReadCallFunction(const TiXmlNode* e, cScriptAction& a) {
  ReadText(e, "function", a.function);
  ReadText(e, "arguments", a.arguments);
  ReadText(e, "state", a.state);
}

// `expr` is "name operator operand", pieces separated by spaces.
void ParseSetVarExpression(const TiXmlNode* e, cScriptAction& a) {
  std::string expr;
  // Each early return leaves has_operation false, which marks the record as having nothing to
  // apply.
  if (!XmlGetString(e, "expr", expr) || expr.empty()) return;
  std::vector<std::string> pieces;
  SplitString(expr, pieces, " ", true);
  // "score += 5" gives three pieces and is accepted; "score+=5" has no spaces, stays one piece and
  // is refused.
  if (pieces.size() != 3) return;
  // Replaces whatever the element's object attribute put here, since SetVar keeps its variable
  // name in this field.
  a.object = pieces[0];
  // Text made only of signs and digits is a number, so "-5" becomes operand -5. Anything else,
  // such as "bonus", is stored as a variable name. The unused half is reset, because a non-empty
  // operand_variable takes precedence over operand.
  if (IsSignedDigits(pieces[2])) {
    a.operand = ParseClampedInt(pieces[2]);
    a.operand_variable.clear();
  } else {
    a.operand = 0;
    a.operand_variable = pieces[2];
  }
  // "*=" gives 3. An operator that is not in the table gives 0, so it is treated as "=".
  a.operation = LookUp(kOperatorNames, 7, pieces[1], 0);
  // Set last, once all the operation's fields are filled.
  a.has_operation = true;
}

void ReadArguments(const TiXmlNode* e, cScriptAction& a) {
  // The code must already be in the record. Defaults are applied only inside the matching case, so
  // they can differ from the zero values of the struct: value is true for a ShowObject element
  // without the attribute, but stays false in a record whose code does not read it.
  switch (a.type) {
    // ---- objects and graphics ----
    case kActionShowObject:
      ReadBool(e, "value", a.value, true);
      // Only objects take the controller's fade time as default; ShowGraphics below defaults to 0.
      ReadFloat(e, "fade_time", a.fade_time, DefaultFadeTime());
      ReadBool(e, "recurent", a.recurent, false);
      break;
    case kActionShowGraphics:
      ReadText(e, "graphics", a.graphics);
      ReadBool(e, "value", a.value, true);
      ReadFloat(e, "fade_time", a.fade_time, 0.0f);
      break;
    case kActionEnableObject:
      ReadBool(e, "value", a.value, true);
      ReadBool(e, "recurent", a.recurent, false);
      break;
    case kActionEnableGraphics:
      ReadText(e, "graphics", a.graphics);
      ReadBool(e, "value", a.value, true);
      break;
    case kActionSetOpacity:
      ReadText(e, "graphics", a.graphics);
      ReadFloat(e, "value", a.value_float, 1.0f);
      break;
    case kActionSetColor: {
      ReadText(e, "graphics", a.graphics);
      ReadFloat(e, "r", a.r, 255.0f);
      ReadFloat(e, "g", a.g, 255.0f);
      ReadFloat(e, "b", a.b, 255.0f);
      ReadFloat(e, "a", a.a, 255.0f);
      // Multiplied (not divided) by the double nearest 1/255, as colours always were.
      const double kByte = 0.003921568859368563;
      // The product is formed in double and then rounded to float. For 255 it lies slightly above
      // 1, and the cast brings it to exactly 1.0f, so the default colour is full white with full
      // alpha.
      a.r = float(a.r * kByte);
      a.g = float(a.g * kByte);
      a.b = float(a.b * kByte);
      a.a = float(a.a * kByte);
      break;
    }
    case kActionSetShadowParams:
      ReadText(e, "graphics", a.graphics);
      ReadFloat(e, "x", a.x, 0.0f);
      ReadFloat(e, "y", a.y, 0.0f);
      ReadFloat(e, "r", a.r, 0.0f);
      ReadFloat(e, "g", a.g, 0.0f);
      ReadFloat(e, "b", a.b, 0.0f);
      // The default alpha is 1 before the division, so an absent `a` gives 1/255.
      ReadFloat(e, "a", a.a, 1.0f);
      // Here the division is done in float, so 51 becomes about 0.2. The colour defaults of 0 stay
      // 0.
      a.r /= 255.0f;
      a.g /= 255.0f;
      a.b /= 255.0f;
      a.a /= 255.0f;
      break;
    case kActionShowText:
      ReadText(e, "graphics", a.graphics);
      ReadText(e, "text", a.text);
      break;
    case kActionPlayAnim:
      ReadText(e, "graphics", a.graphics);
      ReadBool(e, "reverse", a.reverse, false);
      break;
    case kActionStopAnim:
    case kActionRestartGraphics:
    case kActionStopTransform:
    case kActionResumeTransform:
      ReadText(e, "graphics", a.graphics);
      break;
    case kActionSetUVDirection:
      ReadText(e, "graphics", a.graphics);
      ReadFloat(e, "u", a.u, 0.0f);
      ReadFloat(e, "v", a.v, 0.0f);
      break;
    case kActionSetAirVector:
      ReadText(e, "graphics", a.graphics);
      ReadFloat(e, "x", a.x, 0.0f);
      ReadFloat(e, "y", a.y, 0.0f);
      ReadFloat(e, "z", a.z, 0.0f);
      break;
    case kActionStartTransform:
      ReadText(e, "graphics", a.graphics);
      ReadText(e, "source", a.source);
      ReadText(e, "id", a.id);
      ReadBool(e, "loop", a.loop, false);
      ReadBool(e, "spline", a.spline, false);
      ReadFloat(e, "speed", a.speed, 1.0f);
      ReadBool(e, "reverse", a.reverse, false);
      ReadBool(e, "append", a.append, false);
      // Resolved against the folder of the location being loaded, and read into the
      // controller cache now so that running the action touches no disk.
      if (!a.source.empty()) {
        if (cGameController* c = gApplication->gameController) {
          // ResolveLocationPath edits a std::string in place, so the path passes through a
          // temporary. With no controller the path stays as written in the element.
          std::string source = a.source;
          c->ResolveLocationPath(source);
          a.source = std::move(source);
        }
        // The length is tested after resolving, because that step can change it. A path of 511
        // characters passes; one of 512 is logged and dropped.
        if (a.source.size() > kMaxText) {
          pfWriteDbg("%s: action StartTransform: source '%s' is longer than %d characters, "
                     "ignored\n", FileOf(e), a.source.c_str(), int(kMaxText));
          // The action itself remains, with an empty source, and nothing is preloaded for it.
          a.source.clear();
        } else {
          cTransformationController::PreloadFile(a.source);
        }
      }
      break;
    case kActionSetTransform: {
      ReadText(e, "graphics", a.graphics);
      std::string property;
      // Must be set explicitly, because the field's initial 0 means pivot. An absent or unknown
      // prop_type then gives 5, while "rotation" gives 3.
      a.prop_type = kPropNone;
      if (XmlGetString(e, "prop_type", property))
        a.prop_type = LookUp(kPropertyNames, 5, property, kPropNone);
      ReadFloat(e, "x", a.x, 0.0f);
      ReadFloat(e, "y", a.y, 0.0f);
      ReadFloat(e, "time", a.time, 0.0f);
      ReadBool(e, "append", a.append, false);
      ReadBool(e, "spline", a.spline, false);
      ReadBool(e, "reverse", a.reverse, false);
      break;
    }
    case kActionSetPickable:
      ReadBool(e, "value", a.value, true);
      break;
    case kActionSetSavingEnabledObject:
      ReadBool(e, "saving_enabled", a.saving_enabled, true);
      break;
    case kActionSetCursor:
      ReadText(e, "cursor", a.cursor);
      break;
    case kActionSetHintPriority:
      ReadInt(e, "hint_priority", a.hint_priority, 100);
      break;
    case kActionStartTimer:
      ReadFloat(e, "period", a.period, 1.0f);
      // The default is the largest finite float, in effect a timer with no end.
      ReadFloat(e, "duration", a.duration, 3.4028235e38f);
      ReadFloat(e, "random", a.random, 0.0f);
      break;
    case kActionStartAnimation:
      ReadText(e, "name", a.name);
      ReadBool(e, "loop", a.loop, false);
      ReadBool(e, "restart", a.restart, true);
      ReadFloat(e, "speed", a.speed, 1.0f);
      break;
    case kActionSendEvent:
      ReadText(e, "event", a.event);
      ReadBool(e, "recurent", a.recurent, false);
      break;
    case kActionSendMessage:
      // The default is true here but false for SendEvent, so the two cases cannot be merged.
      ReadBool(e, "recurent", a.recurent, true);
      ReadText(e, "message", a.message);
      break;
    case kActionSetSliderPosition:
      ReadFloat(e, "position", a.position, 0.0f);
      break;
    case kActionSetRoutePosition:
      // The attribute is called value, but it is a number here and goes to value_float, since the
      // value field is a boolean.
      ReadFloat(e, "value", a.value_float, 0.0f);
      ReadBool(e, "append", a.append, false);
      break;
    case kActionShowMessagePager:
      ReadText(e, "text", a.text);
      ReadText(e, "sender", a.sender);
      break;

    // ---- flow, states, locations, sound ----
    case kActionSetFlag:
      ReadText(e, "flag", a.flag);
      ReadBool(e, "value", a.value, true);
      break;
    case kActionSetVar:
      ParseSetVarExpression(e, a);
      break;
    case kActionCallFunction:
      ReadCallFunction(e, a);
      break;
    case kActionRunScript:
      ReadText(e, "script", a.script);
      break;
    case kActionSetGameState:
      ReadText(e, "state", a.state);
      break;
    case kActionResetGameState:
      // The state name is stored in object, overwriting what ParseAction read from the object
      // attribute. CreateMinigame below does the same with its name.
      ReadText(e, "state", a.object);
      break;
    case kActionCreateMinigame:
      ReadText(e, "template", a.template_name);
      ReadText(e, "name", a.object);
      break;
    case kActionPauseGame:
      ReadBool(e, "pause", a.pause, true);
      break;
    case kActionGotoLocation: {
      ReadText(e, "location", a.location);
      // Both times are fixed in the record at this point; a later change of the controller's
      // settings does not reach it.
      ReadFloat(e, "fade_time", a.fade_time, DefaultLocationFadeTime());
      ReadFloat(e, "appear_time", a.appear_time, DefaultLocationAppearTime());
      ReadBool(e, "auto_zoom", a.auto_zoom, false);
      std::string scroll;
      a.scroll = kScrollNone;
      if (XmlGetString(e, "scroll", scroll)) {
        static const char* const kScrollNames[] = {"left", "right", "up", "down"};
        // LookUp gives 0 to 3 for a known name and -1 otherwise, and adding 1 lands on
        // enScrollDirection: "up" is 2 and becomes 3, while an unknown word becomes 0,
        // kScrollNone. The order of the names must follow that enum.
        a.scroll = LookUp(kScrollNames, 4, scroll, -1) + 1;
      }
      // Runs while the element is parsed, so the controller learns of the link even if the action
      // never executes.
      if (cGameController* c = gApplication->gameController) c->RegisterLocationLink(a.location);
      break;
    }
    case kActionReloadLocation:
      ReadText(e, "location", a.location);
      break;
    case kActionLockLocationOnMap:
      ReadBool(e, "lock", a.lock, true);
      ReadText(e, "location", a.location);
      break;
    case kActionStartCutscene:
      ReadText(e, "filename", a.filename);
      break;
    case kActionOpenURL:
      ReadText(e, "url", a.url);
      break;
    case kActionPlaySound:
      ReadText(e, "sound_id", a.sound_id);
      ReadBool(e, "play", a.play, true);
      ReadBool(e, "multiple", a.multiple, true);
      ReadFloat(e, "delay", a.delay, 0.0f);
      ReadBool(e, "restart", a.restart, false);
      break;
    case kActionPauseSounds:
    case kActionPausePlaylist:
    case kActionPauseAmbients:
    case kActionPauseVOFromCutscene:
      ReadBool(e, "pause", a.pause, true);
      break;
    case kActionPauseSoundGroup:
      ReadText(e, "group", a.group);
      ReadBool(e, "pause", a.pause, true);
      ReadBool(e, "immediate", a.immediate, false);
      break;
    case kActionEnableSoundEngine:
      ReadBool(e, "value", a.value, true);
      break;
    case kActionPlayMusic:
      ReadText(e, "music_id", a.music_id);
      ReadInt(e, "track", a.track, 0);
      break;
    case kActionPlayAmbient:
      ReadText(e, "ambient_id", a.ambient_id);
      ReadInt(e, "track", a.track, 0);
      break;
    case kActionPlayMusicList:
      ReadText(e, "playlist", a.playlist);
      ReadBool(e, "immediate", a.immediate, false);
      ReadBool(e, "loop", a.loop, false);
      break;
    case kActionSetMusicVolume:
      ReadFloat(e, "volume", a.volume, 1.0f);
      ReadFloat(e, "fade_time", a.fade_time, 0.0f);
      ReadInt(e, "track", a.track, -1);
      break;
    case kActionPlayVOFromCutscene:
      ReadText(e, "filename", a.filename);
      break;

    // ---- inventory, cursor, input, panels, progress ----
    case kActionAddToInventory:
      ReadText(e, "item", a.item);
      ReadInt(e, "count", a.count, 1);
      ReadBool(e, "auto_take", a.auto_take, true);
      ReadText(e, "notify_message", a.notify_message);
      ReadBool(e, "show_name", a.show_name, false);
      ReadBool(e, "drop_effect", a.drop_effect, true);
      break;
    case kActionRemoveFromInventory:
      ReadText(e, "item", a.item);
      ReadBool(e, "keep_instance", a.keep_instance, true);
      break;
    case kActionShowItemOnCursor:
      ReadBool(e, "show", a.show, true);
      break;
    case kActionSetObjectOnCursor:
      ReadFloat(e, "snap_time", a.snap_time, 0.0f);
      ReadText(e, "bounding", a.bounding);
      ReadBool(e, "reset_on_click", a.reset_on_click, false);
      break;
    case kActionSyncCursorObjectWithTarget:
      ReadFloat(e, "scale", a.scale, 1.0f);
      break;
    case kActionAllowInput:
      ReadBool(e, "allow", a.allow, true);
      ReadBool(e, "auto_resume", a.auto_resume, false);
      ReadFloat(e, "disable_time", a.disable_time, 20.0f);
      break;
    case kActionShowCursor:
      ReadBool(e, "value", a.value, true);
      break;
    case kActionShowMessage:
      ReadText(e, "text", a.text);
      ReadFloat(e, "duration", a.duration, 0.0f);
      ReadText(e, "msg_object", a.msg_object);
      ReadBool(e, "search_in_location", a.search_in_location, false);
      // Without a duration a message stays a quarter second per character of its text.
      if (!(a.duration > 0.0f)) {
        // The negated comparison also catches a NaN, besides zero and negative values. The length
        // is that of the string table's result for the text, not of the attribute itself, so a
        // result of 40 characters gives 10 seconds. The string table must therefore be ready
        // before such an element is parsed.
        const RO50::str shown =
            RO50::TPlatform::GetInstance()->GetStringTable()->GetString(a.text.str(), "", "", "", "", "");
        a.duration = 0.25f * float(shown.length_u());
      }
      break;
    case kActionShowTutorialMessage:
      ReadText(e, "text", a.text);
      ReadText(e, "action_text", a.action_text);
      ReadText(e, "target", a.target);
      ReadBool(e, "highlighted", a.highlighted, true);
      ReadBool(e, "click_anywhere", a.click_anywhere, false);
      ReadFloat(e, "x", a.x, -1.0f);
      ReadFloat(e, "y", a.y, -1.0f);
      ReadText(e, "until", a.until);
      break;
    case kActionAddTutorialTarget:
      ReadText(e, "target", a.target);
      break;
    case kActionUnlockDiaryPage:
      ReadText(e, "diary", a.diary);
      ReadText(e, "page", a.page);
      ReadBool(e, "drop_sender", a.drop_sender, true);
      break;
    case kActionUnlockDiaryNarrative:
      ReadText(e, "diary", a.diary);
      ReadText(e, "narrative", a.narrative);
      ReadBool(e, "drop_sender", a.drop_sender, true);
      break;
    case kActionNextDiaryPage:
    case kActionPrevDiaryPage:
      ReadText(e, "diary", a.diary);
      break;
    case kActionTurnDiaryPage:
      ReadText(e, "diary", a.diary);
      ReadInt(e, "needed_page", a.needed_page, 1);
      break;
    case kActionUnlockVideo:
      ReadText(e, "video", a.video);
      break;
    case kActionAddGoal:
      ReadText(e, "goal", a.goal);
      ReadBool(e, "reset", a.reset, false);
      break;
    case kActionRemoveGoal:
      ReadText(e, "goal", a.goal);
      ReadBool(e, "notify", a.notify, false);
      break;
    case kActionIncAwardValue:
      ReadText(e, "award", a.award);
      // Read as an integer into value_int, not into the boolean value field. An absent attribute
      // gives 1, as in the collection and money cases below.
      ReadInt(e, "value", a.value_int, 1);
      ReadBool(e, "show_message", a.show_message, true);
      break;
    case kActionIncCollectionValue:
      ReadText(e, "collection", a.collection);
      ReadInt(e, "value", a.value_int, 1);
      ReadBool(e, "drop_sender", a.drop_sender, true);
      ReadBool(e, "notify", a.notify, true);
      break;
    case kActionIncMoneyValue:
      ReadInt(e, "value", a.value_int, 1);
      break;
    default:
      // The codes without arguments.
      break;
  }
}

}  // namespace

const char* GetActionName(int type) {
  // The range check also covers kActionNone, which is 93 and so one past the last name.
  return type >= 0 && type < kActionTypeCount ? kActionNames[type] : "";
}

int FindActionType(const std::string& name) {
  // Built once; every lookup stays exact and case-sensitive.
  static const std::unordered_map<std::string_view, int> table = [] {
    std::unordered_map<std::string_view, int> t;
    // The keys are views of the string literals in kActionNames. These live as long as the
    // program, so the static table holds no copies and cannot dangle.
    for (int i = 0; i < kActionTypeCount; ++i) t.emplace(kActionNames[i], i);
    return t;
  }();
  // The std::string converts to a view, so a lookup allocates nothing.
  auto it = table.find(name);
  return it == table.end() ? kActionNone : it->second;
}

// Checks characters only, not their order: "5-3" passes, while "1.5" and "0x10" do not. A text
// that passes need not be a well-formed number; ParseClampedInt decides what it yields, here 5.
bool IsSignedDigits(const std::string& text) {
  for (char c : text)
    if (c != '+' && c != '-' && (c < '0' || c > '9')) return false;
  return true;
}

int ParseClampedInt(const std::string& text) {
  // Where long has 64 bits, "3000000000" arrives intact and the checks below reduce it to
  // 2147483647. Where long has 32 bits, strtol itself stops at the limit and the checks change
  // nothing.
  const long v = strtol(text.c_str(), nullptr, 10);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return int(v);
}

cScriptAction::~cScriptAction() {
  // parkCount is above 0 only while continuation records point here. The withdrawal happens in the
  // destructor body, while the record's address and fields are still valid; without it the
  // controller would keep a dangling pointer.
  if (parkCount > 0)
    if (cGameController* c = gApplication->gameController) c->ForgetAction(this);
}

void ParseAction(const TiXmlNode* element, cScriptAction& a) {
  std::string type;
  // Returning here leaves the record as constructed, with code 93; not even the object name is
  // read.
  if (!XmlGetString(element, "type", type)) return;
  // Read before the arguments, because SetVar, ResetGameState and CreateMinigame later put their
  // own name in this field.
  ReadText(element, "object", a.object);
  ReadBool(element, "deffered", a.deffered, true);
  a.type = FindActionType(type);
  if (a.type != kActionNone) {
    ReadArguments(element, a);
    return;
  }
  // Any other type names a command of a game state.
  a.type = kActionCallFunction;
  // Takes arguments and state from the element. Any function attribute read here is overwritten or
  // cleared below, since the type supplies the command name.
  ReadCallFunction(element, a);
  if (type.size() > kMaxText) {
    pfWriteDbg("%s: action: command name '%.40s...' is longer than %d characters, ignored\n",
               FileOf(element), type.c_str(), int(kMaxText));
    // The record stays a CallFunction with an empty name and keeps its arguments and state, so its
    // place in the action list is still filled.
    a.function.clear();
  } else {
    a.function = type;
  }
}
