#pragma once
// cApplication: the one application object. It owns every manager of the program, the game
// controller, the current state and the state history, the view matrix that maps the design
// frame onto the screen, and the configuration; the registry (gGameStates) owns the states.
// The framework calls its five callbacks (init, event, update, draw, shutdown) on one thread.
//
// Exactly one instance exists, a static object reached through gApplication, built before the
// framework starts and destroyed at process exit. Managers live from init to shutdown.
// Subsystems that the shell does not own are reached through iShellServices.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_config.h"
#include "app/game_state_id.h"
#include "app/profiles.h"
#include "platform/framework/math.h"
#include "platform/framework/random.h"
#include "platform/framework/str.h"

namespace RO50 {
struct TDisplayMode;
struct TEvent;
}  // namespace RO50
class cGameController;
class cGameState;
class cInputManager;
class cMusicPlayer;
class cObject;
class cParticlesManager;
class cSoundManager;
class cTextureAtlas;
class iShellServices;

// Set once the machine's sound device is known to be missing; read by the sound code.
extern bool gSoundEnabled;
extern bool gScreenSaverWasActive;

// What SetDisplayMode applies: the target size, the design frame and the view matrix.
struct stDisplayPlan {
  int width = 0;
  int height = 0;
  stDisplayMode designSize;
  RO50::TMat4 viewMatrix;
  bool wide = false;
  bool bars = false;  // the picture does not fill the screen: the rest is black bars
};

class cApplication {
 public:
  cApplication();
  ~cApplication();
  cApplication(const cApplication&) = delete;
  cApplication& operator=(const cApplication&) = delete;

  // ---- entry and the five callbacks ----
  // The program's entry: reads the configuration, names the game to the framework and runs
  // the frame loop. commandLine is the program's arguments as one text.
  static int Main(const std::string& commandLine);
  static bool OnInit(const char* commandLine);
  static bool OnEvent(RO50::TEvent& event);
  static void OnDraw();
  static void OnUpdate(float unused);
  static void OnShutdown();

  // ---- start-up and shutdown ----
  bool Init(const char* commandLine);
  void LoadConfigFile();
  // "-streaming" (exactly) reads streaming_config.xml; the first state is 9 in every case.
  void HandleCommandLine(const char* commandLine);
  // Display, volumes and cursor from the current player's settings.
  void ApplySettings();
  void ApplyGroupVolumes();
  void Shutdown();
  // The part of the ordered end that keeps the player's game: the exit message, an overlay's
  // way back to the state it was opened from, then the save of that state when it saves
  // (else a file without players emptied), all written out.
  void SaveOnExit();

  // ---- frame ----
  // One frame step; dt in seconds as measured (clamped and scaled inside).
  void Update(float dt);
  void Draw();
  // Performs a requested state switch (nothing when none is requested).
  void SwitchState();
  // Requests the state on top of the history (the play state when it is empty).
  void PopState();
  void RemoveStateFromHistory(enGameStateId id);
  void FadeInPauseOverlay();
  // Forgets the update callback's previous time: the next call measures from itself.
  void ResetFrameClock() { m_previousTime.reset(); }

