// The options dialog: finding it, filling it, live volumes, storing on OK, restoring on
// Cancel, cursors and the display-mode buttons.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "../states/plain_game_state.h"
#include "app/game_state.h"
#include "media/sound_manager.h"
#include "panels/options_dialog.h"
#include "panels_test_support.h"
#include "platform/framework/null_renderer.h"
#include "states/global_commands.h"
#include "widgets/slider.h"

namespace fs = std::filesystem;

namespace {

// The slider's class for kind 7 while it lives.
struct stSliderKind {
  // Makes objects of kind 7 in the settings XML come out as real sliders, so that the fixture's
  // Slider() cast succeeds and percent can be read.
  stSliderKind() { RegisterObjectKind(7, [] () -> cObject* { return new GUI::cSlider(); }); }
  ~stSliderKind() { RegisterObjectKind(7, nullptr); }
};

// Each test starts from the same state: a profile file of its own, the four sound groups at 0.5, a
// 1920x1080 desktop in full-screen wide mode and a freshly reset dialog. Tests drive the dialog's
// free commands directly and then compare three separate places: the widgets, the live application
// and the stored profile.
class OptionsTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The folder carries the test's name and is emptied first, so neither another test nor an
    // earlier run can leave a profile behind that this one would read.
    m_dir = RO50::TPlatform::GetInstance()->GetUserFolder() + "options_test/" + info->name();
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    m_path = m_dir + "/prefsdb.dat";
    gApplication->profiles.SetPath(m_path);
    gApplication->profiles.Open();
    ASSERT_TRUE(gApplication->profiles.AddUser("tester"));
    // The player of a full-screen, wide display.
    gApplication->profiles.SetFullscreen(true);
    gApplication->profiles.SetWidescreen(true);
    // The application only borrows the fixture's sound manager. TearDown must clear the pointer,
    // because the member dies with the fixture while the application lives on.
    gApplication->soundManager = &sound;
    for (const char* g : {"ambient", "sound", "music", "vo"}) sound.SetGroupVolume(0.5f, g);
    Desktop(1920, 1080, 40);
    // Puts the platform in the mode the profile was just given. The stored flags and the real
    // display are separate states, and Cancel is later expected to bring both back.
    gApplication->SetDisplayMode(true, true, false);
    Make("../panels/options_settings.xml");
    SetEventScript(&recorder);
    ASSERT_TRUE(controller->Init());
    // The dialog's open state is kept outside the fixture, so it is reset before the test and
    // again in TearDown; otherwise a dialog left open by one test would still count as open in the
    // next.
    ResetOptionsDialog();
  }
  void TearDown() override {
    ResetOptionsDialog();
    cApplication& app = *gApplication;
    app.soundManager = nullptr;
    // The application outlives the test, so each switch that a case turns off is raised again
    // here.
    app.soundVolumeEnabled = app.musicVolumeEnabled = app.fullScreenEnabled = true;
    app.customCursorEnabled = app.brightnessEnabled = true;
    app.optionsRefreshPending = false;
    app.profiles.ResetFile(false);
    app.profiles.SetPath("");
    InstallEventScript();
    GameTest::TearDown();
  }
  // A desktop of that size with a taskbar, the window sizes 1024x768 and a wide one.
  void Desktop(int width, int height, int taskbar, stDisplayMode wide = {1366, 768, 32}) {
    // The renderer gets the full desktop and the work area without the taskbar: 1920x1080 with a
    // taskbar of 40 leaves 1920x1040 for windows. The application's config below must hold the
    // same numbers.
    RO50::NullRenderer::SetDesktop(width, height, RO50::TRect(0, 0, width, height - taskbar));
    cApplication& app = *gApplication;
    app.config.desktopWidth = uint32_t(width);
    app.config.desktopHeight = uint32_t(height);
    app.taskbarHeight = taskbar;
    // With no border and no caption a window takes exactly its nominal size, so whether it fits
    // can be worked out from the desktop and taskbar alone.
    app.frameBorder = 0;
    app.captionHeight = 0;
    app.config.windowNormal = {1024, 768, 32};
    app.config.windowWide = wide;
  }
  // More than one object is called options_dlg. The tests work on the in-game menu's, and Widget()
  // searches below it so that a namesake elsewhere is not picked up.
  cObject* Dlg() { return controller->ingameMenu->FindChild("options_dlg", true); }
  cObject* Widget(const std::string& name) { return Dlg()->FindChild(name, true); }
  // Gives null for a widget that is no slider. Callers use the result unchecked, so pass only
  // names of kind 7 objects.
  GUI::cSlider* Slider(const std::string& name) {
    return dynamic_cast<GUI::cSlider*>(Widget(name));
  }
  void Open() { OpenOptionsDialog(OnShow, Dlg()); }
  // Reads the settings held in memory, not the file; it still answers after the file has been
  // deleted. To check what was written, open a second cProfiles on the path.
  stUserSettings Stored() {
    stUserSettings s;
    gApplication->profiles.GetSettings(s);
    return s;
  }
  // Moves a slider as the player would and runs its command.
  void Move(const std::string& name, int percent, bool (*command)(enEventType, cObject*)) {
    Slider(name)->SetPercent(percent, false);
    // The command takes the new value from its sender, so the percent has to be set before this
    // call.
    command(OnSliderMoves, Slider(name));
  }
  // The mode the platform is really in, as opposed to the fullscreen flag in Stored(); the display
  // tests check that both change together.
  bool PlatformFullscreen() { return RO50::TPlatform::GetInstance()->IsFullscreen(); }

  // Members are built before SetUp and destroyed after TearDown, so kind 7 is registered by the
  // time the settings XML is loaded.
  stSliderKind sliders;
  cSoundManager sound;
  cEventRecorder recorder{GetScriptLanguage()};
  std::string m_dir;
  std::string m_path;
};

