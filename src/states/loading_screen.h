#pragma once
// The loading screen: what the loading state shows while it works through its start-up stages.
// Its look comes from the configuration's root/loading element (LoadLoadingScreenSettings,
// read once at start-up into gLoadingScreenSettings): either a background picture with a
// progress bar, or an animated scene whose named objects show progress dots, one gameplay tip
// at a time and the percentage.
//
// One cLoadingScreen exists while the loading state is current; it registers itself in
// gLoadingScreen. It owns the scene and holds the two pictures.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/framework/math.h"

namespace RO50 {
class TTexture;
}  // namespace RO50
class TiXmlNode;
class cObject;

struct stLoadingScreenSettings {
  std::string back;             // background picture (without a scene)
  std::string progressBar;      // progress-bar picture (without a scene)
  std::string scene;            // object file of the animated loading scene
  std::string dottedProgress;   // scene object whose graphics are the progress dots
  std::string gameplayTips;     // scene object whose graphics are the tips
  float tipsPerSecond = 0;      // 0 or less: the tip never changes
  std::string percentProgress;  // scene object that shows the percentage
  RO50::TVec2 barPosition;      // where the bar is drawn, design units
};

extern stLoadingScreenSettings gLoadingScreenSettings;

// Reads the settings from node (the configuration's root/loading). False when node is null
// (nothing is read) or has no bar_position child (the rest is read).
bool LoadLoadingScreenSettings(const TiXmlNode* node);

class cLoadingScreen {
 public:
  cLoadingScreen();
  virtual ~cLoadingScreen();
  cLoadingScreen(const cLoadingScreen&) = delete;
  cLoadingScreen& operator=(const cLoadingScreen&) = delete;

  // Loads the scene of the settings (resources loaded, OnStart fired on it and its children),
  // or, without a scene or when it does not load, takes the two pictures.
  void Load();
  // Shows progress p (0..1; values outside are clamped where they are shown): the scene's
  // time advances by the progress gained, the dots, the tip, the percentage, and at 1 or more
  // the message $loading_complete to the scene.
  void Update(float p);
  void Draw();
  // The next tip index from the shuffle bag: every tip once before any repeats. -1 when the
  // tips object has no graphics.
  int NextTip();

  float GetProgress() const { return m_progress; }
  cObject* GetScene() const { return m_scene.get(); }

 private:
  void UpdateDots(float p);
  void UpdateTip();
  void UpdatePercent(float p);
  cObject* FindSceneObject(const std::string& name) const;

  std::vector<int> m_remainingTips;
  uint32_t m_lastTipTime = 0;
  float m_progress = 0;
  std::shared_ptr<RO50::TTexture> m_background;
  std::shared_ptr<RO50::TTexture> m_bar;
  std::unique_ptr<cObject> m_scene;
};

// The loading screen that exists now; null when there is none.
extern cLoadingScreen* gLoadingScreen;
