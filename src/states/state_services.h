#pragma once
// iStateServices: the calls that the start-up screens (splash, loading) and the in-game states
// make into the game controller, the input manager, the particles manager, the render
// targets, the profiles, the script and the sound manager. The program's own implementation
// reaches each subsystem; tests install a recording one.
//
// The services are borrowed: SetStateServices(null) goes back to the program's own.
#include <string>

class cObject;
class cSound;

class iStateServices {
 public:
  virtual ~iStateServices() = default;

  // ---- input manager ----
  virtual void LoadCursors(const std::string& path) = 0;
  virtual void ShowCursor(bool show) = 0;
  // This frame: a mouse button went down; Space or Escape went down.
  virtual bool AnyMouseButtonPressed() = 0;
  virtual bool SpacePressed() = 0;
  virtual bool EscapePressed() = 0;

  // ---- start-up work of the loading stages ----
  virtual void InitParticles() = 0;
  // One step of the controller's start-up (its settings, GUI tree and panels; LoadConfig on
  // every state; cGameController::InitStep): the fraction of the steps done, 1 when all are.
  virtual float InitControllerStep() = 0;
  virtual void RunLua(const std::string& text) = 0;
  // The preferences database has at least one player.
  virtual bool HasUsers() = 0;
  // One bounded step of the check of every player's saved progress that the file's opening
  // and the controller's layouts leave due; true when none is due any more.
  virtual bool CheckPlayersStep() = 0;
  // Builds the next location trees; the fraction of locations handled (1 when all are).
  virtual float PreloadLocations(bool restore, bool all) = 0;
  virtual void LoadGlobalSave() = 0;
  // A frame's share of making the pictures of the location id ahead while none shows yet
  // (cGameController::ReadFirstLocationAhead).
  virtual void ReadLocationAhead(const std::string& id) = 0;
  virtual void GrowRenderTargetPool() = 0;
  // The player's display, sound and cursor settings (shows the cursor again).
  virtual void ApplySettings() = 0;

  // ---- game controller ----
  virtual void GotoLocation(const std::string& id, float fadeTime, float appearTime) = 0;
  // A new object tree from the file's root/object, owned by the caller; null when it fails.
  virtual cObject* LoadObjectFile(const std::string& path) = 0;
  // Sets the flag, fires OnMessage on target alone and clears the flag.
  virtual void SendMessage(cObject* target, const std::string& message) = 0;
  virtual cObject* GetCurrentLocationRoot() = 0;
  // The per-frame steps of an in-game state: GUI, scene, then the logic step.
  virtual void UpdateGui(float dt) = 0;
  virtual void UpdateScene(float dt) = 0;
  virtual void UpdateController(float dt) = 0;
  virtual void DrawLocationTransition() = 0;
  // The controller's layers above the scene.
  virtual void DrawController(bool drawSelectedItem) = 0;

  // ---- the hint ----
  // The hint search's answer: the object the hint should point at, or null. The search may
  // open the hint teleport window instead (GetHintTeleportInfo()).
  virtual cObject* FindHintTarget() = 0;
  // Starts the hint on target (null: no particular object) and clears the hint's explicitly
  // requested object.
  virtual void StartHint(cObject* target) = 0;

  // ---- widgets ----
  // A static-text widget (kind 2) shows text, looked up in the string table.
  virtual void SetStaticText(cObject& widget, const std::string& text) = 0;

  // ---- sound ----
  // A started sound of the definition id, or null (no sound, unknown id).
  virtual cSound* PlaySound(const std::string& id) = 0;
  virtual void SetSoundVolume(cSound* sound, float volume) = 0;
  virtual void ReleaseSound(cSound* sound) = 0;
};

iStateServices& StateServices();
// Null restores the program's own services.
void SetStateServices(iStateServices* services);
