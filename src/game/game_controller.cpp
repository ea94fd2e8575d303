/*
 * Builds the running game out of its settings document and then answers the scripts' requests for
 * messages, flags, integer variables and locations. The constructor loads the documents and
 * registers the scene host; InitStep then works in a fixed sequence, because later keys name
 * objects in the GUI tree that the first step loads. Scripts may park actions, which
 * RunContinuations executes later. Many fields merely borrow pointers into object trees, so
 * ForgetObject has to be told of a dying object before such a field is used again. Teardown
 * follows the same dependencies: trees go while the scene host still listens, and the controller
 * parts let go of the GUI before it is freed.
 */
#include "game/game_controller.h"

#include <algorithm>

#include "app/application.h"
#include "app/game_state.h"
#include "app/property_bag.h"
#include "app/state_registry.h"
#include "game/controller_parts.h"
#include "game/neighbour_services.h"
#include "game/settings_override.h"
#include "media/music_player.h"
#include "media/sound_manager.h"
#include "media/video_stream.h"
#include "platform/framework/debug.h"
#include "scene/animator.h"
#include "scene/brightness.h"
#include "scene/event.h"
#include "scene/glint_registry.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/scene_services.h"
#include "scene/transformation_controller.h"
#include "script/action_executor.h"
#include "script/event_script.h"
#include "script/script_action.h"
#include "widgets/message.h"

// Filled while the settings are read: the glint values in ReadFirstSettings, the skip, hint and
// hop penalty values in ReadSettingsAfterMenu.
stCustomModeSettings gCustomModeDefaults;

// Returns a mode to the configured values, since the settings readers write the same figures into
// the defaults and into the controller's customMode.
void ResetCustomModeSettings(stCustomModeSettings& settings) { settings = gCustomModeDefaults; }

stHintTeleportWindow& GetHintTeleportInfo() { return stHintTeleportWindow::Instance(); }

// The caller owns the returned object, and the document remains the caller's to release. Null
// means that the document is not loaded or has no root/object node.
cObject* LoadObjectFromDocument(stXmlDocument& doc) {
  if (!doc.loaded) return nullptr;
  TiXmlNode* node = XmlFindPath(doc, "root/object");
  if (!node) return nullptr;
  cObject* object = new cObject();
  object->LoadFromXml(&doc, node);
  return object;
}

// The document is released whether or not loading worked, so only the object tree outlives the
// call. The callers here hand that tree to a smart pointer.
cObject* LoadObjectFile(const std::string& path) {
  stXmlDocument doc;
  cObject* object = nullptr;
  if (XmlLoadDocument(doc, path)) object = LoadObjectFromDocument(doc);
  XmlReleaseDocument(doc);
  return object;
}

// A null element gives the default, as does a key that XmlGetString reports as not read.
std::string XmlGetStringOr(const TiXmlNode* element, const char* name, const std::string& def) {
  std::string value;
  if (element && XmlGetString(element, name, value)) return value;
  return def;
}

// The callback answers true while the names differ, so the walk ends at the first match. A child
// without a name compares as an empty string.
TiXmlNode* FindNamedObjectElement(const TiXmlNode* container, const std::string& name) {
  return XmlForEachChild(container, "object", [&](TiXmlNode* child) {
    return XmlGetStringOr(child, "name", std::string()) != name;
  });
}

// Halving in float keeps the half pixel: left 10 and right 25 give 10 + 15 * 0.5 = 17.5.
RO50::TVec2 GetRectCentre(const RO50::TRect& rect) {
  return {float(rect.left) + float(rect.right - rect.left) * 0.5f,
          float(rect.top) + float(rect.bottom - rect.top) * 0.5f};
}

int GetCurrentStateId() {
  return gApplication->currentState ? gApplication->currentState->GetStateId() : kStateNone;
}

// With no current state the GUI counts as shown.
bool CurrentStateShowsGui() {
  const cGameState* state = gApplication->currentState;
  return !state || state->ShowsGui();
}

// The history's last entry is the previous state; an empty history gives null.
cGameState* GetPreviousGameState() {
  return gApplication->stateHistory.empty() ? nullptr : gApplication->stateHistory.back();
}

