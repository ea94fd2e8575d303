// The crossed-chains mini-game on the registered state: the tolerance window, the buttons that
// run the chains, completion by release, by the frame test and by the skip, the reset, the
// pairs' events, and content errors that must not bring the game down.
#include <algorithm>
#include <cmath>

#include "game_state_test_kit.h"
#include "minigames/crossed_chains/minigame_crossed_chains.h"
#include "platform/framework/debug.h"
#include "scene/graphics.h"

using RO50::TVec2;

namespace {

// Four chains in a modal panel (graphics 0 the links, graphics 1 a hidden bright copy), the
// four buttons and a chain of one graphics for the content-error game.
const char* const kChainsRoom =
    "<object name='chains_room'>"
    "  <event type='OnComplete'/><event type='OnReset'/>"
    "  <object name='chains_panel' modal='true' visible='false'>"
    "    <object name='chain_v0'><graphics name='links'/><graphics name='bright' visible='false'/>"
    "      <event type='OnSuccess'/><event type='OnFail'/></object>"
    "    <object name='chain_v1'><graphics name='links'/><graphics name='bright' visible='false'/>"
    "      <event type='OnSuccess'/><event type='OnFail'/></object>"
    "    <object name='chain_h0'><graphics name='links'/><graphics name='bright' visible='false'/>"
    "      <event type='OnSuccess'/><event type='OnFail'/></object>"
    "    <object name='chain_h1'><graphics name='links'/><graphics name='bright' visible='false'/>"
    "      <event type='OnSuccess'/><event type='OnFail'/></object>"
    "    <object name='chain_single'><graphics name='links'/>"
    "      <event type='OnSuccess'/><event type='OnFail'/></object>"
    "    <object name='button_1'/><object name='button_2'/>"
    "    <object name='button_3'/><object name='button_4'/><object name='button_5'/>"
    "  </object>"
    "</object>";

const char* const kChains[] = {"chain_v0", "chain_v1", "chain_h0", "chain_h1"};
// Starts and targets of the fixture's chains, in the settings' order.
const TVec2 kStarts[] = {{0, 0.1f}, {0, 0.7f}, {0.2f, 0}, {0.9f, 0}};
const TVec2 kTargets[] = {{0, 0.5f}, {0, 0.3f}, {0.6f, 0}, {0.4f, 0}};

// A change of offset as the shortest turn, in -0.5 .. 0.5 (the offset wraps at 1).
float Turned(float change) { return change - std::round(change); }

class CrossedChainsTest : public GameStateTest {
 protected:
  void Begin(const std::string& settings) {
    StartGame(settings);
    SetLocation(kChainsRoom);
    OpenPanel("chains_panel");
    RO50::pfTakeDbgCapture();
    SwitchTo(kStateMinigameCrossedChains);
    chains = dynamic_cast<cMinigameCrossedChains*>(gApplication->currentState);
    ASSERT_NE(chains, nullptr);
  }
  cObject* Object(const std::string& name) { return location->FindChild(name, true); }
  cGraphics* Links(int chain, size_t g = 0) { return Object(kChains[chain])->GetGraphics(g); }
  TVec2 Offset(int chain) { return Links(chain)->GetUVOffset(); }
  // A bound command with the named object of the room as its sender.
  void Bound(const std::string& command, const std::string& sender) {
    ASSERT_TRUE(chains->CallLocalCallback(command, enEventType(42), Object(sender), nullptr))
        << command;
  }
  void PutInPlace(int chain) {
    for (size_t g = 0; g < 2; ++g) Links(chain, g)->SetUVOffset(kTargets[chain]);
  }
  size_t RecordIndex(const std::string& object, int event, bool last) {
    size_t found = recorder.records.size();
    for (size_t i = 0; i < recorder.records.size(); ++i) {
      const auto& r = recorder.records[i];
      if (r.object == object && r.event == event && (last || found == recorder.records.size()))
        found = i;
    }
    return found;
  }

