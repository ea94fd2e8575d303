// The program's own state services: each call reaches its subsystem; without a game
// controller (or another manager) a call does nothing and answers "no".
#include "states/state_services.h"

#include "app/application.h"
#include "app/input_manager.h"
#include "game/game_controller.h"
#include "media/particles_manager.h"
#include "media/render_targets.h"
#include "media/sound.h"
#include "media/sound_manager.h"
#include "platform/framework/debug.h"
#include "platform/framework/event.h"
#include "platform/framework/prefs_db.h"
#include "platform/framework/script.h"
#include "platform/framework/window_manager.h"
#include "scene/object.h"
#include "states/achievements_state.h"
#include "widgets/static_text.h"

namespace {

// True only while the key's state is exactly kPressed, so any other state, a code that KeyIndexOf
// maps to a negative index, or an absent input manager answers false. The index must be tested
// before it reaches keyStates.
bool KeyWentDown(int32_t code) {
  cInputManager* input = gApplication->inputManager.get();
  const int index = cInputManager::KeyIndexOf(code);
  return input && index >= 0 && input->keyStates[index] == cInputManager::kPressed;
}

// Holds no data: each call looks its subsystem up afresh, so a manager or controller created or
// dropped between two calls is noticed at once. gApplication itself is not tested, so it must
// exist before any call that goes through it.
class cProgramStateServices final : public iStateServices {
 public:
  void LoadCursors(const std::string& path) override {
    if (gApplication->inputManager) gApplication->inputManager->LoadCursors(path);
  }
  void ShowCursor(bool show) override {
    if (gApplication->inputManager) gApplication->inputManager->ShowCursor(show);
  }
  bool AnyMouseButtonPressed() override {
    return gApplication->inputManager && gApplication->inputManager->AnyMouseButtonPressed();
  }
  bool SpacePressed() override { return KeyWentDown(' '); }
  bool EscapePressed() override { return KeyWentDown(RO50::TEvent::kEscape); }

  void InitParticles() override {
    if (gApplication->particlesManager) gApplication->particlesManager->Init();
  }
  // Without a controller the step answers 1, the value for finished work, so a loading stage that
  // waits for 1 moves on instead of waiting forever. PreloadLocations answers the same way.
  float InitControllerStep() override { return Controller() ? Controller()->InitStep() : 1.0f; }
  void RunLua(const std::string& text) override {
    if (RO50::TScript* script = RO50::TWindowManager::GetInstance()->GetScript())
      script->DoLuaString(text);
  }
  bool HasUsers() override {
    // A database that is not open counts as having no players.
    RO50::TPrefsDB* db = gApplication->profiles.GetDB();
    return db && db->GetNumUsers() >= 1;
  }
  bool CheckPlayersStep() override { return gApplication->profiles.CheckPlayersStep(); }
  float PreloadLocations(bool restore, bool all) override {
    return Controller() ? Controller()->PreloadLocations(restore, all) : 1.0f;
  }
  void LoadGlobalSave() override {
    if (Controller()) Controller()->LoadGlobalSave();
  }
  void ReadLocationAhead(const std::string& id) override {
    if (Controller()) Controller()->ReadFirstLocationAhead(id);
  }
  void GrowRenderTargetPool() override { gRenderTargets.GrowPool(); }
  void ApplySettings() override { gApplication->ApplySettings(); }

  // A plain fade (no slide direction).
  void GotoLocation(const std::string& id, float fadeTime, float appearTime) override {
    if (Controller()) Controller()->GotoLocation(id, fadeTime, appearTime, 0);
  }
  // The leading :: picks the global loader; without it the name would resolve to this method,
  // which would call itself without end.
  cObject* LoadObjectFile(const std::string& path) override { return ::LoadObjectFile(path); }
  void SendMessage(cObject* target, const std::string& message) override {
    if (Controller()) Controller()->SendMessage(target, message, false);
  }
  cObject* GetCurrentLocationRoot() override {
    return Controller() ? Controller()->GetCurrentLocationRoot() : nullptr;
  }
  // The GUI, then the award pop-ups held back (a mini-game's solved picture) that may show now.
  void UpdateGui(float dt) override {
    if (Controller()) Controller()->UpdateGui(dt);
    if (cAchievementsState* achievements = GetAchievementsState())
      achievements->ReleaseHeldAwardMessages();
  }
  void UpdateScene(float dt) override {
    if (Controller()) Controller()->UpdateScene(dt);
  }
  void UpdateController(float dt) override {
    if (Controller()) Controller()->Update(dt);
  }
  void DrawLocationTransition() override {
    if (Controller()) Controller()->DrawLocationTransition();
  }
  void DrawController(bool drawSelectedItem) override {
    if (Controller()) Controller()->Draw(drawSelectedItem);
  }

  cObject* FindHintTarget() override {
    return Controller() ? Controller()->FindHintTarget() : nullptr;
  }
  void StartHint(cObject* target) override {
    if (Controller()) Controller()->StartHintAt(target, nullptr);
  }

  void SetStaticText(cObject& widget, const std::string& text) override {
    // The widget's real type decides, not its kind number: an object that is not a cStaticText is
    // left as it is.
    if (auto* staticText = dynamic_cast<GUI::cStaticText*>(&widget)) staticText->SetText(text, true);
  }

  cSound* PlaySound(const std::string& id) override {
    cSoundManager* sounds = gApplication->soundManager;
    // An empty id gives null without asking the sound manager, so callers may pass an optional
    // sound name straight on.
    return sounds && !id.empty() ? sounds->PlaySound(id, true) : nullptr;
  }
  void SetSoundVolume(cSound* sound, float volume) override {
    // Null is accepted here and in ReleaseSound, so the answer of PlaySound can be handed on
    // without a test.
    if (sound) sound->SetVolume(volume, 0);
  }
  void ReleaseSound(cSound* sound) override {
    if (sound) sound->ReleaseRef(true);
  }
};

// Borrowed, not owned: whoever installs an implementation must keep it alive until it is replaced
// or null is set. Null selects the program's own.
iStateServices* gServices = nullptr;
}  // namespace

iStateServices& StateServices() {
  // Built on the first call, even when another implementation is installed. Ask again for each use
  // rather than keeping the reference, since a later SetStateServices does not change a reference
  // already handed out.
  static cProgramStateServices program;
  return gServices ? *gServices : program;
}

void SetStateServices(iStateServices* services) { gServices = services; }
