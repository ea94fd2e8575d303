// The play state's slot while the exploration state is not built: the controller's frame steps
// in their order, and the location drawn with occlusion culling on.
#include "states/play_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/graphics.h"
#include "scene/object.h"
#include "states/state_registry.h"
#include "states_test_support.h"

namespace {
class cRecordingRoot : public cObject {
 public:
  explicit cRecordingRoot(cRecordingStateServices& services) : m_services(services) {}
  void Draw() override {
    m_services.Log(gOcclusionCulling ? "root culled" : "root not culled");
  }

 private:
  cRecordingStateServices& m_services;
};

using PlayStateTest = cStatesTest;

TEST_F(PlayStateTest, UpdateRunsGuiSceneThenLogicStep) {
  cPlayStateStandIn state;
  state.Update(0.02f);
  EXPECT_EQ(services.calls,
            (std::vector<std::string>{"UpdateGui", "UpdateScene", "UpdateController"}));
}

TEST_F(PlayStateTest, DrawShowsTheLocationCulledThenTheControllerLayers) {
  cPlayStateStandIn state;
  cRecordingRoot root(services);
  services.locationRoot = &root;
  state.Draw();
  EXPECT_EQ(services.calls, (std::vector<std::string>{"root culled", "DrawLocationTransition",
                                                      "DrawController 1"}));
  EXPECT_FALSE(gOcclusionCulling);

  // Without a location only the controller's layers are drawn.
  services.calls.clear();
  services.locationRoot = nullptr;
  state.Draw();
  EXPECT_EQ(services.calls,
            (std::vector<std::string>{"DrawLocationTransition", "DrawController 1"}));
}

TEST_F(PlayStateTest, RegistryHoldsTheStartUpStatesAndThePlaySlot) {
  RegisterStates();
  EXPECT_NE(dynamic_cast<cPlayStateStandIn*>(GetGameState(kStatePlay)), nullptr);
  EXPECT_STREQ(GetGameState(kStateSplashScreen)->GetName(), "splash_screen");
  EXPECT_FALSE(GetGameState(kStateSplashScreen)->IsSavingEnabled());
  EXPECT_TRUE(GetGameState(kStateLoading)->UpdateWhenPaused());
  EXPECT_FALSE(GetGameState(kStateLoading)->IsSavingEnabled());
  EXPECT_TRUE(GetGameState(kStateLoading)->HasCallback("FinishLoading"));
  UnregisterStates();
}
}  // namespace
