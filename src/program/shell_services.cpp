// The program's own shell services: each call reaches the subsystem that owns it. Without a
// game controller its calls do nothing and answer "no", exactly as the shell behaves when the
// controller's pointer is null.
#include "program/shell_services.h"

#include <algorithm>

#include "app/application.h"
#include "app/game_state.h"
#include "game/game_controller.h"
#include "game/neighbour_services.h"
#include "media/image_reloader.h"
#include "media/music_player.h"
#include "media/particle_effect.h"
#include "media/particles_manager.h"
#include "media/render_targets.h"
#include "media/sound_asset.h"
#include "media/sound_manager.h"
#include "media/texture_atlas.h"
#include "panels/panel_commands.h"
#include "platform/framework/platform.h"
#include "program/register_modules.h"
#include "scene/brightness.h"
#include "scene/object.h"
#include "scene/transformation_controller.h"
#include "states/loading_screen.h"
#include "xml/xml_helpers.h"

namespace {
template <class T>
void DeleteAndClear(T*& pointer) {
  delete pointer;
  pointer = nullptr;
}

class cShellServices final : public iShellServices {
 public:
  void LoadLoadingScreenSettings(stXmlDocument& doc) override {
    ::LoadLoadingScreenSettings(XmlFindPath(doc, "root/loading"));
  }

  void AdoptImageReloader() override {
    RO50::TPlatform::GetInstance()->AdoptTextureRefreshListener(&cImageReloader::Instance());
  }
  void OrphanImageReloader() override {
    RO50::TPlatform::GetInstance()->OrphanTextureRefreshListener(&cImageReloader::Instance());
  }
  bool SoundDeviceAvailable() override {
    InitSoundSystem();
    return gFMODSystem && gFMODSystem->GetOutput() == snd::Output::kDevice;
  }
  void CreateSoundManager() override {
    cApplication& app = App();
    app.soundManager = new cSoundManager();
    // Without a sound device nothing is started at all, rather than playing silently.
    app.soundManager->SetSoundAvailable(gSoundEnabled);
    app.soundManager->SetRandom(&app.random);
  }
  void CreateMusicPlayers() override {
    cApplication& app = App();
    if (!app.soundManager) return;
    app.musicPlayer = new cMusicPlayer(*app.soundManager);
    app.secondPlayer = new cMusicPlayer(*app.soundManager);
    app.musicPlayer->SetRandom(&app.random);
    app.secondPlayer->SetRandom(&app.random);
  }
  void CreateParticlesManager() override { App().particlesManager = new cParticlesManager(); }
  void CreateTextureAtlas() override { App().textureAtlas = new cTextureAtlas(); }
  void CreateGameController(const std::string& gameConfig,
                            const std::string& advancedConfig) override {
    // The controller's scripts reach the game states through the neighbour services: a program
    // that did not install them is broken, and says so now rather than play without awards,
    // money or cut-scenes.
    if (!HasNeighbourServices()) {
      App().ShowError("The game states did not install their services: the game cannot start.");
      return;
    }
    App().gameController = new cGameController(gameConfig, advancedConfig);
  }
  std::shared_ptr<cObject> LoadPauseOverlay(stXmlDocument& doc, TiXmlNode* node) override {
    auto overlay = std::make_shared<cObject>();
    overlay->LoadFromXml(&doc, node);
    return overlay;
  }
  bool LoadSoundDefinitions(const std::string& path) override {
    if (!App().soundManager) return false;
    App().soundManager->LoadDefinitions(path);
    return true;
  }

  bool RegisterModules() override { return RegisterProgramModules(); }
  void UnregisterModules() override { UnregisterProgramModules(); }
  void SeedParticles(uint32_t seed) override { GetParticlesRandom().Seed(seed); }

  bool HasSoundManager() override { return App().soundManager != nullptr; }
  void SetGroupVolume(const std::string& group, float volume) override {
    if (App().soundManager) App().soundManager->SetGroupVolume(volume, group);
  }
  bool IsSoundPausedAll() override {
    return App().soundManager && App().soundManager->IsPausedAll();
  }
  // Pausing takes every sound at once; resuming gives each its own state back.
  void PauseAllSounds(bool pause) override {
    if (App().soundManager) App().soundManager->PauseAll(pause, true, pause);
  }
  void UpdateSoundSystem() override { ::UpdateSoundSystem(); }
  void CloseSoundOutput() override { ::CloseSoundOutput(); }
  void UpdateSoundManager(float dt) override {
    if (App().soundManager) App().soundManager->Update(dt);
  }
  void UpdateMusicPlayer(float) override {
    if (App().musicPlayer) App().musicPlayer->Update();
  }

