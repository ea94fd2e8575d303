/*
 * Builds a swarm of glint sprites between a ring and the opaque pixels of a mask, then moves and
 * draws them until the last has run out. Start fills the list from the loaded settings, Update
 * ages each sprite and sets finished once all are past their life, and Draw renders them under the
 * effect's matrix. A sprite's clock starts below zero as its delay; delay and life add up to the
 * duration, so the swarm ends together.
 */
#include "scene/appear_mask_effect.h"

#include <cmath>

#include "media/draw_helpers.h"
#include "platform/framework/debug.h"
#include "platform/framework/random.h"
#include "platform/framework/texture.h"
#include "scene/scene_services.h"
#include "xml/xml_helpers.h"

using RO50::TMat3;
using RO50::TTexture;
using RO50::TVec2;

namespace {

constexpr float kMaskDegToRad = 3.1415927f / 180.0f;

// Null for a missing or empty attribute: without a mask Start makes no sprites, without a glint
// they draw nothing.
std::shared_ptr<TTexture> LoadTexture(TiXmlNode* element, const char* attribute) {
  std::string name;
  if (!XmlGetString(element, attribute, name) || name.empty()) return nullptr;
  return TTexture::Get(SceneHost().ResolveLocationPath(name));
}

}  // namespace

RO50::TRandom& cAppearMaskEffect::Random() {
  static RO50::TRandom random;
  return random;
}

void stGlintSprite::Update(float dt) {
  time += dt;
  if (time < 0) return;
  // The flight takes the first 70 % of the life, and the sprite rests at its end point while Alpha
  // fades it out. With a life of 2 it arrives at 1.4.
  float u = time / (life * 0.7f);
  if (u > 1) u = 1;
  currentX = startX + u * (endX - startX);
  currentY = startY + u * (endY - startY);
  rotation += dt * spin;
}

// At 6 % of the life this gives 0.4, at 85 % 0.5. The cap at 1 keeps a sprite that has run out at
// 0 while others still fly. A waiting sprite would give a negative value, so Draw leaves it out
// first.
float stGlintSprite::Alpha() const {
  float v = time / life;
  if (v > 1) v = 1;
  if (v < 0.15f) return v / 0.15f;
  if (v > 0.7f) return 1 - (v - 0.7f) / 0.3f;
  return 1;
}

void stGlintSprite::Draw(const std::shared_ptr<TTexture>& texture, const TMat3& effect) const {
  if (time < 0 || !texture) return;
  stSpriteDrawParams params(TVec2(0, 0), Alpha(), 1.0f);
  params.blend = RO50::TEffect::kBlendAdditive;
  // The texture's centre goes to the origin first, so that scale and rotation act about it; the
  // effect's matrix comes last.
  TMat3 m = TMat3::GetTranslation(-texture->GetWidth() * 0.5f, -texture->GetHeight() * 0.5f);
  m = m * TMat3::GetScale(scale, scale);
  if (rotation != 0) m = m * TMat3::GetRotation(rotation * kMaskDegToRad);
  m = m * TMat3::GetTranslation(currentX, currentY);
  params.matrix = m * effect;
  texture->Draw(params);
}

cAppearMaskEffect::cAppearMaskEffect() = default;
cAppearMaskEffect::~cAppearMaskEffect() = default;

void cAppearMaskEffect::LoadFromXml(TiXmlNode* element) {
  if (!element) return;
  mask = LoadTexture(element, "mask");
  glint = LoadTexture(element, "glint");
  XmlGetBool(element, "appear", appear);
  XmlGetFloat(element, "duration", duration);
  XmlGetFloat(element, "radius", radius);
  XmlGetFloat(element, "scale", scale);
  XmlGetInt(element, "glints_number", glintsNumber);
  // Every glint is a sprite kept and drawn each frame: a number from content beyond what a
  // screen can show would only exhaust memory.
  if (glintsNumber > kMaxGlints) {
    pfWriteDbg("appear mask: glints_number %d is more than %d, using %d\n", glintsNumber,
               kMaxGlints, kMaxGlints);
    glintsNumber = kMaxGlints;
  }
  // A negative count must not reach the cast, which would turn it into a huge size.
  if (glintsNumber > 0) sprites.reserve(size_t(glintsNumber));
}

