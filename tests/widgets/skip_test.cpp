/*
 * Checks that a skip object clicks itself when the left button is released, wherever the pointer
 * is. The tests write the button state straight into the input manager, run one frame at a time
 * and count the entries in the event log. Visibility, the enabled state and the host's permission
 * for input each have to allow the click.
 */
#include "widgets/skip.h"

#include <gtest/gtest.h>

#include "app/application.h"
#include "app/input_manager.h"
#include "scene/scene_services.h"
#include "widgets_test_support.h"

namespace {

class Skip : public cWidgetTest {
 protected:
  // The button state lives in the global input manager and not in the fixture, so it is put back
  // to up while the base class has not yet torn anything down.
  void TearDown() override {
    gApplication->inputManager->buttonStates[cInputManager::kLeft] = cInputManager::kUp;
    cWidgetTest::TearDown();
  }
};

const char* const kSkip = R"(<object type="skip" name="skip" %s>
    <event type="OnMouseClick"><action type="Skip"/></event></object>)";

// The placeholder is filled by a plain text replacement, not by printf. The template must keep its
// "%s": without it find gives npos and replace throws.
std::string SkipXml(const std::string& attributes) {
  std::string xml = kSkip;
  xml.replace(xml.find("%s"), 2, attributes);
  return xml;
}

TEST_F(Skip, ReleaseAnywhereClicksOnlyAShownEnabledSkipWithInput) {
  struct stCase {
    bool visible, enabled, inputAllowed;
    int button;
    int clicks;
  } cases[] = {
      {true, true, true, cInputManager::kReleased, 1},
      {false, true, true, cInputManager::kReleased, 0},
      {true, false, true, cInputManager::kReleased, 0},
      {true, true, false, cInputManager::kReleased, 0},
      {true, true, true, cInputManager::kPressed, 0},
      {true, true, true, cInputManager::kHeld, 0},
      {true, true, true, cInputManager::kUp, 0},
  };
  // The first case is the only one that clicks, and each of the others differs from it in one
  // condition. The object is built anew each time because visible and enabled come from its XML.
  // The log is cleared just before Update, so only that frame counts.
  for (const stCase& c : cases) {
    std::unique_ptr<cObject> skip = Make(SkipXml(std::string("visible=\"") +
                                                 (c.visible ? "true" : "false") +
                                                 "\" enabled=\"" +
                                                 (c.enabled ? "true" : "false") + "\""));
    PlainSceneHost().inputAllowed = c.inputAllowed;
    SetPointer(900, 700);  // far from the skip button, which has no area at all
    gApplication->inputManager->buttonStates[cInputManager::kLeft] = c.button;
    script.log.clear();
    skip->Update(0.01f);
    EXPECT_EQ(int(script.log.size()), c.clicks)
        << "visible " << c.visible << " enabled " << c.enabled << " input " << c.inputAllowed
        << " button " << c.button;
  }
}

TEST_F(Skip, OneClickPerRelease) {
  std::unique_ptr<cObject> skip = Make(SkipXml(""));
  int* left = &gApplication->inputManager->buttonStates[cInputManager::kLeft];
  const int frames[] = {cInputManager::kPressed, cInputManager::kHeld, cInputManager::kReleased,
                        cInputManager::kUp, cInputManager::kUp};
  // The five frames play one whole press. The single frame with kReleased gives the click, and the
  // frames with kUp after it must not repeat it.
  for (int state : frames) {
    *left = state;
    skip->Update(0.01f);
  }
  EXPECT_EQ(script.log, std::vector<std::string>{"skip:Skip"});
}

// The skip rule does not look at the pointer: a skip button the pointer is over still clicks
// itself, and the controller's own click on the hovered object comes on top (content relies on
// handlers that are safe to run twice).
TEST_F(Skip, UnderThePointerItStillClicksItself) {
  std::unique_ptr<cObject> skip = Make(R"(<object type="skip" name="skip">
      <area x="0" y="0" w="50" h="50"/>
      <event type="OnMouseClick"><action type="Skip"/></event></object>)");
  SetPointer(10, 10);
  gApplication->inputManager->buttonStates[cInputManager::kLeft] = cInputManager::kReleased;
  skip->Update(0.01f);
  // The frame also reported the object as hovered to the host, which shows the pointer really was
  // over it.
  EXPECT_EQ(PlainSceneHost().hovered, skip.get());
  EXPECT_EQ(script.log, std::vector<std::string>{"skip:Skip"});
}

}  // namespace
