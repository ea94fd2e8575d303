// The controller's share of every frame: the logic step (Update), the scene step
// (UpdateScene), the GUI step (UpdateGui) and the layers drawn above the scene (Draw).
#include <algorithm>

#include "app/application.h"
#include "app/game_state.h"
#include "app/input_manager.h"
#include "app/state_registry.h"
#include "game/controller_parts.h"
#include "game/game_controller.h"
#include "game/neighbour_services.h"
#include "game/state_lock.h"
#include "platform/framework/debug.h"
#include "platform/framework/event.h"
#include "scene/animator.h"
#include "scene/event.h"
#include "scene/glint_registry.h"
#include "scene/graphics.h"
#include "scene/object.h"

namespace {

// The longest a loading frame spends handing the first location's pictures to the display, as
// a fade-out's frame does.
constexpr double kFirstLocationUploadMs = 4.0;

bool IsParticlePicture(const cGraphics* picture) {
  return picture && picture->GetType() == eGraphicsParticles;
}

// The object's root, following parents.
bool BelongsToTree(cObject* object, const cObject* root) {
  return object && root && object->GetRoot() == root;
}

// The top-level objects of a tree still fading out are hidden at once: the tree stands still
// under the in-game menu and would keep them half drawn behind it until the menu goes.
void FinishFadingOut(cObject* root) {
  if (!root) return;
  for (cObject* child : root->GetChildren()) {
    if (child->IsVisible() || child->GetOpacity() <= 0) continue;
    child->FinishFade();
    child->SetOpacity(0);
  }
}

// True while a registered part (a diary, the video gallery) covers the screen.
bool AnyPartCoversScreen() {
  for (const iControllerPart* part : ControllerParts())
    if (part->CoversScreen()) return true;
  return false;
}

}  // namespace

bool cGameController::IsWindowOverRoom() const {
  if (IsIngameMenuShown() || AnyPartCoversScreen()) return true;
  const cObject* top = GetTopWindow();
  return top && top->IsVisible() && IsPlayersWindow(*top);
}

void cGameController::Update(float dt) {
  cInputManager* input = gApplication->inputManager.get();
  // Trees discarded while their scripts ran go now.
  DeleteDiscardedTrees();
  // Parked actions.
  RunContinuations();
  // Locked input, or a slide snapshot pending: the press ends here.
  if (!IsInputAllowed() || oldRootSnapshot) {
    if (cObject* pressed = sceneHost.pressed) {
      sceneHost.pressed = nullptr;
      pressed->OnEvent(OnMouseUp, false);
    }
    sceneHost.pressed = nullptr;
    sceneHost.hovered = nullptr;
  }
  // A click outside the top modal window.
  HandleOutsideModalClick();
  // Enter: the top window's default button, or its close.
  HandleEnter();
  // Escape: the in-game menu's Cancel, the window on top, or the in-game menu.
  HandleEscape();
  // Automatic input unlock, not during a cut-scene.
  if (!IsInputAllowed() && autoUnlockTime > 0 && GetCurrentStateId() != kStateCutscene) {
    autoUnlockElapsed += dt;
    if (autoUnlockElapsed >= autoUnlockTime) {
      pfWriteDbg("Input automatically unlocked after %f seconds.\n", double(autoUnlockTime));
      autoUnlockTime = 0;
      autoUnlockElapsed = 0;
      SetInputAllowed(true);
      inputStateScripted = true;
    }
  }
  // The parts' click (the goals list's shortcut).
  if (input && input->buttonStates[cInputManager::kLeft] == cInputManager::kReleased &&
      IsInputAllowed())
    for (iControllerPart* part : ControllerParts()) part->OnClickReleased();
  // The hand cursor gives way once an object is hovered.
  if (handCursorApplied && sceneHost.hovered) {
    if (input) input->ResetCursor();
    handCursorApplied = false;
  }
  // The click penalty, the exits and the location tooltip, in play states only.
  if (GetCurrentLocationRoot() && CurrentStateShowsGui()) {
    clickPenalty->Update(dt);
    UpdateLocationTooltip(dt);
  }
  gTutorial.Update(dt);
  DispatchInput();
  if (gGlintRegistry.enabled && gGlintRegistry.period > 0) gGlintRegistry.Update(dt);
  UpdateRandomFlags();
}

