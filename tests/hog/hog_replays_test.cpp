// The demo's hidden-object scenes replayed as a player replays them (clicks on the null
// back-end): every scene, all found, says it is done as the play-through does, long enough to
// be read, gives no flag nor award, and then goes back to the scenes' replay screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "demo_player.h"
#include "game/game_controller.h"
#include "scene/object.h"
#include "states/achievements_state.h"

namespace {

// The preview's Play on the replay screen.
constexpr stPoint kPreviewPlay{820, 378};

class HogReplaysTest : public DemoPlayerTest {
 public:
  static void SetUpTestSuite() { BeginSuite("ks_hog_replays"); }
  static void TearDownTestSuite() { EndSuite(); }

  static void Collect(cObject* o, std::vector<cObject*>& out) {
    if (!o || !o->IsVisible()) return;
    if (o->IsPickable() && !o->IsPicked() && o->IsEnabled() && !o->IsTool()) out.push_back(o);
    for (size_t i = 0; i < o->GetChildCount(); ++i) Collect(o->GetChild(i), out);
  }

  // The room of the replay, the message it should show, and what was seen of it so far.
  inline static std::string room, told;
  inline static int framesTold = 0;
  inline static bool flagged = false;
  // n frames, each watched for the room's message and its completion flag.
  static void Watch(int n) {
    for (int i = 0; i < n; ++i) {
      Frames(1);
      if (Room() != room || Banner() != told) continue;
      ++framesTold;
      flagged = flagged || controller->GetFlag("complete_" + room);
    }
  }
  // Every thing to find clicked as a player clicks it (the two of a pair one after the other,
  // a final find last, each once the last one has been judged), and the scene's tool used
  // where it opens what the last finds lie behind, until nothing is left to click.
  static void FindEverything(stPoint tool, stPoint use) {
    for (int round = 0; round < 4; ++round) {
      std::vector<cObject*> open;
      Collect(controller->GetCurrentLocationRoot(), open);
      if (open.empty() && round > 0) return;
      std::stable_sort(open.begin(), open.end(), [](const cObject* a, const cObject* b) {
        const std::string& ga = a->GetPickableGroup();
        const std::string& gb = b->GetPickableGroup();
        return ga.empty() != gb.empty() ? gb.empty() : ga < gb;
      });
      for (cObject* o : open) {
        for (int i = 0; i < 300 && !controller->IsInputAllowed(); ++i) Watch(1);
        Click(Centre(*o));
        Watch(20);
        if (Room() != room) return;
      }
      Watch(60);
      if (round == 0 && tool.x != 0) {
        Click(tool);
        Watch(30);
        Click(use);
        Watch(60);
      }
    }
  }
};

struct stSceneCase {
  const char* room;
  const char* button;  // on the scenes' replay screen
  const char* told;    // the room's message, all found
  stPoint tool, use;   // the scene's tool and where it is used; {0, 0} for none
};
const stSceneCase kScenes[] = {
    {"hog_attic", "complete_hog_attic", "Everything found. The skylight opens.", {320, 330},
     {650, 400}},
    {"hog_shapes", "complete_hog_shapes", "Every shape found.", {300, 312}, {600, 480}},
    {"hog_pairs_gallery", "complete_hog_pairs_gallery", "All pairs found, the crown taken.",
     {0, 0}, {0, 0}},
};

TEST_F(HogReplaysTest, EveryReplayedSceneSaysItIsDoneThenGoesBackToItsScreen) {
  for (const char* flag : {"complete_hog_attic", "complete_hog_shapes",
                           "complete_hog_pairs_gallery"})
    controller->SetFlag(flag, true);
  const stAward* award = GetAchievementsState()->FindAward("award_ho_without_hint_1");
  ASSERT_NE(award, nullptr);
  const int awarded = award->count;
  for (const stSceneCase& c : kScenes) {
    SCOPED_TRACE(c.room);
    Enter("replays_ho");
    ASSERT_EQ(Room(), "replays_ho");
    ASSERT_TRUE(controller->IsReplay());
    cObject* button = Find(c.button);
    ASSERT_NE(button, nullptr);
    Click(Centre(*button));
    Settle();
    Click(kPreviewPlay);
    Settle();
    ASSERT_EQ(Room(), c.room) << "the preview's Play";
    room = c.room;
    told = c.told;
    framesTold = 0;
    flagged = false;
    FindEverything(c.tool, c.use);
    // The message is read in the room before it leaves (a switch ends every message).
    for (int i = 0; i < 900 && Room() == c.room; ++i) Watch(1);
    EXPECT_GE(framesTold, 120) << "2 s in view at least";
    EXPECT_FALSE(flagged) << "a replay raises no completion flag";
    Settle();
    EXPECT_EQ(Room(), "replays_ho") << "back to the scenes' replay screen";
    EXPECT_EQ(award->count, awarded) << "a replay earns no completion award";
  }
}

}  // namespace
