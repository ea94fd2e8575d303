#pragma once
// cParticleEffect: one running instance of a particle file, one emitter instance per emitter
// of the file, advanced, placed, coloured and drawn together. Made by
// cParticlesManager::CreateEffect and owned by its user (a particle graphics, a path
// animator, the hint). It goes inactive after more than one second without a living
// particle, which its owner reports as the end of the particles.
#include <memory>
#include <vector>

#include "platform/framework/math.h"
#include "platform/particles/emitter_instance.h"

namespace ptl { class File; }
namespace RO50 { class TRandom; }

class cParticleEffect {
 public:
  explicit cParticleEffect(const ptl::File& file);
  ~cParticleEffect();
  cParticleEffect(const cParticleEffect&) = delete;
  cParticleEffect& operator=(const cParticleEffect&) = delete;

  // index must be below GetEmitterCount(). Owners install the particle callbacks through it.
  ptl::EmitterInstance* GetEmitter(int index) { return m_emitters[index].get(); }
  int GetEmitterCount() const { return int(m_emitters.size()); }

  // Only while active: moves and feeds every emitter (x, y: the owner's position; emit: new
  // particles are born), then counts the particles.
  void Update(float dt, float x, float y, bool emit);
  void Render();
  // Active again from the beginning (stopping first when active).
  void Restart();
  // Lets the living particles age in one-second steps with no new ones, then goes inactive.
  void Stop();
  void SetTransform(const RO50::TMat3& matrix);
  void SetColor(const RO50::TColor& color);
  void SetAirVector(float x, float y, float z);

  bool IsActive() const { return m_active; }
  float GetTime() const { return m_time; }
  int GetParticleCount() const { return m_particleCount; }

  // Stop gives up after this many one-second steps and kills what still lives.
  static constexpr int kMaxStopSteps = 600;

 private:
  float m_time = 0;
  float m_idleTime = 0;
  bool m_active = true;
  int m_particleCount = 0;
  std::vector<std::unique_ptr<ptl::EmitterInstance>> m_emitters;
};

// The generator the particle callbacks draw from; the application seeds it at start-up.
RO50::TRandom& GetParticlesRandom();

// Particle callbacks; context is the owner's stParticlesMask.
// Places the particle on a random opaque pixel of the mask graphics and, with a target,
// aims it at a random point of the target's bounds.
void PlaceParticleOnOpaquePixel(ptl::Particle& particle, void* context);
// Aims the particle at a random opaque pixel of the mask graphics.
void AimParticleAtOpaquePixel(ptl::Particle& particle, void* context);
