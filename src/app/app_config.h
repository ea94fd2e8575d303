#pragma once
// stAppConfig: what the program reads from "assets/config.xml" (title, version, settings
// documents, pause screen, the normal and wide design frames) and the display modes chosen
// from it at start-up. One record, held by value in the application object.
#include <cstdint>
#include <string>

#include "platform/framework/math.h"

struct stXmlDocument;

// A display mode: width, height and bits per pixel.
struct stDisplayMode {
  uint32_t width = 1024;
  uint32_t height = 768;
  uint32_t bpp = 32;
  bool operator==(const stDisplayMode& o) const {
    return width == o.width && height == o.height && bpp == o.bpp;
  }
};

struct stAppConfig {
  // A string-table id: the window title and the error-box title are its text.
  std::string title = "Window Title";
  // The game version handed to the framework and compared by the profiles.
  std::string version = "0.1";
  std::string language = "english";
  // The game controller's two settings documents.
  std::string gameConfig = "game.xml";
  std::string advancedConfig;
  // The pause overlay's node under "root" in "assets/gui/pause_screen.xml".
  std::string pauseScreen;
  std::string unused;
  bool widescreenDefault = true;
  bool errorControl = false;
  // The screen size, measured at start-up.
  uint32_t desktopWidth = 2147483647u;
  uint32_t desktopHeight = 2147483647u;
  bool loaded = false;
  // The wide-screen setting last applied by the display mode.
  bool wideActive = false;
  RO50::TVec2 designOffset;
  stDisplayMode windowNormal;
  stDisplayMode windowWide;
  stDisplayMode videoNormal;
  stDisplayMode videoWide;
  stDisplayMode designDefault;
};

// Fills config from a loaded config document ("root/application", "root/video"; the
// "root/loading" node goes to the loading screen's settings). Nothing when doc did not load.
void ReadAppConfig(stXmlDocument& doc, stAppConfig& config);

class cApplication;
// Sets the application's option flags from a loaded streaming_config.xml: a child element's
// text above 0 (as a decimal number) is true, an element without text is false, an absent
// element keeps the flag. Nothing when doc did not load.
void ReadStreamingConfig(const stXmlDocument& doc, cApplication& application);
