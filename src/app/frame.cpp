// The frame half of the application object: the event, update and draw callbacks, the pause
// overlay's fade, and the switch between game states with its history.
#include <algorithm>

#include "app/application.h"
#include "app/game_state.h"
#include "app/input_manager.h"
#include "app/shell_services.h"
#include "app/state_registry.h"
#include "platform/framework/event.h"
#include "platform/framework/platform.h"
#include "platform/framework/renderer.h"
#include "platform/framework/window_manager.h"

namespace {
// One frame's game time never exceeds this; slower frames run the game slower.
constexpr float kMaxFrameTime = 0.04f;
// The pause overlay fades in by a fixed step per frame and out in 0.25 s of game time.
constexpr double kPauseFadeInStep = 0.1250000037;
constexpr float kPauseFadeOutRate = 4.0f;
}  // namespace

bool cApplication::OnEvent(RO50::TEvent& event) {
  cApplication& app = *gApplication;
  switch (event.mType) {
    case RO50::TEvent::kQuit:
      // The accessibility keys need no restoring on this system.
      RO50::TPlatform::GetInstance()->Exit();
      return false;
    case RO50::TEvent::kFullScreenToggle:
      app.ToggleFullScreen();
      break;
    case RO50::TEvent::kActivate:
      app.active = event.mParam == 1;
      if (event.mParam == 0 && app.Services().HasSoundManager() &&
          !app.Services().IsSoundPausedAll()) {
        app.Services().PauseAllSounds(true);
        if (gSoundEnabled) app.Services().UpdateSoundSystem();
      }
      if (app.inputManager) app.inputManager->Reset();
      break;
    default:
      if (app.inputManager) app.inputManager->HandleEvent(event);
      break;
  }
  RO50::TWindowManager::GetInstance()->HandleEvent(event);
  return true;
}

void cApplication::OnUpdate(float) {
  cApplication& app = *gApplication;
  const uint32_t now = RO50::TPlatform::GetInstance()->GetTime();
  if (!app.m_previousTime) app.m_previousTime = now;
  // Unsigned: a wrap of the millisecond counter still gives the elapsed time.
  const uint32_t ms = now - *app.m_previousTime;
  app.m_previousTime = now;
  const float dt = float(ms) * 0.001f;
  RO50::TWindowManager::GetInstance()->Update(dt);
  app.Update(dt);
}

void cApplication::Update(float dt) {
  iShellServices& s = Services();
  // A save that failed since the last frame is told now, outside the code that saved.
  profiles.PollWrites();
  if (profiles.HasNotices()) ReportProfileNotices(false);
  ShowWaitingNotices();
  const bool stepped = (active && dt > 0) || (currentState && currentState->UpdateWhenPaused());
  if (stepped) {
    if (dt > kMaxFrameTime) dt = kMaxFrameTime;
    dt *= speedFactor;
    // The current state is not stepped while a location switch is pending.
    const bool pending = s.UpdateLocationTransition(0);
    if (!pending && currentState) currentState->Update(dt);
    if (inputManager) {
      inputManager->previousPointer = inputManager->pointer;
      inputManager->RollKeys();
      inputManager->RollButtons();
      inputManager->Update(dt);
    }
    s.UpdateSoundManager(dt);
    s.UpdateMusicPlayer(dt);
    if (s.UpdateLocationTransition(dt)) {
      s.UpdateLocationSwitch();
      SwitchState();
      s.StartCurrentLocation();
    }
    SwitchState();
    s.SaveAheadOfSwitch();
    if (pauseOverlay) {
      pauseFade -= dt * kPauseFadeOutRate;
      if (!(pauseFade > 0)) {
        pauseFade = 0;
        if (s.IsObjectVisible(*pauseOverlay)) s.SetObjectVisible(*pauseOverlay, false);
        s.UnloadObjectResources(*pauseOverlay);
      }
    }
    s.RenderTargets();
    s.UpdateBrightness(dt);
  } else {
    FadeInPauseOverlay();
  }
  if (gSoundEnabled) s.UpdateSoundSystem();
}

void cApplication::FadeInPauseOverlay() {
  if (!pauseOverlay) return;
  if (pauseFade < 1) pauseFade = float(std::min(double(pauseFade) + kPauseFadeInStep, 1.0));
  Services().UpdateObject(*pauseOverlay, 0);
}

void cApplication::OnDraw() {
  cApplication& app = *gApplication;
  iShellServices& s = app.Services();
  RO50::TWindowManager::GetInstance()->DrawStack();
  // Sound pauses while the program is in the background and resumes when it comes back.
  const bool foreground = RO50::TPlatform::GetInstance()->IsForeground();
  if (s.HasSoundManager() && foreground == s.IsSoundPausedAll()) {
    s.PauseAllSounds(!foreground);
    if (gSoundEnabled) s.UpdateSoundSystem();
  }
  app.Draw();
}

void cApplication::Draw() {
  RO50::TRenderer* renderer = RO50::TRenderer::GetInstance();
  RO50::TPlatform* platform = RO50::TPlatform::GetInstance();
  if (!renderer || !renderer->BeginDraw()) {
    platform->Sleep(100);
    return;
  }
  FollowWindowSize();
  if (renderer->Begin2d()) {
    int width = 0, height = 0;
    platform->GetDisplay(width, height);
    renderer->FillRect(RO50::TRect(0, 0, width, height), RO50::TColor(0, 0, 0, 1));
    renderer->SetWorldMatrix(viewMatrix);
    SetLetterboxClip(false);
    if (currentState) currentState->Draw();
    // In a window the pause overlay covers the game while it fades.
    if (pauseOverlay && pauseFade > 0 && !platform->IsFullscreen()) {
      iShellServices& s = Services();
      // Shown first, so that showing it (at opacity 1) does not override the fade's opacity.
      if (!s.IsObjectVisible(*pauseOverlay)) s.SetObjectVisible(*pauseOverlay, true);
      s.SetObjectOpacity(*pauseOverlay, pauseFade);
      s.DrawObject(*pauseOverlay);
    }
    Services().DrawBrightness(1.0f);
    SetLetterboxClip(true);
    renderer->SetWorldMatrix(RO50::TMat4::Identity());
    if (inputManager) inputManager->DrawCursor();
    if (optionsRefreshPending) {
      optionsRefreshPending = false;
      Services().RefreshOptionsDialog();
    }
    renderer->End2d();
  }
  renderer->EndDraw(true);
}

void cApplication::SwitchState() {
  if (requestedStateId == kStateNone) return;
  if (currentState && currentState->GetStateId() == requestedStateId) {
    requestedStateId = kStateNone;
    noHistoryStateId = kStateNone;
    return;
  }
  if (currentState && currentState->GetStateId() != noHistoryStateId)
    stateHistory.push_back(currentState);
  Services().StoreLocationMinigame();
  if (currentState) {
    currentState->Leave();
    currentState = nullptr;
  }
  currentState = GetGameState(requestedStateId);
  std::erase(stateHistory, currentState);
  if (currentState) {
    currentState->Enter();
    currentState->loaded = true;
  }
  requestedStateId = kStateNone;
  noHistoryStateId = kStateNone;
}

void cApplication::PopState() {
  if (stateHistory.empty()) {
    requestedStateId = kStatePlay;
    return;
  }
  requestedStateId = stateHistory.back()->GetStateId();
  if (currentState) noHistoryStateId = currentState->GetStateId();
}

void cApplication::RemoveStateFromHistory(enGameStateId id) {
  std::erase_if(stateHistory, [id](cGameState* s) { return s->GetStateId() == id; });
}
