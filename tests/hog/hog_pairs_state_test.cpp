// The pairs scene on the registered states, a real controller and in-memory scenes: matches
// and misses with their pause, the slot merge, pairs that can never be judged, the info text,
// the final object and completion, saving during a choice and the hint's candidates.
#include "hog/hog_pairs_state.h"

#include <algorithm>

#include "app/property_bag.h"
#include "game_state_test_kit.h"
#include "game/hint.h"
#include "platform/framework/debug.h"
#include "platform/framework/text_graphic.h"
#include "scene/graphics.h"
#include "scene/transformation_controller.h"
#include "widgets/static_text.h"

namespace {

const std::string kIcon64 = "../tests/fixtures/hog_pairs/icon_64x8.png";
const std::string kIcon8 = "../tests/fixtures/scene/opaque_8x4.png";
const std::string kIcon40 = "../tests/fixtures/scene/strip_40x10.png";

// A member of a pair; clicking it calls PickObject. Every event the state raises is heard.
std::string Member(const std::string& name, const std::string& group, bool picture = true,
                   const std::string& more = "") {
  return "<object name='" + name + "' pickable='true' pickable_group='" + group + "' " + more +
         ">" + (picture ? "<graphics source='" + kIcon8 + "'/>" : std::string()) +
         "<transform><position x='300' y='200'/></transform>"
         "<event type='OnSuccess'/><event type='OnFail'/><event type='OnDisabled'/>"
         "<event type='OnEnabled'/><event type='OnMessage'/>"
         "<event type='OnMouseClick'><action type='PickObject'/></event></object>";
}

// The icons: "cups" 64 wide, "keys" with its own icon for key_b, the final object's.
const std::string kContainer = "<object name='container'><graphics name='cups' source='" +
                               kIcon64 + "'/><graphics name='keys' source='" + kIcon8 +
                               "'/><graphics name='keys_key_b' source='" + kIcon40 +
                               "'/><graphics name='unique' source='" + kIcon8 + "'/></object>";

std::string Stage(const std::string& objects) {
  return "<object name='cellar'><event type='OnComplete'/><event type='OnMessage'/>" +
         kContainer + objects +
         "<object name='note' modal='true' visible='false'/></object>";
}

// Three pairs of two and the final object, disabled until its slot shows.
std::string ThreePairs(bool pictures = true) {
  return Stage(Member("cup_a", "cups", pictures) + Member("key_a", "keys", pictures) +
               Member("cup_b", "cups", pictures) + Member("vase_a", "vases", pictures) +
               Member("key_b", "keys", pictures) + Member("vase_b", "vases", pictures) +
               Member("ring", "unique", pictures, "enabled='false'"));
}

class HogPairsTest : public GameStateTest {
 protected:
  void SetUp() override {
    GameStateTest::SetUp();
    RegisterObjectKind(GUI::cStaticText::kKind,
                       []() -> cObject* { return new GUI::cStaticText(); });
    StartGame("hog_pairs/game_settings.xml");
  }
  void TearDown() override {
    GameStateTest::TearDown();
    RegisterObjectKind(GUI::cStaticText::kKind, nullptr);
  }
  cHogPairsState* Enter(const std::string& scene, void (*before)(cObject*) = nullptr) {
    if (gApplication->currentState) SwitchTo(kStatePlay);
    SetLocation(scene);
    if (before) before(location.get());
    controller->SetCurrentLocationName("cellar");
    SwitchTo(kStatePlay);
    SwitchTo(kStateHogPairs);
    return GetHogPairsState();
  }
  cObject* Find(const std::string& name) { return location->FindChild(name, true); }
  void Click(const std::string& name) {
    cObject* o = Find(name);
    ASSERT_NE(o, nullptr) << name;
    o->OnEvent(OnMouseClick, false);
  }
  int Count(const std::string& object, int event) {
    return int(std::count_if(recorder.records.begin(), recorder.records.end(), [&](const auto& r) {
      return r.object == object && r.event == event;
    }));
  }
  bool HeardMessage(const std::string& object, const std::string& flag) {
    return std::any_of(recorder.records.begin(), recorder.records.end(), [&](const auto& r) {
      return r.object == object && r.event == OnMessage &&
             std::find(r.flags.begin(), r.flags.end(), flag) != r.flags.end();
    });
  }
  std::string InfoText() {
    auto* text = dynamic_cast<GUI::cStaticText*>(Gui("pairs_info"));
    return text ? text->GetTextGraphic()->GetText() : "(no info)";
  }
  cGraphics* Slot(int i) { return Gui("silhouets")->GetGraphics(size_t(i)); }
  static int Award(const std::string& name) {
    const stAward* award = GetAchievementsState()->FindAward(name);
    return award ? award->count : -1;
  }
  static void PickOrdinary(cObject* root) {
    for (const char* n : {"cup_a", "cup_b", "key_a", "key_b", "vase_a", "vase_b"})
      root->FindChild(n, true)->SetPicked(true);
  }
};

// Default fade 0.2: the pause is 0.5 s. Frames of 0.25 s run it out exactly at 0, which must
// give the input back as a pause that runs below 0 does.
TEST_F(HogPairsTest, AMatchAndAMissAreJudgedAfterTheSamePause) {
  struct stCase {
    const char* second;
    bool match;
  };
  const stCase cases[] = {{"cup_b", true}, {"key_a", false}};
  for (const stCase& c : cases) {
    cHogPairsState* hog = Enter(ThreePairs());
    ASSERT_NE(hog, nullptr);
    recorder.Clear();
    Click("cup_a");
    cObject* a = Find("cup_a");
    cObject* b = Find(c.second);
    EXPECT_FALSE(a->IsEnabled()) << c.second;
    EXPECT_EQ(Count("cup_a", OnDisabled), 1) << c.second;
    EXPECT_TRUE(HeardMessage("cup_a", "$object_choosed")) << c.second;
    EXPECT_TRUE(controller->IsInputAllowed()) << "one of two slots filled: " << c.second;

    Click(c.second);
    for (cObject* o : {a, b}) {
      EXPECT_EQ(o->IsVisible(), !c.match) << o->GetName() << " " << c.second;
      EXPECT_EQ(o->IsPicked(), c.match) << o->GetName() << " " << c.second;
      EXPECT_FALSE(o->IsEnabled()) << o->GetName() << " " << c.second;
    }
    EXPECT_EQ(hog->flights.size(), c.match ? 2u : 0u) << "the pair effect on both";
    EXPECT_EQ(hog->pairsFound, c.match ? 1 : 0) << c.second;
    EXPECT_FALSE(controller->IsInputAllowed()) << c.second;
    EXPECT_FLOAT_EQ(hog->pauseTimer, 0.5f) << c.second;

    Frames(1, 0.25f);
    EXPECT_FALSE(controller->IsInputAllowed()) << c.second;
    EXPECT_EQ(Count("cup_a", OnSuccess) + Count("cup_a", OnFail), 0) << c.second;
    Frames(1, 0.25f);
    EXPECT_TRUE(controller->IsInputAllowed()) << "the pause ran out at 0: " << c.second;
    Frames(1, 0.05f);
    const int heard = c.match ? OnSuccess : OnFail;
    const int other = c.match ? OnFail : OnSuccess;
    for (const char* n : {"cup_a", c.second}) {
      EXPECT_EQ(Count(n, heard), 1) << n << " " << c.second;
      EXPECT_EQ(Count(n, other), 0) << n << " " << c.second;
    }
    EXPECT_TRUE(hog->chosen.empty()) << c.second;
    Frames(5, 0.05f);
    EXPECT_EQ(Count("cup_a", heard), 1) << "once: " << c.second;
    EXPECT_TRUE(controller->IsInputAllowed()) << c.second;
    if (!c.match) {
      // Nothing re-enables missed objects but their own OnFail handlers.
      EXPECT_FALSE(a->IsEnabled());
      EXPECT_FALSE(b->IsEnabled());
      EXPECT_TRUE(a->IsVisible());
    }
  }
}

// Slot 0 at (0, 0) showing the 64-wide cups icon, slot 1 at (80, 0): both slide to
// ((80, 0) + (64, 0)) / 2 = (72, 0) at 0.2 s, hold it to 0.5 s, and their last key (their own
// place) lies at 400.5 s; the refresh after 0.5 s ends the merge.
TEST_F(HogPairsTest, TheSlotsMergeAndTheRefreshEndsTheMerge) {
  cHogPairsState* hog = Enter(ThreePairs());
  Click("cup_a");
  Frames(1, 0.05f);  // the next refresh shows the choice
  EXPECT_EQ(Slot(0)->GetSource(), kIcon64);
  EXPECT_EQ(Slot(1)->GetSource(), "") << "an empty slot stays empty";
  Click("cup_b");
  ASSERT_EQ(Slot(0)->GetWidth(), 64);
  const float own[2] = {0, 80};
  for (int i = 0; i < 2; ++i) {
    cTransformationController* merge = Slot(i)->GetController();
    ASSERT_NE(merge, nullptr) << i;
    ASSERT_EQ(merge->GetKeyCount(eChannelPosition), 4) << "the start and three keys: " << i;
    const float want[3][3] = {{72, 0, 0.2f}, {72, 0, 0.5f}, {own[i], 0, 400.5f}};
    for (int k = 0; k < 3; ++k) {
      float x = 0, y = 0, time = 0;
      merge->GetKey(eChannelPosition, k + 1, x, y, time);
      EXPECT_FLOAT_EQ(x, want[k][0]) << "slot " << i << " key " << k;
      EXPECT_FLOAT_EQ(y, want[k][1]) << "slot " << i << " key " << k;
      EXPECT_NEAR(time, want[k][2], 1e-4) << "slot " << i << " key " << k;
    }
  }
  Frames(5, 0.05f);  // the pair effects (0.2 s) are over, the hold is not
  EXPECT_TRUE(hog->flights.empty());
  hog->RefreshPairsPanel();
  EXPECT_NE(Slot(0)->GetController(), nullptr) << "still holding before 0.5 s";
  Frames(7, 0.05f);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(Slot(i)->GetController(), nullptr) << i;
    EXPECT_FLOAT_EQ(Slot(i)->GetPosition().x, own[i]) << i;
    EXPECT_FALSE(Slot(i)->IsVisible()) << i;
  }
}

