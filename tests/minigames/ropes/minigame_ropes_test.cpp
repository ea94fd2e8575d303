// The ropes mini-game on the registered state: the board it builds from its settings (the
// golden layout), the helpers the rules share, the rules of drawing, cutting, stepping back,
// completing, failing, leaving, resuming and erasing ropes, the win test, the reset and the
// solved picture, and the rope that follows the pointer.
#include <cmath>
#include <functional>
#include <set>

#include "app/input_manager.h"
#include "app/state_registry.h"
#include "game/game_controller.h"
#include "game_state_test_kit.h"
#include "minigames/ropes/minigame_ropes.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "xml/xml_helpers.h"

namespace {

// Five starts and ends (a sixth start that the board ignores), the rope objects, and "back"
// where the pieces go. Every board object hears the events the rules raise.
std::string EndPoint(const std::string& name) {
  std::string xml = "<object name='" + name + "'>";
  for (int i = 0; i < 10; ++i) xml += "<graphics name='g" + std::to_string(i) + "'/>";
  return xml + "<event type='OnFail'/><event type='OnMessage'/><event type='OnSuccess'/></object>";
}

std::string Room() {
  std::string xml =
      "<object name='ropes_room'><event type='OnComplete'/><event type='OnReset'/>"
      "<object name='ropes_panel' modal='true' visible='false'>"
      "<object name='back'/><object name='starts'>";
  for (const char* s : {"s_w", "s_v", "s_b", "s_g", "s_r", "s_x"}) xml += EndPoint(s);
  xml += "</object><object name='ends'>";
  for (const char* e : {"e_w", "e_v", "e_b", "e_g", "e_r"}) xml += EndPoint(e);
  xml += "</object><object name='rope_part_scale'/><object name='rope_round_l'/>"
         "<object name='rope_round_r'/></object></object>";
  return xml;
}

class RopesTest : public GameStateTest {
 protected:
  void SetUp() override {
    GameStateTest::SetUp();
    cMinigameRopes::layout = cMinigameRopes::stLayoutValues();
    StartGame("minigames/ropes_settings.xml");
    SetLocation(Room());
  }
  void TearDown() override {
    cMinigameRopes::layout = cMinigameRopes::stLayoutValues();
    GameStateTest::TearDown();
  }
  TiXmlElement* Settings() {
    return XmlFindPath(controller->gameSettings, "root/minigame_ropes")->ToElement();
  }
  cMinigameRopes* EnterRopes() {
    OpenPanel("ropes_panel");
    SwitchTo(kStateMinigameRopes);
    recorder.Clear();
    return dynamic_cast<cMinigameRopes*>(gApplication->currentState);
  }
  cObject* Obj(const std::string& name) { return location->FindChild(name, true); }
  void Place(const std::string& name, float x, float y) {
    Obj(name)->SetPosition({x, y});
    Obj(name)->InvalidateTransform();
  }
  void Call(const std::string& command, const std::string& sender) {
    cObject* o = Obj(sender);
    ASSERT_NE(o, nullptr) << sender;
    const enEventType event = command == "MouseClick" ? OnMouseClick : OnMouseEnter;
    gApplication->currentState->CallHandler(command, event, o, nullptr);
  }
  void Hover(const std::string& name) { Call("MouseEnter", name); }
  void Click(const std::string& name) { Call("MouseClick", name); }
  // The shown graphics of an object, by index.
  std::string Shown(const std::string& name) {
    std::string out;
    cObject* o = Obj(name);
    for (size_t i = 0; i < o->GetGraphicsCount(); ++i)
      if (o->GetGraphics(i)->IsVisible()) out += (out.empty() ? "" : " ") + std::to_string(i);
    return out;
  }
  static std::string Names(const std::vector<cObject*>& rope) {
    std::string out;
    for (cObject* o : rope) out += (out.empty() ? "" : " ") + o->GetName();
    return out;
  }
  std::string Paths(const cMinigameRopes& m) {
    std::string out;
    for (const auto& [letter, rope] : m.paths)
      out += (out.empty() ? "" : "|") + letter + ":" + Names(rope);
    return out;
  }
  // The rules' events since the last clear: F OnFail, S OnSuccess, M OnMessage, M$ OnMessage
  // with "$fail" up.
  std::string Events() {
    std::string out;
    for (const cEventRecorder::stRecord& r : recorder.records) {
      std::string code;
      if (r.event == OnFail) code = "F";
      if (r.event == OnSuccess) code = "S";
      if (r.event == OnMessage) {
        code = "M";
        for (const std::string& f : r.flags)
          if (f == "$fail") code = "M$";
      }
      if (!code.empty()) out += (out.empty() ? "" : " ") + code + ":" + r.object;
    }
    return out;
  }
  // A rope of one piece per colour: start (0, 100k), piece (30, 100k), end (60, 100k).
  void LayOutSimpleRopes(cMinigameRopes& m) {
    const char* letters[] = {"w", "v", "b", "g", "r"};
    for (int k = 0; k < 5; ++k) {
      const float y = 100.0f * float(k);
      Place(std::string("s_") + letters[k], 0, y);
      Place("c_" + std::to_string(k), 30, y);
      Place(std::string("e_") + letters[k], 60, y);
    }
    Place("c_9", 600, 600);
    (void)m;
  }
  // The pieces come from one template: they share its handlers (each board holds hundreds).
  static void ExpectOneSetOfHandlers(const std::vector<cObject*>& pieces) {
    ASSERT_FALSE(pieces.empty());
    for (int type : {OnFail, OnMessage, OnSuccess}) {
      ASSERT_NE(pieces[0]->GetEvent(type), nullptr) << type;
      for (size_t i = 1; i < pieces.size(); ++i)
        ASSERT_EQ(pieces[i]->GetEvent(type), pieces[0]->GetEvent(type)) << "piece " << i;
    }
  }
  void DrawSimpleRope(const std::string& letter, int piece) {
    Click("s_" + letter);
    Hover("c_" + std::to_string(piece));
    Hover("e_" + letter);
    Click("e_" + letter);
  }
};

TEST_F(RopesTest, GoldenLayoutFromTheSettings) {
  cMinigameRopes* m = EnterRopes();
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->pieces.size(), 292u);
  struct stCase {
    int piece;
    float x, y;
    int w, h;  // 0: not checked
  };
  const stCase cases[] = {
      {0, 188, 50, 22, 26},   {8, 364, 50, 28, 26},  {9, 392, 50, 0, 0},
      {16, 0, 0, 27, 26},     {17, 573, 50, 0, 0},   {30, 188, 76, 0, 0},
      {33, 640, 76, 0, 0},    {99, 100, 258, 22, 22}, {100, 122.4f, 258, 0, 0},
      {140, 100, 346, 22, 17}, {254, 100, 568, 0, 0}, {291, 999, 568, 0, 0},
  };
  for (const stCase& c : cases) {
    cObject* piece = m->pieces[size_t(c.piece)];
    EXPECT_EQ(piece->GetName(), "c_" + std::to_string(c.piece));
    if (c.x > 0) {
      EXPECT_NEAR(piece->GetPosition().x, c.x, 0.001) << c.piece;
      EXPECT_NEAR(piece->GetPosition().y, c.y, 0.001) << c.piece;
    }
    if (c.w > 0) {
      EXPECT_EQ(piece->GetArea(), RO50::TRect(0, 0, c.w, c.h)) << c.piece;
      EXPECT_TRUE(piece->IsAreaRelative());
    }
  }
  EXPECT_FLOAT_EQ(cMinigameRopes::layout.offsetX, 30);
  EXPECT_FLOAT_EQ(cMinigameRopes::layout.offsetY, 30);

