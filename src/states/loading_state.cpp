#include "states/loading_state.h"

#include "app/application.h"
#include "scene/object.h"
#include "states/loading_screen.h"
#include "states/state_services.h"

namespace {
constexpr const char* kPreloadScript = "Load(\"preload.loader.lua\", \"common\")";
constexpr const char* kMainMenu = "main_menu";
constexpr float kMainMenuAppearTime = 0.3f;
}  // namespace

cLoadingState::cLoadingState() { BindCommand("FinishLoading", &cLoadingState::FinishLoading); }

cLoadingState::~cLoadingState() = default;

void cLoadingState::Enter() {
  if (active) return;
  cGameState::Enter();
  m_stage = 0;
  m_stageFrame = 0;
  m_screen = std::make_unique<cLoadingScreen>();
  m_screen->Load();
}

void cLoadingState::Leave() {
  if (!active) return;
  cGameState::Leave();
  m_screen.reset();
  gApplication->RemoveStateFromHistory(kStateLoading);
}

void cLoadingState::Draw() {
  if (m_screen) m_screen->Draw();
}

void cLoadingState::Update(float dt) {
  if (!m_screen) return;
  iStateServices& services = StateServices();
  float progress = m_screen->GetProgress();
  bool advance = true;
  // Once every location is built, the main menu's pictures are made and sent to the display a
  // frame's share at a time, so that it comes in whole when the hold ends (made after it, they
  // kept the menu from showing whole until about 0.35 s past its appear time).
  if (m_stage >= kReadAheadStage) services.ReadLocationAhead(kMainMenu);
  switch (m_stage) {
    case 0:
      progress = 0.1f;
      break;
    case 1: {
      if (m_stageFrame == 0) {
        services.LoadCursors("gui/cursors/cursors.xml");
        services.ShowCursor(false);
        services.InitParticles();
      }
      // The controller's start-up, a step a frame: at once its GUI root, in-game menu and
      // binding took a frame of over 60 ms.
      const float f = services.InitControllerStep();
      progress = 0.1f + 0.05f * f;
      advance = f >= 1.0f;
      if (advance) services.RunLua(kPreloadScript);
      break;
    }
    case 2: {
      // First the check of every player's saved progress, a bounded step a frame: a location
      // restored from a save reads its section, which would finish the check in one frame.
      progress = 0.15f;
      if (!services.CheckPlayersStep()) {
        advance = false;
        break;
      }
      // One location per frame; this stage repeats until all are built.
      const float f = services.PreloadLocations(services.HasUsers(), false);
      progress = 0.15f + 0.8f * f;
      advance = f >= 1.0f;
      break;
    }
    case 3:
      if (services.HasUsers()) services.LoadGlobalSave();
      progress = 0.97f;
      break;
    case 4:
      services.GrowRenderTargetPool();
      services.ApplySettings();
      progress = 0.98f;
      break;
    case 5:
      progress = 1.0f;
      break;
    default:
      // Waiting for the switch: the scene's script calls FinishLoading when it has shown
      // the end; without a scene it is called at once (again every frame until the switch).
      if (m_screen->GetScene())
        m_screen->GetScene()->Update(dt);
      else
        FinishLoading(enEventType(0), nullptr);
      // The unchanged progress still goes to the screen: the tips keep turning and
      // $loading_complete is raised every frame until the switch.
      break;
  }
  // FinishLoading may have run a location switch that left this state already.
  if (!m_screen) return;
  m_screen->Update(progress);
  if (advance && m_stage < kWaitStage) {
    ++m_stage;
    m_stageFrame = 0;
  } else {
    ++m_stageFrame;
  }
}

bool cLoadingState::FinishLoading(enEventType, cObject*) {
  StateServices().GotoLocation(kMainMenu, 0.0f, kMainMenuAppearTime);
  return true;
}
