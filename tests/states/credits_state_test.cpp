// The credits: reading the credits file, building the column under "credits_content" once per
// tree, the objects' names, enabled flags and backs, and the layout's indents. The
// file has known sizes; the location root is a bare object the recording services hand out.
#include "states/credits_state.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/transformation_controller.h"
#include "states_test_support.h"

namespace {

const std::string kCredits = "../tests/fixtures/states/credits/credits.xml";

class CreditsTest : public cStatesTest {
 protected:
  void SetUp() override {
    cStatesTest::SetUp();
    LoadCredits(kCredits);
    NewTree();
  }
  // A location tree of its own: the root with an empty "credits_content", now the current one;
  // with a window, the content lies in "credits_window", whose area begins at y 96.
  void NewTree(bool window = false) {
    root = std::make_unique<cObject>();
    root->SetName("credits");
    content = new cObject();
    content->SetName("credits_content");
    cObject* parent = root.get();
    if (window) {
      parent = new cObject();
      parent->SetName("credits_window");
      parent->SetArea(RO50::TRect(0, 96, 1024, 768), true);
      root->AddChild(parent);
    }
    parent->AddChild(content);
    services.locationRoot = root.get();
  }
  void TearDown() override {
    services.locationRoot = nullptr;
    ClearCredits();
    cStatesTest::TearDown();
  }
  cObject* Find(const std::string& name) { return root->FindChild(name, true); }
  float Y(const std::string& name) { return Find(name)->GetPosition().y; }
  float Height(const std::string& name) {
    cObject* o = Find(name);
    o->RecomputeBounds();
    return float(o->GetBounds(true).Height());
  }