  // A new game builds the board again; without offsets in the node the pieces lie 30 apart.
  Settings()->RemoveAttribute("offset_x");
  Settings()->RemoveAttribute("offset_y");
  m->Reset();
  EXPECT_TRUE(m->pieces.empty());
  m->Enter();
  ASSERT_EQ(m->pieces.size(), 292u);
  EXPECT_FLOAT_EQ(m->pieces[0]->GetPosition().x, 100 + 4 * 30);
  EXPECT_FLOAT_EQ(m->pieces[1]->GetPosition().x - m->pieces[0]->GetPosition().x, 30);
  EXPECT_FLOAT_EQ(m->pieces[30]->GetPosition().y - m->pieces[0]->GetPosition().y, 30);
}

TEST_F(RopesTest, TheFirstEntryBuildsTheBoard) {
  controller->ModifyIntVar("m_r_end_state", 7, 0);
  cMinigameRopes* m = EnterRopes();
  // Five starts at most; each start and end shows its plain look and was told to fail.
  EXPECT_EQ(Names(m->starts), "s_w s_v s_b s_g s_r");
  EXPECT_EQ(Names(m->ends), "e_w e_v e_b e_g e_r");
  EXPECT_EQ(Shown("s_w"), "8");
  EXPECT_EQ(Shown("s_x"), "0 1 2 3 4 5 6 7 8 9");
  // Pieces: named in order, unsaved, neutral, under "back"; the rope objects after them.
  cObject* back = Obj("back");
  ASSERT_EQ(back->GetChildCount(), 295u);
  EXPECT_EQ(back->GetChild(291)->GetName(), "c_291");
  EXPECT_FALSE(back->GetChild(0)->IsSavingEnabled());
  EXPECT_EQ(Shown("c_7"), "0");
  EXPECT_EQ(back->GetChild(292)->GetName(), "rope_part_scale");
  EXPECT_EQ(back->GetChild(293)->GetName(), "rope_round_l");
  EXPECT_EQ(back->GetChild(294)->GetName(), "rope_round_r");
  EXPECT_FALSE(Obj("rope_part_scale")->IsVisible());
  EXPECT_EQ(m->color, 0);
  EXPECT_EQ(m->endColor, 0);
  EXPECT_EQ(controller->GetIntVar("m_r_end_state"), 0);
  EXPECT_EQ(controller->GetIntVar("StateOfGame"), 0);
  EXPECT_FLOAT_EQ(m->skipTime, 4);
  ExpectOneSetOfHandlers(m->pieces);

  // A later entry builds nothing more.
  SwitchTo(kStatePlay);
  SwitchTo(kStateMinigameRopes);
  EXPECT_EQ(back->GetChildCount(), 295u);
  EXPECT_EQ(m->pieces.size(), 292u);
}

// The pieces are made ahead of the first entry, a slice at a call (one at least), and the
// entry puts those very objects on the board rather than loading them again; once built,
// nothing is left to make.
TEST_F(RopesTest, ThePiecesAreMadeAheadOfTheEntry) {
  auto* ropes = dynamic_cast<cMinigameRopes*>(GetGameState(kStateMinigameRopes));
  ASSERT_NE(ropes, nullptr);
  EXPECT_FALSE(ropes->PrepareEntry(0));
  EXPECT_EQ(ropes->PreparedPieces().size(), 1u);
  EXPECT_TRUE(ropes->PrepareEntry(1e9));
  std::vector<const cObject*> made;
  for (const std::unique_ptr<cObject>& piece : ropes->PreparedPieces()) made.push_back(piece.get());
  ASSERT_EQ(made.size(), 292u);
  cMinigameRopes* m = EnterRopes();
  ASSERT_EQ(m, ropes);
  EXPECT_TRUE(m->PreparedPieces().empty());
  ASSERT_EQ(m->pieces.size(), made.size());
  for (size_t i = 0; i < made.size(); ++i) ASSERT_EQ(m->pieces[i], made[i]) << i;
  ExpectOneSetOfHandlers(m->pieces);
  EXPECT_EQ(Obj("c_291"), made[291]);
  EXPECT_EQ(Shown("c_7"), "0");
  EXPECT_TRUE(m->PrepareEntry(0)) << "built: nothing is left to make";
  EXPECT_TRUE(m->PreparedPieces().empty());
}

