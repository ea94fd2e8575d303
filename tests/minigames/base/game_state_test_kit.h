#pragma once
// The kit for tests of game states: the game controller suites' set-up (GameTest) with a
// controller built and initialised from a settings fixture, the real states registered, the
// cooldown widget as kind 5, a location root (and panels over it) from in-memory XML, entry
// through the application's state switch, fixed-dt frames, commands through CallHandler with
// a named sender, a platform clock far above 2000 ms, a seeded random generator and the event
// recorder of the panels' kit.
#include <memory>
#include <string>

#include "app/application.h"
#include "app/game_state.h"
#include "app/state_registry.h"
#include "panels_test_support.h"
#include "platform/framework/platform.h"
#include "scene/object_factory.h"
#include "states/achievements_state.h"
#include "widgets/cooldown.h"

class GameStateTest : public GameTest {
 protected:
  // settings: a fixture path relative to tests/fixtures/ (e.g. "minigames/game_settings.xml").
  void StartGame(const std::string& settings) {
    RegisterObjectKind(GUI::cCooldown::kKind, []() -> cObject* { return new GUI::cCooldown(); });
    RO50::TPlatform::GetInstance()->SetClock([this] { return clockMs; });
    Make("../" + settings);
    SetEventScript(&recorder);
    controller->Init();
    RegisterStates();
    if (cAchievementsState* achievements = GetAchievementsState()) achievements->LoadConfig();
    gApplication->stateHistory.clear();
  }
  void TearDown() override {
    gApplication->currentState = nullptr;
    gApplication->stateHistory.clear();
    if (controller) controller->sceneHost.locationRoot = nullptr;
    if (controller) controller->sceneHost.modalStack.clear();
    UnregisterStates();
    location.reset();
    InstallEventScript();
    RO50::TPlatform::GetInstance()->SetClock(nullptr);
    RegisterObjectKind(GUI::cCooldown::kKind, nullptr);
    GameTest::TearDown();
  }
  // The current location's root, built from an `object` element.
  cObject* SetLocation(const std::string& xml) {
    controller->sceneHost.locationRoot = nullptr;
    location = TreeOf(xml);
    controller->sceneHost.locationRoot = location.get();
    return location.get();
  }
  // Shows a modal panel of the location: it becomes the active root.
  void OpenPanel(const std::string& name) {
    if (cObject* panel = location->FindChild(name, true)) panel->SetVisible(true, 0, false);
  }
  // The application's state switch to id.
  void SwitchTo(int id) {
    gApplication->requestedStateId = enGameStateId(id);
    gApplication->SwitchState();
  }
  // n frames of dt seconds of the current state.
  void Frames(int n, float dt) {
    for (int i = 0; i < n; ++i) {
      clockMs += uint32_t(dt * 1000);
      if (gApplication->currentState) gApplication->currentState->Update(dt);
    }
  }
  // The command on the current state, sent by an object of that name (none when empty).
  bool Command(const std::string& name, const std::string& sender = std::string()) {
    std::unique_ptr<cObject> object;
    if (!sender.empty()) object = TreeOf("<object name='" + sender + "'/>");
    cGameState* state = gApplication->currentState;
    return state && state->CallHandler(name, enEventType(42), object.get(), nullptr);
  }
  cObject* Gui(const std::string& name) {
    return controller->GetMainGuiRoot()->FindChild(name, true);
  }

  std::unique_ptr<cObject> location;
  cEventRecorder recorder{GetScriptLanguage()};
  uint32_t clockMs = 3'600'000;
};
