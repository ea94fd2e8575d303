#include "widgets/message.h"

#include <algorithm>

#include "app/application.h"
#include "app/input_manager.h"
#include "platform/framework/platform.h"
#include "platform/framework/renderer.h"
#include "platform/framework/string_table.h"
#include "platform/framework/text_graphic.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/scene_services.h"
#include "widgets/static_text.h"
#include "xml/xml_helpers.h"

using RO50::TRect;
using RO50::TVec2;

namespace GUI {

namespace {

// The reference frame every position is given in.
constexpr unsigned kScreenWidth = 1024;
constexpr unsigned kScreenHeight = 768;
constexpr char kWrapperName[] = "guide_wrapper";

bool gWrapperTold = false;

// A string-table id becomes its text; anything else stays as it is.
std::string ResolveText(const std::string& text) {
  const RO50::TStringTable* table = RO50::TPlatform::GetInstance()->GetStringTable();
  if (!table) return text;
  const std::string found = table->GetString(text).std();
  return found == RO50::TStringTable::kMissing ? text : found;
}

// The wrapper counts only while open: its area (mapped when relative) is taller than 5 units.
bool IsWrapperOpen(cObject* wrapper) {
  if (!wrapper) return false;
  const TRect area = wrapper->GetAreaRect(true);
  return area.bottom - area.top > 5;
}

// The `guide_wrapper` of the main GUI root, looked up once per GUI root: the end of a message
// is checked every frame. Both pointers are watched, so a dead root or wrapper reads null.
cObject* RememberedWrapper() {
  static cObject* root = nullptr;
  static cObject* wrapper = nullptr;
  static bool watching = false;
  if (!watching) {
    WatchObjectPointer(&root);
    WatchObjectPointer(&wrapper);
    watching = true;
  }
  cObject* gui = SceneHost().GetMainGuiRoot();
  if (gui != root) {
    root = gui;
    wrapper = gui ? gui->FindChild(kWrapperName, true) : nullptr;
  }
  return wrapper;
}

}  // namespace

bool cMessage::IsWrapperTold() { return gWrapperTold; }
void cMessage::SetWrapperTold(bool told) { gWrapperTold = told; }

cMessage::cMessage() { m_kind = kKind; }

cMessage::~cMessage() { m_textGraphic.reset(); }

void cMessage::LoadFromXml(stXmlDocument* doc, TiXmlNode* element) {
  // The object's own keys first, then the timings.
  cObject::LoadFromXml(doc, element);
  XmlGetFloat(element, "appear_time", m_appearTime);
  XmlGetFloat(element, "disappear_time", m_disappearTime);
  XmlGetBool(element, "in_cursor_position", m_inCursorPosition);
  // A panel shows its first child.
  if (!m_children.empty()) {
    m_textChild = m_children.front();
    return;
  }
  // A banner over the whole reference frame.
  if (m_textGraphic) return;
  m_boxWidth = kScreenWidth;
  m_boxHeight = kScreenHeight;
  std::string font;
  int size = 10;
  RO50::TColor fontColor(0, 0, 0, 1);
  XmlGetString(element, "font", font);
  XmlGetInt(element, "font_size", size);
  XmlGetColor(element, "font_color", fontColor);
  XmlGetColor(element, "back_color", m_backColor);
  m_fitsAbove = float(kScreenHeight);
  XmlGetFloat(element, "fits_above", m_fitsAbove);
  XmlGetFloat(element, "tall_top", m_tallTop);
  if (size < 1) size = 10;
  m_textGraphic = RO50::TTextGraphic::Create("", int(m_boxWidth), int(m_boxHeight),
                                             RO50::TTextGraphic::kCenterX, font, size, fontColor);
}

void cMessage::RestartTimer() {
  // A message still on screen is replaced without a new appearance; one that has run out (or
  // was never shown: timer and duration both 0) appears anew.
  m_timer = m_timer >= m_duration ? 0.0f : m_appearTime;
}

void cMessage::Show(const std::string& text, float duration) {
  // An open message wrapper hears that a new message comes.
  if (cObject* gui = SceneHost().GetMainGuiRoot()) {
    cObject* wrapper = gui->FindChild(kWrapperName, true);
    if (IsWrapperOpen(wrapper)) {
      iSceneHost& host = SceneHost();
      host.SetFlag("$messageshow", true);
      wrapper->OnEvent(OnMessage, false);
      host.SetFlag("$messageshow", false);
      gWrapperTold = true;
    }
  }
  const std::string resolved = ResolveText(text);
  // The banner.
  if (m_textGraphic && !m_textChild) {
    m_textGraphic->SetText(resolved);
    RestartTimer();
    m_duration = duration;
    m_textGraphic->SetTextRect(int(m_boxWidth), int(m_boxHeight));
    return;
  }
  // The panel.
  if (!m_textChild) return;
  cObject* panel = m_textChild;
  if (!panel->IsVisible()) panel->SetVisible(true, m_appearTime, false);
  if (m_inCursorPosition && gApplication->inputManager) {
    const cInputManager& input = *gApplication->inputManager;
    TVec2 p(float(input.pointer.x), float(input.pointer.y));
    if (cObject* parent = panel->GetParent())
      p = ProjectPoint(input.pointer.x, input.pointer.y, InvertMatrix(parent->GetWorldMatrix()));
    // Beside the pointer, or on its left where the panel would leave the screen.
    const TRect own = panel->GetBounds(true);
    if (p.x + float(own.right - own.left) < float(kScreenWidth)) {
      panel->SetPosition(TVec2(p.x + 5, p.y));
    } else {
      // The panel has just been shown: the cached bounds may be from while it was hidden.
      m_boundsValid = false;
      const TRect mine = GetBounds(true);
      panel->SetPosition(TVec2(p.x - float(mine.right - mine.left) - 5, p.y));
    }
    panel->InvalidateTransform();
  }
  RestartTimer();
  m_duration = duration;
  if (cObject* found = panel->FindByKindAndNamePart("text", cStaticText::kKind, true)) {
    if (auto* label = dynamic_cast<cStaticText*>(found)) label->SetText(resolved, true);
  } else if (cGraphics* g = panel->FindGraphics("text")) {
    g->SetText(resolved, true, true);
  }
}

void cMessage::Finish() { m_timer = m_duration; }

void cMessage::Update(float dt) {
  m_timer += dt;
  m_updatedSinceDraw = true;
  cObject::Update(dt);
  // The banner's text is centred over the picture the rooms draw, the normal area, in every
  // shape of screen.
  const unsigned width = gApplication->config.videoNormal.width;
  if (m_textGraphic && !m_textChild && width != m_boxWidth) {
    m_boxWidth = width;
    m_textGraphic->SetTextRect(int(m_boxWidth), int(m_boxHeight));
  }
  // The message starts to go a little before its disappear time.
  const float end = m_duration - m_disappearTime - 0.2f;
  // A press after the first two seconds cuts the message short.
  if (m_timer > kMinimumShowTime && m_timer < end && gApplication->inputManager &&
      gApplication->inputManager->AnyMouseButtonPressed()) {
    iSceneHost& host = SceneHost();
    if (!host.IsClickPenaltyActive() && host.IsInputAllowed()) m_timer = end;
  }
  // Time is up: the wrapper hears that the message goes.
  if (m_timer >= end) {
    cObject* wrapper = RememberedWrapper();
    if (gWrapperTold && IsWrapperOpen(wrapper) && !wrapper->GetController()) {
      iSceneHost& host = SceneHost();
      host.SetFlag("$messagehide", true);
      wrapper->OnEvent(OnMessage, false);
      host.SetFlag("$messagehide", false);
      gWrapperTold = false;
    }
    if (m_textChild && m_textChild->IsVisible()) m_textChild->SetVisible(false, m_disappearTime, false);
  }
}

float cMessage::GetBannerAppearance() const {
  if (m_timer < m_appearTime) return m_timer / m_appearTime;
  if (m_timer > m_duration - m_disappearTime) {
    // A message without a disappearance is gone once it has run out.
    if (m_disappearTime <= 0) return m_timer < m_duration ? 1.0f : 0.0f;
    return 1 - (m_timer - (m_duration - m_disappearTime)) / m_disappearTime;
  }
  return 1;
}

float cMessage::GetBannerHeight() const {
  if (!m_textGraphic) return 0;
  const TRect tb = m_textGraphic->GetTextBounds(1.0f);
  return float(tb.bottom - tb.top) + 2;
}

float cMessage::GetBannerTop(float bandHeight) const {
  if (bandHeight <= m_fitsAbove) return 0;
  return std::max(0.0f, std::min(m_tallTop, float(kScreenHeight) - bandHeight));
}

void cMessage::Draw() {
  const uint32_t now = RO50::TPlatform::GetInstance()->GetTime();
  if (!m_updatedSinceDraw && m_lastDrawMs != 0 && m_timer < m_duration)
    m_timer += std::min(float(now - m_lastDrawMs) * 0.001f, 0.1f);
  m_updatedSinceDraw = false;
  m_lastDrawMs = now;
  if (m_textGraphic && !m_textChild && m_timer < m_duration) {
    const RO50::TMat4& view = gApplication->viewMatrix;
    const float sx = view[0], sy = view[5];
    const float th = GetBannerHeight();
    const float a = GetBannerAppearance();
    // At the top edge it slides down from above the picture; lower down it fades in and out
    // where it stands.
    const float rest = GetBannerTop(th);
    const float top = rest > 0 ? rest : -(1 - a) * th;
    RO50::TColor back = m_backColor;
    if (rest > 0) back.a *= a;
    m_filler.fillColour = RO50::TColor32(back);
    // The band spans the picture the rooms draw (the normal area, x 0 to the reference
    // width), never the black bars beside it on a wider screen nor the wide frame's margins.
    m_filler.FillRect(0, top, float(kScreenWidth), th * (1 + sx - sy));
    if (a > 0) {
      const RO50::TMat3 m = view.ToMat3();
      TVec2 at = ProjectVec2(TVec2(0, top), m);
      const float tw = float(m_boxWidth);
      at.x -= (tw - tw * sx) / 2;
      // The text is placed in target pixels and drawn at the view's scale.
      RO50::TRenderer* renderer = RO50::TRenderer::GetInstance();
      const RO50::TMat4 saved = renderer->GetWorldMatrix();
      renderer->SetWorldMatrix(RO50::TMat4::Identity());
      m_textGraphic->Draw(at, sx, rest > 0 ? a : 1.0f);
      renderer->SetWorldMatrix(saved);
    }
  }
  cObject::Draw();
}

}  // namespace GUI
