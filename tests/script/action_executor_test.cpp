/*
 * Runs lists of script actions against two recording states, play and hog, and checks what
 * happened at once and what was put off. An action that names an unknown command is looked up in
 * the current state's commands, or in those of the state it names. Work that must wait, such as a
 * command for a state still to come or a deferred move, is parked in the controller as a
 * continuation. RunContinuations then resumes the parked work, after SwitchTo where a state change
 * is involved. The flags, variables and recorded calls show how far a list ran.
 */
#include "script/action_executor.h"

#include <memory>
#include <string>
#include <vector>

#include "app/game_state.h"
#include "app/state_registry.h"
#include "platform/framework/debug.h"
#include "scene/event.h"
#include "scene/object.h"
#include "script_test_support.h"

namespace {

// One command as the handler saw it. The text is copied because the state clears commandText once
// the command is over, and the target is kept just to compare addresses.
struct stCommandCall {
  std::string command;
  int event;
  cObject* target;
  std::string text;
};
// Global because Ping is static and has no object to store its calls in. SetUp empties it so that
// tests do not see each other's calls.
std::vector<stCommandCall> gCalls;

// A state that records the commands it runs. "Ping" is a plain handler, "OpenChest" a bound
// member; the hog state registers OpenChest, the play state only Ping.
class cRecordingState : public cGameState {
 public:
  // Leaving OpenChest out of play makes it a command that exists but is not known until hog is
  // current or is named by the action.
  explicit cRecordingState(enGameStateId id, bool knowsChest) : m_id(id) {
    RegisterHandler("Ping", Ping);
    if (knowsChest) BindCommand("OpenChest", &cRecordingState::OpenChest);
  }
  enGameStateId GetStateId() const override { return m_id; }
  const char* GetName() const override { return GetGameStateName(m_id); }
  void PreInit() override { ++preInits; }
  bool OpenChest(enEventType event, cObject* target) {
    gCalls.push_back({"OpenChest", event, target, commandText});
    return true;
  }
  // Without an object of its own it must reach the argument text through the current state, where
  // OpenChest reads its own member.
  static bool Ping(enEventType event, cObject* target) {
    gCalls.push_back({"Ping", event, target, gApplication->currentState->commandText});
    return false;  // the answer is ignored
  }
  // Counts PreInit calls, to show that the requested state is prepared before the switch is made.
  int preInits = 0;

 private:
  enGameStateId m_id;
};

class ExecutorTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    gCalls.clear();
    // The states are members of this fixture and die with it, so the global table gets its old
    // pointers back in TearDown.
    m_savedPlay = gGameStates[kStatePlay];
    m_savedHog = gGameStates[kStateHog];
    gGameStates[kStatePlay] = &play;
    gGameStates[kStateHog] = &hog;
    gApplication->currentState = &play;
    hall = LoadObjectFixture("executor.xml");
    ASSERT_TRUE(hall);
  }
  void TearDown() override {
    // The objects go first, while the states and the base fixture's set-up still stand.
    hall.reset();
    gGameStates[kStatePlay] = m_savedPlay;
    gGameStates[kStateHog] = m_savedHog;
    ScriptTest::TearDown();
  }
  // The children's names in drawing order.
  std::string Order(cObject* parent) {
    std::string out;
    // The names are joined without a separator, so the fixture's four children read "abcd" and
    // later ones such as box and rope read "boxrope". The last name is drawn on top.
    for (cObject* c : parent->GetChildren()) out += c->GetName();
    return out;
  }
  const std::vector<cScriptAction*>& Actions(cObject* object, int type) {
    // The object must have a handler for this event. The returned list belongs to the handler and
    // is valid as long as that lives.
    return object->GetEvent(type)->actions;
  }
  // The state switch the application performs between two updates.
  void SwitchTo(cGameState* state) {
    gApplication->currentState = state;
    // The request has to be cleared too: while one is pending, an unknown command is parked and
    // not given up.
    gApplication->requestedStateId = kStateNone;
  }
  bool Flag(const char* name) { return controller->GetFlag(name); }

  cRecordingState play{kStatePlay, false};
  cRecordingState hog{kStateHog, true};
  std::unique_ptr<cObject> hall;

 private:
  cGameState* m_savedPlay = nullptr;
  cGameState* m_savedHog = nullptr;
};

