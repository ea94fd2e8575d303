// The cut-scene state: starting over the running state (the state to return to, the autosave
// with its section), the scene handed back at the end (input, glints, sounds, OnCutsceneEnd),
// chaining and replacing, the save section and its restore over the template, Enter without a
// player, Leave, Reset and LoadConfig, and a player replaced from its own button's script.
// The real game controller and registry run over the null back-ends; profiles live in a
// per-test folder; sounds come from tests/fixtures/sound/defs ("voice" 1 s in group "vo",
// "fade_in" 10 s in "music") and tests/fixtures/states/cutscene_state_sounds.xml ("wind",
// group "ambient").
#include "states/cutscene_state.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../media/sound_test_support.h"
#include "app/application.h"
#include "app/cursors.h"
#include "app/input_manager.h"
#include "app/profiles.h"
#include "app/property_bag.h"
#include "app/state_registry.h"
#include "game/game_controller.h"
#include "media/sound.h"
#include "platform/framework/event.h"
#include "platform/framework/null_renderer.h"
#include "platform/framework/platform.h"
#include "platform/framework/renderer.h"
#include "platform/framework/string_table.h"
#include "platform/framework/text_graphic.h"
#include "program/program_neighbours.h"
#include "scene/glint_registry.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/scene_services.h"
#include "scene_test_support.h"
#include "states/cutscene_player.h"
#include "states_test_support.h"

namespace fs = std::filesystem;

namespace {

// The scene suite's recording script; an action whose text names a hook runs it.
class cHookScript : public cTestEventScript {
 public:
  bool ExecuteActions(cObject* object, const std::vector<cScriptAction*>& actions,
                      int type) override {
    for (cScriptAction* a : actions)
      if (auto it = hooks.find(Text(a)); it != hooks.end()) it->second();
    return cTestEventScript::ExecuteActions(object, actions, type);
  }
  std::map<std::string, std::function<void()>> hooks;
};

// A location root that logs its events and whether it was drawn as the location.
class cRecordingRoot : public cLoggingObject {
 public:
  void Draw() override {
    drawnAsLocation.push_back(gOcclusionCulling);
    cLoggingObject::Draw();
  }
  std::vector<bool> drawnAsLocation;
};

class CutsceneStateTest : public SoundManagerTest {
 protected:
  void SetUp() override {
    SoundManagerTest::SetUp();
    m_manager.LoadDefinitions(kStateFixtures + "cutscene_state_sounds.xml");
    AddFile("./assets/sfx/long.ogg", "long_10s.ogg");
    SetSceneHost(&controller.sceneHost);
    SetEventScript(&m_script);
    SetStateServices(&services);
    gGlintRegistry.Clear();
    gOcclusionCulling = false;
    if (!gApplication->inputManager)
      gApplication->inputManager = std::make_unique<cDrawnCursorInput>();
    gApplication->inputManager->Reset();
    gApplication->inputManager->pointer = {-1000, -1000};
    gApplication->soundManager = &m_manager;
    gApplication->requestedStateId = kStateNone;
    gApplication->stateHistory.clear();
    RO50::TPlatform::GetInstance()->SetDisplay(1024, 768, false);
    RO50::TRenderer::GetInstance()->SetWorldMatrix(RO50::TMat4::Identity());
    RO50::TTextGraphic::SetFontTable(std::string(KS_FIXTURES) + "/ttf_fonts/fonts.xml");
    RO50::TPlatform::GetInstance()->GetStringTable()->Load(kStateFixtures +
                                                          "cutscene_strings.xml");
    RO50::NullRenderer::ClearDraws();

    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_dir = RO50::TPlatform::GetInstance()->GetUserFolder() + "cutscene_state_test/" +
            info->name();
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    Profiles().SetPath(m_dir + "/prefsdb.dat");
    Profiles().Open();
    ASSERT_TRUE(Profiles().AddUser("Ann"));

    RegisterStates();
    gApplication->gameController = &controller;
    gApplication->currentState = nullptr;
    controller.sceneHost.locationRoot = &root;
    root.SetName("hall");
    root.OnEvent(OnCutsceneStart, false);  // loads nothing; keeps the object's event list used
    root.events.clear();
  }
  void TearDown() override {
    gApplication->currentState = nullptr;
    gApplication->requestedStateId = kStateNone;
    gApplication->stateHistory.clear();
    UnregisterStates();
    controller.sceneHost.locationRoot = nullptr;
    gApplication->gameController = nullptr;
    gApplication->soundManager = nullptr;
    gApplication->inputManager->Reset();
    Profiles().ResetFile(false);
    RO50::TPlatform::GetInstance()->GetStringTable()->Load("strings.xml");
    RO50::TTextGraphic::SetFontTable("fonts/fonts.xml");
    SetStateServices(nullptr);
    SetEventScript(nullptr);
    gGlintRegistry.Clear();
    SoundManagerTest::TearDown();
  }

