// The widgets driven by the real game controller's frame: the scene update claims the object
// under the pointer, the input dispatch sends the mouse events.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/application.h"
#include "app/cursors.h"
#include "app/input_manager.h"
#include "game/game_controller.h"
#include "scene/object.h"
#include "platform/framework/platform.h"
#include "platform/framework/string_table.h"
#include "platform/framework/text_graphic.h"
#include "scene/graphics.h"
#include "widgets/button.h"
#include "widgets/frame.h"
#include "widgets/static_text.h"
#include "widgets/widgets.h"
#include "xml/xml_helpers.h"

namespace {

// Puts a real controller, an input manager and a small scene behind gApplication. A test describes
// the pointer and the left button frame by frame, then reads the script variables that the XML
// handlers have changed. The fixture owns the controller and the scene, while gApplication and the
// scene host hold plain pointers to them.
class WidgetsInTheGame : public ::testing::Test {
 protected:
  void SetUp() override {
    // The widget types have to be known before LoadFromXml meets type="button" and type="skip".
    RegisterWidgets();
    gApplication->currentState = nullptr;
    gApplication->inputManager = std::make_unique<cDrawnCursorInput>();
    controller = std::make_unique<cGameController>();
    gApplication->gameController = controller.get();
    stXmlDocument doc;
    // The button covers x 0 to 100 and y 0 to 50, the skip object x 500 to 600 and y 500 to 550.
    // The tests pick their pointer positions by these areas, and each handler counts its own
    // clicks in a variable.
    XmlParseDocument(doc, R"(<object name="loc">
        <object name="button" type="button"><area x="0" y="0" w="100" h="50"/>
          <event type="OnMouseClick"><action type="SetVar" expr="button_click += 1"/></event>
        </object>
        <object name="skip" type="skip"><area x="500" y="500" w="100" h="50"/>
          <event type="OnMouseClick"><action type="SetVar" expr="skip_click += 1"/></event>
        </object></object>)");
    location = std::make_unique<cObject>();
    // The tree is read out of the document here, so the document can be released before the
    // resources are loaded.
    location->LoadFromXml(&doc, doc.document->RootElement());
    XmlReleaseDocument(doc);
    location->LoadResources();
    controller->sceneHost.locationRoot = location.get();
  }
  void TearDown() override {
    // The order matters: the host's pointer is cleared before the scene it names is destroyed, and
    // the scene goes while the controller still exists. The controller in turn is destroyed only
    // after gApplication has let go of it.
    controller->sceneHost.locationRoot = nullptr;
    location.reset();
    gApplication->gameController = nullptr;
    controller.reset();
    gApplication->inputManager.reset();
  }
  // One frame as a state runs it, with the pointer at (x, y) and the left button's state.
  void Frame(int x, int y, int left) {
    cInputManager& input = *gApplication->inputManager;
    // The old position must be kept before the new one is written; otherwise both would be equal
    // and every frame would look as if the pointer had stood still, which would stop a drag.
    input.previousPointer = input.pointer;
    input.pointer = {x, y};
    // Nothing here moves the button on from one state to the next, so a test has to pass kPressed,
    // kHeld and kReleased itself, in a sensible order.
    input.buttonStates[cInputManager::kLeft] = left;
    controller->UpdateGui(0.01f);
    // Runs before Update so that the mouse events of this frame go to the object under the new
    // pointer position, not to the one from the frame before.
    controller->UpdateScene(0.01f);
    controller->Update(0.01f);
  }
  // The looks compared below are 0 with the pointer away, 1 for hover and 2 for pressed. The
  // reference cast throws if the child is not a button.
  int Look() { return dynamic_cast<GUI::cButton&>(*location->FindChild("button", false)).GetState(); }

