// The program's own shell services. Each call reaches the subsystem that owns it; the
// subsystems below are not built yet, so their calls do nothing and their questions answer
// "no", exactly as the shell behaves when a manager's pointer is null.
#include "app/shell_services.h"

#include "platform/framework/debug.h"

namespace {
class cShellServices final : public iShellServices {
 public:
  // TODO: the loading screen reads its settings here once the loading state is built.
  void LoadLoadingScreenSettings(const stXmlDocument&) override {}
  // TODO: the texture reloader registers here once it is built.
  void AdoptImageReloader() override {}
  void OrphanImageReloader() override {}
  // TODO: the sound library answers whether its device opened once it is built.
  bool SoundDeviceAvailable() override { return true; }
  // TODO: the sound manager, music players, particles manager, texture atlas and game
  // controller are made and deleted here once each is built.
  void CreateSoundManager() override {}
  void CreateMusicPlayers() override {}
  void CreateParticlesManager() override {}
  void CreateTextureAtlas() override {}
  void CreateGameController(const std::string&, const std::string&) override {}
  // TODO: scene objects load the pause overlay once they are built.
  std::shared_ptr<cObject> LoadPauseOverlay(const stXmlDocument&, TiXmlNode*) override {
    return nullptr;
  }
  bool LoadSoundDefinitions(const std::string&) override { return false; }

  bool HasSoundManager() override { return false; }
  void SetGroupVolume(const std::string&, float) override {}
  bool IsSoundPausedAll() override { return false; }
  void PauseAllSounds(bool) override {}
  void UpdateSoundSystem() override {}
  void UpdateSoundManager(float) override {}
  void UpdateMusicPlayer(float) override {}

  bool UpdateLocationTransition(float) override { return false; }
  void UpdateLocationSwitch() override {}
  void StartCurrentLocation() override {}
  void StoreLocationMinigame() override {}
  bool HasMainInterfaceRoot() override { return false; }
  void SetFlag(const std::string&, bool) override {}
  void SendExitMessage() override {}
  void SaveGame() override {}

  bool IsObjectVisible(cObject&) override { return false; }
  void SetObjectVisible(cObject&, bool) override {}
  void SetObjectOpacity(cObject&, float) override {}
  void UpdateObject(cObject&, float) override {}
  void DrawObject(cObject&) override {}
  void UnloadObjectResources(cObject&) override {}

  // TODO: render targets and the brightness overlay are stepped here once they are built.
  void RenderTargets() override {}
  void ReleaseRenderTargets() override {}
  void UpdateBrightness(float) override {}
  void DrawBrightness(float) override {}
  void ReleaseBrightness() override {}

  void ShutdownControllerPool() override {}
  void DeleteGameController() override {}
  void DeleteMusicPlayers() override {}
  void DeleteParticlesManager() override {}
  void DeleteTextureAtlas() override {}
  void DeleteSoundManager() override {}
};
}  // namespace

iShellServices& GetProgramServices() {
  static cShellServices services;
  return services;
}
