// The by-form hidden-object scene on the registered states, a real controller and in-memory
// scenes: forms and their counters, the flights into the row and the slide of the row, the
// layout of the slots, fast picks, completion with its flags and awards, the hint and the
// tools on the pointer.
#include "hog/hog_by_form_state.h"

#include <algorithm>
#include <cmath>

#include "app/property_bag.h"
#include "game_state_test_kit.h"
#include "game/hint.h"
#include "game/hint_search.h"
#include "game/inventory.h"
#include "game/multiclick_penalty.h"
#include "platform/framework/null_renderer.h"
#include "platform/framework/renderer.h"
#include "platform/framework/text_graphic.h"
#include "scene/animator.h"
#include "scene/graphics.h"
#include "widgets/static_text.h"

namespace {

const std::string kSmall = "<graphics source='../tests/fixtures/scene/opaque_8x4.png'/>";
const std::string kWide = "<graphics source='../tests/fixtures/hog/opaque_128x16.png'/>";
const std::string kIcon = "../tests/fixtures/hog/icon_32x32.png";

// A scene object clicked through PickObject, at (x, 200), with a picture.
std::string Findable(const std::string& name, const std::string& more = "",
                     const std::string& picture = kSmall, int x = 300) {
  return "<object name='" + name + "' pickable='true' " + more + ">" + picture +
         "<transform><position x='" + std::to_string(x) + "' y='200'/></transform>"
         "<event type='OnMouseClick'><action type='PickObject'/></event></object>";
}

std::string Grouped(const std::string& name, const std::string& group) {
  return Findable(name, "pickable_group='" + group + "'");
}

std::string Place(const std::string& objects, const std::string& name = "shapes") {
  return "<object name='" + name + "'><event type='OnComplete'/><event type='OnMessage'/>" +
         objects + "</object>";
}

// A container with icons for the named forms.
std::string Container(std::initializer_list<const char*> names) {
  std::string out = "<object name='container' visible='false'>";
  for (const char* n : names) out += "<graphics name='" + std::string(n) + "' source='" + kIcon + "'/>";
  return out + "</object>";
}

class HogByFormTest : public GameStateTest {
 protected:
  void SetUp() override {
    GameStateTest::SetUp();
    RegisterObjectKind(GUI::cStaticText::kKind,
                       []() -> cObject* { return new GUI::cStaticText(); });
    StartGame("hog/by_form_settings.xml");
  }
  void TearDown() override {
    GameStateTest::TearDown();
    RegisterObjectKind(GUI::cStaticText::kKind, nullptr);
  }
  // The scene as the current location `id`, entered from the play state.
  cHogByFormState* Enter(const std::string& scene, const std::string& id = "shapes") {
    if (gApplication->currentState) SwitchTo(kStatePlay);
    SetLocation(scene);
    controller->SetCurrentLocationName(id);
    SwitchTo(kStatePlay);
    SwitchTo(kStateHogByForm);
    return GetHogByFormState();
  }
  cObject* Find(const std::string& name) { return location->FindChild(name, true); }
  void Click(const std::string& name) {
    cObject* o = Find(name);
    ASSERT_NE(o, nullptr) << name;
    o->OnEvent(OnMouseClick, false);
  }
  void WithEffects(cHogByFormState* s, bool objectEffect = false) {
    s->effect = KS_FIXTURES "/hog/by_form_effect.xml";
    s->finalEffect = KS_FIXTURES "/hog/by_form_final.xml";
    s->objectEffect = objectEffect ? KS_FIXTURES "/hog/by_form_puff.xml" : "false";
  }
  cGraphics* Counter(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "ho_form_counter_%02d", i);
    return Gui("ho_form_counters")->FindGraphics(name);
  }
  // The sprites the row draws (the list object's post-draw).
  std::vector<RO50::TDrawRecord> RowDraws() {
    RO50::NullRenderer::ClearDraws();
    cObject* list = Gui("ho_list");
    list->SetVisible(true, 0, false);
    list->Draw();
    // The counters' texts are left out: these are the shapes and icons.
    std::vector<const RO50::TTexture*> texts;
    for (cGraphics* g : Gui("ho_form_counters")->GetGraphicsList()) texts.push_back(g->GetTexture().get());
    std::vector<RO50::TDrawRecord> out;
    for (const RO50::TDrawRecord& d : RO50::NullRenderer::Draws())
      if (d.kind == RO50::TDrawRecord::kSprite && d.texture &&
          std::find(texts.begin(), texts.end(), d.texture.get()) == texts.end())
        out.push_back(d);
    return out;
  }
  static int Award(const std::string& name) {
    const stAward* award = GetAchievementsState()->FindAward(name);
    return award ? award->count : -1;
  }
  bool Heard(const std::string& object, int event) {
    return std::any_of(recorder.records.begin(), recorder.records.end(),
                       [&](const auto& r) { return r.object == object && r.event == event; });
  }
  int Count(const std::string& object, int event) {
    return int(std::count_if(recorder.records.begin(), recorder.records.end(),
                             [&](const auto& r) { return r.object == object && r.event == event; }));
  }
};

// ---- forms, counters, flights ----

