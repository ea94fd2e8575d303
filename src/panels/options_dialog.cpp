/*
 * Connects the options dialog's controls to the settings they stand for: one handler fills the
 * sliders and buttons from the profile, the others carry slider and button events to the sound
 * groups, the cursor, the display mode and the profile. No dialog pointer is kept; it is looked up
 * again when needed, and a missing dialog or control is passed over. OpenOptionsDialog has to run
 * on a visible dialog first, since it takes the copy that CancelOptionsChanges restores and raises
 * the flag without which CloseOptionsDialog stores nothing.
 */
#include "panels/options_dialog.h"

#include <cmath>
#include <string>

#include "app/application.h"
#include "app/input_manager.h"
#include "game/game_controller.h"
#include "media/sound_manager.h"
#include "panels/panel_commands.h"
#include "platform/framework/platform.h"
#include "scene/event.h"
#include "scene/object.h"
#include "widgets/slider.h"

namespace {

// The float 4/3 as a double: sizes wider than this are wide.
constexpr double kFourByThree = 1.3333333730697632;

// Raised only at the end of a completed fill, so closing a dialog that was never filled cannot
// store slider positions that did not come from the settings.
bool gDialogOpen = false;

// A zero height counts as not wide and avoids the division. The limit lies just above the exact
// ratio, so 1024x768 (1.33333333) is not wide, while 1280x720 (1.78) is.
bool IsWide(const stDisplayMode& mode) {
  return mode.height != 0 && double(mode.width) / double(mode.height) > kFourByThree;
}

// Accepts a null dialog, so lookups can be chained without a check at each step.
cObject* FindInDialog(cObject* dialog, const char* name) {
  return dialog ? dialog->FindChild(name, true) : nullptr;
}

GUI::cSlider* AsSlider(cObject* object) {
  // Null and objects of another kind end here, so a handler sent by something other than a slider
  // changes nothing.
  if (!object || object->GetKind() != GUI::cSlider::kKind) return nullptr;
  return dynamic_cast<GUI::cSlider*>(object);
}

GUI::cSlider* FindSlider(cObject* dialog, const char* name) {
  return AsSlider(FindInDialog(dialog, name));
}

// The value the player has set on a slider (a volume dragged to 8 is 8, not the 12 it passed).
int ValueOf(const GUI::cSlider& slider) { return slider.Chosen(); }

void Enable(cObject* object, bool enabled) {
  if (object) object->SetEnabled(enabled, false);
}

void ShowOptionAtOnce(cObject* object, bool visible) {
  if (object) object->SetVisible(visible, 0.0f, false);
}

// A group's volume as a percent 0..100; the stored percent stands in when there is no sound
// manager. Rounded, not cut: a volume stored as 40 is the float 0.4 x 100 = 39.99..., and a
// cut would shift it down by one every time the dialog is opened and confirmed.
int GroupPercent(const char* group, int storedPercent) {
  // The live group volume wins over the stored percent, since the two can differ while a slider
  // change is not yet stored.
  if (const cSoundManager* sound = gApplication->soundManager)
    return int(std::lround(sound->GetGroupVolume(group) * 100.0f));
  return storedPercent;
}

void SetGroupVolume(const char* group, float volume) {
  if (cSoundManager* sound = gApplication->soundManager) sound->SetGroupVolume(volume, group);
}

// Returns a copy: a changed field reaches the profile only through SetSettings.
stUserSettings Settings() {
  stUserSettings s;
  gApplication->profiles.GetSettings(s);
  return s;
}

// Asks the platform for the mode in force, which may differ from the one stored in the profile.
bool PlatformFullscreen() { return RO50::TPlatform::GetInstance()->IsFullscreen(); }

// The two wide-screen buttons, enabled when the mode can widen.
void EnableWideButtons(bool widePossible) {
  // Null forces the search by name; a sender passed here would be taken for the dialog itself.
  cObject* dialog = FindOptionsDialog(nullptr);
  const bool enabled = widePossible && gApplication->fullScreenEnabled;
  Enable(FindInDialog(dialog, "widescreen_on_btn"), enabled);
  Enable(FindInDialog(dialog, "widescreen_off_btn"), enabled);
}

void SetCustomCursors(bool on) {
  if (cInputManager* input = gApplication->inputManager.get()) {
    // The flag comes before the reset, so the cursor is reset under the new choice.
    input->customCursors = on;
    input->ResetCursor();
  }
  // Runs even without an input manager. The whole record is read, one field changed and all
  // written back, which keeps the other settings.
  stUserSettings s = Settings();
  s.custom_cursors = on;
  gApplication->profiles.SetSettings(s);
}

}  // namespace

