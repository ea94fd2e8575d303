// The location switch: a request (GotoLocation), the two-phase transition timer, the switch
// itself and the building of a location's tree.
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/game_state.h"
#include "app/game_state_id.h"
#include "app/input_manager.h"
#include "app/state_registry.h"
#include "game/exit_pictures.h"
#include "game/game_controller.h"
#include "game/neighbour_services.h"
#include "media/random_sound_set.h"
#include "media/render_targets.h"
#include "media/sound_manager.h"
#include "media/texture_atlas.h"
#include "media/video_stream.h"
#include "platform/framework/debug.h"
#include "platform/framework/texture.h"
#include "scene/glint_registry.h"
#include "scene/object.h"
#include "scene/transformation_controller.h"
#include "script/action_executor.h"

namespace {

// Input is taken away until the switch gives it back.
void LockInput(cGameController& c) {
  c.autoUnlockTime = 0;
  c.autoUnlockElapsed = 0;
  c.SetInputAllowed(false);
  c.inputStateScripted = false;
}

void UnloadTree(cLocationInfo* info) {
  if (!info) return;
  if (info->root) info->root->UnloadResources();
  info->heldPictures.clear();
}

// The longest a frame of the fade-out spends handing decoded pictures to the display.
constexpr double kUploadBudgetMs = 4.0;

// The most a frame spends on the work a state's entry would do (PrepareEntry).
constexpr double kPrepareBudgetMs = 2.0;

// The state that plays a location, as it would act on entry (a host's selected instance).
cGameState* EntryState(const cLocationInfo& info) {
  cGameState* state = GetGameState(info.gameState);
  cGameState* active = state ? state->ActiveInstance() : nullptr;
  return active ? active : state;
}

// What was made ahead for a switch that will not use it goes.
void ReleaseSwitchMedia() {
  RO50::TTexture::ReleasePrefetched();
  cVideoStream::ReleaseOpenedAhead();
}

}  // namespace