TEST_F(HogByFormTest, FormsFollowTheTreeAndLeaveOutPickedObjectsAndTools) {
  cHogByFormState* s = Enter(Place(Grouped("cog_1", "cogs") + Findable("key") +
                                   "<object name='shelf'>" + Grouped("cog_2", "cogs") +
                                   Findable("done") + "</object>" +
                                   Findable("hook", "tool='true'") + Container({"key"})));
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->forms.size(), 3u);
  EXPECT_EQ(s->forms[0]->name, "cogs");
  EXPECT_EQ(s->forms[0]->objects.size(), 2u);
  EXPECT_EQ(s->forms[1]->name, "key");
  EXPECT_NE(s->forms[1]->icon, nullptr) << "the container's graphics of the name";
  EXPECT_EQ(s->forms[0]->icon, nullptr);
  EXPECT_EQ(s->tools.size(), 1u);
  EXPECT_TRUE(Gui("ho_list")->IsVisible());
  EXPECT_FALSE(Gui("inventory")->IsVisible());
  EXPECT_FALSE(Gui("ho_word")->IsVisible()) << "the list's texts are not this scene's";
  EXPECT_FALSE(Gui("panel")->IsEnabled());

  // Entered again with "done" picked: it forms no form; the tools are not listed twice.
  Find("done")->SetPicked(true);
  SwitchTo(kStatePlay);
  SwitchTo(kStateHogByForm);
  EXPECT_EQ(s->forms.size(), 2u);
  EXPECT_EQ(s->tools.size(), 1u);
}

// The counters are copies of the template, one per slot, the template last; a new visit
// releases the copies of the last one instead of adding more.
TEST_F(HogByFormTest, CountersAreRebuiltNotPiledUp) {
  for (int visit = 0; visit < 3; ++visit) {
    Enter(Place(Findable("a")));
    cObject* counters = Gui("ho_form_counters");
    ASSERT_EQ(counters->GetGraphicsCount(), 4u) << "visit " << visit;
    EXPECT_EQ(counters->GetGraphics(0)->GetName(), "ho_form_counter_00");
    EXPECT_EQ(counters->GetGraphics(2)->GetName(), "ho_form_counter_02");
    EXPECT_EQ(counters->GetGraphics(3)->GetName(), "ho_form_counter_");
    EXPECT_FALSE(counters->GetGraphics(3)->IsVisible());
  }
}

// Three cogs: "x 3", "x 2", then no counter; the first two flights load the final effect
// (0.2 s), the third the effect (0.4 s); the form leaves when that flight has landed.
TEST_F(HogByFormTest, AThreeObjectFormCountsDownAndLeavesAfterItsLastFlight) {
  cHogByFormState* s = Enter(Place(Grouped("cog_1", "cogs") + Grouped("cog_2", "cogs") +
                                   Grouped("cog_3", "cogs") + Findable("key")));
  WithEffects(s);
  RowDraws();
  ASSERT_NE(Counter(0), nullptr);
  EXPECT_TRUE(Counter(0)->IsVisible());
  EXPECT_EQ(Counter(0)->GetText(), "x 3");
  EXPECT_FALSE(Counter(1)->IsVisible()) << "a single object has no counter";

  Click("cog_1");
  ASSERT_NE(s->forms[0]->flight, nullptr);
  EXPECT_FLOAT_EQ(s->forms[0]->flight->GetDuration(), 0.2f);
  RowDraws();
  EXPECT_EQ(Counter(0)->GetText(), "x 2");
  Frames(12, 0.02f);
  Click("cog_2");
  EXPECT_FLOAT_EQ(s->forms[0]->flight->GetDuration(), 0.2f);
  RowDraws();
  EXPECT_FALSE(Counter(0)->IsVisible()) << "one left: no counter";
  Frames(12, 0.02f);
  Click("cog_3");
  ASSERT_NE(s->forms[0]->flight, nullptr);
  EXPECT_FLOAT_EQ(s->forms[0]->flight->GetDuration(), 0.4f);
  Frames(15, 0.02f);  // 0.3 s: still in the air
  ASSERT_EQ(s->forms.size(), 2u);
  Frames(10, 0.02f);
  ASSERT_EQ(s->forms.size(), 1u) << "landed: the form leaves";
  EXPECT_EQ(s->forms[0]->name, "key");
}

