#include "app/application.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "app/cursors.h"
#include "app/game_state.h"
#include "app/input_manager.h"
#include "app/shell_services.h"
#include "app/state_registry.h"
#include "platform/framework/content_reader.h"
#include "platform/framework/debug.h"
#include "platform/framework/file.h"
#include "platform/framework/folder_lock.h"
#include "platform/framework/framework_main.h"
#include "platform/framework/platform.h"
#include "platform/framework/raise_request.h"
#include "platform/framework/string_table.h"
#include "platform/sound/sound_system.h"
#include "xml/xml_helpers.h"

bool gSoundEnabled = true;
bool gScreenSaverWasActive = true;

namespace {
cApplication gApplicationInstance;
}  // namespace

cApplication* const gApplication = &gApplicationInstance;

cApplication::cApplication() { stateHistory.reserve(kGameStateCount); }

cApplication::~cApplication() = default;

int cApplication::Main(const std::string& commandLine) {
  cApplication& app = *gApplication;
  std::string gameName = "Silent_Keepsake";
  app.config.version = "0.1";
  std::string text;
  if (RO50::ReadContentFile("assets/config.xml", RO50::enFileKind::kXml, text)) {
    stXmlDocument doc;
    if (XmlParseDocument(doc, text.c_str())) {
      if (RO50::TiXmlNode* project = XmlFindPath(doc, "root/project")) {
        XmlGetString(project, "name", gameName);
        XmlGetString(project, "version", app.config.version);
      }
      ReadAppConfig(doc, app.config);
    }
    XmlReleaseDocument(doc);
  }
  RO50::TPlatform* platform = RO50::TPlatform::GetInstance();
  platform->SetConfig(RO50::TPlatform::kPublisherName, "Tindervale");
  platform->SetConfig(RO50::TPlatform::kGameName, gameName);
  // One game at a time on the player folder: a second start (a double click on the icon)
  // would play beside the first and lose one of the two sessions at the last quit. Held
  // until the process ends (never let go by a destructor: the player file is written until
  // the very end), and let go by the system however the game ends.
  const std::string folder = platform->GetUserFolder();
  // A second start asks the holder to come to the front: heard before this process's id is
  // written into the lock file, where a second start finds it.
  RO50::ListenForRaiseRequests();
  static const RO50::TFolderLock* const folderLock =
      new RO50::TFolderLock(RO50::TFolderLock::Take(folder));
  using enLock = RO50::TFolderLock::enState;
  if (folderLock->State() == enLock::kInUse) {
    // The first game's debug.log is its own: this one tells on stderr and in a box only.
    RO50::FrameworkInit(true);
    const std::string holder =
        folderLock->Holder() > 0 ? " (process " + std::to_string(folderLock->Holder()) + ")" : "";
    app.ShowErrorText("The game is already running" + holder + " for the player folder " +
                      folder + ". Only one game at a time can play there: switch to the one "
                      "that runs.");
    // Once the player has read the box, the game that runs comes to the front; not before,
    // as it would cover the box.
    if (RO50::RequestRaise(folderLock->Holder()))
      RO50::pfWriteDbg("start-up: the running game (process %ld) was asked to come to the "
                       "front\n", folderLock->Holder());
    return RO50::kExitFolderInUse;
  }
  if (folderLock->State() == enLock::kUnavailable) {
    // Nothing would refuse a second game, whose play would be lost under this one's at the
    // last quit, or this one's under it: the game does not start on the folder. Its
    // debug.log may be a running game's: told on stderr and in a box only.
    RO50::FrameworkInit(true);
    app.ShowErrorText("The game cannot make sure that it is the only one playing on the player "
                      "folder " + folder + ": neither the folder (" +
                      std::strerror(folderLock->FolderError()) + ") nor its file " +
                      RO50::TFolderLock::kFileName + " (" +
                      std::strerror(folderLock->FileError()) + ") can be locked, so it does "
                      "not start there.");
    return RO50::kExitFolderInUse;
  }
  // The player folder is known now: the debug output also goes to its debug.log.
  RO50::pfOpenDbgLog();
  if (folderLock->State() == enLock::kNoFolder)
    RO50::pfWriteDbg("start-up: the player folder %s cannot be opened (%s): nothing can be "
                     "saved there, and it is not locked\n",
                     folder.c_str(), std::strerror(folderLock->FolderError()));
  else if (folderLock->FileError() != 0)
    RO50::pfWriteDbg("start-up: the lock file %s cannot be used (%s): the player folder is held "
                     "by its own lock, and a second start is refused without this game's "
                     "process number\n",
                     folderLock->Path().c_str(), std::strerror(folderLock->FileError()));
  else if (folderLock->FolderError() != 0)
    RO50::pfWriteDbg("start-up: the player folder takes no lock of its own (%s): it is held by "
                     "its lock file %s\n",
                     std::strerror(folderLock->FolderError()), folderLock->Path().c_str());
  // Without a display nobody could see or play the game: it ends before it reads or writes
  // the player file.
  if (!RO50::FrameworkInit(true)) {
    const char* display = std::getenv("DISPLAY");
    RO50::pfWriteDbg("start-up: no display could be opened (DISPLAY is %s): the game needs a "
                     "window and ends (exit code %d) without touching the player file\n",
                     display && *display ? display : "not set", RO50::kExitNoDisplay);
    return RO50::kExitNoDisplay;
  }
  // The game plays through OpenAL (silent voices when no device opens); tests keep the
  // clocked null voices.
  snd::SetDefaultBackend(snd::Backend::kOpenAL);
  return RO50::FrameworkExec(commandLine.c_str(), &cApplication::OnInit, &cApplication::OnEvent,
                             &cApplication::OnDraw, &cApplication::OnUpdate,
                             &cApplication::OnShutdown);
}