void cGameController::GotoLocation(const std::string& requested, float fadeTime,
                                   float appearTimeArg, int direction) {
  // "$prev_location" names the location the player came from.
  const std::string id = requested == "$prev_location" ? previousLocationId : requested;
  // An unknown id or the current location cancels what is pending.
  const bool wasPending = pendingLocation != locations.end();
  pendingLocation = locations.find(id);
  if (pendingLocation == locations.end() || &pendingLocation->second == currentLocation) {
    pendingLocation = locations.end();
    // The cancelled request had locked input and paused the old root's sounds: give both back,
    // or the game stays locked for good.
    if (wasPending) {
      pfWriteTrace("switch cancelled (asked for '%s')", id.c_str());
      exitPictures.CancelSwitch();
      ReleaseSwitchMedia();
      slideLead = 0;
      autoUnlockTime = 0;
      autoUnlockElapsed = 0;
      SetInputAllowed(true);
      inputStateScripted = true;
      if (cObject* root = GetCurrentLocationRoot()) NeighbourServices().ResumePausedSounds(*root);
      // A save made ahead for the cancelled switch names a place the player never went: the
      // place the player stays in is saved again.
      if (savedAhead.target) {
        savedAhead = {};
        SaveGame();
      }
    }
    return;
  }
  // A new request is saved afresh.
  savedAhead = {};
  lastAutosaveCpuMs = 0;
  pfWriteTrace("switch begun: '%s' to '%s' (%s)", GetCurrentLocationName().c_str(), id.c_str(),
               direction == 0 ? "fade" : "slide");
  // Into the play from a screen that shows no GUI, the GUI comes in with the new location.
  guiEntersWithSwitch = currentLocation && IsScreenStateId(currentLocation->gameState) &&
                        !IsScreenStateId(pendingLocation->second.gameState);
  // A fade unless the new location slides in from a side.
  fadeOutTime = direction == 0 ? fadeTime : 0;
  scrollDirection = direction;
  appearTime = appearTimeArg;
  // The old location is remembered for "$prev_location".
  cObject* oldRoot = GetCurrentLocationRoot();
  if (currentLocation && oldRoot) {
    previousLocationId = oldRoot->GetName();
    transitionElapsed = 0;
    oldRoot->OnEvent(OnLeaveLocation, true);
    NeighbourServices().PauseNonVoiceSounds(*oldRoot);
    if (guiRoot) guiRoot->OnEvent(OnLeaveLocation, true);
    // Whatever the pointer holds goes home at once: the room is saved without it.
    PutHeldBack(true);
    if (fadeOutTime == 0) {
      // A slide (or a fade of 0): the old root is kept as a picture while it slides away.
      fadeOutTime = 0.001f;
      // A frame target: a render request would be handed out (and its texture taken back)
      // by the render itself, leaving nothing to claim.
      // A picture still held from an earlier slide goes back; a second request for the same
      // switch keeps the picture it already has.
      if (oldRootSnapshot && oldRootSnapshot != oldRoot)
        gRenderTargets.ReleaseClaimed(oldRootSnapshot);
      if (oldRootSnapshot != oldRoot) {
        oldRootSnapshot = oldRoot;
        gRenderTargets.AddFrameTarget(oldRoot);
        gRenderTargets.Render(oldRoot);
        gRenderTargets.Claim(oldRoot);
      }
    }
  } else {
    transitionElapsed = fadeTime;
  }
  // Messages still on screen end before the switch.
  FinishGuiMessages();
  // No clicks while the locations change.
  LockInput(*this);
  if (locationTooltip && locationTooltip->IsVisible()) locationTooltip->SetVisible(false, 0, false);
  // The new location's pictures decode while the old one goes, so that the frame that shows
  // it does not; the switch waits for them (UpdateLocationTransition). An exit's pictures
  // made ready (or on their way) while the old location stood are taken over; its tree, when
  // built, still names its videos and what its file does not say.
  const cLocationInfo& next = pendingLocation->second;
  if (exitPictures.BeginSwitch(id)) {
    cVideoStream::ReleaseOpenedAhead();
    if (next.root) PrefetchTreeMedia(*next.root, true);
  } else if (next.root && next.root->IsLoaded()) {
    // A place of the history stands with its pictures (and those of its hidden parts it was
    // given on its first entry): it comes in at once, with no reading of its file to wait for.
    ReleaseSwitchMedia();
    PrefetchTreeMedia(*next.root, true);
  } else {
    ReleaseSwitchMedia();
    PrefetchLocationPictures(next, true);
  }
  switchRequestedThisFrame = true;
  switchTreeTried = false;
  switchTextsMade = false;
  slideLead = 0;
}

bool cGameController::IsLeavingPlay() const {
  return pendingLocation != locations.end() && IsScreenStateId(pendingLocation->second.gameState);
}

bool cGameController::IsSwitching() const {
  return pendingLocation != locations.end() || transitionElapsed < appearTime;
}

void cGameController::ZoomToObject(cObject* object) {
  cObject* root = GetCurrentLocationRoot();
  if (!root || !autoZoomController || !object) return;
  // The controller stays ours: the root gets its own copy from the pool's file.
  cTransformationController* zoom =
      cTransformationController::Load(autoZoomController->GetSource(), autoZoomController->GetId());
  if (!zoom) return;
  root->AttachController(zoom, false);
  const RO50::TVec2 centre = GetRectCentre(object->GetBounds(false));
  root->SetPivot(centre);
  root->SetPosition(centre);
  LockInput(*this);
}