// Finished forms wait in the list until the flights in the air have landed; meanwhile the
// form behind them takes the first slot they left, grows in and can be hinted at: the row
// never stands empty while something is left to find.
TEST_F(HogByFormTest, AWaitingFormTakesTheSlotFinishedFormsLeft) {
  cHogByFormState* s = Enter(Place(Findable("bell") + Findable("key") + Findable("nut") +
                                   Findable("gem")));
  WithEffects(s);
  EXPECT_EQ(s->ShownFormsEnd(), 3u);
  for (const char* name : {"bell", "key", "nut"}) {
    Click(name);
    Frames(5, 0.02f);
  }
  ASSERT_EQ(s->forms.size(), 4u) << "the three flights are still in the air";
  EXPECT_EQ(s->ShownFormsEnd(), 4u);
  // On show since the bell was found: fifteen frames of growing in.
  EXPECT_NEAR(s->forms[3]->appear, 0.3f, 1e-4);
  const std::vector<cObject*> hinted = s->CollectHintCandidates();
  EXPECT_TRUE(std::find(hinted.begin(), hinted.end(), Find("gem")) != hinted.end());
  // The gem's silhouette (8 x 4, black) in the first slot, centred on (32, 32).
  const std::vector<RO50::TDrawRecord> draws = RowDraws();
  auto gem = std::find_if(draws.begin(), draws.end(), [](const RO50::TDrawRecord& d) {
    return d.color == RO50::TColor(0, 0, 0, 1);
  });
  ASSERT_NE(gem, draws.end()) << "the row is empty while the gem is left";
  EXPECT_NEAR(gem->matrix.m[0][0], 0.3f, 1e-4);
  EXPECT_NEAR(gem->matrix.m[2][0], 32 - 1.2f, 1e-3);
  EXPECT_NEAR(gem->matrix.m[2][1], 32 - 0.6f, 1e-3);
  Frames(30, 0.02f);
  ASSERT_EQ(s->forms.size(), 1u) << "landed: the finished forms leave";
  EXPECT_EQ(s->forms[0]->name, "gem");
}

// Two forms with icons in three slots of 64 + 10: centring (222 - 180) / 2 = 21, icon centres at
// x 53 and 127; when the first leaves, the second slides from 127 to its new place at 32 + 58.5
// = 90.5 (one form shown: used 106, centring 58) by d * 5 * 0.02 a frame.
TEST_F(HogByFormTest, TheRowIsCentredAndSlidesWhenAFormLeaves) {
  cHogByFormState* s =
      Enter(Place(Findable("bell") + Findable("key") + Container({"bell", "key"})));
  s->forms[0]->appear = s->forms[1]->appear = 1;
  EXPECT_FLOAT_EQ(s->RowCentring(), 21);
  std::vector<RO50::TDrawRecord> draws = RowDraws();
  ASSERT_EQ(draws.size(), 2u);
  // 32-pixel icons scaled to 64: their corners lie 32 left of their centres.
  EXPECT_NEAR(draws[0].matrix.m[2][0], 53 - 32, 1e-3);
  EXPECT_NEAR(draws[1].matrix.m[2][0], 127 - 32, 1e-3);
  EXPECT_NEAR(draws[0].matrix.m[0][0], 2, 1e-5);
  EXPECT_NEAR(draws[0].matrix.m[2][1], 32 - 32, 1e-3);

  Click("bell");  // no pick effect: the form leaves at the next update
  Frames(1, 0.02f);
  ASSERT_EQ(s->forms.size(), 1u);
  EXPECT_FLOAT_EQ(s->RowCentring(), 58);
  float x = 127;
  const float target = 32 + 58;
  for (int frame = 0; frame < 5; ++frame) {
    draws = RowDraws();
    ASSERT_EQ(draws.size(), 1u);
    x += (target - x) * 5 * 0.02f;
    EXPECT_NEAR(s->forms[0]->iconPosition.x, x, 1e-3) << "frame " << frame;
    Frames(1, 0.02f);
  }
}

// A 128-wide silhouette in a 64 slot is drawn at half size, in opaque black, centred on the
// slot; a form whose first object has no graphics keeps its slot undrawn.
TEST_F(HogByFormTest, SilhouettesAreScaledIntoTheirSlots) {
  cHogByFormState* s = Enter(Place(Findable("plank", "", kWide) + Findable("ghost", "", "") +
                                   Findable("nut")));
  for (auto& form : s->forms) form->appear = 1;
  const std::vector<RO50::TDrawRecord> draws = RowDraws();
  ASSERT_EQ(draws.size(), 2u) << "the plank and the nut; the ghost has no shape";
  EXPECT_NEAR(draws[0].matrix.m[0][0], 0.5f, 1e-5);
  EXPECT_NEAR(draws[0].matrix.m[2][0], 32 - 32, 1e-3);
  EXPECT_NEAR(draws[0].matrix.m[2][1], 32 - 4, 1e-3);
  EXPECT_EQ(draws[0].color, RO50::TColor(0, 0, 0, 1));
  // The nut is in the third slot: 32 + 2 * 74 = 180, minus half its 8 pixels.
  EXPECT_NEAR(draws[1].matrix.m[2][0], 180 - 4, 1e-3);
  s->fillWithColor = false;
  EXPECT_EQ(RowDraws()[0].color, RO50::TColor(1, 1, 1, 1));
}

// A picked object without graphics has nothing to fly: no flight and no effect, yet it is
// picked and its form leaves.
TEST_F(HogByFormTest, AnObjectWithoutGraphicsIsPickedWithoutFlight) {
  cHogByFormState* s = Enter(Place(Findable("ghost", "", "") + Findable("nut")));
  WithEffects(s, true);
  Click("ghost");
  EXPECT_TRUE(Find("ghost")->IsPicked());
  EXPECT_EQ(s->forms[0]->flight, nullptr);
  EXPECT_EQ(s->forms[0]->objectEffect, nullptr);
  Frames(1, 0.02f);
  EXPECT_EQ(s->forms.size(), 1u);
}

