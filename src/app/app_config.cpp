/*
 * Copies settings from two parsed XML documents into the program's records: one fills the
 * stAppConfig it is given, the other sets option flags straight on the application. Neither does
 * anything with a document that did not load, and each section is looked up on its own, so a
 * missing one does not stop the rest. Main and Init use the loaded mark to decide whether the
 * configuration must still be read.
 */
#include "app/app_config.h"

#include <cstdlib>

#include "app/application.h"
#include "app/shell_services.h"
#include "xml/xml_helpers.h"

void ReadAppConfig(stXmlDocument& doc, stAppConfig& config) {
  if (!doc.loaded) return;
  if (RO50::TiXmlNode* app = XmlFindPath(doc, "root/application")) {
    XmlGetString(app, "title", config.title);
    XmlGetString(app, "language", config.language);
    XmlGetString(app, "game_config", config.gameConfig);
    XmlGetString(app, "advanced_config", config.advancedConfig);
    XmlGetString(app, "pause_screen", config.pauseScreen);
    XmlGetBool(app, "error_control", config.errorControl);
  }
  if (RO50::TiXmlNode* video = XmlFindPath(doc, "root/video")) {
    XmlGetUnsigned(video, "width", config.videoNormal.width);
    XmlGetUnsigned(video, "height", config.videoNormal.height);
    XmlGetBool(video, "widescreen_default", config.widescreenDefault);
    // A wide frame needs both sizes; a width alone falls back to the normal frame.
    const bool wideWidth = XmlGetUnsigned(video, "widescreen_width", config.videoWide.width);
    const bool wideHeight =
        wideWidth && XmlGetUnsigned(video, "widescreen_height", config.videoWide.height);
    // The width may already be written when the height is missing, so the whole mode is copied
    // back. With 1366 read as the wide width, no wide height and a 1024 by 768 normal frame, the
    // wide frame becomes 1024 by 768 again.
    if (!wideHeight) config.videoWide = config.videoNormal;
    config.designDefault = config.widescreenDefault ? config.videoWide : config.videoNormal;
  }
  // Services() dereferences its pointer, so a document with this node may be read only after
  // SetServices.
  if (XmlFindPath(doc, "root/loading")) gApplication->Services().LoadLoadingScreenSettings(doc);
  // Set even when the sections above are absent; Init calls LoadConfigFile only while this is
  // false.
  config.loaded = true;
}

namespace {
// The flag of one child element: its text above 0; no text counts as 0; absent keeps it.
void ReadFlag(RO50::TiXmlNode* parent, const char* name, bool& flag) {
  RO50::TiXmlNode* node = XmlFindPath(parent, name);
  if (!node || !node->ToElement()) return;
  const char* text = node->ToElement()->GetText();
  // atoi gives 0 for text that does not start with a number, so "1" is true while "0", "-1" and
  // "true" are false.
  flag = text && atoi(text) > 0;
}
}  // namespace

void ReadStreamingConfig(const stXmlDocument& doc, cApplication& app) {
  if (!doc.loaded) return;
  if (RO50::TiXmlNode* ui = XmlFindPath(doc, "root/UserInterfaceConfiguration/OptionsMenuButton")) {
    ReadFlag(ui, "SoundVolumeEnabled", app.soundVolumeEnabled);
    ReadFlag(ui, "MusicVolumeEnabled", app.musicVolumeEnabled);
    ReadFlag(ui, "FullScreenEnabled", app.fullScreenEnabled);
    ReadFlag(ui, "UseCustomCursorEnabled", app.customCursorEnabled);
    ReadFlag(ui, "ExternalLinksEnabled", app.externalLinksEnabled);
    ReadFlag(ui, "BrightnessVolumeEnabled", app.brightnessEnabled);
  }
  if (RO50::TiXmlNode* sys = XmlFindPath(doc, "root/SystemConfiguration")) {
    ReadFlag(sys, "UseHardwareCursor", app.useHardwareCursor);
    ReadFlag(sys, "DrawDefaultPointer", app.drawDefaultPointer);
  }
}