  cMinigameCrossedChains* chains = nullptr;
};

class CrossedChainsGame : public CrossedChainsTest {
 protected:
  void SetUp() override {
    CrossedChainsTest::SetUp();
    Begin("minigames/chains_mills_settings.xml");
  }
};

TEST(CrossedChainsWindow, OffsetsInsideTheWindowAreStrict) {
  struct stCase {
    TVec2 offset, target;
    bool in;
  };
  const TVec2 d(0.06f, 0.06f);
  const stCase cases[] = {
      {{0.5f, 0.5f}, {0.5f, 0.5f}, true},
      {{0.44f, 0.5f}, {0.5f, 0.5f}, false},  // the lower edge is out
      {{0.56f, 0.5f}, {0.5f, 0.5f}, false},  // the upper edge is out
      {{0.5f, 0.44f}, {0.5f, 0.5f}, false},
      {{0.5f, 0.56f}, {0.5f, 0.5f}, false},
      {{0.4401f, 0.5f}, {0.5f, 0.5f}, true},
      {{0.5f, 0.5599f}, {0.5f, 0.5f}, true},
      {{-0.95f, 0.05f}, {0.05f, 0.05f}, true},  // one turn back counts as 0.05
      {{0.05f, -0.95f}, {0.05f, 0.05f}, true},
      {{-0.5f, -0.5f}, {0.5f, 0.5f}, true},  // -0.5 is 0.5
      {{-0.05f, 0.5f}, {0.05f, 0.5f}, false},  // -0.05 is 0.95, far from 0.05
      {{0.5f, 0.5f}, {0.5f, 0.6f}, false},  // one axis off is enough
  };
  for (const stCase& c : cases)
    EXPECT_EQ(IsOffsetInWindow(c.offset, c.target, d), c.in)
        << "offset (" << c.offset.x << ", " << c.offset.y << ") target (" << c.target.x
        << ", " << c.target.y << ")";
}

TEST_F(CrossedChainsGame, EntryReadsTheSettingsAndPutsEveryChainAtItsStart) {
  EXPECT_FLOAT_EQ(chains->tolerance.x, 0.05f);
  EXPECT_FLOAT_EQ(chains->tolerance.y, 0.05f);
  EXPECT_FLOAT_EQ(chains->skipTime, 4);
  ASSERT_EQ(chains->chains.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(chains->chains[size_t(i)], Object(kChains[i])) << i;
    for (size_t g = 0; g < 2; ++g) {
      EXPECT_FLOAT_EQ(Links(i, g)->GetUVOffset().x, kStarts[i].x) << kChains[i] << " g" << g;
      EXPECT_FLOAT_EQ(Links(i, g)->GetUVOffset().y, kStarts[i].y) << kChains[i] << " g" << g;
    }
  }
  EXPECT_EQ(RO50::pfTakeDbgCapture(), "");
}

// The node's own skip_time wins over the time the difficulty gives the base (custom mode's
// skip recharge here).
TEST_F(CrossedChainsTest, TheNodesSkipTimeReplacesTheDifficultys) {
  StartGame("minigames/chains_mills_settings.xml");
  SetLocation(kChainsRoom);
  controller->SetFlag("custom_mode", true);
  controller->customMode.skip = true;
  controller->customMode.skipRecharge = 60;
  SwitchTo(kStateMinigameCrossedChains);
  auto* state = dynamic_cast<cMinigameCrossedChains*>(gApplication->currentState);
  ASSERT_NE(state, nullptr);
  EXPECT_FLOAT_EQ(state->skipTime, 4);
}

// Each button runs one vertical and one horizontal chain at a quarter turn a second, while
// held; the others stay.
TEST_F(CrossedChainsGame, EachButtonRunsItsTwoChains) {
  struct stCase {
    const char* button;
    TVec2 moved[4];  // per chain, after one second held
  };
  const stCase cases[] = {
      {"button_1", {{0, -0.25f}, {0, 0}, {0.25f, 0}, {0, 0}}},
      {"button_2", {{0, 0}, {0, 0.25f}, {0.25f, 0}, {0, 0}}},
      {"button_3", {{0, 0}, {0, 0.25f}, {0, 0}, {-0.25f, 0}}},
      {"button_4", {{0, -0.25f}, {0, 0}, {0, 0}, {-0.25f, 0}}},
      {"button_5", {{0, 0}, {0, 0}, {0, 0}, {0, 0}}},
  };
  for (const stCase& c : cases) {
    TVec2 before[4];
    for (int i = 0; i < 4; ++i) before[i] = Offset(i);
    Bound("MouseDown", c.button);
    Frames(50, 0.02f);
    Bound("MouseUp", c.button);
    Frames(10, 0.02f);  // released: nothing moves on
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(Turned(Offset(i).x - before[i].x), c.moved[i].x, 1e-4)
          << c.button << " " << kChains[i];
      EXPECT_NEAR(Turned(Offset(i).y - before[i].y), c.moved[i].y, 1e-4)
          << c.button << " " << kChains[i];
      EXPECT_EQ(Links(i, 0)->GetUVDirection(), TVec2(0, 0)) << c.button << " " << kChains[i];
      EXPECT_EQ(Links(i, 1)->GetUVDirection(), TVec2(0, 0)) << c.button << " " << kChains[i];
    }
  }
}