TEST_F(ExecutorTest, EmptyListRunsToItsEnd) {
  EXPECT_TRUE(ExecuteActions(hall.get(), {}, OnStart));
}

TEST_F(ExecutorTest, CommandsThroughBothMaps) {
  auto room = LoadObjectSnippet(R"(<object name="room"><object name="box"/>
      <event type="OnMouseClick">
        <action type="Ping" object="box" arguments="1 2"/>
        <action type="CallFunction" function="OpenChest" state="hog"/>
        <action type="SetFlag" flag="after"/>
      </event></object>)");
  room->OnEvent(OnMouseClick, false);
  ASSERT_EQ(gCalls.size(), 2u);
  EXPECT_EQ(gCalls[0].command, "Ping");
  EXPECT_EQ(gCalls[0].target, room->FindChild("box", false));
  EXPECT_EQ(gCalls[0].event, OnMouseClick);
  EXPECT_EQ(gCalls[0].text, "1 2");
  EXPECT_EQ(gCalls[1].command, "OpenChest");
  EXPECT_EQ(gCalls[1].target, room.get()) << "no object: the context";
  EXPECT_EQ(gCalls[1].text, "") << "no arguments: an empty text";
  EXPECT_EQ(play.commandText, "") << "cleared after the command";
  EXPECT_TRUE(Flag("after")) << "a handled command goes on, whatever it answered";
}

TEST_F(ExecutorTest, UnknownCommandWithoutSwitchStopsTheList) {
  // False means the list was broken off. No state switch is pending, so waiting could not help and
  // nothing is parked.
  EXPECT_FALSE(ExecuteActions(hall.get(), Actions(hall.get(), OnHide), OnHide));
  EXPECT_FALSE(Flag("after_unknown"));
  EXPECT_EQ(controller->GetContinuationCount(), 0u);
}

TEST_F(ExecutorTest, MissingTargetSkipsMissingStateStops) {
  EXPECT_FALSE(ExecuteActions(hall.get(), Actions(hall.get(), OnTimer), OnTimer));
  EXPECT_TRUE(gCalls.empty());
  EXPECT_FALSE(Flag("after_missing_state"));
  // With no current state every command stops its list.
  gApplication->currentState = nullptr;
  auto list = LoadObjectSnippet(
      R"(<object name="x"><event type="OnShow"><action type="Ping"/></event></object>)");
  // Ping is known to play, so the missing current state is the one reason for this list to stop.
  EXPECT_FALSE(ExecuteActions(list.get(), Actions(list.get(), OnShow), OnShow));
}

TEST_F(ExecutorTest, CommandOfTheNextStateWaitsForTheSwitch) {
  // True although the list was cut short: the command is parked and counts as taken care of,
  // unlike the unknown command that returns false.
  EXPECT_TRUE(ExecuteActions(hall.get(), Actions(hall.get(), OnShow), OnShow));
  EXPECT_EQ(hog.preInits, 1);
  EXPECT_EQ(gApplication->requestedStateId, kStateHog);
  EXPECT_TRUE(gCalls.empty());
  EXPECT_FALSE(Flag("after_call")) << "the rest of the list is not run";
  EXPECT_EQ(controller->GetContinuationCount(), 1u);

  SwitchTo(&hog);
  controller->RunContinuations();
  ASSERT_EQ(gCalls.size(), 1u);
  EXPECT_EQ(gCalls[0].command, "OpenChest");
  // The parked record carries everything the call needs, its target, event and argument text,
  // since the list that made it has long returned.
  EXPECT_EQ(gCalls[0].target, hall->FindChild("c", false));
  EXPECT_EQ(gCalls[0].event, OnShow);
  EXPECT_EQ(gCalls[0].text, "gold 3");
  EXPECT_FALSE(Flag("after_call")) << "not now, not later";
  EXPECT_EQ(controller->GetContinuationCount(), 0u);
  // A second run finds nothing, as records are used up by the first.
  controller->RunContinuations();
  EXPECT_EQ(gCalls.size(), 1u);
}