  std::unique_ptr<cGameController> controller;
  std::unique_ptr<cObject> location;
};

TEST_F(WidgetsInTheGame, ButtonLooksThroughADragOffAndBack) {
  // The rows are one continuous gesture: each frame starts from the state the row before it left,
  // so they cannot be reordered or run alone.
  struct stFrame {
    int x, y, left, look;
  } frames[] = {
      {10, 10, cInputManager::kUp, 1},         // enter
      {10, 10, cInputManager::kPressed, 2},    // down
      {300, 300, cInputManager::kHeld, 0},     // dragged off
      {10, 10, cInputManager::kHeld, 2},       // back while held
      {300, 300, cInputManager::kHeld, 0},     // off again
      {300, 300, cInputManager::kReleased, 0}, // released elsewhere
  };
  for (size_t i = 0; i < std::size(frames); ++i) {
    Frame(frames[i].x, frames[i].y, frames[i].left);
    EXPECT_EQ(Look(), frames[i].look) << "frame " << i;
  }
  EXPECT_EQ(controller->GetIntVar("button_click"), 0) << "no click for a release elsewhere";

  // The pointer comes back with the button up first, so that the press starts a new click on the
  // button and is not part of the old drag.
  Frame(10, 10, cInputManager::kUp);
  Frame(10, 10, cInputManager::kPressed);
  Frame(10, 10, cInputManager::kReleased);
  EXPECT_EQ(Look(), 1) << "released on the button: hover";
  EXPECT_EQ(controller->GetIntVar("button_click"), 1);
}

TEST_F(WidgetsInTheGame, SkipClicksOnAnyReleaseAndTwiceUnderThePointer) {
  Frame(10, 10, cInputManager::kPressed);
  Frame(10, 10, cInputManager::kReleased);
  // The release at (10, 10) is far outside the skip object's area, so only its own rule can have
  // counted it.
  EXPECT_EQ(controller->GetIntVar("skip_click"), 1) << "a release on another object";
  EXPECT_EQ(controller->GetIntVar("button_click"), 1);

  // Its own rule and the controller's click on the object under the pointer both run.
  Frame(510, 510, cInputManager::kPressed);
  Frame(510, 510, cInputManager::kReleased);
  // One from the first release and two from this one make 3.
  EXPECT_EQ(controller->GetIntVar("skip_click"), 3);

  controller->SetInputAllowed(false);
  // (700, 700) lies on neither object, so without the lock the skip object's own rule would have
  // raised the count to 4.
  Frame(700, 700, cInputManager::kPressed);
  Frame(700, 700, cInputManager::kReleased);
  EXPECT_EQ(controller->GetIntVar("skip_click"), 3) << "input locked by the script";
}

// Two framed dialogs of one style, the second shown over the first: each style close button
// hides its own dialog only, and the style's own click action runs once per click.
TEST_F(WidgetsInTheGame, FramedDialogsCloseOnlyThemselves) {
  const std::string style = "../tests/fixtures/widgets/frame_style.xml";
  controller->sceneHost.locationFolder = std::string(KS_FIXTURES) + "/widgets/";
  // Set to a known value so that the fade time of a closed dialog can be compared with it below.
  controller->defaultFadeTime = 0.25f;
  stXmlDocument doc;
  XmlParseDocument(doc, ("<object name='yard'>"
                         "<object name='sign' type='frame' style='" + style + "' width='300' "
                         "height='200' modal='true' visible='false'><object name='words'/>"
                         "</object>"
                         "<object name='map' type='frame' style='" + style + "' width='300' "
                         "height='200' modal='true' visible='false'><object name='drawing'/>"
                         "</object></object>").c_str());
  auto yard = std::make_unique<cObject>();
  yard->LoadFromXml(&doc, doc.document->RootElement());
  XmlReleaseDocument(doc);
  yard->LoadResources();
  // The yard takes the place of the fixture's scene for this test and has to be swapped back
  // before it is destroyed.
  controller->sceneHost.locationRoot = yard.get();
  cObject* sign = yard->FindChild("sign", false);
  cObject* map = yard->FindChild("map", false);
  // Both dialogs are modal, so the order of these two calls decides which is the active root: the
  // one shown last.
  sign->SetVisible(true, 0, false);
  map->SetVisible(true, 0, false);
  ASSERT_EQ(controller->GetActiveRoot(), map);
  ASSERT_NE(map->GetCloseButton(), nullptr);
  ASSERT_NE(map->GetCloseButton(), sign->GetCloseButton());

  // The close button sits at the frame's width minus 18, 2 above its top; 16 by 16.
  auto click = [this](int x, int y) {
    // The pointer arrives with the button up before it presses, and a last idle frame lets the
    // click settle before the next one.
    Frame(x, y, cInputManager::kUp);
    Frame(x, y, cInputManager::kPressed);
    Frame(x, y, cInputManager::kReleased);
    Frame(x, y, cInputManager::kUp);
  };
  // The frames are 300 wide, so the close button spans x 282 to 298 and y -2 to 14. Both dialogs
  // have it in the same place, so one point serves for both clicks and only the order of the
  // dialogs decides which is hit.
  click(290, 5);
  EXPECT_FALSE(map->IsVisible()) << "the map's button closes the map";
  EXPECT_FLOAT_EQ(map->GetFadeMaxTime(), 0.25f) << "with the game's default fade time";
  EXPECT_TRUE(sign->IsVisible()) << "the sign under it stays";
  EXPECT_EQ(controller->GetIntVar("closes"), 1);
  EXPECT_EQ(controller->GetActiveRoot(), sign);
  click(290, 5);
  EXPECT_FALSE(sign->IsVisible());
  EXPECT_EQ(controller->GetIntVar("closes"), 2) << "the style's action once per click";
  ASSERT_EQ(GUI::gFrameStyleCache.size(), 1u);
  // Both dialogs came from this one cached template. An action added to it for one dialog would be
  // passed on to frames made later, and a click would then run it for the wrong dialog.
  EXPECT_EQ(GUI::gFrameStyleCache[0].style->FindChild("close_btn", true)
                ->GetEvent(OnMouseClick)->actions.size(), 1u)
      << "the template's handler never grows";
  // The fixture's own scene goes back in before the yard is destroyed, so the host never points at
  // a dead tree.
  controller->sceneHost.locationRoot = location.get();
  yard.reset();
  controller->sceneHost.locationFolder.clear();
}

// The tooltip is a frame fitted to its text: the text's size plus the side edges' widths
// (10 and 12) and the upper and lower edges' heights (10 and 10).
TEST_F(WidgetsInTheGame, ItemTooltipFitsItsText) {
  // Both tables are loaded before the tooltip's XML. The font is named there only as "sans", and
  // the text expected below appears nowhere in the markup, so it has to come from the strings
  // file.
  RO50::TTextGraphic::SetFontTable(std::string(KS_FIXTURES) + "/ttf_fonts/fonts.xml");
  ASSERT_TRUE(RO50::TPlatform::GetInstance()->GetStringTable()->Load(
      std::string(KS_FIXTURES) + "/widgets/strings.xml"));
  controller->sceneHost.locationFolder = std::string(KS_FIXTURES) + "/widgets/";
  stXmlDocument doc;
  XmlParseDocument(doc, "<object name='gui'><object name='tooltip' type='frame' "
                        "style='../tests/fixtures/widgets/frame_style_tooltip.xml' width='100' "
                        "height='30' close_button='false'><graphics source='frame_back.png'/>"
                        "<object name='tooltip_text' type='text'><text font='sans' size='20' "
                        "width='400' height='30'/></object></object></object>");
  auto gui = std::make_unique<cObject>();
  gui->LoadFromXml(&doc, doc.document->RootElement());
  XmlReleaseDocument(doc);
  gui->LoadResources();
  auto& tooltip = dynamic_cast<GUI::cFrame&>(*gui->FindChild("tooltip", false));
  // The checks below take child 0 as the text. The border pieces are children too, and if they
  // came first the cast would throw.
  ASSERT_EQ(tooltip.GetChild(0)->GetName(), "tooltip_text") << "the border comes last";
  controller->tooltip = &tooltip;
  // The ability, the button and its icon all share the name "wide".
  controller->abilities.GetEntries().push_back({"wide", true});
  auto button = std::make_unique<cObject>();
  button->SetName("wide");
  auto* icon = new cGraphics();
  icon->SetName("wide");
  button->AddGraphics(icon);
  // The button is 40 by 40 with its top left corner at (400, 600). A tooltip 140 wide would be
  // placed at 400 + (40 - 140) / 2 = 350, so that it sticks out by 50 on both sides.
  button->SetArea(RO50::TRect(400, 600, 440, 640), false);
  // The hovered object is set by hand and the update is called directly, so no frame has to be run
  // and the pointer plays no part.
  controller->sceneHost.hovered = button.get();
  controller->UpdateItemTooltip();

  auto& text = dynamic_cast<GUI::cStaticText&>(*tooltip.GetChild(0));
  EXPECT_EQ(text.GetTextGraphic()->GetText(), "MMMMMMMM");
  const RO50::TRect tb = text.GetTextGraphic()->GetTextBounds(1.0f);
  EXPECT_EQ(tooltip.GetWidth(), tb.right - tb.left + 22);
  EXPECT_EQ(tooltip.GetHeight(), tb.bottom - tb.top + 20);
  // The right edge is 12 wide, so its upper piece starts at the new width less 12. At the width of
  // 100 from the XML it would have been at 88.
  EXPECT_EQ(tooltip.GetPiece(GUI::cFrame::kRightUp)->GetPosition().x, float(tooltip.GetWidth() - 12))
      << "the border follows";
  // Centred over the button, wholly above it.
  EXPECT_FLOAT_EQ(tooltip.GetPosition().x, float(400 + (40 - tooltip.GetWidth()) / 2));
  EXPECT_FLOAT_EQ(tooltip.GetPosition().y, float(600 - tooltip.GetHeight()));
  // The background: the frame's size less the right and lower edges, over its 8 by 8.
  EXPECT_FLOAT_EQ(tooltip.GetGraphics(0)->GetScale().x, float(tooltip.GetWidth() - 12) / 8);
  // At the height of 30 from the XML this would be (30 - 10) / 8 = 2.5, so the scale has to be
  // worked out again when the frame is fitted.
  EXPECT_FLOAT_EQ(tooltip.GetGraphics(0)->GetScale().y, float(tooltip.GetHeight() - 10) / 8);

  // The controller holds plain pointers to the button and the tooltip, so they are cleared before
  // the two are destroyed below.
  controller->sceneHost.hovered = nullptr;
  controller->tooltip = nullptr;
  controller->abilities.GetEntries().clear();
  controller->sceneHost.locationFolder.clear();
  button.reset();
  gui.reset();
}

}  // namespace

