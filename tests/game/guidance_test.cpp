// The tutorial and the hint of the demo, played by clicks on the null back-end: the tutorial's
// steps follow what the player has done (the key held or put back, the door open), not the
// clicks on its targets, and its way in from the main menu resumes a player's place as Play
// does; while a goal is open the hint leads towards it from every place of the way there, and
// among things to do it takes the one the open goal needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/input_manager.h"
#include "demo_player.h"
#include "game/hint.h"
#include "game/hint_teleport_window.h"
#include "game/tutorial.h"
#include "panels/goals_list.h"
#include "panels/tasks_board.h"
#include "platform/framework/event.h"
#include "scene/graphics.h"
#include "scene/object.h"

namespace {

// The main menu's Tutorial; in the hall, the key on the rug and the door.
constexpr stPoint kMainMenuTutorial{895, 527};
constexpr stPoint kKey{210, 610};
constexpr stPoint kDoor{690, 365};
// Nothing there: a right click on it sends a held thing home.
constexpr stPoint kEmptyWall{600, 60};

class GuidanceTest : public DemoPlayerTest {
 public:
  static void SetUpTestSuite() { BeginSuite("ks_guidance"); }
  static void TearDownTestSuite() { EndSuite(); }

  // The main menu with the player's run started over (no save: Play begins in the hall).
  void ToMenuWithNewGame() {
    controller->GotoLocation("main_menu", 0, 0, 0);
    Settle();
    ASSERT_EQ(Room(), "main_menu");
    controller->NewGame(false);
  }
  // A new game by the main menu's Play, in the hall.
  void NewGameInHall() {
    ToMenuWithNewGame();
    Click(kMainMenuPlay);
    Settle();
    ASSERT_EQ(Room(), "hall");
  }
  void Enter(const std::string& room) {
    controller->GotoLocation(room, 0, 0, 0);
    Settle();
    ASSERT_EQ(Room(), room);
  }
  std::string Held() const {
    cObject* o = controller->sceneHost.GetCursorObject();
    return o ? o->GetName() : "";
  }
  // The tutorial's message on screen ("" for none).
  static std::string TutorialShows() {
    const bool shown = gTutorial.IsActive() && gTutorial.messageObject &&
                       gTutorial.messageObject->IsVisible();
    return shown ? gTutorial.current.text : "";
  }
  // The hint button clicked with the hint charged: the name of what the hint points at,
  // "window:<place>" when it offers the teleport window instead, "" when it finds nothing
  // ("Nothing to do here just now"). The window and the hint are put away after.
  std::string AskHint() {
    cHint& hint = *controller->hint;
    hint.Refill();
    Click(Centre(*hint.hintWidget));
    std::string answer = hint.linkObject ? hint.linkObject->GetName() : "";
    stHintTeleportWindow& teleport = GetHintTeleportInfo();
    if (teleport.window && teleport.window->IsVisible()) {
      answer = "window:" + teleport.name;
      teleport.window->SetVisible(false, 0, false);
    }
    hint.Reset();
    Frames(2);
    return answer;
  }
  // The hint asked and done as a player does, while it offers something of this room that is
  // no way out (nor the teleport window): what is left to offer at last.
  std::string FollowHintHere(const std::string& room) {
    std::string answer;
    for (int i = 0; i < 12; ++i) {
      answer = AskHint();
      cObject* target = answer.empty() ? nullptr : controller->GetActiveRoot()->ResolveReference(answer);
      if (!target || controller->GetLocationRoot(answer) || answer.rfind("window:", 0) == 0)
        break;
      Click(Centre(*target));
      Frames(90);
      if (Room() != room) Enter(room);
    }
    return answer;
  }
};

TEST_F(GuidanceTest, TheTutorialFollowsTheKeyAndTheDoorNotTheClicks) {
  ToMenuWithNewGame();
  Click(kMainMenuTutorial);
  Settle();
  ASSERT_EQ(Room(), "hall");
  EXPECT_EQ(TutorialShows(), "tut_key");

  // Taken, the key moves the tutorial on to the door.
  Click(kKey);
  Frames(6);
  ASSERT_EQ(Held(), "inv_key");
  EXPECT_EQ(TutorialShows(), "tut_door");

  // Put back on the rug, the key is the step again: its message, its hole in the darkening.
  Click(kEmptyWall, cInputManager::kRight);
  Frames(60);
  ASSERT_EQ(Held(), "");
  EXPECT_EQ(TutorialShows(), "tut_key") << "the key went back to the rug";
  EXPECT_TRUE(gTutorial.IsTarget(Find("inv_key")));

  // The shut door clicked without the key: the tutorial stays where it is.
  Click(kDoor);
  Frames(30);
  EXPECT_FALSE(controller->GetFlag("door_open"));
  EXPECT_EQ(TutorialShows(), "tut_key") << "a click on the shut door";

  // The key taken again by one click, and used on the door.
  Click(kKey);
  Frames(6);
  ASSERT_EQ(Held(), "inv_key") << "the key put back is taken again";
  EXPECT_EQ(TutorialShows(), "tut_door");
  Click(kDoor);
  Frames(30);
  EXPECT_TRUE(controller->GetFlag("door_open"));
  EXPECT_EQ(TutorialShows(), "tut_look") << "the door opened";
}

TEST_F(GuidanceTest, TutorialOnAPlayerWithProgressResumesTheirPlace) {
  NewGameInHall();
  for (const char* flag : {"key_taken", "door_open", "coin_taken", "gallery_found"})
    controller->SetFlag(flag, true);
  Enter("minigame_mills");
  Key(RO50::TEvent::kEscape);
  ASSERT_TRUE(controller->IsIngameMenuShown());
  Click(kMenuMainMenu);
  Settle();
  ASSERT_EQ(GetCurrentStateId(), kStateMainMenu);

  Click(kMainMenuTutorial);
  Settle();
  EXPECT_EQ(Room(), "minigame_mills") << "Tutorial resumes the player's place, as Play does";
  EXPECT_EQ(TutorialShows(), "");
  // Back in the hall, its door open: the tutorial does not begin again.
  Enter("hall");
  Frames(10);
  EXPECT_EQ(TutorialShows(), "");
  EXPECT_TRUE(controller->GetFlag("tutorial_enabled"));
}

// After the attic the second row of alcoves is the goal: from every place on the way back to
// the gallery the hint leads there, and in the gallery it points at a door of that row.
TEST_F(GuidanceTest, AfterTheAtticTheHintLeadsTowardsTheOpenGoalFromEveryPlace) {
  NewGameInHall();
  for (const char* flag : {"key_taken", "door_open", "coin_taken", "gallery_found",
                           "complete_hog_attic", "complete_hog_shapes",
                           "complete_hog_pairs_gallery"})
    controller->SetFlag(flag, true);
  // The way the player came, which loads every place of the route.
  for (const char* room : {"study", "garden", "lab", "gallery"}) Enter(room);
  const std::vector<std::string>& goals = cGoalsList::Instance().goals;
  ASSERT_NE(std::find(goals.begin(), goals.end(), "goal_chapter2"), goals.end());

  const std::set<std::string> chapter2Doors = {"door_chains", "door_mills", "ropes_door",
                                               "dusty_window", "mural_wall", "dark_cellar",
                                               "match3swap_door"};
  struct stPlace {
    const char* room;
    const char* leadsTo;  // what the hint offers there; null: any way on, never nothing
  };
  const stPlace kRoute[] = {{"hog_attic", nullptr}, {"hall", nullptr}, {"study", nullptr},
                            {"garden", nullptr},    {"lab", "gallery"}, {"gallery", nullptr}};
  for (const stPlace& place : kRoute) {
    Enter(place.room);
    ASSERT_FALSE(goals.empty()) << place.room;
    // What the room itself offers is done first, as on the way here.
    const std::string answer = FollowHintHere(place.room);
    EXPECT_NE(answer, "") << "the hint has nothing to do in " << place.room
                          << " with a goal open";
    if (place.leadsTo) {
      EXPECT_EQ(answer, place.leadsTo) << place.room;
    }
  }
  EXPECT_EQ(chapter2Doors.count(AskHint()), 1u) << "in the gallery, a door of the second row";
}

// The coin taken, the garden still holds the amulet the first goal needs, beside the chest and
// the other things a click does something with.
TEST_F(GuidanceTest, InTheGardenTheHintPointsAtWhatTheOpenGoalNeeds) {
  NewGameInHall();
  controller->SetFlag("door_open", true);
  Enter("study");
  Enter("garden");
  Click({700, 670});  // the coin, into the pop-up
  Click({60, 60});    // the pop-up closed: the coin flies to its slot
  Frames(120);
  ASSERT_TRUE(controller->GetFlag("coin_taken"));
  const std::vector<std::string>& goals = cGoalsList::Instance().goals;
  ASSERT_NE(std::find(goals.begin(), goals.end(), "goal_find_amulet"), goals.end());
  EXPECT_EQ(AskHint(), "amulet");
  // Taken by a click, the held amulet's hint shows where it goes.
  Click({216, 660});
  cObject* held = controller->sceneHost.GetCursorObject();
  ASSERT_EQ(held ? held->GetName() : "", "amulet");
  EXPECT_EQ(AskHint(), "statue");
}


// A window opened over the room while the hint rings something of the room hides that thing:
// the ring ends with it rather than sit on the window's own buttons. A hint asked inside a
// window rings on while that window shows.
TEST_F(GuidanceTest, AWindowOpenedOverTheHintsTargetEndsTheHint) {
  NewGameInHall();
  controller->SetFlag("key_taken", true);
  controller->SetFlag("door_open", true);
  cHint& hint = *controller->hint;
  hint.Refill();
  cObject* door = controller->GetActiveRoot()->ResolveReference("study");
  ASSERT_NE(door, nullptr);
  hint.Start(door, true);
  Frames(30);
  ASSERT_EQ(hint.pointedObject, door) << "the ring is at the study door";
  Click({475, 420});  // the lockbox: its close-up window opens over the door
  Frames(30);
  ASSERT_EQ(controller->GetTopWindow() ? controller->GetTopWindow()->GetName() : "",
            "closeup_lockbox");
  EXPECT_EQ(hint.pointedObject, nullptr) << "the door's ring over the lockbox's buttons";
  EXPECT_GE(hint.displayTime, hint.displayDuration);

  // Asked in the window, the hint stays on what the window holds.
  hint.Refill();
  cObject* window = controller->GetTopWindow();
  cObject* button = window->GetCloseButton();
  ASSERT_NE(button, nullptr);
  hint.Start(button, false);
  Frames(30);
  EXPECT_EQ(hint.pointedObject, button);
}


// The map names only the places the player has been to, and a click on a place's plate goes
// there.
TEST_F(GuidanceTest, TheMapShowsThePlacesBeenToAndItsPlatesLeadThere) {
  NewGameInHall();
  cObject* gui = controller->GetMainGuiRoot();
  cObject* map = gui->FindChild("map", true);
  ASSERT_NE(map, nullptr);
  const auto openMap = [&] {
    Click(Centre(*gui->FindChild("btn_map", true)));
    ASSERT_TRUE(map->IsVisible());
  };
  const auto shown = [&] {
    std::string names;
    for (const char* place : {"hall", "study", "garden", "lab"})
      if (map->FindChild(place, true)->IsVisible()) names += std::string(names.empty() ? "" : " ") + place;
    return names;
  };
  openMap();
  EXPECT_EQ(shown(), "hall") << "a new game has been nowhere else";
  Click(Centre(*map->FindChild("map_close", true)));
  controller->SetFlag("door_open", true);
  Enter("study");
  Enter("garden");
  openMap();
  EXPECT_EQ(shown(), "hall study garden") << "the laboratory not yet entered";
  Click(Centre(*map->FindChild("hall", true)));
  Settle();
  EXPECT_EQ(Room(), "hall") << "the hall's plate leads there";
  EXPECT_FALSE(map->IsVisible());
}


// The play-through's stages, each with the goals it leaves open, and every place a player can
// be in then: wherever the player asks, the hint answers with a step of this place, the way
// out toward the open goal or the teleport window's offer of a place on the way, and never
// with nothing. The stages are played as a player plays them, but for the gallery's two
// scenes, which are marked done (their own suites play them).
struct stHintAt {
  const char* place;
  const char* answer;  // the hint's answer there (GuidanceTest::AskHint)
};
// The amulet's two tasks, each struck by what it asks: the garden's amulet set into the
// statue strikes its own task and leaves the halves' open while only one half is found; the
// second half strikes that. (The order of the board: the hall's three, then the halves'.)
TEST_F(GuidanceTest, EachAmuletTaskIsStruckByWhatItAsks) {
  NewGameInHall();
  controller->SetFlag("door_open", true);
  auto tasks = [] {
    std::string out;
    for (const stTask& t : cTasksBoard::Instance().tasks)
      out += (out.empty() ? "" : " ") + t.text + (t.completed ? ":done" : ":open");
    return out;
  };
  Enter("study");
  Click({282, 622});  // the amulet's left half
  Frames(90);
  EXPECT_EQ(tasks(),
            "goal_open_door:open goal_find_amulet:open goal_explore_garden:open "
            "goal_amulet_halves:open")
      << "the first half gives the halves' task";
  Enter("garden");
  Frames(120);
  Click({216, 660});  // the garden's amulet onto the pointer
  Click({775, 305});  // and into the statue
  Frames(60);
  ASSERT_TRUE(controller->GetFlag("amulet_placed"));
  EXPECT_EQ(tasks(),
            "goal_open_door:open goal_find_amulet:done goal_explore_garden:done "
            "goal_amulet_halves:open goal_take_coin:open goal_reach_gallery:open")
      << "the statue strikes its own task, one half found";
  controller->SetFlag("lab_intro_seen", true);  // its card would take the first click
  Enter("lab");
  Click({252, 632});  // the right half
  Frames(90);
  EXPECT_EQ(tasks(),
            "goal_open_door:open goal_find_amulet:done goal_explore_garden:done "
            "goal_amulet_halves:done goal_take_coin:open goal_reach_gallery:open")
      << "both halves found";
  const std::vector<std::string>& goals = cGoalsList::Instance().goals;
  EXPECT_EQ(std::find(goals.begin(), goals.end(), "goal_amulet_halves"), goals.end());
}

struct stStage {
  const char* name;
  std::vector<std::string> goals;  // open, oldest first
  std::vector<stHintAt> places;
};

class HintTableTest : public GuidanceTest {
 public:
  // The key used on the door, the amulet's left half in the study, the coin in the garden.
  void PlayToTheGardensFirstVisit() {
    NewGameInHall();
    gTutorial.Reset();
    Click(kKey);
    Frames(6);
    Click(kDoor);
    Frames(600);  // the door's message and the goal's note go by themselves
    Enter("study");
    Click({282, 622});  // the amulet's left half
    Frames(90);
    Enter("garden");
    Frames(120);
    Click({700, 670});  // the coin, into the pop-up
    Click({60, 60});    // the pop-up closed: the coin flies to its slot
    Frames(120);
  }
  // The amulet laid on the statue and what the chest holds taken; the lab's four things taken;
  // the gallery entered.
  void PlayToTheGallery() {
    Click({216, 660});
    Click({775, 305});
    Frames(60);
    ASSERT_TRUE(controller->GetFlag("amulet_placed"));
    Click({510, 615});  // the chest's close-up
    Frames(60);
    for (stPoint p : {stPoint{320, 310}, stPoint{380, 320}, stPoint{512, 320}}) {
      Click(p);  // two coins and the blue stone
      Frames(30);
    }
    Click({774, 218});  // closed
    Frames(60);
    Enter("lab");
    for (stPoint p : {stPoint{252, 632}, stPoint{352, 632}, stPoint{412, 632}, stPoint{862, 662}}) {
      Click(p);
      Frames(90);
    }
    Enter("gallery");
  }
  // The attic's ten things found, the last of the first chapter's scenes.
  void PlayTheAttic() {
    for (const char* done : {"complete_hog_shapes", "complete_hog_pairs_gallery"}) {
      controller->SetFlag(done, true);
    }
    cGoalsList::Instance().RemoveGoal("goal_find_shapes");
    cGoalsList::Instance().RemoveGoal("goal_find_pairs");
    Enter("hall");
    Click({75, 290});  // the ladder
    Settle();
    ASSERT_EQ(Room(), "hog_attic");
    // The lantern, two coins, the teapot; the hook held for the last coin, then used on the
    // drawer; the ring, the hat, the clock and the quill.
    const stPoint kFinds[] = {{150, 342}, {318, 578}, {628, 268}, {485, 412},
                              {320, 330}, {898, 598}, {320, 330}, {650, 425},
                              {645, 369}, {748, 515}, {885, 215}, {250, 165}};
    for (stPoint p : kFinds) {
      Click(p);
      Frames(90);
    }
    Frames(300);
    ASSERT_TRUE(controller->GetFlag("complete_hog_attic"));
  }
  void CheckStage(const stStage& stage) {
    EXPECT_EQ(cGoalsList::Instance().goals, stage.goals) << stage.name;
    for (const stHintAt& at : stage.places) {
      if (Room() != at.place) Enter(at.place);
      ASSERT_EQ(Room(), at.place) << stage.name;
      const std::string answer = AskHint();
      EXPECT_EQ(answer, at.answer) << stage.name << ", in " << at.place;
    }
  }
};

TEST_F(HintTableTest, EveryPlaceLeadsTowardTheOpenGoals) {
  // The newest goal is the gallery, two places past the garden: the way leads there, but
  // where the place has a step of its own (the garden's amulet, the lab's things).
  const stStage kGardenVisited = {"the garden's first visit",
                                  {"goal_find_amulet", "goal_amulet_halves",
                                   "goal_reach_gallery"},
                                  {{"hall", "window:lab"},
                                   {"study", "window:lab"},
                                   {"garden", "amulet"},
                                   {"well", "garden"},
                                   {"lab", "gem"}}};
  // The newest goal's step first: the pairs' door in the gallery; the hall has the attic's.
  const stStage kGalleryFound = {"the gallery found",
                                 {"goal_search_attic", "goal_find_shapes", "goal_find_pairs"},
                                 {{"gallery", "hog_pairs_door"},
                                  {"lab", "gallery"},
                                  {"garden", "lab"},
                                  {"well", "garden"},
                                  {"study", "window:lab"},
                                  {"hall", "attic_ladder"}}};
  // The second row's doors open as the gallery is next entered: until then they are its
  // steps all the same, and every place leads there.
  const stStage kAtticDone = {"the attic's end",
                              {"goal_chapter2"},
                              {{"hog_attic", "window:lab"},
                               {"hall", "window:lab"},
                               {"study", "window:lab"},
                               {"garden", "lab"},
                               {"well", "garden"},
                               {"lab", "gallery"},
                               {"gallery", "dusty_window"}}};
  PlayToTheGardensFirstVisit();
  CheckStage(kGardenVisited);
  Enter("garden");
  PlayToTheGallery();
  CheckStage(kGalleryFound);
  PlayTheAttic();
  // The map, opened in the attic, stars the lab: the gallery it leads into has no plate.
  cObject* lab = controller->GetMainGuiRoot()->FindChild("map", true)->FindChild("lab", true);
  ASSERT_NE(lab, nullptr);
  controller->UpdateMapHints();
  EXPECT_TRUE(lab->FindGraphics("hint")->IsVisible()) << "the map's star at the lab";
  CheckStage(kAtticDone);
}

}  // namespace

