#pragma once
// The definition of one emitter as a particle file describes it: how particles are born
// (rate, burst, cycle), how they move (speed, direction, gravity, wind) and how they look
// over their life (colour, size, texture, blend). A File owns its emitters; running
// instances share them, so a definition outlives its file while an instance still uses it.
#include <memory>
#include <string>
#include <vector>

#include "platform/particles/device.h"

class TiXmlElement;

namespace ptl {

// A value that changes over a particle's life: keys at life fractions 0..1, linear between
// them, the first and last key held outside them.
struct Curve {
  struct Key {
    float time = 0;
    float value[4] = {0, 0, 0, 0};
  };
  std::vector<Key> keys;  // sorted by time, never empty once loaded
  void Sample(float t, float out[4]) const;
};

struct Emitter {
  std::string id;
  // Emission: rate particles a second while the cycle runs, burst particles at the start of
  // each cycle. duration 0 means one endless cycle.
  float rate = 0;
  int burst = 0;
  float duration = 0;
  bool loop = false;
  // Birth.
  float lifeMin = 1, lifeMax = 1;
  float speedMin = 0, speedMax = 0;
  float angle = -90;   // degrees; 0 points right, 90 down
  float spread = 0;    // degrees, the full width of the cone around angle
  float radius = 0;    // particles start anywhere in a disc of this radius
  // Motion, in pixels per second (squared).
  float gravityX = 0, gravityY = 0;
  float windX = 0, windY = 0;
  float drag = 0;      // 1/s: how fast particles take on the wind's (and the air's) speed
  // Looks.
  Curve color;         // r, g, b, a 0..1
  Curve size;          // pixels
  Blend blend = Blend::Normal;
  // The texture picture (RGBA bytes) and the device texture made from it by File::Prepare.
  int textureWidth = 0, textureHeight = 0;
  std::vector<uint8_t> pixels;
  std::unique_ptr<ITexture> texture;
};

// Reads one <emitter> element. file names the particle file in debug lines; folder is the
// folder texture files are looked up in. Bad values get their defaults and a debug line.
std::shared_ptr<Emitter> ReadEmitter(const TiXmlElement& element, const std::string& file,
                                     const std::string& folder, int index);

}  // namespace ptl
