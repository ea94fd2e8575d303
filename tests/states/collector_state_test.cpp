// The replay screens: buttons that follow their flags, previews loaded into "templates", the
// reset of a mini-game played from the collector, the scratch flags of a hidden-object replay,
// and a new game between a launch and the next Enter.
#include "states/collector_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/location_info.h"
#include "overlay_test_support.h"
#include "plain_game_state.h"

namespace {

// A mini-game whose Reset is counted.
class cCountingMinigame : public cPlainGameState {
 public:
  explicit cCountingMinigame(enGameStateId id) : cPlainGameState(id) {}
  void Reset() override {
    ++resets;
    cPlainGameState::Reset();
  }
  int resets = 0;
};

class CollectorTest : public OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    Make("../menu/settings.xml");
    delete gGameStates[kStateMinigameStones];
    minigame = new cCountingMinigame(kStateMinigameStones);
    gGameStates[kStateMinigameStones] = minigame;
    MG().screenFile = kPreviews;
    HO().screenFile = kPreviews;
    cLocationInfo& info = controller->locations["replays"];
    info.root.reset(LoadObjectFile("../tests/fixtures/states/menu/collector.xml"));
    ASSERT_NE(info.root, nullptr);
    info.gameState = info.configuredGameState = kStateMGCollector;
    controller->SetCurrentLocationName("replays");
    log.log.clear();
  }
  static cMGCollector& MG() { return *dynamic_cast<cMGCollector*>(GetGameState(kStateMGCollector)); }
  static cHOCollector& HO() { return *dynamic_cast<cHOCollector*>(GetGameState(kStateHOCollector)); }
  cObject* Find(const std::string& name) {
    return controller->GetCurrentLocationRoot()->FindChild(name, true);
  }
  std::vector<std::string> TemplateNames() {
    std::vector<std::string> names;
    for (cObject* child : Find("templates")->GetChildren()) names.push_back(child->GetName());
    return names;
  }

  static constexpr const char* kPreviews = "../tests/fixtures/states/menu/previews.xml";
  cCountingMinigame* minigame = nullptr;
};

TEST_F(CollectorTest, ButtonsFollowTheirFlagsWithEventsOnlyOnAChange) {
  controller->SetFlag("puzzle_b", true);
  SwitchTo(kStateMGCollector);
  EXPECT_EQ(log.log, (std::vector<std::string>{"puzzle_a:Disabled", "puzzle_b:Enabled"}));
  EXPECT_FALSE(Find("puzzle_a")->IsEnabled());
  EXPECT_TRUE(Find("puzzle_b")->IsEnabled());
  EXPECT_FALSE(Find("no_preview")->IsEnabled());
  // Entered again with the same flags: no events.
  SwitchTo(kStatePlay);
  log.log.clear();
  SwitchTo(kStateMGCollector);
  EXPECT_TRUE(log.log.empty());
}

TEST_F(CollectorTest, TwoLaunchesLeaveOnePreview) {
  SwitchTo(kStateMGCollector);
  log.log.clear();
  ASSERT_TRUE(MG().CallHandler("LaunchMinigame", OnMouseClick, Find("puzzle_a"), nullptr));
  EXPECT_EQ(TemplateNames(), std::vector<std::string>{"preview_a"}) << "the placeholder went";
  EXPECT_EQ(log.log, std::vector<std::string>{"preview_a:Restored"}) << "no OnStart";
  EXPECT_FALSE(MG().GetPreview()->IsSavingEnabled());
  MG().LaunchMinigame(Find("puzzle_b"));
  EXPECT_EQ(TemplateNames(), std::vector<std::string>{"preview_b"});
  EXPECT_EQ(MG().GetPreview(), Find("preview_b"));
  // A button without a preview leaves the container alone.
  EXPECT_FALSE(MG().LaunchMinigame(Find("no_preview")));
  EXPECT_EQ(TemplateNames(), std::vector<std::string>{"preview_b"});
  // The next Enter takes the idle preview away.
  SwitchTo(kStatePlay);
  SwitchTo(kStateMGCollector);
  EXPECT_TRUE(TemplateNames().empty());
  EXPECT_EQ(MG().GetPreview(), nullptr);
}

TEST_F(CollectorTest, OnlyTheCurrentCollectorLaunches) {
  gApplication->currentState = GetGameState(kStatePlay);
  MG().CallHandler("LaunchMinigame", OnMouseClick, Find("puzzle_a"), nullptr);
  EXPECT_EQ(TemplateNames(), std::vector<std::string>{"placeholder"});
}

TEST_F(CollectorTest, BackFromAMinigameResetsIt) {
  SwitchTo(kStateMGCollector);
  SwitchTo(kStateMinigameStones);
  minigame->resets = 0;
  SwitchTo(kStateMGCollector);
  EXPECT_EQ(minigame->resets, 1);
  // From anywhere else, nothing is reset.
  gApplication->stateHistory.clear();
  SwitchTo(kStatePlay);
  SwitchTo(kStateMGCollector);
  EXPECT_EQ(minigame->resets, 1);
}

