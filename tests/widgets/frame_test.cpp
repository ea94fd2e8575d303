/*
 * Builds frame widgets from small XML strings and checks the border they assemble from a style
 * file: where the pieces land, how the edges stretch, and what saving, copying and closing do to
 * it. A frame asks the scene host for its style, keeps the loaded object as a template in a global
 * cache, and works on a copy of its own. SetSize then moves the copy's pieces, which the tests
 * read back by piece index. The host must be installed before the first frame is made, and the
 * cache has to start empty, because several tests count loads and references.
 */
#include "widgets/frame.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/property_bag.h"
#include "scene/graphics.h"
#include "scene/scene_services.h"
#include "widgets_test_support.h"

using GUI::cFrame;
using RO50::TVec2;

namespace {

// Style files are named as content names them: relative to the assets folder.
const std::string kStyle = "../tests/fixtures/widgets/frame_style.xml";
// A style with gaps: it has no ru_btn, left, right, background or close button, and its upper edge
// has no picture. The numbers of the full style still hold for the pieces that remain.
const std::string kPartialStyle = "../tests/fixtures/widgets/frame_style_partial.xml";

// The plain host, counting the object files it loads.
class cCountingHost : public cPlainSceneHost {
 public:
  // The count goes up before the call is passed on, so it tells how often a file was asked for,
  // whether or not the load succeeds.
  cObject* LoadObjectFile(const std::string& path) override {
    ++loads;
    return cPlainSceneHost::LoadObjectFile(path);
  }
  int loads = 0;
};

// The fixture owns the host and lends its address to the scene through SetSceneHost, so the
// address has to be withdrawn before the fixture is destroyed.
class Frame : public cWidgetTest {
 protected:
  void SetUp() override {
    cWidgetTest::SetUp();
    host.locationFolder = kWidgetFixtures;
    SetSceneHost(&host);
  }
  // By now the frames, which are locals of the test bodies, are gone. The host is detached while
  // it still exists, and the cache is emptied because it is global: an entry left behind would
  // spoil the next test's load count.
  void TearDown() override {
    SetSceneHost(nullptr);
    GUI::ClearFrameStyleCache();
    cWidgetTest::TearDown();
  }
  // The XML is quoted with single quotes, so attributes must use them too. A close_button
  // attribute is left out by several tests, and the frame then behaves as if it were true.
  static std::unique_ptr<cObject> MakeFrame(const std::string& attributes,
                                            const std::string& content = "",
                                            const std::string& style = kStyle) {
    return Make("<object type='frame' name='frame' style='" + style + "' " + attributes + ">" +
                content + "</object>");
  }
  // The cast is to a reference, so an object of another kind throws std::bad_cast here instead of
  // handing a null frame to the test.
  static cFrame& AsFrame(const std::unique_ptr<cObject>& o) { return dynamic_cast<cFrame&>(*o); }
  // Dereferences the piece unchecked, so ask only for pieces the style has. The same holds for
  // EdgeScale, which also needs the piece to have a picture.
  static TVec2 At(const cFrame& f, int piece) { return f.GetPiece(piece)->GetPosition(); }
  // An edge's stretch is kept on its first picture, not on the piece object. Reading the object's
  // own scale would give 1 whatever the frame's size.
  static TVec2 EdgeScale(const cFrame& f, int piece) {
    return f.GetPiece(piece)->GetGraphics(0)->GetScale();
  }

