// The cut-scene player on the null back-ends: documents parsed from text (or the fixtures
// tests/fixtures/states/cutscene_*.xml), the recording renderer, the null sound device with a
// clock the test moves (tests/fixtures/sound/defs: "voice" is a 1 s sound in group "vo",
// "click" 250 ms in group "sound") and input written straight into the input manager.
#include "states/cutscene_player.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../media/sound_test_support.h"
#include "app/application.h"
#include "app/cursors.h"
#include "app/input_manager.h"
#include "media/sound.h"
#include "platform/framework/debug.h"
#include "platform/framework/event.h"
#include "platform/framework/null_renderer.h"
#include "platform/framework/platform.h"
#include "platform/framework/renderer.h"
#include "platform/framework/string_table.h"
#include "platform/framework/text_graphic.h"
#include "program/program_neighbours.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/scene_services.h"
#include "scene_test_support.h"
#include "xml/xml_helpers.h"

namespace {

const std::string kFixtures = std::string(KS_FIXTURES) + "/states/";

// The scene suite's recording script, and one action, "OwnerScript", that runs a test's code.
class cPlayerHookScript : public cTestEventScript {
 public:
  bool ExecuteActions(cObject* object, const std::vector<cScriptAction*>& actions,
                      int type) override {
    for (cScriptAction* a : actions)
      if (Text(a) == "OwnerScript" && hook) hook();
    return cTestEventScript::ExecuteActions(object, actions, type);
  }
  std::function<void()> hook;
};

// An object that counts its updates (the scene's root during a fast-forward).
class cCountingRoot : public cObject {
 public:
  void Update(float dt) override {
    steps.push_back(dt);
    cObject::Update(dt);
  }
  std::vector<float> steps;
};

class CutscenePlayerTest : public SoundManagerTest {
 protected:
  void SetUp() override {
    SoundManagerTest::SetUp();
    SetSceneHost(nullptr);
    PlainSceneHost() = cPlainSceneHost();
    SetEventScript(&m_script);
    gApplication->soundManager = &m_manager;
    if (!gApplication->inputManager)
      gApplication->inputManager = std::make_unique<cDrawnCursorInput>();
    gApplication->inputManager->Reset();
    gApplication->inputManager->pointer = {-1000, -1000};
    m_savedView = gApplication->viewMatrix;
    m_savedDesign = gApplication->designSize;
    m_savedConfig = gApplication->config;
    gApplication->viewMatrix = RO50::TMat4();
    gApplication->designSize = stDisplayMode();
    gApplication->config.videoNormal = stDisplayMode();
    gApplication->config.wideActive = false;
    RO50::TPlatform::GetInstance()->SetDisplay(1024, 768, false);
    RO50::TRenderer::GetInstance()->SetWorldMatrix(RO50::TMat4::Identity());
    RO50::TTextGraphic::SetFontTable(std::string(KS_FIXTURES) + "/ttf_fonts/fonts.xml");
    RO50::TPlatform::GetInstance()->GetStringTable()->Load(kFixtures + "cutscene_strings.xml");
    RO50::NullRenderer::ClearDraws();
    RO50::pfTakeDbgCapture();
  }
  void TearDown() override {
    RO50::TPlatform::GetInstance()->GetStringTable()->Load("strings.xml");
    RO50::TTextGraphic::SetFontTable("fonts/fonts.xml");
    gApplication->viewMatrix = m_savedView;
    gApplication->designSize = m_savedDesign;
    gApplication->config = m_savedConfig;
    gApplication->soundManager = nullptr;
    gApplication->inputManager->Reset();
    SetEventScript(nullptr);
    PlainSceneHost() = cPlainSceneHost();
    SoundManagerTest::TearDown();
  }

  // A player read from document texts, in order (the first one plays the template's part).
  static std::unique_ptr<cCutscenePlayer> Parse(const std::vector<std::string>& texts) {
    auto player = std::make_unique<cCutscenePlayer>(kFixtures + "none.xml", nullptr);
    for (const std::string& text : texts) {
      stXmlDocument doc;
      XmlParseDocument(doc, text.c_str());
      player->LoadFromXml(&doc);
      XmlReleaseDocument(doc);
    }
    return player;
  }
  static std::unique_ptr<cCutscenePlayer> Parse(const std::string& text) {
    return Parse(std::vector<std::string>{text});
  }

  // This frame's input: the left button released, Escape or Space pressed.
  static void Input(bool leftReleased, bool escape, bool space) {
    cInputManager& in = *gApplication->inputManager;
    in.buttonStates[cInputManager::kLeft] = leftReleased ? cInputManager::kReleased : 0;
    in.keyStates[cInputManager::KeyIndexOf(RO50::TEvent::kEscape)] =
        escape ? cInputManager::kPressed : 0;
    in.keyStates[cInputManager::KeyIndexOf(' ')] = space ? cInputManager::kPressed : 0;
  }
  static std::string Shown(const cCutscenePlayer& p) {
    const stSubtitle* s = p.GetCurrentSubtitle();
    return s ? s->text.std() : std::string("-");
  }

