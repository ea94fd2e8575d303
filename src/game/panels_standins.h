#pragma once
// Stand-ins for the in-game panels and player aids (the click penalty) as far as the game
// controller and the script actions use them. Each keeps the fields those callers read and
// does the small thing its operation promises; the panels' own drawing, layout and saving
// belong to the panel module, which replaces these classes when it lands.
//
// Ownership: the click penalty is owned by the controller, with its effect object (deleted
// by the controller's destructor).
//
// Every operation reports itself to gPanelCallHook when it is set (tests check the order of a
// frame's calls with it).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/framework/math.h"

class TiXmlNode;
class cAnimator;
class cGraphics;
class cObject;
class cPropertyBag;
class cProfiles;

// Called with "Class::Operation" by every stand-in operation while set.
extern std::function<void(const char*)> gPanelCallHook;

// ---- click penalty ----
class cMulticlickPenalty {
 public:
  // Reads `enabled` (bool) and `click_delay` (seconds).
  void LoadSettings(const TiXmlNode* element);
  void Update(float dt);

  bool active = false;
  bool enabled = false;
  float clickDelay = 0;
  int maxClicks = 2147483647;
  float timer = 0;
  int clicks = 0;
  float effectDuration = 0;
  std::unique_ptr<cObject> effectObject;
};


// Resets the single instances (tests, a new play-through of the stand-ins).
void ResetPanelStandIns();
