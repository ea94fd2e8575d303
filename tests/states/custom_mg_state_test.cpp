// The custom mini-game host: named instances made from templates, the selection and its
// commands, passing frames on, saving and loading the instance list with a section per
// instance, Reset and destruction, and the registry's lookups through the host.
#include "minigames/base/custom_mg_state.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/profiles.h"
#include "app/property_bag.h"
#include "app/state_registry.h"
#include "game/game_controller.h"
#include "minigames/base/minigame_state.h"
#include "platform/framework/debug.h"
#include "platform/framework/platform.h"
#include "program/program_neighbours.h"
#include "states_test_support.h"
#include "xml/xml_helpers.h"

namespace fs = std::filesystem;

namespace {

// A callback that counts how often it runs and how often it is deleted.
class cCountingCallback : public cLocalCallback {
 public:
  cCountingCallback(int& runs, int& deletes) : m_runs(runs), m_deletes(deletes) {}
  ~cCountingCallback() override { ++m_deletes; }
  bool Invoke(enEventType, cObject*) override {
    ++m_runs;
    return true;
  }

 private:
  int& m_runs;
  int& m_deletes;
};

// The commandText of the host and of its selected instance while the probe command runs.
cCustomMGState* gProbeHost = nullptr;
std::vector<std::string> gProbeLog;
bool ProbeHandler(enEventType, cObject*) {
  gProbeLog.push_back("host '" + gProbeHost->commandText + "' instance '" +
                      gProbeHost->GetSelected()->commandText + "'");
  return true;
}

class CustomMGStateTest : public cStatesTest {
 protected:
  void SetUp() override {
    cStatesTest::SetUp();
    RegisterStates();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_dir = RO50::TPlatform::GetInstance()->GetUserFolder() + "custom_mg_state_test/" +
            info->name();
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    Profiles().SetPath(m_dir + "/prefsdb.dat");
    Profiles().Open();
    ASSERT_TRUE(Profiles().AddUser("Ann"));
    gApplication->gameController = &controller;
    gApplication->currentState = nullptr;
  }
  void TearDown() override {
    gApplication->currentState = nullptr;
    gApplication->gameController = nullptr;
    UnregisterStates();
    Profiles().ResetFile(false);
    cStatesTest::TearDown();
  }
  static cProfiles& Profiles() { return gApplication->profiles; }
  static cCustomMGState* RegisteredHost() {
    return dynamic_cast<cCustomMGState*>(GetGameState(kStateCustomMinigame));
  }
  // Stores a section as the instance's own save.
  static void StoreSection(const std::string& name, bool complete) {
    cPropertyBag bag;
    bag.SetBool("complete", complete);
    ASSERT_TRUE(Profiles().SavePropertyBag(name, &bag));
  }

