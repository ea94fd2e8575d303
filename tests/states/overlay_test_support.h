#pragma once
// Set-up of the overlay suites (achievements, collections, shop): the registry's states, a
// game controller built from a settings fixture with its GUI and the three screens, a player
// profile to save into, the program's neighbour services, and a probe standing in for the
// state underneath.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/profiles.h"
#include "app/property_bag.h"
#include "app/state_registry.h"
#include "game/game_controller.h"
#include "plain_game_state.h"
#include "platform/framework/null_renderer.h"
#include "platform/framework/platform.h"
#include "platform/framework/string_table.h"
#include "program/program_neighbours.h"
#include "scene/graphics.h"
#include "states/achievements_state.h"
#include "states/collections_state.h"
#include "states/shop_state.h"
#include "states_test_support.h"
#include "widgets/widgets.h"

// The test script, and besides: the action LogMessage writes which of the messages the
// overlays send is raised while it runs.
class cMessageLoggingScript : public cTestEventScript {
 public:
  bool ExecuteActions(cObject* object, const std::vector<cScriptAction*>& actions,
                      int type) override {
    for (cScriptAction* a : actions) {
      if (Text(a) != "LogMessage") continue;
      const cGameController* c = gApplication->gameController;
      for (const char* flag : {"$page_collected", "$all_pages_collected"})
        if (c && c->GetFlag(flag)) log.push_back(object->GetName() + ":" + flag);
      return true;
    }
    return cTestEventScript::ExecuteActions(object, actions, type);
  }
};

// The state underneath: records its draws (with the renderer's draw count at that moment),
// updates and PreInit calls; its saving is switchable.
class cProbeState : public cPlainGameState {
 public:
  explicit cProbeState(enGameStateId id) : cPlainGameState(id) {}
  void Draw() override { drawsSeen.push_back(RO50::NullRenderer::Draws().size()); }
  void Update(float) override { ++updates; }
  void PreInit() override { ++preInits; }
  bool IsSavingEnabled() const override { return savingEnabled; }
  std::vector<size_t> drawsSeen;
  int updates = 0;
  int preInits = 0;
  bool savingEnabled = true;
};

class OverlayTest : public cStatesTest {
 protected:
  static std::string Fixture(const std::string& name) {
    return "../tests/fixtures/states/overlays/" + name;
  }
  void SetUp() override {
    cStatesTest::SetUp();
    // The money counters are static texts.
    RegisterWidgets();
    RegisterStates();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_dir = RO50::TPlatform::GetInstance()->GetUserFolder() + "overlay_test/" +
            info->test_suite_name() + "_" + info->name();
    std::filesystem::remove_all(m_dir);
    std::filesystem::create_directories(m_dir);
    Profiles().SetPath(m_dir + "/prefsdb.dat");
    Profiles().Open();
    ASSERT_TRUE(Profiles().AddUser("Ann"));
    Strings()->Load(std::string(KS_FIXTURES) + "/states/overlays/strings.xml");
    gApplication->currentState = nullptr;
    delete gGameStates[kStatePlay];
    probe = new cProbeState(kStatePlay);
    gGameStates[kStatePlay] = probe;
    InstallProgramNeighbourServices();
    Make("settings.xml");
  }
  void TearDown() override {
    WithdrawProgramNeighbourServices();
    gApplication->currentState = nullptr;
    gApplication->requestedStateId = kStateNone;
    gApplication->stateHistory.clear();
    UnregisterStates();
    gApplication->gameController = nullptr;
    controller.reset();
    Profiles().ResetFile(false);
    Strings()->Load("strings.xml");
    cStatesTest::TearDown();
  }
  // A controller of the settings fixture, its GUI built and every state configured.
  void Make(const std::string& settings) {
    gApplication->gameController = nullptr;
    // A new game's way: the states forget the old settings before the new ones are read.
    for (int id = 0; id < kGameStateCount; ++id)
      if (cGameState* state = GetGameState(id)) state->Reset();
    controller.reset();
    controller = std::make_unique<cGameController>(Fixture(settings));
    gApplication->gameController = controller.get();
    SetEventScript(&log);
    ASSERT_TRUE(controller->Init());
  }
  // Makes the state current as the application's switch does.
  static void SwitchTo(enGameStateId id) {
    gApplication->requestedStateId = id;
    gApplication->SwitchState();
  }
  // Performs the switch requested meanwhile.
  static void Switch() { gApplication->SwitchState(); }
  static cProfiles& Profiles() { return gApplication->profiles; }
  static RO50::TStringTable* Strings() {
    return RO50::TPlatform::GetInstance()->GetStringTable();
  }
  static cAchievementsState& Achievements() { return *GetAchievementsState(); }
  static cCollectionsState& Collections() { return *GetCollectionsState(); }
  static cShopState& Shop() { return *GetShopState(); }
  cObject* Gui(const std::string& name) const {
    return controller->GetMainGuiRoot()->FindChild(name, true);
  }
  // Whether the profile holds the section.
  static bool HasSection(const std::string& name) {
    cPropertyBag bag;
    return Profiles().LoadPropertyBag(name, &bag);
  }
  // Quits the game as the application's shutdown does (which deletes the controller itself),
  // then reads the section from the player file as the next start would; false when the file
  // does not hold it.
  bool ShutdownAndReadSection(const std::string& name, cPropertyBag* bag) {
    controller.release();
    gApplication->Shutdown();
    cProfiles disk;
    disk.SetPath(m_dir + "/prefsdb.dat");
    disk.Open();
    return disk.LoadPropertyBag(name, bag);
  }
  // Runs updates of dt on the current state until the application has a switch requested
  // (at most frames of them); true when it had.
  static bool RunUntilSwitch(float dt, int frames) {
    for (int i = 0; i < frames; ++i) {
      if (gApplication->requestedStateId != kStateNone) return true;
      gApplication->currentState->Update(dt);
    }
    return gApplication->requestedStateId != kStateNone;
  }

  std::unique_ptr<cGameController> controller;
  cMessageLoggingScript log;
  cProbeState* probe = nullptr;
  std::string m_dir;
};
