// The mini-game base on the registered states: the skip charge and its indicator frames, the
// completion with its flags, events and awards, the guards of the commands, their routing, the
// mini-game GUI, saving, and the pick-by-bounding-box flag.
#include <cmath>

#include "app/property_bag.h"
#include "game/hint.h"
#include "game/state_lock.h"
#include "game_state_test_kit.h"
#include "minigames/base/custom_mg_state.h"
#include "minigames/base/minigame_state.h"
#include "scene/graphics.h"

namespace {

const char* const kLab =
    "<object name='lab'>"
    "  <event type='OnComplete'/><event type='OnReset'/><event type='OnHelpRequest'/>"
    "  <event type='OnSuccess'/>"
    "  <object name='lab_opener'>"
    "    <event type='OnMouseClick'>"
    "      <action type='ShowObject' object='lab_panel' value='true'/>"
    "    </event>"
    "  </object>"
    "  <object name='lab_panel' modal='true' visible='false'>"
    "    <object name='panel_skip' type='cooldown'/>"
    "  </object>"
    "  <object name='lab_sign' visible='false'/>"
    "  <object name='lab_hint'/>"
    "</object>";

class MinigameBaseTest : public GameStateTest {
 protected:
  void SetUp() override {
    GameStateTest::SetUp();
    StartGame("minigames/game_settings.xml");
    SetLocation(kLab);
  }
  // The registered mini-game of id 16 ("minigame_stones", skip time 60), entered.
  cMinigameState* EnterStones() {
    SwitchTo(kStateMinigameStones);
    return dynamic_cast<cMinigameState*>(gApplication->currentState);
  }
  // A named instance of the custom host (settings node root/<name>), the host entered.
  cMinigameState* EnterInstance(const std::string& name) {
    auto* host = dynamic_cast<cCustomMGState*>(GetGameState(kStateCustomMinigame));
    host->SelectCustomMinigame(name, "lockbox", true);
    SwitchTo(kStateCustomMinigame);
    return host->GetSelected();
  }
  // Every state made anew, as at a new start of the program.
  void Restart() {
    gApplication->currentState = nullptr;
    gApplication->stateHistory.clear();
    UnregisterStates();
    RegisterStates();
    GetAchievementsState()->LoadConfig();
    for (const char* flag : {"expert_mode", "custom_mode"}) controller->SetFlag(flag, false);
    // A new game has no puzzle solved: a game whose state is not saved reads its completion
    // flag as the record of a solve.
    for (int id = 0; id < kGameStateCount; ++id)
      if (const char* name = GetGameStateName(id))
        controller->SetFlag(std::string(name) + "_complete", false);
    cObject* popup = Gui("award_message");
    popup->SetVisible(false, 0, false);
    for (cGraphics* g : popup->GetGraphicsList()) g->SetVisible(false, 0);
  }
  // The awards popped up, in the order they were counted: the one shown, then the queue. A
  // completion's awards wait for a GUI step that finds the solved puzzle gone from view.
  std::vector<std::string> AwardOrder() {
    std::vector<std::string> order;
    cObject* popup = Gui("award_message");
    cAchievementsState* achievements = GetAchievementsState();
    achievements->ReleaseHeldAwardMessages();
    while (popup->IsVisible()) {
      for (const stAward& a : achievements->GetAwards())
        if (cGraphics* g = popup->FindGraphics(a.name); g && g->IsVisible()) order.push_back(a.name);
      popup->SetVisible(false, 0, false);
      achievements->ShowNextAwardMessage();
    }
    return order;
  }
  GUI::cCooldown* Skip() { return dynamic_cast<GUI::cCooldown*>(Gui("minigame_skip")); }
  std::string Shown(const std::string& object) {
    std::string out;
    cObject* o = Gui(object);
    for (size_t i = 0; i < o->GetGraphicsCount(); ++i)
      if (o->GetGraphics(i)->IsVisible()) out += std::to_string(i);
    return out;
  }
};

TEST_F(MinigameBaseTest, SkipChargesByDifficulty) {
  struct stCase {
    const char* label;
    bool expert, custom, customSkip;
    float value;         // of the skip button after 31 s of play
    const char* frames;  // the indicator frames shown
    const char* glow;    // the second layer (three frames)
  };
  const stCase cases[] = {
      {"normal", false, false, true, 31.0f / 60, "012", "012"},
      {"custom with the skip on", false, true, true, 31.0f / 60, "012", "012"},
      {"expert", true, false, true, 0, "3", ""},
      {"custom with the skip off", false, true, false, 0, "3", ""},
  };
  for (const stCase& c : cases) {
    Restart();
    controller->SetFlag("expert_mode", c.expert);
    controller->SetFlag("custom_mode", c.custom);
    controller->customMode.skip = c.customSkip;
    controller->customMode.skipRecharge = 60;
    controller->hint->onlyCurrentFrame = false;  // every reached frame stays shown
    for (const char* layer : {"skip_frames", "skip_glow"})
      for (cGraphics* g : Gui(layer)->GetGraphicsList()) g->SetVisible(false, 0);
    cMinigameState* m = EnterStones();
    ASSERT_NE(m, nullptr);
    Command("StartMinigame");
    Frames(62, 0.5f);
    EXPECT_FLOAT_EQ(m->playTime, 31) << c.label;
    EXPECT_FLOAT_EQ(m->skipCharge, c.value > 0 ? 31 : 0) << c.label;
    EXPECT_FLOAT_EQ(Skip()->GetTarget(), c.value) << c.label;
    EXPECT_EQ(Shown("skip_frames"), c.frames) << c.label;
    EXPECT_EQ(Shown("skip_glow"), c.glow) << c.label;
  }
}

// 4 frames, skip time 60, a charge of 31 s: frame 2 is the newest (with hint_fade lit by its
// share of its 15 s: 1 s of them, at most half lit while it charges), frame 1 fully lit. Charged step by step the frames
// accumulate, unless only the newest two may stay.
TEST_F(MinigameBaseTest, TheNewestFrameLightsOverAQuarterOfTheSkipTime) {
  struct stCase {
    const char* label;
    bool fade, onlyCurrent;
    float newestLit;
    const char* stepByStep;
  };
  const stCase cases[] = {
      {"hint_fade", true, false, 0.5f / 15, "012"},
      {"no fade", false, false, 0.5f, "012"},
      {"only the current frame", true, true, 0.5f / 15, "12"},
  };
  for (const stCase& c : cases) {
    Restart();
    controller->hint->fadeFrames = c.fade;
    controller->hint->onlyCurrentFrame = c.onlyCurrent;
    for (cGraphics* g : Gui("skip_frames")->GetGraphicsList()) g->SetVisible(false, 0);
    EnterStones();
    Command("StartMinigame");
    Frames(1, 31.0f);
    EXPECT_EQ(Shown("skip_frames"), "12") << c.label;
    EXPECT_NEAR(Gui("skip_frames")->GetGraphics(2)->GetOpacity(), c.newestLit, 1e-4) << c.label;
    EXPECT_FLOAT_EQ(Gui("skip_frames")->GetGraphics(1)->GetOpacity(), 1) << c.label;

    Command("StartMinigame");  // the charge from 0 again
    Frames(62, 0.5f);
    EXPECT_EQ(Shown("skip_frames"), c.stepByStep) << c.label;
  }
}

// The skip's look and what a click on it does agree at every moment, through a pause of the
// game by a script (the GUI goes on meanwhile): the charge, the button's fill and the newest
// lamp stand still together, the lamps show full only when the skip takes a click, and never
// while it does not.
TEST_F(MinigameBaseTest, TheSkipLooksChargedExactlyWhenAClickSkips) {
  controller->hint->fadeFrames = true;
  controller->hint->onlyCurrentFrame = false;
  for (cGraphics* g : Gui("skip_frames")->GetGraphicsList()) g->SetVisible(false, 0);
  cMinigameState* m = EnterStones();
  Command("StartMinigame");
  cObject* lamps = Gui("skip_frames");
  auto lit = [&] {  // the lamps' light summed: 4 when all are fully lit
    float sum = 0;
    for (cGraphics* g : lamps->GetGraphicsList()) sum += g->IsVisible() ? g->GetOpacity() : 0;
    return sum;
  };
  struct stMoment {
    const char* label;
    int halfSeconds;  // frames of 0.5 s before the look is read
    bool paused;      // the frames run while a script holds the state
    float charge, lampsLit;
    bool clickSkips;
  };
  const stMoment moments[] = {
      {"20 s of play", 40, false, 20, 1 + 0.5f * 5 / 15, false},
      {"a pause as long as a lamp's share", 40, true, 20, 1 + 0.5f * 5 / 15, false},
      {"play goes on", 78, false, 59, 3 + 0.5f * 14 / 15, false},
      {"paused half a second before the charge is full", 30, true, 59, 3 + 0.5f * 14 / 15,
       false},
      {"the last half second", 2, false, 60, 4, true},
  };
  for (const stMoment& at : moments) {
    if (at.paused) AdjustStateLock(m, true);
    Frames(at.halfSeconds, 0.5f);
    if (at.paused) AdjustStateLock(m, false);
    EXPECT_FLOAT_EQ(m->skipCharge, at.charge) << at.label;
    EXPECT_FLOAT_EQ(Skip()->GetValue(), at.charge / 60) << at.label;
    EXPECT_NEAR(lit(), at.lampsLit, 1e-4) << at.label;
    EXPECT_EQ(Skip()->IsEnabled(), at.clickSkips) << at.label;
    EXPECT_EQ(lit() > 3.999f, at.clickSkips) << at.label << ": the lamps show full";
  }
}

// Through the last lamp's share, as a player reads it: a lamp at more than two thirds of its
// light reads as lit, the disc's filled part at full light as ready. Neither the lamps nor the
// disc read as full before the skip takes a click, and both do once it does.
TEST_F(MinigameBaseTest, NeitherTheLampsNorTheDiscLookFullBeforeAClickSkips) {
  controller->hint->fadeFrames = true;
  controller->hint->onlyCurrentFrame = false;
  for (cGraphics* g : Gui("skip_frames")->GetGraphicsList()) g->SetVisible(false, 0);
  EnterStones();
  Command("StartMinigame");
  auto looksLit = [](const cGraphics* g) { return g->IsVisible() && g->GetOpacity() > 2.0f / 3; };
  struct stMoment {
    float played;  // seconds of play (skip time 60, four lamps of 15 s)
    bool ready;
  };
  const stMoment moments[] = {{45.5f, false}, {52, false}, {56, false}, {58, false},
                              {59.5f, false}, {60.5f, true}};
  float played = 0;
  for (const stMoment& at : moments) {
    Frames(int((at.played - played) * 10 + 0.5f), 0.1f);
    played = at.played;
    int lit = 0;
    for (const cGraphics* g : Gui("skip_frames")->GetGraphicsList()) lit += looksLit(g);
    const float disc = Skip()->GetGraphics(0)->GetOpacity();
    EXPECT_EQ(Skip()->IsEnabled(), at.ready) << at.played << " s";
    EXPECT_EQ(lit, at.ready ? 4 : 3) << at.played << " s: lamps that look lit";
    EXPECT_EQ(disc >= 1, at.ready) << at.played << " s: the disc's fill at " << disc;
  }
}

// With no skip time the charge fraction is 0 / 0: a recharging skip is ready and every frame
// is reached; a skip that does not recharge stays empty.
TEST_F(MinigameBaseTest, ZeroSkipTimeGivesAFullOrAnEmptySkipNeverANaN) {
  for (bool expert : {false, true}) {
    Restart();
    controller->SetFlag("expert_mode", expert);
    for (cGraphics* g : Gui("skip_frames")->GetGraphicsList()) g->SetVisible(false, 0);
    cMinigameState* m = EnterInstance("lab_zero");
    ASSERT_NE(m, nullptr);
    Command("StartMinigame");
    EXPECT_FLOAT_EQ(m->skipTime, 0);
    Frames(3, 0.5f);
    EXPECT_FALSE(std::isnan(Skip()->GetTarget()));
    EXPECT_FLOAT_EQ(Skip()->GetTarget(), expert ? 0.0f : 1.0f) << "expert " << expert;
    EXPECT_EQ(Shown("skip_frames"), "3") << "expert " << expert;
    EXPECT_FLOAT_EQ(Gui("skip_frames")->GetGraphics(3)->GetFadeMaxTime(), 0);
  }
}

TEST_F(MinigameBaseTest, CompletionCountsTheAwardsOfHowItWasWon) {
  const std::vector<std::string> beforeSkip = {
      "award_mg_before_skip_1", "award_mg_before_skip_2", "award_mg_before_skip_3",
      "award_mg_before_skip_4", "award_mg_before_skip_5"};
  const std::vector<std::string> withoutSkipping = {
      "award_mg_without_skipping_1", "award_mg_without_skipping_2",
      "award_mg_without_skipping_3", "award_mg_without_skipping_4"};
  struct stCase {
    const char* sender;
    bool chargeBelow;  // else the charge is full
    int halfSeconds;   // of play
    bool before, without, time;
  };
  const stCase cases[] = {
      {"", true, 600, true, true, false},
      {"", false, 602, false, true, true},
      {"minigame_skip", true, 602, true, false, false},
      {"minigame_skip", false, 600, false, false, false},
      {"solve_btn", true, 602, true, true, true},
      {"solve_btn", false, 600, false, true, false},
  };
  for (const stCase& c : cases) {
    const std::string label = std::string("sender '") + c.sender + "' charge " +
                              (c.chargeBelow ? "below" : "full") + " play " +
                              std::to_string(c.halfSeconds / 2);
    Restart();
    recorder.Clear();
    cMinigameState* m = EnterStones();
    Command("StartMinigame");
    Frames(c.halfSeconds, 0.5f);
    EXPECT_FLOAT_EQ(m->playTime, c.halfSeconds / 2.0f) << label;
    if (c.chargeBelow) m->skipCharge = 59.5f;
    Command("CompleteMinigame", c.sender);

    std::vector<std::string> want;
    if (c.before) want.insert(want.end(), beforeSkip.begin(), beforeSkip.end());
    if (c.without) want.insert(want.end(), withoutSkipping.begin(), withoutSkipping.end());
    if (c.time) want.push_back("award_time_to_win1");
    EXPECT_EQ(AwardOrder(), want) << label;

    const bool skipped = std::string(c.sender).find("skip") != std::string::npos;
    EXPECT_EQ(recorder.Count("lab", OnComplete), 1u) << label;
    EXPECT_EQ(recorder.Count("lab", OnComplete, "$minigame_stones"), 1u) << label;
    EXPECT_EQ(recorder.Count("lab", OnComplete, "$minigame_skipped"), skipped ? 1u : 0u)
        << label;
    EXPECT_FALSE(controller->GetFlag("$minigame_skipped")) << label;
    EXPECT_FALSE(controller->GetFlag("$minigame_stones")) << label;
    EXPECT_TRUE(controller->GetFlag("minigame_stones_complete")) << label;
    EXPECT_TRUE(m->complete) << label;
    EXPECT_FALSE(m->started) << label;
    EXPECT_FLOAT_EQ(Skip()->GetTarget(), 0) << label;
    EXPECT_FALSE(Skip()->IsEnabled()) << label;
  }
}

// Every solved puzzle of every kind, solved or skipped, follows one rule of the base: OnComplete
// at once, then input locked and nothing more for the hold (the solved picture in view), then
// the way out, OnSuccess on the room with the name flag (and the skip's flag) raised, and input
// back. A hold of a kind's own node outlasts the default one; a hold of 0 leaves at once. The
// collapse board is among the kinds: its own update, which gives input back on every idle
// frame, does not end the hold's lock.
TEST_F(MinigameBaseTest, EverySolvedPuzzleHoldsItsPictureThenTakesItsWayOut) {
  XmlFindPath(controller->gameSettings, "root/default_minigame")
      ->ToElement()
      ->SetAttribute("solved_hold", "1.5");
  struct stKind {
    int id;                // a registered state, or the custom host with an instance
    const char* instance;  // the instance's name in the custom host
    const char* templ;     // its template
  };
  std::vector<stKind> kinds;
  for (int id = kStateMinigameStones; id <= kStateMinigameDots; ++id)
    kinds.push_back({id, nullptr, nullptr});
  kinds.push_back({kStateMatch3Collapse, nullptr, nullptr});
  kinds.push_back({kStateCustomMinigame, "lab", "lockbox"});                           // plain
  kinds.push_back({kStateCustomMinigame, "lab_springs", "minigame_coat_of_arms"});  // named
  struct stCase {
    const char* label;
    const char* sender;
    const char* hold;  // the kind's own solved_hold; null for the default's 1.5 s
    int heldFrames;    // frames of 0.1 s with input locked and no way out yet
  };
  const stCase cases[] = {
      {"solved", "solve_btn", nullptr, 14},
      {"skipped", "minigame_skip", nullptr, 14},
      {"a longer hold of its own", "solve_btn", "2.5", 24},
      {"no hold", "solve_btn", "0", 0},
  };
  for (const stKind& k : kinds)
    for (const stCase& c : cases) {
      // The clocks' and the ship's skip plays the solution out and completes at its end.
      const bool skipped = std::string(c.sender) == "minigame_skip";
      if (skipped && (k.id == kStateMinigameClocks || k.id == kStateMinigameShip)) continue;
      Restart();
      recorder.Clear();
      cMinigameState* m = nullptr;
      const std::string name = k.instance ? k.instance : GetGameStateName(k.id);
      if (TiXmlNode* own = XmlFindPath(controller->gameSettings, ("root/" + name).c_str()))
        own->ToElement()->RemoveAttribute("solved_hold");
      if (c.hold) {
        TiXmlNode* own = XmlFindPath(controller->gameSettings, ("root/" + name).c_str());
        if (!own) own = XmlFindPath(controller->gameSettings, "root")
                            ->InsertEndChild(TiXmlElement(name.c_str()));
        own->ToElement()->SetAttribute("solved_hold", c.hold);
      }
      if (k.instance) {
        auto* host = dynamic_cast<cCustomMGState*>(GetGameState(kStateCustomMinigame));
        host->SelectCustomMinigame(k.instance, k.templ, true);
        SwitchTo(kStateCustomMinigame);
        m = host->GetSelected();
      } else {
        SwitchTo(k.id);
        m = dynamic_cast<cMinigameState*>(gApplication->currentState);
      }
      const std::string label = name + ", " + c.label;
      ASSERT_NE(m, nullptr) << label;
      Command("StartMinigame");
      Command("CompleteMinigame", c.sender);
      EXPECT_EQ(recorder.Count("lab", OnComplete, "$" + name), 1u) << label;
      for (int i = 0; i < c.heldFrames; ++i) {
        EXPECT_FALSE(controller->IsInputAllowed()) << label << " after " << i << " frames";
        EXPECT_EQ(recorder.Count("lab", OnSuccess), 0u) << label << " after " << i << " frames";
        Frames(1, 0.1f);
      }
      if (c.heldFrames > 0) Frames(2, 0.1f);
      EXPECT_EQ(recorder.Count("lab", OnSuccess, "$" + name), 1u) << label << ": the way out";
      EXPECT_EQ(recorder.Count("lab", OnSuccess, "$minigame_skipped"), skipped ? 1u : 0u)
          << label;
      EXPECT_TRUE(controller->IsInputAllowed()) << label << ": input back";
      Frames(20, 0.1f);
      EXPECT_EQ(recorder.Count("lab", OnSuccess), 1u) << label << ": once";
      if (c.hold) {
        TiXmlNode* own = XmlFindPath(controller->gameSettings, ("root/" + name).c_str());
        own->ToElement()->RemoveAttribute("solved_hold");
      }
    }
}

// A room that ends its mini-game itself while the solved picture holds (a close-up closed, a
// cut-scene begun) takes its own way: no way out follows, and input comes back at once.
TEST_F(MinigameBaseTest, AMinigameLeftDuringItsHoldTakesNoWayOut) {
  XmlFindPath(controller->gameSettings, "root/default_minigame")
      ->ToElement()
      ->SetAttribute("solved_hold", "1.5");
  EnterStones();
  Command("StartMinigame");
  Command("CompleteMinigame", "solve_btn");
  EXPECT_FALSE(controller->IsInputAllowed());
  gApplication->requestedStateId = kStatePlay;
  gApplication->SwitchState();
  EXPECT_TRUE(controller->IsInputAllowed());
  Frames(30, 0.1f);
  EXPECT_EQ(recorder.Count("lab", OnSuccess), 0u);
}

// The awards of a completion are counted at once, but their pop-up waits while the solved
// puzzle is still on show: its panel open over the room, input held for its solved picture.
// The first frame after that shows it. A puzzle that is the room itself holds nothing.
TEST_F(MinigameBaseTest, AnAwardPopsUpOnlyOnceTheSolvedPuzzleHasShown) {
  struct stCase {
    const char* label;
    bool panel;      // the puzzle is a panel over the room, closed 3 s after the completion
    bool inputHeld;  // the room holds input 3 s for its solved picture
  };
  const stCase cases[] = {
      {"the puzzle is the room", false, false},
      {"the puzzle's panel stays open", true, false},
      {"input held for the solved picture", false, true},
  };
  for (const stCase& c : cases) {
    Restart();
    EnterStones();
    if (c.panel) OpenPanel("lab_panel");
    Command("StartMinigame");
    Frames(4, 0.5f);
    Command("CompleteMinigame", "solve_btn");
    if (c.inputHeld) controller->SetInputAllowed(false);
    const stAward* first = GetAchievementsState()->FindAward("award_mg_before_skip_1");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->count, 1) << c.label << ": counted at once";
    cObject* popup = Gui("award_message");
    const bool held = c.panel || c.inputHeld;
    Frames(6, 0.5f);
    EXPECT_EQ(popup->IsVisible(), !held) << c.label << ": 3 s after the completion";
    if (c.panel) location->FindChild("lab_panel", true)->SetVisible(false, 0, false);
    if (c.inputHeld) controller->SetInputAllowed(true);
    Frames(1, 0.5f);
    EXPECT_TRUE(popup->IsVisible()) << c.label << ": once the solved puzzle has shown";
    EXPECT_TRUE(popup->FindGraphics("award_mg_before_skip_1")->IsVisible()) << c.label;
  }
}