bool cGameController::UpdateLocationTransition(float dt) {
  // A zoom still running holds the timer (the request's frame is over once it ends).
  if (cObject* root = GetCurrentLocationRoot())
    if (root->GetController()) {
      switchRequestedThisFrame = false;
      return false;
    }
  const bool pending = pendingLocation != locations.end();
  // A paused frame moves nothing.
  if (dt == 0) return pending;
  // The switch also waits for the new location's pictures (at once where nothing decodes
  // ahead). While a location shows, it also waits for the new tree, built in a frame of its
  // own between the request's and the switch's (a frame that builds it hands the display no
  // pictures); with none on screen the switch builds it.
  if (pending) {
    cLocationInfo& next = pendingLocation->second;
    const bool buildAhead = currentLocation && !next.root && !switchTreeTried;
    bool ready = false;
    // Pictures of the new location are still decoding or on their way to the display.
    bool waiting = false;
    // A slide's old picture may set off alone this frame (see below).
    bool lead = slideLead > 0;
    if (buildAhead && switchRequestedThisFrame) {
      switchRequestedThisFrame = false;
      // The pictures made ahead for the place (a door the pointer came to) go on up as they
      // did in the frames before the click: the request's frame is no frame lost to them.
      RO50::TTexture::PrefetchStep(kUploadBudgetMs);
    } else if (buildAhead) {
      const auto buildStart = std::chrono::steady_clock::now();
      LoadLocationTree(next, pendingLocation->first);
      switchTreeTried = true;
      if (next.root) PrefetchTreeMedia(*next.root, true);
      // The build is this frame's work and the entry the next one's at the earliest, even
      // with every picture made ahead: the two together overrun a frame. A slide sets off
      // meanwhile, its old picture alone, when every picture of the new location is at hand
      // (made ahead): the entry follows in the next frame. What the build left of the
      // display's share goes to the pictures still to send: a frame of the 8 or so a room
      // takes to go up.
      const double built = std::chrono::duration<double, std::milli>(
                               std::chrono::steady_clock::now() - buildStart)
                               .count();
      waiting = true;
      lead = RO50::TTexture::PrefetchStep(std::max(0.0, kUploadBudgetMs - built));
    } else {
      // The texts it shows are made on the first frame after its tree's, and go to the
      // display with its pictures.
      if (!switchTextsMade && next.root) {
        MakeTreeTextsAhead(*next.root);
        switchTextsMade = true;
      }
      ready = RO50::TTexture::PrefetchStep(kUploadBudgetMs);
      waiting = !ready;
      // The state's entry work goes on while the old location fades; the switch does not
      // wait for it (what is left is done on entry).
      if (cGameState* s = EntryState(next)) s->PrepareEntry(kPrepareBudgetMs);
    }
    // A slide whose new location only waits for its entry lets the old location's picture set
    // off alone, at the slide's pace: the click is answered at once, and the new location
    // follows it in right behind it. One whose pictures are still being made (a room the
    // read-ahead left out) stands still until they are: running ahead, the old picture would
    // bare the dark behind it for as long as the making takes. The click is answered by its
    // sound meanwhile.
    if (waiting && lead && scrollDirection != 0 && oldRootSnapshot &&
        transitionElapsed >= fadeOutTime)
      slideLead = std::min(slideLead + dt, appearTime);
    const bool due = transitionElapsed >= fadeOutTime && ready;
    if (transitionElapsed < fadeOutTime)
      transitionElapsed = std::min(transitionElapsed + dt, fadeOutTime);
    return due;
  }
  // Then the new location fades in; its exits' pictures are read ahead from its first frame.
  if (transitionElapsed < appearTime)
    transitionElapsed = std::min(transitionElapsed + dt, appearTime);
  // The trees the switch let go leave one a frame while it comes in and stands.
  UnloadNextTree();
  ReadExitsAhead();
  return false;
}