// Each step takes away the place that answered last, so the next in the order has to: the sender,
// the in-game menu, the location, then the main GUI.
TEST_F(OptionsTest, TheDialogIsTheSenderElseMenuLocationAndGui) {
  cObject* inMenu = Dlg();
  cObject* inGui = controller->GetMainGuiRoot()->FindChild("options_dlg", true);
  auto location = TreeOf("<object name='loc'><object name='options_dlg'/></object>");
  cObject* inLocation = location->FindChild("options_dlg", true);
  // The host gets a plain pointer to a tree this test owns. It is cleared below, before the tree
  // goes out of scope, and so is the pointer to the local menu state.
  controller->sceneHost.locationRoot = location.get();
  cObject* other = Widget("plain");
  EXPECT_EQ(FindOptionsDialog(other), other) << "the sender's own event";
  EXPECT_EQ(FindOptionsDialog(nullptr), inMenu);
  cPlainGameState menu(kStateMainMenu);
  gApplication->currentState = &menu;
  EXPECT_EQ(FindOptionsDialog(nullptr), inLocation) << "the main menu skips the in-game menu";
  controller->sceneHost.locationRoot = nullptr;
  EXPECT_EQ(FindOptionsDialog(nullptr), inGui);
  gApplication->currentState = nullptr;
  gApplication->gameController = nullptr;
  EXPECT_EQ(FindOptionsDialog(other), nullptr) << "no controller";
  gApplication->gameController = controller.get();
}

TEST_F(OptionsTest, OpeningFillsTheSlidersFromTheGroupsAndTheProfile) {
  sound.SetGroupVolume(0.377f, "music");
  sound.SetGroupVolume(0.999f, "vo");
  gApplication->profiles.SetBrightness(65);
  Open();
  EXPECT_EQ(Slider("sound_vol")->percent, 50);
  // Volumes are rounded to the nearest percent: 0.377 gives 37.7 and shows 38, and 0.999 gives
  // 99.9 and shows 100.
  EXPECT_EQ(Slider("music_vol")->percent, 38);
  EXPECT_EQ(Slider("vo_vol")->percent, 100);
  EXPECT_EQ(Slider("brightness_vol")->percent, 65);
  EXPECT_TRUE(IsOptionsDialogOpen());
  EXPECT_EQ(gApplication->profiles.SettingsCopy(), Stored());
}

TEST_F(OptionsTest, OpeningAndConfirmingKeepsEveryStoredVolume) {
  // Stored volumes reach the groups as percent x 0.01; 0.4 x 100 is 39.99... in floats, and
  // a cut would store one less at every OK.
  for (int v : {5, 29, 40, 49, 53, 99, 100}) {
    gApplication->profiles.SetSfxVolume(v);
    // The dialog fills its sliders from the sound groups, so the stored value must reach the
    // groups first. For 29 the round trip is profile 29, group 0.29, slider 29, and 29 stored
    // again on OK.
    gApplication->ApplyGroupVolumes();
    Open();
    CloseOptionsDialog(OnMouseClick, nullptr);
    EXPECT_EQ(Stored().sfx_volume, v);
  }
}