TEST_F(HogPairsTest, APairOfThreeForTwoSlotsIsNeverJudged) {
  RO50::pfTakeDbgCapture();
  cHogPairsState* hog = Enter(Stage(Member("bell_1", "bells") + Member("bell_2", "bells") +
                                    Member("bell_3", "bells") + Member("cup_a", "cups") +
                                    Member("cup_b", "cups")));
  const std::string lines = RO50::pfTakeDbgCapture();
  EXPECT_NE(lines.find("pair 'bells' has 3 objects for 2 slots"), std::string::npos) << lines;
  EXPECT_EQ(lines.find("'cups'"), std::string::npos) << lines;
  recorder.Clear();
  Click("bell_1");
  Click("bell_3");
  EXPECT_EQ(hog->chosen.size(), 2u);
  EXPECT_EQ(hog->CheckChosen(), -2);
  EXPECT_TRUE(controller->IsInputAllowed());
  Frames(4, 0.25f);
  EXPECT_EQ(Count("bell_1", OnSuccess) + Count("bell_1", OnFail), 0);
  EXPECT_EQ(hog->pairsFound, 0);
}

TEST_F(HogPairsTest, TheInfoTextCountsThePairsLeftAndTheSlotsShowTheIcons) {
  cHogPairsState* hog = Enter(ThreePairs());
  EXPECT_EQ(hog->pairsTotal, 3);
  EXPECT_EQ(InfoText(), "cellar_pick_3");
  EXPECT_TRUE(Gui("pairs_info")->IsVisible());
  EXPECT_FALSE(Gui("silhouets")->IsVisible());
  EXPECT_TRUE(Gui("ho_list_pairs")->IsVisible());
  EXPECT_FALSE(Gui("inventory")->IsVisible());
  EXPECT_FALSE(Find("container")->IsVisible());

  Click("key_b");
  Frames(1, 0.05f);
  EXPECT_FALSE(Gui("pairs_info")->IsVisible());
  EXPECT_TRUE(Gui("silhouets")->IsVisible());
  EXPECT_EQ(Slot(0)->GetSource(), kIcon40) << "the object's own icon first";
  Click("key_a");
  EXPECT_EQ(Slot(1)->GetSource(), kIcon8) << "else the pair's icon";
  Frames(4, 0.25f);
  EXPECT_EQ(InfoText(), "cellar_pick_2");
  EXPECT_TRUE(Gui("pairs_info")->IsVisible());
  EXPECT_FALSE(Gui("silhouets")->IsVisible());
}