// The flight's target is the slot centre (with the row's centring) in the row's coordinates,
// its scale path ends at size / max(w, h) for a large object.
TEST_F(HogByFormTest, TheFlightAimsAtTheSlot) {
  cHogByFormState* s = Enter(Place(Findable("bell") + Findable("plank", "", kWide)));
  WithEffects(s);
  Click("plank");
  cAnimator* flight = s->forms[1]->flight.get();
  ASSERT_NE(flight, nullptr);
  // Two forms shown (the plank keeps its slot while it flies): centring 21, slot 1.
  const std::vector<RO50::TVec2>& path = flight->GetPositionPath();
  ASSERT_EQ(path.size(), 4u);
  EXPECT_NEAR(path[0].x, 300 + 64, 1e-3) << "from the object's centre";
  EXPECT_NEAR(path[0].y, 200 + 8, 1e-3);
  EXPECT_NEAR(path[1].x, 1024, 1e-3);
  EXPECT_NEAR(path[2].x, -100, 1e-3);
  EXPECT_NEAR(path[3].x, 127, 1e-3);
  EXPECT_NEAR(path[3].y, 32, 1e-3);
  EXPECT_EQ(flight->GetOffset(), RO50::TVec2(0, 0));
  ASSERT_EQ(flight->GetScalePath().size(), 2u);
  EXPECT_NEAR(flight->GetScalePath()[1].x, 0.5f, 1e-5);

  s->fly = false;
  Click("bell");
  ASSERT_EQ(s->forms[0]->flight->GetPositionPath().size(), 1u);
  EXPECT_EQ(s->forms[0]->flight->GetScalePath().size(), 1u);
}

// The row is drawn in the list object's frame: a list placed elsewhere takes the flights along,
// and each lands on the slot's centre where the row draws it.
TEST_F(HogByFormTest, TheFlightFollowsTheListWhereverItStands) {
  struct stCase {
    RO50::TVec2 list;
  };
  const stCase kCases[] = {{{0, 0}}, {{50, -10}}, {{-20, 30}}};
  for (const stCase& c : kCases) {
    cHogByFormState* s = Enter(Place(Findable("bell") + Findable("plank", "", kWide)));
    WithEffects(s);
    Gui("ho_list")->SetPosition(c.list);
    Click("plank");
    ASSERT_NE(s->forms[1]->flight, nullptr) << c.list.x << ", " << c.list.y;
    const std::vector<RO50::TVec2>& path = s->forms[1]->flight->GetPositionPath();
    ASSERT_FALSE(path.empty());
    // Slot 1 of two shown (centring 21): (127, 32) in the row's frame.
    EXPECT_NEAR(path.back().x, 127 + c.list.x, 1e-3) << c.list.x << ", " << c.list.y;
    EXPECT_NEAR(path.back().y, 32 + c.list.y, 1e-3) << c.list.x << ", " << c.list.y;
  }
}

// A counter's text shows at one place, beside its shape, wherever the list stands: where the
// row draws it and where the list's own drawing does, moved with the list.
TEST_F(HogByFormTest, ACounterShowsOnceBesideItsShapeWhereverTheListStands) {
  // Where the counter's text is drawn, each time it is, with the list at `list`.
  auto counterPlaces = [this](const RO50::TVec2& list) {
    cHogByFormState* s = Enter(Place(Grouped("cog_1", "cogs") + Grouped("cog_2", "cogs")));
    WithEffects(s);
    cObject* row = Gui("ho_list");
    row->SetPosition(list);
    row->SetVisible(true, 0, false);
    // The second frame: the first one has placed and shown the counter.
    row->Draw();
    RO50::NullRenderer::ClearDraws();
    row->Draw();
    std::vector<RO50::TVec2> places;
    cGraphics* counter = Counter(0);
    if (!counter || counter->GetText() != "x 2") return places;
    for (const RO50::TDrawRecord& d : RO50::NullRenderer::Draws())
      if (d.texture && d.texture.get() == counter->GetTexture().get())
        places.push_back({d.matrix.m[2][0], d.matrix.m[2][1]});
    return places;
  };
  const std::vector<RO50::TVec2> home = counterPlaces({0, 0});
  ASSERT_FALSE(home.empty()) << "the counter \"x 2\" is drawn";
  const RO50::TVec2 kLists[] = {{0, 0}, {50, -10}, {-20, 30}};
  for (const RO50::TVec2& list : kLists) {
    for (const RO50::TVec2& at : counterPlaces(list)) {
      EXPECT_NEAR(at.x, home.front().x + list.x, 1e-3) << list.x << ", " << list.y;
      EXPECT_NEAR(at.y, home.front().y + list.y, 1e-3) << list.x << ", " << list.y;
    }
  }
}

// The count of forms left names the forms still open, not the forms in the row.
TEST_F(HogByFormTest, TheObjectsCounterCountsOpenForms) {
  cHogByFormState* s = Enter(Place(Grouped("cog_1", "cogs") + Grouped("cog_2", "cogs") +
                                   Findable("a") + Findable("b") + Findable("c")));
  WithEffects(s);
  auto text = [&] {
    return dynamic_cast<GUI::cStaticText*>(Gui("ho_objects_cnt"))->GetTextGraphic()->GetText();
  };
  EXPECT_TRUE(Gui("ho_objects_cnt")->IsVisible());
  EXPECT_EQ(text(), "4");
  Click("cog_1");
  EXPECT_EQ(text(), "4") << "the cogs still have one to find";
  Click("a");
  EXPECT_FALSE(Gui("ho_objects_cnt")->IsVisible()) << "three open forms fit the three slots";
  Click("cog_2");
  EXPECT_FALSE(Gui("ho_objects_cnt")->IsVisible());
}

