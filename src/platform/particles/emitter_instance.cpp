/*
 * Runs one live copy of an emitter definition: it gives birth to particles, moves them and draws
 * them as quads. Prepare turns elapsed time into bursts and steady births and hands each to Spawn;
 * Move ages the living ones and drops the expired; Render samples the curves at each particle's
 * age. They share m_particles, whose positions are already in drawing coordinates, so the
 * transform counts only at birth. The Emitter is shared and only read here.
 */
#include "platform/particles/emitter_instance.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/particles/context.h"
#include "platform/particles/device.h"
#include "platform/particles/emitter.h"

namespace ptl {

namespace {

// Clamping keeps a tinted channel from spilling into its neighbours. The colour {1, 0.5, 0, 1}
// becomes 0xFFFF8000.
uint32_t PackColor(const float c[4]) {
  auto byte = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
  return byte(c[3]) << 24 | byte(c[0]) << 16 | byte(c[1]) << 8 | byte(c[2]);
}

}  // namespace

EmitterInstance::EmitterInstance(std::shared_ptr<const Emitter> emitter,
                                 std::shared_ptr<Context> context, uint32_t seed)
    : m_emitter(std::move(emitter)), m_context(std::move(context)), m_random(seed) {}

EmitterInstance::~EmitterInstance() = default;

// Makes the first burst due again at time 0. Transform, tint, callback and vertex buffer are kept,
// and the generator runs on, so a second run differs from the first.
void EmitterInstance::Reset() {
  m_particles.clear();
  m_nextBurst = 0;
  m_carry = 0;
  m_havePrevious = false;
}

float EmitterInstance::Uniform(float lo, float hi) {
  return lo + (hi - lo) * m_random.RandFloat();
}

void EmitterInstance::Move(float /*time*/, float dt) {
  if (dt <= 0) return;
  const Emitter& e = *m_emitter;
  // The share of the way to the wind's speed that a particle makes in dt.
  const float pull = e.drag > 0 ? 1.f - std::exp(-e.drag * dt) : 0.f;
  const float windX = e.windX + m_air[0];
  const float windY = e.windY + m_air[1];
  size_t kept = 0;
  for (size_t i = 0; i < m_particles.size(); ++i) {
    Live p = m_particles[i];
    p.age += dt;
    if (p.age >= p.life) continue;
    p.vx += e.gravityX * dt + (windX - p.vx) * pull;
    p.vy += e.gravityY * dt + (windY - p.vy) * pull;
    p.x += p.vx * dt;
    p.y += p.vy * dt;
    // Survivors are packed to the front in place, in their order; kept never passes i, so no
    // unread particle is overwritten.
    m_particles[kept++] = p;
  }
  m_particles.resize(kept);
}

void EmitterInstance::Spawn(float x, float y, float age) {
  if (int(m_particles.size()) >= kMaxParticles) return;
  const Emitter& e = *m_emitter;
  const float(&m)[3][4] = m_matrix;
  // The mean scale of the transform, the root of the 2x2 determinant: doubling both axes gives 4
  // and so 2, a pure rotation gives 1. fabs lets mirrored transforms through.
  const float scale = std::sqrt(std::fabs(m[0][0] * m[1][1] - m[0][1] * m[1][0]));

  // Start offset in a disc (uniform over its area) and start direction in the cone, both
  // through the transform's 2x2 part.
  float ox = 0, oy = 0;
  if (e.radius > 0) {
    // The root spreads the points evenly over the area: a quarter of the disc lies within half its
    // radius, and a random 0.25 gives exactly that half. Without it they would crowd at the
    // centre.
    const float r = e.radius * std::sqrt(m_random.RandFloat());
    const float a = Uniform(0.f, 2.f * std::numbers::pi_v<float>);
    ox = r * std::cos(a);
    oy = r * std::sin(a);
  }
  const float deg = e.angle + Uniform(-0.5f * e.spread, 0.5f * e.spread);
  const float rad = deg * std::numbers::pi_v<float> / 180.f;
  const float lx = std::cos(rad), ly = std::sin(rad);

  Particle view;
  view.x = x + m[0][0] * ox + m[0][1] * oy;
  view.y = y + m[1][0] * ox + m[1][1] * oy;
  view.dirX = m[0][0] * lx + m[0][1] * ly;
  view.dirY = m[1][0] * lx + m[1][1] * ly;
  // Only the heading is taken from the matrix; its scale enters once, through speed below. A
  // matrix that flattens the direction to nothing leaves the untransformed one.
  float len = std::hypot(view.dirX, view.dirY);
  if (len > 0) {
    view.dirX /= len;
    view.dirY /= len;
  } else {
    view.dirX = lx;
    view.dirY = ly;
  }
  const Particle before = view;
  if (m_callback) {
    m_callback(view, m_callbackContext);
    len = std::hypot(view.dirX, view.dirY);
    // Written as !(len > 0) so that NaN is caught too. A direction or position the callback has
    // spoiled is replaced by the one from before the call.
    if (!(len > 0) || !std::isfinite(len)) {
      view.dirX = before.dirX;
      view.dirY = before.dirY;
    } else {
      view.dirX /= len;
      view.dirY /= len;
    }
    if (!std::isfinite(view.x) || !std::isfinite(view.y)) {
      view.x = before.x;
      view.y = before.y;
    }
  }
  const float speed = Uniform(e.speedMin, e.speedMax) * scale;
  Live p;
  p.vx = view.dirX * speed;
  p.vy = view.dirY * speed;
  // A particle born during the step has already flown for age seconds, so it is moved on that far
  // in a straight line.
  p.x = view.x + p.vx * age;
  p.y = view.y + p.vy * age;
  p.age = age;
  p.life = Uniform(e.lifeMin, e.lifeMax);
  p.scale = scale;
  // Keeps age below life for each stored particle, which Render relies on when it divides by life.
  if (p.age < p.life) m_particles.push_back(p);
}

// Births are already aged to the end of the step, so a Move for the same step made after this call
// would advance them twice.
void EmitterInstance::Prepare(float time, float dt, float x, float y, float z, bool emit) {
  const Emitter& e = *m_emitter;
  const float(&m)[3][4] = m_matrix;
  const float px = m[0][0] * x + m[0][1] * y + m[0][2] * z + m[0][3];
  const float py = m[1][0] * x + m[1][1] * y + m[1][2] * z + m[1][3];
  if (dt < 0) dt = 0;
  const float t0 = time, t1 = time + dt;
  const bool cycles = e.loop && e.duration > 0;

  // Bursts due by the end of this step; those missed while not emitting are skipped.
  if (m_nextBurst <= t1) {
    int due = 1;
    // With duration 2, the next burst at 0 and t1 = 5, floor(2.5) = 2 makes 3 due (at 0, 2 and 4)
    // and sets the next to 6. The cap keeps the conversion to int in range.
    if (cycles) due += int(std::min(1e6f, std::floor((t1 - m_nextBurst) / e.duration)));
    if (emit) {
      const int bursts = std::min(due, kMaxParticles);
      for (int b = 0; b < bursts; ++b)
        for (int i = 0; i < e.burst; ++i) {
          if (int(m_particles.size()) >= kMaxParticles) break;
          Spawn(px, py, 0.f);
        }
    }
    // Without cycles, infinity means the burst does not come again until Reset.
    m_nextBurst = cycles ? m_nextBurst + float(due) * e.duration
                         : std::numeric_limits<float>::infinity();
  }

  // The rate's share: the part of [t0, t1] inside the emission window, births spread over
  // it along the way the emitter moved, each aged by the time since its birth.
  if (emit && e.rate > 0 && dt > 0) {
    const float end = (e.loop || e.duration <= 0) ? std::numeric_limits<float>::infinity()
                                                  : e.duration;
    const float a = std::max(t0, 0.f), b = std::min(t1, end);
    if (b > a) {
      // A little slack, so that steps like 0.1 s that do not add up exactly in floats
      // still give rate * seconds particles.
      m_carry += double(e.rate) * (b - a);
      const double whole = std::floor(m_carry + 1e-4);
      // The fraction waits for the next step: at rate 10 and steps of 0.25 s, 2.5 gives 2 births
      // and leaves 0.5, then 3.0 gives 3. Births cut by the cap below are not made up later.
      m_carry -= whole;
      const int n = int(std::min(whole, double(kMaxParticles)));
      const float fromX = m_havePrevious ? m_prevX : px;
      const float fromY = m_havePrevious ? m_prevY : py;
      for (int k = 0; k < n; ++k) {
        // Two births in [0, 0.25] fall at 0.125 and 0.25, with ages 0.125 and 0; the last one is
        // always at b.
        const float birth = a + (b - a) * float(k + 1) / float(n);
        const float f = (birth - t0) / dt;
        Spawn(fromX + (px - fromX) * f, fromY + (py - fromY) * f, t1 - birth);
      }
    }
  }
  // Recorded even when not emitting, so that emission resumes from the latest position and leaves
  // no trail across the pause.
  m_havePrevious = true;
  m_prevX = px;
  m_prevY = py;
}

void EmitterInstance::Render() {
  IDevice* device = m_context ? m_context->device : nullptr;
  if (!device || m_particles.empty() || m_context->maxQuads <= 0) return;
  if (!m_buffer || m_bufferQuads != m_context->maxQuads) {
    m_buffer.reset();
    // Zero until creation succeeds, so a failed attempt is repeated at the next Render.
    m_bufferQuads = 0;
    if (device->CreateVertexBuffer(m_buffer, m_context->maxQuads * 4, int(sizeof(Vertex)),
                                   kBufferDynamic) != 0 || !m_buffer)
      return;
    m_bufferQuads = m_context->maxQuads;
  }
  const Emitter& e = *m_emitter;
  device->SetBlend(e.blend);
  device->SetTexture(e.texture.get());
  auto* out = reinterpret_cast<Vertex*>(m_buffer->GetData());
  int quads = 0;
  for (const Live& p : m_particles) {
    const float t = p.age / p.life;
    float color[4], size[4];
    e.color.Sample(t, color);
    e.size.Sample(t, size);
    for (int c = 0; c < 4; ++c) color[c] *= m_tint[c];
    const uint32_t packed = PackColor(color);
    const float h = 0.5f * size[0] * p.scale;
    Vertex* v = out + quads * 4;
    v[0] = {p.x - h, p.y - h, 0, packed, 0, 0};
    v[1] = {p.x + h, p.y - h, 0, packed, 1, 0};
    v[2] = {p.x + h, p.y + h, 0, packed, 1, 1};
    v[3] = {p.x - h, p.y + h, 0, packed, 0, 1};
    // A full buffer is drawn and refilled from its start: 250 particles with room for 100 quads go
    // out as 100, 100 and 50.
    if (++quads == m_bufferQuads) {
      device->RenderQuads(*m_buffer, 0, quads);
      quads = 0;
    }
  }
  if (quads > 0) device->RenderQuads(*m_buffer, 0, quads);
}

// Affects later births only; living particles keep their place, speed and scale.
void EmitterInstance::SetTransform(const float matrix[3][4]) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) m_matrix[r][c] = matrix[r][c];
}

// Added to the emitter's wind in Move, so it reaches living particles too, but has no effect when
// drag is 0.
void EmitterInstance::SetAirVector(float x, float y, float z) {
  m_air[0] = x;
  m_air[1] = y;
  m_air[2] = z;
}

// Applied while drawing, so a change recolours all living particles at once.
void EmitterInstance::SetColor(float r, float g, float b, float a) {
  m_tint[0] = r;
  m_tint[1] = g;
  m_tint[2] = b;
  m_tint[3] = a;
}

void EmitterInstance::SetParticleCallback(ParticleCallback callback, void* context) {
  m_callback = callback;
  m_callbackContext = context;
}

}  // namespace ptl
