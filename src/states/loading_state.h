#pragma once
// cLoadingState (state 15, "loading"): the heavy start-up work, one stage per frame, while the
// loading screen shows the progress; then the location "main_menu". It keeps loading while
// the window has no focus. The loading screen lives from Enter to Leave.
#include <memory>

#include "app/game_state.h"

class cLoadingScreen;

class cLoadingState : public cGameState {
 public:
  // The frame of the last stage: from it on the loading waits for FinishLoading.
  static constexpr int kWaitStage = 6;
  // The first stage after the locations are built: from it on the main menu's pictures are
  // made ahead.
  static constexpr int kReadAheadStage = 3;

  cLoadingState();
  ~cLoadingState() override;

  enGameStateId GetStateId() const override { return kStateLoading; }
  const char* GetName() const override { return "loading"; }
  void Enter() override;
  void Leave() override;
  void Draw() override;
  void Update(float dt) override;
  bool IsSavingEnabled() const override { return false; }
  bool UpdateWhenPaused() const override { return true; }

  // The command of the loading scene's script (and of a loading without a scene): goes to
  // the location "main_menu".
  bool FinishLoading(enEventType event, cObject* object);

  int GetStage() const { return m_stage; }
  cLoadingScreen* GetScreen() const { return m_screen.get(); }

 private:
  int m_stage = 0;
  // The frames the stage has run before this one.
  int m_stageFrame = 0;
  std::unique_ptr<cLoadingScreen> m_screen;
};