void cGameController::UpdateScene(float dt) {
  // The scene is frozen under a GUI window.
  cObject* const window = GetTopWindow();
  if (window && BelongsToTree(window, guiRoot.get()) && window != inventory.itemMakerRoot) return;
  cObject* root = GetCurrentLocationRoot();
  if (!root) return;
  // Idle detection, only while input is allowed.
  if (IsInputAllowed()) {
    cInputManager* input = gApplication->inputManager.get();
    const bool still = input && input->pointer == input->previousPointer &&
                       input->buttonStates[cInputManager::kLeft] != cInputManager::kPressed;
    if (still) {
      idleTimer += dt;
    } else {
      idleTimer = 0;
      if (idleAnnounced) {
        SendMessage(root, "$player_idle_stopped", false);
        idleAnnounced = false;
      }
    }
    if (idleTimer > playerIdleTime) {
      SendMessage(root, "$player_is_idle", false);
      idleTimer = 0;
      idleAnnounced = true;
    }
  }
  // The cursor object.
  if (sceneHost.cursorObject) UpdateCursorObject(dt);
  // The location tree, or the top modal object and the tree behind it.
  if (cObject* top = GetTopWindow(); !top) {
    root->Update(dt);
  } else {
    if (top != inventory.itemMakerRoot) top->Update(dt);
    // The top may have closed itself and the root died with a switch; look again.
    if (cObject* current = GetCurrentLocationRoot()) current->UpdateBehindModal(dt);
  }
  // A dropped object that glided home has landed.
  if (landingObject && !landingObject->GetController()) {
    pfWriteTrace("'%s' is back at its place", landingObject->GetName().c_str());
    landingObject = nullptr;
  }
  // Objects queued for the diary.
  const std::vector<cObject*> drops = std::move(pendingDiaryDrops);
  pendingDiaryDrops.clear();
  for (cObject* object : drops) DropObjectToDiary(object, false);
}

void cGameController::UpdateGui(float dt) {
  // A press while an item's flight holds the input lands the flight, before anything of this
  // frame looks for what is under the pointer: the press is taken.
  LandFlightsOnPress();
  // The in-game menu stops the rest while it shows.
  if (ingameMenu) {
    ingameMenu->Update(dt);
    if (ingameMenu->IsVisible()) {
      // A window closed just before the menu opened (the guide, a close-up) is gone, not
      // frozen half way out behind it.
      FinishFadingOut(guiRoot.get());
      FinishFadingOut(GetCurrentLocationRoot());
      cGameState* state = gApplication->currentState;
      if (state && state->lockDepth <= 0) {
        ++state->lockDepth;
        menuPausedState = state;
        if (cObject* root = GetCurrentLocationRoot())
          NeighbourServices().PauseNonVoiceSounds(*root);
      }
      stUserSettings settings;
      gApplication->profiles.GetSettings(settings);
      if (!menuSettingsRemembered) {
        menuSettingsRemembered = true;
        rememberedWide = settings.widescreen;
        rememberedFull = settings.fullscreen;
      } else if (settings.widescreen != rememberedWide || settings.fullscreen != rememberedFull) {
        rememberedWide = settings.widescreen;
        rememberedFull = settings.fullscreen;
        // One step with dt 0 lays both trees out again.
        if (guiRoot) guiRoot->Update(0);
        if (cObject* root = GetCurrentLocationRoot()) root->Update(0);
      }
      return;
    }
    // The menu has gone (OK, Cancel, or on its way to the main menu): the state it paused
    // plays on, and the location's sounds with it.
    if (cGameState* paused = menuPausedState) {
      menuPausedState = nullptr;
      if (paused->lockDepth > 0) AdjustStateLock(paused, false);
    }
  }
  // The GUI root, or its top modal window and the GUI behind it.
  if (guiRoot) {
    cObject* top = GetTopWindow();
    if (top && BelongsToTree(top, guiRoot.get()) && top != inventory.itemMakerRoot) {
      top->Update(dt);
      if (guiRoot) guiRoot->UpdateBehindModal(dt);
    } else {
      guiRoot->Update(dt);
    }
  }
  // A part that covers the screen (a diary, the video gallery) holds the rest. It is a window
  // the player opened: what the pointer holds goes home as it opens, as for every window.
  if (AnyPartCoversScreen()) {
    if (!m_partCoversScreen) {
      m_partCoversScreen = true;
      PutHeldBack(true);
    }
    return;
  }
  m_partCoversScreen = false;
  // Hint, notify messages, inventory scroll.
  hint->Update(dt);
  if (notifyMessages) notifyMessages->Update(dt);
  inventory.UpdateScroll(dt);
  // Item flights.
  UpdateItemFlights(dt);
  // An auto-hiding panel stays open while items fly into it.
  if (!itemFlights.empty() && GetFlag("$gui_panel_can_hide") && inventoryPanel) {
    inventoryPanel->OnEvent(OnMouseEnter, false);
    if (inventoryPanel) inventoryPanel->SetMouseInside(true);
    if (inventoryPanel && inventoryPanel->IsEnabled()) inventoryPanel->SetEnabled(false, false);
  }
  // Diary flights; finished ones go.
  for (size_t i = 0; i < diaryFlights.size();) {
    diaryFlights[i]->Update(dt);
    if (diaryFlights[i]->GetState() == eAnimatorDone)
      diaryFlights.erase(diaryFlights.begin() + std::ptrdiff_t(i));
    else
      ++i;
  }
  // The selected item on the pointer.
  if (selectedItem && showItemOnCursor) {
    if (IsParticlePicture(selectedItem))
      selectedItem->SetPosition(GetItemCursorPosition());
    else
      selectedItem->Update(dt, false);
  }
}