  cGameController controller;
  std::string m_dir;
};

TEST_F(CustomMGStateTest, TemplatesGiveTheirClassOrAPlainInstance) {
  struct stCase {
    const char* templateName;
    int id;              // of the instance made
    const char* answer;  // the host's GetName with the instance selected
  };
  const stCase cases[] = {
      {"minigame_stones", 16, "lab_stones"},
      {"minigame_dots", 34, "lab_stones"},
      {"minigame_wires", 26, "minigame_wires"},  // its class answers its fixed name
      {"minigame_ropes", 33, "minigame_ropes"},
      {"lockbox", 35, "lab_stones"},
      {"", 35, "lab_stones"},
      {"play", 35, "lab_stones"},
      {"custom_mg_state", 35, "lab_stones"},
      {"Minigame_stones", 35, "lab_stones"},
  };
  for (const auto& c : cases) {
    cCustomMGState host;
    host.SelectCustomMinigame("lab_stones", c.templateName, true);
    cMinigameState* made = host.GetSelected();
    ASSERT_NE(made, nullptr) << c.templateName;
    EXPECT_EQ(int(made->GetStateId()), c.id) << c.templateName;
    EXPECT_EQ(made->name, "lab_stones") << c.templateName;
    EXPECT_STREQ(host.GetName(), c.answer) << c.templateName;
    EXPECT_TRUE(made->active) << c.templateName << ": entered";
    EXPECT_EQ(host.GetInstances().size(), 1u);
  }
}

TEST_F(CustomMGStateTest, TheSameNameTwiceEntersTheOneInstance) {
  cCustomMGState host;
  host.SelectCustomMinigame("s1", "minigame_stones", true);
  cMinigameState* first = host.GetSelected();
  ASSERT_NE(first, nullptr);
  // A mark on the host's maps shows whether the second call copied the maps again.
  host.RegisterHandler("Mark", ProbeHandler);
  host.SelectCustomMinigame("s1", "minigame_stones", true);
  EXPECT_EQ(host.GetSelected(), first);
  EXPECT_EQ(host.GetInstances().size(), 1u);
  EXPECT_TRUE(host.HasOwnCommand("Mark")) << "the selected instance is only entered";

  // The selected instance is entered whatever enter says.
  first->Leave();
  host.SelectCustomMinigame("s1", std::string(), false);
  EXPECT_TRUE(first->active);
}

TEST_F(CustomMGStateTest, AnUnknownNameWithoutEnterChangesNothing) {
  cCustomMGState host;
  host.SelectCustomMinigame("a", "minigame_stones", true);
  cMinigameState* a = host.GetSelected();
  a->Leave();
  host.SelectCustomMinigame("nobody", "minigame_stones", false);
  EXPECT_EQ(host.GetSelected(), a);
  EXPECT_FALSE(a->active);
  EXPECT_EQ(host.GetInstances().size(), 1u);
  EXPECT_EQ(host.GetInstances().count("nobody"), 0u);

  // A known name without enter selects it and leaves it as it is.
  host.SelectCustomMinigame("b", "", true);
  cMinigameState* b = host.GetSelected();
  b->Leave();
  host.SelectCustomMinigame("a", "", false);
  EXPECT_EQ(host.GetSelected(), a);
  EXPECT_FALSE(a->active);
  EXPECT_STREQ(host.GetName(), "a");
}

TEST_F(CustomMGStateTest, CommandsBeforeSelectionFromTheSelectedInstanceAndNoneAfterReset) {
  cCustomMGState host;
  // Before any selection: the global commands, reported as run.
  EXPECT_EQ(host.GetHandlerCount(), 61u);
  EXPECT_TRUE(host.CallHandler("ShowAchievements", enEventType(0), nullptr, nullptr));
  EXPECT_FALSE(host.CallLocalCallback("ShowAchievements", enEventType(0), nullptr, nullptr));

  host.SelectCustomMinigame("p", "lockbox", true);
  cMinigameState* p = host.GetSelected();
  // The instance is asked first: a command it gained after the copy is still found, and
  // while it runs the arguments are the instance's, not the host's.
  gProbeHost = &host;
  gProbeLog.clear();
  p->RegisterHandler("Probe", ProbeHandler);
  EXPECT_FALSE(host.HasOwnCommand("Probe"));
  EXPECT_TRUE(host.CallHandler("Probe", enEventType(0), nullptr, "args"));
  EXPECT_EQ(gProbeLog, (std::vector<std::string>{"host '' instance 'args'"}));
  int runs = 0, deletes = 0;
  p->RegisterCallback("Turn", std::make_unique<cCountingCallback>(runs, deletes));
  EXPECT_TRUE(host.CallLocalCallback("Turn", enEventType(0), nullptr, nullptr));
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(host.CallLocalCallback("Nothing", enEventType(0), nullptr, nullptr));

  host.Reset();
  EXPECT_STREQ(host.GetName(), "custom_mg_state");
  EXPECT_TRUE(host.IsSavingEnabled());
  EXPECT_FALSE(host.NeedsExitStep());
  EXPECT_EQ(host.GetSelected(), nullptr);
  EXPECT_TRUE(host.GetInstances().empty());
  EXPECT_EQ(deletes, 1);
  for (const char* name : {"ShowAchievements", "Probe", "Turn"}) {
    EXPECT_FALSE(host.CallHandler(name, enEventType(0), nullptr, nullptr)) << name;
    EXPECT_FALSE(host.CallLocalCallback(name, enEventType(0), nullptr, nullptr)) << name;
  }
  // Until the next selection.
  host.SelectCustomMinigame("q", "", true);
  EXPECT_TRUE(host.CallHandler("ShowAchievements", enEventType(0), nullptr, nullptr));
}

TEST_F(CustomMGStateTest, ResetKeepsTheHostsOwnFlags) {
  cCustomMGState host;
  host.SelectCustomMinigame("p", "", true);
  host.loaded = true;
  host.active = true;
  host.lockDepth = 2;
  host.Reset();
  EXPECT_TRUE(host.loaded);
  EXPECT_TRUE(host.active);
  EXPECT_EQ(host.lockDepth, 2);
}

TEST_F(CustomMGStateTest, DestroyingTheHostDeletesEachBorrowedCallbackOnce) {
  int runs = 0, deletes = 0;
  {
    cCustomMGState host;
    host.SelectCustomMinigame("x", "", true);
    host.GetSelected()->RegisterCallback("A", std::make_unique<cCountingCallback>(runs, deletes));
    host.GetSelected()->RegisterCallback("B", std::make_unique<cCountingCallback>(runs, deletes));
    // Selecting it again copies its callbacks into the host's own map.
    host.SelectCustomMinigame("y", "", true);
    host.SelectCustomMinigame("x", "", true);
    ASSERT_TRUE(host.HasOwnCommand("A"));
    EXPECT_TRUE(host.CallLocalCallback("B", enEventType(0), nullptr, nullptr));
    EXPECT_EQ(deletes, 0);
  }
  EXPECT_EQ(deletes, 2);
  EXPECT_EQ(runs, 1);
}

TEST_F(CustomMGStateTest, FramesEnteringAndLeavingGoToTheSelectedInstance) {
  cCustomMGState host;
  // Nothing selected: the controller's GUI and logic steps; nothing drawn.
  host.Update(0.02f);
  host.Draw();
  EXPECT_EQ(services.calls, (std::vector<std::string>{"UpdateGui", "UpdateController"}));

  host.SelectCustomMinigame("p", "", false);  // unknown, not entered: nothing made
  EXPECT_EQ(host.GetSelected(), nullptr);
  host.SelectCustomMinigame("p", "", true);
  cMinigameState* p = host.GetSelected();
  p->started = true;  // its play time runs
  p->Leave();
  host.Enter();
  EXPECT_TRUE(host.active);
  EXPECT_TRUE(p->active);
  EXPECT_EQ(host.controller, &controller);

  services.calls.clear();
  host.Update(0.5f);
  host.Draw();
  EXPECT_EQ(services.calls,
            (std::vector<std::string>{"UpdateGui", "UpdateScene", "UpdateController",
                                      "DrawLocationTransition", "DrawController 1"}));
  EXPECT_FLOAT_EQ(p->playTime, 0.5f);

  // Paused, the host runs the controller's steps itself and the instance's time stands.
  for (cGameState* paused : {static_cast<cGameState*>(&host), static_cast<cGameState*>(p)}) {
    services.calls.clear();
    paused->lockDepth = 1;
    host.Update(0.5f);
    EXPECT_EQ(services.calls, (std::vector<std::string>{"UpdateGui", "UpdateController"}));
    EXPECT_FLOAT_EQ(p->playTime, 0.5f);
    paused->lockDepth = 0;
  }

  host.Leave();
  EXPECT_FALSE(host.active);
  EXPECT_FALSE(p->active);
  // Leaving a host that is not active leaves its instance alone.
  p->Enter();
  host.Leave();
  EXPECT_TRUE(p->active);
}

TEST_F(CustomMGStateTest, SaveListsInstancesInNameOrderWithASectionEach) {
  cCustomMGState host;
  host.SelectCustomMinigame("b", "minigame_wires", true);
  host.SelectCustomMinigame("a", "", true);
  host.GetInstances()["a"]->complete = true;
  host.GetInstances()["b"]->started = true;
  host.SelectCustomMinigame("b", "", false);

  controller.saveInProgress = true;
  EXPECT_STREQ(host.GetName(), "custom_mg_state") << "the section's name while saving";
  cPropertyBag bag;
  host.SaveState(bag);
  controller.saveInProgress = false;
  EXPECT_STREQ(host.GetName(), "minigame_wires");

  int32_t count = -1, type0 = -1, type1 = -1;
  std::string current, name0, name1;
  EXPECT_TRUE(bag.GetInt("custom_mg_cnt", count));
  EXPECT_EQ(count, 2);
  EXPECT_TRUE(bag.GetString("custom_current", current));
  EXPECT_EQ(current, "b") << "the name member, not the class's fixed name";
  EXPECT_TRUE(bag.GetString("name_0", name0));
  EXPECT_TRUE(bag.GetString("name_1", name1));
  EXPECT_TRUE(bag.GetInt("type_0", type0));
  EXPECT_TRUE(bag.GetInt("type_1", type1));
  EXPECT_EQ(name0, "a");
  EXPECT_EQ(type0, 35);
  EXPECT_EQ(name1, "b");
  EXPECT_EQ(type1, 26);
  EXPECT_EQ(bag.GetCount(), 6);

  for (const auto& [section, want] : {std::pair<const char*, bool>{"a", true}, {"b", false}}) {
    cPropertyBag own;
    ASSERT_TRUE(Profiles().LoadPropertyBag(section, &own)) << section;
    bool complete = !want;
    EXPECT_TRUE(own.GetBool("complete", complete)) << section;
    EXPECT_EQ(complete, want) << section;
  }
  // Nothing selected: no custom_current.
  cCustomMGState empty;
  cPropertyBag none;
  empty.SaveState(none);
  std::string absent;
  EXPECT_FALSE(none.GetString("custom_current", absent));
  int32_t zero = -1;
  EXPECT_TRUE(none.GetInt("custom_mg_cnt", zero));
  EXPECT_EQ(zero, 0);
}

// An instance whose settings turn saving off is written nowhere: not in the list, not as the
// current one, no section of its own; the others are saved as before. Read from the settings
// also for an instance a load made and nobody entered since.
TEST_F(CustomMGStateTest, AnInstanceWithSavingOffIsNotSaved) {
  ASSERT_TRUE(XmlParseDocument(controller.gameSettings,
                               "<root><quiet saving_enabled='false'/>"
                               "<loud saving_enabled='true'/></root>"));
  for (const bool quietSelected : {true, false}) {
    SCOPED_TRACE(quietSelected ? "the quiet one selected" : "the loud one selected");
    cCustomMGState host;
    host.SelectCustomMinigame("loud", "", true);
    host.SelectCustomMinigame("quiet", "", true);
    host.GetInstances()["quiet"]->complete = true;
    EXPECT_FALSE(host.GetInstances()["quiet"]->IsSavingEnabled());
    if (!quietSelected) host.SelectCustomMinigame("loud", "", false);

    cPropertyBag bag;
    host.SaveState(bag);
    int32_t count = -1;
    std::string name0, name1, current;
    EXPECT_TRUE(bag.GetInt("custom_mg_cnt", count));
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(bag.GetString("name_0", name0));
    EXPECT_EQ(name0, "loud");
    EXPECT_FALSE(bag.GetString("name_1", name1));
    EXPECT_EQ(bag.GetString("custom_current", current), !quietSelected);
    if (!quietSelected) {
      EXPECT_EQ(current, "loud");
    }
    cPropertyBag own;
    EXPECT_FALSE(Profiles().LoadPropertyBag("quiet", &own)) << "no section of its own";
    EXPECT_TRUE(Profiles().LoadPropertyBag("loud", &own));

    // Loaded back: only the saved instance, and a fresh quiet one when content asks again.
    cCustomMGState loaded;
    loaded.LoadState(bag);
    EXPECT_EQ(loaded.GetInstances().size(), 1u);
    loaded.SelectCustomMinigame("quiet", "", true);
    EXPECT_FALSE(loaded.GetSelected()->complete);
  }

  // A list written when the quiet instance was still saved: loaded, it is not written again.
  cPropertyBag old;
  old.SetInt("custom_mg_cnt", 2);
  old.SetString("name_0", "loud");
  old.SetInt("type_0", 35);
  old.SetString("name_1", "quiet");
  old.SetInt("type_1", 35);
  cCustomMGState host;
  host.LoadState(old);
  ASSERT_EQ(host.GetInstances().size(), 2u);
  cPropertyBag again;
  host.SaveState(again);
  int32_t count = -1;
  EXPECT_TRUE(again.GetInt("custom_mg_cnt", count));
  EXPECT_EQ(count, 1);
  XmlReleaseDocument(controller.gameSettings);
}

TEST_F(CustomMGStateTest, LoadRebuildsTheInstancesAndTheSelection) {
  cCustomMGState saved;
  saved.SelectCustomMinigame("b", "minigame_stones", true);
  saved.SelectCustomMinigame("a", "minigame_wires", true);
  saved.GetSelected()->complete = true;
  cPropertyBag bag;
  saved.SaveState(bag);
  ASSERT_TRUE(bag.Serialize());

  cCustomMGState host;
  host.SelectCustomMinigame("old", "", true);  // replaced by the load
  host.LoadState(bag);
  const auto instances = host.GetInstances();
  ASSERT_EQ(instances.size(), 2u);
  ASSERT_EQ(instances.count("a"), 1u);
  ASSERT_EQ(instances.count("b"), 1u);
  EXPECT_EQ(int(instances.at("a")->GetStateId()), 26);
  EXPECT_EQ(int(instances.at("b")->GetStateId()), 16);
  EXPECT_EQ(instances.at("a")->name, "a");
  EXPECT_EQ(instances.at("b")->name, "b");
  EXPECT_TRUE(instances.at("a")->complete) << "from its own section";
  EXPECT_FALSE(instances.at("b")->complete);
  EXPECT_EQ(host.GetSelected(), instances.at("a"));
  EXPECT_STREQ(host.GetName(), "minigame_wires");
  EXPECT_EQ(host.GetHandlerCount(), 73u)
      << "the selected instance's commands: the global ones and the twelve of a mini-game";
}

TEST_F(CustomMGStateTest, DamagedListsLoadWhatTheyCan) {
  StoreSection("with_section", true);
  struct stEntry {
    const char* name;
    int32_t type;
  };
  struct stCase {
    const char* label;
    int32_t count;
    std::vector<stEntry> entries;
    const char* current;
    std::vector<std::pair<const char*, int>> want;  // name, id of the loaded instance
    const char* selected;                           // null: none
  };
  const stCase cases[] = {
      {"types that name no mini-game", 4, {{"t5", 5}, {"tneg", -3}, {"t99", 99}, {"t35", 35}},
       "t5", {{"t35", 35}, {"t5", 35}, {"t99", 35}, {"tneg", 35}}, "t5"},
      {"a huge count ends at the first missing name", 2147483647, {{"x", 16}, {"y", 35}},
       "", {{"x", 16}, {"y", 35}}, nullptr},
      {"each name keeps the type of its own index", 2, {{"z", 16}, {"a", 26}},
       "z", {{"a", 26}, {"z", 16}}, "z"},
      {"a current name that is not loaded selects none", 1, {{"m", 18}}, "gone",
       {{"m", 18}}, nullptr},
      {"a negative count loads nothing", -5, {{"n", 16}}, "n", {}, nullptr},
  };
  for (const auto& c : cases) {
    cPropertyBag bag;
    bag.SetInt("custom_mg_cnt", c.count);
    if (*c.current) bag.SetString("custom_current", c.current);
    for (size_t i = 0; i < c.entries.size(); ++i) {
      bag.SetString("name_" + std::to_string(i), c.entries[i].name);
      bag.SetInt("type_" + std::to_string(i), c.entries[i].type);
    }
    bag.SetSection("custom_mg");
    cCustomMGState host;
    RO50::pfTakeDbgCapture();
    host.LoadState(bag);
    const std::string dbg = RO50::pfTakeDbgCapture();
    // A selection of no saved instance is damage, and said.
    EXPECT_EQ(dbg.find("section 'custom_mg': custom_current '" + std::string(c.current) +
                       "' names no saved instance") != std::string::npos,
              *c.current && !c.selected)
        << c.label << ": " << dbg;
    const auto instances = host.GetInstances();
    ASSERT_EQ(instances.size(), c.want.size()) << c.label;
    for (const auto& [name, id] : c.want) {
      ASSERT_EQ(instances.count(name), 1u) << c.label << ": " << name;
      EXPECT_EQ(int(instances.at(name)->GetStateId()), id) << c.label << ": " << name;
      EXPECT_FALSE(instances.at(name)->complete) << "no section: the empty bag";
    }
    if (c.selected) {
      ASSERT_NE(host.GetSelected(), nullptr) << c.label;
      EXPECT_EQ(host.GetSelected()->name, c.selected) << c.label;
    } else {
      EXPECT_EQ(host.GetSelected(), nullptr) << c.label;
      EXPECT_EQ(host.GetHandlerCount(), 0u) << c.label;
    }
  }
  // An instance whose section exists reads it.
  cPropertyBag bag;
  bag.SetInt("custom_mg_cnt", 1);
  bag.SetString("name_0", "with_section");
  bag.SetInt("type_0", 35);
  cCustomMGState host;
  host.LoadState(bag);
  EXPECT_TRUE(host.GetInstances().at("with_section")->complete);
}

TEST_F(CustomMGStateTest, TheControllersSaveAndLoadUseTheHostsOwnSection) {
  cCustomMGState* host = RegisteredHost();
  ASSERT_NE(host, nullptr);
  host->SelectCustomMinigame("lockbox_puzzle", "lockbox", true);
  host->loaded = true;
  controller.saveInProgress = true;
  controller.SaveStates();
  controller.saveInProgress = false;
  cPropertyBag section;
  ASSERT_TRUE(Profiles().LoadPropertyBag("custom_mg_state", &section));
  EXPECT_FALSE(Profiles().LoadPropertyBag("lockbox_puzzle_ce", &section));

  UnregisterStates();
  RegisterStates();
  host = RegisteredHost();
  controller.LoadStates();
  ASSERT_NE(host->GetSelected(), nullptr);
  EXPECT_EQ(host->GetSelected()->name, "lockbox_puzzle");
  EXPECT_EQ(int(host->GetSelected()->GetStateId()), 35);
}

TEST_F(CustomMGStateTest, RegistryLookupsGoThroughTheHost) {
  cCustomMGState* host = RegisteredHost();
  ASSERT_NE(host, nullptr);
  ASSERT_NE(dynamic_cast<cMinigameState*>(GetGameState(kStateMinigameWires)), nullptr);

  // Nothing selected while current: no active state.
  gApplication->currentState = host;
  EXPECT_EQ(GetActiveGameState(), nullptr);

  host->SelectCustomMinigame("my_stones", "minigame_stones", true);
  host->SelectCustomMinigame("my_wires", "minigame_wires", true);
  host->SelectCustomMinigame("plain", "", true);
  for (const auto& [name, instance] : host->GetInstances()) instance->Leave();
  cMinigameState* stones = host->GetInstances().at("my_stones");

  // Found through the host, selected and not entered.
  EXPECT_EQ(FindStateByName("my_stones"), host);
  EXPECT_EQ(host->GetSelected(), stones);
  EXPECT_FALSE(stones->active);
  EXPECT_EQ(GetActiveGameState(), stones);

  // With a plain instance selected the wires' class name is the registered state's.
  host->SelectCustomMinigame("plain", "", false);
  EXPECT_EQ(FindStateByName("minigame_wires"), GetGameState(kStateMinigameWires));
  // A wires instance answers its class name, so its own name is not found...
  EXPECT_EQ(FindStateByName("my_wires"), nullptr);
  // ...but the lookup selected it, and now the class name finds the host.
  EXPECT_EQ(host->GetSelected(), host->GetInstances().at("my_wires"));
  EXPECT_EQ(FindStateByName("minigame_wires"), host);

  gApplication->currentState = GetGameState(kStatePlay);
  EXPECT_EQ(GetActiveGameState(), GetGameState(kStatePlay));
}

TEST_F(CustomMGStateTest, ProgramServicesReachTheHost) {
  cProgramNeighbourServices program;
  EXPECT_FALSE(program.ResetCustomMinigame()) << "nothing selected";
  EXPECT_TRUE(program.SelectCustomMinigame("lockbox_puzzle", "lockbox", true));
  cMinigameState* made = RegisteredHost()->GetSelected();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->name, "lockbox_puzzle");
  made->playTime = 3;
  made->lockDepth = 1;
  EXPECT_TRUE(program.ResetCustomMinigame());
  EXPECT_EQ(RegisteredHost()->GetSelected(), made) << "only the instance is reset";
  EXPECT_FLOAT_EQ(made->playTime, 0.0f);
  EXPECT_EQ(made->lockDepth, 0);
  EXPECT_FALSE(made->active);