// Before the board is built, the room's read-ahead is told the pictures every piece loads
// (the template's, named as the loader names them); once built, it is told nothing more.
TEST_F(RopesTest, TheEntryPicturesAreThePieceTemplates) {
  TiXmlElement* circle = Settings()->FirstChildElement("circle");
  ASSERT_NE(circle, nullptr);
  circle->FirstChildElement("graphics")->SetAttribute("source", "pieces/plain.png");
  circle->FirstChildElement("graphics")->NextSiblingElement()->SetAttribute("source",
                                                                           "pieces/lit.png");
  const auto entryPictures = [] {
    std::vector<std::string> names{"room.jpg"};
    GetGameState(kStateMinigameRopes)->CollectEntryPictures(names);
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : " ") + n;
    return out;
  };
  EXPECT_EQ(entryPictures(), "room.jpg pieces/plain.png pieces/lit.png");
  EnterRopes();
  EXPECT_EQ(entryPictures(), "room.jpg");
}

TEST_F(RopesTest, ColourCodesPiecesAndNeighbours) {
  struct stCode {
    const char* text;
    int code;
  };
  for (const stCode& c : std::initializer_list<stCode>{
           {"s_r", 5}, {"v", 2}, {"n", -1}, {"wr", 5}, {"e_w", 1}, {"gb", 4}, {"", -1}})
    EXPECT_EQ(cMinigameRopes::GetColorCode(c.text), c.code) << c.text;

  cMinigameRopes* m = EnterRopes();
  struct stPiece {
    const char* name;
    bool piece;
  };
  for (const stPiece& c : std::initializer_list<stPiece>{
           {"c_0", true}, {"c_291", true}, {"s_w", false}, {"e_r", false}, {"back", false}}) {
    EXPECT_EQ(m->IsPiece(Obj(c.name)), c.piece) << c.name;
  }
  for (const char* name : {"c_292", "c_01", "c_", "c_1x", "c_-1"}) {
    cObject renamed;
    renamed.SetName(name);
    EXPECT_FALSE(m->IsPiece(&renamed)) << name;
  }

  struct stColour {
    int code;
    bool second;
    const char* shown;
    const char* letter;
  };
  const stColour colours[] = {
      {0, false, "0", "n"},         {0, true, "0 1", "n"},     {1, true, "10 11", "w"},
      {2, false, "12 13", "v"},     {3, false, "14", "b"},     {4, true, "16 17", "g"},
      {5, true, "18 19", "r"},      {6, true, "", "n"},        {-1, true, "", "n"},
  };
  for (const stColour& c : colours) {
    m->SetPieceColor(Obj("c_5"), c.code, c.second);
    EXPECT_EQ(Shown("c_5"), c.shown) << c.code;
    EXPECT_EQ(cMinigameRopes::GetPieceLetter(Obj("c_5")), c.letter) << c.code;
  }
  // The lowest visible colour graphics gives the letter; an odd one is no letter.
  Obj("c_5")->GetGraphics(11)->SetVisible(true, 0);
  Obj("c_5")->GetGraphics(14)->SetVisible(true, 0);
  EXPECT_EQ(cMinigameRopes::GetPieceLetter(Obj("c_5")), "n");
  // A start or end shows its plain look whatever the code.
  m->SetPieceColor(Obj("s_b"), 3, true);
  EXPECT_EQ(Shown("s_b"), "8");

  // Neighbours with offsets 30/30 and small offsets 5/5.
  struct stAdjacent {
    float dx, dy;
    bool adjacent;
  };
  const stAdjacent pairs[] = {{30, 0, true},  {31, 0, false}, {0, 30, true},  {0, 31, false},
                              {20, 20, false}, {5, 30, true}, {30, 5, true},  {6, 6, false}};
  Place("c_1", 100, 100);
  for (const stAdjacent& c : pairs) {
    Place("c_2", 100 + c.dx, 100 - c.dy);
    EXPECT_EQ(m->ArePiecesAdjacent(Obj("c_1"), Obj("c_2")), c.adjacent) << c.dx << " " << c.dy;
  }
  EXPECT_FALSE(m->ArePiecesAdjacent(Obj("c_1"), Obj("c_1")));
}

