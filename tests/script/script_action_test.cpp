/*
 * Parses single action elements and checks the fields they fill, mostly through ParseSnippet. The
 * type text picks the action code first, and the code then decides which attributes are read, into
 * which field and with which default. Some values are worked out during parsing and not when the
 * action runs: fade times from the controller, message durations from the string table and
 * animation files put in a cache. What those depend on must therefore be in place before a script
 * is parsed. The number tests at the end cover the two helpers on their own.
 */
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/framework/debug.h"
#include "platform/framework/platform.h"
#include "platform/framework/string_table.h"
#include "scene/transformation_controller.h"
#include "script/script_action.h"
#include "script_test_support.h"

namespace {

using ScriptActionTest = ScriptTest;

TEST(ScriptActionNames, NinetyThreeNamesBothWays) {
  // The codes are positions in the name table and run from 0 to 92. Out of range on either side
  // gives an empty name, not a null pointer.
  EXPECT_STREQ(GetActionName(0), "ShowObject");
  EXPECT_STREQ(GetActionName(53), "Break");
  EXPECT_STREQ(GetActionName(92), "SetSavingEnabledObject");
  EXPECT_STREQ(GetActionName(93), "");
  EXPECT_STREQ(GetActionName(-1), "");
  // Going from code to name and back also proves that no two codes share a name, as the search
  // would return the same code for both.
  for (int i = 0; i < kActionTypeCount; ++i)
    EXPECT_EQ(FindActionType(GetActionName(i)), i) << GetActionName(i);
  // Names are matched with letter case, and a text that is not found gives the code for no action.
  EXPECT_EQ(FindActionType("setflag"), kActionNone);
  EXPECT_EQ(FindActionType(""), kActionNone);
}

// How the type decides the code, and which attributes are read with it.
TEST_F(ScriptActionTest, TypeChoosesTheCode) {
  // object and function are the expected field contents. An empty string means the field must stay
  // empty even where the snippet has such an attribute.
  struct stCase {
    const char* xml;
    int type;
    const char* object;
    const char* function;
  };
  const stCase cases[] = {
      {R"(<action type="SetFlag" object="door" flag="f"/>)", kActionSetFlag, "door", ""},
      // Any other text is a state command of that name, letter case included.
      {R"(<action type="setflag" flag="f"/>)", kActionCallFunction, "", "setflag"},
      {R"(<action type="OpenChest" object="chest"/>)", kActionCallFunction, "chest",
       "OpenChest"},
      // An empty type is present: a CallFunction without a name.
      {R"(<action type="" object="x"/>)", kActionCallFunction, "x", ""},
      // No type at all: code 93, and not even the object is read.
      {R"(<action object="door" flag="f"/>)", kActionNone, "", ""},
      // CreateMinigame keeps `name` in the object field; `object` does not count.
      {R"(<action type="CreateMinigame" object="door" template="t.xml"/>)",
       kActionCreateMinigame, "", ""},
      {R"(<action type="CreateMinigame" name="mg1" template="t.xml"/>)",
       kActionCreateMinigame, "mg1", ""},
      {R"(<action type="ResetGameState" object="door" state="hog"/>)", kActionResetGameState,
       "hog", ""},
  };
  for (const stCase& c : cases) {
    auto a = ParseSnippet(c.xml);
    EXPECT_EQ(a->type, c.type) << c.xml;
    EXPECT_EQ(a->object, c.object) << c.xml;
    EXPECT_EQ(a->function, c.function) << c.xml;
  }
}

TEST_F(ScriptActionTest, UnknownTypeReadsTheCallArguments) {
  // ShowHint is not in the name table, so it becomes the command name and the function attribute
  // "X" is ignored. The other call attributes are read as for a written CallFunction.
  auto a = ParseSnippet(R"(<action type="ShowHint" arguments="a b" state="hog" function="X"/>)");
  EXPECT_EQ(a->type, kActionCallFunction);
  EXPECT_EQ(a->function, "ShowHint");
  EXPECT_EQ(a->arguments, "a b");
  EXPECT_EQ(a->state, "hog");
}

// An action copied from another (a template's object made again, a block cloned) has every
// text of its source and keeps it when the source goes; a text read empty holds nothing, so
// that the forty texts an action leaves unused cost it no memory.
TEST_F(ScriptActionTest, ACopiedActionKeepsItsTextsAndUnusedTextsHoldNothing) {
  auto source = ParseSnippet(
      R"(<action type="ShowMessage" object="note" text="Hello" sender="")"
      R"( msg_object="box"/>)");
  ASSERT_EQ(source->type, kActionShowMessage);
  // The cast picks the part that holds the arguments, so the new action is built from those alone.
  auto copy = std::make_unique<cScriptAction>(static_cast<const stScriptActionArgs&>(*source));
  // The source is destroyed before the copy is looked at. Texts that merely pointed into it would
  // be invalid from here on.
  source.reset();
  EXPECT_EQ(copy->object, "note");
  EXPECT_EQ(copy->text, "Hello");
  EXPECT_EQ(copy->msg_object, "box");
  // sender was written as an empty attribute and flag was not written at all, yet both end up as
  // the same empty text.
  EXPECT_TRUE(copy->sender.empty());
  EXPECT_TRUE(copy->flag.empty());
  EXPECT_EQ(copy->flag.str(), "");
  // A limit on the size of an action. A new text field stored in full inside it would break this
  // check, and scripts hold many actions.
  EXPECT_LE(sizeof(cScriptAction), 640u) << "each unused text costs an action its full size";
}

TEST_F(ScriptActionTest, OverlongTextsAreRefused) {
  // 600 characters exceeds both limits, the one for text attributes and the one for a command
  // name.
  const std::string longName(600, 'x');
  auto text = ParseSnippet(R"(<action type="SetFlag" flag=")" + longName + R"("/>)");
  EXPECT_EQ(text->flag, "") << "a text attribute over 510 characters reads as empty";
  // Discards earlier output, so the message found below must come from the long type name.
  RO50::pfTakeDbgCapture();
  auto call = ParseSnippet(R"(<action type=")" + longName + R"("/>)");
  // The action keeps its CallFunction code and loses its name. A shortened name could match some
  // other command, so it is left empty.
  EXPECT_EQ(call->type, kActionCallFunction);
  EXPECT_EQ(call->function, "") << "a command name that does not fit is not cut";
  EXPECT_NE(RO50::pfTakeDbgCapture().find("longer than 511"), std::string::npos);
}

TEST_F(ScriptActionTest, DefferedFlag) {
  EXPECT_TRUE(ParseSnippet(R"(<action type="MoveObjectOnTop"/>)")->deffered);
  EXPECT_FALSE(ParseSnippet(R"(<action type="MoveObjectOnTop" deffered="false"/>)")->deffered);
  // "no" is not a recognised bool text, so the default of true stays. Turning the delay off takes
  // "false".
  EXPECT_TRUE(ParseSnippet(R"(<action type="MoveObjectOnTop" deffered="no"/>)")->deffered);
  // The correct spelling is not the attribute.
  EXPECT_TRUE(ParseSnippet(R"(<action type="MoveObjectOnTop" deferred="false"/>)")->deffered);
}

TEST_F(ScriptActionTest, DefaultsOfArguments) {
  // Attributes left out get a default that depends on the action type, not on the attribute name:
  // recurent is false for ShowObject and SendEvent but true for SendMessage.
  auto show = ParseSnippet(R"(<action type="ShowObject"/>)");
  EXPECT_TRUE(show->value);
  EXPECT_FALSE(show->recurent);
  auto message = ParseSnippet(R"(<action type="SendMessage" message="$m"/>)");
  EXPECT_TRUE(message->recurent);
  auto event = ParseSnippet(R"(<action type="SendEvent" event="OnShow"/>)");
  EXPECT_FALSE(event->recurent);
  auto recurent = ParseSnippet(R"(<action type="EnableObject" value="0" recurent="1"/>)");
  // The same attribute, value, is stored by type: as a bool here, as a whole number for
  // IncAwardValue and as a fraction for SetOpacity. Code that handles an action must read the
  // field that belongs to its type.
  EXPECT_FALSE(recurent->value);
  EXPECT_TRUE(recurent->recurent);
  auto timer = ParseSnippet(R"(<action type="StartTimer"/>)");
  EXPECT_FLOAT_EQ(timer->period, 1.0f);
  // The largest finite float stands for no end, so comparing the elapsed time with it needs no
  // special case.
  EXPECT_EQ(timer->duration, 3.4028235e38f) << "runs until stopped";
  auto volume = ParseSnippet(R"(<action type="SetMusicVolume"/>)");
  EXPECT_EQ(volume->track, -1);
  auto hint = ParseSnippet(R"(<action type="SetHintPriority"/>)");
  EXPECT_EQ(hint->hint_priority, 100);
  auto award = ParseSnippet(R"(<action type="IncAwardValue" award="a" value="3"/>)");
  EXPECT_EQ(award->value_int, 3);
  EXPECT_TRUE(award->show_message);
  auto opacity = ParseSnippet(R"(<action type="SetOpacity" value="0.25"/>)");
  EXPECT_FLOAT_EQ(opacity->value_float, 0.25f);
  auto tutorial = ParseSnippet(R"(<action type="ShowTutorialMessage" text="t"/>)");
  EXPECT_TRUE(tutorial->highlighted);
  EXPECT_FLOAT_EQ(tutorial->x, -1.0f);
  EXPECT_FLOAT_EQ(tutorial->y, -1.0f);
  auto sound = ParseSnippet(R"(<action type="PlaySound" sound_id="s" multiple="maybe"/>)");
  EXPECT_TRUE(sound->play);
  EXPECT_TRUE(sound->multiple) << "a bool text that is none of the four keeps its default";
  auto allow = ParseSnippet(R"(<action type="AllowInput"/>)");
  EXPECT_FLOAT_EQ(allow->disable_time, 20.0f);
}

TEST_F(ScriptActionTest, FadeTimesComeFromTheControllerWhenParsed) {
  controller->defaultFadeTime = 0.75f;
  controller->defaultLocationFadeTime = 1.5f;
  controller->defaultLocationAppearTime = 2.5f;
  auto show = ParseSnippet(R"(<action type="ShowObject"/>)");
  auto go = ParseSnippet(R"(<action type="GotoLocation" location="cellar"/>)");
  // Changed after parsing to show that the action holds its own copy. New defaults affect scripts
  // read later and leave loaded ones alone.
  controller->defaultFadeTime = 9.0f;
  EXPECT_FLOAT_EQ(show->fade_time, 0.75f);
  EXPECT_FLOAT_EQ(go->fade_time, 1.5f);
  EXPECT_FLOAT_EQ(go->appear_time, 2.5f);
  // Without a controller the settings' own defaults stand.
  gApplication->gameController = nullptr;
  // The missing controller is allowed for, so a script can be parsed before a game exists.
  auto bare = ParseSnippet(R"(<action type="GotoLocation" location="cellar"/>)");
  EXPECT_FLOAT_EQ(bare->fade_time, 0.3f);
  EXPECT_FLOAT_EQ(bare->appear_time, 0.3f);
}

TEST_F(ScriptActionTest, ScrollDirectionAndTransformProperty) {
  struct stCase {
    const char* xml;
    // The expected code. The second table below uses this field for the expected property as well.
    int scroll;
  };
  const stCase scrolls[] = {
      {R"(<action type="GotoLocation" location="a" scroll="left"/>)", kScrollLeft},
      {R"(<action type="GotoLocation" location="a" scroll="right"/>)", kScrollRight},
      {R"(<action type="GotoLocation" location="a" scroll="up"/>)", kScrollUp},
      {R"(<action type="GotoLocation" location="a" scroll="down"/>)", kScrollDown},
      {R"(<action type="GotoLocation" location="a" scroll="Left"/>)", kScrollNone},
      {R"(<action type="GotoLocation" location="a"/>)", kScrollNone},
  };
  // The words are matched with letter case, so "Left" means no scrolling, the same as leaving the
  // attribute out.
  for (const stCase& c : scrolls) EXPECT_EQ(ParseSnippet(c.xml)->scroll, c.scroll) << c.xml;

  const stCase props[] = {
      {R"(<action type="SetTransform" prop_type="pivot"/>)", kPropPivot},
      {R"(<action type="SetTransform" prop_type="opacity"/>)", kPropOpacity},
      {R"(<action type="SetTransform" prop_type="rotation" x="90"/>)", kPropRotation},
      {R"(<action type="SetTransform" prop_type="Rotation"/>)", kPropNone},
      {R"(<action type="SetTransform"/>)", kPropNone},
  };
  for (const stCase& c : props) EXPECT_EQ(ParseSnippet(c.xml)->prop_type, c.scroll) << c.xml;
}

TEST_F(ScriptActionTest, ColoursAreScaledToOne) {
  auto half = ParseSnippet(R"(<action type="SetColor" a="128"/>)");
  // Colours are written from 0 to 255 and stored from 0 to 1: 128 / 255 is about 0.50196.
  EXPECT_NEAR(half->a, 0.50196f, 1e-5);
  // A channel that is not written comes out as full, so the snippet above changes the alpha alone.
  EXPECT_FLOAT_EQ(half->r, 1.0f);
  auto white = ParseSnippet(R"(<action type="SetColor"/>)");
  EXPECT_FLOAT_EQ(white->r, 1.0f);
  EXPECT_FLOAT_EQ(white->g, 1.0f);
  EXPECT_FLOAT_EQ(white->b, 1.0f);
  EXPECT_FLOAT_EQ(white->a, 1.0f);
  // Shadow colours start black and an absent alpha is 1 before the division.
  auto shadow = ParseSnippet(R"(<action type="SetShadowParams" x="3" y="-2"/>)");
  // The offsets share the action with the colours but are kept as written, without the division.
  EXPECT_FLOAT_EQ(shadow->x, 3.0f);
  EXPECT_FLOAT_EQ(shadow->y, -2.0f);
  EXPECT_FLOAT_EQ(shadow->r, 0.0f);
  // The absent alpha is 1 on the 0 to 255 scale, so it ends as 1/255, almost invisible. Scripts
  // that want a solid shadow have to write the alpha.
  EXPECT_FLOAT_EQ(shadow->a, 1.0f / 255.0f);
}

TEST_F(ScriptActionTest, MessageDurationFromItsTextLength) {
  // Must be loaded before parsing, since the text is looked up there to count its characters.
  // ASSERT stops here because the durations below would all be wrong without it.
  ASSERT_TRUE(RO50::TPlatform::GetInstance()->GetStringTable()->Load(
      KS_FIXTURES "/script/strings.xml"));
  struct stCase {
    const char* xml;
    // Expected seconds. A duration of zero or less counts as not given and is worked out from the
    // text, while a positive one is taken as written. The placeholder for a missing id has five
    // characters, so it gives 5 * 0.25 = 1.25.
    float duration;
  };
  const stCase cases[] = {
      // 40 characters, a quarter second each.
      {R"(<action type="ShowMessage" text="msg_forty"/>)", 10.0f},
      {R"(<action type="ShowMessage" text="msg_forty" duration="-1"/>)", 10.0f},
      {R"(<action type="ShowMessage" text="msg_forty" duration="0"/>)", 10.0f},
      {R"(<action type="ShowMessage" text="msg_forty" duration="2"/>)", 2.0f},
      // Characters, not bytes.
      {R"(<action type="ShowMessage" text="msg_accents"/>)", 7.25f},
      // A missing id shows "#####".
      {R"(<action type="ShowMessage" text="no_such_id"/>)", 1.25f},
  };
  for (const stCase& c : cases)
    EXPECT_FLOAT_EQ(ParseSnippet(c.xml)->duration, c.duration) << c.xml;
  auto a = ParseSnippet(R"(<action type="ShowMessage" text="msg_forty"/>)");
  EXPECT_EQ(a->text, "msg_forty") << "the id is kept, not its text";
  // The string table belongs to the platform and outlives this test, so another one is loaded over
  // the fixture's texts.
  RO50::TPlatform::GetInstance()->GetStringTable()->Load("strings.xml");
}

// The locations a location's scripts can go to are known once its file is read: each target
// once, in the order first named; without a location being read nothing is recorded.
TEST_F(ScriptActionTest, GotoLocationRecordsEachLinkOnce) {
  // Parsed while no location is being read. The list checked below starts with the later ones, so
  // this link leaves no trace.
  ParseSnippet(R"(<action type="GotoLocation" location="cellar"/>)");
  cLocationInfo& hall = controller->locations["hall"];
  controller->currentLocation = &hall;
  // The repeated names and the empty one are left out, so five actions give the two names cellar
  // and attic in that order.
  for (const char* target : {"cellar", "attic", "cellar", "", "attic"})
    ParseSnippet(std::string(R"(<action type="GotoLocation" location=")") + target + "\"/>");
  EXPECT_EQ(hall.names, (std::vector<std::string>{"cellar", "attic"}));
  // Ends the reading of the location, so that links parsed from here on are not added to it.
  controller->currentLocation = nullptr;
}

TEST_F(ScriptActionTest, TransformSourceResolvedAndPreloaded) {
  controller->sceneHost.locationFolder = KS_FIXTURES "/script/";
  // The cache is shared by the program and may already hold files from other tests, so the check
  // looks at the increase.
  const size_t before = cTransformationController::CachedFileCount();
  auto a = ParseSnippet(R"(<action type="StartTransform" source="Swing.XML" id="swing"/>)");
  // A bare file name is put into lower case and gets the folder of the current location in front.
  EXPECT_EQ(a->source, KS_FIXTURES "/script/swing.xml");
  EXPECT_EQ(cTransformationController::CachedFileCount(), before + 1)
      << "read into the cache when parsed";
  EXPECT_FLOAT_EQ(a->speed, 1.0f);
  auto b = ParseSnippet(R"(<action type="StartTransform" source="other/Swing.xml"/>)");
  // The lower case applies here too, but the location folder is not added once the source names a
  // folder itself.
  EXPECT_EQ(b->source, "other/swing.xml") << "a path with a folder keeps it";
}

// The name found in the expression is expected in the action's object field, replacing the object
// attribute. An operand is either a number or a variable: the number is 0 when a variable is
// named, and the variable is empty when a number is given.
struct stSetVarCase {
  const char* expr;  // null: no expr attribute
  bool hasOperation;
  const char* name;
  int operation;
  int operand;
  const char* operandVariable;
};

// An expression needs exactly three parts, name, operator and operand, separated by spaces. If one
// is missing or left over, has_operation stays false and object keeps "obj" from its own
// attribute. Numbers too large for an int stop at its limits, so 99999999999 reads as 2147483647.
TEST_F(ScriptActionTest, SetVarExpression) {
  const stSetVarCase cases[] = {
      {"score += 5", true, "score", 1, 5, ""},
      {"  score   +=    5 ", true, "score", 1, 5, ""},
      {"score += other", true, "score", 1, 0, "other"},
      {"score == 5", true, "score", 0, 5, ""},  // not an operator: assignment
      {"score = 1-2", true, "score", 0, 1, ""},  // passes the digit test, reads 1
      {"score -= -4", true, "score", 2, -4, ""},
      {"score %= 3", true, "score", 5, 3, ""},
      {"score random 6", true, "score", 6, 6, ""},
      {"score = 99999999999", true, "score", 0, 2147483647, ""},
      {"score = -99999999999", true, "score", 0, -2147483647 - 1, ""},
      {"score +=", false, "obj", 0, 0, ""},
      {"score += 5 6", false, "obj", 0, 0, ""},
      {"", false, "obj", 0, 0, ""},
      {nullptr, false, "obj", 0, 0, ""},
  };
  for (const stSetVarCase& c : cases) {
    // A null expr leaves the attribute out altogether, which is a different case from an empty one
    // although both give no operation.
    const std::string expr = c.expr ? std::string(" expr=\"") + c.expr + "\"" : "";
    auto a = ParseSnippet(R"(<action type="SetVar" object="obj")" + expr + "/>");
    // Streaming a null pointer is not allowed, so the case without an expression gets a name of
    // its own.
    const std::string label = c.expr ? c.expr : "(none)";
    EXPECT_EQ(a->type, kActionSetVar) << label;
    EXPECT_EQ(a->has_operation, c.hasOperation) << label;
    EXPECT_EQ(a->object, c.name) << label;
    EXPECT_EQ(a->operation, c.operation) << label;
    EXPECT_EQ(a->operand, c.operand) << label;
    EXPECT_EQ(a->operand_variable, c.operandVariable) << label;
  }
}

TEST(ScriptActionText, NumberTests) {
  struct stCase {
    const char* text;
    // digits is the answer to whether the text counts as a number, value is what reading it gives.
    // The two are independent: "5x" is refused as a number yet reads as 5.
    bool digits;
    int value;
  };
  const stCase cases[] = {
      {"", true, 0},      {"12", true, 12},   {"-12", true, -12}, {"+7", true, 7},
      {"1-2", true, 1},   {"--", true, 0},    {"5x", false, 5},   {" 5", false, 5},
      {"x", false, 0},    {"2147483648", true, 2147483647},
  };
  for (const stCase& c : cases) {
    // The test looks at the characters alone and not at their order, so an empty text, "--" and
    // "1-2" pass, while a space or a letter fails.
    EXPECT_EQ(IsSignedDigits(c.text), c.digits) << "'" << c.text << "'";
    // Reading skips leading spaces and stops at the first character that does not fit: "1-2" gives
    // 1, and "--" has no digits and gives 0. One above the largest int is held at 2147483647 and
    // does not wrap to a negative number.
    EXPECT_EQ(ParseClampedInt(c.text), c.value) << "'" << c.text << "'";
  }
}

}  // namespace