void cAppearMaskEffect::Start() {
  finished = false;
  sprites.clear();
  // Without a mask, without an opaque pixel or without time there is nothing to fly to.
  if (glintsNumber < 1 || !mask || !(duration > 0)) return;
  sprites.reserve(size_t(glintsNumber));
  const int w = mask->GetWidth(), h = mask->GetHeight();
  RO50::TRandom& random = Random();

  // The opaque pixels, gathered once instead of drawing again until one is opaque.
  std::vector<uint32_t> opaque;
  int pitch = 0;
  const uint32_t* pixels = mask->Lock(TTexture::kLockRead, pitch);
  const bool locked = pixels != nullptr;
  if (locked) {
    // Any alpha above 0 counts as opaque. A position is packed as y in the high and x in the low
    // 16 bits: (3, 2) becomes 0x00020003. The pitch is counted in pixels here.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (pixels[size_t(y) * size_t(pitch) + size_t(x)] >> 24) opaque.push_back(uint32_t(y) << 16 | uint32_t(x));
    mask->Unlock();
    if (opaque.empty()) return;
  }

  for (int i = 0; i < glintsNumber; ++i) {
    const float angle = random.RandFloat() * 6.2835f;
    // The factor runs from 0.5 to 1, so a radius of 800 puts the points 400 to 800 away from the
    // mask's centre.
    const float x0 = (random.RandFloat() * 0.5f + 0.5f) * std::cos(angle) * radius + w * 0.5f;
    const float y0 = (random.RandFloat() * 0.5f + 0.5f) * std::sin(angle) * radius + h * 0.5f;
    // Used when the mask could not be locked: any pixel of its rectangle will do.
    int px = random.RandRange(0, w - 1), py = random.RandRange(0, h - 1);
    if (locked) {
      const uint32_t p = opaque[size_t(random.RandRange(0, int(opaque.size()) - 1))];
      px = int(p & 0xFFFF);
      py = int(p >> 16);
    }
    const TVec2 ring{x0, y0}, pixel{float(px), float(py)};
    sprites.push_back(appear ? MakeSprite(ring, pixel) : MakeSprite(pixel, ring));
  }
}

stGlintSprite cAppearMaskEffect::MakeSprite(const TVec2& start, const TVec2& end) {
  RO50::TRandom& random = Random();
  stGlintSprite s;
  // The delay is below one second; a shorter effect scales it so that every life stays
  // positive and every sprite still ends at `duration`.
  const float a = random.RandFloat() * (duration < 1.0f ? duration : 1.0f);
  // With a duration of 3 and a delay of 0.4 the clock runs from -0.4 to a life of 2.6, which is 3
  // in all.
  s.time = -a;
  s.life = duration - a;
  s.startX = s.currentX = start.x;
  s.startY = s.currentY = start.y;
  s.endX = end.x;
  s.endY = end.y;
  s.scale = (random.RandFloat() * 0.8f + 0.25f) * scale;
  s.rotation = 0;
  s.spin = random.RandFloat() * 300 + 400;
  return s;
}

void cAppearMaskEffect::Update(float dt) {
  // Stays true for an empty list, so an effect that made no sprites finishes at its first update.
  bool all = true;
  for (stGlintSprite& s : sprites) {
    s.Update(dt);
    if (!(s.time / s.life > 1)) all = false;
  }
  if (all) {
    sprites.clear();
    finished = true;
  } else {
    elapsed += dt;
  }
}

void cAppearMaskEffect::Draw() {
  for (const stGlintSprite& s : sprites) s.Draw(glint, matrix);
}