namespace {

// Shown or hidden at once: visible cleared, opacity 0, OnHide, out of the modal stack.
void HideAtOnce(cObject* object) {
  if (object) object->SetVisible(false, 0.0f, false);
}

// The first descendant of that name (recursive), or null; null for an empty name.
cObject* FindNamed(cObject* root, const std::string& name) {
  if (!root || name.empty()) return nullptr;
  return root->FindChild(name, true);
}

// A string key that is absent or empty is skipped.
bool ReadKey(const TiXmlNode* node, const char* key, std::string& out) {
  // The result goes through a local string so that out is written only on success. A field passed
  // as out therefore keeps its earlier value when the key is absent or empty.
  std::string value;
  if (!XmlGetString(node, key, value) || value.empty()) return false;
  out = value;
  return true;
}

// The notify popups draw their item over themselves once they are drawn; only the popup of
// the current message does, so that the other one does not draw the item a second time.
void LayoutNotifyItem(cObject* popup) {
  // The callback receives only the popup, so the controller is reached through the application;
  // it, or its notifyMessages, may be null at the time of a draw.
  cGameController* controller = gApplication->gameController;
  if (controller && controller->notifyMessages &&
      GetNotifyMessageObject(*controller->notifyMessages) == popup)
    controller->notifyMessages->LayoutItem();
}

}  // namespace

// Either path may be empty, which leaves that document unloaded. Without the game settings, Init
// later returns false and InitStep does no work.
cGameController::cGameController(const std::string& gameConfig,
                                 const std::string& advancedConfig) {
  SetSceneHost(&sceneHost);
  // Object files read from now on carry their scripts.
  InstallEventScript();
  if (!gameConfig.empty()) XmlLoadDocument(gameSettings, gameConfig);
  // A test's quicker timings, laid over the shipped settings before anything reads them.
  if (gameSettings.loaded) ApplySettingsOverrideFromEnvironment(gameSettings);
  if (!advancedConfig.empty()) XmlLoadDocument(advancedSettings, advancedConfig);
  // A borrowed pointer: the destructor clears it again when it releases the document.
  if (gameSettings.loaded) sceneHost.gameSettings = gameSettings.document;
  hint = std::make_unique<cHint>(this);
  clickPenalty = std::make_unique<cMulticlickPenalty>(this);
  itemFlights.reserve(2);
  spareAnimators.reserve(2);
  pendingDiaryDrops.reserve(2);
  pendingLocation = locations.end();
  SetFlag("$demo_version", false);
  SetFlag("$survey_version", false);
  SetFlag("$mac_os_x", false);
}

cGameController::~cGameController() {
  // The layout callback installed by InitStep captures this controller, so the profiles must drop
  // it before the controller is gone.
  if (gApplication) gApplication->profiles.SetSectionLayouts(nullptr);
  // This writes to the parkCount of each action still parked, so it has to run while those actions
  // exist, before the trees are freed.
  ClearContinuations();
  // A video still opening ahead is waited for, not left running past the program's end.
  cVideoStream::ReleaseOpenedAhead();
  // The trees go first, while the scene host still forwards their deaths here.
  currentLocation = nullptr;
  // Cleared before the rooms are freed, so that GetCurrentLocationRoot answers null during the
  // teardown instead of handing out a dying tree.
  sceneHost.locationRoot = nullptr;
  visitedHistory.clear();
  m_discardedTrees.clear();
  for (auto& [id, info] : locations) info.root.reset();
  // So do the play-through's rooms a replay keeps aside (the program may end in a replay).
  for (auto& [id, info] : m_replay.keptRooms) info.root.reset();
  m_replay.keptRooms.clear();
  itemFlights.clear();
  spareAnimators.clear();
  diaryFlights.clear();
  inventoryObjects = nullptr;
  // The parts (the guide, the diaries, the gallery...) borrow objects of the GUI tree that
  // goes now.
  for (iControllerPart* part : ControllerParts()) part->ReleaseGui();
  guiRoot.reset();
  ingameMenu.reset();
  XmlReleaseDocument(gameSettings);
  XmlReleaseDocument(advancedSettings);
  sceneHost.gameSettings = nullptr;
  hint.reset();
  notifyMessages.reset();
  if (clickPenalty) clickPenalty->effectObject.reset();
  clickPenalty.reset();
  // gTutorial outlives the controller and may be using the message object owned here. The
  // comparison needs the pointer, so it comes before the reset.
  if (gTutorial.messageObject == tutorialMessageObject.get()) gTutorial.Detach();
  tutorialMessageObject.reset();
  if (autoZoomController) autoZoomController->Release();
  autoZoomController = nullptr;
  locations.clear();
  // Another host may have been registered in the meantime; only this controller's own is
  // withdrawn, as the member it points to is about to disappear.
  if (&SceneHost() == &sceneHost) SetSceneHost(nullptr);
}

// ---- settings ----

bool cGameController::Init() {
  // Without the game settings nothing is built.
  if (!gameSettings.loaded) return false;
  if (initDone) {
    pfWriteDbg("game controller: built already, its settings are not read again\n");
    return true;
  }
  // The loop ends because InitStep advances its step counter on each working call, whatever the
  // step found or failed to find.
  while (InitStep() < 1.0f) {
  }
  return true;
}