TEST_F(MinigameBaseTest, ACompletionWithAChargedSkipDisablesItAndTellsIt) {
  cMinigameState* m = EnterStones();
  Command("StartMinigame");
  Frames(121, 0.5f);
  ASSERT_TRUE(Skip()->IsEnabled()) << "charged: enabled by its value";
  recorder.Clear();
  Command("CompleteMinigame", "minigame_skip");
  EXPECT_FALSE(Skip()->IsEnabled());
  EXPECT_EQ(recorder.Count("minigame_skip", OnDisabled), 1u);
  EXPECT_TRUE(m->complete);
}

TEST_F(MinigameBaseTest, CompletionAndResetTellTheItemMakerWhileItShows) {
  auto maker = TreeOf("<object name='maker'><event type='OnComplete'/>"
                      "<event type='OnReset'/></object>");
  controller->inventory.itemMakerRoot = maker.get();
  for (bool makerShown : {false, true}) {
    Restart();
    recorder.Clear();
    maker->SetVisible(makerShown, 0, false);
    EnterStones();
    Command("StartMinigame");
    Command("ResetMinigame");
    Command("CompleteMinigame");
    const char* heard = makerShown ? "maker" : "lab";
    const char* silent = makerShown ? "lab" : "maker";
    EXPECT_EQ(recorder.Count(heard, OnReset, "$minigame_stones"), 1u) << heard;
    EXPECT_EQ(recorder.Count(heard, OnComplete), 1u) << heard;
    EXPECT_EQ(recorder.Count(silent, OnReset) + recorder.Count(silent, OnComplete), 0u);
  }
  controller->inventory.itemMakerRoot = nullptr;
}