// One board, one story: every command's effect on the rope being drawn, the stored ropes and
// the script variables that mirror them.
TEST_F(RopesTest, DrawingRules) {
  //            s_b (60,-30)
  // s_w (0,0)  c_0 (30,0)  c_1 (60,0)  c_2 (90,0)  e_w (120,0)
  //                        c_3 (60,30) e_r (90,30)
  //                        e_b (60,60)
  cMinigameRopes* m = EnterRopes();
  Place("s_w", 0, 0);
  Place("c_0", 30, 0);
  Place("c_1", 60, 0);
  Place("c_2", 90, 0);
  Place("e_w", 120, 0);
  Place("s_b", 60, -30);
  Place("c_3", 60, 30);
  Place("e_r", 90, 30);
  Place("e_b", 60, 60);
  Place("c_5", 500, 500);
  Place("e_g", 800, 800);

  struct stStep {
    const char* label;
    bool click;
    const char* object;
    int color, endColor;
    bool started;
    const char* path;
    const char* paths;
    const char* events;
    const char* lookAt;  // an object whose shown graphics are checked (none when null)
    const char* look;
  };
  const stStep steps[] = {
      {"begin", true, "s_w", 1, 0, true, "s_w", "w:", "", nullptr, nullptr},
      {"lengthen", false, "c_0", 1, -1, true, "s_w c_0", "w:", "M:c_0", "s_w", "2 3 8"},
      {"lengthen again", false, "c_1", 1, -1, true, "s_w c_0 c_1", "w:", "M:c_1", "c_0",
       "2 3 4 5 10 11"},
      {"step back", false, "c_0", 1, -1, true, "s_w c_0", "w:", "", "c_1", "0"},
      {"step back onto the start", false, "s_w", 1, -1, false, "s_w", "w:", "", "s_w", "8"},
      {"abandon", false, "c_5", 99, -1, false, "", "w:", "", nullptr, nullptr},
      {"begin again", true, "s_w", 1, -1, true, "s_w", "w:", "", nullptr, nullptr},
      {"lengthen", false, "c_0", 1, -1, true, "s_w c_0", "w:", "M:c_0", nullptr, nullptr},
      {"lengthen", false, "c_1", 1, -1, true, "s_w c_0 c_1", "w:", "M:c_1", nullptr, nullptr},
      {"lengthen", false, "c_2", 1, -1, true, "s_w c_0 c_1 c_2", "w:", "M:c_2", nullptr, nullptr},
      {"the pointer on the end", false, "e_w", 1, 1, true, "s_w c_0 c_1 c_2", "w:", "", "e_w",
       "8 9"},
      {"complete", true, "e_w", 99, -1, false, "", "w:s_w c_0 c_1 c_2 e_w",
       "S:s_w S:c_0 S:c_1 S:c_2 S:e_w", "e_w", "0 1 8 9"},
      {"begin another colour", true, "s_b", 3, -1, true, "s_b", "b:|w:s_w c_0 c_1 c_2 e_w", "",
       nullptr, nullptr},
      {"cut the white rope", false, "c_1", 3, -1, true, "s_b c_1", "b:|w:s_w c_0",
       "F:s_w F:c_0 F:c_1 F:c_2 F:e_w M:c_1", "c_0", "2 3 10 11"},
      {"lengthen", false, "c_3", 3, -1, true, "s_b c_1 c_3", "b:|w:s_w c_0", "M:c_3", "c_1",
       "6 7 8 9 14 15"},
      {"the pointer on another end", false, "e_r", 3, 5, true, "s_b c_1 c_3", "b:|w:s_w c_0",
       "", nullptr, nullptr},
      {"fail", true, "e_r", 99, -1, false, "", "b:s_b c_1 c_3|w:s_w c_0",
       "M$:s_b M$:c_1 M$:c_3", nullptr, nullptr},
      {"resume", true, "c_0", 1, -1, true, "s_w c_0", "b:s_b c_1 c_3|w:s_w c_0", "F:s_w F:c_0",
       "c_0", "2 3 10 11"},
      {"cut the blue rope at its first piece", false, "c_1", 1, -1, true, "s_w c_0 c_1",
       "b:s_b|w:s_w c_0", "F:s_b F:c_1 F:c_3 M:c_1", "s_b", "8"},
      {"leave by a piece click", true, "c_5", 99, -1, false, "", "b:s_b|w:s_w c_0 c_1", "",
       nullptr, nullptr},
      {"resume at the head", true, "c_1", 1, -1, true, "s_w c_0 c_1", "b:s_b|w:s_w c_0 c_1",
       "F:s_w F:c_0 F:c_1", nullptr, nullptr},
      {"leave again", true, "c_5", 99, -1, false, "", "b:s_b|w:s_w c_0 c_1", "", nullptr,
       nullptr},
      {"erase", true, "s_w", 99, -1, false, "", "b:s_b|w:", "F:s_w F:c_0 F:c_1", "c_1", "0"},
      {"begin after the erase", true, "s_w", 1, -1, true, "s_w", "b:s_b|w:", "", nullptr,
       nullptr},
      {"another colour while only the start is drawn", true, "e_g", 4, -1, true, "s_w",
       "b:s_b|g:|w:", "", nullptr, nullptr},
      {"lengthen in that colour", false, "c_0", 4, -1, true, "s_w c_0", "b:s_b|g:|w:", "M:c_0",
       "c_0", "2 3 16 17"},
      {"an end away from the head", true, "e_b", 4, -1, true, "s_w c_0", "b:s_b|g:|w:", "",
       nullptr, nullptr},
      {"the piece after the head is no neighbour", false, "c_3", 4, -1, true, "s_w c_0",
       "b:s_b|g:|w:", "", nullptr, nullptr},
  };
  for (const stStep& s : steps) {
    recorder.Clear();
    if (s.click)
      Click(s.object);
    else
      Hover(s.object);
    SCOPED_TRACE(s.label);
    EXPECT_EQ(m->color, s.color);
    EXPECT_EQ(m->endColor, s.endColor);
    EXPECT_EQ(m->ropeStarted, s.started);
    EXPECT_EQ(Names(m->path), s.path);
    EXPECT_EQ(Paths(*m), s.paths);
    EXPECT_EQ(Events(), s.events);
    if (s.lookAt) { EXPECT_EQ(Shown(s.lookAt), s.look) << s.lookAt; }
    // The script sees every field as it is.
    EXPECT_EQ(controller->GetIntVar("m_r_state_game"), m->color);
    EXPECT_EQ(controller->GetIntVar("m_r_end_state"), m->endColor);
    EXPECT_EQ(controller->GetFlag("m_r_started"), m->ropeStarted);
  }
}

