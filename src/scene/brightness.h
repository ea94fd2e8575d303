#pragma once
// cBrightnessController (one instance, gBrightness): shows the player's brightness setting
// (0..100, 50 neutral) as a white layer above 50 and a black layer below, whose opacity grows
// with the distance from 50. The layer is an object file with two graphics named "white" and
// "black"; only that graphics is drawn, the object itself is neither updated nor drawn.
#include <memory>
#include <string>

class cObject;

class cBrightnessController {
 public:
  virtual ~cBrightnessController();
  // Loads the overlay object (root/object of the file) and its resources.
  void LoadOverlay(const std::string& path);
  // Follows the current player's setting at once.
  void Update(float dt);
  void Draw(float factor);
  void Release() { overlay.reset(); }

  float current = 50;
  float target = 50;
  std::shared_ptr<cObject> overlay;
};

extern cBrightnessController gBrightness;
