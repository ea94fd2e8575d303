#include "widgets/button.h"

#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/scene_services.h"
#include "xml/xml_helpers.h"

namespace GUI {

namespace {
constexpr int kLooks = 4;
}  // namespace

cButton::cButton() { m_kind = kKind; }

void cButton::LoadFromXml(stXmlDocument* doc, TiXmlNode* element) {
  XmlGetFloat(element, "state_switch_time", m_stateSwitchTime);
  XmlGetBool(element, "check_by_bbox", m_checkByBBox);
  XmlGetBool(element, "extended_graphics", m_extendedGraphics);
  cObject::LoadFromXml(doc, element);
  if (!m_enabled) m_state = m_shownState = kDisabled;
  ShowLook(0, true);
}

void cButton::ShowLook(float fadeTime, bool fromLoad) {
  const bool base = m_stateSwitchTime > 0;
  if (fromLoad && base) {
    // The base stays visible under the other looks.
    if (cGraphics* g = GetGraphics(0)) g->SetVisible(true, 0);
    if (m_extendedGraphics && m_graphics.size() > kLooks)
      if (cGraphics* g = GetGraphics(kLooks)) g->SetVisible(true, 0);
  }
  for (int i = base ? 1 : 0; i < kLooks; ++i) {
    if (cGraphics* g = GetGraphics(size_t(i))) g->SetVisible(i == m_state, fadeTime);
    // At load the second set follows the first one's loop; afterwards its normal look is
    // switched too, so that graphics 4 shows only in the normal look from the first change on.
    if (m_extendedGraphics && fromLoad)
      if (cGraphics* g = GetGraphics(size_t(i + kLooks))) g->SetVisible(i == m_state, 0);
  }
  if (m_extendedGraphics && !fromLoad)
    for (int i = 0; i < kLooks; ++i)
      if (cGraphics* g = GetGraphics(size_t(i + kLooks))) g->SetVisible(i == m_state, fadeTime);
}

void cButton::AfterLoad() {
  cObject::AfterLoad();
  if (!m_checkByBBox) return;
  const bool emptyArea = m_area.right == m_area.left && m_area.bottom == m_area.top;
  if (!emptyArea || m_graphics.empty()) return;
  const cGraphics* first = m_graphics[0];
  SetArea(RO50::TRect(0, 0, first->GetWidth(), first->GetHeight()), true);
  // Disabled graphics take no part in the per-pixel pointer test: the rectangle decides.
  const size_t count = m_extendedGraphics ? 2 * kLooks : kLooks;
  for (size_t i = 0; i < count; ++i)
    if (cGraphics* g = GetGraphics(i)) g->SetEnabled(false);
}

void cButton::OnEvent(int type, bool recursive) {
  iSceneHost& host = SceneHost();
  switch (type) {
    case OnMouseEnter:
      // Back on the button while the press that began on it is still held.
      m_state = host.GetPressedObject() == this ? kPressed : kHover;
      break;
    case OnMouseDown:
      m_state = kPressed;
      break;
    case OnMouseUp:
      m_state = host.GetObjectUnderCursor() == this ? kHover : kNormal;
      break;
    case OnMouseLeave:
    case OnEnabled:
      m_state = kNormal;
      break;
    case OnDisabled:
      m_state = kDisabled;
      break;
    default:
      break;
  }
  if (!m_enabled) m_state = kDisabled;
  if (m_state != m_shownState) {
    ShowLook(m_stateSwitchTime, false);
    // Without the bounding box the base answers the pointer only in the normal look.
    if (m_stateSwitchTime > 0 && !m_checkByBBox)
      if (cGraphics* g = GetGraphics(0)) g->SetEnabled(m_state == kNormal);
    m_shownState = m_state;
  }
  cObject::OnEvent(type, recursive);
}

void cButton::CopyFrom(const cObject& source) {
  cObject::CopyFrom(source);
  if (source.GetKind() != kKind) return;
  const cButton* other = dynamic_cast<const cButton*>(&source);
  if (!other) return;  // a plain object of kind 1 has no button settings
  m_stateSwitchTime = other->m_stateSwitchTime;
  m_clipByBBox = other->IsClipByBBox();
  m_extendedGraphics = other->m_extendedGraphics;
}

}  // namespace GUI
