// The classic hidden-object scene on the registered states, a real controller and in-memory
// scenes: list entries and their texts, the queue behind the slots, strokes and their hand-over,
// fast picks, completion with its flags and awards, the hint's candidates and the only-unique
// phase.
#include "hog/hog_state.h"

#include <algorithm>

#include "game_state_test_kit.h"
#include "app/property_bag.h"
#include "game/hint.h"
#include "game/inventory.h"
#include "game/multiclick_penalty.h"
#include "media/draw_helpers.h"
#include "media/particle_effect.h"
#include "media/particles_manager.h"
#include "platform/framework/null_renderer.h"
#include "platform/framework/text_graphic.h"
#include "scene/graphics.h"
#include "widgets/static_text.h"

namespace {

// A listed object: clicking it calls PickObject.
std::string Pickable(const std::string& name, const std::string& more = "") {
  return "<object name='" + name + "' pickable='true' " + more +
         "><event type='OnMouseClick'><action type='PickObject'/></event></object>";
}

std::string Scene(const std::string& objects, const std::string& name = "attic") {
  return "<object name='" + name + "'><event type='OnComplete'/><event type='OnMessage'/>" +
         objects + "</object>";
}

// Six single objects a..f.
std::string SixSingles() {
  std::string objects;
  for (const char* n : {"a", "b", "c", "d", "e", "f"}) objects += Pickable(n);
  return Scene(objects);
}

class HogTest : public GameStateTest {
 protected:
  void SetUp() override {
    GameStateTest::SetUp();
    RegisterObjectKind(GUI::cStaticText::kKind,
                       []() -> cObject* { return new GUI::cStaticText(); });
    // Before the GUI loads: the first slot's glow is a particle system.
    particles.Init();
    gApplication->particlesManager = &particles;
    StartGame("hog/game_settings.xml");
    cHogState::onlyUniqueSent = false;
  }
  void TearDown() override {
    GameStateTest::TearDown();
    gApplication->particlesManager = nullptr;
    RegisterObjectKind(GUI::cStaticText::kKind, nullptr);
  }
  // The scene as the current location `id`, entered from the play state.
  cHogState* Enter(const std::string& scene, const std::string& id = "attic") {
    if (gApplication->currentState) SwitchTo(kStatePlay);
    SetLocation(scene);
    controller->SetCurrentLocationName(id);
    SwitchTo(kStatePlay);
    SwitchTo(kStateHog);
    return GetHogState();
  }
  void Click(const std::string& name) {
    cObject* o = location->FindChild(name, true);
    ASSERT_NE(o, nullptr) << name;
    o->OnEvent(OnMouseClick, false);
  }
  GUI::cStaticText* Slot(int i) {
    return dynamic_cast<GUI::cStaticText*>(Gui("word_" + std::to_string(i + 1)));
  }
  std::string SlotText(int i) { return Slot(i)->GetTextGraphic()->GetText(); }
  int StrokesOn(int i) {
    cHogState* hog = GetHogState();
    return int(std::count_if(hog->strokes.begin(), hog->strokes.end(),
                             [&](const stStroke& s) { return s.slot == Slot(i); }));
  }
  static int Award(const std::string& name) {
    const stAward* award = GetAchievementsState()->FindAward(name);
    return award ? award->count : -1;
  }
  bool HeardMessage(const std::string& object, const std::string& flag) {
    return std::any_of(recorder.records.begin(), recorder.records.end(), [&](const auto& r) {
      return r.object == object && r.event == OnMessage &&
             std::find(r.flags.begin(), r.flags.end(), flag) != r.flags.end();
    });
  }
  bool Heard(const std::string& object, int event) {
    return std::any_of(recorder.records.begin(), recorder.records.end(),
                       [&](const auto& r) { return r.object == object && r.event == event; });
  }

