#pragma once
// The demo played by a player's input on the null back-end, for a suite that plays it through
// one controller (bench/demo_game.h loads it as the benchmarks do): the suite's start and end,
// frames, the pointer's moves and clicks, and keys, each seen by the frames a player's would
// be.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/cursors.h"
#include "app/game_state.h"
#include "app/input_manager.h"
#include "app/state_registry.h"
#include "demo_game.h"
#include "game/game_controller.h"
#include "game/inventory.h"
#include "platform/framework/debug.h"
#include "platform/framework/text_graphic.h"
#include "platform/framework/texture.h"
#include "scene/object.h"
#include "widgets/message.h"

struct stPoint {
  int x, y;
};
// The main menu's Play, and the in-game menu's way to the main menu.
constexpr stPoint kMainMenuPlay{508, 427};
constexpr stPoint kMenuMainMenu{423, 588};

class DemoPlayerTest : public ::testing::Test {
 public:
  static constexpr float kFrame = 1.0f / 60;

  // A fresh player in this run's own `folder` (FreshRunFolder), the drawn cursor's input,
  // decoding on the main thread (frames decide, not workers), and the demo's controller.
  static void BeginSuite(const char* folder) {
    OpenBenchPlayer(folder);
    gApplication->inputManager = std::make_unique<cDrawnCursorInput>();
    RO50::TTexture::SetDecodeWorkers(0);
    controller = BeginDemoSuite();
  }
  static void EndSuite() {
    EndDemoSuite(controller);
    retired.clear();
    gApplication->inputManager.reset();
    RO50::TTexture::SetDecodeWorkers(-1);
  }
  // The game started again after the last one saved and ended, as a new process starts it: a
  // new controller and every state made anew, every location's tree built from its saved
  // section, the player's global save read, the main menu shown. The old controller is kept,
  // not deleted: the process it stands for has ended, and its trees go with the suite.
  static void StartAgain() {
    retired.emplace_back(controller);
    gApplication->currentState = nullptr;
    gApplication->stateHistory.clear();
    gApplication->gameController = nullptr;
    for (int id = 0; id < kGameStateCount; ++id)
      if (cGameState* state = GetGameState(id)) state->Reset();
    controller = BeginDemoSuite();
    controller->PreloadLocations(true, true);
    controller->LoadGlobalSave();
    controller->GotoLocation("main_menu", 0, 0, 0);
    Settle();
  }

  static cInputManager& Input() { return *gApplication->inputManager; }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) DemoFrame(kFrame);
  }
  // Frames until the room has come in whole and takes input. A switch waits for its pictures,
  // which worker threads decode in real time: past 15 s of game time the frames pause a
  // millisecond each so that a starved machine's workers catch up, for `limit` of wall time
  // at most; a room that has not settled by then fails the test, saying what it waited for.
  static void Settle(std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; controller->IsSwitching() || !controller->IsInputAllowed(); ++i) {
      if (i >= 900) {
        if (std::chrono::steady_clock::now() - start > limit) {
          ADD_FAILURE() << "the room '" << Room() << "' did not settle within " << i
                        << " frames and " << limit.count() << " ms: " << Unsettled();
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      Frames(1);
    }
    Frames(3);
  }
  // What keeps a room from settling: the switch under way and where it stands, the input
  // lock and who holds it (the code place that took it is told by the event trace, when on).
  static std::string Unsettled() {
    std::string why;
    if (controller->IsSwitching()) {
      why += "switching";
      if (controller->pendingLocation != controller->locations.end())
        why += " to '" + controller->pendingLocation->first + "' (its tree not in yet)";
      why += ", " + std::to_string(controller->transitionElapsed) + " of " +
             std::to_string(controller->appearTime) + " s of its coming in run; ";
    }
    if (!controller->IsInputAllowed()) {
      const cGameState* state = gApplication->currentState;
      why += std::string("input locked in state '") + (state ? state->GetName() : "none") + "'";
      if (controller->autoUnlockTime > 0)
        why += ", its automatic unlock at " + std::to_string(controller->autoUnlockTime) +
               " s (" + std::to_string(controller->autoUnlockElapsed) + " s run)";
      std::string lock = "(KS_EVENT_TRACE=1 tells the code place that locked it)";
      if (pfTraceEnabled()) {
        const std::string told = RO50::pfTakeDbgCapture();
        for (size_t at = told.find("input "); at != std::string::npos;
             at = told.find("input ", at + 1))
          if (told.compare(at, 16, "input locked by ") == 0 ||
              told.compare(at, 15, "input held for ") == 0)
            lock = told.substr(at, told.find('\n', at) - at);
      }
      why += "; " + lock;
    }
    return why;
  }
  // A new game, from the main menu as a player starts one, with the inventory in view as the
  // main menu's Play shows it.
  static void NewGame() {
    Enter("main_menu");
    controller->NewGame(false);
    if (cObject* panel = controller->inventory.panel) panel->SetVisible(true, 0, false);
  }
  // The room entered straight, once it has come in whole.
  static void Enter(const std::string& room) {
    controller->GotoLocation(room, 0, 0, 0);
    Settle();
  }
  // The room entered from the gallery, as a player comes to it.
  static void EnterFromGallery(const std::string& room) {
    if (Room() != "gallery") Enter("gallery");
    Enter(room);
  }
  static std::string Room() {
    const cObject* root = controller->GetCurrentLocationRoot();
    return root ? root->GetName() : "";
  }
  static void MoveTo(stPoint p) {
    Input().pointer = {p.x, p.y};
    Frames(1);
  }
  // A press and a release at p, each seen by a frame, as a player's click.
  static void Click(stPoint p, int button = cInputManager::kLeft) {
    MoveTo(p);
    Input().rawButtons[button] = 1;
    Frames(2);
    Input().rawButtons[button] = 0;
    Frames(2);
  }
  static void Key(int32_t code) {
    Input().SetKey(code, true);
    Frames(2);
    Input().SetKey(code, false);
    Frames(2);
  }
  // The named object of the room on screen; null when it has none.
  static cObject* Find(const std::string& name) {
    cObject* root = controller->GetCurrentLocationRoot();
    return root ? root->FindChild(name, true) : nullptr;
  }
  // The text the banner shows now; "" when none runs.
  static std::string Banner() {
    cObject* gui = controller->GetMainGuiRoot();
    auto* message = gui ? dynamic_cast<GUI::cMessage*>(gui->FindChild("message", true)) : nullptr;
    if (!message || message->GetTimer() >= message->GetDuration()) return "";
    return message->GetTextGraphic() ? message->GetTextGraphic()->GetText() : "";
  }
  // The name of the window on top; "" when none is open.
  static std::string TopWindow() {
    cObject* top = controller->GetTopWindow();
    return top ? top->GetName() : "";
  }
  // Frames until done answers true, `frames` at most; what it answers then.
  static bool WaitFor(const std::function<bool()>& done, int frames = 120) {
    for (int i = 0; i < frames && !done(); ++i) Frames(1);
    return done();
  }
  // The centre of an object's bounds, children included.
  static stPoint Centre(cObject& o) {
    const RO50::TRect b = o.GetBounds(true);
    return {(b.left + b.right) / 2, (b.top + b.bottom) / 2};
  }

  inline static cGameController* controller = nullptr;
  // The controllers of the games StartAgain ended.
  inline static std::vector<std::unique_ptr<cGameController>> retired;
};