TEST_F(MinigameBaseTest, CommandsOutOfTurnDoNothing) {
  cMinigameState* m = EnterStones();
  recorder.Clear();
  Command("ResetMinigame");
  EXPECT_EQ(recorder.Count("lab", OnReset), 0u) << "reset before start";

  Command("StartMinigame");
  Frames(20, 0.5f);
  Command("StartMinigame");
  EXPECT_FLOAT_EQ(m->playTime, 0) << "a second start restarts the time";
  EXPECT_FLOAT_EQ(m->skipCharge, 0) << "and the charge";
  EXPECT_TRUE(m->started);

  Command("CompleteMinigame");
  Command("CompleteMinigame");
  EXPECT_EQ(recorder.Count("lab", OnComplete), 1u) << "a second completion";
  Command("StartMinigame");
  EXPECT_FALSE(m->started) << "start when complete";
  Command("ResetMinigame");
  EXPECT_EQ(recorder.Count("lab", OnReset), 0u) << "reset when complete";
}

// Whatever the last visit left (a charge part way, a skip used at full charge, a solved
// board), a replay (its reset, then the room's start) charges the skip from nothing: 8 s into
// it the skip (60 s) and its frames show 8 s of charge (the first one filling from nothing, not
// lit from the last game), and the trace tells it ready only after the replay's own 60 s.
TEST_F(MinigameBaseTest, AReplayChargesItsSkipFromNothing) {
  struct stCase {
    const char* label;
    float played;         // seconds of the visit before it ends
    const char* sender;   // of the completion; null: the player leaves the room unsolved
  };
  const stCase cases[] = {
      {"a visit left part charged", 20, nullptr},
      {"skipped at full charge", 61, "minigame_skip"},
      {"solved", 45, "lab_lever"},
  };
  controller->hint->onlyCurrentFrame = false;  // reached frames stay shown, as in the demo
  for (const stCase& c : cases) {
    SCOPED_TRACE(c.label);
    Restart();
    cMinigameState* m = EnterStones();
    ASSERT_NE(m, nullptr);
    Command("StartMinigame");
    Frames(int(c.played * 2), 0.5f);
    if (c.sender) Command("CompleteMinigame", c.sender);
    SwitchTo(kStatePlay);
    // The frames lit as the last game left them, their fades over (the test runs none).
    for (cGraphics* g : Gui("skip_frames")->GetGraphicsList())
      if (g->IsVisible()) g->SetOpacity(1);
    // The replay: the preview's Play resets the game's state, then the room starts it.
    GetGameState(kStateMinigameStones)->Reset();
    m = EnterStones();
    Command("StartMinigame");
    Frames(1, 0.5f);
    const cGraphics* first = Gui("skip_frames")->GetGraphics(0);
    EXPECT_TRUE(first->IsVisible());
    EXPECT_FLOAT_EQ(first->GetOpacity(), 0.5f * 0.5f / 15)
        << "the first frame fills from nothing over its quarter of the skip time";
    Frames(15, 0.5f);
    EXPECT_FLOAT_EQ(first->GetOpacity(), 0.5f * 8 / 15);
    EXPECT_FLOAT_EQ(m->skipCharge, 8);
    EXPECT_FLOAT_EQ(Skip()->GetTarget(), 8.0f / 60);
    EXPECT_FALSE(Skip()->IsEnabled()) << "a skip that is not charged takes no click";
    EXPECT_EQ(Shown("skip_frames"), "0");
    EXPECT_FALSE(m->skipReadyTold);
    Frames(103, 0.5f);
    EXPECT_FALSE(m->skipReadyTold) << "ready before the replay's own 60 s";
    Frames(1, 0.5f);
    EXPECT_TRUE(m->skipReadyTold);
    EXPECT_FLOAT_EQ(m->playTime, 60);
  }
}