void cGameController::ReadExitsAhead() {
  if (!currentLocation) return;
  cObject* root = GetCurrentLocationRoot();
  // The exits are read from the tree once it stands (again when a reload replaced it), the
  // likeliest first: the way back, the doors of the current goal (a hidden-object scene, a
  // mini-game under way), the doors shown now in tree order, then the others.
  if (exitsToFind || exitPictures.doorsRoot != root) {
    exitsToFind = false;
    exitPictures.doorsRoot = root;
    exitPictures.doors.clear();
    std::vector<std::pair<int, std::string>> ranked;
    if (root)
      for (cExitPictures::stDoor& door : cExitPictures::DoorsOf(*root, previousLocationId)) {
        auto record = locations.find(door.id);
        if (door.id == m_currentLocationName || record == locations.end()) continue;
        cGameState* state = GetGameState(record->second.gameState);
        if (state) state = state->ActiveInstance();
        const bool goal = IsHiddenObjectLocation(record->second) ||
                          (state && state->MinigameUnderway().value_or(false));
        const bool shown = door.door->IsVisible() && door.door->IsEnabled();
        const int rank = door.id == previousLocationId ? 0 : goal && shown ? 1 : shown ? 2 : 3;
        ranked.emplace_back(rank, door.id);
        exitPictures.doors.push_back(std::move(door));
      }
    // The main menu's Play resumes where its player last played (a new player: the start),
    // named by no door of the menu: it is the likeliest way out.
    if (currentLocation->gameState == kStateMainMenu) {
      const std::string& play = lastLocationId.empty() ? startLocation : lastLocationId;
      const bool named = std::any_of(ranked.begin(), ranked.end(),
                                     [&](const auto& r) { return r.second == play; });
      if (!play.empty() && play != m_currentLocationName && locations.count(play) && !named)
        ranked.emplace_back(-1, play);
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> exits;
    for (auto& [rank, id] : ranked) exits.push_back(std::move(id));
    exitPictures.Enter(m_currentLocationName, std::move(exits));
  }
  // The door under a pointer at rest comes first (one that only crosses doors moves nothing);
  // while the location slides in, its doors are found where they will stand.
  std::string first;
  cInputManager* input = gApplication->inputManager.get();
  if (input && root) {
    const RO50::TVec2 at = root->GetPosition();
    const float x = float(input->pointer.x) + at.x, y = float(input->pointer.y) + at.y;
    for (const cExitPictures::stDoor& door : exitPictures.doors) {
      if (!door.door->IsVisible() || !door.door->IsEnabled()) continue;
      const auto b = door.door->GetBounds(false);
      if (x >= float(b.left) && x < float(b.right) && y >= float(b.top) && y < float(b.bottom)) {
        first = door.id;
        break;
      }
    }
  }
  if (input) exitPictures.Point(first, input->pointer.x, input->pointer.y);
  // Within the budget of a fade-out's frame.
  exitPictures.Step(locations, kUploadBudgetMs);
  // The work the exits' states would do on entry is done ahead within a share of the frame,
  // the likeliest exit first: an exit's as soon as its own pictures are made (or left to its
  // switch), whatever the others still wait for. Each step of it keeps to what is left of the
  // share, and steps follow one another while the share lasts (a step is sized by an
  // estimate of its work, which a fast machine beats); an exit whose work outlasts the share
  // ends the frame's preparing, so the likeliest goes on first.
  const auto start = std::chrono::steady_clock::now();
  const auto left = [&start] {
    return kPrepareBudgetMs -
           std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
               .count();
  };
  for (const std::string& id : exitPictures.Likeliest()) {
    if (!exitPictures.Settled(id)) continue;
    auto record = locations.find(id);
    cGameState* state = record != locations.end() ? EntryState(record->second) : nullptr;
    if (!state) continue;
    bool prepared = false;
    while (!prepared && left() > 0) prepared = state->PrepareEntry(left());
    if (!prepared) break;
  }
}

void cGameController::LoadLocationTree(cLocationInfo& info, const std::string& id) {
  // A tree built while the replays run is theirs: the play-through's record goes aside first.
  TakeRoomForReplay(id);
  // Hidden-object scenes carry no default glints.
  gGlintRegistry.defaultGlint = !IsHiddenObjectLocation(info);
  // The tree's files are found beside the location's file; the location on screen (the tree
  // may be built while it fades out) keeps its own folder.
  const std::string shownFolder = sceneHost.locationFolder;
  sceneHost.locationFolder = info.folder;
  info.root.reset(LoadObjectFile(info.source));
  if (info.root) {
    info.root->SetName(id);
    info.root->ReportDuplicateNames(nullptr);
  }
  sceneHost.locationFolder = shownFolder;
  // Hidden until entered; faded as one picture.
  if (info.root) {
    if (info.root->IsVisible()) info.root->SetVisible(false, 0, false);
    info.root->SetUseRenderTarget(true);
  }
  // The glints the tree registered while loading are taken in.
  gGlintRegistry.defaultGlint = true;
  gGlintRegistry.CollectPending();
}

void cGameController::UpdateLocationSwitch() {
  cLocationInfo* old = currentLocation;
  // The root on screen: old's own, or the tree a reload (or the end of the replays) took from
  // old's record and keeps until the player has left; either is hidden and has its ambience
  // stopped below.
  cObject* oldRoot = old ? old->root.get() : nullptr;
  if (old)
    for (const std::unique_ptr<cObject>& tree : m_discardedTrees)
      if (tree.get() == sceneHost.locationRoot) oldRoot = tree.get();
  EndIdle();
  if (old) RecordStateLeft(*old);
  // Autosave, with input given back first (the save holds it as given back). A save made
  // ahead for this very switch, from the location in the state it is left in, is not made
  // again: nothing of the old location has changed since (no state runs while a switch is
  // pending).
  const cLocationInfo* target =
      pendingLocation != locations.end() ? &pendingLocation->second : nullptr;
  const bool savedForThis = target && savedAhead.target == target && savedAhead.left == old &&
                            old && savedAhead.leftState == old->gameState;
  savedAhead = {};
  if (old && SavesOnLeaving(*old)) {
    autoUnlockTime = 0;
    autoUnlockElapsed = 0;
    SetInputAllowed(true);
    inputStateScripted = true;
    if (!savedForThis) SaveForSwitch();
  }
  // Nothing pending: the old location stays.
  if (pendingLocation == locations.end()) return;
  cLocationInfo* next = &pendingLocation->second;
  const std::string nextId = pendingLocation->first;
  // The hovered object of the old location hears that the pointer left.
  if (lastHovered) lastHovered->OnEvent(OnMouseLeave, false);
  // A room a replay enters is the replay's own, from its definition.
  TakeRoomForReplay(nextId);
  EnterForReplay(nextId, *next);
  if (!next->root) LoadLocationTree(*next, nextId);
  // Trees that leave the history lose their resources, on the frames after this one.
  if (old && old->root &&
      (resetHistoryOnNextSwitch || old->gameState == kStateMainMenu || IsHiddenObjectLocation(*old)))
    LetTreeGo(old);
  if (oldRoot && oldRoot->IsVisible()) oldRoot->SetVisible(false, 0, false);
  // Ambient sets.
  if (cSoundManager* sounds = gApplication->soundManager) {
    if (cRandomSoundSet* set = sounds->FindRandomSoundSet(nextId)) set->Start();
    if (oldRoot)
      if (cRandomSoundSet* set = sounds->FindRandomSoundSet(oldRoot->GetName())) set->StopAll();
  }
  pfWriteTrace("switch: '%s' entered", nextId.c_str());
  // The new location's files are found in its own folder.
  sceneHost.locationFolder = next->folder;
  currentLocation = next;
  m_currentLocationName = nextId;
  // Entered again before its tree went: the tree stays as it is.
  std::erase_if(m_treesToUnload, [&](const stTreeToUnload& t) { return t.info == next; });
  cObject* root = next->root.get();
  sceneHost.locationRoot = root;
  if (root && !root->GetController()) root->Reset();
  if (root) {
    if (!root->IsVisible()) root->SetVisible(true, 0, false);
    root->LoadResources();
  }
  // The state that plays the location prepares it before it shows.
  if (cGameState* s = GetGameState(next->gameState)) s->PreInit();
  // A hotkey does not carry over into the new location.
  SetFlag("$on_hotkey", false);
  // The diary belongs to both chapters and does not change the chapter.
  if (!root || root->GetName() != "diary") bonusChapterActive = next->bonusChapter;
  transitionElapsed = 0;
  SetFlag("$collectors_edition", bonusChapterActive);
  // A visited location is open on the map; a replay visits nothing of the play-through.
  if (root && !IsReplay()) SetLocationLockedOnMap(root->GetName(), true);
  // The history of four exploration locations.
  if (!resetHistoryOnNextSwitch && !IsHiddenObjectLocation(*next) &&
      next->gameState != kStateMainMenu) {
    visitedHistory.erase(std::remove(visitedHistory.begin(), visitedHistory.end(), next),
                         visitedHistory.end());
    visitedHistory.push_back(next);
    while (visitedHistory.size() > 4) {
      LetTreeGo(visitedHistory.front());
      visitedHistory.erase(visitedHistory.begin());
    }
  } else if (next->gameState == kStateMainMenu) {
    for (cLocationInfo* info : visitedHistory) LetTreeGo(info);
    visitedHistory.clear();
  }
  // A hint pointing into the old location ends, and the cursor is the default one again.
  hint->Reset();
  if (cInputManager* input = gApplication->inputManager.get()) input->ResetCursor();
  // Input as the script that asked for the switch wanted it.
  autoUnlockTime = 0;
  autoUnlockElapsed = 0;
  SetInputAllowed(inputAllowedAfterSwitch);
  inputStateScripted = true;
  inputAllowedAfterSwitch = true;
  PutHeldBack(true);
  // Glints show only on the easiest mode, or where custom mode keeps them.
  const bool glints = !IsAdvancedMode() && !IsExpertMode() && (!IsCustomMode() || customMode.glitters);
  gGlintRegistry.SetEnabled(glints);
  // The modal stack is built again from what shows.
  resetHistoryOnNextSwitch = false;
  sceneHost.hovered = nullptr;
  lastHovered = nullptr;
  sceneHost.pressed = nullptr;
  sceneHost.modalStack.clear();
  if (root) root->PushVisibleModalChildren();
  if (guiRoot) guiRoot->PushVisibleModalChildren();
  // The main menu shows no inventory.
  if (next->gameState == kStateMainMenu && inventory.panel) inventory.panel->SetVisible(false, 0, false);
  // A game saved in a mini-game's room after the mini-game ended itself there (the room kept
  // under the play state) resumes under the room's own state, as entering the room again
  // does: the mini-game shows its solved picture again.
  if (stateToResume == kStatePlay && IsMinigameStateId(next->gameState))
    stateToResume = kStateNone;
  // Only a state the room can be in is resumed: a screen of its own run again over a room
  // would build the game a second time, another room's state would run its puzzle here.
  if (stateToResume != kStateNone) {
    const std::vector<int32_t> states = RoomStates(nextId, next->configuredGameState);
    if (std::find(states.begin(), states.end(), stateToResume) == states.end()) {
      pfWriteDbg("state %d is none '%s' can be in: the room's own runs\n", int(stateToResume),
                 nextId.c_str());
      stateToResume = kStateNone;
    }
  }
  // The state to resume (a loaded game's) wins over the location's own.
  if (stateToResume != kStateNone && next->gameState != kStateMainMenu) {
    if (cGameState* s = GetGameState(stateToResume)) s->PreInit();
    gApplication->requestedStateId = enGameStateId(stateToResume);
    stateToResume = kStateNone;
  } else {
    gApplication->requestedStateId =
        IsValidStateId(next->gameState) ? enGameStateId(next->gameState) : kStateNone;
  }
  // The main menu is never the location a game resumes at.
  if (next->gameState != kStateMainMenu) lastLocationId = nextId;
  pendingLocation = locations.end();
  // A tutorial message of the old location shows again in the new one.
  if (next->gameState != kStateMainMenu) RestoreTutorialMessage();
  // A notification held back during the switch shows now.
  if (notifyPopupPending && next->gameState != kStateMainMenu && notifyMessages) {
    if (notifyMessages->currentItem) {
      notifyMessages->ShowCurrentAgain();
    } else {
      notifyPopupPending = false;
      notifyMessages->Close();
    }
  }
  // A slide starts off screen. One whose old picture set off alone (its pictures were still
  // being made) goes on from where that picture got to: the new location comes in right
  // behind it, in what is left of the slide's time, so no dark lies between the two.
  if (scrollDirection != 0 && root) {
    transitionElapsed = std::min(slideLead, appearTime);
    const float left = appearTime > 0 ? 1.0f - transitionElapsed / appearTime : 0.0f;
    const RO50::TVec2 d = GetSlideStartOffset(scrollDirection);
    root->SetPosition({d.x * left, d.y * left});
  }
  slideLead = 0;
  // The location's scripts hear the entry; its paused sounds play on.
  if (root) {
    root->OnEvent(OnEnterLocation, true);
    NeighbourServices().ResumePausedSounds(*root);
  }
  if (guiRoot) guiRoot->OnEvent(OnEnterLocation, true);
  // The spare render textures go, one stays.
  gRenderTargets.TrimPool();
  // What was decoded ahead stays with the location: its hidden parts take it when they show.
  next->heldPictures = RO50::TTexture::TakePrefetched();
  for (std::shared_ptr<RO50::TTexture>& picture : exitPictures.TakeSwitchPictures())
    next->heldPictures.push_back(std::move(picture));
  cVideoStream::ReleaseOpenedAhead();
  exitsToFind = true;
}

void cGameController::LetTreeGo(cLocationInfo* info) {
  if (!info || (!info->root && info->heldPictures.empty())) return;
  for (const stTreeToUnload& t : m_treesToUnload)
    if (t.info == info && t.root == info->root.get()) return;
  m_treesToUnload.push_back({info, info->root.get()});
}

bool cGameController::UnloadNextTree() {
  while (!m_treesToUnload.empty()) {
    const stTreeToUnload t = m_treesToUnload.front();
    m_treesToUnload.erase(m_treesToUnload.begin());
    // Entered again since, or its record's tree changed (a replay took it aside): nothing of
    // it is to go.
    const bool inPlay = t.info == currentLocation ||
                        std::find(visitedHistory.begin(), visitedHistory.end(), t.info) !=
                            visitedHistory.end();
    if (inPlay || t.info->root.get() != t.root) continue;
    UnloadTree(t.info);
    return true;
  }
  return false;
}

void cGameController::EndIdle() {
  idleTimer = 0;
  if (idleAnnounced) {
    if (cObject* root = GetCurrentLocationRoot()) SendMessage(root, "$player_idle_stopped", false);
    idleAnnounced = false;
  }
}

void cGameController::RecordStateLeft(cLocationInfo& old) {
  cGameState* state = gApplication->currentState;
  // A replay screen's state, met in a room a replay ended in, is never the room's own.
  if (state && state->GetStateId() != kStateNone && state->IsLocationState() &&
      (!IsScreenStateId(state->GetStateId()) ||
       state->GetStateId() == old.configuredGameState))
    old.gameState = state->GetStateId();
}

bool cGameController::SavesOnLeaving(const cLocationInfo& old) const {
  cGameState* state = GetGameState(old.gameState);
  return state && state->IsSavingEnabled();
}

void cGameController::SaveForSwitch() {
  // A switch to a screen outside the play (the main menu, the credits, the replay screens)
  // is hidden from the save: Play resumes where the player last played, never on a screen
  // that keeps nothing to resume.
  const auto hidden = pendingLocation;
  const bool hide = hidden != locations.end() && IsScreenStateId(hidden->second.gameState);
  if (hide) pendingLocation = locations.end();
  const auto saveStart = std::chrono::steady_clock::now();
  const double cpuStart = RO50::pfThreadCpuMs();
  SaveGame();
  lastAutosaveCpuMs = RO50::pfThreadCpuMs() - cpuStart;
  if (pfTraceEnabled())
    pfWriteTrace("autosave on leaving '%s': %.1f ms (%.2f ms CPU)",
                 GetCurrentLocationName().c_str(),
                 std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                           saveStart)
                     .count(),
                 lastAutosaveCpuMs);
  if (hide) pendingLocation = hidden;
}