TEST_F(CollectorTest, AHiddenObjectReplayWorksOnScratchFlags) {
  controller->SetFlag("door_open", true);
  SwitchTo(kStateHOCollector);
  log.log.clear();
  HO().LaunchHO(Find("scene_a"));
  EXPECT_EQ(log.log, (std::vector<std::string>{"preview_scene:Restored", "preview_scene:Started",
                                               "preview_scene_play:Started"}));
  EXPECT_FALSE(controller->GetFlag("door_open")) << "the replay's own maps";
  controller->SetFlag("door_open", false);
  controller->SetFlag("replay_flag", true);
  SwitchTo(kStatePlay);
  SwitchTo(kStateHOCollector);
  EXPECT_TRUE(controller->GetFlag("door_open"));
  EXPECT_FALSE(controller->HasFlag("replay_flag"));
  // Back on the screen straight from the replay (the room's way out switches the location
  // first): the buttons follow the game's flags, not the replay's emptied ones.
  controller->SetFlag("scene_a", true);
  HO().LaunchHO(Find("scene_a"));
  SwitchTo(kStateHog);
  SwitchTo(kStateHOCollector);
  EXPECT_TRUE(Find("scene_a")->IsEnabled());
  EXPECT_FALSE(controller->secondMapsInUse);
  // A second replay starts on empty maps again.
  HO().LaunchHO(Find("scene_a"));
  EXPECT_FALSE(controller->HasFlag("replay_flag"));
  controller->secondMapsInUse = false;
}

// A replay that returns by the state alone (a completed scene pops back to the collector)
// leaves its own location current; the collector then brings back the screen the launch came
// from, and only then.
TEST_F(CollectorTest, ReturnFromAReplayLeftInItsLocationGoesBackToTheScreen) {
  auto addLocation = [&](const std::string& id, enGameStateId state) {
    cLocationInfo& info = controller->locations[id];
    info.root = std::make_unique<cObject>();
    info.root->SetName(id);
    info.gameState = info.configuredGameState = state;
  };
  struct stCase {
    const char* what;
    bool launched;
    const char* currentAtReturn;
    const char* expectedPending;  // empty: no switch requested
  };
  const stCase cases[] = {
      {"back in a scene's location after a launch", true, "scene_room", "replays"},
      {"back on the screen itself", true, "replays", ""},
      {"on another screen of the same collector", true, "replays_more", ""},
      {"entered from elsewhere before any launch", false, "lobby", ""},
  };
  for (const stCase& c : cases) {
    SCOPED_TRACE(c.what);
    Make("../menu/settings.xml");
    addLocation("scene_room", kStateHog);
    addLocation("replays_more", kStateMGCollector);
    addLocation("lobby", kStatePlay);
    cLocationInfo& screen = controller->locations["replays"];
    screen.root.reset(LoadObjectFile("../tests/fixtures/states/menu/collector.xml"));
    screen.gameState = screen.configuredGameState = kStateMGCollector;
    controller->SetCurrentLocationName("replays");
    gApplication->stateHistory.clear();
    SwitchTo(kStateMGCollector);
    if (c.launched) { ASSERT_TRUE(MG().LaunchMinigame(Find("puzzle_a"))); }
    EXPECT_EQ(MG().GetScreenLocation(), c.launched ? "replays" : "");
    SwitchTo(kStateHog);
    controller->SetCurrentLocationName(c.currentAtReturn);
    controller->pendingLocation = controller->locations.end();
    SwitchTo(kStateMGCollector);
    const bool pending = controller->pendingLocation != controller->locations.end();
    EXPECT_EQ(pending ? controller->pendingLocation->first : std::string(), c.expectedPending);
    // Left while this case's controller lives: the next case makes a new one, and a state
    // still active would keep pointing at this one.
    MG().Leave();
    gApplication->currentState = nullptr;
  }
  // A new game forgets the screen: nothing is brought back after it.
  MG().Reset();
  EXPECT_EQ(MG().GetScreenLocation(), "");
}

TEST_F(CollectorTest, ANewGameBetweenLaunchAndEnterIsSafe) {
  SwitchTo(kStateMGCollector);
  MG().LaunchMinigame(Find("puzzle_a"));
  ASSERT_NE(MG().GetPreview(), nullptr);
  // The new game resets every state; then the tree the preview lived in is gone.
  gApplication->currentState = nullptr;
  controller->NewGame(true);
  controller->locations["replays"].root.reset(
      LoadObjectFile("../tests/fixtures/states/menu/collector.xml"));
  controller->SetCurrentLocationName("replays");
  EXPECT_EQ(MG().GetPreview(), nullptr);
  EXPECT_EQ(MG().GetTemplates(), nullptr);
  SwitchTo(kStateMGCollector);
  EXPECT_EQ(TemplateNames(), std::vector<std::string>{"placeholder"});
}

}  // namespace
