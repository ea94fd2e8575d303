/*
 * Checks the text widget by building it from short XML snippets and reading back either its text
 * graphic or the sprites that the null renderer recorded. Tests load an object, change it through
 * setters, then draw it through DrawnSprites, which empties the recorder first so that old draws
 * are not counted. The renderer's world matrix, the recorded draws, the debug capture and the
 * current user are global and shared between tests. The fixture therefore sets the user and puts
 * the matrix back, and the test that reads the log drains it beforehand.
 */
#include "widgets/static_text.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/application.h"
#include "media/render_targets.h"
#include "platform/framework/debug.h"
#include "platform/framework/null_renderer.h"
#include "platform/framework/renderer.h"
#include "platform/framework/text_graphic.h"
#include "widgets_test_support.h"

using RO50::TColor;
using RO50::TDrawRecord;
using RO50::TMat4;
using RO50::TVec2;

namespace {

class StaticText : public cWidgetTest {
 protected:
  void SetUp() override {
    cWidgetTest::SetUp();
    // The $USERNAME$ cases expect "Ada", so a user of that name has to be current. The profiles
    // belong to the global application, so they are opened and filled only when an earlier test
    // has not already done it.
    if (gApplication->profiles.GetCurrentUserName() != "Ada") {
      gApplication->profiles.Open();
      ASSERT_TRUE(gApplication->profiles.AddUser("Ada"));
    }
  }
  void TearDown() override {
    // AlignedTextStaysOnItsScaledBox leaves its own view in the shared renderer. Resetting it here
    // rather than in the test also covers a run that stopped early at a failed ASSERT.
    RO50::TRenderer::GetInstance()->SetWorldMatrix(TMat4::Identity());
    cWidgetTest::TearDown();
  }
  // The result is borrowed from the unique_ptr and is null if the object is of another type.
  static GUI::cStaticText* Text(const std::unique_ptr<cObject>& o) {
    return dynamic_cast<GUI::cStaticText*>(o.get());
  }
  // `textAttributes` go inside the text element and `more` follows it as sibling elements, such as
  // a colour or a shadow. Font and size are already given here, so callers must not pass them
  // again: XML forbids repeating an attribute.
  static std::unique_ptr<cObject> MakeText(const std::string& textAttributes,
                                           const std::string& more = "") {
    return Make(R"(<object type="text" name="label"><text font="sans" size="20" )" +
                textAttributes + "/>" + more + "</object>");
  }
  static std::vector<TDrawRecord> DrawnSprites(cObject& o) {
    RO50::NullRenderer::ClearDraws();
    o.Draw();
    return Sprites();
  }
};

// A sprite's left, top, right and bottom in target pixels (unrotated).
struct stBox {
  float left, top, right, bottom;
};
// Position comes from the matrix's third row and the size from the source rectangle times m[0][0].
// That one factor serves both axes, so the result holds only for uniform scale. A 40 by 20 source
// at scale 0.5 placed at (150, 40) ends at right 170 and bottom 50.
stBox SpriteBox(const TDrawRecord& d) {
  const float s = d.matrix.m[0][0];
  const float x = d.matrix.m[2][0], y = d.matrix.m[2][1];
  return {x, y, x + float(d.srcRect.Width()) * s, y + float(d.srcRect.Height()) * s};
}

TEST_F(StaticText, SetTextLooksUpUpperCasesAndReplacesConstants) {
  // The rows fix the order of the steps: a looked-up string is upper-cased before constants go in,
  // so the name keeps its case and "HELLO Ada" comes out, not "HELLO ADA". An id without an entry
  // is shown exactly as given, even with to_upper. Text passed with lookUp false is not
  // upper-cased either, but its constants are still replaced.
  struct stCase {
    bool toUpper, replace;
    const char* text;
    bool lookUp;
    const char* shown;
  } cases[] = {
      {false, false, "greeting", true, "Hello $USERNAME$"},
      {true, false, "greeting", true, "HELLO $USERNAME$"},
      {true, true, "greeting", true, "HELLO Ada"},
      {true, false, "cafe", true, "CAFÉ"},
      {true, false, "no_such_id", true, "no_such_id"},
      {true, false, "greeting", false, "greeting"},
      {false, true, "hi $USERNAME$", false, "hi Ada"},
      {false, false, "marked", true, "marked"},
      {true, true, "marked", true, "marked"},
  };
  // Both flags are XML attributes here, so a row needs an object of its own.
  for (const stCase& c : cases) {
    std::unique_ptr<cObject> o = MakeText(std::string("to_upper=\"") +
                                          (c.toUpper ? "true" : "false") +
                                          "\" replace_constants=\"" +
                                          (c.replace ? "true" : "false") + "\"");
    Text(o)->SetText(c.text, c.lookUp);
    EXPECT_EQ(Text(o)->GetTextGraphic()->GetText(), c.shown)
        << c.text << " upper " << c.toUpper << " replace " << c.replace << " lookup "
        << c.lookUp;
  }
}

TEST_F(StaticText, LoadShowsTheIdOfAMissingEntryAndSaysSoOnce) {
  struct stCase {
    const char* attributes;
    const char* shown;
    bool logged;
  } cases[] = {
      {R"(text="greeting")", "Hello $USERNAME$", false},
      {R"(text="no_such_id" to_upper="true")", "no_such_id", true},
      {R"(text="marked")", "marked", false},
      {"", "", false},
  };
  for (const stCase& c : cases) {
    // Throws away whatever was logged before, so the capture taken after the load holds this
    // load's messages alone.
    RO50::pfTakeDbgCapture();
    std::unique_ptr<cObject> o = MakeText(c.attributes);
    EXPECT_EQ(Text(o)->GetTextGraphic()->GetText(), c.shown) << c.attributes;
    const std::string log = RO50::pfTakeDbgCapture();
    EXPECT_EQ(log.find("GraphicsText: strings.xml doesn't contain text for id no_such_id") !=
                  std::string::npos,
              c.logged)
        << c.attributes << ": " << log;
    // The same missing id given through SetText must stay silent, even in the row whose load has
    // just reported it.
    Text(o)->SetText("no_such_id", true);
    EXPECT_EQ(RO50::pfTakeDbgCapture(), "") << "only the load reports";
  }

  // Without a text element the widget still owns a graphic, with empty text, a 1 by 1 box and
  // opaque black, so callers can use it without a null check.
  std::unique_ptr<cObject> bare = Make(R"(<object type="text"/>)");
  RO50::TTextGraphic* g = Text(bare)->GetTextGraphic();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->GetText(), "");
  EXPECT_EQ(g->GetBoxWidth(), 1);
  EXPECT_EQ(g->GetBoxHeight(), 1);
  EXPECT_EQ(g->GetColor(), TColor(0, 0, 0, 1));