// Performs one stage per call and returns the share finished, so a caller can spread the build
// out: with six stages the third call returns 0.5. The value 1.0 also comes back at once when
// there are no settings, so it does not by itself mean that something was built.
float cGameController::InitStep() {
  if (!gameSettings.loaded || initDone) return 1.0f;
  // Root/game_controller, key by key; the steps that follow it read it on.
  TiXmlNode* node = XmlFindPath(gameSettings, "root/game_controller");
  // The node may be null when the document lacks root/game_controller. The settings readers are
  // then skipped, yet the counter still moves on and the states and saved layouts are still set
  // up.
  switch (m_initStep) {
    case kInitGuiRoot:
      // The music player's playlists live in the same document.
      if (gApplication->musicPlayer) gApplication->musicPlayer->LoadPlaylists(gameSettings);
      if (node) ReadFirstSettings(node);
      break;
    case kInitIngameMenu:
      if (std::string file; node && ReadKey(node, "ingame_menu", file)) LoadIngameMenu(file);
      break;
    case kInitSettings:
      if (node) ReadSettingsAfterMenu(node);
      exitPictures.ReadBudget(node);
      break;
    case kInitBinding:
      // The GUI side, with or without root/game_controller.
      if (guiRoot) BindGuiObjects();
      break;
    case kInitStates:
      // Every registered state reads its configuration, in id order.
      for (int id = 0; id < kGameStateCount; ++id)
        if (cGameState* state = GetGameState(id)) state->LoadConfig();
      // The random ambient sets, one per location.
      if (gApplication->soundManager)
        for (const auto& [id, info] : locations)
          gApplication->soundManager->LoadRandomSoundSet("sounds/" + id + ".xml", id);
      break;
    case kInitSavedLayouts:
      // The saved sections are judged by what this game can give, from now on and at once
      // for every player in the file.
      ReadSavedNames();
      // The revision comes from savedNames, so ReadSavedNames must have run before this line.
      gApplication->profiles.SetContentRevision(savedNames.revision);
      gApplication->profiles.SetSectionLayouts(
          [this](const std::string& section, const tSavedRecord& record, cSavedLayout& layout) {
            return DescribeSavedSection(section, record, layout);
          });
      break;
    default:
      break;
  }
  ++m_initStep;
  initDone = m_initStep >= kInitSteps;
  return initDone ? 1.0f : float(m_initStep) / float(kInitSteps);
}

// The keys of root/game_controller are read in three of Init's steps, in this order: the plain
// keys and the GUI root, the in-game menu, then the rest (which may name objects of the GUI).
void cGameController::ReadFirstSettings(TiXmlNode* node) {
  std::string value;
  XmlGetFloat(node, "tutorial_highlight_opacity", tutorialHighlightOpacity);
  XmlGetFloat(node, "default_fade_time", defaultFadeTime);
  XmlGetFloat(node, "drop_object_time", dropObjectTime);
  XmlGetFloat(node, "default_location_fade_time", defaultLocationFadeTime);
  XmlGetFloat(node, "default_location_appear_time", defaultLocationAppearTime);
  XmlGetFloat(node, "player_idle_time", playerIdleTime);
  XmlGetBool(node, "tutorial_update_pos_on_target_add", gTutorial.updatePosOnTargetAdd);
  ReadKey(node, "tool_cursor", toolCursorName);
  ReadKey(node, "hand_cursor", handCursorName);
  ReadKey(node, "diary_pick_filename", diaryPickFile);
  XmlGetString(node, "diary_drop_object", diaryDropObjectName);
  // The key is read without ReadKey, so an empty value can arrive here; it ends as "book" just
  // like a missing one.
  if (diaryDropObjectName.empty()) diaryDropObjectName = "book";
  ReadKey(node, "task_board", tasksBoardName);
  {
    // One period feeds the live registry, the current custom mode and its defaults, so that a
    // reset to the defaults keeps it. The glitter switch is copied from the registry's present
    // state, not read from the node.
    float period = 5.0f;
    XmlGetFloat(node, "glints_period", period);
    gGlintRegistry.period = period;
    gCustomModeDefaults.glintPeriod = customMode.glintPeriod = period;
    gCustomModeDefaults.glitters = customMode.glitters = gGlintRegistry.enabled;
  }
  ReadKey(XmlFindPath(node, "drop_effect"), "droped_effect_filename", droppedEffectFile);
  // The tree must be in place before the next two keys, which name objects inside it. If it fails
  // to load, FindNamed gets a null root and both fields become null.
  if (ReadKey(node, "gui", value)) LoadGuiRoot(value);
  if (ReadKey(node, "special_panels_hos", value)) specialHoPanel = FindNamed(guiRoot.get(), value);
  if (ReadKey(node, "inventory_objects", value))
    inventoryObjects = FindNamed(guiRoot.get(), value);
}