bool cApplication::OnInit(const char* commandLine) {
  RO50::TPlatform* platform = RO50::TPlatform::GetInstance();
  // The screen saver stays off while the game runs; shutdown restores it.
  gScreenSaverWasActive = true;
  platform->SetScreenSaverEnabled(false);
  platform->SetConfig(RO50::TPlatform::kEncryptionKey, "vk7pmrzqeAAA");
  platform->SetConfig(RO50::TPlatform::kInstallKey, "Tindervale");
  platform->SetConfig(RO50::TPlatform::kAlwaysAllowWindowed, "1");
  platform->SetConfig(RO50::TPlatform::kVsyncWindowed, "1");
  platform->SetConfig(RO50::TPlatform::kGameVersion, gApplication->config.version);
  return gApplication->Init(commandLine);
}

void cApplication::LoadConfigFile() {
  stXmlDocument doc;
  XmlLoadDocument(doc, "config.xml");
  ReadAppConfig(doc, config);
  XmlReleaseDocument(doc);
}

bool cApplication::Init(const char* commandLine) {
  RO50::TPlatform* platform = RO50::TPlatform::GetInstance();
  // Every subsystem the shell does not own is reached through the services: without them
  // nothing could be made.
  if (!m_services) {
    RO50::pfWriteDbg("start-up: no shell services were installed, the game does not start\n");
    return false;
  }
  m_waitingNotices.clear();
  m_noticesToBox = false;
  // Without its data the game could only show a black window: say so and end.
  if (!CheckGameData()) return false;
  if (!config.loaded) LoadConfigFile();

  // The desktop, its work area and the window frame.
  int desktopWidth = 0, desktopHeight = 0;
  platform->GetDesktopSize(desktopWidth, desktopHeight);
  const RO50::TRect workArea = platform->GetWorkArea();
  config.desktopWidth = uint32_t(desktopWidth);
  config.desktopHeight = uint32_t(desktopHeight);
  taskbarHeight = desktopHeight - workArea.Height();
  platform->GetWindowFrame(frameBorder, captionHeight);
  ChooseDisplayModes(platform->GetDisplayModes());

  std::string title = config.title;
  if (RO50::TStringTable* strings = platform->GetStringTable())
    title = strings->GetString(config.title).std();
  platform->SetConfig(RO50::TPlatform::kWindowTitle, title);

  Services().AdoptImageReloader();

  // A new player starts with the display state in effect.
  profiles.SetScreenSize(desktopWidth, desktopHeight);
  profiles.SetDisplayStateSource([] { return RO50::TPlatform::GetInstance()->IsFullscreen(); },
                                 [] { return gApplication->config.wideActive; });
  // Saves during play hand the file to the writer's thread: no frame waits on the disk.
  profiles.SetWriteInBackground(true);
  // The check of every player's progress runs a step a frame on the loading screen (or
  // finishes at the first read or write of a player's progress that comes sooner).
  profiles.SetCheckInSteps(true);
  profiles.Open();
  if (!profiles.CheckGameVersion()) profiles.DeleteAllUsers();
  stUserSettings settings;
  profiles.GetSettings(settings);
  SetDisplayMode(settings.fullscreen, settings.widescreen, false);

  if (!Services().SoundDeviceAvailable()) {
    std::string text = "sound_card_not_found";
    if (RO50::TStringTable* strings = platform->GetStringTable())
      text = strings->GetString("sound_card_not_found").std();
    ShowError(text);
    gSoundEnabled = false;
  }
  // A damaged player file, or a folder the game cannot save in: written to the log now, told
  // in the game's message once the main menu shows.
  ReportProfileNotices(true);

  // The command line is read before the input manager is made, so that streaming_config.xml
  // can choose the cursor variant.
  if (commandLine && *commandLine) HandleCommandLine(commandLine);
  if (useHardwareCursor)
    inputManager = std::make_unique<cHardwareCursorInput>();
  else
    inputManager = std::make_unique<cDrawnCursorInput>();

  Services().CreateSoundManager();
  Services().CreateMusicPlayers();
  Services().CreateParticlesManager();
  Services().CreateTextureAtlas();
  ApplySettings();
  if (!Services().RegisterModules()) {
    RO50::pfWriteDbg("start-up: the modules are incomplete (see above), the game does not start\n");
    return false;
  }
  requestedStateId = kStateSplashScreen;
  Services().CreateGameController(config.gameConfig, config.advancedConfig);
  // The sound definitions come before the first state: the splash screen starts its first
  // item, and that item's sound, as it is entered.
  if (Services().HasSoundManager()) {
    Services().LoadSoundDefinitions("sounds/sounds.xml");
    if (Services().HasSoundManager()) Services().LoadSoundDefinitions("music/music.xml");
  }
  SwitchState();
  // The accessibility hot keys have nothing to save on this system.
  random.Seed(platform->GetTime());
  // Particle masks pick their pixels at random: a different pattern every run.
  Services().SeedParticles(platform->GetTime() ^ 0x5bd1e995u);

  stXmlDocument pauseDoc;
  XmlLoadDocument(pauseDoc, "assets/gui/pause_screen.xml");
  if (pauseDoc.loaded && !config.pauseScreen.empty() && !pauseOverlay)
    pauseOverlay =
        Services().LoadPauseOverlay(pauseDoc, XmlFindPath(pauseDoc, ("root/" + config.pauseScreen).c_str()));
  active = true;
  XmlReleaseDocument(pauseDoc);
  return true;
}