cObject* FindOptionsDialog(cObject* sender) {
  cGameController* controller = gApplication->gameController;
  if (!controller) return nullptr;
  if (sender) return sender;
  const char* name = "options_dlg";
  // A miss in one tree falls through to the next, so a menu without the dialog does not hide one
  // in the location or the GUI.
  if (controller->ingameMenu && GetCurrentStateId() != kStateMainMenu)
    if (cObject* d = controller->ingameMenu->FindChild(name, true)) return d;
  if (cObject* root = controller->GetCurrentLocationRoot())
    if (cObject* d = root->FindChild(name, true)) return d;
  if (cObject* gui = controller->GetMainGuiRoot())
    if (cObject* d = gui->FindChild(name, true)) return d;
  return nullptr;
}

bool IsOptionsDialogOpen() { return gDialogOpen; }
void ResetOptionsDialog() { gDialogOpen = false; }

bool ShowIngameMenu(enEventType, cObject*) {
  cGameController* controller = gApplication->gameController;
  if (controller && controller->ingameMenu) controller->ingameMenu->SetVisible(true, 0.0f, false);
  return true;
}

bool OpenOptionsDialog(enEventType, cObject* sender) {
  cObject* dialog = FindOptionsDialog(sender);
  // A hidden dialog is left unfilled, with the settings copy and the open flag untouched; this
  // makes the application's own calls harmless when no dialog is showing.
  if (!dialog || !dialog->IsVisible()) return true;
  cApplication& app = *gApplication;
  const stUserSettings s = Settings();
  struct stSliderFill {
    const char* name;
    int percent;
    bool enabled;
  };
  // Volumes come from the live groups, brightness straight from the profile. Speech shares the
  // sound switch.
  const stSliderFill sliders[] = {
      {"sound_vol", GroupPercent("sound", s.sfx_volume), app.soundVolumeEnabled},
      {"music_vol", GroupPercent("music", s.music_volume), app.musicVolumeEnabled},
      {"vo_vol", GroupPercent("vo", s.vo_volume), app.soundVolumeEnabled},
      {"brightness_vol", s.brightness_volume, app.brightnessEnabled},
  };
  for (const stSliderFill& f : sliders)
    if (GUI::cSlider* slider = FindSlider(dialog, f.name)) {
      slider->SetPercent(f.percent, false);
      Enable(slider, f.enabled);
    }
  // Right after a full-screen toggle the platform's mode is still settling: the display
  // buttons wait for the refill at the next draw.
  if (!app.optionsRefreshPending) {
    cObject* fullscreen = FindInDialog(dialog, "fullscreen_btn");
    cObject* window = FindInDialog(dialog, "window_btn");
    ShowOptionAtOnce(fullscreen, s.fullscreen);
    ShowOptionAtOnce(window, !s.fullscreen);
    Enable(fullscreen, app.fullScreenEnabled);
    Enable(window, app.fullScreenEnabled);
    // In full screen the application's test decides; in a window the configured wide size must
    // itself be wider than 4:3.
    const bool widePossible = s.fullscreen ? app.IsWideScreen() : IsWide(app.config.windowWide);
    cObject* wideOn = FindInDialog(dialog, "widescreen_on_btn");
    cObject* wideOff = FindInDialog(dialog, "widescreen_off_btn");
    // The visible button names the opposite of the current state: with widescreen stored as true,
    // widescreen_off_btn shows. The cursor pair works alike, the full-screen pair the other way
    // round.
    ShowOptionAtOnce(wideOn, !s.widescreen);
    ShowOptionAtOnce(wideOff, s.widescreen);
    Enable(wideOn, widePossible && app.fullScreenEnabled);
    Enable(wideOff, widePossible && app.fullScreenEnabled);
    cObject* cursorsOn = FindInDialog(dialog, "cursors_on_btn");
    cObject* cursorsOff = FindInDialog(dialog, "cursors_off_btn");
    ShowOptionAtOnce(cursorsOn, !s.custom_cursors);
    ShowOptionAtOnce(cursorsOff, s.custom_cursors);
    Enable(cursorsOn, app.customCursorEnabled);
    Enable(cursorsOff, app.customCursorEnabled);
  }
  // Written on each completed fill, so a refill also moves the point that Cancel returns to.
  app.profiles.SettingsCopy() = s;
  gDialogOpen = true;
  return true;
}

bool CloseOptionsDialog(enEventType, cObject*) {
  cObject* dialog = FindOptionsDialog(nullptr);
  if (!dialog || !gDialogOpen) return true;
  cProfiles& profiles = gApplication->profiles;
  // A slider missing from the content leaves its stored volume alone.
  if (GUI::cSlider* slider = FindSlider(dialog, "sound_vol"))
    profiles.SetSfxVolume(ValueOf(*slider));
  if (GUI::cSlider* slider = FindSlider(dialog, "music_vol"))
    profiles.SetMusicVolume(ValueOf(*slider));
  if (GUI::cSlider* slider = FindSlider(dialog, "vo_vol")) profiles.SetVoVolume(ValueOf(*slider));
  profiles.Save();
  gDialogOpen = false;
  return true;
}

