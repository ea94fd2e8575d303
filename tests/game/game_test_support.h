#pragma once
// Shared set-up of the game controller suites: a controller built from a settings fixture and
// installed in the application, an input manager whose button and key states the tests set,
// and the panels' single instances reset.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/cursors.h"
#include "app/input_manager.h"
#include "game/game_controller.h"
#include "game/inventory.h"
#include "game/neighbour_services.h"
#include "panels/goals_list.h"
#include "panels/panel_actions.h"
#include "panels/panel_parts.h"
#include "panels/tasks_board.h"
#include "platform/framework/debug.h"
#include "platform/framework/platform.h"
#include "platform/framework/renderer.h"
#include "platform/framework/string_table.h"
#include "platform/framework/text_graphic.h"
#include "scene/glint_registry.h"
#include "scene/object.h"
#include "scene/object_factory.h"
#include "script/event_script.h"
#include "widgets/message.h"
#include "xml/xml_helpers.h"

// A fixture path the resolver finds (it puts "assets/" in front of relative names).
inline std::string GameFixture(const std::string& name) {
  return "../tests/fixtures/game/" + name;
}

// The message widget's class for kind 4 while it lives; the game suites otherwise build the
// plain objects of the widget kinds.
struct stMessageKind {
  stMessageKind() { RegisterObjectKind(4, [] () -> cObject* { return new GUI::cMessage(); }); }
  ~stMessageKind() { RegisterObjectKind(4, nullptr); }
};

// A cut-scene player that reports its pauses and its end.
class cFakeCutscenePlayer : public iCutscenePlayer {
 public:
  explicit cFakeCutscenePlayer(std::vector<std::string>& log) : m_log(log) {}
  ~cFakeCutscenePlayer() override { m_log.push_back("player deleted"); }
  bool IsPaused() const override { return false; }
  float GetElapsed() const override { return 0; }
  void SetElapsed(float) override {}
  float GetDuration() const override { return 1; }
  void UpdateSubtitles(float) override {}
  void SetVoiceOverPaused(bool pause) override {
    m_log.push_back(pause ? "voice-over paused" : "voice-over resumed");
  }

 private:
  std::vector<std::string>& m_log;
};

// The neighbour services with every call written down.
class cRecordingNeighbours : public iNeighbourServices {
 public:
  // Files whose name begins with "vo_" carry a voice-over.
  std::unique_ptr<iCutscenePlayer> MakeVoiceOverPlayer(const std::string& file) override {
    log.push_back("MakeVoiceOverPlayer " + file);
    if (file.rfind("vo_", 0) != 0) return nullptr;
    return std::make_unique<cFakeCutscenePlayer>(log);
  }
  void PauseNonVoiceSounds(cObject& o) override { log.push_back("PauseNonVoice " + o.GetName()); }
  void ResumePausedSounds(cObject& o) override { log.push_back("Resume " + o.GetName()); }
  stAward* FindAward(const std::string& name) override {
    return name == "award_diary_page_unlock" ? &pageAward : nullptr;
  }
  void ShowAwardMessage(const std::string& name) override {
    log.push_back("ShowAwardMessage " + name);
  }
  bool SelectCustomMinigame(const std::string& instance, const std::string& templateName,
                            bool enter) override {
    log.push_back("SelectCustomMinigame " + instance + " " + templateName +
                  (enter ? " enter" : ""));
    return true;
  }
  bool ResetCustomMinigame() override {
    log.push_back("ResetCustomMinigame");
    return true;
  }
  std::string CurrentCustomMinigame() override { return {}; }
  bool StartCutscene(const std::string& file) override {
    log.push_back("StartCutscene " + file);
    return true;
  }
  void AddCollectionItem(const std::string& c, int n, bool) override {
    log.push_back("AddCollectionItem " + c + " " + std::to_string(n));
  }
  // Not written down: the suites that use this double do not look at them.
  void AddAwardProgress(const std::string&, int, bool) override {}
  void AddMoney(int, cObject*) override {}
  void LoadCredits(const std::string&) override {}
  std::vector<std::string> log;
  stAward pageAward{0, 2};
};