void cGameController::ReadSettingsAfterMenu(TiXmlNode* node) {
  std::string value;
  for (iControllerPart* part : ControllerParts()) part->ReadSettings(*this, node);
  if (ReadKey(node, "credits_content", value)) NeighbourServices().LoadCredits(value);
  if (TiXmlNode* hintNode = XmlFindPath(node, "hint")) {
    hint->LoadSettings(guiRoot.get(), hintNode);
    // The skip and hint switches follow the charge; both recharges the hint's time.
    const bool charged = hint->rechargeElapsed >= hint->rechargeTime;
    // Written to the defaults as well as the live mode, so a later reset gives the same result.
    // For example, 30 elapsed of a recharge time of 60 leaves skip and hint off and sets both
    // recharges to 60; 60 elapsed switches them on.
    for (stCustomModeSettings* s : {&gCustomModeDefaults, &customMode}) {
      s->skip = s->hint = charged;
      s->skipRecharge = s->hintRecharge = hint->rechargeTime;
    }
  }
  if (TiXmlNode* multiclick = XmlFindPath(node, "multiclick")) {
    clickPenalty->LoadSettings(multiclick);
    // The hop penalty follows the click penalty.
    for (stCustomModeSettings* s : {&gCustomModeDefaults, &customMode}) {
      s->hopPenaltyTime = clickPenalty->clickDelay;
      s->hopPenalty = clickPenalty->enabled;
    }
  }
  // The locations have to be known before the states step, which loads a random sound set for each
  // of them.
  if (ReadKey(node, "locations", value)) LoadLocationsFile(value, false);
  // Only the file name is kept at this point; nothing is loaded from it here.
  ReadKey(node, "locations_ce", locationsCeFile);
  if (ReadKey(node, "inventory", value)) inventory.LoadItemsFile(value);
  if (ReadKey(node, "inventory_slots", value)) inventory.LoadSlotTemplate(value);
  if (guiRoot && ReadKey(node, "inventory_helper_slot", value))
    inventory.helperSlot = FindNamed(guiRoot.get(), value);
  if (guiRoot && ReadKey(node, "inventory_pager_slot", value))
    inventory.pagerSlot = FindNamed(guiRoot.get(), value);
  if (ReadKey(node, "brightness_mask", value)) gBrightness.LoadOverlay(value);
  if (ReadKey(node, "abilities", value)) abilities.Load(value);
  if (TiXmlNode* zoom = XmlFindPath(node, "location_auto_zoom")) {
    std::string effect, id;
    if (XmlGetString(zoom, "effect", effect) && XmlGetString(zoom, "id", id)) {
      // Both attributes are required. A controller from an earlier load is released before its
      // pointer is overwritten, as the field is a raw pointer that gives up its object through
      // Release.
      if (autoZoomController) autoZoomController->Release();
      autoZoomController = cTransformationController::Load(effect, id);
    }
  }
}

// The GUI root and the objects found in it at once.
void cGameController::LoadGuiRoot(const std::string& file) {
  guiRoot.reset(LoadObjectFile(file));
  // Assigned even when the load failed, so that the scene host holds null and not a pointer to the
  // tree that reset has just freed.
  sceneHost.guiRoot = guiRoot.get();
  if (!guiRoot) {
    pfWriteDbg("%s: game settings key 'gui': no object tree, the game runs without its GUI\n",
               file.c_str());
    return;
  }
  guiRoot->LoadResources();
  // The tutorial message leaves the GUI tree and gets its own owner. Removing it from its parent
  // comes first; otherwise both the tree and tutorialMessageObject would own it.
  if (cObject* message = guiRoot->FindChild("tutorial_message", true)) {
    if (cObject* parent = message->GetParent()) parent->RemoveChild(message);
    tutorialMessageObject.reset(message);
    gTutorial.Init(message);
  }
  inventoryPanel = guiRoot->FindChild("panel", true);
  abilitiesPanel = guiRoot->FindChild("abilities_panel", true);
  if (abilitiesPanel) {
    abilitiesPanel->LoadResources();
    // Started before it is hidden, so the hidden state wins over whatever its start scripts do to
    // its visibility.
    abilitiesPanel->OnEvent(OnStart, true);
    HideAtOnce(abilitiesPanel);
  }
  cutsceneObject = guiRoot->FindChild("cutscene_object", true);
}

