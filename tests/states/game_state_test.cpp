// The game-state base: its defaults, the two command maps and the command lookup.
#include "app/game_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panels/panel_commands.h"
#include "states/global_commands.h"

namespace {
// What the commands of the test saw.
struct stCall {
  std::string who;
  int event;
  cObject* target;
  std::string text;
};
std::vector<stCall> gCalls;
cGameState* gRunning = nullptr;

bool FreeCommand(enEventType event, cObject* target) {
  gCalls.push_back({"handler", int(event), target, gRunning ? gRunning->commandText : ""});
  return false;
}
bool OtherFreeCommand(enEventType event, cObject* target) {
  gCalls.push_back({"other", int(event), target, ""});
  return true;
}

class cTestState : public cGameState {
 public:
  enGameStateId GetStateId() const override { return kStateShop; }
  const char* GetName() const override { return "shop"; }
  bool Member(enEventType event, cObject* target) {
    gCalls.push_back({"binder", int(event), target, commandText});
    return false;
  }
};

// A callback that reports its destruction, to see that the state owns its binders.
struct cCountingStateCallback : cLocalCallback {
  explicit cCountingStateCallback(int& deaths) : m_deaths(deaths) {}
  ~cCountingStateCallback() override { ++m_deaths; }
  bool Invoke(enEventType, cObject*) override { return true; }
  int& m_deaths;
};

// How the script executor runs a command: the handler map first, then the binder map.
bool RunCommand(cGameState& state, const std::string& name, cObject* target, const char* text) {
  gRunning = &state;
  const bool found = state.CallHandler(name, enEventType(3), target, text) ||
                     state.CallLocalCallback(name, enEventType(3), target, text);
  gRunning = nullptr;
  return found;
}

class GameStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gCalls.clear();
    // Every state starts with the global commands, which the program adds at start-up.
    RegisterPanelCommands();
    RegisterStateCommands();
  }
};

// The panels and the states add every global command the GUI files and the states call by
// name, and the table holds exactly those: a command renamed on one side only is caught here
// (and refuses the program's start).
TEST_F(GameStateTest, ThePanelsAndStatesAddEveryExpectedGlobalCommand) {
  EXPECT_EQ(MissingGlobalCommands(), std::vector<std::string>());
  EXPECT_EQ(GetGlobalCommandCount(), 61u);
}

TEST_F(GameStateTest, CommandLookupByMap) {
  struct stCase {
    const char* name;
    bool handler;
    bool binder;
    bool found;
    const char* ran;  // who ran, "" when nothing did
  };
  const stCase cases[] = {
      {"OnlyHandler", true, false, true, "handler"},
      {"OnlyBinder", false, true, true, "binder"},
      {"Both", true, true, true, "handler"},  // the handler map is asked first
      {"Absent", false, false, false, ""},
  };
  for (const auto& c : cases) {
    cTestState state;
    if (c.handler) state.RegisterHandler(c.name, FreeCommand);
    if (c.binder) state.BindCommand(c.name, &cTestState::Member);
    gCalls.clear();
    auto* target = reinterpret_cast<cObject*>(&state);
    EXPECT_EQ(RunCommand(state, c.name, target, "arg"), c.found) << c.name;
    if (*c.ran) {
      ASSERT_EQ(gCalls.size(), 1u) << c.name;
      EXPECT_EQ(gCalls[0].who, c.ran) << c.name;
      EXPECT_EQ(gCalls[0].event, 3) << c.name;
      EXPECT_EQ(gCalls[0].target, target) << c.name;
      EXPECT_EQ(gCalls[0].text, "arg") << c.name << ": the arguments while it runs";
    } else {
      EXPECT_TRUE(gCalls.empty()) << c.name;
    }
    EXPECT_EQ(state.commandText, "") << c.name << ": cleared after the command";
  }
}

