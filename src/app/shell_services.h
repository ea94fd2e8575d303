#pragma once
// iShellServices: every call the application shell makes into a subsystem that it does not
// own (sound, music, particles, atlas, texture reloader, render targets, brightness, the game
// controller with its location switch and save, the pause overlay object, the loading screen's
// settings). The start-up, frame and shutdown code keep their order here in the shell; what
// each call does belongs to that subsystem. The application holds one implementation, which
// the program installs before it starts (program/shell_services.h), or a recording one in
// tests; the application does not start without one.
#include <cstdint>
#include <memory>
#include <string>

struct stXmlDocument;
class cObject;
class TiXmlNode;

class iShellServices {
 public:
  virtual ~iShellServices() = default;

  // ---- start-up ----
  // The loading screen's settings from the config document's "root/loading".
  virtual void LoadLoadingScreenSettings(stXmlDocument& doc) = 0;
  // Registers (and at shutdown withdraws) the texture reloader with the platform.
  virtual void AdoptImageReloader() = 0;
  virtual void OrphanImageReloader() = 0;
  // Whether the machine's sound device opened.
  virtual bool SoundDeviceAvailable() = 0;
  virtual void CreateSoundManager() = 0;
  // The music player (stepped every frame) and the second player.
  virtual void CreateMusicPlayers() = 0;
  virtual void CreateParticlesManager() = 0;
  virtual void CreateTextureAtlas() = 0;
  virtual void CreateGameController(const std::string& gameConfig,
                                    const std::string& advancedConfig) = 0;
  // A new overlay object loaded from node (null when the document has no such node); null
  // when objects cannot be made.
  virtual std::shared_ptr<cObject> LoadPauseOverlay(stXmlDocument& doc,
                                                   TiXmlNode* node) = 0;
  // Loads a sound definition file; false when there is no sound manager.
  virtual bool LoadSoundDefinitions(const std::string& path) = 0;
  // Every module records its states, object kinds and services into the registries below it
  // (at start-up, before the first state), and withdraws them at shutdown. False when one left
  // out something the layers below expect: the program does not start.
  virtual bool RegisterModules() = 0;
  virtual void UnregisterModules() = 0;
  // The particle masks' own random generator.
  virtual void SeedParticles(uint32_t seed) = 0;

  // ---- sound ----
  virtual bool HasSoundManager() = 0;
  virtual void SetGroupVolume(const std::string& group, float volume) = 0;
  virtual bool IsSoundPausedAll() = 0;
  virtual void PauseAllSounds(bool pause) = 0;
  // The sound system's own step (opens the system first when it is not open).
  virtual void UpdateSoundSystem() = 0;
  virtual void UpdateSoundManager(float dt) = 0;
  virtual void UpdateMusicPlayer(float dt) = 0;

  // ---- game controller ----
  // Steps the location transition; true when a pending location switch is due (dt 0 asks
  // whether one is pending).
  virtual bool UpdateLocationTransition(float dt) = 0;
  virtual void UpdateLocationSwitch() = 0;
  // At the end of an update (its state switch done): the autosave of a pending location
  // switch whose old location can no longer change, so that the switch's frame saves nothing.
  virtual void SaveAheadOfSwitch() = 0;
  // Fires OnStart on the current location's root once, and marks the location started.
  virtual void StartCurrentLocation() = 0;
  virtual void StoreLocationMinigame() = 0;
  virtual bool HasMainInterfaceRoot() = 0;
  virtual void SetFlag(const std::string& name, bool value) = 0;
  // OnMessage (event 22) with parameter 0 on the main interface root.
  virtual void SendExitMessage() = 0;
  virtual void SaveGame() = 0;
  // Shows a plain text to the player in the game's message widget for a few seconds; false,
  // showing nothing, when there is no controller or no such widget yet, or none on screen.
  virtual bool ShowPlayerMessage(const std::string& text) = 0;
  // Whether a text ShowPlayerMessage refused now can be shown in a moment (the game runs, but
  // a location switch is under way or the screen shows no message): it then waits for it.
  virtual bool ShowsPlayerMessagesLater() { return false; }

  // ---- pause overlay object ----
  virtual bool IsObjectVisible(cObject& object) = 0;
  // Shown or hidden at once (fade time 0), for the object alone.
  virtual void SetObjectVisible(cObject& object, bool visible) = 0;
  virtual void SetObjectOpacity(cObject& object, float opacity) = 0;
  virtual void UpdateObject(cObject& object, float dt) = 0;
  virtual void DrawObject(cObject& object) = 0;
  virtual void UnloadObjectResources(cObject& object) = 0;

  // ---- display ----
  // The render targets learn the design frame in effect (the configuration's normal and wide
  // video sizes); they are made at that size.
  virtual void ApplyDesignFrame() = 0;
  // The options dialog's controls follow the current settings (after a full-screen toggle).
  virtual void RefreshOptionsDialog() = 0;

  // ---- render targets, brightness ----
  virtual void RenderTargets() = 0;
  virtual void ReleaseRenderTargets() = 0;
  virtual void UpdateBrightness(float dt) = 0;
  virtual void DrawBrightness(float opacity) = 0;
  virtual void ReleaseBrightness() = 0;

  // ---- shutdown ----
  virtual void ShutdownControllerPool() = 0;
  virtual void DeleteGameController() = 0;
  // Both players, the music player first.
  virtual void DeleteMusicPlayers() = 0;
  virtual void DeleteParticlesManager() = 0;
  virtual void DeleteTextureAtlas() = 0;
  virtual void DeleteSoundManager() = 0;
  // The sound device, once nothing plays: closed before the process ends.
  virtual void CloseSoundOutput() = 0;
};