// Chain 1 starts at v 0.7: half a turn on wraps it to 0.2; chain 2 goes from u 0.2 to 0.7.
TEST_F(CrossedChainsGame, HoldingButtonTwoForTwoSecondsTurnsItsChainsByHalfAndWraps) {
  Command("StartMinigame");
  Bound("MouseDown", "button_2");
  EXPECT_EQ(Links(1, 1)->GetUVDirection(), TVec2(0, 0.25f));
  EXPECT_EQ(Links(2, 1)->GetUVDirection(), TVec2(0.25f, 0));
  Frames(100, 0.02f);
  Bound("MouseUp", "button_2");
  EXPECT_NEAR(Offset(1).y, 0.2f, 1e-4);
  EXPECT_NEAR(Offset(1).x, 0, 1e-6);
  EXPECT_NEAR(Offset(2).x, 0.7f, 1e-4);
  EXPECT_NEAR(Offset(0).y, kStarts[0].y, 1e-6);
  EXPECT_NEAR(Offset(3).x, kStarts[3].x, 1e-6);
  EXPECT_FALSE(chains->complete);
}

// Before StartMinigame the frames test nothing; a release does, and completes without
// moving a chain. The completed state is not completed again by the next frame.
TEST_F(CrossedChainsGame, BeforeTheStartOnlyTheReleaseTestsAndItCompletesInPlace) {
  for (int i = 0; i < 4; ++i) PutInPlace(i);
  recorder.Clear();
  Frames(3, 0.02f);
  EXPECT_FALSE(chains->complete);
  EXPECT_EQ(recorder.Count("chain_v0", OnSuccess), 0u);

  Bound("MouseUp", "button_3");
  EXPECT_TRUE(chains->complete);
  EXPECT_TRUE(controller->GetFlag("minigame_crossed_chains_complete"));
  EXPECT_EQ(recorder.Count("chains_room", OnComplete, "$minigame_crossed_chains"), 1u);
  EXPECT_EQ(recorder.Count("chains_room", OnComplete, "$minigame_skipped"), 0u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Offset(i), kTargets[i]) << kChains[i];
    // The solved picture a skip shows too: the bright copy fades in.
    EXPECT_TRUE(Links(i, 1)->IsVisible()) << kChains[i] << ": the bright copy";
    EXPECT_EQ(recorder.Count(kChains[i], OnSuccess), 1u) << kChains[i];
  }
  Frames(3, 0.02f);
  EXPECT_EQ(recorder.Count("chains_room", OnComplete), 1u);
  EXPECT_EQ(recorder.Count("chain_v0", OnSuccess), 1u) << "no tests once complete";
}