// The skip stands in the hint button's place. A hint used shortly before goes on recharging
// meanwhile, but its restore ring, which grows round the button, stays hidden with the button:
// round the skip it would read as the skip's charge (full when the hint is). Once the game is
// over the button and its ring are back.
TEST_F(MinigameBaseTest, TheHintsRestoreRingStaysOffTheSkip) {
  cHint& hint = *controller->hint;
  cObject* ring = Gui("hint_restore");
  ASSERT_EQ(hint.restoreAnim, ring);
  hint.rechargeElapsed = 52;  // 8 s to go
  EnterStones();
  Command("StartMinigame");
  Frames(4, 0.5f);
  EXPECT_FALSE(Gui("hint")->IsVisible());
  EXPECT_FALSE(ring->IsVisible()) << "the ring round the skip";
  EXPECT_FLOAT_EQ(hint.rechargeElapsed, 54) << "the hint recharges meanwhile";
  Command("CompleteMinigame", "lab_lever");
  Frames(1, 0.5f);
  EXPECT_TRUE(Gui("hint")->IsVisible());
  EXPECT_TRUE(ring->IsVisible()) << "the ring with its button again";
}

TEST_F(MinigameBaseTest, StartedAndCompleteSurviveTheSave) {
  struct stCase {
    bool started, complete;
  };
  for (const stCase& c : {stCase{true, false}, stCase{false, true}, stCase{false, false}}) {
    cMinigameState saved;
    saved.started = c.started;
    saved.complete = c.complete;
    cPropertyBag bag;
    saved.SaveState(bag);
    EXPECT_EQ(bag.GetCount(), 2);
    ASSERT_TRUE(bag.Serialize());
    cMinigameState loaded;
    loaded.started = !c.started;
    loaded.complete = !c.complete;
    loaded.LoadState(bag);
    EXPECT_EQ(loaded.started, c.started);
    EXPECT_EQ(loaded.complete, c.complete);
  }
  cMinigameState untouched;
  untouched.complete = true;
  cPropertyBag empty;
  untouched.LoadState(empty);
  EXPECT_TRUE(untouched.complete) << "a missing key keeps the field";
}