TEST_F(ExecutorTest, StillUnknownAfterTheSwitchIsDropped) {
  // Set by hand to stand for a switch already asked for. That alone decides that the unknown
  // command is parked.
  gApplication->requestedStateId = kStateHog;
  EXPECT_TRUE(ExecuteActions(hall.get(), Actions(hall.get(), OnHide), OnHide));
  EXPECT_EQ(controller->GetContinuationCount(), 1u);
  EXPECT_FALSE(Flag("after_unknown"));
  SwitchTo(&hog);
  // hog does not know the command either and no further switch is pending, so it is dropped for
  // good.
  controller->RunContinuations();
  EXPECT_EQ(controller->GetContinuationCount(), 0u);
  EXPECT_FALSE(Flag("after_unknown"));
}

TEST_F(ExecutorTest, ItemsParkedWhileResumingAreDropped) {
  gApplication->requestedStateId = kStateHog;
  hall->OnEvent(OnHide, false);
  ASSERT_EQ(controller->GetContinuationCount(), 1u);
  // Another switch is pending when the list runs: the call parks itself again, and that
  // record goes with the list.
  gApplication->requestedStateId = kStateCutscene;
  controller->RunContinuations();
  EXPECT_EQ(controller->GetContinuationCount(), 0u);

  // A deferred move parked by a resumed action is lost the same way.
  hall->OnEvent(OnMouseClick, false);
  ASSERT_EQ(controller->GetContinuationCount(), 2u);
  cScriptAction* move = Actions(hall.get(), OnMouseClick)[0];
  // Parking clears deffered so that the resumed action really moves. Setting it again makes the
  // move of a park itself a second time, into a list that is about to be emptied.
  move->deffered = true;  // as if authored again: the resumed run parks once more
  controller->RunContinuations();
  EXPECT_EQ(controller->GetContinuationCount(), 0u);
  EXPECT_EQ(Order(hall.get()), "acdb") << "b moved; the re-parked move of a never ran";
}

TEST_F(ExecutorTest, DeferredMovesOnTwoSiblings) {
  hall->OnEvent(OnMouseClick, false);
  EXPECT_TRUE(Flag("after_moves")) << "a deferred move does not end the list";
  EXPECT_EQ(Order(hall.get()), "abcd") << "nothing moves during the event";
  EXPECT_EQ(controller->GetContinuationCount(), 2u);
  controller->RunContinuations();
  // The moves run in the order they were parked: a to the top gives "bcda", then b gives "cdab".
  EXPECT_EQ(Order(hall.get()), "cdab");
  for (cScriptAction* a : Actions(hall.get(), OnMouseClick)) {
    if (a->type == kActionMoveObjectOnTop) {
      // A move that succeeded sets the flag back to true, which prepares the action for its next
      // run.
      EXPECT_TRUE(a->deffered) << a->object;
    }
  }
  // Every run defers again.
  hall->OnEvent(OnMouseClick, false);
  EXPECT_EQ(controller->GetContinuationCount(), 2u);
}