  cParticlesManager particles;
};

TEST_F(HogTest, AGroupCountsDownThenIsStruckOut) {
  cHogState* hog = Enter(Scene(Pickable("pebble_1", "pickable_group='pebbles'") + Pickable("cup") +
                               Pickable("pebble_2", "pickable_group='pebbles'") +
                               Pickable("pebble_3", "pickable_group='pebbles'")));
  ASSERT_NE(hog, nullptr);
  ASSERT_EQ(hog->listSlots.size(), 4u);
  EXPECT_TRUE(Gui("ho_words")->IsVisible());
  EXPECT_FALSE(Gui("inventory")->IsVisible());
  EXPECT_EQ(hog->total, 4);
  EXPECT_EQ(SlotText(0), "pebbles_03");
  EXPECT_EQ(SlotText(1), "cup");
  EXPECT_FALSE(Slot(2)->IsVisible()) << "a slot without an entry hides";

  Click("pebble_2");
  EXPECT_EQ(SlotText(0), "pebbles_02");
  Click("pebble_1");
  EXPECT_EQ(SlotText(0), "pebbles_01");
  EXPECT_EQ(StrokesOn(0), 0);
  Click("pebble_3");
  EXPECT_EQ(hog->found, 3);
  EXPECT_EQ(StrokesOn(0), 1) << "the complete group is struck out";
  EXPECT_EQ(Slot(0)->GetTextGraphic()->GetColor(), RO50::TColor(0, 1, 0, 1));
  EXPECT_EQ(Slot(1)->GetTextGraphic()->GetColor(), RO50::TColor(1, 1, 1, 1));
  EXPECT_TRUE(Slot(1)->IsShadowOn());

  // A refresh with texts asks for the complete group's "_00" text and keeps one stroke.
  hog->RefreshList(true);
  EXPECT_EQ(SlotText(0), "pebbles_00");
  EXPECT_EQ(StrokesOn(0), 1);
  for (int i = 0; i < 5; ++i) hog->RefreshList(true);
  EXPECT_EQ(StrokesOn(0), 1) << "every landing once added one more stroke";
}

TEST_F(HogTest, WaitingEntriesAndTheRemainingCounter) {
  cHogState* hog = Enter(SixSingles());
  for (int i = 0; i < 4; ++i) EXPECT_EQ(SlotText(i), std::string(1, char('a' + i)));
  cObject* counter = Gui("ho_objects_cnt");
  EXPECT_TRUE(counter->IsVisible());
  EXPECT_EQ(dynamic_cast<GUI::cStaticText*>(counter)->GetTextGraphic()->GetText(), "6");
  EXPECT_EQ(hog->queue.size(), 6u);

  Click("e");  // a waiting entry: picked without a slot
  EXPECT_EQ(hog->found, 1);
  Frames(1, 0.05f);
  EXPECT_EQ(dynamic_cast<GUI::cStaticText*>(counter)->GetTextGraphic()->GetText(), "5");
  Click("d");
  Click("c");
  Frames(1, 0.05f);
  EXPECT_FALSE(counter->IsVisible()) << "three left for four slots";
}

// The counter is the scene's: a player leaving with more objects left than slots must not
// carry it beside the inventory into the rooms that follow.
TEST_F(HogTest, TheRemainingCounterGoesWithTheScene) {
  Enter(SixSingles());
  cObject* counter = Gui("ho_objects_cnt");
  ASSERT_TRUE(counter->IsVisible());
  SwitchTo(kStatePlay);
  EXPECT_FALSE(counter->IsVisible());
}

// stroke_duration 0.5, frames of 0.05 s: slot 2's stroke is whole after 10 frames; the sixth
// entry takes the slot 0.4 s later (within a frame), never while the stroke draws.
TEST_F(HogTest, AWholeStrokeHandsItsSlotToTheLastWaitingEntry) {
  cHogState* hog = Enter(SixSingles());
  Click("b");
  ASSERT_EQ(StrokesOn(1), 1);
  const stStroke& stroke = hog->strokes.front();
  EXPECT_EQ(stroke.width, 8);
  EXPECT_EQ(stroke.drawnWidth, 0);
  Frames(5, 0.05f);
  EXPECT_EQ(hog->strokes.front().drawnWidth, 4) << "half drawn";
  Frames(5, 0.05f);
  EXPECT_EQ(hog->strokes.front().drawnWidth, 8) << "whole";
  EXPECT_EQ(SlotText(1), "b");
  Frames(7, 0.05f);  // 0.35 s after it is whole
  EXPECT_EQ(SlotText(1), "b");
  EXPECT_EQ(StrokesOn(1), 1);
  Frames(2, 0.05f);  // 0.45 s
  EXPECT_EQ(SlotText(1), "f");
  EXPECT_EQ(StrokesOn(1), 0);
  EXPECT_EQ(hog->queue.size(), 5u);
  EXPECT_EQ(hog->items[hog->queue[1]].name, "f") << "the last entry moved into the freed place";
}

TEST_F(HogTest, WithNoneWaitingAStrokeStays) {
  cHogState* hog = Enter(Scene(Pickable("a") + Pickable("b") + Pickable("c")));
  Click("b");
  Frames(100, 0.05f);
  EXPECT_EQ(SlotText(1), "b");
  ASSERT_EQ(StrokesOn(1), 1);
  EXPECT_EQ(hog->strokes.front().drawnWidth, 8);
}

// In "cellar" the location's node gives stroke_duration 0 and its own visible colour: the
// stroke is whole at once; without any stroke picture the slot is still handed on.
TEST_F(HogTest, InstantStrokesAndStrokesWithoutPicture) {
  for (bool withPicture : {true, false}) {
    const std::string label = withPicture ? "with picture" : "without picture";
    cHogState* hog = Enter(SixSingles(), "cellar");
    ASSERT_NE(hog, nullptr);
    EXPECT_EQ(hog->strokeDuration, 0) << label;
    EXPECT_NEAR(Slot(0)->GetTextGraphic()->GetColor().r, 0.2f, 1e-6) << label;
    hog->useUniqueTextPlace = false;  // the cellar's list uses every slot here
    hog->RefreshList(true);
    if (!withPicture) hog->strokeTextures.clear();
    Click("a");
    ASSERT_EQ(StrokesOn(0), 1) << label;
    Frames(1, 0.05f);
    EXPECT_EQ(hog->strokes.front().drawnWidth, withPicture ? 8 : 0) << "whole at its first frame";
    Frames(6, 0.05f);
    EXPECT_EQ(SlotText(0), "a") << label;
    Frames(2, 0.05f);
    EXPECT_EQ(SlotText(0), "f") << label;
    GetHogState()->Reset();  // the settings are read again on the next entry
  }
}

TEST_F(HogTest, AResumedSceneKeepsItsProgress) {
  SetLocation(SixSingles());
  controller->SetCurrentLocationName("attic");
  for (const char* n : {"a", "b", "c"}) location->FindChild(n, true)->SetPicked(true);
  SwitchTo(kStatePlay);
  SwitchTo(kStateHog);
  cHogState* hog = GetHogState();
  EXPECT_EQ(hog->found, 3);
  EXPECT_EQ(hog->total, 6);
  // Complete entries leave the queue while it is longer than the slots, the last entry
  // taking each freed place.
  EXPECT_EQ(SlotText(0), "f");
  EXPECT_EQ(SlotText(1), "e");
  EXPECT_EQ(SlotText(2), "c");
  EXPECT_EQ(SlotText(3), "d");
  EXPECT_EQ(StrokesOn(2), 1) << "a complete entry shown is struck out at once";
  EXPECT_EQ(hog->strokes.front().drawnWidth, 8);
}

TEST_F(HogTest, ToolsAreCollectedAfreshOnEveryEntry) {
  cHogState* hog = Enter(Scene(Pickable("a") + "<object name='hook' tool='true'/>"));
  SwitchTo(kStatePlay);
  SwitchTo(kStateHog);
  EXPECT_EQ(hog->tools.size(), 1u);
}

// Gaps between two picks: strictly between 100 and 2000 ms keep the streak going.
TEST_F(HogTest, FastPickGaps) {
  struct stCase {
    uint32_t gap;
    int streak;
  };
  const stCase cases[] = {{100, 0}, {101, 1}, {1999, 1}, {2000, 0}};
  for (const stCase& c : cases) {
    cHogState* hog = Enter(SixSingles());
    Click("a");
    clockMs += c.gap;
    Click("b");
    EXPECT_EQ(hog->fastPickStreak, c.streak) << "gap " << c.gap;
  }
}

TEST_F(HogTest, FastPickStreaksCountTheirAwards) {
  std::string objects;
  for (int i = 0; i < 12; ++i) objects += Pickable("o" + std::to_string(i));
  cHogState* hog = Enter(Scene(objects));
  const uint32_t first = clockMs;
  Click("o0");
  EXPECT_EQ(hog->fastPickStreak, 0);
  const uint32_t after[] = {150, 300, 500, 700, 900};
  const char* const awards[] = {"award_ho_fast_picking", "award_ho_fast_picking_2",
                                "award_ho_fast_picking_3", "award_ho_fast_picking_4"};
  for (int i = 0; i < 5; ++i) {
    clockMs = first + after[i];
    Click("o" + std::to_string(i + 1));
    EXPECT_EQ(hog->fastPickStreak, i + 1);
    for (int a = 0; a < 4; ++a)
      EXPECT_EQ(Award(awards[a]), a + 2 <= i + 1 ? 1 : 0) << "streak " << i + 1 << " " << awards[a];
  }
  for (int i = 6; i <= 9; ++i) {
    clockMs += 200;
    Click("o" + std::to_string(i));
    EXPECT_EQ(Award("award_ho_fast_picking_5"), 0) << "streak " << hog->fastPickStreak;
  }
  clockMs += 200;
  Click("o10");
  EXPECT_EQ(hog->fastPickStreak, 10);
  EXPECT_EQ(Award("award_ho_fast_picking_5"), 1);
}

// With the scene's awards off, fast picks of listed entries still count (and count their
// awards); picks of the unique entry start the streak again.
TEST_F(HogTest, AwardsOffStopOnlyTheUniqueEntrysStreak) {
  cHogState* hog = Enter(Scene(Pickable("a") + Pickable("b") + Pickable("c") +
                               Pickable("unique_d", "pickable_group='unique_set'") +
                               Pickable("unique_e", "pickable_group='unique_set'")));
  hog->awardsEnabled = false;
  Click("a");
  clockMs += 300;
  Click("b");
  clockMs += 300;
  Click("c");
  EXPECT_EQ(hog->fastPickStreak, 2);
  EXPECT_EQ(Award("award_ho_fast_picking"), 1);
  clockMs += 300;
  Click("unique_d");
  EXPECT_EQ(hog->found, 4) << "the unique entry is picked all the same";
  EXPECT_EQ(hog->fastPickStreak, 0);
}

TEST_F(HogTest, CompletionRaisesTheFlagEventsAndAwards) {
  cHogState* hog = Enter(Scene(Pickable("a") + Pickable("b")));
  Click("a");
  Frames(1, 0.05f);
  Click("b");
  EXPECT_TRUE(hog->allFound);
  EXPECT_FALSE(controller->IsInputAllowed()) << "the last pick locks the input";
  EXPECT_FALSE(controller->clickPenalty->enabled);
  recorder.Clear();
  Frames(1, 0.05f);
  EXPECT_TRUE(controller->GetFlag("complete_attic"));
  EXPECT_TRUE(controller->IsInputAllowed());
  EXPECT_TRUE(Heard("attic", OnComplete));
  EXPECT_TRUE(HeardMessage("gui_root", "$match3_btn_hide"));
  EXPECT_FALSE(hog->allFound);
  EXPECT_EQ(Award("award_ho_without_hint_1"), 1);
  EXPECT_EQ(Award("award_ho_without_hint_5"), 1);
  EXPECT_EQ(Award("award_ho_without_missclick"), 0) << "normal mode";
  recorder.Clear();
  Frames(3, 0.05f);
  EXPECT_FALSE(Heard("attic", OnComplete)) << "the scene completes once";
  // Entered again with nothing left to find: no second completion and no second awards.
  SwitchTo(kStatePlay);
  SwitchTo(kStateHog);
  recorder.Clear();
  Frames(3, 0.05f);
  EXPECT_FALSE(Heard("attic", OnComplete)) << "entered again";
  EXPECT_FALSE(HeardMessage("gui_root", "$match3_btn_hide"));
  EXPECT_EQ(Award("award_ho_without_hint_1"), 1);
  EXPECT_TRUE(controller->IsInputAllowed());
}

// A replayed scene gives no flag nor award, whichever state it was entered from (the replay
// screen, or the scene's board and back): the room tells the player it is done as in the
// play-through (its OnComplete leads back to the replay screen in its own time), and a room
// with nothing to tell goes back at once.
TEST_F(HogTest, AReplayedSceneTellsThePlayerWithoutFlagOrAward) {
  for (const bool handler : {true, false}) {
    for (const int previous : {int(kStateHOCollector), int(kStateMatch3Collapse)}) {
      SCOPED_TRACE("entered from state " + std::to_string(previous) +
                   (handler ? ", the room tells" : ", nothing to tell"));
      std::string scene = Scene(Pickable("a"));
      if (!handler) scene.erase(scene.find("<event type='OnComplete'/>"), 26);
      cHogState* hog = Enter(scene);
      controller->BeginReplays(kStateHOCollector, "replays_ho");
      gApplication->stateHistory = {GetGameState(kStateHOCollector), GetGameState(previous)};
      gApplication->requestedStateId = kStateNone;
      EXPECT_FALSE(hog->IsSavingEnabled());
      recorder.Clear();
      Click("a");
      Frames(1, 0.05f);
      EXPECT_FALSE(controller->GetFlag("complete_attic"));
      EXPECT_EQ(Heard("attic", OnComplete), handler);
      EXPECT_EQ(HeardMessage("gui_root", "$match3_btn_hide"), handler) << "the board's offer";
      EXPECT_EQ(Award("award_ho_without_hint_1"), 0);
      EXPECT_TRUE(controller->IsInputAllowed()) << "the player gets the input back";
      EXPECT_EQ(gApplication->requestedStateId, handler ? kStateNone : kStateHOCollector);
      EXPECT_FALSE(hog->allFound);
      controller->EndReplays();
      gApplication->requestedStateId = kStateNone;
    }
  }
}

TEST_F(HogTest, MissClickAwardsByModeAndPenalty) {
  struct stCase {
    const char* mode;  // flag set, or none
    bool penalty;
    int awarded;
  };
  const stCase cases[] = {{"", false, 0},
                          {"advanced_mode", false, 1},
                          {"expert_mode", false, 1},
                          {"expert_mode", true, 0}};
  for (const stCase& c : cases) {
    for (const char* flag : {"advanced_mode", "expert_mode"}) controller->SetFlag(flag, false);
    if (*c.mode) controller->SetFlag(c.mode, true);
    for (const char* a : {"award_ho_without_missclick", "award_ho_without_missclick_4"})
      GetAchievementsState()->FindAward(a)->count = 0;
    cHogState* hog = Enter(Scene(Pickable("a")));
    if (c.penalty) hog->penaltyList.push_back(location.get());
    Click("a");
    Frames(1, 0.05f);
    EXPECT_EQ(Award("award_ho_without_missclick"), c.awarded) << c.mode << " " << c.penalty;
    EXPECT_EQ(Award("award_ho_without_missclick_4"), c.awarded) << c.mode << " " << c.penalty;
  }
}

TEST_F(HogTest, AHintOnACandidateCostsTheWithoutHintAwards) {
  cHogState* hog = Enter(Scene(Pickable("a")));
  controller->hint->rechargeElapsed = controller->hint->rechargeTime;
  ASSERT_TRUE(Command("ShowHint"));
  EXPECT_EQ(controller->hint->linkObject, location->FindChild("a", true));
  EXPECT_EQ(hog->hintedScenes.size(), 1u);
  Click("a");
  Frames(1, 0.05f);
  EXPECT_TRUE(controller->GetFlag("complete_attic"));
  EXPECT_EQ(Award("award_ho_without_hint_1"), 0);
}

TEST_F(HogTest, HintCandidatesLeaveOutWhatCannotBeClicked) {
  struct stCase {
    const char* label;
    std::string object;
    void (*change)(cObject*);
    bool candidate;
  };
  const stCase cases[] = {
      {"open", Pickable("x"), nullptr, true},
      {"picked", Pickable("x"), [](cObject* o) { o->SetPicked(true); }, false},
      {"disabled", Pickable("x"), [](cObject* o) { o->SetEnabled(false, false); }, false},
      {"hidden", Pickable("x"), [](cObject* o) { o->SetVisible(false, 0, false); }, false},
      {"hidden parent", Pickable("x"),
       [](cObject* o) { o->GetParent()->SetVisible(false, 0, false); }, false},
      {"priority 0", Pickable("x", "hint_priority='0'"), nullptr, false},
      {"tool", Pickable("x", "tool='true'"), nullptr, false},
      {"no command call", "<object name='x' pickable='true'><event type='OnMouseClick'>"
                          "<action type='SetFlag' flag='f' value='true'/></event></object>",
       nullptr, false},
  };
  for (const stCase& c : cases) {
    cHogState* hog =
        Enter(Scene("<object name='shelf'>" + c.object + "</object>" + Pickable("y")));
    cObject* x = location->FindChild("x", true);
    if (c.change) c.change(x);
    const std::vector<cObject*> candidates = hog->CollectHintCandidates();
    const bool listed = std::find(candidates.begin(), candidates.end(), x) != candidates.end();
    EXPECT_EQ(listed, c.candidate) << c.label;
  }
}

TEST_F(HogTest, TheToolFallbackLeavesTheInventoryAsItWas) {
  controller->inventory.LoadItemsFile(KS_FIXTURES "/game/hint/items.xml");
  controller->inventory.AddItem("inv_key", 1, false);
  cGraphics* key = controller->inventory.FindItemGraphics("inv_key");
  ASSERT_NE(key, nullptr);
  cHogState* hog = Enter(Scene(Pickable("a", "hint_priority='0'") +
                               "<object name='hook' tool='true'><event type='OnMouseClick'>"
                               "<action type='AddToInventory' item='inv_key'/></event></object>"));
  ASSERT_TRUE(hog->CollectHintCandidates().empty());
  controller->hint->rechargeElapsed = controller->hint->rechargeTime;
  Command("ShowHint");
  EXPECT_EQ(controller->inventory.GetItemCount(controller->inventory.FindItemGraphics("inv_key")), 1);
  EXPECT_EQ(controller->inventory.FindItemGraphics("inv_lamp"), nullptr);
}

// The cellar lists its unique entry in the last slot once ShowOnlyUnique has run; the message
// goes once per program run, whatever the scenes.
TEST_F(HogTest, OnlyUniqueIsSentOncePerRunAndKeepsOneStroke) {
  int sent = 0;
  for (const char* scene : {"cellar", "vault"}) {
    cHogState* hog = Enter(Scene(Pickable("a") + Pickable("unique_ring"), scene), "cellar");
    hog->useUniqueTextPlace = true;
    recorder.Clear();
    Command("ShowOnlyUnique");
    EXPECT_TRUE(controller->GetFlag("cellarshow_only_unique"));
    Click("a");
    Frames(100, 0.05f);
    sent += int(HeardMessage(scene, "$only_unique"));
    EXPECT_EQ(SlotText(3), "unique_ring") << scene;
    EXPECT_FALSE(Slot(0)->IsVisible()) << scene;
    Click("unique_ring");
    Frames(100, 0.05f);
    EXPECT_EQ(StrokesOn(3), 1) << scene;
    EXPECT_EQ(hog->strokes.size(), 1u) << scene;
    controller->SetFlag("cellarshow_only_unique", false);
  }
  EXPECT_EQ(sent, 1);
}

// The list panel draws the strokes over its slots: as much of the picture as is drawn, and
// nothing once the scene is left (the panel keeps its callback).
TEST_F(HogTest, TheListPanelDrawsItsStrokesWhileTheSceneIsCurrent) {
  Enter(SixSingles());
  Click("a");
  Frames(5, 0.05f);
  cObject* panel = Gui("ho_words");
  auto strokeDraws = [&] {
    RO50::NullRenderer::ClearDraws();
    panel->Draw();
    std::vector<RO50::TDrawRecord> out;
    for (const RO50::TDrawRecord& d : RO50::NullRenderer::Draws())
      if (d.kind == RO50::TDrawRecord::kSprite && d.srcRect.Height() == 4) out.push_back(d);
    return out;
  };
  std::vector<RO50::TDrawRecord> draws = strokeDraws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].srcRect.Width(), 4) << "half of the 8 pixels after 0.25 of 0.5 s";
  SwitchTo(kStatePlay);
  panel->SetVisible(true, 0, false);
  GetHogState()->AddStroke(Slot(0), true, 0);
  EXPECT_TRUE(strokeDraws().empty());
}

