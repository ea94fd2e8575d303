/*
 * Flies one carried graphics or object along its paths, with Update as a state machine: start
 * controller, path, end controller, then a wait until no particle is left. The controllers and the
 * path write into the animator's own transformation, which Draw hands to the carried element. The
 * centre offset ties these together: it is the pivot, and it is added to each path point that
 * becomes a position. Since Reset empties the paths and the first added point uses the offset, the
 * order for a flight is Reset, element, then points.
 */
#include "scene/animator.h"

#include "app/application.h"
#include "media/particle_effect.h"
#include "media/particles_manager.h"
#include "media/sound.h"
#include "media/sound_manager.h"
#include "platform/framework/debug.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/transformation_controller.h"
#include "xml/xml_helpers.h"

using RO50::TVec2;

// The weights of each form add up to 1, so t = 0 gives the first point and t = 1 the end point of
// the curve. Three points at t = 0.5 are weighted 0.25, 0.5 and 0.25.
TVec2 EvalBezierPath(const std::vector<TVec2>& p, float t) {
  const float s = 1 - t;
  switch (p.size()) {
    case 0:
      return {0, 0};
    case 1:
      return p[0];
    case 2:
      return p[0] + (p[1] - p[0]) * t;
    case 3:
      return p[0] * (s * s) + p[1] * (2 * t * s) + p[2] * (t * t);
    default:
      return p[0] * (s * s * s) + p[1] * (3 * t * s * s) + p[2] * (3 * t * t * s) +
             p[3] * (t * t * t);
  }
}

// The emitters may hold the address of m_particlesMask and, through it, a graphics of the carried
// element. So the mask pointer is cleared and the effect destroyed before the object and the
// graphics go.
cAnimator::~cAnimator() {
  m_particlesMask.maskGraphics = nullptr;
  m_particles.reset();
  if (m_startSound) m_startSound->ReleaseRef(false);
  m_startSound = nullptr;
  m_object.reset();
  ReleaseGraphics();
  if (m_startController) m_startController->Release();
  if (m_endController) m_endController->Release();
  m_startController = m_endController = nullptr;
}

// ---- settings ----

void cAnimator::LoadFromXml(const std::string& file) {
  stXmlDocument doc;
  if (!XmlLoadDocument(doc, file)) {
    pfWriteDbg("Animator: file '%s' does not load\n", file.c_str());
    XmlReleaseDocument(doc);
    return;
  }
  RO50::TiXmlNode* root = XmlFindPath(doc, "root");
  if (root) {
    XmlGetFloat(root, "duration", m_duration);
    XmlGetFloat(root, "spin", m_spin);
    XmlGetBool(root, "particles_mask_target", m_particlesMaskTarget);
    std::string text;
    if (XmlGetString(root, "particle_system", text) && !text.empty()) SetParticles(text);
    text.clear();
    if (XmlGetString(root, "start_sound", text) && !text.empty()) {
      if (m_startSound) m_startSound->ReleaseRef(true);
      m_startSound = nullptr;
      if (cSoundManager* sounds = gApplication->soundManager)
        m_startSound = sounds->PlaySound(text, false);
      if (!m_startSound)
        pfWriteDbg("Animator: file '%s': no sound '%s'\n", file.c_str(), text.c_str());
    }
    text.clear();
    if (XmlGetString(XmlFindPath(root, "StartController"), "id", text))
      SetStartController(file, text);
    text.clear();
    if (XmlGetString(XmlFindPath(root, "EndController"), "id", text))
      SetEndController(file, text);
    // The file's points are taken as they stand (not limited to four); a path of more than
    // four uses its first four.
    auto readPoints = [root](const char* path, std::vector<TVec2>& out) {
      XmlForEachChild(XmlFindPath(root, path), "point", [&out](RO50::TiXmlNode* point) {
        TVec2 v(0, 0);
        XmlGetFloat(point, "x", v.x);
        XmlGetFloat(point, "y", v.y);
        out.push_back(v);
        return true;
      });
    };
    // The points are appended to what the paths already hold, and Reset clears them with the rest,
    // so paths from the file last until the next Reset. Unlike AddPathPoint, reading them does not
    // move the element.
    readPoints("PositionSpline", m_positionPath);
    readPoints("ScaleSpline", m_scalePath);
  }
  XmlReleaseDocument(doc);
}

// The new effect's emitters have no mask callback yet. With an element already carried,
// RefreshParticlesMask must run again before the trail follows its pixels.
void cAnimator::SetParticles(const std::string& name) {
  m_particles.reset();
  if (gApplication->particlesManager) m_particles = gApplication->particlesManager->CreateEffect(name);
  if (!m_particles) pfWriteDbg("Animator: particle file '%s' gives no effect\n", name.c_str());
}

