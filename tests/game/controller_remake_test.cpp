// The demo's controller let go and made again in one program, as a player's quit to a new
// game does: the second plays its rooms and hands a thing to the pointer as the first did.
#include <gtest/gtest.h>

#include <string>

#include "demo_player.h"
#include "game/tutorial.h"
#include "hog/hog_by_form_state.h"
#include "hog/hog_pairs_state.h"
#include "hog/hog_state.h"
#include "scene/object.h"

namespace {

class ControllerRemakeTest : public DemoPlayerTest {
 public:
  static void SetUpTestSuite() { BeginSuite("ks_controller_remake"); }
  static void TearDownTestSuite() { EndSuite(); }

  static std::string Held() {
    cObject* o = controller->sceneHost.GetCursorObject();
    return o ? o->GetName() : "";
  }
};

TEST_F(ControllerRemakeTest, ASecondControllerPlaysAsTheFirstDid) {
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "the first controller" : "the controller made again");
    gTutorial.Reset();
    controller->GotoLocation("gallery", 0, 0, 0);
    Settle();
    controller->GotoLocation("hall", 0, 0, 0);
    Settle();
    ASSERT_EQ(Room(), "hall");
    Click({210, 610});
    EXPECT_EQ(Held(), "inv_key") << "the hall's key taken by one click";
    Click({600, 60}, cInputManager::kRight);
    Frames(60);
    EXPECT_EQ(Held(), "") << "put back by a right click";
    // A hidden-object scene shows its list in this controller's GUI, never in a panel that
    // went with the first one.
    controller->GotoLocation("hog_attic", 0, 0, 0);
    Settle();
    ASSERT_EQ(Room(), "hog_attic");
    cHogState* hog = GetHogState();
    ASSERT_NE(hog, nullptr);
    cObject* gui = controller->GetMainGuiRoot();
    ASSERT_NE(gui, nullptr);
    EXPECT_EQ(hog->inventoryPanel, gui->FindChild("inventory", true));
    EXPECT_EQ(hog->listPanel, gui->FindChild(hog->panelName, true));
    controller->GotoLocation("hog_pairs_gallery", 0, 0, 0);
    Settle();
    ASSERT_EQ(Room(), "hog_pairs_gallery");
    ASSERT_NE(GetHogPairsState(), nullptr);
    EXPECT_EQ(GetHogPairsState()->inventoryObject, gui->FindChild("inventory", true));
    controller->GotoLocation("hog_shapes", 0, 0, 0);
    Settle();
    ASSERT_EQ(Room(), "hog_shapes");
    cHogByFormState* byForm = GetHogByFormState();
    ASSERT_NE(byForm, nullptr);
    EXPECT_EQ(byForm->inventoryObject, gui->FindChild("inventory", true));
    EXPECT_EQ(byForm->listObject, gui->FindChild("ho_list", true));
    controller->GotoLocation("hall", 0, 0, 0);
    Settle();
    ASSERT_EQ(Room(), "hall");
    if (round == 0) {
      EndDemoSuite(controller);
      controller = BeginDemoSuite();
      ASSERT_NE(controller, nullptr);
    }
  }
}

}  // namespace
