#include "shell_test_support.h"

#include "app/input_manager.h"
#include "app/state_registry.h"
#include "platform/framework/debug.h"
#include "platform/framework/null_renderer.h"
#include "platform/framework/platform.h"
#include "platform/framework/renderer.h"
#include "program/shell_services.h"

namespace {
void ResetApplication(cApplication& app) {
  app.soundVolumeEnabled = app.musicVolumeEnabled = app.fullScreenEnabled = true;
  app.customCursorEnabled = app.externalLinksEnabled = app.useHardwareCursor = true;
  app.drawDefaultPointer = app.brightnessEnabled = true;
  app.optionsRefreshPending = false;
  app.ResetFrameClock();
  app.active = false;
  app.speedFactor = 1.0f;
  app.inputManager.reset();
  app.currentState = nullptr;
  app.requestedStateId = kStateNone;
  app.noHistoryStateId = kStateNone;
  app.pauseOverlay.reset();
  app.pauseFade = 0;
  app.viewMatrix = RO50::TMat4::Identity();
  app.designSize = stDisplayMode();
  app.stateHistory.clear();
  app.taskbarHeight = app.frameBorder = app.captionHeight = 0;
  app.config = stAppConfig();
  // No preferences database: the settings live in memory, back at their defaults.
  app.profiles.ResetFile(false);
  app.profiles.SetWriteInBackground(false);
  app.profiles.SetSettings(stUserSettings());
}
}  // namespace

void ShellTest::SetUp() {
  RO50::NullRenderer::ResetAll();
  RO50::TRenderer::GetInstance()->Reset();
  RO50::TPlatform::GetInstance()->SetClock({});
  ResetApplication(*gApplication);
  gApplication->SetServices(&services);
  gSoundEnabled = true;
  RegisterStates();
  RO50::pfTakeDbgCapture();
}

void ShellTest::TearDown() {
  // currentState points into the registry, so it is cleared before UnregisterStates takes the
  // entries away.
  gApplication->currentState = nullptr;
  gApplication->stateHistory.clear();
  gApplication->inputManager.reset();
  UnregisterStates();
  ResetApplication(*gApplication);
  // The recording services are a fixture member and die with it, so the global application must
  // not keep their address.
  gApplication->SetServices(&GetProgramServices());  // as the suite started
  RO50::TPlatform::GetInstance()->SetClock({});
  RO50::TPlatform::GetInstance()->SetCursorHook(nullptr);
}

cRecordingState* ShellTest::PutRecordingState(enGameStateId id) {
  // The registry holds plain pointers: the old state is freed here, and with it any pointer an
  // earlier call returned for this id.
  delete gGameStates[id];
  auto* state = new cRecordingState(id, &services.log);
  gGameStates[id] = state;
  return state;
}

void ShellTest::GivePauseOverlay() {
  // Only a non-null address is needed; the empty deleter keeps the shared pointer from freeing
  // static storage.
  static char token;
  gApplication->pauseOverlay =
      std::shared_ptr<cObject>(reinterpret_cast<cObject*>(&token), [](cObject*) {});
}