  static cProfiles& Profiles() { return gApplication->profiles; }
  static cCutsceneState& State() {
    return *dynamic_cast<cCutsceneState*>(GetGameState(kStateCutscene));
  }
  static std::string File(const std::string& name) { return kStateFixtures + name; }
  // The template of the suite as the game settings name it.
  void ConfigureTemplate() {
    const std::string text = "<root><cutscene template=\"" + File("cutscene_template.xml") +
                             "\"/></root>";
    XmlParseDocument(controller.gameSettings, text.c_str());
  }
  // The cut-scene starts while fromState is current, and the application switches.
  void StartFrom(int fromState, const std::string& file) {
    gApplication->currentState = GetGameState(fromState);
    State().StartCutscene(File(file));
    gApplication->SwitchState();
  }
  // Frames of dt until the state requests another one (at most limit frames).
  int RunUntilRequest(float dt, int limit = 400) {
    for (int i = 0; i < limit; ++i) {
      State().Update(dt);
      if (gApplication->requestedStateId != kStateNone) return i + 1;
    }
    return -1;
  }
  static bool ReadSection(const std::string& name, cPropertyBag& bag) {
    return Profiles().LoadPropertyBag(name, &bag);
  }
  // Overwrites the state's saved section with a mark that only a save replaces.
  static void MarkSection() {
    cPropertyBag mark;
    mark.SetBool("mark", true);
    ASSERT_TRUE(Profiles().SavePropertyBag("cutscene", &mark));
  }
  // The current state the saved game names; -1 without one.
  static int SavedCurrentState() {
    cPropertyBag game;
    int32_t current = -1;
    if (!ReadSection("game_controller", game) || !game.GetInt("current_state", current))
      return -1;
    return current;
  }
  static bool IsMarked(const cPropertyBag& bag) {
    bool mark = false;
    return bag.GetBool("mark", mark) && mark;
  }
  static void PressEscape(bool down) {
    cInputManager& in = *gApplication->inputManager;
    in.keyStates[cInputManager::KeyIndexOf(RO50::TEvent::kEscape)] =
        down ? cInputManager::kPressed : 0;
  }
  static std::string Shown(const cCutscenePlayer* p) {
    const stSubtitle* s = p ? p->GetCurrentSubtitle() : nullptr;
    return s ? s->text.std() : std::string("-");
  }

