#pragma once
// cAnimator: carries one scene element (an object or a graphics) along a short flight: an
// optional start controller (a pop-up, say), Bezier paths of up to four points for position
// and for scale over a fixed duration with an optional spin, an optional end controller (a
// shrink and fade), then it waits until its particle trail has died out. Items flying into
// the inventory, the hint's flying effect and shop purchases use it.
//
// The owner loads the settings once (LoadFromXml), then for each flight calls Reset, gives
// the element (SetGraphics or SetObject) and the path points, and calls Update and Draw every
// frame until GetState() is eAnimatorDone.
//
// Ownership: the carried object is owned (deleted when replaced or with the animator); the
// carried graphics is shared through its reference count; the particle effect is owned; the
// two controllers are handed back with Release, the start sound with ReleaseRef.
#include <memory>
#include <string>
#include <vector>

#include "media/particles_mask.h"
#include "platform/framework/math.h"
#include "scene/transformation.h"

class cGraphics;
class cObject;
class cParticleEffect;
class cSound;
class cTransformationController;

enum enAnimatorState {
  eAnimatorStart = 0,  // start controller running
  eAnimatorPath = 1,
  eAnimatorEnd = 2,    // end controller running, then the trail dies out
  eAnimatorDone = 3
};

// The point at t (0..1) of a path of one to four points: constant, linear, quadratic or
// cubic Bezier; points past the fourth are ignored. (0, 0) for an empty path.
RO50::TVec2 EvalBezierPath(const std::vector<RO50::TVec2>& points, float t);

class cAnimator : public cTransformation {
 public:
  static constexpr size_t kMaxPathPoints = 4;

  cAnimator() = default;
  ~cAnimator() override;

  // Reads an animator file (root attributes duration, spin, particles_mask_target,
  // particle_system, start_sound; StartController, EndController, PositionSpline and
  // ScaleSpline children). A file that does not load changes nothing.
  void LoadFromXml(const std::string& file);
  // Replaces the trail with a new effect of the particle file (none when it cannot be made).
  void SetParticles(const std::string& name);
  // The named animation of a controller file; only its scale, rotation and opacity are
  // played (its position and pivot keys are dropped). A missing one leaves the phase out.
  void SetStartController(const std::string& file, const std::string& id);
  void SetEndController(const std::string& file, const std::string& id);
  // Carries a graphics (shared) or an object (taken over: removed from its parent, disabled,
  // shown at once). Null drops the current one.
  void SetGraphics(cGraphics* graphics);
  void SetObject(cObject* object, bool useBounds);
  // Adds a point to the position path (offsets from the element's centre) or to the scale
  // path; a fifth point is ignored. The first point places the element at once.
  void AddPathPoint(const RO50::TVec2& point);
  void AddScalePoint(const RO50::TVec2& point);
  // Moves the last two points of the position path, so that a running flight ends somewhere
  // else (its target moved); the points already flown stay. Nothing for a path of fewer than
  // two points.
  void SetPathEnd(const RO50::TVec2& beforeLast, const RO50::TVec2& last);
  // Starts a new flight: state 0, paths emptied, transformation back to its defaults around
  // the element's centre, trail restarted, controllers rewound, start sound played.
  void Reset();
  void Update(float dt);
  // Particles under the element, or on top when asked or when they are emitted from it.
  void Draw(bool particlesOnTop);
  // Emits the trail from the opaque pixels of the carried element (particles_mask_target).
  void RefreshParticlesMask();

  enAnimatorState GetState() const { return m_state; }
  // Owners stop a flight early (or mark a fresh animator as idle) with eAnimatorDone.
  void SetState(enAnimatorState state) { m_state = state; }
  float GetPathTime() const { return m_pathTime; }
  float GetDuration() const { return m_duration; }
  void SetDuration(float seconds) { m_duration = seconds; }
  float GetSpin() const { return m_spin; }
  void SetSpin(float degreesPerSecond) { m_spin = degreesPerSecond; }
  bool IsParticlesMaskTarget() const { return m_particlesMaskTarget; }
  void SetParticlesMaskTarget(bool on) { m_particlesMaskTarget = on; }
  const std::vector<RO50::TVec2>& GetPositionPath() const { return m_positionPath; }
  const std::vector<RO50::TVec2>& GetScalePath() const { return m_scalePath; }
  const RO50::TVec2& GetOffset() const { return m_offset; }
  // Replaces the centre that SetGraphics or SetObject chose (the pivot follows): the path
  // points then place the element's own origin, and it scales about that origin. Call it
  // before the first path point, which places the element at once.
  void SetOffset(const RO50::TVec2& offset);
  cGraphics* GetCarriedGraphics() const { return m_graphics; }
  cObject* GetCarriedObject() const { return m_object.get(); }
  cParticleEffect* GetParticleEffect() const { return m_particles.get(); }
  cTransformationController* GetStartController() const { return m_startController; }
  cTransformationController* GetEndController() const { return m_endController; }
  cSound* GetStartSound() const { return m_startSound; }
  const stParticlesMask& GetParticlesMask() const { return m_particlesMask; }

 private:
  void ReleaseGraphics();
  void UpdateCarried(float dt);
  // Loads a controller for one of the two phases; position and pivot keys dropped.
  cTransformationController* LoadPhaseController(const std::string& file,
                                                 const std::string& id);

  enAnimatorState m_state = eAnimatorStart;
  float m_pathTime = 0;
  float m_duration = 0;
  std::vector<RO50::TVec2> m_positionPath;
  std::vector<RO50::TVec2> m_scalePath;
  float m_spin = 0;
  bool m_particlesMaskTarget = false;
  cGraphics* m_graphics = nullptr;
  RO50::TVec2 m_offset{0, 0};
  std::unique_ptr<cObject> m_object;
  std::unique_ptr<cParticleEffect> m_particles;
  stParticlesMask m_particlesMask;
  cTransformationController* m_startController = nullptr;
  cTransformationController* m_endController = nullptr;
  cSound* m_startSound = nullptr;
};
