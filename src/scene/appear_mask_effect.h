#pragma once
// cAppearMaskEffect: a picture that assembles itself from sparkles (or dissolves into them):
// glint sprites fly from random points of a ring around the mask's centre into random opaque
// pixels of the mask (or the other way), fading in, spinning and fading out. Owned by one
// cGraphics, which sets the matrix, advances and draws it and reports its end.
//
// The opaque pixels of the mask are gathered once per start; a mask that failed to load or has
// no opaque pixel makes no sprites, and the effect ends at its first update.
#include <memory>
#include <vector>

#include "platform/framework/math.h"

namespace RO50 {
class TTexture;
class TRandom;
}  // namespace RO50
class TiXmlNode;

struct stGlintSprite {
  float time = 0;  // negative while waiting
  float life = 0;
  float startX = 0, startY = 0;
  float endX = 0, endY = 0;
  float currentX = 0, currentY = 0;
  float scale = 1;
  float rotation = 0;
  float spin = 0;  // degrees per second

  void Update(float dt);
  void Draw(const std::shared_ptr<RO50::TTexture>& glint, const RO50::TMat3& matrix) const;
  // The alpha Draw uses: fade in over the first 15 % of the life, out over the last 30 %.
  float Alpha() const;
};

class cAppearMaskEffect {
 public:
  cAppearMaskEffect();
  ~cAppearMaskEffect();

  void LoadFromXml(TiXmlNode* element);
  void Start();
  void Update(float dt);
  void Draw();
  stGlintSprite MakeSprite(const RO50::TVec2& start, const RO50::TVec2& end);

  // The random source of the sprites (tests seed it).
  static RO50::TRandom& Random();

  std::shared_ptr<RO50::TTexture> mask;
  std::shared_ptr<RO50::TTexture> glint;
  bool finished = false;
  bool appear = true;
  float elapsed = 0;
  float duration = 3.0f;
  float radius = 800.0f;
  float scale = 1.0f;
  int glintsNumber = 1000;
  static constexpr int kMaxGlints = 10000;
  RO50::TMat3 matrix;
  std::vector<stGlintSprite> sprites;
};
