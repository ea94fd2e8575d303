/*
 * Ties state ids to functions that create the matching state class. No state is built here: only
 * the factories are handed over, so a state's constructor runs when its factory is called.
 */
#include "states/register_states.h"

#include "app/state_registry.h"
#include "states/achievements_state.h"
#include "states/collections_state.h"
#include "states/collector_state.h"
#include "states/credits_state.h"
#include "states/cutscene_state.h"
#include "states/loading_state.h"
#include "states/main_menu_state.h"
#include "states/play_state.h"
#include "states/shop_state.h"
#include "states/splash_screen.h"

namespace {
// Each class gets its own plain function from this template. Every call allocates a new object and
// keeps no pointer to it, so ownership passes to the caller.
template <class T>
cGameState* Make() {
  return new T();
}
}  // namespace

void RegisterMainStates() {
  SetStateFactory(kStatePlay, Make<cPlayState>);
  SetStateFactory(kStateAchievements, Make<cAchievementsState>);
  SetStateFactory(kStateCollections, Make<cCollectionsState>);
  SetStateFactory(kStateMainMenu, Make<cMainMenuState>);
  SetStateFactory(kStateCutscene, Make<cCutsceneState>);
  SetStateFactory(kStateSplashScreen, Make<cSplashScreenState>);
  SetStateFactory(kStateLoading, Make<cLoadingState>);
  SetStateFactory(kStateMGCollector, Make<cMGCollector>);
  SetStateFactory(kStateHOCollector, Make<cHOCollector>);
  SetStateFactory(kStateShop, Make<cShopState>);
  SetStateFactory(kStateCredits, Make<cCreditsState>);
}