cTransformationController* cAnimator::LoadPhaseController(const std::string& file,
                                                          const std::string& id) {
  cTransformationController* c = cTransformationController::Load(file, id);
  if (!c) return nullptr;
  // From here the controller plays into this animator's transformation, the same one the path and
  // the spin write to.
  c->SetTarget(this);
  // The path owns the position: the phases only scale, turn and fade.
  c->ClearChannel(eChannelPosition);
  // The pivot belongs to m_offset; pivot keys would shift the centre the element turns and scales
  // about.
  c->ClearChannel(eChannelPivot);
  return c;
}

void cAnimator::SetStartController(const std::string& file, const std::string& id) {
  // The old controller goes before the new one is loaded, so a failed load leaves null and Update
  // skips the phase.
  if (m_startController) m_startController->Release();
  m_startController = LoadPhaseController(file, id);
}

void cAnimator::SetEndController(const std::string& file, const std::string& id) {
  if (m_endController) m_endController->Release();
  m_endController = LoadPhaseController(file, id);
}

// ---- the carried element ----

void cAnimator::ReleaseGraphics() {
  if (!m_graphics) return;
  // The mask does not own its graphics, so it must forget this one before the reference is given
  // up.
  if (m_particlesMask.maskGraphics == m_graphics) m_particlesMask.maskGraphics = nullptr;
  cGraphics* g = m_graphics;
  m_graphics = nullptr;
  g->Release();
}

void cAnimator::SetGraphics(cGraphics* graphics) {
  // Setting the graphics already carried changes nothing: an offset given through SetOffset
  // survives.
  if (graphics == m_graphics) return;
  ReleaseGraphics();
  if (!graphics) return;
  m_graphics = graphics;
  if (!graphics->IsLoaded()) graphics->LoadResources();
  graphics->AddRef();
  // A picture of 64 by 32 gives the offset (32, 16), so the path point (100, 50) becomes the
  // position (132, 66).
  m_offset = TVec2(float(graphics->GetWidth()) / 2, float(graphics->GetHeight()) / 2);
  SetPivot(m_offset);
  RefreshParticlesMask();
}

void cAnimator::SetOffset(const TVec2& offset) {
  m_offset = offset;
  SetPivot(m_offset);
}

void cAnimator::SetObject(cObject* object, bool useBounds) {
  if (object == m_object.get()) return;
  // The mask may point at a graphics of the object about to go.
  if (m_object) m_particlesMask.maskGraphics = nullptr;
  m_object.reset();
  if (!object) return;
  m_object.reset(object);
  object->SetEnabledTree(false);
  // m_object now owns the object, so the parent has to let go of it or there would be two owners.
  if (cObject* parent = object->GetParent()) parent->RemoveChild(object);

  m_offset = object->GetPivot();
  // A pivot of (0, 0) counts as not set and the centre is worked out instead. An object without
  // bounds asked for and without a graphics keeps the offset (0, 0).
  if (m_offset == TVec2(0, 0)) {
    if (useBounds) {
      const RO50::TRect b = object->GetBounds(true);
      m_offset = TVec2(float(b.right - b.left) / 2, float(b.bottom - b.top) / 2);
    } else if (cGraphics* first = object->GetGraphics(0)) {
      m_offset = TVec2(float(first->GetWidth()) / 2, float(first->GetHeight()) / 2);
    }
  }
  SetPivot(m_offset);

  object->SetModal(false);
  // Shown at once: loads it, asks for its back render target and fires OnShow; an object
  // that OnShow made modal goes on the modal stack.
  if (!object->IsVisible()) object->SetVisible(true, 0, false);
  // Comes after showing, which loads the object: the mask needs a texture.
  RefreshParticlesMask();
}

void cAnimator::RefreshParticlesMask() {
  if (!m_particlesMaskTarget) return;
  // A carried object's first graphics is preferred to the carried graphics.
  cGraphics* mask = m_object && m_object->GetGraphicsCount() > 0 ? m_object->GetGraphics(0)
                                                                 : m_graphics;
  if (mask) {
    mask->LoadResources();
    if (mask->GetType() == eGraphicsText && !mask->GetTexture()) mask->RenderTextToTexture();
    if (!mask->GetTexture()) mask = nullptr;
  }
  m_particlesMask.maskGraphics = mask;
  if (!mask || !m_particles) return;
  // The emitters get the address of the member, not of the graphics, so a later change of
  // maskGraphics reaches them without setting the callback again.
  for (int i = 0; i < m_particles->GetEmitterCount(); ++i)
    m_particles->GetEmitter(i)->SetParticleCallback(PlaceParticleOnOpaquePixel, &m_particlesMask);
}

// ---- the flight ----

void cAnimator::AddPathPoint(const TVec2& point) {
  if (m_positionPath.size() >= kMaxPathPoints) return;
  m_positionPath.push_back(point);
  // Uses the offset of the moment, so the element has to be set before this point.
  if (m_positionPath.size() == 1) SetPosition(point + m_offset);
}