// The in-game menu: started, hidden at once, then modal.
void cGameController::LoadIngameMenu(const std::string& file) {
  ingameMenu.reset(LoadObjectFile(file));
  if (!ingameMenu) return;
  ingameMenu->LoadResources();
  ingameMenu->OnEvent(OnStart, true);
  HideAtOnce(ingameMenu.get());
  // Hiding takes an object out of the modal stack, so the modal setting has to follow the hide.
  ingameMenu->SetModal(true);
}

// The objects every GUI file may carry.
void cGameController::BindGuiObjects() {
  cObject* root = guiRoot.get();
  // The two popups are told apart by index: 0 for a new inventory item, 1 for a completed goal.
  // Either alone is enough to create notifyMessages, which is why the second block handles both an
  // existing and a missing one.
  if (cObject* popup = root->FindChild("add_to_inventory", true)) {
    notifyMessages = std::make_unique<cNotifyMessages>(popup, 0);
    popup->SetPostDrawCallback(LayoutNotifyItem);
  }
  if (cObject* popup = root->FindChild("goal_completed", true)) {
    if (notifyMessages)
      notifyMessages->SetPopup(popup, 1);
    else
      notifyMessages = std::make_unique<cNotifyMessages>(popup, 1);
    popup->SetPostDrawCallback(LayoutNotifyItem);
  }
  // The tooltip is a frame widget; anything else of that name is not used.
  cObject* found = root->FindChild("tooltip", false);
  // A direct child of the root takes precedence; the whole tree is searched only when there is
  // none.
  if (!found) found = root->FindChild("tooltip", true);
  tooltip = found && found->GetKind() == 3 ? found : nullptr;
  locationTooltip = root->FindChild("location_tooltip", true);
  for (iControllerPart* part : ControllerParts()) part->BindGui(*this, *root);
  // The start event goes out after the parts and the popup callbacks are bound, so start scripts
  // find those ready. The inventory panel and the teleport window are bound only after it.
  root->OnEvent(OnStart, true);
  if (cObject* panel = root->FindChild("inventory", true)) inventory.BindPanel(panel);
  if (cObject* window = root->FindChild("hint_teleport_window", true)) {
    // This record is a shared instance holding borrowed pointers, which is why ForgetObject passes
    // each dying object on to it.
    stHintTeleportWindow& info = GetHintTeleportInfo();
    info.window = window;
    info.container = window->FindChild("loc_container", true);
  }
}

// Replaces the panel with a fresh one read from the GUI file, so it returns to the state described
// there. Name, parent and next sibling are noted before the delete, because the lookup needs the
// name and the new panel must take the old place. If the file cannot be read or has no such
// element, specialHoPanel stays null.
void cGameController::ReloadSpecialHoPanel() {
  if (!specialHoPanel) return;
  const std::string name = specialHoPanel->GetName();
  cObject* parent = specialHoPanel->GetParent();
  cObject* next = nullptr;
  if (parent) {
    const auto& children = parent->GetChildren();
    auto it = std::find(children.begin(), children.end(), specialHoPanel);
    // The following sibling marks the place: among A, panel, B it is B. For a last child it stays
    // null, and adding the new panel at the end is enough.
    if (it != children.end() && it + 1 != children.end()) next = *(it + 1);
    // Detached before the delete, so the parent is not left with a pointer to freed memory.
    parent->RemoveChild(specialHoPanel);
  }
  delete specialHoPanel;
  specialHoPanel = nullptr;
  std::string file;
  XmlGetString(XmlFindPath(gameSettings, "root/game_controller"), "gui", file);
  stXmlDocument doc;
  if (!file.empty() && XmlLoadDocument(doc, file)) {
    if (TiXmlNode* element = FindNamedObjectElement(XmlFindPath(doc, "root/object"), name)) {
      specialHoPanel = new cObject();
      specialHoPanel->LoadFromXml(&doc, element);
      specialHoPanel->LoadResources();
      if (parent) {
        parent->AddChild(specialHoPanel);
        if (next) {
          // The panel was just added after its siblings, giving A, B, panel; taking it out and
          // inserting it before B restores A, panel, B.
          parent->RemoveChild(specialHoPanel);
          parent->InsertChildBefore(next, specialHoPanel);
        }
      }
    }
  }
  XmlReleaseDocument(doc);
}

// ---- messages and GUI lookups ----