  UnregisterStates();
  EXPECT_FALSE(program.SelectCustomMinigame("x", "", true)) << "no host registered";
  EXPECT_FALSE(program.ResetCustomMinigame());
}

TEST_F(CustomMGStateTest, RegisteredMinigamesAreMinigameStatesWithTheirIdsAndNames) {
  for (int id = kStateMinigameStones; id <= kStateMinigameDots; ++id) {
    auto* minigame = dynamic_cast<cMinigameState*>(GetGameState(id));
    ASSERT_NE(minigame, nullptr) << "id " << id;
    minigame->name = "renamed";
    const bool fixed = HasFixedMinigameName(id);
    EXPECT_STREQ(minigame->GetName(), fixed ? GetGameStateName(id) : "renamed") << "id " << id;
  }
  cMinigameState plain;
  EXPECT_EQ(int(plain.GetStateId()), 35);
  EXPECT_STREQ(plain.GetName(), "minigame");
}
}  // namespace

namespace {
// A mini-game reads its skip time on its first entry when there is a game settings document,
// and again when asked; in custom mode that is the custom skip recharge.
TEST_F(CustomMGStateTest, SkipTimeIsReadOnFirstEntryAndOnRefresh) {
  controller.SetFlag("custom_mode", true);
  controller.customMode.skipRecharge = 42.0f;
  cMinigameState minigame(kStateMinigameStones);
  minigame.Enter();
  EXPECT_FLOAT_EQ(minigame.skipTime, 0.0f) << "no game settings document: nothing read";
  minigame.RefreshSkipTime();
  EXPECT_FLOAT_EQ(minigame.skipTime, 42.0f);
  controller.customMode.skipRecharge = 17.0f;
  minigame.Enter();  // active already: nothing
  EXPECT_FLOAT_EQ(minigame.skipTime, 42.0f);
  minigame.RefreshSkipTime();
  EXPECT_FLOAT_EQ(minigame.skipTime, 17.0f);
  minigame.Reset();
  EXPECT_FLOAT_EQ(minigame.skipTime, 0.0f);
  EXPECT_FALSE(minigame.active);
  controller.SetFlag("custom_mode", false);
}
}  // namespace