TEST_F(OptionsTest, AHiddenOrMissingDialogIsNotFilled) {
  Dlg()->SetVisible(false, 0, false);
  Open();
  EXPECT_FALSE(IsOptionsDialogOpen());
  // The groups stand at 0.5, so a filled slider would read 50; 0 shows it was not touched.
  EXPECT_EQ(Slider("sound_vol")->percent, 0);
}

TEST_F(OptionsTest, VolumesFollowTheSliderLiveAndReachTheProfileOnlyOnOk) {
  Open();
  Move("sound_vol", 40, OptionsSoundVolume);
  // One slider drives two groups: the ambient sounds follow the effects volume.
  EXPECT_FLOAT_EQ(sound.GetGroupVolume("ambient"), 0.4f);
  EXPECT_FLOAT_EQ(sound.GetGroupVolume("sound"), 0.4f);
  Move("music_vol", 30, OptionsMusicVolume);
  Move("vo_vol", 20, OptionsVOVolume);
  EXPECT_FLOAT_EQ(sound.GetGroupVolume("music"), 0.3f);
  EXPECT_FLOAT_EQ(sound.GetGroupVolume("vo"), 0.2f);
  EXPECT_EQ(Stored().sfx_volume, 50) << "not stored while the dialog is open";
  // Cancel: every group back to its stored volume.
  CancelOptionsChanges(OnMouseClick, nullptr);
  for (const char* g : {"ambient", "sound", "music", "vo"})
    EXPECT_FLOAT_EQ(sound.GetGroupVolume(g), 0.5f) << g;
  EXPECT_TRUE(IsOptionsDialogOpen()) << "cancel leaves the open state alone";
  // OK: the three volumes are stored and written.
  Move("sound_vol", 40, OptionsSoundVolume);
  Move("music_vol", 30, OptionsMusicVolume);
  Move("vo_vol", 20, OptionsVOVolume);
  CloseOptionsDialog(OnMouseClick, Widget("plain"));
  EXPECT_FALSE(IsOptionsDialogOpen());
  EXPECT_TRUE(Dlg()->IsVisible()) << "the content hides it";
  // A second profile object reads the file from disk, which proves that OK wrote the values and
  // did not just change them in memory.
  cProfiles reread;
  reread.SetPath(m_path);
  reread.Open();
  stUserSettings s;
  reread.GetSettings(s);
  EXPECT_EQ(s.sfx_volume, 40);
  EXPECT_EQ(s.music_volume, 30);
  EXPECT_EQ(s.vo_volume, 20);
}

TEST_F(OptionsTest, ASecondCloseWritesNothing) {
  Open();
  CloseOptionsDialog(OnMouseClick, nullptr);
  ASSERT_TRUE(fs::exists(m_path));
  // The missing file serves as the marker: a write by the second close would create it again. The
  // slider move in between gives that close a changed volume it could wrongly store.
  fs::remove(m_path);
  Move("sound_vol", 10, OptionsSoundVolume);
  CloseOptionsDialog(OnMouseClick, nullptr);
  EXPECT_FALSE(fs::exists(m_path));
  EXPECT_EQ(Stored().sfx_volume, 50);
}

TEST_F(OptionsTest, SliderCommandsIgnoreASenderThatIsNoSlider) {
  gApplication->profiles.SetBrightness(50);
  OptionsSoundVolume(OnMouseClick, Widget("plain"));
  OptionsBrightnessVolume(OnMouseClick, Widget("plain"));
  EXPECT_FLOAT_EQ(sound.GetGroupVolume("sound"), 0.5f);
  EXPECT_EQ(Stored().brightness_volume, 50);
  Move("brightness_vol", 70, OptionsBrightnessVolume);
  EXPECT_EQ(Stored().brightness_volume, 70) << "brightness is stored at once";
}

TEST_F(OptionsTest, StreamingSwitchesDisableTheirSliders) {
  struct stCase {
    const char* what;
    // Two switches go in and three slider states come out. The voice slider has no switch of its
    // own and follows the sound switch.
    bool sound, music;
    bool soundEnabled, musicEnabled, voEnabled;
  };
  const stCase cases[] = {
      {"sound off", false, true, false, true, false},
      {"music off", true, false, true, false, true},
      {"both on", true, true, true, true, true},
  };
  for (const stCase& c : cases) {
    gApplication->soundVolumeEnabled = c.sound;
    gApplication->musicVolumeEnabled = c.music;
    // Cleared for each case, so the counts after the loop cover the last refill alone. The order
    // of the cases therefore matters: music goes from off to on there, while sound was already on.
    recorder.Clear();
    Open();
    EXPECT_EQ(Slider("sound_vol")->IsEnabled(), c.soundEnabled) << c.what;
    EXPECT_EQ(Slider("music_vol")->IsEnabled(), c.musicEnabled) << c.what;
    EXPECT_EQ(Slider("vo_vol")->IsEnabled(), c.voEnabled) << c.what;
  }
  // Only a change is told: the last refill enabled what the one before disabled.
  EXPECT_EQ(recorder.Count("music_vol", OnEnabled), 1u);
  EXPECT_EQ(recorder.Count("sound_vol", OnEnabled), 0u);
}