// A replayed mini-game saves nothing, whichever state it was entered from (its replay screen,
// or a room of the replay in between); in the play-through the room's setting decides.
TEST_F(MinigameBaseTest, NotSavedInAReplay) {
  cMinigameState* m = EnterStones();
  struct stCase {
    int previous;  // -1: empty history
    bool replay, savingEnabled, want;
  };
  const stCase cases[] = {
      {-1, false, true, true},         {-1, false, false, false},
      {kStatePlay, false, true, true}, {kStatePlay, false, false, false},
      {kStateMGCollector, true, true, false}, {kStateMGCollector, true, false, false},
      {kStatePlay, true, true, false}, {kStateMatch3Collapse, true, true, false},
  };
  for (const stCase& c : cases) {
    gApplication->stateHistory.clear();
    if (c.previous >= 0) gApplication->stateHistory.push_back(GetGameState(c.previous));
    if (c.replay)
      controller->BeginReplays(kStateMGCollector, "replays");
    else
      controller->EndReplays();
    m->savingEnabled = c.savingEnabled;
    EXPECT_EQ(m->IsSavingEnabled(), c.want)
        << c.previous << " replay " << c.replay << " " << c.savingEnabled;
  }
  controller->EndReplays();
}

class cOwnCompletion : public cMinigameState {
 public:
  cOwnCompletion() : cMinigameState(kStateMinigameStones) {
    RegisterHandler("CompleteMinigame", OwnComplete);
  }
  static bool OwnComplete(enEventType event, cObject* sender) {
    ++runs;
    return cMinigameState::CompleteMinigame(event, sender);
  }
  static inline int runs = 0;
};