  RO50::pfTakeDbgCapture();
  // Out-of-range numbers are replaced and logged under the object's name, while the load itself
  // goes on. The limits differ: a width of -5 becomes 1, a height of 0 is accepted as it is, and a
  // size of 0 becomes 10.
  std::unique_ptr<cObject> bad = Make(
      R"(<object type="text" name="label"><text text="wide" width="-5" height="0" size="0"/></object>)");
  EXPECT_EQ(Text(bad)->GetTextGraphic()->GetBoxWidth(), 1) << "not a box far off the screen";
  EXPECT_EQ(Text(bad)->GetTextGraphic()->GetBoxHeight(), 0) << "a 0 box is a point";
  EXPECT_EQ(Text(bad)->GetTextGraphic()->GetSize(), 10);
  const std::string log = RO50::pfTakeDbgCapture();
  EXPECT_NE(log.find("object 'label': text width -5 is below 0, using 1"), std::string::npos)
      << log;
  EXPECT_NE(log.find("object 'label': text size 0 is below 1, using 10"), std::string::npos)
      << log;

  // Loading twice into one object takes the new name but leaves the text and the box as they were:
  // "cafe" and width 10 are ignored.
  std::unique_ptr<cObject> twice = MakeText(R"(text="greeting" width="80")");
  stParsed again(R"(<object type="text" name="renamed"><text text="cafe" width="10"/></object>)");
  twice->LoadFromXml(&again.doc, again.node);
  EXPECT_EQ(twice->GetName(), "renamed");
  EXPECT_EQ(Text(twice)->GetTextGraphic()->GetText(), "Hello $USERNAME$")
      << "a second load keeps the first load's text";
  EXPECT_EQ(Text(twice)->GetTextGraphic()->GetBoxWidth(), 80);
}