  // ---- display ----
  // Chooses the window modes from the display-mode list (the desktop must be measured).
  void ChooseDisplayModes(const std::vector<RO50::TDisplayMode>& modes);
  // Whether a window of the mode fits the desktop with its frame, caption and the taskbar.
  bool FitsDesktop(const stDisplayMode& mode) const;
  // The desktop is wider than 4:3.
  bool IsWideScreen() const;
  // The size, design frame and view matrix a display mode gets (no side effect). A window
  // whose size (windowWidth by windowHeight, when given) is not its mode's shows the picture
  // whole between bars.
  stDisplayPlan PlanDisplayMode(bool fullscreen, bool widescreen, int windowWidth = 0,
                                int windowHeight = 0) const;
  void SetDisplayMode(bool fullscreen, bool widescreen, bool onlyIfChanged);
  // Once a frame: a window that another hand resized (the player, the desktop) gets the view
  // of its new size, the picture whole between bars. The window itself is left as it is.
  void FollowWindowSize();
  void ToggleFullScreen();
  // Where the picture is on the screen (pixels, within screen): the wide frame where it is
  // in use, else the normal 4:3 area; the rest of the screen is the black bars.
  RO50::TRect PictureRect(const RO50::TRect& screen) const;
  // The same within the renderer's viewport.
  RO50::TRect PictureRect() const;
  // The picture's left edge and width in design units (x = 0 is the normal area's left edge):
  // what a layer that covers the whole picture (a fade, a cut-scene's bars) fills.
  float PictureLeft() const;
  float PictureWidth() const;
  // The clip rectangle SetLetterboxClip sets, or none when it sets nothing (a window of its
  // mode's size: no bars). viewport is the renderer's.
  std::optional<RO50::TRect> LetterboxClipRect(bool whole, bool bars,
                                               const RO50::TRect& viewport) const;
  void SetLetterboxClip(bool whole);
  RO50::TVec2 GetViewScale() const { return {viewMatrix[0], viewMatrix[5]}; }
  // The error box, formatted by the typed formatter (the format may be a string-table text).
  // Messages are cut to 511 bytes; an empty message shows nothing.
  template <class... A>
  void ShowError(std::string_view format, const A&... args) {
    ShowErrorText(RO50::str::format(format, args...).std());
  }
  void ShowErrorText(const std::string& message);
  // Whether the game's data folder "assets" is in the working folder; without it the error
  // box says where it was looked for, and false tells start-up to end.
  bool CheckGameData();
  // Tells the player what the profiles noticed about the player file since the last call:
  // a failed save during play through ShowSaveFailure, everything else (at start-up:
  // starting) in the game's message once the main menu or a location shows
  // (ShowWaitingNotices). Each notice is told once, and written to the debug log at once.
  void ReportProfileNotices(bool starting);
  // The notices waiting for the game's message, told together when the main menu or a
  // location shows; called every frame, it does nothing while none waits.
  void ShowWaitingNotices();
  // On at quit, where no message of the game would be seen any more: what never reached the
  // game's message goes to the error box now, and every notice after it until it is off.
  void TellNoticesInBox(bool on);
  const std::vector<std::string>& GetWaitingNotices() const { return m_waitingNotices; }
  // How the player learns during play that a save failed: the game's message widget, else
  // (no game controller or widget yet, or at quit) the error box.
  void ShowSaveFailure(const std::string& text);

  // ---- seam to the subsystems the shell does not own ----
  // The program installs its services before Main; Init refuses to start without them.
  iShellServices& Services() const { return *m_services; }
  bool HasServices() const { return m_services != nullptr; }
  void SetServices(iShellServices* services) { m_services = services; }

  // Option flags (streaming_config.xml may turn them off).
  bool soundVolumeEnabled = true;
  bool musicVolumeEnabled = true;
  bool fullScreenEnabled = true;
  bool customCursorEnabled = true;
  bool externalLinksEnabled = true;
  bool useHardwareCursor = true;
  bool drawDefaultPointer = true;
  bool brightnessEnabled = true;
  // Set by the full-screen toggle; the next draw clears it and refreshes the options dialog.
  bool optionsRefreshPending = false;
  // True once start-up has finished; then it follows the window's focus.
  bool active = false;
  float speedFactor = 1.0f;
  std::unique_ptr<cInputManager> inputManager;
  // Owned by their subsystems' code through the services; null until those subsystems exist.
  cSoundManager* soundManager = nullptr;
  cMusicPlayer* musicPlayer = nullptr;
  cMusicPlayer* secondPlayer = nullptr;
  cParticlesManager* particlesManager = nullptr;
  cTextureAtlas* textureAtlas = nullptr;
  cGameController* gameController = nullptr;
  cProfiles profiles;
  RO50::TRandom random;
  // Not owned: the registry owns the states.
  cGameState* currentState = nullptr;
  enGameStateId requestedStateId = kStateNone;
  // The state not to push on the history at the next switch (a return by PopState).
  enGameStateId noHistoryStateId = kStateNone;
  std::shared_ptr<cObject> pauseOverlay;
  // The pause overlay's opacity, 0..1.
  float pauseFade = 0.0f;
  RO50::TMat4 viewMatrix;
  stDisplayMode designSize;
  // Oldest first; a state occurs at most once after each switch.
  std::vector<cGameState*> stateHistory;
  // The desktop height minus the work area's height.
  int32_t taskbarHeight = 0;
  // The window's border width and caption height, measured with the desktop.
  int32_t frameBorder = 0;
  int32_t captionHeight = 0;
  stAppConfig config;

 private:
  void TellPlayer(const std::string& text);
  std::vector<std::string> m_waitingNotices;
  bool m_noticesToBox = false;
  iShellServices* m_services = nullptr;
  // The update callback's previous time (ms); unset before the first call.
  std::optional<uint32_t> m_previousTime;
  // The view matrix, viewport and clip take a plan's size and bars.
  void ApplyView(const stDisplayPlan& plan);
  // The screen size the view is made for (0 before a display mode is set), and its bars.
  int m_viewWidth = 0;
  int m_viewHeight = 0;
  bool m_viewBars = false;
};

extern cApplication* const gApplication;

// The game's controller: null before the game makes it and after it is deleted.
inline cGameController* Controller() { return gApplication->gameController; }
