#include "widgets/slider.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/application.h"
#include "app/input_manager.h"
#include "platform/framework/platform.h"
#include "platform/framework/str.h"
#include "platform/framework/string_table.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/scene_services.h"
#include "widgets/static_text.h"
#include "xml/xml_helpers.h"

using RO50::TRect;
using RO50::TVec2;

namespace GUI {

namespace {

enum : size_t { kTrack = 0, kFill = 1, kFillHover = 2, kMarker = 3, kFillDisabled = 4,
                kHighlight = 5 };

// p x 0.01 and the divisions are not exact in floats: a marker placed at a whole percent
// would read back a hair below it, and a glide that follows the marker would stall one short
// of its target. A pointer never lies this close to a boundary.
constexpr float kPercentTolerance = 0.001f;

TVec2 PointerPosition() {
  if (!gApplication || !gApplication->inputManager) return {0, 0};
  const auto& p = gApplication->inputManager->pointer;
  return {float(p.x), float(p.y)};
}

}  // namespace

cSlider::cSlider() { m_kind = kKind; }

void cSlider::LoadFromXml(stXmlDocument* doc, TiXmlNode* element) {
  XmlGetFloat(element, "min_position", m_minPosition);
  XmlGetFloat(element, "max_position", m_maxPosition);
  XmlGetInt(element, "fill_offset", m_fillOffset);
  XmlGetInt(element, "marker_position", m_markerPosition);
  XmlGetInt(element, "snap", m_snap);
  XmlGetBool(element, "vertical", m_vertical);
  XmlGetInt(element, "start_position", m_startPosition);
  XmlGetBool(element, "force_slider_on_marker", m_forceOnMarker);
  XmlGetFloat(element, "max_slider_speed", m_maxSliderSpeed);
  XmlGetBool(element, "move_like_dragged", m_moveLikeDragged);
  if (const TiXmlNode* indicator = XmlFindPath(element, "percent_indicator")) {
    XmlGetString(indicator, "name", m_percentTextName);
    XmlGetString(indicator, "format", m_percentTextFormat);
  }
  // A hidden slider (in a closed dialog) loads no resources, but its geometry is made of
  // its pictures' sizes: it loads its own pictures now.
  cObject::LoadFromXml(doc, element);
  LoadResources();
  for (size_t i = 0; i < m_graphics.size() && i <= kHighlight; ++i) m_graphics[i]->LoadResources();
  GetWorldMatrix();
  m_scaleX = m_matrix.m[0][0];
  m_scaleY = m_matrix.m[1][1];
  // The fill's rectangles: the area when given, else the fill pictures' own.
  if (m_area.right > m_area.left && m_area.bottom > m_area.top) {
    m_fillA = m_fillB = m_area;
  } else {
    if (const cGraphics* g = GetGraphics(kFill)) m_fillA = g->GetSourceRect();
    if (const cGraphics* g = GetGraphics(kFillHover)) m_fillB = g->GetSourceRect();
  }
  if (const cGraphics* g = GetGraphics(kFillDisabled)) m_fillDisabled = g->GetSourceRect();
  // From the marker's edge to its centre.
  cGraphics* marker = GetGraphics(kMarker);
  const float w = marker ? float(marker->GetWidth()) : 0;
  const float h = marker ? float(marker->GetHeight()) : 0;
  if (!m_vertical) {
    if (marker) marker->SetPivot({w * m_scaleX / 2, 0});
    m_minPosition = (m_minPosition + w / 2) * m_scaleX;
    m_maxPosition = (m_maxPosition + w / 2) * m_scaleX;
    m_fillOffset = int(float(m_fillOffset) * m_scaleX);
  } else {
    if (marker) marker->SetPivot({0, h * m_scaleY / 2});
    m_minPosition = (m_minPosition + h / 2) * m_scaleY;
    m_maxPosition = (m_maxPosition + h / 2) * m_scaleY;
    m_fillOffset = int(float(m_fillOffset) * m_scaleY);
  }
  SetPercent(m_startPosition, false);
}

float cSlider::TrackScale() const {
  const float s = m_vertical ? m_scaleY : m_scaleX;
  return s != 0 ? s : 1;
}

float cSlider::MarkerCoordinateFor(int p) const {
  return m_minPosition + (m_maxPosition - m_minPosition) * float(p) * 0.01f / TrackScale();
}

int cSlider::PercentAt(float c) const {
  const float range = m_maxPosition - m_minPosition;
  if (range == 0) return 0;
  return int((c - m_minPosition) / range * 100 + kPercentTolerance);
}

float cSlider::GetMarkerCoordinate() const {
  const cGraphics* marker = GetGraphics(kMarker);
  if (!marker) return 0;
  return m_vertical ? marker->GetPosition().y : marker->GetPosition().x;
}

void cSlider::PlaceMarkerAt(float coordinate) {
  cGraphics* marker = GetGraphics(kMarker);
  if (!marker) return;
  TVec2 at = marker->GetPosition();
  (m_vertical ? at.y : at.x) = coordinate;
  marker->SetPosition(at);
  if (cGraphics* highlight = GetGraphics(kHighlight)) highlight->SetPosition(at);
}

void cSlider::SetPercent(int value, bool onlyTarget) {
  const int v = std::clamp(value, 0, 100);
  if (onlyTarget) {
    target = v;
  } else {
    percent = target = v;
    GetWorldMatrix();
    PlaceMarker();
  }
  UpdatePercentText();
}

void cSlider::Update(float dt) {
  Step(dt);
  cObject::Update(dt);
}

void cSlider::Step(float dt) {
  // The pointer in the slider's frame.
  const RO50::TMat3& world = GetWorldMatrix();
  const TVec2 pointer = PointerPosition() - world.GetTranslation();
  float c = m_vertical ? pointer.y : pointer.x;
  const float s = TrackScale();

  if (m_state == kDragging) {
    // A horizontal slider's percent follows below, after the move's handlers have run.
    const float lo = std::min(m_minPosition, m_maxPosition);
    const float hi = std::max(m_minPosition, m_maxPosition);
    c = std::clamp(c, lo, hi);
    target = PercentAt(c);
    if (m_vertical) percent = target;
    // The scripts hear a move, with "$<name>_increase" telling its direction.
    const float marker = GetMarkerCoordinate();
    if (marker != c) {
      SceneHost().SetFlag("$" + m_name + "_increase", c > marker);
      SendMoved();
    }
    // A speed limit holds the marker back.
    if (m_maxSliderSpeed != 0) {
      if (c > marker)
        c = std::min(c, marker + m_maxSliderSpeed * dt);
      else if (c < marker)
        c = std::max(c, marker - m_maxSliderSpeed * dt);
    }
    // The marker follows, and the percent with it.
    PlaceMarkerAt(c / s);
    percent = PercentAt(c);
    // The scripts hear when the marker reaches its snap zone.
    if (m_markerPosition >= 0 && std::abs(percent - m_markerPosition) <= m_snap)
      RunOwnHandler(OnMarkerEnter);
  } else if (percent != target) {
    // The glide: at least one percent a frame.
    const int step = int(std::max(dt * 100, 1.0f));
    percent = percent < target ? std::min(percent + step, target) : std::max(percent - step, target);
    PlaceMarker();
  }

  // The fills are cut at the marker's x, also on a vertical track.
  cGraphics* fill = GetGraphics(kFill);
  cGraphics* fillHover = GetGraphics(kFillHover);
  if (fillHover) fillHover->SetTextureRect(TRect(m_fillB.left, m_fillB.top, CutFor(m_fillB.right),
                                                 m_fillB.bottom));
  if (fill) fill->SetTextureRect(TRect(m_fillA.left, m_fillA.top, CutFor(m_fillA.right),
                                       m_fillA.bottom));
  // A speed-limited marker is where the percent is read from.
  if (m_maxSliderSpeed != 0) SyncPercentFromMarker();
  // The indicator (found by name, through the string table) only when there is news.
  if (percent != m_shownPercent) UpdatePercentText();
}

int cSlider::CutFor(int right) const {
  if (percent <= 0) return 0;
  if (percent >= 100) return right;
  const cGraphics* marker = GetGraphics(kMarker);
  const float x = marker ? marker->GetPosition().x : 0;
  return int(x + float(m_fillOffset));
}

void cSlider::SyncPercentFromMarker() {
  const int q = PercentAt(GetMarkerCoordinate());
  if (percent == target) return;
  percent = q;
  SendMoved();
}

void cSlider::OnEvent(int type, bool recursive) {
  if (m_enabled) {
    switch (type) {
      case OnMouseEnter:
        m_state = SceneHost().GetPressedObject() == this ? kDragging : kHover;
        break;
      case OnMouseDown:
        if (!m_moveLikeDragged) {
          m_state = kDragging;
        } else if (cGraphics* marker = GetGraphics(kMarker)) {
          const TVec2 p = PointerPosition();
          if (marker->GetBounds().Contains(int(p.x), int(p.y))) m_state = kDragging;
        }
        break;
      case OnMouseUp:
        m_state = kHover;
        if (m_markerPosition >= 0 && std::abs(percent - m_markerPosition) <= m_snap) {
          if (m_forceOnMarker) SetPercent(m_markerPosition, false);
          RunOwnHandler(OnMarker);
        }
        break;
      case OnMouseLeave:
        m_state = kNormal;
        break;
      default:
        break;
    }
  }
  cObject::OnEvent(type, recursive);
}

void cSlider::Draw() {
  if (m_opacity <= 0) return;
  const float alpha = GetDrawAlpha();
  if (cGraphics* track = GetGraphics(kTrack)) track->Draw(alpha);
  cGraphics* disabledFill = m_enabled ? nullptr : GetGraphics(kFillDisabled);
  if (disabledFill) {
    disabledFill->SetTextureRect(TRect(m_fillDisabled.left, m_fillDisabled.top,
                                       CutFor(m_fillDisabled.right), m_fillDisabled.bottom));
    disabledFill->Draw(alpha);
  } else if (cGraphics* fill = GetGraphics(m_state == kNormal ? kFill : kFillHover)) {
    fill->Draw(alpha);
  }
  if (cGraphics* marker = GetGraphics(kMarker)) marker->Draw(alpha);
  if (m_state == kHover)
    if (cGraphics* highlight = GetGraphics(kHighlight)) highlight->Draw(alpha);
  for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->Draw();
  if (m_postDraw) m_postDraw(this);
}

void cSlider::UpdatePercentText() {
  if (ShowPercentText()) m_shownPercent = percent;
}

bool cSlider::ShowPercentText() {
  if (m_percentTextName.empty() || m_percentTextFormat.empty()) return false;
  // 1, 2. An indicator loaded after the slider is found from the first frame on.
  cObject* shown = ResolveReference(m_percentTextName);
  if (!shown) return false;
  cGraphics* text = shown->FindGraphics("text");
  cStaticText* staticText = nullptr;
  if (!text) {
    if (shown->GetKind() != cStaticText::kKind) return false;
    staticText = dynamic_cast<cStaticText*>(shown);
    if (!staticText) return false;
  }
  // The format is a string id, or the format itself.
  std::string format = m_percentTextFormat;
  if (const RO50::TStringTable* table = RO50::TPlatform::GetInstance()->GetStringTable()) {
    const std::string found = table->GetString(m_percentTextFormat).std();
    if (!found.empty() && found != RO50::TStringTable::kMissing) format = found;
  }
  // 4, 5. A formatted number that is no string id shows unchanged.
  const std::string value = RO50::str::format(format, percent).std();
  if (text)
    text->SetText(value, true, false);
  else
    staticText->SetText(value, true);
  return true;
}

}  // namespace GUI