TEST_F(OptionsTest, TheDisplayButtonsShowTheModeAndWhetherItCanWiden) {
  struct stCase {
    const char* what;
    int width, height;
    bool fullscreen;
    // In full screen the desktop's shape decides; in a window the wide window's size does. So
    // 1366x768 enables the buttons even on a 5:4 desktop, and 1024x768 disables them even on a
    // 16:9 one.
    stDisplayMode wideWindow;
    bool wideEnabled;
  };
  const stCase cases[] = {
      {"5:4 desktop, full screen", 1280, 1024, true, {1366, 768, 32}, false},
      {"16:9 desktop, full screen", 1920, 1080, true, {1366, 768, 32}, true},
      {"window, wide window", 1280, 1024, false, {1366, 768, 32}, true},
      {"window, 4:3 wide window", 1920, 1080, false, {1024, 768, 32}, false},
  };
  for (const stCase& c : cases) {
    Desktop(c.width, c.height, 0, c.wideWindow);
    // Only the stored flag changes here, the platform stays in full screen: the buttons show what
    // the profile says.
    gApplication->profiles.SetFullscreen(c.fullscreen);
    Open();
    EXPECT_EQ(Widget("fullscreen_btn")->IsVisible(), c.fullscreen) << c.what;
    EXPECT_EQ(Widget("window_btn")->IsVisible(), !c.fullscreen) << c.what;
    EXPECT_EQ(Widget("widescreen_on_btn")->IsEnabled(), c.wideEnabled) << c.what;
    EXPECT_EQ(Widget("widescreen_off_btn")->IsEnabled(), c.wideEnabled) << c.what;
    // The stored wide screen is on: the button that turns it off shows.
    EXPECT_FALSE(Widget("widescreen_on_btn")->IsVisible()) << c.what;
    EXPECT_TRUE(Widget("widescreen_off_btn")->IsVisible()) << c.what;
  }
  gApplication->fullScreenEnabled = false;
  Open();
  EXPECT_FALSE(Widget("fullscreen_btn")->IsEnabled());
  EXPECT_FALSE(Widget("widescreen_off_btn")->IsEnabled());
}

TEST_F(OptionsTest, ARefillWhileARefreshIsPendingLeavesTheDisplayButtonsAlone) {
  // The three buttons are set to the opposite of what the profile calls for, so a refill that
  // touched them would show. The second Open, with no refresh pending, does turn them round.
  Widget("fullscreen_btn")->SetVisible(false, 0, false);
  Widget("window_btn")->SetVisible(true, 0, false);
  Widget("cursors_off_btn")->SetVisible(false, 0, false);
  sound.SetGroupVolume(0.25f, "sound");
  gApplication->optionsRefreshPending = true;
  Open();
  EXPECT_FALSE(Widget("fullscreen_btn")->IsVisible());
  EXPECT_TRUE(Widget("window_btn")->IsVisible());
  EXPECT_FALSE(Widget("cursors_off_btn")->IsVisible());
  EXPECT_EQ(Slider("sound_vol")->percent, 25) << "the sliders are filled all the same";
  gApplication->optionsRefreshPending = false;
  Open();
  EXPECT_TRUE(Widget("fullscreen_btn")->IsVisible());
  EXPECT_FALSE(Widget("window_btn")->IsVisible());
  EXPECT_TRUE(Widget("cursors_off_btn")->IsVisible());
}