bool CancelOptionsChanges(enEventType, cObject*) {
  cApplication& app = *gApplication;
  // The profile is restored first; everything below then brings the live state into line with it.
  app.profiles.SetSettings(app.profiles.SettingsCopy());
  const stUserSettings s = Settings();
  if (cInputManager* input = app.inputManager.get())
    if (input->customCursors != s.custom_cursors) {
      input->customCursors = s.custom_cursors;
      input->ResetCursor();
    }
  // Compared with the mode in force, so cancelling without a display change causes no mode switch.
  if (PlatformFullscreen() != s.fullscreen || app.config.wideActive != s.widescreen)
    app.SetDisplayMode(s.fullscreen, s.widescreen, true);
  // The sliders changed these groups without touching the profile, so they are set back here.
  // Ambient has no setting of its own and follows the effects volume: a stored 40 gives both
  // groups 0.4.
  SetGroupVolume("ambient", float(s.sfx_volume) * 0.01f);
  SetGroupVolume("sound", float(s.sfx_volume) * 0.01f);
  SetGroupVolume("music", float(s.music_volume) * 0.01f);
  SetGroupVolume("vo", float(s.vo_volume) * 0.01f);
  return true;
}

bool OptionsSoundVolume(enEventType, cObject* sender) {
  if (const GUI::cSlider* slider = AsSlider(sender)) {
    // Both groups move together, as in Cancel; a slider at 25 sets each to 0.25.
    SetGroupVolume("ambient", float(ValueOf(*slider)) / 100.0f);
    SetGroupVolume("sound", float(ValueOf(*slider)) / 100.0f);
  }
  return true;
}

bool OptionsMusicVolume(enEventType, cObject* sender) {
  if (const GUI::cSlider* slider = AsSlider(sender))
    SetGroupVolume("music", float(ValueOf(*slider)) / 100.0f);
  return true;
}

bool OptionsVOVolume(enEventType, cObject* sender) {
  if (const GUI::cSlider* slider = AsSlider(sender))
    SetGroupVolume("vo", float(ValueOf(*slider)) / 100.0f);
  return true;
}

bool OptionsBrightnessVolume(enEventType, cObject* sender) {
  if (const GUI::cSlider* slider = AsSlider(sender))
    gApplication->profiles.SetBrightness(ValueOf(*slider));
  return true;
}

bool OptionsCustomCursorsOff(enEventType, cObject*) {
  SetCustomCursors(false);
  return true;
}

bool OptionsCustomCursorsOn(enEventType, cObject*) {
  SetCustomCursors(true);
  return true;
}

// Named after the button that shows while the game runs in a window: it goes full screen.
bool OptionsWindow(enEventType, cObject*) {
  cApplication& app = *gApplication;
  stUserSettings s = Settings();
  s.fullscreen = true;
  app.profiles.SetSettings(s);
  // Passing wideActive keeps the current normal or wide choice across the switch.
  app.SetDisplayMode(true, app.config.wideActive, true);
  EnableWideButtons(app.IsWideScreen());
  return true;
}

// Named after the button that shows in full screen: it goes to a window, when both window
// sizes fit the desktop; otherwise the sender hears OnFail and the mode stays.
bool OptionsFullscreen(enEventType, cObject* sender) {
  cApplication& app = *gApplication;
  // Both sizes are tested, not just the active one, because the wide buttons can later switch the
  // window to the other.
  if (app.FitsDesktop(app.config.windowNormal) && app.FitsDesktop(app.config.windowWide)) {
    app.profiles.SetFullscreen(false);
    app.SetDisplayMode(false, app.config.wideActive, true);
  } else if (sender) {
    sender->OnEvent(OnFail, false);
  }
  EnableWideButtons(IsWide(app.config.windowWide));
  return true;
}

bool OptionsWidescreenOff(enEventType, cObject*) {
  cApplication& app = *gApplication;
  app.profiles.SetWidescreen(false);
  app.SetDisplayMode(PlatformFullscreen(), false, true);
  return true;
}

bool OptionsWidescreenOn(enEventType, cObject* sender) {
  cApplication& app = *gApplication;
  app.profiles.SetWidescreen(true);
  app.SetDisplayMode(PlatformFullscreen(), true, true);
  const stDisplayMode& normal = app.config.windowNormal;
  const stDisplayMode& wide = app.config.windowWide;
  // With equal sizes, say both 1024x768, the switch cannot change the window's size, so the sender
  // is told. Full screen does not use this message.
  if (!PlatformFullscreen() && wide.width == normal.width && wide.height == normal.height)
    if (cGameController* controller = app.gameController)
      controller->SendMessage(sender, "$wide_window_disabled", false);
  return true;
}