TEST_F(GameStateTest, CommandNamesAreExact) {
  cTestState state;
  state.RegisterHandler("Jump", FreeCommand);
  EXPECT_FALSE(RunCommand(state, "jump", nullptr, nullptr));
  EXPECT_FALSE(RunCommand(state, "Jump ", nullptr, nullptr));
  EXPECT_TRUE(RunCommand(state, "Jump", nullptr, nullptr));
  ASSERT_EQ(gCalls.size(), 1u);
  EXPECT_EQ(gCalls[0].text, "") << "a null text leaves the command text empty";
}

TEST_F(GameStateTest, AbsentCommandLeavesCommandTextAlone) {
  cTestState state;
  state.commandText = "kept";
  EXPECT_FALSE(state.CallHandler("Nothing", enEventType(0), nullptr, "new"));
  EXPECT_FALSE(state.CallLocalCallback("Nothing", enEventType(0), nullptr, "new"));
  EXPECT_EQ(state.commandText, "kept");
}

TEST_F(GameStateTest, RegisteringAgainKeepsTheLast) {
  cTestState state;
  state.RegisterHandler("Cmd", FreeCommand);
  state.RegisterHandler("Cmd", OtherFreeCommand);
  EXPECT_TRUE(RunCommand(state, "Cmd", nullptr, nullptr));
  ASSERT_EQ(gCalls.size(), 1u);
  EXPECT_EQ(gCalls[0].who, "other");

  int deaths = 0;
  state.RegisterCallback("Cb", std::make_unique<cCountingStateCallback>(deaths));
  state.RegisterCallback("Cb", std::make_unique<cCountingStateCallback>(deaths));
  EXPECT_EQ(deaths, 1) << "the replaced binder is deleted";
}

TEST_F(GameStateTest, StateOwnsItsBinders) {
  int deaths = 0;
  {
    cTestState state;
    state.RegisterCallback("A", std::make_unique<cCountingStateCallback>(deaths));
    state.RegisterCallback("B", std::make_unique<cCountingStateCallback>(deaths));
  }
  EXPECT_EQ(deaths, 2);
}

TEST_F(GameStateTest, BaseRegistersTheGlobalCommandsInEveryState) {
  cTestState state;
  EXPECT_EQ(state.GetHandlerCount(), 61u);
  const char* samples[] = {"ShowIngameMenu", "OpenOptionsDialog", "OptionsVOVolume",
                           "GoalsLastPage", "ShowShop", "ApplyAbility",
                           "HopsPenaltyTimeChange", "HintTeleportCancel"};
  for (const char* name : samples) EXPECT_TRUE(state.HasHandler(name)) << name;
  EXPECT_FALSE(state.HasCallback("ShowShop"));
  // A state may replace a global command with its own.
  state.RegisterHandler("ShowShop", FreeCommand);
  EXPECT_EQ(state.GetHandlerCount(), 61u);
  EXPECT_TRUE(RunCommand(state, "ShowShop", nullptr, "x"));
  ASSERT_EQ(gCalls.size(), 1u);
  EXPECT_EQ(gCalls[0].who, "handler");
}

TEST_F(GameStateTest, FreshStateDefaultsAndReset) {
  cTestState state;
  EXPECT_TRUE(state.IsSavingEnabled());
  EXPECT_TRUE(state.IsLocationState());
  EXPECT_FALSE(state.UpdateWhenPaused());
  EXPECT_FALSE(state.NeedsExitStep());
  EXPECT_FALSE(state.active);
  EXPECT_FALSE(state.loaded);
  EXPECT_EQ(state.lockDepth, 0);

  state.Enter();
  EXPECT_TRUE(state.active);
  state.loaded = true;
  state.lockDepth = 2;
  state.Reset();
  EXPECT_FALSE(state.active);
  EXPECT_FALSE(state.loaded);
  EXPECT_EQ(state.lockDepth, 0) << "Reset on a paused state clears the pause";
}
}  // namespace