// A stroke spans its word and 4 pixels past either end, however wide its picture is: the
// 8-pixel picture over a short word and over a long one.
TEST_F(HogTest, AStrokeSpansItsWordAndALittleMore) {
  for (const char* word : {"a", "a much longer entry"}) {
    SCOPED_TRACE(word);
    Enter(SixSingles());
    auto* slot = dynamic_cast<GUI::cStaticText*>(Slot(0));
    ASSERT_NE(slot, nullptr);
    slot->SetText(word, false);
    GetHogState()->AddStroke(slot, true, 0);
    const stStroke& stroke = GetHogState()->strokes.back();
    ASSERT_EQ(stroke.width, 8);
    float left = 0, top = 0, width = 0, height = 0;
    GetSlotTextBox(slot, left, top, width, height);
    ASSERT_GT(width, 0);
    const RO50::TMat3& world = slot->GetWorldMatrix();
    const float from = ProjectVec2({0, 0}, stroke.matrix).x;
    const float to = ProjectVec2({float(stroke.width), 0}, stroke.matrix).x;
    EXPECT_NEAR(from, ProjectVec2({left - 4, 0}, world).x, 1.0f);
    EXPECT_NEAR(to, ProjectVec2({left + width + 4, 0}, world).x, 1.0f);
    SwitchTo(kStatePlay);
  }
}