// Left with more forms open than the row shows, the counter goes with the scene.
TEST_F(HogByFormTest, TheObjectsCounterGoesWithTheScene) {
  Enter(Place(Findable("a") + Findable("b") + Findable("c") + Findable("d")));
  ASSERT_TRUE(Gui("ho_objects_cnt")->IsVisible());
  SwitchTo(kStatePlay);
  EXPECT_FALSE(Gui("ho_objects_cnt")->IsVisible());
}

// visible_number 0: nothing is drawn and nothing hinted, yet the picks complete the scene,
// once, with or without a pick effect.
TEST_F(HogByFormTest, NoSlotsStillCompletes) {
  for (bool effects : {true, false}) {
    cHogByFormState* s = Enter(Place(Findable("a") + Grouped("b1", "b") + Grouped("b2", "b")));
    s->visibleNumber = 0;
    if (effects) WithEffects(s);
    EXPECT_TRUE(RowDraws().empty()) << effects;
    EXPECT_TRUE(s->CollectHintCandidates().empty()) << effects;
    recorder.Clear();
    for (const char* n : {"a", "b1", "b2"}) Click(n);
    Frames(40, 0.02f);
    EXPECT_TRUE(s->forms.empty()) << effects;
    EXPECT_EQ(Count("shapes", OnComplete), 1) << effects;
    EXPECT_TRUE(controller->IsInputAllowed()) << effects;
    controller->SetFlag("complete_shapes", false);
  }
}

// ---- fast picks ----

TEST_F(HogByFormTest, FastPickStreaks) {
  std::string objects;
  for (int i = 0; i < 13; ++i) objects += Findable("o" + std::to_string(i));
  cHogByFormState* s = Enter(Place(objects));
  // 500 ms apart: the second pick makes streak 1, the third the first award, the sixth the
  // fourth; the eleventh the fifth.
  const char* const awards[] = {"award_ho_fast_picking", "award_ho_fast_picking_2",
                                "award_ho_fast_picking_3", "award_ho_fast_picking_4"};
  for (int i = 0; i < 11; ++i) {
    Click("o" + std::to_string(i));
    EXPECT_EQ(s->pickStreak, i) << "pick " << i + 1;
    for (int a = 0; a < 4; ++a)
      EXPECT_EQ(Award(awards[a]), i >= a + 2 ? 1 : 0) << "pick " << i + 1 << " " << awards[a];
    EXPECT_EQ(Award("award_ho_fast_picking_5"), i >= 10 ? 1 : 0) << "pick " << i + 1;
    clockMs += 500;
  }
  struct stCase {
    uint32_t gap;
    int streak;
  };
  const stCase gaps[] = {{1000, 0}, {100, 0}, {101, 1}, {999, 1}};
  for (const stCase& c : gaps) {
    s = Enter(Place(Findable("a") + Findable("b")));
    Click("a");
    EXPECT_EQ(s->pickStreak, 0) << "the first pick after Enter";
    clockMs += c.gap;
    Click("b");
    EXPECT_EQ(s->pickStreak, c.streak) << "gap " << c.gap;
  }
}

TEST_F(HogByFormTest, TheFirstPickEvenSoonAfterStartIsNotFast) {
  clockMs = 500;
  cHogByFormState* s = Enter(Place(Findable("a") + Findable("b")));
  Click("a");
  EXPECT_EQ(s->pickStreak, 0);
}

// ---- completion ----