// A completed rope scrolls its connectors; a cut stops them.
TEST_F(RopesTest, CompleteRopesScrollUntilCut) {
  cMinigameRopes* m = EnterRopes();
  LayOutSimpleRopes(*m);
  DrawSimpleRope("w", 0);
  ASSERT_EQ(Paths(*m), "w:s_w c_0 e_w");
  EXPECT_FLOAT_EQ(Obj("c_0")->GetGraphics(2)->GetUVDirection().x, -0.5f);
  EXPECT_FLOAT_EQ(Obj("c_0")->GetGraphics(9)->GetUVDirection().x, 0.5f);
  EXPECT_FLOAT_EQ(Obj("e_w")->GetGraphics(0)->GetUVDirection().x, -0.5f);
  EXPECT_FLOAT_EQ(Obj("e_w")->GetGraphics(9)->GetUVDirection().x, 0);
  // Blue from above cuts the white rope at its piece.
  Place("s_b", 30, -30);
  Click("s_b");
  Hover("c_0");
  EXPECT_EQ(Paths(*m), "b:|w:s_w");
  EXPECT_EQ(Names(m->path), "s_b c_0");
  for (const char* name : {"s_w", "c_0", "e_w"})
    EXPECT_FLOAT_EQ(Obj(name)->GetGraphics(2)->GetUVDirection().x, 0) << name;
  EXPECT_EQ(Shown("e_w"), "8");
}

TEST_F(RopesTest, FourCompleteRopesWin) {
  cMinigameRopes* m = EnterRopes();
  LayOutSimpleRopes(*m);
  Command("StartMinigame");
  // The clicked end reaches the base's completion: an end whose name speaks of a skip makes
  // the base report the puzzle as skipped.
  Obj("e_r")->SetName("e_skip_r");
  DrawSimpleRope("w", 0);
  DrawSimpleRope("v", 1);
  DrawSimpleRope("b", 2);
  EXPECT_FALSE(controller->GetFlag("minigame_ropes_complete"));
  Click("s_r");
  Hover("c_4");
  Hover("e_skip_r");
  recorder.Clear();
  Click("e_skip_r");
  EXPECT_TRUE(controller->GetFlag("minigame_ropes_complete"));
  EXPECT_TRUE(m->complete);
  EXPECT_EQ(recorder.Count("ropes_room", OnComplete, "$minigame_skipped"), 1u);
  EXPECT_EQ(recorder.Count("", OnSuccess), 12u);
}

TEST_F(RopesTest, IsSolvedCountsExactlyFourCompleteRopes) {
  cMinigameRopes* m = EnterRopes();
  auto rope = [&](const char* letter, bool complete) {
    std::vector<cObject*> r{Obj(std::string("s_") + letter), Obj("c_0")};
    if (complete) r.push_back(Obj(std::string("e_") + letter));
    return r;
  };
  struct stCase {
    const char* label;
    std::map<std::string, std::vector<cObject*>> paths;
    bool solved;
  };
  const stCase cases[] = {
      {"none", {}, false},
      {"four", {{"w", rope("w", true)}, {"v", rope("v", true)}, {"b", rope("b", true)},
                {"g", rope("g", true)}}, true},
      {"four and an unnamed entry", {{"", {}}, {"w", rope("w", true)}, {"v", rope("v", true)},
                                     {"b", rope("b", true)}, {"g", rope("g", true)}}, true},
      {"five", {{"w", rope("w", true)}, {"v", rope("v", true)}, {"b", rope("b", true)},
                {"g", rope("g", true)}, {"r", rope("r", true)}}, false},
      {"four and an emptied entry", {{"w", rope("w", true)}, {"v", rope("v", true)},
                                     {"b", rope("b", true)}, {"g", rope("g", true)}, {"r", {}}},
       false},
      {"four and one left half drawn", {{"w", rope("w", true)}, {"v", rope("v", true)},
                                        {"b", rope("b", true)}, {"g", rope("g", true)},
                                        {"r", rope("r", false)}}, false},
      {"three", {{"w", rope("w", true)}, {"v", rope("v", true)}, {"b", rope("b", true)}}, false},
  };
  for (const stCase& c : cases) {
    m->paths = c.paths;
    EXPECT_EQ(m->IsSolved(), c.solved) << c.label;
  }
}

// Tied by hand or skipped, a solved board invites and takes no move: the pointer over a start,
// an end or a bead lights nothing (the red pair, tied in neither way, still shows its plain
// look), and a click begins, cuts, resumes or erases no rope.
TEST_F(RopesTest, ASolvedBoardTakesNoPointerAndNoClick) {
  for (const std::string way : {"tied", "skipped"}) {
    TearDown();
    SetUp();
    cMinigameRopes* m = EnterRopes();
    LayOutSimpleRopes(*m);
    Command("StartMinigame");
    const char* const tied[] = {"w", "v", "b", "g"};  // over beads 0 to 3
    if (way == "tied")
      for (int k = 0; k < 4; ++k) DrawSimpleRope(tied[k], k);
    else
      Command("CompleteMinigame", "minigame_skip");
    ASSERT_TRUE(m->complete) << way;
    std::vector<std::string> names;
    for (const char* letter : {"w", "v", "b", "g", "r"}) {
      names.push_back(std::string("s_") + letter);
      names.push_back(std::string("e_") + letter);
    }
    for (int i = 0; i < 10; ++i) names.push_back("c_" + std::to_string(i));
    auto picture = [&] {
      std::string out = Paths(*m) + " color " + std::to_string(m->color);
      for (const std::string& name : names) out += "\n" + name + ": " + Shown(name);
      return out;
    };
    const std::string solved = picture();
    recorder.Clear();
    for (const std::string& name : names) {
      Hover(name);
      EXPECT_EQ(picture(), solved) << way << ", the pointer over " << name;
      Click(name);
      EXPECT_EQ(picture(), solved) << way << ", a click on " << name;
    }
    EXPECT_EQ(Events(), "") << way;
  }
}