TEST_F(HogTest, LeavingGivesTheInventoryBack) {
  Enter(SixSingles());
  EXPECT_FALSE(Gui("panel")->IsEnabled());
  SwitchTo(kStatePlay);
  EXPECT_TRUE(Gui("inventory")->IsVisible());
  EXPECT_FALSE(Gui("ho_words")->IsVisible());
  EXPECT_TRUE(Gui("panel")->IsEnabled());
  EXPECT_TRUE(GetHogState()->strokes.empty());
}

// ---- flights ----

const std::string kPicture = "<graphics source='../tests/fixtures/scene/opaque_8x4.png'/>";

std::string Pictured(const std::string& name, const std::string& more = "") {
  return "<object name='" + name + "' pickable='true' " + more + ">" + kPicture +
         "<transform><position x='300' y='200'/></transform>"
         "<event type='OnMouseClick'><action type='PickObject'/></event></object>";
}

// stroke_duration 0.5 behind a 1.2 s flight (0.5 s pop, 0.2 s path, 0.5 s shrink): the slot's
// text changes at the landing, the stroke waits until 1.2 s and is whole at 1.7 s.
TEST_F(HogTest, AFlightHoldsTheSlotAndDelaysTheStroke) {
  cHogState* hog = Enter(Scene(Pictured("pebble_1", "pickable_group='pebbles'") +
                               Pictured("pebble_2", "pickable_group='pebbles'") + Pickable("cup")));
  hog->pickEffectFile = KS_FIXTURES "/hog/pick_effect.xml";
  Click("pebble_1");
  ASSERT_EQ(hog->flights.size(), 1u);
  Frames(22, 0.05f);  // 1.1 s
  EXPECT_EQ(SlotText(0), "pebbles_02") << "the slot waits for the landing";
  Frames(4, 0.05f);  // 1.3 s
  EXPECT_TRUE(hog->flights.empty());
  EXPECT_EQ(SlotText(0), "pebbles_01");

  Click("pebble_2");
  ASSERT_EQ(StrokesOn(0), 1);
  EXPECT_NEAR(hog->strokes.front().time, -1.2f, 1e-4f);
  Frames(22, 0.05f);  // 1.1 s
  EXPECT_EQ(hog->strokes.front().drawnWidth, 0);
  EXPECT_FALSE(hog->flights.empty());
  Frames(7, 0.05f);  // 1.45 s: half drawn
  EXPECT_NEAR(hog->strokes.front().drawnWidth, 4, 1);
  Frames(6, 0.05f);  // 1.75 s
  EXPECT_EQ(hog->strokes.front().drawnWidth, 8);
  EXPECT_TRUE(hog->flights.empty());
}