cObject* cGameController::ShowMessage(const std::string& text, float duration,
                                      const std::string& widget, bool alsoInLocation) {
  cObject* shown = nullptr;
  // Accepts the root itself or a descendant with the widget's name, provided its kind is 4. A
  // missing root, a missing widget or another kind gives null.
  auto showIn = [&](cObject* root) -> cObject* {
    cObject* w = root ? (root->GetName() == widget ? root : root->FindChild(widget, true))
                      : nullptr;
    if (!w || w->GetKind() != 4) return nullptr;
    // Only a direct child of the root is raised, and only if it is not already the last one; a
    // nested widget keeps its place among its siblings.
    if (w != root && w->GetParent() == root && root->GetChildren().back() != w)
      root->BringChildToFront(w);
    if (auto* message = dynamic_cast<GUI::cMessage*>(w)) message->Show(text, duration);
    return w;
  };
  shown = showIn(guiRoot.get());
  // When the location is asked too, its widget, or null, becomes the return value in place of the
  // GUI's.
  if (alsoInLocation && GetCurrentLocationRoot()) shown = showIn(GetCurrentLocationRoot());
  return shown;
}

void cGameController::ShowCantUseAbility() { ShowMessage("cant_use_ability", 5.0f, "message", false); }

// Reaches direct children of the GUI root only; messages nested deeper or shown in a location
// carry on.
void cGameController::FinishGuiMessages() {
  if (!guiRoot) return;
  for (size_t i = 0; i < guiRoot->GetChildCount(); ++i) {
    cObject* child = guiRoot->GetChild(i);
    if (child && child->GetKind() == 4)
      if (auto* message = dynamic_cast<GUI::cMessage*>(child)) message->Finish();
  }
}

// Asks the single widget the search returns. A cast of null yields null, so a missing widget
// answers false.
bool cGameController::IsMessageAppearing(const std::string& namePart) {
  if (!guiRoot) return false;
  cObject* widget = guiRoot->FindByKindAndNamePart(namePart, 4, true);
  auto* message = dynamic_cast<GUI::cMessage*>(widget);
  return message && message->IsAppearing();
}

// The roots are tried in the order listed, so for a duplicate name the GUI tree wins. The tutorial
// message needs an entry of its own because LoadGuiRoot took it out of that tree.
cObject* cGameController::FindGuiObject(const std::string& name) {
  for (cObject* root : {guiRoot.get(), ingameMenu.get(), abilitiesPanel,
                        tutorialMessageObject.get()}) {
    if (!root) continue;
    if (root->GetName() == name) return root;
    if (cObject* found = root->FindChild(name, true)) return found;
  }
  return nullptr;
}

// The parts give way only if Show reports a popup. With no popups or an empty text,
// notifyPopupPending keeps its earlier value.
void cGameController::ShowNotifyMessage(const std::string& text) {
  if (!notifyMessages || text.empty()) return;
  notifyPopupPending = notifyMessages->Show(nullptr, text, false, 1);
  if (notifyPopupPending)
    for (iControllerPart* part : ControllerParts()) part->GiveWayToNotice(defaultFadeTime);
}

// With the tutorial switched off the request is dropped, not kept for later.
void cGameController::ShowTutorialMessage(const std::string& text,
                                          const std::string& actionText,
                                          const std::string& target, bool highlighted,
                                          bool clickAnywhere, const RO50::TVec2& position) {
  if (!IsTutorialEnabled()) return;
  cTutorialMessageInfo info;
  info.text = text;
  info.actionText = actionText;
  info.target = target;
  info.highlighted = highlighted;
  info.clickAnywhere = clickAnywhere;
  info.position = position;
  gTutorial.ShowMessage(info);
}

// The flag is set even when nothing was restored, so only the first call can bring a message back;
// switching the tutorial on later does not change that while the flag stands.
void cGameController::RestoreTutorialMessage() {
  if (IsTutorialEnabled() && !GetFlag("$tutorial_restored") && !IsAdvancedMode())
    gTutorial.RestoreCurrentMessage();
  SetFlag("$tutorial_restored", true);
}

// Without a cursor object the call is ignored and an earlier companion stays. The target is
// borrowed, and ForgetObject clears it when the object goes.
void cGameController::SetCursorCompanion(cObject* target, float scale) {
  if (!sceneHost.cursorObject) return;
  cursorCompanion = target;
  companionScale = scale;
}

// ---- flags and variables ----

namespace {
// The content's name for the replay mode: read from the mode, never stored.
constexpr const char* kReplayFlag = "$replay";
}  // namespace

// A flag that was not set reads as false, and the lookup does not create it.
bool cGameController::GetFlag(const std::string& name) const {
  if (name == kReplayFlag) return IsReplay();
  const tFlagMap& flags = ActiveFlags();
  auto it = flags.find(name);
  return it != flags.end() && it->second;
}