// An object chosen twice (a script calling PickObject again) is one choice, not a match; a
// pair without an icon leaves its slot as it was.
TEST_F(HogPairsTest, AnObjectIsChosenOnceAndWithoutIconItsSlotStays) {
  cHogPairsState* hog = Enter(ThreePairs());
  hog->Pick(Find("vase_a"));
  hog->Pick(Find("vase_a"));
  EXPECT_EQ(hog->chosen.size(), 1u);
  Frames(1, 0.05f);
  EXPECT_EQ(hog->pairsFound, 0);
  EXPECT_FALSE(Find("vase_a")->IsPicked());
  EXPECT_EQ(Slot(0)->GetSource(), "");
  EXPECT_TRUE(controller->IsInputAllowed());
}

// A save made while another state runs leaves that state's input alone.
TEST_F(HogPairsTest, ASaveOutsideTheSceneKeepsTheInputAsItIs) {
  cHogPairsState* hog = Enter(ThreePairs());
  SwitchTo(kStatePlay);
  controller->AllowInput(false, false, 0);
  cPropertyBag bag;
  hog->SaveState(bag);
  EXPECT_FALSE(controller->IsInputAllowed());
}

// The three pairs in turn; the final object cannot be taken before, its list replaces the
// pairs list once the last pause is over, and its flight ends the scene.
TEST_F(HogPairsTest, ThePairsThenTheFinalObjectThenCompletion) {
  cHogPairsState* hog = Enter(ThreePairs());
  Click("ring");
  EXPECT_FALSE(Find("ring")->IsPicked()) << "not while pairs are open";
  EXPECT_TRUE(Find("ring")->IsVisible());
  for (const char* pair : {"cup", "key", "vase"}) {
    Click(std::string(pair) + "_a");
    Click(std::string(pair) + "_b");
    Frames(12, 0.05f);
    EXPECT_TRUE(controller->IsInputAllowed()) << pair;
  }
  EXPECT_EQ(hog->pairsFound, 3);
  EXPECT_TRUE(hog->allFound);
  Frames(2, 0.05f);
  EXPECT_TRUE(Gui("ho_list_final")->IsVisible());
  EXPECT_FALSE(Gui("ho_list_pairs")->IsVisible());
  EXPECT_TRUE(Find("ring")->IsEnabled());
  recorder.Clear();
  Click("ring");
  EXPECT_TRUE(Find("ring")->IsPicked());
  EXPECT_FALSE(Find("ring")->IsVisible());
  EXPECT_TRUE(HeardMessage("ring", "$object_choosed"));
  ASSERT_EQ(hog->flights.size(), 1u);
  Frames(20, 0.05f);  // 1 s of the 1.2 s flight
  EXPECT_TRUE(controller->GetFlag("hog_locked"));
  EXPECT_FALSE(controller->GetFlag("complete_cellar"));
  Frames(6, 0.05f);
  EXPECT_TRUE(controller->GetFlag("complete_cellar"));
  EXPECT_FALSE(controller->GetFlag("hog_locked"));
  EXPECT_EQ(Count("cellar", OnComplete), 1);
  EXPECT_FALSE(hog->loaded) << "the scene's logic stops";
  EXPECT_EQ(Award("award_ho_without_hint_1"), 1);
  EXPECT_EQ(Award("award_ho_without_hint_5"), 1);
  EXPECT_EQ(Award("award_ho_without_missclick"), 0) << "normal mode";
  Frames(5, 0.05f);
  EXPECT_EQ(Count("cellar", OnComplete), 1) << "once";
  // Entered again with everything found: no second completion and no second awards.
  SwitchTo(kStatePlay);
  SwitchTo(kStateHogPairs);
  Frames(5, 0.05f);
  EXPECT_EQ(Count("cellar", OnComplete), 1) << "entered again";
  EXPECT_EQ(Award("award_ho_without_hint_1"), 1);
  EXPECT_FALSE(controller->GetFlag("hog_locked"));

  SwitchTo(kStatePlay);
  EXPECT_TRUE(Gui("inventory")->IsVisible());
  EXPECT_FALSE(Gui("ho_list_final")->IsVisible());
  EXPECT_TRUE(hog->pairs.empty());
}

