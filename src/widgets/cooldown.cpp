#include "widgets/cooldown.h"

#include <cmath>

#include "app/application.h"
#include "platform/framework/renderer.h"
#include "platform/framework/str.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/scene_services.h"
#include "xml/xml_helpers.h"

using RO50::TMat3;
using RO50::TRect;

namespace GUI {

namespace {
constexpr size_t kCooldownLooks = 4;
}  // namespace

cCooldown::cCooldown() { m_kind = kKind; }

void cCooldown::LoadFromXml(stXmlDocument* doc, TiXmlNode* element) {
  XmlGetFloat(element, "state_switch_time", m_stateSwitchTime);
  XmlGetBool(element, "halign", m_halign);
  XmlGetBool(element, "auto_enabling", m_autoEnabling);
  XmlGetFloat(element, "change_speed", m_changeSpeed);
  XmlGetString(element, "format_string", m_formatString);
  XmlGetInt(element, "min_value", m_minValue);
  XmlGetInt(element, "max_value", m_maxValue);
  XmlGetBool(element, "extended_graphics", m_extendedGraphics);
  if (m_maxValue < m_minValue) m_maxValue = m_minValue;
  cObject::LoadFromXml(doc, element);
  m_valueText = nullptr;
  if (cObject* text = FindChild("value", true)) m_valueText = text->GetGraphics(0);
}

void cCooldown::SetValue(float v) {
  m_target = std::isnan(v) ? 0.f : v < 0 ? 0.f : v > 1 ? 1.f : v;
  if (m_changeSpeed == 0) m_value = m_target;
  // With a speed the value has not moved yet: the flag follows in Update.
  FollowValue();
}

void cCooldown::FollowValue() {
  if (!m_autoEnabling) return;
  const bool ready = m_value == 1;
  if (m_enabled == ready) return;
  m_enabled = ready;
  OnEvent(ready ? OnEnabled : OnDisabled, false);
}

void cCooldown::Update(float dt) {
  // The look follows the enabled flag.
  if (!m_enabled)
    m_state = kDisabled;
  else if (m_state == kDisabled)
    m_state = kNormal;
  // Graphics 0 and 4 stay as they are: they are the pictures that get cut.
  for (size_t i = 1; i < kCooldownLooks; ++i)
    if (cGraphics* g = GetGraphics(i)) g->SetVisible(int(i) == m_state, m_stateSwitchTime);
  if (m_extendedGraphics)
    for (size_t i = kCooldownLooks + 1; i < 2 * kCooldownLooks; ++i)
      if (cGraphics* g = GetGraphics(i))
        g->SetVisible(int(i) == m_state + int(kCooldownLooks), m_stateSwitchTime);
  // The approach, never past the target.
  if (m_value != m_target) {
    const float step = m_changeSpeed * dt;
    if (m_target > m_value)
      m_value = m_value + step > m_target ? m_target : m_value + step;
    else
      m_value = m_value - step < m_target ? m_target : m_value - step;
    FollowValue();
  }
  // The number: n as a float (an integer conversion truncates it), then the maximum. A
  // new number restarts the text's appearance; the same one every frame would keep a text
  // that appears character by character from ever showing.
  if (m_valueText && !m_formatString.empty()) {
    const float n = (1 - m_value) * float(m_minValue) + m_value * float(m_maxValue);
    const std::string text = RO50::str::format(m_formatString, n, m_maxValue).std();
    if (text != m_valueText->GetText()) m_valueText->SetText(text, false, true);
  }
  cObject::Update(dt);
}

void cCooldown::OnEvent(int type, bool recursive) {
  if (m_enabled) {
    switch (type) {
      case OnMouseEnter:
        m_state = SceneHost().GetPressedObject() == this ? kPressed : kHover;
        break;
      case OnMouseDown:
        m_state = kPressed;
        break;
      case OnMouseUp:
        m_state = kHover;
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

void cCooldown::DrawPiece(cGraphics* piece, cGraphics* reference, const TRect& r,
                          const TMat3& matrix, float alpha) {
  if (piece->GetType() != eGraphicsText) {
    piece->DrawWithMatrix(matrix, RO50::TColor32(piece->GetSprite().color),
                          alpha * piece->GetOpacity(), &r);
    return;
  }
  // A text cannot be cut through a source rectangle: it is drawn whole inside the piece's
  // rectangle in window pixels.
  const TMat3 toWindow = reference->GetWorldMatrix() * gApplication->viewMatrix.ToMat3();
  TRect clip;
  TransformRectBounds(r, toWindow, clip);
  RO50::TRenderer* renderer = RO50::TRenderer::GetInstance();
  renderer->PushClippingRectangle(clip);
  piece->Draw(alpha);
  renderer->PopClippingRectangle();
}

void cCooldown::Draw() {
  if (m_value >= 1) {
    cObject::Draw();
    return;
  }
  if (!(m_value >= 0) || m_opacity <= 0 || !m_loaded) return;
  const float alpha = GetDrawAlpha();
  cGraphics* ready = GetGraphics(0);
  cGraphics* waiting = GetGraphics(kDisabled);
  const int passes = m_extendedGraphics ? 2 : 1;
  for (int p = 0; p < passes; ++p) {
    cGraphics* filled = GetGraphics(size_t(p) * kCooldownLooks);
    if (filled && ready) {
      // The +1 adds one column (row) to the filled part.
      TRect r = ready->GetSourceRect();
      if (m_halign)
        r.right = r.left + int(float(ready->GetWidth()) * m_value) + 1;
      else
        r.bottom = r.top + int(float(ready->GetHeight()) * m_value) + 1;
      DrawPiece(filled, ready, r, filled->GetWorldMatrix(), alpha);
    }
    cGraphics* unfilled = GetGraphics(size_t(p) * kCooldownLooks + kDisabled);
    if (unfilled && waiting) {
      const int size = m_halign ? waiting->GetWidth() : waiting->GetHeight();
      const int k = size - int(float(size) * (1 - m_value));
      TRect r = waiting->GetSourceRect();
      (m_halign ? r.left : r.top) += k;
      // The cut-off part is moved back to where it lies in the whole picture.
      const TMat3 shift = m_halign ? TMat3::GetTranslation(float(k), 0)
                                   : TMat3::GetTranslation(0, float(k));
      DrawPiece(unfilled, waiting, r, shift * unfilled->GetWorldMatrix(), alpha);
    }
  }
  for (size_t i = size_t(passes) * kCooldownLooks; i < m_graphics.size(); ++i)
    m_graphics[i]->Draw(alpha);
  for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->Draw();
  if (m_postDraw) m_postDraw(this);
}

void cCooldown::CopyCooldown(const cCooldown& other) {
  cObject::CopyFrom(other);
  m_value = other.m_value;
  m_state = other.m_state;
  m_stateSwitchTime = other.m_stateSwitchTime;
  m_halign = other.m_halign;
}

}  // namespace GUI
