#pragma once
// The particles mask: what a particle system emits from or flies to. A graphics or path
// animator owns one and installs PlaceParticleOnOpaquePixel or AimParticleAtOpaquePixel
// (particle_effect.h) on every emitter of its effect with the mask as the callback's data.
//
// The callbacks read the mask graphics and the target through two small interfaces, which
// the scene's graphics element and object implement; the mask does not own either.
#include <string>

#include "platform/framework/math.h"

namespace RO50 { class TTexture; }

// What the callbacks read of the mask graphics.
class iParticlesMaskGraphics {
 public:
  virtual ~iParticlesMaskGraphics() = default;
  virtual bool IsMaskLoaded() const = 0;          // its content is loaded
  virtual RO50::TTexture* GetMaskTexture() const = 0;
  // The texture pixels it shows (left, top, right, bottom): its source rectangle when it
  // uses one, else its frame rectangle.
  virtual RO50::TRect GetMaskRect() const = 0;
  virtual RO50::TMat3 GetMaskWorldMatrix() const = 0;
};

// What the callbacks read of the target object: its bounds.
class iParticlesMaskTarget {
 public:
  virtual ~iParticlesMaskTarget() = default;
  virtual RO50::TRect GetMaskTargetBounds() const = 0;
};

struct stParticlesMask {
  iParticlesMaskGraphics* maskGraphics = nullptr;  // not owned, resolved at load
  iParticlesMaskTarget* target = nullptr;          // not owned, may be null
  bool moveInto = false;                           // `move_into`
  std::string maskObjectName;
  std::string maskGraphicsName;
  std::string targetName;
};