// Setting a flag to false still creates its entry, so HasFlag tells a cleared flag from one that
// was not set. Empty names are ignored.
void cGameController::SetFlag(const std::string& name, bool value) {
  if (name.empty()) return;
  // Whether a replay runs is the mode's answer alone: content reads it, never sets it.
  if (name == kReplayFlag) {
    pfWriteDbg("flag '%s' follows the replays: a script cannot set it\n", kReplayFlag);
    return;
  }
  ActiveFlags()[name] = value;
}

bool cGameController::HasFlag(const std::string& name) const {
  return ActiveFlags().count(name) != 0;
}

void cGameController::RemoveFlag(const std::string& name) { ActiveFlags().erase(name); }

// Returns 0 for a missing variable as well as for a stored 0; FindIntVar tells the two apart.
int32_t cGameController::GetIntVar(const std::string& name) const {
  bool found;
  return FindIntVar(name, found);
}

int32_t cGameController::FindIntVar(const std::string& name, bool& found) const {
  const tIntVarMap& vars = ActiveIntVars();
  auto it = vars.find(name);
  found = it != vars.end();
  return found ? it->second : 0;
}

// A missing variable is created whatever the operation and counts as 0 beforehand: adding 5 gives
// 5, subtracting 5 gives -5, and multiplying or dividing gives 0.
void cGameController::ModifyIntVar(const std::string& name, int32_t operand, int operation) {
  if (name.empty()) return;
  tIntVarMap& vars = ActiveIntVars();
  auto it = vars.find(name);
  // Sums, differences and products wrap around in 32 bits: computed unsigned, where
  // overflow is defined, and converted back.
  const uint32_t v = uint32_t(operand);
  if (it == vars.end()) {
    int32_t initial = 0;
    switch (operation) {
      case kVarSet:
      case kVarAdd:
        initial = operand;
        break;
      case kVarSubtract:
        initial = int32_t(0u - v);
        break;
      case kVarRandom:
        // A random draw below 0 has no value: the variable starts at 0.
        if (v != 0) initial = int32_t(gApplication->random.Rand32() % v);
        break;
      default:
        break;
    }
    vars.emplace(name, initial);
    return;
  }
  int32_t& x = it->second;
  const uint32_t ux = uint32_t(x);
  switch (operation) {
    case kVarSet:
      x = operand;
      break;
    case kVarAdd:
      // For example, 2147483647 plus 1 becomes -2147483648.
      x = int32_t(ux + v);
      break;
    case kVarSubtract:
      x = int32_t(ux - v);
      break;
    case kVarMultiply:
      x = int32_t(ux * v);
      break;
    case kVarDivide:
      // For example, -7 divided by 2 gives -3. An operand of 0 or less leaves x alone, which rules
      // out division by zero and the overflow of the smallest integer divided by -1.
      if (operand > 0) x /= operand;  // truncates toward zero
      break;
    case kVarRemainder:
      // For example, -7 with operand 3 gives -1, not 2.
      if (operand > 0) x %= operand;  // takes the sign of x
      break;
    case kVarRandom:
      if (v != 0) x = int32_t(gApplication->random.Rand32() % v);
      // An operand of 6 draws from 0 to 5. An operand of 0 keeps the present value, as there is
      // nothing to draw from.
      break;
    default:
      break;
  }
}

// Names beginning with '$' keep their values. The others are set to false but not erased, so their
// entries remain. This works on m_flags itself, not on the map ActiveFlags selects.
void cGameController::ResetFlags() {
  for (auto& [name, value] : m_flags)
    if (name.empty() || name[0] != '$') value = false;
}

// Same rule as ResetFlags: names beginning with '$' survive, the others go to 0 and keep their
// entries.
void cGameController::ResetIntVars() {
  for (auto& [name, value] : m_intVars)
    if (name.empty() || name[0] != '$') value = 0;
}

void cGameController::UpdateRandomFlags() {
  static const char* const kNames[] = {"$random_flag_00", "$random_flag_01",
                                       "$random_flag_02", "$random_flag_03"};
  const int r = gApplication->random.RandRange(0, 3);
  // Writing the four together clears the previous draw: with r = 2, "$random_flag_02" becomes true
  // and the other three false.
  for (int i = 0; i < 4; ++i) SetFlag(kNames[i], i == r);
}

// The message travels as a flag that is true only while the event runs, so scripts recognise it by
// testing that name. Afterwards it is set to false, not back to an earlier value. An empty message
// sets no flag, but the event is still sent.
void cGameController::SendMessage(cObject* target, const std::string& message, bool recurent) {
  if (!target) return;
  SetFlag(message, true);
  target->OnEvent(OnMessage, recurent);
  SetFlag(message, false);
}

// ---- continuations ----