void cGameController::SaveAheadOfSwitch() {
  if (pendingLocation == locations.end() || !currentLocation) return;
  const cLocationInfo* target = &pendingLocation->second;
  if (savedAhead.target == target) return;
  // The fade-out still runs (a slide's ends in its request's frame), or a zoom still moves the
  // root and the state still runs: the location may still change.
  cObject* root = GetCurrentLocationRoot();
  if (transitionElapsed < fadeOutTime || (root && root->GetController())) return;
  // What the switch does before its save, in its order: the idle ends, the state left is
  // recorded.
  EndIdle();
  cLocationInfo& old = *currentLocation;
  RecordStateLeft(old);
  // A place that does not save is asked again by the switch itself.
  if (!SavesOnLeaving(old)) return;
  savedAhead = {target, &old, old.gameState};
  // The save holds input as the switch gives it back; until the switch it stays locked here.
  const float unlockTime = autoUnlockTime, unlockElapsed = autoUnlockElapsed;
  const bool allowed = sceneHost.inputAllowed, scripted = inputStateScripted;
  autoUnlockTime = 0;
  autoUnlockElapsed = 0;
  inputStateScripted = true;
  // As SetInputAllowed(true) would leave it: a hold refuses the unlock.
  sceneHost.inputAllowed = allowed || !m_inputHolder;
  SaveForSwitch();
  autoUnlockTime = unlockTime;
  autoUnlockElapsed = unlockElapsed;
  sceneHost.inputAllowed = allowed;
  inputStateScripted = scripted;
}