TEST_F(MinigameBaseTest, CommandsReachTheCurrentMinigameOnly) {
  // A derived class's own registration replaces the base's and may call it.
  delete gGameStates[kStateMinigameStones];
  gGameStates[kStateMinigameStones] = new cOwnCompletion();
  cOwnCompletion::runs = 0;
  cMinigameState* own = EnterStones();
  Command("StartMinigame");
  Command("CompleteMinigame");
  EXPECT_EQ(cOwnCompletion::runs, 1);
  EXPECT_TRUE(own->complete);

  // Another state current: the handlers leave every mini-game alone.
  Restart();
  SwitchTo(kStatePlay);
  auto* stones = dynamic_cast<cMinigameState*>(GetGameState(kStateMinigameStones));
  EXPECT_TRUE(cMinigameState::StartMinigame(enEventType(42), nullptr));
  EXPECT_FALSE(stones->started);
  EXPECT_FALSE(Command("StartMinigame")) << "the play state knows no such command";

  // Inside the host the selected instance is the current mini-game.
  cMinigameState* instance = EnterInstance("lab_quiet");
  Command("StartMinigame");
  EXPECT_TRUE(instance->started);
  EXPECT_FALSE(stones->started);
  Command("CompleteMinigame");
  EXPECT_TRUE(controller->GetFlag("lab_quiet_complete"));
  EXPECT_EQ(AwardOrder(), std::vector<std::string>()) << "awards_enabled false";

  // ShowHelp tells the location, under the current state's own name.
  recorder.Clear();
  Command("ShowHelp");
  EXPECT_EQ(recorder.Count("lab", OnHelpRequest, "$lab_quiet"), 1u);
}

TEST_F(MinigameBaseTest, EndMinigameGoesBackToTheStateBefore) {
  SwitchTo(kStatePlay);
  EnterStones();
  Command("StartMinigame");
  Command("EndMinigame");
  EXPECT_EQ(gApplication->requestedStateId, kStatePlay);
  gApplication->SwitchState();
  EXPECT_EQ(gApplication->currentState, GetGameState(kStatePlay));
  EXPECT_TRUE(gApplication->stateHistory.empty()) << "the return is not pushed";
}

TEST_F(MinigameBaseTest, TheGuiFollowsTheMinigamesSettings) {
  struct stCase {
    const char* instance;
    bool hint, skip, reset;
  };
  const stCase cases[] = {
      {"lab_quiet", false, true, true},
      {"lab_no_skip", true, false, false},
      {"lab_other", false, true, true},
  };
  for (const stCase& c : cases) {
    Restart();
    OpenPanel("lab_panel");
    cMinigameState* m = EnterInstance(c.instance);
    Command("StartMinigame");
    EXPECT_EQ(Gui("hint")->IsVisible(), c.hint) << c.instance;
    EXPECT_EQ(Gui("minigame_skip")->IsVisible(), c.skip) << c.instance;
    EXPECT_EQ(Gui("minigame_reset")->IsVisible(), c.reset) << c.instance;
    EXPECT_TRUE(Gui("help")->IsVisible()) << c.instance;
    EXPECT_FLOAT_EQ(Gui("help")->GetFadeMaxTime(), 0.5f) << "default_fade_time";
    Command("HideMinigameGUI");
    EXPECT_TRUE(Gui("hint")->IsVisible()) << c.instance;
    EXPECT_FALSE(Gui("minigame_skip")->IsVisible()) << c.instance;
    EXPECT_FALSE(Gui("help")->IsVisible()) << c.instance;
    EXPECT_FALSE(Gui("minigame_reset")->IsVisible()) << c.instance;
    EXPECT_TRUE(m->started);
    controller->sceneHost.modalStack.clear();
    location->FindChild("lab_panel", true)->SetVisible(false, 0, false);
  }
}