TEST_F(HogTest, WithoutGraphicsNoFlightAndTheStrokeStartsAtOnce) {
  cHogState* hog = Enter(Scene(Pickable("a") + Pickable("b")));
  hog->pickEffectFile = KS_FIXTURES "/hog/pick_effect.xml";
  Click("a");
  EXPECT_TRUE(hog->flights.empty());
  ASSERT_EQ(StrokesOn(0), 1);
  Frames(5, 0.05f);
  EXPECT_NEAR(hog->strokes.front().drawnWidth, 4, 1);
}

// The slot's glow fades in (its particles started) while the 1.2 s flight is in the air and
// fades out from the landing, both over default_fade_time.
TEST_F(HogTest, TheSlotGlowsWhileItsFlightIsInTheAir) {
  cHogState* hog = Enter(Scene(Pictured("pebble") + Pickable("cup")));
  hog->pickEffectFile = KS_FIXTURES "/hog/pick_effect.xml";
  controller->defaultFadeTime = 0.2f;
  cGraphics* glow = Slot(0)->GetGraphics(0);
  ASSERT_NE(glow, nullptr);
  ASSERT_NE(glow->GetParticleEffect(), nullptr);
  EXPECT_FALSE(glow->IsVisible());
  // Shown once for longer than its burst lives, then hidden: its sparks are over.
  glow->SetVisible(true, 0);
  Frames(50, 0.05f);
  glow->SetVisible(false, 0);
  ASSERT_FALSE(glow->GetParticleEffect()->IsActive());

  Click("pebble");
  Frames(1, 0.05f);  // the flight's first frame shows the glow
  EXPECT_TRUE(glow->IsVisible());
  EXPECT_TRUE(glow->GetParticleEffect()->IsActive());
  EXPECT_NEAR(glow->GetOpacity(), 0, 1e-4);
  Frames(2, 0.05f);
  EXPECT_NEAR(glow->GetOpacity(), 0.5f, 1e-3);
  Frames(2, 0.05f);
  EXPECT_NEAR(glow->GetOpacity(), 1, 1e-4);

  int frames = 5;
  for (; !hog->flights.empty() && frames < 40; ++frames) {
    EXPECT_TRUE(glow->IsVisible()) << frames;
    Frames(1, 0.05f);
  }
  EXPECT_NEAR(frames * 0.05f, 1.2f, 0.06f) << "landed";
  EXPECT_FALSE(glow->IsVisible());
  Frames(2, 0.05f);
  EXPECT_NEAR(glow->GetOpacity(), 0.5f, 1e-3);
  Frames(2, 0.05f);
  EXPECT_NEAR(glow->GetOpacity(), 0, 1e-4);
}

