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
#include "widgets/button.h"
#include "widgets/widgets.h"
#include "xml/xml_helpers.h"

namespace {

class WidgetsInTheGame : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterWidgets();
    gApplication->currentState = nullptr;
    gApplication->inputManager = std::make_unique<cDrawnCursorInput>();
    controller = std::make_unique<cGameController>();
    gApplication->gameController = controller.get();
    stXmlDocument doc;
    XmlParseDocument(doc, R"(<object name="loc">
        <object name="button" type="button"><area x="0" y="0" w="100" h="50"/>
          <event type="OnMouseClick"><action type="SetVar" expr="button_click += 1"/></event>
        </object>
        <object name="skip" type="skip"><area x="500" y="500" w="100" h="50"/>
          <event type="OnMouseClick"><action type="SetVar" expr="skip_click += 1"/></event>
        </object></object>)");
    location = std::make_unique<cObject>();
    location->LoadFromXml(&doc, doc.document->RootElement());
    XmlReleaseDocument(doc);
    location->LoadResources();
    controller->sceneHost.locationRoot = location.get();
  }
  void TearDown() override {
    controller->sceneHost.locationRoot = nullptr;
    location.reset();
    gApplication->gameController = nullptr;
    controller.reset();
    gApplication->inputManager.reset();
  }
  // One frame as a state runs it, with the pointer at (x, y) and the left button's state.
  void Frame(int x, int y, int left) {
    cInputManager& input = *gApplication->inputManager;
    input.previousPointer = input.pointer;
    input.pointer = {x, y};
    input.buttonStates[cInputManager::kLeft] = left;
    controller->UpdateGui(0.01f);
    controller->UpdateScene(0.01f);
    controller->Update(0.01f);
  }
  int Look() { return dynamic_cast<GUI::cButton&>(*location->FindChild("button", false)).GetState(); }

  std::unique_ptr<cGameController> controller;
  std::unique_ptr<cObject> location;
};

TEST_F(WidgetsInTheGame, ButtonLooksThroughADragOffAndBack) {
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

  Frame(10, 10, cInputManager::kUp);
  Frame(10, 10, cInputManager::kPressed);
  Frame(10, 10, cInputManager::kReleased);
  EXPECT_EQ(Look(), 1) << "released on the button: hover";
  EXPECT_EQ(controller->GetIntVar("button_click"), 1);
}

TEST_F(WidgetsInTheGame, SkipClicksOnAnyReleaseAndTwiceUnderThePointer) {
  Frame(10, 10, cInputManager::kPressed);
  Frame(10, 10, cInputManager::kReleased);
  EXPECT_EQ(controller->GetIntVar("skip_click"), 1) << "a release on another object";
  EXPECT_EQ(controller->GetIntVar("button_click"), 1);

  // Its own rule and the controller's click on the object under the pointer both run.
  Frame(510, 510, cInputManager::kPressed);
  Frame(510, 510, cInputManager::kReleased);
  EXPECT_EQ(controller->GetIntVar("skip_click"), 3);

  controller->SetInputAllowed(false);
  Frame(700, 700, cInputManager::kPressed);
  Frame(700, 700, cInputManager::kReleased);
  EXPECT_EQ(controller->GetIntVar("skip_click"), 3) << "input locked by the script";
}

}  // namespace