void cGameController::DiscardLocationTree(const std::string& id) {
  cLocationInfo* info = FindLocation(id);
  if (!info || !info->root) return;
  // A tree deleted goes with its resources: no later frame may take its record's next tree
  // for it.
  std::erase_if(m_treesToUnload, [&](const stTreeToUnload& t) { return t.info == info; });
  info->heldPictures.clear();
  m_discardedTrees.push_back(std::move(info->root));
  if (!IsScriptRunning()) DeleteDiscardedTrees();
}

void cGameController::DeleteDiscardedTrees() {
  if (IsScriptRunning()) return;
  for (size_t i = 0; i < m_discardedTrees.size();) {
    cObject* tree = m_discardedTrees[i].get();
    // Still on screen: the player has not left, or the transition draws its picture.
    if (tree == sceneHost.locationRoot || tree == oldRootSnapshot) {
      ++i;
      continue;
    }
    std::unique_ptr<cObject> doomed = std::move(m_discardedTrees[i]);
    m_discardedTrees.erase(m_discardedTrees.begin() + std::ptrdiff_t(i));
    doomed.reset();
  }
}

void cGameController::StartCurrentLocation() {
  cObject* root = GetCurrentLocationRoot();
  if (!currentLocation || currentLocation->started || !root) return;
  currentLocation->started = true;
  currentLocation->restored = true;
  root->OnEvent(OnStart, true);
}

void cGameController::StoreLocationMinigame() {
  cGameState* state = gApplication->currentState;
  if (!currentLocation || !state || state->IsLocationState()) return;
  const cGameState* previous = GetPreviousGameState();
  if (previous && IsMinigameStateId(previous->GetStateId()))
    currentLocation->gameState = previous->GetStateId();
}