// A resumed rope that the player abandons is no longer on the board: it must not count.
TEST_F(RopesTest, AnAbandonedResumeDoesNotWin) {
  cMinigameRopes* m = EnterRopes();
  LayOutSimpleRopes(*m);
  Command("StartMinigame");
  DrawSimpleRope("w", 0);
  Click("c_0");  // resume at the piece
  EXPECT_EQ(Names(m->path), "s_w c_0");
  EXPECT_EQ(Shown("e_w"), "8");
  Hover("s_w");  // step back onto the start
  Hover("c_9");  // the pointer leaves it: abandoned
  EXPECT_EQ(m->color, 99);
  DrawSimpleRope("v", 1);
  DrawSimpleRope("b", 2);
  DrawSimpleRope("g", 3);
  EXPECT_FALSE(m->complete);
  EXPECT_FALSE(controller->GetFlag("minigame_ropes_complete"));
  // The first click clears the half-drawn white rope; drawn again, it completes the board.
  Click("s_w");
  DrawSimpleRope("w", 0);
  EXPECT_TRUE(m->complete);
}

// The solved picture shows a colour that no stored rope backs: the pointer over such a piece
// lengthens the rope without cutting, and a click on it resumes nothing.
TEST_F(RopesTest, PiecesOfTheSolvedPictureHaveNoRopeToCutOrResume) {
  cMinigameRopes* m = EnterRopes();
  LayOutSimpleRopes(*m);
  DrawSimpleRope("r", 4);  // a stored red rope that does not hold piece 0
  Command("SetPath");
  ASSERT_EQ(cMinigameRopes::GetPieceLetter(Obj("c_0")), "r");
  recorder.Clear();
  Click("c_0");
  EXPECT_EQ(m->color, 99);
  EXPECT_TRUE(m->path.empty());
  EXPECT_EQ(Paths(*m), "r:s_r c_4 e_r");
  Place("c_0", 30, 100);  // beside the violet start
  Click("s_v");
  Hover("c_0");
  EXPECT_EQ(Names(m->path), "s_v c_0");
  EXPECT_EQ(Paths(*m), "r:s_r c_4 e_r|v:");
  EXPECT_EQ(Events(), "M:c_0");
}

TEST_F(RopesTest, SetPathShowsTheSolvedPictureAndChangesNoState) {
  cMinigameRopes* m = EnterRopes();
  LayOutSimpleRopes(*m);
  DrawSimpleRope("w", 0);
  Click("s_b");
  Hover("c_2");
  controller->SetFlag("path_start", true);
  const std::string pathsBefore = Paths(*m);
  recorder.Clear();
  Command("SetPath");
  EXPECT_EQ(m->color, 3);
  EXPECT_EQ(Names(m->path), "s_b c_2");
  EXPECT_EQ(Paths(*m), pathsBefore);
  EXPECT_EQ(controller->GetIntVar("m_r_state_game"), 3);
  EXPECT_EQ(controller->GetIntVar("m_r_end_state"), -1);
  EXPECT_TRUE(controller->GetFlag("m_r_started"));
  EXPECT_TRUE(controller->GetFlag("path_start"));
  EXPECT_FALSE(m->complete);
  struct stLook {
    const char* object;
    const char* shown;
  };
  for (const stLook& c : std::initializer_list<stLook>{{"c_0", "18"}, {"c_20", "14"},
                                                       {"c_56", "16"}, {"c_279", "10"},
                                                       {"c_18", ""}, {"c_280", ""},
                                                       {"s_w", "6 7 8"}, {"e_w", "0 1 8"},
                                                       {"s_v", "8"}, {"s_r", "8"}})
    EXPECT_EQ(Shown(c.object), c.shown) << c.object;
  EXPECT_EQ(recorder.Count("", OnSuccess), 292u + 8u);
  EXPECT_EQ(recorder.Count("s_r", OnSuccess), 0u);
  EXPECT_FLOAT_EQ(Obj("c_291")->GetGraphics(3)->GetUVDirection().x, 0.5f);
  EXPECT_FLOAT_EQ(Obj("e_g")->GetGraphics(6)->GetUVDirection().x, -0.5f);
}

// The demo's board: the solved picture that the skip shows must be a solution of that board.
// Each colour's beads of the picture, walked from its start point, must make one rope that
// ends beside the end point of its colour, and drawing those four ropes by the rules solves
// the puzzle.
TEST_F(RopesTest, TheDemoSkipPictureSolvesTheDemoBoard) {
  // The demo's room and the layout of its board (the bead template stays the fixture's).
  location.reset(LoadObjectFile(KS_ASSETS "/locations/minigame_ropes/minigame_ropes.xml"));
  ASSERT_NE(location, nullptr);
  controller->sceneHost.locationRoot = location.get();
  stXmlDocument demo;
  ASSERT_TRUE(XmlLoadDocument(demo, KS_ASSETS "/game.xml"));
  TiXmlNode* board = XmlFindPath(demo, "root/minigame_ropes");
  ASSERT_NE(board, nullptr);
  for (const char* key : {"start_x", "start_y", "offset_x", "offset_y", "neutrals_count"}) {
    const char* value = board->ToElement()->Attribute(key);
    if (value) Settings()->SetAttribute(key, value);
  }
  XmlReleaseDocument(demo);
  cMinigameRopes* m = EnterRopes();
  ASSERT_EQ(m->starts.size(), 4u);
  ASSERT_EQ(m->ends.size(), 4u);
  Command("StartMinigame");

  Command("SetPath");
  std::map<std::string, std::set<cObject*>> picture;
  for (cObject* piece : m->pieces) {
    const std::string letter = cMinigameRopes::GetPieceLetter(piece);
    if (letter != "n") picture[letter].insert(piece);
  }
  ASSERT_EQ(picture.size(), 4u);
  Command("ResetMinigame");

  for (cObject* start : m->starts) {
    const std::string letter = start->GetName().substr(start->GetName().size() - 1);
    cObject* end = Obj("e_" + letter);
    ASSERT_NE(end, nullptr) << letter;
    std::set<cObject*>& left = picture[letter];
    ASSERT_FALSE(left.empty()) << "the picture has no " << letter << " rope";
    // A rope over every bead of the colour, each the neighbour of the one before, from
    // beside the start to beside the end (searched: a start may touch two of its beads).
    std::vector<cObject*> rope;
    std::function<bool(cObject*)> walk = [&](cObject* head) {
      if (left.empty()) return m->ArePiecesAdjacent(head, end);
      const std::vector<cObject*> next(left.begin(), left.end());
      for (cObject* piece : next) {
        if (!m->ArePiecesAdjacent(head, piece)) continue;
        rope.push_back(piece);
        left.erase(piece);
        if (walk(piece)) return true;
        left.insert(piece);
        rope.pop_back();
      }
      return false;
    };
    ASSERT_TRUE(walk(start)) << "the " << letter << " beads of the picture make no rope from "
                             << start->GetName() << " to " << end->GetName();
    Click(start->GetName());
    for (cObject* piece : rope) Hover(piece->GetName());
    Hover(end->GetName());
    Click(end->GetName());
    EXPECT_TRUE(m->paths[letter].size() == rope.size() + 2 && m->paths[letter].back() == end)
        << letter << ": " << Names(m->paths[letter]);
  }
  EXPECT_TRUE(m->complete);
  EXPECT_TRUE(controller->GetFlag("minigame_ropes_complete"));
}