namespace {

// Dragged objects driven by the controller's frame: a tile follows a held press; an amulet in
// the cursor mode rides the controller's cursor and is used on the object under the pointer.
class DraggedInTheGame : public WidgetsInTheGame {
 protected:
  void SetUp() override {
    // The base builds the controller and its own scene first. That scene stays alive, but the
    // garden replaces it as the root.
    WidgetsInTheGame::SetUp();
    stXmlDocument doc;
    // The statue covers x 600 to 700 and y 100 to 200. The other two have relative areas, which
    // move with them: the tile starts at (100, 300), 50 by 50, and the amulet at (100, 100), 40 by
    // 40. The statue counts a use only while the condition "amulet" holds.
    XmlParseDocument(doc, R"(<object name="garden">
        <object name="statue"><area x="600" y="100" w="100" h="100"/>
          <event type="OnUseItem"><if condition="amulet">
            <action type="SetVar" expr="placed += 1"/></if></event>
        </object>
        <object name="tile" type="dragged"><transform><position x="100" y="300"/></transform>
          <area x="0" y="0" w="50" h="50" relative="true"/>
          <event type="OnDraggingStop"><action type="SetVar" expr="stops += 1"/></event>
        </object>
        <object name="amulet" type="dragged" on_cursor_if_mousedown="true"
                leave_on_place="false"><transform><position x="100" y="100"/></transform>
          <area x="0" y="0" w="40" h="40" relative="true"/>
          <event type="OnDrop"><action type="EnableObject" value="true"/></event>
        </object></object>)");
    garden = std::make_unique<cObject>();
    garden->LoadFromXml(&doc, doc.document->RootElement());
    XmlReleaseDocument(doc);
    garden->LoadResources();
    controller->sceneHost.locationRoot = garden.get();
  }
  void TearDown() override {
    // The garden has to go before the base's TearDown, which destroys the controller.
    controller->sceneHost.locationRoot = nullptr;
    garden.reset();
    WidgetsInTheGame::TearDown();
  }
  std::unique_ptr<cObject> garden;
};

TEST_F(DraggedInTheGame, ATileFollowsAHeldPress) {
  cObject* tile = garden->FindChild("tile", false);
  Frame(110, 310, cInputManager::kUp);
  Frame(110, 310, cInputManager::kPressed);
  // The pointer moved by (40, 20) since the press, so the tile goes from (100, 300) to (140, 320)
  // and keeps the point where it was grabbed under the pointer.
  Frame(150, 330, cInputManager::kHeld);
  EXPECT_FLOAT_EQ(tile->GetPosition().x, 140);
  EXPECT_FLOAT_EQ(tile->GetPosition().y, 320);
  Frame(150, 330, cInputManager::kReleased);
  Frame(300, 330, cInputManager::kUp);
  EXPECT_FLOAT_EQ(tile->GetPosition().x, 140) << "released: it stays";
  EXPECT_EQ(controller->GetIntVar("stops"), 2) << "the still frame and the release";
}

TEST_F(DraggedInTheGame, TheAmuletRidesTheCursorOntoTheStatue) {
  cObject* amulet = garden->FindChild("amulet", false);
  // The second pass starts from what the first one left, so it also proves that an amulet dropped
  // on nothing can be taken again.
  for (bool onStatue : {false, true}) {
    SCOPED_TRACE(onStatue ? "on the statue" : "on the grass");
    Frame(110, 110, cInputManager::kUp);
    Frame(110, 110, cInputManager::kPressed);
    EXPECT_EQ(controller->sceneHost.cursorObject, amulet);
    // (650, 150) is inside the statue's area; (400, 150) is over no object.
    const int x = onStatue ? 650 : 400;
    Frame(x, 150, cInputManager::kHeld);
    EXPECT_FLOAT_EQ(amulet->GetPosition().x, float(x)) << "the controller carries it";
    Frame(x, 150, cInputManager::kReleased);
    EXPECT_EQ(controller->sceneHost.cursorObject, nullptr);
    EXPECT_FLOAT_EQ(amulet->GetPosition().x, 100) << "back home";
    EXPECT_TRUE(amulet->IsEnabled()) << "enabled again by its OnDrop";
    EXPECT_EQ(controller->GetIntVar("placed"), onStatue ? 1 : 0);
    // The statue's condition held during the use, or "placed" would not have grown. The flag must
    // be down again afterwards, or later conditions would still see the item in use.
    EXPECT_FALSE(controller->GetFlag("amulet"));
  }
}

// A click (press and release in one place) leaves the amulet on the cursor; the next click
// uses it on what it is let go over; sent back, it is home and takes clicks again.
TEST_F(DraggedInTheGame, TheAmuletTakenByAClickIsUsedByAClick) {
  cObject* amulet = garden->FindChild("amulet", false);
  Frame(110, 110, cInputManager::kUp);
  Frame(110, 110, cInputManager::kPressed);
  // The pointer slips by 1 and 2 pixels between press and release, which still counts as a click
  // and not as a drag, so the amulet is not dropped.
  Frame(111, 112, cInputManager::kReleased);
  Frame(111, 112, cInputManager::kUp);
  ASSERT_EQ(controller->sceneHost.cursorObject, amulet) << "taken by the click";
  // The amulet is carried with the button up, unlike in the test above, where it was held down all
  // the way.
  Frame(400, 150, cInputManager::kUp);
  Frame(650, 150, cInputManager::kUp);
  EXPECT_FLOAT_EQ(amulet->GetPosition().x, 650) << "it rides the pointer";
  EXPECT_EQ(controller->GetIntVar("placed"), 0) << "moving is no use";
  Frame(650, 150, cInputManager::kPressed);
  Frame(650, 150, cInputManager::kReleased);
  EXPECT_EQ(controller->GetIntVar("placed"), 1) << "a click on the statue uses it";
  EXPECT_FALSE(controller->GetFlag("amulet"));
  Frame(650, 150, cInputManager::kUp);
  // Using the amulet by a click is not what brings it home here; this call is, and it returns the
  // amulet to the x of 100 from its XML.
  controller->PutHeldBack(true);
  EXPECT_EQ(controller->sceneHost.cursorObject, nullptr);
  EXPECT_FLOAT_EQ(amulet->GetPosition().x, 100) << "sent back home";
  EXPECT_TRUE(amulet->IsEnabled());
}

}  // namespace