TEST_F(ExecutorTest, MoveAuthoredNotDeferredMovesAtOnceTheFirstTime) {
  hall->OnEvent(OnMouseDown, false);
  // d goes from last to first during the event itself, with nothing parked.
  EXPECT_EQ(Order(hall.get()), "dabc");
  EXPECT_EQ(controller->GetContinuationCount(), 0u);
  // The same step that restores the flag after a deferred move also sets it here, so the authored
  // value counts for the first run alone.
  EXPECT_TRUE(Actions(hall.get(), OnMouseDown)[0]->deffered);
  hall->OnEvent(OnMouseDown, false);
  EXPECT_EQ(controller->GetContinuationCount(), 1u) << "later runs are deferred";
}

TEST_F(ExecutorTest, MoveWithoutParentLeavesTheFlagFalse) {
  cScriptAction* move = Actions(hall.get(), OnMouseUp)[0];
  hall->OnEvent(OnMouseUp, false);
  EXPECT_EQ(controller->GetContinuationCount(), 1u);
  controller->RunContinuations();
  // Parking cleared the flag, and with no parent to reorder there is no successful move to set it
  // back.
  EXPECT_FALSE(move->deffered);
  hall->OnEvent(OnMouseUp, false);
  EXPECT_EQ(controller->GetContinuationCount(), 0u) << "not deferred any more";
  EXPECT_FALSE(move->deffered);
}

TEST_F(ExecutorTest, ContinuationOfADeletedObjectIsDropped) {
  hall->OnEvent(OnMouseClick, false);
  cObject* a = hall->FindChild("a", false);
  // Taken out of the parent before it is deleted, so that hall does not keep a dead pointer among
  // its children.
  hall->RemoveChild(a);
  delete a;
  controller->RunContinuations();
  // The move of a is dropped with its object, but the record for b is still good: "bcd" becomes
  // "cdb".
  EXPECT_EQ(Order(hall.get()), "cdb");
}

TEST_F(ExecutorTest, ContinuationOfADeletedHandlerIsDropped) {
  auto room = LoadObjectSnippet(R"(<object name="room"><object name="box"/>
      <object name="lever"><event type="OnMouseClick">
        <action type="MoveObjectOnTop" object="box"/></event></object>
      <object name="rope"/></object>)");
  cObject* lever = room->FindChild("lever", false);
  lever->OnEvent(OnMouseClick, false);
  ASSERT_EQ(controller->GetContinuationCount(), 1u);
  room->RemoveChild(lever);
  delete lever;  // its handler and the parked action go with it
  controller->RunContinuations();
  // box is still there and could be moved, but the action to resume is gone. Had the move run, the
  // order would be "ropebox".
  EXPECT_EQ(Order(room.get()), "boxrope");
  EXPECT_EQ(controller->GetContinuationCount(), 0u);
}

TEST_F(ExecutorTest, MessageFlagOnlyDuringItsEvent) {
  hall->OnEvent(OnTimerEnd, false);
  EXPECT_TRUE(Flag("heard_hello"));
  EXPECT_FALSE(Flag("$hello"));
  // Cleared afterwards also when it was set before.
  controller->SetFlag("heard_hello", false);
  // A flag that was true before the message is not put back afterwards. Once delivered, the
  // message leaves it false.
  controller->SetFlag("$hello", true);
  controller->SetFlag("$lost", true);
  hall->OnEvent(OnTimerEnd, false);
  EXPECT_TRUE(Flag("heard_hello"));
  EXPECT_FALSE(Flag("$hello"));
  EXPECT_TRUE(Flag("$lost")) << "a message without target leaves its flag alone";
}

TEST_F(ExecutorTest, MessageToAMissingTargetCreatesNoFlag) {
  hall->OnEvent(OnTimerEnd, false);
  // Looks in the flag table itself, because GetFlag cannot tell a flag that is false from one that
  // was never made.
  EXPECT_EQ(controller->GetFlags().count("$lost"), 0u);
  controller->SendMessage(nullptr, "$nobody", true);
  EXPECT_EQ(controller->GetFlags().count("$nobody"), 0u);
}