void cGameController::Draw(bool drawSelectedItem) {
  // The room fades out bare on its way to a screen without the GUI: buttons drawn over the
  // fade would be left standing on black before that screen shows.
  if (IsLeavingPlay()) return;
  // The click penalty's effect under the GUI.
  if (clickPenalty->effectObject) clickPenalty->effectObject->Draw();
  if (guiRoot) {
    // Coming from a screen without it, the GUI fades in with the location, not over black.
    const float show = guiEntersWithSwitch ? 1.0f - GetSwitchCover() : 1.0f;
    const float opacity = guiRoot->GetOpacity();
    if (show < 1) guiRoot->SetOpacity(opacity * show);
    guiRoot->Draw();
    if (show < 1) guiRoot->SetOpacity(opacity);
  }
  // Covered by a diary, the video gallery or the abilities panel (with its tooltip).
  bool covered = AnyPartCoversScreen();
  if (!covered && abilitiesPanel && abilitiesPanel->IsVisible() && tooltip) {
    tooltip->Draw();
    covered = true;
  }
  // The tutorial over the GUI.
  if (gTutorial.IsActive()) gTutorial.Draw();
  // Hint, selected item and flights only where nothing covers the screen.
  if (!covered) {
    hint->Draw();
    if (drawSelectedItem && selectedItem && showItemOnCursor &&
        !IsParticlePicture(selectedItem) && !sceneHost.cursorObject)
      selectedItem->DrawAt(GetItemCursorPosition());
    if (drawSelectedItem)
      if (cObject* held = GetHeldObjectOnTop()) held->Draw();
    for (const auto& flight : itemFlights) flight.animator->Draw(false);
    for (const auto& flight : diaryFlights) flight->Draw(false);
  }
  // The in-game menu over everything, a covering panel included: Escape opens it over an
  // open journal too, and its buttons take clicks wherever it is up.
  if (ingameMenu) ingameMenu->Draw();
}

void cGameController::ReadFirstLocationAhead(const std::string& id) {
  if (currentLocation || pendingLocation != locations.end() || !locations.count(id)) return;
  // The one exit of a place that is none.
  const std::vector<std::string>& exits = exitPictures.Likeliest();
  if (exits.size() != 1 || exits.front() != id) exitPictures.Enter("", {id});
  exitPictures.Step(locations, kFirstLocationUploadMs);
}