// Full screen on a 1920x1080 desktop with the 1366x768 wide frame for the object's life: the
// player's wide setting on (the wide frame fills the screen, x -171..1195) or off (the 4:3
// picture between bars, x 0..1024). The display as it was comes back at the end.
class cWideDesktop {
 public:
  explicit cWideDesktop(bool wide)
      : m_config(gApplication->config),
        m_design(gApplication->designSize),
        m_view(gApplication->viewMatrix) {
    cApplication& app = *gApplication;
    RO50::TRenderer* renderer = RO50::TRenderer::GetInstance();
    if (renderer) m_viewport = renderer->GetViewport();
    app.config.desktopWidth = 1920;
    app.config.desktopHeight = 1080;
    app.config.videoNormal = {1024, 768, 32};
    app.config.videoWide = {1366, 768, 32};
    app.config.widescreenDefault = true;
    app.config.wideActive = wide;
    app.designSize = wide ? app.config.videoWide : app.config.videoNormal;
    app.viewMatrix = app.PlanDisplayMode(true, wide).viewMatrix;
    if (renderer) renderer->SetViewport(RO50::TRect(0, 0, 1920, 1080));
  }
  ~cWideDesktop() {
    gApplication->config = m_config;
    gApplication->designSize = m_design;
    gApplication->viewMatrix = m_view;
    if (RO50::TRenderer* renderer = RO50::TRenderer::GetInstance())
      renderer->SetViewport(m_viewport);
  }
  cWideDesktop(const cWideDesktop&) = delete;
  cWideDesktop& operator=(const cWideDesktop&) = delete;

 private:
  stAppConfig m_config;
  stDisplayMode m_design;
  decltype(gApplication->viewMatrix) m_view;
  RO50::TRect m_viewport;
};

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cGoalsList::Reset();
    cTasksBoard::Reset();
    gGlintRegistry.Clear();
    gGlintRegistry.period = 5.0f;
    gGlintRegistry.enabled = true;
    gCustomModeDefaults = stCustomModeSettings();
    gApplication->currentState = nullptr;
    gApplication->requestedStateId = kStateNone;
    gApplication->random.Seed(3);
    gApplication->inputManager = std::make_unique<cDrawnCursorInput>();
    SetNeighbourServices(&neighbours);
    gTutorial.Reset();
    // The actions that drive the panels, as the program records them at start-up.
    RegisterPanelActions();
    // The panels the controller binds, saves and loads with itself.
    RegisterPanelParts();
    RO50::pfTakeDbgCapture();
  }
  void TearDown() override {
    gApplication->gameController = nullptr;
    controller.reset();
    SetNeighbourServices(nullptr);
    gApplication->inputManager.reset();
    gApplication->currentState = nullptr;
    gApplication->requestedStateId = kStateNone;
    cGoalsList::Reset();
    cTasksBoard::Reset();
    gTutorial.Reset();
  }
  // A controller of the settings fixture (empty: none), installed in the application.
  void Make(const std::string& settings, const std::string& advanced = std::string()) {
    gApplication->gameController = nullptr;
    controller.reset();
    controller = std::make_unique<cGameController>(
        settings.empty() ? std::string() : GameFixture(settings),
        advanced.empty() ? std::string() : GameFixture(advanced));
    gApplication->gameController = controller.get();
    InstallEventScript();
  }
  void SetButton(int button, int state) { gApplication->inputManager->buttonStates[button] = state; }
  void SetPointer(int x, int y) {
    gApplication->inputManager->previousPointer = gApplication->inputManager->pointer;
    gApplication->inputManager->pointer = {x, y};
  }

  std::unique_ptr<cGameController> controller;
  cRecordingNeighbours neighbours;
};

// An object tree of an `object` element given as text; the caller owns it.
inline std::unique_ptr<cObject> TreeOf(const std::string& text) {
  stXmlDocument doc;
  XmlParseDocument(doc, text.c_str());
  auto object = std::make_unique<cObject>();
  if (doc.document && doc.document->RootElement())
    object->LoadFromXml(&doc, doc.document->RootElement());
  XmlReleaseDocument(doc);
  return object;
}

// The panels' items and slot fixtures in the controller's inventory, bound to a new panel of
// five 60-pixel slots at (100, 700) with its scroll buttons, appended to the GUI root (which
// must exist). Returns the panel.
inline cObject* AttachTestInventory(cGameController& c) {
  cObject* panel = TreeOf("<object name='test_inventory'>"
                          "<object name='inv_left'/><object name='inv_right'/>"
                          "<object name='inv_slots'><area x='100' y='700' w='300' h='60'/>"
                          "</object></object>").release();
  c.GetMainGuiRoot()->AddChild(panel);
  c.inventory.LoadItemsFile(KS_FIXTURES "/panels/items.xml");
  c.inventory.LoadSlotTemplate(KS_FIXTURES "/panels/slots.xml");
  c.inventory.BindPanel(panel);
  return panel;
}