void cApplication::HandleCommandLine(const char* commandLine) {
  if (commandLine && std::string(commandLine) == "-streaming") {
    // In the working folder, not under assets/.
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::current_path(ec) / "streaming_config.xml";
    std::string text;
    if (!ec && RO50::ReadContentFile(path.string(), RO50::enFileKind::kXml, text)) {
      stXmlDocument doc;
      if (XmlParseDocument(doc, text.c_str()))
        ReadStreamingConfig(doc, *this);
      else
        ShowError("Can not found streaming_config.xml");
      XmlReleaseDocument(doc);
    }
  }
  requestedStateId = kStateSplashScreen;
}

void cApplication::ApplySettings() {
  RO50::TPlatform* platform = RO50::TPlatform::GetInstance();
  stUserSettings settings;
  if (!FitsDesktop(config.windowWide) || !FitsDesktop(config.windowNormal)) {
    // No window fits: the player plays in full screen.
    profiles.GetSettings(settings);
    settings.fullscreen = true;
    profiles.SetSettings(settings);
  }
  profiles.GetSettings(settings);
  if (config.wideActive != settings.widescreen)
    SetDisplayMode(platform->IsFullscreen(), settings.widescreen, true);
  if (platform->IsFullscreen() != settings.fullscreen)
    SetDisplayMode(settings.fullscreen, settings.widescreen, true);
  ApplyGroupVolumes();
  if (inputManager) {
    inputManager->ShowCursor(true);
    inputManager->customCursors = settings.custom_cursors;
    inputManager->ResetCursor();
  }
}

void cApplication::ApplyGroupVolumes() {
  if (!Services().HasSoundManager()) return;
  stUserSettings settings;
  profiles.GetSettings(settings);
  const float percent = 0.01f;
  Services().SetGroupVolume("music", float(settings.music_volume) * percent);
  Services().SetGroupVolume("ambient", float(settings.sfx_volume) * percent);
  Services().SetGroupVolume("sound", float(settings.sfx_volume) * percent);
  Services().SetGroupVolume("vo", float(settings.vo_volume) * percent);
}

void cApplication::OnShutdown() { gApplication->Shutdown(); }

void cApplication::SaveOnExit() {
  if (Services().HasMainInterfaceRoot()) {
    Services().SetFlag("$game_exiting", true);
    Services().SendExitMessage();
    Services().SetFlag("$game_exiting", false);
  }
  if (currentState) {
    // An overlay gives way to the state it was opened from, which is the one that saves.
    if (currentState->NeedsExitStep()) {
      currentState->ExitStep();
      SwitchState();
    }
    if (currentState && currentState->IsSavingEnabled())
      Services().SaveGame();
    else
      profiles.ResetFile(true);
  }
  // A last save that failed is told while the window is still there.
  profiles.WaitForWrites();
}

void cApplication::Shutdown() {
  // From here on no message of the game would be seen.
  TellNoticesInBox(true);
  RO50::TPlatform::GetInstance()->SetScreenSaverEnabled(gScreenSaverWasActive);
  if (pauseOverlay) Services().UnloadObjectResources(*pauseOverlay);
  pauseOverlay.reset();
  Services().ReleaseBrightness();
  SaveOnExit();
  ReportProfileNotices(false);
  if (currentState) currentState->Leave();
  for (int id = 0; id < kGameStateCount; ++id)
    if (gGameStates[id]) gGameStates[id]->Leave();
  Services().ShutdownControllerPool();
  Services().DeleteGameController();
  inputManager.reset();
  Services().DeleteMusicPlayers();
  Services().DeleteParticlesManager();
  Services().DeleteTextureAtlas();
  Services().DeleteSoundManager();
  Services().CloseSoundOutput();
  currentState = nullptr;
  stateHistory.clear();
  Services().UnregisterModules();
  Services().OrphanImageReloader();
  Services().ReleaseRenderTargets();
  // What is still pending is written now, not by the static objects' destruction at exit.
  profiles.Close();
  ReportProfileNotices(false);
  TellNoticesInBox(false);
}
