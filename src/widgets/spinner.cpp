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
  angle = Normalise(angle);
  const float lo = s.m_minAngle, hi = s.m_maxAngle;
  // Inside the limits: kept.
  if (lo <= angle && angle <= hi) return angle;
  // A range across 0.
  if (lo > hi && ((lo <= angle && angle <= hi + 360) || (lo - 360 <= angle && angle <= hi)))
    return angle;
  // The nearer limit; the lower one on a tie.
  const float k1 = angle <= lo ? 0.0f : 360.0f;
  const float dmin = std::abs(k1 - std::abs(lo - angle));
  const float k2 = angle < hi ? 360.0f : 0.0f;
  const float dmax = std::abs(k2 - std::abs(hi - angle));
  return dmax >= dmin ? lo : hi;
}

float cSpinner::SignedAngleDelta(float a, float b) {
  // Both angles into 0..360.
  a = std::fmod(a, 360.0f);
  if (a < 0) a += 360;
  b = std::fmod(b, 360.0f);
  if (b < 0) b += 360;
  // The shortest way between them, the long way round included.
  const float d = Min3(std::abs(a - b), std::abs(360 - (b - a)), std::abs(360 - (a - b)));
  if (!std::isfinite(d)) return 0;
  // Negative when turning from b by -d lands on a.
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
  const float a = GetAngle();
  const float snap = float(m_snap);
  // The first marker whose snap zone holds the angle.
  for (size_t i = 0; i < m_markers.size(); ++i) {
    const float m = m_markers[i];
    const float d = std::abs(a - m);
    if (d <= snap) return int(i);
    // A zone across 0 continues on the other side: 358 with a snap of 5 reaches 3.
    if ((m - snap < 0 || m + snap > 360) && std::abs(360 - d) <= snap) return int(i);
  }
  return -1;
}

void cSpinner::UpdateMarker() {
  iSceneHost& host = SceneHost();
  const int i = FindMarker();
  if (i >= 0) {
    // On a marker: its index as the flag "$<i>" while the scripts hear of it.
    const std::string flag = "$" + std::to_string(i);
    host.SetFlag(flag, true);
    const bool entering = m_currentMarker == -1;
    m_currentMarker = i;
    RaiseOwn(entering ? OnMarkerEnter : OnMarker);
    host.SetFlag(flag, false);
  } else if (m_currentMarker >= 0) {
    // Off the marker it was on: its flag while the scripts hear of the leave.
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
  // The keys; links and markers follow as child elements.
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
  // There is always one marker, 0 by default.
  m_markers.push_back(Normalise(m_markerPosition));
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
  // Links to objects loaded later are resolved at the location's entry.
  ResolveLinks(true);
  // An auto-tracking spinner follows the pointer from the start.
  if (m_autoTrack) {
    m_centre = ComputeCentre();
    m_pointerAngle = m_referenceAngle = PointerAngle();
  }
  // A dragged spinner keeps its angle to the pointer.
  m_grabOffset = m_autoTrack ? 0 : m_rotation - m_pointerAngle;
  // A spinner loaded on a marker does not announce it as an entry.
  m_currentMarker = FindMarker();
  cObject::AfterLoad();
}

void cSpinner::Grab(int type, bool recursive) {
  if (m_linksPending) ResolveLinks(false);
  // The centre and the pointer's angle at the grab.
  m_centre = ComputeCentre();
  const float a = PointerAngle();
  m_referenceAngle = m_pointerAngle = a;
  // A dragged spinner keeps its angle to the pointer.
  m_grabOffset = m_autoTrack ? 0 : m_rotation - a;
  if (!m_autoTrack) return;
  // Snap to the pointer; the links turn by the pointer's angle.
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
  m_direction = 0;
  // Only while dragged, or while an enabled spinner tracks the pointer.
  if (m_dragging || (m_autoTrack && m_enabled)) {
    // About the centre fixed at the grab.
    const float a = PointerAngle();
    m_pointerAngle = a;
    // A plain difference: a pointer crossing straight down counts as a long way.
    if (!(std::abs(a - m_referenceAngle) < m_angleStep)) {
      const float s = SignedAngleDelta(a, m_referenceAngle);
      m_direction = s < 0 ? -1 : 1;
      // In steps, the rest of the pointer's turn is lost.
      float delta, next;
      if (m_angleStep > 1) {
        delta = std::trunc(s / m_angleStep) * m_angleStep;
        next = m_rotation + delta;
      } else {
        delta = s;
        next = m_grabOffset + a;
      }
      // Wrapped into 0..360, within the angle range about 0, or within 0..360.
      if (m_wrap)
        next = Normalise(next);
      else if (m_angleRange > 0)
        next = std::clamp(next, -m_angleRange * 0.5f, m_angleRange * 0.5f);
      else
        next = std::clamp(next, 0.0f, 360.0f);
      // The links turn too, each by its factor; a clipping link holds the spinner back.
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
      SetRotation(ClampToLimits(next, *this));
      InvalidateTransform();
      m_referenceAngle = m_pointerAngle;
      // The scripts hear the move and any marker reached or left.
      RaiseOwn(OnSliderMoves);
      UpdateMarker();
    }
  }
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
  // A disabled spinner takes no pointer; its route links get the same events.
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
  // A disable always ends a drag.
  if (type == OnDisabled && !disableHandled) {
    if (m_dragging) PointerLeave();
    m_dragging = false;
  }
  if (type == OnEnterLocation && m_linksPending) ResolveLinks(false);
  cObject::OnEvent(type, recursive);
}

}  // namespace GUI