TEST_F(HogPairsTest, AllPairsFoundBeforeEntryGoesStraightToTheFinalObject) {
  cHogPairsState* hog = Enter(ThreePairs(), PickOrdinary);
  EXPECT_TRUE(hog->allFound);
  EXPECT_EQ(hog->pairsTotal, 0);
  ASSERT_EQ(hog->pairs.size(), 1u) << "found pairs are dropped, the unique one stays";
  Frames(1, 0.05f);
  EXPECT_TRUE(Gui("ho_list_final")->IsVisible());
  EXPECT_FALSE(Gui("ho_list_pairs")->IsVisible());
  EXPECT_TRUE(Find("ring")->IsEnabled());
  cObject* slot = Gui("final_slot");
  ASSERT_EQ(slot->GetGraphicsCount(), 1u);
  cGraphics* icon = slot->GetGraphics(0);
  EXPECT_EQ(icon->GetSource(), kIcon8);
  EXPECT_FLOAT_EQ(icon->GetPivot().x, 4) << "centred";
  Frames(5, 0.05f);
  EXPECT_EQ(slot->GetGraphics(0), icon) << "the slot is filled once";
  EXPECT_FALSE(controller->GetFlag("complete_cellar"));
}

// A replayed scene gives no flag nor award and does not save; the room tells the player it is
// done as in the play-through (its OnComplete, which leads back to the replay screen in its own
// time), and a room with no OnComplete to tell goes back at once.
TEST_F(HogPairsTest, AReplayedSceneTellsThePlayerWithoutFlagOrAward) {
  struct stCase {
    const char* label;
    bool handler;
  };
  const stCase cases[] = {{"the room tells", true}, {"nothing to tell", false}};
  for (const stCase& c : cases) {
    std::string scene = ThreePairs();
    if (!c.handler) scene.erase(scene.find("<event type='OnComplete'/>"), 26);
    cHogPairsState* hog = Enter(scene, PickOrdinary);
    controller->BeginReplays(kStateHOCollector, "replays_ho");
    gApplication->stateHistory = {GetGameState(kStateHOCollector)};
    gApplication->requestedStateId = kStateNone;
    EXPECT_FALSE(hog->IsSavingEnabled()) << c.label;
    Frames(1, 0.05f);
    recorder.Clear();
    Click("ring");
    Frames(30, 0.05f);
    EXPECT_EQ(Count("cellar", OnComplete), c.handler ? 1 : 0) << c.label;
    EXPECT_EQ(gApplication->requestedStateId, c.handler ? kStateNone : kStateHOCollector)
        << c.label;
    EXPECT_EQ(location->IsVisible(), c.handler) << c.label;
    EXPECT_TRUE(controller->IsInputAllowed()) << c.label;
    EXPECT_FALSE(controller->GetFlag("complete_cellar")) << c.label;
    EXPECT_FALSE(controller->GetFlag("hog_locked")) << c.label;
    EXPECT_EQ(Award("award_ho_without_hint_1"), 0) << c.label;
    EXPECT_FALSE(hog->loaded) << c.label;
    Frames(10, 0.05f);
    EXPECT_EQ(Count("cellar", OnComplete), c.handler ? 1 : 0) << "once: " << c.label;
    controller->EndReplays();
    gApplication->requestedStateId = kStateNone;
  }
}