  cGameController controller;
  cRecordingStateServices services;
  cHookScript m_script;
  cRecordingRoot root;
  std::string m_dir;
};

// ---- starting ----

TEST_F(CutsceneStateTest, StartRemembersTheStateItInterruptsAndAutosavesOnce) {
  struct stCase {
    int from;          // the current state
    int requested;     // a switch already requested (35: none)
    int previous;      // the state to return to
    bool autosave;
  };
  const stCase cases[] = {
      {kStatePlay, kStateNone, kStatePlay, true},
      {kStateMinigameStones, kStateNone, kStateMinigameStones, true},
      {kStatePlay, kStateHog, kStateHog, true},
      {kStateMainMenu, kStateNone, kStateMainMenu, false},
  };
  for (const stCase& c : cases) {
    SCOPED_TRACE(c.from * 100 + c.requested);
    MarkSection();
    root.events.clear();
    gApplication->currentState = GetGameState(c.from);
    gApplication->requestedStateId = enGameStateId(c.requested);
    State().StartCutscene(File("cutscene_text_only.xml"));

    EXPECT_EQ(State().previousState, c.previous);
    EXPECT_EQ(gApplication->requestedStateId, kStateCutscene);
    EXPECT_EQ(State().IsSavingEnabled(), c.autosave);
    EXPECT_FALSE(controller.IsInputAllowed());
    EXPECT_EQ(controller.autoUnlockTime, 0.f) << "no automatic unlock";
    EXPECT_FALSE(gGlintRegistry.enabled);
    EXPECT_EQ(root.Count(OnCutsceneStart), 1);

    gApplication->SwitchState();
    ASSERT_EQ(gApplication->currentState, &State());
    State().Update(0.02f);
    EXPECT_FALSE(State().IsSavingEnabled());
    EXPECT_FALSE(m_manager.GetSaveSounds()) << "the mark is down after the save";
    cPropertyBag bag;
    ASSERT_TRUE(ReadSection("cutscene", bag));
    EXPECT_EQ(!IsMarked(bag), c.autosave);
    if (c.autosave) {
      bool running = false;
      float time = -1;
      int32_t previous = -1;
      std::string source;
      EXPECT_TRUE(bag.GetBool("cutscene", running) && running);
      EXPECT_TRUE(bag.GetString("cutscene_source", source));
      EXPECT_EQ(source, File("cutscene_text_only.xml"));
      EXPECT_TRUE(bag.GetFloat("cutscene_time", time));
      EXPECT_EQ(time, 0.f) << "saved before the first step";
      EXPECT_TRUE(bag.GetInt("cutscene_prev_state", previous));
      EXPECT_EQ(previous, c.previous);
      cPropertyBag game;
      int32_t current = -1;
      ASSERT_TRUE(ReadSection("game_controller", game));
      EXPECT_TRUE(game.GetInt("current_state", current));
      EXPECT_EQ(current, kStateCutscene);
    } else {
      // A save made now records no running cut-scene.
      cPropertyBag own;
      State().SaveState(own);
      bool running = true;
      EXPECT_EQ(own.GetCount(), 1);
      EXPECT_TRUE(own.GetBool("cutscene", running));
      EXPECT_FALSE(running);
    }
    State().Leave();
    gApplication->currentState = nullptr;
    gApplication->requestedStateId = kStateNone;
  }
}

// The save visits the location tree: it sees the mark while it runs.
class cMarkProbe : public cObject {
 public:
  void SaveState(cPropertyBag* bag, const std::string& path) override {
    marks.push_back(gApplication->soundManager->GetSaveSounds());
    cObject::SaveState(bag, path);
  }
  std::vector<bool> marks;
};

TEST_F(CutsceneStateTest, TheAutosaveRaisesTheSaveSoundsMarkAroundTheSave) {
  auto probe = std::make_unique<cMarkProbe>();
  probe->SetName("cellar");
  cMarkProbe* location = probe.get();
  cLocationInfo& info = controller.locations["cellar"];
  info.root = std::move(probe);
  controller.currentLocation = &info;
  StartFrom(kStatePlay, "cutscene_text_only.xml");
  EXPECT_TRUE(location->marks.empty());
  State().Update(0.02f);
  EXPECT_EQ(location->marks, std::vector<bool>{true});
  EXPECT_FALSE(m_manager.GetSaveSounds());
  // An ordinary save afterwards stores no sounds.
  controller.SaveGame();
  EXPECT_EQ(location->marks, (std::vector<bool>{true, false}));
  controller.currentLocation = nullptr;
}

TEST_F(CutsceneStateTest, TheScriptActionReachesTheRegisteredState) {
  InstallProgramNeighbourServices();
  gApplication->currentState = GetGameState(kStatePlay);
  EXPECT_TRUE(NeighbourServices().StartCutscene(File("cutscene_text_only.xml")));
  ASSERT_NE(State().GetPlayer(), nullptr);
  EXPECT_EQ(State().GetPlayer()->file, File("cutscene_text_only.xml"));
  EXPECT_EQ(gApplication->requestedStateId, kStateCutscene);
  gApplication->currentState = nullptr;
  UnregisterStates();
  EXPECT_FALSE(NeighbourServices().StartCutscene(File("cutscene_text_only.xml")));
  WithdrawProgramNeighbourServices();
}

// ---- the end ----

TEST_F(CutsceneStateTest, FinishGivesTheSceneBackWithGlintsByMode) {
  struct stCase {
    bool advanced, expert, custom, glitters;
    bool glints;
  };
  const stCase cases[] = {
      {false, false, false, true, true},  {true, false, false, true, false},
      {false, true, false, true, false},  {false, false, true, false, false},
      {false, false, true, true, true},
  };
  for (const stCase& c : cases) {
    SCOPED_TRACE(c.advanced * 1000 + c.expert * 100 + c.custom * 10 + c.glitters);
    controller.SetFlag("advanced_mode", c.advanced);
    controller.SetFlag("expert_mode", c.expert);
    controller.SetFlag("custom_mode", c.custom);
    controller.customMode.glitters = c.glitters;
    root.events.clear();
    StartFrom(kStatePlay, "cutscene_state_short.xml");
    EXPECT_EQ(RunUntilRequest(0.04f), 13) << "the first frame past 0.5 s";
    EXPECT_EQ(gApplication->requestedStateId, kStatePlay);
    EXPECT_EQ(State().previousState, kStateNone);
    EXPECT_EQ(State().GetPlayer(), nullptr);
    EXPECT_TRUE(controller.IsInputAllowed());
    EXPECT_EQ(gGlintRegistry.enabled, c.glints);
    EXPECT_EQ(root.Count(OnCutsceneEnd), 1);
    EXPECT_FALSE(controller.resetHistoryOnNextSwitch) << "no switch was pending";
    gApplication->SwitchState();
    EXPECT_EQ(gApplication->currentState, GetGameState(kStatePlay));
    for (cGameState* s : gApplication->stateHistory)
      EXPECT_NE(s->GetStateId(), kStateCutscene) << "the history never returns to it";
  }
}

TEST_F(CutsceneStateTest, MusicAndAmbienceArePausedOnRequestAndAlwaysResumed) {
  for (const char* file : {"cutscene_state_pause.xml", "cutscene_state_short.xml"}) {
    SCOPED_TRACE(file);
    const bool pauses = std::string(file) == "cutscene_state_pause.xml";
    cSound* music = m_manager.PlaySound("fade_in", false);
    cSound* wind = m_manager.PlaySound("wind", false);
    ASSERT_TRUE(music && wind);
    Step(0.05f);
    // Paused by someone else before: the end resumes them all the same.
    if (!pauses) {
      m_manager.PauseGroup(true, "music", true);
      m_manager.PauseGroup(true, "ambient", true);
    }
    StartFrom(kStatePlay, file);
    EXPECT_TRUE(music->IsPaused());
    EXPECT_TRUE(wind->IsPaused());
    ASSERT_GT(RunUntilRequest(0.04f), 0);
    EXPECT_FALSE(music->IsPaused());
    EXPECT_FALSE(wind->IsPaused());
    gApplication->SwitchState();
    m_manager.StopGroup("music");
    m_manager.StopGroup("ambient");
    Step(0.05f);
  }
}

// The end of a cut-scene, played out or skipped with Escape, is saved with the state it
// returns to as the current one: a load goes on from there and never plays the cut-scene
// again. Not for a cut-scene of the main menu, nor when the state returned to does not save.
TEST_F(CutsceneStateTest, TheEndIsSavedWithTheStateItReturnsTo) {
  ConfigureTemplate();
  State().LoadConfig();
  struct stCase {
    int from;
    bool skip;  // Escape once the bars are in (the template's skip-all)
    int saved;  // the current state of the save after the end; -1: none saved
  };
  const stCase cases[] = {
      {kStatePlay, false, kStatePlay},
      {kStatePlay, true, kStatePlay},
      {kStateMinigameStones, true, kStateMinigameStones},
      {kStateMGCollector, false, -1},
      {kStateMainMenu, true, -1},
  };
  for (const stCase& c : cases) {
    SCOPED_TRACE(c.from * 10 + c.skip);
    StartFrom(c.from, "cutscene_text_only.xml");
    State().Update(0.02f);  // the start's autosave, where there is one
    cPropertyBag none;
    ASSERT_TRUE(Profiles().SavePropertyBag("game_controller", &none));
    if (c.skip) {
      for (int i = 0; i < 30; ++i) State().Update(0.04f);  // the bars in
      PressEscape(true);
      State().Update(0.04f);
      PressEscape(false);
    }
    const int frames = RunUntilRequest(0.04f);
    ASSERT_GT(frames, 0);
    if (c.skip) {
      EXPECT_LT(frames, 60) << "the skip went to the end";
    }
    EXPECT_EQ(gApplication->requestedStateId, c.from);
    EXPECT_EQ(SavedCurrentState(), c.saved);
    gApplication->SwitchState();
    gApplication->currentState = nullptr;
    gApplication->requestedStateId = kStateNone;
  }
}

TEST_F(CutsceneStateTest, AnEndDuringAPendingSwitchMarksTheSwitch) {
  controller.locations["cellar"];
  controller.pendingLocation = controller.locations.find("cellar");
  StartFrom(kStatePlay, "cutscene_state_short.xml");
  ASSERT_GT(RunUntilRequest(0.04f), 0);
  EXPECT_TRUE(controller.resetHistoryOnNextSwitch);
  controller.pendingLocation = controller.locations.end();
}

// ---- chaining and replacing ----

TEST_F(CutsceneStateTest, ACutsceneStartedAtTheEndChainsAndKeepsTheFirstReturn) {
  stParsed handler(
      "<object name='hall'><event type='OnCutsceneEnd'><action type='Next'/></event></object>");
  // A location of its own: its actions go while the suite's script is still installed.
  cObject location;
  location.LoadFromXml(&handler.doc, handler.node);
  controller.sceneHost.locationRoot = &location;
  int chains = 0;
  m_script.hooks["Next"] = [&] {
    if (chains++ == 0) State().StartCutscene(File("cutscene_state_short.xml"));
  };
  StartFrom(kStateMinigameStones, "cutscene_state_short.xml");
  State().Update(0.02f);  // the autosave
  MarkSection();

  int frames = 0;
  for (; frames < 100 && chains == 0; ++frames) State().Update(0.04f);
  ASSERT_EQ(chains, 1);
  EXPECT_EQ(gApplication->requestedStateId, kStateNone) << "the chained one plays on";
  ASSERT_NE(State().GetPlayer(), nullptr);
  EXPECT_FALSE(State().chained);
  EXPECT_EQ(State().previousState, kStateMinigameStones);
  EXPECT_FALSE(controller.IsInputAllowed()) << "locked again by the chained start";
  // The first one's end is the chained one's start: saved by its first update, so that a
  // load resumes the chained one and never plays the first again.
  EXPECT_TRUE(State().IsSavingEnabled());
  State().Update(0.02f);
  EXPECT_FALSE(State().IsSavingEnabled());
  cPropertyBag bag;
  ASSERT_TRUE(ReadSection("cutscene", bag));
  EXPECT_FALSE(IsMarked(bag));
  float time = -1;
  int32_t previous = -1;
  EXPECT_TRUE(bag.GetFloat("cutscene_time", time));
  EXPECT_EQ(time, 0.f);
  EXPECT_TRUE(bag.GetInt("cutscene_prev_state", previous));
  EXPECT_EQ(previous, kStateMinigameStones) << "the first one's return";

  EXPECT_GT(RunUntilRequest(0.04f), 0);
  EXPECT_EQ(gApplication->requestedStateId, kStateMinigameStones);
  EXPECT_EQ(SavedCurrentState(), kStateMinigameStones) << "the chain's end saved";
  controller.sceneHost.locationRoot = &root;
}

TEST_F(CutsceneStateTest, AReplacementMidPlayReturnsToTheRememberedState) {
  StartFrom(kStateMinigameStones, "cutscene_text_only.xml");
  State().Update(0.04f);
  // A script of the scene starts another one while the first plays.
  State().StartCutscene(File("cutscene_state_short.xml"));
  EXPECT_TRUE(State().chained);
  EXPECT_EQ(gApplication->requestedStateId, kStateNone);
  EXPECT_FALSE(State().IsSavingEnabled());
  EXPECT_EQ(RunUntilRequest(0.04f), 13) << "the replacement's own length";
  EXPECT_EQ(gApplication->requestedStateId, kStateMinigameStones)
      << "not exploration in the mini-game's location";
  EXPECT_FALSE(State().chained);
}

TEST_F(CutsceneStateTest, TwoStartsInOneFrameReturnWhereTheFirstWould) {
  gApplication->currentState = GetGameState(kStatePlay);
  State().StartCutscene(File("cutscene_text_only.xml"));
  State().StartCutscene(File("cutscene_state_short.xml"));
  EXPECT_EQ(State().previousState, kStatePlay) << "not the cut-scene state itself";
  EXPECT_TRUE(State().IsSavingEnabled());
  gApplication->SwitchState();
  EXPECT_EQ(RunUntilRequest(0.04f), 13);
  EXPECT_EQ(gApplication->requestedStateId, kStatePlay);
}

// The skip-all click runs inside the old player's update, which goes on with its own fields
// after the click: deleted at once, it would run on freed memory (AddressSanitizer shows it).
TEST_F(CutsceneStateTest, ASkipButtonThatStartsAnotherCutscenePlaysTheNewOne) {
  m_script.hooks["StartOther"] = [] { State().StartCutscene(File("cutscene_state_talk.xml")); };
  StartFrom(kStatePlay, "cutscene_state_skip_starts.xml");
  for (int i = 0; i < 5; ++i) State().Update(0.04f);
  cCutscenePlayer* first = State().GetPlayer();
  PressEscape(true);
  State().Update(0.04f);
  PressEscape(false);
  cCutscenePlayer* next = State().GetPlayer();
  ASSERT_NE(next, nullptr);
  EXPECT_NE(next, first);
  EXPECT_EQ(next->file, File("cutscene_state_talk.xml"));
  EXPECT_TRUE(State().chained);
  EXPECT_EQ(gApplication->requestedStateId, kStateNone);
  for (int i = 0; i < 20; ++i) State().Update(0.04f);
  EXPECT_EQ(Shown(State().GetPlayer()), "First line");
  EXPECT_EQ(State().previousState, kStatePlay);
}

// ---- drawing ----

TEST_F(CutsceneStateTest, DrawsTheLocationThenTheGuiOnlyWhenAskedThenTheTransition) {
  for (const char* file : {"cutscene_state_pause.xml", "cutscene_text_only.xml"}) {
    SCOPED_TRACE(file);
    const bool gui = std::string(file) == "cutscene_state_pause.xml";
    StartFrom(kStatePlay, file);
    root.drawnAsLocation.clear();
    services.calls.clear();
    State().Draw();
    EXPECT_EQ(root.drawnAsLocation, std::vector<bool>{true});
    EXPECT_FALSE(gOcclusionCulling);
    const std::vector<std::string> expected =
        gui ? std::vector<std::string>{"DrawController 0", "DrawLocationTransition"}
            : std::vector<std::string>{"DrawLocationTransition"};
    EXPECT_EQ(services.Calls("Draw"), expected);
    State().Leave();
    gApplication->currentState = nullptr;
  }
}

// ---- save and restore ----

TEST_F(CutsceneStateTest, TheSectionRecordsARunningCutsceneOnlyForAPlayState) {
  struct stCase {
    int previous;
    bool recorded;
  };
  const stCase cases[] = {{kStatePlay, true},          {kStateCustomMinigame, true},
                          {kStateCollections, true},   {kStateMinigameDots, true},
                          {kStateMainMenu, false},     {kStateCutscene, false},
                          {kStateSplashScreen, false}, {kStateShop, false},
                          {kStateLoading, false}};
  {
    cPropertyBag bag;
    State().SaveState(bag);
    bool running = true;
    EXPECT_EQ(bag.GetCount(), 1) << "no player";
    EXPECT_TRUE(bag.GetBool("cutscene", running) && !running);
  }
  StartFrom(kStatePlay, "cutscene_text_only.xml");
  State().Update(0.5f);
  for (const stCase& c : cases) {
    SCOPED_TRACE(c.previous);
    State().previousState = c.previous;
    cPropertyBag bag;
    State().SaveState(bag);
    bool running = !c.recorded;
    EXPECT_TRUE(bag.GetBool("cutscene", running));
    EXPECT_EQ(running, c.recorded);
    EXPECT_EQ(bag.GetCount(), c.recorded ? 4 : 1);
    float time = 0;
    EXPECT_EQ(bag.GetFloat("cutscene_time", time), c.recorded);
    if (c.recorded) { EXPECT_FLOAT_EQ(time, 0.5f); }
  }
}

TEST_F(CutsceneStateTest, LoadStateResumesOverTheTemplateWithSubtitleAndVoice) {
  ConfigureTemplate();
  State().LoadConfig();
  cPropertyBag bag;
  bag.SetBool("cutscene", true);
  bag.SetString("cutscene_source", File("cutscene_state_talk.xml"));
  bag.SetFloat("cutscene_time", 0.5f);
  bag.SetInt("cutscene_prev_state", kStateMinigameStones);
  State().LoadState(bag);

  cCutscenePlayer* player = State().GetPlayer();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(State().previousState, kStateMinigameStones);
  EXPECT_EQ(Shown(player), "First line");
  EXPECT_NEAR(player->time, 0.51f, 1e-5f);
  EXPECT_EQ(player->GetVoiceOverSounds().size(), 1u) << "its voice-over restarts";
  // The template's bars and its skip-all button, with which the conversation can be left.
  EXPECT_EQ(player->barHeight, 90);
  EXPECT_NE(player->GetSkipAllObject(), nullptr);
  EXPECT_TRUE(player->needClick);

  // A section without a running cut-scene, or without a source, builds nothing.
  for (bool running : {false, true}) {
    cCutsceneState state;
    cPropertyBag other;
    other.SetBool("cutscene", running);
    other.SetInt("cutscene_prev_state", kStatePlay);
    state.LoadState(other);
    EXPECT_EQ(state.GetPlayer(), nullptr);
    EXPECT_EQ(state.previousState, running ? int(kStatePlay) : int(kStateNone));
  }
  // A state to return to that no state has returns to play.
  cCutsceneState state;
  cPropertyBag broken;
  broken.SetBool("cutscene", true);
  broken.SetString("cutscene_source", File("cutscene_text_only.xml"));
  broken.SetInt("cutscene_prev_state", 99);
  RO50::pfTakeDbgCapture();
  state.LoadState(broken);
  EXPECT_EQ(state.previousState, kStatePlay);
  EXPECT_NE(RO50::pfTakeDbgCapture().find("cutscene_prev_state 99 not in 0..34"),
            std::string::npos);
}

// A saved time before the start would hold the screen and the input for as long: the
// cut-scene plays from its beginning. The rest of the section (source, the state to return
// to) is kept.
TEST_F(CutsceneStateTest, ASavedTimeBeforeTheStartPlaysFromTheBeginning) {
  const struct {
    float saved;
    float resumed;
    bool told;
  } cases[] = {{0.5f, 0.51f, false}, {0.0f, 0.01f, false}, {-1e30f, 0.01f, true},
               {-0.5f, 0.01f, true}};
  for (const auto& c : cases) {
    cCutsceneState state;
    cPropertyBag bag;
    bag.SetBool("cutscene", true);
    bag.SetString("cutscene_source", File("cutscene_state_talk.xml"));
    bag.SetFloat("cutscene_time", c.saved);
    bag.SetInt("cutscene_prev_state", kStateMinigameStones);
    RO50::pfTakeDbgCapture();
    state.LoadState(bag);
    const std::string dbg = RO50::pfTakeDbgCapture();
    cCutscenePlayer* player = state.GetPlayer();
    ASSERT_NE(player, nullptr) << c.saved;
    EXPECT_NEAR(player->time, c.resumed, 1e-5f) << c.saved;
    EXPECT_EQ(state.previousState, kStateMinigameStones) << c.saved;
    EXPECT_EQ(dbg.find("cutscene_time") != std::string::npos, c.told) << c.saved << ": " << dbg;
  }
}

TEST_F(CutsceneStateTest, AResumedCutsceneReadiesTheSceneWhenEntered) {
  cSound* music = m_manager.PlaySound("fade_in", false);
  ASSERT_NE(music, nullptr);
  Step(0.05f);
  cPropertyBag bag;
  bag.SetBool("cutscene", true);
  bag.SetString("cutscene_source", File("cutscene_state_pause.xml"));
  bag.SetFloat("cutscene_time", 0.2f);
  bag.SetInt("cutscene_prev_state", kStatePlay);
  State().LoadState(bag);
  EXPECT_FALSE(music->IsPaused()) << "not before the state is entered";
  gApplication->currentState = GetGameState(kStateMainMenu);
  gApplication->requestedStateId = kStateCutscene;
  gApplication->SwitchState();
  EXPECT_TRUE(music->IsPaused());
  EXPECT_FALSE(gGlintRegistry.enabled);
  EXPECT_FALSE(controller.IsInputAllowed());
  EXPECT_FALSE(State().IsSavingEnabled()) << "a resumed cut-scene takes no second autosave";
  ASSERT_GT(RunUntilRequest(0.04f), 0);
  EXPECT_EQ(gApplication->requestedStateId, kStatePlay);
  EXPECT_FALSE(music->IsPaused());
  m_manager.StopGroup("music");
}

// ---- entering, leaving, resetting ----

TEST_F(CutsceneStateTest, EnteredWithoutACutsceneItGoesBackToPlay) {
  gApplication->currentState = GetGameState(kStatePlay);
  gApplication->requestedStateId = kStateCutscene;
  gApplication->SwitchState();
  EXPECT_FALSE(controller.IsInputAllowed());
  State().Update(0.04f);
  EXPECT_TRUE(controller.IsInputAllowed());
  EXPECT_EQ(gApplication->requestedStateId, kStatePlay);
  cPropertyBag bag;
  EXPECT_FALSE(ReadSection("cutscene", bag)) << "no autosave";
}

TEST_F(CutsceneStateTest, LeaveDropsTheCutsceneWithoutItsEndingButGivesTheSceneBack) {
  cSound* music = m_manager.PlaySound("fade_in", false);
  ASSERT_NE(music, nullptr);
  Step(0.05f);
  StartFrom(kStatePlay, "cutscene_state_pause.xml");
  ASSERT_TRUE(music->IsPaused());
  State().Update(0.04f);
  State().StartCutscene(File("cutscene_state_pause.xml"));  // a replacement
  ASSERT_TRUE(State().chained);
  gApplication->stateHistory.push_back(&State());
  root.events.clear();
  // A script switches the state in the middle of the cut-scene.
  gApplication->requestedStateId = kStateHog;
  gApplication->SwitchState();
  EXPECT_FALSE(State().active);
  EXPECT_EQ(State().GetPlayer(), nullptr);
  EXPECT_EQ(State().previousState, kStateNone);
  EXPECT_EQ(root.Count(OnCutsceneEnd), 0);
  EXPECT_EQ(gApplication->requestedStateId, kStateNone) << "no return is requested";
  for (cGameState* s : gApplication->stateHistory) EXPECT_NE(s, &State());
  // Nothing else would unlock the input (no automatic unlock was set).
  EXPECT_TRUE(controller.IsInputAllowed());
  EXPECT_TRUE(gGlintRegistry.enabled);
  EXPECT_FALSE(music->IsPaused());
  m_manager.StopGroup("music");
  EXPECT_FALSE(State().chained);
  // The next cut-scene is a fresh one, with its autosave.
  gApplication->currentState = GetGameState(kStateHog);
  State().StartCutscene(File("cutscene_text_only.xml"));
  EXPECT_TRUE(State().IsSavingEnabled());
  EXPECT_EQ(State().previousState, kStateHog);
}

TEST_F(CutsceneStateTest, ResetDropsTheTemplateAndLoadConfigReadsItAgain) {
  ConfigureTemplate();
  State().LoadConfig();
  stXmlDocument* first = State().GetTemplate();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->loaded);
  State().LoadConfig();
  EXPECT_EQ(State().GetTemplate(), first) << "read once";