void cGameController::ParkContinuation(cObject* object, int eventType, cScriptAction* action) {
  if (!action) return;
  // parkCount is the number of live records that point to the action. Whoever drops or clears a
  // record must give back exactly one.
  ++action->parkCount;
  m_continuations.push_back({object, action, eventType, false});
}

void cGameController::RunContinuations() {
  if (m_continuations.empty()) return;
  // The count is fixed before the loop, so an action that parks itself again cannot keep it
  // running. Records added during the run are cleared with the rest at the end.
  const size_t count = m_continuations.size();
  for (size_t i = 0; i < count; ++i) {
    // Copied: running the action may park more records and move the list.
    const stContinuation record = m_continuations[i];
    if (record.dropped) continue;
    ExecuteActions(record.object, {record.action}, record.eventType);
  }
  ClearContinuations();
}

// A dropped record has already given back its count and its action may no longer exist, so that
// pointer is not touched.
void cGameController::ClearContinuations() {
  for (stContinuation& record : m_continuations)
    if (!record.dropped) --record.action->parkCount;
  m_continuations.clear();
}

// Records are marked, not erased, because this can be reached while RunContinuations walks the
// list by index. An action may be parked several times, so the search does not stop at the first
// match.
void cGameController::ForgetAction(const cScriptAction* action) {
  for (stContinuation& record : m_continuations) {
    if (record.dropped || record.action != action) continue;
    record.dropped = true;
    --record.action->parkCount;
  }
}

// Here the object's address is only compared, not followed. A new raw object pointer in the
// controller belongs in the list below, or it would dangle once its object dies.
void cGameController::ForgetObject(const cObject* object) {
  // No pointer of the controller may outlive its object.
  for (cObject** p : {&lastHovered, &selectedItemCursorObject, &cursorCompanion,
                      &cursorBoundingObject, &inventoryPanel, &abilitiesPanel, &tooltip,
                      &locationTooltip, &cutsceneObject, &inventoryObjects, &specialHoPanel,
                      &oldRootSnapshot, &landingObject})
    if (*p == object) *p = nullptr;
  pendingDiaryDrops.erase(
      std::remove(pendingDiaryDrops.begin(), pendingDiaryDrops.end(), object),
      pendingDiaryDrops.end());
  if (notifyMessages) notifyMessages->ForgetObject(object);
  for (iControllerPart* part : ControllerParts()) part->ForgetObject(object);
  stHintTeleportWindow::Instance().ForgetObject(object);
  for (stContinuation& record : m_continuations) {
    if (record.dropped || record.object != object) continue;
    record.dropped = true;
    --record.action->parkCount;
  }
}

// ---- locations and input, as the script sees them ----

void cGameController::ResolveLocationPath(std::string& path) {
  path = sceneHost.ResolveLocationPath(path);
}

// Each name is kept once, in the order of first registration. Without a current location the link
// is ignored.
void cGameController::RegisterLocationLink(const std::string& location) {
  if (!currentLocation || location.empty()) return;
  std::vector<std::string>& links = currentLocation->names;
  if (std::find(links.begin(), links.end(), location) == links.end()) links.push_back(location);
}

// A top window takes precedence over the location; the result is null when there is neither.
cObject* cGameController::GetActiveRoot() const {
  if (cObject* top = GetTopWindow()) return top;
  return sceneHost.locationRoot;
}

cObject* cGameController::GetCurrentLocationRoot() const { return sceneHost.locationRoot; }

// The stored name may be set before a tree exists, so it is reported only while there is a
// location root.
std::string cGameController::GetCurrentLocationName() const {
  return GetCurrentLocationRoot() ? m_currentLocationName : std::string();
}

// An unknown id is still stored as the name but leaves currentLocation null. The scene host's root
// changes only if the location's tree exists; otherwise the earlier root stays in place.
void cGameController::SetCurrentLocationName(const std::string& id) {
  m_currentLocationName = id;
  cLocationInfo* info = FindLocation(id);
  currentLocation = info;
  if (info && info->root) sceneHost.locationRoot = info->root.get();
}

bool cGameController::IsInputAllowed() const { return sceneHost.inputAllowed; }

// For example, with a maximum of 5 and 2 already used, 3 held pieces are enough. The first entry
// of that name decides, and an item not in the inventory is not complete.
bool cGameController::IsInventoryItemComplete(const std::string& item) const {
  // A split item is complete once it may be split; otherwise the pieces held must make up
  // what is left of it after the pieces already used.
  for (const stInventoryItem* entry : inventory.items)
    if (entry->name == item)
      return entry->splitAvailable || entry->count >= entry->maxCount - entry->usedCount;
  return false;
}