// Aligned text sits where its alignment puts it on the scaled box, in target pixels, whatever
// the view: the object at (100, 40) with a 200 by 50 box.
TEST_F(StaticText, AlignedTextStaysOnItsScaledBox) {
  // At scale 0.5 the box covers 100 by 25 pixels from (100, 40), so its centre is (150, 52.5) and
  // its far corner (200, 65). The view in the last row scales first and moves afterwards: x
  // becomes 150 * 1.5 + 20 = 245 and y becomes 40 * 1.5 + 30 = 90.
  struct stCase {
    const char* align;
    float scale;
    TMat4 view;
    // Which edge or centre of the line is checked, and where it must be.
    float wantX, wantY;
    int xRef, yRef;  // 0 left/top, 1 centre, 2 right/bottom
  } cases[] = {
      {R"(halign="left" valign="top")", 1.0f, TMat4::Identity(), 100, 40, 0, 0},
      {R"(halign="center" valign="center")", 0.5f, TMat4::Identity(), 150, 52.5f, 1, 1},
      {R"(halign="right" valign="bottom")", 0.5f, TMat4::Identity(), 200, 65, 2, 2},
      // A letterboxing view: scale 1.5, moved by (20, 30).
      {R"(halign="center" valign="top")", 0.5f,
       TMat4::Scale(1.5f, 1.5f) * TMat4::Translation(20, 30), 245, 90, 1, 0},
  };
  for (const stCase& c : cases) {
    std::unique_ptr<cObject> o =
        MakeText(std::string(R"(text="wide" width="200" height="50" )") + c.align);
    o->SetPosition(TVec2(100, 40));
    o->SetScale(TVec2(c.scale, c.scale));
    RO50::TRenderer::GetInstance()->SetWorldMatrix(c.view);
    const std::vector<TDrawRecord> sprites = DrawnSprites(*o);
    ASSERT_EQ(sprites.size(), 1u) << c.align;
    const TDrawRecord& d = sprites[0];
    // Object scale and view scale are both folded into the sprite's matrix, 0.5 * 1.5 = 0.75 in
    // the last row. The renderer's own matrix must then be identity during the draw, or the view
    // would count twice.
    EXPECT_FLOAT_EQ(d.matrix.m[0][0], c.scale * c.view[0]) << c.align;
    EXPECT_EQ(d.world, TMat4::Identity()) << c.align << ": drawn in target pixels";
    EXPECT_EQ(RO50::TRenderer::GetInstance()->GetWorldMatrix(), c.view) << "restored";
    const stBox b = SpriteBox(d);
    const float x[] = {b.left, (b.left + b.right) / 2, b.right};
    const float y[] = {b.top, (b.top + b.bottom) / 2, b.bottom};
    // Unrotated glyphs are put on whole pixels.
    EXPECT_NEAR(x[c.xRef], c.wantX, 1.0f) << c.align;
    EXPECT_NEAR(y[c.yRef], c.wantY, 1.0f) << c.align;
  }
}

TEST_F(StaticText, RotatedTextTurnsWithItsObject) {
  std::unique_ptr<cObject> o =
      MakeText(R"(text="wide" width="200" height="50" halign="center")");
  o->SetPosition(TVec2(300, 200));
  // The pivot is the middle of the 200 by 50 box.
  o->SetPivot(TVec2(100, 25));
  o->SetScale(TVec2(0.5f, 0.5f));
  o->SetRotation(30);
  const std::vector<TDrawRecord> sprites = DrawnSprites(*o);
  ASSERT_EQ(sprites.size(), 1u);
  const TDrawRecord& d = sprites[0];
  const float lineWidth = float(d.srcRect.Width());
  const float lineHeight = float(d.srcRect.Height());
  // In the object's own units the centred line spans ((200 - w) / 2, 0) to ((200 + w) / 2, h).
  const RO50::TMat3& world = o->GetWorldMatrix();
  const TVec2 corners[][2] = {
      {TVec2(0, 0), TVec2((200 - lineWidth) / 2, 0)},
      {TVec2(lineWidth, lineHeight), TVec2((200 + lineWidth) / 2, lineHeight)},
  };
  for (const auto& c : corners) {
    const TVec2 drawn = d.matrix.Transform(c[0]);
    const TVec2 want = world.Transform(c[1]);
    // The tolerance is far tighter than the whole pixel allowed for unrotated text, so rotated
    // glyphs must not be snapped to pixels.
    EXPECT_NEAR(drawn.x, want.x, 0.01f) << "sprite corner " << c[0].x << "," << c[0].y;
    EXPECT_NEAR(drawn.y, want.y, 0.01f) << "sprite corner " << c[0].x << "," << c[0].y;
  }
}

