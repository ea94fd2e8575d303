/*
 * Pins down how script conditions and handler blocks behave, from splitting text up to running
 * events on an object. Condition tests parse a text into a fresh block and evaluate it against
 * state placed beforehand in the controller, the scene host or the application. Handler tests load
 * an object tree, then compare the actions a block would select with the flags left behind once
 * the event runs. Flags serve as the trace of a run: a handler's SetFlag action marks the path
 * taken, and a flag nobody set reads false. The controller is rebuilt for each fixture test, so
 * nothing carries over between them, though rows of one table do share it.
 */
#include <memory>
#include <string>
#include <vector>

#include "../states/plain_game_state.h"
#include "app/game_state.h"
#include "scene/event.h"
#include "scene/object.h"
#include "script/action_executor.h"
#include "script/script_block.h"
#include "script_test_support.h"

namespace {

class ScriptBlockTest : public ScriptTest {
 protected:
  // Parses anew on each call, so the answer depends on the text and on the controller's state at
  // that moment. Change flags, variables or host fields before calling, not after.
  bool Holds(const std::string& condition, cObject* context = nullptr) {
    cScriptBlock block;
    ParseCondition(condition, block);
    return block.EvaluateCondition(context);
  }
  // Flags left out of the list keep the value of an earlier call, so a table that reuses one
  // controller has to name each flag its rows depend on.
  void SetFlags(std::initializer_list<std::pair<const char*, bool>> flags) {
    for (const auto& [name, value] : flags) controller->SetFlag(name, value);
  }
};

TEST(ScriptBlockText, SplitAtCharDropsEmptyPieces) {
  struct stCase {
    const char* text;
    std::vector<std::string> pieces;
  };
  const stCase cases[] = {
      {"a b", {"a", "b"}},
      {"  a   b  ", {"a", "b"}},
      {"", {}},
      {"   ", {}},
      {"chest#lid", {"chest", "lid"}},
  };
  for (const stCase& c : cases) {
    std::vector<std::string> out;
    // The separator comes from the text's first letter: a row starting with 'c' splits at '#', any
    // other at a space. The empty text is fine too, since text[0] is then the terminating zero and
    // a space is chosen.
    SplitAtChar(c.text, c.text[0] == 'c' ? '#' : ' ', out);
    EXPECT_EQ(out, c.pieces) << "'" << c.text << "'";
  }
}

TEST(ScriptBlockText, SignedDecimal) {
  struct stCase {
    const char* text;
    bool decimal;
  };
  // One sign may lead, at least one digit must follow, and nothing else may appear. So "-" fails
  // for want of a digit, and "1-2" because its sign is not at the front.
  const stCase cases[] = {{"-12", true}, {"+7", true}, {"0", true},  {"-", false},
                          {"+", false},  {"5x", false}, {"", false}, {" 5", false},
                          {"1-2", false}, {"x1", false}};
  for (const stCase& c : cases) EXPECT_EQ(IsSignedDecimal(c.text), c.decimal) << c.text;
}

TEST_F(ScriptBlockTest, ConditionTerms) {
  struct stCase {
    const char* text;
    // Rows fill the term by position. Kind, connective and value are all written as plain numbers,
    // so reordering those members could still compile while giving the rows another meaning.
    std::vector<stConditionTerm> terms;  // kind, connective, value, negate, name, right
  };
  // In these rows connective 1 is "and", 2 is "or", and 0 stands on a first term or where no known
  // connective was read. A numeric right side lands in value, as -3 does, with the right text
  // empty; a name such as limit stays as text with value 0. An unknown suffix is dropped, so
  // door.open is the plain name door, while "door.visible = 1" breaks into two terms, the second
  // named "1".
  const stCase cases[] = {
      {"not a and b", {{0, 0, 0, true, "a", ""}, {0, 1, 0, false, "b", ""}}},
      {"a and not b", {{0, 0, 0, false, "a", ""}, {0, 1, 0, true, "b", ""}}},
      {"inventory.key or inv.key", {{3, 0, 0, false, "key", ""}, {3, 2, 0, false, "key", ""}}},
      {"door.open", {{0, 0, 0, false, "door", ""}}},
      {"door.visible = 1", {{1, 0, 0, false, "door", ""}, {0, 0, 0, false, "1", ""}}},
      {"a b", {{0, 0, 0, false, "a", ""}, {0, 0, 0, false, "", ""}}},
      {"score >= limit", {{6, 0, 0, false, "score", "limit"}}},
      {"score > -3", {{5, 0, -3, false, "score", ""}}},
      {"x >", {{5, 0, 0, false, "x", ""}}},
      {"a and", {{0, 0, 0, false, "a", ""}, {0, 1, 0, false, "", ""}}},
      {"chest#lid.enabled", {{2, 0, 0, false, "chest#lid", ""}}},
  };
  for (const stCase& c : cases) {
    cScriptBlock block;
    ParseCondition(c.text, block);
    // Has to be an ASSERT: the loop below indexes the parsed terms by the expected count and would
    // read past the end of a shorter list.
    ASSERT_EQ(block.terms.size(), c.terms.size()) << c.text;
    for (size_t i = 0; i < c.terms.size(); ++i) {
      const stConditionTerm& got = block.terms[i];
      const stConditionTerm& want = c.terms[i];
      EXPECT_EQ(got.kind, want.kind) << c.text << " term " << i;
      EXPECT_EQ(got.connective, want.connective) << c.text << " term " << i;
      EXPECT_EQ(got.value, want.value) << c.text << " term " << i;
      EXPECT_EQ(got.negate, want.negate) << c.text << " term " << i;
      EXPECT_EQ(got.name, want.name) << c.text << " term " << i;
      EXPECT_EQ(got.rightText, want.rightText) << c.text << " term " << i;
    }
  }
}

TEST_F(ScriptBlockTest, FlagsAndConnectivesLeftToRight) {
  struct stCase {
    const char* text;
    bool a, b, c;
    bool holds;
  };
  // Worked through with a true and b and c false, "a or b and c" is (true or false) and false,
  // hence false; giving "and" precedence would make it true. A "not" belongs to the single term
  // after it.
  const stCase cases[] = {
      {"", true, true, true, false},  // an empty condition is false
      {"a", true, false, false, true},
      {"not a", true, false, false, false},
      // No precedence: (a or b) and c.
      {"a or b and c", true, false, false, false},
      {"a or b and c", true, false, true, true},
      {"a and b or c", false, true, true, true},
      {"not a and b", false, true, false, true},
      {"not a and b", true, true, false, false},
      {"a and not b", true, false, false, true},
      // The second word is an empty term's connective, and that term replaces a.
      {"a b", true, true, true, false},
      {"door.open", true, true, true, true},  // the flag "door", set below
      {"unset", true, true, true, false},
  };
  for (const stCase& c : cases) {
    // The rows share one controller, so all four flags are written again each time. The name
    // "unset" is left out on purpose and must read as false.
    SetFlags({{"a", c.a}, {"b", c.b}, {"c", c.c}, {"door", true}});
    EXPECT_EQ(Holds(c.text), c.holds) << c.text << " a=" << c.a << " b=" << c.b
                                      << " c=" << c.c;
  }
}

TEST_F(ScriptBlockTest, Comparisons) {
  controller->ModifyIntVar("score", 10, kVarSet);
  controller->ModifyIntVar("limit", 11, kVarSet);
  controller->ModifyIntVar("low", -2, kVarSet);
  controller->ModifyIntVar("zero", 0, kVarSet);
  struct stCase {
    const char* text;
    bool holds;
  };
  // A side that is missing or names an unknown variable counts as 0: "score >" is 10 > 0 and
  // holds, "zero >" is 0 > 0 and does not, and "missing = nothing" is 0 = 0. A literal may stand
  // on the left as well. The last row's number does not fit in 32 bits and must not come out equal
  // to 10.
  const stCase cases[] = {
      {"score = 10", true},     {"score >= 10", true},     {"score > 10", false},
      {"score <= 10", true},    {"score < 10", false},     {"score >= limit", false},
      {"score < limit", true},  {"low > -3", true},        {"low < -2", false},
      {"5 < score", true},      {"score > 5x", true},      // 5x is a variable name: 0
      {"score >", true},        {"zero >", false},         {"missing = 0", true},
      {"missing = nothing", true},
      {"score = 99999999999", false},
  };
  for (const stCase& c : cases) EXPECT_EQ(Holds(c.text), c.holds) << c.text;
}

TEST_F(ScriptBlockTest, CurrentLocationStateAndInput) {
  std::unique_ptr<cObject> root = LoadObjectFixture("conditions.xml");
  ASSERT_TRUE(root);
  // The host gets a bare pointer. The local root keeps ownership and has to stay alive for as long
  // as conditions are evaluated.
  controller->sceneHost.locationRoot = root.get();
  controller->SetCurrentLocationName("cellar");
  cPlainGameState hog(kStateHog);
  gApplication->currentState = &hog;
  struct stCase {
    const char* text;
    bool holds;
  };
  // The $ names work on either side of "=", and the compared text is case-sensitive, so Cellar is
  // not cellar.
  const stCase cases[] = {
      {"$current_location = cellar", true},
      {"cellar = $current_location", true},
      {"$current_location = Cellar", false},
      {"$current_state = hog", true},
      {"hog = $current_state", true},
      {"$current_state = play", false},
      {"$input.enabled", true},
      {"$input.visible", true},
  };
  for (const stCase& c : cases) EXPECT_EQ(Holds(c.text, root.get()), c.holds) << c.text;
  // Both $input suffixes follow this one switch, so they turn false together.
  controller->sceneHost.inputAllowed = false;
  EXPECT_FALSE(Holds("$input.enabled", root.get()));
  EXPECT_FALSE(Holds("$input.visible", root.get()));
  // With no current state the comparison is false. Clearing here also takes the application's
  // pointer off hog before that local is destroyed, which TearDown would do too late.
  gApplication->currentState = nullptr;
  EXPECT_FALSE(Holds("$current_state = hog", root.get()));
}

TEST_F(ScriptBlockTest, ObjectAndGraphicsStates) {
  std::unique_ptr<cObject> root = LoadObjectFixture("conditions.xml");
  ASSERT_TRUE(root);
  cObject* lamp = root->FindChild("lamp", true);
  ASSERT_TRUE(lamp);
  controller->sceneHost.locationRoot = root.get();
  struct stCase {
    const char* text;
    bool holds;
  };
  // The context is lamp, not the root. The two lids are in opposite visibility, which shows which
  // one was found: the chest's gives false, lamp's own gives true. A missing object reads as
  // false, so its negation holds.
  const stCase cases[] = {
      {"door.visible", false},      {"not door.visible", true},  {"lamp.visible", true},
      {"lamp.enabled", false},      {"ghost.visible", false},    {"not ghost.visible", true},
      // "=" is no comparison after a dotted name: the condition is false either way.
      {"lamp.visible = 1", false},  {"door.visible = 0", false},
      // The chest's lid, found from the location root.
      {"chest#lid.visible", false}, {"chest#lid.enabled", false},
      // No object "ghost": the context's own lid.
      {"ghost#lid.visible", true},  {"lamp#lid.visible", true},
      {"chest#box.visible", false},
  };
  for (const stCase& c : cases) EXPECT_EQ(Holds(c.text, lamp), c.holds) << c.text;
  // Without a context the active root is the context.
  EXPECT_TRUE(Holds("lamp.visible"));
  // Without a current location root, chest#lid means the context's lid.
  controller->sceneHost.locationRoot = nullptr;
  // The same text was false in the table above. Now it resolves to lamp's lid, which is visible,
  // so the result flips.
  EXPECT_TRUE(Holds("chest#lid.visible", lamp));
  EXPECT_FALSE(Holds("lamp.visible")) << "no context and no active root";
}

// The items test: an item counts once it is complete, which for a split item means it may be
// split, and otherwise that the pieces held make up what its used pieces left over.
TEST_F(ScriptBlockTest, InventoryItemsHeldAndComplete) {
  EXPECT_FALSE(Holds("inv.key"));
  EXPECT_TRUE(Holds("not inventory.key"));
  struct stCase {
    int count, maxCount, usedCount;
    bool split;
    bool complete;
  };
  // Unless the item may be split, the pieces held must reach maxCount less usedCount. With 1 held,
  // 3 in full and 2 used, 3 - 2 = 1 is enough; with 2 held and none used, 2 falls short of 3. In
  // the last row splitting is allowed, so 1 of 3 already counts.
  const stCase cases[] = {
      {1, 1, 0, false, true},  {2, 3, 0, false, false}, {3, 3, 0, false, true},
      {1, 3, 2, false, true},  {0, 3, 2, false, false}, {1, 3, 0, true, true},
  };
  // "bowl" of the items fixture, its definition shaped by each case.
  cInventory& inventory = controller->inventory;
  inventory.LoadItemsFile(KS_FIXTURES "/panels/items.xml");
  // This pointer is used across Clear() in each row, so the test depends on Clear() dropping the
  // held items while the loaded definitions stay in place.
  stInventoryItem* key = inventory.FindDefinition("bowl");
  ASSERT_NE(key, nullptr);
  for (const stCase& c : cases) {
    inventory.Clear();
    key->maxCount = c.maxCount;
    key->splitAvailable = c.split;
    if (c.count > 0) inventory.AddItem("bowl", c.count, false);
    // Written after Clear() and AddItem(), so the row's value is what the condition sees whatever
    // those calls do to the count.
    key->usedCount = c.usedCount;
    EXPECT_EQ(Holds("inv.bowl"), c.complete)
        << c.count << " of " << c.maxCount << ", used " << c.usedCount << ", split " << c.split;
    EXPECT_EQ(Holds("inventory.bowl"), c.complete);
  }
}

class RunBlockTest : public ScriptTest {
 protected:
  // The base goes first: it creates the controller and installs the script language, which must be
  // in place before the fixture's handlers are parsed.
  void SetUp() override {
    ScriptTest::SetUp();
    room = LoadObjectFixture("blocks.xml");
    ASSERT_TRUE(room);
  }
  // The reverse of SetUp, so the object tree is destroyed while the controller and its scene host
  // still exist.
  void TearDown() override {
    room.reset();
    ScriptTest::TearDown();
  }
  // Gives null when the event has no handler or the handler has no blocks, so callers assert
  // before use. The block still belongs to the event and is good for as long as room keeps that
  // event.
  cScriptBlock* FirstBlock(int type) {
    const std::shared_ptr<cEvent>& e = room->GetEvent(type);
    return e && !e->blocks.empty() ? e->blocks[0] : nullptr;
  }
  // Turns actions into their flag names in list order, so a comparison checks the order as well as
  // the choice.
  std::vector<std::string> FlagsOf(const std::vector<cScriptAction*>& actions) {
    std::vector<std::string> out;
    for (const cScriptAction* a : actions) out.push_back(a->flag);
    return out;
  }
  bool Flag(const char* name) { return controller->GetFlag(name); }
  std::unique_ptr<cObject> room;
};

// A handler copied for an object of its own (a frame's close button) runs as the original,
// outlives it, and changes to it leave the original alone.
TEST_F(RunBlockTest, CopiedHandlerRunsAloneAsTheOriginal) {
  std::shared_ptr<cEvent> copy = room->GetEvent(OnMouseClick)->Clone();
  ASSERT_EQ(copy->type, OnMouseClick);
  const std::shared_ptr<cEvent>& original = room->GetEvent(OnMouseClick);
  ASSERT_EQ(copy->blocks.size(), original->blocks.size());
  ASSERT_EQ(copy->actions.size(), original->actions.size());
  EXPECT_NE(copy->blocks[0], original->blocks[0]) << "blocks of its own";
  cScriptBlock* block = copy->blocks[0];
  ASSERT_EQ(block->elifBlocks.size(), original->blocks[0]->elifBlocks.size());
  ASSERT_EQ(block->terms.size(), original->blocks[0]->terms.size());
  // The original goes; the copy still runs the failing elif's own else.
  room->SetEvent(OnMouseClick, nullptr);
  room->SetEvent(OnMouseClick, copy);
  // Drops the test's own reference, leaving the handler to be kept alive by room alone when the
  // event runs.
  copy.reset();
  controller->SetFlag("always", true);
  room->OnEvent(OnMouseClick, false);
  EXPECT_TRUE(Flag("elif1_else_ran"));
  EXPECT_FALSE(Flag("if_ran"));
  // An action appended to a copy is not in the original's list.
  auto other = LoadObjectFixture("blocks.xml");
  // A second load is needed because room now holds the clone, not the handler it was copied from.
  std::shared_ptr<cEvent> second = other->GetEvent(OnMouseClick)->Clone();
  const size_t before = other->GetEvent(OnMouseClick)->actions.size();
  // release() gives up the unique_ptr's ownership, so from here the action belongs with the cloned
  // event's list.
  second->actions.push_back(ParseSnippet("<action type='SetFlag' flag='extra'/>").release());
  EXPECT_EQ(other->GetEvent(OnMouseClick)->actions.size(), before);
}

TEST_F(RunBlockTest, FailingElifRunsItsOwnElse) {
  controller->SetFlag("always", true);
  cScriptBlock* block = FirstBlock(OnMouseClick);
  ASSERT_TRUE(block);
  // Selecting skips the failing elif's else and takes the second elif.
  EXPECT_EQ(FlagsOf(block->SelectActions(room.get())),
            std::vector<std::string>{"elif2_ran"});
  EXPECT_FALSE(Flag("elif2_ran")) << "selecting runs nothing";
  // Running differs from selecting: the first elif fails, its own else runs, and that ends the
  // chain. The second elif is therefore not reached although its condition holds, and the if's
  // else stays out too.
  room->OnEvent(OnMouseClick, false);
  EXPECT_TRUE(Flag("elif1_else_ran"));
  EXPECT_FALSE(Flag("elif2_ran"));
  EXPECT_FALSE(Flag("if_ran"));
  EXPECT_FALSE(Flag("if_else_ran"));
}

TEST_F(RunBlockTest, ActionsRunBeforeNestedConditionsAreTested) {
  controller->SetFlag("go", true);
  cScriptBlock* block = FirstBlock(OnMouseUp);
  ASSERT_TRUE(block);
  // Selecting tests the nested condition while "opened" is still unset, so the nested action is
  // missing. Running sets "opened" first and tests the nested condition afterwards, which is why
  // both flags are set below.
  EXPECT_EQ(FlagsOf(block->SelectActions(room.get())), std::vector<std::string>{"opened"});
  room->OnEvent(OnMouseUp, false);
  EXPECT_TRUE(Flag("opened"));
  EXPECT_TRUE(Flag("nested_ran"));
  // Now both hold when selected.
  EXPECT_EQ(FlagsOf(block->SelectActions(room.get())),
            (std::vector<std::string>{"opened", "nested_ran"}));
}

TEST_F(RunBlockTest, BreakStopsTheListAndTheBlocks) {
  // The break comes after the first action. It ends the handler's own list and also keeps the
  // blocks that follow from starting.
  room->OnEvent(OnShow, false);
  EXPECT_TRUE(Flag("first_ran"));
  EXPECT_FALSE(Flag("third_ran"));
  EXPECT_FALSE(Flag("block_ran"));
  controller->SetFlag("go", true);
  room->OnEvent(OnHide, false);
  EXPECT_FALSE(Flag("second_block_ran"));
}

TEST_F(RunBlockTest, IfWithoutConditionAndItsElse) {
  controller->SetFlag("go", true);
  cScriptBlock* block = FirstBlock(OnMouseDown);
  ASSERT_TRUE(block);
  // An if written inside the else is not kept as a nested block, so its action cannot run below.
  // The missing condition counts as false, which sends the run to the else.
  EXPECT_TRUE(block->nestedBlocks.empty());
  EXPECT_EQ(block->elseActions.size(), 1u) << "only the first else, only its actions";
  room->OnEvent(OnMouseDown, false);
  EXPECT_FALSE(Flag("unconditional_ran"));
  EXPECT_TRUE(Flag("else_ran"));
  EXPECT_FALSE(Flag("inside_else_ran"));
  EXPECT_FALSE(Flag("second_else_ran"));
}

TEST_F(RunBlockTest, EventNamesAreCaseSensitive) {
  // The differently cased name registered no handler, so the slot is empty and sending the event
  // must simply do nothing.
  room->OnEvent(OnMouseEnter, false);
  EXPECT_FALSE(Flag("lower_case_ran"));
  EXPECT_FALSE(room->GetEvent(OnMouseEnter));
}

}  // namespace