// A replay gives no flag nor award; its room tells the player it is done (OnComplete, which
// leads back to the replay screen in its own time), or goes back at once with nothing to tell.
TEST_F(HogByFormTest, Completion) {
  struct stCase {
    const char* label;
    const char* location;
    bool replay;
    bool throughBoard;  // the replay's scene entered again from its board
    bool awardsDisabled;
    bool hinted;
    bool handler;  // the room has an OnComplete
    bool complete;  // the flag
    int awarded;
  };
  const stCase cases[] = {
      {"normal", "shapes", false, false, false, false, true, true, 1},
      {"replay", "shapes", true, false, false, false, true, false, 0},
      {"replay through the board", "shapes", true, true, false, false, true, false, 0},
      {"replay, nothing to tell", "shapes", true, false, false, false, false, false, 0},
      {"awards_disabled", "shapes", false, false, true, false, true, true, 0},
      {"scene's awards off", "quiet", false, false, false, false, true, true, 0},
      {"after a hint", "shapes", false, false, false, true, true, true, 0},
  };
  for (const stCase& c : cases) {
    for (const char* a : {"award_ho_without_hint_1", "award_ho_without_hint_5"})
      GetAchievementsState()->FindAward(a)->count = 0;
    controller->SetFlag("awards_disabled", c.awardsDisabled);
    std::string scene = Place(Findable("a"), c.location);
    if (!c.handler) scene.erase(scene.find("<event type='OnComplete'/>"), 26);
    cHogByFormState* s = Enter(scene, c.location);
    if (c.replay) {
      controller->BeginReplays(kStateHOCollector, "replays_ho");
      gApplication->stateHistory = {GetGameState(kStateHOCollector)};
      if (c.throughBoard)
        gApplication->stateHistory.push_back(GetGameState(kStateMatch3Collapse));
    }
    if (c.hinted) s->hintedScenes.push_back(location.get());
    EXPECT_EQ(s->IsSavingEnabled(), !c.replay) << c.label;
    recorder.Clear();
    Click("a");
    Frames(3, 0.02f);
    const std::string flag = std::string("complete_") + c.location;
    EXPECT_EQ(controller->GetFlag(flag), c.complete) << c.label;
    EXPECT_EQ(Count(c.location, OnComplete), c.handler ? 1 : 0) << c.label;
    EXPECT_EQ(Award("award_ho_without_hint_1"), c.awarded) << c.label;
    EXPECT_EQ(Award("award_ho_without_hint_5"), c.awarded) << c.label;
    EXPECT_TRUE(controller->IsInputAllowed()) << c.label;
    EXPECT_FALSE(controller->GetFlag("hog_locked")) << c.label;
    EXPECT_EQ(gApplication->requestedStateId == kStateHOCollector, !c.handler) << c.label;
    controller->SetFlag(flag, false);
    gApplication->requestedStateId = kStateNone;
    gApplication->stateHistory.clear();
    controller->EndReplays();
  }
}

// A scene completed on an earlier visit, entered again with its list empty, completes no more.
TEST_F(HogByFormTest, ACompletedSceneEnteredAgainDoesNotCompleteAgain) {
  Enter(Place(Findable("a")));
  Click("a");
  Frames(3, 0.02f);
  ASSERT_EQ(Count("shapes", OnComplete), 1);
  ASSERT_EQ(Award("award_ho_without_hint_1"), 1);
  SwitchTo(kStatePlay);
  SwitchTo(kStateHogByForm);
  Frames(3, 0.02f);
  EXPECT_EQ(Count("shapes", OnComplete), 1);
  EXPECT_EQ(Award("award_ho_without_hint_1"), 1);
  EXPECT_TRUE(controller->IsInputAllowed());
}

// "available_ho_objects" follows the open objects; the root hears OnMessage only on a change.
TEST_F(HogByFormTest, TheOpenObjectsVariableChangesOnlyWhenItMust) {
  cHogByFormState* s = Enter(Place(Findable("a") + Findable("b") + Findable("c")));
  recorder.Clear();
  Frames(1, 0.02f);
  EXPECT_EQ(controller->GetIntVar("available_ho_objects"), 3);
  EXPECT_EQ(Count("shapes", OnMessage), 1);
  Frames(3, 0.02f);
  EXPECT_EQ(Count("shapes", OnMessage), 1) << "no pick: nothing to tell";
  Click("a");
  Frames(1, 0.02f);
  EXPECT_EQ(controller->GetIntVar("available_ho_objects"), 2);
  EXPECT_EQ(Count("shapes", OnMessage), 2);
  s->pickHappened = true;  // a pick that found nothing new
  Frames(1, 0.02f);
  EXPECT_EQ(Count("shapes", OnMessage), 2);
  Click("b");
  Click("c");
  Frames(2, 0.02f);
  EXPECT_EQ(controller->GetIntVar("available_ho_objects"), 0);
  EXPECT_EQ(Count("shapes", OnMessage), 3);
}

// ---- hint ----

TEST_F(HogByFormTest, HintCandidatesAreTheShownFormsOpenObjects) {
  // The fourth form waits behind three slots, unless x's form takes none (all picked, or
  // nothing of it enabled): then it is on show in x's place.
  struct stCase {
    const char* label;
    void (*change)(cObject*);
    bool candidate;
    bool fourthShown;
  };
  const stCase cases[] = {
      {"open", nullptr, true, false},
      {"picked", [](cObject* o) { o->SetPicked(true); }, false, true},
      {"disabled", [](cObject* o) { o->SetEnabled(false, false); }, false, true},
      {"hidden", [](cObject* o) { o->SetVisible(false, 0, false); }, false, false},
      {"hidden parent", [](cObject* o) { o->GetParent()->SetVisible(false, 0, false); }, false,
       false},
      {"priority 0", [](cObject* o) { o->SetHintPriority(0); }, false, false},
  };
  for (const stCase& c : cases) {
    cHogByFormState* s = Enter(Place("<object name='shelf'>" + Findable("x") + "</object>" +
                                     Findable("y") + Findable("z") + Findable("w")));
    if (c.change) c.change(Find("x"));
    const std::vector<cObject*> candidates = s->CollectHintCandidates();
    EXPECT_EQ(std::count(candidates.begin(), candidates.end(), Find("x")), c.candidate ? 1 : 0)
        << c.label;
    EXPECT_EQ(std::count(candidates.begin(), candidates.end(), Find("w")), c.fourthShown ? 1 : 0)
        << c.label << ": the fourth form";
  }
}