TEST_F(HogTest, LeavingDeletesFlightsAndPutsToolsBack) {
  cHogState* hog = Enter(Scene(Pictured("a") + Pictured("b") + Pickable("c") +
                               "<object name='hook' tool='true'>" + kPicture + "</object>"));
  hog->pickEffectFile = KS_FIXTURES "/hog/pick_effect.xml";
  Click("a");
  Click("b");
  ASSERT_EQ(hog->flights.size(), 2u);
  cObject* hook = location->FindChild("hook", true);
  hook->SetVisible(false, 0, false);
  stHeldTool back;
  back.object = hook;
  back.position = {200, 0};
  hog->returningTools.push_back(back);
  SwitchTo(kStatePlay);
  EXPECT_TRUE(hog->flights.empty());
  EXPECT_TRUE(hog->returningTools.empty());
  EXPECT_TRUE(hook->IsVisible());
}

// ---- tools ----

// A hook at (100, 100) whose click gives inv_hook (offset 3, 2) or inv_key (none), with or
// without its pointer twin (pivot 10, 6).
std::string HookScene(const std::string& item, bool twin, const std::string& more = "") {
  std::string objects =
      "<object name='hook' tool='true' pickable='true'>" + kPicture +
      "<transform><position x='100' y='100'/></transform><event type='OnMouseClick'>"
      "<action type='AddToInventory' item='" + item + "'/><action type='PickObject'/>"
      "</event><event type='OnFail'/></object>";
  if (twin)
    objects += "<object name='hook_on_cursor' visible='false'>" + kPicture +
               "<transform><position x='100' y='100'/><pivot x='10' y='6'/></transform><event type='OnShow'/></object>";
  return Scene(objects + Pickable("cup") + "<object name='shelf'/>" + more);
}

class HogToolTest : public HogTest {
 protected:
  void SetUp() override {
    HogTest::SetUp();
    controller->inventory.LoadItemsFile(KS_FIXTURES "/hog/items.xml");
  }
  cHogState* TakeHook(const std::string& item, bool twin, const std::string& more = "") {
    cHogState* hog = Enter(HookScene(item, twin, more));
    Click("hook");
    return hog;
  }
  cObject* Find(const std::string& name) { return location->FindChild(name, true); }
  int Count(const std::string& item) {
    return controller->inventory.GetItemCount(controller->inventory.FindItemGraphics(item));
  }
  // One frame of the real dispatch with the object under the pointer.
  void Release(cObject* hovered, int button) {
    SetButton(cInputManager::kLeft, button == 0 ? cInputManager::kReleased : cInputManager::kUp);
    SetButton(cInputManager::kRight, button == 1 ? cInputManager::kReleased : cInputManager::kUp);
    controller->SetObjectUnderCursor(hovered);
    controller->sceneHost.pressed = hovered;
    controller->DispatchInput();
    SetButton(cInputManager::kLeft, cInputManager::kUp);
    SetButton(cInputManager::kRight, cInputManager::kUp);
  }
};

TEST_F(HogToolTest, TakingAToolPutsItOnThePointer) {
  cHogState* hog = TakeHook("inv_hook", true);
  EXPECT_TRUE(hog->heldTool.IsHeld());
  EXPECT_EQ(hog->heldTool.item, "inv_hook");
  EXPECT_EQ(hog->heldTool.pointerObject, Find("hook_on_cursor"));
  EXPECT_EQ(hog->heldTool.graphics, nullptr);
  EXPECT_FALSE(Find("hook")->IsVisible());
  EXPECT_TRUE(Find("hook_on_cursor")->IsVisible());
  EXPECT_FALSE(Find("hook")->IsPicked()) << "a held tool is not found yet";
  EXPECT_EQ(Count("inv_hook"), 1);
  Frames(1, 0.01f);
  EXPECT_TRUE(controller->GetFlag("hog_locked"));
}