// Every puzzle room, of whatever kind, tells that it is solved one way: its sign (the GUI's,
// or the room's own that its settings name) shows from the completion and on every later
// entry, and nothing offers to play on (skip, reset, help, the room's own Hint); a new game
// takes it all back.
TEST_F(MinigameBaseTest, ASolvedRoomShowsItsSignAndNoWayToPlayOn) {
  struct stCase {
    const char* instance;  // null: the registered stones
    const char* sign;
    const char* ownHint;   // the room's control a solved room puts away; null: none
  };
  const stCase cases[] = {
      {nullptr, "minigame_solved", nullptr},
      {"lab_signed", "lab_sign", "lab_hint"},
  };
  for (const stCase& c : cases) {
    SCOPED_TRACE(c.sign);
    Restart();
    auto enter = [&] { return c.instance ? EnterInstance(c.instance) : EnterStones(); };
    cMinigameState* m = enter();
    cObject* sign = c.instance ? location->FindChild(c.sign, true) : Gui(c.sign);
    ASSERT_NE(sign, nullptr);
    EXPECT_EQ(m->FindSolvedSign(), sign);
    cObject* ownHint = c.ownHint ? location->FindChild(c.ownHint, true) : nullptr;
    Command("StartMinigame");
    EXPECT_FALSE(sign->IsVisible()) << "unsolved";
    EXPECT_TRUE(Gui("minigame_skip")->IsVisible());
    Command("CompleteMinigame");
    EXPECT_TRUE(sign->IsVisible()) << "at the completion";
    for (const char* button : {"minigame_skip", "minigame_reset", "help"})
      EXPECT_FALSE(Gui(button)->IsVisible()) << button << " in a solved room";
    if (ownHint) {
      EXPECT_FALSE(ownHint->IsVisible()) << "the room's own hint";
    }
    Frames(4, 0.5f);
    SwitchTo(kStatePlay);
    EXPECT_EQ(Gui("minigame_solved")->IsVisible(), false) << "the GUI's sign leaves with its room";
    sign->SetVisible(false, 0, false);
    if (ownHint) ownHint->SetVisible(true, 0, false);
    enter();
    Command("StartMinigame");
    EXPECT_TRUE(sign->IsVisible()) << "entered again solved";
    EXPECT_FLOAT_EQ(sign->GetOpacity(), 1.0f) << "at once, not faded in";
    EXPECT_FALSE(Gui("minigame_skip")->IsVisible()) << "entered again solved";
    if (ownHint) {
      EXPECT_FALSE(ownHint->IsVisible()) << "entered again solved";
    }
    // A new game: the puzzle unsolved, its sign gone and its own hint back.
    SwitchTo(kStatePlay);
    m->Reset();
    m = enter();
    Command("StartMinigame");
    EXPECT_FALSE(sign->IsVisible()) << "a new game";
    if (ownHint) {
      EXPECT_TRUE(ownHint->IsVisible()) << "a new game";
    }
    EXPECT_TRUE(Gui("minigame_skip")->IsVisible()) << "a new game";
  }
}

TEST_F(MinigameBaseTest, AnotherSkipButtonTakesTheChargeAndThePanelsSkipToo) {
  OpenPanel("lab_panel");
  cMinigameState* m = EnterInstance("lab_other");
  ASSERT_NE(m->skipButton, nullptr);
  EXPECT_EQ(m->skipButton->GetName(), "lab_skip");
  ASSERT_NE(m->additionalSkipButton, nullptr);
  Command("StartMinigame");
  Frames(60, 0.5f);
  auto* other = dynamic_cast<GUI::cCooldown*>(Gui("lab_skip"));
  auto* inPanel = dynamic_cast<GUI::cCooldown*>(m->additionalSkipButton);
  EXPECT_FLOAT_EQ(other->GetTarget(), 0.5f);
  EXPECT_FLOAT_EQ(inPanel->GetTarget(), 0.5f);
  EXPECT_FLOAT_EQ(Skip()->GetTarget(), 1.0f) << "the GUI's own skip is not charged";
  EXPECT_TRUE(Gui("minigame_skip")->IsVisible()) << "but it is shown with the GUI";
  EXPECT_TRUE(inPanel->IsVisible());
}

TEST_F(MinigameBaseTest, TheHelpPanelIsHiddenAtOnceBeforeItShowsAgain) {
  EnterStones();
  Command("StartMinigame");
  ASSERT_TRUE(Gui("help")->IsVisible());
  recorder.Clear();
  Command("ShowMinigameGUI");
  EXPECT_EQ(recorder.Count("help", OnHide), 1u);
  EXPECT_TRUE(Gui("help")->IsVisible());
}

TEST_F(MinigameBaseTest, TheGoalsPanelShowsWhileTheGuiIsHidden) {
  cGoalsList& goals = cGoalsList::Instance();
  goals.panel = Gui("goals");
  for (bool withGoals : {false, true}) {
    goals.goals.clear();
    if (withGoals) goals.goals.push_back("find the key");
    Restart();
    EnterStones();
    Command("StartMinigame");
    EXPECT_FALSE(goals.panel->IsVisible());
    Command("CompleteMinigame");
    EXPECT_EQ(goals.panel->IsVisible(), withGoals);
  }
  goals.panel = nullptr;
  goals.goals.clear();
}