TEST_F(RopesTest, ResetMinigameClearsTheBoardWithoutTheBaseReset) {
  cMinigameRopes* m = EnterRopes();
  LayOutSimpleRopes(*m);
  Command("StartMinigame");
  DrawSimpleRope("w", 0);
  Click("s_b");
  Hover("c_2");
  recorder.Clear();
  Command("ResetMinigame");
  EXPECT_EQ(m->color, 0);
  EXPECT_EQ(m->endColor, -1);
  EXPECT_FALSE(m->ropeStarted);
  EXPECT_TRUE(m->path.empty());
  EXPECT_TRUE(m->paths.empty());
  EXPECT_EQ(controller->GetIntVar("m_r_state_game"), 0);
  EXPECT_EQ(controller->GetIntVar("m_r_end_state"), -1);
  EXPECT_FALSE(controller->GetFlag("m_r_started"));
  // The stored ropes' objects are told, in map order; the rope being drawn is not stored.
  EXPECT_EQ(Events(), "F:s_w F:c_0 F:e_w");
  EXPECT_EQ(recorder.Count("ropes_room", OnReset), 0u);
  for (const char* name : {"c_0", "c_2"}) EXPECT_EQ(Shown(name), "0") << name;
  EXPECT_EQ(Shown("s_b"), "8");
  EXPECT_FLOAT_EQ(Obj("c_0")->GetGraphics(2)->GetUVDirection().x, 0);
  for (const char* name : {"rope_round_l", "rope_round_r", "rope_part_scale"})
    EXPECT_FALSE(Obj(name)->IsVisible()) << name;
  // Only the base's own reset raises its flag; this one replaces it.
  EXPECT_FALSE(m->complete);
  EXPECT_TRUE(m->started);
}

// With the settings' default count of pieces, fewer starts and ends than the commands expect,
// the board commands touch only what exists.
TEST_F(RopesTest, SmallBoardsStayInBounds) {
  Settings()->SetAttribute("neutrals_count", 33);
  // Three ends: ends 3 and 4 are missing.
  cObject* ends = Obj("ends");
  for (const char* name : {"e_r", "e_g"}) {
    cObject* end = Obj(name);
    ends->RemoveChild(end);
    delete end;
  }
  cMinigameRopes* m = EnterRopes();
  EXPECT_EQ(m->pieces.size(), 33u);
  EXPECT_EQ(m->starts.size(), 5u);
  EXPECT_EQ(m->ends.size(), 3u);
  Command("SetPath");
  EXPECT_EQ(Shown("c_31"), "");
  EXPECT_EQ(Shown("c_0"), "18");
  Command("ResetMinigame");
  EXPECT_EQ(Shown("c_32"), "0");
  EXPECT_EQ(Shown("s_g"), "8");
}