TEST_F(OptionsTest, CursorCommandsApplyAndStoreAtOnceAndCancelRestores) {
  // The demo's cursors: without a cursor of its own the input manager falls back to the
  // platform's and turns the flag off by itself.
  cInputManager& input = *gApplication->inputManager;
  input.LoadCursors("gui/cursors/cursors.xml");
  input.customCursors = true;
  input.ResetCursor();
  ASSERT_TRUE(input.customCursors);
  Open();
  OptionsCustomCursorsOff(OnMouseClick, Widget("cursors_off_btn"));
  EXPECT_FALSE(input.customCursors);
  EXPECT_FALSE(Stored().custom_cursors);
  // The cursor change was already stored, so Cancel has to put back both the input manager's flag
  // and the profile's.
  CancelOptionsChanges(OnMouseClick, nullptr);
  EXPECT_TRUE(input.customCursors);
  EXPECT_TRUE(Stored().custom_cursors);
  // Cancel left the cursors on, so they are turned off first; otherwise the On command would have
  // nothing to change.
  OptionsCustomCursorsOff(OnMouseClick, nullptr);
  OptionsCustomCursorsOn(OnMouseClick, nullptr);
  EXPECT_TRUE(input.customCursors);
  EXPECT_TRUE(Stored().custom_cursors);
}

TEST_F(OptionsTest, TheFullscreenButtonGoesToAWindowOnlyWhenWindowsFit) {
  // 1920x1080 with a 40-pixel taskbar: 1024x768 and 1366x768 windows fit.
  Open();
  // Each button stands for the current mode and leaves it: the full-screen button's command goes
  // to a window, and the window button's goes to full screen.
  OptionsFullscreen(OnMouseClick, Widget("fullscreen_btn"));
  EXPECT_FALSE(PlatformFullscreen());
  EXPECT_FALSE(Stored().fullscreen);
  EXPECT_EQ(recorder.Count("fullscreen_btn", OnFail), 0u);
  // Cancel goes back to full screen.
  CancelOptionsChanges(OnMouseClick, nullptr);
  EXPECT_TRUE(PlatformFullscreen());
  EXPECT_TRUE(Stored().fullscreen);
  // The window button goes full screen.
  OptionsFullscreen(OnMouseClick, Widget("fullscreen_btn"));
  OptionsWindow(OnMouseClick, Widget("window_btn"));
  EXPECT_TRUE(PlatformFullscreen());
  EXPECT_TRUE(Stored().fullscreen);
  // 1024x768 with a taskbar: a 1024x768 window does not fit.
  Desktop(1024, 768, 40);
  gApplication->SetDisplayMode(true, true, false);
  OptionsFullscreen(OnMouseClick, Widget("fullscreen_btn"));
  EXPECT_TRUE(PlatformFullscreen());
  EXPECT_TRUE(Stored().fullscreen);
  EXPECT_EQ(recorder.Count("fullscreen_btn", OnFail), 1u);
}

TEST_F(OptionsTest, WideScreenOnTellsTheButtonWhenTheWindowCannotWiden) {
  struct stCase {
    const char* what;
    stDisplayMode wideWindow;
    bool fullscreen;
    const char* messages;
  };
  const stCase cases[] = {
      {"window as wide as normal", {1024, 768, 32}, false, "$wide_window_disabled"},
      {"a wider window", {1366, 768, 32}, false, ""},
      {"full screen", {1024, 768, 32}, true, ""},
  };
  for (const stCase& c : cases) {
    Desktop(1920, 1080, 40, c.wideWindow);
    // Wide screen starts off both on the display and in the profile, so the checks below can only
    // pass if the command turned each of them on.
    gApplication->SetDisplayMode(c.fullscreen, false, false);
    gApplication->profiles.SetWidescreen(false);
    recorder.Clear();
    OptionsWidescreenOn(OnMouseClick, Widget("widescreen_on_btn"));
    // The choice is stored and made active even when the window cannot get wider; that case
    // differs only in the message to the button.
    EXPECT_TRUE(Stored().widescreen) << c.what;
    EXPECT_TRUE(gApplication->config.wideActive) << c.what;
    EXPECT_EQ(recorder.Messages("widescreen_on_btn"), c.messages) << c.what;
    EXPECT_FALSE(controller->GetFlag("$wide_window_disabled")) << "lowered after the message";
  }
  OptionsWidescreenOff(OnMouseClick, nullptr);
  EXPECT_FALSE(Stored().widescreen);
  EXPECT_FALSE(gApplication->config.wideActive);
}

TEST_F(OptionsTest, ShowIngameMenuShowsTheMenuAtOnce) {
  ASSERT_FALSE(controller->ingameMenu->IsVisible());
  ShowIngameMenu(OnMouseClick, nullptr);
  EXPECT_TRUE(controller->ingameMenu->IsVisible());
  // No frame is run between the command and this check, so full opacity means the menu appears
  // without a fade.
  EXPECT_FLOAT_EQ(controller->ingameMenu->GetOpacity(), 1.0f);
}

}  // namespace