  bool UpdateLocationTransition(float dt) override {
    return App().gameController && App().gameController->UpdateLocationTransition(dt);
  }
  void UpdateLocationSwitch() override {
    if (App().gameController) App().gameController->UpdateLocationSwitch();
  }
  void SaveAheadOfSwitch() override {
    if (App().gameController) App().gameController->SaveAheadOfSwitch();
  }
  void StartCurrentLocation() override {
    if (App().gameController) App().gameController->StartCurrentLocation();
  }
  void StoreLocationMinigame() override {
    if (App().gameController) App().gameController->StoreLocationMinigame();
  }
  void SaveGame() override {
    if (App().gameController) App().gameController->SaveGame();
  }
  bool HasMainInterfaceRoot() override { return MainRoot() != nullptr; }
  bool ShowPlayerMessage(const std::string& text) override {
    cGameController* controller = App().gameController;
    // Not over a room that is going (a switch's autosave may be what failed), nor in a
    // message that does not show: the player would never see it.
    if (!controller || controller->IsSwitching()) return false;
    // Long enough to be read at a slow pace; the message widget lets the player click it away
    // after 2 s.
    const float seconds = std::max(6.f, float(text.size()) / 12.f);
    // The main menu's screen is its location alone: its own message band tells it there
    // (none until the menu's location is in place).
    if (App().currentState && App().currentState->GetStateId() == kStateMainMenu)
      return App().gameController->ShowMessage(text, seconds, "menu_message", true) != nullptr;
    if (!CurrentStateShowsGui()) return false;
    return App().gameController->ShowMessage(text, seconds, "message", false) != nullptr;
  }
  bool ShowsPlayerMessagesLater() override { return App().gameController != nullptr; }
  void SetFlag(const std::string& name, bool value) override {
    if (App().gameController) App().gameController->SetFlag(name, value);
  }
  void SendExitMessage() override {
    // OnMessage, on the root alone.
    if (cObject* root = MainRoot()) root->OnEvent(22, false);
  }

  bool IsObjectVisible(cObject& object) override { return object.IsVisible(); }
  void SetObjectVisible(cObject& object, bool visible) override {
    object.SetVisible(visible, 0, false);
  }
  void SetObjectOpacity(cObject& object, float opacity) override { object.SetOpacity(opacity); }
  void UpdateObject(cObject& object, float dt) override { object.Update(dt); }
  void DrawObject(cObject& object) override { object.Draw(); }
  void UnloadObjectResources(cObject& object) override { object.UnloadResources(); }

  void ApplyDesignFrame() override { gRenderTargets.SetDesignFrame(DesignFrameOf(App().config)); }
  void RefreshOptionsDialog() override { OpenOptionsDialog(enEventType(11), nullptr); }

  void RenderTargets() override { gRenderTargets.Render(); }
  void ReleaseRenderTargets() override { gRenderTargets.ReleaseAll(); }
  void UpdateBrightness(float dt) override { gBrightness.Update(dt); }
  void DrawBrightness(float factor) override { gBrightness.Draw(factor); }
  void ReleaseBrightness() override { gBrightness.Release(); }

  void ShutdownControllerPool() override { cTransformationController::ShutdownPool(); }
  void DeleteGameController() override { DeleteAndClear(App().gameController); }
  void DeleteMusicPlayers() override {
    DeleteAndClear(App().musicPlayer);
    DeleteAndClear(App().secondPlayer);
  }
  void DeleteParticlesManager() override { DeleteAndClear(App().particlesManager); }
  void DeleteTextureAtlas() override { DeleteAndClear(App().textureAtlas); }
  void DeleteSoundManager() override { DeleteAndClear(App().soundManager); }

 private:
  static cApplication& App() { return *gApplication; }
  static cObject* MainRoot() {
    return App().gameController ? App().gameController->sceneHost.GetMainGuiRoot() : nullptr;
  }
};
}  // namespace

iShellServices& GetProgramServices() {
  static cShellServices services;
  return services;
}