TEST_F(ExecutorTest, EventsAndVariables) {
  controller->ModifyIntVar("bonus", 4, kVarSet);
  hall->OnEvent(OnComplete, false);
  EXPECT_FALSE(Flag("d_shown")) << "event names are case-sensitive";
  EXPECT_EQ(controller->GetIntVar("successes"), 1);
  EXPECT_EQ(controller->GetIntVar("fails"), 1) << "reached through the recursion";
  EXPECT_EQ(controller->GetIntVar("score"), 4) << "created from 0 by += with a variable";
}

TEST_F(ExecutorTest, AnEventThatRaisesItselfEndsWithADebugLine) {
  auto echo = LoadObjectSnippet(R"(<object name="echo"><event type="OnShow">
      <action type="SetVar" expr="depth += 1"/>
      <action type="SendEvent" event="OnShow"/>
      <action type="SetVar" expr="unwound += 1"/>
    </event></object>)");
  // Empties the captured output, so the text taken below holds just what this event wrote.
  RO50::pfTakeDbgCapture();
  echo->OnEvent(OnShow, false);
  // Each level counts itself before raising the event again. The call that would be the 201st is
  // refused, and the 200 open levels then carry on with their remaining action.
  EXPECT_EQ(controller->GetIntVar("depth"), 200);
  EXPECT_EQ(controller->GetIntVar("unwound"), 200) << "every level finishes its list";
  const std::string log = RO50::pfTakeDbgCapture();
  EXPECT_NE(log.find("object 'echo': event OnShow: scripts nested deeper than 200"),
            std::string::npos)
      << log;
  // A chain with an end condition runs as written.
  auto countdown = LoadObjectSnippet(R"(<object name="countdown"><event type="OnShow">
      <if condition="left > 0">
        <action type="SetVar" expr="left -= 1"/>
        <action type="SendEvent" event="OnShow"/>
      </if></event></object>)");
  // 150 stays below the limit of 200. The levels count down to 0, and the last one finds its
  // condition false and raises nothing more.
  controller->ModifyIntVar("left", 150, kVarSet);
  countdown->OnEvent(OnShow, false);
  EXPECT_EQ(controller->GetIntVar("left"), 0);
  EXPECT_EQ(RO50::pfTakeDbgCapture(), "");
}

// A command that drops the handler that runs it (as reloading a location would).
std::weak_ptr<cEvent> gRunningHandler;
// Plain globals, since a registered handler is a free function and cannot reach the fixture.
bool gHandlerAliveAfterDrop = false;
bool DropMyHandler(enEventType event, cObject* target) {
  // A weak pointer watches the handler without keeping it alive. If it has not expired after the
  // object let go, the code that runs the list must hold a reference of its own.
  gRunningHandler = target->GetEvent(event);
  target->SetEvent(event, nullptr);
  gHandlerAliveAfterDrop = !gRunningHandler.expired();
  return true;
}

TEST_F(ExecutorTest, HandlerDroppedWhileItRunsFinishesItsRun) {
  play.RegisterHandler("DropMyHandler", DropMyHandler);
  auto obj = LoadObjectSnippet(R"(<object name="x"><event type="OnMouseClick">
      <action type="DropMyHandler"/>
      <action type="SetFlag" flag="ran_after_drop"/>
      <if condition="ran_after_drop"><action type="SetFlag" flag="block_after_drop"/></if>
    </event></object>)");
  obj->OnEvent(OnMouseClick, false);
  EXPECT_TRUE(gHandlerAliveAfterDrop);
  EXPECT_TRUE(Flag("ran_after_drop"));
  EXPECT_TRUE(Flag("block_after_drop"));
  // The executor's reference ends with the run, so a dropped handler is not kept longer than
  // needed.
  EXPECT_TRUE(gRunningHandler.expired()) << "released once its run ended";
  EXPECT_FALSE(obj->GetEvent(OnMouseClick));
}

}  // namespace