TEST_F(HogToolTest, AToolWithNothingToShowIsPickedAsAnyOther) {
  cHogState* hog = Enter(Scene("<object name='hook' tool='true' pickable='true'>"
                               "<event type='OnMouseClick'><action type='AddToInventory' "
                               "item='inv_key'/><action type='PickObject'/></event></object>" +
                               Pickable("cup")));
  Click("hook");
  EXPECT_FALSE(hog->heldTool.IsHeld());
  EXPECT_TRUE(Find("hook")->IsPicked());
}

// From (100, 100) to a pointer at (500, 300) plus the offset: half way at 0.0625 s, there at
// 0.125 s, then on the pointer. The twin takes no offset: its pivot is the point its position
// places, so the pivot (the grip) goes onto the pointer.
TEST_F(HogToolTest, TheHeldToolReachesThePointerIn125Ms) {
  struct Case {
    const char* label;
    const char* item;
    bool twin;
    RO50::TVec2 offset;
  };
  const Case cases[] = {{"the twin's pivot lands on the pointer", "inv_hook", true, {0, 0}},
                        {"item offset", "inv_hook", false, {3, 2}},
                        {"half the graphics", "inv_key", false, {4, 2}}};
  for (const Case& c : cases) {
    SetPointer(int(500 + c.offset.x), int(300 + c.offset.y));
    cHogState* hog = TakeHook(c.item, c.twin);
    ASSERT_TRUE(hog->heldTool.IsHeld()) << c.label;
    EXPECT_NEAR(hog->heldTool.start.x, 100, 1e-3) << c.label;
    EXPECT_NEAR(hog->heldTool.start.y, 100, 1e-3) << c.label;
    Frames(1, 0.0625f);
    EXPECT_NEAR(hog->heldTool.position.x, 300, 1e-3) << c.label;
    EXPECT_NEAR(hog->heldTool.position.y, 200, 1e-3) << c.label;
    Frames(1, 0.0625f);
    EXPECT_TRUE(hog->heldTool.arrived) << c.label;
    EXPECT_NEAR(hog->heldTool.position.x, 500, 1e-3) << c.label;
    SetPointer(int(600 + c.offset.x), int(400 + c.offset.y));
    Frames(1, 0.01f);
    EXPECT_NEAR(hog->heldTool.position.x, 600, 1e-3) << c.label;
    EXPECT_NEAR(hog->heldTool.position.y, 400, 1e-3) << c.label;
    if (c.twin) { EXPECT_NEAR(Find("hook_on_cursor")->GetPosition().x, 600, 1e-3) << c.label; }
    SwitchTo(kStatePlay);
    controller->inventory.Clear();
  }
}

// 200 pixels away: 24 in a 0.01 s frame; a long frame stops at the start; within 5 pixels the
// tool is back, its twin fades and the scene unlocks.
TEST_F(HogToolTest, AReturningToolFliesBackAndLands) {
  cHogState* hog = Enter(HookScene("inv_hook", true));
  cObject* hook = Find("hook");
  cObject* twin = Find("hook_on_cursor");
  hook->SetVisible(false, 0, false);
  twin->SetVisible(true, 0, false);
  stHeldTool back;
  back.object = hook;
  back.pointerObject = twin;
  back.start = {0, 0};
  back.position = {200, 0};
  hog->returningTools.push_back(back);
  Frames(1, 0.01f);
  ASSERT_EQ(hog->returningTools.size(), 1u);
  EXPECT_NEAR(hog->returningTools[0].position.x, 176, 1e-3);
  EXPECT_NEAR(twin->GetPosition().x, 176, 1e-3);
  EXPECT_TRUE(controller->GetFlag("hog_locked"));
  RO50::TVec2 centre;
  EXPECT_TRUE(hog->GetHOObjectCentre(hook, centre));
  Frames(1, 1.0f);
  ASSERT_EQ(hog->returningTools.size(), 1u);
  EXPECT_NEAR(hog->returningTools[0].position.x, 0, 1e-3) << "capped at the distance";
  EXPECT_FALSE(hook->IsVisible());
  Frames(1, 0.01f);
  EXPECT_TRUE(hog->returningTools.empty());
  EXPECT_TRUE(hook->IsVisible());
  EXPECT_FALSE(twin->IsVisible());
  EXPECT_FALSE(controller->GetFlag("hog_locked"));
  EXPECT_FALSE(hog->GetHOObjectCentre(hook, centre));
}

// Clicks with the hook on the pointer, through the controller's dispatch. A click on a thing
// still to find is meant for it: the hook goes back and the thing is found; a thing with a use
// of its own (the vase takes items) gets the hook's use instead.
TEST_F(HogToolTest, ClicksWithAHeldTool) {
  struct Case {
    const char* label;
    int button;
    bool useItem;      // the item was used up before the click
    bool keep;         // keep-item-on-cursor
    const char* on;    // the object under the pointer
    bool returns;
    bool found;        // the hook
    bool failed;
    bool stillHeld;
    bool taken;        // the object under the pointer
  };
  const Case cases[] = {
      {"right click", 1, false, false, "shelf", true, false, false, false, false},
      {"left elsewhere", 0, false, false, "shelf", true, false, true, false, false},
      {"left after use", 0, true, false, "shelf", false, true, false, false, false},
      {"keep on cursor", 0, false, true, "shelf", false, false, false, true, false},
      // The click lets go of what the pointer holds: the whole tool goes back by the one way
      // back, not its item alone.
      {"on the tool", 0, false, false, "hook", true, false, false, false, false},
      {"on a thing to find", 0, false, false, "cup", true, false, false, false, true},
      {"right click on a thing to find", 1, false, false, "cup", true, false, false, false, false},
      {"on a thing with a use of its own", 0, false, false, "vase", true, false, true, false,
       false},
  };
  const std::string vase =
      "<object name='vase' pickable='true'><event type='OnMouseClick'><action "
      "type='PickObject'/></event><event type='OnUseItem'/></object>";
  for (const Case& c : cases) {
    cHogState* hog = TakeHook("inv_hook", true, vase);
    ASSERT_TRUE(hog->heldTool.IsHeld()) << c.label;
    controller->keepItemOnCursor = c.keep;
    if (c.useItem) controller->DeselectInventoryItem("inv_hook", false);
    recorder.Clear();
    Release(Find(c.on), c.button);
    EXPECT_EQ(hog->returningTools.size(), c.returns ? 1u : 0u) << c.label;
    EXPECT_EQ(Find("hook")->IsPicked(), c.found) << c.label;
    EXPECT_EQ(Heard("hook", OnFail), c.failed) << c.label;
    EXPECT_EQ(hog->heldTool.IsHeld(), c.stillHeld) << c.label;
    if (std::string(c.on) != "hook") { EXPECT_EQ(Find(c.on)->IsPicked(), c.taken) << c.label; }
    if (c.returns) {
      EXPECT_EQ(controller->selectedItem, nullptr) << c.label;
      EXPECT_FALSE(Find("hook")->IsPicked()) << c.label;
    }
    if (c.found || c.taken) { EXPECT_EQ(hog->found, 1) << c.label; }
    controller->keepItemOnCursor = false;
    SwitchTo(kStatePlay);
    controller->inventory.Clear();
    controller->SelectInventoryItem(nullptr, false);
  }
}