TEST_F(StaticText, ShadowIsDrawnFirstAndSetShadowTurnsItOnAndOff) {
  std::unique_ptr<cObject> o =
      MakeText(R"(text="wide" width="200" height="50")", R"(<color r="255"/>)");
  o->SetPosition(TVec2(10, 10));
  o->SetScale(TVec2(1.5f, 1.5f));
  EXPECT_EQ(DrawnSprites(*o).size(), 1u) << "no shadow element: no shadow";

  Text(o)->SetShadow(TVec2(2, 2), TColor(0, 0, 0, 0.5f));
  std::vector<TDrawRecord> sprites = DrawnSprites(*o);
  ASSERT_EQ(sprites.size(), 2u);
  EXPECT_EQ(sprites[0].color, TColor(0, 0, 0, 0.5f)) << "the shadow comes first";
  EXPECT_EQ(sprites[1].color, TColor(1, 0, 0, 1)) << "the text's colour is put back";
  // The offset is in object units, so 2 at scale 1.5 puts the shadow 3 pixels away.
  EXPECT_FLOAT_EQ(sprites[0].matrix.m[2][0] - sprites[1].matrix.m[2][0], 3.0f)
      << "offset times the scale";
  EXPECT_FLOAT_EQ(sprites[0].matrix.m[2][1] - sprites[1].matrix.m[2][1], 3.0f);

  // A zero offset means "off". The colour passed with it is ignored, and the earlier offset and
  // colour stay readable.
  Text(o)->SetShadow(TVec2(0, 0), TColor(1, 1, 1, 1));
  EXPECT_FALSE(Text(o)->IsShadowOn());
  EXPECT_EQ(Text(o)->GetShadowOffset(), TVec2(2, 2)) << "the old settings stay";
  EXPECT_EQ(Text(o)->GetShadowColor(), TColor(0, 0, 0, 0.5f));
  EXPECT_EQ(DrawnSprites(*o).size(), 1u);

  std::unique_ptr<cObject> bare =
      MakeText(R"(text="wide" width="200" height="50")", R"(<shadow x="1" y="1"/>)");
  EXPECT_TRUE(Text(bare)->IsShadowOn());
  sprites = DrawnSprites(*bare);
  // The transparent shadow is still submitted as a sprite, so the count is two.
  ASSERT_EQ(sprites.size(), 2u);
  EXPECT_FLOAT_EQ(sprites[0].color.a, 0.0f) << "a shadow element without `a` is transparent";
}

TEST_F(StaticText, AlphaIsTheParentsTimesItsOwn) {
  std::unique_ptr<cObject> parent = Make(R"(<object>
      <object type="text"><text text="wide" font="sans" width="200" height="50"/>
        <graphics source="look_40x20.png"/></object></object>)");
  parent->SetOpacity(0.5f);
  cObject* label = parent->GetChild(0);
  label->SetOpacity(0.5f);
  std::vector<TDrawRecord> sprites = DrawnSprites(*label);
  ASSERT_EQ(sprites.size(), 2u) << "the picture, then the text";
  // 0.5 from the parent times 0.5 of its own, for the picture and the text alike.
  EXPECT_FLOAT_EQ(sprites[0].alpha, 0.25f);
  EXPECT_FLOAT_EQ(sprites[1].alpha, 0.25f);

  label->SetOpacity(0);
  // At zero opacity nothing is submitted, not even transparent sprites.
  EXPECT_TRUE(DrawnSprites(*label).empty());
}

TEST_F(StaticText, InAFadingPictureTheFadeIsAppliedOnce) {
  std::unique_ptr<cObject> panel = Make(R"(<object use_render_target="true">
      <object type="text"><text text="wide" font="sans" width="200" height="50"/></object>
      </object>)");
  // Starts a fade-out lasting one second; the half-second Update below stops it midway, at 0.5.
  panel->SetVisible(false, 1.0f, false);
  panel->Update(0.5f);
  RO50::NullRenderer::ClearDraws();
  gRenderTargets.Render();
  std::vector<TDrawRecord> sprites = Sprites();
  ASSERT_EQ(sprites.size(), 1u);
  EXPECT_NE(sprites[0].target, nullptr) << "drawn into the panel's picture";
  EXPECT_FLOAT_EQ(sprites[0].alpha, 1.0f) << "the picture carries the fade";
  sprites = DrawnSprites(*panel);
  ASSERT_EQ(sprites.size(), 1u);
  // Had the text been faded inside the picture as well, the two halves would multiply to 0.25 on
  // the screen.
  EXPECT_NEAR(sprites[0].alpha, 0.5f, 1e-5f);
}

TEST_F(StaticText, ACopyHasNoText) {
  std::unique_ptr<cObject> parent = Make(R"(<object>
      <object type="text" name="label"><text text="wide" font="sans" width="200" height="50"/>
      </object></object>)");
  // Copying brings the child widget along but not its text graphic, so SetText and Draw both have
  // to cope with a null graphic.
  cObject copy;
  copy.CopyFrom(*parent);
  auto* label = dynamic_cast<GUI::cStaticText*>(copy.GetChild(0));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetTextGraphic(), nullptr);
  label->SetText("greeting", true);
  EXPECT_EQ(label->GetTextGraphic(), nullptr);
  EXPECT_TRUE(DrawnSprites(*label).empty());
}

}  // namespace