// Started, every frame tells both pairs how they stand; the frame that finds all four in
// place completes the puzzle.
TEST_F(CrossedChainsGame, EveryFrameTellsThePairsAndCompletesOnceAllAreInPlace) {
  Command("StartMinigame");
  PutInPlace(0);
  PutInPlace(2);
  recorder.Clear();
  Frames(3, 0.02f);
  EXPECT_EQ(recorder.Count("chain_v0", OnSuccess), 3u);
  EXPECT_EQ(recorder.Count("chain_h0", OnSuccess), 3u);
  EXPECT_EQ(recorder.Count("chain_v1", OnFail), 3u);
  EXPECT_EQ(recorder.Count("chain_h1", OnFail), 3u);
  EXPECT_EQ(chains->inPlace, (std::vector<bool>{true, false, true, false}));
  // Chain 1 in place is not enough for its pair: chain 3 is still out.
  PutInPlace(1);
  recorder.Clear();
  Frames(1, 0.02f);
  EXPECT_EQ(recorder.Count("chain_v1", OnFail), 1u);
  EXPECT_FALSE(chains->complete);

  PutInPlace(3);
  recorder.Clear();
  Frames(1, 0.02f);
  EXPECT_TRUE(chains->complete);
  EXPECT_EQ(recorder.Count("chains_room", OnComplete, "$minigame_crossed_chains"), 1u);
  EXPECT_TRUE(Links(0, 1)->IsVisible());
  // The frame's check told every chain of its success; the solved picture tells none again.
  EXPECT_EQ(recorder.Count("chain_v0", OnSuccess), 1u);
}

// The skip snaps every chain to its target, fades in its bright copy and tells it of the
// success, all before the location hears of the completion.
TEST_F(CrossedChainsGame, TheSkipSnapsEveryChainBeforeTheCompletion) {
  Command("StartMinigame");
  Bound("MouseDown", "button_1");
  Frames(5, 0.02f);
  recorder.Clear();
  Command("CompleteMinigame", "minigame_skip");
  EXPECT_TRUE(chains->complete);
  const size_t complete = RecordIndex("chains_room", OnComplete, false);
  ASSERT_LT(complete, recorder.records.size());
  EXPECT_EQ(recorder.Count("chains_room", OnComplete, "$minigame_skipped"), 1u);
  for (int i = 0; i < 4; ++i) {
    for (size_t g = 0; g < 2; ++g) {
      EXPECT_EQ(Links(i, g)->GetUVOffset(), kTargets[i]) << kChains[i] << " g" << g;
      EXPECT_EQ(Links(i, g)->GetUVDirection(), TVec2(0, 0)) << kChains[i] << " g" << g;
    }
    EXPECT_TRUE(Links(i, 1)->IsVisible()) << kChains[i];
    EXPECT_FLOAT_EQ(Links(i, 1)->GetFadeMaxTime(), 0.2f) << kChains[i];
    EXPECT_EQ(recorder.Count(kChains[i], OnSuccess), 1u) << kChains[i];
    EXPECT_LT(RecordIndex(kChains[i], OnSuccess, true), complete) << kChains[i];
  }
}

// Solved by hand, a chain inside its window but off its target (by most of its half-width of
// 0.05)
// completes with its red link home between its brackets, whether a release or a frame finds
// the puzzle solved.
TEST_F(CrossedChainsGame, SolvedByHandEveryRedLinkStandsHome) {
  for (const char* how : {"release", "frame"}) {
    // a new game each time
    gApplication->currentState = nullptr;
    chains->Leave();
    chains->Reset();
    SwitchTo(kStateMinigameCrossedChains);
    Command("StartMinigame");
    for (int i = 0; i < 4; ++i) {
      const TVec2 off(kTargets[i].x + (kTargets[i].x > 0 ? 0.04f : 0),
                      kTargets[i].y + (kTargets[i].y > 0 ? -0.04f : 0));
      for (size_t g = 0; g < 2; ++g) Links(i, g)->SetUVOffset(off);
    }
    if (std::string(how) == "release")
      Bound("MouseUp", "button_3");
    else
      Frames(1, 0.02f);
    EXPECT_TRUE(chains->complete) << how;
    for (int i = 0; i < 4; ++i)
      for (size_t g = 0; g < 2; ++g)
        EXPECT_EQ(Links(i, g)->GetUVOffset(), kTargets[i]) << how << " " << kChains[i];
  }
}