namespace {

// The item a click gives, as the hint looks for it: the handler's own actions first, then
// each block's actions and its else, never a nested block or an elif.
TEST_F(ScriptBlockTest, ClickInventoryItemOfAHandler) {
  const struct {
    const char* handler;
    const char* want;
  } kCases[] = {
      {R"(<action type="SetFlag" flag="x"/><action type="AddToInventory" item="inv_key"/>
          <if condition="a"><action type="AddToInventory" item="inv_coin"/></if>)",
       "inv_key"},
      {R"(<if condition="a"><action type="SetFlag" flag="x"/><else/>
            <action type="AddToInventory" item="inv_rope"/></if>
          <if condition="b"><action type="AddToInventory" item="inv_coin"/></if>)",
       "inv_rope"},
      {R"(<if condition="a"><if condition="b"><action type="AddToInventory" item="inv_deep"/></if>
            <elif condition="c"><action type="AddToInventory" item="inv_elif"/></elif></if>)",
       ""},
      {R"(<action type="RemoveFromInventory" item="inv_key"/>)", ""},
  };
  // No flags are set and no event is sent, so the search cannot depend on conditions holding. In
  // the second row it passes over SetFlag, finds inv_rope in the first block's else and stops
  // before the second block's inv_coin.
  for (const auto& c : kCases) {
    auto object = LoadObjectSnippet(std::string(R"(<object name="o"><event type="OnMouseClick">)") +
                                    c.handler + "</event></object>");
    EXPECT_EQ(object->FindClickInventoryItem(), c.want) << c.handler;
  }
  // The same action under another event is not found: the search looks at the click handler, and
  // an object without one gives an empty name.
  auto noClick = LoadObjectSnippet(R"(<object name="o"><event type="OnMouseDown">
      <action type="AddToInventory" item="inv_key"/></event></object>)");
  EXPECT_EQ(noClick->FindClickInventoryItem(), "");
}

}  // namespace