TEST_F(HogByFormTest, TheHintPointsAtACandidateOrItsScroller) {
  // On screen: the hint points at it.
  cHogByFormState* s = Enter(Place(Findable("a")));
  controller->hint->rechargeElapsed = controller->hint->rechargeTime;
  ASSERT_TRUE(Command("ShowHint"));
  EXPECT_EQ(controller->hint->linkObject, Find("a"));
  EXPECT_EQ(s->hintedScenes.size(), 1u);

  // Off screen to the right: the hint points at the root's right scroller.
  s = Enter("<object name='shapes' hint_scroller_right='to_right'>" +
            Findable("far", "", "<area x='0' y='0' w='8' h='4' relative='true'/>", 3000) +
            "<object name='to_right'><area x='0' y='0' w='10' h='10'/></object></object>");
  RO50::TRenderer::GetInstance()->SetViewport(RO50::TRect(0, 0, 1024, 768));
  RO50::TRect area;
  ASSERT_FALSE(IsHintPointVisible(area, *controller, Find("far"), nullptr))
      << area.left << "," << area.top << " " << area.right << "," << area.bottom;
  controller->hint->displayTime = controller->hint->displayDuration;
  controller->hint->rechargeElapsed = controller->hint->rechargeTime;
  Command("ShowHint");
  ASSERT_NE(controller->hint->linkObject, nullptr);
  EXPECT_EQ(controller->hint->linkObject->GetName(), "to_right");
}

// No candidate: the tools' items are lent to the common hint and taken back afterwards.
TEST_F(HogByFormTest, TheToolFallbackLeavesTheInventoryAsItWas) {
  controller->inventory.LoadItemsFile(KS_FIXTURES "/hog/items.xml");
  cHogByFormState* s = Enter(Place(Findable("a", "hint_priority='0'") +
                                   "<object name='hook' tool='true'>" + kSmall +
                                   "<event type='OnMouseClick'><action type='AddToInventory' "
                                   "item='inv_key'/></event></object>"));
  ASSERT_TRUE(s->CollectHintCandidates().empty());
  controller->hint->rechargeElapsed = controller->hint->rechargeTime;
  Command("ShowHint");
  EXPECT_EQ(controller->inventory.FindItemGraphics("inv_key"), nullptr);
}

// ---- tools ----

// A hook at (100, 100) whose click gives inv_hook, with its twin (pivot 10, 6) and a box it
// opens holding a gem.
std::string HookPlace(const std::string& more = "") {
  return Place("<object name='hook' tool='true'>" + kSmall +
               "<transform><position x='100' y='100'/></transform><event type='OnMouseClick'>"
               "<action type='AddToInventory' item='inv_hook'/><action type='PickObject'/>"
               "</event><event type='OnFail'/></object>"
               "<object name='hook_on_cursor' visible='false'>" + kSmall +
               "<transform><position x='100' y='100'/><pivot x='10' y='6'/></transform></object>" +
               Findable("gem") + Findable("cup") + "<object name='shelf'/>" + more);
}