// A script's CompleteMinigame without an object shows the solved picture as a skip does.
TEST_F(CrossedChainsGame, CompletingWithoutAnObjectShowsTheSolvedPicture) {
  Command("StartMinigame");
  Bound("MouseDown", "button_2");
  Frames(10, 0.02f);
  recorder.Clear();
  Command("CompleteMinigame");
  EXPECT_TRUE(chains->complete);
  EXPECT_EQ(Offset(1), kTargets[1]);
  EXPECT_EQ(Links(1, 0)->GetUVDirection(), TVec2(0, 0));
  EXPECT_TRUE(Links(1, 1)->IsVisible());
  EXPECT_EQ(recorder.Count("chain_v1", OnSuccess), 1u);
  EXPECT_EQ(recorder.Count("chains_room", OnComplete, "$minigame_skipped"), 0u);
}

// The reset puts every chain at its start and tells each of the failure, in place or not;
// a chain that runs keeps running. "ResetMinigame" does the same.
TEST_F(CrossedChainsGame, TheResetPutsEveryChainBackAndFailsEachOne) {
  for (const char* command : {"ClickOnReset", "ResetMinigame"}) {
    Command("StartMinigame");
    PutInPlace(0);
    PutInPlace(2);
    Frames(1, 0.02f);
    Bound("MouseDown", "button_3");
    Frames(5, 0.02f);
    recorder.Clear();
    if (std::string(command) == "ClickOnReset")
      Bound(command, "button_1");
    else
      Command(command);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(Offset(i), kStarts[i]) << command << " " << kChains[i];
      EXPECT_EQ(Links(i, 1)->GetUVOffset(), kStarts[i]) << command << " " << kChains[i];
      EXPECT_EQ(recorder.Count(kChains[i], OnFail), 1u) << command << " " << kChains[i];
    }
    EXPECT_EQ(Links(1, 0)->GetUVDirection(), TVec2(0, 0.25f)) << command;
    EXPECT_EQ(chains->inPlace, (std::vector<bool>{true, false, true, false})) << command;
    EXPECT_EQ(recorder.Count("chains_room", OnReset), 0u) << command;
    Bound("MouseUp", "button_3");
  }
}

TEST_F(CrossedChainsGame, ANewGameReadsTheChainsAgain) {
  Bound("MouseDown", "button_4");
  Frames(10, 0.02f);
  Bound("MouseUp", "button_4");
  gApplication->currentState = nullptr;
  chains->Leave();
  chains->Reset();
  EXPECT_TRUE(chains->chains.empty());
  SwitchTo(kStateMinigameCrossedChains);
  ASSERT_EQ(chains->chains.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Offset(i), kStarts[i]) << kChains[i];
}

// Three chains, one misnamed, one without its second graphics: the missing chain keeps its
// place, so button 2 still runs chain 2; every step passes over what is missing.
TEST_F(CrossedChainsTest, ContentErrorsGiveDebugLinesNotACrash) {
  Begin("minigames/chains_mills_faulty.xml");
  const std::string lines = RO50::pfTakeDbgCapture();
  EXPECT_NE(lines.find("chain 'chain_nowhere' is not in the location"), std::string::npos)
      << lines;
  EXPECT_NE(lines.find("chain 'chain_single' has 1 graphics"), std::string::npos) << lines;
  EXPECT_NE(lines.find("3 chains"), std::string::npos) << lines;
  ASSERT_EQ(chains->chains.size(), 3u);
  EXPECT_EQ(chains->chains[1], nullptr);
  EXPECT_FLOAT_EQ(chains->tolerance.x, 0.06f) << "no tolerance in the settings: kept";

  cGraphics* single = Object("chain_single")->GetGraphics(0);
  EXPECT_FLOAT_EQ(single->GetUVOffset().x, 0.2f);
  Command("StartMinigame");
  for (const char* button : {"button_1", "button_2", "button_3", "button_4"}) {
    Bound("MouseDown", button);
    Frames(4, 0.05f);
    Bound("MouseUp", button);
  }
  EXPECT_NEAR(single->GetUVOffset().x, 0.2f + 0.25f * 0.4f, 1e-4) << "buttons 1 and 2";
  Bound("ClickOnReset", "button_1");
  EXPECT_FLOAT_EQ(single->GetUVOffset().x, 0.2f);
  EXPECT_FALSE(chains->complete);
  Command("CompleteMinigame", "minigame_skip");
  EXPECT_TRUE(chains->complete);
  EXPECT_FLOAT_EQ(single->GetUVOffset().x, 0.6f);
}

}  // namespace