// A frame sees one place of a quick glide: the beads the pointer's straight way since the last
// frame came into are drawn in order, as a slow glide draws them (from the start, along a run,
// back over the rope); a bead the way did not come into is never taken, though it lies beside
// the head (across a corner) or belongs to another rope. A held button draws nothing. The end
// of a rope left unfinished ties it when the rope's head lies beside it; a click on the end of
// a tied rope, or of one whose head is away, keeps it; only the start takes a rope away.
TEST_F(RopesTest, AQuickGlideDrawsWhatThePointerPassedAndTheEndTakesNothingAway) {
  //  s_w c_0 c_1 c_2 c_3 c_4 c_5      (y -1000; beads 30 apart, each 22 x 26 from its place)
  //              s_g    c_10 c_6      (y -970: the green rope s_g c_10 e_g, the white's corner)
  //                     e_g  c_7      (y -940)
  //                          e_w      (y -910)                      c_9 far away
  cMinigameRopes* m = EnterRopes();
  Place("s_w", 0, -1000);
  for (int i = 0; i <= 5; ++i) Place("c_" + std::to_string(i), 30.0f * float(i + 1), -1000);
  Place("c_6", 180, -970);
  Place("c_7", 180, -940);
  Place("e_w", 180, -910);
  Place("s_g", 120, -970);
  Place("c_10", 150, -970);
  Place("e_g", 150, -940);
  Place("c_9", 600, -1000);
  DrawSimpleRope("g", 10);
  ASSERT_EQ(Paths(*m), "g:s_g c_10 e_g");
  SetPointer(5, -987);
  SetPointer(5, -987);
  struct stStep {
    const char* label;
    enum { kPoint, kHeldPoint, kClick } kind;
    const char* object;  // pointed at (its middle) or clicked
    const char* path;
    const char* white;
  };
  const stStep steps[] = {
      {"begin", stStep::kClick, "s_w", "s_w", ""},
      {"from the start over two beads", stStep::kPoint, "c_2", "s_w c_0 c_1 c_2", ""},
      {"along the row", stStep::kPoint, "c_4", "s_w c_0 c_1 c_2 c_3 c_4", ""},
      {"across the corner into no neighbour", stStep::kPoint, "c_6", "s_w c_0 c_1 c_2 c_3 c_4",
       ""},
      {"into the corner", stStep::kPoint, "c_5", "s_w c_0 c_1 c_2 c_3 c_4 c_5", ""},
      {"down the column", stStep::kPoint, "c_7", "s_w c_0 c_1 c_2 c_3 c_4 c_5 c_6 c_7", ""},
      {"back up over the rope", stStep::kPoint, "c_5", "s_w c_0 c_1 c_2 c_3 c_4 c_5", ""},
      {"down again", stStep::kPoint, "c_7", "s_w c_0 c_1 c_2 c_3 c_4 c_5 c_6 c_7", ""},
      {"the button held", stStep::kHeldPoint, "c_5", "s_w c_0 c_1 c_2 c_3 c_4 c_5 c_6 c_7", ""},
      {"a bead far away", stStep::kPoint, "c_9", "s_w c_0 c_1 c_2 c_3 c_4 c_5 c_6 c_7", ""},
      {"left by a click on a bead", stStep::kClick, "c_9", "",
       "s_w c_0 c_1 c_2 c_3 c_4 c_5 c_6 c_7"},
      {"its end beside the head ties it", stStep::kClick, "e_w", "",
       "s_w c_0 c_1 c_2 c_3 c_4 c_5 c_6 c_7 e_w"},
      {"its end again keeps it", stStep::kClick, "e_w", "",
       "s_w c_0 c_1 c_2 c_3 c_4 c_5 c_6 c_7 e_w"},
      {"resumed at a bead", stStep::kClick, "c_2", "s_w c_0 c_1 c_2", "s_w c_0 c_1 c_2"},
      {"left", stStep::kClick, "c_9", "", "s_w c_0 c_1 c_2"},
      {"its end away from the head keeps it", stStep::kClick, "e_w", "", "s_w c_0 c_1 c_2"},
      {"its start takes it away", stStep::kClick, "s_w", "", ""},
  };
  for (const stStep& s : steps) {
    SCOPED_TRACE(s.label);
    if (s.kind == stStep::kClick) {
      Click(s.object);
    } else {
      const RO50::TVec2 at = Obj(s.object)->GetPosition();
      if (s.kind == stStep::kHeldPoint) SetButton(cInputManager::kLeft, cInputManager::kHeld);
      SetPointer(int(at.x) + 11, int(at.y) + 13);
      Frames(1, 0.01f);
      SetButton(cInputManager::kLeft, cInputManager::kUp);
    }
    EXPECT_EQ(Names(m->path), s.path);
    EXPECT_EQ(Paths(*m), std::string("g:s_g c_10 e_g|w:") + s.white);
  }
  EXPECT_EQ(Shown("c_1"), "0") << "a bead of a rope taken away";
}

TEST_F(RopesTest, TheRopeFollowsThePointer) {
  cMinigameRopes* m = EnterRopes();
  // Above the board: the pointer's way from the start crosses no bead (one it came into,
  // no neighbour of the start, would abandon the rope).
  Place("s_w", 200, -900);
  Click("s_w");
  cObject* tip = Obj("rope_round_l");
  cObject* joint = Obj("rope_round_r");
  cObject* segment = Obj("rope_part_scale");
  EXPECT_TRUE(tip->IsVisible() && joint->IsVisible() && segment->IsVisible());
  EXPECT_EQ(tip->GetPosition(), RO50::TVec2(200, -900));
  struct stCase {
    int x, y;  // the pointer
    float tipX, tipY, scale, rotation;
  };
  const stCase cases[] = {
      {201, -900, 201, -900, 1.0f / 42, 180},
      {200, -950, 200, -950, 50.0f / 42, 90},
      {500, -900, 300, -900, 100.0f / 42, 180},
      {500, -600, 300, -800, 3.2f, 225},
      // On the head there is no direction: the angle stays.
      {200, -900, 200, -900, 0, 225},
  };
  for (const stCase& c : cases) {
    SetPointer(c.x, c.y);
    Frames(1, 0.01f);
    EXPECT_FLOAT_EQ(tip->GetPosition().x, c.tipX) << c.x << "," << c.y;
    EXPECT_FLOAT_EQ(tip->GetPosition().y, c.tipY) << c.x << "," << c.y;
    EXPECT_EQ(joint->GetPosition(), RO50::TVec2(200, -900));
    EXPECT_FLOAT_EQ(segment->GetScale().x, c.scale) << c.x << "," << c.y;
    EXPECT_FLOAT_EQ(segment->GetScale().y, 1);
    for (cObject* o : {tip, joint, segment})
      EXPECT_NEAR(o->GetRotation(), c.rotation, 0.001) << c.x << "," << c.y;
  }
  // Once no rope is drawn the rope objects stay where they are.
  Hover("c_9");
  EXPECT_EQ(m->color, 99);
  SetPointer(600, 600);
  Frames(1, 0.01f);
  EXPECT_FLOAT_EQ(tip->GetPosition().x, 200);
  EXPECT_FALSE(tip->IsVisible());
}

}  // namespace
