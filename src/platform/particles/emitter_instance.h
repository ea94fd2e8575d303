#pragma once
// One running copy of an emitter: its living particles and its emission state. Created by
// File::CreateInstance and owned by the caller. It keeps its emitter definition and the
// library's shared context alive, so it may outlive both its file and the library; after
// the library shut down it still moves its particles but draws nothing.
//
// Coordinates: Prepare's (x, y, z) is the emitter's position before the instance's
// transform; the transform (3 rows of 4, applied to the column (x, y, z, 1)) takes it to
// drawing coordinates, in which particles live once born. The transform's 2x2 part also
// turns the start direction and the start disc, and its scale scales size and speed.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/framework/random.h"

namespace ptl {

struct Emitter;
struct Context;
class IVertexBuffer;

// A newborn particle as a particle callback sees it: its position in drawing coordinates
// and its unit direction. The callback may change both; a zero direction keeps the old one.
struct Particle {
  float x = 0, y = 0;
  float dirX = 0, dirY = 0;
};
using ParticleCallback = void (*)(Particle& particle, void* context);

class EmitterInstance {
 public:
  EmitterInstance(std::shared_ptr<const Emitter> emitter, std::shared_ptr<Context> context,
                  uint32_t seed);
  ~EmitterInstance();
  EmitterInstance(const EmitterInstance&) = delete;
  EmitterInstance& operator=(const EmitterInstance&) = delete;

  // Kills every particle and starts the emission cycle again.
  void Reset();
  // Ages and moves the particles by dt seconds; those past their life die.
  void Move(float time, float dt);
  // Places the emitter at (x, y, z) and, when emit is set, gives birth to the particles due
  // in [time, time + dt]: the burst of each cycle that starts then and the rate's share.
  void Prepare(float time, float dt, float x, float y, float z, bool emit);
  // Draws the particles through the library's device, at most the device's largest quad
  // count per draw call.
  void Render();

  void SetTransform(const float matrix[3][4]);
  void SetAirVector(float x, float y, float z);
  // Multiplies the colour of every particle, r g b a 0..1.
  void SetColor(float r, float g, float b, float a);
  void SetParticleCallback(ParticleCallback callback, void* context);
  void Seed(uint32_t seed) { m_random.Seed(seed); }

  int GetParticleCount() const { return int(m_particles.size()); }
  const Emitter& GetEmitter() const { return *m_emitter; }

  // The most particles one instance keeps alive; births beyond it are dropped.
  static constexpr int kMaxParticles = 8192;

 private:
  struct Live {
    float x, y, vx, vy, age, life, scale;
  };
  void Spawn(float x, float y, float age);
  float Uniform(float lo, float hi);

  std::shared_ptr<const Emitter> m_emitter;
  std::shared_ptr<Context> m_context;
  RO50::TRandom m_random;
  std::vector<Live> m_particles;
  std::unique_ptr<IVertexBuffer> m_buffer;
  int m_bufferQuads = 0;
  float m_matrix[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  float m_air[3] = {0, 0, 0};
  float m_tint[4] = {1, 1, 1, 1};
  ParticleCallback m_callback = nullptr;
  void* m_callbackContext = nullptr;
  float m_nextBurst = 0;     // instance time of the next burst
  double m_carry = 0;        // fraction of a particle owed by the rate
  bool m_havePrevious = false;
  float m_prevX = 0, m_prevY = 0;
};

}  // namespace ptl