TEST_F(MinigameBaseTest, AMissingSkipButtonIsReportedAndSearchedAgain) {
  RO50::pfTakeDbgCapture();
  cMinigameState* plain = EnterInstance("lab_plain");
  EXPECT_EQ(plain->skipButton, nullptr) << "found, but not a cooldown";
  EXPECT_EQ(RO50::pfTakeDbgCapture().find("Skip button is missing"), std::string::npos);

  cMinigameState* m = EnterInstance("lab_missing");
  EXPECT_EQ(m->skipButton, nullptr);
  EXPECT_NE(RO50::pfTakeDbgCapture().find("Skip button is missing in lab_missing minigame state"),
            std::string::npos);
  Command("StartMinigame");
  Frames(4, 0.5f);
  EXPECT_FLOAT_EQ(m->playTime, 2) << "it plays without a skip button";

  // The next entry searches again; a button in the location carries no indicator frames.
  m->Leave();
  SetLocation("<object name='lab'><object name='nowhere' type='cooldown'/></object>");
  m->Enter();
  ASSERT_NE(m->skipButton, nullptr);
  EXPECT_EQ(m->skipButton->GetName(), "nowhere");
  EXPECT_EQ(m->frameObject, nullptr);
}

// The skip button and its lamps live in trees the mini-game does not own. A new game forgets
// the lamps with the button: a room that now has a skip button of its own, without lamps,
// lights none of the GUI's. Trees that go (the GUI's skip group unloaded) take the pointers with
// them, and the charge goes on without button or lamps.
TEST_F(MinigameBaseTest, TheSkipAndItsLampsAreForgottenWithTheirTrees) {
  cMinigameState* m = EnterStones();
  ASSERT_EQ(m->skipButton, Gui("minigame_skip"));
  ASSERT_EQ(m->frameObject, Gui("skip_frames"));
  ASSERT_EQ(m->secondFrameObject, Gui("skip_glow"));
  SwitchTo(kStatePlay);
  m->Reset();
  SetLocation("<object name='lab'><object name='minigame_skip' type='cooldown'/></object>");
  EnterStones();
  ASSERT_NE(m->skipButton, nullptr);
  EXPECT_EQ(m->skipButton->GetRoot(), location.get()) << "the room's own skip button";
  EXPECT_EQ(m->frameObject, nullptr) << "a new game forgets the GUI's lamps";
  EXPECT_EQ(m->secondFrameObject, nullptr);

  Restart();
  SetLocation(kLab);
  m = EnterStones();
  ASSERT_EQ(m->frameObject, Gui("skip_frames"));
  Command("StartMinigame");
  Frames(2, 0.5f);
  std::unique_ptr<cObject> group(Gui("skip_group"));
  group->GetParent()->RemoveChild(group.get());
  group.reset();
  EXPECT_EQ(m->skipButton, nullptr);
  EXPECT_EQ(m->frameObject, nullptr);
  EXPECT_EQ(m->secondFrameObject, nullptr);
  Frames(2, 0.5f);
  EXPECT_FLOAT_EQ(m->playTime, 2);
  EXPECT_FLOAT_EQ(m->skipCharge, 2);
}

int gPickSeen = -1;
void NotePick(cObject*, float) {
  gPickSeen = gApplication->gameController->pickObjectsByBbox ? 1 : 0;
}

TEST_F(MinigameBaseTest, PickByBoundingBoxOnlyAroundTheSceneUpdate) {
  struct stCase {
    const char* instance;
    bool start;
    int during;
  };
  const stCase cases[] = {
      {"lab_quiet", false, 1},  // not started
      {"lab_quiet", true, 0},
      {"lab_bbox", true, 1},
  };
  for (const stCase& c : cases) {
    Restart();
    location->SetUpdateCallback(NotePick);
    EnterInstance(c.instance);
    if (c.start) Command("StartMinigame");
    // The help window (modal in this GUI) would freeze the scene.
    controller->sceneHost.modalStack.clear();
    gPickSeen = -1;
    Frames(1, 0.02f);
    EXPECT_EQ(gPickSeen, c.during) << c.instance << " " << c.start;
    EXPECT_FALSE(controller->pickObjectsByBbox) << "lowered after the scene update";
  }
}

}  // namespace

namespace {

// A mini-game that records its entry hooks; its board is ready only once `ready` is set.
class cHookedMinigame : public cMinigameState {
 public:
  cHookedMinigame() : cMinigameState(kStateMinigameStones) {}
  std::string log;
  bool ready = true;

 protected:
  bool OnFirstEntry() override {
    log += ready ? "F" : "f";
    return ready;
  }
  void OnEntry(bool firstEntry) override { log += firstEntry ? "E1 " : "E "; }
};

// The first-entry hook runs until it answers true, again after a new game, never while the
// state is active; the every-entry hook follows it on each real entry.
TEST_F(MinigameBaseTest, TheFirstEntryHookRunsUntilTheBoardIsReady) {
  cHookedMinigame game;
  game.ready = false;
  game.Enter();
  EXPECT_FALSE(game.loaded) << "not ready: the next entry tries again";
  game.Enter();
  EXPECT_EQ(game.log, "fE1 ") << "a second Enter while active does nothing";
  game.Leave();
  game.ready = true;
  game.Enter();
  EXPECT_TRUE(game.loaded);
  game.Leave();
  game.Enter();
  game.Leave();
  game.Reset();
  game.Enter();
  EXPECT_EQ(game.log, "fE1 FE1 E FE1 ");
}

// The accessor finds the game registered and inside the custom host, and nothing of another
// class or where no mini-game runs.
TEST_F(MinigameBaseTest, CurrentFindsTheGameRegisteredAndHosted) {
  cMinigameState* registered = EnterStones();
  ASSERT_NE(registered, nullptr);
  EXPECT_EQ(cMinigameState::Current<cMinigameState>(), registered);
  EXPECT_EQ(cMinigameState::Current<cHookedMinigame>(), nullptr) << "another class";
  cMinigameState* hosted = EnterInstance("lab_box");
  ASSERT_NE(hosted, nullptr);
  EXPECT_EQ(gApplication->currentState->GetStateId(), kStateCustomMinigame);
  EXPECT_EQ(cMinigameState::Current<cMinigameState>(), hosted);
  SwitchTo(kStatePlay);
  EXPECT_EQ(cMinigameState::Current<cMinigameState>(), nullptr);
}

}  // namespace