// The scene with a latch in the note window, which the common hint points at over the window.
std::string WithLatchInNote(std::string scene) {
  const std::string empty = "<object name='note' modal='true' visible='false'/>";
  scene.replace(scene.find(empty), empty.size(),
                "<object name='note' modal='true' visible='false'>"
                "<object name='latch' hint_priority='200'/></object>");
  return scene;
}

// Only a hint that the common hint really shows over a modal window costs the without-hint
// awards. Over a window with nothing to point at the hint fails, and the award stays; a hint
// on a candidate of the scene leaves the hinted list alone.
TEST_F(HogPairsTest, OnlyAHintShownOverAModalWindowCostsTheAwards) {
  struct stCase {
    const char* label;
    bool modal;
    bool latch;
    const char* pointed;  // the hint's target, "" for none
    int awarded;
  };
  const stCase cases[] = {{"candidate, no window", false, false, "ring", 1},
                          {"window with nothing to find", true, false, "", 1},
                          {"window with a latch", true, true, "latch", 0}};
  for (const stCase& c : cases) {
    GetAchievementsState()->FindAward("award_ho_without_hint_1")->count = 0;
    cHogPairsState* hog =
        Enter(c.latch ? WithLatchInNote(ThreePairs()) : ThreePairs(), PickOrdinary);
    hog->CallLocalCallback("ShowHintUnique", enEventType(42), nullptr, nullptr);
    Frames(1, 0.05f);
    if (c.modal) OpenPanel("note");
    ASSERT_EQ(controller->sceneHost.modalStack.empty(), !c.modal) << c.label;
    controller->hint->rechargeElapsed = controller->hint->rechargeTime;
    Command("ShowHint");
    EXPECT_EQ(hog->hintedScenes.size(), c.awarded ? 0u : 1u) << c.label;
    if (*c.pointed) {
      EXPECT_EQ(controller->hint->linkObject, Find(c.pointed)) << c.label;
    }
    if (c.modal) Find("note")->SetVisible(false, 0, false);
    Click("ring");
    Frames(30, 0.05f);
    EXPECT_TRUE(controller->GetFlag("complete_cellar")) << c.label;
    EXPECT_EQ(Award("award_ho_without_hint_1"), c.awarded) << c.label;
    controller->SetFlag("complete_cellar", false);
    hog->hintedScenes.clear();
  }
}

