/*
 * Carries out one parsed action according to its type code. A runner recorded for the code takes
 * precedence. Otherwise a code in NeedsTarget has its object resolved by name and goes to
 * RunTargetAction, the other codes are handled on the spot or by the state, sound and panel
 * helpers, and whatever is left goes on to ExecuteInventoryAction. No result is reported back, so
 * an action that lacks its target, module or text ends quietly. The runner table is the only state
 * kept here, and it has to be filled before the actions that rely on it run.
 */
#include "script/actions_catalogue.h"

#include <vector>

#include "app/application.h"
#include "app/game_state.h"
#include "app/input_manager.h"
#include "app/state_registry.h"
#include "game/game_controller.h"
#include "game/neighbour_services.h"
#include "game/state_lock.h"
#include "media/music_player.h"
#include "media/particle_effect.h"
#include "media/sound_manager.h"
#include "platform/framework/platform.h"
#include "platform/framework/script.h"
#include "platform/framework/window_manager.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "script/actions_inventory.h"
#include "script/actions_transform.h"
#include "script/script_action.h"
#include "widgets/pager.h"
#include "widgets/route.h"
#include "widgets/slider.h"

namespace {

// These kinds are compared with GetKind() before the matching dynamic_cast. A number that differs
// from what the widget returns would make its action do nothing, without any message.
constexpr int kKindSlider = GUI::cSlider::kKind;
constexpr int kKindRoute = 12;
constexpr int kKindPager = 17;

// Names are looked up from the handler's object, so the same name may lead elsewhere for another
// context. A null context resolves nothing.
cObject* Resolve(cObject* context, const std::string& name) {
  return context ? context->ResolveReference(name) : nullptr;
}

// The target's graphics named by the action; null without a name or a match.
cGraphics* Named(cObject* target, const cScriptAction& a) {
  return a.graphics.empty() ? nullptr : target->FindGraphics(a.graphics);
}

// Actions that need a resolved target; false when the code is not one of them.
bool RunTargetAction(cObject* context, cObject* t, cScriptAction& a) {
  // The target is already known to be non-null here. The context is passed along only for
  // SyncTransform, which reads its value from the handler's own object.
  iNeighbourServices& services = NeighbourServices();
  switch (a.type) {
    // ---- objects ----
    case kActionShowObject:
      t->SetVisible(a.value, a.fade_time, a.recurent);
      return true;
    case kActionEnableObject:
      t->SetEnabled(a.value, a.recurent);
      return true;
    case kActionSetPickable:
      t->SetPickable(a.value);
      return true;
    case kActionSetSavingEnabledObject:
      t->SetSavingEnabled(a.saving_enabled);
      return true;
    case kActionSetCursor:
      t->SetCursorName(a.cursor);
      return true;
    case kActionSetHintPriority:
      t->SetHintPriority(a.hint_priority);
      return true;
    case kActionStartTimer:
      // The period time goes back to 0 so that a restarted timer does not carry on from an earlier
      // run. The random delay is added after that, and only when it is positive.
      t->SetTimer(a.duration, a.period);
      t->SetTimerPeriodTime(0);
      if (a.random > 0) t->AddRandomTimerDelay(a.random);
      return true;
    case kActionStopTimer:
      // There is no separate stop call: a timer is stopped by giving it a duration and a period of
      // 0.
      t->SetTimer(0, 0);
      t->SetTimerPeriodTime(0);
      return true;
    case kActionStartAnimation:
      t->StartBoneAnimation(a.name, a.loop, a.restart, a.speed);
      return true;
    case kActionStopAnimation:
      // The animation is paused and not removed. An object without bones has nothing to pause.
      if (iBoneAnimation* bones = t->GetBoneAnimation()) bones->SetPaused(true);
      return true;
    case kActionSetObjectOnMousePosition:
      if (const cInputManager* input = gApplication->inputManager.get())
        t->SetPosition({float(input->pointer.x), float(input->pointer.y)});
      return true;
    // Worked values: -0.7 passes the range test and is cut to 0, 250 gives 100 and -7 gives 0. A
    // NaN fails both comparisons and so ends at 0 too, without ever being cast.
    case kActionSetSliderPosition:
      // Cut toward zero: 42.9 gives 42. Held near 0..100 first: a float beyond an int's
      // range has no int.
      if (t->GetKind() == kKindSlider)
        if (auto* slider = dynamic_cast<GUI::cSlider*>(t))
          slider->SetPercent(a.position >= -1 && a.position <= 101 ? int(a.position)
                             : a.position > 101                    ? 100
                                                                   : 0,
                             false);
      return true;
    case kActionSetRoutePosition:
      if (t->GetKind() == kKindRoute)
        if (auto* route = dynamic_cast<cRouteObject*>(t)) route->SetValue(a.value_float, a.append);
      return true;
    case kActionShowMessagePager:
      if (t->GetKind() == kKindPager)
        if (auto* pager = dynamic_cast<cPagerObject*>(t)) pager->ReceiveMessage(a.text, a.sender);
      return true;

    // ---- graphics ----
    case kActionShowGraphics:
      // A graphics action without a name, or with a name the target does not have, changes
      // nothing. It does not fall back to the object.
      if (cGraphics* g = Named(t, a)) g->SetVisible(a.value, a.fade_time);
      return true;
    case kActionEnableGraphics:
      if (cGraphics* g = Named(t, a)) g->SetEnabled(a.value);
      return true;
    // An empty graphics name means the object as a whole. A name that is given but not found
    // changes nothing, so a wrong name does not fade the object instead.
    case kActionSetOpacity:
      // SetOpacity clamps to 0..1.
      if (a.graphics.empty())
        t->SetOpacity(a.value_float);
      else if (cGraphics* g = Named(t, a))
        g->SetOpacity(a.value_float);
      return true;
    case kActionPlayAnim:
      if (cGraphics* g = Named(t, a)) g->Play(a.reverse);
      return true;
    case kActionStopAnim:
      if (cGraphics* g = Named(t, a)) g->Stop();
      return true;
    case kActionSetAirVector:
      // Two things may be absent, the graphics and its particle effect, and either one ends the
      // action.
      if (cGraphics* g = Named(t, a))
        if (cParticleEffect* effect = g->GetParticleEffect()) effect->SetAirVector(a.x, a.y, a.z);
      return true;
    case kActionSetColor:
      ActionSetColor(t, a);
      return true;
    case kActionSetShadowParams:
      ActionSetShadowParams(t, a);
      return true;
    case kActionShowText:
      ActionShowText(t, a);
      return true;
    case kActionRestartGraphics:
      ActionRestartGraphics(t, a);
      return true;
    case kActionSetUVDirection:
      ActionSetUVDirection(t, a);
      return true;
    case kActionStartTransform:
      ActionStartTransform(t, a);
      return true;
    // Stopping only pauses the controller, which stays attached. That is what lets ResumeTransform
    // continue with it through the same function.
    case kActionStopTransform:
      ActionPauseTransform(t, a, true);
      return true;
    case kActionResumeTransform:
      ActionPauseTransform(t, a, false);
      return true;
    case kActionSetTransform:
      ActionSetTransform(t, a);
      return true;
    case kActionSyncTransform:
      ActionSyncTransform(context, t);
      return true;

    // ---- object sounds ----
    case kActionPlaySound:
      t->PlaySound(a.sound_id, a.play, a.multiple, a.delay, a.restart);
      return true;
    case kActionStopSounds:
      services.StopObjectSounds(*t);
      return true;
    case kActionPauseSounds:
      services.PauseObjectSounds(*t, a.pause);
      return true;
    default:
      return false;
  }
}

// This list has to hold the same codes as the switch in RunTargetAction. A code present only there
// would never reach it and would go on to the inventory actions; a code present only here would
// have its target resolved and then do nothing.
bool NeedsTarget(int type) {
  switch (type) {
    case kActionShowObject: case kActionEnableObject: case kActionSetPickable:
    case kActionSetSavingEnabledObject: case kActionSetCursor: case kActionSetHintPriority:
    case kActionStartTimer: case kActionStopTimer: case kActionStartAnimation:
    case kActionStopAnimation: case kActionSetObjectOnMousePosition:
    case kActionSetSliderPosition: case kActionSetRoutePosition: case kActionShowMessagePager:
    case kActionShowGraphics: case kActionEnableGraphics: case kActionSetOpacity:
    case kActionPlayAnim: case kActionStopAnim: case kActionSetAirVector: case kActionSetColor:
    case kActionSetShadowParams: case kActionShowText: case kActionRestartGraphics:
    case kActionSetUVDirection: case kActionStartTransform: case kActionStopTransform:
    case kActionResumeTransform: case kActionSetTransform: case kActionSyncTransform:
    case kActionPlaySound: case kActionStopSounds: case kActionPauseSounds:
      return true;
    default:
      return false;
  }
}

// The controller may be null, so each case that uses it tests it first, while popping, resetting
// and pausing states work without one.
void RunStateAction(const cScriptAction& a, cGameController* controller) {
  iNeighbourServices& services = NeighbourServices();
  switch (a.type) {
    case kActionPopGameState:
      gApplication->PopState();
      break;
    case kActionResetGameState: {
      // For this action the object text holds the name of a game state, not of a scene object.
      cGameState* state = FindStateByName(a.object);
      if (!state) break;
      // The host resets its current mini-game, not itself.
      if (state->GetStateId() == kStateCustomMinigame)
        services.ResetCustomMinigame();
      else
        state->Reset();
      break;
    }
    case kActionCreateMinigame:
      // The mini-game is selected before the switch is requested. The request only records the
      // wanted state: until the switch has taken place, a CallFunction that no state handles is
      // parked by the executor instead of stopping its list.
      if (GetGameState(kStateCustomMinigame)) {
        services.SelectCustomMinigame(a.object, a.template_name, true);
        gApplication->requestedStateId = kStateCustomMinigame;
      }
      break;
    case kActionPauseGame:
      AdjustStateLock(gApplication->currentState, a.pause);
      break;
    case kActionSaveGame:
      if (controller) controller->SaveGame();
      break;
    case kActionStartCutscene:
      if (a.filename.empty()) break;
      if (GetGameState(kStateCutscene) && controller) {
        // The path is resolved in a copy, because the action is const here and must keep its own
        // text for the next time it runs.
        std::string path = a.filename;
        controller->ResolveLocationPath(path);
        services.StartCutscene(path);
      }
      // The hint is reset even when no cutscene state is registered. Only an empty filename, which
      // leaves the case earlier, skips this.
      if (controller) controller->hint->Reset();
      break;
    default:
      break;
  }
}

// Music and ambient sound use two players of the same class, so stopping or pausing one leaves the
// other alone. Each player and the sound manager may be null and is tested where it is used.
void RunSoundAction(const cScriptAction& a) {
  cMusicPlayer* music = gApplication->musicPlayer;
  cMusicPlayer* ambient = gApplication->secondPlayer;
  cSoundManager* sounds = gApplication->soundManager;
  // The slot is unsigned: the default track -1 means every slot.
  const unsigned slot = unsigned(a.track);
  switch (a.type) {
    case kActionPauseSoundGroup:
      if (sounds) sounds->PauseGroup(a.pause, a.group, a.immediate);
      break;
    case kActionEnableSoundEngine:
      if (sounds) sounds->SetEngineEnabled(a.value);
      break;
    case kActionPlayMusic:
      if (music) music->Play(a.music_id, slot, false);
      break;
    case kActionStopMusic:
      if (music) music->StopAll();
      break;
    case kActionPlayAmbient:
      if (ambient) ambient->Play(a.ambient_id, slot, true);
      break;
    case kActionStopAmbient:
      if (ambient) ambient->StopAll();
      break;
    case kActionPlayMusicList:
      // An empty playlist is ignored, so it cannot be used to silence the current music; StopMusic
      // does that.
      if (music && !a.playlist.empty()) music->PlayPlaylist(a.playlist, a.immediate, a.loop);
      break;
    case kActionPausePlaylist:
      if (music) music->SetPaused(a.pause);
      break;
    case kActionPauseAmbients:
      if (ambient) ambient->SetPaused(a.pause);
      break;
    case kActionSetMusicVolume:
      if (music) music->SetVolume(slot, a.volume, a.fade_time);
      break;
    default:
      break;
  }
}

// The cases depend on different things: messages need the controller, closing a tutorial message
// or adding a target goes straight to gTutorial, and awards, collections and money need their game
// state to be registered.
void RunPanelAction(cObject* context, const cScriptAction& a, cGameController* c) {
  iNeighbourServices& services = NeighbourServices();
  switch (a.type) {
    case kActionShowMessage:
      if (!c) break;
      // Without a message object of its own the text goes to the one named "message", and the
      // action's search_in_location is not consulted.
      if (a.msg_object.empty())
        c->ShowMessage(a.text, a.duration, "message", false);
      else
        c->ShowMessage(a.text, a.duration, a.msg_object, a.search_in_location);
      break;
    case kActionShowTutorialMessage:
      if (c)
        c->ShowTutorialMessage(a.text, a.action_text, a.target, a.highlighted, a.click_anywhere,
                               {a.x, a.y});
      // The state the message waits for goes to the message just shown or queued.
      if (c && c->IsTutorialEnabled() && !a.until.empty()) gTutorial.AwaitState(a.until);
      break;
    case kActionHideTutorialMessage:
      gTutorial.CloseMessage();
      break;
    case kActionRestoreCurrentTutorialMessage:
      if (c) c->RestoreTutorialMessage();
      break;
    case kActionAddTutorialTarget:
      gTutorial.AddTarget(a.target);
      break;
    case kActionIncAwardValue:
      if (GetGameState(kStateAchievements))
        services.AddAwardProgress(a.award, a.value_int, a.show_message);
      break;
    case kActionIncCollectionValue:
      if (GetGameState(kStateCollections))
        services.AddCollectionItem(a.collection, a.value_int, a.notify);
      // The drop does not depend on the collections state above: it takes place even when that
      // state is not registered, as long as there is a controller and a handler's object.
      if (a.drop_sender && c && context) c->DropObjectToDiary(context);
      break;
    case kActionIncMoneyValue:
      if (GetGameState(kStateShop)) services.AddMoney(a.value_int, context);
      break;
    default:
      break;
  }
}

}  // namespace