// In a path of four points the start and the first control point stay. In a path of two, the start
// is replaced as well.
void cAnimator::SetPathEnd(const TVec2& beforeLast, const TVec2& last) {
  const size_t n = m_positionPath.size();
  if (n < 2) return;
  m_positionPath[n - 2] = beforeLast;
  m_positionPath[n - 1] = last;
}

void cAnimator::AddScalePoint(const TVec2& point) {
  if (m_scalePath.size() >= kMaxPathPoints) return;
  m_scalePath.push_back(point);
  if (m_scalePath.size() == 1) SetScale(point);
}

// The carried element, its offset, the duration and the spin are kept.
void cAnimator::Reset() {
  m_state = eAnimatorStart;
  m_pathTime = 0;
  if (m_particles) m_particles->Restart();
  if (m_startController) m_startController->SetTime(0);
  if (m_endController) m_endController->SetTime(0);
  if (m_startSound) m_startSound->Play();
  m_positionPath.clear();
  m_scalePath.clear();
  cTransformation::Reset();
  // The base reset has put the pivot back to its default, while m_offset still describes the
  // carried element.
  SetPivot(m_offset);
}

// The phases fall through within one call: when the start controller reports its end, the path
// advances by the same dt, and a duration of 0 goes straight on to the end phase.
void cAnimator::Update(float dt) {
  if (m_state == eAnimatorStart) {
    if (m_startController && m_startController->Update(dt)) {
      if (!m_positionPath.empty()) SetPosition(m_positionPath.front() + m_offset);
      UpdateCarried(dt);
      return;
    }
    m_state = eAnimatorPath;
  }
  if (m_state == eAnimatorPath) {
    if (m_pathTime < m_duration) {
      m_pathTime += dt;
      // Clamping makes the last step land on the end of the path: with a duration of 0.5, a time
      // of 0.45 and dt 0.1, 0.55 is cut to 0.5 and u is 1. The surplus time is dropped.
      if (m_pathTime >= m_duration) {
        m_state = eAnimatorEnd;
        m_pathTime = m_duration;
      }
      const float u = m_pathTime / m_duration;  // > 0: it was above the path time
      if (!m_positionPath.empty()) SetPosition(EvalBezierPath(m_positionPath, u) + m_offset);
      if (!m_scalePath.empty()) SetScale(EvalBezierPath(m_scalePath, u));
      // Added to the current rotation rather than computed from the path time, so the turn goes on
      // from where the start controller left it.
      if (m_spin != 0) SetRotation(m_rotation + dt * m_spin);
      UpdateCarried(dt);
      return;
    }
    m_state = eAnimatorEnd;
  }
  if (m_state == eAnimatorEnd) {
    bool running = false;
    if (m_endController) {
      // The frame the controller ends in has applied its last values too; the path's final
      // place and scale are applied on top of them, so the element does not jump.
      const bool wasRunning = !m_endController->IsFinished();
      running = m_endController->Update(dt);
      if (running || wasRunning) {
        if (!m_positionPath.empty()) SetPosition(m_positionPath.back() + m_offset);
        // The product is right only because a controller with scale keys has just written m_scale
        // anew: a key of 0.8 and a path end of 0.5 give 0.4. Without such keys the factor would
        // pile up frame by frame: 0.5, 0.25, 0.125.
        if (!m_scalePath.empty() && m_endController->GetKeyCount(eChannelScale) > 0) {
          const TVec2& last = m_scalePath.back();
          SetScale(TVec2(last.x * m_scale.x, last.y * m_scale.y));
        }
      }
    }
    // Without an end controller and without live particles the flight is done in the first call
    // that gets here.
    if (!running && (!m_particles || m_particles->GetParticleCount() == 0))
      m_state = eAnimatorDone;
  }
  UpdateCarried(dt);
}

void cAnimator::UpdateCarried(float dt) {
  // A carried graphics has no owner to place it and is drawn with this animator's matrix;
  // the particles read the mask's place from its sprite matrix, so it must follow the flight.
  if (m_graphics && m_particlesMask.maskGraphics == m_graphics)
    m_graphics->GetSprite().matrix = GetMatrix();
  if (m_particles) m_particles->Update(dt, m_position.x, m_position.y, m_state != eAnimatorEnd);
  if (m_object) m_object->Update(dt);
  if (m_graphics) {
    m_graphics->Update(dt, false);
    if (m_graphics && !m_graphics->IsLoaded()) m_graphics->LoadResources();
  }
}

void cAnimator::Draw(bool particlesOnTop) {
  const bool onTop = particlesOnTop || m_particlesMaskTarget;
  if (!onTop && m_particles) m_particles->Render();
  if (m_graphics)
    m_graphics->DrawWithMatrix(GetMatrix(), RO50::TColor32(0xFFFFFFFFu), m_opacity, nullptr);
  if (m_object) {
    // Copied at each draw, so a transformation set on the object itself during the flight is
    // overwritten. The qualified call copies just the transformation part.
    m_object->cTransformation::CopyFrom(*this);
    m_object->Draw();
  }
  if (onTop && m_particles) m_particles->Render();
}
