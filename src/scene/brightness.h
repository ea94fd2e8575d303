#pragma once
// cBrightnessController (one instance, gBrightness): shows the player's brightness setting
// (0..100, 50 neutral). Below 50 a black layer veils the picture, its opacity growing with the
// distance from 50; above 50 the white layer scales every colour up by that distance (at 100
// by half again), so that black stays black and nothing is veiled. The layer is an object file with two graphics named "white" and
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