TEST_F(HogPairsTest, SavingDuringAChoiceEndsItAsAMiss) {
  struct stCase {
    const char* label;
    std::vector<std::string> clicks;
  };
  const stCase cases[] = {{"one chosen", {"cup_a"}}, {"in the pause", {"cup_a", "key_a"}}};
  for (const stCase& c : cases) {
    cHogPairsState* hog = Enter(ThreePairs());
    for (const std::string& n : c.clicks) Click(n);
    recorder.Clear();
    cPropertyBag bag;
    hog->SaveState(bag);
    for (const std::string& n : c.clicks) EXPECT_EQ(Count(n, OnFail), 1) << c.label << " " << n;
    EXPECT_TRUE(hog->chosen.empty()) << c.label;
    EXPECT_TRUE(controller->IsInputAllowed()) << c.label;
    EXPECT_EQ(hog->pairsFound, 0) << c.label;
  }
}

TEST_F(HogPairsTest, HintCandidates) {
  cHogPairsState* hog =
      Enter(Stage(Member("cup_a", "cups") + Member("cup_b", "cups") +
                  Member("ring", "unique") + Member("clasp", "unique_key") +
                  Member("lid", "unique_key")));
  auto names = [&] {
    std::vector<std::string> out;
    for (cObject* o : hog->CollectHintCandidates()) out.push_back(o->GetName());
    std::sort(out.begin(), out.end());
    return out;
  };
  using tNames = std::vector<std::string>;
  EXPECT_EQ(names(), (tNames{"clasp", "cup_a", "cup_b", "lid"})) << "only the exact name is left out";
  hog->CallLocalCallback("ShowHintUnique", enEventType(42), nullptr, nullptr);
  EXPECT_EQ(names(), (tNames{"clasp", "cup_a", "cup_b", "lid", "ring"}));
  hog->CallLocalCallback("DontShowHintUnique", enEventType(42), nullptr, nullptr);
  EXPECT_EQ(names(), (tNames{"clasp", "cup_a", "cup_b", "lid"}));
  Click("cup_a");
  EXPECT_EQ(names(), (tNames{"cup_b"})) << "the rest of the first chosen pair";
  controller->hint->rechargeElapsed = controller->hint->rechargeTime;
  Command("ShowHint");
  EXPECT_EQ(controller->hint->linkObject, Find("cup_b"));
  EXPECT_TRUE(hog->hintedScenes.empty());
}

// Objects without graphics get no pair effect and no final flight; the scene goes on.
TEST_F(HogPairsTest, ObjectsWithoutGraphicsFlyNowhere) {
  cHogPairsState* hog = Enter(ThreePairs(false));
  Click("cup_a");
  Click("cup_b");
  EXPECT_TRUE(Find("cup_a")->IsPicked());
  EXPECT_TRUE(hog->flights.empty());
  for (const char* pair : {"key", "vase"}) {
    Frames(12, 0.05f);
    Click(std::string(pair) + "_a");
    Click(std::string(pair) + "_b");
  }
  Frames(14, 0.05f);
  Click("ring");
  EXPECT_TRUE(Find("ring")->IsPicked());
  EXPECT_FALSE(Find("ring")->IsVisible());
  EXPECT_TRUE(hog->flights.empty());
  Frames(1, 0.05f);
  EXPECT_TRUE(controller->GetFlag("complete_cellar"));
}

}  // namespace