  cCountingHost host;
};

// Follows one cache entry through its life: two frames raise its references to 2 with a single
// load, each destroyed frame takes one off, and at 0 the entry goes. A third frame therefore has
// to load the file again.
TEST_F(Frame, StyleFileLoadsOnceAndItsTemplateLivesWhileAFrameUsesIt) {
  auto first = MakeFrame("width='200' height='50'");
  auto second = MakeFrame("width='100' height='40'");
  EXPECT_EQ(host.loads, 1) << "the second frame copies the cached template";
  ASSERT_EQ(GUI::gFrameStyleCache.size(), 1u);
  EXPECT_EQ(GUI::gFrameStyleCache[0].references, 2);
  EXPECT_EQ(GUI::gFrameStyleCache[0].style->GetName(), "$" + kStyle);
  ASSERT_NE(AsFrame(first).GetStyleObject(), nullptr);
  EXPECT_EQ(AsFrame(first).GetStyleObject()->GetName(), "$" + kStyle);
  // Each frame lays out its own copy; with a shared border object the 100x40 frame would move the
  // pieces of the 200x50 one.
  EXPECT_NE(AsFrame(first).GetStyleObject(), AsFrame(second).GetStyleObject());

  first.reset();
  ASSERT_EQ(GUI::gFrameStyleCache.size(), 1u) << "the other frame still uses the template";
  EXPECT_EQ(GUI::gFrameStyleCache[0].references, 1);
  second.reset();
  EXPECT_TRUE(GUI::gFrameStyleCache.empty());
  auto third = MakeFrame("width='200' height='50'");
  EXPECT_EQ(host.loads, 2) << "a style no frame uses any more is read again";
}

// A style that cannot be loaded must leave no cache entry and no border child. The frame keeps its
// content, and GetPiece answers null, not a stale pointer.
TEST_F(Frame, MissingStyleFileLeavesAPlainObject) {
  auto frame = MakeFrame("width='200' height='50'", "<object name='content'/>",
                         "../tests/fixtures/widgets/no_such_style.xml");
  const cFrame& f = AsFrame(frame);
  EXPECT_EQ(f.GetStyleObject(), nullptr);
  EXPECT_EQ(frame->GetChildCount(), 1u);
  EXPECT_TRUE(GUI::gFrameStyleCache.empty());
  EXPECT_EQ(f.GetPiece(cFrame::kLeftUp), nullptr);
}

// Each piece's place and each edge's stretch at 200x50, and what changes at 300x80 (restored
// from the style's own layout): the right pieces move by the width, the bottom ones by the
// height, the edges stretch over the new spans.
struct stLayoutCase {
  bool closeButton;
  int corner;  // the corner shown: ru, or ru_btn with the close button
  float cornerX;
  // rY is the lower end of the corner shown, where the right edge begins: 10 under ru, 14 under
  // ru_btn.
  float uScale, dScale, rY;
  // The stretches at width 300. Both spans grow by the 100 pixels added, for example from 178 to
  // 278 without a close button.
  float uScaleWide, dScaleWide;
};
const stLayoutCase kLayouts[] = {
    // ru 12 wide: ru at 200-12; u spans 188-10 = 178 over 5 pixels.
    {false, cFrame::kRightUp, 188, 178.f / 5, 178.f / 5, 10, 278.f / 5, 278.f / 5},
    // ru_btn 20 wide and 14 high: the corner at 180, rd lines up with it; r starts below it.
    {true, cFrame::kRightUpButton, 180, 170.f / 5, 170.f / 5, 14, 270.f / 5, 270.f / 5},
};

TEST_F(Frame, LayoutPlacesAndStretchesThePieces) {
  for (const stLayoutCase& c : kLayouts) {
    SCOPED_TRACE(c.closeButton ? "close_button true" : "close_button false");
    auto frame = MakeFrame(std::string("width='200' height='50' close_button='") +
                           (c.closeButton ? "true" : "false") + "'");
    cFrame& f = AsFrame(frame);
    ASSERT_NE(f.GetStyleObject(), nullptr);
    EXPECT_EQ(f.GetWidth(), 200);
    EXPECT_EQ(f.GetHeight(), 50);

    struct stPlace {
      int piece;
      TVec2 at;
    };
    // Expected places at 200x50. The lower pieces are 10 high, so they sit at 50 - 10 = 40, and
    // the right edge stays at 188 even when ru_btn moves the corner to 180.
    const stPlace places[] = {
        {cFrame::kLeftUp, {0, 0}},       {c.corner, {c.cornerX, 0}},
        {cFrame::kRightDown, {c.cornerX, 40}}, {cFrame::kLeftDown, {0, 40}},
        {cFrame::kUp, {10, 0}},          {cFrame::kDown, {10, 40}},
        {cFrame::kLeft, {0, 10}},        {cFrame::kRight, {188, c.rY}},
    };
    for (const stPlace& p : places) {
      ASSERT_NE(f.GetPiece(p.piece), nullptr) << cFrame::kPieceNames[p.piece];
      EXPECT_EQ(At(f, p.piece), p.at) << cFrame::kPieceNames[p.piece];
      EXPECT_TRUE(f.GetPiece(p.piece)->IsVisible()) << cFrame::kPieceNames[p.piece];
    }
    EXPECT_FLOAT_EQ(EdgeScale(f, cFrame::kUp).x, c.uScale);
    EXPECT_FLOAT_EQ(EdgeScale(f, cFrame::kUp).y, 1);
    EXPECT_FLOAT_EQ(EdgeScale(f, cFrame::kDown).x, c.dScale);
    // The side edges fill what the upper and lower corners leave: 50 - 10 - 10 = 30 pixels,
    // covered by a picture 5 pixels high, gives a scale of 6.
    EXPECT_FLOAT_EQ(EdgeScale(f, cFrame::kLeft).y, 30.f / 5);
    EXPECT_FLOAT_EQ(EdgeScale(f, cFrame::kRight).y, 30.f / 5) << "measured from ru in both";
    EXPECT_EQ(f.GetPiece(cFrame::kBack)->GetScale(), TVec2(200.f / 8, 50.f / 8))
        << "the background scales as a whole";
    EXPECT_EQ(f.GetPiece(cFrame::kUp)->GetScale(), TVec2(1, 1)) << "an edge object is not scaled";
    if (c.closeButton) {
      EXPECT_FALSE(f.GetPiece(cFrame::kRightUp)->IsVisible());
      ASSERT_NE(f.GetOwnCloseButton(), nullptr);
      EXPECT_EQ(f.GetOwnCloseButton(), f.GetPiece(cFrame::kCloseButton));
      EXPECT_EQ(At(f, cFrame::kCloseButton), TVec2(200 - 18, -2)) << "W plus its style x";
    } else {
      EXPECT_FALSE(f.GetPiece(cFrame::kRightUpButton)->IsVisible());
      EXPECT_EQ(f.GetPiece(cFrame::kCloseButton), nullptr);
      EXPECT_EQ(f.GetStyleObject()->FindChild("close_btn", true), nullptr) << "deleted";
      EXPECT_EQ(f.GetOwnCloseButton(), nullptr);
    }

    // 300x80 from the style's own layout.
    TVec2 before[cFrame::kPieceCount];
    // Records the places at 200x50 for comparison after the resize. Pieces the style lacks are
    // skipped, since At would dereference null.
    for (int i = 0; i < cFrame::kPieceCount; ++i)
      if (f.GetPiece(i)) before[i] = At(f, i);
    f.SetSize(300, 80, true);
    for (int i = 0; i < cFrame::kPieceCount; ++i) {
      // Leaves out the corner that is not shown. Adding 1 to kRightUp reaches ru_btn, which relies
      // on the two indices being neighbours, so reordering the pieces would break this line.
      if (!f.GetPiece(i) || i == cFrame::kRightUp + (c.closeButton ? 0 : 1)) continue;
      const bool right = i == c.corner || i == cFrame::kRightDown || i == cFrame::kRight ||
                         i == cFrame::kCloseButton;
      const bool bottom = i == cFrame::kLeftDown || i == cFrame::kRightDown || i == cFrame::kDown;
      // A piece moves by the growth of the frame on its own side. Without a close button rd goes
      // from (188, 40) to (288, 70), while the upper edge stays at (10, 0) and just gets longer.
      const TVec2 want = before[i] + TVec2(right ? 100.f : 0.f, bottom ? 30.f : 0.f);
      EXPECT_EQ(At(f, i), want) << cFrame::kPieceNames[i];
    }
    EXPECT_FLOAT_EQ(EdgeScale(f, cFrame::kUp).x, c.uScaleWide);
    EXPECT_FLOAT_EQ(EdgeScale(f, cFrame::kDown).x, c.dScaleWide);
    EXPECT_FLOAT_EQ(EdgeScale(f, cFrame::kLeft).y, 60.f / 5);
    EXPECT_FLOAT_EQ(EdgeScale(f, cFrame::kRight).y, 60.f / 5);

    // The same size again does nothing: a piece moved by hand stays where it is.
    f.GetPiece(cFrame::kLeftUp)->SetPosition(TVec2(7, 7));
    // The early return is visible only because lu was displaced first: a second layout would put
    // it back at (0, 0).
    f.SetSize(300, 80, true);
    EXPECT_EQ(At(f, cFrame::kLeftUp), TVec2(7, 7));
  }
}

// An edge whose span is zero or negative has to be hidden, because its stretch would otherwise
// become 0 or mirror the picture.
TEST_F(Frame, EdgeBetweenTouchingCornersHides) {
  auto frame = MakeFrame("width='200' height='50' close_button='false'");
  cFrame& f = AsFrame(frame);
  // ru at 22-12 = 10 touches lu's right edge; ld at 20-10 = 10 touches lu's bottom.
  f.SetSize(22, 20, true);
  for (int edge : {cFrame::kUp, cFrame::kDown, cFrame::kLeft, cFrame::kRight})
    EXPECT_FALSE(f.GetPiece(edge)->IsVisible()) << cFrame::kPieceNames[edge];
  EXPECT_FLOAT_EQ(EdgeScale(f, cFrame::kUp).x, 178.f / 5) << "hidden, not scaled to 0";
  // Overlapping corners hide them too; a larger size shows them again.
  f.SetSize(15, 12, true);
  // At 15x12 ru starts at 15 - 12 = 3 and ld at 12 - 10 = 2, both short of the 10 pixels lu takes,
  // so the spans are negative.
  for (int edge : {cFrame::kUp, cFrame::kDown, cFrame::kLeft, cFrame::kRight})
    EXPECT_FALSE(f.GetPiece(edge)->IsVisible()) << cFrame::kPieceNames[edge];
  // Hiding must not be final: the layout has to switch the edges on again once there is room
  // between the corners.
  f.SetSize(200, 50, true);
  for (int edge : {cFrame::kUp, cFrame::kDown, cFrame::kLeft, cFrame::kRight})
    EXPECT_TRUE(f.GetPiece(edge)->IsVisible()) << cFrame::kPieceNames[edge];
}

// A title hangs under the upper edge, so its position is relative to that edge and not to the
// frame. It has to be centred over the whole frame width and then corrected by the edge's x of 10.
TEST_F(Frame, ChildrenOfTheUpperEdgeAreCentredNotScaled) {
  auto frame = MakeFrame("width='200' height='50' close_button='false'");
  cFrame& f = AsFrame(frame);
  cObject* title = f.GetPiece(cFrame::kUp)->FindChild("title", false);
  ASSERT_NE(title, nullptr);
  // (W - 40) / 2 - u's x, y as the style has it.
  EXPECT_EQ(title->GetPosition(), TVec2(70, 4));
  f.SetSize(300, 80, true);
  // At width 300 the sum is (300 - 40) / 2 - 10 = 120; the y of 4 comes from the style and does
  // not follow the height.
  EXPECT_EQ(title->GetPosition(), TVec2(120, 4));
  EXPECT_EQ(title->GetScale(), TVec2(1, 1));
  const RO50::TRect b = title->GetBounds(true);
  EXPECT_EQ(b.right - b.left, 40) << "the edge's stretch does not reach its children";
}

// K below is the upper right corner in use. Several pieces take their place from it, so a style
// without the corner asked for leaves them untouched, while ld depends on the height alone.
TEST_F(Frame, MissingPiecesAreSkippedAndAPieceWithoutPictureIsNotScaled) {
  auto frame = MakeFrame("width='200' height='50'", "", kPartialStyle);
  cFrame& f = AsFrame(frame);
  for (int missing : {cFrame::kRightUpButton, cFrame::kLeft, cFrame::kRight, cFrame::kBack,
                      cFrame::kCloseButton})
    EXPECT_EQ(f.GetPiece(missing), nullptr) << cFrame::kPieceNames[missing];
  // close_button is true but the style has neither ru_btn nor close_btn: no corner K, so only
  // ld moves, and nothing that needs K is laid out.
  EXPECT_EQ(At(f, cFrame::kLeftDown), TVec2(0, 40));
  // Still at its origin: rd would need the corner's x, and with close_button true there is no
  // ru_btn to supply it.
  EXPECT_EQ(At(f, cFrame::kRightDown), TVec2(0, 0));
  EXPECT_EQ(f.GetOwnCloseButton(), nullptr);

  // The same style without a close button uses ru, which it does have, so the pieces that depend
  // on the corner are laid out again.
  auto plain = MakeFrame("width='200' height='50' close_button='false'", "", kPartialStyle);
  cFrame& p = AsFrame(plain);
  EXPECT_EQ(At(p, cFrame::kRightUp), TVec2(188, 0));
  EXPECT_EQ(At(p, cFrame::kUp), TVec2(10, 0)) << "placed though it has no picture";
  EXPECT_EQ(p.GetPiece(cFrame::kUp)->GetGraphicsCount(), 0u);
  // A piece without a picture measures (0, 0). Stretching it would divide by that size, so it is
  // placed but not scaled.
  EXPECT_EQ(p.GetPartSize(cFrame::kUp), TVec2(0, 0));
  EXPECT_FLOAT_EQ(EdgeScale(p, cFrame::kDown).x, 178.f / 5);
  EXPECT_EQ(p.GetPartSize(cFrame::kDown), TVec2(5, 10));
  // Without a background the border is drawn over the frame's content: it comes last.
  EXPECT_EQ(plain->GetChildren().back(), p.GetStyleObject());
  auto backed = MakeFrame("width='200' height='50'", "<object name='content'/>");
  EXPECT_EQ(backed->GetChildren().front(), AsFrame(backed).GetStyleObject())
      << "with a background the border goes under the content";
}

// With no width or height the load skips the layout but still finds the pieces. A later SetSize
// works from saved positions that were never filled in.
TEST_F(Frame, ZeroSizedFrameIsNotLaidOutAtLoad) {
  auto frame = MakeFrame("close_button='true'");
  cFrame& f = AsFrame(frame);
  EXPECT_EQ(f.GetWidth(), 0);
  EXPECT_EQ(At(f, cFrame::kCloseButton), TVec2(-18, -2)) << "left where the style put it";
  EXPECT_EQ(f.GetPartSize(cFrame::kLeft), TVec2(10, 5)) << "the pieces are known all the same";
  // The positions saved by the layout that never ran are (0, 0).
  f.SetSize(200, 50, true);
  // The button lands at W plus the saved x, here 200 + 0. A frame laid out at load puts it at 200
  // - 18 = 182 instead.
  EXPECT_EQ(At(f, cFrame::kCloseButton), TVec2(200, 0));
  // The corner is unaffected, because its place comes from its width: 200 - 20 = 180.
  EXPECT_EQ(At(f, cFrame::kRightUpButton), TVec2(180, 0));
}

// The border counts as a child. The modal flag survives in the cases with a second child or a
// second picture, and is dropped where there is no more than the border and one picture.
TEST_F(Frame, ModalFrameClearedWhenItHoldsNothingButItsBorder) {
  struct stCase {
    std::string content;
    bool modal;
  } cases[] = {
      {"", false},
      {"<graphics source='look_40x20.png'/>", false},
      {"<object name='text'/>", true},  // with the border, two children
      {"<graphics source='look_40x20.png'/><graphics source='look_40x20.png'/>", true},
  };
  for (const stCase& c : cases) {
    auto frame = MakeFrame("width='200' height='50' close_button='false' modal='true'", c.content);
    EXPECT_EQ(frame->IsModal(), c.modal) << c.content;
  }
}

// Both frames start from the same template button, whose handler has one action, and each copy
// ends up with two. If the handler were shared, the second frame would add its action to the first
// one's list.
TEST_F(Frame, CloseButtonHidesTheModalWindowWithItsOwnCopyOfTheHandler) {
  host.defaultFadeTime = 0.25f;
  auto frame = MakeFrame("width='200' height='50' modal='true'", "<object name='text'/>");
  cFrame& f = AsFrame(frame);
  cObject* button = f.GetOwnCloseButton();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(frame->GetCloseButton(), button) << "the window's close button";
  ASSERT_NE(button->GetEvent(OnMouseClick), nullptr);
  std::vector<std::string> actions;
  for (const cScriptAction* a : button->GetEvent(OnMouseClick)->actions)
    actions.push_back(cTestEventScript::Text(a));
  EXPECT_EQ(actions, (std::vector<std::string>{"SetVar", "ShowObject"}));
  // The template keeps its one action; a second frame gets its own handler.
  const cObject* templ = GUI::gFrameStyleCache.at(0).style->FindChild("close_btn", true);
  EXPECT_EQ(templ->GetEvent(OnMouseClick)->actions.size(), 1u);
  auto other = MakeFrame("width='200' height='50' modal='true'", "<object name='text'/>");
  cObject* otherButton = AsFrame(other).GetOwnCloseButton();
  ASSERT_NE(otherButton, nullptr);
  EXPECT_NE(otherButton->GetEvent(OnMouseClick), button->GetEvent(OnMouseClick));
  EXPECT_EQ(otherButton->GetEvent(OnMouseClick)->actions.size(), 2u);
  EXPECT_EQ(templ->GetEvent(OnMouseClick)->actions.size(), 1u);
  // The log is emptied so that it holds just what the click runs. Entries read as object name,
  // colon, action, in the order they were carried out.
  script.log.clear();
  button->OnEvent(OnMouseClick, false);
  EXPECT_EQ(script.log, (std::vector<std::string>{"close_btn:SetVar", "close_btn:ShowObject"}));
}

// When the content brings its own close button, the frame must not offer a second one: the style's
// button is deleted from the copy and the window's close button stays the one from the content.
TEST_F(Frame, WindowWithACloseButtonOfItsOwnKeepsIt) {
  auto frame = MakeFrame(
      "width='200' height='50' modal='true'",
      "<object name='text'/><object name='close' type='button'>"
      "<graphics source='look_40x20.png'/></object><object name='after'/>");
  cFrame& f = AsFrame(frame);
  cObject* close = frame->FindChild("close", false);
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(frame->GetCloseButton(), close);
  EXPECT_EQ(f.GetOwnCloseButton(), nullptr);
  EXPECT_EQ(f.GetPiece(cFrame::kCloseButton), nullptr);
  EXPECT_EQ(f.GetStyleObject()->FindChild("close_btn", true), nullptr) << "the style's deleted";
  // The border sits just before the window's own button.
  const auto& children = frame->GetChildren();
  // The order is text, border, close, after. The border covers the text's side of the list but
  // stays below the window's button, which is drawn later.
  ASSERT_EQ(children.size(), 4u);
  EXPECT_EQ(children[1], f.GetStyleObject());
  EXPECT_EQ(children[2], close);
}

// The border comes from the style file, so its state must not enter the save. It is taken out of
// the children while saving and loading and has to return to the same index, with the close button
// still known.
TEST_F(Frame, SaveWritesNoBorderAndLoadKeepsItsPlace) {
  auto frame = MakeFrame("width='200' height='50' modal='true'",
                         "<object name='text'/><object name='close' type='button'>"
                         "<graphics source='look_40x20.png'/></object>");
  cFrame& f = AsFrame(frame);
  // A copy of the list, not a reference; a reference would follow the changes and compare equal to
  // itself.
  const std::vector<cObject*> order = frame->GetChildren();
  cPropertyBag bag;
  frame->SaveState(&bag, "loc.");
  // Without any keys the loop below would pass while checking nothing.
  ASSERT_GT(bag.GetCount(), 0);
  bool textSaved = false;
  for (int i = 0; i < bag.GetCount(); ++i) {
    const std::string key = bag.GetKey(unsigned(i));
    // Every piece lies under the style object, named "$" + the style file.
    EXPECT_EQ(key.find('$'), std::string::npos) << key;
    textSaved = textSaved || key.find("::text.visible") != std::string::npos;
  }
  EXPECT_TRUE(textSaved) << "the frame's own content is saved";
  EXPECT_EQ(frame->GetChildren(), order) << "the border is back in its place after saving";
  EXPECT_EQ(frame->GetCloseButton(), frame->FindChild("close", false));
  frame->LoadState(&bag, "loc.");
  EXPECT_EQ(frame->GetChildren(), order) << "and after loading";
  EXPECT_EQ(frame->GetCloseButton(), frame->FindChild("close", false));
  // Being back in the list is not enough: the border's parent pointer has to name the frame again
  // too.
  EXPECT_EQ(f.GetStyleObject()->GetParent(), frame.get());
}

}  // namespace