namespace {
// One slot for each action code, with null meaning that no runner is recorded. The table is
// initialised at compile time, so a runner recorded while other static objects are being
// constructed is not wiped afterwards.
tActionRunner gActionRunners[kActionTypeCount] = {};
}  // namespace

void SetActionRunner(int type, tActionRunner runner) {
  // The code is used as an index, so both ends are tested before the write. Recording a second
  // runner for a code replaces the first.
  if (type >= 0 && type < kActionTypeCount) gActionRunners[type] = runner;
}

bool HasActionRunner(int type) {
  // The range is tested before the table is read: a code of -1 or of kActionTypeCount gives false.
  return type >= 0 && type < kActionTypeCount && gActionRunners[type];
}

// The list is kept by hand. A new action whose body lives in a layer above has to be added to it,
// or the start-up check cannot notice that its runner was forgotten.
std::vector<int> MissingActionRunners() {
  // The codes that only a layer above has a body for: without its runner the action would
  // silently do nothing.
  static const int kFromAbove[] = {kActionAddGoal,         kActionRemoveGoal,
                                   kActionAddToInventory,  kActionUnlockDiaryPage,
                                   kActionUnlockDiaryNarrative, kActionNextDiaryPage,
                                   kActionPrevDiaryPage,   kActionTurnDiaryPage,
                                   kActionUnlockVideo};
  std::vector<int> missing;
  for (int type : kFromAbove)
    if (!HasActionRunner(type)) missing.push_back(type);
  return missing;
}

