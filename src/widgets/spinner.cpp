#include "widgets/spinner.h"

#include <algorithm>
#include <cmath>

#include "app/application.h"
#include "app/input_manager.h"
#include "media/draw_helpers.h"
#include "platform/framework/debug.h"
#include "scene/event.h"
#include "scene/scene_services.h"
#include "widgets/route.h"
#include "xml/xml_helpers.h"

using RO50::TiXmlElement;
using RO50::TiXmlNode;
using RO50::TVec2;

namespace GUI {

namespace {

// Content counts links in a byte.
constexpr size_t kMaxLinks = 255;
constexpr float kDegreesPerRadian = 57.29577951308232f;

TVec2 Pointer() {
  if (!gApplication || !gApplication->inputManager) return {0, 0};
  const auto& p = gApplication->inputManager->pointer;
  return {float(p.x), float(p.y)};
}

float Min3(float a, float b, float c) { return std::min(a, std::min(b, c)); }

}  // namespace

cSpinner::cSpinner() { m_kind = kKind; }

cSpinner::~cSpinner() {
  for (stLink& link : m_links) UnwatchObjectPointer(&link.object);
}

float cSpinner::Normalise(float x) {
  if (!std::isfinite(x)) return 0;
  x = std::fmod(x, 360.0f);
  while (x < 0) x += 360;
  return x;
}

float cSpinner::ClampToLimits(float angle, const cSpinner& s) {
  // 1.
  angle = Normalise(angle);
  const float lo = s.m_minAngle, hi = s.m_maxAngle;
  // 2.
  if (lo <= angle && angle <= hi) return angle;
  // 3. A range across 0.
  if (lo > hi && ((lo <= angle && angle <= hi + 360) || (lo - 360 <= angle && angle <= hi)))
    return angle;
  // 4. The nearer limit; the lower one on a tie.
  const float k1 = angle <= lo ? 0.0f : 360.0f;
  const float dmin = std::abs(k1 - std::abs(lo - angle));
  const float k2 = angle < hi ? 360.0f : 0.0f;
  const float dmax = std::abs(k2 - std::abs(hi - angle));
  return dmax >= dmin ? lo : hi;
}

float cSpinner::SignedAngleDelta(float a, float b) {
  // 1.
  a = std::fmod(a, 360.0f);
  if (a < 0) a += 360;
  b = std::fmod(b, 360.0f);
  if (b < 0) b += 360;
  // 2.
  const float d = Min3(std::abs(a - b), std::abs(360 - (b - a)), std::abs(360 - (a - b)));
  if (!std::isfinite(d)) return 0;
  // 3.
  float c = b;
  while (c - d < 0) c += 360;
  return std::abs(std::fmod(std::abs(c - d), 360.0f) - a) <= 0.01f ? -d : d;
}

float cSpinner::GetAngle() const {
  const float r = m_rotation;
  if (m_wrap) return Normalise(r);
  if (!(r >= 0)) return 0;
  return std::min(r, 360.0f);
}

int cSpinner::FindMarker() const {
  // 1.
  const float a = GetAngle();
  const float snap = float(m_snap);
  // 2.
  for (size_t i = 0; i < m_markers.size(); ++i) {
    const float m = m_markers[i];
    const float d = std::abs(a - m);
    if (d <= snap) return int(i);
    // A zone across 0 continues on the other side: 358 with a snap of 5 reaches 3.
    if ((m - snap < 0 || m + snap > 360) && std::abs(360 - d) <= snap) return int(i);
  }
  // 3.
  return -1;
}

void cSpinner::UpdateMarker() {
  iSceneHost& host = SceneHost();
  // 1.
  const int i = FindMarker();
  if (i >= 0) {
    // 2.
    const std::string flag = "$" + std::to_string(i);
    host.SetFlag(flag, true);
    const bool entering = m_currentMarker == -1;
    m_currentMarker = i;
    RaiseOwn(entering ? OnMarkerEnter : OnMarker);
    host.SetFlag(flag, false);
  } else if (m_currentMarker >= 0) {
    // 3.
    const std::string flag = "$" + std::to_string(m_currentMarker);
    host.SetFlag(flag, true);
    m_currentMarker = -1;
    RaiseOwn(OnMarkerLeave);
    host.SetFlag(flag, false);
  }
}

TVec2 cSpinner::ComputeCentre() {
  if (m_rotationPivot.x != 0 || m_rotationPivot.y != 0) return m_rotationPivot;
  return ProjectPoint(int(m_pivot.x), int(m_pivot.y), GetWorldMatrix());
}

float cSpinner::PointerAngle() const {
  const TVec2 p = Pointer();
  const float dx = p.x - m_centre.x, dy = p.y - m_centre.y;
  if (dy == 0) return dx >= 0 ? 90.0f : -90.0f;
  return std::atan2(dx, -dy) * kDegreesPerRadian;
}

void cSpinner::LoadFromXml(stXmlDocument* doc, TiXmlNode* element) {
  // 1.
  XmlGetFloat(element, "marker_position", m_markerPosition);
  XmlGetInt(element, "snap", m_snap);
  XmlGetBool(element, "wrap", m_wrap);
  XmlGetFloat(element, "angle_step", m_angleStep);
  XmlGetFloat(element, "rotation_pivot_x", m_rotationPivot.x);
  XmlGetFloat(element, "rotation_pivot_y", m_rotationPivot.y);
  XmlGetFloat(element, "angle_range", m_angleRange);
  XmlGetBool(element, "auto_track", m_autoTrack);
  XmlGetFloat(element, "min_angle", m_minAngle);
  XmlGetFloat(element, "max_angle", m_maxAngle);
  if (TiXmlNode* list = element ? element->FirstChildElement("linked_spinners") : nullptr) {
    for (TiXmlElement* l = list->FirstChildElement("link"); l; l = l->NextSiblingElement("link")) {
      stLink link;
      XmlGetString(l, "name", link.name);
      if (link.name.empty()) continue;
      if (m_links.size() >= kMaxLinks) {
        pfWriteDbg("spinner '%s': more than %d links, the rest dropped\n", m_name.c_str(),
                   int(kMaxLinks));
        break;
      }
      XmlGetFloat(l, "rotation_factor", link.rotationFactor);
      XmlGetBool(l, "parent_clipping", link.parentClipping);
      XmlGetBool(l, "child_clipping", link.childClipping);
      XmlGetBool(l, "is_route", link.isRoute);
      m_links.push_back(link);
    }
  }
  if (TiXmlNode* list = element ? element->FirstChildElement("markers") : nullptr) {
    for (TiXmlElement* m = list->FirstChildElement("marker"); m;
         m = m->NextSiblingElement("marker")) {
      float pos = 0;
      XmlGetFloat(m, "pos", pos);
      m_markers.push_back(pos);
    }
  }
  // 2. There is always one marker, 0 by default.
  m_markers.push_back(Normalise(m_markerPosition));
  // 3.
  cObject::LoadFromXml(doc, element);
}

cObject* cSpinner::FindLinkTarget(const stLink& link, bool ownTreeOnly) {
  // The spinner's own tree first; elsewhere (the current location) only when that has no
  // such name. While loading, the tree may not be whole yet (a preloaded spinner loads ahead
  // of its neighbours): then only the own tree counts, and the rest waits for later.
  cObject* root = GetRoot();
  cObject* found = root->GetName() == link.name ? root : root->FindChild(link.name, true);
  if (!found && !ownTreeOnly) {
    found = root->ResolveReference(link.name);
    if (!found)
      if (cObject* location = SceneHost().GetCurrentLocationRoot())
        found = location->ResolveReference(link.name);
  }
  if (!found) return nullptr;
  const bool fits = link.isRoute
                        ? found->GetKind() == cRouteObject::kKind &&
                              dynamic_cast<cRouteObject*>(found) != nullptr
                        : found->GetKind() == kKind && dynamic_cast<cSpinner*>(found) != nullptr;
  if (!fits) {
    pfWriteDbg("spinner '%s': link '%s' is no %s, skipped\n", m_name.c_str(), link.name.c_str(),
               link.isRoute ? "route" : "spinner");
    return nullptr;
  }
  return found;
}

void cSpinner::ResolveLinks(bool ownTreeOnly) {
  m_linksPending = false;
  for (stLink& link : m_links) {
    if (link.object) continue;
    link.object = FindLinkTarget(link, ownTreeOnly);
    if (!link.object) {
      m_linksPending = true;
      continue;
    }
    WatchObjectPointer(&link.object);
    if (link.isRoute) static_cast<cRouteObject*>(link.object)->SetSpinnerDriven(true);
  }
}

void cSpinner::AfterLoad() {
  // 1.
  ResolveLinks(true);
  // 2.
  if (m_autoTrack) {
    m_centre = ComputeCentre();
    m_pointerAngle = m_referenceAngle = PointerAngle();
  }
  // 3.
  m_grabOffset = m_autoTrack ? 0 : m_rotation - m_pointerAngle;
  // 4.
  m_currentMarker = FindMarker();
  cObject::AfterLoad();
}

void cSpinner::Grab(int type, bool recursive) {
  if (m_linksPending) ResolveLinks(false);
  // 1.
  m_centre = ComputeCentre();
  const float a = PointerAngle();
  m_referenceAngle = m_pointerAngle = a;
  // 2, 3.
  m_grabOffset = m_autoTrack ? 0 : m_rotation - a;
  if (!m_autoTrack) return;
  // 4. Snap to the pointer; the links turn by the pointer's angle.
  SetRotation(ClampToLimits(a, *this));
  InvalidateTransform();
  for (const stLink& link : m_links) {
    if (!link.object) continue;
    const float v = link.rotationFactor * (link.parentClipping ? ClampToLimits(a, *this) : a);
    if (link.isRoute) {
      auto* route = static_cast<cRouteObject*>(link.object);
      const float n = (route->GetValue() * 360 + v) / 360;
      route->OnEvent(type, recursive);
      if (!link.object) continue;  // a handler removed it
      route->SetPosition(n);
    } else {
      auto* other = static_cast<cSpinner*>(link.object);
      float r = other->GetRotation() + v;
      if (link.childClipping) r = ClampToLimits(r, *other);
      other->SetRotation(r);
      other->InvalidateTransform();
    }
  }
}

void cSpinner::Update(float dt) {
  // 1.
  m_direction = 0;
  // 2.
  if (m_dragging || (m_autoTrack && m_enabled)) {
    // 3. About the centre fixed at the grab.
    const float a = PointerAngle();
    m_pointerAngle = a;
    // 4. A plain difference: a pointer crossing straight down counts as a long way.
    if (!(std::abs(a - m_referenceAngle) < m_angleStep)) {
      // 5.
      const float s = SignedAngleDelta(a, m_referenceAngle);
      m_direction = s < 0 ? -1 : 1;
      // 6. In steps, the rest of the pointer's turn is lost.
      float delta, next;
      if (m_angleStep > 1) {
        delta = std::trunc(s / m_angleStep) * m_angleStep;
        next = m_rotation + delta;
      } else {
        delta = s;
        next = m_grabOffset + a;
      }
      // 7.
      if (m_wrap)
        next = Normalise(next);
      else if (m_angleRange > 0)
        next = std::clamp(next, -m_angleRange * 0.5f, m_angleRange * 0.5f);
      else
        next = std::clamp(next, 0.0f, 360.0f);
      // 8.
      bool clippedKnown = false;
      float clipped = 0;
      for (size_t i = 0; i < m_links.size(); ++i) {
        const stLink& link = m_links[i];
        if (!link.object) continue;
        float value = delta;
        if (link.parentClipping) {
          if (!clippedKnown) {
            const float c = ClampToLimits(next, *this);
            const float r = Normalise(m_rotation);
            const float m = Min3(std::abs(360 - (c - r)), std::abs(360 - (r - c)), std::abs(r - c));
            clipped = m_direction > 0 ? m : -m;
            clippedKnown = true;
          }
          value = clipped;
        }
        value *= link.rotationFactor;
        if (link.isRoute) {
          auto* route = static_cast<cRouteObject*>(link.object);
          route->SetPosition((route->GetValue() * 360 + value) / 360);
          route->OnEvent(OnMouseDown, false);
          if (!m_links[i].object) continue;  // a handler removed it
          route->OnEvent(OnSliderMoves, false);
        } else {
          auto* other = static_cast<cSpinner*>(link.object);
          float r = other->GetRotation() + value;
          if (link.childClipping) r = ClampToLimits(r, *other);
          other->SetRotation(r);
          other->InvalidateTransform();
          other->UpdateMarker();
          if (!m_links[i].object) continue;
          other->OnEvent(OnSliderMoves, false);
        }
      }
      // 9.
      SetRotation(ClampToLimits(next, *this));
      InvalidateTransform();
      m_referenceAngle = m_pointerAngle;
      // 10.
      RaiseOwn(OnSliderMoves);
      UpdateMarker();
    }
  }
  // 11.
  cObject::Update(dt);
}

void cSpinner::PointerLeave() {
  if (!m_cursor.empty() && !SceneHost().IsToolCursorActive() && gApplication &&
      gApplication->inputManager)
    gApplication->inputManager->ResetCursor();
  RaiseOwn(OnMouseLeave);
}

void cSpinner::OnEvent(int type, bool recursive) {
  bool disableHandled = false;
  // 1.
  if (m_enabled) {
    switch (type) {
      case OnMouseDown:
        m_dragging = true;
        Grab(type, recursive);
        break;
      case OnEnabled:
        if (m_autoTrack) Grab(type, recursive);
        break;
      case OnMouseUp:
        m_dragging = false;
        UpdateMarker();
        break;
      case OnDisabled:
        if (m_dragging) PointerLeave();
        m_dragging = false;
        disableHandled = true;
        break;
      case OnMouseLeave:
        // The drag keeps its pointer.
        if (m_dragging) return;
        break;
      default:
        break;
    }
    for (size_t i = 0; i < m_links.size(); ++i)
      if (m_links[i].isRoute && m_links[i].object) m_links[i].object->OnEvent(type, recursive);
  }
  // 2.
  if (type == OnDisabled && !disableHandled) {
    if (m_dragging) PointerLeave();
    m_dragging = false;
  }
  if (type == OnEnterLocation && m_linksPending) ResolveLinks(false);
  // 3.
  cObject::OnEvent(type, recursive);
}

}  // namespace GUI
