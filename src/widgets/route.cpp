#include "widgets/route.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/application.h"
#include "app/input_manager.h"
#include "app/property_bag.h"
#include "platform/framework/debug.h"
#include "platform/framework/platform.h"
#include "platform/framework/str.h"
#include "platform/framework/string_table.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/scene_services.h"
#include "scene/transformation_controller.h"
#include "widgets/static_text.h"
#include "xml/xml_helpers.h"

using RO50::TiXmlElement;
using RO50::TiXmlNode;
using RO50::TVec2;

namespace {

// Content counts points (the start included) and markers in a byte.
constexpr size_t kMaxPoints = 255;
constexpr size_t kMaxMarkers = 255;

float VectorCosine(const TVec2& a, const TVec2& b) {
  const float la = std::sqrt(a.x * a.x + a.y * a.y);
  const float lb = std::sqrt(b.x * b.x + b.y * b.y);
  if (la == 0 || lb == 0) return 0;
  return (a.x * b.x + a.y * b.y) / (la * lb);
}

float Length(const TVec2& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

std::string MarkerFlag(size_t i) { return "$" + std::to_string(i); }

const char* ElementText(TiXmlNode* parent, const char* name) {
  TiXmlElement* e = parent ? parent->FirstChildElement(name) : nullptr;
  return e ? e->GetText() : nullptr;
}

TVec2 RoutePointer() {
  if (!gApplication || !gApplication->inputManager) return {0, 0};
  const auto& p = gApplication->inputManager->pointer;
  return {float(p.x), float(p.y)};
}

TVec2 PreviousPointer() {
  if (!gApplication || !gApplication->inputManager) return {0, 0};
  const auto& p = gApplication->inputManager->previousPointer;
  return {float(p.x), float(p.y)};
}

}  // namespace

cRouteObject::cRouteObject() : m_path(cTransformationController::Create()) { m_kind = kKind; }

cRouteObject::~cRouteObject() {
  for (stConnection& c : m_connected) UnwatchObjectPointer(&c.route);
  if (m_path) m_path->Release();
}

void cRouteObject::LoadFromXml(stXmlDocument* doc, TiXmlNode* element) {
  cObject::LoadFromXml(doc, element);
  m_kind = kKind;
}

void cRouteObject::LoadSettings(stXmlDocument* doc, TiXmlNode* element) {
  TiXmlNode* s = element ? element->FirstChildElement("settings") : nullptr;
  if (s) {
    // 1, 2. The path starts where the object's transform placed it.
    m_points.clear();
    m_points.push_back({m_position.x, m_position.y, 0});
    for (TiXmlElement* p = s->FirstChildElement("point"); p; p = p->NextSiblingElement("point")) {
      if (m_points.size() >= kMaxPoints) {
        pfWriteDbg("route '%s': more than %d points, the rest dropped\n", m_name.c_str(),
                   int(kMaxPoints));
        break;
      }
      stPoint pt;
      XmlGetFloat(p, "x", pt.x);
      XmlGetFloat(p, "y", pt.y);
      const stPoint& prev = m_points.back();
      pt.length = prev.length + Length({pt.x - prev.x, pt.y - prev.y});
      m_points.push_back(pt);
    }
    // Markers in percent of the route: a position and a snap radius.
    for (TiXmlElement* m = s->FirstChildElement("marker"); m && m_markers.size() < kMaxMarkers;
         m = m->NextSiblingElement("marker")) {
      float x = 0, r = 0;
      XmlGetFloat(m, "x", x);
      XmlGetFloat(m, "r", r);
      m_markers.push_back({x / 100, r / 100, false});
    }
    for (TiXmlElement* c = s->FirstChildElement("connected"); c;
         c = c->NextSiblingElement("connected")) {
      stConnection link;
      XmlGetString(c, "name", link.name);
      if (link.name.empty()) continue;
      XmlGetFloat(c, "coef", link.coef);
      XmlGetBool(c, "parent_clipping", link.parentClipping);
      m_connected.push_back(link);
    }
    if (TiXmlNode* indicator = s->FirstChildElement("percent_indicator")) {
      XmlGetString(indicator, "name", m_indicatorName);
      XmlGetString(indicator, "format", m_indicatorFormat);
    }
    // One position key per point at its share of the length; the last exactly at 1.
    const float length = GetPathLength();
    if (m_path && length > 0) {
      m_path->ClearChannel(eChannelPosition);
      for (size_t i = 0; i < m_points.size(); ++i) {
        const float t = i + 1 == m_points.size() ? 1.0f : m_points[i].length / length;
        m_path->AddKey(eChannelPosition, t, m_points[i].x, m_points[i].y);
      }
    }
    // The start value, 0 when it is missing or not a number.
    float start = 0;
    if (const char* t = ElementText(s, "value")) start = float(atof(t));
    if (!(start >= 0)) start = 0;
    start = std::min(start, 100.0f) / 100;
    SetPosition(start);
    if (const char* t = ElementText(s, "move_time")) m_moveTime = float(atof(t));
  }
  cObject::LoadSettings(doc, element);
}

void cRouteObject::AfterLoad() {
  // From the route's own tree: a route loads with its location, current or not.
  cObject* root = GetRoot();
  for (stConnection& c : m_connected) {
    UnwatchObjectPointer(&c.route);
    c.route = nullptr;
    cObject* found = root->ResolveReference(c.name);
    if (!found) continue;
    if (found->GetKind() != kKind || !dynamic_cast<cRouteObject*>(found)) {
      pfWriteDbg("route '%s': connected '%s' is no route, skipped\n", m_name.c_str(),
                 c.name.c_str());
      continue;
    }
    c.route = found;
    WatchObjectPointer(&c.route);
  }
  if (m_valueRestored) {
    m_valueRestored = false;
    SetPosition(m_value);
  }
  cObject::AfterLoad();
}

void cRouteObject::SetPosition(float v) {
  // A path without length has nowhere to go: the object stays where it was placed.
  if (!HasLength() || !m_path) return;
  // NaN counts as the start.
  v = v > 0 ? std::min(v, 1.0f) : 0.0f;
  // The controller drives a stand-in transformation, so that the object's own animation
  // (if any) is left alone.
  cTransformation temp;
  cTransformation* oldTarget = m_path->GetTarget();
  m_path->SetTarget(&temp);
  const bool paused = m_path->GetPaused();
  m_path->SetPaused(false);
  m_path->SetTime(0);
  m_path->Update(0);
  m_path->SetTime(v);
  m_path->Update(0);
  m_path->SetPaused(paused);
  m_path->SetTarget(oldTarget);
  cTransformation::SetPosition(temp.GetPosition());
  m_value = v;
  InvalidateTransform();
  // The markers and the percent indicator follow the new value.
  Refresh();
}

int cRouteObject::GetCurrentSegment() const {
  const float f = m_value * GetPathLength();
  for (size_t i = 1; i < m_points.size(); ++i)
    if (m_points[i - 1].length <= f && f <= m_points[i].length) return int(i) - 1;
  return 0;
}

TVec2 cRouteObject::SegmentVector(int segment) const {
  const size_t i = size_t(segment);
  if (i + 1 >= m_points.size()) return {0, 0};
  return {m_points[i + 1].x - m_points[i].x, m_points[i + 1].y - m_points[i].y};
}

float cRouteObject::ProjectOnSegment(const TVec2& d) const {
  const TVec2 s = SegmentVector(GetCurrentSegment());
  const float limit = Length(s);
  const float p = Length(d) * VectorCosine(d, s);
  return std::clamp(p, -limit, limit);
}

void cRouteObject::SetTarget(float p) {
  const float length = GetPathLength();
  if (!(length > 0)) return;
  const float t = (length * m_value + p) / length;
  m_target = std::clamp(t, 0.0f, 1.0f);
}

void cRouteObject::MoveBy(float p, float dt) {
  // A route without length or beyond its points does not move.
  if (!HasLength() || size_t(GetCurrentSegment()) >= m_points.size()) return;
  SetTarget(p);
  // The easing never runs past the target, however long the frame.
  if (m_moveTime <= 0)
    m_value = m_target;
  else
    m_value += (m_target - m_value) * std::min(dt / m_moveTime, 1.0f);
  SetPosition(m_value);
}

float cRouteObject::DragAlongRoute(const TVec2& d, float dt) {
  if (!HasLength()) return 0;
  const float p = ProjectOnSegment(d);
  MoveBy(p, dt);
  return p;
}

void cRouteObject::MoveByAmount(float p, float dt) { MoveBy(p, dt); }

void cRouteObject::Update(float dt) {
  const TVec2 now = RoutePointer(), before = PreviousPointer();
  const TVec2 d = {now.x - before.x, now.y - before.y};
  // While pressed, the scripts hear when the drag stops and starts again.
  if (m_pressed) {
    const float m = std::abs(d.x) + std::abs(d.y);
    if (m == 0) {
      OnEvent(OnDraggingStop, false);
      m_still = true;
    } else if (m_still) {
      OnEvent(OnDragged, false);
      m_still = false;
    }
  }
  // A drag moves the value along the route, and the connected routes with it.
  if (m_pressState == 1 && (d.x != 0 || d.y != 0)) {
    const float old = m_value;
    const float p = m_spinnerDriven ? ProjectOnSegment(d) : DragAlongRoute(d, dt);
    for (size_t i = 0; i < m_connected.size(); ++i) {
      auto* other = static_cast<cRouteObject*>(m_connected[i].route);
      if (!other) continue;
      if (!(m_connected[i].parentClipping && m_value == old))
        other->MoveByAmount(m_connected[i].coef * p, dt);
      other->Refresh();
    }
    Refresh();
  }
  cObject::Update(dt);
}

void cRouteObject::SetValue(float distance, bool relative) {
  const float length = GetPathLength();
  if (!(length > 0) || m_settingValue) return;
  m_settingValue = true;
  // Relative: a distance from the current value; otherwise from the start. In route shares.
  const float v = relative ? (distance + length * m_value) / length : distance / length;
  const float clamped = v > 0 ? std::min(v, 1.0f) : 0.0f;
  m_value = m_target = clamped;
  SetPosition(m_value);
  // The connected routes follow, each by its factor, unless this one was clipped and clips them.
  for (size_t i = 0; i < m_connected.size(); ++i) {
    auto* other = static_cast<cRouteObject*>(m_connected[i].route);
    if (!other) continue;
    if (!(m_connected[i].parentClipping && clamped != v))
      other->SetValue(distance * m_connected[i].coef, relative);
    other->Refresh();
  }
  m_settingValue = false;
  // The markers and the percent indicator follow the new value.
  Refresh();
}

void cRouteObject::Refresh() {
  iSceneHost& host = SceneHost();
  for (size_t i = 0; i < m_markers.size(); ++i) {
    const std::string flag = MarkerFlag(i);
    host.SetFlag(flag, true);
    stMarker& m = m_markers[i];
    if (m.centre - m.halfWidth < m_value && m_value < m.centre + m.halfWidth) {
      m.inside = true;
      OnEvent(OnMarkerEnter, false);
    } else if (m.inside) {
      m.inside = false;
      OnEvent(OnMarkerLeave, false);
    }
    host.SetFlag(flag, false);
  }
  UpdatePercentIndicator();
}

void cRouteObject::UpdatePercentIndicator() {
  // Only with an indicator object and a format.
  if (m_indicatorName.empty() || m_indicatorFormat.empty()) return;
  cObject* shown = ResolveReference(m_indicatorName);
  if (!shown) return;
  // Its "text" graphic, else the object itself as a static text.
  cGraphics* text = shown->FindGraphics("text");
  GUI::cStaticText* staticText = nullptr;
  if (!text) {
    if (shown->GetKind() != GUI::cStaticText::kKind) return;
    staticText = dynamic_cast<GUI::cStaticText*>(shown);
    if (!staticText) return;
  }
  // Whole percent.
  const int n = std::clamp(int(m_value * 100), 0, 100);
  // The format may be a key of the string table.
  std::string format = m_indicatorFormat;
  if (const RO50::TStringTable* table = RO50::TPlatform::GetInstance()->GetStringTable()) {
    const std::string found = table->GetString(m_indicatorFormat).std();
    if (!found.empty() && found != RO50::TStringTable::kMissing) format = found;
  }
  const std::string value = RO50::str::format(format, n).std();
  if (text)
    text->SetText(value, true, false);
  else
    staticText->SetText(value, true);
}

void cRouteObject::OnEvent(int type, bool recursive) {
  if (m_enabled) {
    if (type == OnMouseDown) {
      m_pressState = 1;
      m_pressed = m_still = true;
    } else if (type == OnMouseUp) {
      m_pressState = 0;
      m_pressed = m_still = false;
    }
  }
  if (type == OnDisabled) {
    m_pressState = 0;
    m_pressed = m_still = false;
  }
  cObject::OnEvent(type, recursive);
}

void cRouteObject::SaveState(cPropertyBag* bag, const std::string& path) {
  if (bag) {
    const std::string key = (path.empty() ? m_name : path + "::" + m_name) + "cur_value";
    const float v = m_value;
    bag->SetBlob(4, key, &v);
  }
  cObject::SaveState(bag, path);
}

void cRouteObject::LoadState(cPropertyBag* bag, const std::string& path) {
  if (bag) {
    const std::string key = (path.empty() ? m_name : path + "::" + m_name) + "cur_value";
    float v = 0;
    // A damaged value counts as absent.
    if (bag->GetFloat(key, v) && std::isfinite(v)) {
      m_value = std::clamp(v, 0.0f, 1.0f);
      m_valueRestored = true;
    }
  }
  cObject::LoadState(bag, path);
}