  cPlayerHookScript m_script;
  RO50::TMat4 m_savedView;
  stDisplayMode m_savedDesign;
  stAppConfig m_savedConfig;
};

// ---- reading ----

TEST_F(CutscenePlayerTest, PaddingCountsItsValues) {
  struct stCase {
    const char* padding;
    int top, left, bottom, fourth;
  };
  const stCase cases[] = {
      {"7", 7, 7, 7, 7},          {"4,10", 4, 10, 4, 10},     {"1,2,3", 1, 2, 3, 2},
      {"1,2,3,4", 1, 2, 3, 4},    {"1,2,3,4,5", 0, 0, 0, 0},
  };
  for (const stCase& c : cases) {
    auto p = Parse(std::string("<root><subtitles padding=\"") + c.padding + "\"/></root>");
    const uint8_t* pad = p->GetPadding();
    EXPECT_EQ(pad[0], c.top) << c.padding;
    EXPECT_EQ(pad[1], c.left) << c.padding;
    EXPECT_EQ(pad[2], c.bottom) << c.padding;
    EXPECT_EQ(pad[3], c.fourth) << c.padding;
  }
}

TEST_F(CutscenePlayerTest, AlignmentFlagsTakeOnlyExactWords) {
  struct stCase {
    const char* attributes;
    int flags;
  };
  const stCase cases[] = {
      {"", 5},
      {"halign=\"centre\"", 0},
      {"halign=\"Center\"", 0},
      {"halign=\"right\"", 2},
      {"valign=\"bottom\"", 8},
      {"halign=\"center\" valign=\"center\"", 5},
      {"halign=\"right\" valign=\"bottom\"", 10},
  };
  for (const stCase& c : cases) {
    auto p = Parse(std::string("<root><subtitles ") + c.attributes + "/></root>");
    ASSERT_NE(p->GetTextGraphic(), nullptr) << c.attributes;
    EXPECT_EQ(p->GetTextGraphic()->GetFlags(), c.flags) << c.attributes;
  }
}

TEST_F(CutscenePlayerTest, SubtitlesSortAndShortenToTheNextStart) {
  struct stCase {
    const char* what;
    const char* subtitles;
    std::vector<std::string> texts;
    std::vector<float> durations;
  };
  const stCase cases[] = {
      {"an overlap is cut",
       "<subtitle text='line_b' start_time='2' duration='3'/>"
       "<subtitle text='line_a' start_time='1' duration='5'/>",
       {"First line", "Second line"},
       {1, 3}},
      {"equal starts keep the file's order; the first never shows",
       "<subtitle text='line_a' start_time='2' duration='4'/>"
       "<subtitle text='line_b' start_time='2' duration='4'/>",
       {"First line", "Second line"},
       {0, 4}},
      {"no duration lasts an hour, or up to the next",
       "<subtitle text='line_a' start_time='1'/>"
       "<subtitle text='line_b' start_time='4' duration='-2'/>",
       {"First line", "Second line"},
       {3, 3600}},
  };
  for (const stCase& c : cases) {
    auto p = Parse(std::string("<root duration='10'><subtitles>") + c.subtitles +
                   "</subtitles></root>");
    std::vector<std::string> texts;
    std::vector<float> durations;
    for (const stSubtitle& s : p->GetSubtitles()) {
      texts.push_back(s.text.std());
      durations.push_back(s.duration);
    }
    EXPECT_EQ(texts, c.texts) << c.what;
    EXPECT_EQ(durations, c.durations) << c.what;
  }
}

TEST_F(CutscenePlayerTest, AMissingTextShowsItsIdWithADebugLine) {
  auto p = Parse("<root><subtitles><subtitle text='no_such_line'/></subtitles></root>");
  ASSERT_EQ(p->GetSubtitles().size(), 1u);
  EXPECT_EQ(p->GetSubtitles()[0].text.std(), "no_such_line");
  EXPECT_NE(RO50::pfTakeDbgCapture().find(
                "Cutscene: strings.xml doesn't contain text for subtitle no_such_line"),
            std::string::npos);
}

TEST_F(CutscenePlayerTest, RootAttributesBarColourAndTheFreeBox) {
  auto p = Parse(
      "<root duration='12' bar_height='80' appear_time='1.5' disappear_time='2'>"
      "<bar_color r='255' g='0' b='255' a='255'/>"
      "<subtitles width='300' height='60' x='40' y='50'/></root>");
  EXPECT_FLOAT_EQ(p->endTime, 10.f);
  EXPECT_EQ(p->barColor, 0xFFFF00FFu);
  EXPECT_EQ(p->boxWidth, 0) << "bars: the box is not read";
  EXPECT_EQ(p->boxHeight, 0);
  EXPECT_FLOAT_EQ(p->boxX, 0.f);
  EXPECT_FLOAT_EQ(p->boxY, 0.f);
  EXPECT_EQ(p->GetTextGraphic()->GetBoxWidth(), 300);

  auto free = Parse("<root><subtitles width='300' height='60' x='40' y='50'/></root>");
  EXPECT_EQ(free->barColor, 0xFF000000u) << "opaque black by default";
  EXPECT_EQ(free->boxWidth, 300);
  EXPECT_EQ(free->boxHeight, 60);
  EXPECT_FLOAT_EQ(free->boxX, 40.f);
  EXPECT_FLOAT_EQ(free->boxY, 50.f);
  EXPECT_TRUE(free->rewindScene);

  auto badSize = Parse("<root><subtitles font_size='-4'/></root>");
  EXPECT_EQ(badSize->GetTextGraphic()->GetSize(), 10);
  EXPECT_NE(RO50::pfTakeDbgCapture().find("font_size 4294967292 not in 1..512"),
            std::string::npos);

  // Without a width or height the text box spans the display and the bar.
  auto bars = Parse("<root bar_height='80'><subtitles/></root>");
  EXPECT_EQ(bars->GetTextGraphic()->GetBoxWidth(), 1024);
  EXPECT_EQ(bars->GetTextGraphic()->GetBoxHeight(), 80);
}

TEST_F(CutscenePlayerTest, NeedClickStretchesTheLastSubtitleToTheEnd) {
  const char* conversation =
      "<root duration='20'><subtitles need_click='true'>"
      "<subtitle text='line_a' start_time='0'/><subtitle text='line_b' start_time='3'/>"
      "</subtitles></root>";
  auto one = Parse(conversation);
  EXPECT_FLOAT_EQ(one->GetSubtitles().back().duration, 17.f);

  // A second document measures from the end time the first one left (10 - 2 = 8).
  auto two = Parse(std::vector<std::string>{"<root duration='10' disappear_time='2'/>", conversation});
  EXPECT_FLOAT_EQ(two->GetSubtitles().back().duration, 20.f - 3.f - 8.f);
  EXPECT_FLOAT_EQ(two->endTime, 18.f);
}

TEST_F(CutscenePlayerTest, SkipNeedsNeedClickSkipAllDoesNot) {
  const std::string buttons =
      "<skip><graphics source='../tests/fixtures/states/picture_40x20.png'/></skip>"
      "<skip_all><graphics source='../tests/fixtures/states/picture_40x20.png'/></skip_all>";
  auto plain = Parse("<root appear_time='2'><subtitles/>" + buttons + "</root>");
  EXPECT_EQ(plain->GetSkipObject(), nullptr);
  ASSERT_NE(plain->GetSkipAllObject(), nullptr);
  EXPECT_TRUE(plain->GetSkipAllObject()->IsVisible());
  EXPECT_FLOAT_EQ(plain->GetSkipAllObject()->GetOpacity(), 0.f) << "fades in over appear";

  auto conversation =
      Parse("<root appear_time='2'><subtitles need_click='1'/>" + buttons + "</root>");
  EXPECT_NE(conversation->GetSkipObject(), nullptr);
  EXPECT_NE(conversation->GetSkipAllObject(), nullptr);
}

TEST_F(CutscenePlayerTest, AFileOverItsTemplate) {
  stXmlDocument tpl;
  ASSERT_TRUE(XmlLoadDocument(tpl, kFixtures + "cutscene_template.xml"));
  cCutscenePlayer fromTemplateOnly(kFixtures + "none.xml", &tpl);
  EXPECT_EQ(fromTemplateOnly.GetSubtitles().size(), 2u);

  stXmlDocument own;
  XmlParseDocument(own,
                   "<root duration='12'><subtitles><subtitle text='line_c' start_time='1'/>"
                   "</subtitles></root>");
  fromTemplateOnly.LoadFromXml(&own);
  XmlReleaseDocument(own);
  EXPECT_EQ(fromTemplateOnly.barHeight, 90) << "the template's bars stay";
  EXPECT_EQ(fromTemplateOnly.barColor, 0xFF140000u);
  EXPECT_FLOAT_EQ(fromTemplateOnly.duration, 12.f);
  EXPECT_FLOAT_EQ(fromTemplateOnly.endTime, 10.f);
  ASSERT_EQ(fromTemplateOnly.GetSubtitles().size(), 1u) << "the file's subtitles replace";
  EXPECT_EQ(fromTemplateOnly.GetSubtitles()[0].text.std(), "Third line");
  EXPECT_NE(fromTemplateOnly.GetSkipAllObject(), nullptr) << "the template's button stays";
  XmlReleaseDocument(tpl);
}

TEST_F(CutscenePlayerTest, TheLastSubtitlesElementChoosesTheKindOfText) {
  const std::string graphicsText =
      "<root appear_time='2'><subtitles type='text' font='sans' width='300' height='40' "
      "x='100' y='50'>"
      "<subtitle text='line_a'/></subtitles></root>";
  const std::string plainText = "<root><subtitles font='sans'/></root>";
  auto graphics = Parse(std::vector<std::string>{plainText, graphicsText});
  EXPECT_EQ(graphics->GetTextGraphic(), nullptr);
  ASSERT_NE(graphics->GetTextGraphics(), nullptr);
  graphics->UpdateSubtitles(0.1f);
  EXPECT_EQ(graphics->GetTextGraphics()->GetText(), "First line");
  graphics->time = 1;
  graphics->Draw();
  EXPECT_FLOAT_EQ(graphics->GetTextGraphics()->GetPosition().x, 100.f) << "free box, unprojected";
  EXPECT_FLOAT_EQ(graphics->GetTextGraphics()->GetPosition().y, 50.f);
  EXPECT_FLOAT_EQ(graphics->GetTextGraphics()->GetOpacity(), 0.5f) << "k";

  auto plain = Parse(std::vector<std::string>{graphicsText, plainText});
  EXPECT_EQ(plain->GetTextGraphics(), nullptr);
  EXPECT_NE(plain->GetTextGraphic(), nullptr);
}

TEST_F(CutscenePlayerTest, AMissingFileReadsAsNothing) {
  cCutscenePlayer p(kFixtures + "no_such_cutscene.xml", nullptr);
  EXPECT_FLOAT_EQ(p.duration, 0.f);
  EXPECT_TRUE(p.GetSubtitles().empty());
  EXPECT_EQ(p.GetTextGraphic(), nullptr);
  EXPECT_FALSE(p.HasVoiceOver());
}

// ---- bars and k ----

TEST_F(CutscenePlayerTest, BarsSlideWithTheirPhases) {
  auto p = Parse("<root duration='5' bar_height='100' appear_time='1' disappear_time='1'/>");
  struct stCase {
    float time;
    float k;
  };
  const stCase cases[] = {{0.f, 0.f}, {0.5f, 0.5f}, {1.f, 1.f}, {3.f, 1.f},
                          {4.25f, 0.75f}, {5.f, 0.f}};
  for (const stCase& c : cases) {
    p->time = c.time;
    EXPECT_FLOAT_EQ(p->GetBarFraction(), c.k) << "time " << c.time;
    RO50::NullRenderer::ClearDraws();
    p->Draw();
    const auto& draws = RO50::NullRenderer::Draws();
    ASSERT_EQ(draws.size(), 2u) << "time " << c.time;
    EXPECT_FLOAT_EQ(draws[0].verts[0].position.y, -100 * (1 - c.k)) << "top, time " << c.time;
    EXPECT_FLOAT_EQ(draws[1].verts[0].position.y, 768 - 100 * c.k) << "bottom, time " << c.time;
    EXPECT_EQ(draws[0].verts[0].color.argb, 0xFF000000u);
  }
}

TEST_F(CutscenePlayerTest, BarsSpanThePictureOfAWideWindow) {
  // A wide window of 1366 on a 16:9 desktop, whose 4:3 area starts 171 pixels in: the bars
  // cover that area, the picture the rooms draw, and leave the bars beside it black.
  stAppConfig& config = gApplication->config;
  const stAppConfig saved = config;
  config.desktopWidth = 1920;
  config.desktopHeight = 1080;
  config.videoWide = {1366, 768, 32};
  config.wideActive = true;
  config.widescreenDefault = true;
  gApplication->designSize.width = 1366;
  gApplication->viewMatrix[12] = 171;
  const RO50::TRect viewport = RO50::TRenderer::GetInstance()->GetViewport();
  RO50::TRenderer::GetInstance()->SetViewport(RO50::TRect(0, 0, 1366, 768));
  RO50::TRenderer::GetInstance()->SetWorldMatrix(gApplication->viewMatrix);
  auto p = Parse("<root duration='5' bar_height='50'/>");
  p->Draw();
  const auto& draws = RO50::NullRenderer::Draws();
  ASSERT_EQ(draws.size(), 2u);
  for (const auto& d : draws) {
    EXPECT_FLOAT_EQ(d.verts[0].position.x, 171.f) << "from the picture's left edge";
    EXPECT_FLOAT_EQ(d.verts[1].position.x, 171.f + 1024.f);
  }
  config = saved;
  RO50::TRenderer::GetInstance()->SetViewport(viewport);
}

TEST_F(CutscenePlayerTest, WithoutAppearTimeTheBarsAndButtonsAreLiveAtOnce) {
  cCountingRoot root;
  PlainSceneHost().locationRoot = &root;
  auto p = Parse(
      "<root duration='5' bar_height='100' rewind_scene='false'>"
      "<skip_all><graphics source='../tests/fixtures/states/picture_40x20.png'/></skip_all>"
      "</root>");
  EXPECT_FLOAT_EQ(p->GetBarFraction(), 1.f);
  EXPECT_FLOAT_EQ(p->GetSkipAllObject()->GetOpacity(), 1.f);
  Input(false, true, false);
  p->Update(0.02f);
  EXPECT_FLOAT_EQ(p->time, 6.f) << "Escape on the first frame skips to the end";
  EXPECT_TRUE(root.steps.empty());
}

TEST_F(CutscenePlayerTest, AButtonComesBackWhenThePointerIsOverABar) {
  // A full-screen window 1080 pixels tall: the pointer still counts in the 768 design frame.
  RO50::TPlatform::GetInstance()->SetDisplay(1440, 1080, false);
  auto p = Parse(
      "<root duration='10' bar_height='96'>"
      "<skip_all><graphics source='../tests/fixtures/states/picture_40x20.png'/>"
      "<transform><position x='900' y='20'/></transform></skip_all></root>");
  cObject* button = p->GetSkipAllObject();
  struct stCase {
    int y;
    bool shown;
  };
  const stCase cases[] = {{400, false}, {95, true}, {96, false}, {672, false}, {673, true}};
  for (const stCase& c : cases) {
    button->SetVisible(false, 0, false);
    gApplication->inputManager->pointer = {500, c.y};
    p->time = 1;
    p->Update(0.02f);
    EXPECT_EQ(button->IsVisible(), c.shown) << "pointer y " << c.y;
  }
  // Hover: left and top inclusive, right and bottom exclusive.
  button->SetVisible(true, 0, false);
  const struct {
    int x, y;
    bool hover;
  } hovers[] = {{900, 20, true}, {939, 39, true}, {940, 30, false}, {920, 40, false}};
  for (const auto& h : hovers) {
    gApplication->inputManager->pointer = {h.x, h.y};
    p->Update(0.02f);
    EXPECT_EQ(p->skipAllHover, h.hover) << h.x << "," << h.y;
  }
}

// ---- the need-click cycle ----

TEST_F(CutscenePlayerTest, NeedClickHoldsAtEachChangeUntilAClick) {
  for (bool withButton : {true, false}) {
    SCOPED_TRACE(withButton ? "with a skip button" : "no button at all");
    std::string text =
        "<root duration='10' bar_height='100'><subtitles need_click='true'>"
        "<subtitle text='line_a' start_time='0' duration='2'/>"
        "<subtitle text='line_b' start_time='2' duration='2'/>"
        "<subtitle text='line_c' start_time='4'/></subtitles>";
    if (withButton)
      text += "<skip><graphics source='../tests/fixtures/states/picture_40x20.png'/></skip>";
    auto p = Parse(text + "</root>");

    Input(false, false, false);
    p->Update(0.5f);
    EXPECT_EQ(Shown(*p), "First line");
    for (int i = 0; i < 10; ++i) p->Update(0.5f);
    EXPECT_TRUE(p->hold) << "held where the first subtitle ends";
    EXPECT_FLOAT_EQ(p->time, 1.5f);
    EXPECT_EQ(Shown(*p), "First line") << "the text stays up";

    Input(true, false, false);  // a click anywhere
    p->Update(0.5f);
    Input(false, false, false);
    EXPECT_FLOAT_EQ(p->time, 2.f) << "to the end of that subtitle";
    p->Update(0.5f);
    EXPECT_EQ(Shown(*p), "Second line");
    EXPECT_FALSE(p->hold);
    for (int i = 0; i < 10; ++i) p->Update(0.5f);
    EXPECT_TRUE(p->hold);
    EXPECT_EQ(Shown(*p), "Second line");

    Input(false, false, true);  // Space
    p->Update(0.5f);
    Input(false, false, false);
    p->Update(0.5f);
    EXPECT_EQ(Shown(*p), "Third line");
    EXPECT_TRUE(p->hold) << "the last one waits for the click that ends it";
    const float at = p->time;
    for (int i = 0; i < 10; ++i) p->Update(0.5f);
    EXPECT_FLOAT_EQ(p->time, at);

    Input(true, false, false);
    p->Update(0.5f);
    Input(false, false, false);
    EXPECT_FALSE(p->time < p->endTime) << "the click ends the conversation";
  }
}

TEST_F(CutscenePlayerTest, AConversationWithoutButtonsSaysSoAtLoad) {
  stXmlDocument doc;
  XmlParseDocument(doc, "<root duration='9'><subtitles need_click='true'/></root>");
  cCutscenePlayer p(kFixtures + "none.xml", &doc);
  XmlReleaseDocument(doc);
  EXPECT_NE(RO50::pfTakeDbgCapture().find("need_click without a skip or skip_all button"),
            std::string::npos);
}

// ---- skipping ----

TEST_F(CutscenePlayerTest, SkipsFastForwardOrJump) {
  struct stCase {
    const char* what;
    const char* root;      // the root's attributes
    const char* location;  // the current location's name
    bool escape;           // else a single skip
    float from;
    float time;
    size_t steps;
    bool flag;
    std::vector<std::string> clicks;
  };
  const stCase cases[] = {
      {"Escape with rewind", "", "hall", true, 1.f, 8.f, 35, true, {"skip_all:Clicked"}},
      {"Escape on the main menu", "", "main_menu", true, 1.f, 8.f, 35, false,
       {"skip_all:Clicked"}},
      {"Escape without rewind", "rewind_scene='false'", "hall", true, 1.f, 11.f, 0, true,
       {"skip_all:Clicked"}},
      {"a single skip between subtitles", "", "hall", false, 1.f, 3.f, 10, false,
       {"driven:Clicked"}},
  };
  for (const stCase& c : cases) {
    SCOPED_TRACE(c.what);
    m_script.log.clear();
    cCountingRoot root;
    root.SetName(c.location);
    cObject* driven = new cObject();
    stParsed drivenXml("<object name='driven'><event type='OnMouseClick'>"
                       "<action type='Clicked'/></event></object>");
    driven->LoadFromXml(&drivenXml.doc, drivenXml.node);
    root.AddChild(driven);
    PlainSceneHost() = cPlainSceneHost();
    PlainSceneHost().locationRoot = &root;

    auto p = Parse(std::string("<root duration='10' disappear_time='2' "
                               "driven_object='driven' ") +
                   c.root +
                   "><subtitles>"
                   "<subtitle text='line_a' start_time='0'/>"
                   "<subtitle text='line_b' start_time='3'/></subtitles>"
                   "<skip_all name='skip_all'><event type='OnMouseClick'>"
                   "<action type='Clicked'/></event></skip_all></root>");
    cSound* voice = m_manager.PlaySound("voice", true);
    cSound* click = m_manager.PlaySound("click", true);
    Step(0.f);
    m_manager.SetEngineEnabled(false);
    p->time = c.from;
    p->Update(0);  // the first subtitle is on show
    if (c.escape) {
      Input(false, true, false);
      p->Update(0);
    } else {
      p->Skip(false);
    }
    Input(false, false, false);
    EXPECT_FLOAT_EQ(p->time, c.time);
    EXPECT_EQ(root.steps.size(), c.steps);
    for (float dt : root.steps) EXPECT_FLOAT_EQ(dt, 0.2f);
    EXPECT_EQ(PlainSceneHost().GetFlag("cutscene_has_been_skipped"), c.flag);
    EXPECT_EQ(m_script.log, c.clicks);
    EXPECT_TRUE(voice->IsStopped()) << "voice-over stopped";
    EXPECT_TRUE(click->IsStopped()) << "sounds stopped";
    EXPECT_TRUE(m_manager.IsEngineEnabled()) << "the sound engine is on again";
    voice->ReleaseRef(true);
    click->ReleaseRef(true);
    Step(0.f);
    PlainSceneHost().locationRoot = nullptr;
  }
}

TEST_F(CutscenePlayerTest, TheSkipButtonClicksThroughAConversation) {
  cCountingRoot root;
  root.SetName("hall");
  PlainSceneHost().locationRoot = &root;
  const std::string button =
      "<skip name='skip'><graphics source='../tests/fixtures/states/picture_40x20.png'/>"
      "<event type='OnMouseClick'><action type='Clicked'/></event></skip>";
  struct stCase {
    const char* what;
    const char* subtitles;
    float time;
  };
  const stCase cases[] = {
      {"one subtitle: to the end", "<subtitle text='line_a' start_time='1' duration='1'/>", 8.f},
      {"two: to the end of the first", "<subtitle text='line_a' start_time='1' duration='1'/>"
       "<subtitle text='line_b' start_time='5' duration='1'/>", 2.f},
  };
  for (const stCase& c : cases) {
    SCOPED_TRACE(c.what);
    m_script.log.clear();
    root.steps.clear();
    auto p = Parse(std::string("<root duration='10' disappear_time='2'>"
                               "<subtitles need_click='true'>") +
                   c.subtitles + "</subtitles>" + button + "</root>");
    Input(false, false, false);
    p->Update(0.5f);
    p->Update(0.5f);
    p->Update(0.5f);
    ASSERT_EQ(Shown(*p), "First line");
    Input(true, false, false);
    p->Update(0.f);
    Input(false, false, false);
    EXPECT_FLOAT_EQ(p->time, c.time);
    EXPECT_EQ(m_script.log, std::vector<std::string>{"skip:Clicked"});
    EXPECT_FALSE(PlainSceneHost().GetFlag("cutscene_has_been_skipped")) << "not skip-all";
  }
  PlainSceneHost().locationRoot = nullptr;
}

TEST_F(CutscenePlayerTest, RenderGuiFastForwardsTheGuiToo) {
  cCountingRoot root, gui;
  PlainSceneHost().locationRoot = &root;
  PlainSceneHost().guiRoot = &gui;
  for (bool renderGui : {false, true}) {
    root.steps.clear();
    gui.steps.clear();
    auto p = Parse(std::string("<root duration='2' render_gui='") +
                   (renderGui ? "true" : "false") + "'/>");
    p->Skip(true);
    EXPECT_EQ(root.steps.size(), 10u);
    EXPECT_EQ(gui.steps.size(), renderGui ? 10u : 0u);
  }
  PlainSceneHost() = cPlainSceneHost();
}

TEST_F(CutscenePlayerTest, TheDrivenObjectIsUnloadedAtTheEndOnlyWhenHidden) {
  for (bool visible : {false, true}) {
    cObject root;
    cObject* driven = new cObject();
    stParsed xml("<object name='driven'>"
                 "<graphics source='../tests/fixtures/states/picture_40x20.png'/></object>");
    driven->LoadFromXml(&xml.doc, xml.node);
    root.AddChild(driven);
    driven->LoadResources();
    ASSERT_TRUE(driven->IsLoaded());
    if (!visible) driven->SetVisible(false, 0, false);
    PlainSceneHost().locationRoot = &root;
    Parse("<root duration='3' driven_object='driven'/>").reset();
    EXPECT_EQ(driven->IsLoaded(), visible) << (visible ? "shown: kept" : "hidden: unloaded");
    PlainSceneHost().locationRoot = nullptr;
  }
}

// ---- subtitle step: back, icons, voice-over ----

TEST_F(CutscenePlayerTest, BackMovesAddUpAndIconsFollowTheList) {
  auto p = Parse(
      "<root duration='20' bar_height='100'><subtitles>"
      "<subtitle text='line_a' start_time='0' x='10' icon='a,#2'/>"
      "<subtitle text='line_b' start_time='2' x='10' y='-4' scale_x='2' icon='-a'/>"
      "<subtitle text='line_c' start_time='4' duration='1'/>"
      "</subtitles>"
      "<subtitles_back><graphics name='back' source='../tests/fixtures/states/picture_40x20.png'>"
      "<transform><position x='100' y='600'/></transform></graphics><object name='icons' visible='false'>"
      "<graphics name='a' source='../tests/fixtures/states/picture_40x20.png'/>"
      "<graphics name='b' source='../tests/fixtures/states/picture_40x20.png'/>"
      "<graphics name='c' source='../tests/fixtures/states/picture_40x20.png'/>"
      "</object></subtitles_back></root>");
  cObject* back = p->GetBackObject();
  ASSERT_NE(back, nullptr);
  cGraphics* look = back->FindGraphics("back");
  cObject* icons = back->FindChild("icons", true);
  ASSERT_TRUE(look && icons);
  auto visibleIcons = [&] {
    std::string names;
    for (cGraphics* g : icons->GetGraphicsList())
      if (g->IsVisible()) names += g->GetName();
    return names;
  };

  p->UpdateSubtitles(0.1f);
  EXPECT_EQ(Shown(*p), "First line");
  EXPECT_FLOAT_EQ(look->GetPosition().x, 110.f);
  EXPECT_TRUE(icons->IsVisible());
  EXPECT_EQ(visibleIcons(), "ac") << "by name and by \"#N\"";
  EXPECT_EQ(p->GetTextGraphic()->GetBoxWidth(), 40) << "the back's width";

  p->time = 2;
  p->UpdateSubtitles(0.1f);
  EXPECT_FLOAT_EQ(look->GetPosition().x, 120.f) << "the moves add up";
  EXPECT_FLOAT_EQ(look->GetPosition().y, 596.f);
  EXPECT_FLOAT_EQ(look->GetScale().x, 2.f);
  EXPECT_EQ(visibleIcons(), "") << "a leading '-' shows none";

  p->time = 4;
  p->UpdateSubtitles(0.1f);
  EXPECT_FLOAT_EQ(look->GetPosition().x, 120.f) << "no offset: stays";
  EXPECT_TRUE(icons->IsVisible()) << "an empty icon list leaves the icons";
  p->time = 30;
  p->UpdateSubtitles(0.1f);
  EXPECT_EQ(p->GetCurrentSubtitle(), nullptr);
  EXPECT_FALSE(icons->IsVisible()) << "no subtitle: the icons go";
}

TEST_F(CutscenePlayerTest, TheSkipButtonMovesWithTheBack) {
  auto p = Parse(
      "<root duration='20'><subtitles need_click='true'>"
      "<subtitle text='line_a' start_time='0' x='10'/>"
      "<subtitle text='line_b' start_time='2' x='10'/></subtitles>"
      "<subtitles_back><graphics name='back' "
      "source='../tests/fixtures/states/picture_40x20.png'/></subtitles_back>"
      "<skip><transform><position x='500' y='700'/></transform></skip></root>");
  p->UpdateSubtitles(0.1f);
  p->Skip(false);
  p->UpdateSubtitles(0.1f);
  EXPECT_EQ(Shown(*p), "Second line");
  EXPECT_FLOAT_EQ(p->GetSkipObject()->GetPosition().x, 520.f);
  EXPECT_FLOAT_EQ(p->GetSkipObject()->GetPosition().y, 700.f);
}

TEST_F(CutscenePlayerTest, VoiceOverStartsOnlyWhenTimeMoves) {
  const char* text =
      "<root duration='5'><subtitles><subtitle text='line_a' vo='voice' start_time='0'/>"
      "</subtitles></root>";
  auto restored = Parse(text);
  EXPECT_TRUE(restored->HasVoiceOver());
  restored->UpdateSubtitles(0.f);
  EXPECT_EQ(Shown(*restored), "First line");
  EXPECT_TRUE(restored->GetVoiceOverSounds().empty()) << "a restore starts no voice-over";

  auto played = Parse(text);
  played->UpdateSubtitles(0.02f);
  ASSERT_EQ(played->GetVoiceOverSounds().size(), 1u);
  cSound* voice = played->GetVoiceOverSounds()[0];
  Step(0.f);
  EXPECT_TRUE(voice->IsChannelPlaying());

  played->SetVoiceOverPaused(true);
  played->SetVoiceOverPaused(true);
  EXPECT_TRUE(voice->IsPaused());
  played->SetVoiceOverPaused(false);
  EXPECT_FALSE(voice->IsPaused()) << "two pauses were one change";

  played.reset();
  EXPECT_TRUE(voice->IsStopRequested()) << "the player gave its sound back";
  Step(0.f);
  EXPECT_FALSE(IsAlive(voice));
}

// ---- drawing the text ----

// The sprite matrices a text graphic of the same settings draws at p.
std::vector<RO50::TMat3> ReferenceText(const std::string& text, int w, int h, int flags,
                                       const RO50::TVec2& p, float scale, float alpha) {
  auto ref = RO50::TTextGraphic::Create(text, w, h, flags, "sans", 12, RO50::TColor(1, 1, 1, 1));
  RO50::NullRenderer::ClearDraws();
  ref->Draw(p, scale, alpha);
  std::vector<RO50::TMat3> out;
  for (const auto& d : RO50::NullRenderer::Draws()) out.push_back(d.matrix);
  RO50::NullRenderer::ClearDraws();
  return out;
}

std::vector<RO50::TMat3> SpriteMatrices(float* alpha) {
  std::vector<RO50::TMat3> out;
  for (const auto& d : RO50::NullRenderer::Draws())
    if (d.kind == RO50::TDrawRecord::kSprite) {
      out.push_back(d.matrix);
      if (alpha) *alpha = d.alpha;
    }
  return out;
}

// The text's sprites are the last ones drawn (a back may come before them).
void ExpectSameMatrices(const std::vector<RO50::TMat3>& got,
                        const std::vector<RO50::TMat3>& want) {
  ASSERT_FALSE(want.empty());
  ASSERT_GE(got.size(), want.size());
  const size_t first = got.size() - want.size();
  for (size_t i = 0; i < want.size(); ++i)
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        EXPECT_FLOAT_EQ(got[first + i].m[r][c], want[i].m[r][c]) << i;
}

TEST_F(CutscenePlayerTest, BarTextIsPlacedThroughTheViewWithTheBoxCorrection) {
  // View scale 1.5 with a letterbox offset of (100, 20).
  gApplication->viewMatrix = RO50::TMat4::Scale(1.5f, 1.5f, 1.5f);
  gApplication->viewMatrix[12] = 100;
  gApplication->viewMatrix[13] = 20;
  auto p = Parse(
      "<root duration='10' bar_height='100' appear_time='1'><bar_color a='0'/>"
      "<subtitles font='sans' font_size='12' halign='left' valign='top'>"
      "<font_color r='255' g='255' b='255'/>"
      "<subtitle text='line_a' start_time='0'><offset x='8' y='-6'/></subtitle>"
      "</subtitles></root>");
  p->UpdateSubtitles(0.1f);
  p->time = 0.5f;
  RO50::NullRenderer::ClearDraws();
  p->Draw();
  EXPECT_TRUE(SpriteMatrices(nullptr).empty()) << "bar text waits for the bars";

  p->time = 2;
  p->Draw();
  // Box 1024 by 150; (8, 668 - 6) projected is (112, 1013), then the box corrections.
  const std::vector<RO50::TMat3> want = ReferenceText(
      "First line", 1024, 150, 0,
      RO50::TVec2(112 - (1024 - 1024 * 1.5f) / 2, 1013 + (150 - 150 * 1.5f) / 2), 1.5f, 1.f);
  RO50::NullRenderer::ClearDraws();
  p->Draw();
  float alpha = 0;
  ExpectSameMatrices(SpriteMatrices(&alpha), want);
  EXPECT_FLOAT_EQ(alpha, 1.f);
  EXPECT_EQ(p->GetTextGraphic()->GetBoxHeight(), 150);
}

TEST_F(CutscenePlayerTest, WideDefaultTextSpansThePictureFromItsLeftEdge) {
  gApplication->viewMatrix[12] = 171;
  gApplication->config.widescreenDefault = true;
  gApplication->config.wideActive = true;
  RO50::TPlatform::GetInstance()->SetDisplay(1366, 768, false);
  auto p = Parse(
      "<root duration='10' bar_height='100'>"
      "<subtitles font='sans' font_size='12' halign='left' valign='top'>"
      "<subtitle text='line_a' start_time='0' align='top'/></subtitles></root>");
  p->UpdateSubtitles(0.1f);
  const std::vector<RO50::TMat3> want =
      ReferenceText("First line", 1024, 100, 0, RO50::TVec2(171, 0), 1.f, 1.f);
  p->Draw();
  ExpectSameMatrices(SpriteMatrices(nullptr), want);
  EXPECT_EQ(p->GetTextGraphic()->GetBoxWidth(), 1024);
}

TEST_F(CutscenePlayerTest, FreeTextFollowsItsAlignmentAndFades) {
  gApplication->viewMatrix = RO50::TMat4::Scale(1.5f, 1.5f, 1.5f);
  gApplication->viewMatrix[12] = 100;
  struct stCase {
    const char* align;
    int flags;
    RO50::TVec2 at;  // (100, 50) projected is (250, 75)
  };
  const stCase cases[] = {
      {"halign='center' valign='top'", 1, {250 - 400 * (1 - 1.5f) / 2, 75}},
      {"halign='left' valign='bottom'", 8, {250, 75 - 120 * (1 - 1.5f)}},
  };
  for (const stCase& c : cases) {
    SCOPED_TRACE(c.align);
    auto p = Parse(std::string("<root duration='10' appear_time='2'>"
                               "<subtitles font='sans' font_size='12' width='400' height='120' x='100' "
                               "y='50' ") +
                   c.align + "><subtitle text='line_a' start_time='0'/></subtitles></root>");
    p->UpdateSubtitles(0.1f);
    p->time = 0.5f;  // k = 0.25: free text fades with the bars' fraction
    const std::vector<RO50::TMat3> want =
        ReferenceText("First line", 400, 120, c.flags, c.at, 1.5f, 0.25f);
    p->Draw();
    float alpha = 0;
    ExpectSameMatrices(SpriteMatrices(&alpha), want);
    EXPECT_FLOAT_EQ(alpha, 0.25f);
  }
}

TEST_F(CutscenePlayerTest, PaddingStretchesTheBackAndPlacesTheTextInIt) {
  auto p = Parse(
      "<root duration='10'><subtitles font='sans' font_size='12' width='300' height='200' "
      "x='5' y='5' "
      "halign='left' valign='top' padding='6,9'>"
      "<subtitle text='line_a' start_time='0'/></subtitles>"
      "<subtitles_back><transform><position x='30' y='400'/></transform><graphics name='back' "
      "source='../tests/fixtures/states/picture_40x20.png'>"
      "<transform><position x='10' y='20'/></transform>"
      "</graphics></subtitles_back></root>");
  p->UpdateSubtitles(0.1f);
  RO50::TTextGraphic* text = p->GetTextGraphic();
  const float lines = float(text->GetLineCount());
  const float h = lines * text->GetLineHeight() + (lines - 1) * text->GetLineGap() + 12;
  cGraphics* back = p->GetBackObject()->FindGraphics("back");
  EXPECT_FLOAT_EQ(back->GetScale().y, h / 20.f) << "the back is as tall as the text";
  const std::vector<RO50::TMat3> want =
      ReferenceText("First line", 300, 200, 0, RO50::TVec2(30 + 10 + 9, 400 + 20 + 6), 1, 1);
  p->Draw();
  ExpectSameMatrices(SpriteMatrices(nullptr), want);
}

// ---- a scene object's voice-over track ----

TEST_F(CutscenePlayerTest, ProgramServicesMakeATrackOnlyForVoiceOver) {
  cProgramNeighbourServices services;
  EXPECT_NE(services.MakeVoiceOverPlayer(kFixtures + "cutscene_voice_track.xml"), nullptr);
  EXPECT_EQ(services.MakeVoiceOverPlayer(kFixtures + "cutscene_text_only.xml"), nullptr);
  EXPECT_EQ(services.MakeVoiceOverPlayer(kFixtures + "no_such_cutscene.xml"), nullptr);
}

TEST_F(CutscenePlayerTest, AnObjectPlaysItsTrackAndDropsItAtTheEnd) {
  cObject speaker;
  speaker.SetCutscenePlayer(
      std::make_unique<cCutscenePlayer>(kFixtures + "cutscene_voice_track.xml", nullptr));
  auto* track = static_cast<cCutscenePlayer*>(speaker.GetCutscenePlayer());
  std::vector<size_t> started;
  for (int frame = 0; frame < 14; ++frame) {  // 0.25 s frames up to 3.5 s
    speaker.Update(0.25f);
    started.push_back(track->GetVoiceOverSounds().size());
  }
  // The step looks one frame ahead (time + dt): the lines start at 0.75 and 2.25 s.
  EXPECT_EQ(started, (std::vector<size_t>{0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2}));

  speaker.PauseSounds(true, false);
  speaker.PauseSounds(true, false);
  EXPECT_TRUE(track->IsPaused());
  speaker.Update(1.f);
  EXPECT_FLOAT_EQ(track->time, 3.5f) << "a paused track stands still";
  speaker.PauseSounds(false, false);
  EXPECT_FALSE(track->IsPaused());
  speaker.Update(0.4f);
  EXPECT_NE(speaker.GetCutscenePlayer(), nullptr);
  speaker.Update(0.2f);
  EXPECT_EQ(speaker.GetCutscenePlayer(), nullptr) << "dropped once past its duration";
}

TEST_F(CutscenePlayerTest, AnIconScriptMayDropTheTrackThatShowsIt) {
  struct stCase {
    const char* what;
    bool replace;  // PlayVOFromCutscene on the owner, else StopSounds
  };
  for (const stCase c : {stCase{"StopSounds", false}, stCase{"PlayVOFromCutscene", true}}) {
    SCOPED_TRACE(c.what);
    cObject speaker;
    speaker.SetCutscenePlayer(
        std::make_unique<cCutscenePlayer>(kFixtures + "cutscene_icon_script.xml", nullptr));
    auto* first = static_cast<cCutscenePlayer*>(speaker.GetCutscenePlayer());
    cSound* firstVoice = nullptr;
    bool aliveInside = false;
    m_script.hook = [&] {
      firstVoice = first->GetVoiceOverSounds().empty() ? nullptr : first->GetVoiceOverSounds()[0];
      if (c.replace) {
        speaker.SetCutscenePlayer(nullptr);
        speaker.SetCutscenePlayer(std::make_unique<cCutscenePlayer>(
            kFixtures + "cutscene_voice_track.xml", nullptr));
      } else {
        speaker.StopAllSounds();
      }
      // The dropped track still holds its sound: it is deleted after its step.
      aliveInside = firstVoice && !firstVoice->IsStopRequested();
    };
    speaker.Update(0.3f);
    speaker.Update(0.3f);
    m_script.hook = nullptr;
    EXPECT_TRUE(aliveInside);
    ASSERT_NE(firstVoice, nullptr);
    EXPECT_TRUE(firstVoice->IsStopRequested()) << "and gone once the step returned";
    EXPECT_EQ(speaker.GetCutscenePlayer() != nullptr, c.replace);
    speaker.Update(0.3f);
  }
}

// ---- the demo's cut-scenes over the demo's template ----

class DemoCutscenes : public CutscenePlayerTest {
 protected:
  void SetUp() override {
    CutscenePlayerTest::SetUp();
    RO50::TTextGraphic::SetFontTable("fonts/fonts.xml");
    RO50::TPlatform::GetInstance()->GetStringTable()->Load("strings.xml");
    ASSERT_TRUE(XmlLoadDocument(m_template, "gui/cutscene_template.xml"));
  }
  void TearDown() override {
    XmlReleaseDocument(m_template);
    CutscenePlayerTest::TearDown();
  }
  std::unique_ptr<cCutscenePlayer> Load(const std::string& file) {
    return std::make_unique<cCutscenePlayer>(file, &m_template);
  }
  stXmlDocument m_template;
};

TEST_F(DemoCutscenes, FilesReadOverTheTemplate) {
  auto intro = Load("locations/hall/cutscene_intro.xml");
  EXPECT_EQ(intro->barHeight, 96);
  EXPECT_EQ(intro->barColor, 0xFF08060Eu);
  EXPECT_TRUE(intro->pauseMusic);
  EXPECT_FLOAT_EQ(intro->endTime, 8.7f);
  ASSERT_EQ(intro->GetSubtitles().size(), 3u);
  EXPECT_TRUE(intro->HasVoiceOver());
  EXPECT_EQ(intro->GetSubtitles()[2].align, 0);
  EXPECT_NE(intro->GetSkipAllObject(), nullptr);
  EXPECT_EQ(intro->GetSkipObject(), nullptr) << "no need click";
  ASSERT_NE(intro->GetBackObject(), nullptr);
  EXPECT_NE(intro->GetBackObject()->FindChild("icons", true), nullptr);

  auto talk = Load("locations/hall/cutscene_talk.xml");
  EXPECT_TRUE(talk->needClick);
  EXPECT_NE(talk->GetSkipObject(), nullptr);
  EXPECT_EQ(talk->GetSkipObject()->GetName(), "cutscene_next");

  auto note = Load("locations/hall/cutscene_note.xml");
  EXPECT_EQ(note->barHeight, 0) << "the file takes the bars away";
  EXPECT_EQ(note->boxWidth, 440);
  EXPECT_EQ(note->GetPadding()[0], 18);
  EXPECT_EQ(note->GetPadding()[1], 30);
  EXPECT_EQ(note->GetTextGraphic()->GetFlags(), 1);
  ASSERT_NE(note->GetBackObject(), nullptr);
  EXPECT_EQ(note->GetBackObject()->GetName(), "cutscene_note_back");

  EXPECT_EQ(RO50::pfTakeDbgCapture().find("doesn't contain text"), std::string::npos);
}

// Frames of the demo's cut-scenes as the null back-end's screen rasterises them
// (KS_REFRESH_IMAGES=1 writes the references anew): the intro's second line with the bars
// fully in, and the note in free mode on its stretched parchment.
TEST_F(DemoCutscenes, FramesMatchTheirReferences) {
  struct stCase {
    const char* file;
    float time;
    const char* text;
    const char* reference;
  };
  const stCase cases[] = {
      {"locations/hall/cutscene_intro.xml", 4.f,
       "Somewhere in the hall lies the key to the study.", "cutscene_intro_frame.png"},
      {"locations/hall/cutscene_note.xml", 2.f, "", "cutscene_note_frame.png"},
  };
  for (const stCase& c : cases) {
    SCOPED_TRACE(c.file);
    auto player = Load(c.file);
    Input(false, false, false);
    for (int i = 0; i < 400 && player->time < c.time; ++i) player->Update(0.02f);
    ASSERT_NE(player->GetCurrentSubtitle(), nullptr);
    if (*c.text) { EXPECT_EQ(Shown(*player), c.text); }

    RO50::NullRenderer::EnableScreen(true);
    RO50::TRenderer* r = RO50::TRenderer::GetInstance();
    ASSERT_TRUE(r->BeginDraw());
    r->Begin2d();
    r->SetWorldMatrix(gApplication->viewMatrix);
    player->Draw();
    r->End2d();
    std::vector<uint32_t> screen;
    int w = 0, h = 0;
    ASSERT_TRUE(RO50::NullRenderer::ScreenPixels(screen, w, h));
    r->EndDraw(true);
    RO50::NullRenderer::EnableScreen(false);
    std::string why;
    EXPECT_TRUE(
        RO50::NullRenderer::MatchImage(screen.data(), w, h, kFixtures + c.reference, 2, why))
        << why;
  }
}

}  // namespace