class HogByFormToolTest : public HogByFormTest {
 protected:
  void SetUp() override {
    HogByFormTest::SetUp();
    controller->inventory.LoadItemsFile(KS_FIXTURES "/hog/items.xml");
  }
  int ItemCount(const std::string& item) {
    return controller->inventory.GetItemCount(controller->inventory.FindItemGraphics(item));
  }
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

TEST_F(HogByFormToolTest, ATakenToolFollowsThePointerAndLocksTheScene) {
  SetPointer(510, 306);
  cHogByFormState* s = Enter(HookPlace());
  EXPECT_EQ(s->forms.size(), 2u) << "the hook is no form";
  Click("hook");
  ASSERT_TRUE(s->heldTool.IsHeld());
  EXPECT_FALSE(Find("hook")->IsVisible());
  EXPECT_TRUE(Find("hook_on_cursor")->IsVisible());
  EXPECT_FALSE(Find("hook")->IsPicked());
  Frames(1, 0.0625f);
  // The twin's position is its grip (its pivot), which goes onto the pointer itself.
  EXPECT_NEAR(s->heldTool.position.x, 305, 1e-3) << "half way to the pointer at 510";
  Frames(1, 0.0625f);
  EXPECT_NEAR(Find("hook_on_cursor")->GetPosition().x, 510, 1e-3);
  EXPECT_TRUE(controller->GetFlag("hog_locked"));
  Click("cup");
  EXPECT_TRUE(Find("cup")->IsPicked()) << "a held tool does not stop the picks";
}

// A click on a form still to find is meant for it: the hook goes back and the form is found;
// a form with a use of its own (the vase takes items) gets the hook's use instead.
TEST_F(HogByFormToolTest, ClicksWithAHeldTool) {
  struct stCase {
    const char* label;
    int button;
    bool useItem;
    bool keep;
    const char* on;  // the object under the pointer
    bool returns;
    bool failed;
    bool stillHeld;
    bool hookShown;  // right after the click
    bool taken;      // the object under the pointer
  };
  const stCase cases[] = {
      {"right click", 1, false, false, "shelf", true, false, false, false, false},
      {"left elsewhere", 0, false, false, "shelf", true, true, false, false, false},
      {"left after use", 0, true, false, "shelf", false, false, false, false, false},
      {"keep on cursor", 0, false, true, "shelf", false, false, true, false, false},
      // The click lets go of what the pointer holds: the whole tool goes back by the one way
      // back, not its item alone.
      {"on the tool", 0, false, false, "hook", true, false, false, false, false},
      {"on a form", 0, false, false, "cup", true, false, false, false, true},
      {"right click on a form", 1, false, false, "cup", true, false, false, false, false},
      {"on a form with a use of its own", 0, false, false, "vase", true, true, false, false,
       false},
  };
  const std::string vase =
      "<object name='vase' pickable='true'><event type='OnMouseClick'><action "
      "type='PickObject'/></event><event type='OnUseItem'/></object>";
  for (const stCase& c : cases) {
    cHogByFormState* s = Enter(HookPlace(vase));
    Click("hook");
    ASSERT_TRUE(s->heldTool.IsHeld()) << c.label;
    controller->keepItemOnCursor = c.keep;
    if (c.useItem) controller->DeselectInventoryItem("inv_hook", false);
    recorder.Clear();
    Release(Find(c.on), c.button);
    EXPECT_EQ(s->toolFlights.size(), c.returns ? 1u : 0u) << c.label;
    EXPECT_EQ(Heard("hook", OnFail), c.failed) << c.label;
    EXPECT_EQ(s->heldTool.IsHeld(), c.stillHeld) << c.label;
    EXPECT_EQ(Find("hook")->IsVisible(), c.hookShown) << c.label;
    EXPECT_FALSE(Find("hook")->IsPicked()) << c.label;
    if (std::string(c.on) != "hook") { EXPECT_EQ(Find(c.on)->IsPicked(), c.taken) << c.label; }
    if (c.useItem) {
      EXPECT_FALSE(Find("hook_on_cursor")->IsVisible()) << c.label;
    }
    if (c.returns) {
      EXPECT_EQ(controller->selectedItem, nullptr) << c.label;
      Frames(60, 0.02f);
      EXPECT_TRUE(s->toolFlights.empty()) << c.label;
      EXPECT_TRUE(Find("hook")->IsVisible()) << "back in its place: " << c.label;
      EXPECT_FALSE(controller->GetFlag("hog_locked")) << c.label;
    }
    controller->keepItemOnCursor = false;
    SwitchTo(kStatePlay);
    controller->inventory.Clear();
    controller->SelectInventoryItem(nullptr, false);
  }
}

// A save while holding takes one of the item out and puts everything back.
TEST_F(HogByFormToolTest, SavingPutsTheToolsBack) {
  for (int held : {1, 2}) {
    cHogByFormState* s = Enter(HookPlace());
    if (held == 2) controller->inventory.AddItem("inv_hook", 1, false);
    Click("hook");
    ASSERT_TRUE(s->heldTool.IsHeld());
    stHeldTool flying = s->heldTool;
    s->toolFlights.push_back(flying);
    cPropertyBag bag;
    s->SaveState(bag);
    EXPECT_EQ(ItemCount("inv_hook"), held - 1) << held;
    EXPECT_EQ(controller->selectedItem, nullptr) << held;
    EXPECT_EQ(controller->itemToReselect != nullptr, held == 2) << held;
    EXPECT_TRUE(Find("hook")->IsVisible()) << held;
    EXPECT_FALSE(Find("hook_on_cursor")->IsVisible()) << held;
    EXPECT_FALSE(s->heldTool.IsHeld()) << held;
    EXPECT_TRUE(s->toolFlights.empty()) << held;
    SwitchTo(kStatePlay);
    controller->inventory.Clear();
    controller->itemToReselect = nullptr;
  }
}

// A flight and an object effect on one object with a twin each carry a copy: the twin stays in
// the scene, and deleting both (landing, leaving) frees each copy once.
TEST_F(HogByFormToolTest, FlightAndEffectCarryTheirOwnCopiesOfTheTwin) {
  cHogByFormState* s = Enter(Place(Findable("gem") + Findable("cup") +
                                   "<object name='gem_on_cursor' visible='false'>" + kSmall +
                                   "</object>"));
  WithEffects(s, true);
  Click("gem");
  cObject* twin = Find("gem_on_cursor");
  ASSERT_NE(twin, nullptr) << "the twin stays in the scene";
  cAnimator* flight = s->forms[0]->flight.get();
  cAnimator* puff = s->forms[0]->objectEffect.get();
  ASSERT_NE(flight, nullptr);
  ASSERT_NE(puff, nullptr);
  EXPECT_NE(flight->GetCarriedObject(), nullptr);
  EXPECT_NE(flight->GetCarriedObject(), twin);
  EXPECT_NE(puff->GetCarriedObject(), flight->GetCarriedObject());
  EXPECT_FALSE(twin->IsVisible());
  Frames(30, 0.02f);
  EXPECT_EQ(s->forms.size(), 1u) << "landed and gone";
  Click("cup");
  SwitchTo(kStatePlay);  // leaves with the cup's animators still running
  EXPECT_EQ(Find("gem_on_cursor"), twin);
}

}  // namespace