void ExecuteCatalogueAction(cObject* context, cScriptAction& a, int eventType) {
  // The runner comes first, so it also replaces a body that exists here, even for a code in
  // NeedsTarget. It receives the context and not the target, and has to resolve the action's
  // object itself.
  if (a.type >= 0 && a.type < kActionTypeCount && gActionRunners[a.type]) {
    gActionRunners[a.type](context, a, eventType);
    return;
  }
  cGameController* c = gApplication->gameController;
  // A target that is not found ends the action here, and the code is not offered to the switch
  // below.
  if (NeedsTarget(a.type)) {
    if (cObject* target = Resolve(context, a.object)) RunTargetAction(context, target, a);
    return;
  }
  switch (a.type) {
    case kActionUnloadObject:
      // Accepted and does nothing.
      return;
    case kActionSaveFlags:
      if (c) c->SaveFlags();
      return;
    case kActionRunScript:
      if (!a.script.empty())
        if (RO50::TScript* script = RO50::TWindowManager::GetInstance()->GetScript())
          script->RunScript(a.script);
      return;
    case kActionOpenURL:
      // Both conditions must hold: with external links switched off the action is passed over like
      // one with an empty address.
      if (!a.url.empty() && gApplication->externalLinksEnabled)
        RO50::TPlatform::GetInstance()->OpenBrowser(a.url);
      return;
    // The codes grouped here must match the cases of the helper they lead to. One missing from the
    // group would go on to ExecuteInventoryAction, and one missing from the helper would end in
    // its empty default.
    case kActionPopGameState:
    case kActionResetGameState:
    case kActionCreateMinigame:
    case kActionPauseGame:
    case kActionSaveGame:
    case kActionStartCutscene:
      RunStateAction(a, c);
      return;
    case kActionGotoLocation:
      if (!c || a.location.empty()) return;
      // With auto_zoom the action's own fade_time and scroll are ignored; only the location and
      // appear_time are used.
      if (!a.auto_zoom) {
        c->GotoLocation(a.location, a.fade_time, a.appear_time, a.scroll);
      } else {
        // The switch waits for the zoom onto the clicked object.
        c->GotoLocation(a.location, 0.001f, a.appear_time, 0);
        // The zoom goes to the handler's object, not to one named by the action.
        c->ZoomToObject(context);
      }
      return;
    case kActionReloadLocation:
      if (c && !a.location.empty()) c->ReloadLocation(a.location);
      return;
    case kActionLockLocationOnMap:
      if (c) c->LockLocationOnMap(a.location, a.lock);
      return;
    case kActionShowMap:
      // Despite its name, the code only refreshes the hints on the map here.
      if (c) c->UpdateMapHints();
      return;
    case kActionPauseSoundGroup:
    case kActionEnableSoundEngine:
    case kActionPlayMusic:
    case kActionStopMusic:
    case kActionPlayAmbient:
    case kActionStopAmbient:
    case kActionPlayMusicList:
    case kActionPausePlaylist:
    case kActionPauseAmbients:
    case kActionSetMusicVolume:
      RunSoundAction(a);
      return;
    case kActionKeepItemOnCursor:
      // The action can only raise this flag; no action here lowers it.
      if (c) c->keepItemOnCursor = true;
      return;
    case kActionShowItemOnCursor:
      if (c) c->showItemOnCursor = a.show;
      return;
    case kActionSyncCursorObjectWithTarget:
      // This code is left out of NeedsTarget on purpose of its null case: an object that is not
      // found is still handed on as null instead of skipping the call.
      if (c) c->SetCursorCompanion(Resolve(context, a.object), a.scale);
      return;
    case kActionShowCursor:
      if (cInputManager* input = gApplication->inputManager.get()) input->ShowCursor(a.value);
      return;
    case kActionShowMessage:
    case kActionShowTutorialMessage:
    case kActionHideTutorialMessage:
    case kActionRestoreCurrentTutorialMessage:
    case kActionAddTutorialTarget:
    case kActionIncAwardValue:
    case kActionIncCollectionValue:
    case kActionIncMoneyValue:
      RunPanelAction(context, a, c);
      return;
    default:
      // Inventory, cursor object, diary, video and voice-over actions.
      ExecuteInventoryAction(context, a, eventType);
      return;
  }
}