  cCreditsState state;
  std::unique_ptr<cObject> root;
  cObject* content = nullptr;
};

TEST_F(CreditsTest, TheFileIsReadIntoTemplatesIndentsAndTheTree) {
  EXPECT_EQ(gCreditsSettings.textTemplates.size(), 2u);
  EXPECT_EQ(gCreditsSettings.pictureTemplates.size(), 1u);
  EXPECT_EQ(gCreditsSettings.blockIndent, 20);
  EXPECT_EQ(gCreditsSettings.sectionIndent, 10);
  EXPECT_EQ(gCreditsSettings.memberIndent, 5);
  EXPECT_EQ(gCreditsSettings.firstMemberIndent, 40);
  ASSERT_EQ(gCreditsBlocks.size(), 2u);
  ASSERT_EQ(gCreditsBlocks[1].sections.size(), 3u);
  EXPECT_TRUE(gCreditsBlocks[1].sections[0].nonText);
  EXPECT_EQ(gCreditsBlocks[1].sections[0].members[0].graphicsId, 1);
  EXPECT_EQ(gCreditsBlocks[0].sections[0].templateId, 1);

  // Read again, the file replaces what was read; a file that does not load leaves nothing.
  LoadCredits(kCredits);
  EXPECT_EQ(gCreditsBlocks.size(), 2u);
  LoadCredits("../tests/fixtures/states/credits/no_such_file.xml");
  EXPECT_TRUE(gCreditsBlocks.empty());
  EXPECT_TRUE(gCreditsSettings.textTemplates.empty());
}

TEST_F(CreditsTest, TheColumnIsBuiltOnceWithNamedDisabledObjectsAndBacksFirst) {
  state.Enter();
  ASSERT_EQ(content->GetChildCount(), 2u);
  cObject* block = Find("b1_object");
  ASSERT_NE(block, nullptr);
  EXPECT_FALSE(block->IsEnabled());

  cObject* team = Find("Team_object");
  ASSERT_EQ(team->GetGraphicsCount(), 2u);
  EXPECT_EQ(team->GetGraphics(0)->GetWidth(), 320) << "the back is inserted first";
  EXPECT_EQ(team->GetGraphics(1)->GetType(), eGraphicsText);
  EXPECT_FALSE(team->IsEnabled());
  cObject* ann = Find("Ann_object");
  ASSERT_EQ(ann->GetGraphicsCount(), 2u);
  EXPECT_EQ(ann->GetGraphics(0)->GetWidth(), 220);
  EXPECT_EQ(ann->GetGraphics(1)->GetText(), "Ann");
  EXPECT_FALSE(ann->IsEnabled());
  for (cGraphics* g : ann->GetGraphicsList()) EXPECT_FALSE(g->IsEnabled());

  // A non-text section: no title, no back, enabled; a picture member keeps its default too.
  cObject* logos = Find("logos_object");
  EXPECT_EQ(logos->GetGraphicsCount(), 0u);
  EXPECT_TRUE(logos->IsEnabled());
  cObject* logo = Find("logo_object");
  ASSERT_EQ(logo->GetGraphicsCount(), 1u);
  EXPECT_EQ(logo->GetGraphics(0)->GetWidth(), 100);
  EXPECT_TRUE(logo->IsEnabled());
  EXPECT_FALSE(logo->GetGraphics(0)->IsEnabled());

  // Template indexes out of range skip that graphics, and only that one.
  EXPECT_EQ(Find("Bad_object")->GetGraphicsCount(), 1u) << "the back, no title";
  EXPECT_EQ(Find("Dee_object")->GetGraphicsCount(), 1u) << "the back, no text";
  EXPECT_EQ(Find("pic9_object")->GetGraphicsCount(), 0u);

  // Entering again (left, or loaded by the switch) builds nothing new.
  const size_t objects = content->GetChildCount();
  state.Leave();
  state.loaded = true;
  state.Enter();
  EXPECT_EQ(content->GetChildCount(), objects);
  state.Reset();
  state.Enter();
  EXPECT_EQ(content->GetChildCount(), objects) << "a built column stays as it is";
}

// The location's tree loaded afresh (a reload, a new game) while the state still counts as
// entered and loaded: the next visit builds the column in the new tree, whole and laid out.
TEST_F(CreditsTest, AFreshTreeGetsItsOwnColumnOnTheNextVisit) {
  state.Enter();
  state.loaded = true;
  const size_t objects = content->GetChildCount();
  const float bob = Y("Bob_object");
  state.Leave();

  NewTree();
  state.Enter();
  EXPECT_EQ(content->GetChildCount(), objects);
  ASSERT_NE(Find("Bob_object"), nullptr);
  EXPECT_FLOAT_EQ(Y("Bob_object"), bob);
  EXPECT_FLOAT_EQ(Y("b2_object"), Height("b1_object") + 20);
  // Entered again while still on screen: nothing is added.
  state.Enter();
  EXPECT_EQ(content->GetChildCount(), objects);
}

TEST_F(CreditsTest, TheLayoutStacksMembersSectionsAndBlocksWithTheirIndents) {
  state.Enter();
  // Members: a text member starts at the first-member indent, the next below it plus 5.
  EXPECT_FLOAT_EQ(Y("Ann_object"), 40);
  EXPECT_FLOAT_EQ(Y("Bob_object"), 40 + 24 + 5);
  // Centred: a member's pivot is half its width, at half the section's width.
  EXPECT_EQ(Find("Ann_object")->GetPivot(), RO50::TVec2(110, 0));
  EXPECT_FLOAT_EQ(Find("Ann_object")->GetPosition().x, 160);
  // A picture first member starts at 0; a text first member of a non-text section at 40.
  EXPECT_FLOAT_EQ(Y("logo_object"), 0);
  EXPECT_FLOAT_EQ(Y("Cid_object"), 50 + 5);
  EXPECT_FLOAT_EQ(Y("Eve_object"), 40);
  // A member named as its section is placed itself, not its section in its stead.
  cObject* more = Find("more_object");
  ASSERT_EQ(more->GetChildCount(), 2u);
  EXPECT_FLOAT_EQ(more->GetChildAt(1)->GetPosition().y, 40 + 24 + 5);
  EXPECT_EQ(more->GetChildAt(1)->GetPivot(), RO50::TVec2(110, 0));
  EXPECT_EQ(more->GetPivot(), RO50::TVec2(110, 0));
  // Sections: the next one below the previous plus 10.
  EXPECT_FLOAT_EQ(Y("logos_object"), 0);
  EXPECT_FLOAT_EQ(Y("more_object"), Height("logos_object") + 10);
  // Blocks: the second starts 20 below the bottom of the first.
  EXPECT_FLOAT_EQ(Y("b1_object"), 0);
  EXPECT_FLOAT_EQ(Height("b1_object"), 40 + 24 + 5 + 24);
  EXPECT_FLOAT_EQ(Y("b2_object"), Height("b1_object") + 20);
}

// The column's animation rests, then rises: the rise ends as the column's last line leaves
// the window, in the time the content gives it, whatever height the content expected. The
// fixture's column is 295 high (the first block 93, 20 between, the second 182) and the
// window's top is at y 96: the last line is gone with the column's top at y -199.
TEST_F(CreditsTest, TheRiseEndsAsTheLastLineLeavesTheWindow) {
  struct stCase {
    const char* label;
    float endY;   // the content's last key, at 14 s (a rest at y 110 until 6 s before it)
    float wantY;  // afterwards
  };
  const stCase cases[] = {
      {"a rise past the column's end ends at it", -430, -233},
      {"a rise short of it goes on to it", 0, -233},
      {"no rise is left alone", 110, 110},
  };
  for (const stCase& c : cases) {
    SCOPED_TRACE(c.label);
    NewTree(true);
    state.Leave();
    state.Enter();
    cTransformationController* rise = cTransformationController::Create();
    rise->AddKey(eChannelPosition, 0, 212, 110);
    rise->AddKey(eChannelPosition, 6, 212, 110);
    rise->AddKey(eChannelPosition, 14, 212, c.endY);
    content->AttachController(rise, false);
    ASSERT_FLOAT_EQ(Y("b2_object") + Height("b2_object"), 329) << "the column's height";
    state.Update(0.01f);
    float x = 0, y = 0, t = 0;
    ASSERT_EQ(rise->GetKeyCount(eChannelPosition), 3);
    rise->GetKey(eChannelPosition, 2, x, y, t);
    EXPECT_FLOAT_EQ(x, 212);
    EXPECT_FLOAT_EQ(y, c.wantY);
    EXPECT_FLOAT_EQ(t, 14);
    EXPECT_FLOAT_EQ(rise->GetDuration(), 14);
    // At the end the column's bottom is the window's top: the last line has just gone.
    if (c.wantY < 110) {
      rise->SetTime(14);
      rise->Update(0);
      content->RecomputeBounds();
      EXPECT_EQ(content->GetBounds(true).bottom, 96);
    }
    content->ReleaseController();
  }
}

TEST_F(CreditsTest, WithoutContentObjectOrCreditsNothingIsBuilt) {
  services.locationRoot = nullptr;
  state.Enter();
  state.Reset();
  content->SetName("elsewhere");
  services.locationRoot = root.get();
  state.Enter();
  EXPECT_EQ(content->GetChildCount(), 0u);

  state.Reset();
  content->SetName("credits_content");
  ClearCredits();
  state.Enter();
  EXPECT_EQ(content->GetChildCount(), 0u);
  EXPECT_TRUE(state.CallLocalCallback("MouseClick", OnMouseClick, nullptr, ""));
}

}  // namespace