  StartFrom(kStatePlay, "cutscene_text_only.xml");
  EXPECT_EQ(State().GetPlayer()->barHeight, 90) << "over the template";
  State().chained = true;
  State().Reset();
  EXPECT_EQ(State().GetPlayer(), nullptr);
  EXPECT_EQ(State().GetTemplate(), nullptr);
  EXPECT_FALSE(State().loaded);
  EXPECT_FALSE(State().chained);
  EXPECT_EQ(State().previousState, kStateNone);

  State().LoadConfig();
  ASSERT_NE(State().GetTemplate(), nullptr);
  gApplication->currentState = GetGameState(kStatePlay);
  State().StartCutscene(File("cutscene_text_only.xml"));
  EXPECT_EQ(State().GetPlayer()->barHeight, 90) << "in force again";

  // Without a template configured, or with one that cannot be read, a file is read alone.
  XmlReleaseDocument(controller.gameSettings);
  for (const char* settings : {"", "<root><cutscene template='no_such_template.xml'/></root>"}) {
    SCOPED_TRACE(settings);
    if (*settings) XmlParseDocument(controller.gameSettings, settings);
    RO50::pfTakeDbgCapture();
    cCutsceneState bare;
    bare.LoadConfig();
    EXPECT_EQ(bare.GetTemplate(), nullptr);
    EXPECT_TRUE(bare.loaded);
    const std::string log = RO50::pfTakeDbgCapture();
    EXPECT_EQ(log.find("cutscene template 'no_such_template.xml' could not be read") !=
                  std::string::npos,
              *settings != 0)
        << log;
    XmlReleaseDocument(controller.gameSettings);
  }
}

}  // namespace