// A save while holding takes one of the item out; the selection is remembered only while some
// is left.
TEST_F(HogToolTest, SavingPutsTheHeldToolBack) {
  for (int held : {1, 2}) {
    cHogState* hog = Enter(HookScene("inv_hook", true));
    if (held == 2) controller->inventory.AddItem("inv_hook", 1, false);
    Click("hook");
    ASSERT_TRUE(hog->heldTool.IsHeld());
    ASSERT_EQ(Count("inv_hook"), held);
    cGraphics* picture = controller->inventory.FindItemGraphics("inv_hook");
    ASSERT_EQ(controller->selectedItem, picture) << "taking the tool selects its item";
    cPropertyBag bag;
    hog->SaveState(bag);
    EXPECT_EQ(Count("inv_hook"), held - 1) << held;
    EXPECT_EQ(controller->selectedItem, nullptr) << held;
    EXPECT_EQ(controller->itemToReselect != nullptr, held == 2) << held;
    EXPECT_TRUE(Find("hook")->IsVisible()) << held;
    EXPECT_FALSE(hog->heldTool.IsHeld()) << held;
    EXPECT_TRUE(hog->returningTools.empty()) << held;
    SwitchTo(kStatePlay);
    controller->inventory.Clear();
    controller->itemToReselect = nullptr;
  }
}

// The twin lives in the location's tree: it must not be drawn there as well as on top of the
// GUI. Hidden with show-item-on-cursor off, it is not drawn at all.
TEST_F(HogToolTest, TheTwinIsDrawnOnceAboveTheGui) {
  for (bool show : {true, false}) {
    cHogState* hog = TakeHook("inv_hook", true);
    controller->showItemOnCursor = show;
    SetPointer(510, 306);
    Frames(2, 0.1f);
    RO50::NullRenderer::ClearDraws();
    hog->Draw();
    const std::vector<RO50::TDrawRecord>& draws = RO50::NullRenderer::Draws();
    std::vector<size_t> twin;
    for (size_t i = 0; i < draws.size(); ++i)
      if (draws[i].kind == RO50::TDrawRecord::kSprite && draws[i].srcRect.Width() == 8 &&
          draws[i].srcRect.Height() == 4)
        twin.push_back(i);
    ASSERT_EQ(twin.size(), show ? 1u : 0u) << show;
    if (show) {
      EXPECT_EQ(twin[0], draws.size() - 1) << "drawn last, over the list";
      EXPECT_NEAR(draws[twin[0]].matrix.GetTranslation().x, 500, 1e-3) << "pivot on the pointer";
    }
    EXPECT_EQ(Find("hook_on_cursor")->GetOpacity(), show ? 1.f : 0.f) << show;
    controller->showItemOnCursor = true;
    SwitchTo(kStatePlay);
    controller->inventory.Clear();
  }
}

// A save or leaving the scene puts a held or returning tool back whole: the tool shown, its
// twin hidden where it stood (both are saved with the location), the item out of the
// inventory, no record left.
TEST_F(HogToolTest, PuttingAToolBackHidesItsTwinWhereItStood) {
  struct Case {
    const char* label;
    bool returning;
    bool save;
  };
  const Case cases[] = {{"held, saved", false, true},
                        {"held, left", false, false},
                        {"returning, saved", true, true},
                        {"returning, left", true, false}};
  for (const Case& c : cases) {
    cHogState* hog = TakeHook("inv_hook", true);
    SetPointer(510, 306);
    Frames(2, 0.1f);
    cObject* twin = Find("hook_on_cursor");
    ASSERT_NEAR(twin->GetPosition().x, 510, 1e-3) << c.label;
    if (c.returning) {
      Release(Find("shelf"), 1);
      Frames(1, 0.01f);
      ASSERT_EQ(hog->returningTools.size(), 1u) << c.label;
    }
    if (c.save) {
      cPropertyBag bag;
      hog->SaveState(bag);
    } else {
      SwitchTo(kStatePlay);
    }
    EXPECT_TRUE(Find("hook")->IsVisible()) << c.label;
    EXPECT_FALSE(twin->IsVisible()) << c.label;
    EXPECT_NEAR(twin->GetPosition().x, 100, 1e-3) << c.label;
    EXPECT_NEAR(twin->GetPosition().y, 100, 1e-3) << c.label;
    EXPECT_EQ(Count("inv_hook"), 0) << c.label;
    EXPECT_FALSE(hog->heldTool.IsHeld()) << c.label;
    EXPECT_TRUE(hog->returningTools.empty()) << c.label;
    if (gApplication->currentState == hog) SwitchTo(kStatePlay);
    controller->inventory.Clear();
    controller->SelectInventoryItem(nullptr, false);
    controller->itemToReselect = nullptr;
  }
}

}  // namespace
