#pragma once
// What the shell tests share: a recording double for the subsystems the shell calls, a state
// that records its calls into the same log, and a fixture that puts the application object,
// the registry and the null back-end back to their start.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/game_state.h"
#include "app/shell_services.h"
#include "media/particle_effect.h"
#include "media/render_targets.h"
#include "program/register_modules.h"
#include "states/global_commands.h"

// Every call, in order, as one text each ("SaveGame", "SetFlag $game_exiting 1", ...).
class cRecordingServices : public iShellServices {
 public:
  std::vector<std::string> log;
  bool soundDevice = true;
  bool soundManager = false;
  bool pausedAll = false;
  bool mainRoot = false;
  bool messageWidget = false;  // whether the game has a message widget to show texts in
  bool messageLater = false;   // whether it shows texts in a moment, though not now
  bool overlayVisible = false;
  std::vector<float> soundUpdates;
  bool modulesComplete = true;
  std::vector<float> transitionSteps;
  std::vector<float> opacities;

  void Add(const std::string& s) { log.push_back(s); }
  void LoadLoadingScreenSettings(stXmlDocument&) override { Add("LoadLoadingScreenSettings"); }
  void AdoptImageReloader() override { Add("AdoptImageReloader"); }
  void OrphanImageReloader() override { Add("OrphanImageReloader"); }
  bool SoundDeviceAvailable() override { Add("SoundDeviceAvailable"); return soundDevice; }
  void CreateSoundManager() override { Add("CreateSoundManager"); }
  void CreateMusicPlayers() override { Add("CreateMusicPlayers"); }
  void CreateParticlesManager() override { Add("CreateParticlesManager"); }
  void CreateTextureAtlas() override { Add("CreateTextureAtlas"); }
  void CreateGameController(const std::string& a, const std::string& b) override {
    Add("CreateGameController " + a + " " + b);
  }
  std::shared_ptr<cObject> LoadPauseOverlay(stXmlDocument&, TiXmlNode*) override {
    Add("LoadPauseOverlay");
    return nullptr;
  }
  bool LoadSoundDefinitions(const std::string& path) override {
    Add("LoadSoundDefinitions " + path);
    return soundManager;
  }
  // The modules, the particles' seed, the design frame and the options dialog are the
  // program's own: the shell tests see them as the game does.
  // modulesComplete false stands for a module that left out something expected of it.
  bool RegisterModules() override { return RegisterProgramModules() && modulesComplete; }
  void UnregisterModules() override { UnregisterProgramModules(); }
  void SeedParticles(uint32_t seed) override { GetParticlesRandom().Seed(seed); }
  void ApplyDesignFrame() override {
    gRenderTargets.SetDesignFrame(DesignFrameOf(gApplication->config));
  }
  void RefreshOptionsDialog() override { OpenOptionsDialog(enEventType(11), nullptr); }
  bool HasSoundManager() override { return soundManager; }
  void SetGroupVolume(const std::string& g, float v) override {
    Add("SetGroupVolume " + g + " " + std::to_string(v));
  }
  bool IsSoundPausedAll() override { return pausedAll; }
  void PauseAllSounds(bool p) override {
    pausedAll = p;
    Add(std::string("PauseAllSounds ") + (p ? "1" : "0"));
  }
  void UpdateSoundSystem() override {}
  void UpdateSoundManager(float dt) override { soundUpdates.push_back(dt); }
  void UpdateMusicPlayer(float) override {}
  bool UpdateLocationTransition(float dt) override {
    transitionSteps.push_back(dt);
    return false;
  }
  void UpdateLocationSwitch() override { Add("UpdateLocationSwitch"); }
  // No controller here, so no switch to save for; left out of the log, which the frame's
  // tests compare whole.
  void SaveAheadOfSwitch() override {}
  void StartCurrentLocation() override { Add("StartCurrentLocation"); }
  void StoreLocationMinigame() override { Add("StoreLocationMinigame"); }
  bool HasMainInterfaceRoot() override { return mainRoot; }
  void SetFlag(const std::string& n, bool v) override {
    Add("SetFlag " + n + (v ? " 1" : " 0"));
  }
  void SendExitMessage() override { Add("SendExitMessage"); }
  void SaveGame() override { Add("SaveGame"); }
  bool ShowPlayerMessage(const std::string& text) override {
    Add("ShowPlayerMessage " + text);
    return messageWidget;
  }
  bool ShowsPlayerMessagesLater() override { return messageLater; }
  bool IsObjectVisible(cObject&) override { return overlayVisible; }
  void SetObjectVisible(cObject&, bool v) override {
    overlayVisible = v;
    Add(std::string("SetObjectVisible ") + (v ? "1" : "0"));
  }
  void SetObjectOpacity(cObject&, float o) override {
    opacities.push_back(o);
    Add("SetObjectOpacity");
  }
  void UpdateObject(cObject&, float) override { Add("UpdateObject"); }
  void DrawObject(cObject&) override { Add("DrawObject"); }
  void UnloadObjectResources(cObject&) override { Add("UnloadObjectResources"); }
  void RenderTargets() override {}
  void ReleaseRenderTargets() override { Add("ReleaseRenderTargets"); }
  void UpdateBrightness(float) override {}
  void DrawBrightness(float) override {}
  void ReleaseBrightness() override { Add("ReleaseBrightness"); }
  void ShutdownControllerPool() override { Add("ShutdownControllerPool"); }
  void DeleteGameController() override { Add("DeleteGameController"); }
  void DeleteMusicPlayers() override { Add("DeleteMusicPlayers"); }
  void DeleteParticlesManager() override { Add("DeleteParticlesManager"); }
  void DeleteTextureAtlas() override { Add("DeleteTextureAtlas"); }
  void DeleteSoundManager() override { Add("DeleteSoundManager"); }
  void CloseSoundOutput() override { Add("CloseSoundOutput"); }
};

// A state that writes Enter, Leave and Update into a log, and may act as an overlay that
// returns to the state it was opened over when the program closes.
class cRecordingState : public cGameState {
 public:
  cRecordingState(enGameStateId id, std::vector<std::string>* log) : m_id(id), m_log(log) {}
  enGameStateId GetStateId() const override { return m_id; }
  const char* GetName() const override { return GetGameStateName(m_id); }
  void Enter() override {
    cGameState::Enter();
    Add("Enter");
  }
  void Leave() override {
    cGameState::Leave();
    Add("Leave");
  }
  void Update(float dt) override { updates.push_back(dt); }
  bool IsSavingEnabled() const override { return savingEnabled; }
  bool NeedsExitStep() const override { return returnState != kStateNone; }
  void ExitStep() override {
    Add("ExitStep");
    gApplication->requestedStateId = returnState;
  }

  std::vector<float> updates;
  bool savingEnabled = true;
  enGameStateId returnState = kStateNone;

 private:
  void Add(const std::string& what) {
    if (m_log) m_log->push_back(what + " " + GetName());
  }
  enGameStateId m_id;
  std::vector<std::string>* m_log;
};

// The application, registry and null back-end back at their start, with recording services.
class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Replaces registry entry id by a recording state (logging into services.log).
  cRecordingState* PutRecordingState(enGameStateId id);
  // A bare pause overlay object: the recording services never look inside it.
  void GivePauseOverlay();

  cRecordingServices services;
};
