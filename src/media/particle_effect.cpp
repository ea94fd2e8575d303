#include "media/particle_effect.h"

#include <cmath>

#include "media/particles_mask.h"
#include "platform/framework/random.h"
#include "platform/framework/renderer.h"
#include "platform/framework/texture.h"
#include "platform/particles/particle_file.h"

cParticleEffect::cParticleEffect(const ptl::File& file) {
  m_emitters.reserve(size_t(file.GetEmitterCount()));
  for (int i = 0; i < file.GetEmitterCount(); ++i)
    if (auto instance = file.CreateInstance(file.GetEmitterId(i)))
      m_emitters.push_back(std::move(instance));
}

cParticleEffect::~cParticleEffect() = default;

void cParticleEffect::Update(float dt, float x, float y, bool emit) {
  if (!m_active) return;
  int count = 0;
  for (size_t i = 0; i < m_emitters.size(); ++i) {
    m_emitters[i]->Move(m_time, dt);
    m_emitters[i]->Prepare(m_time, dt, x, y, 0, emit);
    count += m_emitters[i]->GetParticleCount();
  }
  m_particleCount = count;
  m_time += dt;
  if (count != 0) {
    m_idleTime = 0;
  } else {
    m_idleTime += dt;
    if (m_idleTime > 1.0f) m_active = false;
  }
}

void cParticleEffect::Render() {
  if (!m_active) return;
  for (size_t i = 0; i < m_emitters.size(); ++i) m_emitters[i]->Render();
  RO50::TRenderer::GetInstance()->GetEffect()->SetBlendMode(0);
}

void cParticleEffect::Stop() {
  // Particles that never die (or live for hours) would keep this loop going: after the
  // bound the rest are killed.
  for (int step = 0; m_particleCount > 0 && m_active && step < kMaxStopSteps; ++step)
    Update(1.0f, 0, 0, false);
  if (m_particleCount > 0) {
    for (auto& e : m_emitters) e->Reset();
    m_particleCount = 0;
  }
  m_active = false;
}

void cParticleEffect::Restart() {
  if (m_active) Stop();
  m_active = true;
  m_time = 0;
  m_idleTime = 0;
  for (auto& e : m_emitters) e->Reset();
}

void cParticleEffect::SetTransform(const RO50::TMat3& matrix) {
  // The emitters take a 3 x 4 matrix applied to column vectors; for rotations, scales and
  // translations it maps points as the row-vector TMat3 does.
  const auto& m = matrix.m;
  const float rows[3][4] = {{m[0][0], -m[0][1], 0, m[2][0]},
                            {-m[1][0], m[1][1], 0, m[2][1]},
                            {0, 0, 1, 0}};
  for (auto& e : m_emitters) e->SetTransform(rows);
}

void cParticleEffect::SetColor(const RO50::TColor& color) {
  for (auto& e : m_emitters) e->SetColor(color.r, color.g, color.b, color.a);
}

void cParticleEffect::SetAirVector(float x, float y, float z) {
  for (auto& e : m_emitters) e->SetAirVector(x, y, z);
}

RO50::TRandom& GetParticlesRandom() {
  static RO50::TRandom random(1);
  return random;
}

namespace {

// A point of rect, r1 and r2 taken modulo its size; the centre of a rect of no size.
RO50::TVec2 PointIn(const RO50::TRect& rect, uint32_t r1, uint32_t r2) {
  const int w = rect.Width(), h = rect.Height();
  if (w <= 0 || h <= 0)
    return {float(rect.left) + 0.5f * float(w), float(rect.top) + 0.5f * float(h)};
  return {float(rect.left + int(r1 % uint32_t(w))), float(rect.top + int(r2 % uint32_t(h)))};
}

// Random probes tried before the search walks the pixels in order.
constexpr int kRandomProbes = 64;

// A random opaque pixel of the mask, relative to the mask rectangle's top-left corner.
// The search is bounded: after the random probes it walks every pixel from a random start,
// and a mask with no opaque pixel (or no size) gives the rectangle's centre. False when
// the texture cannot be locked.
bool FindOpaquePixel(const iParticlesMaskGraphics& mask, RO50::TVec2& point) {
  RO50::TTexture* texture = mask.GetMaskTexture();
  int pitch = 0;
  const uint32_t* pixels = texture->Lock(RO50::TTexture::kLockRead, pitch);
  if (!pixels) return false;
  RO50::TRandom& random = GetParticlesRandom();
  const RO50::TRect rect = mask.GetMaskRect();
  // Only pixels the texture has are read.
  const RO50::TRect area =
      rect.Intersect(RO50::TRect(0, 0, texture->GetWidth(), texture->GetHeight()));
  const int w = area.Width(), h = area.Height();
  point = {0.5f * float(rect.Width()), 0.5f * float(rect.Height())};
  if (w > 0 && h > 0) {
    auto opaque = [&](int x, int y) {
      return RO50::TColor32(pixels[ptrdiff_t(y) * pitch + x]).Alpha() != 0;
    };
    bool found = false;
    int x = 0, y = 0;
    for (int probe = 0; probe < kRandomProbes && !found; ++probe) {
      const uint32_t r1 = random.Rand32();
      const uint32_t r2 = random.Rand32();
      x = area.left + int(r1 % uint32_t(w));
      y = area.top + int(r2 % uint32_t(h));
      found = opaque(x, y);
    }
    const long long count = (long long)w * h;
    const long long start = (long long)(y - area.top) * w + (x - area.left);
    for (long long i = 1; i < count && !found; ++i) {
      const long long k = (start + i) % count;
      x = area.left + int(k % w);
      y = area.top + int(k / w);
      found = opaque(x, y);
    }
    if (found) point = {float(x - rect.left), float(y - rect.top)};
  }
  texture->Unlock();
  return true;
}

bool MaskUsable(const stParticlesMask* mask) {
  return mask && mask->maskGraphics && mask->maskGraphics->IsMaskLoaded() &&
         mask->maskGraphics->GetMaskTexture();
}

// The unit vector from `from` to `to`; a zero vector when they meet (the library then keeps
// the particle's own direction).
void AimAt(ptl::Particle& particle, const RO50::TVec2& to) {
  const RO50::TVec2 d = to - RO50::TVec2(particle.x, particle.y);
  const float len = d.Length();
  if (len > 0) {
    particle.dirX = d.x / len;
    particle.dirY = d.y / len;
  }
}

}  // namespace

void PlaceParticleOnOpaquePixel(ptl::Particle& particle, void* context) {
  const auto* mask = static_cast<const stParticlesMask*>(context);
  if (!MaskUsable(mask)) return;
  RO50::TVec2 point;
  if (!FindOpaquePixel(*mask->maskGraphics, point)) point = {0, 0};
  const RO50::TVec2 pos = mask->maskGraphics->GetMaskWorldMatrix().Transform(point);
  particle.x = pos.x;
  particle.y = pos.y;
  if (mask->target) {
    RO50::TRandom& random = GetParticlesRandom();
    const uint32_t r3 = random.Rand32();
    const uint32_t r4 = random.Rand32();
    AimAt(particle, PointIn(mask->target->GetMaskTargetBounds(), r3, r4));
  }
}

void AimParticleAtOpaquePixel(ptl::Particle& particle, void* context) {
  const auto* mask = static_cast<const stParticlesMask*>(context);
  if (!MaskUsable(mask)) return;
  RO50::TVec2 point;
  if (!FindOpaquePixel(*mask->maskGraphics, point)) point = {0, 0};
  AimAt(particle, mask->maskGraphics->GetMaskWorldMatrix().Transform(point));
}
